// A table's file in a backup archive, read as LOAD DATA INFILE reads the server's default export
// format (fields ended by tabs, lines by newlines, backslash escapes, \N for NULL, a GBK character's
// second byte in a text never taken for a backslash), and its rows put back as multi-row inserts whose
// values are hex literals of their bytes, so that every value returns byte for byte, "&" and quotes
// included.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/sheets/server_export_file.h"

namespace vz {

using BackupField = ServerExportField;
using BackupLine = ServerExportLine;

// The lines of a table file. The fields whose place is true in `binary_columns` are bytes (the
// archive's format says whether they were written so); the others are GBK text.
inline std::vector<BackupLine> ReadBackupTableFile(std::string_view bytes,
                                                   const std::vector<bool>& binary_columns = {}) {
  return ReadServerExportFile(bytes, binary_columns);
}

// True for the type of a binary column as SHOW COLUMNS gives it ("mediumblob", "varbinary(20)").
bool IsBinaryColumnType(std::string_view type);

// Inserts of the lines into the table, none larger than `statement_bytes` unless a single line is.
// A line fills the table's columns from the first: a field beyond the last column is dropped, a
// column beyond the line's fields keeps its default, as LOAD DATA does. Table and column names must
// be plain identifiers (the caller checks).
std::vector<std::string> BuildBackupInserts(std::string_view table, const std::vector<std::string>& columns,
                                            const std::vector<BackupLine>& lines, std::size_t statement_bytes);

// Groups statements into batches whose texts add up to at most `batch_bytes` (a larger statement
// makes a batch of its own).
std::vector<std::vector<std::string>> GroupIntoBatches(std::vector<std::string> statements,
                                                       std::size_t batch_bytes);

}  // namespace vz
