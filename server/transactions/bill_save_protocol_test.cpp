// billsave over the wire: a listener in this process with the bill verbs installed, logged-in
// WebSocket clients, and a fresh company database (with its own account) per test process.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using namespace testing_support;

std::string BillSaveRequest(const std::string& document) {
  return BillRequest("billsave", document);
}

using BillSaveProtocolTest = BillProtocolTest;

// The same options as a kind's layout holds them.
constexpr std::string_view kOutgoingKindOptions = R"({"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}})";

TEST_F(BillSaveProtocolTest, BillVerbsBeforeLoginGetThe400Reply) {
  auto client = Connect();
  for (const char* verb :
       {"billsave", "billtssave", "billgzsave", "billsendgoods", "cancelaudit", "delbill"}) {
    const std::string request = "sign=" + std::string(verb) + "&sql={\"H\":{}}&0xfe=1";
    EXPECT_EQ(Ask(*client, request), NotAvailableReply(request)) << verb;
  }
}

TEST_F(BillSaveProtocolTest, AFailedSaveAnswers300AndLeavesNoTrace) {
  const std::string kind = NewKind("F", "[0000]");
  const std::string part = NewPart(3, 10);
  const std::string customers = Value("select count(*) from khsj");
  const std::string head = R"("ID":"0","BH":"[自动]","KID":")" + kind + R"(","KFID":"1")";
  struct Case {
    std::string what, document, message;
  } cases[] = {
      {"not JSON", "not a document", "参数解析失败"},
      {"cut at an ampersand", R"({"H":{"BZ":"a&b"}})", "参数解析失败"},
      {"no header", R"({"B":{}})", "解析JS H 失败"},
      {"a header member that is no column", "{\"H\":{" + head + R"(,"XYZ":"1"}})", "wxsj 表中没有字段：XYZ"},
      {"a part list that is no JSON value",
       "{\"H\":{" + head + R"(},"pjlist":null,)" + std::string(kOutgoingOptions) + "}",
       "解析配件 JS 数据失败"},
      {"a technician list that is no JSON value",
       "{\"H\":{" + head + R"(},"pglist":null,)" + std::string(kOutgoingOptions) + "}",
       "解析派工 JS 数据失败"},
      {"a service line that is no JSON value",
       "{\"H\":{" + head + R"(},"fwlist":[{"FWID":1},null],)" + std::string(kOutgoingOptions) + "}",
       "服务项目行解析失败"},
      {"more than the stock, with a customer made on the fly",
       "{\"H\":{" + head + R"(,"DWID":"new","KHXM":"缺货客户"},"pjlist":[{"PJID":")" + part +
           R"(","SL":"5","DJ":"10","JE":"50"}],)" + std::string(kOutgoingOptions) + "}",
       "第 1行 库存数量不足！"},
      {"a service line's value longer than its column, named with its line",
       "{\"H\":{" + head + R"(},"fwlist":[{"FWID":"1","JSLX":"a"},{"FWID":"1","JSLX":")" +
           std::string(51, 'x') + R"("}],)" + std::string(kOutgoingOptions) + "}",
       "【wxfwxm.JSLX】第 2 行，最多 50 个字符，不能保存！"},
  };
  auto client = LoggedIn();
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(*client, BillSaveRequest(c.document)),
              R"({"code":"300","message":")" + c.message + R"(","data":[null]})")
        << c.what;
  }
  // A customer without any of its members: MariaDB refuses the insert, and its message comes back
  // without single quotes.
  const std::string reply = Ask(*client, BillSaveRequest("{\"H\":{" + head + R"(,"DWID":"new"},)" +
                                                         std::string(kOutgoingOptions) + "}"));
  const JsonObject refused = Parsed(reply);
  EXPECT_EQ(refused.GetValue("code"), "300") << reply;
  EXPECT_NE(refused.GetValue("message").find("SQL syntax"), std::string::npos) << reply;
  EXPECT_EQ(refused.GetValue("message").find('\''), std::string::npos) << reply;

  EXPECT_EQ(Value("select count(*) from wxsj where KID='" + kind + "'"), "0");
  EXPECT_EQ(Value("select count(*) from khsj"), customers);
  EXPECT_EQ(Stock(part, "1"), "3");
}

// The money members that go into text columns would be stored whatever they hold, and read by their
// leading number later: each is read as the desk reads a typed number, and what is none refuses the
// whole save, naming table and member.
TEST_F(BillSaveProtocolTest, AMoneyMemberOfATextColumnThatIsNoNumberIsRefusedAndNothingIsStored) {
  const std::string kind = NewKind("M", "[0000]");
  const std::string part = NewPart(3, 10);
  const std::string head = R"("ID":"0","BH":"[自动]","KID":")" + kind + R"(","KFID":"1")";
  auto document = [&](const std::string& head_members, const std::string& lists) {
    return "{\"H\":{" + head + head_members + "}," + lists + std::string(kOutgoingOptions) + "}";
  };
  const std::string part_line = R"("pjlist":[{"PJID":")" + part + R"(","DJ":"10","JE":"10",)";
  struct Case {
    std::string what, head, lists, column;
  } cases[] = {
      {"the customer's payment", R"(,"YHJS":"50元")", "", "wxsj.YHJS"},
      {"the discount", R"(,"YHJE":"1,000.50")", "", "wxsj.YHJE"},
      {"the outside repair fee", R"(,"XXFJE":"12abc")", "", "wxsj.XXFJE"},
      {"a part's cost", "", part_line + R"("SL":"1","CBDJ":"50元"}],)", "wxmx.CBDJ"},
      {"a part's quantity", "", part_line + R"("SL":"1O"}],)", "wxmx.SL"},
      {"a technician's commission", "", R"("pglist":[{"YGID":"2","WXYTC":"50元"}],)", "wxyg.WXYTC"},
      {"a service's charge", "", R"("fwlist":[{"FWID":"3","FWJE":"abc"}],)", "wxfwxm.FWJE"},
      {"a money line", "", R"("szlist":[{"ZHID":"7","KFID":"1","JE":"50元"}],)", "djfygl.JE"},
      {"a receipt line", "", R"("sfklist":[{"SFKDID":"0","SFKDKID":"1","JE":"50元","ZHID":"7"}],)",
       "sfkmx.JE"},
  };
  const std::string lines = Value(
      "select concat_ws('/', (select count(*) from wxmx), (select count(*) from wxyg), "
      "(select count(*) from wxfwxm), (select count(*) from djfygl), "
      "(select count(*) from cg_djfygl), (select count(*) from cg_sfkmx))");
  auto client = LoggedIn();
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(*client, BillSaveRequest(document(c.head, c.lists))),
              R"({"code":"300","message":"【)" + c.column + R"(】要为数字，不能保存！","data":[null]})")
        << c.what;
  }
  EXPECT_EQ(Value("select count(*) from wxsj where KID='" + kind + "'"), "0");
  EXPECT_EQ(Value("select concat_ws('/', (select count(*) from wxmx), (select count(*) from wxyg), "
                  "(select count(*) from wxfwxm), (select count(*) from djfygl), "
                  "(select count(*) from cg_djfygl), (select count(*) from cg_sfkmx))"),
            lines);
  EXPECT_EQ(Stock(part, "1"), "3");

  // "" is stored as before; full-width digits as the number they read; an amount to the cent, rounded
  // half away from zero as the desk rounds where it forms one.
  const std::string reply =
      Ask(*client, BillSaveRequest(document(
                       R"(,"YHJS":"50.125","YHJE":"","XXFJE":"１２","HJJE":"0.125","BCJS":"-1.005")",
                       R"("pjlist":[{"PJID":")" + part + R"(","SL":"1","DJ":"0.125","JE":"0.125"}],)" +
                           R"("pglist":[{"YGID":"2","WXYTC":"1.005","WXYQTTC":"－３"}],)"
                           R"("fwlist":[{"FWID":"3","FWJE":""}],)")));
  const JsonObject saved = Parsed(reply);
  ASSERT_EQ(saved.GetValue("code"), "200") << reply;
  const std::string id = saved.GetValue("data[0].id");
  EXPECT_EQ(Value("select concat_ws('|', YHJS, YHJE, XXFJE, HJJE, BCJS) from wxsj where ID='" + id + "'"),
            "50.13||12|0.13|-1.01");
  EXPECT_EQ(Value("select concat_ws('|', WXYTC, WXYQTTC) from wxyg where DJID='" + id + "'"), "1.01|-3");
  EXPECT_EQ(Value("select concat('[', FWJE, ']') from wxfwxm where DJID='" + id + "'"), "[]");
}

// The options of the orders NewOrderDocument makes: they may issue more than the stock.
constexpr std::string_view kUnguardedOrderOptions =
    R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"5"}})";

// One new order with everything a save can carry, for a kind whose options are kUnguardedOrderOptions.
std::string NewOrderDocument(const std::string& kind, const std::string& today, const std::string& tokfid,
                             const std::string& fpkfid, const std::string& p1, const std::string& p2) {
  return R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind + R"(","ZDRQ":")" + today +
         R"(","DWID":"new","KHXM":"张三","GDDH":"139","MDID":"1","KFID":"1","TOKFID":")" + tokfid +
         R"(","FPKFID":")" + fpkfid + R"(","YGID":"2","SH":"1","HHZT":"维修中","BZ":"it's a \\ test"},)" +
         R"("pjlist":[{"PJID":")" + p1 + R"(","SL":"2","DJ":"20","JE":"40","JJRK":"1"},)" + R"({"PJID":")" +
         p2 + R"(","SL":"1","DJ":"30","JE":"30","JJRK":"1"},)" + R"({"PJID":")" + p1 +
         R"(","SL":"3","DJ":"20","JE":"60","XHY":"真"}],)" +
         R"("pglist":[{"YGID":"2","WXYTC":"5","WXYQTTC":"1"}],"fwlist":[{"FWID":"3","FWJE":"50","JSLX":"1","BZ":"上门"}],)" +
         R"("szlist":[{"ZHID":"7","KFID":"1","JE":"20","BZ":"路费","FYLX":"1"}],)" +
         R"("sfklist":[{"SFKDID":"0","SFKDKID":"1","JE":"60","TYPE":"进","JSLB":"2","ZHID":"7"}],)" +
         R"("zzlist":[{"ZHID":"7","KFID":"1","JE":"10"}],"log":{"CZR":"王五","说明":"新建"}})";
}

