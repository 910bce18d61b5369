// A company database holding work orders whose parts steps (退旧, 核销) ran before the part lines said
// what they moved and before those steps wrote what they write today, brought up by the host's start:
// the order's next save and its delete (the desk's and delbill) then leave each warehouse the stock it
// is owed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/data/data_service.h"
#include "client/data/testing/company_host.h"
#include "client/documents/document_service.h"
#include "client/documents/line_reversal.h"
#include "client/documents/unaudit_delete.h"
#include "common/json_object.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

class OlderPartStepsUpgradeTest : public testing_support::CompanyRowsTest {
 protected:
  OlderPartStepsUpgradeTest() : CompanyRowsTest("olderpartsteps") {}
};

// One work order per side (the desk's delete, the host's delbill), written as the older steps left it,
// each with its own three parts. Its technician 张三 holds the warehouse 张三库.
// - P1 was lent from 总仓库 to 张三库 and its old part given back (退旧): the step took it out of 张三库
//   and filed the old part (旧件库 +1) in the order's own old-part intake, beside the save's lines;
// - P2 was lent the same way and written off (核销): the pieces left 张三库, the line kept 总仓库;
// - P3 was fitted from 总仓库 and its old part ticked 旧件入库 (the order's intake, 旧件库 +1).
TEST_F(OlderPartStepsUpgradeTest, SavedThenDeletedOrdersGiveEachWarehouseWhatItIsOwed) {
  host_.StopHost();
  // An older host's database: no record of migrations, and the part lines before they carried what
  // they moved and the intake line's order line.
  ASSERT_TRUE(db_.Execute("drop table if exists vzmigration"));
  ASSERT_TRUE(db_.Execute("alter table wxmx drop column KCSL, drop column GDMXID"));
  const std::string technician = Insert("insert into ygsj (BH,MC) values ('OPS-1','张三')");
  const std::string company =
      Insert("insert into kfsj (BH,MC,SX1,SX2,XS) values ('OPS-Z','总仓库','0','0','')");
  const std::string staff = Insert(
      "insert into kfsj (BH,MC,SX1,SX2,XS,SXYGID) values ('OPS-S','张三库','0','0','','" + technician + "')");
  const std::string old = Insert("insert into kfsj (BH,MC,SX1,SX2,XS) values ('OPS-J','旧件库','0','1','')");

  struct Order {
    std::string side, id, p1, p2, p3, returned, written_off, intake;
  };
  std::vector<Order> orders;
  for (const char* side : {"desk", "host"}) {
    Order o;
    o.side = side;
    const std::string tag = std::string("OPS-") + side;
    const auto part = [&](const char* name,
                          std::initializer_list<std::pair<std::string, const char*>> stock) {
      const std::string id =
          Insert("insert into pjsj (BH,MC) values ('" + tag + name + "','" + tag + name + "')");
      // An old-parts warehouse counts its pieces in JJSL.
      for (const auto& [warehouse, quantity] : stock)
        Insert("insert into pjkc (PJID,KFID,Qty,JJSL,Price) values ('" + id + "','" + warehouse + "','" +
               (warehouse == old ? "0" : quantity) + "','" + (warehouse == old ? quantity : "0") + "','5')");
      return id;
    };
    o.p1 = part("-退旧", {{company, "9"}, {staff, "0"}, {old, "1"}});
    o.p2 = part("-核销", {{company, "9"}, {staff, "0"}});
    o.p3 = part("-旧件", {{company, "9"}, {old, "1"}});
    o.id = Insert("insert into wxsj (KID,BH,SH,KFID,FPKFID) values ('1','" + tag + "','1','" + company +
                  "','" + old + "')");
    Insert("insert into wxyg (DJID,YGID) values ('" + o.id + "','" + technician + "')");
    const auto line = [&](const std::string& part, const std::string& warehouse, const char* rest_columns,
                          const std::string& rest_values) {
      return Insert("insert into wxmx (DJID,KID,BH,PJID,KFID" + std::string(rest_columns) + ") values ('" +
                    o.id + "','1','" + tag + "','" + part + "','" + warehouse + "'," + rest_values + ")");
    };
    o.returned = line(o.p1, staff, ",SL,XSL,DJ,JE,TDWID,ZT", "'1','','20','-20','6','退旧'");
    o.written_off = line(o.p2, company, ",SL,XSL,DJ,JE,TDWID,ZT", "'-1','','5','-5','7','核销'");
    line(o.p3, company, ",SL,DJ,JE,JJRK", "'-1','8','-8','真'");
    o.intake = Insert("insert into wxsj (KID,NO,BH,SH,KFID,ZDYGID,GDID,GDBH,HJJE,BCJS) values ('37','" +
                      std::to_string(orders.size() + 1) + "','" + tag + "-J','3','" + old + "','" + o.id +
                      "','" + o.id + "','" + tag + "','28','28')");
    const auto intake_line = [&](const std::string& part, const char* amount, const char* state) {
      Insert("insert into wxmx (DJID,KID,BH,PJID,KFID,SL,DJ,JE,ZT,GDID,SH) values ('" + o.intake +
             "','37','" + tag + "-J','" + part + "','" + old + "','1','" + amount + "','" + amount + "','" +
             state + "','" + o.id + "','3')");
    };
    intake_line(o.p3, "8", "旧件");
    intake_line(o.p1, "20", "");
    orders.push_back(o);
  }
  ASSERT_EQ(host_.StartHostAgain("退旧明细补记出入库数量：2 行"), "")
      << "the host's start did not bring the lines up";

  // What the start made of the rows.
  for (const Order& o : orders) {
    EXPECT_EQ(Value("select KCSL from wxmx where ID='" + o.returned + "'"), "-1") << o.side;
    EXPECT_EQ(Value("select KFID from wxmx where ID='" + o.written_off + "'"), staff) << o.side;
    const std::string own_intake =
        "select h.ID from wxsj h join wxmx l on l.DJID = h.ID where h.KID='37' and h.GDID='" + o.id +
        "' and ifnull(h.ZDYGID,'')='' and l.PJID='" + o.p1 + "'";
    EXPECT_NE(Value(own_intake), "") << o.side << ": the 退旧 has no intake of its own";
    EXPECT_EQ(Value("select concat(HJJE,' ',BH <> '[自动]') from wxsj where ID=(" + own_intake + ")"), "20 1")
        << o.side;
    EXPECT_EQ(Value("select HJJE from wxsj where ID='" + o.intake + "'"), "8") << o.side;
  }

  std::unique_ptr<DataClient> client = host_.Link();
  DataService login(*client);
  const Row admin =
      login.LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host_.database());
  ASSERT_FALSE(admin.Get("ID").empty()) << client->GetLastError();
  DocumentService service(*client);
  service.SetOperator({admin.Get("ID"), admin.Get("MC"), admin.Get("MDID")});
  DocumentTypeOptions options;
  ASSERT_EQ(ReadKindOptions(service, "1", options), "");

  const auto stock = [&](const std::string& part, const std::string& warehouse) {
    const std::string qty = Value("select ifnull(Qty,0) + ifnull(JJSL,0) from pjkc where KFID='" + warehouse +
                                  "' and PJID='" + part + "'");
    return qty.empty() ? std::string("0") : qty;
  };
  for (const Order& o : orders) {
    // The order saved as a window saves it, the ticked line's price changed: its lines are written
    // again, and with them the order's own intake from the ticked line.
    const Row shown = service.Query("select * from wxsj where ID='" + o.id + "'").GetItem(1);
    Row head = shown;
    const RowSet stored = service.QueryLines("select * from wxmx where DJID='" + o.id + "' order by ID");
    RowSet lines;
    for (int i = 1; i <= stored.GetCount(); ++i) {
      Row line = stored.GetItem(i);
      if (line.Get("PJID") == o.p3) {
        line.Set("DJ", "9");
        line.Set("JE", "-9");
      }
      lines.Append(line);
    }
    ASSERT_EQ(service.SaveDocument(head, lines, options, RowSet(), RowSet(), "", {},
                                   {.head = &shown, .line_rows = &stored, .stored_head = &shown}),
              "")
        << o.side;
    EXPECT_EQ(Value("select count(*) from wxmx where DJID='" + o.intake + "' and ZT='旧件' and PJID='" +
                    o.p3 + "'"),
              "1")
        << o.side;
    EXPECT_EQ(stock(o.p1, old), "1") << o.side << ": the save took the 退旧 old part out";

    if (o.side == "desk") {
      std::vector<std::string> statements;
      ASSERT_EQ(DeleteDocument(service, o.id, statements), "");
    } else {
      JsonObject reply;
      std::string request = "sign=delbill&sql=" + o.id;
      reply.Parse(client->Request(request));
      ASSERT_EQ(reply.GetValue("code") + " " + reply.GetValue("message"), "200 ");
    }
    // The lent pieces are the technician's again, the fitted part back in 总仓库, the old part given back
    // by 退旧 stays with its own intake, the ticked one leaves with the order's.
    EXPECT_EQ(stock(o.p1, company) + " " + stock(o.p1, staff) + " " + stock(o.p1, old), "9 1 1") << o.side;
    EXPECT_EQ(stock(o.p2, company) + " " + stock(o.p2, staff), "9 1") << o.side;
    EXPECT_EQ(stock(o.p3, company) + " " + stock(o.p3, old), "10 0") << o.side;
  }
}

}  // namespace
}  // namespace vz
