#include "client/admin/backup_table_file.h"

#include "common/hex_literal.h"

namespace vz {

namespace {

bool IsGbkPair(unsigned char lead, unsigned char trail) {
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

char Unescaped(char c) {
  switch (c) {
    case '0':
      return '\0';
    case 'b':
      return '\b';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'Z':
      return '\x1A';
    default:
      return c;
  }
}

std::string ColumnList(const std::vector<std::string>& columns, std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += (i == 0 ? "`" : ",`") + columns[i] + "`";
  return list;
}

std::string ValueList(const BackupLine& line, std::size_t count) {
  std::string values = "(";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) values += ',';
    values += line[i] ? BinaryHexLiteral(*line[i]) : std::string("NULL");
  }
  return values + ")";
}

}  // namespace

bool IsBinaryColumnType(std::string_view type) {
  const std::string_view name = type.substr(0, type.find('('));
  return name == "tinyblob" || name == "blob" || name == "mediumblob" || name == "longblob" ||
         name == "binary" || name == "varbinary";
}

std::vector<BackupLine> ReadBackupTableFile(std::string_view bytes, const std::vector<bool>& binary_columns) {
  std::vector<BackupLine> lines;
  BackupLine line;
  std::string field;
  bool escaped_only_null = false;  // the field so far is exactly "\N"
  bool any = false;                // the current line has begun
  auto end_field = [&] {
    if (escaped_only_null) {
      line.emplace_back(std::nullopt);
    } else {
      line.emplace_back(std::move(field));
    }
    field.clear();
    escaped_only_null = false;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    any = true;
    const bool text = line.size() >= binary_columns.size() || !binary_columns[line.size()];
    if (text && i + 1 < bytes.size() &&
        IsGbkPair(static_cast<unsigned char>(c), static_cast<unsigned char>(bytes[i + 1]))) {
      field += c;
      field += bytes[++i];
      escaped_only_null = false;
    } else if (c == '\\' && i + 1 < bytes.size()) {
      const char next = bytes[++i];
      escaped_only_null = next == 'N' && field.empty() && !escaped_only_null;
      if (!escaped_only_null) field += Unescaped(next);
    } else if (c == '\t') {
      end_field();
    } else if (c == '\n') {
      end_field();
      lines.push_back(std::move(line));
      line.clear();
      any = false;
    } else {
      if (escaped_only_null) {
        // "\N" followed by more text is the text "N..." (the server reads it so).
        field = "N";
        escaped_only_null = false;
      }
      field += c;
    }
  }
  if (any) {
    end_field();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> BuildBackupInserts(std::string_view table, const std::vector<std::string>& columns,
                                            const std::vector<BackupLine>& lines, std::size_t statement_bytes) {
  std::vector<std::string> statements;
  std::string statement;
  std::size_t width = 0;
  for (const BackupLine& line : lines) {
    const std::size_t count = std::min(line.size(), columns.size());
    if (count == 0) continue;
    std::string values = ValueList(line, count);
    if (!statement.empty() && (count != width || statement.size() + 1 + values.size() > statement_bytes)) {
      statements.push_back(std::move(statement));
      statement.clear();
    }
    if (statement.empty()) {
      width = count;
      statement = "insert into `" + std::string(table) + "` (" + ColumnList(columns, count) + ") values " + values;
    } else {
      statement += ',' + values;
    }
  }
  if (!statement.empty()) statements.push_back(std::move(statement));
  return statements;
}

std::vector<std::vector<std::string>> GroupIntoBatches(std::vector<std::string> statements,
                                                       std::size_t batch_bytes) {
  std::vector<std::vector<std::string>> batches;
  std::size_t size = 0;
  for (std::string& statement : statements) {
    if (batches.empty() || size + statement.size() > batch_bytes) {
      batches.emplace_back();
      size = 0;
    }
    size += statement.size();
    batches.back().push_back(std::move(statement));
  }
  return batches;
}

}  // namespace vz
