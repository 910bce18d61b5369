// billsave of an order whose part lines went through the parts steps, over the wire: the order's parts
// charge follows the part line's rules the desk reads the same stored lines by, a step line is the
// steps' own, and an old part is taken in once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/part_line_rule.h"
#include "common/text.h"
#include "server/transactions/bill_sql_text.h"
#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using namespace testing_support;

class PartLineSaveProtocolTest : public BillProtocolTest {
 protected:
  // A stored order of kind `kind_` with one line typed in it (part `typed_part_`, 1 at 3).
  void SetUp() override {
    BillProtocolTest::SetUp();
    if (HasFatalFailure()) return;
    // A kind of each test's own, so that the orders' numbers never meet.
    static int kinds = 0;
    kind_ = NewKind("PL" + std::to_string(++kinds) + "-", "[0000]");
    typed_part_ = NewPart(10, 2);
    step_part_ = NewPart(10, 8);
    client_ = LoggedIn();
    const std::string reply =
        Save(R"("ID":"0","BH":"[自动]")",
             R"({"PJID":")" + typed_part_ + R"(","SL":"1","DJ":"3","JE":"3","ZT":"用户结算"})");
    const JsonObject saved = Parsed(reply);
    ASSERT_EQ(saved.GetValue("code"), "200") << reply;
    id_ = saved.GetValue("data[0].id");
    number_ = saved.GetValue("data[0].BH");
    typed_line_ = Value("select ID from wxmx where DJID='" + id_ + "'");
  }

  std::string Save(const std::string& head, const std::string& lines, const std::string& more = "") {
    return Ask(*client_, BillRequest("billsave", R"({"H":{)" + head + R"(,"KID":")" + kind_ +
                                                     R"(","KFID":"1","FPKFID":")" + old_part_warehouse_ +
                                                     R"(","SH":"1")" + more + R"(},"pjlist":[)" + lines +
                                                     "]," + std::string(kOutgoingOptions) + "}"));
  }
  std::string SaveAgain(const std::string& lines, const std::string& note = "划痕") {
    return Save(R"("ID":")" + id_ + R"(","BH":")" + number_ + R"(")", lines, R"(,"JQWG":")" + note + R"(")");
  }

  // A line a step left in the order: `columns` and `values` as the step wrote them.
  std::string StepLine(const std::string& columns, const std::string& values) {
    return Insert("insert into wxmx (DJID,GDID,KID,PJID,DJ," + columns + ") values ('" + id_ + "','" + id_ +
                  "','" + kind_ + "','" + step_part_ + "','" + values + ")");
  }

  // The order's stored lines, as the desk reads them for its totals.
  std::vector<Row> StoredLines(const std::string& order = "") {
    std::vector<Row> lines;
    for (const auto& row : SelectRows(db_, "select ID,SL,XSL,JE,ZT,TDWID from wxmx where DJID='" +
                                               (order.empty() ? id_ : order) + "' order by ID")) {
      Row line;
      const char* names[] = {"ID", "SL", "XSL", "JE", "ZT", "TDWID"};
      for (std::size_t i = 0; i < 6; ++i) line.Set(names[i], row[i].value_or(""));
      lines.push_back(line);
    }
    return lines;
  }
  std::string Head(const std::string& column) {
    return Value("select " + column + " from wxsj where ID='" + id_ + "'");
  }
  // Everything a refused save must leave as it was: the lines, the head's money and note, the stock.
  std::string Snapshot() {
    return Values(
               "select concat_ws('/',ID,PJID,KFID,SL,ifnull(XSL,''),JE,ifnull(KCSL,''),ifnull(TDWID,''),"
               "ifnull(ZT,''),ifnull(JJRK,''),ifnull(XHY,'')) from wxmx order by ID") +
           " | " + Head("concat_ws('/',CLF,HJJE,JCF,YHHJ,CJHJ,ifnull(JQWG,''))") + " | " +
           Values("select concat_ws('/',PJID,KFID,Qty,JJSL) from pjkc order by PJID,KFID");
  }

  std::string kind_, typed_part_, step_part_, id_, number_, typed_line_;
  std::unique_ptr<WebSocketClient> client_;
};

// An order with a typed line (3), a 退旧 line (20.02, the manufacturer's) and three requests waiting
// for their parts. A peer's save naming the lines and changing only the note: the parts charge is what
// the desk reads from the same stored lines (the requests add nothing, the 退旧 line adds with the sign
// of its quantity), and a 退旧 line sent back as read keeps the sign of its amount with its quantity.
TEST_F(PartLineSaveProtocolTest, ThePartsChargeIsTheDesksReadingOfTheStoredLines) {
  const std::string returned = StepLine(
      "SL,XSL,JE,KFID,KCSL,TDWID,ZT", "20.02','1','','20.02','" + staff_warehouse_ + "','-1','6','厂家结算'");
  std::vector<std::string> requests;
  for (const char* state : {"1", "2", "3"})
    requests.push_back(
        StepLine("SL,XSL,JE,KCSL,TDWID,ZT", std::string("5','0','-1','-5','0','") + state + "',''"));
  Insert("update wxsj set CLF='200' where ID='" + id_ + "'");
  const std::string snapshot_stock =
      Values("select concat_ws('/',PJID,KFID,Qty) from pjkc order by PJID,KFID");

  struct Case {
    const char* what;
    std::string returned_item;
  } cases[] = {
      {"named by ID alone", R"({"ID":")" + returned + R"("})"},
      {"sent back as read", R"({"ID":")" + returned + R"(","SL":"1","DJ":"20.02","JE":"20.02"})"},
      {"sent back in the peer's form",
       R"({"ID":")" + returned + R"(","SL":"-1","DJ":"20.02","JE":"-20.02"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string lines = R"({"ID":")" + typed_line_ + R"("},)" + c.returned_item;
    for (const std::string& request : requests) lines += R"(,{"ID":")" + request + R"("})";
    const std::string reply = SaveAgain(lines);
    ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    const PartLinesTotals desk = TotalsOfPartLines(StoredLines());
    EXPECT_DOUBLE_EQ(desk.parts, 23.02);
    EXPECT_DOUBLE_EQ(desk.manufacturer, 20.02);
    EXPECT_EQ(Head("CLF"), "23.02");
    EXPECT_EQ(Value("select concat_ws('/',SL,JE,ZT) from wxmx where ID='" + returned + "'"),
              "1/20.02/厂家结算");
    EXPECT_EQ(Values("select concat_ws('/',PJID,KFID,Qty) from pjkc order by PJID,KFID"), snapshot_stock)
        << "the note's save moves no stock";
  }
}

// A peer's save that leaves out a line the steps own is refused naming it; nothing is stored and no
// stock moves. A line the panel's 删除 would delete may still be left out.
TEST_F(PartLineSaveProtocolTest, ASaveLeavingOutALineTheStepsOwnIsRefusedAndMovesNothing) {
  struct Case {
    const char* state;
    const char* caption;
  } cases[] = {{"4", "员工借出"}, {"6", "退旧"}, {"7", "核销或已用"}, {"2", "申请(未入库)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const std::string line =
        StepLine("SL,XSL,JE,KFID,KCSL,TDWID,ZT",
                 "8','-1','','-8','" + staff_warehouse_ + "','-1','" + c.state + "','用户结算'");
    const std::string before = Snapshot();
    const std::string reply = SaveAgain(R"({"ID":")" + typed_line_ + R"("})", "另存");
    EXPECT_EQ(reply, R"({"code":"300","message":"配件行（ID )" + line + "）的配件已" + c.caption +
                         R"(，只能由配件流程处理，不能在此删除！","data":[null]})");
    EXPECT_EQ(Snapshot(), before);
    Insert("delete from wxmx where ID='" + line + "'");
  }
  const std::string request = StepLine("SL,XSL,JE,KCSL,TDWID", "5','0','-1','-5','0','1'");
  const std::string reply = SaveAgain(R"({"ID":")" + typed_line_ + R"("})");
  ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  EXPECT_EQ(Value("select count(*) from wxmx where ID='" + request + "'"), "0")
      << "a request not applied for goes";
}

