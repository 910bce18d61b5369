#include "common/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

TEST(Base64Test, EncodesWithPaddingAndNoLineBreaks) {
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xFF\x10", 3), "AP8Q"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeBase64(c.bytes), c.text);
    EXPECT_EQ(DecodeBase64(c.text), c.bytes) << c.text;
  }
  const std::string long_text = EncodeBase64(std::string(300, 'x'));
  EXPECT_EQ(long_text.size(), 400u);
  EXPECT_EQ(long_text.find_first_of("\r\n"), std::string::npos);
}

TEST(Base64Test, RoundTripsEveryByteValue) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  for (std::size_t cut = 0; cut < 4; ++cut) {
    const std::string part = bytes.substr(cut);
    EXPECT_EQ(DecodeBase64(EncodeBase64(part)), part) << "from byte " << cut;
  }
}

TEST(Base64Test, AcceptsLineBreaksBlanksAndMissingPadding) {
  EXPECT_EQ(DecodeBase64("Zm9v\r\nYmFy\n"), "foobar");
  EXPECT_EQ(DecodeBase64(" Zm9v YmE= "), "fooba");
  EXPECT_EQ(DecodeBase64("Zm9vYmE"), "fooba");
  EXPECT_EQ(DecodeBase64("Zg"), "f");
}

TEST(Base64Test, InvalidTextDecodesToNothingAndTryTellsItFromEmpty) {
  const char* invalid[] = {"Zm9v!", "Z", "Zm9vY", "Zg=x", "Zg===", "=Zg=", "Zm8==", "5L2g5aW9\x80"};
  for (const char* text : invalid) {
    std::string bytes = "untouched";
    EXPECT_FALSE(TryDecodeBase64(text, bytes)) << text;
    EXPECT_EQ(bytes, "untouched") << text;
    EXPECT_EQ(DecodeBase64(text), "") << text;
  }
  std::string bytes = "x";
  EXPECT_TRUE(TryDecodeBase64("", bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_TRUE(TryDecodeBase64(" \r\n", bytes));
  EXPECT_EQ(bytes, "");
}

}  // namespace
}  // namespace vz
