// Filling a template's order placeholders and the insertable fields of a work-order layout, without
// a database.
#include "client/messaging/sms_templates.h"

#include <gtest/gtest.h>

#include "common/row.h"

namespace vz {
namespace {

// DH stands for the staff phone here, since the filler looks columns up without their table name.
Row Order() {
  Row row;
  row.Set("ID", "7");
  row.Set("KHXM", "王先生");
  row.Set("BH", "WX001");
  row.Set("DH", "0571-1234567");
  return row;
}

// The callback replaces the zdylm lookup: only number 4 has a column, and any other number yields
// an empty name.
std::string Fill(const std::string& text) {
  return FillOrderPlaceholders(text, Order(), [](const std::string& number) {
    return number == "4" ? std::string("BH") : std::string();
  });
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(OrderPlaceholderTest, TokensTakeTheOrdersValues) {
  const struct {
    const char* what;
    std::string text;
    std::string filled;
  } cases[] = {
      {"a name", "尊敬的%客户姓名_wxsj.KHXM%，您好", "尊敬的王先生，您好"},
      {"a token three times takes two passes", "%a_wxsj.KHXM%%a_wxsj.KHXM%-%a_wxsj.KHXM%",
       "王先生王先生-王先生"},
      {"the staff columns in upper case", "电话%员工电话_ygsj.dh%", "电话0571-1234567"},
      {"a zdylm number", "单号%单号_4%", "单号WX001"},
      {"a column the row lacks is emptied", "x%备注_wxsj.NOPE%y", "xy"},
      {"a stray % pairs with the next one and stops there", "打9%折%客户_wxsj.KHXM%",
       "打9%折%客户_wxsj.KHXM%"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fill(c.text), c.filled) << c.what;
}

// The captions k0 to k100 all differ, so each pass fills just one token and 100 passes end at k99.
// Equal tokens would go two to a pass and never reach the limit.
TEST(OrderPlaceholderTest, BeyondTheHundredthPassTokensStay) {
  std::string text;
  for (int i = 0; i < 101; ++i) text += "%k" + std::to_string(i) + "_wxsj.KHXM%";
  EXPECT_EQ(Fill(text), Repeat("王先生", 100) + "%k100_wxsj.KHXM%");
}

TEST(OrderFieldsTest, HeadFieldsOfTheLayoutThenTheStaffFields) {
  // Two head fields and the three staff fields make five, so index 4 is the last staff field.
  const std::vector<OrderField> fields = OrderFieldsOfLayout("{H:{DWID:{c:'客户姓名'},BH:{c:'单号'}}}");
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(PlaceholderOf(fields[0]), "%客户姓名_wxsj.KHXM%");
  EXPECT_EQ(PlaceholderOf(fields[1]), "%单号_wxsj.BH%");
  EXPECT_EQ(PlaceholderOf(fields[4]), "%员工姓名_ygsj.MC%");
  EXPECT_EQ(OrderFieldsOfLayout("not a layout").size(), 3u) << "only the staff fields";
}

}  // namespace
}  // namespace vz
