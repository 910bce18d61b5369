// billtssave, billgzsave and billsendgoods over the wire: what each writes, and refusals that leave
// the database as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using namespace testing_support;

// Adds three helpers to the shared bill fixture. A typical test calls NumberKinds, reads the
// expected number with NextNumber, saves through Saved, and then compares rows read straight from
// the database with Value or Values.
class BillSaversProtocolTest : public BillProtocolTest {
 protected:
  // The result object of a save that must succeed.
  JsonObject Saved(WebSocketClient& client, std::string_view verb, const std::string& document) {
    // The whole exchange goes over the socket: the verb and document are wrapped by BillRequest,
    // and the raw reply is kept so that a failed check can print it.
    const std::string reply = Ask(client, BillRequest(verb, document));
    const JsonObject json = Parsed(reply);
    // This is a non-fatal check, since GoogleTest's ASSERT macros cannot be used in a function
    // that returns a value. After a refused save the caller goes on with whatever the reply's data
    // holds, so a test that depends on the id should check it itself.
    EXPECT_EQ(json.GetValue("code"), "200") << reply;
    // data in a reply is an array, and a save answers with one object in it; its first element is
    // what callers read id and BH from.
    return json.GetElementObject(0, "data");
  }
  // Complaints and work orders numbered by a plain four-digit pattern of their kinds.
  void NumberKinds() {
    // The rows for kinds 1 and 35 may exist already, so each insert falls back to updating the
    // prefix, pattern and CD. Both outcomes leave the same numbering, whatever the tables held
    // before.
    for (const auto& [kind, prefix] : {std::pair{"1", "WX"}, {"35", "TS"}}) {
      Insert(std::string("insert into klb (ID, MC, DM, BMFS, CD) values (") + kind + ", '单', '" + prefix +
             "', '[0000]', '0') on duplicate key update DM='" + prefix + "', BMFS='[0000]', CD='0'");
    }
  }
  // Predicts the number the next save will give. It must be called before that save, because the
  // save itself raises max(NO). With no row of the kind the ifnull makes the first number 1, such
  // as TS0001.
  std::string NextNumber(const std::string& table, const std::string& kind, const std::string& prefix) {
    const long long next =
        std::stoll(Value("select ifnull(max(NO), 0) + 1 from " + table + " where KID='" + kind + "'"));
    // A next number of 42 has two digits, gets two zeros and becomes TS0042.
    const std::string digits = std::to_string(next);
    // The size test comes before the subtraction because size() is unsigned: for 12345, 4 - 5
    // would wrap round to a huge count of zeros. Numbers of four or more digits are left unpadded.
    return prefix + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
  }
};

TEST_F(BillSaversProtocolTest, AComplaintWithAnOrderCopyLinksTheCopyAndWritesRewardsAndPenalties) {
  NumberKinds();
  // The source order carries a finished state, an old remark, a DQCS of 3 and its own ZDYG, so
  // that the copy can show which values it takes over and which it starts afresh.
  const std::string order = Insert(
      "insert into wxsj (KID, BH, KHXM, GDDH, DQPP, BX, HHZT, BZ, DQCS, ZDYG) values ('1', 'WX-src', '李四', "
      "'138', "
      "'海尔', '保内', '已完成', '旧备注', '3', '张三')");
  // Both numbers are read before the save, since the one request consumes a TS number for the
  // complaint and a WX number for the copy.
  const std::string complaint_number = NextNumber("ts", "35", "TS");
  const std::string copy_number = NextNumber("wxsj", "1", "WX");
  auto client = LoggedIn();

  // The document mixes forms a peer may send: the flag has blanks around it, the text holds an
  // apostrophe that must survive quoting in SQL, and one amount is a string while the other is a
  // JSON number.
  const JsonObject saved =
      Saved(*client, "billtssave",
            R"({"H":{"ID":"0","BH":"[自动]","KID":"35","WXID":")" + order +
                R"(","ZDYG":"王五","CSYY":"it's late"},"copywxd":" 真 ",)" +
                R"("tslist":[{"YGID":"2","TYPE":"2","JE":"-50"},{"YGID":"3","TYPE":"3","JE":1.005}]})");
  const std::string id = saved.GetValue("id");
  EXPECT_EQ(saved.GetValue("BH"), complaint_number);
  // The names are compared as an ordered list, so a further member in the reply, or the two in
  // another order, fails here.
  EXPECT_EQ(saved.GetMemberNames(), (std::vector<std::string>{"id", "BH"}));
  // XID on the complaint is the link to the copied order, and it is the only way this test finds
  // the copy.
  const std::string copy = Value("select XID from ts where ID='" + id + "'");
  EXPECT_EQ(Value("select concat_ws('/', BH, KID, WXID, CSYY) from ts where ID='" + id + "'"),
            complaint_number + "/35/" + order + "/it's late");
  // Customer, phone, brand and BX come from the source, while the state is reset to 待修, the remark
  // and DQCS are blank, and ZDYG is the complaint's 王五. concat yields NULL if a part is NULL and
  // concat_ws then skips it, so the "[]" also shows that both blank columns hold empty strings.
  EXPECT_EQ(
      Value("select concat_ws('/', KID, BH, KHXM, GDDH, DQPP, BX, HHZT, concat('[', BZ, DQCS, ']'), ZDYG) "
            "from wxsj where ID='" +
            copy + "'"),
      "1/" + copy_number + "/李四/138/海尔/保内/待修/[]/王五");
  // 1.005 has no exact binary form and lies just below its decimal value as a double, so
  // multiplying it by 100 and rounding would give 1.00. The expected -1.01 needs rounding that
  // respects the decimal digits. Each row also carries the order's ID in WXID.
  EXPECT_EQ(
      Values("select concat_ws('/', YGID, TYPE, JE, WXID) from ygjlcf where DJID='" + id + "' order by ID"),
      "2/2/-50/" + order + " 3/3/-1.01/" + order)
      << "a penalty is stored negative and to the cent (half away from zero, as the desk rounds), whatever "
         "sign the peer sent";
  // A follow-up reward of the order and a clock-in deduction of the clock record that share the
  // complaint's ID in DJID.
  Insert("insert into ygjlcf (DJID, YGID, TYPE, JE) values ('" + id + "', '4', '4', '10'), ('" + id +
         "', '5', '5', '-3')");

  // Saved again: its values replaced, its penalties gone, the other records' rows kept, no further copy.
  const std::string orders = Value("select count(*) from wxsj");
  // This time the flag says 假 and the penalty list is a string holding one blank, which counts as
  // no penalties and not as broken JSON.
  const JsonObject again =
      Saved(*client, "billtssave",
            R"({"H":{"ID":")" + id + R"(","BH":")" + complaint_number + R"(","KID":"35","WXID":")" + order +
                R"(","CSYY":"改"},"copywxd":"假","tslist":" "})");
  EXPECT_EQ(again.GetValue("id"), id);
  // XID was not sent in the second document, and it still names the copy made by the first save.
  EXPECT_EQ(Value("select concat_ws('/', CSYY, XID) from ts where ID='" + id + "'"), "改/" + copy);
  EXPECT_EQ(Values("select concat_ws('/', YGID, TYPE, JE) from ygjlcf where DJID='" + id + "' order by ID"),
            "4/4/10 5/5/-3");
  // The count was taken after the first copy, so a second copy would raise it by one.
  EXPECT_EQ(Value("select count(*) from wxsj"), orders);
}