TEST_F(BillSaveProtocolTest, ANewOrderIsNumberedWithItsCustomerLinesStockAndIntake) {
  const std::string kind = NewKind("BX", "YYMMDD-[0000]", "3");
  StoreKindOptions("wxsj", std::string(kUnguardedOrderOptions));
  const auto now = std::chrono::system_clock::now();
  const std::string today = FormatDateText(now, 2);
  Insert("insert into wxsj (KID, NO, BH, ZDRQ) values ('" + kind + "', 5, 'BX-old', '" + today + "')");
  const std::string p1 = NewPart(10, 8);
  const std::string p2 = NewPart();
  auto client = LoggedIn();

  const std::string reply = Ask(
      *client, BillSaveRequest(NewOrderDocument(kind, today, staff_warehouse_, old_part_warehouse_, p1, p2)));
  const JsonObject saved = Parsed(reply);
  ASSERT_EQ(saved.GetValue("code"), "200") << reply;
  const std::string id = saved.GetValue("data[0].id");
  const std::string customer = saved.GetValue("data[0].DWID");
  const std::string number = "BX" + today.substr(2, 2) + today.substr(5, 2) + today.substr(8, 2) + "-0006";
  EXPECT_EQ(saved.GetValue("data[0].BH"), number);
  EXPECT_EQ(Value("select concat(NO, '|', BH, '|', DWID, '|', BZ) from wxsj where ID='" + id + "'"),
            "6|" + number + "|" + customer + "|it's a \\ test");
  EXPECT_EQ(Value("select concat_ws('|', MC, BH, PYBM, LBBM, XT, KFBZ, BZ, MDID, GDDH) from khsj where ID='" +
                  customer + "'"),
            "张三|DW-0001|zs|0000000-6|假|真||1|139");

  // Stock: out of warehouse 1, on into the staff warehouse, returned parts into the old-part one; a
  // part without stock row goes negative (the kind allows it) at its price: a cost a peer sends is
  // never stored, a line records the cost its warehouse holds its pieces at.
  EXPECT_EQ(Stock(p1, "1"), "8");
  EXPECT_EQ(Stock(p1, staff_warehouse_), "2");
  EXPECT_EQ(Stock(p1, old_part_warehouse_, "JJSL"), "2");
  EXPECT_EQ(Stock(p2, "1") + "@" + Stock(p2, "1", "Price"), "-1@30");
  EXPECT_EQ(Stock(p2, staff_warehouse_), "1");
  EXPECT_EQ(Stock(p2, old_part_warehouse_, "JJSL"), "1");

  EXPECT_EQ(Values("select concat_ws('/', PJID, KFID, SL, XSL, JE, CBDJ, ZT, JJRK) from wxmx where DJID='" +
                   id + "' order by ID"),
            p1 + "/" + staff_warehouse_ + "/2/0/40/8/DB/ " + p1 + "/1/-2/0/-40/8//真 " + p2 + "/" +
                staff_warehouse_ + "/1/0/30/30/DB/ " + p2 + "/1/-1/0/-30/30//真 " + p1 + "/1/0/-3/-60/8//假");
  // One intake document for both returned parts, its lines pointing back at the order.
  EXPECT_EQ(Values("select concat_ws('/', KID, SH, BZ, GDID) from wxsj where ZDYGID='" + id + "'"),
            "37/3/维修单自动建旧件入库单/" + id);
  EXPECT_EQ(
      Values(
          "select concat_ws('/', PJID, KFID, SL, ZT, GDID, GDBH) from wxmx where DJID=(select ID from wxsj "
          "where ZDYGID='" +
          id + "') order by ID"),
      p1 + "/" + old_part_warehouse_ + "/2/旧件/" + id + "/" + number + " " + p2 + "/" + old_part_warehouse_ +
          "/1/旧件/" + id + "/" + number);

  // Each intake line names the order line whose old part it took in, and says what it moved.
  EXPECT_EQ(Values("select concat_ws('/', i.KCSL, o.PJID, o.KCSL) from wxmx i join wxmx o on o.ID = i.GDMXID "
                   "where i.DJID=(select ID from wxsj where ZDYGID='" +
                   id + "') order by i.ID"),
            "2/" + p1 + "/-2 1/" + p2 + "/-1");
  // An order not audited keeps its money lines as drafts.
  const std::string where = " where DJID='" + id + "'";
  EXPECT_EQ(Values("select concat_ws('/', ZHID, JE, FYLX) from cg_djfygl" + where + " order by ID"),
            "7/20/1 7/10/");
  EXPECT_EQ(Values("select concat_ws('/', DWID, JE, TYPE, JSLB) from cg_sfkmx" + where),
            customer + "/60/进/2");
  EXPECT_EQ(Value("select count(*) from djfygl" + where) + Value("select count(*) from sfkmx" + where), "00");
  EXPECT_EQ(Value("select concat_ws('/', YGID, WXYTC, S1) from wxyg" + where), "2/5/维修中");
  EXPECT_EQ(Value("select concat_ws('/', FWID, FWJE, BZ) from wxfwxm" + where), "3/50/上门");
  EXPECT_EQ(Value("select concat_ws('|', MC, SZ) from czjl" + where),
            "王五|新增：{" + number + "},{\"说明\":\"新建\"}");
}

// A line's amount may come unrounded (its quantity times its price): each line is stored to the cent,
// and the head's parts charge is the sum of the lines as stored, as the editor sums them, whatever
// charge the peer summed. So a later step that takes a line's stored amount off the head leaves the head
// equal to the lines that stay. The lines that pass parts on to a second warehouse are no charge.
// MariaDB's clock years away from the host machine's, as a host machine a day off MariaDB's sees it: every
// stamp a save writes into the company's rows is MariaDB's time, the one its number's date and now() in
// its statements take, one time a save. A new order with its customer, lines, intake, staff, services,
// drafts and log; the order saved again after midnight; an audited order's postings; its shipment's.
TEST_F(BillSaveProtocolTest, EveryStampASaveWritesIsMariadbsTimeWhateverTheHostMachinesClockReads) {
  const std::string kind = NewKind("SJ", "YYMMDD-[0000]", "3");
  StoreKindOptions("wxsj", std::string(kUnguardedOrderOptions));
  const std::string p1 = NewPart(10, 8);
  const std::string p2 = NewPart();
  auto client = LoggedIn();
  PinClock("2031-06-15 23:55:07");
  const JsonObject saved =
      Parsed(Ask(*client, BillSaveRequest(NewOrderDocument(kind, "2026-01-02 08:00", staff_warehouse_,
                                                           old_part_warehouse_, p1, p2))));
  ASSERT_EQ(saved.GetValue("code"), "200") << saved.ToJson();
  const std::string id = saved.GetValue("data[0].id");
  const std::string intake = Value("select ID from wxsj where ZDYGID='" + id + "' and KID='37'");
  ASSERT_NE(intake, "");
  EXPECT_EQ(saved.GetValue("data[0].BH"), "SJ310615-0001");
  const std::string lines = "DJID in ('" + id + "','" + intake + "')";
  const std::string of_order = "DJID='" + id + "'";
  const std::vector<StampSource> new_order = {{"wxsj", "ZDRQ", "ID in ('" + id + "','" + intake + "')"},
                                              {"wxsj", "RQ", "ID='" + intake + "'"},
                                              {"wxsj", "SHRQ", "ID='" + intake + "'"},
                                              {"khsj", "JDRQ", "ID='" + saved.GetValue("data[0].DWID") + "'"},
                                              {"wxmx", "RQ", lines, 10},
                                              {"wxmx", "ZDRQ", lines},
                                              {"wxmx", "SHRQ", lines},
                                              {"wxyg", "RQ", of_order},
                                              {"wxfwxm", "RQ", of_order},
                                              {"cg_djfygl", "RQ", of_order},
                                              {"cg_sfkmx", "RQ", of_order},
                                              {"czjl", "RQ", of_order}};
  EXPECT_EQ(Stamps(new_order), StampedAlike(new_order, "2031-06-15 23:55"));

  // Saved again two minutes later, on the next day: what this save writes bears its own time.
  PinClock("2031-06-16 00:01:30");
  const std::string again = Ask(
      *client, BillSaveRequest(R"({"H":{"ID":")" + id + R"(","BH":"SJ310615-0001","KID":")" + kind +
                               R"(","KFID":"1","TOKFID":")" + staff_warehouse_ + R"(","FPKFID":")" +
                               old_part_warehouse_ + R"(","SH":"1"},"pjlist":[{"PJID":")" + p1 +
                               R"(","SL":"1","DJ":"20","JE":"20","JJRK":"1"}],)" +
                               R"("pglist":[{"YGID":"2","WXYTC":"5"}],"log":{"CZR":"王五","说明":"改"}})"));
  ASSERT_EQ(Parsed(again).GetValue("code"), "200") << again;
  const std::vector<StampSource> saved_again = {{"wxmx", "RQ", lines, 10},
                                                {"wxmx", "ZDRQ", lines},
                                                {"wxmx", "SHRQ", lines},
                                                {"wxyg", "RQ", of_order},
                                                {"czjl", "RQ", of_order + " and SZ like '修改%'"}};
  EXPECT_EQ(Stamps(saved_again), StampedAlike(saved_again, "2031-06-16 00:01"));

  // An audited order posts its money at its save's time, and its shipment the pieces that leave at its own.
  // With their codes: the next new customer's code follows the newest one's.
  const std::string customer = Insert("insert into khsj (MC, YE, BH) values ('时钟客户', 0, 'DW-8001')");
  const std::string unit = Insert("insert into khsj (MC, YE, BH) values ('时钟厂家', 0, 'DW-8002')");
  const std::string part = NewPart(10, 11);
  StoreKindOptions("wxsj", std::string(kOutgoingKindOptions));
  PinClock("2031-06-17 09:30:00");
  const JsonObject audited = Parsed(Ask(
      *client,
      BillSaveRequest(
          R"({"H":{"ID":"0","BH":"[自动]","KID":"1","DWID":")" + customer + R"(","JSDWID":")" + unit +
          R"(","ZHID":"7","KFID":"1","YGID":"2","MDID":"1","SH":"3","CJHJ":"80","JCF":"80","JCFJSLX":"真",)" +
          R"("BCJS":"50","YHHJ":"100","YHJS":"60","YHJE":"10","HJJE":"180"},"pjlist":[{"PJID":")" + part +
          R"(","SL":"5","DJ":"20","JE":"100","XHY":"真"}],"zzlist":[{"ZHID":"8","JE":"5"}]})")));
  ASSERT_EQ(audited.GetValue("code"), "200") << audited.ToJson();
  const std::string posted = "DJID='" + audited.GetValue("data[0].id") + "'";
  const std::vector<StampSource> postings = {{"djfygl", "RQ", posted}, {"sfkmx", "RQ", posted}};
  EXPECT_EQ(Stamps(postings), StampedAlike(postings, "2031-06-17 09:30"));
  PinClock("2031-06-18 10:00:00");
  const std::string shipped = Ask(
      *client, BillRequest("billsendgoods", R"({"H":{"ID":")" + audited.GetValue("data[0].id") + R"("}})"));
  ASSERT_EQ(Parsed(shipped).GetValue("code"), "200") << shipped;
  EXPECT_EQ(Stamps({{"djfygl", "RQ", posted + " and ZHID='39'"}}), "djfygl.RQ=2031-06-18 10:00");
}