// A 退旧 line's old part was taken in by its step: ticked 旧件入库 in a peer's save it is not taken in
// by the order's intake again (one old part, no second intake line), and it keeps its mark.
TEST_F(PartLineSaveProtocolTest, AnOldPartGivenBackIsTakenInOnce) {
  const std::string returned = StepLine("SL,XSL,JE,KFID,KCSL,TDWID,ZT,JJRK",
                                        "8','1','','8','" + staff_warehouse_ + "','-1','6','用户结算','假'");
  Insert("insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('" + step_part_ + "', '" +
         old_part_warehouse_ + "', 0, 2, 8)");
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    const std::string reply =
        SaveAgain(R"({"ID":")" + typed_line_ + R"("},{"ID":")" + returned + R"(","JJRK":"1"})");
    ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    EXPECT_EQ(Stock(step_part_, old_part_warehouse_, "JJSL"), "2") << "the old part the step took in, once";
    EXPECT_EQ(Value("select count(*) from wxmx where GDMXID='" + returned + "'"), "0");
    EXPECT_EQ(Value("select JJRK from wxmx where ID='" + returned + "'"), "假");
  }
  // A typed line ticked 旧件入库 is still taken in by the order's intake.
  const std::string reply =
      SaveAgain(R"({"ID":")" + typed_line_ + R"(","JJRK":"1"},{"ID":")" + returned + R"("})");
  ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  EXPECT_EQ(Value("select count(*) from wxmx where GDMXID='" + typed_line_ + "'"), "1");
}

// A line records its cost when its pieces leave the warehouse. After the warehouse's price changed (a
// purchase came in), a peer's save of the order writes the line again (its 旧件入库 tick, its quantity
// sent as read, a line waiting for its shipment sent again): the line keeps the cost its pieces left at,
// and no stock moves; a quantity raised takes more pieces out, at today's price.
TEST_F(PartLineSaveProtocolTest, ALinesCostIsRecordedWhenItsPiecesLeaveAndKeptThroughLaterSaves) {
  struct Case {
    const char* what;
    const char* first;  // the item's members after its part, at the first save
    const char* again;  // the item's members after its ID, at the next save
    const char* line;   // SL/XSL/KCSL/CBDJ after it
    const char* stock;  // in the order's warehouse after it
  } const cases[] = {
      {"ticked 旧件入库, saved for another change", R"("SL":"1","DJ":"3","JE":"3","JJRK":"1")", "",
       "-1/0/-1/50", "9"},
      {"its quantity sent as read", R"("SL":"1","DJ":"3","JE":"3")", R"(,"SL":"1","DJ":"3","JE":"3")",
       "-1/0/-1/50", "9"},
      {"waiting for its shipment, sent again", R"("SL":"1","DJ":"3","JE":"3","XHY":"真")",
       R"(,"SL":"1","DJ":"3","JE":"3","XHY":"真")", "0/-1/0/50", "10"},
      {"its quantity raised", R"("SL":"1","DJ":"3","JE":"3")", R"(,"SL":"2","DJ":"3","JE":"6")", "-2/0/-2/60",
       "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string part = NewPart(10, 50);
    std::string reply = Save(R"("ID":"0","BH":"[自动]")", R"({"PJID":")" + part + R"(",)" + c.first + "}");
    const JsonObject saved = Parsed(reply);
    ASSERT_EQ(saved.GetValue("code"), "200") << reply;
    const std::string order = saved.GetValue("data[0].id");
    const std::string line = Value("select ID from wxmx where DJID='" + order + "'");
    const auto stored = [&] {
      return Value(
          "select concat_ws('/', SL + 0, ifnull(XSL,0) + 0, ifnull(KCSL,0) + 0, CBDJ + 0) from wxmx "
          "where ID='" +
          line + "'");
    };
    ASSERT_EQ(stored().substr(stored().rfind('/')), "/50") << "recorded at the first save";
    Insert("update pjkc set Price = 60 where PJID='" + part + "' and KFID='1'");

    reply = Save(R"("ID":")" + order + R"(","BH":")" + saved.GetValue("data[0].BH") + R"(")",
                 R"({"ID":")" + line + R"(")" + c.again + "}", R"(,"JQWG":"划痕")");
    ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    EXPECT_EQ(stored(), c.line);
    EXPECT_EQ(Stock(part, "1"), c.stock);
  }
}

// A shipment of the order's pending parts sends the lines typed in it, each left in the shipped form (its
// quantity in SL and XSL, as the desk's shipment leaves it); a request waiting in the panel (no warehouse
// yet) and a lent line stay as the steps left them, and their stock does not move.
TEST_F(PartLineSaveProtocolTest, AShipmentLeavesTheLinesTheStepsHold) {
  const std::string pending = Insert("insert into wxmx (DJID, PJID, KFID, SL, XSL, DJ) values ('" + id_ +
                                     "', '" + typed_part_ + "', '1', 0, '-2', 3)");
  const std::string request = StepLine("SL,XSL,JE,KFID,KCSL,TDWID", "5','0','-1','-5','','0','1'");
  const std::string lent = StepLine("SL,XSL,JE,KFID,KCSL,TDWID", "8','-1','-1','-8','1','-1','4'");
  const std::string reply =
      Ask(*client_, BillRequest("billsendgoods", R"({"H":{"ID":")" + id_ + R"(","HHZT":"已发货"}})"));
  EXPECT_EQ(reply, R"({"code":"200","message":"","data":[{"id":")" + id_ + R"("}]})");
  const auto line = [&](const std::string& id) {
    return Value("select concat_ws('/', SL + 0, XSL + 0, ifnull(KCSL, '')) from wxmx where ID='" + id + "'");
  };
  EXPECT_EQ(line(pending) + " " + line(request) + " " + line(lent), "-2/-2/-2 0/-1/0 -1/-1/-1");
  EXPECT_EQ(Stock(typed_part_, "1") + " " + Stock(step_part_, "1"), "7 10");
}

// A peer's save of an order with a typed line of the customer's (3), a manufacturer's line (8), a
// request waiting for its part and a 退旧 line of the customer's (20.02), with a service (50, the
// customer's) and a check fee. The peer forms its totals from the lines as it sends them, but sends
// the 退旧 line's amount with the wrong sign: the line would be stored adding 20.02, so the figures it
// sent are refused naming the first that disagrees, and nothing is stored. Sent with its typed figure
// alone, the head's shares and charged total are the services, the check fee and the shares of the
// stored lines, in either place the charge is typed and whoever pays the check fee; a peer whose
// figures agree with the stored lines has them stored as sent; an audited save posts the customer's
// receivable as stored.
TEST_F(PartLineSaveProtocolTest, TheHeadsSharesAreFormedFromTheStoredLinesAndFiguresThatDisagreeAreRefused) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('客户', 0)");
  const std::string unit = Insert("insert into khsj (MC, YE) values ('厂家', 0)");
  const std::string maker_line =
      Insert("insert into wxmx (DJID, KID, PJID, KFID, SL, XSL, DJ, JE, KCSL, ZT) values ('" + id_ + "', '" +
             kind_ + "', '" + typed_part_ + "', '1', '-2', '0', '4', '-8', '-2', '厂家结算')");
  const std::string request = StepLine("SL,XSL,JE,KCSL,TDWID,ZT", "5','0','-1','-5','0','1','用户结算'");
  const std::string returned = StepLine(
      "SL,XSL,JE,KFID,KCSL,TDWID,ZT", "20.02','1','','20.02','" + staff_warehouse_ + "','-1','6','用户结算'");
  const double services = 50;
  const double typed_check_fee = 10;
  const double typed_charge = 100;

  // The head's money as the desk forms it from the services, the parts' shares and the typed figure:
  // the check fee where the charge is typed on the feedback panel, else the charge.
  struct Figures {
    double charged, check_fee, customer, manufacturer;
  };
  const auto figures = [&](double parts_customer, double parts_manufacturer, bool in_feedback,
                           bool maker_pays_fee) {
    const double parts = parts_customer + parts_manufacturer;
    Figures f{};
    f.check_fee = in_feedback ? typed_charge - services - parts : typed_check_fee;
    f.charged = in_feedback ? typed_charge : services + parts + typed_check_fee;
    f.customer = services + parts_customer + (maker_pays_fee ? 0 : f.check_fee);
    f.manufacturer = parts_manufacturer + (maker_pays_fee ? f.check_fee : 0);
    return f;
  };
  const auto text = [](double value) { return AmountText(RoundHalfAway(value, 2)); };
  const auto number = [&](const std::string& column) { return FiniteLeadingNumber(Head(column)); };

  struct Case {
    const char* what;
    bool in_feedback, maker_pays_fee, audited;
    const char* returned_amount;  // the 退旧 line's JE as the peer sends it
  } cases[] = {
      {"charge follows the lines", false, false, false, "-20.02"},
      {"charge typed on the feedback panel", true, false, false, "-20.02"},
      {"charge typed, the manufacturer pays the check fee", true, true, false, "-20.02"},
      {"figures that agree with the stored lines", false, false, false, "20.02"},
      {"audited", false, false, true, "-20.02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Insert("delete from sysinfo where BH='9997_09'");
    Insert(std::string("insert into sysinfo (BH, MC, SZ) values ('9997_09', '收费显示在反馈', '") +
           (c.in_feedback ? "真" : "假") + "')");
    // The peer's shares of its lines as it sends them: the typed line 3, the 退旧 line at the amount
    // sent (with quantity 1), the manufacturer's line 8; the waiting request adds nothing.
    const Figures sent =
        figures(3 + FiniteLeadingNumber(c.returned_amount), 8, c.in_feedback, c.maker_pays_fee);
    const std::string lines = R"({"ID":")" + typed_line_ + R"("},{"ID":")" + maker_line +
                              R"(","DJ":"4","JE":"8","ZT":"厂家结算"},{"ID":")" + request +
                              R"(","XSL":"1","DJ":"5","JE":"5"},{"ID":")" + returned +
                              R"(","SL":"1","DJ":"20.02","JE":")" + c.returned_amount + R"("})";
    const auto save = [&](const std::string& figures) {
      const std::string head =
          R"({"H":{"ID":")" + id_ + R"(","BH":")" + number_ + R"(","KID":"1","KFID":"1","FPKFID":")" +
          old_part_warehouse_ + R"(","DWID":")" + customer + R"(","JSDWID":")" + unit +
          R"(","ZHID":"7","YGID":"2","MDID":"1","SH":")" + (c.audited ? "3" : "1") + R"(","JCFJSLX":")" +
          (c.maker_pays_fee ? "真" : "假") + R"(")" + figures + "},";
      return Ask(*client_, BillRequest("billsave", head + R"("pjlist":[)" + lines +
                                                       R"(],"fwlist":[{"FWID":"1","FWJE":")" +
                                                       text(services) + R"(","JSLX":"用户结算"}],)" +
                                                       std::string(kOutgoingOptions) + "}"));
    };
    const std::string all_figures = R"(,"HJJE":")" + text(sent.charged) + R"(","JCF":")" +
                                    text(sent.check_fee) + R"(","YHHJ":")" + text(sent.customer) +
                                    R"(","CJHJ":")" + text(sent.manufacturer) + R"(")";
    const std::string typed = c.in_feedback ? R"(,"HJJE":")" + text(sent.charged) + R"(")"
                                            : R"(,"JCF":")" + text(sent.check_fee) + R"(")";
    const std::string before = Snapshot();
    std::string reply = save(all_figures);
    if (std::string_view(c.returned_amount) == "20.02") {
      ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    } else {
      // The first formed figure that disagrees: the one of the charge and the check fee not typed.
      EXPECT_EQ(Parsed(reply).GetValue("code"), "300") << reply;
      EXPECT_NE(Parsed(reply).GetValue("message").find(c.in_feedback ? "【JCF】" : "【HJJE】"),
                std::string::npos)
          << reply;
      EXPECT_EQ(Snapshot(), before);
      reply = save(typed);
      ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    }

    const PartLinesTotals stored = TotalsOfPartLines(StoredLines());
    EXPECT_DOUBLE_EQ(stored.customer, 23.02) << "the 退旧 line is stored adding its amount";
    EXPECT_DOUBLE_EQ(stored.manufacturer, 8);
    const Figures formed = figures(stored.customer, stored.manufacturer, c.in_feedback, c.maker_pays_fee);
    EXPECT_NEAR(number("CLF"), stored.parts, 0.001);
    EXPECT_NEAR(number("YHHJ"), formed.customer, 0.001);
    EXPECT_NEAR(number("CJHJ"), formed.manufacturer, 0.001);
    EXPECT_NEAR(number("HJJE"), formed.charged, 0.001);
    EXPECT_NEAR(number("JCF"), formed.check_fee, 0.001);
    if (c.audited) {
      // Nothing of the customer's is paid now: the whole share is owed, as stored.
      const std::string receivable =
          " from djfygl where DJID='" + id_ + "' and ZHID='19' and DWID='" + customer + "'";
      ASSERT_EQ(Value("select count(*)" + receivable), "1");
      EXPECT_NEAR(FiniteLeadingNumber(Value("select JE" + receivable)), number("YHHJ"), 0.001);
      EXPECT_NEAR(FiniteLeadingNumber(Value("select YE from khsj where ID='" + customer + "'")),
                  number("YHHJ"), 0.001);
    }
  }
}