// MariaDB's clock years away from the host machine's: a complaint's number, its copied order and its
// penalties, saved new and again after midnight, and a wage sheet's payment bear MariaDB's time.
TEST_F(BillSaversProtocolTest, TheSaversStampTheirRowsWithMariadbsTime) {
  NumberKinds();
  const std::string order = Insert("insert into wxsj (KID, BH) values ('1', 'WX-clock')");
  auto client = LoggedIn();
  // Five minutes before midnight, so that the next pinned time falls on another date and a stamp
  // kept from the first save cannot pass for a new one.
  PinClock("2031-06-15 23:55:07");
  const JsonObject complaint =
      Saved(*client, "billtssave",
            R"({"H":{"ID":"0","BH":"[自动]","KID":"35","WXID":")" + order +
                R"("},"copywxd":"真","tslist":[{"YGID":"2","TYPE":"2","JE":"-50"}]})");
  const std::string id = complaint.GetValue("id");
  const std::string copy = Value("select XID from ts where ID='" + id + "'");
  // Each entry gives a table, its time column and the condition that picks the row. The complaint,
  // both time columns of the copy and the penalty are all written by one request.
  const std::vector<StampSource> new_complaint = {{"ts", "ZDRQ", "ID='" + id + "'"},
                                                  {"wxsj", "ZDRQ", "ID='" + copy + "'"},
                                                  {"wxsj", "RQ", "ID='" + copy + "'"},
                                                  {"ygjlcf", "RQ", "DJID='" + id + "'"}};
  // Stamps are compared to the minute: the clock was pinned at 23:55:07 and 23:55 is expected, so
  // the seconds do not matter.
  EXPECT_EQ(Stamps(new_complaint), StampedAlike(new_complaint, "2031-06-15 23:55"));

  PinClock("2031-06-16 00:00:30");
  Saved(*client, "billtssave",
        R"({"H":{"ID":")" + id + R"(","BH":")" + complaint.GetValue("BH") + R"(","KID":"35","WXID":")" +
            order + R"("},"tslist":[{"YGID":"3","TYPE":"3","JE":"-20"}]})");
  // The re-save replaced the penalty of the day before, so the one now stored bears the new date.
  // With the old row still there, its 2031-06-15 would show up.
  EXPECT_EQ(Stamps({{"ygjlcf", "RQ", "DJID='" + id + "'"}}), "ygjlcf.RQ=2031-06-16 00:00");

  PinClock("2031-06-17 09:30:00");
  const std::string sheet =
      Saved(
          *client, "billgzsave",
          R"({"H":{"ID":"0","BH":"GZ-clock","KID":"39","JSFS":"SHRQ","ZDY1":"2031-03-01","ZDY2":"2031-03-31",)"
          R"("HJJE":"100","ZHID":"7","DWID":"0","YGID":"2","KFID":"1","MDID":"1","BZ":"时钟"},"gzlist":""})")
          .GetValue("id");
  // A sheet without wage lines still writes its payment, so an empty gzlist is enough to get rows
  // in both payment tables.
  const std::vector<StampSource> payment = {{"djfygl", "RQ", "DJID='" + sheet + "'"},
                                            {"sfkmx", "RQ", "DJID='" + sheet + "'"}};
  EXPECT_EQ(Stamps(payment), StampedAlike(payment, "2031-06-17 09:30"));
}

TEST_F(BillSaversProtocolTest, AComplaintSentAgainWithItsKeyIsStoredOnceWithItsPenalties) {
  NumberKinds();
  const std::string order = Insert("insert into wxsj (KID, BH) values ('1', 'WX-key')");
  // savekey stands beside H, not in it. The head says ID 0 and asks for an automatic number, so
  // without the key nothing in the document would tell a repeat from a second complaint.
  const std::string document = R"({"savekey":"peer-ts-1","H":{"ID":"0","BH":"[自动]","KID":"35","WXID":")" +
                               order + R"("},"tslist":[{"YGID":"2","TYPE":"2","JE":"-50"}]})";
  auto client = LoggedIn();
  const std::string first = Ask(*client, BillRequest("billtssave", document));
  // Stops the test if the first save fails, because two identical refusals would satisfy the
  // comparison of replies that follows.
  ASSERT_EQ(Parsed(first).GetValue("code"), "200") << first;
  // The whole reply text must match, so the repeat answers with the id and number of the complaint
  // already stored.
  EXPECT_EQ(Ask(*client, BillRequest("billtssave", document)), first);
  // Counting by WXID keeps this independent of other rows: the order was created by this test, so
  // complaints and penalties naming it come from these two requests.
  EXPECT_EQ(Value("select count(*) from ts where WXID='" + order + "'"), "1");
  EXPECT_EQ(Value("select count(*) from ygjlcf where WXID='" + order + "'"), "1");
}

TEST_F(BillSaversProtocolTest, ComplaintRefusalsLeaveNoTrace) {
  NumberKinds();
  Insert("insert into ts (KID, BH) values ('35', 'TS-dup')");
  const std::string order = Insert("insert into wxsj (KID, BH) values ('1', 'WX-c')");
  // A complaint saved first on the same connection: its insert id must not pass for a copy's later.
  auto client = LoggedIn();
  Saved(*client, "billtssave", R"({"H":{"ID":"0","BH":"[自动]","KID":"35"}})");
  // The counts are taken after the setup save, so that complaint is part of the baseline and only
  // rows left by the refused documents can change them.
  const std::string complaints = Value("select count(*) from ts");
  const std::string orders = Value("select count(*) from wxsj");
  const std::string rewards = Value("select count(*) from ygjlcf");
  // The head's members without the braces around them, so that a case can append one more member
  // before it closes the object.
  const std::string head = R"("ID":"0","BH":"[自动]","KID":"35","WXID":")" + order + R"(")";
  // answer is the reply's code, a blank and its message. Several cases ask for a copy of an
  // existing order and fail for another reason, so they also show that no copied order outlives a
  // refused save.
  struct Case {
    std::string what, document, answer;
  } cases[] = {
      {"not JSON", "{", "300 参数解析失败"},
      {"no header", R"({"tslist":[]})", "300 解析JS H 失败"},
      {"a number taken by another complaint", R"({"H":{"ID":"0","BH":"TS-dup","KID":"35"}})",
       "300 编号重复了"},
      {"a copy of an order that does not exist",
       R"({"H":{"ID":"0","BH":"[自动]","KID":"35","WXID":"99999999"},)"
       R"("copywxd":"真"})",
       "300 获取最新复制新增ID错误"},
      {"a member that is no column", "{\"H\":{" + head + R"(,"XYZ":"1"},"copywxd":"真"})",
       "300 ts 表中没有字段：XYZ"},
      {"rewards that are no JSON value", "{\"H\":{" + head + R"(},"copywxd":"真","tslist":null})",
       "300 解析奖惩 JS 数据失败"},
      {"a reward line that is no object", "{\"H\":{" + head + R"(},"tslist":[{"YGID":"2"},null]})",
       "300 派工行解析失败"},
      {"a penalty total that is no number", "{\"H\":{" + head + R"(,"CHHJ":"50元"},"copywxd":"真"})",
       "300 【ts.CHHJ】要为数字，不能保存！"},
      // Only the complaint's own penalties: its re-save takes back no other kind, so they would pile up.
      {"a follow-up reward among the penalties",
       "{\"H\":{" + head + R"(},"copywxd":"真","tslist":[{"YGID":"2","TYPE":"2","JE":"5"},)" +
           R"({"YGID":"2","TYPE":"4","JE":"10"}]})",
       "300 奖惩明细的类型【4】不是投诉或返修的罚款，不能保存！"},
      {"a clock-in deduction", "{\"H\":{" + head + R"(},"tslist":[{"YGID":"2","TYPE":"5","JE":"-3"}]})",
       "300 奖惩明细的类型【5】不是投诉或返修的罚款，不能保存！"},
      {"a penalty of no type", "{\"H\":{" + head + R"(},"tslist":[{"YGID":"2","JE":"-3"}]})",
       "300 奖惩明细的类型【】不是投诉或返修的罚款，不能保存！"},
  };
  // The cases share one connection, so each refusal must also leave it fit for the next request;
  // what names the case that failed.
  for (const Case& c : cases) EXPECT_EQ(Answer(*client, "billtssave", c.document), c.answer) << c.what;
  EXPECT_EQ(Value("select count(*) from ts"), complaints);
  EXPECT_EQ(Value("select count(*) from wxsj"), orders);
  EXPECT_EQ(Value("select count(*) from ygjlcf"), rewards);
}

