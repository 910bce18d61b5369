// What a peer may send to the document verbs, over the wire: every kind's total formed from what it
// stores, a receipt's own members, lists left out, what a shipment may write, and a document read whole
// and sent back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "server/mysql/testing/query_rows.h"
#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using namespace testing_support;

// The work order's charge mode of these tests: the check fee (JCF) typed, the charge (HJJE) formed; the
// company's own mode comes back after each test.
class PeerMembersProtocolTest : public BillProtocolTest {
 protected:
  void SetUp() override {
    BillProtocolTest::SetUp();
    if (HasFatalFailure()) return;
    mode_ = Value("select SZ from sysinfo where BH='9997_09'");
    SetChargeMode("假");
  }
  void TearDown() override {
    SetChargeMode(mode_);
    BillProtocolTest::TearDown();
  }
  // The result object of a save that must succeed.
  JsonObject Saved(WebSocketClient& client, std::string_view verb, const std::string& document) {
    const std::string reply = Ask(client, BillRequest(verb, document));
    EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    return Parsed(reply).GetElementObject(0, "data");
  }
  void SetChargeMode(const std::string& mode) {
    EXPECT_TRUE(db_.Execute("update sysinfo set SZ='" + db_.Escape(mode) + "' where BH='9997_09'"))
        << db_.error();
  }
  std::string mode_;
};

// A row of `sql` as a JSON object of its columns, NULL columns left out (a peer that reads NULL sends
// nothing for it).
std::string RowJson(MysqlConnection& db, const std::string& sql, std::size_t row = 0) {
  const auto result = db.Query(sql);
  EXPECT_TRUE(result && result->rows.size() > row) << sql;
  if (!result || result->rows.size() <= row) return "{}";
  std::string json;
  for (std::size_t i = 0; i < result->fields.size(); ++i) {
    if (!result->rows[row][i]) continue;
    json += (json.empty() ? "" : ",") + JsonQuote(result->fields[i]) + ":" + JsonQuote(*result->rows[row][i]);
  }
  return "{" + json + "}";
}

// Every row of `sql` as a JSON array of RowJson objects.
std::string RowsJson(MysqlConnection& db, const std::string& sql) {
  const auto result = db.Query(sql);
  std::string json;
  for (std::size_t i = 0; result && i < result->rows.size(); ++i)
    json += (json.empty() ? "" : ",") + RowJson(db, sql, i);
  return "[" + json + "]";
}

// Every column of every row of `sql`, one text.
std::string Dump(MysqlConnection& db, const std::string& sql) {
  std::string text;
  for (const auto& row : SelectRows(db, sql)) {
    for (const auto& value : row) text += value.value_or("NULL") + "|";
    text += "\n";
  }
  return text;
}

// One kind billsave takes, with a document of it whose single line adds 10.
struct KindCase {
  const char* kind;
  const char* code;     // the kind's KMC, under which its options are stored
  const char* options;  // its layout's options
  const char* list;     // the list whose items add up its total ("" for a receipt's amount)
  std::string item;     // one item of that list adding 10 (the part filled in)
  std::string head;     // further head members
  const char* formed;   // the total formed, with the sign the desk stores
  const char* balance;  // the partner's balance once it is audited
};

