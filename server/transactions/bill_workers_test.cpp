// The bill savers' helpers against a real company database: each test runs inside a transaction on
// root's connection and rolls it back, so the database stays as it was made.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using testing_support::FixedNow;
using BillWorkersTest = testing_support::BillWorkerTest;

// --- document numbering -----------------------------------------------------------------------------

TEST_F(BillWorkersTest, DocumentNumbersFollowTheKindsPatternAndPeriod) {
  // The zeros in brackets set the width of the sequence: 42 under [000000] becomes 000042.
  Run("update klb set CD='3', DM='WX', BMFS='YYMMDD-[000000]' where ID='1'");
  // Orders 40 and 41 are of the fixed day and 90 of the day before. The next number is 42, not 91,
  // because this kind counts within the day.
  Run("insert into wxsj (KID, NO, ZDRQ) values ('1', 40, '2024-03-05 08:00'), ('1', 41, '2024-03-05 09:00'),"
      " ('1', 90, '2024-03-04 10:00')");
  Run("insert into klb (ID, MC, CD, DM, BMFS) values (901, '月结', '2', 'M', 'YYYY-[00]')");
  // A February document, so March starts again at 1. The 01 in the expected M2024-01 is that
  // sequence in two digits, not a month.
  Run("insert into wxsj (KID, NO, ZDRQ) values ('901', 7, '2024-02-28 10:00')");
  // Kind 35 takes its sequence from ts, where 7 leads to 8.
  Run("insert into ts (KID, NO) values ('35', 7)");
  // [自动] asks for a number to be made. Other text is kept as typed, down to the leading space of "
  // WX-given". Where an error is expected, the last two fields are placeholders that the loop does
  // not compare.
  struct Case {
    std::string what, number, kind, error;
    long long sequence;
    std::string expected_number;
  } cases[] = {
      {"automatic number of today's orders", "[自动]", "1", "", 42, "WX240305-000042"},
      {"a given number stays, the sequence still advances", " WX-given", "1", "", 42, " WX-given"},
      {"the first document of a new month", "[自动]", "901", "", 1, "M2024-01"},
      {"complaints count in ts", "T-1", "35", "", 8, "T-1"},
      {"an unknown kind", "[自动]", "999", "error获取库信息错误", 0, ""},
      {"an empty number", "  ", "1", "error编号不能为空！", 0, ""},
  };
  for (const Case& c : cases) {
    const BillSqlHandler::DocumentNumber number = handler_.NextDocumentNumber(db_, c.number, c.kind);
    EXPECT_EQ(number.error, c.error) << c.what;
    if (!c.error.empty()) continue;
    EXPECT_EQ(number.sequence, c.sequence) << c.what;
    EXPECT_EQ(number.number, c.expected_number) << c.what;
  }

  // A peer whose clock still reads the day before: the host's clock, a minute past midnight, gives the
  // new day's first number and stamps the document with it, so the document is counted in that day.
  BillSqlHandler past_midnight([] { return FixedNow() + std::chrono::hours(15) - std::chrono::minutes(6); });
  DocumentHeader header;
  header.Set("BH", "[自动]");
  header.Set("KID", "1");
  header.Set("ZDRQ", "2024-03-05 23:59");
  // NO, BH and ZDRQ are set in the header together. No order is dated the 6th yet, so the sequence
  // is 1. With the peer's date kept, a number of the 6th would be counted on the 5th.
  ASSERT_EQ(past_midnight.NumberNewDocument(db_, header), "");
  EXPECT_EQ(header.Get("NO") + " " + header.Get("BH") + " " + header.Get("ZDRQ"),
            "1 WX240306-000001 2024-03-06 00:01");
}

