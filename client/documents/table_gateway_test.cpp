// The table gateway against the host and a fresh company database: each table's insert checks with
// their messages, new ids, updates and deletes of every kind of table, searches, combo contents and
// the company settings the login loads.
#include "client/documents/table_gateway.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "client/data/data_service.h"
#include "client/data/page_state.h"
#include "client/data/system_settings.h"
#include "client/data/testing/cutting_proxy.h"
#include "client/documents/testing/gateway_fixture.h"

namespace vz {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A column not listed is never set, so cases can tell a missing column from an empty one: the pjsj
// case sets MC to "", the khsj case leaves MC out, and both must be refused.
Row MakeRow(const Fields& fields) {
  Row row;
  for (const auto& [name, value] : fields) row.Set(name, value);
  return row;
}

class TableGatewayTest : public testing_support::GatewayFixture {};

// Three records are stored first so that the later cases have codes to collide with. Each case
// then compares the message and the table's row count, since a right message alone would not show
// that nothing was written.
TEST_F(TableGatewayTest, InsertChecksRefuseWithTheirMessageAndSendNothing) {
  Row warehouse = MakeRow({{"BH", "KF-dup"}, {"MC", "仓一"}});
  Row partner = MakeRow({{"BH", "DW-dup"}, {"MC", "单位一"}});
  Row article = MakeRow({{"BH", "ZL-dup"}});  // an article needs no name
  ASSERT_EQ(gateway().InsertWarehouse(warehouse), "");
  ASSERT_EQ(gateway().InsertPartner(partner), "");
  ASSERT_EQ(gateway().InsertKnowledgeArticle(article), "");
  // The logged-in administrator is a staff record that surely exists, so this name is taken
  // without inserting another one.
  const std::string staff_name = login_.Get("MC");
  struct Case {
    GatewayTable table;
    Fields fields;
    std::string message;
  };
  const Case cases[] = {
      {GatewayTable::kPjsj, {{"BH", "P1"}, {"MC", ""}}, "您还没有输入名称，此项是必填项！"},
      {GatewayTable::kKhsj, {{"BH", "D1"}}, "您还没有输入客户名称，此项是必填项！"},
      {GatewayTable::kKhsj, {{"BH", "DW-dup"}, {"MC", "单位二"}}, "往来单位编号重复了，请修改！"},
      {GatewayTable::kKfsj, {{"BH", "KF-dup"}, {"MC", "仓二"}}, "编号重复了，请修改！"},
      {GatewayTable::kYgsj, {{"BH", "Y1"}}, "您还没有输入员工的姓名，此项是必填项！"},
      // The name is checked before the code.
      {GatewayTable::kYgsj,
       {{"BH", "000"}, {"MC", staff_name}},
       "相同的名称已存在！\r\n\r\n名称不能重复，请修改。"},
      {GatewayTable::kYgsj, {{"BH", "000"}, {"MC", "新员工"}}, "编号重复了，请修改！"},
      {GatewayTable::kDqpp, {{"BH", "B1"}}, "您还没有输入名称，此项是必填项！"},
      {GatewayTable::kJcxx, {{"BM", "J1"}}, "您还没有输入名称，此项是必填项！"},
      {GatewayTable::kZtk, {{"MC", ""}}, "您还没有输入名称，此项是必填项！"},
      {GatewayTable::kDylb, {{"MC", ""}}, "您还没有输入名称，此项是必填项！"},
      {GatewayTable::kHfxx, {{"BH", "H1"}}, "您还没有输入回访名称，此项是必填项！"},
      {GatewayTable::kDxsj, {{"MC", "短信"}}, "您还没有输入手机号，此项是必填项！"},
      {GatewayTable::kHfmx, {{"DJID", ""}}, "丢失关联ID"},
      {GatewayTable::kHfmx, {{"DJID", "0"}}, "丢失关联ID"},
      {GatewayTable::kHfmx, {{"DJID", "abc"}}, "丢失关联ID"},
      {GatewayTable::kWxzl, {{"BH", "ZL-dup"}, {"MC", "文章"}}, "编号重复了，请修改！"},
  };
  for (const Case& c : cases) {
    const std::string table(GatewayTableName(c.table));
    // Counted anew for every case, because the cases go to different tables.
    const int before = Count(table);
    Row row = MakeRow(c.fields);
    // Partners go through their own insert, which also advances the partner counter in klb; the
    // other tables share the generic one.
    const std::string answer =
        c.table == GatewayTable::kKhsj ? gateway().InsertPartner(row) : gateway().Insert(c.table, row);
    EXPECT_EQ(answer, c.message) << table;
    EXPECT_EQ(Count(table), before) << table;
  }
}

// The link goes after the host stored a new record and before its reply: saved again, the record is
// answered as stored (its code not refused as taken by itself) and not stored twice, whether it went
// as one statement (a warehouse) or as a batch (an account, placed under account 101).
// The link goes after the host stored the record and before its reply: the sender finishes the insert
// (the warehouse's own insert, the account's batch) and the caller gets the stored record's id.
TEST_F(TableGatewayTest, ARecordWhoseReplyWasLostIsStoredOnceAndAnsweredWithItsId) {
  // Declared before the client, so it is destroyed after the client whose link runs through it.
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  auto client = host_->LinkThrough(proxy.port());
  DataService login(*client);
  // The lambda returns nothing, as the ASSERT macros require of the function they stand in.
  const auto log_in_again = [&] {
    ASSERT_TRUE(client->Connect(""));
    ASSERT_FALSE(
        login.LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host_->database())
            .Get("ID")
            .empty());
  };
  log_in_again();
  // This gateway works over the link that gets cut, unlike the fixture's own gateway() used in the
  // other tests.
  TableGateway linked(*client);
  struct Case {
    std::string sign;
    std::function<std::string(Row&)> insert;
    Row record;
    std::string table;
  };
  const Case cases[] = {
      {"sign=upd", [&](Row& row) { return linked.InsertWarehouse(row); },
       MakeRow({{"BH", "KF-lost"}, {"MC", "断线仓"}}), "kfsj"},
      {"sign=begin", [&](Row& row) { return linked.InsertAccount(row); },
       MakeRow({{"BH", "9301"}, {"MC", "断线科目"}, {"FXMBH", "-101"}}), "kjkm"},
  };
  for (const Case& c : cases) {
    Row row = c.record;
    // Armed anew before each insert. The sign picks the request whose reply is lost: "sign=upd"
    // for the single statement, "sign=begin" for the batch.
    proxy.CutReplyTo(c.sign);
    EXPECT_EQ(c.insert(row), "") << c.table;
    const std::string where = c.table + " where BH = '" + c.record.Get("BH") + "'";
    // A count of 2 would mean that the repeated request stored the record again, and 0 that it was
    // lost.
    EXPECT_EQ(Count(where), 1) << c.table;
    // The id must be that of the stored row, because callers use it for later updates and deletes.
    EXPECT_EQ(row.GetID(), LeadingInteger(Value("select ID from " + where, "ID"))) << c.table;
  }
  // The record carried "-101" and the stored row must read "101", so the parent is right even
  // though the batch's reply was lost.
  EXPECT_EQ(Value("select FXMBH from kjkm where BH = '9301'", "FXMBH"), "101");
  // One cut per case. Without this check the test would also pass if no reply had been lost at
  // all.
  EXPECT_EQ(proxy.cuts(), 2);
}

