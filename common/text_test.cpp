#include "common/text.h"
#include "common/typed_number.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace vz {
namespace {

const std::string kFullWidth = "\xE3\x80\x80";  // U+3000

TEST(TrimTest, RemovesHalfAndFullWidthBlanksOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  abc  ", "abc"},
      {kFullWidth + "维修" + kFullWidth + " ", "维修"},
      {" " + kFullWidth + " a b " + kFullWidth, "a b"},
      {"\tabc\n", "\tabc\n"},  // tabs and line breaks stay
      {kFullWidth + kFullWidth, ""},
      {"", ""},
      {"\xE3\x80", "\xE3\x80"},  // half a full-width blank is no blank
  };
  for (const Case& c : cases) EXPECT_EQ(Trim(c.in), c.out) << "input [" << c.in << "]";
}

TEST(NumberTextTest, FormatsWithThirteenSignificantDigits) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},         {12.5, "12.5"},
      {100, "100"},     {0.1 + 0.2, "0.3"},
      {-3.25, "-3.25"}, {1234567890123.4, "1234567890123"},
      {1e20, "1e+20"},  {1.0 / 3, "0.3333333333333"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value), c.text);
}

TEST(NumberTextTest, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double number;
    long long whole;
  } cases[] = {
      {"12.5abc", 12.5, 12},
      {"abc", 0, 0},
      {"-3", -3, -3},
      {"  7元", 7, 7},
      {"", 0, 0},
      {".5", 0.5, 0},
      {"-.5x", -0.5, 0},
      {"+4.", 4, 4},
      {"1e3", 1000, 1},
      {"2e", 2, 2},
      {"12.9", 12.9, 12},
      {"- 3", 0, 0},
      {"0x1A", 0, 0},
      {"inf", 0, 0},
      {"1.2.3", 1.2, 1},
      {"99999999999999999999", 1e20, 9223372036854775807LL},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.number) << c.text;
    EXPECT_EQ(LeadingInteger(c.text), c.whole) << c.text;
  }
  // What FormatNumber writes reads back.
  EXPECT_DOUBLE_EQ(LeadingNumber(FormatNumber(1.5e-9)), 1.5e-9);
}

TEST(NumberTextTest, ReadsATypedNumberOnlyAsAWhole) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12", 12.0},
      {" 12 ", 12.0},
      {"　12", 12.0},
      {"１２", 12.0},
      {"－３", -3.0},
      {"１２．５", 12.5},
      {"　－１２．５　", -12.5},
      {"＋５", 5.0},
      {"+5", 5.0},
      {"1e3", 1000.0},
      {"-3", -3.0},
      {"12.5", 12.5},
      {" -3 ", -3.0},
      {"+7", 7.0},
      {"\xe3\x80\x80"
       "8\xe3\x80\x80",
       8.0},
      {"0", 0.0},
      {"1,000.50", std::nullopt},
      {"１，０００", std::nullopt},
      {"12abc", std::nullopt},
      {"１２元", std::nullopt},
      {"－－３", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"10件", std::nullopt},
      {"1,000", std::nullopt},
      {"abc", std::nullopt},
      {"12x", std::nullopt},
      {"+-1", std::nullopt},
      {"++1", std::nullopt},
      {"-", std::nullopt},
      {"1e999", std::nullopt},
      {"nan", std::nullopt},
      {"五十", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12元", std::nullopt},
      {"1O", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WholeTypedNumber(c.text), c.value) << "[" << c.text << "]";
    // The text a text column stores is the value read, and reads back as that value, by this
    // reading and by the one stored texts are read with.
    const std::optional<std::string> stored = TypedNumberText(c.text);
    ASSERT_EQ(stored.has_value(), c.value.has_value()) << "[" << c.text << "]";
    if (!stored) continue;
    EXPECT_EQ(WholeTypedNumber(*stored), c.value) << "[" << c.text << "] as [" << *stored << "]";
    EXPECT_DOUBLE_EQ(LeadingNumber(*stored), *c.value) << "[" << c.text << "] as [" << *stored << "]";
  }
}

