/*
 * Turns the parsed lines of a backup table into insert statements and packs those into batches for
 * sending. Consecutive lines with the same number of filled columns share a statement, and both
 * steps keep the order of their input. Nothing is kept between calls, so a caller may pass a
 * table's lines piece by piece.
 */
#include "client/admin/backup_table_file.h"

#include "common/hex_literal.h"

namespace vz {

namespace {

std::string ColumnList(const std::vector<std::string>& columns, std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += (i == 0 ? "`" : ",`") + columns[i] + "`";
  return list;
}

// A null field becomes the bare word NULL, while an empty text still goes through the hex literal,
// so the two stay distinct.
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
  // Without a parenthesis find gives npos and substr keeps the whole type; "varbinary(20)" is cut
  // to "varbinary". The comparison is exact and in lower case.
  const std::string_view name = type.substr(0, type.find('('));
  return name == "tinyblob" || name == "blob" || name == "mediumblob" || name == "longblob" ||
         name == "binary" || name == "varbinary";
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
    // One column list serves a whole statement, so a change of width closes it: widths 2, 2, 1, 2
    // give three statements. The 1 is the comma: with a limit of 2000, a statement of 1990 bytes
    // and a row of 10 make 2001, so the row starts the next one.
    if (!statement.empty() && (count != width || statement.size() + 1 + values.size() > statement_bytes)) {
      statements.push_back(std::move(statement));
      // A moved-from string has no guaranteed content; the test for an empty statement below
      // relies on this clear.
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
    // With a limit of 5000, three statements of 2000 fall into batches of two and one, since 4000
    // + 2000 is too much.
    if (batches.empty() || size + statement.size() > batch_bytes) {
      batches.emplace_back();
      size = 0;
    }
    // The size is added before the move, which may leave the statement empty.
    size += statement.size();
    batches.back().push_back(std::move(statement));
  }
  return batches;
}

}  // namespace vz
