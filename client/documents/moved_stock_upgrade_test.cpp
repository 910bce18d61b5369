// A company database from before the part lines said what they moved in stock, brought up by the host's
// start: from then on the desk and the host's verbs read one figure per line, so a shipment moves the
// same stock whichever side makes it, and neither side's delete counts the shipped pieces back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/data/data_service.h"
#include "client/data/testing/company_host.h"
#include "client/documents/document_service.h"
#include "client/documents/shipment_orders.h"
#include "client/documents/unaudit_delete.h"
#include "common/json_object.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

class MovedStockUpgradeTest : public testing_support::CompanyRowsTest {
 protected:
  MovedStockUpgradeTest() : CompanyRowsTest("upgradedlines") {}
};

// One document per side and kind, each with one line stored before lines carried KCSL: two pieces out
// (SL -2) and one still to send (XSL -1), in a part of its own with 10 in stock. A sale counts stock, so
// its save moved the two; a parts request does not, so its save moved none.
TEST_F(MovedStockUpgradeTest, TheDesksShipmentAndDeleteAgreeWithBillsendgoodsAndDelbillLineByLine) {
  // The database goes back to its older form while no host serves it, as before an upgrade.
  host_.StopHost();
  // An older host's database: no record of migrations, and lines without KCSL.
  ASSERT_TRUE(db_.Execute("drop table if exists vzmigration"));
  ASSERT_TRUE(db_.Execute("alter table wxmx drop column KCSL"));
  const std::string warehouse = Insert("insert into kfsj (BH,MC,SX1,SX2,XS) values ('UP','升级库','0','0','')");
  struct Document {
    std::string kind, side, head, line, part;
  };
  std::vector<Document> documents;
  for (const char* kind : {"3", "31"}) {
    for (const char* side : {"desk", "host"}) {
      Document d{kind, side};
      const std::string name = std::string("UP-") + kind + "-" + side;
      d.part = Insert("insert into pjsj (BH,MC) values ('" + name + "','" + name + "')");
      Insert("insert into pjkc (PJID,KFID,Qty,JJSL,Price) values ('" + d.part + "','" + warehouse +
             "','10','0','5')");
      d.head = Insert("insert into wxsj (KID,BH,SH,KFID) values ('" + d.kind + "','" + name + "','1','" +
                      warehouse + "')");
      d.line = Insert("insert into wxmx (DJID,KID,PJID,KFID,SL,XSL,DJ,JE) values ('" + d.head + "','" + kind +
                      "','" + d.part + "','" + warehouse + "','-2','-1','5','-10')");
      documents.push_back(d);
    }
  }
  ASSERT_EQ(host_.StartHostAgain("配件明细补记出入库数量：4 行"), "") << "the host's start did not fill the lines";

  std::unique_ptr<DataClient> client = host_.Link();
  DataService login(*client);
  const Row admin = login.LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host_.database());
  ASSERT_FALSE(admin.Get("ID").empty()) << client->GetLastError();
  DocumentService service(*client);
  service.SetOperator({admin.Get("ID"), admin.Get("MC"), admin.Get("MDID")});
  const auto verb = [&](const std::string& sign, const std::string& sql) {
    std::string request = "sign=" + sign + "&sql=" + sql;
    JsonObject reply;
    reply.Parse(client->Request(request));
    return reply.GetValue("code") + " " + reply.GetValue("message");
  };
  const auto stock = [&](const Document& d) {
    return Value("select Qty from pjkc where KFID='" + warehouse + "' and PJID='" + d.part + "'");
  };
  const auto moved = [&](const Document& d) { return Value("select KCSL from wxmx where ID='" + d.line + "'"); };

  // Each pair of documents, desk and host, line by line: KCSL after the start, after the shipment of the
  // piece still to send, and the stock after the shipment and after the delete.
  for (std::size_t i = 0; i < documents.size(); i += 2) {
    const Document& desk = documents[i];
    const Document& host = documents[i + 1];
    const std::string counted = desk.kind == "3" ? "-2" : "0";
    EXPECT_EQ(moved(desk) + " " + moved(host), counted + " " + counted) << "kind " << desk.kind;

    Row row;
    row.Set("XSL", "-1");
    row.Set("mxsl", "-2");
    row.Set("mxkfid", warehouse);
    row.Set("pjid", desk.part);
    row.Set("mxid", desk.line);
    row.Set("TYDID", "");
    RowSet shipment;
    shipment.Append(row);
    ASSERT_EQ(SaveShipment(service, shipment, {}, SaveBatch()), "") << "kind " << desk.kind;
    ASSERT_EQ(verb("billsendgoods", R"({"H":{"ID":")" + host.head + R"("}})"), "200 ") << "kind " << host.kind;
    const std::string shipped = desk.kind == "3" ? "-3" : "-1";
    EXPECT_EQ(moved(desk) + " " + moved(host), shipped + " " + shipped) << "kind " << desk.kind;
    EXPECT_EQ(stock(desk) + " " + stock(host), "9 9") << "kind " << desk.kind;

    // Shipped (the desk's 收发货 marks its document as billsendgoods does), neither is deleted: what left
    // with the shipment comes back only through a document that receives it.
    ASSERT_EQ(Value("select HFJG from wxsj where ID='" + host.head + "'"), "2") << "kind " << host.kind;
    Insert("update wxsj set HFJG='2' where ID='" + desk.head + "'");
    std::vector<std::string> statements;
    EXPECT_EQ(DeleteDocument(service, desk.head, statements), ShippedOrderDeleteText(""))
        << "kind " << desk.kind;
    EXPECT_EQ(verb("delbill", host.head), "300 " + ShippedOrderDeleteText("")) << "kind " << host.kind;
    EXPECT_EQ(stock(desk) + " " + stock(host), "9 9") << "kind " << desk.kind;
    EXPECT_EQ(Value("select count(*) from wxmx where ID in ('" + desk.line + "','" + host.line + "')"), "2");
  }
}

}  // namespace
}  // namespace vz
