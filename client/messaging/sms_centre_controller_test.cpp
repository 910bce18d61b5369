// The SMS centre's status texts and list select, without a database.
#include "client/messaging/sms_centre_controller.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// Pins the edges of the number range: 7 is the last code with a text, 8 and 0 fall just outside,
// and 3.0 counts as 3.
TEST(SmsStatusTextTest, CodesAndKnownTextsGiveTheirTextsAndAnythingElseNothing) {
  const struct {
    const char* status;
    const char* text;
  } cases[] = {
      {"1", "待发送"},
      {"3", "发送短信成功"},
      {"3.0", "发送短信成功"},
      {"4", "发送短信失败"},
      {"7", "废短信"},
      {"收到短信", "收到短信"},
      {"8", ""},
      {"0", ""},
      {"", ""},
      {"abc", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SmsStatusText(c.status), c.text) << c.status;
}

TEST(SmsListSqlTest, TheTermIsMatchedLiterallyAndTheBoxFilters) {
  EXPECT_EQ(SmsListSql("", 0),
            "select * from dxsj  where (HM like '%%' or NR like '%%') order by dxsj.ID desc");
  // Each wildcard ends up behind two backslashes: the SQL string literal uses up one, and LIKE
  // needs the other to take the wildcard literally.
  EXPECT_EQ(
      SmsListSql("5%_'", 1),
      "select * from dxsj  where (HM like '%5\\\\%\\\\_\\'%' or NR like '%5\\\\%\\\\_\\'%') and SF = '1' "
      "order by dxsj.ID desc");
}

}  // namespace
}  // namespace vz
