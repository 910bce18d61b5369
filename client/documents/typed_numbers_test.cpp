/*
 * Runs the typed-number helpers over tables of literal texts, each with the refusal or sent text
 * it must give. No database or window is needed, and the tests share no state.
 */
#include "client/documents/typed_numbers.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(TypedNumbersTest, TheFirstAmountThatIsNoNumberIsRefusedByItsField) {
  const struct {
    std::vector<TypedAmount> amounts;
    std::string refusal;
  } cases[] = {
      {{{"合计金额", "100"}, {"本次结算", ""}, {"优惠", " 5 "}}, ""},
      {{{"合计金额", "100"}, {"本次结算", "1,200"}, {"优惠", "五十"}}, "本次结算要为数字！"},
      {{{CellFieldText(3, "单价"), "12元"}}, "第3行：单价要为数字！"},
      {{{"数量", "1.2.3"}}, "数量要为数字！"},
      {{{"数量", "-2.5"}, {"单价", "+3"}, {"金额", "1e2"}}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstAmountNotANumber(c.amounts), c.refusal) << c.refusal;
  EXPECT_TRUE(IsTypedWholeNumber(""));
  EXPECT_TRUE(IsTypedWholeNumber(" 12 "));
  EXPECT_FALSE(IsTypedWholeNumber("12.5"));
  // The middle character is the letter O, so the text must fail as a whole and not count as 1.
  EXPECT_FALSE(IsTypedWholeNumber("1O0"));
}

TEST(TypedNumbersTest, AnEditorsAmountIsCheckedOnlyWhenTheOperatorChangedIt) {
  // The stored text is itself no number: typed again unchanged it passes, while "3500元" differs
  // from it and is refused.
  Row shown;
  shown.Set("JBGZ", "3000元");
  const struct {
    const char* key;
    const char* typed;
    std::string refusal;
  } cases[] = {
      {"JBGZ", "3000元", ""},  // as an older version stored it
      {"JBGZ", "3500元", "基本工资要为数字！"},
      {"JBGZ", "3500", ""},
      {"JBGZ", "", ""},
      {"MC", "五十", ""},  // not an amount field
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChangedAmountRefusal(c.key, "基本工资", c.typed, shown, {"JBGZ"}), c.refusal)
        << c.key << " " << c.typed;
  }
  EXPECT_EQ(ChangedAmountRefusal("JBGZ", "基本工资", "3000元", Row(), {"JBGZ"}), "基本工资要为数字！")
      << "a new record has nothing stored to keep";
}

TEST(TypedNumbersTest, TypedMoneyIsSentInCents) {
  // Halves round away from zero on both sides, 0.125 to 0.13 and -0.125 to -0.13. The double
  // nearest 2.675 lies just below the half, yet 2.68 is expected.
  const struct {
    const char* typed;
    const char* sent;
  } cases[] = {
      {"10.00", "10.00"},  // in cents already: as typed, so that it still compares with what it showed
      {" 5 ", " 5 "},         {"0.125", "0.13"}, {"-0.125", "-0.13"}, {"１００", "100"}, {"　５．５", "5.5"},
      {"２．６７５", "2.68"}, {"", ""},          {"12元", "12元"},  // refused before it is sent
  };
  for (const auto& c : cases) EXPECT_EQ(TypedMoneyAsSent(c.typed), c.sent) << c.typed;
}

}  // namespace
}  // namespace vz