TEST_F(BillSaveProtocolTest, TheHeadsPartsChargeIsTheSumOfItsLinesAsStored) {
  const std::string kind = NewKind("CT", "[0000]");
  const struct {
    std::string what, second_warehouse;
  } cases[] = {{"from the main warehouse", ""}, {"passed on to the staff warehouse", staff_warehouse_}};
  auto client = LoggedIn();
  for (const auto& c : cases) {
    const std::string part = NewPart(10, 0.1);
    std::string id = "0";
    std::string number = "[自动]";
    const auto save = [&](const std::string& charge, const std::string& lines) {
      const std::string reply =
          Ask(*client, BillSaveRequest(R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":")" +
                                       kind + R"(","KFID":"1","TOKFID":")" + c.second_warehouse +
                                       R"(","CLF":")" + charge + R"(","SH":"1"},"pjlist":[)" + lines + "]," +
                                       std::string(kOutgoingOptions) + "}"));
      const JsonObject json = Parsed(reply);
      ASSERT_EQ(json.GetValue("code"), "200") << c.what << ": " << reply;
      id = json.GetValue("data[0].id");
      number = json.GetValue("data[0].BH");
    };
    const std::string line = R"({"PJID":")" + part + R"(","SL":"1","DJ":"0.125","JE":"0.125"})";
    save("0.25", line + "," + line);
    if (HasFatalFailure()) return;
    const std::string own = " from wxmx where DJID = '" + id + "' and ZT <> 'DB'";
    const std::string head = "select CLF from wxsj where ID = '" + id + "'";
    EXPECT_EQ(Values("select JE" + own + " order by ID"), "-0.13 -0.13") << c.what;
    EXPECT_EQ(Value(head), "0.26") << c.what;

    // The line delete's step on the stored head and line.
    const std::string first_line = Value("select min(ID)" + own);
    Insert("update wxsj set CLF = ifnull(CLF, 0) - (0.13) where ID = '" + id + "'");
    Insert("delete from wxmx where ID = '" + first_line + "'");
    EXPECT_EQ(Value(head), Value("select abs(sum(JE))" + own)) << c.what;

    // The line that stays, named with an unrounded amount again.
    const std::string kept = Value("select ID" + own);
    save("0.125", R"({"ID":")" + kept + R"(","JE":"0.125"})");
    EXPECT_EQ(Values("select JE" + own) + " " + Value(head), "-0.13 0.13") << c.what;
  }
}

TEST_F(BillSaveProtocolTest, ANewOrderSentTwiceWithOneKeyIsStoredOnceAndAnsweredAlike) {
  const std::string kind = NewKind("BK", "[0000]", "3");
  StoreKindOptions("wxsj", std::string(kUnguardedOrderOptions));
  const std::string today = FormatDateText(std::chrono::system_clock::now(), 2);
  const std::string p1 = NewPart(10, 8);
  const std::string p2 = NewPart();
  std::string document = NewOrderDocument(kind, today, staff_warehouse_, old_part_warehouse_, p1, p2);
  ASSERT_EQ(document.front(), '{');
  document.insert(1, R"("savekey":"peer-order-1",)");
  auto client = LoggedIn();
  const std::string first = Ask(*client, BillSaveRequest(document));
  ASSERT_EQ(Parsed(first).GetValue("code"), "200") << first;
  const std::string orders = Value("select count(*) from wxsj");
  // The peer's reply was lost: it logs in again and sends the same document with the same key.
  auto again = LoggedIn();
  EXPECT_EQ(Ask(*again, BillSaveRequest(document)), first);
  EXPECT_EQ(Value("select count(*) from wxsj where KID='" + kind + "'"), "1");
  EXPECT_EQ(Value("select count(*) from wxsj"), orders) << "an intake document was stored again";
  EXPECT_EQ(Stock(p1, "1"), "8");
  EXPECT_EQ(Stock(p1, staff_warehouse_), "2");
  // Without the key the same document is a second order, as before.
  document.erase(1, std::string_view(R"("savekey":"peer-order-1",)").size());
  EXPECT_EQ(Parsed(Ask(*client, BillSaveRequest(document))).GetValue("code"), "200");
  EXPECT_EQ(Value("select count(*) from wxsj where KID='" + kind + "'"), "2");
}

// A key costs billsave no exchange with MariaDB of its own: its claim goes with the transaction's start,
// its reply with the commit. Counted on a link set up as a login's is, for a new order and a stored one
// saved again; the keyed save's reply is stored under its key and answers its repeat.
TEST_F(BillSaveProtocolTest, AKeyedSaveTakesAsManyExchangesAsTheSameSaveWithoutItsKey) {
  MysqlSettings settings = TestDatabaseServer().RootSettings(database_->name());
  settings.client_link = true;
  auto link = std::make_shared<MysqlConnection>();
  ASSERT_TRUE(link->Connect(settings)) << link->error();
  link->set_check_stored_values(true);
  ASSERT_TRUE(link->SetWriting(true)) << link->error();
  ConnectionRecord record;
  record.mysql = link;
  BillSqlHandler handler;
  const std::string kind = NewKind("KX", "[0000]");
  const std::string part = NewPart(100, 2);
  const std::string line = R"({"PJID":")" + part + R"(","SL":"1","DJ":"5","JE":"5"})";
  const std::string stored =
      Parsed(handler.BillSave(record, BillSaveRequest(R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind +
                                                      R"(","KFID":"1","SH":"1"},"pjlist":[)" + line + "]}")))
          .GetValue("data[0].id");
  ASSERT_FALSE(stored.empty());
  const struct {
    const char* what;
    std::string head;
  } cases[] = {{"a new order", R"("ID":"0","BH":"[自动]")"},
               {"a stored order saved again", R"("ID":")" + stored + R"(")"}};
  int key = 0;
  for (const auto& c : cases) {
    const auto send = [&](const std::string& save_key, std::uint64_t& exchanges) {
      const std::string document = R"({)" + (save_key.empty() ? "" : R"("savekey":")" + save_key + R"(",)") +
                                   R"("H":{)" + c.head + R"(,"KID":")" + kind +
                                   R"(","KFID":"1","SH":"1"},"pjlist":[)" + line + "]}";
      const std::uint64_t before = link->exchanges();
      const std::string reply = handler.BillSave(record, BillSaveRequest(document));
      exchanges = link->exchanges() - before;
      return reply;
    };
    std::uint64_t unkeyed = 0;
    std::uint64_t keyed = 0;
    // A keyed save first, so that both counted runs find the link in the mode a keyed save leaves it in
    // (several statements to a text): a link turns that on once, not once a save.
    ASSERT_EQ(Parsed(send("bill-exchanges-warm-" + std::to_string(key), keyed)).GetValue("code"), "200");
    ASSERT_EQ(Parsed(send("", unkeyed)).GetValue("code"), "200") << c.what;
    ASSERT_EQ(Parsed(send("", unkeyed)).GetValue("code"), "200") << c.what;
    const std::string save_key = "bill-exchanges-" + std::to_string(++key);
    const std::string reply = send(save_key, keyed);
    EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << c.what << ": " << reply;
    EXPECT_EQ(keyed, unkeyed) << c.what;
    EXPECT_EQ(Value("select REPLY from savekey where SKEY = '" + save_key + "'"), reply) << c.what;
    std::uint64_t repeat = 0;
    EXPECT_EQ(send(save_key, repeat), reply) << c.what << ": the repeat is answered as the first";
  }
}

TEST_F(BillSaveProtocolTest, SavingAnOrderAgainReplacesItsLinesStockAndReceipts) {
  const std::string kind = NewKind("R", "[0000]");
  StoreKindOptions("wxsj", std::string(kUnguardedOrderOptions));
  const std::string p1 = NewPart(10, 8);
  const std::string p2 = NewPart();
  auto client = LoggedIn();
  const std::string today = FormatDateText(std::chrono::system_clock::now(), 2);
  const JsonObject first = Parsed(
      Ask(*client,
          BillSaveRequest(NewOrderDocument(kind, today, staff_warehouse_, old_part_warehouse_, p1, p2))));
  ASSERT_EQ(first.GetValue("code"), "200");
  const std::string id = first.GetValue("data[0].id");
  const std::string customer = first.GetValue("data[0].DWID");

  // The same order with one returned part less, its technicians and money lines sent empty: ID, number
  // and customer as the first save answered.
  // Warehouse 1 holds 8 of p1, and the order's own earlier line gives 2 back; the kind now guards its
  // stock.
  StoreKindOptions("wxsj", std::string(kOutgoingKindOptions));
  auto again = [&](const std::string& quantity) {
    return R"({"H":{"ID":")" + id + R"(","BH":")" + first.GetValue("data[0].BH") + R"(","KID":")" + kind +
           R"(","DWID":")" + customer + R"(","KFID":"1","TOKFID":")" + staff_warehouse_ + R"(","FPKFID":")" +
           old_part_warehouse_ + R"(","SH":"1"},"pjlist":[{"PJID":")" + p1 + R"(","SL":")" + quantity +
           R"(","DJ":"20","JE":"20","JJRK":"1"}],)" +
           R"("sfklist":[{"JE":"60","TYPE":"进","JSLB":"2","ZHID":"7"}],"pglist":[],"szlist":[],"zzlist":[],)" +
           R"("log":{"CZR":"王五"}})";
  };
  EXPECT_EQ(Ask(*client, BillSaveRequest(again("11"))),
            R"({"code":"300","message":"第 1行 库存数量不足！","data":[null]})");
  const std::string reply = Ask(*client, BillSaveRequest(again("10")));
  ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;

  EXPECT_EQ(Stock(p1, "1"), "0");
  EXPECT_EQ(Stock(p1, staff_warehouse_), "10");
  EXPECT_EQ(Stock(p1, old_part_warehouse_, "JJSL"), "10");
  EXPECT_EQ(Stock(p2, "1") + Stock(p2, staff_warehouse_) + Stock(p2, old_part_warehouse_, "JJSL"), "000");
  const std::string where = " where DJID='" + id + "'";
  EXPECT_EQ(Values("select concat_ws('/', KFID, SL, ZT) from wxmx" + where + " order by ID"),
            staff_warehouse_ + "/10/DB 1/-10/");
  // The intake document made by the first save is reused.
  EXPECT_EQ(Value("select count(*) from wxsj where ZDYGID='" + id + "'"), "1");
  EXPECT_EQ(Values("select SL from wxmx where DJID=(select ID from wxsj where ZDYGID='" + id + "')"), "10");
  EXPECT_EQ(Values("select JE from cg_sfkmx" + where), "60");
  EXPECT_EQ(Value("select count(*) from cg_djfygl" + where) + Value("select count(*) from wxyg" + where),
            "00");
  EXPECT_EQ(Values("select left(SZ, 3) from czjl" + where + " order by ID"), "新增： 修改：");

  // Saved again with no part given back, the intake goes with its lines and their old parts: no empty
  // intake head stays.
  std::string unticked = again("10");
  const std::string tick = R"(,"JJRK":"1")";
  unticked.erase(unticked.find(tick), tick.size());
  const std::string without_intake = Ask(*client, BillSaveRequest(unticked));
  ASSERT_EQ(Parsed(without_intake).GetValue("code"), "200") << without_intake;
  EXPECT_EQ(Value("select count(*) from wxsj where ZDYGID='" + id + "'"), "0");
  EXPECT_EQ(Stock(p1, old_part_warehouse_, "JJSL"), "0");

  // Another order's number is refused; the order's own number is not.
  Insert("insert into wxsj (KID, BH) values ('" + kind + "', 'R-other')");
  const std::string taken = R"({"H":{"ID":")" + id + R"(","BH":"R-other","KID":")" + kind + R"("},)" +
                            std::string(kOutgoingOptions) + "}";
  EXPECT_EQ(Ask(*client, BillSaveRequest(taken)),
            R"({"code":"300","message":"编号重复了，请修改！","data":[null]})");
}

