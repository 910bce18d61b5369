#include "client/documents/text_sizes.h"

#include "client/data/data_client.h"
#include "common/sms_chars.h"

namespace vz {

std::string TextSizeRefusal(DataClient& client, std::string_view table, std::string_view column,
                            std::string_view caption, std::string_view text) {
  const int size = client.TextColumnSize(table, column);
  // The server counts the characters of a text column, a Chinese character as one.
  if (size <= 0 || CountSmsChars(text) <= static_cast<std::size_t>(size)) return {};
  return "【" + std::string(caption) + "】内容太长，最多" + std::to_string(size) + "个字符！";
}

}  // namespace vz
