/*
 * Checks that Chinese characters and ASCII letters count one each, apart and mixed, for an empty
 * text and for 70 characters.
 */
#include "common/sms_chars.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

TEST(CountSmsCharsTest, CountsChineseAndAsciiCharactersAsOneEach) {
  std::string seventy;
  for (int i = 0; i < 70; ++i) seventy += "好";
  EXPECT_EQ(CountSmsChars(""), 0u);
  EXPECT_EQ(CountSmsChars("YECX"), 4u);
  EXPECT_EQ(CountSmsChars("维修abc"), 5u);
  EXPECT_EQ(CountSmsChars(seventy), 70u);
}

}  // namespace
}  // namespace vz
