// The batch operations window offscreen against the built host and a fresh company database: the list
// by status with its filters taken literally, the dispatch controls by status, the dispatch of ticked
// orders and its refusals, the fixed dispatch date, the deletion with its skips, rights and log rows,
// the caption sort and the footer's pages.
#include "client/workorders/batch_operations_window.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>

#include <set>
#include <string>

#include "client/documents/document_service.h"
#include "client/shell/paging_footer.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::Q;

// Pins the condition's text at both ends without a database. Empty filters stay in it as like
// '%%', as the clause after the brand shows.
TEST(BatchOrderConditionTest, StatusItemsAndTypedTextsTakenLiterally) {
  BatchOrderFilter filter;
  filter.brand = "海'尔%";
  const std::string condition = BatchOrderCondition(filter);
  // In SQL the pattern reads '%海\'尔\\%%': the quote is escaped once for the string, and the typed
  // percent gets two backslashes, because the string literal uses up one and LIKE needs the other.
  // The last % is the wildcard of the condition itself.
  EXPECT_TRUE(condition.starts_with("DQPP like '%海\\'尔\\\\%%' and WXYXM like '%%'")) << condition;
  EXPECT_TRUE(condition.ends_with(" and KID = '1' and HHZT = '待修'")) << condition;
  filter.status_item = 1;
  EXPECT_TRUE(BatchOrderCondition(filter).ends_with(" and HHZT = '在修'"));
  // 2 is the combo's third item, "待修或在修", and -1 an index with nothing chosen; both take the
  // branch for either state.
  for (int item : {2, -1}) {
    filter.status_item = item;
    EXPECT_TRUE(BatchOrderCondition(filter).ends_with(" and (HHZT = '待修' or HHZT = '在修')")) << item;
  }
}

// One order gives three statements in a fixed order: its old technician rows go, the order is
// updated, one new row is inserted. The typed date goes into PGRQ of the order and the row date
// into RQ of the technician row.
TEST(DispatchStatementsTest, OneTechnicianRowPerOrderAndIdsSplicedAsNumbers) {
  const std::vector<std::string> statements =
      DispatchStatements({"12' or '1'='1"}, {"901", "李'四"}, "2024-05-01 08:00", "2024-05-01 09:30");
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[0], "DELETE  FROM wxyg where DJID='12'");
  // The ID is cut to its leading number 12, and the quote in the name is escaped. Name and ID are
  // stored with a trailing space, which the checks on saved orders further down repeat as "李四 "
  // and "901 ".
  EXPECT_EQ(
      statements[1],
      "update wxsj set HHZT='在修',PGRQ='2024-05-01 08:00',WXYXM='李\\'四 ',WXYID='901 ' where ID ='12'");
  EXPECT_EQ(statements[2],
            "insert into wxyg (YGID,DJID,WXYTC,WXYQTTC,RQ) values ('901','12','','','2024-05-01 09:30');");
}