// An order with a typed line (3) and a 退旧 line (20), both the customer's, and a service (77): its
// head 100, the customer's alone. A peer changes the 退旧 line's payer to the manufacturer's and sends
// the shares it read: refused naming the customer's share, which the stored lines make 80. A save whose
// shares agree with the lines (customer 80, manufacturer 20) stores them as sent.
TEST_F(PartLineSaveProtocolTest, AStepLinesPayerChangedByAPeerMovesItsChargeBetweenTheShares) {
  Insert("delete from sysinfo where BH='9997_09'");
  Insert("insert into sysinfo (BH, MC, SZ) values ('9997_09', '收费显示在反馈', '假')");
  const std::string returned = StepLine("SL,XSL,JE,KFID,KCSL,TDWID,ZT",
                                        "20','1','','20','" + staff_warehouse_ + "','-1','6','用户结算'");
  const auto save = [&](const char* customer_share, const char* manufacturer_share) {
    const std::string head = R"({"H":{"ID":")" + id_ + R"(","BH":")" + number_ +
                             R"(","KID":"1","KFID":"1","FPKFID":")" + old_part_warehouse_ +
                             R"(","SH":"1","HJJE":"100","JCF":"0","JCFJSLX":"假","YHHJ":")" + customer_share +
                             R"(","CJHJ":")" + manufacturer_share + R"("},)";
    const std::string lines = R"({"ID":")" + typed_line_ + R"("},{"ID":")" + returned +
                              R"(","SL":"1","DJ":"20","JE":"20","ZT":"厂家结算"})";
    return Ask(*client_,
               BillRequest("billsave", head + R"("pjlist":[)" + lines +
                                           R"(],"fwlist":[{"FWID":"1","FWJE":"77","JSLX":"用户结算"}],)" +
                                           std::string(kOutgoingOptions) + "}"));
  };
  struct Case {
    const char* what;
    const char *customer, *manufacturer;
    const char* refusal;  // "" when stored
  } cases[] = {{"the shares as read before the change", "100", "0",
                "此单据的【YHHJ】按存储的明细应为 80.00，发来的是 100.00，不能保存！"},
               {"shares that agree with the lines", "80", "20", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Snapshot();
    const std::string reply = save(c.customer, c.manufacturer);
    if (*c.refusal != '\0') {
      EXPECT_EQ(Parsed(reply).GetValue("message"), c.refusal) << reply;
      EXPECT_EQ(Snapshot(), before) << "nothing stored";
      continue;
    }
    ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    EXPECT_EQ(Value("select ZT from wxmx where ID='" + returned + "'"), "厂家结算");
    const PartLinesTotals stored = TotalsOfPartLines(StoredLines());
    EXPECT_DOUBLE_EQ(stored.customer, 3);
    EXPECT_DOUBLE_EQ(stored.manufacturer, 20);
    EXPECT_NEAR(FiniteLeadingNumber(Head("YHHJ")), 77 + stored.customer, 0.001);
    EXPECT_NEAR(FiniteLeadingNumber(Head("CJHJ")), stored.manufacturer, 0.001);
    EXPECT_NEAR(FiniteLeadingNumber(Head("HJJE")), 100, 0.001);
  }
}

