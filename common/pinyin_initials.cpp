#include "common/pinyin_initials.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include "common/text.h"

namespace vz {
namespace {

// The readings come from ICU's Han to Latin transliteration (the common reading of each character).
class PinyinReader {
 public:
  PinyinReader() {
    UErrorCode status = U_ZERO_ERROR;
    transliterator_.reset(
        icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) transliterator_.reset();
  }

  // The lower-case first letter of the character's reading, 0 when it has none.
  char Initial(UChar32 character) {
    if (!transliterator_) return 0;
    icu::UnicodeString text(character);
    {
      // A transliterator instance is not meant for concurrent use.
      std::lock_guard lock(mutex_);
      transliterator_->transliterate(text);
    }
    if (text.length() == 0) return 0;
    const UChar first = text.charAt(0);
    if (first >= 'a' && first <= 'z') return static_cast<char>(first);
    if (first >= 'A' && first <= 'Z') return static_cast<char>(first - 'A' + 'a');
    return 0;
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<icu::Transliterator> transliterator_;
};

PinyinReader& Reader() {
  static PinyinReader reader;
  return reader;
}

// True for a character of the Chinese area of GB2312 (GBK lead byte 0xB0-0xF7, trail 0xA1-0xFE).
bool IsGb2312Chinese(std::string_view utf8_character) {
  const std::string gbk = Utf8ToGbk(utf8_character);
  if (gbk.size() != 2) return false;
  const auto lead = static_cast<unsigned char>(gbk[0]);
  const auto trail = static_cast<unsigned char>(gbk[1]);
  return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

}  // namespace

std::string GetPinyinInitials(std::string_view text) {
  std::string code;
  const icu::UnicodeString characters = icu::UnicodeString::fromUTF8(std::string(text));
  for (int32_t at = 0; at < characters.length(); at = characters.moveIndex32(at, 1)) {
    const UChar32 character = characters.char32At(at);
    if (character < 0x80) {
      code += static_cast<char>(character);
    } else if (character >= 0xFF01 && character <= 0xFF5E) {  // full-width ASCII forms
      code += static_cast<char>(character - 0xFEE0);
    } else if (character == 0x3000) {
      code += ' ';
    } else {
      std::string utf8;
      icu::UnicodeString(character).toUTF8String(utf8);
      if (character == 0x03B1 || character == 0x03B2) {
        code += utf8;
      } else if (IsGb2312Chinese(utf8)) {
        if (const char initial = Reader().Initial(character)) code += initial;
      }
    }
  }
  return code;
}

}  // namespace vz