// A code that was never set counts as an empty code and is compared like any other. The first
// record passes because no other model has an empty code; the second collides with the first.
TEST_F(TableGatewayTest, AnEmptyCodeIsRefusedWhileAnotherRecordHasNone) {
  Row first = MakeRow({{"MC", "无编号一"}});
  ASSERT_EQ(gateway().InsertApplianceModel(first), "");
  Row second = MakeRow({{"MC", "无编号二"}});
  EXPECT_EQ(gateway().InsertApplianceModel(second), "编号重复了，请修改！");
}

// Takes each table through its whole life: insert, read back, two updates, a listing and a delete.
// Every step uses the id the insert wrote into the row, so a wrong id shows up at once.
TEST_F(TableGatewayTest, InsertsWriteTheNewIdBackAndEachTableUpdatesAndDeletes) {
  // One row per table that takes Row inserts; the second field is the one the update changes.
  struct Case {
    GatewayTable table;
    Fields fields;
    // Need not be among the inserted fields: the sysinfo case inserts BH and MC but changes SZ.
    std::string changed;
  };
  // The DJID of "-3" in the hfmx case passes the check for a lost link, which refuses only 0. The
  // quote and the backslash in the wxzl case show that values are escaped on the way into the SQL
  // text.
  const Case cases[] = {
      {GatewayTable::kPjsj, {{"BH", "PJ-1"}, {"MC", "压缩机"}}, "MC"},
      {GatewayTable::kPjlbsj, {{"FXMBH", "-1"}, {"MC", "配件分类"}}, "MC"},
      {GatewayTable::kKfsj, {{"BH", "KF-1"}, {"MC", "主仓"}}, "MC"},
      {GatewayTable::kYgsj, {{"BH", "YG-1"}, {"MC", "张三"}}, "MC"},
      {GatewayTable::kDqpp, {{"BH", "PP-1"}, {"MC", "海尔"}}, "MC"},
      {GatewayTable::kDqlb, {{"BH", "LB-1"}, {"MC", "空调"}}, "MC"},
      {GatewayTable::kDqxh, {{"BH", "XH-1"}, {"MC", "KFR-35"}}, "MC"},
      {GatewayTable::kJcxx, {{"BM", "JC-1"}, {"MC", "上门"}}, "MC"},
      {GatewayTable::kWxxm, {{"BH", "XM-1"}, {"MC", "安装"}}, "MC"},
      {GatewayTable::kFwxm, {{"BH", "FW-1"}, {"MC", "清洗"}}, "MC"},
      {GatewayTable::kSysinfo, {{"BH", "layout-test"}, {"MC", "布局"}}, "SZ"},
      {GatewayTable::kMdxx, {{"BH", "MD-1"}, {"MC", "一店"}}, "MC"},
      {GatewayTable::kZtk, {{"MC", "待料"}}, "MC"},
      {GatewayTable::kDylb, {{"MC", "维修单模板"}}, "MC"},
      {GatewayTable::kHfxx, {{"BH", "HF-1"}, {"MC", "满意吗"}}, "MC"},
      {GatewayTable::kHfmx, {{"DJID", "-3"}, {"HFID", "1"}}, "HFID"},
      {GatewayTable::kDxsj, {{"HM", "13800000000"}, {"MC", "通知"}}, "MC"},
      {GatewayTable::kWxzl, {{"BH", "ZL-1"}, {"MC", "故障'代码\\E1"}}, "MC"},
  };
  for (const Case& c : cases) {
    const std::string table(GatewayTableName(c.table));
    Row row = MakeRow(c.fields);
    row.SetID(77777);  // an id the row already had is replaced by the new one
    ASSERT_EQ(gateway().Insert(c.table, row), "") << table;
    ASSERT_GT(row.GetID(), 0) << table;
    ASSERT_NE(row.GetID(), 77777) << table;
    const std::string id = std::to_string(row.GetID());
    // Compares every inserted field with what the host stored, so a column missing from a table's
    // write list fails here.
    for (const auto& [name, value] : c.fields)
      EXPECT_EQ(gateway().GetById(c.table, id).Get(name), value) << table;

    // "insert " in a value makes the host answer an id: the update still answers "" for success.
    const Row shown = gateway().GetById(c.table, id);
    // The edit starts as a copy of the shown record, so the two differ in exactly one column and
    // only that one is written.
    Row edited = shown;
    edited.Set(c.changed, "改'过 insert 1");
    EXPECT_EQ(gateway().UpdateChangedRow(c.table, edited, shown), "") << table;
    EXPECT_EQ(gateway().GetById(c.table, id).Get(c.changed), "改'过 insert 1") << table;
    // Read again because the first update made the earlier snapshot out of date, and an update is
    // measured against the record as last shown.
    const Row once = gateway().GetById(c.table, id);
    Row again = once;
    again.Set(c.changed, "insert 2");
    EXPECT_EQ(gateway().UpdateChangedRow(c.table, again, once), "") << table;
    EXPECT_EQ(gateway().GetById(c.table, id).Get(c.changed), "insert 2") << table;
    EXPECT_EQ(gateway().List(c.table, " where ID='" + id + "'").GetCount(), 1) << table;

    EXPECT_EQ(gateway().DeleteById(c.table, id), "") << table;
    // A read that finds no row answers a row with id 0, which is how the deletion is seen.
    EXPECT_EQ(gateway().GetById(c.table, id).GetID(), 0) << table;
  }
}