// A save that starts a minute before midnight and runs past it: the order, the order a complaint copies
// and the old-part intake an order makes are numbered and stamped by the save's one reading of the clock,
// so they fall on the day the save read, and the next save of that day counts them and takes the next
// number.
TEST_F(BillWorkersTest, ACopiedOrderAndAnOldPartIntakeAreStampedByTheClockThatNumberedThem) {
  Run("update klb set CD='3', DM='WX', BMFS='YYMMDD-[000000]' where ID='1'");
  Run("update klb set CD='3', DM='JR', BMFS='YYMMDD-[000000]' where ID='37'");
  Run("insert into wxsj (ID, KID, BH, KHXM) values (7701, '1', 'WX-src', '李四')");
  Run("insert into kfsj (ID, MC, SX2) values (7702, '旧件库', '1')");
  Run("insert into pjsj (ID, MC) values (7703, '测试配件')");
  Run("insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('7703', '1', 10, 0, 5)");
  int reading = 0;
  // Each reading of the clock a minute after the last, the first at 23:59: a save reading it twice would
  // number or stamp on the next day.
  BillSqlHandler ticking(
      [&reading] { return FixedNow() + std::chrono::hours(14) + std::chrono::minutes(52 + reading++); });
  // With copywxd set, the save also copies order 7701 named by WXID. [n] is replaced in each
  // round, giving T-1 and T-2.
  const std::string complaint =
      R"({"H":{"ID":"0","BH":"T-[n]","KID":"35","WXID":"7701","ZDYG":"王五"},"copywxd":"真","tslist":[]})";
  const std::string order = R"({"H":{"ID":"0","BH":"[自动]","KID":"1","KFID":"1","FPKFID":"7702","SH":"1"},)"
                            R"("pjlist":[{"PJID":"7703","SL":"1","DJ":"20","JE":"20","JJRK":"1"}],)"
                            R"("B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}}})";
  // Each save starts at 23:59 again.
  for (const std::string n : {"1", "2"}) {
    reading = 0;
    const std::string saved = ticking.SaveWorkOrder(db_, testing_support::BillRequest("billsave", order));
    ASSERT_NE(saved.find("\"id\""), std::string::npos) << saved;
    std::string document = complaint;
    document.replace(document.find("[n]"), 3, n);
    // Reset between the two saves as well, since the order's save has already moved the clock on.
    reading = 0;
    const std::string recorded =
        ticking.SaveComplaint(db_, testing_support::BillRequest("billtssave", document));
    ASSERT_NE(recorded.find("\"id\""), std::string::npos) << recorded;
  }
  const auto numbers = [&](const std::string& condition) {
    return Value(
        "select group_concat(concat_ws('/', NO, BH, left(ZDRQ, 10)) order by ID separator ' ') "
        "from wxsj where " +
        condition);
  };
  // Each round adds two orders of kind 1, the saved one and the complaint's copy: 1 and 2 in the
  // first round, 3 and 4 in the second. Order 7701 is only the source and is left out.
  EXPECT_EQ(numbers("KID='1' and ID <> 7701"),
            "1/WX240305-000001/2024-03-05 2/WX240305-000002/2024-03-05 3/WX240305-000003/2024-03-05 "
            "4/WX240305-000004/2024-03-05");
  EXPECT_EQ(numbers("KID='37'"), "1/JR240305-000001/2024-03-05 2/JR240305-000002/2024-03-05");
  // distinct folds equal stamps into one, so a line stamped in another minute would add a second
  // value to the text.
  EXPECT_EQ(Value("select group_concat(distinct left(ZDRQ, 16)) from wxmx where DJID in (select ID from wxsj "
                  "where KID in ('1', '37') and ID <> 7701)"),
            "2024-03-05 23:59")
      << "the lines of a save are stamped by its one reading";
}

// --- stock statements -------------------------------------------------------------------------------

