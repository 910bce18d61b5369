// A company database of an older installation, without the secondary indexes: the host adds them when
// it starts (and nothing twice when it starts again), and every list, search, history and document
// query of the desk answers row for row as it did without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client/data/count_query.h"
#include "client/shell/date_texts.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/document_query_controller.h"
#include "client/workorders/order_list_query.h"
#include "client/workorders/work_order_tools.h"
#include "common/text.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/database_schema.h"

namespace vz {
namespace {

using Answer = std::vector<std::vector<std::optional<std::string>>>;

// 300 customers, two by two sharing a fixed-line number (and every number beginning "138000");
// 3,000 work orders of five states over a year with their customers' numbers, part lines (each order's
// 材料费 what its lines add, as its saves left it), technicians, service lines, money lines and
// postings; goods documents; calls and stock rows. Beside them, the
// phone searches' edge cases: an order with the number in both phones, numbers missing (NULL) on one
// side or both, the number inside a longer one, a goods document of another kind carrying it, and
// numbers holding the LIKE wildcards literally.
const char* const kCompany[] = {
    "insert into khsj (ID, BH, MC, GDDH, YDDH, KFBZ) select 1000 + seq, concat('DW', seq), concat('客户', "
    "seq), "
    "concat('138000', lpad(seq % 150, 5, '0')), concat('139', lpad(seq, 8, '0')), '真' from seq_1_to_300",
    "insert into wxsj (ID, KID, BH, ZH, DWID, KHXM, GDDH, YDDH, RQ, WGRQ, HHZT, JCF, CLF, QTF, HJJE, YGID, "
    "MDID, "
    "DQPP, WXYXM, NO) select 5000 + seq, '1', concat('WX', 10000 + seq), if(seq % 7 = 0, '1', '0'), 1001 + "
    "seq % "
    "300, "
    "concat('客户', 1 + seq % 300), concat('138000', lpad((1 + seq % 300) % 150, 5, '0')), "
    "concat('139', lpad(1 + seq % 300, 8, '0')), concat(date_add('2024-01-01', interval (seq * 37) % 366 "
    "day), "
    "' 09:', lpad(seq % 60, 2, '0')), concat(date_add('2024-01-02', interval (seq * 37) % 366 day), ' "
    "10:00'), "
    "elt(1 + seq % 5, '待修', '维修中', '待取件', '已完成', '已取件'), 30, seq % 200, seq % 3, 30 + seq % "
    "500, "
    "900 + seq % 4, '1', concat('品牌', seq % 9), elt(1 + seq % 4, '维修员1', '维修员2', '维修员1 维修员3', "
    "''), seq from seq_1_to_3000",
    "insert into wxsj (ID, KID, BH, DWID, RQ, HJJE, MDID, NO) select 9000 + seq, elt(1 + seq % 2, '2', '3'), "
    "concat('D', seq), 1001 + seq % 300, concat(date_add('2024-01-01', interval (seq * 11) % 366 day), ' "
    "11:00'), "
    "100 + seq, '1', seq from seq_1_to_400",
    "insert into wxsj (ID, KID, BH, ZH, GDDH, YDDH, RQ, HHZT, YGID, MDID, NO) values "
    "(9501, '1', 'WX9501', '0', '13811112222', '13811112222', '2024-06-01 09:00', '待修', 901, '1', 9501), "
    "(9502, '1', 'WX9502', NULL, NULL, '86-13811112222', '2024-06-02 09:00', '维修中', 902, '1', 9502), "
    "(9503, '1', 'WX9503', '0', '013811112222', NULL, '2024-06-03 09:00', '待修', 901, '1', 9503), "
    "(9504, '1', 'WX9504', '0', NULL, NULL, '2024-06-04 09:00', '待修', 901, '1', 9504), "
    "(9505, '2', 'D9505', '', '13811112222', '', '2024-06-05 09:00', '', '', '1', 9505), "
    "(9506, '1', 'WX9506', '0', '5%_1', '', '2024-06-06 09:00', '待修', 903, '1', 9506), "
    "(9507, '1', 'WX9507', '0', '5a_1', '5xx1', '2024-06-07 09:00', '待修', 903, '1', 9507)",
    "insert into ygsj (ID, BH, MC) select 900 + seq, concat('Y', seq), concat('维修员', seq) from seq_0_to_3",
    "insert into pjsj (ID, BH, MC) select 600 + seq, concat('P', seq), concat('配件', seq) from seq_0_to_19",
    "insert into fwxm (ID, BH, MC) values (501, 'F01', '上门费')",
    "insert into wxmx (DJID, KID, PJID, KFID, SL, DJ, JE, RQ) select 5000 + seq % 3000 + 1, '1', 600 + seq % "
    "20, "
    "1, -1, 20, -20, date_add('2024-01-01', interval seq % 366 day) from seq_1_to_4000",
    // A part fitted out of stock (SL -1, JE -20) adds 20 to its order's 材料费.
    "update wxsj h join (select DJID, count(*) N from wxmx group by DJID) l on l.DJID = h.ID "
    "set h.CLF = 20 * l.N",
    "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) select 5000 + seq, 900 + seq % 4, seq % 30, seq % 5 "
    "from seq_1_to_3000",
    // Technician rows whose order number is written otherwise: they still meet their order as a number.
    "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('05012', 901, 7, 1), ('5012 ', 902, 3, 0), "
    "('', 901, 5, 5)",
    "insert into wxfwxm (DJID, FWID, FWJE) select 5000 + seq, 501, 40 from seq_1_to_3000 where seq % 2 = 0",
    "insert into sfkmx (DJID, DWID, RQ, JE, TYPE, KID, ZHID, SFKDID) select 5000 + seq, 1001 + seq % 300, "
    "date_add('2024-01-01', interval (seq * 37) % 366 day), 30 + seq % 500, '进', '1', 1, 5000 + seq "
    "from seq_1_to_3000 where seq % 3 <> 0",
    "insert into djfygl (DJID, DWID, RQ, JE, ZHID, KID) select 5000 + seq, 1001 + seq % 300, "
    "date_add('2024-01-01', interval (seq * 37) % 366 day), 30 + seq % 500, '19', '1' from seq_1_to_3000 "
    "where seq % 3 = 0",
    "insert into ldrz (LDHM, RQ, SJ, FX) select concat('138000', lpad(seq % 150, 5, '0')), "
    "concat(date_add('2024-01-01', interval seq % 366 day), ' 10:00'), '10:00', '1' from seq_1_to_1000",
    "insert into pjkc (PJID, KFID, Qty, Price) select 600 + seq % 20, 1 + seq div 20, 10, 5 from seq_0_to_99",
};

class OrderListIndexesTest : public testing_support::DeskHostTest<::testing::Test> {
 protected:
  // The rows are written while the host is stopped, so that no start of it is bringing the database up
  // to date meanwhile.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    host_->Stop();
    SeedCompanyDatabase({std::begin(kCompany), std::end(kCompany)});
    if (!host_->StartAgain()) ADD_FAILURE() << "the host did not start again";
  }