// Plays two desks editing the same record: this one saves a name while the other changes PX in
// between. Writing the whole row back would undo the other desk's change.
TEST_F(TableGatewayTest, AChangedRowUpdateWritesOnlyWhatDiffersFromTheShownRecord) {
  // The tables whose editors save through it: the builder's list, and a table with columns of its own.
  const GatewayTable tables[] = {GatewayTable::kKjkm, GatewayTable::kPjlbsj};
  for (const GatewayTable table : tables) {
    const std::string name(GatewayTableName(table));
    // One set of fields serves both tables. For pjlbsj the row's own column list applies, so BH
    // and BZ are not written there.
    Row row = MakeRow({{"BH", "9901"}, {"MC", "旧名"}, {"PX", "1"}, {"BZ", "旧"}});
    ASSERT_EQ(gateway().Insert(table, row), "") << name;
    const std::string id = std::to_string(row.GetID());
    // The snapshot is taken before the other desk's change, so it still holds PX "1".
    const Row shown = gateway().GetById(table, id);
    // Another desk changes a column this desk leaves alone.
    Exec("update " + name + " set PX = '9' where ID = '" + id + "'");
    Row edited = shown;
    // A name reading "insert " makes the host answer an id; the save still succeeds.
    edited.Set("MC", "新'名 insert into");
    // PX is "1" in both the edited and the shown row, so it does not count as changed and the
    // stored "9" survives.
    EXPECT_EQ(gateway().UpdateChangedRow(table, edited, shown), "") << name;
    const Row stored = gateway().GetById(table, id);
    EXPECT_EQ(stored.Get("MC"), "新'名 insert into") << name;
    EXPECT_EQ(stored.Get("PX"), "9") << name;
    // Nothing changed: nothing written, not even the columns another desk changed since.
    Exec("update " + name + " set MC = '第三' where ID = '" + id + "'");
    // Passing the same row twice means no difference, although its MC no longer matches the
    // database. The answer is still "", the sign of success.
    EXPECT_EQ(gateway().UpdateChangedRow(table, stored, stored), "") << name;
    EXPECT_EQ(gateway().GetById(table, id).Get("MC"), "第三") << name;
  }
}

