// What a peer may send on a document's part lines over the wire: the marks the host writes itself, a
// sign the desk's editors refuse, and a shipped order's warehouse are refused naming the member, and
// nothing is stored or moved; what the desk writes goes through.
#include <gtest/gtest.h>

#include <string>

#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using namespace testing_support;

using SentLinesProtocolTest = BillProtocolTest;

// One new document of each kind with one line: a line of the host's marks (a transfer's mirror "DB", an
// old-part intake's "旧件") is refused on every kind, and so is a quantity or price below zero where the
// desk's editors refuse it: every kind but the stock adjustment (6), which moves stock either way, and a
// work order's price, which may give money back. The payers' marks the desk writes are stored as sent.
TEST_F(SentLinesProtocolTest, MarksTheHostWritesAndSignsTheEditorsRefuseAreRefusedNamingTheMember) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('行客户', 0)");
  const std::string part = NewPart(10, 2);
  auto client = LoggedIn();
  const std::string stored =
      "select concat_ws('/', (select count(*) from wxsj), (select count(*) from wxmx), (select sum(Qty) from "
      "pjkc), (select count(*) from djfygl))";
  struct Case {
    std::string what, kind, line, answer, zt;  // zt: the line's ZT as stored after a 200
  } const cases[] = {
      {"a sale's mirror mark", "3", R"("SL":"1","DJ":"5","ZT":"DB")",
       "300 第 1 行的【ZT】“DB”是主机自己写的标记，不能由单据发来，不能保存！"},
      {"a work order's mirror mark", "1", R"("SL":"1","DJ":"5","ZT":" DB ")",
       "300 第 1 行的【ZT】“DB”是主机自己写的标记，不能由单据发来，不能保存！"},
      {"a work order's intake mark", "1", R"("SL":"1","DJ":"5","ZT":"旧件")",
       "300 第 1 行的【ZT】“旧件”是主机自己写的标记，不能由单据发来，不能保存！"},
      {"a work order's negative quantity", "1", R"("SL":"-2","DJ":"5")",
       "300 第 1 行的【SL】为 -2，数量和单价不能输入负数！"},
      {"a sale's negative quantity", "3", R"("SL":"-2","DJ":"5")",
       "300 第 1 行的【SL】为 -2，数量和单价不能输入负数！"},
      {"a sale's negative pending quantity", "3", R"("SL":"0","XSL":"-1","DJ":"5")",
       "300 第 1 行的【XSL】为 -1，数量和单价不能输入负数！"},
      {"a purchase's negative price", "2", R"("SL":"1","DJ":"-5")",
       "300 第 1 行的【DJ】为 -5，数量和单价不能输入负数！"},
      {"a stock adjustment's negative quantity", "6", R"("SL":"-2","DJ":"5")", "200 ", ""},
      {"a work order's negative price", "1", R"("SL":"1","DJ":"-5","ZT":"用户结算")", "200 ", "用户结算"},
      {"a sale's line the manufacturer pays", "3", R"("SL":"1","DJ":"5","ZT":"厂家结算")", "200 ",
       "厂家结算"},
  };
  for (const Case& c : cases) {
    const std::string before = Value(stored);
    const JsonObject reply = Parsed(Ask(
        *client,
        BillRequest("billsave", R"({"H":{"ID":"0","BH":"[自动]","KID":")" + c.kind + R"(","DWID":")" +
                                    customer + R"(","KFID":"1","ZHID":"7","YGID":"2","MDID":"1","SH":"1"},)" +
                                    R"("pjlist":[{"PJID":")" + part + R"(",)" + c.line + "}]}")));
    const std::string code = reply.GetValue("code");
    EXPECT_EQ(code + " " + (code == "200" ? "" : reply.GetValue("message")), c.answer) << c.what;
    if (code == "200")
      EXPECT_EQ(Value("select ZT from wxmx where DJID = '" + reply.GetValue("data[0].id") + "'"), c.zt)
          << c.what;
    else
      EXPECT_EQ(Value(stored), before) << c.what << ": nothing stored or moved";
  }
}

