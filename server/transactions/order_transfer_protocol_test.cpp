// billsave of a work order that sends its parts on to a second warehouse (TOKFID): the mirror lines
// that move them there are the host's own, made from the order's lines, however a peer names them.
#include <gtest/gtest.h>

#include <string>

#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using namespace testing_support;

using OrderTransferProtocolTest = BillProtocolTest;

// Saved as read with every line by ID, then with another quantity on every line, then without the
// warehouse in its head (as stored), then without its part line: each save moves each piece once, and
// the order keeps one mirror line per line it sends on.
TEST_F(OrderTransferProtocolTest, ASaveMovesATransferredPieceOnceHoweverItsMirrorLinesAreNamed) {
  StoreKindOptions("wxsj", std::string(kOrderOptions));
  const std::string customer = Insert("insert into khsj (MC, YE) values ('调拨客户', 0)");
  const std::string part = NewPart(10, 2);
  auto client = LoggedIn();
  const auto head = [&](const std::string& id, const std::string& transfer,
                        const std::string& money = R"("HJJE":"105","JCF":"100","CLF":"5","YHHJ":"105")") {
    return R"({"H":{"ID":")" + id + R"(","BH":"WX-transfer","KID":"1","DWID":")" + customer +
           R"(","KFID":"1",)" + transfer + R"("SH":"1",)" + money + "}";
  };
  const std::string to_staff = R"("TOKFID":")" + staff_warehouse_ + R"(",)";
  const std::string reply =
      Ask(*client, BillRequest("billsave", head("0", to_staff) + R"(,"pjlist":[{"PJID":")" + part +
                                               R"(","SL":"1","DJ":"5","JE":"5"}]})"));
  ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  const std::string id = Parsed(reply).GetValue("data[0].id");
  const std::string where = " where DJID='" + id + "'";
  // The stock of the main and the staff warehouse, and the order's lines.
  const auto stored = [&] {
    return Stock(part, "1") + "/" + Stock(part, staff_warehouse_) + " " +
           Values("select concat_ws('/', if(KFID='1', 'main', 'staff'), SL, KCSL, ZT) from wxmx" + where +
                  " order by KFID='1' desc, ID");
  };
  ASSERT_EQ(stored(), "9/1 main/-1/-1/ staff/1/1/DB");
  // Every stored line by ID, each item with `item` after its ID.
  const auto every_line = [&](const std::string& item) {
    std::string items;
    for (const auto& row : SelectRows(db_, "select ID from wxmx" + where + " order by ID"))
      items += std::string(items.empty() ? "" : ",") + R"({"ID":")" + row[0].value_or("") + "\"" + item + "}";
    return ",\"pjlist\":[" + items + "]}";
  };
  const struct Case {
    const char* what;
    std::string transfer, item, after;
  } cases[] = {
      {"as read", to_staff, "", "9/1 main/-1/-1/ staff/1/1/DB"},
      {"two on every line", to_staff, R"(,"SL":"2")", "8/2 main/-2/-2/ staff/2/2/DB"},
      {"three, the warehouse as stored", "", R"(,"SL":"3")", "7/3 main/-3/-3/ staff/3/3/DB"},
  };
  for (const Case& c : cases) {
    const std::string answer = Answer(*client, "billsave", head(id, c.transfer) + every_line(c.item));
    EXPECT_EQ(answer, "200 ") << c.what;
    EXPECT_EQ(stored(), c.after) << c.what;
  }
  // Only the mirror named: the part line goes, and so do the pieces it sent on.
  const std::string mirror = Value("select ID from wxmx" + where + " and ZT='DB'");
  EXPECT_EQ(Answer(*client, "billsave",
                   head(id, to_staff, R"("HJJE":"100","JCF":"100","CLF":"0","YHHJ":"100")") +
                       R"(,"pjlist":[{"ID":")" + mirror + R"("}]})"),
            "200 ");
  EXPECT_EQ(stored(), "10/0 ");
}

}  // namespace
}  // namespace vz