// A peer's new order with a line ticked 需货运 (and, where the kind's stored layout says iq "0", every
// line, whatever iq the peer's own options say) whose charge is not typed on the feedback panel: the head it
// sends (HJJE 110 = services 100 + parts 10) is stored as sent, each line waiting for its shipment charged as
// typed; billsendgoods then moves each waiting line's piece once and no money, and leaves it in the shipped
// form; the audit (a peer's save of the order as read, audited) posts the receivable the peer sent and, on
// the stock account, the cost of every piece that left (BT400 at 2, FR500 at 4).
TEST_F(PartLineSaveProtocolTest, LinesWaitingForTheirShipmentAreChargedAsTypedAndMoveOnceAtTheShipment) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('客户', 0)");
  Insert("delete from sysinfo where BH='9997_09'");
  Insert("insert into sysinfo (BH, MC, SZ) values ('9997_09', '收费显示在反馈', '假')");
  struct Case {
    const char* iq;
    const char* typed_moved_at_save;  // the BT400 line's SL/XSL/KCSL once saved
    const char* shipped;              // both lines' SL/XSL/KCSL once shipped
    const char* read_before;  // the reports' charge, pieces and cost of what left, before the shipment
  } const cases[] = {
      // A shipped line keeps what it shipped (XSL beside SL); a piece costs once it has left.
      {"1", "-1/0/-1", "-1/0/-1 -1/-1/-1", "10.00/2/2"},
      {"0", "0/-1/0", "-1/-1/-1 -1/-1/-1", "10.00/2/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("iq ") + c.iq);
    const std::string bt400 = NewPart(10, 2);
    const std::string fr500 = NewPart(10, 4);
    StoreKindOptions("wxsj",
                     std::string(R"({"iq":")") + c.iq + R"(","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}})");
    // The peer's options say the other way, and count for nothing.
    const std::string options = std::string(R"("B":{"iq":")") + (c.iq == std::string_view("1") ? "0" : "1") +
                                R"(","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}})";
    const auto request = [&](const std::string& head, const std::string& lines) {
      return Ask(*client_,
                 BillRequest("billsave", R"({"H":{)" + head + R"(,"KID":"1","KFID":"1","DWID":")" + customer +
                                             R"(","ZHID":"7","YGID":"2","MDID":"1","JCFJSLX":"假"},)" +
                                             R"("pjlist":[)" + lines + "]," + options + "}"));
    };
    const std::string money = R"("HJJE":"110","JCF":"100","CLF":"10","YHHJ":"110","CJHJ":"0")";
    std::string reply =
        request(R"("ID":"0","BH":"[自动]","SH":"1",)" + money,
                R"({"PJID":")" + bt400 + R"(","SL":"1","DJ":"3","JE":"3","ZT":"用户结算"},)" +
                    R"({"PJID":")" + fr500 + R"(","SL":"1","DJ":"7","JE":"7","XHY":"真","ZT":"用户结算"})");
    JsonObject saved = Parsed(reply);
    ASSERT_EQ(saved.GetValue("code"), "200") << reply;
    const std::string id = saved.GetValue("data[0].id");
    const std::string number = saved.GetValue("data[0].BH");
    const auto head = [&](const char* columns) {
      return Value(std::string("select concat_ws('/',") + columns + ") from wxsj where ID='" + id + "'");
    };
    const auto line = [&](const std::string& part) {
      return Value(
          "select concat_ws('/', SL + 0, ifnull(XSL,0) + 0, ifnull(KCSL,0) + 0) from wxmx where DJID='" + id +
          "' and PJID='" + part + "'");
    };
    const auto costs = [&]() {
      return Values("select concat_ws('/', PJID, CBDJ + 0) from wxmx where DJID='" + id + "' order by PJID");
    };
    EXPECT_EQ(head("CLF + 0, HJJE + 0, YHHJ + 0, JCF + 0"), "10/110/110/100") << "stored as sent";
    EXPECT_EQ(line(bt400), c.typed_moved_at_save);
    EXPECT_EQ(line(fr500), "0/-1/0") << "waits for its shipment";
    EXPECT_EQ(costs(), bt400 + "/2 " + fr500 + "/4") << "the cost its warehouse holds, not the peer's";
    EXPECT_DOUBLE_EQ(TotalsOfPartLines(StoredLines(id)).parts, 10);
    // The rule's SQL forms read the stored lines alike: the reports' charge and pieces, the summary's cost.
    EXPECT_EQ(Value("select concat_ws('/', sum(" + PartLineChargeSql("wxmx") + ") + 0, sum(" +
                    PartLineChargedQuantitySql("wxmx") + ") + 0, sum(" + PartLineCostSql("wxmx") +
                    ") + 0) from wxmx where DJID='" + id + "' and " + PartLineAddsSql("wxmx")),
              c.read_before);

    reply = Ask(*client_, BillRequest("billsendgoods", R"({"H":{"ID":")" + id + R"(","HHZT":"已发货"}})"));
    ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    EXPECT_EQ(line(bt400) + " " + line(fr500), c.shipped);
    EXPECT_EQ(Stock(bt400, "1") + " " + Stock(fr500, "1"), "9 9") << "one piece out each, once";
    EXPECT_EQ(head("CLF + 0, HJJE + 0, YHHJ + 0, JCF + 0"), "10/110/110/100") << "no money moves";

    // Sent again: nothing moves twice.
    reply = Ask(*client_, BillRequest("billsendgoods", R"({"H":{"ID":")" + id + R"(","HHZT":"已发货"}})"));
    ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    EXPECT_EQ(Stock(bt400, "1") + " " + Stock(fr500, "1"), "9 9");

    std::string as_read;
    for (const auto& row : SelectRows(db_, "select ID from wxmx where DJID='" + id + "' order by ID"))
      as_read += (as_read.empty() ? "" : ",") + std::string(R"({"ID":")") + row[0].value_or("") + R"("})";
    reply = request(R"("ID":")" + id + R"(","BH":")" + number + R"(","SH":"3",)" + money, as_read);
    ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    const std::string postings = " from djfygl where DJID='" + id + "' and ZHID=";
    EXPECT_EQ(Value("select sum(JE) + 0" + postings + "'19' and DWID='" + customer + "'"), "110")
        << "the receivable is the total the peer sent";
    EXPECT_EQ(Value("select sum(JE) + 0" + postings + "'39'"), "-6") << "BT400 at 2 and FR500 at 4";
    EXPECT_EQ(Stock(bt400, "1") + " " + Stock(fr500, "1"), "9 9") << "the audit moves no stock";
  }
}