// Every kind billsave takes × the ways a peer sends its total, its lines and its lists: each 200 stores
// the total formed from what is stored and posts it; each refusal names HJJE and moves nothing.
TEST_F(PeerMembersProtocolTest, EveryKindFormsItsTotalFromWhatItStoresAndRefusesAnotherNamingIt) {
  const std::string part = NewPart(100, 4);
  const std::string order_part_line =
      R"({"PJID":")" + part + R"(","SL":"1","DJ":"10","JE":"10","ZT":"用户结算"})";
  const std::string goods_line = R"({"PJID":")" + part + R"(","SL":"1","DJ":"10","JE":"10"})";
  const KindCase kinds[] = {
      {"1", "wxsj", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"5"}})", "pjlist", order_part_line,
       R"("JCF":"0","JCFJSLX":"假",)", "10", "10"},
      {"1", "wxsj", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"5"}})", "pjlist",
       R"({"PJID":")" + part + R"(","SL":"1","DJ":"10","JE":"10","ZT":"厂家结算"})",
       R"("JCF":"0","JCFJSLX":"假",)", "10", "10"},
      {"2", "jh", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"i,o","a":"1"}})", "pjlist", goods_line, "", "-10",
       "-10"},
      {"3", "xs", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"1"}})", "pjlist", goods_line, "", "10",
       "10"},
      {"33", "jhth", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"1"}})", "pjlist", goods_line, "",
       "10", "10"},
      {"34", "xsth", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"i,o","a":"1"}})", "pjlist", goods_line, "",
       "-10", "-10"},
      {"6", "kctz", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"i,o","a":"1"}})", "pjlist", goods_line, "",
       "-10", "-10"},
      {"7", "sr", R"({"ip":"1","S1":{"d":"o,i"}})", "szlist", R"({"ZHID":"219","JE":"10"})", "", "10", "10"},
      {"21", "zc", R"({"ip":"1","S1":{"d":"i,o"}})", "szlist", R"({"ZHID":"230","JE":"10"})", "", "-10",
       "-10"},
      {"38", "zz", R"({"ip":"1","S1":{"d":"i,o"}})", "zzlist", R"({"ZHID":"2","JE":"10"})",
       R"("BCJS":"-10",)", "-10", "0"},
      {"4", "ysk", R"({"ip":"1","S1":{"d":"o,i"}})", "", "", R"("BCJS":"10",)", "10", "-10"},
      {"5", "yfk", R"({"ip":"1","S1":{"d":"i,o"}})", "", "", R"("BCJS":"-10",)", "-10", "10"},
  };
  auto client = LoggedIn();
  for (const KindCase& k : kinds) {
    SCOPED_TRACE(std::string("kind ") + k.kind + " " + k.item);
    StoreKindOptions(k.code, k.options);
    const std::string partner = Insert("insert into khsj (MC, YE) values ('伙伴', 0)");
    // The document: `total` as HJJE ("-" leaves it out), its list with the item ("-" leaves it out).
    const auto document = [&](const std::string& id, const std::string& total, const std::string& list) {
      std::string json = R"({"H":{"ID":")" + id + R"(","BH":"[自动]","KID":")" + k.kind + R"(","DWID":")" +
                         partner + R"(","JSDWID":")" + partner + R"(","ZHID":"-1","KFID":"1","YGID":"2",)" +
                         R"("MDID":"1","SH":"3",)" + k.head;
      if (total != "-") json += R"("HJJE":")" + total + R"(",)";
      json.back() = '}';
      if (list != "-" && *k.list != '\0') json += R"(,")" + std::string(k.list) + R"(":)" + list;
      return json + "}";
    };
    const std::string with_line = "[" + k.item + "]";
    const auto moved = [&] {
      return Value(
          "select concat_ws('/', (select count(*) from wxsj), (select count(*) from wxmx), "
          "(select count(*) from djfygl), (select count(*) from sfkmx), (select YE from khsj where "
          "ID='" +
          partner + "'), (select Qty from pjkc where PJID='" + part + "' and KFID='1'))");
    };
    const std::string negated = k.formed[0] == '-' ? std::string(k.formed + 1) : "-" + std::string(k.formed);
    // Refused whole, naming HJJE: a total its lines do not add, and the formed one of the other sign.
    for (const std::string& total : {std::string("999"), negated}) {
      const std::string before = moved();
      const std::string answer = Answer(*client, "billsave", document("0", total, with_line));
      EXPECT_NE(answer.find("300 此单据的【HJJE】"), std::string::npos) << total << ": " << answer;
      EXPECT_EQ(moved(), before) << total;
    }
    // Stored and posted as formed: the total agreeing, or left out.
    for (const std::string& total : {std::string(k.formed), std::string("-")}) {
      const JsonObject saved = Parsed(Ask(*client, BillRequest("billsave", document("0", total, with_line))));
      ASSERT_EQ(saved.GetValue("code"), "200") << total;
      EXPECT_EQ(Value("select HJJE + 0 from wxsj where ID='" + saved.GetValue("data[0].id") + "'"), k.formed)
          << total;
    }
    EXPECT_EQ(Value("select YE + 0 from khsj where ID='" + partner + "'"),
              std::to_string(2 * std::stoi(k.balance)));
    // Saved again: the head alone, the lists alone (the head naming only the document), its list left out
    // or sent empty.
    const JsonObject first = Parsed(Ask(*client, BillRequest("billsave", document("0", "-", with_line))));
    ASSERT_EQ(first.GetValue("code"), "200");
    const std::string id = first.GetValue("data[0].id");
    const std::string stored_doc = "select concat_ws('/', HJJE + 0, (select count(*) from wxmx where DJID='" +
                                   id + "'), (select count(*) from djfygl where DJID='" + id +
                                   "')) from wxsj where ID='" + id + "'";
    const std::string as_saved = Value(stored_doc);
    const std::string balance = Value("select YE from khsj where ID='" + partner + "'");
    for (const std::string& again :
         {R"({"H":{"ID":")" + id + R"(","KID":")" + k.kind + R"(","SH":"3","BZ":"客户来电确认"}})",
          *k.list == '\0'
              ? R"({"H":{"ID":")" + id + R"("}})"
              : R"({"H":{"ID":")" + id + R"("},")" + std::string(k.list) + R"(":)" + with_line + "}"}) {
      EXPECT_EQ(Answer(*client, "billsave", again), "200 ") << again;
      EXPECT_EQ(Value(stored_doc), as_saved) << again;
      EXPECT_EQ(Value("select YE from khsj where ID='" + partner + "'"), balance) << again;
    }
    if (*k.list == '\0' || std::string(k.kind) == "1") continue;
    // Its lines sent empty, nothing settled: none stay, and the total they form is 0.
    EXPECT_EQ(Answer(*client, "billsave",
                     R"({"H":{"ID":")" + id + R"(","BCJS":"0"},")" + std::string(k.list) + R"(":[]})"),
              "200 ");
    EXPECT_EQ(Value("select HJJE + 0 from wxsj where ID='" + id + "'"), "0");
    EXPECT_EQ(Value("select YE + 0 from khsj where ID='" + partner + "'"),
              std::to_string(2 * std::stoi(k.balance)));
  }
}

