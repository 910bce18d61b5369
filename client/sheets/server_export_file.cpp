/*
 * Splits a tab-and-newline export into lines of optional strings, whole or piece by piece. Feed
 * and Finish both pass bytes to Read, which builds the current field and line in members that
 * outlive the call, so a field may span pieces. An undecided last byte is held back and joined to
 * the front of the next piece. Finish must follow the last Feed, or that byte and an unended line
 * never come out.
 */
#include "client/sheets/server_export_file.h"

#include <utility>

#include "common/text.h"

namespace vz {

namespace {

bool IsGbkPair(unsigned char lead, unsigned char trail) {
  // Tab (0x09) and newline (0x0A) lie below the trail range, so a stray lead byte cannot swallow a
  // separator.
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

}  // namespace

std::vector<ServerExportLine> ReadServerExportFile(std::string_view bytes,
                                                   const std::vector<bool>& binary_columns) {
  std::vector<ServerExportLine> lines;
  ServerExportReader reader(binary_columns);
  reader.Feed(bytes, lines);
  reader.Finish(lines);
  return lines;
}

ServerExportReader::ServerExportReader(std::vector<bool> binary_columns)
    : binary_columns_(std::move(binary_columns)) {}

void ServerExportReader::Feed(std::string_view bytes, std::vector<ServerExportLine>& lines) {
  if (carry_.empty()) {
    Read(bytes, false, lines);
    return;
  }
  std::string joined = std::move(carry_);
  carry_.clear();
  joined.append(bytes);
  Read(joined, false, lines);
}

void ServerExportReader::Finish(std::vector<ServerExportLine>& lines) {
  const std::string rest = std::move(carry_);
  carry_.clear();
  // With last true nothing is held back: a lone final backslash becomes plain text.
  Read(rest, true, lines);
  // False right after a newline, so a file ending in one gains no extra line.
  if (any_) {
    EndField();
    lines.push_back(std::move(line_));
    line_.clear();
    any_ = false;
  }
}

void ServerExportReader::EndField() {
  if (escaped_only_null_) {
    line_.emplace_back(std::nullopt);
  } else {
    line_.emplace_back(std::move(field_));
  }
  field_.clear();
  escaped_only_null_ = false;
}

void ServerExportReader::Read(std::string_view bytes, bool last, std::vector<ServerExportLine>& lines) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // The count of finished fields is the current field's index; columns past the vector's end are
    // text.
    const bool text = line_.size() >= binary_columns_.size() || !binary_columns_[line_.size()];
    // A backslash or a GBK lead byte at the end of a piece waits for the byte that decides it.
    if (!last && i + 1 == bytes.size() &&
        (c == '\\' ||
         (text && static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) <= 0xFE))) {
      carry_.assign(1, c);
      return;
    }
    any_ = true;
    // Tested before the backslash: in text, 0x81 0x5C is one character and its 0x5C escapes
    // nothing.
    if (text && i + 1 < bytes.size() &&
        IsGbkPair(static_cast<unsigned char>(c), static_cast<unsigned char>(bytes[i + 1]))) {
      field_ += c;
      field_ += bytes[++i];
      escaped_only_null_ = false;
    } else if (c == '\\' && i + 1 < bytes.size()) {
      const char next = bytes[++i];
      escaped_only_null_ = next == 'N' && field_.empty() && !escaped_only_null_;
      if (!escaped_only_null_) field_ += MariadbUnescaped(next);
    } else if (c == '\t') {
      EndField();
    } else if (c == '\n') {
      EndField();
      lines.push_back(std::move(line_));
      line_.clear();
      any_ = false;
    } else {
      if (escaped_only_null_) {
        // "\N" followed by more text is the text "N..." (the server reads it so).
        field_ = "N";
        escaped_only_null_ = false;
      }
      field_ += c;
    }
  }
}

}  // namespace vz