TEST_F(BillSaversProtocolTest, AWageSheetWritesItsLinesAndPaymentAndMarksTheCountedOrders) {
  struct Order {
    // With a period of March and SHRQ as the basis, the first two orders count. The third was
    // audited in April, and the fourth falls in the period but is of kind 3.
    std::string kind, audited;
  } const orders[] = {{"1", "2031-03-10"}, {"1", "2031-03-20"}, {"1", "2031-04-02"}, {"3", "2031-03-15"}};
  std::vector<std::string> ids;
  for (const Order& o : orders)
    ids.push_back(Insert("insert into wxsj (KID, SHRQ) values ('" + o.kind + "', '" + o.audited + "')"));
  // Gives one bracket per order in the order of insertion, so "[]" at a place shows that this
  // order carries no mark.
  auto marks = [&] {
    std::string text;
    for (const std::string& id : ids)
      text += "[" + Value("select JSID from wxsj where ID='" + id + "'") + "]";
    return text;
  };
  // Each line claims a total of 3100 whatever other is, so a sheet's expected total is 3100 times
  // its lines. The employee number goes into BH and BZJE, and the varying QTTC shows which version
  // of a line is stored.
  auto line = [](const std::string& employee, const std::string& other) {
    return R"({"YGID":")" + employee + R"(","BH":"E)" + employee +
           R"(","YF":"2031-03","XM":"员工","JBGZ":"3000",)" + R"("TC":"100","QTTC":")" + other +
           R"(","HJ":"3100","BZJE":"备注)" + employee + R"(","JSLX":"SHRQ","KQKK":"0"})";
  };
  // A sheet with lines sends no total (it is formed from them); one without pays 1500.5.
  auto sheet = [&](const std::string& id, const std::string& last_day, const std::string& lines,
                   const std::string& total = "") {
    // The raw string here is the JSON text of an empty string, two quote characters, and not an
    // empty std::string. An explicit total wins over both defaults, which is how a case can send a
    // total its lines do not support.
    const std::string sent = !total.empty() ? total : lines == R"("")" ? "1500.5" : "";
    // When nothing is to be sent, the HJJE member is left out altogether instead of being sent
    // blank.
    return R"({"H":{"ID":")" + id +
           R"(","BH":"GZ-2031-03","KID":"39","JSFS":"SHRQ","ZDY1":"2031-03-01","ZDY2":")" + last_day +
           R"(",)" + (sent.empty() ? std::string() : R"("HJJE":")" + sent + R"(",)") +
           R"("ZHID":"7","DWID":"0","YGID":"2","KFID":"1","MDID":"1","BZ":"三月"},)" + R"("gzlist":)" +
           lines + "}";
  };
  auto client = LoggedIn();
  const JsonObject saved = Saved(
      *client, "billgzsave",
      sheet("0", "2031-03-31", "[" + line("2", "11") + "," + line("3", "12") + "," + line("4", "13") + "]"));
  const std::string id = saved.GetValue("id");
  EXPECT_EQ(saved.GetValue("BH"), "GZ-2031-03");
  const std::string where = " where DJID='" + id + "'";
  // Joins the account lines in djfygl and the money line in sfkmx into one text, so that one
  // comparison covers both halves of the payment and also catches surplus rows.
  auto payment = [&] {
    return Values("select concat_ws('/', ZHID, JE, KID, BZ, FYLX) from djfygl" + where + " order by ID") +
           " | " + Values("select concat_ws('/', ZHID, JE, SFKDID, SFKDKID, KID, TYPE) from sfkmx" + where);
  };
  // The sheet pays the sum of its lines' totals.
  EXPECT_EQ(Value("select concat_ws('/', KID, JSFS, HJJE) from wxsj where ID='" + id + "'"), "39/SHRQ/9300");
  // Two members are stored under other column names: BH of a wage line goes to GH, and BZJE goes
  // to BZ.
  EXPECT_EQ(Values("select concat_ws('/', YGID, GH, QTTC, BZ, JSLX) from gzmx" + where + " order by ID"),
            "2/E2/11/备注2/SHRQ 3/E3/12/备注3/SHRQ 4/E4/13/备注4/SHRQ");
  // The money line goes out of the account ("出").
  auto paid = [&](const std::string& total) {
    // A payment is two account lines that cancel out, minus the total on the sheet's account 7 and
    // plus the total on 257, with one money line of minus the total that points back to the sheet
    // by ID and kind. The trailing slash shows that FYLX is an empty string, since concat_ws would
    // skip a NULL.
    return "7/-" + total + "/39/三月/ 257/" + total + "/39/三月/ | 7/-" + total + "/" + id + "/39/39/出";
  };
  // Three lines of 3100 make 9300.
  EXPECT_EQ(payment(), paid("9300"));
  EXPECT_EQ(marks(), "[" + id + "][" + id + "][][]");

  // Saved again over a shorter period with two lines: lines, payment and marks are replaced.
  EXPECT_EQ(Saved(*client, "billgzsave",
                  sheet(id, "2031-03-15", "[" + line("2", "21") + "," + line("3", "22") + "]"))
                .GetValue("id"),
            id);
  EXPECT_EQ(Values("select QTTC from gzmx" + where + " order by ID"), "21 22");
  // Two lines of 3100 make 6200, and the rows for 9300 must be gone, not joined by a correction.
  EXPECT_EQ(payment(), paid("6200"));
  // With the period now ending on 15 March, the order audited on 20 March drops out and loses the
  // mark the first save gave it.
  EXPECT_EQ(marks(), "[" + id + "][][][]");
  // Without wage lines the payment (the total sent) and the marks are still written.
  Saved(*client, "billgzsave", sheet(id, "2031-03-31", R"("")"));
  EXPECT_EQ(Value("select count(*) from gzmx" + where), "0");
  EXPECT_EQ(payment(), paid("1500.5"));
  // The period runs to the end of March again, so the second order gets its mark back.
  EXPECT_EQ(marks(), "[" + id + "][" + id + "][][]");

  // A counting basis that is no column of the orders, broken lines, and a line whose remark its column
  // cannot hold (named with its line) store nothing.
  const std::string sheets = Value("select count(*) from wxsj where KID='39'");
  std::string long_remark = line("3", "12");
  std::string remark_251;
  // One more than the 250 characters the column holds. Each of these characters takes three bytes
  // in UTF-8, so the limit in the expected message counts characters and not bytes.
  for (int i = 0; i < 251; ++i) remark_251 += "备";
  // Both find and size work in bytes, so the old remark is replaced as a whole and no multi-byte
  // character is split.
  long_remark.replace(long_remark.find("备注3"), std::string("备注3").size(), remark_251);
  // JSFS names the column by which orders are picked, so it must match a real column and a piece
  // of SQL is refused as an unknown field. An unknown member is reported under the sent name
  // gzlist.XYZ, but an overlong value under the stored column gzmx.BZ. In the total case one line
  // of 3100 stands against 1500.50.
  struct Case {
    std::string what, document, answer;
  } cases[] = {
      {"a basis that is a condition", R"({"H":{"ID":"0","KID":"39","JSFS":"1=1 or SHRQ"}})",
       "300 wxsj 表中没有字段：1=1 or SHRQ"},
      {"wage lines that are no JSON value", R"({"H":{"ID":"0","KID":"39","JSFS":"SHRQ"},"gzlist":null})",
       "300 解析奖惩 JS 数据失败"},
      {"a wage line that is no object", R"({"H":{"ID":"0","KID":"39","JSFS":"SHRQ"},"gzlist":[null]})",
       "300 工资行解析失败"},
      {"a member that is no column", R"({"H":{"ID":"0","KID":"39","JSFS":"SHRQ","XYZ":"1"}})",
       "300 wxsj 表中没有字段：XYZ"},
      {"no basis", R"({"H":{"ID":"0","KID":"39","BH":"GZ-none"}})",
       "300 工资单没有【JSFS】（按工单的哪一个日期计算），不能保存！"},
      {"a total its lines do not add", sheet("0", "2031-03-31", "[" + line("2", "11") + "]", "1500.5"),
       "300 此单据的【HJJE】按存储的明细应为 3100.00，发来的是 1500.50，不能保存！"},
      {"a wage line member that is no member", sheet("0", "2031-03-31", R"([{"YGID":"2","XYZ":"1"}])"),
       "300 【gzlist.XYZ】不是可以发送的字段，不能保存！"},
      {"a remark too long on the second line",
       sheet("0", "2031-03-31", "[" + line("2", "11") + "," + long_remark + "]"),
       "300 【gzmx.BZ】第 2 行，最多 250 个字符，不能保存！"},
  };
  for (const Case& c : cases) EXPECT_EQ(Answer(*client, "billgzsave", c.document), c.answer) << c.what;
  EXPECT_EQ(Value("select count(*) from wxsj where KID='39'"), sheets);
  // The refused sheets cover the same March period, so orders marked or cleared by one of them
  // would show here.
  EXPECT_EQ(marks(), "[" + id + "][" + id + "][][]");
}