// An audited order saved again with its head alone keeps its part, technician and postings; an item that
// names only its line changes nothing; a list sent empty empties it; a member named in another letter
// case is the column's.
TEST_F(PeerMembersProtocolTest, AListLeftOutStaysAsStoredAndAListSentEmptyIsEmptied) {
  StoreKindOptions("wxsj", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"5"}})");
  const std::string customer = Insert("insert into khsj (MC, YE) values ('来电客户', 0)");
  const std::string part = NewPart(10, 4);
  auto client = LoggedIn();
  const JsonObject saved = Parsed(
      Ask(*client,
          BillRequest("billsave",
                      R"({"H":{"ID":"0","BH":"[自动]","KID":"1","DWID":")" + customer +
                          R"(","ZHID":"-1","KFID":"1","YGID":"2","MDID":"1","SH":"3","JCF":"35",)"
                          R"("JCFJSLX":"假"},"pjlist":[{"PJID":")" +
                          part + R"(","SL":"1","DJ":"15","JE":"15","ZT":"用户结算"}],)" +
                          R"("pglist":[{"YGID":"2","WXYTC":"5"}],"fwlist":[{"FWID":"1","FWJE":"0"}]})")));
  ASSERT_EQ(saved.GetValue("code"), "200");
  const std::string id = saved.GetValue("data[0].id");
  const std::string state =
      "select concat_ws('/', HJJE + 0, khsj.YE, (select count(*) from wxmx where DJID='" + id +
      "'), (select count(*) from wxyg where DJID='" + id + "'), (select count(*) from wxfwxm where DJID='" +
      id + "'), (select Qty from pjkc where PJID='" + part +
      "' and KFID='1'), (select sum(JE) from djfygl where "
      "DJID='" +
      id + "' and ZHID='19')) from wxsj, khsj where wxsj.ID='" + id + "' and khsj.ID='" + customer + "'";
  ASSERT_EQ(Value(state), "50/50/1/1/1/9/50");
  const std::string line = Value("select ID from wxmx where DJID='" + id + "'");
  const struct {
    std::string what, document, answer, state;
  } cases[] = {
      {"the head alone", R"({"H":{"ID":")" + id + R"(","KID":"1","SH":"3","BZ":"客户来电确认"}})", "200 ",
       "50/50/1/1/1/9/50"},
      {"an item naming only its line",
       R"({"H":{"ID":")" + id + R"(","BZ":"x"},"pjlist":[{"ID":")" + line + R"("}]})", "200 ",
       "50/50/1/1/1/9/50"},
      {"a share in lower case", R"({"H":{"ID":")" + id + R"(","yhhj":"999"}})",
       "300 此单据的【YHHJ】按存储的明细应为 50.00，发来的是 999.00，不能保存！", "50/50/1/1/1/9/50"},
      {"a list item member that is no column",
       R"({"H":{"ID":")" + id + R"("},"pglist":[{"YGID":"2","XYZ":"1"}]})",
       "300 【pglist.XYZ】不是可以发送的字段，不能保存！", "50/50/1/1/1/9/50"},
      {"a line's cost other than its pieces left at",
       R"({"H":{"ID":")" + id + R"("},"pjlist":[{"ID":")" + line + R"(","CBDJ":"99"}]})",
       "300 第 1 行的【CBDJ】按配件出库的成本应为 4.00，发来的是 99，不能保存！", "50/50/1/1/1/9/50"},
      {"a line's host's member at another value",
       R"({"H":{"ID":")" + id + R"("},"pjlist":[{"ID":")" + line + R"(","KCSL":"5"}]})",
       "300 此单据的【pjlist 第 1 行 的 KCSL】由主机维护，应为 -1，发来的是 5，不能保存！",
       "50/50/1/1/1/9/50"},
      {"the technicians sent empty", R"({"H":{"ID":")" + id + R"("},"pglist":""})", "200 ",
       "50/50/1/0/1/9/50"},
      {"the parts sent empty", R"({"H":{"ID":")" + id + R"("},"pjlist":[]})", "200 ", "35/35/0/0/1/10/35"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Answer(*client, "billsave", c.document), c.answer) << c.what;
    EXPECT_EQ(Value(state), c.state) << c.what;
  }
}