// Gives each test a logged-in session and a known set of orders, technicians and part lines. The
// helpers reach the tables over connections of their own, beside the window's data service, so a
// test can act as another desk.
class BatchOperationsWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // An ASSERT that fails inside a called function ends that function alone, so HasFatalFailure is
  // asked after both steps; without it the statements would run with no host or login.
  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    // Rows left by an earlier test are deleted before the inserts. Of the staff only 901 and 902
    // are replaced, so other technicians may still be in ygsj.
    const char* const statements[] = {
        "delete from wxsj",
        "delete from wxyg",
        "delete from wxmx",
        "delete from wxfwxm",
        "delete from czjl",
        "delete from sysinfo where BH='9997_05'",
        "delete from ygsj where ID in (901, 902)",
        "insert into ygsj (ID, BH, MC, QXZID, XS) values (901, 'Y01', '李四', '真', '假'), "
        "(902, 'Y02', '王工', '真', '假')",
        // Waiting 1001..1004 and 1008 (1003 audited, 1004 with a part line of its own, 1008 with parts
        // issued to it by a goods document), 1005 under repair, 1006 out of warranty, 1007 no work order.
        "insert into wxsj (ID, KID, BH, KHXM, HHZT, BX, SHYG, DQPP) values "
        "(1001, '1', 'WX1001', '甲', '待修', '保内', '', '海尔'), (1002, '1', 'WX1002', '乙', '待修', "
        "'保内', '', "
        "'格力'), (1003, '1', 'WX1003', '丙', '待修', '保内', '管理员', ''), "
        "(1004, '1', 'WX1004', '丁', '待修', '保内', '', ''), (1005, '1', 'WX1005', '戊', '在修', '保内', "
        "'', ''), "
        "(1006, '1', 'WX1006', '己', '待修', '过保', '', ''), (1007, '2', 'AZ1007', '庚', '待修', '保内', "
        "'', ''), (1008, '1', 'WX1008', '辛', '待修', '保内', '', '')",
        "insert into wxyg (DJID, YGID) values ('1001', '902'), ('1001', '5'), ('1002', '902')",
        "insert into wxfwxm (DJID, FWID) values ('1001', '1'), ('1002', '1')",
        "insert into wxmx (DJID, PJID, SL, GDID) values ('1004', '1', -1, ''), ('9001', '1', -1, '1008')",
    };
    for (const char* sql : statements) {
      if (!Sql(sql)) ADD_FAILURE() << sql;
    }
  }

  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }
  // Returns the first column of the result, SQL NULL as "NULL". A failure comes back as a value of
  // its own, so it breaks a comparison, or an expected empty list, and shows its cause in the
  // output.
  std::vector<std::string> Column(const std::string& sql) {
    MysqlConnection db;
    std::vector<std::string> values;
    if (!host_->Connect(db)) return {"no connection"};
    const auto found = db.Query(sql);
    if (!found) return {"failed: " + sql};
    for (const auto& row : found->rows) values.push_back(row[0].value_or("NULL"));
    return values;
  }

  BatchOperationsWindow* Open() {
    auto* window = new BatchOperationsWindow(session_->data_service());
    window->Show();
    return window;
  }
  static ui::Grid& GridOf(ui::Window& window) { return *window.Find<ui::Grid>(Q("高级表格_上")); }
  // The order numbers the grid lists, in grid order.
  static std::vector<std::string> Numbers(ui::Window& window) {
    std::vector<std::string> numbers;
    ui::Grid& grid = GridOf(window);
    for (int row = 1; row < grid.RowCount(); ++row) numbers.push_back(grid.Text(row, 1).toStdString());
    return numbers;
  }
  // Finds the row by the number in column 1, since row positions change with filters and sorting.
  // A number that is not listed fails the test instead of letting a missing tick go unnoticed.
  static void Tick(ui::Window& window, const std::string& number) {
    ui::Grid& grid = GridOf(window);
    for (int row = 1; row < grid.RowCount(); ++row) {
      if (grid.Text(row, 1).toStdString() == number) {
        grid.SetChecked(row, 0, true);
        return;
      }
    }
    ADD_FAILURE() << number << " is not listed";
  }
  static bool DispatchEnabled(ui::Window& window) {
    return window.Find<QPushButton>(Q("按钮_派工"))->isEnabled() &&
           window.Find<QComboBox>(Q("组合框_维修员"))->isEnabled() &&
           window.Find<QLineEdit>(Q("派工时间编辑框"))->isEnabled();
  }
};

