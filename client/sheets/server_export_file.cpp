#include "client/sheets/server_export_file.h"

#include "common/text.h"

namespace vz {

namespace {

bool IsGbkPair(unsigned char lead, unsigned char trail) {
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

}  // namespace

std::vector<ServerExportLine> ReadServerExportFile(std::string_view bytes,
                                                   const std::vector<bool>& binary_columns) {
  std::vector<ServerExportLine> lines;
  ServerExportLine line;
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
      if (!escaped_only_null) field += MariadbUnescaped(next);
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

}  // namespace vz
