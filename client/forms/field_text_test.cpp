/*
 * Checks counting, fitting, masking and date handling with fixed inputs and no drawing surface.
 * Measure gives each character a fixed width, so the expected cuts can be worked out by hand. The
 * date rules run through a table of texts and verdicts, and the last test covers the choice of the
 * zero date together with the cut to the field's length.
 */
#include "client/forms/field_text.h"

#include <gtest/gtest.h>

namespace vz::forms {
namespace {

// Six pixels for an ASCII character, twelve for any other: a stand-in for a canvas font.
int Measure(std::string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The step relies on whole characters, which holds because FitTextToWidth measures only
    // prefixes that end at a character's end.
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    width += length == 1 ? 6 : 12;
    i += length;
  }
  return width;
}

// Each Chinese character here takes three bytes, so a byte count would give 9 for the last text
// instead of 3.
TEST(FieldText, CharactersAreCountedWhole) {
  EXPECT_EQ(CountTextChars(""), 0);
  EXPECT_EQ(CountTextChars("abc"), 3);
  EXPECT_EQ(CountTextChars("a号b"), 3);
  EXPECT_EQ(CountTextChars("维修单"), 3);
}

TEST(FieldText, ValuesAreCutToTheLeadingCharactersThatFit) {
  // "ab" 12, "ab号" 24, "ab号码" 36 pixels.
  EXPECT_EQ(FitTextToWidth("ab号码cd", 30, Measure), "ab号");
  EXPECT_EQ(FitTextToWidth("ab号码cd", 36, Measure), "ab号");  // a try as wide as the cell stops
  EXPECT_EQ(FitTextToWidth("ab号码cd", 37, Measure), "ab号码");
  // The budgets 2, 4, 6 and 8 try 12, 24, 36 and 48 pixels; the fourth try holds the whole text
  // and ends the loop.
  EXPECT_EQ(FitTextToWidth("ab号码cd", 100, Measure), "ab号码cd");
  EXPECT_EQ(FitTextToWidth("ab号码cd", 0, Measure), "");
  EXPECT_EQ(FitTextToWidth("", 100, Measure), "");
  // A two-byte character straddling the two-byte budget is taken whole with the first try.
  EXPECT_EQ(FitTextToWidth("a号b", 19, Measure), "a号");
  // The first try is already 18 pixels wide, as wide as the cell, so no shorter prefix is left to
  // fall back on.
  EXPECT_EQ(FitTextToWidth("a号b", 18, Measure), "");
}

TEST(FieldText, MaskedTextShowsAtMostEighteenAsterisks) {
  EXPECT_EQ(MaskedText(""), "");
  EXPECT_EQ(MaskedText("abc"), "***");
  EXPECT_EQ(MaskedText("密码"), "**");
  EXPECT_EQ(MaskedText("12345678901234567890"), "******************");
}

TEST(FieldText, DateConversionAcceptsDatesAndRejectsImpossibleOnes) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"", true},
      {"2024-02-15", true},
      {"2024-02-29", true},
      {"2024-02-20 09:05", true},
      {"2024-02-20 09:05:33", true},
      {"2024/2/5", true},
      {"0000-00-00", true},
      {"0000-00-00 00:00", true},
      {"2024-13-01", false},
      {"2024-00-10", false},
      {"2023-02-29", false},
      {"2024-04-31", false},
      {"2024-02-20 24:00", false},
      {"2024-02-20 09:60", false},
      {"2024-02-20x", false},
      {"2024-02", false},
      {"24-02-20", false},
      {"abc", false},
  };
  // The text is added to the message because the loop goes on after a failure and the line number
  // alone would not tell the case.
  for (const Case& c : cases) EXPECT_EQ(IsAcceptedDateText(c.text), c.accepted) << c.text;
}

TEST(FieldText, DateFieldsTakeTheirLengthAndTheZeroDateForARejectedText) {
  EXPECT_EQ(DateFieldText("2024-13-01", "6"), "0000-00-00");
  // The text is rejected first and the zero date cut afterwards, so 16 characters of it remain,
  // without the seconds.
  EXPECT_EQ(DateFieldText("2024-13-01 10:00", "7"), "0000-00-00 00:00");
  EXPECT_EQ(DateFieldText("2024-02-15 10:30:00", "6"), "2024-02-15");
  EXPECT_EQ(DateFieldText("2024-02-15 10:30:00", "7"), "2024-02-15 10:30");
  // The empty text is accepted, so it stays empty and does not become the zero date.
  EXPECT_EQ(DateFieldText("", "6"), "");
  EXPECT_EQ(DateFieldLength("6"), 10);
  EXPECT_EQ(DateFieldLength("7"), 16);
  EXPECT_EQ(DateFieldLength("1"), 0);
  EXPECT_EQ(LeadingChars("维修单号", 2), "维修");
  EXPECT_EQ(LeadingChars("ab", 5), "ab");
}

}  // namespace
}  // namespace vz::forms