// A peer ships a work order: the state, carrier and way it sends are the order's shipment row's, the head's
// columns of those names stay its visit's. Shipped, the order ships once: a visit written since reopens
// nothing, a state that would make it wait is refused, a line added to wait is refused naming the
// waybill, and so is its delete, with nothing moved.
TEST_F(PartLineSaveProtocolTest, APeersShipmentOfAWorkOrderIsItsOwnRowAndTheOrderShipsOnce) {
  const std::string part = NewPart(10, 2);
  StoreKindOptions("wxsj", std::string(kOrderOptions));
  const auto save = [&](const std::string& head, const std::string& lines) {
    return Ask(*client_, BillRequest("billsave", R"({"H":{)" + head + R"(,"KID":"1","KFID":"1","SH":"1"},)" +
                                                     R"("pjlist":[)" + lines + "]," +
                                                     std::string(kOutgoingOptions) + "}"));
  };
  std::string reply = save(R"("ID":"0","BH":"[自动]")",
                           R"({"PJID":")" + part + R"(","SL":"1","DJ":"3","JE":"3","XHY":"真"})");
  const JsonObject saved = Parsed(reply);
  ASSERT_EQ(saved.GetValue("code"), "200") << reply;
  const std::string id = saved.GetValue("data[0].id");
  const std::string number = saved.GetValue("data[0].BH");
  const auto send = [&](const std::string& members) {
    const JsonObject answer =
        Parsed(Ask(*client_, BillRequest("billsendgoods", R"({"H":{"ID":")" + id + R"(")" + members + "}}")));
    return answer.GetValue("code") + " " + answer.GetValue("message");
  };
  const std::string shipment = "select concat_ws('/', HFJG, BFHR, HFXS) from wxhy where DJID='" + id + "'";
  const std::string head = "select concat_ws('/', HFJG, BFHR, HFXS, FJPH) from wxsj where ID='" + id + "'";
  EXPECT_EQ(send(R"(,"FJPH":"SF-001","BFHR":"7","HFXS":"快递")"), "200 ");
  EXPECT_EQ(Value(shipment), "2/7/快递");
  EXPECT_EQ(Value(head), "///SF-001");
  EXPECT_EQ(Stock(part, "1"), "9");

  // The visit writes its result and person.
  Insert("update wxsj set HFJG='满意', BFHR='Kim本人' where ID='" + id + "'");
  EXPECT_EQ(send(R"(,"HFJG":"")"), "300 " + ShippedOrderReopenText("SF-001"));
  EXPECT_EQ(send(""), "200 ") << "nothing waits";
  EXPECT_EQ(Value(shipment), "2/7/快递");
  EXPECT_EQ(Value(head), "满意/Kim本人//SF-001");
  EXPECT_EQ(Stock(part, "1"), "9");

  const std::string line = Value("select ID from wxmx where DJID='" + id + "'");
  reply =
      save(R"("ID":")" + id + R"(","BH":")" + number + R"(")",
           R"({"ID":")" + line + R"("},{"PJID":")" + part + R"(","SL":"1","DJ":"3","JE":"3","XHY":"真"})");
  EXPECT_EQ(Parsed(reply).GetValue("code"), "300") << reply;
  EXPECT_NE(Parsed(reply).GetValue("message").find("【SF-001】"), std::string::npos) << reply;
  EXPECT_EQ(Value("select count(*) from wxmx where DJID='" + id + "'"), "1");

  const JsonObject deleted = Parsed(Ask(*client_, BillRequest("delbill", id)));
  EXPECT_EQ(deleted.GetValue("message"), ShippedOrderDeleteText("SF-001"));
  EXPECT_EQ(Value("select count(*) from wxsj where ID='" + id + "'"), "1");
  EXPECT_EQ(Stock(part, "1"), "9") << "the shipped piece is not counted back";
}

// A sale audited before its pieces leave, of a kind that posts stock leaving: its audit costs none of
// them, billsendgoods posts what leaves on the stock account, and an un-audit and a peer's audit again
// cost it once.
TEST_F(PartLineSaveProtocolTest, APeersShipmentOfAnAuditedSalePostsItsCostOnceThroughAReaudit) {
  const std::string part = NewPart(47, 10);
  StoreKindOptions("销售单", std::string(kOrderOptions));
  const std::string customer = Insert("insert into khsj (MC, YE) values ('客户', 0)");
  const std::string id =
      Insert("insert into wxsj (KID, BH, SH, DWID, KFID, HJJE) values ('3', 'XS-LATER', '3', '" + customer +
             "', '1', 60)");
  Insert("insert into wxmx (DJID, KID, PJID, KFID, SL, XSL, DJ, JE, CBDJ, XHY) values ('" + id + "', '3', '" +
         part + "', '1', 0, -2, 30, -60, 10, '真')");
  const std::string cost = "select ifnull(sum(JE), 0) + 0 from djfygl where DJID='" + id + "' and ZHID='39'";
  const JsonObject sent =
      Parsed(Ask(*client_, BillRequest("billsendgoods", R"({"H":{"ID":")" + id + R"(","FJPH":"SF-101"}})")));
  ASSERT_EQ(sent.GetValue("code"), "200") << sent.GetValue("message");
  EXPECT_EQ(Stock(part, "1"), "45");
  EXPECT_EQ(Value(cost), "-20") << "two pieces at 10";
  // A sale ships once too: its state is not sent back to waiting, and nothing leaves again.
  for (const char* state : {"", "0", "1"}) {
    const JsonObject reopened = Parsed(Ask(
        *client_, BillRequest("billsendgoods", R"({"H":{"ID":")" + id + R"(","HFJG":")" + state + R"("}})")));
    EXPECT_EQ(reopened.GetValue("code") + " " + reopened.GetValue("message"),
              "300 " + ShippedOrderReopenText("SF-101"))
        << state;
    ASSERT_EQ(Parsed(Ask(*client_, BillRequest("billsendgoods", R"({"H":{"ID":")" + id + R"("}})")))
                  .GetValue("code"),
              "200");
  }
  EXPECT_EQ(Value("select HFJG from wxsj where ID='" + id + "'"), "2");
  EXPECT_EQ(Stock(part, "1"), "45");
  EXPECT_EQ(Value(cost), "-20");

  ASSERT_EQ(Parsed(Ask(*client_, BillRequest("cancelaudit", id))).GetValue("code"), "200");
  EXPECT_EQ(Value(cost), "0");
  const std::string line = Value("select ID from wxmx where DJID='" + id + "'");
  // Un-audited, the shipped line is neither changed nor dropped by a peer: refused naming it and the
  // waybill, nothing moved.
  Row shipped;
  shipped.SetID(LeadingInteger(line));
  for (const char* column : {"SL", "XSL", "KCSL"}) shipped.Set(column, "-2");
  const std::string other = NewPart(5, 3);
  for (const auto& [lines, refusal] :
       {std::pair{R"({"ID":")" + line + R"(","SL":"3"})", ShippedLineChangedText(shipped, 1, "SF-101")},
        std::pair{R"({"PJID":")" + other + R"(","SL":"1","DJ":"5","JE":"5"})",
                  StepLineDroppedText(shipped, 0, "SF-101")},
        std::pair{R"({"ID":")" + line + R"("},{"PJID":")" + other + R"(","SL":"1","DJ":"5","JE":"5","XHY":"真"})",
                  ShippedOrderLineWaitsText(Row(), 2, "SF-101")}}) {
    const JsonObject refused = Parsed(
        Ask(*client_, BillRequest("billsave", R"({"H":{"ID":")" + id + R"(","BH":"XS-LATER","KID":"3",)" +
                                                  R"("KFID":"1","SH":"1","DWID":")" + customer +
                                                  R"("},"pjlist":[)" + lines + "]}")));
    EXPECT_EQ(refused.GetValue("code") + " " + refused.GetValue("message"), "300 " + refusal) << lines;
    EXPECT_EQ(Stock(part, "1"), "45");
    EXPECT_EQ(Value("select concat_ws('/', SL + 0, XSL + 0, KCSL + 0) from wxmx where ID='" + line + "'"),
              "-2/-2/-2");
  }
  const std::string reply =
      Ask(*client_,
          BillRequest("billsave", R"({"H":{"ID":")" + id + R"(","BH":"XS-LATER","KID":"3","KFID":"1",)" +
                                      R"("SH":"3","DWID":")" + customer +
                                      R"(","HJJE":"60"},"pjlist":[{"ID":")" + line + R"("}]})"));
  ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  EXPECT_EQ(Value(cost), "-20") << "once";
  EXPECT_EQ(Stock(part, "1"), "45");
}