// A stored order that sends its part on has the host's mirror line: read and sent back with its mark,
// it goes through and moves nothing; the order's own line given the mirror's mark is refused, and keeps
// its charge and stock.
TEST_F(SentLinesProtocolTest, AStoredLineKeepsItsMarkAndARealLineTakesNoMirrorMark) {
  StoreKindOptions("wxsj", std::string(kOrderOptions));
  const std::string part = NewPart(10, 2);
  auto client = LoggedIn();
  const std::string head = R"({"H":{"BH":"WX-mirror","KID":"1","KFID":"1","SH":"1","JCF":"0","HJJE":"5",)"
                           R"("TOKFID":")" +
                           staff_warehouse_ + R"(","ID":")";
  const JsonObject first =
      Parsed(Ask(*client, BillRequest("billsave", head + R"(0"},"pjlist":[{"PJID":")" + part +
                                                      R"(","SL":"1","DJ":"5","JE":"5"}]})")));
  ASSERT_EQ(first.GetValue("code"), "200") << first.GetValue("message");
  const std::string id = first.GetValue("data[0].id");
  const std::string own = Value("select ID from wxmx where DJID = '" + id + "' and ZT <> 'DB'");
  const std::string mirror = Value("select ID from wxmx where DJID = '" + id + "' and ZT = 'DB'");
  ASSERT_FALSE(mirror.empty());
  const std::string state = "select concat_ws('/', (select CLF from wxsj where ID = '" + id +
                            "'), (select group_concat(ZT order by ID) from wxmx where DJID = '" + id + "'))";
  const auto lines = [&](const std::string& own_item) {
    return head + id + R"("},"pjlist":[{"ID":")" + own + R"(")" + own_item + R"(},{"ID":")" + mirror +
           R"(","ZT":"DB"}]})";
  };
  EXPECT_EQ(Answer(*client, "billsave", lines("")), "200 ");
  EXPECT_EQ(Stock(part, "1") + "/" + Stock(part, staff_warehouse_), "9/1");
  EXPECT_EQ(Answer(*client, "billsave", lines(R"(,"ZT":"DB")")),
            "300 第 1 行的【ZT】“DB”是主机自己写的标记，不能由单据发来，不能保存！");
  EXPECT_EQ(Value(state), "5/,DB");
  EXPECT_EQ(Stock(part, "1") + "/" + Stock(part, staff_warehouse_), "9/1");
}

// An order whose line left with its shipment (waybill SF-001): its head moved to another warehouse is
// refused naming the line and the waybill, as the desk refuses it, and nothing moves; the head sent with
// its own warehouse goes through.
TEST_F(SentLinesProtocolTest, AShippedOrdersHeadMovedToAnotherWarehouseIsRefusedNamingTheWaybill) {
  const std::string part = NewPart(10, 2);
  const std::string order = Insert(
      "insert into wxsj (KID, BH, KFID, SH, HFJG, FJPH, JCF, HJJE, YHHJ) values ('1', 'WX-shipped', '1', "
      "'1', '2', "
      "'SF-001', 0, 8, 8)");
  const std::string line =
      Insert("insert into wxmx (DJID, PJID, KFID, KID, SL, XSL, KCSL, DJ, JE) values ('" + order + "', '" +
             part + "', '1', '1', -1, -1, -1, 8, -8)");
  auto client = LoggedIn();
  const auto save = [&](const std::string& warehouse) {
    return Answer(*client, "billsave",
                  R"({"H":{"ID":")" + order + R"(","KFID":")" + warehouse + R"("},"pjlist":[{"ID":")" + line +
                      R"(","XAZ":"假"}]})");
  };
  const std::string state = "select concat_ws('/', (select KFID from wxsj where ID = '" + order +
                            "'), (select concat_ws(',', KFID, SL, KCSL) from wxmx where ID = '" + line +
                            "'))";
  EXPECT_EQ(save(staff_warehouse_),
            "300 第 1 行的配件已随货运单【SF-001】发出，不能更改其数量、配件或仓库！");
  EXPECT_EQ(Value(state), "1/1,-1,-1");
  EXPECT_EQ(save("1"), "200 ");
  EXPECT_EQ(Value(state), "1/1,-1,-1");
}

}  // namespace
}  // namespace vz