TEST_F(BillWorkersTest, StockStatementsMoveQuantityAndKeepTheCost) {
  // Warehouse 801 holds old parts (SX2 '1'), counted in JJSL, and 802 ordinary parts, counted in
  // Qty. The expected statements change the column that fits the warehouse.
  Run("insert into kfsj (ID, MC, SX2) values (801, '旧件库', '1'), (802, '配件库', '0')");
  Run("insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('7', '802', 10, 0, 5), ('7', '801', 0, 3, 5),"
      " ('8', '802', 2, 0, 5), ('9', '802', NULL, NULL, 4)");
  // Mode "3" recomputes the cost as a moving average: 10 at 5 plus 10 at 6 is 110 over 20, so
  // 5.5000. It is skipped for old parts and where the new quantity is 0, as with 2 - 2 for part 8.
  // A part without a row in 802 gets an insert priced at the fallback, or at the unit price when
  // the fallback is "0".
  struct Case {
    std::string what, warehouse, part;
    // Positive puts stock in, negative takes it out. Quantity 0 yields neither statement nor error
    // even for warehouse and part "0", so it is settled before the IDs are checked.
    double quantity;
    std::string price, mode, fallback, expected;
  } cases[] = {
      {"stock in", "802", "7", 2, "5", "0", "",
       "update pjkc set  Qty= Qty +2  where KFID ='802' AND PJID ='7'"},
      {"stock out", "802", "7", -2, "5", "0", "",
       "update pjkc set  Qty= Qty -2  where KFID ='802' AND PJID ='7'"},
      {"moving average", "802", "7", 10, "6", "3", "",
       "update pjkc set  Qty= Qty +10,Price = '5.5000'  where KFID ='802' AND PJID ='7'"},
      {"old parts never change the cost", "801", "7", 2, "6", "3", "",
       "update pjkc set  JJSL= JJSL +2 where KFID ='801' AND PJID ='7'"},
      {"emptying the stock keeps the cost instead of dividing by zero", "802", "8", -2, "6", "3", "",
       "update pjkc set  Qty= Qty -2  where KFID ='802' AND PJID ='8'"},
      {"a NULL quantity counts as 0", "802", "9", 1, "4", "0", "",
       "update pjkc set  Qty= IFNULL(Qty,0) +1  where KFID ='802' AND PJID ='9'"},
      {"a new row takes the fallback cost", "802", "70", 3, "6", "0", "4.5",
       "insert into pjkc set PJID='70',KFID='802',Qty='3',Price='4.5';"},
      {"a new row without fallback takes the unit price", "802", "71", 3, "6", "0", "0",
       "insert into pjkc set PJID='71',KFID='802',Qty='3',Price='6';"},
      {"a new old-part row", "801", "72", 1, "", "3", "",
       "insert into pjkc set PJID='72',KFID='801',JJSL='1',Price='';"},
      {"quantity 0", "0", "0", 0, "5", "0", "", ""},
  };
  for (const Case& c : cases) {
    // A fresh handler for each case, because a handler builds on the movements it has already
    // handed out. The statements are only compared, not run, so each case starts from the stock
    // inserted above.
    BillSqlHandler handler(FixedNow);
    const BillSqlHandler::StockStatement stock =
        handler.UpdateStock(db_, c.warehouse, c.part, c.quantity, c.price, c.mode, c.fallback);
    EXPECT_EQ(stock.error, "") << c.what;
    EXPECT_EQ(stock.statement, c.expected) << c.what;
  }
  // An empty or zero ID is refused for a quantity other than 0, and the text quotes both IDs to
  // show which one is wrong.
  EXPECT_EQ(handler_.UpdateStock(db_, "", "7", 1, "5", "0", "").error,
            "error:获取参数错误！以下参数可能错误：[kfid:_pjid:7]");
  EXPECT_EQ(handler_.UpdateStock(db_, "802", "0", 1, "5", "0", "").error,
            "error:获取参数错误！以下参数可能错误：[kfid:802_pjid:0]");
}

TEST_F(BillWorkersTest, LaterMovementsOfOneSaveBuildOnTheStatementsHandedOutBefore) {
  // Two movements of a part that has no stock row yet: one insert, then an update of that row.
  const auto first = handler_.UpdateStock(db_, "1", "75", 4, "10", "3", "");
  // Nothing has run yet, so the row is known only from the first statement this handler gave out:
  // 4 at 10 plus 4 at 20 is 120 over 8, a cost of 15. Without that memory the second call would
  // give another insert.
  const auto second = handler_.UpdateStock(db_, "1", "75", 4, "20", "3", "");
  EXPECT_EQ(first.statement, "insert into pjkc set PJID='75',KFID='1',Qty='4',Price='10';");
  EXPECT_EQ(second.statement,
            "update pjkc set  Qty= Qty +4,Price = '15.0000'  where KFID ='1' AND PJID ='75'");
  Run(first.statement);
  Run(second.statement);
  EXPECT_EQ(Value("select count(*) from pjkc where PJID='75' and KFID='1'"), "1");
  EXPECT_EQ(Value("select concat(Qty, '@', Price) from pjkc where PJID='75'"), "8@15");
}

