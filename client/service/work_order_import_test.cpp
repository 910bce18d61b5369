// The order import against the built host and a fresh company database: the head it builds from a
// message, the saved order numbered by the host, the message row deleted in the same save, and the
// refusal of a text that is no JSON object.
#include "client/service/work_order_import.h"

#include "client/shell/testing/desk_host.h"
#include "common/json_object.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

TEST(ImportedOrderHeadTest, MembersReplaceTheFixedValuesButNotTheMakingDate) {
  JsonObject message;
  // The members cover each way a name can collide: HHZT meets a fixed value set before the
  // members, while ZDRQ and ID meet values set after them. In the raw string, \" reaches the
  // parser as a JSON escape, so KHXM holds a plain quote.
  ASSERT_TRUE(
      message.Parse(R"({"KHXM":"王\"五','x","HHZT":"在修","ZDRQ":"1999-01-01 00:00","a.b":"1","ID":"5"})"));
  // The two times differ by a minute so that RQ and ZDRQ can be told apart; the import itself
  // passes one stamp for both.
  const Row head = BuildImportedOrderHead(message, {"301", "7"}, "2026-01-02 10:00", "2026-01-02 10:01");
  EXPECT_EQ(head.Get("BH"), "[自动]");
  EXPECT_EQ(head.Get("KID"), "1");
  EXPECT_EQ(head.Get("RQ"), "2026-01-02 10:00");
  EXPECT_EQ(head.Get("FJRQ"), "0000-00-00 00:00");
  EXPECT_EQ(head.Get("MDID"), "301");
  EXPECT_EQ(head.Get("YGID"), "7");
  EXPECT_EQ(head.Get("KHXM"), "王\"五','x") << "quotes stay part of the value";
  EXPECT_EQ(head.Get("HHZT"), "在修") << "a member replaces a fixed value";
  EXPECT_EQ(head.Get("ZDRQ"), "2026-01-02 10:01") << "the making date is set last";
  EXPECT_EQ(head.Get("a.b"), "1") << "a member name is not read as a path";
  EXPECT_EQ(head.GetID(), 0) << "an ID member cannot make the import rewrite a stored order";
  EXPECT_EQ(BuildImportedOrderHead(message, {"301", ""}, "", "").Get("YGID"), "")
      << "no salesperson, no YGID";
}

class WorkOrderImportTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override { SetUpAsAdministrator(); }
  // Failures come back as words rather than an empty string, so a failed comparison in a test
  // shows what went wrong.
  std::string Value(const std::string& sql, const char* column) {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection";
    const auto found = db.Query(sql);
    if (!found) return "failed";
    return found->Get(0, column).value_or("NULL");
  }
  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }
};

TEST_F(WorkOrderImportTest, AMessageBecomesANumberedOrderAndItsRowGoesInTheSameSave) {
  ASSERT_TRUE(Sql("insert into tctx (ID, KID, NR) values (4401, '微信报单', '\"KHXM\":\"x\"')"));
  // Set up before the import, because the message box opens inside that call.
  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kImportedText.data()));
  // The backslashes survive the raw string, so the parser sees escaped quotes and keeps the whole
  // text as one KHXM value. Were it split at the quotes, HHZT would become "x" instead of staying
  // "待修".
  const std::string hostile = R"(王\"五\",\"HHZT\":\"x)";
  EXPECT_EQ(ImportWorkOrderFromMessage(R"({"KHXM":")" + hostile + R"(","GDDH":"138","BZ":"备'注"})", "4401"),
            "");
  EXPECT_EQ(dialogs.Pending(), 0);
  // The order is found by its GDDH, since the import returns neither the new ID nor the number.
  const std::string where = " from wxsj where GDDH='138'";
  EXPECT_EQ(Value("select KHXM" + where, "KHXM"), R"(王"五","HHZT":"x)");
  EXPECT_EQ(Value("select HHZT" + where, "HHZT"), "待修");
  EXPECT_EQ(Value("select BZ" + where, "BZ"), "备'注");
  EXPECT_EQ(Value("select KID" + where, "KID"), "1");
  const std::string number = Value("select BH" + where, "BH");
  EXPECT_NE(number, "[自动]");
  EXPECT_FALSE(number.empty());
  EXPECT_EQ(Value("select count(*) as n from tctx where ID=4401", "n"), "0");
}

TEST_F(WorkOrderImportTest, ATextThatIsNoObjectIsRefusedAndWritesNothing) {
  const std::string before = Value("select count(*) as n from wxsj", "n");
  // A cut-off object, an empty text and an array: the last is valid JSON, so it is the check for
  // an object that turns it away.
  for (const char* text : {"{\"KHXM\":", "", "[1,2]"}) {
    EXPECT_EQ(ImportWorkOrderFromMessage(text, ""), kImportUnreadableText) << text;
  }
  EXPECT_EQ(Value("select count(*) as n from wxsj", "n"), before);
}

}  // namespace
}  // namespace vz