  static MysqlConnection Root() {
    MysqlConnection db;
    EXPECT_TRUE(host_->Connect(db));
    return db;
  }

  // "table.index" of each secondary index the company tables have beside the schema's own, with how many
  // times the name stands for a first column (1 each unless an index were made twice). The keys' table
  // is the host's, with indexes of its own.
  static std::map<std::string, int> SecondaryIndexes(MysqlConnection& db) {
    std::map<std::string, int> found;
    const auto rows = db.Query(
        "select lower(TABLE_NAME), lower(INDEX_NAME) from information_schema.STATISTICS where TABLE_SCHEMA = "
        "database() and INDEX_NAME not in ('PRIMARY', 'sfkdid') and SEQ_IN_INDEX = 1 and TABLE_NAME not in "
        "('savekey', 'wxhy')");
    EXPECT_TRUE(rows) << db.error();
    if (rows) {
      for (const auto& row : rows->rows) ++found[*row[0] + "." + *row[1]];
    }
    return found;
  }

  static std::map<std::string, int> AllSecondaryIndexes() {
    std::map<std::string, int> all;
    for (const SecondaryIndex& index : CompanySecondaryIndexes()) {
      all[std::string(index.table) + "." + std::string(index.index.name)] = 1;
    }
    return all;
  }