TEST(NumberTextTest, StoresATypedNumberAsItsPlainAsciiValue) {
  const struct {
    const char* text;
    const char* stored;
  } cases[] = {
      {"１２", "12"},  {"　5", "5"},         {" +5 ", "5"}, {"－３", "-3"}, {"１２．５０", "12.5"},
      {"1e3", "1000"}, {"0.0001", "0.0001"}, {"-0", "0"},   {"007", "7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TypedNumberText(c.text), std::optional<std::string>(c.stored)) << c.text;
  EXPECT_EQ(TypedNumberText("12元"), std::nullopt);
  EXPECT_EQ(TypedNumberText(""), std::nullopt);
}

TEST(NumberTextTest, ReadsATypedWholeNumberOnlyAsAWhole) {
  const struct {
    const char* text;
    std::optional<long long> value;
  } cases[] = {
      {"12", 12},
      {" -3 ", -3},
      {"+7", 7},
      {"\xe3\x80\x80"
       "8\xe3\x80\x80",
       8},
      {"0", 0},
      {"１２", 12},
      {"－３", -3},
      {"　１０　", 10},
      {"007", 7},
      {"9223372036854775807", 9223372036854775807LL},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"2.5", std::nullopt},
      {"2.0", std::nullopt},
      {"1e2", std::nullopt},
      {"3件", std::nullopt},
      {"1,200", std::nullopt},
      {"五十", std::nullopt},
      {"1O0", std::nullopt},
      {"１．５", std::nullopt},
      {"x", std::nullopt},
      {"+-1", std::nullopt},
      {"++1", std::nullopt},
      {"-", std::nullopt},
      {"9223372036854775808", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeTypedInteger(c.text), c.value) << "[" << c.text << "]";
}

TEST(RoundingTest, HalvesGoAwayFromZeroAsWrittenInDecimal) {
  struct Case {
    double value;
    int decimals;
    const char* fixed;
  } cases[] = {
      {2.675, 2, "2.68"},
      {1.005, 2, "1.01"},
      {-2.675, 2, "-2.68"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.125, 2, "0.13"},
      {1.1 + 1.575, 2, "2.68"},
      {9.995, 2, "10.00"},
      {0.004, 2, "0.00"},
      {-0.004, 2, "0.00"},
      {0.005, 2, "0.01"},
      {123.454999, 2, "123.45"},
      {1234567.885, 2, "1234567.89"},
      {0, 2, "0.00"},
      {7, 3, "7.000"},
      {35, -1, "35"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.fixed) << c.value << " " << c.decimals;
  EXPECT_DOUBLE_EQ(RoundHalfAway(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(RoundHalfAway(-0.5, 0), -1);
  EXPECT_DOUBLE_EQ(RoundHalfAway(1250, -2), 1300);  // to hundreds
  EXPECT_DOUBLE_EQ(RoundHalfAway(1e300, 2), 1e300);
}

TEST(RoundingTest, ComparesWithTolerance) {
  EXPECT_TRUE(NumbersEqual(0.1 + 0.2, 0.3));
  EXPECT_TRUE(NumbersEqual(1.0, 1.0 + 0.5e-7));
  EXPECT_FALSE(NumbersEqual(1.0, 1.0 + 2e-7));
  EXPECT_TRUE(IsZeroNumber(-1e-8));
  EXPECT_FALSE(IsZeroNumber(1e-6));
}

TEST(GbkTest, ConvertsBothWaysAndMarksWhatHasNoGbkForm) {
  const std::string utf8 = "维修单A1";
  const std::string gbk = Utf8ToGbk(utf8);
  EXPECT_EQ(gbk,
            "\xCE\xAC\xD0\xDE\xB5\xA5"
            "A1");
  EXPECT_EQ(GbkToUtf8(gbk), utf8);
  // An emoji has no GBK form; a stray byte is no UTF-8.
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                      "b"),
            "a?b");
  EXPECT_EQ(Utf8ToGbk("a\xFF"
                      "b"),
            "a?b");
  EXPECT_EQ(Utf8ToGbk(std::string("a\0b", 3)), std::string("a\0b", 3));
  // Invalid GBK: a lead byte before a blank keeps the blank, a cut pair at the end goes.
  EXPECT_EQ(GbkToUtf8("\x81 x"), "? x");
  EXPECT_EQ(GbkToUtf8("ab\xCE"), "ab?");
}

TEST(GbkTest, ConversionIsSafeFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        const std::string text = "工单" + std::to_string(t * 10000 + i) + "号";
        if (GbkToUtf8(Utf8ToGbk(text)) != text) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST(GbkTest, CountsAndCutsGbkBytesWithoutSplittingCharacters) {
  struct Case {
    std::string text;
    std::size_t length;
    std::size_t max;
    std::string cut;
  } cases[] = {
      {"abc", 3, 2, "ab"},     {"空调A", 5, 3, "空"},  // the second character would need bytes 3 and 4
      {"空调A", 5, 4, "空调"}, {"空调A", 5, 5, "空调A"},
      {"A空调", 5, 2, "A"},    {"😀x", 2, 1, "😀"},  // no GBK form: one '?' byte
      {"", 0, 4, ""},          {"一二三", 6, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GbkByteLength(c.text), c.length) << c.text;
    EXPECT_EQ(CutToGbkBytes(c.text, c.max), c.cut) << c.text << " to " << c.max;
  }
}

TEST(CommaListTest, SplitsAtEveryCommaWithoutTrimming) {
  EXPECT_EQ(SplitAtCommas("ID,MC, BZ"), (std::vector<std::string>{"ID", "MC", " BZ"}));
  EXPECT_EQ(SplitAtCommas("a,,b,"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitAtCommas("").empty());
}

TEST(LineBreakTest, OnlyCrLfPairsAreLeftOut) {
  EXPECT_EQ(WithoutCrLf("第一行\r\n第二行"), "第一行第二行");
  EXPECT_EQ(WithoutCrLf("a\r\n\r\nb"), "ab");
  EXPECT_EQ(WithoutCrLf("a\nb\rc"), "a\nb\rc");
}

TEST(Utf8Test, RecognisesValidUtf8) {
  EXPECT_TRUE(IsValidUtf8("维修 abc"));
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_FALSE(IsValidUtf8("\xCE\xAC\xD0\xDE"));  // GBK bytes
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong '/'
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xE7\xBB"));          // cut character
}

TEST(Utf8Test, AppendsEachCharacterInOneToFourBytes) {
  std::string text;
  for (const char32_t character : {U'A', U'é', U'维', U'😀', char32_t{0xD800}}) AppendUtf8(text, character);
  EXPECT_EQ(text, "Aé维😀\uFFFD") << "a lone surrogate is no character";
}

TEST(RequestFieldValueTest, AmpersandsAndEqualsSignsBecomeFullWidth) {
  EXPECT_EQ(AsRequestFieldValue("A&B=电器&"), "A＆B＝电器＆");
  EXPECT_EQ(AsRequestFieldValue("13900002222"), "13900002222");
}

TEST(EscapeSqlTest, EscapesBackslashThenQuotesAndTypesAmpersandsFullWidth) {
  struct Case {
    const char* in;
    const char* text;
    const char* like;
  } cases[] = {
      {"O'Brien", "O\\'Brien", "O\\'Brien"},
      {"a\\b", "a\\\\b", "a\\\\\\\\b"},
      {"say \"hi\"", "say \\\"hi\\\"", "say \\\"hi\\\""},
      {"\\'", "\\\\\\'", "\\\\\\\\\\'"},  // the backslash added for the quote is not doubled again
      {"50%_off", "50%_off", "50\\\\%\\\\_off"},
      {"维修", "维修", "维修"},
      // A typed "&" would end the request's field: saved and searched full-width alike.
      {"A&B电器", "A＆B电器", "A＆B电器"},
      {"&'&", "＆\\'＆", "＆\\'＆"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeSqlText(c.in), c.text) << c.in;
    EXPECT_EQ(EscapeSqlLike(c.in), c.like) << c.in;
  }
}

class DateTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz ? tz : "";
    had_ = tz != nullptr;
    setenv("TZ", "CST-8", 1);  // UTC+8 without a time zone database
    tzset();
  }
  void TearDown() override {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::string saved_;
  bool had_ = false;
};

TEST_F(DateTextTest, WritesTheDateAndTheModesSuffix) {
  // 2021-03-05 08:07:09 in Shanghai (UTC+8) is 00:07:09 UTC.
  const auto value = std::chrono::system_clock::from_time_t(1614902829);
  EXPECT_EQ(FormatDateText(value, 0), "2021-03-05");
  EXPECT_EQ(FormatDateText(value, 1), "2021-03-05 23:59");
  EXPECT_EQ(FormatDateText(value, 3), "2021-03-05 08:07");
  EXPECT_EQ(FormatDateText(value, 7), "2021-03-05");
  EXPECT_EQ(FormatDateText(value, -1), "2021-03-05");

  // Mode 2: the current clock time, whatever the value's time.
  std::string mode2;
  std::string expected;
  for (int attempt = 0; attempt < 3 && mode2 != expected; ++attempt) {
    mode2 = FormatDateText(value, 2);
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char clock[16];
    std::snprintf(clock, sizeof clock, " %02d:%02d", parts.tm_hour, parts.tm_min);
    expected = std::string("2021-03-05") + clock;
  }
  EXPECT_EQ(mode2, expected);
}

}  // namespace
}  // namespace vz