// A peer's save that changes what the steps own of a line: a request's quantity (SL given, or the one
// it waits for, XSL) or part while it waits for its part, a step line's quantities. Each is refused
// naming its row, as the editor refuses it, and nothing is stored or moved; the same lines sent back as
// read are stored, a waiting request still without a warehouse.
TEST_F(PartLineSaveProtocolTest, AChangeOfWhatTheStepsOwnIsRefusedNamingTheRow) {
  const std::string request =
      StepLine("SL,XSL,JE,KFID,KCSL,TDWID,ZT", "20','0','-1','-20','','0','1','用户结算'");
  const std::string lent =
      StepLine("SL,XSL,JE,KFID,KCSL,TDWID,ZT", "20','0','-1','-20','1','0','4','用户结算'");
  const std::string returned_new =
      StepLine("SL,XSL,JE,KFID,KCSL,TDWID,ZT", "20','-1','-1','-20','1','0','5','用户结算'");
  const std::string other_part = NewPart(5, 1);
  const std::string waiting_text =
      "第 2 行的配件正在配件面板中等待配件，其配件和数量只能由配件流程更改，不能在此修改！";
  struct Case {
    const char* what;
    std::string line, item, refusal;
  } const cases[] = {
      {"a waiting request given a quantity", request, R"("SL":"1")", waiting_text},
      {"a waiting request waiting for two", request, R"("XSL":"2","JE":"40")", waiting_text},
      {"a waiting request for another part", request, R"("PJID":")" + other_part + R"(")", waiting_text},
      {"a lent request's quantity", lent, R"("XSL":"2","JE":"40")",
       "第 2 行的配件已员工借出，其配件和数量只能由配件流程更改，不能在此修改！"},
      {"a 退新 line's quantity", returned_new, R"("SL":"3")",
       "第 2 行的配件已退新，其配件和数量只能由配件流程更改，不能在此修改！"},
      // Its stock moves through the steps, never at a shipment.
      {"a lent line ticked 需货运", lent, R"("XHY":"真")",
       "第 2 行的配件在配件流程中（员工借出），其库存只由配件流程移动，不能在此更改需货运！"},
      {"a waiting request ticked 需货运", request, R"("SL":"0","XSL":"1","XHY":"真")",
       "第 2 行的配件在配件流程中（未申请），其库存只由配件流程移动，不能在此更改需货运！"},
  };
  const auto others = [&](const std::string& except) {
    std::string items;
    for (const std::string& id : {request, lent, returned_new})
      if (id != except) items += R"(,{"ID":")" + id + R"("})";
    return items;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Snapshot();
    const std::string reply = SaveAgain(R"({"ID":")" + typed_line_ + R"("},{"ID":")" + c.line + R"(",)" +
                                        c.item + "}" + others(c.line));
    EXPECT_EQ(Parsed(reply).GetValue("code"), "300") << reply;
    EXPECT_EQ(Parsed(reply).GetValue("message"), c.refusal);
    EXPECT_EQ(Snapshot(), before);
  }
  // Sent back as read (each line's quantities as stored, in the peer's form): stored, nothing moves.
  const std::string stock = Values("select concat_ws('/',PJID,KFID,Qty) from pjkc order by PJID,KFID");
  const std::string reply =
      SaveAgain(R"({"ID":")" + typed_line_ + R"("},{"ID":")" + request + R"(","SL":"0","XSL":"1","PJID":")" +
                step_part_ + R"(","XHY":"假"},{"ID":")" + lent +
                R"(","SL":"0","XSL":"1","XHY":"假"},{"ID":")" + returned_new + R"(","SL":"1","XSL":"1"})");
  ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  EXPECT_EQ(Value("select concat_ws('/', SL + 0, XSL + 0, PJID, ifnull(KFID, '')) from wxmx where ID='" +
                  request + "'"),
            "0/-1/" + step_part_ + "/")
      << "it keeps waiting, with no warehouse";
  EXPECT_EQ(
      Value("select group_concat(concat('[', ifnull(XHY, ''), ']') order by ID) from wxmx where ID in (" +
            request + "," + lent + ")"),
      "[],[]")
      << "an unticked 需货运 sent as read leaves the tick as stored";
  EXPECT_EQ(Values("select concat_ws('/',PJID,KFID,Qty) from pjkc order by PJID,KFID"), stock);
}

// A work order's money as the desk's save forms it (FormWorkOrderMoney) from what is stored of it: its
// lines, services, fees, typed figure and the charge mode; and the same order's head as stored.
class WorkOrderMoneyTable : public PartLineSaveProtocolTest {
 protected:
  struct Money {
    double parts = 0, charged = 0, check_fee = 0, customer = 0, manufacturer = 0;
  };
  Money Formed(const std::string& order) {
    WorkOrderMoneyParts parts;
    parts.parts = TotalsOfPartLines(StoredLines(order));
    for (const auto& row :
         SelectRows(db_, "select FWJE, ifnull(JSLX,'') from wxfwxm where DJID='" + order + "'"))
      (row[1].value_or("") == kManufacturerSettlesText ? parts.services_manufacturer
                                                       : parts.services_customer) +=
          RoundHalfAway(FiniteLeadingNumber(row[0].value_or("")), 2);
    parts.fees = Value("select ifnull(HJFXX,'') from wxsj where ID='" + order + "'");
    parts.charged = FiniteLeadingNumber(Value("select HJJE from wxsj where ID='" + order + "'"));
    parts.check_fee = FiniteLeadingNumber(Value("select JCF from wxsj where ID='" + order + "'"));
    parts.charge_in_feedback = Value("select SZ from sysinfo where BH='9997_09' order by ID limit 1") == "真";
    parts.manufacturer_pays_check_fee = Value("select JCFJSLX from wxsj where ID='" + order + "'") == "真";
    const WorkOrderMoney money = FormWorkOrderMoney(parts);
    return {parts.parts.parts, money.charged, money.check_fee, money.customer, money.manufacturer};
  }
  Money Stored(const std::string& order) {
    const auto number = [&](const char* column) {
      return FiniteLeadingNumber(
          Value(std::string("select ") + column + " from wxsj where ID='" + order + "'"));
    };
    return {number("CLF"), number("HJJE"), number("JCF"), number("YHHJ"), number("CJHJ")};
  }
  void SetChargeMode(bool in_feedback) {
    Insert("delete from sysinfo where BH='9997_09'");
    Insert(std::string("insert into sysinfo (BH, MC, SZ) values ('9997_09', '收费显示在反馈', '") +
           (in_feedback ? "真" : "假") + "')");
  }
};

std::string Figure(double value) {
  return AmountText(RoundHalfAway(value, 2));
}