// A receipt's amount is its total (HJJE = BCJS), and a receipt saved again without its partner keeps it
// on its money lines: the order it settled stays settled.
TEST_F(PeerMembersProtocolTest, AReceiptsTotalIsItsAmountAndItsPartnerStaysWhenLeftOut) {
  StoreKindOptions("ysk", R"({"ip":"1","S1":{"d":"o,i"}})");
  const std::string customer = Insert("insert into khsj (MC, YE) values ('收款客户', 41)");
  const std::string order = OwingDocument(customer, "41", "WX-receipt");
  auto client = LoggedIn();
  const auto receipt = [&](const std::string& id, const std::string& head) {
    return R"({"H":{"ID":")" + id + R"(",)" + head + R"(},"sfklist":[{"SFKDID":")" + order +
           R"(","SFKDKID":"1","JE":"41","TYPE":"进","JSLB":"1","ZHID":"7"}]})";
  };
  const std::string head = R"("BH":"[自动]","KID":"4","DWID":")" + customer +
                           R"(","ZHID":"7","YGID":"2","MDID":"1","SH":"3","BCJS":"41")";
  EXPECT_EQ(Answer(*client, "billsave", receipt("0", head + R"(,"HJJE":"0")")),
            "300 此单据的【HJJE】按存储的明细应为 41.00，发来的是 0.00，不能保存！");
  EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'"), "41");
  const JsonObject saved = Parsed(Ask(*client, BillRequest("billsave", receipt("0", head))));
  ASSERT_EQ(saved.GetValue("code"), "200");
  const std::string id = saved.GetValue("data[0].id");
  EXPECT_EQ(Value("select HJJE + 0 from wxsj where ID='" + id + "'"), "41");
  EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'"), "0");
  // Saved again without its partner, with its lines: they stay the partner's, and the order stays settled.
  EXPECT_EQ(Answer(*client, "billsave", receipt(id, R"("BZ":"改备注")")), "200 ");
  EXPECT_EQ(Values("select DWID from sfkmx where DJID='" + id + "' order by ID"), customer);
  EXPECT_EQ(Answer(*client, "billsave", receipt("0", head)),
            "300 单据【WX-receipt】的未结算金额为 0.00，本次结算金额 41.00 超过了未结算金额，不能保存！");
  EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'"), "0");
}