// A peer that names its stored lines by ID saves them in place: only what an item carries is written,
// so a request's marks, a taken-over link, a note and the stock of a line whose quantity it leaves out
// stay; a line it no longer lists goes, with its stock and what it took over given back. A peer that
// sends no IDs has every line written again, and the lines that go give back what they took over too.
TEST_F(BillSaveProtocolTest, StoredLinesNamedByIdAreUpdatedInPlaceAndLinesLeftOutGiveBackWhatTheyTook) {
  const std::string kind = NewKind("L", "[0000]");
  const std::string customer = Insert("insert into khsj (MC, YE) values ('行客户', 0)");
  const std::string p1 = NewPart(10, 8);
  const std::string p2 = NewPart();
  const std::string source =
      Insert("insert into wxmx (DJID, PJID, SL, TYSL) values ('0', '" + p1 + "', '5', '0')");
  auto client = LoggedIn();
  std::string id = "0";
  std::string number = "[自动]";
  auto save = [&](const std::string& lines) {
    const std::string reply =
        Ask(*client, BillSaveRequest(R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":")" + kind +
                                     R"(","DWID":")" + customer + R"(","KFID":"1","SH":"1"},"pjlist":[)" +
                                     lines + "]," + std::string(kOutgoingOptions) + "}"));
    const JsonObject json = Parsed(reply);
    EXPECT_EQ(json.GetValue("code"), "200") << reply;
    id = json.GetValue("data[0].id");
    number = json.GetValue("data[0].BH");
  };
  // Two pieces of p1 and one more taken over from the source line, and a request of three p2 that
  // waits for its part (no stock moved).
  save(R"({"PJID":")" + p1 + R"(","SL":"2","DJ":"15","JE":"30"},{"PJID":")" + p1 +
       R"(","SL":"1","DJ":"15","JE":"15"},{"PJID":")" + p2 + R"(","SL":"3","DJ":"5","JE":"15","XHY":"真"})");
  const std::string where = " from wxmx where DJID='" + id + "'";
  const std::vector<std::string> ids = [&] {
    std::vector<std::string> list;
    std::string all = Values("select ID" + where + " order by ID");
    for (std::size_t at; (at = all.find(' ')) != std::string::npos; all.erase(0, at + 1))
      list.push_back(all.substr(0, at));
    list.push_back(all);
    return list;
  }();
  ASSERT_EQ(ids.size(), 3u);
  Insert("update wxmx set TYDID='" + source + "', TYSL='2', SM='自带' where ID='" + ids[0] + "'");
  Insert("update wxmx set TYDID='" + source + "', TYSL='1' where ID='" + ids[1] + "'");
  Insert("update wxmx set TDWID='1', S1='申请人' where ID='" + ids[2] + "'");
  Insert("update wxmx set TYSL='3' where ID='" + source + "'");
  ASSERT_EQ(Stock(p1, "1"), "7");

  // With IDs: the first line's price changes in place, the request is named as it is, the second line
  // is left out.
  save(R"({"ID":")" + ids[0] + R"(","DJ":"16","JE":"32"},{"ID":")" + ids[2] + R"("})");
  EXPECT_EQ(Values("select concat_ws('/', ID, PJID, SL, XSL, DJ, JE, ifnull(TYDID, ''), ifnull(TYSL, ''), "
                   "ifnull(SM, ''), ifnull(TDWID, ''), ifnull(S1, ''), ifnull(XHY, ''))" +
                   where + " order by ID"),
            ids[0] + "/" + p1 + "/-2/0/16/-32/" + source + "/2/自带/// " + ids[2] + "/" + p2 +
                "/0/-3/5/-15////1/申请人/真");
  EXPECT_EQ(Stock(p1, "1"), "8") << "the line left out gives its piece back";
  EXPECT_EQ(Value("select TYSL from wxmx where ID='" + source + "'"), "2") << "and what it took over";

  // Without IDs: every line written again from the list; those that go give back what they took over.
  save(R"({"PJID":")" + p1 + R"(","SL":"2","DJ":"16","JE":"32"})");
  EXPECT_EQ(Values("select concat_ws('/', PJID, SL, DJ, JE, ifnull(TYDID, ''), ifnull(TDWID, ''))" + where),
            p1 + "/-2/16/-32//");
  EXPECT_EQ(Value("select count(*)" + where + " and ID in ('" + ids[0] + "','" + ids[2] + "')"), "0");
  EXPECT_EQ(Stock(p1, "1"), "8");
  EXPECT_EQ(Value("select TYSL from wxmx where ID='" + source + "'"), "0");
}

// A technician gave the old part of an order's line back (退旧): the line now stands in the technician's
// warehouse with the stock it moved there. A peer then saves the order with a new note and the line as it
// read it (a new price): the note and price are stored, the line keeps its part, warehouse, quantity and
// moved stock, and no warehouse's stock moves. Another quantity or part on that line is refused, naming
// the row, and nothing of that save is stored.
TEST_F(BillSaveProtocolTest, ALineThePartsStepsMovedKeepsItsStockWhenTheOrderIsSavedAgain) {
  const std::string kind = NewKind("TJ", "[0000]");
  const std::string part = NewPart(10, 8);
  const std::string other = NewPart(10, 8);
  auto client = LoggedIn();
  const std::string first = Ask(*client, BillSaveRequest(R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind +
                                                         R"(","KFID":"1","FPKFID":")" + old_part_warehouse_ +
                                                         R"(","SH":"1"},"pjlist":[{"PJID":")" + part +
                                                         R"(","SL":"3","DJ":"20","JE":"60","JJRK":"1"}],)" +
                                                         std::string(kOutgoingOptions) + "}"));
  const JsonObject saved = Parsed(first);
  ASSERT_EQ(saved.GetValue("code"), "200") << first;
  const std::string id = saved.GetValue("data[0].id");
  const std::string number = saved.GetValue("data[0].BH");
  const std::string line = Value("select ID from wxmx where DJID='" + id + "'");
  ASSERT_EQ(Stock(part, "1"), "7");
  Insert("update wxmx set KFID='" + staff_warehouse_ + "', TDWID='6', ZT='退旧', KCSL='-3' where ID='" +
         line + "'");
  Insert("insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('" + part + "', '" + staff_warehouse_ +
         "', 5, 0, 8)");
  const std::string kept_columns =
      "select concat_ws('/', PJID, KFID, SL, ifnull(XSL, ''), KCSL, TDWID, ZT) "
      "from wxmx where DJID='" +
      id + "'";
  const std::string stored_line = Values(kept_columns);
  auto save = [&](const std::string& note, const std::string& item) {
    return Ask(*client, BillSaveRequest(R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":")" +
                                        kind + R"(","KFID":"1","FPKFID":")" + old_part_warehouse_ +
                                        R"(","SH":"1","JQWG":")" + note + R"("},"pjlist":[{"ID":")" + line +
                                        R"(",)" + item + "}]," + std::string(kOutgoingOptions) + "}"));
  };

  const std::string reply =
      save("划痕", R"("PJID":")" + part + R"(","SL":"3","XSL":"0","DJ":"25","JE":"75","JJRK":"1")");
  ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  EXPECT_EQ(Value("select JQWG from wxsj where ID='" + id + "'"), "划痕");
  EXPECT_EQ(Values(kept_columns), stored_line);
  EXPECT_EQ(Values("select concat_ws('/', DJ, JE) from wxmx where DJID='" + id + "'"), "25/-75");
  EXPECT_EQ(Stock(part, "1") + " " + Stock(part, staff_warehouse_), "7 5");
  // Its old part is its 退旧's to take in: the order's own intake no longer holds it beside.
  const std::string intake_lines = "select SL from wxmx where GDMXID='" + line + "'";
  EXPECT_EQ(Values(intake_lines), "");
  EXPECT_EQ(Stock(part, old_part_warehouse_, "JJSL"), "0");

  struct Refused {
    const char* what;
    std::string item;
  };
  for (const Refused& refused :
       {Refused{"another quantity", R"("PJID":")" + part + R"(","SL":"4","DJ":"25","JE":"100")"},
        Refused{"another part", R"("PJID":")" + other + R"(","SL":"3","DJ":"25","JE":"75")"},
        Refused{"another pending quantity",
                R"("PJID":")" + part + R"(","SL":"3","XSL":"1","DJ":"25","JE":"75")"}}) {
    SCOPED_TRACE(refused.what);
    EXPECT_EQ(
        save("凹痕", refused.item),
        R"({"code":"300","message":"第 1 行的配件已退旧，其配件和数量只能由配件流程更改，不能在此修改！","data":[null]})");
    EXPECT_EQ(Value("select JQWG from wxsj where ID='" + id + "'"), "划痕");
    EXPECT_EQ(Values(kept_columns), stored_line);
    EXPECT_EQ(Stock(part, "1") + " " + Stock(part, staff_warehouse_) + " " + Stock(other, "1"), "7 5 10");
    EXPECT_EQ(Values(intake_lines) + " " + Stock(part, old_part_warehouse_, "JJSL"), " 0");
  }
}