  // The desk's queries at this size: the repair list's pages in each state and search, its totals,
  // the histories, the incoming call's look-ups, the goods document query, a stored order's reads,
  // the call log's names and a partner's money lines.
  // The repair list's selects: every state, two states alone, the keyword, phone and advanced
  // searches, a month, and the installation list.
  static std::vector<std::string> Lists() {
    OrderQueryInput input;
    input.search_fields = {
        {"RQ", "2024-01-01", ""}, {"RQ", "2024-12-31", ""}, {"MDID", "", ""}, {"JSDWID", "", ""}};
    input.column_keys = {"BH", "KHXM", "GDDH", "HHZT", "RQ", "HJJE"};
    input.advanced_fields = {
        {"BH", "", ""}, {"DWID", "", ""}, {"GDDH", "", ""}, {"DQPP", "", ""}, {"YGID", "", ""}};
    std::vector<std::string> lists;
    lists.push_back(BuildOrderListQuery(input));
    for (const char* state : {"待修", "已取件"}) {
      OrderQueryInput one = input;
      one.checked_states = {state};
      lists.push_back(BuildOrderListQuery(one));
    }
    OrderQueryInput keyword = input;
    keyword.keyword = "客户12";
    lists.push_back(BuildOrderListQuery(keyword));
    OrderQueryInput phone = input;
    phone.keyword_mode = false;
    phone.advanced_fields[2].value = "13800000012";
    lists.push_back(BuildOrderListQuery(phone));
    OrderQueryInput advanced = input;
    advanced.keyword_mode = false;
    advanced.advanced_fields[3].value = "品牌3";
    advanced.advanced_fields[4] = {"YGID", "维修员1", "901"};
    lists.push_back(BuildOrderListQuery(advanced));
    OrderQueryInput month = input;
    month.search_fields[0].value = "2024-03-01";
    month.search_fields[1].value = "2024-03-31";
    lists.push_back(BuildOrderListQuery(month));
    OrderQueryInput store = input;
    store.search_fields[2].data = "1";
    lists.push_back(BuildOrderListQuery(store));
    OrderQueryInput installations = input;
    installations.kind = "1";
    lists.push_back(BuildOrderListQuery(installations));
    return lists;
  }