TEST_F(BillSaversProtocolTest, SendingGoodsMovesStockAndRewritesThePendingLines) {
  // The first part starts with no stock and the second with 5 pieces at a price of 7, so one test
  // covers both a first receipt and an issue from existing stock.
  const std::string unstocked = NewPart();
  const std::string stocked = NewPart(5, 7);
  const std::string document = Insert("insert into wxsj (KID, BH, HHZT) values ('1', 'WX-send', '待发')");
  // The sign of XSL gives the direction: 2 brings pieces into the warehouse and -1 takes one out.
  // SL is 0 on both pending lines, as nothing has moved for them yet.
  const std::string pending_in = Insert("insert into wxmx (DJID, PJID, KFID, SL, XSL, DJ) values ('" +
                                        document + "', '" + unstocked + "', '1', 0, '2', 9)");
  const std::string pending_out = Insert("insert into wxmx (DJID, PJID, KFID, SL, XSL, DJ) values ('" +
                                         document + "', '" + stocked + "', '1', 0, '-1', 8)");
  // A line with XSL 0 that already has its quantity and cost; the send must leave it exactly as it
  // is.
  const std::string sent_before = Insert("insert into wxmx (DJID, PJID, KFID, SL, XSL, DJ, CBDJ) values ('" +
                                         document + "', '" + stocked + "', '1', 4, '0', 8, '6')");
  auto line = [&](const std::string& id) {
    return Value("select concat_ws('/', SL, XSL, CBDJ) from wxmx where ID='" + id + "'");
  };
  auto client = LoggedIn();
  // pjlist and B are sent inside H here and are passed over, unlike the XYZ member of the refusals
  // test, which is refused as an unknown column. The reply is compared as plain text, so its exact
  // form is fixed too.
  EXPECT_EQ(Ask(*client, BillRequest("billsendgoods", R"({"H":{"ID":")" + document +
                                                          R"(","HHZT":"已发货","pjlist":[],"B":{}}})")),
            R"({"code":"200","message":"","data":[{"id":")" + document + R"("}]})");
  // The 2 received pieces enter an empty warehouse, so the stock price becomes the line's own
  // price of 9.
  EXPECT_EQ(Stock(unstocked, "1") + "@" + Stock(unstocked, "1", "Price"), "2@9");
  // 5 less 1 leaves 4. Taking a piece out does not change the stock price of 7, and that price is
  // what the outgoing line then records as its cost in CBDJ.
  EXPECT_EQ(Stock(stocked, "1") + "@" + Stock(stocked, "1", "Price"), "4@7");
  // Each pending line keeps what it shipped beside its quantity, as the desk's shipment leaves it; the
  // order's freight state, its shipment's own, says it shipped; the head's HFJG is its visit's.
  EXPECT_EQ(line(pending_in) + " " + line(pending_out) + " " + line(sent_before), "2/2/9 -1/-1/7 4/0/6");
  // concat would give NULL if HFJG were NULL, so the text ending in a slash shows that HFJG on the
  // head is an empty string.
  EXPECT_EQ(Value("select concat(HHZT, '/', HFJG) from wxsj where ID='" + document + "'"), "已发货/");
  EXPECT_EQ(Value("select HFJG from wxhy where DJID='" + document + "'"), "2");

  // Sent again, nothing is pending any more; a head with only its ID is enough.
  EXPECT_EQ(Saved(*client, "billsendgoods", R"({"H":{"ID":")" + document + R"("}})").GetValue("id"),
            document);
  // After the first send XSL still holds 2 and -1, so a nonzero XSL alone cannot mean that a line
  // is pending. If it did, the repeat would move the stock on to 4 and 3.
  EXPECT_EQ(Stock(unstocked, "1") + " " + Stock(stocked, "1"), "2 4");
}