// Every state a line can stand in (typed, waiting for its shipment, a request, lent, 退旧, 核销, 退新)
// beside a typed line and a service, in both charge modes, saved by a peer naming it by ID alone, with
// another price, quantity or payer, under a head without totals, with the totals it read, with a
// figure that disagrees, and audited. After each save the head is what FormWorkOrderMoney forms from the
// stored order; a 200 means the money members and the line members sent are stored; a refusal stores
// nothing; an audit owes the customer's and the manufacturer's shares as stored.
TEST_F(WorkOrderMoneyTable, TheHeadIsFormedFromTheStoredOrderWhateverThePeerSends) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('表客户', 0)");
  const std::string unit = Insert("insert into khsj (MC, YE) values ('表厂家', 0)");
  StoreKindOptions("wxsj", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"5"}})");
  const std::string part = NewPart(1000, 2);
  const struct State {
    const char* what;
    const char* columns;  // the state line's TDWID/KFID/SL/XSL/JE/KCSL/XHY, as the steps or a save left it
  } states[] = {
      {"typed", "'','1','-1','0','-4','-1','假'"},
      {"waiting for its shipment", "'','1','0','-1','-4','0','真'"},
      {"a request waiting for its part", "'1','','0','-1','-4','0',''"},
      {"a request lent", "'4','1','0','-1','-4','0',''"},
      {"a typed line lent", "'4','1','-1','-1','-4','-1',''"},
      {"退旧", "'6','@','1','','4','-1',''"},
      {"核销", "'7','@','-1','0','-4','-1',''"},
      {"退新", "'5','1','-1','-1','-4','0',''"},
  };
  const struct Send {
    const char* what;
    const char* item;  // the state line's members after its ID
  } sends[] = {{"by ID alone", ""},
               {"another price", R"(,"DJ":"8","JE":"8")"},
               {"another quantity", R"(,"SL":"2","DJ":"4","JE":"8")"},
               {"another payer", R"(,"ZT":"厂家结算")"}};
  enum class Head { kNoTotals, kTotalsAsRead, kDisagreeing, kAudit };
  const struct HeadCase {
    const char* what;
    Head head;
  } heads[] = {{"a head without totals", Head::kNoTotals},
               {"the totals it read", Head::kTotalsAsRead},
               {"a share that disagrees", Head::kDisagreeing},
               {"audited (SH 3) without totals", Head::kAudit}};
  for (const bool in_feedback : {false, true}) {
    SetChargeMode(in_feedback);
    for (const State& state : states) {
      for (const Send& send : sends) {
        for (const HeadCase& head : heads) {
          SCOPED_TRACE(std::string(in_feedback ? "charge typed, " : "check fee typed, ") + state.what + ", " +
                       send.what + ", " + head.what);
          // The order: a typed line 1 × 5 and a service of 50, both the customer's, the check fee the
          // manufacturer's; the state line 1 × 4 left by the steps; the head as the desk forms it.
          const std::string typed_figure = in_feedback ? R"("HJJE":"200")" : R"("JCF":"100")";
          std::string reply = Ask(
              *client_,
              BillRequest("billsave", R"({"H":{"ID":"0","BH":"[自动]","KID":"1","KFID":"1","DWID":")" +
                                          customer + R"(","JSDWID":")" + unit +
                                          R"(","ZHID":"7","YGID":"2","MDID":"1","SH":"1",)" +
                                          R"("JCFJSLX":"真",)" + typed_figure + R"(},"pjlist":[{"PJID":")" +
                                          part + R"(","SL":"1","DJ":"5","JE":"5","ZT":"用户结算"}],)" +
                                          R"("fwlist":[{"FWID":"1","FWJE":"50","JSLX":"用户结算"}]})"));
          JsonObject saved = Parsed(reply);
          ASSERT_EQ(saved.GetValue("code"), "200") << reply;
          const std::string order = saved.GetValue("data[0].id");
          const std::string number = saved.GetValue("data[0].BH");
          const std::string typed = Value("select ID from wxmx where DJID='" + order + "'");
          std::string columns = state.columns;
          if (const std::size_t at = columns.find('@'); at != std::string::npos)
            columns.replace(at, 1, staff_warehouse_);
          const std::string line =
              Insert("insert into wxmx (DJID,GDID,KID,PJID,DJ,ZT,TDWID,KFID,SL,XSL,JE,KCSL,XHY) values ('" +
                     order + "','" + order + "','1','" + step_part_ + "','4','用户结算'," + columns + ")");
          const Money start = Formed(order);
          Insert("update wxsj set CLF='" + Figure(start.parts) + "', HJJE='" + Figure(start.charged) +
                 "', JCF='" + Figure(start.check_fee) + "', YHHJ='" + Figure(start.customer) + "', CJHJ='" +
                 Figure(start.manufacturer) + "' where ID='" + order + "'");

          std::string money;
          if (head.head == Head::kTotalsAsRead || head.head == Head::kDisagreeing) {
            const Money read = Stored(order);
            money = R"(,"CLF":")" + Figure(read.parts) + R"(","HJJE":")" + Figure(read.charged) +
                    R"(","JCF":")" + Figure(read.check_fee) + R"(","YHHJ":")" +
                    Figure(read.customer + (head.head == Head::kDisagreeing ? 1 : 0)) + R"(","CJHJ":")" +
                    Figure(read.manufacturer) + R"(")";
          }
          const std::string before =
              Snapshot() +
              Values("select concat_ws('/',ZHID,DWID,JE) from djfygl where DJID='" + order + "'");
          reply = Ask(*client_, BillRequest("billsave",
                                            R"({"H":{"ID":")" + order + R"(","BH":")" + number +
                                                R"(","KID":"1","KFID":"1","DWID":")" + customer +
                                                R"(","SH":")" + (head.head == Head::kAudit ? "3" : "1") +
                                                R"(")" + money + R"(},"pjlist":[{"ID":")" + typed +
                                                R"("},{"ID":")" + line + R"(")" + send.item + R"(}],)" +
                                                R"("fwlist":[{"FWID":"1","FWJE":"50","JSLX":"用户结算"}]})"));
          const Money formed = Formed(order);
          const Money stored = Stored(order);
          EXPECT_NEAR(stored.parts, formed.parts, 0.001);
          EXPECT_NEAR(stored.charged, formed.charged, 0.001);
          EXPECT_NEAR(stored.check_fee, formed.check_fee, 0.001);
          EXPECT_NEAR(stored.customer, formed.customer, 0.001);
          EXPECT_NEAR(stored.manufacturer, formed.manufacturer, 0.001);
          const std::string code = Parsed(reply).GetValue("code");
          if (head.head == Head::kDisagreeing) EXPECT_EQ(code, "300") << reply;
          if (code != "200") {
            EXPECT_EQ(code, "300") << reply;
            EXPECT_EQ(Snapshot() +
                          Values("select concat_ws('/',ZHID,DWID,JE) from djfygl where DJID='" + order + "'"),
                      before)
                << "a refusal stores nothing: " << reply;
            continue;
          }
          // What was sent is stored: the head's money as sent, the line's members as sent.
          if (!money.empty()) {
            const Money read = Stored(order);
            EXPECT_EQ(Figure(read.charged) + "/" + Figure(read.check_fee) + "/" + Figure(read.customer),
                      Figure(start.charged) + "/" + Figure(start.check_fee) + "/" + Figure(start.customer));
          }
          const std::string stored_line = Value(
              "select concat_ws('/', DJ + 0, abs(JE) + 0, abs(if(SL + 0 = 0, XSL, SL)) + 0) from wxmx where "
              "ID='" +
              line + "'");
          if (std::string_view(send.item).empty() ||
              std::string_view(send.item).find("ZT") != std::string_view::npos) {
            EXPECT_EQ(stored_line, "4/4/1");
            EXPECT_EQ(Value("select ZT from wxmx where ID='" + line + "'"),
                      std::string_view(send.item).empty() ? "用户结算" : "厂家结算");
          } else if (std::string_view(send.item).find("SL") == std::string_view::npos) {
            EXPECT_EQ(stored_line, "8/8/1");
          } else {
            EXPECT_EQ(stored_line, "4/8/2");
          }
          if (head.head == Head::kAudit) {
            const auto receivable = [&](const std::string& partner) {
              return FiniteLeadingNumber(Value("select ifnull(sum(JE), 0) from djfygl where DJID='" + order +
                                               "' and ZHID='19' and DWID='" + partner + "'"));
            };
            EXPECT_NEAR(receivable(customer), stored.customer, 0.001);
            EXPECT_NEAR(receivable(unit), stored.manufacturer, 0.001);
            EXPECT_GT(stored.customer, 50) << "the customer owes the service and the parts";
          }
          if (head.head == Head::kNoTotals) {
            // Sent again with the totals as now stored (as a peer reads them back): stored, nothing moves.
            const Money read = Stored(order);
            const std::string again = Snapshot();
            reply = Ask(
                *client_,
                BillRequest(
                    "billsave",
                    R"({"H":{"ID":")" + order + R"(","BH":")" + number + R"(","KID":"1","SH":"1","CLF":")" +
                        Figure(read.parts) + R"(","HJJE":")" + Figure(read.charged) + R"(","JCF":")" +
                        Figure(read.check_fee) + R"(","YHHJ":")" + Figure(read.customer) + R"(","CJHJ":")" +
                        Figure(read.manufacturer) + R"("},"pjlist":[{"ID":")" + typed + R"("},{"ID":")" +
                        line + R"("}],)" + R"("fwlist":[{"FWID":"1","FWJE":"50","JSLX":"用户结算"}]})"));
            EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
            EXPECT_EQ(Snapshot(), again);
          }
        }
      }
    }
  }
}