// Two peers hold one order. The first saves a changed note, part 7 raised from 2 to 5 and part 8 dropped;
// the second then saves the copy it loaded before. Sent with what it read, the stale copy is refused
// naming what moved, and the first's note, lines and stock stay; sent without, it is stored as before.
TEST_F(BillSaveProtocolTest, AStaleCopySentWithWhatItReadIsRefusedAndWithoutItIsStoredAsBefore) {
  const std::string kind = NewKind("ST", "[0000]");
  const std::string p7 = NewPart(10, 4);
  const std::string p8 = NewPart(10, 4);
  auto first = LoggedIn();
  auto second = LoggedIn();
  std::string id = "0";
  std::string number = "[自动]";
  auto document = [&](const std::string& note, const std::string& lines, const std::string& read) {
    return R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":")" + kind +
           R"(","KFID":"1","SH":"1","BZ":")" + note + R"("},"pjlist":[)" + lines + "]," +
           std::string(kOutgoingOptions) + (read.empty() ? "" : R"(,"read":)" + read) + "}";
  };
  const JsonObject saved = Parsed(Ask(
      *first, BillSaveRequest(document("旧",
                                       R"({"PJID":")" + p7 + R"(","SL":"2","DJ":"5","JE":"10"},{"PJID":")" +
                                           p8 + R"(","SL":"1","DJ":"5","JE":"5"})",
                                       ""))));
  ASSERT_EQ(saved.GetValue("code"), "200");
  id = saved.GetValue("data[0].id");
  number = saved.GetValue("data[0].BH");
  const std::string l7 = Value("select ID from wxmx where DJID='" + id + "' and PJID='" + p7 + "'");
  const std::string l8 = Value("select ID from wxmx where DJID='" + id + "' and PJID='" + p8 + "'");
  // What both peers loaded.
  const std::string loaded = R"({"H":{"BZ":"旧","SH":"1"},"pjlist":[{"ID":")" + l7 +
                             R"(","SL":"-2"},{"ID":")" + l8 + R"(","SL":"-1.00","PJID":")" + p8 + R"("}]})";
  const std::string stale_lines = R"({"ID":")" + l7 + R"(","PJID":")" + p7 +
                                  R"(","SL":"2","DJ":"5","JE":"10"},)" + R"({"ID":")" + l8 + R"(","PJID":")" +
                                  p8 + R"(","SL":"1","DJ":"5","JE":"5"})";

  // The first peer's save matches what it read ("-1.00" is the stored -1), so it is stored.
  const std::string changed =
      Ask(*first,
          BillSaveRequest(document("新", R"({"ID":")" + l7 + R"(","SL":"5","DJ":"5","JE":"25"})", loaded)));
  ASSERT_EQ(Parsed(changed).GetValue("code"), "200") << changed;
  auto state = [&] {
    return Value("select BZ from wxsj where ID='" + id + "'") + " | " +
           Values("select concat_ws('/', PJID, SL) from wxmx where DJID='" + id + "' order by ID") + " | " +
           Stock(p7, "1") + " " + Stock(p8, "1");
  };
  const std::string kept = "新 | " + p7 + "/-5 | 5 10";
  ASSERT_EQ(state(), kept);

  const struct {
    const char* what;
    std::string read, refusal;
  } cases[] = {
      {"the note and the lines", loaded, "此单据的【BZ】已被他人修改，不能保存！"},
      {"the lines, one of them gone", R"({"pjlist":[{"ID":")" + l7 + R"("},{"ID":")" + l8 + R"("}]})",
       "此单据的配件已被他人更改，不能保存！"},
      {"a line's quantity", R"({"pjlist":[{"ID":")" + l7 + R"(","SL":"-2"}]})",
       "此单据的【配件 " + l7 + " 的 SL】已被他人修改，不能保存！"},
      {"a line stored since it read none", R"({"pjlist":[]})", "此单据的配件已被他人更改，不能保存！"},
      {"a member that is no column", R"({"H":{"XYZ":"1"}})", "wxsj 表中没有字段：XYZ"},
      {"no object", R"("旧")", "解析 read 数据失败"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Answer(*second, "billsave", document("旧", stale_lines, c.read)), "300 " + c.refusal) << c.what;
    EXPECT_EQ(state(), kept) << c.what;
  }

  // Without what it read the stale copy is written over the first peer's, as peers always could.
  const std::string stale = Ask(*second, BillSaveRequest(document("旧", stale_lines, "")));
  ASSERT_EQ(Parsed(stale).GetValue("code"), "200") << stale;
  EXPECT_EQ(state(), "旧 | " + p7 + "/-2 " + p8 + "/-1 | 8 9");
}

// A document of a kind whose incoming lines average the cost, saved again with its line unchanged and
// then with one piece more: the pieces taken back leave the average as they entered it, so the cost is
// the one a single save of the last quantity gives.
TEST_F(BillSaveProtocolTest, SavingAnAveragingDocumentAgainLeavesNoTraceInTheAverageCost) {
  const std::string kind = NewKind("AV", "[0000]");
  StoreKindOptions("wxsj", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"i,o","a":"3"}})");
  const std::string part = NewPart(10, 8);
  auto client = LoggedIn();
  std::string number = "[自动]";
  const auto document = [&](const std::string& id, const std::string& quantity) {
    return R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":")" + kind +
           R"(","KFID":"1","SH":"1"},"pjlist":[{"PJID":")" + part + R"(","SL":")" + quantity +
           R"(","DJ":"10","JE":"0"}]})";
  };
  const JsonObject first = Parsed(Ask(*client, BillSaveRequest(document("0", "5"))));
  ASSERT_EQ(first.GetValue("code"), "200");
  const std::string id = first.GetValue("data[0].id");
  number = first.GetValue("data[0].BH");
  const auto price = [&] { return LeadingNumber(Stock(part, "1", "Price")); };
  EXPECT_EQ(Stock(part, "1"), "15");
  EXPECT_NEAR(price(), (10 * 8 + 5 * 10) / 15.0, 1e-4);

  ASSERT_EQ(Parsed(Ask(*client, BillSaveRequest(document(id, "5")))).GetValue("code"), "200");
  EXPECT_EQ(Stock(part, "1"), "15");
  EXPECT_NEAR(price(), (10 * 8 + 5 * 10) / 15.0, 5e-4);
  ASSERT_EQ(Parsed(Ask(*client, BillSaveRequest(document(id, "6")))).GetValue("code"), "200");
  EXPECT_EQ(Stock(part, "1"), "16");
  EXPECT_NEAR(price(), (10 * 8 + 6 * 10) / 16.0, 5e-4);
}

// An order saved again with another old-part warehouse moves its old parts there: the intake made by the
// first save follows the order's old-part warehouse, and its lines carry the intake's own number.
TEST_F(BillSaveProtocolTest, ChangingTheOldPartsWarehouseMovesTheReusedIntakeAndItsParts) {
  const std::string kind = NewKind("OW", "[0000]");
  const std::string part = NewPart(10, 8);
  const std::string other_warehouse = Insert("insert into kfsj (MC, SX2) values ('旧件库二', '1')");
  auto client = LoggedIn();
  const auto document = [&](const std::string& id, const std::string& number, const std::string& warehouse) {
    return R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":")" + kind +
           R"(","KFID":"1","FPKFID":")" + warehouse + R"(","SH":"1"},"pjlist":[{"PJID":")" + part +
           R"(","SL":"2","DJ":"20","JE":"40","JJRK":"1"}],)" + std::string(kOutgoingOptions) + "}";
  };
  const JsonObject first =
      Parsed(Ask(*client, BillSaveRequest(document("0", "[自动]", old_part_warehouse_))));
  ASSERT_EQ(first.GetValue("code"), "200");
  const std::string id = first.GetValue("data[0].id");
  const std::string number = first.GetValue("data[0].BH");
  const std::string intake = Value("select ID from wxsj where ZDYGID='" + id + "' and KID='37'");
  const std::string intake_number = Value("select BH from wxsj where ID='" + intake + "'");
  ASSERT_NE(intake_number, number);
  const auto intake_lines = [&] {
    return Values("select concat_ws('/', KFID, SL, BH, GDBH) from wxmx where DJID='" + intake + "'");
  };
  EXPECT_EQ(intake_lines(), old_part_warehouse_ + "/2/" + intake_number + "/" + number);

  ASSERT_EQ(Parsed(Ask(*client, BillSaveRequest(document(id, number, other_warehouse)))).GetValue("code"),
            "200");
  EXPECT_EQ(Values("select concat_ws('/', ID, KFID) from wxsj where ZDYGID='" + id + "'"),
            intake + "/" + other_warehouse);
  EXPECT_EQ(intake_lines(), other_warehouse + "/2/" + intake_number + "/" + number);
  EXPECT_EQ(Stock(part, old_part_warehouse_, "JJSL") + " " + Stock(part, other_warehouse, "JJSL"), "0 2");
  EXPECT_EQ(Stock(part, "1"), "8");
}

TEST_F(BillSaveProtocolTest, AnAuditedOrderPostsItsMoneyOnceHoweverOftenItIsSaved) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('客户', 0)");
  const std::string unit = Insert("insert into khsj (MC, YE) values ('厂家', 0)");
  const std::string part = NewPart(10, 11);
  StoreKindOptions("wxsj", std::string(kOutgoingKindOptions));
  auto client = LoggedIn();
  // A unit total of 80 of which 50 are paid now, a customer total of 100 of which 60 are paid now
  // and 10 discount; five parts at cost 11 leave stock.
  auto document = [&](const std::string& id, const std::string& number) {
    return R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":"1","DWID":")" + customer +
           R"(","JSDWID":")" + unit +
           R"(","ZHID":"7","KFID":"1","YGID":"2","MDID":"1","SH":"3","CJHJ":"80","JCF":"80","JCFJSLX":"真",)" +
           R"("BCJS":"50","YHHJ":"100","YHJS":"60","YHJE":"10","HJJE":"180"},"pjlist":[{"PJID":")" + part +
           R"(","SL":"5","DJ":"20","JE":"100"}],"zzlist":[{"ZHID":"8","JE":"5"}]})";
  };
  const JsonObject first = Parsed(Ask(*client, BillSaveRequest(document("0", "[自动]"))));
  ASSERT_EQ(first.GetValue("code"), "200");
  const std::string id = first.GetValue("data[0].id");
  const std::string where = " where DJID='" + id + "'";
  const std::string postings = "8/" + customer + "/5 7/" + unit + "/50.00 19/" + unit + "/30.00 7/" +
                               customer + "/60.00 19/" + customer + "/30.00 231/" + customer + "/10.00 212/" +
                               customer + "/80.00 212/" + customer + "/100.00 39/" + customer + "/-55.00";
  const std::string money = "8/" + customer + "/5/1 7/" + unit + "/50.00/1 7/" + customer + "/60.00/2";
  auto check = [&](const std::string& after) {
    EXPECT_EQ(Values("select concat_ws('/', ZHID, DWID, JE) from djfygl" + where + " order by ID"), postings)
        << after;
    EXPECT_EQ(Values("select concat_ws('/', ZHID, DWID, JE, JSLB) from sfkmx" + where + " order by ID"),
              money)
        << after;
    EXPECT_EQ(Value("select YE from khsj where ID='" + unit + "'") + " " +
                  Value("select YE from khsj where ID='" + customer + "'"),
              "30 30")
        << after;
    EXPECT_EQ(Stock(part, "1"), "5") << after;
  };
  check("the first save");
  const std::string reply = Ask(*client, BillSaveRequest(document(id, first.GetValue("data[0].BH"))));
  ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  check("saving it again");
}