TEST_F(BillSaversProtocolTest, SendGoodsRefusalsLeaveNoTrace) {
  const std::string part = NewPart(5, 7);
  const std::string document = Insert("insert into wxsj (KID, BH, HHZT) values ('1', 'WX-nosend', '待发')");
  // The first line could ship on its own, while the second has a blank warehouse. Together they
  // test that one bad line stops the whole shipment.
  Insert("insert into wxmx (DJID, PJID, KFID, XSL, DJ) values ('" + document + "', '" + part +
         "', '1', '-2', 8), ('" + document + "', '" + part + "', '', '-1', 8)");
  // An ID of 0 does not create a record here, as it does for the saving verbs: a shipment needs an
  // existing document.
  struct Case {
    std::string what, document, answer;
  } cases[] = {
      {"no document id", R"({"H":{"ID":"0"}})", "300 获取更新单据ID失败！"},
      {"a text id", R"({"H":{"ID":"x1"}})", "300 获取更新单据ID失败！"},
      {"a member that is no column", R"({"H":{"ID":")" + document + R"(","XYZ":"1"}})",
       "300 wxsj 表中没有字段：XYZ"},
      {"a line without warehouse", R"({"H":{"ID":")" + document + R"(","HHZT":"已发货"}})",
       "300 error:获取参数错误！以下参数可能错误：[kfid:_pjid:" + part + "]"},
  };
  auto client = LoggedIn();
  for (const Case& c : cases) EXPECT_EQ(Answer(*client, "billsendgoods", c.document), c.answer) << c.what;
  // The good line asks for 2 pieces, so a shipment stored only in part would leave 3.
  EXPECT_EQ(Stock(part, "1"), "5");
  // The last case also sent a new HHZT, which must not be stored when its lines cannot ship.
  EXPECT_EQ(Value("select HHZT from wxsj where ID='" + document + "'"), "待发");
  EXPECT_EQ(Values("select XSL from wxmx where DJID='" + document + "' order by ID"), "-2 -1");
}

TEST_F(BillSaversProtocolTest, ConcurrentSendsOfOneDocumentMoveTheStockOnce) {
  const std::string part = NewPart(10, 7);
  const std::string document = Insert("insert into wxsj (KID, BH) values ('1', 'WX-race')");
  Insert("insert into wxmx (DJID, PJID, KFID, SL, XSL, DJ) values ('" + document + "', '" + part +
         "', '1', 0, '-3', 8)");
  // The same request is sent at once by several senders, which compete for the one pending line.
  const std::vector<std::string> replies =
      AskAtOnce(BillRequest("billsendgoods", R"({"H":{"ID":")" + document + R"("}})"));
  // A sender that comes too late is not refused: it finds nothing pending and succeeds without
  // moving anything.
  for (const std::string& reply : replies) EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  // 10 less 3 leaves 7; a second movement would leave 4.
  EXPECT_EQ(Stock(part, "1"), "7");
  EXPECT_EQ(Value("select concat_ws('/', SL, XSL) from wxmx where DJID='" + document + "'"), "-3/-3");
}

// A shipment moves stock, never money: billsendgoods refuses, naming them, the members of the head that a
// save forms or a posting reads (its money, its audit state, its partner, its kind), and stores nothing;
// the other columns of the head stay the peer's to send.
TEST_F(BillSaversProtocolTest, SendingGoodsRefusesTheHeadsMoneyAuditPartnerAndKind) {
  const std::string part = NewPart(5, 7);
  const std::string document = Insert(
      "insert into wxsj (KID, BH, SH, DWID, HJJE, CLF, YHHJ, JCF, HHZT) values ('1', 'WX-money', '3', "
      "'4', 109, 9, '109', 100, '待发')");
  Insert("insert into djfygl (DJID, ZHID, DWID, JE) values ('" + document + "', '19', '4', '109.00')");
  Insert("insert into wxmx (DJID, PJID, KFID, SL, XSL, DJ, CBDJ) values ('" + document + "', '" + part +
         "', '1', 0, '-1', 9, '7')");
  // Takes the head's guarded columns, the payment lines and the stock in one text, so a single
  // comparison shows that a refusal touched none of the three.
  const auto stored = [&] {
    return Value(
               "select concat_ws('/', HJJE + 0, CLF + 0, YHHJ, JCF + 0, SH, DWID, KID, HHZT) from wxsj where "
               "ID='" +
               document + "'") +
           " " +
           Value("select group_concat(concat(ZHID, ':', JE) order by ID) from djfygl where DJID='" +
                 document + "'") +
           " " + Stock(part, "1");
  };
  const std::string before = stored();
  // The object is left open after a comma, so each use must add at least one member and the two
  // closing braces.
  const std::string head = R"({"H":{"ID":")" + document + R"(",)";
  // The message lists just the members whose value would change, in the order sent: HJJE 500
  // against 109, CLF 400 against 9 and YHHJ 500 against 109. In the second case HHZT travels along
  // and is not named, yet the SH beside it still stops the whole request.
  struct Case {
    std::string members, answer;
  } const cases[] = {
      // JCF is sent as stored: it passes.
      {R"("HJJE":"500","CLF":"400","YHHJ":"500","JCF":"100")",
       "300 发货只移动库存，不能更改单据的【HJJE,CLF,YHHJ】！"},
      {R"("HHZT":"已发货","SH":"1")", "300 发货只移动库存，不能更改单据的【SH】！"},
      {R"("DWID":"5")", "300 发货只移动库存，不能更改单据的【DWID】！"},
      {R"("KID":"3")", "300 发货只移动库存，不能更改单据的【KID】！"},
      {R"("YHJS":"20","HJFXX":"运费-5-用户结算 ")", "300 发货只移动库存，不能更改单据的【YHJS,HJFXX】！"},
  };
  auto client = LoggedIn();
  for (const Case& c : cases) {
    EXPECT_EQ(Answer(*client, "billsendgoods", head + c.members + "}}"), c.answer) << c.members;
    // Checked after each case and not once at the end, so that a change is reported with the
    // members that caused it.
    EXPECT_EQ(stored(), before) << "nothing stored, nothing moved";
  }
  // Columns outside the guarded ones are accepted. The line is still pending at this point because
  // the refused requests shipped nothing.
  EXPECT_EQ(Answer(*client, "billsendgoods", head + R"("HHZT":"已发货","FJPH":"SF-1"}})"), "200 ");
  EXPECT_EQ(Value("select concat_ws('/', HJJE + 0, CLF + 0, YHHJ, JCF + 0, HHZT, FJPH) from wxsj where ID='" +
                  document + "'"),
            "109/9/109/100/已发货/SF-1");
  EXPECT_EQ(Stock(part, "1"), "4") << "the pending piece shipped";
}