// Covers writes given as ready assignment text instead of a Row. For ldrz and jggl this is the way
// in, since their rows have no clause builder; the other cases show that tables with a builder
// accept text too.
TEST_F(TableGatewayTest, TextInsertsUpdatesAndDeletesOfKindsLogsAndPrices) {
  struct Case {
    GatewayTable table;
    std::string assignments;
    std::string column;
    std::string updated;
  };
  const Case cases[] = {
      {GatewayTable::kKhlbsj, "MC='客户分类',FXMBH='-1',PX='1'", "MC", "新分类"},
      {GatewayTable::kLdrz, "LDHM='02100001111',RQ='2024-03-05'", "YDBZ", "1"},
      {GatewayTable::kJggl, "PJID='5',DWID='6',XJHJ='12.5'", "XJHJ", "13"},
      {GatewayTable::kJcxx, "BM='JC-T',MC='文本'", "MC", "文本二"},
      {GatewayTable::kSysinfo, "BH='text-row',MC='行',SZ='值'", "SZ", "新值"},
      {GatewayTable::kDylb, "MC='模板',KID='1'", "KID", "2"},
      {GatewayTable::kWxzl, "BH='ZL-T',MC='文章'", "MC", "文章二"},
  };
  for (const Case& c : cases) {
    const std::string table(GatewayTableName(c.table));
    const std::string answer = gateway().InsertText(c.table, c.assignments);
    // InsertText answers the new id as text on success and an error text otherwise, so a leading
    // number above 0 tells them apart. The answer is streamed to show the error when the check
    // fails.
    ASSERT_GT(LeadingInteger(answer), 0) << table << ": " << answer;
    const std::string where = " where ID='" + answer + "'";
    // Each row is written and deleted held.
    Row shown;
    // The shown row needs only the id and the column to be changed, as UpdateHeldColumns is told
    // by name which columns to handle.
    shown.SetID(LeadingInteger(answer));
    // The old value is read from the database and not taken from the case, because the column may
    // not have been part of the insert: ldrz is inserted without YDBZ.
    shown.Set(c.column, Value("select " + c.column + " from " + table + where, c.column));
    Row changed = shown;
    changed.Set(c.column, c.updated);
    EXPECT_EQ(gateway().UpdateHeldColumns(c.table, changed, shown, {c.column}), "") << table;
    EXPECT_EQ(Value("select " + c.column + " from " + table + where, c.column), c.updated) << table;
    EXPECT_EQ(gateway().DeleteById(c.table, answer), "") << table;
    EXPECT_EQ(Count(table + where), 0) << table;
  }
  // Document kinds are only updated.
  const Row kind = gateway().FindDocumentKind(" where KMC='kfsj'");
  Row shown_kind;
  shown_kind.SetID(kind.GetID());
  shown_kind.Set("XS", kind.Get("XS"));
  Row shown_kind_changed = shown_kind;
  shown_kind_changed.Set("XS", "真");
  EXPECT_EQ(gateway().UpdateHeldColumns(GatewayTable::kKlb, shown_kind_changed, shown_kind, {"XS"}), "");
  EXPECT_EQ(gateway().FindDocumentKind(" where KMC='kfsj'").Get("XS"), "真");
}