// A peer saves an audited work order again with options of its own: none, none that post money, or
// ones that say the order moves no stock and comes in. The host saves by the work order kind's layout
// (here the built-in one) whatever the peer sends: the audit's postings, money lines and balances stay
// as the first save made them, the order stays audited, and its line keeps its five pieces out of stock.
TEST_F(BillSaveProtocolTest, APeersOwnOptionsNeitherTakeBackAnAuditNorChangeWhatTheOrderMoves) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('选项客户', 0)");
  const std::string unit = Insert("insert into khsj (MC, YE) values ('选项厂家', 0)");
  const std::string part = NewPart(10, 11);
  auto client = LoggedIn();
  // As the earlier order: the unit owes 30 of 80, the customer 30 of 100 after 10 discount.
  auto document = [&](const std::string& id, const std::string& number, const std::string& options) {
    return R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":"1","DWID":")" + customer +
           R"(","JSDWID":")" + unit +
           R"(","ZHID":"7","KFID":"1","YGID":"2","MDID":"1","SH":"3","SHYG":"王五","CJHJ":"80","JCF":"80","JCFJSLX":"真",)" +
           R"("BCJS":"50","YHHJ":"100","YHJS":"60","YHJE":"10","HJJE":"180"},"pjlist":[{"PJID":")" + part +
           R"(","SL":"5","DJ":"20","JE":"100"}])" + options + "}";
  };
  // The first save sends the options the desk reads from the built-in layout.
  const JsonObject first = Parsed(
      Ask(*client, BillSaveRequest(document(
                       "0", "[自动]", R"(,"B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"16"}})"))));
  ASSERT_EQ(first.GetValue("code"), "200");
  const std::string id = first.GetValue("data[0].id");
  const std::string number = first.GetValue("data[0].BH");
  const std::string where = " where DJID='" + id + "'";
  const auto state = [&] {
    return Values("select concat_ws('/', ZHID, DWID, JE) from djfygl" + where + " order by ID") + " | " +
           Values("select concat_ws('/', ZHID, DWID, JE, JSLB) from sfkmx" + where + " order by ID") + " | " +
           Value("select YE from khsj where ID='" + unit + "'") + " " +
           Value("select YE from khsj where ID='" + customer + "'") + " | " +
           Value("select concat_ws('/', SH, SHYG) from wxsj where ID='" + id + "'") + " | " +
           Values("select concat_ws('/', SL + 0, KCSL + 0) from wxmx" + where) + " " + Stock(part, "1");
  };
  const std::string audited = "7/" + unit + "/50.00 19/" + unit + "/30.00 7/" + customer + "/60.00 19/" +
                              customer + "/30.00 231/" + customer + "/10.00 39/" + customer + "/-55.00 | 7/" +
                              unit + "/50.00/1 7/" + customer + "/60.00/2 | 30 30 | 3/王五 | -5/-5 5";
  ASSERT_EQ(state(), audited);

  struct Case {
    const char* what;
    std::string options;
  } const cases[] = {
      {"options without ip", R"(,"B":{"iq":"1","zs":"1","S1":{"d":"o,i","a":"16"}})"},
      {"options that post nothing and move no stock",
       R"(,"B":{"iq":"0","zs":"0","ip":"0","S1":{"d":"o,i"}})"},
      {"options of an incoming document averaging its cost",
       R"(,"B":{"iq":"1","zs":"0","ip":"1","S1":{"d":"i,o","a":"3"}})"},
      {"empty options", R"(,"B":{})"},
      {"no options", ""},
  };
  for (const Case& c : cases) {
    const std::string reply = Ask(*client, BillSaveRequest(document(id, number, c.options)));
    EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << c.what << ": " << reply;
    EXPECT_EQ(state(), audited) << c.what;
  }
}

// An audited work order whose customer settles now with a discount beyond the customer's total, or
// whose manufacturer settles beyond its total, is refused whole as the desk's audit refuses it: the
// customer's line and balance would otherwise part ways, and a cancelled audit take the difference
// off again.
TEST_F(BillSaveProtocolTest, AnAuditedOrderSettledAboveEitherTotalIsRefusedWhole) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('超结客户', 0)");
  const std::string unit = Insert("insert into khsj (MC, YE) values ('超结厂家', 0)");
  auto client = LoggedIn();
  auto document = [&](const std::string& unit_paid, const std::string& paid, const std::string& discount) {
    return R"({"H":{"ID":"0","BH":"[自动]","KID":"1","DWID":")" + customer + R"(","JSDWID":")" + unit +
           R"(","ZHID":"7","KFID":"1","YGID":"2","MDID":"1","SH":"3","CJHJ":"80","JCF":"80","JCFJSLX":"真",)"
           R"("HJFXX":"上门费-100-用户结算","BCJS":")" +
           unit_paid + R"(","YHHJ":"100","YHJS":")" + paid + R"(","YHJE":")" + discount +
           R"(","HJJE":"180"},)" + std::string(kOutgoingOptions) + "}";
  };
  const std::string orders = Value("select count(*) from wxsj where KID='1'");
  const struct {
    const char* unit_paid;
    const char* paid;
    const char* discount;
    const char* message;
  } refused[] = {
      {"0", "80", "30", "用户结算费用中 [结算金额+优惠金额] 不能大于 [合计金额]！"},
      {"0", "100.01", "0", "用户结算费用中 [结算金额+优惠金额] 不能大于 [合计金额]！"},
      {"80.01", "0", "0", "厂家结算费用中 [结算金额] 不能大于 [合计金额]！"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(Ask(*client, BillSaveRequest(document(c.unit_paid, c.paid, c.discount))),
              std::string(R"({"code":"300","message":")") + c.message + R"(","data":[null]})")
        << c.unit_paid << " " << c.paid << "+" << c.discount;
  }
  EXPECT_EQ(Value("select count(*) from wxsj where KID='1'"), orders);
  EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'") + " " +
                Value("select YE from khsj where ID='" + unit + "'"),
            "0 0");

  // Exactly the totals: nothing left owed on either side.
  const JsonObject saved = Parsed(Ask(*client, BillSaveRequest(document("80", "70", "30"))));
  ASSERT_EQ(saved.GetValue("code"), "200");
  const std::string where = " where DJID='" + saved.GetValue("data[0].id") + "' and ZHID in ('19','101')";
  EXPECT_EQ(Value("select count(*) from djfygl" + where), "0");
  EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'") + " " +
                Value("select YE from khsj where ID='" + unit + "'"),
            "0 0");
}

// Daily income and expense vouchers saved audited through the host post what the desk posts for the
// same voucher. The head keeps an expense's amounts negated, so a refund (房租 typed -120) is stored
// 120: its category line books -120 and the money account +120. Saving again posts once.
TEST_F(BillSaveProtocolTest, IncomeAndExpenseVouchersPostTheirMoneyWithTheSignItMoves) {
  struct Case {
    const char* what;
    const char* kind;
    const char* direction;
    const char* total;
    const char* settled;
    const char* discount;
    const char* category;  // the category line's amount
    std::string postings, money, balance;
    std::string partner = {};  // the voucher's DWID when not the partner made for the case
  } cases[] = {
      {"an income of 100 settled 60 with 10 discount", "7", "o,i", "100", "60", "10", "100",
       "226/100 7/60.00 231/10.00 19/50.00", "7/60.00/进/1/备注", "50"},
      {"an expense of 100 settled 60 with 10 discount", "21", "i,o", "-100", "-60", "10", "100",
       "226/100 7/-60.00 231/-10.00 101/50.00", "7/-60.00/出/1/备注", "-50"},
      {"an expense refund of 120 settled in full", "21", "i,o", "120", "120", "0", "-120",
       "226/-120 7/120.00", "7/120.00/出/1/备注", "0"},
      {"an expense refund of 120 settled 100", "21", "i,o", "120", "100", "0", "-120",
       "226/-120 7/100.00 101/-20.00", "7/100.00/出/1/备注", "20"},
      {"an income refund of 120 settled 100", "7", "o,i", "-120", "-100", "0", "-120",
       "226/-120 7/-100.00 19/-20.00", "7/-100.00/进/1/备注", "-20"},
      // As the desk saves it: posted in full, no balance to move.
      {"an income of 100 without a partner", "7", "o,i", "100", "60", "10", "100",
       "226/100 7/60.00 231/10.00 19/50.00", "7/60.00/进/1/备注", "0", "0"},
  };
  auto client = LoggedIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string partner = Insert("insert into khsj (MC, YE) values ('收支', 0)");
    const std::string named = c.partner.empty() ? partner : c.partner;
    const auto voucher = [&](const std::string& id, const std::string& number) {
      return R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":")" + c.kind + R"(","DWID":")" +
             named + R"(","ZHID":"7","YGID":"2","MDID":"1","SH":"3","BZ":"备注","HJJE":")" + c.total +
             R"(","BCJS":")" + c.settled + R"(","YHJE":")" + c.discount +
             R"("},"szlist":[{"ZHID":"226","JE":")" + c.category + R"("}],"B":{"ip":"1","S1":{"d":")" +
             c.direction + R"("}}})";
    };
    const std::string reply = Ask(*client, BillSaveRequest(voucher("0", "[自动]")));
    const JsonObject first = Parsed(reply);
    ASSERT_EQ(first.GetValue("code"), "200") << reply;
    const std::string where = " where DJID='" + first.GetValue("data[0].id") + "'";
    for (const char* save : {"the first save", "saving it again"}) {
      if (std::string(save) != "the first save") {
        ASSERT_EQ(Parsed(Ask(*client, BillSaveRequest(voucher(first.GetValue("data[0].id"),
                                                              first.GetValue("data[0].BH")))))
                      .GetValue("code"),
                  "200");
      }
      EXPECT_EQ(Values("select concat_ws('/', ZHID, JE) from djfygl" + where + " order by ID"), c.postings)
          << save;
      EXPECT_EQ(Values("select concat_ws('/', ZHID, JE, TYPE, JSLB, BZ) from sfkmx" + where + " order by ID"),
                c.money)
          << save;
      EXPECT_EQ(Value("select YE from khsj where ID='" + partner + "'"), c.balance) << save;
    }
  }
}

// An audited sale whose 本次结算 and 优惠 go beyond its total (or the other way) is refused whole: no
// head, no line, no stock move and no balance change. Within the total, the partner's line and
// balance carry the same amount.
TEST_F(BillSaveProtocolTest, AnAuditedSaleSettledAboveItsTotalIsRefusedWhole) {
  const std::string kind = NewKind("XS", "[0000]");
  StoreKindOptions("wxsj", R"({"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"1"}})");
  const std::string customer = Insert("insert into khsj (MC, YE) values ('客户', 0)");
  const std::string part = NewPart(10, 8);
  auto client = LoggedIn();
  // A sale of one part at 100 on account 7.
  auto sale = [&](const std::string& paid, const std::string& discount) {
    return R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind + R"(","DWID":")" + customer +
           R"(","ZHID":"7","KFID":"1","YGID":"2","MDID":"1","SH":"3","HJJE":"100","BCJS":")" + paid +
           R"(","YHJE":")" + discount + R"("},"pjlist":[{"PJID":")" + part +
           R"(","SL":"1","DJ":"100","JE":"100"}]})";
  };
  for (const auto& [paid, discount] :
       std::vector<std::pair<std::string, std::string>>{{"150", "0"}, {"90", "20"}, {"0", "-5"}}) {
    EXPECT_EQ(Ask(*client, BillSaveRequest(sale(paid, discount))),
              R"({"code":"300","message":"结算金额不能大于合计金额！","data":[null]})")
        << paid << "+" << discount;
  }
  EXPECT_EQ(Value("select count(*) from wxsj where KID='" + kind + "'"), "0");
  EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'"), "0");
  EXPECT_EQ(Stock(part, "1"), "10");

  // 100 = 50 paid + 20 discount + 30 owed; the part's cost 8 leaves stock.
  const JsonObject saved = Parsed(Ask(*client, BillSaveRequest(sale("50", "20"))));
  ASSERT_EQ(saved.GetValue("code"), "200");
  const std::string where = " where DJID='" + saved.GetValue("data[0].id") + "'";
  EXPECT_EQ(Values("select concat_ws('/', ZHID, JE) from djfygl" + where + " order by ID"),
            "7/50.00 19/30.00 231/20.00 213/100.00 39/-8.00");
  EXPECT_EQ(Values("select concat_ws('/', ZHID, JE) from sfkmx" + where + " order by ID"), "7/50.00");
  EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'"), "30");
}