TEST_F(BillSaversProtocolTest, AWageSheetLeavesTheOrdersAnotherExistingSheetSettled) {
  // Orders of the sheet's period: one settled by another sheet that still exists, one whose mark names
  // a sheet deleted since, and one not settled yet.
  const std::string other_sheet = Insert("insert into wxsj (KID, BH) values ('39', 'GZ-2032-02')");
  const std::string gone_sheet = Insert("insert into wxsj (KID, BH) values ('39', 'GZ-gone')");
  // Inserting a sheet and deleting it gives an ID that was really assigned but that no row holds
  // any more.
  Insert("delete from wxsj where ID='" + gone_sheet + "'");
  // The statement stops inside the quotes of JSID, so each use below supplies the mark, or nothing
  // for an unsettled order, and closes it.
  const std::string order_sql = "insert into wxsj (KID, SHRQ, JSID) values ('1', '2032-03-10', '";
  const std::string ids[] = {Insert(order_sql + other_sheet + "')"), Insert(order_sql + gone_sheet + "')"),
                             Insert(order_sql + "')")};
  auto marks = [&] {
    std::string text;
    for (const std::string& id : ids)
      text += "[" + Value("select JSID from wxsj where ID='" + id + "'") + "]";
    return text;
  };
  auto sheet = [](const std::string& id) {
    return R"({"H":{"ID":")" + id +
           R"(","BH":"GZ-2032-03","KID":"39","JSFS":"SHRQ","ZDY1":"2032-03-01","ZDY2":"2032-03-31",)" +
           R"("HJJE":"10","ZHID":"7","DWID":"0","YGID":"2","KFID":"1","MDID":"1"},"gzlist":""})";
  };
  auto client = LoggedIn();
  const std::string id = Saved(*client, "billgzsave", sheet("0")).GetValue("id");
  // The first order keeps the mark of the sheet that still exists. A mark naming a deleted sheet
  // counts as no mark, so the second order is taken over just like the third.
  const std::string expected = "[" + other_sheet + "][" + id + "][" + id + "]";
  EXPECT_EQ(marks(), expected);
  // Saved again, the orders it marked itself still count.
  Saved(*client, "billgzsave", sheet(id));
  // On the second save two of the orders carry this sheet's own ID. Were that treated as settled
  // by an existing sheet, they would be left out of their own recalculation.
  EXPECT_EQ(marks(), expected);
}

// A sheet sent as new (ID 0) under the number of a stored sheet is that sheet recalculated, as the desk
// finds a sheet by its number: one sheet of the number, its wages posted once.
TEST_F(BillSaversProtocolTest, AWageSheetSentAsNewUnderAStoredNumberReplacesThatSheet) {
  const std::string order = Insert("insert into wxsj (KID, SHRQ) values ('1', '2026-11-10')");
  // The same figure goes into HJJE and into the single line's HJ, so the sheet always agrees with
  // its lines.
  auto sheet = [](const std::string& total) {
    return R"({"H":{"ID":"0","BH":"GZ-2026-11","KID":"39","JSFS":"SHRQ","ZDY1":"2026-11-01","ZDY2":"2026-11-30",)" +
           std::string(R"("HJJE":")") + total +
           R"(","ZHID":"7","DWID":"0","YGID":"2","KFID":"1","MDID":"1"},)" +
           R"("gzlist":[{"YGID":"2","BH":"E2","YF":"2026-11","HJ":")" + total + R"("}]})";
  };
  auto client = LoggedIn();
  const std::string id = Saved(*client, "billgzsave", sheet("900")).GetValue("id");
  // The second document again says ID 0, so only the number can lead to the stored sheet; the
  // reply must give the first sheet's id.
  EXPECT_EQ(Saved(*client, "billgzsave", sheet("950")).GetValue("id"), id);
  EXPECT_EQ(Values("select ID from wxsj where KID='39' and BH='GZ-2026-11'"), id);
  // Selects by the sheet's number and not by the known id, so rows hanging on a second sheet of
  // that number would appear in the checks below.
  const std::string of_sheets = " where DJID in (select ID from wxsj where KID='39' and BH='GZ-2026-11')";
  // Only the 950 of the second save is left. The lines of 900 are replaced, so the wages are not
  // posted twice.
  EXPECT_EQ(Values("select concat_ws('/', ZHID, JE) from djfygl" + of_sheets + " order by ID"),
            "7/-950 257/950");
  EXPECT_EQ(Values("select concat_ws('/', JE, TYPE) from sfkmx" + of_sheets), "-950/出");
  EXPECT_EQ(Values("select HJ from gzmx" + of_sheets), "950");
  EXPECT_EQ(Value("select JSID from wxsj where ID='" + order + "'"), id);
}

// A wage line's totals may come unrounded: each is stored to the cent once (half away from zero), and
// the sheet's total, which its payment moves, is the sum of its lines as stored, as the desk adds its
// rows (a peer may leave it out; one a cent or less apart passes). A sheet without lines pays the total
// sent, to the cent.
TEST_F(BillSaversProtocolTest, AWageSheetPaysTheSumOfItsLinesAsStoredEachToTheCent) {
  auto sheet = [](const std::string& number, const std::string& total, const std::string& lines) {
    return R"({"H":{"ID":"0","BH":")" + number +
           R"(","KID":"39","JSFS":"SHRQ","ZDY1":"2028-01-01","ZDY2":"2028-01-31","HJJE":")" + total +
           R"(","ZHID":"7","DWID":"0","YGID":"2","KFID":"1","MDID":"1"},"gzlist":)" + lines + "}";
  };
  // The second figure, WTCHJ, is stored to the cent on its own and takes no part in the sheet's
  // total.
  auto line = [](const std::string& total, const std::string& without) {
    return R"({"YGID":"2","BH":"E2","YF":"2028-01","HJ":")" + total + R"(","WTCHJ":")" + without + R"("})";
  };
  // In the first case 0.125 is stored as 0.13 twice, so the sheet pays 0.26 even though 0.25 was
  // sent, and -0.125 becomes -0.13, away from zero. In the second, 1000.004 and 0.005 become
  // 1000.00 and 0.01, and the blank HJJE counts as not sent. In the third, without lines, 10.005
  // is paid as 10.01.
  struct Case {
    std::string what, number, total, lines, stored;
  } const cases[] = {
      {"two lines of 0.125 under a total of 0.25", "GZ-cents-1", "0.25",
       "[" + line("0.125", "0.125") + "," + line("0.125", "-0.125") + "]",
       "0.13/0.13 0.13/-0.13 | 0.26 | 7/-0.26 257/0.26 | -0.26"},
      {"a line of 1000.004 and one of 0.005 without a total", "GZ-cents-2", "",
       "[" + line("1000.004", "10") + "," + line("0.005", "0") + "]",
       "1000/10 0.01/0 | 1000.01 | 7/-1000.01 257/1000.01 | -1000.01"},
      {"no lines, a total of 10.005", "GZ-cents-3", "10.005", R"("")",
       " | 10.01 | 7/-10.01 257/10.01 | -10.01"},
  };
  auto client = LoggedIn();
  for (const Case& c : cases) {
    const std::string id = Saved(*client, "billgzsave", sheet(c.number, c.total, c.lines)).GetValue("id");
    // Stops the test on an empty id, because the queries below would then look for rows of no
    // sheet and give a misleading failure.
    ASSERT_FALSE(id.empty()) << c.what;
    const std::string where = " where DJID='" + id + "'";
    EXPECT_EQ(Values("select concat_ws('/', HJ, WTCHJ) from gzmx" + where + " order by ID") + " | " +
                  Value("select HJJE from wxsj where ID='" + id + "'") + " | " +
                  Values("select concat_ws('/', ZHID, JE) from djfygl" + where + " order by ID") + " | " +
                  Values("select JE from sfkmx" + where),
              c.stored)
        << c.what;
  }
}