// An audited voucher saved again with a head that changes its money but no category lines keeps them:
// its postings go and come again, its category line stays, and its total stays the one they form.
TEST_F(PeerMembersProtocolTest, AnAuditedVoucherSavedAgainWithoutItsLinesKeepsThemThroughItsPostings) {
  StoreKindOptions("sr", R"({"ip":"1","S1":{"d":"o,i"}})");
  const std::string partner = Insert("insert into khsj (MC, YE) values ('收入伙伴', 0)");
  auto client = LoggedIn();
  const JsonObject saved = Parsed(
      Ask(*client, BillRequest("billsave", R"({"H":{"ID":"0","BH":"[自动]","KID":"7","DWID":")" + partner +
                                               R"(","ZHID":"7","YGID":"2","MDID":"1","SH":"3","BCJS":"0"},)"
                                               R"("szlist":[{"ZHID":"219","JE":"10","BZ":"利息"}]})")));
  ASSERT_EQ(saved.GetValue("code"), "200");
  const std::string id = saved.GetValue("data[0].id");
  const auto stored = [&] {
    return Value("select HJJE + 0 from wxsj where ID='" + id + "'") + " " +
           Values("select concat_ws('/', ZHID, JE + 0, BZ) from djfygl where DJID='" + id +
                  "' order by ZHID") +
           " " + Value("select YE + 0 from khsj where ID='" + partner + "'");
  };
  ASSERT_EQ(stored(), "10 19/10/ 219/10/利息 10");
  EXPECT_EQ(Answer(*client, "billsave", R"({"H":{"ID":")" + id + R"(","BCJS":"4"}})"), "200 ");
  EXPECT_EQ(stored(), "10 19/6/ 219/10/利息 7/4/ 6");
}

// billgzsave and billtssave read the same declaration: a host's member of a stored record sent otherwise
// is refused naming it, and a list item's member that is no member.
TEST_F(PeerMembersProtocolTest, TheWageAndComplaintVerbsReadTheSameDeclaration) {
  auto client = LoggedIn();
  const std::string sheet =
      Saved(
          *client, "billgzsave",
          R"({"H":{"ID":"0","BH":"GZ-decl","KID":"39","JSFS":"SHRQ","ZDY1":"2031-03-01","ZDY2":"2031-03-31",)"
          R"("HJJE":"10","ZHID":"7","DWID":"0","YGID":"2","KFID":"1","MDID":"1"},"gzlist":""})")
          .GetValue("id");
  const std::string complaint =
      Saved(*client, "billtssave", R"({"H":{"ID":"0","BH":"TS-decl","KID":"35"},"tslist":[]})")
          .GetValue("id");
  const struct {
    std::string verb, document, answer;
  } cases[] = {
      {"billgzsave", R"({"H":{"ID":")" + sheet + R"(","KID":"39","JSID":"77"},"gzlist":""})",
       "300 此单据的【JSID】由主机维护，应为 空，发来的是 77，不能保存！"},
      {"billgzsave", R"({"H":{"ID":")" + sheet + R"(","KID":"39","dycs":"5"},"gzlist":""})",
       "300 此单据的【DYCS】由主机维护，应为 0，发来的是 5，不能保存！"},
      {"billtssave", R"({"H":{"ID":")" + complaint + R"(","KID":"35","NO":"99"},"tslist":[]})",
       "300 此单据的【NO】由主机维护，应为 " + Value("select NO from ts where ID='" + complaint + "'") +
           "，发来的是 99，不能保存！"},
      {"billtssave",
       R"({"H":{"ID":")" + complaint + R"(","KID":"35"},"tslist":[{"YGID":"2","TYPE":"2","XYZ":"1"}]})",
       "300 【tslist.XYZ】不是可以发送的字段，不能保存！"},
  };
  for (const auto& c : cases) EXPECT_EQ(Answer(*client, c.verb, c.document), c.answer) << c.document;
  EXPECT_EQ(Value("select concat_ws('/', JSID, DYCS) from wxsj where ID='" + sheet + "'"), "/0");
}