// --- settlement posting -----------------------------------------------------------------------------

DocumentHeader Header(const std::string& json) {
  // EXPECT_TRUE and not ASSERT_TRUE, because gtest's fatal assertions need a function that returns
  // void. Broken JSON is reported, but the helper still returns a header.
  JsonObject object;
  EXPECT_TRUE(object.Parse(json)) << json;
  return DocumentHeader::FromJson(object);
}

JsonObject Options(const std::string& json) {
  JsonObject object;
  EXPECT_TRUE(object.Parse(json)) << json;
  return object;
}

TEST_F(BillWorkersTest, AnAuditedWorkOrderPostsBothPaymentsTheDiscountThePartsCostAndTheOpenBalances) {
  // Two payers share this order. Partner 30 has CJHJ 80 and BCJS 50 paid, leaving 30. Partner 12
  // has YHHJ 100, YHJS 60 paid and YHJE 10 discount, leaving 30 too. HJJE 180 is 80 plus 100.
  const DocumentHeader header = Header(
      R"({"KID":"1","DWID":"12","JSDWID":"30","ZHID":"7","YGID":"2","KFID":"1","MDID":"3","CJHJ":"80","BCJS":"50",)"
      R"("YHHJ":"100","YHJS":"60","YHJE":"10","HJJE":"180"})");
  // This entry must not survive: PostSettlement replaces what the vector held, unlike
  // AppendPartnerBalanceUpdate, which adds to it.
  std::vector<std::string> statements{"left over"};
  ASSERT_EQ(handler_.PostSettlement(db_, "55", header, Options(R"({"ip":"1","S1":{"d":"o,i","a":"5"}})"), -55,
                                    statements),
            "");
  const std::string date = FormatDateText(FixedNow(), 3);
  // A payment row in sfkmx. The settlement argument, stored as JSLB, differs by payer: 1 for
  // partner 30, 2 for partner 12.
  auto money = [&](const std::string& account, const std::string& partner, const std::string& amount,
                   const std::string& settlement) {
    return "insert into sfkmx (DJID,ZHID,DWID,KID,RQ,SFKDID,SFKDKID,JE,BZ,MDID,JSLB,TYPE) values ('55','" +
           account + "','" + partner + "','1','" + date + "','55','1','" + amount + "','','3','" +
           settlement + "','进')";
  };
  auto posting = [&](const std::string& account, const std::string& partner, const std::string& amount) {
    return "insert into djfygl (DJID,ZHID,DWID,YGID,KFID,KID,RQ,JE,MDID) values ('55','" + account + "','" +
           partner + "','2','1','1','" + date + "','" + amount + "','3')";
  };
  auto hold = [](const std::string& partner) {
    return "BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from khsj where ID = '" + partner +
           "' for update) THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '此单据所选的往来单位【" + partner +
           "】已被删除，不能保存！'; END IF; END";
  };
  // The order is part of the check. Each payer has its payment, the same amount posted on account
  // 7, the open 30 on account 19, then the hold directly before the balance change it guards. The
  // discount, the totals 80 and 100 and the parts cost follow, all under partner 12. A NULL YE is
  // set to 30 outright, since NULL + 30 would stay NULL.
  const std::vector<std::string> expected = {
      money("7", "30", "50.00", "1"),
      posting("7", "30", "50.00"),
      posting("19", "30", "30.00"),
      hold("30"),
      "update khsj set YE= if ( YE is null ,+30,ROUND(YE+30,4)) where ID ='30'",
      money("7", "12", "60.00", "2"),
      posting("7", "12", "60.00"),
      posting("19", "12", "30.00"),
      hold("12"),
      "update khsj set YE= if ( YE is null ,+30,ROUND(YE+30,4)) where ID ='12'",
      posting("231", "12", "10.00"),
      posting("212", "12", "80.00"),
      posting("212", "12", "100.00"),
      posting("39", "12", "-55.00"),
  };
  EXPECT_EQ(statements, expected);
  // Every statement runs as it stands on the partners it names.
  Run("insert into khsj (ID, MC, YE) values (12, '客户', 0), (30, '厂家', 0)");
  for (const std::string& statement : statements) Run(statement);
  EXPECT_EQ(
      Value("select concat(cast(YE as decimal(10,2)), '/', (select cast(YE as decimal(10,2)) from khsj where "
            "ID = 30)) from khsj where ID = 12"),
      "30.00/30.00");
}