  static std::vector<std::string> Queries() {
    const std::string ordering = OrderListOrdering(false, false);
    std::vector<std::string> queries;
    for (const std::string& list : Lists()) {
      queries.push_back(list + ordering + " limit 0,100");
      queries.push_back(list + ordering + " limit 1000,100");
      queries.push_back(CountQueryFor(list + ordering));
      queries.push_back(OrderTotalsQuery(ConditionTail(list + ordering)));
      queries.push_back(OrderListPageQuery(list, ordering, 0, 100));
    }
    queries.push_back(Lists().front() + OrderListOrdering(true, false) + " limit 0,100");
    queries.push_back("select * from wxsj where " +
                      OrderHistoryCondition("GDDH", "13800000012", 0, DateTime{}) + " limit 0,20");
    queries.push_back(OrderHistoryQuery("GDDH", "13800000012", 0, DateTime{}));
    for (const char* number : {"13800000012", "138000", "13900000007"}) {
      queries.push_back("select ID,MC,GDDH,YDDH,LXDZ,CZ,DZYJ,JDRQ from khsj where GDDH like'" +
                        std::string(number) + "%' or YDDH like '" + number + "%' limit 0,1");
      queries.push_back(
          " select wxsj.BH,wxsj.WGRQ,wxsj.DQPP,wxsj.DQXH,wxsj.JH1,wxsj.WXCS,wxsj.WXYXM,wxsj.ID as wxid from "
          "wxsj "
          "where GDDH = '" +
          std::string(number) + "' or YDDH = '" + number + "' limit 0,20");
    }
    queries.push_back(
        " select wxsj.BH,wxsj.WGRQ,wxsj.DQPP,wxsj.DQXH,wxsj.JH1,wxsj.WXCS,wxsj.WXYXM,wxsj.ID as wxid from "
        "wxsj "
        "where DWID='1012' limit 0,20");
    DocumentQuerySearch documents;
    documents.start = "2024-02-01";
    documents.end = "2024-02-29";
    queries.push_back(DocumentQuerySql(DocumentQueryCondition(documents, {})) + " limit 0,100");
    documents.partner_id = 1012;
    queries.push_back(DocumentQuerySql(DocumentQueryCondition(documents, {2, 3})) + " limit 0,100");
    for (const char* order : {"5012", "5999"}) {
      const std::string id(order);
      queries.push_back("select * from wxsj where ID = '" + id + "'");
      queries.push_back("select wxyg.*,ygsj.* from wxyg join ygsj ON wxyg.ygid=ygsj.id  where DJID ='" + id +
                        "'");
      queries.push_back(
          "select pjsj.BH as BH,wxmx.*,pjsj.* from wxmx join pjsj ON wxmx.pjid=pjsj.id  where DJID ='" + id +
          "'");
      queries.push_back("select wxfwxm.*,fwxm.* from wxfwxm join fwxm ON wxfwxm.FWID=fwxm.id  where DJID ='" +
                        id + "'");
      queries.push_back("select * from sfkmx where DJID = '" + id + "'");
      queries.push_back("select * from djfygl where DJID = '" + id + "'");
    }
    queries.push_back(
        "select ldrz.ID, ldrz.LDHM, khsj.ID, khsj.MC from ldrz left join khsj on khsj.GDDH = ldrz.LDHM or "
        "khsj.YDDH = ldrz.LDHM where ldrz.RQ >= '2024-03-01' and ldrz.RQ <= '2024-03-31 23:59' order by "
        "ldrz.ID "
        "desc, khsj.ID limit 0,100");
    queries.push_back(
        "select wxsj.ID, wxsj.RQ, wxsj.HJJE, sum(sfkmx.JE) from wxsj left join sfkmx on wxsj.id = sfkmx.djid "
        "where wxsj.DWID = '1012' and wxsj.RQ >= '2024-02-01' group by wxsj.ID order by wxsj.RQ, wxsj.ID");
    queries.push_back("select * from pjkc where pjid ='605' AND KFID = '1'");
    return queries;
  }

  static Answer Rows(MysqlConnection& db, const std::string& sql) {
    const auto result = db.Query(sql);
    EXPECT_TRUE(result) << sql << ": " << db.error();
    return result ? result->rows : Answer{};
  }

  static std::vector<Answer> Answers(MysqlConnection& db) {
    std::vector<Answer> answers;
    for (const std::string& sql : Queries()) answers.push_back(Rows(db, sql));
    return answers;
  }

  // Waits until the host's start has recorded every migration of the database and let its lock go;
  // false after two minutes.
  static bool AwaitMigrations(MysqlConnection& db) {
    const std::string done =
        "select (select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() and "
        "TABLE_NAME = 'vzmigration') = 1 and (select count(*) from vzmigration) = " +
        std::to_string(CompanyMigrationNames().size());
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
         std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
      const auto result = db.Query(done);
      if (result && !result->rows.empty() && result->rows[0][0].value_or("") == "1" &&
          MigrationLockHold(db, host_->database(), 0).taken())
        return true;
    }
    return false;
  }

  // Waits for the host's start-up to have added every index; the indexes found at the end.
  static std::map<std::string, int> AwaitIndexes(MysqlConnection& db) {
    const std::map<std::string, int> wanted = AllSecondaryIndexes();
    std::map<std::string, int> found;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
         std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
      found = SecondaryIndexes(db);
      if (found == wanted) break;
    }
    return found;
  }
};