// Every write answers text, "" meaning success, so a refusal is recognised by a non-empty answer.
// Reads have no such text and signal a miss through id 0.
TEST_F(TableGatewayTest, RefusedWritesAnswerTheErrorAndLeaveTheIdAtZero) {
  Row orphan = MakeRow({{"BH", "PJ-x"}, {"MC", "无号"}});
  EXPECT_NE(gateway().UpdatePart(orphan), "");  // ID 0: the insert form after "set"
  // The column does not exist, so the statement fails and the answer must be an error text that
  // does not read as an id.
  const std::string answer = gateway().InsertText(GatewayTable::kJggl, "NOPE='1'");
  EXPECT_EQ(LeadingInteger(answer), 0);
  EXPECT_NE(answer, "");
  // An empty condition would cover the whole table, so it must be refused and not carried out.
  EXPECT_NE(gateway().DeleteWhere(GatewayTable::kJggl, ""), "");
  EXPECT_EQ(gateway().FindPart(" where BH='no such code'").GetID(), 0);
}

TEST_F(TableGatewayTest, APartnerInsertAdvancesThePartnerCounterTogether) {
  // Reads the counter afresh on each call, from the klb row whose KMC is khsj.
  const auto counter = [] { return LeadingInteger(Value("select NO from klb where KMC='khsj'", "NO")); };
  const long long before = counter();
  Row partner = MakeRow({{"BH", "DW-counter"}, {"MC", "计数单位"}});
  ASSERT_EQ(gateway().InsertPartner(partner), "");
  EXPECT_GT(partner.GetID(), 0);
  EXPECT_EQ(gateway().GetPartnerById(std::to_string(partner.GetID())).Get("MC"), "计数单位");
  // Exactly one step for one stored partner, so the insert and the counter move as a pair.
  EXPECT_EQ(counter(), before + 1);
  Row again = MakeRow({{"BH", "DW-counter"}, {"MC", "另一个"}});
  EXPECT_EQ(gateway().InsertPartner(again), "往来单位编号重复了，请修改！");
  // The refused duplicate must not use up a number: the counter stays where the first insert left
  // it.
  EXPECT_EQ(counter(), before + 1);
}

