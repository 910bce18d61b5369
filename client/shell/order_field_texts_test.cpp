// The order fields' texts that the editor and the read-only view share: other fees and dates.
#include "client/shell/order_field_texts.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(OrderFieldTextsTest, FeeTextSplitsIntoNameAmountAndSettlement) {
  EXPECT_TRUE(SplitFeeText("").empty());
  const std::vector<FeeLine> fees = SplitFeeText("运费-20-厂家结算 上门费-15 杂费");
  ASSERT_EQ(fees.size(), 3u);
  EXPECT_EQ(fees[0].name, "运费");
  EXPECT_EQ(fees[0].amount, "20");
  EXPECT_EQ(fees[0].settlement, "厂家结算");
  EXPECT_EQ(fees[1].amount, "15");
  EXPECT_EQ(fees[1].settlement, "");
  // An item without "-" fills only the name.
  EXPECT_EQ(fees[2].name, "杂费");
  EXPECT_EQ(fees[2].amount, "");
}

TEST(OrderFieldTextsTest, UnreadableDatesShowTheEmptyDateOfTheirType) {
  const struct {
    const char* stored;
    const char* type;
    const char* shown;
  } cases[] = {
      {"2024-03-05 09:07", "7", "2024-03-05 09:07"},
      {"2024-03-05", "6", "2024-03-05"},
      {"", "6", "0000-00-00"},
      {"", "7", "0000-00-00 00:00"},
      {"gestern", "7", "0000-00-00 00:00"},
      {"0000-00-00 00:00", "7", "0000-00-00 00:00"},
      {"2024-02-30", "6", "0000-00-00"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateFieldText(c.stored, c.type), c.shown) << c.stored;
}

}  // namespace
}  // namespace vz