// A receipt's or payment's money lines carry the XJE a peer sends; a peer that sends none has the head's
// discount split over its lines as the desk splits it (the first documents first), so JE holds only
// the money that moved. Without a discount the lines stay as sent.
TEST_F(BillSaveProtocolTest, AReceiptsMoneyLinesCarryTheirDiscountShareInXje) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('收款客户', 0)");
  auto client = LoggedIn();
  auto document = [&](const std::string& kind, const std::string& direction, const std::string& discount,
                      const std::string& lines) {
    return R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind + R"(","DWID":")" + customer +
           R"(","ZHID":"7","YGID":"2","MDID":"1","SH":"3","HJJE":"100","BCJS":"100","YHJE":")" + discount +
           R"("},"B":{"ip":"1","S1":{"d":")" + direction + R"("}},"sfklist":[)" + lines + "]}";
  };
  auto line = [](const std::string& order, const std::string& amount, const std::string& extra = "") {
    return R"({"SFKDID":")" + order + R"(","SFKDKID":"3","JE":")" + amount +
           R"(","TYPE":"进","JSLB":"1","ZHID":"7")" + extra + "}";
  };
  // The audited documents the lines settle, each owing what its line settles.
  const std::string d[] = {OwingDocument(customer, "6"),    OwingDocument(customer, "104"),
                           OwingDocument(customer, "-105"), OwingDocument(customer, "95"),
                           OwingDocument(customer, "15"),   OwingDocument(customer, "100")};
  struct Case {
    std::string what, kind, direction, discount, lines, stored;
  } cases[] = {
      {"a receipt of 100 with 10 discount over orders of 6 and 104", "4", "o,i", "10",
       line(d[0], "6") + "," + line(d[1], "104"), d[0] + "/0/6 " + d[1] + "/100/4"},
      {"a payment of 100 with 5 discount over one order of 105", "5", "i,o", "5", line(d[2], "-105"),
       d[2] + "/-100/-5"},
      {"a receipt whose peer sends the split", "4", "o,i", "10",
       line(d[3], "90", R"(,"XJE":"5")") + "," + line(d[4], "10", R"(,"XJE":"5")"),
       d[3] + "/90/5 " + d[4] + "/10/5"},
      {"a receipt without discount", "4", "o,i", "0", line(d[5], "100"), d[5] + "/100/0"},
  };
  for (const Case& c : cases) {
    const JsonObject saved =
        Parsed(Ask(*client, BillSaveRequest(document(c.kind, c.direction, c.discount, c.lines))));
    ASSERT_EQ(saved.GetValue("code"), "200") << c.what;
    EXPECT_EQ(Values("select concat_ws('/', SFKDID, JE, XJE) from sfkmx where DJID='" +
                     saved.GetValue("data[0].id") + "' and SFKDKID='3' order by ID"),
              c.stored)
        << c.what;
  }
}

// A receipt's or payment's lines, each stored to the cent with its money and its discount share, may
// settle no more than the head's amount and discount together, as the desk's voucher refuses it: a
// receipt over that is refused whole, nothing stored, no balance moved. Lines short of the amount are
// a receipt not fully allocated, stored as sent.
TEST_F(BillSaveProtocolTest, AReceiptsRoundedLinesMayNotSettleMoreThanItsAmountAndDiscount) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('分配客户', 0)");
  auto client = LoggedIn();
  auto document = [&](const std::string& kind, const std::string& direction, const std::string& amount,
                      const std::string& discount, const std::string& lines) {
    return R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind + R"(","DWID":")" + customer +
           R"(","ZHID":"7","YGID":"2","MDID":"1","SH":"3","HJJE":")" + amount + R"(","BCJS":")" + amount +
           R"(","YHJE":")" + discount + R"("},"B":{"ip":"1","S1":{"d":")" + direction + R"("}},"sfklist":[)" +
           lines + "]}";
  };
  auto line = [](const std::string& order, const std::string& amount, const std::string& extra = "") {
    return R"({"SFKDID":")" + order + R"(","SFKDKID":"3","JE":")" + amount +
           R"(","TYPE":"进","JSLB":"1","ZHID":"7")" + extra + "}";
  };
  const std::string stored_count =
      "select (select count(*) from wxsj where KID in ('4', '5')) + "
      "(select count(*) from sfkmx) + (select count(*) from djfygl)";
  // The audited documents the lines settle, each owing more than any line settles.
  std::vector<std::string> d;
  for (int i = 0; i < 13; ++i) d.push_back(OwingDocument(customer, "1000"));
  struct Case {
    std::string what, kind, direction, amount, discount, lines, stored;  // stored "" when refused
  } const cases[] = {
      {"a receipt of 100 with 10 discount settling 110.01", "4", "o,i", "100", "10",
       line(d[0], "60") + "," + line(d[1], "50.01"), ""},
      {"lines of 55.005 and 55, stored 55.01 and 55, against 110", "4", "o,i", "100", "10",
       line(d[2], "55.005") + "," + line(d[3], "55"), ""},
      {"lines of 55.004 each, stored 55 each, against 110", "4", "o,i", "100", "10",
       line(d[4], "55.004") + "," + line(d[5], "55.004"), d[4] + "/45/10 " + d[5] + "/55/0"},
      {"a peer's split settling 115 against 110", "4", "o,i", "100", "10",
       line(d[6], "95", R"(,"XJE":"5")") + "," + line(d[7], "10", R"(,"XJE":"5")"), ""},
      {"a discount share of 5.005, stored 5.01, over the limit", "4", "o,i", "100", "10",
       line(d[8], "100", R"(,"XJE":"5.005")") + "," + line(d[9], "0", R"(,"XJE":"5")"), ""},
      {"a payment of 100 with 5 discount settling 105.01", "5", "i,o", "-100", "5", line(d[10], "-105.01"),
       ""},
      {"a payment settling exactly 105", "5", "i,o", "-100", "5", line(d[11], "-105"), d[11] + "/-100/-5"},
      {"a receipt allocating 30 of 100", "4", "o,i", "100", "0", line(d[12], "30"), d[12] + "/30/0"},
  };
  for (const Case& c : cases) {
    const std::string before = Value(stored_count);
    const std::string balance = Value("select YE from khsj where ID='" + customer + "'");
    const JsonObject saved =
        Parsed(Ask(*client, BillSaveRequest(document(c.kind, c.direction, c.amount, c.discount, c.lines))));
    if (c.stored.empty()) {
      EXPECT_EQ(saved.GetValue("code") + " " + saved.GetValue("message"),
                "300 本次结算金额超过了可分配的总金额")
          << c.what;
      EXPECT_EQ(Value(stored_count), before) << c.what;
      EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'"), balance) << c.what;
      continue;
    }
    ASSERT_EQ(saved.GetValue("code"), "200") << c.what;
    EXPECT_EQ(Values("select concat_ws('/', SFKDID, JE, XJE) from sfkmx where DJID='" +
                     saved.GetValue("data[0].id") + "' and SFKDKID='3' order by ID"),
              c.stored)
        << c.what;
  }
}

// A receipt's or payment's line settles a document by no negative amount and by no more than the
// document still owes its partner, reckoned from what is stored as the desk's allocation list reckons it
// (the partner's share of the total, less what the partner's money lines settled and the document's
// discount; nothing for a document not audited). A line over that is refused naming the document and
// the amounts, and nothing of the receipt is stored; the receipt's own lines, replaced by its save, are
// not counted against it.
TEST_F(BillSaveProtocolTest, AReceiptLineSettlesNoMoreThanItsDocumentStillOwes) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('结欠客户', 0)");
  auto client = LoggedIn();
  const auto settle = [&](const std::string& document, const std::string& amount) {
    Insert("insert into sfkmx (DJID, SFKDID, KID, DWID, JE, XJE) values ('1', '" + document + "', '4', '" +
           customer + "', '" + amount + "', 0)");
  };
  // Settled 41, then its total lowered to 30: settled beyond it by 11.
  const std::string beyond = OwingDocument(customer, "30", "WX-beyond");
  settle(beyond, "41");
  const std::string settled = OwingDocument(customer, "41", "WX-settled");
  settle(settled, "41");
  // 50 owed, 20 settled, 10 discount: 20 open.
  const std::string open = OwingDocument(customer, "50", "WX-open");
  Insert("update wxsj set YHJE = '10' where ID = '" + open + "'");
  settle(open, "20");
  // Charged 50, the customer's share 20, the rest the manufacturer's: the customer owes 20.
  const std::string shared = OwingDocument(customer, "50", "WX-shared");
  Insert("update wxsj set YHHJ = '20', CJHJ = '30' where ID = '" + shared + "'");
  const std::string draft = OwingDocument(customer, "50", "WX-draft");
  Insert("update wxsj set SH = '1', SHYG = '' where ID = '" + draft + "'");
  // A purchase owing the partner 40, settled by payments.
  const std::string payable = OwingDocument(customer, "-40", "CG-payable");

  const auto document = [&](const std::string& kind, const std::string& amount, const std::string& lines) {
    return R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind + R"(","DWID":")" + customer +
           R"(","ZHID":"7","YGID":"2","MDID":"1","SH":"3","HJJE":")" + amount + R"(","BCJS":")" + amount +
           R"(","YHJE":"0"},"sfklist":[)" + lines + "]}";
  };
  const auto line = [](const std::string& order, const std::string& amount, const std::string& extra = "") {
    return R"({"SFKDID":")" + order + R"(","SFKDKID":"1","JE":")" + amount +
           R"(","TYPE":"进","JSLB":"1","ZHID":"7")" + extra + "}";
  };
  const std::string stored_count =
      "select (select count(*) from wxsj where KID in ('4', '5')) + (select count(*) from sfkmx) + "
      "(select count(*) from djfygl)";
  struct Case {
    std::string what, kind, amount, lines, refusal;  // refusal "" when stored
  } const cases[] = {
      {"a negative line on a document settled beyond its total", "4", "50",
       line(beyond, "-11") + "," + line(open, "20"),
       "单据【WX-beyond】的本次结算金额为 -11.00，不能小于零，不能保存！"},
      {"a line on a document settled beyond its total", "4", "50", line(beyond, "5"),
       "单据【WX-beyond】的未结算金额为 -11.00，本次结算金额 5.00 超过了未结算金额，不能保存！"},
      {"a line on a document settled in full", "4", "50", line(settled, "0.01"),
       "单据【WX-settled】的未结算金额为 0.00，本次结算金额 0.01 超过了未结算金额，不能保存！"},
      {"a line over what is open", "4", "50", line(open, "20.01"),
       "单据【WX-open】的未结算金额为 20.00，本次结算金额 20.01 超过了未结算金额，不能保存！"},
      {"two lines on one document, together over it", "4", "50", line(open, "15") + "," + line(open, "6"),
       "单据【WX-open】的未结算金额为 20.00，本次结算金额 21.00 超过了未结算金额，不能保存！"},
      {"a discount share taking a line over it", "4", "50", line(open, "15", R"(,"XJE":"6")"),
       "单据【WX-open】的未结算金额为 20.00，本次结算金额 21.00 超过了未结算金额，不能保存！"},
      {"a line over the customer's share", "4", "50", line(shared, "25"),
       "单据【WX-shared】的未结算金额为 20.00，本次结算金额 25.00 超过了未结算金额，不能保存！"},
      {"a line on a document not audited", "4", "50", line(draft, "5"),
       "单据【WX-draft】的未结算金额为 0.00，本次结算金额 5.00 超过了未结算金额，不能保存！"},
      {"a payment's line of the receipt's sign", "5", "-40", line(payable, "5"),
       "单据【CG-payable】的本次结算金额为 -5.00，不能小于零，不能保存！"},
      {"a payment over what it owes", "5", "-50", line(payable, "-40.01"),
       "单据【CG-payable】的未结算金额为 40.00，本次结算金额 40.01 超过了未结算金额，不能保存！"},
      {"a payment of what it owes", "5", "-40", line(payable, "-40"), ""},
      {"what is open, over two lines", "4", "50", line(open, "15") + "," + line(open, "5"), ""},
      {"the customer's share", "4", "20", line(shared, "20"), ""},
  };
  for (const Case& c : cases) {
    const std::string before = Value(stored_count);
    const std::string balance = Value("select YE from khsj where ID='" + customer + "'");
    const JsonObject saved = Parsed(Ask(*client, BillSaveRequest(document(c.kind, c.amount, c.lines))));
    if (c.refusal.empty()) {
      EXPECT_EQ(saved.GetValue("code"), "200") << c.what << ": " << saved.GetValue("message");
      continue;
    }
    EXPECT_EQ(saved.GetValue("code") + " " + saved.GetValue("message"), "300 " + c.refusal) << c.what;
    EXPECT_EQ(Value(stored_count), before) << c.what;
    EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'"), balance) << c.what;
  }
  EXPECT_EQ(
      Value("select sum(JE + XJE) from sfkmx where SFKDID = '" + open + "' and DWID = '" + customer + "'"),
      "40");

  // A stored receipt that settled all that was open saves again with the same line: its own line is
  // replaced, not counted twice.
  const std::string again_open = OwingDocument(customer, "25", "WX-again");
  const JsonObject first = Parsed(Ask(*client, BillSaveRequest(document("4", "25", line(again_open, "25")))));
  ASSERT_EQ(first.GetValue("code"), "200") << first.GetValue("message");
  const std::string receipt = first.GetValue("data[0].id");
  const std::string again =
      R"({"H":{"ID":")" + receipt + R"(","BH":")" + first.GetValue("data[0].BH") + R"(","KID":"4","DWID":")" +
      customer + R"(","ZHID":"7","YGID":"2","MDID":"1","SH":"3","HJJE":"25","BCJS":"25","YHJE":"0"},)" +
      R"("sfklist":[)" + line(again_open, "25") + "]}";
  const JsonObject second = Parsed(Ask(*client, BillSaveRequest(again)));
  EXPECT_EQ(second.GetValue("code"), "200") << second.GetValue("message");
  EXPECT_EQ(Value("select sum(JE + XJE) from sfkmx where SFKDID = '" + again_open + "'"), "25");
}