// A work order, a sale and a receipt read whole (head, lines, lists) and sent back are stored as they
// were: 200, and nothing they store or post changed (the rows a save makes anew keep their content).
TEST_F(PeerMembersProtocolTest, ADocumentReadWholeAndSentBackChangesNothing) {
  StoreKindOptions("wxsj", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"5"}})");
  StoreKindOptions("xs", R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"1"}})");
  StoreKindOptions("ysk", R"({"ip":"1","S1":{"d":"o,i"}})");
  const std::string customer = Insert("insert into khsj (MC, YE) values ('回读客户', 0)");
  const std::string part = NewPart(10, 4);
  auto client = LoggedIn();
  const auto save = [&](const std::string& document) {
    const std::string reply = Ask(*client, BillRequest("billsave", document));
    const JsonObject saved = Parsed(reply);
    EXPECT_EQ(saved.GetValue("code"), "200") << document << "\n" << reply;
    return saved.GetValue("data[0].id");
  };
  const std::string head = R"("BH":"[自动]","DWID":")" + customer +
                           R"(","ZHID":"7","KFID":"1","YGID":"2","MDID":"1","SH":"3","SHYG":"王五")";
  const std::string order =
      save(R"({"H":{"ID":"0",)" + head +
           R"(,"KID":"1","JCF":"35","JCFJSLX":"假","YHJS":"20"},"pjlist":[{"PJID":")" + part +
           R"(","SL":"1","DJ":"15","JE":"15","ZT":"用户结算"}],"pglist":[{"YGID":"2","WXYTC":"5"}],)" +
           R"("fwlist":[{"FWID":"1","FWJE":"0","JSLX":"用户结算"}]})");
  const std::string sale =
      save(R"({"H":{"ID":"0",)" + head + R"(,"KID":"3","BCJS":"4"},"pjlist":[{"PJID":")" + part +
           R"(","SL":"2","DJ":"6","JE":"12"}]})");
  const std::string receipt =
      save(R"({"H":{"ID":"0",)" + head + R"(,"KID":"4","BCJS":"30"},"sfklist":[{"SFKDID":")" + order +
           R"(","SFKDKID":"1","JE":"30","TYPE":"进","JSLB":"1","ZHID":"7"}]})");
  const auto stored = [&](const std::string& id) {
    const std::string where = " where DJID='" + id + "' order by ID";
    return Dump(db_, "select * from wxsj where ID='" + id + "'") + Dump(db_, "select * from wxmx" + where) +
           Dump(db_, "select DJID,ZHID,DWID,YGID,KFID,JE,KID,MDID,BZ,FYLX from djfygl" + where) +
           Dump(db_, "select DWID,SFKDID,SFKDKID,JE,XJE,ZHID,TYPE,JSLB,KID,MDID from sfkmx" + where) +
           Dump(db_, "select YGID,WXYTC,WXYQTTC,S1 from wxyg" + where) +
           Dump(db_, "select FWID,FWJE,JSLX,BZ from wxfwxm" + where) + Dump(db_, "select YE from khsj") +
           Dump(db_, "select PJID,KFID,Qty,Price from pjkc order by ID");
  };
  for (const auto& [what, id, lists] :
       std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>{
           {"the work order", order, {"pjlist:wxmx", "pglist:wxyg", "fwlist:wxfwxm"}},
           {"the sale", sale, {"pjlist:wxmx"}},
           {"the receipt", receipt, {"sfklist:sfkmx"}}}) {
    std::string document = R"({"H":)" + RowJson(db_, "select * from wxsj where ID='" + id + "'");
    for (const std::string& list : lists) {
      const std::size_t colon = list.find(':');
      document +=
          ",\"" + list.substr(0, colon) + "\":" +
          RowsJson(db_, "select * from " + list.substr(colon + 1) + " where DJID='" + id + "' order by ID");
    }
    document += "}";
    const std::string before = stored(id);
    EXPECT_EQ(Answer(*client, "billsave", document), "200 ") << what << ": " << document;
    EXPECT_EQ(stored(id), before) << what;
  }
}