TEST_F(OrderListIndexesTest, AnOlderDatabaseGetsTheIndexesAtTheHostsStartAndAnswersAsBefore) {
  MysqlConnection db = Root();
  // A new database has every index; an older one, made by an older host, has none of them and no
  // record of migrations. The host is stopped first: whatever its first start began has ended.
  EXPECT_EQ(SecondaryIndexes(db), AllSecondaryIndexes());
  host_->Stop();
  ASSERT_TRUE(db.Execute("drop table if exists vzmigration"));
  for (const SecondaryIndex& index : CompanySecondaryIndexes()) {
    ASSERT_TRUE(db.Execute("alter table " + std::string(index.table) + " drop index " +
                           std::string(index.index.name)))
        << db.error();
  }
  ASSERT_TRUE(SecondaryIndexes(db).empty());
  ASSERT_TRUE(db.Execute("analyze table wxsj, khsj, wxmx, wxyg, wxfwxm, sfkmx, djfygl, pjkc, ldrz"));
  const std::vector<Answer> before = Answers(db);

  ASSERT_TRUE(host_->StartAgain());
  // Every step of the start has run (the later ones change no row of this company), not only the indexes'.
  ASSERT_TRUE(AwaitMigrations(db));
  EXPECT_EQ(SecondaryIndexes(db), AllSecondaryIndexes());
  ASSERT_TRUE(db.Execute("analyze table wxsj, khsj, wxmx, wxyg, wxfwxm, sfkmx, djfygl, pjkc, ldrz"));
  const std::vector<Answer> after = Answers(db);
  const std::vector<std::string> queries = Queries();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i], before[i]) << queries[i];
  }
  // The lists do find rows, so that equal answers mean something.
  EXPECT_EQ(before[0].size(), 100u);
  EXPECT_EQ(before[1].size(), 100u);

  // The totals line finds each order's technicians by key, with the sums of the plain join.
  for (const std::string& list : Lists()) {
    const std::string tail = ConditionTail(list + OrderListOrdering(false, false));
    const auto keyed = db.Query(OrderTotalsQuery(tail));
    const auto plain = db.Query(
        "SELECT SUM(wxsj.JCF) AS jcf ,SUM(wxsj.CLF) AS clf  ,SUM(wxsj.QTF) AS qtf ,SUM(wxsj.HJJE) AS hjf "
        ",SUM(ifnull(b1.tc,0)) AS wxtc ,SUM(ifnull(b1.qttc,0)) AS wxqttc FROM wxsj  LEFT JOIN (SELECT "
        "djid,SUM(wxytc) AS tc,SUM(wxyqttc) AS qttc FROM wxyg GROUP BY djid) AS b1 ON wxsj.id=b1.djid " +
        tail);
    ASSERT_TRUE(keyed && plain) << db.error();
    EXPECT_EQ(keyed->rows, plain->rows) << tail;
  }

  // A second start finds everything in place and adds nothing.
  host_->Stop();
  ASSERT_TRUE(host_->StartAgain());
  EXPECT_EQ(AwaitIndexes(db), AllSecondaryIndexes());
}

