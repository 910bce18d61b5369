// A file the database server writes by default for a query's export (SELECT ... INTO OUTFILE) and reads
// back with LOAD DATA INFILE: fields ended by tabs, lines by newlines, backslash escapes, \N for NULL,
// a GBK character's second byte in a text never taken for a backslash.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// One field of a line; nothing for NULL.
using ServerExportField = std::optional<std::string>;
using ServerExportLine = std::vector<ServerExportField>;

// The lines of such a file. A last line without its newline still counts. The fields whose place is
// true in `binary_columns` are bytes, unescaped one by one; the others are GBK text, kept in GBK.
std::vector<ServerExportLine> ReadServerExportFile(std::string_view bytes,
                                                   const std::vector<bool>& binary_columns = {});

}  // namespace vz