TEST_F(TableGatewayTest, SearchesMatchTypedTextLiterallyAndOfferAtMost200Rows) {
  std::string values;
  // 205 is five more than the search limit of 200, so the limit shows, and with pages of 100 it
  // gives two full pages and a last one of 5.
  for (int i = 1; i <= 205; ++i) {
    // The comma goes before every tuple but the first, which leaves none at the end of the one
    // long insert.
    values += std::string(values.empty() ? "" : ",") + "('MASS-" + std::to_string(i) + "','批量单位" +
              std::to_string(i) + "')";
  }
  Exec("insert into khsj (BH,MC) values " + values);
  // The condition brings its own " where", so it can be appended directly to a select.
  const std::string mass = ContainsTextCondition("MC", "批量单位");
  EXPECT_EQ(gateway().SearchPartners(mass).GetCount(), 200);
  // The same condition through the plain query finds all 205 rows, which proves that the 200 above
  // comes from the search and not from the condition.
  EXPECT_EQ(gateway().QueryPartners("select * from khsj" + mass).GetCount(), 205);

  PageState page;
  page.SetPageSize(100);
  // Pages count from 1: page 3 of 100 skips 200 rows and holds the remaining 5.
  page.SetPage(3);
  page.SetSql("select * from khsj" + mass);
  Pager pager = gateway().runner().QueryPage(page);
  EXPECT_EQ(pager.GetRows().GetCount(), 5);
  EXPECT_EQ(pager.GetTotal(), 205);
  // 205 rows at 100 a page round up to 3.
  EXPECT_EQ(pager.ComputePageCount(), 3);

  // Near twins expose wildcards: if "%" or "_" were not escaped, "50%" would also find the name
  // without the percent sign, and "a_b" would also find "axb". The others carry a quote and SQL
  // words that must stay plain text.
  for (const char* name : {"五折50%优惠", "五折50优惠", "a_b单位", "axb单位", "引号'单位", "Order By单位"}) {
    Row partner = MakeRow({{"BH", name}, {"MC", name}});
    ASSERT_EQ(gateway().InsertPartner(partner), "") << name;
  }
  struct Case {
    std::string typed;
    int found;
  };
  // The lone backslash finds 0, as no name holds one, and must not break the pattern. "order by"
  // finds "Order By", so the match ignores case.
  for (const Case& c :
       {Case{"50%", 1}, Case{"a_b", 1}, Case{"_", 1}, Case{"'", 1}, Case{"\\", 0}, Case{"order by", 1}}) {
    EXPECT_EQ(gateway().SearchPartners(ContainsTextCondition("MC", c.typed)).GetCount(), c.found) << c.typed;
  }
  // The column goes into the SQL as it is, so anything but a plain name yields a condition that
  // matches no row.
  EXPECT_EQ(ContainsTextCondition("MC or 1=1", "x"), " where 1=0");
}

TEST_F(TableGatewayTest, ComboFillsStartWithAnEmptyItemAndSelectTheGivenId) {
  Row first = MakeRow({{"BH", "CB-1"}, {"MC", "组合一"}});
  Row second = MakeRow({{"BH", "CB-2"}, {"MC", "组合二"}});
  ASSERT_EQ(gateway().InsertBrand(first), "");
  ASSERT_EQ(gateway().InsertBrand(second), "");
  // Limits the fill to the two brands made here and fixes their order by id, so the positions
  // checked below are known.
  const std::string condition = " where BH like 'CB-%' order by ID";

  // Items count from 0: the empty item at 0, CB-1 at 1 and CB-2 at 2, so the second brand's id
  // selects position 2.
  const ComboFill combo = gateway().FillCombo(GatewayTable::kDqpp, condition, second.GetID());
  ASSERT_EQ(combo.items.size(), 3u);
  EXPECT_EQ(combo.items[0].caption, "");
  EXPECT_EQ(combo.items[0].data, -1);
  EXPECT_EQ(combo.items[2].caption, "组合二");
  EXPECT_EQ(combo.current, 2);
  // An id that is not in the list selects nothing, shown as -1, and not the empty item at 0.
  EXPECT_EQ(gateway().FillCombo(GatewayTable::kDqpp, condition, 999999).current, -1);
  // With no rows the empty item is still there, hence a size of 1.
  EXPECT_EQ(gateway().FillCombo(GatewayTable::kDqpp, " where 1=0", 1).items.size(), 1u);

  // The adding fill lists the rows again after another empty item.
  ComboFill brands;
  gateway().FillBrandCombo(brands, condition);
  gateway().FillBrandCombo(brands, condition);
  // Two fills of one empty item and two brands make 6, with the second empty item at position 3.
  ASSERT_EQ(brands.items.size(), 6u);
  EXPECT_EQ(brands.items[3].data, -1);
  EXPECT_EQ(brands.current, -1);

  const RowSet rows = gateway().ListBrands(condition);
  // The lookup is static and works on rows already fetched, so it needs no further query; an
  // unknown id or an empty set gives "".
  EXPECT_EQ(TableGateway::LookupNameInRows(rows, second.GetID()), "组合二");
  EXPECT_EQ(TableGateway::LookupNameInRows(rows, 999999), "");
  EXPECT_EQ(TableGateway::LookupNameInRows(RowSet(), first.GetID()), "");
}