TEST_F(BillWorkersTest, ABalanceChangeOnAPartnerDeletedMeanwhileEndsTheTransactionNamingIt) {
  Run("insert into khsj (ID, MC, YE) values (12, '客户', 5)");
  std::vector<std::string> statements;
  ASSERT_TRUE(AppendPartnerBalanceUpdate(statements, "12", 30));
  ASSERT_TRUE(AppendPartnerBalanceUpdate(statements, "31", 30));
  // Each call appended a hold and then its update, so indexes 0 and 1 belong to partner 12, and 2
  // and 3 to partner 31.
  ASSERT_EQ(statements.size(), 4u);
  EXPECT_TRUE(db_.Execute(statements[0])) << db_.error();
  EXPECT_TRUE(db_.Execute(statements[1])) << db_.error();
  EXPECT_EQ(Value("select cast(YE as decimal(10,2)) from khsj where ID = 12"), "35.00");
  // The hold fails through SIGNAL, and its message comes back as the connection's error. The
  // update at index 3 would have succeeded on its own, matching no row.
  EXPECT_FALSE(db_.Execute(statements[2])) << "partner 31 does not exist";
  EXPECT_EQ(db_.error(), "此单据所选的往来单位【31】已被删除，不能保存！");
  // Partner "0" is turned down before anything is appended, so the count stays at 4.
  EXPECT_FALSE(AppendPartnerBalanceUpdate(statements, "0", 30));
  EXPECT_EQ(statements.size(), 4u);
}

// The accounts of the posting lines and the balance changes, in order, e.g. "7:50.00 19:30.00 YE30:+30".
std::string Summary(const std::vector<std::string>& statements) {
  std::string summary;
  for (const std::string& s : statements) {
    if (s.starts_with("BEGIN NOT ATOMIC")) continue;  // a partner's hold, before its balance change
    if (!summary.empty()) summary += ' ';
    if (s.starts_with("update khsj")) {
      // Cuts the change out of "YE is null ,+30,ROUND(": from behind " ," up to ",ROUND", which
      // leaves "+30" with its sign.
      const auto change = s.substr(s.find(" ,") + 2, s.find(",ROUND") - s.find(" ,") - 2);
      summary += "YE" + s.substr(s.rfind("='") + 2, s.size() - s.rfind("='") - 3) + ":" + change;
      continue;
    }
    // The values list: DJID, ZHID, DWID, ... ; the amount is the 8th value in both row kinds.
    std::vector<std::string> values;
    // The 9 is the length of "values ('". Each pass reads up to the next quote and goes on only
    // while another quoted value follows. An empty value such as BZ still yields an entry, which
    // keeps the positions right; a quote inside a value would upset them.
    for (std::size_t at = s.find("values ('") + 9; at != std::string::npos;) {
      const std::size_t end = s.find('\'', at);
      values.push_back(s.substr(at, end - at));
      at = s.compare(end, 3, "','") == 0 ? end + 3 : std::string::npos;
    }
    // The $ marks a payment row in sfkmx, so "$7/12:60.00 7/12:60.00" is one payment of partner 12
    // written to both tables.
    summary +=
        (s.starts_with("insert into sfkmx") ? "$" : "") + values[1] + "/" + values[2] + ":" + values[7];
  }
  return summary;
}