// The searches that ask the server to find their orders in the list's index (a phone, a technician) and
// the editor's history by phone through the phone indexes answer row for row, in the same order and
// with the same count, as the statements the desk sent before them.
TEST_F(OrderListIndexesTest, IndexedSearchesAndThePhoneHistoryAnswerAsTheirEarlierStatements) {
  MysqlConnection db = Root();
  EXPECT_EQ(AwaitIndexes(db), AllSecondaryIndexes());
  const auto answer = [&](const std::string& sql) { return Rows(db, sql); };
  // The orders' IDs: the first column of a whole order, the last of a list row.
  const auto ids = [](const Answer& rows, bool last) {
    std::vector<std::string> found;
    for (const auto& row : rows) found.push_back((last ? row.back() : row.front()).value_or("NULL"));
    return found;
  };

  OrderQueryInput base;
  base.search_fields = {
      {"RQ", "2024-01-01", ""}, {"RQ", "2024-12-31", ""}, {"MDID", "", ""}, {"JSDWID", "", ""}};
  base.column_keys = {"BH", "GDDH", "HHZT", "RQ"};
  base.advanced_fields = {{"BH", "", ""}, {"GDDH", "", ""}, {"DQPP", "", ""}, {"YGID", "", ""}};
  base.keyword_mode = false;
  const struct {
    const char* what;
    const char* phone;
    const char* technician;
    std::function<void(OrderQueryInput&)> change;
  } searches[] = {
      {"a phone in either column, NULLs and another kind beside it", "13811112222", "",
       [](OrderQueryInput&) {}},
      {"a phone found in hundreds of orders", "138000", "", [](OrderQueryInput&) {}},
      {"typed wildcards literal", "5%_", "", [](OrderQueryInput&) {}},
      {"a phone and a ticked state", "138000", "", [](OrderQueryInput& in) { in.checked_states = {"待修"}; }},
      {"a phone without the date range", "138000", "", [](OrderQueryInput& in) { in.date_range_on = false; }},
      {"a phone in the installation list", "138000", "", [](OrderQueryInput& in) { in.kind = "1"; }},
      {"a technician", "", "901", [](OrderQueryInput&) {}},
      {"a technician, a brand and a phone", "138000", "902",
       [](OrderQueryInput& in) { in.advanced_fields[2].value = "品牌"; }},
  };
  constexpr std::string_view kHint = " ignore index (PRIMARY)";
  const std::string ordering = OrderListOrdering(false, false);
  for (const auto& search : searches) {
    OrderQueryInput input = base;
    input.advanced_fields[1].value = search.phone;
    if (*search.technician) input.advanced_fields[3] = {"YGID", "维修员", search.technician};
    search.change(input);
    const std::string now = BuildOrderListQuery(input);
    std::string earlier = now;
    const std::size_t at = earlier.find(kHint);
    ASSERT_NE(at, std::string::npos) << search.what;
    earlier.erase(at, kHint.size());
    const Answer count = answer(CountQueryFor(now + ordering));
    EXPECT_EQ(count, answer(CountQueryFor(earlier + ordering))) << search.what;
    ASSERT_FALSE(count.empty()) << search.what;
    for (const int offset : {0, 30}) {
      const std::string limit = " limit " + std::to_string(offset) + ",100";
      const Answer plain = answer(now + ordering + limit);
      EXPECT_EQ(plain, answer(earlier + ordering + limit)) << search.what << limit;
      // The page as the list asks it: its IDs found and counted in one pass, each row carrying the count.
      Answer page = answer(OrderListPageQuery(now, ordering, offset, 100));
      for (auto& row : page) {
        ASSERT_FALSE(row.empty());
        EXPECT_EQ(row.back(), count[0][0]) << search.what << limit;
        row.pop_back();
      }
      EXPECT_EQ(page, plain) << search.what << limit;
    }
    EXPECT_EQ(answer(OrderTotalsQuery(ConditionTail(now + ordering))),
              answer(OrderTotalsQuery(ConditionTail(earlier + ordering))))
        << search.what;
    EXPECT_FALSE(count.empty() || count[0][0] == "0") << search.what;
  }
  // The first search finds the repair orders with the number in either phone, once each.
  base.advanced_fields[1].value = "13811112222";
  EXPECT_EQ(ids(answer(BuildOrderListQuery(base) + ordering + " limit 0,100"), true),
            (std::vector<std::string>{"9503", "9502", "9501"}));

  for (const char* key : {"GDDH", "YDDH"}) {
    for (const char* typed : {"13811112222", "138000", "5%_", "86-1381", "O'B"}) {
      const std::string now = OrderHistoryQuery(key, typed, 30, DateTime{});
      const std::string walk =
          "select * from wxsj where " + OrderHistoryCondition(key, typed, 30, DateTime{}) + " limit 0,20";
      // The form that read both phone indexes through a union.
      const std::string pattern = "'%" + EscapeSqlLike(typed) + "%'";
      const std::string earlier = "select straight_join wxsj.* from (select ID from wxsj where GDDH like " +
                                  pattern + " union select ID from wxsj where YDDH like " + pattern +
                                  ") as m join wxsj on wxsj.ID = m.ID order by wxsj.ID limit 0,20";
      const Answer shown = answer(now);
      EXPECT_EQ(shown, answer(walk)) << key << " " << typed;
      EXPECT_EQ(shown, answer(earlier)) << key << " " << typed;
    }
  }
  // The caller's orders by an exact number still find them through an index, either phone.
  for (const char* column : {"GDDH", "YDDH"}) {
    const auto plan =
        db.Query(std::string("explain select ID from wxsj where ") + column + " = '13811112222'");
    ASSERT_TRUE(plan && !plan->rows.empty()) << db.error();
    const int type = plan->FieldIndex("type");
    ASSERT_GE(type, 0);
    EXPECT_EQ(plan->rows.front()[type].value_or(""), "ref") << column;
  }
  // Every kind's orders, each once, by ID; a number found in more than 20 orders shows the first 20.
  const Answer history = answer(OrderHistoryQuery("GDDH", "13811112222", 0, DateTime{}));
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(ids(history, false), (std::vector<std::string>{"9501", "9502", "9503", "9505"}));
  const Answer many = answer(OrderHistoryQuery("YDDH", "138000", 0, DateTime{}));
  ASSERT_EQ(many.size(), 20u);
  EXPECT_EQ(many.front()[0], "5001");
  EXPECT_EQ(ids(answer(OrderHistoryQuery("GDDH", "5%_", 0, DateTime{})), false),
            std::vector<std::string>{"9506"});
}

