/*
 * Counts a text by walking its GBK bytes; a byte from 0x80 up takes the next one along.
 */
#include "common/sms_chars.h"

#include <string>

#include "common/text.h"

namespace vz {

std::size_t CountSmsChars(std::string_view text) {
  const std::string gbk = Utf8ToGbk(text);
  std::size_t count = 0;
  for (std::size_t i = 0; i < gbk.size(); ++i, ++count) {
    if (static_cast<unsigned char>(gbk[i]) >= 0x80) ++i;
  }
  return count;
}

}  // namespace vz