TEST_F(BillWorkersTest, PostingRulesByKindDirectionAndAccount) {
  // The open amount is the total less the settled part and the discount: 100 - 60 - 10 leaves 30.
  // With money account -1 a settled 60 still counts but gets no rows of its own. Open amounts on
  // account 19 have the sign of the balance change, those on 101 the opposite one: an incoming 100
  // gives 101 +100 and YE -100.
  struct Case {
    std::string what, header, options;
    // The signed cost of the lines. Direction "o,i" books it on account 39 as -55, while direction
    // "o" books the total of 100 there instead.
    double cost;
    // A settlement may reach the total but not pass it. On a purchase of -100, 90 settled plus 10
    // discount makes exactly 100 and leaves no balance change; a discount of 20 makes 110 and is
    // refused. So is -50 against +120, whose signs differ. The discount follows the sign of the
    // total: -100 settled -60 with 10 off leaves -50.
    std::string result, summary;
  } cases[] = {
      {"posting switched off", R"({"KID":"2","DWID":"12","HJJE":"100","ZHID":"7","BCJS":"40"})",
       R"({"ip":"0","S1":{"d":"i,o"}})", 0, "", ""},
      {"an incoming document of 100, nothing paid", R"({"KID":"2","DWID":"12","HJJE":"100","ZHID":"7"})",
       R"({"ip":"1","S1":{"d":"i,o","a":"2"}})", 0, "", "101/12:100.00 YE12:-100 39/12:100.00"},
      {"a sale of 100 paid 60 on account 7, discount 10, lines costing 55",
       R"({"KID":"3","DWID":"12","HJJE":"100","ZHID":"7","BCJS":"60","YHJE":"10"})",
       R"({"ip":"1","S1":{"d":"o,i","a":"1"}})", -55, "",
       "$7/12:60.00 7/12:60.00 19/12:30.00 YE12:+30 231/12:10.00 213/12:100.00 39/12:-55.00"},
      {"no money account", R"({"KID":"3","DWID":"12","HJJE":"100","ZHID":"-1","BCJS":"60"})",
       R"({"ip":"1","S1":{"d":"o,i","a":"1"}})", 0, "", "19/12:40.00 YE12:+40 213/12:100.00"},
      {"another direction books the total on stock", R"({"KID":"3","DWID":"12","HJJE":"100","ZHID":"7"})",
       R"({"ip":"1","S1":{"d":"o","a":"1"}})", -55, "", "19/12:100.00 YE12:+100 39/12:100.00"},
      // Daily income and expense: an expense's head is stored negated; a refund is the other sign, and
      // every row keeps the sign of the money it moves. No stock line.
      {"a daily expense of 100 settled in full",
       R"({"KID":"21","DWID":"12","HJJE":"-100","ZHID":"7","BCJS":"-100","BZ":"房租"})",
       R"({"ip":"1","S1":{"d":"i,o"}})", 0, "", "7/12:-100.00 $7/12:-100.00"},
      {"a daily expense of 100 settled 60 with 10 discount",
       R"({"KID":"21","DWID":"12","HJJE":"-100","ZHID":"7","BCJS":"-60","YHJE":"10"})",
       R"({"ip":"1","S1":{"d":"i,o"}})", 0, "",
       "YE12:-50 7/12:-60.00 $7/12:-60.00 231/12:-10.00 101/12:50.00"},
      {"an expense refund of 120 settled in full",
       R"({"KID":"21","DWID":"12","HJJE":"120","ZHID":"7","BCJS":"120"})", R"({"ip":"1","S1":{"d":"i,o"}})",
       0, "", "7/12:120.00 $7/12:120.00"},
      {"an expense refund of 120 settled 100",
       R"({"KID":"21","DWID":"12","HJJE":"120","ZHID":"7","BCJS":"100"})", R"({"ip":"1","S1":{"d":"i,o"}})",
       0, "", "YE12:+20 7/12:100.00 $7/12:100.00 101/12:-20.00"},
      {"an income refund of 120 settled 100",
       R"({"KID":"7","DWID":"12","HJJE":"-120","ZHID":"7","BCJS":"-100"})", R"({"ip":"1","S1":{"d":"o,i"}})",
       0, "", "YE12:-20 7/12:-100.00 $7/12:-100.00 19/12:-20.00"},
      {"an income of 100 settled 60 with 10 discount, no money account",
       R"({"KID":"7","DWID":"12","HJJE":"100","ZHID":"-1","BCJS":"60","YHJE":"10"})",
       R"({"ip":"1","S1":{"d":"o,i"}})", 0, "", "YE12:+50 231/12:10.00 19/12:50.00"},
      {"an expense refund settled as an expense",
       R"({"KID":"21","DWID":"12","HJJE":"120","ZHID":"7","BCJS":"-50"})", R"({"ip":"1","S1":{"d":"i,o"}})",
       0, "结算金额不能大于合计金额！", ""},
      {"a sale of 100 settled 150", R"({"KID":"3","DWID":"12","HJJE":"100","ZHID":"7","BCJS":"150"})",
       R"({"ip":"1","S1":{"d":"o,i","a":"1"}})", -55, "结算金额不能大于合计金额！", ""},
      {"a purchase of 100 settled 90 with 20 discount",
       R"({"KID":"2","DWID":"12","HJJE":"-100","ZHID":"7","BCJS":"-90","YHJE":"20"})",
       R"({"ip":"1","S1":{"d":"i,o","a":"2"}})", 0, "结算金额不能大于合计金额！", ""},
      {"a purchase of 100 settled 90 with 10 discount",
       R"({"KID":"2","DWID":"12","HJJE":"-100","ZHID":"7","BCJS":"-90","YHJE":"10"})",
       R"({"ip":"1","S1":{"d":"i,o","a":"2"}})", 0, "",
       "$7/12:-90.00 7/12:-90.00 231/12:-10.00 39/12:100.00"},
      {"a work order without settling unit that owes",
       R"({"KID":"1","DWID":"12","CJHJ":"80","BCJS":"50","ZHID":"7"})",
       R"({"ip":"1","S1":{"d":"o,i","a":"5"}})", 0, "更新厂家往来单位余额失败！", ""},
      {"a work order whose customer is no partner", R"({"KID":"1","DWID":"","YHHJ":"80","ZHID":"7"})",
       R"({"ip":"1","S1":{"d":"o,i","a":"5"}})", 0, "更新往来单位余额出错。", ""},
  };
  // The two work orders at the end fail because an open amount has no partner to carry it: 80 less
  // 50 leaves 30 without a JSDWID, and 80 stays open under an empty DWID. Each case has its own
  // refusal text.
  for (const Case& c : cases) {
    std::vector<std::string> statements;
    EXPECT_EQ(handler_.PostSettlement(db_, "55", Header(c.header), Options(c.options), c.cost, statements),
              c.result)
        << c.what;
    // The statements are compared only on success; what a refusal leaves in the vector is not laid
    // down here.
    if (c.result.empty()) {
      EXPECT_EQ(Summary(statements), c.summary) << c.what;
    }
  }
}

