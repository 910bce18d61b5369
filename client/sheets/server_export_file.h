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

// The same reading of a file given piece by piece, so that a large file is never held whole: each
// piece gives the lines it completed, and the end gives a last line without its newline. The pieces may
// be cut anywhere, inside a field, an escape or a GBK character.
class ServerExportReader {
 public:
  explicit ServerExportReader(std::vector<bool> binary_columns = {});
  // Appends to `lines` the lines that `bytes` completed.
  void Feed(std::string_view bytes, std::vector<ServerExportLine>& lines);
  // The file ended: appends its last line when it had no newline.
  void Finish(std::vector<ServerExportLine>& lines);

 private:
  void Read(std::string_view bytes, bool last, std::vector<ServerExportLine>& lines);
  void EndField();

  std::vector<bool> binary_columns_;
  ServerExportLine line_;
  std::string field_;
  std::string carry_;               // a last byte whose meaning the next piece decides
  bool escaped_only_null_ = false;  // the field so far is exactly "\N"
  bool any_ = false;                // the current line has begun
};

}  // namespace vz
