#include "server/provisioning/part_line_repair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/part_line_rule.h"
#include "common/text.h"
#include "server/provisioning/testing/company_database.h"

namespace vz {
namespace {

using testing_support::TestCompanyDatabase;

std::string One(MysqlConnection& db, const std::string& sql) {
  const auto rows = db.Query(sql);
  EXPECT_TRUE(rows) << db.error();
  return rows && !rows->rows.empty() ? rows->rows[0][0].value_or("NULL") : std::string();
}

// Orders whose lines older steps and saves left at odds with the rules: a written-off line of an order
// under warranty whose payer the step word replaced, a 退旧 line stored with its amount of the other sign,
// a head whose parts total is apart from its lines, and the same on an audited order, which is logged and
// left. Run twice: the second run finds nothing.
TEST(PartLineRepairTest, StepWordsBecomePayersAmountsTakeTheirQuantitysSignAndHeadsTheirLines) {
  TestCompanyDatabase company("partrepair");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  for (const char* sql :
       {"insert into wxsj (ID, KID, BH, BX, SH, CLF, HJJE, YHHJ, CJHJ) values "
        "(801, '1', 'R1', '保内', '1', '3', '8', '8', '0'), (802, '1', 'R2', '保外', '1', '200', '23', '23', "
        "'0'), "
        "(803, '1', 'R3', '保内', '3', '3', '8', '8', '0'), (804, '2', 'R4', '保内', '1', '0', '5', '5', "
        "'0')",
        // 801: a typed line (3) and a 厂家 line written off (5) marked 核销; 802: a typed line (3), a 退旧
        // line of 20 stored -20, a request and a line whose new part was given back (退新, adds nothing);
        // 803: audited, as 801; 804: no work order.
        "insert into wxmx (ID, DJID, TDWID, SL, XSL, DJ, JE, ZT) values "
        "(811, 801, '', '-1', '', '3', '-3', '用户结算'), (812, 801, '7', '-1', '', '5', '-5', '核销'), "
        "(821, 802, '', '-1', '', '3', '-3', '用户结算'), (822, 802, '6', '1', '', '20', '-20', '退旧'), "
        "(823, 802, '1', '0', '-1', '5', '-5', ''), (824, 802, '5', '-1', '', '7', '-7', '用户结算'), "
        "(831, 803, '', '-1', '', '3', '-3', '用户结算'), (832, 803, '7', '-1', '', '5', '-5', '核销'), "
        "(841, 804, '7', '-1', '', '5', '-5', '核销')"}) {
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  }
  std::vector<std::string> log;
  std::string error;
  const PartLineRepair done = BringPartLinesUnderTheRules(
      db, [&](const std::string& line) { log.push_back(line); }, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(done.payers_set, 2u);
  EXPECT_EQ(done.amounts_signed, 1u);
  EXPECT_EQ(done.heads_formed, 2u);
  EXPECT_EQ(done.audited_left, 2u) << "803's payer and its parts total";
  const std::string lines = "select group_concat(concat_ws('/', ID, JE + 0, ZT) order by ID) from wxmx";
  const std::string repaired =
      "811/-3/用户结算,812/-5/厂家结算,821/-3/用户结算,822/20/用户结算,823/-5/,824/-7/用户结算,831/-3/"
      "用户结算,"
      "832/-5/核销,"
      "841/-5/核销";
  EXPECT_EQ(One(db, lines), repaired);
  const std::string heads =
      "select group_concat(concat_ws('/', ID, CLF + 0, HJJE + 0, YHHJ + 0, CJHJ + 0) order by ID) from wxsj";
  const std::string formed = "801/8/8/3/5,802/23/23/23/0,803/3/8/8/0,804/0/5/5/0";
  EXPECT_EQ(One(db, heads), formed);
  const std::string said = [&] {
    std::string all;
    for (const std::string& line : log) all += line + "\n";
    return all;
  }();
  EXPECT_EQ(log.size(), 7u) << said;
  for (const char* expected : {"配件明细 812（维修单 801）结算方式由「核销」改记为「厂家结算」",
                               "配件明细 822（维修单 802）金额由 -20 改记为 20，与数量同号",
                               "维修单 802材料费由 200 改记为配件合计 23",
                               "配件明细 832（维修单 803）结算方式为「核销」，工单已审核，未改",
                               "维修单 803材料费 3 与配件合计 8 不符，工单已审核，未改"})
    EXPECT_NE(said.find(expected), std::string::npos) << expected << "\n" << said;

  log.clear();
  const PartLineRepair again = BringPartLinesUnderTheRules(
      db, [&](const std::string& line) { log.push_back(line); }, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(again.payers_set + again.amounts_signed + again.heads_formed, 0u);
  EXPECT_EQ(again.audited_left, 2u) << "what is left is found again";
  EXPECT_EQ(One(db, lines), repaired);
  EXPECT_EQ(One(db, heads), formed);
}

// Run inside a transaction the caller opened (a migration's, which records it in the same one), it
// neither commits nor takes back: what the caller takes back leaves every row as it was.
TEST(PartLineRepairTest, InTheCallersTransactionTheCallerCommitsOrTakesItBack) {
  TestCompanyDatabase company("partrepairtx");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  for (const char* sql :
       {"insert into wxsj (ID, KID, BH, BX, SH, CLF) values (901, '1', 'T1', '保外', '1', '0')",
        "insert into wxmx (ID, DJID, TDWID, SL, XSL, DJ, JE, ZT) values "
        "(911, 901, '6', '1', '', '20', '-20', '退旧')"})
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  const std::string rows =
      "select concat_ws('/', l.JE + 0, l.ZT, h.CLF + 0) from wxmx l join wxsj h on h.ID = l.DJID where l.ID "
      "= 911";
  ASSERT_EQ(One(db, rows), "-20/退旧/0");
  std::string error;
  for (const bool commit : {false, true}) {
    ASSERT_TRUE(db.Begin());
    const PartLineRepair done = BringPartLinesUnderTheRules(db, {}, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(done.payers_set + done.amounts_signed + done.heads_formed, 3u);
    EXPECT_TRUE(db.in_transaction()) << "the caller's transaction is still open";
    EXPECT_EQ(One(db, rows), "20/用户结算/20");
    ASSERT_TRUE(commit ? db.Commit() : db.Rollback());
    EXPECT_EQ(One(db, rows), commit ? "20/用户结算/20" : "-20/退旧/0")
        << (commit ? "committed" : "taken back");
  }
}

// Orders formed while the rule read a typed line waiting for its shipment as adding nothing: 951's
// head (services 100, parts 3 formed without its waiting FR500 line of 7) takes 10 and its receivable
// and charged total 110; 952's waiting line is the manufacturer's (CJHJ takes it); 953 is audited and
// 954 apart from its lines otherwise: both logged and left. A request waiting for its part still adds
// nothing. Where the charge is typed on the feedback panel, 955's check fee gives way instead of the
// charged total. A second run changes nothing.
TEST(PartLineRepairTest, OrdersFormedWithoutTheirLinesWaitingForShipmentTakeThemWithTheirShares) {
  TestCompanyDatabase company("partwaiting");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  for (const char* sql :
       {"insert into wxsj (ID, KID, BH, SH, CLF, HJJE, JCF, YHHJ, CJHJ, JCFJSLX) values "
        "(951, '1', 'W1', '1', '3', '103', '100', '103', '0', '假'), "
        "(952, '1', 'W2', '1', '3', '103', '100', '103', '0', '假'), "
        "(953, '1', 'W3', '3', '3', '103', '100', '103', '0', '假'), "
        "(954, '1', 'W4', '1', '50', '150', '100', '150', '0', '假')",
        "insert into wxmx (ID, DJID, TDWID, SL, XSL, DJ, JE, ZT) values "
        "(961, 951, '', '-1', '', '3', '-3', '用户结算'), (962, 951, '', '0', '-1', '7', '-7', '用户结算'), "
        "(963, 951, '1', '0', '-1', '5', '-5', '用户结算'), "
        "(964, 952, '', '-1', '', '3', '-3', '用户结算'), (965, 952, null, '0', '-1', '7', '-7', "
        "'厂家结算'), "
        "(966, 953, '', '-1', '', '3', '-3', '用户结算'), (967, 953, '', '0', '-1', '7', '-7', '用户结算'), "
        "(968, 954, '', '-1', '', '3', '-3', '用户结算'), (969, 954, '', '0', '-1', '7', '-7', '用户结算')",
        "delete from sysinfo where BH = '9997_09'"})
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  const std::string heads =
      "select group_concat(concat_ws('/', ID, CLF + 0, HJJE + 0, JCF + 0, YHHJ + 0, CJHJ + 0) order by ID) "
      "from wxsj";
  std::vector<std::string> log;
  std::string error;
  PartLineRepair done = FormHeadsWithLinesWaitingForShipment(
      db, [&](const std::string& line) { log.push_back(line); }, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(done.heads_formed, 2u);
  EXPECT_EQ(done.audited_left, 2u);
  const std::string formed =
      "951/10/110/100/110/0,952/10/110/100/103/7,953/3/103/100/103/0,954/50/150/100/150/0";
  EXPECT_EQ(One(db, heads), formed);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "维修单 951材料费由 3 改记为配件合计 10（含待发货配件）");

  // The charge typed on the feedback panel: the check fee gives way on its payer's share.
  for (const char* sql :
       {"insert into sysinfo (BH, MC, SZ) values ('9997_09', '收费显示在反馈', '真')",
        "insert into wxsj (ID, KID, BH, SH, CLF, HJJE, JCF, YHHJ, CJHJ, JCFJSLX) values "
        "(955, '1', 'W5', '1', '3', '110', '107', '110', '0', '假')",
        "insert into wxmx (ID, DJID, TDWID, SL, XSL, DJ, JE, ZT) values "
        "(970, 955, '', '-1', '', '3', '-3', '用户结算'), (971, 955, '', '0', '-1', '7', '-7', '用户结算')"})
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  done = FormHeadsWithLinesWaitingForShipment(db, {}, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(done.heads_formed, 1u) << "955 alone: the others are formed or left";
  EXPECT_EQ(One(db, heads), formed + ",955/10/110/100/110/0");
  done = FormHeadsWithLinesWaitingForShipment(db, {}, error);
  EXPECT_EQ(done.heads_formed, 0u);
  EXPECT_EQ(One(db, heads), formed + ",955/10/110/100/110/0");
}

// One way of typing the charge: the heads after the parts total's repair, the money's repair run twice.
struct ChargeCase {
  const char* charge_typed;  // sysinfo 9997_09
  const char* formed;        // ID/CLF/HJJE/JCF/YHHJ/CJHJ after the money's repair
  const char* said_901;
  const char* said_903;
};

void FormHeadsTheRepairLeftBehind(const ChargeCase& c) {
  TestCompanyDatabase company("partmoney");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  for (const std::string& sql : std::vector<std::string>{
           "delete from sysinfo where BH = '9997_09'",
           "insert into sysinfo (BH, MC, SZ) values ('9997_09', '收费显示在反馈', '" +
               std::string(c.charge_typed) + "')",
           "insert into wxsj (ID, KID, BH, BX, SH, CLF, HJJE, JCF, YHHJ, CJHJ, JCFJSLX, HJFXX) values "
           "(901, '1', 'M1', '保外', '1', '0', '65', '20', '65', '0', '假', '运费-5-用户结算 '), "
           "(902, '1', 'M2', '保内', '1', '0', '10', '10', '0', '10', '真', ''), "
           "(903, '1', 'M3', '保外', '1', '0', '65', '20', '65', '0', '假', '运费-5-用户结算 '), "
           "(904, '1', 'M4', '保内', '1', '0', '0', '0', '5', '0', '假', ''), "
           "(905, '1', 'M5', '保外', '1', '3', '50', '0', '50', '0', '假', '')",
           "insert into wxfwxm (DJID, FWID, FWJE, JSLX) values (901, 1, '40', '用户结算'), "
           "(903, 1, '40', '用户结算')",
           "insert into wxmx (ID, DJID, TDWID, SL, XSL, DJ, JE, ZT) values "
           "(911, 901, '6', '1', '', '20', '-20', '退旧'), (912, 902, '7', '-1', '', '5', '-5', '核销'), "
           "(913, 903, '6', '1', '', '20', '-20', '退旧'), (914, 904, '7', '-1', '', '5', '-5', '核销'), "
           "(915, 905, '', '-1', '', '3', '-3', '用户结算')"})
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  const std::string heads =
      "select group_concat(concat_ws('/', ID, CLF + 0, HJJE + 0, JCF + 0, YHHJ + 0, CJHJ + 0) order by ID) "
      "from wxsj";
  std::string error;
  (void)BringPartLinesUnderTheRules(db, {}, error);
  ASSERT_EQ(error, "");
  ASSERT_TRUE(db.Execute("update wxsj set SH = '3' where ID = 903"));
  const std::string left =
      "901/20/65/20/65/0,902/5/10/10/-5/15,903/20/65/20/65/0,904/5/0/0/0/5,905/3/50/0/50/0";
  ASSERT_EQ(One(db, heads), left) << "the parts totals formed alone";

  std::vector<std::string> log;
  PartLineRepair done = FormHeadsMoneyWithTheirPartsTotal(
      db, [&](const std::string& line) { log.push_back(line); }, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(done.heads_formed, 2u);
  EXPECT_EQ(done.audited_left, 1u);
  EXPECT_EQ(One(db, heads), c.formed);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(log.empty() ? "" : log.front(), c.said_901);
  EXPECT_EQ(log.empty() ? "" : log.back(), c.said_903);

  done = FormHeadsMoneyWithTheirPartsTotal(db, {}, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(done.heads_formed, 0u);
  EXPECT_EQ(done.audited_left, 1u) << "the audited head is found again";
  EXPECT_EQ(One(db, heads), c.formed);
}

// Heads as the parts total's repair left them, run in both ways a company types the charge: 901's 退旧
// line (stored −20) and 902's written-off line under warranty (its payer the step word) were never in
// their head's money; the repair formed their CLF alone and moved 902's line to the manufacturer's share,
// so its customer's share went below nothing. Both take the money their services, lines, fees and check
// fee form. 903 is 901 audited since the repair: logged and left. 904's shares never added up to its
// total, and 905's total was typed apart with no step line: both are someone's own and left. A second
// run changes nothing.
TEST(PartLineRepairTest, HeadsWhosePartsTotalTheRepairFormedAloneTakeTheirMoneyBothWaysTheChargeIsTyped) {
  const ChargeCase cases[] = {
      {"假", "901/20/85/20/85/0,902/5/15/10/0/15,903/20/65/20/65/0,904/5/0/0/0/5,905/3/50/0/50/0",
       "维修单 901收费与分摊随材料费改记：HJJE 65 → 85，YHHJ 65 → 85",
       "维修单 903收费与分摊未随材料费改记（HJJE 65 → 85，YHHJ 65 → 85），工单已审核，未改"},
      {"真", "901/20/65/0/65/0,902/5/10/5/0/10,903/20/65/20/65/0,904/5/0/0/0/5,905/3/50/0/50/0",
       "维修单 901收费与分摊随材料费改记：JCF 20 → 0",
       "维修单 903收费与分摊未随材料费改记（JCF 20 → 0），工单已审核，未改"},
  };
  for (const ChargeCase& c : cases) {
    SCOPED_TRACE(std::string("9997_09 ") + c.charge_typed);
    FormHeadsTheRepairLeftBehind(c);
  }
}

// The stored line with the columns the part line's rule reads.
Row StoredLine(MysqlConnection& db, int id) {
  const auto rows =
      db.Query("select ID, TDWID, KFID, PJID, SL, XSL, KCSL from wxmx where ID = " + std::to_string(id));
  EXPECT_TRUE(rows && rows->rows.size() == 1) << db.error();
  Row line;
  if (!rows || rows->rows.size() != 1) return line;
  const char* names[] = {"ID", "TDWID", "KFID", "PJID", "SL", "XSL", "KCSL"};
  for (std::size_t i = 0; i < 7; ++i) line.Set(names[i], rows->rows[0][i].value_or(""));
  return line;
}

// Typed lines lent before the loan gave their save's movement back: the save took the piece out of the
// company's warehouse (71, KCSL −1) and the loan's document took another from 71 to the technician's (72).
// 711 (one piece) and 714 (two, of a part 71 then held none of) on 701; 721 on the audited 702, whose
// postings stand. Beside them, untouched: 712, lent by the panel's request (its loan its only movement,
// KCSL 0), 713, a typed line not lent, and 715, a request lent with no KCSL at all; 716 names no warehouse
// to give its piece back to: logged and left. The save's pieces go back to 71, the technician's stay, the
// lines store KCSL 0, and 711's 核销 at the technician's warehouse then takes its piece from there alone.
// A second run changes nothing.
TEST(PartLineRepairTest, LentTypedLinesGiveTheirSavesMovementBackToTheirWarehouse) {
  TestCompanyDatabase company("partlent");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  for (const char* sql :
       {"insert into kfsj (ID, BH, MC) values (71, '0071', '配件仓'), (72, '0072', '技师仓')",
        "insert into wxsj (ID, KID, BH, SH, CLF, HJJE, YHHJ, CJHJ) values "
        "(701, '1', 'J1', '1', '43', '43', '43', '0'), (702, '1', 'J2', '3', '9', '9', '9', '0')",
        "insert into wxmx (ID, DJID, TDWID, KFID, PJID, SL, XSL, KCSL, DJ, JE, CBDJ, ZT) values "
        "(711, 701, '4', '71', '501', '-1', '', -1, '9', '-9', '6', '用户结算'), "
        "(712, 701, '4', '71', '502', '-1', '', 0, '9', '-9', '6', '用户结算'), "
        "(713, 701, '', '71', '503', '-1', '', -1, '9', '-9', '6', '用户结算'), "
        "(714, 701, '4', '71', '504', '-2', '', -2, '8', '-16', '5', '用户结算'), "
        "(715, 701, '4', '71', '506', '-1', '', null, '0', '0', '0', '用户结算'), "
        "(716, 701, '4', '', '507', '-1', '', -1, '9', '-9', '6', '用户结算'), "
        "(721, 702, '4', '71', '505', '-1', '', -1, '9', '-9', '6', '用户结算')",
        "insert into pjkc (KFID, PJID, Qty, Price) values (71, 501, 4, 6), (72, 501, 1, 6), "
        "(71, 502, 3, 6), (72, 502, 1, 6), (71, 503, 2, 6), (71, 504, 0, 5), (72, 504, 2, 5), "
        "(71, 505, 7, 6), (72, 505, 1, 6), (71, 506, 3, 1), (72, 506, 1, 1)",
        "insert into djfygl (DJID, ZHID, DWID, KFID, KID, JE) values ('702', '19', '5', '71', '1', '9'), "
        "('702', '1405', '5', '71', '1', '-6')"}) {
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  }
  const std::string stock =
      "select group_concat(concat_ws('/', KFID, PJID, Qty + 0, Price + 0) order by PJID, KFID) from pjkc "
      "where PJID between 501 and 506";
  const std::string lines =
      "select group_concat(concat_ws('/', ID, TDWID, KFID, ifnull(KCSL + 0, 'NULL'), JE + 0, CBDJ + 0) "
      "order by ID) from wxmx where DJID in (701, 702)";
  const std::string postings =
      "select group_concat(concat_ws('/', ZHID, JE + 0) order by ID) from djfygl where DJID = '702'";
  const std::string heads =
      "select group_concat(concat_ws('/', ID, CLF + 0, HJJE + 0) order by ID) from wxsj where ID in (701, "
      "702)";
  const std::string postings_before = One(db, postings);
  ASSERT_EQ(postings_before, "19/9,1405/-6");

  std::vector<std::string> log;
  std::string error;
  PartLineRepair done = GiveBackSaveMovementOfLentLines(
      db, [&](const std::string& line) { log.push_back(line); }, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(done.loans_given_back, 3u) << "711, 714 and 721";
  EXPECT_EQ(done.audited_given_back, 1u) << "721";
  EXPECT_EQ(done.unplaced_left, 1u) << "716 names no warehouse";
  const std::string given_back =
      "71/501/5/6,72/501/1/6,71/502/3/6,72/502/1/6,71/503/2/6,71/504/2/5,72/504/2/5,71/505/8/6,72/505/1/6,"
      "71/506/3/1,72/506/1/1";
  EXPECT_EQ(One(db, stock), given_back);
  const std::string mended =
      "711/4/71/0/-9/6,712/4/71/0/-9/6,713//71/-1/-9/6,714/4/71/0/-16/5,715/4/71/NULL/0/0,716/4//-1/-9/6,"
      "721/4/71/0/-9/6";
  EXPECT_EQ(One(db, lines), mended);
  EXPECT_EQ(One(db, postings), postings_before) << "the audited order's postings stand";
  EXPECT_EQ(One(db, heads), "701/43/43,702/9/9");
  // 711's 核销 at the technician's warehouse: the rule offers it, and it moves one piece, out of 72.
  const Row lent = StoredLine(db, 711);
  EXPECT_EQ(PartStepRefusal(lent, PartStep::kWriteOff, false, "moved"), "");
  EXPECT_TRUE(IsZeroNumber(MovedStock(lent))) << "a write-off elsewhere than 71 is refused while it moved";
  Row written_off = lent;
  written_off.Set("TDWID", PartLineStateMark(PartLineState::kWrittenOff));
  written_off.Set("KFID", "72");
  const std::vector<PartLineStockMove> moves = StockMovesOfPartLine(lent, written_off);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].warehouse, "72");
  EXPECT_DOUBLE_EQ(moves[0].quantity, -1);

  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "配件明细 711（维修单 701）已借出，保存时的出库退回仓库 71，出入库数量由 -1 改记为 0");
  EXPECT_EQ(log[2], "配件明细 716（维修单 701）已借出，出入库数量 -1 无仓库或配件可退回，未改");
  EXPECT_EQ(
      log[3],
      "配件明细 721（维修单 702）已借出，保存时的出库退回仓库 71，出入库数量由 -1 改记为 0；工单已审核，"
      "凭证未改");

  log.clear();
  done = GiveBackSaveMovementOfLentLines(
      db, [&](const std::string& line) { log.push_back(line); }, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(done.loans_given_back + done.audited_given_back, 0u);
  EXPECT_EQ(done.unplaced_left, 1u) << "716 is found again";
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(One(db, stock), given_back);
  EXPECT_EQ(One(db, lines), mended);
}

// Typed lines lent the old way and then written off in the company's warehouse (71): the save took a
// piece, the loan's document (kind 15, naming the order in GDID) took another from 71 to the technician's
// warehouse (72 for order 901, 73 for the audited 902), and the write-off took a third from 71 (KCSL −2 for
// SL −1), so 71 is two pieces short and the technician's one over. Opening stock (before the orders): 601
// 71:10, 602 71:5, 603 71:8, 604 71:3, none with the technicians. 911 (one piece) and the audited 921 (two)
// are mended: each warehouse then holds its opening stock plus what the loans moved plus what each line
// says it moved (KCSL at its KFID), and 902's postings stand. 912, a lent request written off at the
// technician's warehouse as the rule has it (KCSL −1 at 72), is untouched; 931's order has no loan naming a
// technician's warehouse, and 941's two loans name two (72 and 73): neither is guessed, both are logged,
// counted and left. A second run changes nothing.
TEST(PartLineRepairTest, WrittenOffLinesLentTheOldWayTakeTheirPieceFromTheTechnicianOnce) {
  TestCompanyDatabase company("partwrittenoff");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  for (const char* sql :
       {"insert into kfsj (ID, BH, MC) values (71, '0071', '配件仓'), (72, '0072', '技师仓甲'), "
        "(73, '0073', '技师仓乙')",
        "insert into wxsj (ID, KID, BH, SH, CLF, HJJE, YHHJ, CJHJ, KFID, TOKFID, GDID) values "
        "(901, '1', 'H1', '1', '18', '18', '18', '0', '71', '', ''), "
        "(902, '1', 'H2', '3', '18', '18', '18', '0', '71', '', ''), "
        "(903, '1', 'H3', '1', '9', '9', '9', '0', '71', '', ''), "
        "(904, '1', 'H4', '1', '9', '9', '9', '0', '71', '', ''), "
        "(951, '15', 'JC1', '3', '0', '-18', '0', '0', '71', '72', '901'), "
        "(952, '15', 'JC2', '3', '0', '-18', '0', '0', '71', '73', '902'), "
        "(953, '15', 'JC3', '3', '0', '-9', '0', '0', '71', '72', '904'), "
        "(954, '15', 'JC4', '3', '0', '-9', '0', '0', '71', '73', '904')",
        "insert into wxmx (ID, DJID, KID, TDWID, KFID, PJID, SL, XSL, KCSL, DJ, JE, CBDJ, ZT) values "
        "(911, 901, '1', '7', '71', '601', '-1', '', -2, '9', '-9', '6', '用户结算'), "
        "(912, 901, '1', '7', '72', '602', '-1', '', -1, '9', '-9', '6', '用户结算'), "
        "(921, 902, '1', '7', '71', '603', '-2', '', -4, '9', '-18', '6', '用户结算'), "
        "(931, 903, '1', '7', '71', '604', '-1', '', -2, '9', '-9', '6', '用户结算'), "
        "(941, 904, '1', '7', '71', '604', '-1', '', -2, '9', '-9', '6', '用户结算'), "
        "(961, 951, '15', '', '71', '601', '-1', '', null, '9', '-9', '0', ''), "
        "(962, 951, '15', '', '71', '602', '-1', '', null, '9', '-9', '0', ''), "
        "(963, 952, '15', '', '71', '603', '-2', '', null, '9', '-18', '0', ''), "
        "(964, 953, '15', '', '71', '604', '-1', '', null, '9', '-9', '0', ''), "
        "(965, 954, '15', '', '71', '604', '-1', '', null, '9', '-9', '0', '')",
        // As the old steps left them: 601 71 10−3 and 72 +1, 602 71 5−1, 603 71 8−6 and 73 +2, 604 71 1
        // (left).
        "insert into pjkc (KFID, PJID, Qty, Price) values (71, 601, 7, 6), (72, 601, 1, 6), (71, 602, 4, 6), "
        "(72, 602, 0, 6), (71, 603, 2, 6), (73, 603, 2, 6), (71, 604, 1, 6)",
        "insert into djfygl (DJID, ZHID, DWID, KFID, KID, JE) values ('902', '19', '5', '71', '1', '18'), "
        "('902', '1405', '5', '71', '1', '-12')"}) {
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  }
  const std::string stock =
      "select group_concat(concat_ws('/', KFID, PJID, Qty + 0) order by PJID, KFID) from pjkc where PJID "
      "between 601 and 604";
  const std::string lines =
      "select group_concat(concat_ws('/', ID, TDWID, KFID, KCSL + 0, JE + 0, CBDJ + 0) order by ID) from "
      "wxmx where DJID in (901, 902, 903, 904)";
  const std::string postings =
      "select group_concat(concat_ws('/', ZHID, JE + 0) order by ID) from djfygl where DJID = '902'";
  const std::string postings_before = One(db, postings);
  ASSERT_EQ(postings_before, "19/18,1405/-12");

  std::vector<std::string> log;
  std::string error;
  PartLineRepair done = MendWrittenOffLinesLentTheOldWay(
      db, [&](const std::string& line) { log.push_back(line); }, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(done.write_offs_mended, 2u) << "911 and 921";
  EXPECT_EQ(done.audited_given_back, 1u) << "921";
  EXPECT_EQ(done.unplaced_left, 2u) << "931's order has no loan, 941's two naming two technicians";
  // Opening + the loans + the lines: 601 71 10−1, 72 0+1−1; 602 71 5−1, 72 0+1−1; 603 71 8−2, 73 0+2−2;
  // 604 as it stood (left).
  const std::string mended_stock = "71/601/9,72/601/0,71/602/4,72/602/0,71/603/6,73/603/0,71/604/1";
  EXPECT_EQ(One(db, stock), mended_stock);
  const std::string mended =
      "911/7/72/-1/-9/6,912/7/72/-1/-9/6,921/7/73/-2/-18/6,931/7/71/-2/-9/6,941/7/71/-2/-9/6";
  EXPECT_EQ(One(db, lines), mended);
  EXPECT_EQ(One(db, postings), postings_before) << "the audited order's postings stand";
  // Each mended line now reads as the rule has it: a delete gives back exactly its piece in 72.
  const Row line = StoredLine(db, 911);
  EXPECT_TRUE(NumbersEqual(MovedStock(line), StockMovedInState(line)));

  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(
      log[0],
      "配件明细 911（维修单 901）已核销，出入库数量由 -2（仓库 71）改记为 -1（员工仓库 72）：仓库 71 +2，"
      "仓库 72 -1");
  EXPECT_EQ(
      log[1],
      "配件明细 921（维修单 902）已核销，出入库数量由 -4（仓库 71）改记为 -2（员工仓库 73）：仓库 71 +4，"
      "仓库 73 -2；工单已审核，凭证未改");
  EXPECT_EQ(
      log[2],
      "配件明细 931（维修单 903）已核销，出入库数量 -2 与规则的 -1 不符，找不到借出的员工仓库或配件，未改");

  log.clear();
  done = MendWrittenOffLinesLentTheOldWay(
      db, [&](const std::string& line) { log.push_back(line); }, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(done.write_offs_mended + done.audited_given_back, 0u);
  EXPECT_EQ(done.unplaced_left, 2u) << "931 and 941 are found again";
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(One(db, stock), mended_stock);
  EXPECT_EQ(One(db, lines), mended);
}

// Lines a shipment sent before it kept what it shipped: SL, XSL 0, KCSL = SL on an order with a waybill or
// HFJG 2/3. Those that waited for their shipment (ticked 需货运, or every typed line where the work-order
// kind moves no stock at its save) take the shipped form; a line that took its stock at its save in a
// kind that moves it at once, a step's line, a line apart from what it moved, an unshipped order's line
// and a sale's line are left.
TEST(PartLineRepairTest, LinesShippedTheOldWayTakeTheShippedFormAndLinesThatTookTheirStockAtTheSaveStay) {
  TestCompanyDatabase company("shippedform");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  const auto kind_moves_stock = [&](const char* iq) {
    ASSERT_TRUE(db.Execute("delete from sysinfo where BH = 'wxsj'")) << db.error();
    ASSERT_TRUE(db.Execute(std::string("insert into sysinfo (BH, MC, SZ) values ('wxsj', '选项', "
                                       "'{\"B\":{\"iq\":\"") +
                           iq + "\"}}')"))
        << db.error();
  };
  kind_moves_stock("1");
  for (const char* sql : {
           "insert into wxsj (ID, KID, BH, SH, HFJG, FJPH) values (701, '1', 'S1', '1', '2', 'SF-OLD'), "
           "(702, '1', 'S2', '1', '', ''), (703, '1', 'S3', '3', '3', ''), (704, '3', 'S4', '1', '2', "
           "'SF-S')",
           "insert into wxmx (ID, DJID, TDWID, XHY, SL, XSL, KCSL) values "
           "(711, 701, '', '真', '-1', '0', '-1'), (712, 701, '', '', '-2', '', '-2'), "
           "(713, 701, '', '真', '-1', '-1', '-1'), (714, 701, '7', '真', '-1', '0', '-1'), "
           "(715, 701, '', '真', '-2', '0', '-1'), (721, 702, '', '真', '-1', '0', '-1'), "
           "(731, 703, '', '真', '-3', '0', '-3'), (741, 704, '', '真', '-1', '0', '-1')",
       }) {
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  }
  const std::string lines =
      "select group_concat(concat_ws('/', ID, SL + 0, ifnull(XSL,'') + 0, KCSL + 0) order by ID) from wxmx";
  std::vector<std::string> log;
  std::string error;
  PartLineRepair done = GiveShippedFormToLinesShippedTheOldWay(
      db, [&](const std::string& line) { log.push_back(line); }, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(done.shipped_formed, 2u);
  EXPECT_EQ(One(db, lines), "711/-1/-1/-1,712/-2/0/-2,713/-1/-1/-1,714/-1/0/-1,715/-2/0/-1,721/-1/0/-1,"
                            "731/-3/-3/-3,741/-1/0/-1");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "配件明细 711（维修单 701）已随货运单【SF-OLD】发出，记为已发货数量 -1");
  EXPECT_EQ(log[1], "配件明细 731（维修单 703）已随发货发出，记为已发货数量 -3");
  EXPECT_TRUE(PartLineShipped(StoredLine(db, 711)));
  EXPECT_TRUE(NumbersEqual(MovedStock(StoredLine(db, 711)), StockMovedInState(StoredLine(db, 711))))
      << "the line still moved what it holds";

  // In a kind that moves no stock at its save every typed line waited for its shipment.
  kind_moves_stock("0");
  done = GiveShippedFormToLinesShippedTheOldWay(db, {}, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(done.shipped_formed, 1u) << "712";
  const std::string formed = "711/-1/-1/-1,712/-2/-2/-2,713/-1/-1/-1,714/-1/0/-1,715/-2/0/-1,721/-1/0/-1,"
                             "731/-3/-3/-3,741/-1/0/-1";
  EXPECT_EQ(One(db, lines), formed);
  done = GiveShippedFormToLinesShippedTheOldWay(db, {}, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(done.shipped_formed, 0u) << "a second run changes nothing";
  EXPECT_EQ(One(db, lines), formed);
}

// A sale's lines a peer's shipment sent before it kept what it shipped (its head shipped or signed): a
// waiting line takes the shipped form; a line that took its stock at its save, an unshipped sale's line, a
// mirror line and a work order's line are left, and a second run changes nothing.
TEST(PartLineRepairTest, GoodsLinesShippedTheOldWayTakeTheShippedForm) {
  TestCompanyDatabase company("goodsshipped");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  for (const char* sql : {
           "insert into wxsj (ID, KID, BH, SH, HFJG, FJPH) values (801, '3', 'G1', '3', '2', 'SF-G1'), "
           "(802, '3', 'G2', '3', '', ''), (803, '3', 'G3', '1', '3', ''), (804, '1', 'G4', '1', '', '')",
           "insert into wxmx (ID, DJID, KID, TDWID, ZT, XHY, SL, XSL, KCSL) values "
           "(811, 801, '3', '', '', '真', '-2', '0', '-2'), (812, 801, '3', '', '', '', '-1', '0', '-1'), "
           "(813, 801, '3', '', 'DB', '真', '-1', '0', '-1'), (821, 802, '3', '', '', '真', '-1', '0', '-1'), "
           "(831, 803, '3', '', '', '真', '-4', '0', '-4'), (841, 804, '1', '', '', '真', '-1', '0', '-1')",
       }) {
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  }
  const std::string lines =
      "select group_concat(concat_ws('/', ID, SL + 0, XSL + 0, KCSL + 0) order by ID) from wxmx";
  std::vector<std::string> log;
  std::string error;
  PartLineRepair done = GiveShippedFormToGoodsLinesShippedTheOldWay(
      db, [&](const std::string& line) { log.push_back(line); }, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(done.shipped_formed, 2u);
  const std::string formed = "811/-2/-2/-2,812/-1/0/-1,813/-1/0/-1,821/-1/0/-1,831/-4/-4/-4,841/-1/0/-1";
  EXPECT_EQ(One(db, lines), formed);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "配件明细 811（单据 801）已随货运单【SF-G1】发出，记为已发货数量 -2");
  EXPECT_TRUE(PartLineShipped(StoredLine(db, 811)));
  done = GiveShippedFormToGoodsLinesShippedTheOldWay(db, {}, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(done.shipped_formed, 0u) << "a second run changes nothing";
  EXPECT_EQ(One(db, lines), formed);
}

}  // namespace
}  // namespace vz
