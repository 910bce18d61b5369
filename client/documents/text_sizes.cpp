#include "client/documents/text_sizes.h"

#include "common/company_schema.h"
#include "common/sms_chars.h"

namespace vz {

std::string TextSizeRefusal(std::string_view table, std::string_view column, std::string_view caption,
                            std::string_view text) {
  const int size = TextColumnSize(table, column);
  // The server counts the characters of a text column, a Chinese character as one.
  if (size <= 0 || CountSmsChars(text) <= static_cast<std::size_t>(size)) return {};
  return "【" + std::string(caption) + "】内容太长，最多" + std::to_string(size) + "个字符！";
}

std::string CutToColumn(std::string_view table, std::string_view column, std::string_view text) {
  const int size = TextColumnSize(table, column);
  if (size <= 0 || CountSmsChars(text) <= static_cast<std::size_t>(size)) return std::string(text);
  // A gbk column counts characters: the first `size` characters of the UTF-8 text.
  std::size_t at = 0;
  for (int kept = 0; at < text.size() && kept < size; ++kept) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return std::string(text.substr(0, at));
}

}  // namespace vz