// An audited order with a 退旧 line that a migration left reading −20 beside its head (CLF 5): a peer's
// save that changes no money (a state, the lines by ID) leaves its head, postings and balances as they
// are. A save that changes a line's price forms the head from the stored order and posts it again, the
// receivables being the stored shares.
TEST_F(WorkOrderMoneyTable, AnAuditedOrderKeepsItsHeadAndPostingsThroughASaveThatChangesNoMoney) {
  SetChargeMode(false);
  const std::string customer = Insert("insert into khsj (MC, YE) values ('审客户', 0)");
  const std::string unit = Insert("insert into khsj (MC, YE) values ('审厂家', 0)");
  StoreKindOptions("wxsj", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"5"}})");
  const std::string part = NewPart(10, 2);
  const auto save = [&](const std::string& head, const std::string& lines) {
    return Ask(*client_, BillRequest("billsave", R"({"H":{"KID":"1","SH":"3",)" + head + R"(},"pjlist":[)" +
                                                     lines + "]}"));
  };
  std::string reply = save(R"("ID":"0","BH":"[自动]","KFID":"1","DWID":")" + customer + R"(","JSDWID":")" +
                               unit + R"(","ZHID":"7","YGID":"2","MDID":"1","JCF":"30","JCFJSLX":"真")",
                           R"({"PJID":")" + part + R"(","SL":"1","DJ":"5","JE":"5","ZT":"用户结算"})");
  ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  const std::string order = Parsed(reply).GetValue("data[0].id");
  const std::string number = Parsed(reply).GetValue("data[0].BH");
  const std::string typed = Value("select ID from wxmx where DJID='" + order + "'");
  const std::string migrated = Insert(
      "insert into wxmx (DJID,GDID,KID,PJID,DJ,ZT,TDWID,KFID,SL,XSL,JE,KCSL) values ('" + order + "','" +
      order + "','1','" + step_part_ + "','20','用户结算','6','" + staff_warehouse_ + "','1','','-20','-1')");
  const auto books = [&] {
    return Value(
               "select concat_ws('/', CLF + 0, HJJE + 0, JCF + 0, YHHJ + 0, CJHJ + 0) from wxsj where ID='" +
               order + "'") +
           " | " +
           Values("select concat_ws('/', ID, ZHID, DWID, JE, RQ) from djfygl where DJID='" + order +
                  "' order by ID") +
           " | " + Value("select YE from khsj where ID='" + customer + "'") + " " +
           Value("select YE from khsj where ID='" + unit + "'");
  };
  const std::string audited = books();
  ASSERT_EQ(audited.substr(0, audited.find(" |")), "5/35/30/5/30");
  const std::string as_read = R"({"ID":")" + typed + R"("},{"ID":")" + migrated + R"("})";
  for (const char* state : {"已完成", "已回访"}) {
    reply = save(R"("ID":")" + order + R"(","BH":")" + number + R"(","HHZT":")" + state + R"(")", as_read);
    ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    EXPECT_EQ(books(), audited) << state;
    EXPECT_EQ(Value("select HHZT from wxsj where ID='" + order + "'"), state);
  }

  // Without the migrated line, a new price of the typed line: formed and posted again from the stored order.
  reply = save(R"("ID":")" + order + R"(","BH":")" + number + R"(")",
               R"({"ID":")" + typed + R"(","DJ":"7","JE":"7"})");
  EXPECT_EQ(Parsed(reply).GetValue("code"), "300") << "the 退旧 line is the steps' to take away: " << reply;
  Insert("delete from wxmx where ID='" + migrated + "'");
  reply = save(R"("ID":")" + order + R"(","BH":")" + number + R"(")",
               R"({"ID":")" + typed + R"(","DJ":"7","JE":"7"})");
  ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  EXPECT_EQ(
      Value("select concat_ws('/', CLF + 0, HJJE + 0, JCF + 0, YHHJ + 0, CJHJ + 0) from wxsj where ID='" +
            order + "'"),
      "7/37/30/7/30");
  EXPECT_EQ(Values("select concat_ws('/', DWID, JE + 0) from djfygl where DJID='" + order +
                   "' and ZHID='19' order by DWID"),
            (LeadingNumber(customer) < LeadingNumber(unit) ? customer + "/7 " + unit + "/30"
                                                           : unit + "/30 " + customer + "/7"));
  EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'") + " " +
                Value("select YE from khsj where ID='" + unit + "'"),
            "7 30");
}

// A payer's share below zero is refused naming it, and nothing is stored.
TEST_F(WorkOrderMoneyTable, APayersShareBelowZeroIsRefusedNamingIt) {
  SetChargeMode(false);
  const std::string orders = Value("select count(*) from wxsj");
  const struct {
    const char* head;
    const char* refusal;
  } cases[] = {
      {R"("JCF":"-30","JCFJSLX":"真")", "此单据的【CJHJ】为 -30.00，付款方的合计不能小于零，不能保存！"},
      {R"("JCF":"-30","JCFJSLX":"假")", "此单据的【YHHJ】为 -25.00，付款方的合计不能小于零，不能保存！"},
  };
  for (const auto& c : cases) {
    const std::string reply = Ask(
        *client_, BillRequest("billsave", R"({"H":{"ID":"0","BH":"[自动]","KID":"1","KFID":"1","SH":"1",)" +
                                              std::string(c.head) + R"(},"pjlist":[{"PJID":")" + typed_part_ +
                                              R"(","SL":"1","DJ":"5","JE":"5","ZT":"用户结算"}]})"));
    EXPECT_EQ(Parsed(reply).GetValue("message"), c.refusal) << reply;
    EXPECT_EQ(Value("select count(*) from wxsj"), orders);
  }
}

// A save reads each line's stock row once, under its lock, and each warehouse once, however many lines
// it has: MariaDB's general log of the host's link for one save of twenty lines.
TEST_F(PartLineSaveProtocolTest, ATwentyLineSaveReadsEachStockRowAndItsWarehouseOnce) {
  std::string lines;
  for (int i = 0; i < 20; ++i) {
    lines += std::string(i == 0 ? "" : ",") + R"({"PJID":")" + NewPart(10, 2) +
             R"(","SL":"1","DJ":"3","JE":"3","ZT":"用户结算"})";
  }
  // The host's links into this test's company: its general log lines are theirs alone.
  const std::string links = Value("select group_concat(ID) from information_schema.processlist where DB = '" +
                                  db_.Escape(database_->name()) + "' and ID <> connection_id()");
  ASSERT_FALSE(links.empty());
  ASSERT_TRUE(db_.Execute("set global log_output = 'TABLE'")) << db_.error();
  ASSERT_TRUE(db_.Execute("set global general_log = 1")) << db_.error();
  const std::string reply = Save(R"("ID":"0","BH":"[自动]")", lines);
  ASSERT_TRUE(db_.Execute("set global general_log = 0")) << db_.error();
  ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  const auto reads = [&](const std::string& table) {
    return Value("select count(*) from mysql.general_log where thread_id in (" + links +
                 ") and command_type = 'Query' and argument like '%from " + table + " %'");
  };
  EXPECT_EQ(reads("pjkc"), "20");
  EXPECT_EQ(reads("kfsj"), "1");
}

}  // namespace
}  // namespace vz