TEST_F(BillWorkersTest, ReceivableAndPayableDocumentsPostTheirLines) {
  // On the receipt of 100 the payment row carries 70, since 30 is settled against other documents,
  // while account 7 is posted the whole 100. The balance falls by 105, the total plus the discount
  // of 5. A payment turns the signs around: -100 on account 7, +100 on the balance.
  struct Case {
    std::string what, header, options, summary;
  } cases[] = {
      {"a receipt of 100 with 30 settled against other documents and 5 discount",
       R"({"KID":"4","DWID":"12","HJJE":"100","BCJS":"30","YHJE":"5","ZHID":"7"})",
       R"({"ip":"1","S1":{"d":"o,i"}})", "$7/12:70.00 7/12:100.00 YE12:-105 19/12:-105.00 231/12:5.00"},
      {"a payment of 100", R"({"KID":"5","DWID":"12","HJJE":"100","ZHID":"7"})",
       R"({"ip":"1","S1":{"d":"i,o"}})", "$7/12:-100.00 7/12:-100.00 YE12:+100 101/12:-100.00"},
      {"nothing to post", R"({"KID":"4","DWID":"12","HJJE":"0","YHJE":"0","ZHID":"7"})",
       R"({"ip":"1","S1":{"d":"o,i"}})", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> statements;
    EXPECT_EQ(handler_.PostSettlementLines(db_, "55", Header(c.header), Options(c.options), statements), "")
        << c.what;
    // An empty summary is a success too: with total 0 and discount 0 there is nothing to move.
    EXPECT_EQ(Summary(statements), c.summary) << c.what;
  }
  std::vector<std::string> statements;
  // Partner "0" has no balance that could take the 10, so the posting is refused.
  EXPECT_EQ(handler_.PostSettlementLines(db_, "55", Header(R"({"KID":"4","DWID":"0","HJJE":"10"})"),
                                         Options(R"({"ip":"1"})"), statements),
            "更新厂家往来单位余额失败！");
}

// --- base numbers and reads -------------------------------------------------------------------------

TEST_F(BillWorkersTest, BaseNumbersCountUpTheNewestCode) {
  EXPECT_EQ(handler_.AssignBaseNumber(db_, "khsj", "DW"), "DW-0001");
  // Each code is inserted in turn and becomes the newest, so "2024" is followed although DW-9999
  // is still stored, and the prefix argument is not used. Trailing digits keep their width and
  // grow when they must, as 9999 does to 10000. "A9B" ends in a letter, so a 1 is appended.
  for (const auto& [newest, next] : std::vector<std::pair<std::string, std::string>>{
           {"DW-0099", "DW-0100"}, {"DW-9999", "DW-10000"}, {"2024", "2025"}, {"A9B", "A9B1"}}) {
    Run("insert into khsj (BH) values ('" + newest + "')");
    EXPECT_EQ(handler_.AssignBaseNumber(db_, "khsj", "DW"), next) << newest;
  }
  // A9B1 is stored before A9B0, so counting up the newest code lands on one already in use. The
  // refusal names that code and the ID of the row holding it.
  Run("insert into khsj (BH) values ('A9B1')");
  const std::string holder = Value("select ID from khsj where BH='A9B1'");
  Run("insert into khsj (BH) values ('A9B0')");
  EXPECT_EQ(handler_.AssignBaseNumber(db_, "khsj", "DW"),
            "error: A9B1 基础编号重复了,请修改，原ID号：" + holder + "！");
  // The table argument must be a bare name: an empty one and one with a condition behind it get
  // the same refusal.
  EXPECT_EQ(handler_.AssignBaseNumber(db_, "", "DW"), "error:处理编号参数错误2");
  EXPECT_EQ(handler_.AssignBaseNumber(db_, "khsj where 1", "DW"), "error:处理编号参数错误2");
}

TEST_F(BillWorkersTest, QueriesAnswerRowsAndKeepTheirError) {
  Run("insert into kfsj (ID, MC, SX2) values (811, 'a', NULL), (812, 'b', '1')");
  const RowSet rows =
      handler_.QueryRows(db_, "select ID, MC, SX2 from kfsj where ID in (811, 812) order by ID");
  ASSERT_EQ(rows.GetCount(), 2);
  // Items count from 1. A NULL reads as empty text, so Get does not tell it from a stored "".
  EXPECT_EQ(rows.GetItem(1).Get("SX2"), "");
  EXPECT_EQ(rows.GetItem(2).Get("MC"), "b");
  // No row matches, yet the Row still has the selected columns as keys and an ID of 0.
  const Row none = handler_.QueryRow(db_, "select ID, MC from kfsj where ID = 0");
  EXPECT_EQ(none.GetID(), 0);
  EXPECT_TRUE(none.HasKey("MC"));
  // Finding nothing is not an error. A failed query also answers no rows, so last_error is what
  // tells the two apart.
  EXPECT_EQ(handler_.last_error(), "");
  EXPECT_EQ(handler_.QueryRows(db_, "select nothing from nowhere").GetCount(), 0);
  EXPECT_NE(handler_.last_error(), "");
  // An empty list contains nothing, not even "", and the comparison minds upper and lower case.
  EXPECT_FALSE(BillSqlHandler::ContainsText({}, ""));
  EXPECT_TRUE(BillSqlHandler::ContainsText({"RQ", "HHZT"}, "HHZT"));
  EXPECT_FALSE(BillSqlHandler::ContainsText({"RQ", "HHZT"}, "hhzt"));
}

}  // namespace
}  // namespace vz