// Each list as the desk asks it now (a path chosen by what the condition reads, a page reached through
// its IDs first) answers the same rows in the same order, with the same count and totals, as the
// statement the desk sent before: the plain select with its ordering and limit.
TEST_F(OrderListIndexesTest, ListPagesAndTheirPathsAnswerAsThePlainStatement) {
  MysqlConnection db = Root();
  EXPECT_EQ(AwaitIndexes(db), AllSecondaryIndexes());
  const auto answer = [&](const std::string& sql) { return Rows(db, sql); };
  OrderQueryInput base;
  base.search_fields = {
      {"RQ", "2024-01-01", ""}, {"RQ", "2024-12-31", ""}, {"MDID", "", ""}, {"JSDWID", "", ""}};
  base.column_keys = {"BH", "KHXM", "GDDH", "HHZT", "WXYXM", "RQ", "HJJE"};
  base.advanced_fields = {
      {"BH", "", ""}, {"DWID", "", ""}, {"GDDH", "", ""}, {"DQPP", "", ""}, {"YGID", "", ""}};
  const struct {
    const char* what;
    std::function<void(OrderQueryInput&)> change;
  } lists[] = {
      {"every state, a year", [](OrderQueryInput&) {}},
      {"one state", [](OrderQueryInput& in) { in.checked_states = {"待修"}; }},
      {"a keyword over a year", [](OrderQueryInput& in) { in.keyword = "客户12"; }},
      {"a keyword over a month",
       [](OrderQueryInput& in) {
         in.search_fields[0].value = "2024-03-01";
         in.keyword = "客户1";
       }},
      {"own orders over a year",
       [](OrderQueryInput& in) {
         in.own_orders_only = true;
         in.operator_name = "维修员1";
       }},
      {"a brand alone",
       [](OrderQueryInput& in) {
         in.keyword_mode = false;
         in.advanced_fields[3].value = "品牌3";
       }},
      {"a phone",
       [](OrderQueryInput& in) {
         in.keyword_mode = false;
         in.advanced_fields[2].value = "138000";
       }},
      {"a store, the installation list",
       [](OrderQueryInput& in) {
         in.search_fields[2].data = "1";
         in.kind = "1";
       }},
  };
  constexpr std::string_view kWalk = " use index (PRIMARY)";
  for (const auto& list : lists) {
    OrderQueryInput input = base;
    list.change(input);
    const std::string now = BuildOrderListQuery(input);
    std::string plain = now;
    if (const std::size_t at = plain.find(kWalk); at != std::string::npos) plain.erase(at, kWalk.size());
    for (const std::string& ordering :
         {OrderListOrdering(false, false), OrderListOrdering(true, false), OrderListOrdering(false, true)}) {
      const std::string what = std::string(list.what) + ordering;
      const Answer count = answer(CountQueryFor(now + ordering));
      ASSERT_FALSE(count.empty() || !count[0][0]) << what;
      EXPECT_EQ(count, answer(CountQueryFor(plain + ordering))) << what;
      EXPECT_EQ(answer(OrderTotalsQuery(ConditionTail(now + ordering))),
                answer(OrderTotalsQuery(ConditionTail(plain + ordering))))
          << what;
      const long long total = std::stoll(*count[0][0]);
      EXPECT_GT(total, 0) << what;
      for (const long long offset : {0LL, 100LL, total / 2, total - 1, total}) {
        const std::string limit = " limit " + std::to_string(offset) + ",100";
        Answer page = answer(OrderListPageQuery(now, ordering, static_cast<int>(offset), 100));
        // The rows carry the list's count last, where they count it themselves.
        if (!page.empty() && page.front().size() > Rows(db, plain + " limit 0,1").front().size()) {
          for (auto& row : page) {
            EXPECT_EQ(row.back(), count[0][0]) << what << limit;
            row.pop_back();
          }
        }
        EXPECT_EQ(page, answer(plain + ordering + limit)) << what << limit;
        EXPECT_EQ(page.size(), static_cast<std::size_t>(std::clamp(total - offset, 0LL, 100LL)))
            << what << limit;
      }
    }
  }

  // The technicians' order has the ID as its last key: page by page, every order of the list once.
  OrderQueryInput every = base;
  const std::string list = BuildOrderListQuery(every);
  const std::string ordering = OrderListOrdering(false, true);
  std::set<std::string> seen;
  std::size_t shown = 0;
  for (int offset = 0;; offset += 100) {
    const Answer page = answer(OrderListPageQuery(list, ordering, offset, 100));
    if (page.empty()) break;
    shown += page.size();
    for (const auto& row : page) seen.insert(row[row.size() - 2].value_or(""));  // wxid, then the count
  }
  const Answer count = answer(CountQueryFor(list + ordering));
  ASSERT_FALSE(count.empty());
  EXPECT_EQ(std::to_string(shown), count[0][0].value_or(""));
  EXPECT_EQ(seen.size(), shown);
}