// A stored sheet sent with another sheet's number is refused as the work order's save refuses it: one
// number never names two sheets.
TEST_F(BillSaversProtocolTest, AStoredWageSheetSentWithAnotherSheetsNumberIsRefused) {
  auto sheet = [](const std::string& id, const std::string& number, const std::string& total) {
    return R"({"H":{"ID":")" + id + R"(","BH":")" + number +
           R"(","KID":"39","JSFS":"SHRQ","ZDY1":"2027-01-01","ZDY2":"2027-01-31","HJJE":")" + total +
           R"(","ZHID":"7","DWID":"0","YGID":"2","KFID":"1","MDID":"1"},"gzlist":""})";
  };
  auto client = LoggedIn();
  const std::string five = Saved(*client, "billgzsave", sheet("0", "GZ-2027-01-A", "5")).GetValue("id");
  const std::string seven = Saved(*client, "billgzsave", sheet("0", "GZ-2027-01-B", "7")).GetValue("id");
  // The rest of the test needs two separate sheets; with a single id the refusal below would prove
  // nothing.
  ASSERT_NE(five, seven);
  const auto sheets = [&] {
    return Values("select concat_ws('/', BH, HJJE) from wxsj where ID in ('" + five + "', '" + seven +
                  "') order by ID");
  };
  // The total of 50 sent with the taken number must not be stored either, which the next check of
  // both sheets shows.
  EXPECT_EQ(Answer(*client, "billgzsave", sheet(five, "GZ-2027-01-B", "50")), "300 编号重复了，请修改！");
  EXPECT_EQ(sheets(), "GZ-2027-01-A/5 GZ-2027-01-B/7");
  // A payment consists of two djfygl lines, so 2 means the refused save neither removed them nor
  // added a second pair.
  EXPECT_EQ(Value("select count(*) from djfygl where DJID = '" + five + "'"), "2") << "its payment stays";
  // Its own number, or a number no record holds, is saved.
  EXPECT_EQ(Saved(*client, "billgzsave", sheet(five, "GZ-2027-01-A", "6")).GetValue("id"), five);
  // The sheet is renumbered under its own ID, and no second sheet comes of it.
  EXPECT_EQ(Saved(*client, "billgzsave", sheet(five, "GZ-2027-01-C", "6")).GetValue("id"), five);
  EXPECT_EQ(sheets(), "GZ-2027-01-C/6 GZ-2027-01-B/7");
}

// Desk A holds a record that desk B deletes; A's save of it afterwards, through each bill verb, is
// refused and stores nothing: no head comes back, no line, technician, penalty, wage line or payment
// hangs on the missing head, no stock moves, and no new record is made of it.
TEST_F(BillSaversProtocolTest, EachBillVerbRefusesASaveOfARecordAnotherDeskDeleted) {
  NumberKinds();
  // All records of this test use the one part, so its stock alone shows whether a refused save
  // moved anything.
  const std::string part = NewPart(10, 5);
  const std::string options = R"("B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}})";
  auto desk_a = LoggedIn();
  auto desk_b = LoggedIn();

  const JsonObject order = Saved(*desk_a, "billsave",
                                 R"({"H":{"ID":"0","BH":"[自动]","KID":"1","KFID":"1"},"pjlist":[{"PJID":")" +
                                     part + R"(","SL":"2","DJ":"5","JE":"10"}],)" + options + "}");
  // The order took 2 of the 10 pieces. This is asserted because the later return to 10 says
  // something about the deletion only if they had left.
  ASSERT_EQ(Stock(part, "1"), "8");
  // This document is written directly with a pending line of -4, so there is a shipment that has
  // not moved any stock when its document is deleted.
  const std::string goods = Insert("insert into wxsj (KID, BH, HHZT) values ('2', 'CK-gone', '待发')");
  Insert("insert into wxmx (DJID, PJID, KFID, SL, XSL, DJ) values ('" + goods + "', '" + part +
         "', '1', 0, '-4', 5)");
  const std::string complaint =
      Saved(*desk_a, "billtssave", R"({"H":{"ID":"0","BH":"[自动]","KID":"35","WXID":"1"},"tslist":[]})")
          .GetValue("id");
  const std::string sheet =
      Saved(
          *desk_a, "billgzsave",
          R"({"H":{"ID":"0","BH":"GZ-gone","KID":"39","JSFS":"SHRQ","ZDY1":"2034-01-01","ZDY2":"2034-01-31",)"
          R"("HJJE":"80","ZHID":"7","DWID":"0","MDID":"1"},"gzlist":""})")
          .GetValue("id");

  // Desk B deletes them: the documents through delbill, the complaint as its window does.
  for (const std::string& document : {order.GetValue("id"), goods, sheet})
    ASSERT_EQ(Answer(*desk_b, "delbill", document), "200 ") << document;
  Insert("delete from ts where ID='" + complaint + "'");
  // Deleting the order gave its 2 pieces back, while the goods document had shipped none of its 4.
  ASSERT_EQ(Stock(part, "1"), "10");
  // The heads are counted after the deletions, so both a deleted head that comes back and a new
  // one made in its place would raise a count.
  const std::string heads = Value("select count(*) from wxsj") + "/" + Value("select count(*) from ts");

  // left adds up the rows of the head and of the tables its verb writes, all by the deleted ID, so
  // 0 proves that each of them is empty.
  struct Case {
    std::string verb, document, left;
  } cases[] = {
      {"billsave",
       R"({"H":{"ID":")" + order.GetValue("id") + R"(","BH":")" + order.GetValue("BH") +
           R"(","KID":"1","KFID":"1","BZ":"typed"},"pjlist":[{"PJID":")" + part +
           R"(","SL":"3","DJ":"5","JE":"15"}],"pglist":[{"YGID":"2","WXYTC":"5"}],)" +
           R"("fwlist":[{"FWID":"3","FWJE":"50","JSLX":"1","BZ":"x"}],)" + options + "}",
       "select (select count(*) from wxsj where ID='" + order.GetValue("id") +
           "') + (select count(*) from wxmx where DJID='" + order.GetValue("id") +
           "') + (select count(*) from wxyg where DJID='" + order.GetValue("id") +
           "') + (select count(*) from wxfwxm where DJID='" + order.GetValue("id") + "')"},
      {"billsendgoods", R"({"H":{"ID":")" + goods + R"(","HHZT":"已发货"}})",
       "select (select count(*) from wxsj where ID='" + goods +
           "') + (select count(*) from wxmx where DJID='" + goods + "')"},
      {"billtssave",
       R"({"H":{"ID":")" + complaint + R"(","BH":"TS-x","KID":"35","WXID":"1"},)" +
           R"("tslist":[{"YGID":"2","TYPE":"2","JE":"50"}]})",
       "select (select count(*) from ts where ID='" + complaint +
           "') + (select count(*) from ygjlcf where DJID='" + complaint + "')"},
      {"billgzsave",
       R"({"H":{"ID":")" + sheet + R"(","BH":"GZ-gone","KID":"39","JSFS":"SHRQ","ZDY1":"2034-01-01",)" +
           R"("ZDY2":"2034-01-31","HJJE":"80","ZHID":"7","DWID":"0","MDID":"1"},"gzlist":""})",
       "select (select count(*) from wxsj where ID='" + sheet +
           "') + (select count(*) from gzmx where DJID='" + sheet +
           "') + (select count(*) from djfygl where DJID='" + sheet +
           "') + (select count(*) from sfkmx where DJID='" + sheet + "')"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Answer(*desk_a, c.verb, c.document), "300 此单据已被删除，不能保存！") << c.verb;
    EXPECT_EQ(Value(c.left), "0") << c.verb;
  }
  // The stale order asks for 3 pieces and the stale shipment for 4, so either of them going
  // through would leave less than 10.
  EXPECT_EQ(Stock(part, "1"), "10");
  // The sums above look only at the deleted IDs. This catches a save that stored the same document
  // as a new record under another ID.
  EXPECT_EQ(Value("select count(*) from wxsj") + "/" + Value("select count(*) from ts"), heads);
}