// The opening filter is "待修" with "保内", so five of the eight seeded orders show: WX1005 is under
// repair, WX1006 out of warranty and AZ1007 has KID '2'.
TEST_F(BatchOperationsWindowTest, OnlyTheWaitingListOffersDispatch) {
  BatchOperationsWindow* window = Open();
  EXPECT_EQ(Numbers(*window), (std::vector<std::string>{"WX1001", "WX1002", "WX1003", "WX1004", "WX1008"}))
      << "waiting work orders under warranty, as the window opens";
  EXPECT_TRUE(DispatchEnabled(*window));
  ASSERT_TRUE(ui::Choose(window, Q("工单状态组合框"), Q("在修")));
  EXPECT_EQ(Numbers(*window), std::vector<std::string>{"WX1005"});
  EXPECT_FALSE(DispatchEnabled(*window));
  ASSERT_TRUE(ui::Choose(window, Q("工单状态组合框"), Q("待修或在修")));
  EXPECT_EQ(Numbers(*window).size(), 6u);
  EXPECT_FALSE(DispatchEnabled(*window));
  ASSERT_TRUE(ui::Choose(window, Q("工单状态组合框"), Q("待修")));
  EXPECT_TRUE(DispatchEnabled(*window));

  // Setting an edit text does not search, so the button is clicked after it. With the warranty
  // emptied WX1006 qualifies too, but of the six waiting orders the part "海" occurs in the brand
  // of WX1001 alone.
  window->Find<QComboBox>(Q("组合框_保修"))->setEditText(QString());
  window->Find<QComboBox>(Q("品牌编辑框"))->setEditText(Q("海"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮_批量搜索")));
  EXPECT_EQ(Numbers(*window), std::vector<std::string>{"WX1001"});
  window->Find<QComboBox>(Q("品牌编辑框"))->setEditText(Q("%"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮_批量搜索")));
  EXPECT_TRUE(Numbers(*window).empty()) << "a typed % is a percent sign";
  EXPECT_TRUE(window->Close());
}

TEST_F(BatchOperationsWindowTest, DispatchGivesTheTickedOrdersOneTechnician) {
  BatchOperationsWindow* window = Open();
  auto* technician = window->Find<QComboBox>(Q("组合框_维修员"));
  EXPECT_EQ(technician->currentIndex(), -1) << "two technicians: none chosen";
  Tick(*window, "WX1001");
  Tick(*window, "WX1002");
  ASSERT_TRUE(ui::Choose(window, Q("组合框_维修员"), Q("李四")));
  window->Find<QLineEdit>(Q("派工时间编辑框"))->setText(Q("2024-05-01 08:00"));
  // The dialogs are announced before the click because they open and are answered inside it.
  // Pending at 0 afterwards shows that both came.
  dialogs.Message(ui::kAnswerYes, Q("被选择项目进行派工操作，是否继续？"));
  dialogs.Message(ui::kAnswerOk, Q("总计派工：2 条"));
  ASSERT_TRUE(ui::Click(window, Q("按钮_派工")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(technician->currentIndex(), -1) << "the choice is cleared after a dispatch";

  for (const char* id : {"1001", "1002"}) {
    SCOPED_TRACE(id);
    const std::string where = std::string(" from wxsj where ID=") + id;
    EXPECT_EQ(Column("select HHZT" + where), std::vector<std::string>{"在修"});
    EXPECT_EQ(Column("select WXYXM" + where), std::vector<std::string>{"李四 "});
    EXPECT_EQ(Column("select WXYID" + where), std::vector<std::string>{"901 "});
    const std::vector<std::string> typed = Column("select PGRQ" + where);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_TRUE(typed[0].starts_with("2024-05-01 08:00")) << typed[0];
    EXPECT_EQ(Column(std::string("select YGID from wxyg where DJID='") + id + "'"),
              std::vector<std::string>{"901"})
        << "the earlier technician rows are replaced by one";
    const std::vector<std::string> dated = Column(std::string("select RQ from wxyg where DJID='") + id + "'");
    ASSERT_EQ(dated.size(), 1u);
    EXPECT_TRUE(dated[0].starts_with("2024-05-01 ")) << dated[0];
    EXPECT_FALSE(dated[0].starts_with("2024-05-01 08:00"))
        << "the row's time is the clock's, not the typed one";
  }
  EXPECT_EQ(Column("select HHZT from wxsj where ID=1003"), std::vector<std::string>{"待修"});
  EXPECT_TRUE(window->Close());
}

// The technician chosen, deleted at another desk before the question is answered: refused naming the
// technician, and the orders keep their state and technician rows.
TEST_F(BatchOperationsWindowTest, ADispatchToATechnicianDeletedMeanwhileIsRefusedAndStoresNothing) {
  BatchOperationsWindow* window = Open();
  Tick(*window, "WX1001");
  ASSERT_TRUE(ui::Choose(window, Q("组合框_维修员"), Q("李四")));
  // The callback runs with the question, after the technician was chosen and before the statements
  // are sent, so the name is still in the combo while its ygsj row is gone.
  dialogs.Message(ui::kAnswerYes, Q("被选择项目进行派工操作，是否继续？"),
                  [&] { ASSERT_TRUE(Sql("delete from ygsj where ID = 901")); });
  dialogs.Message(ui::kAnswerOk, Q("此单据所选的员工【李四】已被删除，不能保存！"));
  ASSERT_TRUE(ui::Click(window, Q("按钮_派工")));
  EXPECT_EQ(dialogs.Pending(), 0);
  // The state alone would not be enough: the dispatch statements begin by deleting technician
  // rows, so finding 5 and 902 again shows that no part of the batch was kept.
  EXPECT_EQ(Column("select HHZT from wxsj where ID=1001"), std::vector<std::string>{"待修"});
  EXPECT_EQ(Column("select YGID from wxyg where DJID='1001' order by YGID"),
            (std::vector<std::string>{"5", "902"}));
  EXPECT_TRUE(window->Close());
}

// Walks the refusals in the order Dispatch makes them: with no technician there is no question;
// with one but no tick the question comes first, then the refusal; and the answer no ends it with
// nothing stored.
TEST_F(BatchOperationsWindowTest, DispatchRefusesWithoutTechnicianOrTickedOrder) {
  BatchOperationsWindow* window = Open();
  dialogs.Message(ui::kAnswerOk, Q("请选择维修员工！"));
  ASSERT_TRUE(ui::Click(window, Q("按钮_派工")));
  ASSERT_TRUE(ui::Choose(window, Q("组合框_维修员"), Q("王工")));
  dialogs.Message(ui::kAnswerYes, Q("是否继续"));
  dialogs.Message(ui::kAnswerOk, Q("请选择工单信息！"));
  ASSERT_TRUE(ui::Click(window, Q("按钮_派工")));
  Tick(*window, "WX1001");
  dialogs.Message(ui::kAnswerNo, Q("是否继续"));
  ASSERT_TRUE(ui::Click(window, Q("按钮_派工")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Column("select HHZT from wxsj where ID=1001"), std::vector<std::string>{"待修"});
  EXPECT_TRUE(window->Close());
}

TEST_F(BatchOperationsWindowTest, TheFixedDateSettingRefusesTypingAndADoubleClickFillsTheDate) {
  BatchOperationsWindow* window = Open();
  auto* date = window->Find<QLineEdit>(Q("派工时间编辑框"));
  date->setText(Q("2024-05-01 08:00"));
  date->setCursorPosition(0);
  ui::PressKey(date, Qt::Key_3, Q("3"));
  EXPECT_EQ(date->text(), Q("3024-05-01 08:00")) << "typing overwrites in place";

  // Inserted while the window is open: the next key is already refused, so the setting is asked at
  // the key and not kept from the opening.
  ASSERT_TRUE(Sql("insert into sysinfo (BH, MC, SZ) values ('9997_05', '日期', '真')"));
  date->setCursorPosition(0);
  ui::PressKey(date, Qt::Key_2, Q("2"));
  EXPECT_EQ(date->text(), Q("3024-05-01 08:00"));
  // The double click sets the text in code and does not pass the key check, so it works under the
  // setting as well. The day alone is compared, since the time moves on during the test.
  ui::DoubleClickAt(date, date->rect().center());
  EXPECT_TRUE(date->text().startsWith(QDate::currentDate().toString(Q("yyyy-MM-dd"))))
      << date->text().toStdString();
  EXPECT_TRUE(window->Close());
}

// Ticks the five listed orders, of which two can go: WX1003 is audited, WX1004 has its own part
// line, and WX1008 is named in GDID by a line of document 9001. The skipped ones bring no dialog,
// so the question is the one message announced.
TEST_F(BatchOperationsWindowTest, DeleteRemovesOpenOrdersWithTheirRowsAndSkipsTheRest) {
  BatchOperationsWindow* window = Open();
  const auto counted = [window] {
    return FooterTotal(window->Find<ui::HypertextBox>(Q("简单超文本框1"))->Hypertext().toStdString());
  };
  const std::size_t listed = Numbers(*window).size();
  ASSERT_EQ(counted(), static_cast<long long>(listed));
  for (const char* number : {"WX1001", "WX1002", "WX1003", "WX1004", "WX1008"}) Tick(*window, number);
  dialogs.Message(ui::kAnswerYes, Q("是否确认删除数据？"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, Q("操作"), Q("删除")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Numbers(*window), (std::vector<std::string>{"WX1003", "WX1004", "WX1008"}))
      << "both adjacent orders go; the audited one and those with part lines stay";
  EXPECT_EQ(counted(), static_cast<long long>(listed) - 2) << "the footer counts the rows left";
  EXPECT_EQ(Column("select ID from wxsj where ID between 1001 and 1008 and KID='1' order by ID"),
            (std::vector<std::string>{"1003", "1004", "1005", "1006", "1008"}));
  EXPECT_TRUE(Column("select ID from wxyg where DJID in ('1001', '1002')").empty());
  EXPECT_TRUE(Column("select ID from wxfwxm where DJID in ('1001', '1002')").empty());
  // One log row per deleted order, in the order of the grid rows, with the number in the text and
  // the ID in DJID; the three skipped orders leave none.
  EXPECT_EQ(Column("select concat(SZ, '|', DJID) from czjl order by ID"),
            (std::vector<std::string>{"批量删除单据：单号{WX1001}|1001", "批量删除单据：单号{WX1002}|1002"}));
  EXPECT_TRUE(window->Close());
}

// Another desk completes a listed order, or changes a commission of its technicians, after this list
// read it and before the dispatch: that order is left out, named, and keeps its state and technician
// rows as the other desk stored them; the other ticked order is dispatched.
TEST_F(BatchOperationsWindowTest,
       AnOrderCompletedAtAnotherDeskAfterTheListWasReadKeepsItsStateAndTechnicians) {
  // The first case changes the order row itself. The second leaves it alone and changes a
  // commission in wxyg, which shows that the technician rows are compared as well. The cases share
  // one database, so they use different orders: 1001 and 1002, then 1004 and 1008.
  const struct {
    const char* what;
    const char* before;   // run before the list is read
    const char* changed;  // the other desk's change, once the list shows the order
    const char* other;    // the order it changes
    const char* state;    // that order's HHZT|WGRQ then
    const char* technicians;
    const char* dispatched;  // the other ticked order
  } cases[] = {
      {"completed", "", "update wxsj set HHZT='已完工',WGRQ='2024-05-02 10:00' where ID='1001'", "1001",
       "已完工|2024-05-02 10:00", "5:,902:", "1002"},
      {"commission", "insert into wxyg (DJID, YGID, WXYTC) values ('1004', '902', '10')",
       "update wxyg set WXYTC='25' where DJID='1004'", "1004", "待修|", "902:25", "1008"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty text means nothing to prepare. The insert has to precede Open, so that the list
    // reads commission 10 and the later 25 counts as a change.
    if (*c.before) ASSERT_TRUE(Sql(c.before));
    BatchOperationsWindow* window = Open();
    Tick(*window, std::string("WX") + c.other);
    Tick(*window, std::string("WX") + c.dispatched);
    ASSERT_TRUE(ui::Choose(window, Q("组合框_维修员"), Q("李四")));
    // The other desk's change, as its save stores it.
    ASSERT_TRUE(Sql(c.changed));

    dialogs.Message(ui::kAnswerYes, Q("被选择项目进行派工操作，是否继续？"));
    // Leaving out one order does not stop the batch: its number is named first, then the total
    // counts the other order alone.
    dialogs.Message(ui::kAnswerOk, Q("以下单据已被他人更改（派工、完工或审核），未派工：WX") + Q(c.other));
    dialogs.Message(ui::kAnswerOk, Q("总计派工：1 条"));
    ASSERT_TRUE(ui::Click(window, Q("按钮_派工")));
    EXPECT_EQ(dialogs.Pending(), 0);
    // The ifnull is needed because concat gives NULL as soon as one part is NULL, which the finish
    // date of an unfinished order may be.
    EXPECT_EQ(Column(std::string("select concat(HHZT, '|', ifnull(WGRQ, '')) from wxsj where ID=") + c.other),
              std::vector<std::string>{c.state})
        << "the other desk's change stays";
    EXPECT_EQ(
        Column(std::string(
                   "select group_concat(concat(YGID, ':', ifnull(WXYTC, '')) order by YGID) from wxyg where "
                   "DJID='") +
               c.other + "'"),
        std::vector<std::string>{c.technicians})
        << "its technicians keep their rows";
    EXPECT_EQ(Column(std::string("select concat(HHZT, '|', WXYID) from wxsj where ID=") + c.dispatched),
              std::vector<std::string>{"在修|901 "});
    EXPECT_EQ(Column(std::string("select YGID from wxyg where DJID='") + c.dispatched + "'"),
              std::vector<std::string>{"901"});
    EXPECT_TRUE(window->Close());
  }

  // Listed again, the order is dispatched, and dispatched again from the same list.
  BatchOperationsWindow* window = Open();
  // The window stays open between the two turns, so the second dispatch replaces the row the first
  // one wrote. It goes through because a dispatch from this window does not count as another
  // desk's change.
  for (const char* technician : {"李四", "王工"}) {
    Tick(*window, "WX1004");
    ASSERT_TRUE(ui::Choose(window, Q("组合框_维修员"), Q(technician)));
    dialogs.Message(ui::kAnswerYes, Q("被选择项目进行派工操作，是否继续？"));
    dialogs.Message(ui::kAnswerOk, Q("总计派工：1 条"));
    ASSERT_TRUE(ui::Click(window, Q("按钮_派工")));
    EXPECT_EQ(dialogs.Pending(), 0) << technician;
  }
  EXPECT_EQ(Column("select YGID from wxyg where DJID='1004'"), std::vector<std::string>{"902"});
  EXPECT_TRUE(window->Close());
}

// A batch delete takes each order's reminders, contact cards (with theirs), follow-up answers and
// rewards; a complaint about an order keeps it, with a message, and the next ticked order still goes.
TEST_F(BatchOperationsWindowTest, DeleteTakesTheOrdersDependentsAndAComplaintKeepsItsOrder) {
  // Empties five tables that SetUp leaves alone, then hangs rows on order 1002: a contact card
  // 51002 with a reminder of its own, further reminders, an answer and a reward. Order 1001 gets a
  // reminder and the complaint.
  for (const char* sql :
       {"delete from tctx", "delete from khlx", "delete from hfmx", "delete from ygjlcf", "delete from ts",
        "insert into khlx (ID, DJID, TZNR) values (51002, '1002', '通知')",
        "insert into tctx (DJID, KID) values ('1002', '预约'), ('1002', '派单'), ('51002', 'khlx'), "
        "('1002', '收到短信'), ('1001', '派单')",
        "insert into hfmx (DJID, HFID) values ('1002', '1')",
        "insert into ygjlcf (DJID, YGID, TYPE, JE) values ('1002', '1', '4', 5)",
        "insert into ts (BH, WXID) values ('TS1001', '1001')"}) {
    ASSERT_TRUE(Sql(sql)) << sql;
  }
  BatchOperationsWindow* window = Open();
  for (const char* number : {"WX1001", "WX1002"}) Tick(*window, number);
  dialogs.Message(ui::kAnswerYes, Q("是否确认删除数据？"));
  dialogs.Message(ui::kAnswerOk, Q("此单据已有投诉记录，不能删除！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, Q("操作"), Q("删除")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Column("select ID from wxsj where ID in (1001, 1002)"), std::vector<std::string>{"1001"});
  // "派单" belongs to the kept order 1001. "收到短信" was written for 1002 and stays although its order
  // is gone, so the deletion takes reminders by kind.
  EXPECT_EQ(Column("select KID from tctx order by ID"), (std::vector<std::string>{"收到短信", "派单"}));
  EXPECT_EQ(Column("select DJID from khlx union all select DJID from hfmx union all select DJID from ygjlcf"),
            std::vector<std::string>{});
  // The refused deletion of 1001 has not taken its two technician rows either.
  EXPECT_EQ(Column("select count(*) from wxyg where DJID = '1001'"), std::vector<std::string>{"2"});
  EXPECT_TRUE(window->Close());
}

// An operator bound to a store without the right to every store's staff is offered, for a dispatch, his
// store's technicians and those of no store, as the order editor's list; with the right, every store's.
TEST_F(BatchOperationsWindowTest, TheDispatchListKeepsToTheOperatorsStoreWithoutTheAllStoresRight) {
  ASSERT_TRUE(Sql("delete from ygsj where ID in (903, 904)"));
  // An empty MDID makes these two technicians of no store, who are offered in both cases; 903
  // belongs to store 6, 904 to the operator's store 5.
  ASSERT_TRUE(Sql("update ygsj set MDID='' where ID in (901, 902)"));
  ASSERT_TRUE(
      Sql("insert into ygsj (ID, BH, MC, QXZID, XS, MDID) values (903, 'Y03', '外店师傅', '真', '假', '6'), "
          "(904, 'Y04', '本店师傅', '真', '假', '5')"));
  const struct {
    const char* rights;
    std::set<std::string> offered;
  } cases[] = {
      {"#0000=1#5225=0#", {"李四", "王工", "本店师傅"}},
      {"#0000=1#5225=1#", {"李四", "王工", "本店师傅", "外店师傅"}},
  };
  // The session's staff row is altered in place, and before Open, because OnCreate asks for right
  // 5225 when it fills the list.
  session_->store_id = "5";
  session_->current_staff.SetID(77);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rights);
    session_->current_staff.Set("QX", c.rights);
    BatchOperationsWindow* window = Open();
    auto* technician = window->Find<QComboBox>(Q("组合框_维修员"));
    std::set<std::string> offered;
    for (int i = 0; i < technician->count(); ++i) {
      const std::string name = technician->itemText(i).toStdString();
      // The staff table may hold others, so the comparison is limited to names this test knows,
      // and the set leaves the order open.
      if (name == "李四" || name == "王工" || name.find("师傅") != std::string::npos) offered.insert(name);
    }
    EXPECT_EQ(offered, c.offered);
    EXPECT_TRUE(window->Close());
  }
}

TEST_F(BatchOperationsWindowTest, DeleteNeedsItsRight) {
  session_->current_staff.SetID(77);
  session_->current_staff.Set("QX", "#0000=1#913103=0#");
  BatchOperationsWindow* window = Open();
  Tick(*window, "WX1001");
  dialogs.Message(ui::kAnswerOk, Q("您无权操作此模块！"));
  // Called directly, since the disabled menu item would not get there. The refusal is the one
  // dialog announced, so the right is asked before the question.
  window->DeleteOrders();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Column("select ID from wxsj where ID=1001"), std::vector<std::string>{"1001"});
  EXPECT_FALSE(ui::TriggerMenuItem(window, Q("操作"), Q("删除"))) << "the menu item is disabled";
  EXPECT_TRUE(window->Close());
}

TEST_F(BatchOperationsWindowTest, ASecondCaptionClickReversesTheSortAndFooterLinksLoadPages) {
  BatchOperationsWindow* window = Open();
  ui::Grid& grid = GridOf(*window);
  // Column 3 is the customer name. No direction is expected for the first click, because the sort
  // order lives on from earlier sorts in the same process; the test checks that two clicks mirror
  // each other. The five names differ, so no ties disturb the reversal.
  ASSERT_TRUE(ui::ClickCell(grid, 0, 3));
  const std::vector<std::string> first = Numbers(*window);
  ASSERT_TRUE(ui::ClickCell(grid, 0, 3));
  const std::vector<std::string> second = Numbers(*window);
  EXPECT_EQ(std::vector<std::string>(first.rbegin(), first.rend()), second);
  EXPECT_NE(first, second);
  EXPECT_TRUE(window->Close());

  // Five orders at three to a page leave WX1004 and WX1008 for page 2. The size is set before
  // Open, whose search reads it.
  session_->main_values.list_page_size = 3;
  window = Open();
  EXPECT_EQ(Numbers(*window).size(), 3u);
  ASSERT_TRUE(ui::ClickLink(*window->Find<ui::HypertextBox>(Q("简单超文本框1")), Q("page:2")));
  EXPECT_EQ(Numbers(*window), (std::vector<std::string>{"WX1004", "WX1008"}));
  EXPECT_TRUE(window->Close());
}

}  // namespace
}  // namespace vz