// The serial-number history shows the 20 orders that the walk through the table by ID shows first,
// whatever index the server would read for its date range.
TEST_F(OrderListIndexesTest, TheSerialNumberHistoryShowsTheFirstOrdersById) {
  MysqlConnection db = Root();
  EXPECT_EQ(AwaitIndexes(db), AllSecondaryIndexes());
  ASSERT_TRUE(db.Execute("update wxsj set JH1 = concat('SN-', 1 + ID % 7) where ID between 5001 and 8000"));
  const DateTime today{2025, 1, 1};
  for (const int days : {0, 30}) {
    const std::string now = OrderHistoryQuery("JH1", "SN-3", days, today);
    const std::string walk = "select * from wxsj ignore index (wxsj_rq, wxsj_list) where " +
                             OrderHistoryCondition("JH1", "SN-3", days, today) + " limit 0,20";
    const auto shown = db.Query(now);
    const auto walked = db.Query(walk);
    ASSERT_TRUE(shown && walked) << db.error();
    EXPECT_EQ(shown->rows, walked->rows) << now;
    EXPECT_EQ(shown->rows.size(), 20u) << now;
  }
  ASSERT_TRUE(db.Execute("update wxsj set JH1 = '' where ID between 5001 and 8000"));
}

}  // namespace
}  // namespace vz