// Every bill verb stores what was sent or nothing: a value MariaDB would cut, read as a number though
// it is none, or not hold in gbk ends the save naming table and column, and leaves nothing behind;
// '' and blanks into number columns, '' into date columns stay the conversions they were.
TEST_F(BillSaversProtocolTest, EachBillVerbStoresWhatWasSentOrNothing) {
  NumberKinds();
  const std::string part = NewPart(10, 5);
  const std::string options = R"("B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}})";
  std::string too_long;
  // One character more than the 150 that JFSM and CSYY hold, as the messages below state.
  for (int i = 0; i < 151; ++i) too_long += "说";
  const std::string emoji = "\U0001F600";
  // Each document with "@" where the case puts its member.
  const std::string order = R"({"H":{"ID":"0","BH":"[自动]","KID":"1","KFID":"1","KHXM":"值测试"@},)"
                            R"("pjlist":[{"PJID":")" +
                            part + R"(","SL":"2","DJ":"5","JE":"10"}],)" + options + "}";
  const std::string complaint = R"({"H":{"ID":"0","BH":"[自动]","KID":"35","CLYJ":"值测试"@},)"
                                R"("tslist":[{"YGID":"2","TYPE":"2","JE":"50"}]})";
  const std::string sheet =
      R"({"H":{"ID":"0","BH":"GZ-values","KID":"39","JSFS":"SHRQ","ZDY1":"2035-01-01","ZDY2":"2035-01-31",)"
      R"("HJJE":"80","ZHID":"7","DWID":"0","MDID":"1","BZ":"值测试"@},"gzlist":[{"YGID":"2","XM":"员工","JBGZ":"80","HJ":"80"}]})";
  // Takes the document by value, so the templates keep their "@" for the next case. The member has
  // to begin with a comma because it follows another one, and a document without "@" would make
  // replace throw std::out_of_range.
  const auto with = [](std::string document, const std::string& member) {
    return document.replace(document.find('@'), 1, member);
  };
  // Heads are found by the marker text 值测试 that each document puts in KHXM, CLYJ or BZ. The line
  // tables hold no such marker, so they are counted whole and compared with the count taken
  // before.
  const std::string stored =
      "select (select count(*) from wxsj where KHXM='值测试' or BZ='值测试') + "
      "(select count(*) from ts where CLYJ='值测试') + (select count(*) from wxmx) + "
      "(select count(*) from ygjlcf) + (select count(*) from gzmx)";
  auto client = LoggedIn();
  const std::string before = Value(stored);
  // The bad value is always in the head, while the documents also carry parts, a penalty or a wage
  // line, so the counts show that these are not stored without their head.
  struct Case {
    std::string verb, document, message;
  } const refused[] = {
      {"billsave", with(order, R"(,"JFSM":")" + too_long + R"(")"),
       "【wxsj.JFSM】最多 150 个字符，不能保存！"},
      {"billsave", with(order, R"(,"JCF":"abc12")"), "【wxsj.JCF】不是数字，不能保存！"},
      {"billsave", with(order, R"(,"WXF":"12abc")"), "【wxsj.WXF】不是数字，不能保存！"},
      {"billsave", with(order, R"(,"GDDH":"138)" + emoji + R"(")"),
       "【wxsj.GDDH】有数据库不能保存的字符（如表情符号），不能保存！"},
      {"billtssave", with(complaint, R"(,"CSYY":")" + too_long + R"(")"),
       "【ts.CSYY】最多 150 个字符，不能保存！"},
      {"billtssave", with(complaint, R"(,"I1":"abc12")"), "【ts.I1】不是数字，不能保存！"},
      {"billtssave", with(complaint, R"(,"I2":"12abc")"), "【ts.I2】不是数字，不能保存！"},
      {"billtssave", with(complaint, R"(,"FYNR":")" + emoji + R"(")"),
       "【ts.FYNR】有数据库不能保存的字符（如表情符号），不能保存！"},
      {"billgzsave", with(sheet, R"(,"JFSM":")" + too_long + R"(")"),
       "【wxsj.JFSM】最多 150 个字符，不能保存！"},
      {"billgzsave", with(sheet, R"(,"JCF":"abc12")"), "【wxsj.JCF】不是数字，不能保存！"},
      {"billgzsave", with(sheet, R"(,"I1":"12abc")"), "【wxsj.I1】不是数字，不能保存！"},
      {"billgzsave", with(sheet, R"(,"S1":")" + emoji + R"(")"),
       "【wxsj.S1】有数据库不能保存的字符（如表情符号），不能保存！"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(Answer(*client, c.verb, c.document), "300 " + c.message) << c.verb << ": " << c.message;
    // Repeated after each case, so that leftover rows are blamed on the document that wrote them.
    EXPECT_EQ(Value(stored), before) << c.verb << ": " << c.message;
  }
  // The refused orders each asked for 2 pieces, so the stock must still be the original 10.
  EXPECT_EQ(Stock(part, "1"), "10");

  // The conversions the system relies on.
  const std::string order_id =
      Saved(*client, "billsave",
            with(order, R"(,"HJJE":"10","JCF":"","WXF":" ","D1":"","JFSM":")" + too_long.substr(3) + R"(")"))
          .GetValue("id");
  // substr(3) removed one character, three bytes in UTF-8, leaving exactly 150, which must be
  // stored uncut. The empty string and the blank become 0 in the number columns, and the empty
  // date becomes the zero date.
  EXPECT_EQ(
      Value("select concat_ws('/', JCF, WXF, D1, char_length(JFSM)) from wxsj where ID='" + order_id + "'"),
      "0/0/0000-00-00 00:00:00/150");
  const std::string complaint_id =
      Saved(*client, "billtssave", with(complaint, R"(,"I1":"","I2":" ","D1":"")")).GetValue("id");
  // The complaint's own table follows the same conversions as the orders', for both of its number
  // columns and its date.
  EXPECT_EQ(Value("select concat_ws('/', I1, I2, D1) from ts where ID='" + complaint_id + "'"),
            "0/0/0000-00-00 00:00:00");
  const std::string sheet_id =
      Saved(*client, "billgzsave", with(sheet, R"(,"JCF":"","I1":" ","D1":"")")).GetValue("id");
  // A wage sheet is a row of wxsj as well, so it is read from the same table as the order but
  // written through its own verb.
  EXPECT_EQ(Value("select concat_ws('/', JCF, I1, D1) from wxsj where ID='" + sheet_id + "'"),
            "0/0/0000-00-00 00:00:00");
}

}  // namespace
}  // namespace vz
