#include "server/provisioning/template_csv.h"

namespace vz {
namespace {

// One line of fields; `pos` moves past its line end. Quoted fields may span lines.
bool ReadRecord(std::string_view text, std::size_t& pos, std::vector<CsvTable::Value>& fields,
                std::string& error) {
  fields.clear();
  while (true) {
    std::string field;
    bool quoted = false;
    if (pos < text.size() && text[pos] == '"') {
      quoted = true;
      ++pos;
      while (true) {
        if (pos >= text.size()) {
          error = "a quoted field is not closed";
          return false;
        }
        if (text[pos] == '"') {
          if (pos + 1 < text.size() && text[pos + 1] == '"') {
            field += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        field += text[pos++];
      }
    } else {
      while (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r') {
        if (text[pos] == '"') {
          error = "a quote inside an unquoted field";
          return false;
        }
        field += text[pos++];
      }
    }
    if (!quoted && field == "\\N") {
      fields.emplace_back(std::nullopt);
    } else {
      fields.emplace_back(std::move(field));
    }
    if (pos >= text.size()) return true;
    if (text[pos] == ',') {
      ++pos;
      continue;
    }
    if (text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') {
      ++pos;
      return true;
    }
    error = "a field goes on after its closing quote";
    return false;
  }
}

}  // namespace

std::optional<CsvTable> ParseCsv(std::string_view text, std::string& error) {
  error.clear();
  CsvTable table;
  std::size_t pos = 0;
  std::size_t line = 0;
  std::vector<CsvTable::Value> fields;
  while (pos < text.size()) {
    ++line;
    if (!ReadRecord(text, pos, fields, error)) {
      error = "record " + std::to_string(line) + ": " + error;
      return std::nullopt;
    }
    if (line == 1) {
      for (auto& name : fields) {
        if (!name || name->empty()) {
          error = "the header has an empty column name";
          return std::nullopt;
        }
        table.columns.push_back(std::move(*name));
      }
      continue;
    }
    if (fields.size() != table.columns.size()) {
      error = "record " + std::to_string(line) + " has " + std::to_string(fields.size()) +
              " fields, the header " + std::to_string(table.columns.size());
      return std::nullopt;
    }
    table.rows.push_back(std::move(fields));
    fields = {};
  }
  if (table.columns.empty()) {
    error = "no header line";
    return std::nullopt;
  }
  return table;
}

}  // namespace vz