// Two stored receipts of one customer, saved audited at once by two peers, each settling all that one
// document still owes: the document's head is locked and what settles it read as committed, so one
// receipt is stored and the other refused naming the document, run after run; never both.
TEST_F(BillSaveProtocolTest, TwoReceiptsSavedAtOnceNeverBothSettleWhatOneDocumentOwes) {
  constexpr int kRuns = 40;
  const std::string customer = Insert("insert into khsj (MC, YE) values ('同时收款客户', 0)");
  auto first = LoggedIn();
  auto second = LoggedIn();
  int both_stored = 0;
  for (int run = 1; run <= kRuns; ++run) {
    const std::string number = "WX-once-" + std::to_string(run);
    const std::string document = OwingDocument(customer, "20", number);
    std::string receipts[2], requests[2];
    for (int i = 0; i < 2; ++i) {
      const std::string bh = "YS-once-" + std::to_string(run) + "-" + std::to_string(i);
      receipts[i] =
          Insert("insert into wxsj (KID, BH, DWID, SH) values ('4', '" + bh + "', '" + customer + "', '1')");
      requests[i] = BillSaveRequest(
          R"({"H":{"ID":")" + receipts[i] + R"(","BH":")" + bh + R"(","KID":"4","DWID":")" + customer +
          R"(","ZHID":"7","YGID":"2","MDID":"1","SH":"3","HJJE":"20","BCJS":"20",)" +
          R"("YHJE":"0"},"sfklist":[{"SFKDID":")" + document +
          R"(","SFKDKID":"1","JE":"20","TYPE":"进","JSLB":"1","ZHID":"7"}]})");
    }
    const std::array<std::string, 2> answers = AskTogether(*first, requests[0], *second, requests[1]);
    const std::string codes = Parsed(answers[0]).GetValue("code") + Parsed(answers[1]).GetValue("code");
    if (codes == "200200") ++both_stored;
    EXPECT_TRUE(codes == "200300" || codes == "300200") << run << ": " << answers[0] << " " << answers[1];
    const std::string refused = Parsed(answers[codes == "200300" ? 1 : 0]).GetValue("message");
    EXPECT_EQ(refused,
              "单据【" + number + "】的未结算金额为 0.00，本次结算金额 20.00 超过了未结算金额，不能保存！")
        << run;
    EXPECT_EQ(Value("select sum(JE + XJE) from sfkmx where SFKDID = '" + document + "'"), "20") << run;
  }
  EXPECT_EQ(both_stored, 0);
}

TEST_F(BillSaveProtocolTest, ConcurrentSavesTakeConsecutiveNumbersAndKeepStockRight) {
  // Two kinds saved at once: each kind's orders are numbered in turn, and so are the old-part intake
  // documents that the saves of both kinds make.
  constexpr int kSavesPerKind = 16;
  // Earlier tests of the suite may have made intake documents of their own: count only this test's.
  const std::string intake_before = Value("select ifnull(max(ID), 0) from wxsj where KID='37'");
  const std::string kinds[] = {NewKind("C", "[0000]"), NewKind("D", "[0000]")};
  const std::string part = NewPart(200, 5);
  std::vector<std::unique_ptr<WebSocketClient>> clients;
  for (int i = 0; i < 2 * kSavesPerKind; ++i) clients.push_back(LoggedIn());
  auto document = [&](const std::string& kind) {
    return R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind + R"(","KFID":"1","FPKFID":")" +
           old_part_warehouse_ + R"("},"pjlist":[{"PJID":")" + part +
           R"(","SL":"2","DJ":"9","JE":"18","JJRK":"1"}],)" + std::string(kOutgoingOptions) + "}";
  };
  std::vector<std::string> replies(clients.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < clients.size(); ++i) {
    threads.emplace_back(
        [&, i] { (void)clients[i]->Request(BillSaveRequest(document(kinds[i % 2])), replies[i], 120s); });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> numbers;
  for (const std::string& reply : replies) {
    const JsonObject saved = Parsed(reply);
    EXPECT_EQ(saved.GetValue("code"), "200") << reply;
    numbers.insert(saved.GetValue("data[0].BH"));
  }
  std::set<std::string> expected;
  for (int i = 1; i <= kSavesPerKind; ++i) {
    for (const char* prefix : {"C", "D"})
      expected.insert(prefix + std::string(i < 10 ? "000" : "00") + std::to_string(i));
  }
  EXPECT_EQ(numbers, expected);
  for (const std::string& kind : kinds) {
    EXPECT_EQ(Value("select concat(min(NO), '-', max(NO), '/', count(distinct NO)) from wxsj where KID='" +
                    kind + "'"),
              "1-16/16");
  }
  EXPECT_EQ(Value("select concat(count(*), '/', count(distinct NO), '/', count(distinct BH)) from wxsj where "
                  "KID='37' and ID > " +
                  intake_before),
            "32/32/32");
  EXPECT_EQ(Stock(part, "1"), "136");
  // The old-part row did not exist before: exactly one was made.
  EXPECT_EQ(Stock(part, old_part_warehouse_, "JJSL"), "64");
}

TEST_F(BillSaveProtocolTest, ConcurrentSavesOfNeighbouringStoredOrdersAreAllKept) {
  // Each client saves an order of its own again and again: its technicians and service rewritten, the
  // state changed. The orders were made one after another, so their lines stand side by side in the
  // line indexes.
  constexpr int kClients = 16;
  constexpr int kRounds = 4;
  const std::string kind = NewKind("N", "[0000]");
  // An older order with a row in each line table: the new orders' lines come after its own.
  const std::string older = Insert("insert into wxsj (KID, BH) values ('" + kind + "', 'N-old')");
  for (const char* table : {"wxyg", "wxfwxm", "tctx"})
    Insert(std::string("insert into ") + table + " (DJID) values ('" + older + "')");
  std::vector<std::unique_ptr<WebSocketClient>> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(LoggedIn());
  const auto document = [&](const std::string& id, const std::string& number, const std::string& state) {
    return R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":")" + kind +
           R"(","KFID":"1","HHZT":")" + state + R"("},"pjlist":[],)" + std::string(kOutgoingOptions) +
           R"(,"pglist":[{"YGID":"2","WXYTC":"5"},{"YGID":"3","WXYTC":"4"}],)" +
           R"("fwlist":[{"FWID":"3","FWJE":"50","JSLX":"1","BZ":")" + state + R"("}]})";
  };
  std::vector<std::string> ids(kClients), numbers(kClients);
  for (int i = 0; i < kClients; ++i) {
    const JsonObject made = Parsed(Ask(*clients[i], BillSaveRequest(document("0", "[自动]", "new"))));
    ASSERT_EQ(made.GetValue("code"), "200") << made.ToJson();
    ids[i] = made.GetValue("data[0].id");
    numbers[i] = made.GetValue("data[0].BH");
  }
  const auto state = [](int i, int round) { return "c" + std::to_string(i) + "r" + std::to_string(round); };
  std::vector<std::vector<std::string>> replies(kClients);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round) {
        std::string reply;
        (void)clients[i]->Request(BillSaveRequest(document(ids[i], numbers[i], state(i, round))), reply,
                                  120s);
        replies[i].push_back(reply);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  int refused = 0;
  std::string first_refusal;
  for (const auto& client_replies : replies) {
    for (const std::string& reply : client_replies) {
      if (Parsed(reply).GetValue("code") == "200") continue;
      if (refused++ == 0) first_refusal = reply;
    }
  }
  EXPECT_EQ(refused, 0) << "of " << kClients * kRounds << ", first: " << first_refusal;
  for (int i = 0; i < kClients; ++i) {
    const std::string last = state(i, kRounds - 1);
    EXPECT_EQ(Value("select HHZT from wxsj where ID='" + ids[i] + "'"), last);
    EXPECT_EQ(Values("select concat(YGID, '/', S1) from wxyg where DJID='" + ids[i] + "' order by YGID"),
              "2/" + last + " 3/" + last);
    EXPECT_EQ(Values("select BZ from wxfwxm where DJID='" + ids[i] + "'"), last);
  }
}

}  // namespace
}  // namespace vz
