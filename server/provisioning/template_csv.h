// Reads the CSV data files of a new company database (server/provisioning/data): a header line of
// column names, then one line per row. Used by the build step that makes the template database and by
// the default rows at run time, so both read the files the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

struct CsvTable {
  using Value = std::optional<std::string>;  // std::nullopt: the field was \N (NULL)

  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
};

// RFC 4180 fields (quoted when they hold a comma, a quote or a line end; quotes doubled); a field that
// is exactly \N, unquoted, is NULL. Every row must have as many fields as the header. On a malformed
// text the answer is empty and `error` says where.
[[nodiscard]] std::optional<CsvTable> ParseCsv(std::string_view text, std::string& error);

}  // namespace vz