// billsendgoods with each column of the head at another value than stored: the freight members are
// stored (the first ships what waits, once), every other is refused naming it and nothing moves; the
// whole head sent as stored passes.
TEST_F(PeerMembersProtocolTest, SendingGoodsWritesOnlyTheFreightMembers) {
  StoreKindOptions("wxsj", R"({"iq":"0","zs":"0","ip":"1","S1":{"d":"o,i","a":"5"}})");
  const std::string customer = Insert("insert into khsj (MC, YE) values ('发货客户', 0)");
  const std::string unit = Insert("insert into khsj (MC, YE) values ('发货厂家', 0)");
  const std::string part = NewPart(10, 4);
  auto client = LoggedIn();
  const JsonObject saved = Parsed(
      Ask(*client,
          BillRequest("billsave", R"({"H":{"ID":"0","BH":"[自动]","KID":"1","DWID":")" + customer +
                                      R"(","JSDWID":")" + unit +
                                      R"(","ZHID":"-1","KFID":"1","YGID":"2","MDID":"1","SH":"3","JCF":"9",)"
                                      R"("JCFJSLX":"真"},"pjlist":[{"PJID":")" +
                                      part + R"(","SL":"1","DJ":"15","JE":"15","ZT":"用户结算"}]})")));
  ASSERT_EQ(saved.GetValue("code"), "200");
  const std::string id = saved.GetValue("data[0].id");
  const auto everything = [&] {
    return Dump(db_, "select * from wxsj where ID='" + id + "'") +
           Dump(db_, "select * from wxmx where DJID='" + id + "' order by ID") +
           Dump(db_, "select * from djfygl where DJID='" + id + "' order by ID") +
           Dump(db_, "select YE from khsj") + Dump(db_, "select Qty from pjkc order by ID");
  };
  // The freight members, and the order's progress state a peer sets as it ships.
  const std::vector<std::string> freight = {"HFXS", "HFSM", "FJPH", "BFHR", "HFJG", "FJRQ", "HFNR", "HHZT"};
  const std::vector<std::string> kShipmentFacts = {"HFJG", "BFHR", "HFXS", "HFNR", "HFSM"};
  const auto columns = SelectRows(db_, "show columns from wxsj");
  ASSERT_GT(columns.size(), 1u);
  for (const auto& column : columns) {
    const std::string name = column[0].value_or("");
    const std::string type = column[1].value_or("");
    if (name == "ID") continue;
    const std::string stored = Value("select ifnull(" + name + ", '') from wxsj where ID='" + id + "'");
    std::string other = "改";
    if (type.find("int") != std::string::npos || type.find("double") != std::string::npos ||
        type.find("decimal") != std::string::npos || WholeTypedNumber(stored) ||
        std::string("YHJS,YHJE,YHHJ,CJHJ,XXFJE").find(name) != std::string::npos)
      other = FormatNumber(FiniteLeadingNumber(stored) + 7);
    else if (type.find("date") != std::string::npos)
      other = "2030-01-02 03:04:05";
    else if (name == "DWID" || name == "JSDWID" || name.ends_with("ID"))
      other = std::to_string(LeadingInteger(stored) + 7);
    // An order ships once: its state moves on to another shipped state, never back to waiting.
    if (name == "HFJG") other = "3";
    const std::string document = R"({"H":{"ID":")" + id + R"(",")" + name + R"(":")" + other + R"("}})";
    const std::string before = everything();
    const std::string answer = Answer(*client, "billsendgoods", document);
    if (std::find(freight.begin(), freight.end(), name) != freight.end()) {
      EXPECT_EQ(answer, "200 ") << name;
      // A work order's state, carrier, way, vehicle and remark are its shipment row's; its head's columns of
      // those names are its visit's.
      const bool fact = std::find(kShipmentFacts.begin(), kShipmentFacts.end(), name) != kShipmentFacts.end();
      const std::string where = fact ? " from wxhy where DJID='" + id + "'" : " from wxsj where ID='" + id + "'";
      EXPECT_EQ(Value("select " + name + where).substr(0, other.size()), other) << name;
      continue;
    }
    EXPECT_EQ(answer, "300 发货只移动库存，不能更改单据的【" + name + "】！") << name;
    EXPECT_EQ(everything(), before) << name;
  }
  // The waiting line shipped once, with the first shipment the host stored.
  EXPECT_EQ(Stock(part, "1"), "9");
  // The whole head sent as stored (the shipment's facts from its row) passes and changes nothing.
  const std::string before = everything();
  std::string read = "select ";
  for (const auto& column : columns) {
    const std::string name = column[0].value_or("");
    const bool fact = std::find(kShipmentFacts.begin(), kShipmentFacts.end(), name) != kShipmentFacts.end();
    read += (fact ? "r." : "h.") + name + ",";
  }
  read.pop_back();
  read += " from wxsj h join wxhy r on r.DJID = h.ID where h.ID='" + id + "'";
  EXPECT_EQ(Answer(*client, "billsendgoods", R"({"H":)" + RowJson(db_, read) + "}"), "200 ");
  EXPECT_EQ(everything(), before);
}

}  // namespace
}  // namespace vz