TEST_F(TableGatewayTest, CashAndBankAccountsLeaveOutThoseOutOfUse) {
  const RowSet all = gateway().ListCashAndBankAccounts(0);
  // More than one account is needed, or the call with 1 below could not be seen to cut the list.
  ASSERT_GT(all.GetCount(), 1);
  // Row sets count from 1 up to and including GetCount().
  for (int i = 1; i <= all.GetCount(); ++i) {
    const std::string code = all.GetItem(i).Get("BH");
    EXPECT_TRUE(code.starts_with("1001") || code.starts_with("1002")) << code;
  }
  // With 0 the list comes whole; with 1 it stops after one account.
  EXPECT_EQ(gateway().ListCashAndBankAccounts(1).GetCount(), 1);
  const std::string first = std::to_string(all.GetItem(1).GetID());
  const Row shown = gateway().GetAccountById(first);
  Row out_of_use = shown;
  // This value in XS takes the account out of use. It is saved against the shown record like any
  // editor's change, and the list must then be one shorter.
  out_of_use.Set("XS", "真");
  ASSERT_EQ(gateway().UpdateChangedRow(GatewayTable::kKjkm, out_of_use, shown), "");
  EXPECT_EQ(gateway().ListCashAndBankAccounts(0).GetCount(), all.GetCount() - 1);
}

TEST_F(TableGatewayTest, PrintTemplatesAreReadWithoutTheirPictureBlob) {
  Row row = MakeRow({{"MC", "带图模板"}, {"BZ", "blob"}});
  ASSERT_EQ(gateway().InsertPrintTemplate(row), "");
  Row again = MakeRow({{"MC", "带图模板"}});
  EXPECT_EQ(gateway().InsertPrintTemplate(again), "");  // names may repeat
  const Row found = gateway().GetPrintTemplateById(std::to_string(row.GetID()));
  EXPECT_EQ(found.Get("MC"), "带图模板");
  // BZ was given a value on insert, so its absence here comes from the column list used for
  // reading dylb and not from an empty column.
  EXPECT_FALSE(found.HasKey(",BZ,"));
  EXPECT_GT(gateway().ListPrintTemplates("").GetCount(), 1);
}

TEST_F(TableGatewayTest, TheLoginLoadsTheStoredCompanySettings) {
  std::unique_ptr<SystemSettings> settings = gateway().LoadSettings();
  // An ASSERT, because the pointer is dereferenced in the lines that follow.
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->GetSingleInstance(), "假");
  // The quote has to survive both the JSON and the SQL text around it.
  settings->SetCompanyName("维修'公司");
  const std::string json = gateway().BuildSettingsJson(*settings);
  // Stored at another desk.
  Exec("update sysinfo set SZ='" + EscapeSqlText(json) + "' where ID=1");
  // The settings still read "假" when their JSON was built, so the "真" found after loading must
  // come from this separate sysinfo row.
  Exec("update sysinfo set SZ='真' where BH='9997_60'");

  std::unique_ptr<SystemSettings> loaded = gateway().LoadSettings();
  EXPECT_EQ(loaded->GetCompanyName(), "维修'公司");
  EXPECT_EQ(loaded->GetSingleInstance(), "真");
}

// Uses plain TEST, so no host or database is started; the client is never connected.
TEST(TableGatewayOffline, TheProgramsGatewayIsReachedThroughItsAccessor) {
  DataClient client("/nonexistent/sys_gsgl.ini");
  SetUpTableGateway(client, {});
  // Comparing addresses shows that the accessor's gateway uses this very client and not another
  // one.
  EXPECT_EQ(&GetTableGateway().client(), &client);
  // Not connected: reads come back empty and the write answers the link's error.
  EXPECT_EQ(GetTableGateway().FindPart("").GetID(), 0);
  // The name is filled in so that the check for a required name passes and the answer is the
  // link's error. The id stays 0, as nothing was stored.
  Row part = MakeRow({{"BH", "x"}, {"MC", "y"}});
  EXPECT_EQ(GetTableGateway().InsertPart(part), "服务器未连接！");
  EXPECT_EQ(part.GetID(), 0);
}

}  // namespace
}  // namespace vz
