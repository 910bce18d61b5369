#include "common/pinyin_initials.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(PinyinInitialsTest, ChineseCharactersGiveTheirInitialsOthersTheirHalfWidthForm) {
  EXPECT_EQ(GetPinyinInitials("TCL电视机"), "TCLdsj");
  EXPECT_EQ(GetPinyinInitials("阿α1"), "aα1");
  EXPECT_EQ(GetPinyinInitials("ＡＢ１，张"), "AB1,z");
  EXPECT_EQ(GetPinyinInitials("€"), "");
}

}  // namespace
}  // namespace vz
