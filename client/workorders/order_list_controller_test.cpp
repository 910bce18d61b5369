// The work-order lists' controller on a list window offscreen, against the built host and a fresh
// company database: the state strip and its markers, the orders each search lists, the pages with
// their elapsed times, colours and totals, and the placing of the controls.
#include "client/workorders/order_list_controller.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

#include "client/data/push_notice.h"
#include "client/forms/field_panel.h"
#include "client/shell/login_controller.h"
#include "client/shell/testing/desk_host.h"
#include "client/workorders/testing/order_list_harness_window.h"
#include "common/ini_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/color.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using testing_support::OrderListHarnessWindow;

// Gives the local time that many minutes back, cut to the minute. Seeds use it so that orders keep
// a known age on whatever day the tests run: Ago(49 * 60 + 50) is 49 hours 50 minutes old, which
// leaves ten minutes before the hour count would turn to 50.
std::string Ago(int minutes) {
  return QDateTime::currentDateTime().addSecs(-60LL * minutes).toString("yyyy-MM-dd HH:mm").toStdString();
}
// Appends the text to the date as it stands, so the caller brings the separating space: " 23:30".
std::string Today(const char* time) {
  return QDate::currentDate().toString("yyyy-MM-dd").toStdString() + time;
}

// The seeded database belongs to the suite, not to one test. A test that changes orders, states,
// staff or tables puts them back at its end; otherwise the listed IDs and the number of state
// boxes the others expect would shift.
class OrderListControllerTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // Seeds once for the whole suite, after the base class has its host; with a host problem there
  // is nothing to seed.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // Each order stands for one case. 2001 has technicians, both phones, a store, fees and
    // commissions; 2002 has a NULL ZH, an empty state and a quote in the customer's name; 2003 is
    // the installation order; 2004 was completed 26 hours after intake and holds a "%"; 2005 is
    // cancelled; 2006 was taken in back in 2000 but is completed today. The I1 update gives 待修 (ID
    // 1) the value 9 and 已完工 (ID 5) the value 5, so the strip, sorted by I1, shows 待修 last.
    const std::string statements[] = {
        "insert into ygsj (ID, BH, MC, MM, CZY, XS, QX) values (901, 'T01', '李四', 'pw1', '真', '假', "
        "'#90010=1#0000=1#')",
        "insert into ygsj (ID, BH, MC) values (902, 'T02', '李四四')",
        "insert into mdxx (ID, MC) values (301, '东门店')",
        // States in reverse order of their IDs.
        "update ztk set I1 = 10 - ID where MC <> ''",
        "insert into sysinfo (BH, MC, SZ) values ('rp_templet_setting', '标准', "
        "'{n:\"标准\",H:{BH:{c:\"单号\","
        "w:90},DWID:{c:\"客户\",w:100},GDDH:{c:\"电话\",w:100},YGID:{c:\"维修员\",w:80},SH:{c:\"审核\",w:40},"
        "HHZT:{c:\"工单状态\",w:80}}}')",
        "insert into sysinfo (BH, MC, SZ) values ('rp_search_setting', '', "
        "'{H:{BH:{c:\"单号\",w:150},DWID:{c:"
        "\"客户\",w:150},GDDH:{c:\"电话\",w:150},YGID:{c:\"维修员\",w:150,t:5},WGRQ:{c:\"完工\",w:150},"
        "HHZT:{c:\"状态\",w:150}}}')",
        "insert into wxsj (ID, KID, BH, ZH, SH, HHZT, RQ, PGRQ, KHXM, GDDH, YDDH, WXYXM, YGID, MDID, JCF, "
        "CLF, "
        "QTF, HJJE) values (2001, '1', 'WX2001', '0', '3', '待修', '" +
            Ago(49 * 60 + 50) + "', '" + Ago(60) +
            "', '张三', '0571-111', '13900000001', '李四 王五', 901, 301, 10, 20, 5, 35)",
        "insert into wxsj (ID, KID, BH, ZH, HHZT, RQ, KHXM, WXYXM, YGID, HJJE) values (2002, '1', 'WX2002', "
        "NULL, '', '" +
            Ago(70 * 60) + "', 'O''Brien', '李四四', 902, 100)",
        "insert into wxsj (ID, KID, BH, ZH, HHZT, RQ, KHXM) values (2003, '1', 'AZ2003', '1', '在修', '" +
            Ago(24 * 60) + "', '安装客户')",
        "insert into wxsj (ID, KID, BH, ZH, HHZT, RQ, WGRQ, KHXM) values (2004, '1', 'WX2004', '0', "
        "'已完工', '" +
            Ago(30 * 60) + "', '" + Ago(4 * 60) + "', '50%折')",
        "insert into wxsj (ID, KID, BH, ZH, HHZT, RQ, QJRQ, KHXM) values (2005, '1', 'WX2005', '0', '取消', "
        "'" +
            Ago(5 * 60) + "', '" + Ago(60) + "', '5折')",
        "insert into wxsj (ID, KID, BH, ZH, HHZT, RQ, WGRQ, KHXM) values (2006, '1', 'WX2006', '0', '待修', "
        "'2000-01-01 08:00', '" +
            Today(" 23:30") + "', '旧单')",
        "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('2001', '901', '3', '1')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  void SetUp() override {
    DeskHostTest::SetUp();
    // A fatal assertion leaves just the function it stands in, so the outcome is asked for before
    // going on without a session.
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    // Ticks live in the shared ztk table. One left over from an earlier test would tick its box
    // here and narrow the first search.
    ASSERT_TRUE(Sql("update ztk set XZ = '假'"));
  }

  // The controllers outlive each test, so the windows they point to are destroyed here, before the
  // base class takes down the rest. A window already destroyed by Reopen reads as null and is
  // passed over.
  void TearDown() override {
    for (OrderListHarnessWindow* window : windows_) {
      if (window) window->Destroy();
    }
    DeskHostTest::TearDown();
  }

  // Runs one statement on a connection of its own, past the client's session. A failure is
  // recorded without stopping the test, which lets callers choose between ASSERT_TRUE and
  // EXPECT_TRUE on the result.
  bool Sql(const std::string& sql) {
    MysqlConnection db;
    const bool done = host_->Connect(db) && db.Execute(sql);
    if (!done) ADD_FAILURE() << sql << ": " << db.error();
    return done;
  }
  // Writes the operator's setting straight into the session's ini file. The order and date field
  // settings are taken up by the next search of an open window; the day span is written before the
  // window opens, because opening already searches.
  void Habit(const char* section, const std::string& key, const char* value) {
    ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write(section, key, value));
  }
  std::string ReadHabit(const char* section, const std::string& key) {
    return IniFile(session_->sys_ini_path().string()).Read(section, key);
  }

  // The host takes one login per link: another operator logs in on a new one.
  void LogInAs(const char* code, const char* password) {
    // Dropping the link first is what allows the second login. The assertions here end this helper
    // only, so callers check HasFatalFailure afterwards.
    session_->data_client().Disconnect();
    LoginController login(*session_);
    ASSERT_TRUE(login.Connect());
    const LoginController::Outcome outcome = login.LogIn(code, password);
    ASSERT_TRUE(outcome.logged_in) << outcome.message;
  }

  // The window is made with new and merely watched by windows_; it lives until Destroy. Showing it
  // leads to the first search, so settings and rows that search depends on must be in place before
  // this call.
  OrderListHarnessWindow& Open(OrderListController& controller, std::string_view kind = "") {
    auto* window = new OrderListHarnessWindow(controller, kind);
    windows_.emplace_back(window);
    window->Show();
    return *window;
  }
  // Closes the window and opens another on the same controller, which reads ticks and settings
  // afresh.
  OrderListHarnessWindow& Reopen(OrderListHarnessWindow& window) {
    OrderListController& controller = window.controller();
    // Copied before Destroy, because the new window is opened after the old one is gone.
    const std::string kind = controller.kind();
    window.Destroy();
    // Runs pending deleteLater calls now. Without an event loop in between, the old window could
    // still exist while the new one hands its controls to the same controller.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return Open(controller, kind);
  }

  static ui::Grid& GridOf(OrderListHarnessWindow& window) { return *window.controls().list_grid; }
  // The IDs of the listed orders, top to bottom.
  static std::vector<std::string> Listed(OrderListHarnessWindow& window) {
    ui::Grid& grid = GridOf(window);
    std::vector<std::string> ids;
    // Row 0 is the header, and the ID sits in the last, hidden column.
    for (int row = 1; row < grid.RowCount(); ++row)
      ids.push_back(grid.Text(row, grid.ColumnCount() - 1).toStdString());
    return ids;
  }
  // The grid row of an order; -1 when it is not listed.
  static int RowOf(OrderListHarnessWindow& window, const std::string& id) {
    const std::vector<std::string> ids = Listed(window);
    const auto at = std::find(ids.begin(), ids.end(), id);
    // Index 0 in the list is grid row 1, hence the added one.
    return at == ids.end() ? -1 : static_cast<int>(at - ids.begin()) + 1;
  }
  static std::string Cell(OrderListHarnessWindow& window, const std::string& id, const std::string& key) {
    const int row = RowOf(window, id);
    const int column = window.controller().FindColumnIndex(key);
    if (row < 0 || column < 0) return "<none>";
    return GridOf(window).Text(row, column).toStdString();
  }
  // Takes the first box with the caption; where two states share a name, the later one is not
  // reached this way.
  static QCheckBox* Box(OrderListController& controller, const QString& caption) {
    for (const QPointer<QCheckBox>& box : controller.status_boxes()) {
      if (box && box->text() == caption) return box;
    }
    return nullptr;
  }
  // Reads isHidden, which tells whether the marker itself was hidden, whatever its parents' state.
  // A marker that no longer exists counts as not shown.
  static std::vector<bool> MarkersShown(OrderListController& controller) {
    std::vector<bool> shown;
    for (const QPointer<QFrame>& marker : controller.status_markers())
      shown.push_back(marker && !marker->isHidden());
    return shown;
  }
  static int ShownMarkers(OrderListController& controller) {
    const std::vector<bool> shown = MarkersShown(controller);
    return static_cast<int>(std::count(shown.begin(), shown.end(), true));
  }
  // Searches as the operator does, through the box and the button. The keyword counts only while
  // the keyword box, not the advanced head, is in use.
  void Search(OrderListHarnessWindow& window, const QString& keyword) {
    window.controls().keyword_box->setText(keyword);
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
  }

  // Weak pointers in order of opening; back() is the window opened last, which is how a test
  // reaches the one Reopen made.
  std::vector<QPointer<OrderListHarnessWindow>> windows_;
};

using Ids = std::vector<std::string>;

TEST_F(OrderListControllerTest, TheStateStripFollowsTheStatusTableAndStoresTicksForEveryOperator) {
  // ID 5 is 已完工. Its tick has to be stored before the window opens, since the boxes are built from
  // the table then.
  ASSERT_TRUE(Sql("update ztk set XZ = '真' where ID = 5"));
  OrderListHarnessWindow& window = Open(RepairOrderList());
  OrderListController& list = window.controller();
  QStringList captions;
  for (const QPointer<QCheckBox>& box : list.status_boxes()) captions << box->text();
  EXPECT_EQ(captions, (QStringList{"取消", "已交付", "待结算", "已完工", "在修", "待修"}));
  QCheckBox* waiting = Box(list, QStringLiteral("待修"));
  ASSERT_NE(waiting, nullptr);
  // The number holds blue in its high byte: 14348239 = 218 * 65536 + 239 * 256 + 207, so red is
  // 207, green 239 and blue 218.
  EXPECT_EQ(waiting->palette().color(QPalette::Window), ui::ColorFromNumber(14348239));
  EXPECT_EQ(ui::Tag(waiting), QStringLiteral("1"));
  EXPECT_TRUE(Box(list, QStringLiteral("已完工"))->isChecked());
  EXPECT_FALSE(waiting->isChecked());
  EXPECT_EQ(list.status_markers().size(), 6u);

  // click() emits clicked, which is what the controller listens to; the tick is in the table when
  // the call returns. The second click goes the other way, from 真 to 假.
  waiting->click();
  EXPECT_EQ(session_->data_service().SelectRow("select XZ from ztk where ID = 1").Get("XZ"), "真");
  Box(list, QStringLiteral("已完工"))->click();
  EXPECT_EQ(session_->data_service().SelectRow("select XZ from ztk where ID = 5").Get("XZ"), "假");

  // Another login sees the ticks.
  LogInAs("T01", "pw1");
  ASSERT_FALSE(HasFatalFailure());
  OrderListController& reopened = Reopen(window).controller();
  EXPECT_TRUE(Box(reopened, QStringLiteral("待修"))->isChecked());
  EXPECT_FALSE(Box(reopened, QStringLiteral("已完工"))->isChecked());

  // 全选 sets every box and stores nothing.
  QCheckBox* all = windows_.back()->controls().status_box_template;
  // The first click ticks 全选 and the boxes follow it, the second unticks them again.
  all->click();
  ASSERT_TRUE(all->isChecked());
  for (const QPointer<QCheckBox>& box : reopened.status_boxes())
    EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
  all->click();
  for (const QPointer<QCheckBox>& box : reopened.status_boxes()) EXPECT_FALSE(box->isChecked());
  // 待修 is unticked on the screen by now while its row still says 真, as the operator's own click
  // left it. Had 全选 stored anything, this would read 假.
  EXPECT_EQ(session_->data_service().SelectRow("select XZ from ztk where ID = 1").Get("XZ"), "真");
}

TEST_F(OrderListControllerTest, MarkersComeWithANoticeAndGoWithAClickSelectAllOrASearch) {
  // A second state with the same caption. Its I1 of 20 is above the 9 of the first 待修, so its box
  // and marker come last, at the seventh place.
  ASSERT_TRUE(Sql("insert into ztk (ID, MC, YS, I1) values (40, '待修', '255', 20)"));
  OrderListHarnessWindow& repair = Open(RepairOrderList());
  OrderListHarnessWindow& install = Open(InstallOrderList(), "1");
  OrderListController& list = repair.controller();
  ASSERT_EQ(list.status_markers().size(), 7u);

  // A finished repair is marked on the repair list when the operator asks for marks instead of notices.
  const std::string habits = (folder_.path() / "habits.ini").string();
  // This setting turns a repair confirmation into a mark on the state box. The handler gets the
  // file by its path, so the setting is written before the handler is made.
  ASSERT_TRUE(IniFile(habits).Write("提醒设置", "维修确认提醒转换", "真"));
  NoticeTexts texts;
  PushNoticeTargets targets;
  PushNoticeHandler handler([] { return std::string(); }, habits, texts, targets);
  ASSERT_TRUE(targets.RepairListOpen());
  // NR is itself JSON packed into a string, hence the escaped quotes; its GDZT names the state
  // whose markers light up.
  handler.DispatchPushNotice(R"(tctx{"KID":"维修确认","ID":"1","DJID":"2001","NR":"{\"GDZT\":\"待修\"}"})");
  // Both boxes of that name follow one call.
  EXPECT_EQ(MarkersShown(list), (std::vector<bool>{false, false, false, false, false, true, true}));
  // The notice became a mark, so no text is left waiting to be shown.
  EXPECT_EQ(texts.Pending(), "");
  EXPECT_EQ(ShownMarkers(install.controller()), 0);

  // A click on the installation list's box clears the repair list's marker.
  Box(install.controller(), QStringLiteral("待修"))->click();
  EXPECT_EQ(ShownMarkers(list), 0);

  // The result is the number of markers on the strip, seven, not the two that were changed.
  EXPECT_EQ(ShowRepairListStatusBox("待修", 1), 7);
  repair.controls().status_box_template->click();
  EXPECT_EQ(ShownMarkers(list), 0);
  repair.controls().status_box_template->click();  // every box unticked again

  // A search clears the marks of the ticked states only.
  ShowRepairListStatusBox("待修", 1);
  ShowRepairListStatusBox("在修", 1);
  // setChecked does not emit clicked, so the click handling, which would clear the marker and
  // store the tick, stays out of it. What clears the 在修 marker below is the search alone; the 待修
  // boxes are unticked and keep theirs.
  Box(list, QStringLiteral("在修"))->setChecked(true);
  ASSERT_TRUE(ui::Click(&repair, QStringLiteral("超级按钮_搜索")));
  EXPECT_EQ(MarkersShown(list), (std::vector<bool>{false, false, false, false, false, true, true}));
  // Other tests expect six state boxes from the same table.
  ASSERT_TRUE(Sql("delete from ztk where ID = 40"));
}

TEST_F(OrderListControllerTest, SearchesListTheOrdersTheirConditionsSelect) {
  // 假 opens the list with the keyword box in place of the advanced head; the keyword searches
  // below depend on it.
  Habit("其它", "搜索区高度", "假");
  OrderListHarnessWindow& window = Open(RepairOrderList());
  OrderListController& list = window.controller();
  // No state ticked: every state, the empty one too; newest first; installation orders and orders
  // outside the date range are left out.
  EXPECT_EQ(Listed(window), (Ids{"2005", "2004", "2002", "2001"}));
  EXPECT_EQ(Cell(window, "2002", "DWID"), "O'Brien");
  // The row stores staff ID 901; the cell shows the name that belongs to it.
  EXPECT_EQ(Cell(window, "2001", "YGID"), "李四");
  EXPECT_EQ(Cell(window, "2001", "SH"), "√");
  EXPECT_EQ(Cell(window, "2002", "SH"), "");

  // "%" must find just 2004, whose customer is "50%折"; as a live wildcard it would match all four
  // orders. The last entry is the box's prompt text, which counts as no keyword.
  const struct {
    const char* keyword;
    Ids expected;
  } keywords[] = {
      {"O'Brien", {"2002"}},  // a quote finds the order that holds it
      {"%", {"2004"}},        // typed wildcards match themselves
      {"0571", {"2001"}},     // every advanced column: the phone too
      {"张三", {"2001"}},     // DWID searches the customer's name
      {"输入搜索内容...", {"2005", "2004", "2002", "2001"}},
  };
  for (const auto& c : keywords) {
    Search(window, QString::fromUtf8(c.keyword));
    EXPECT_EQ(Listed(window), c.expected) << c.keyword;
  }
  // Enter in the keyword box searches too.
  window.controls().keyword_box->setText(QStringLiteral("张三"));
  ui::PressKey(window.controls().keyword_box, Qt::Key_Return);
  EXPECT_EQ(Listed(window), (Ids{"2001"}));
  // Puts the prompt back so that the searches below run without a keyword. The length is passed
  // along because a string_view need not end in a zero.
  window.controls().keyword_box->setText(QString::fromUtf8(kKeywordPrompt.data(), kKeywordPrompt.size()));

  // Ticked states widen each other: 待修 gives 2001 and 取消 gives 2005. 2006 is 待修 as well but falls
  // outside the date range.
  Box(list, QStringLiteral("待修"))->setChecked(true);
  Box(list, QStringLiteral("取消"))->setChecked(true);
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
  EXPECT_EQ(Listed(window), (Ids{"2005", "2001"}));
  Box(list, QStringLiteral("待修"))->setChecked(false);
  Box(list, QStringLiteral("取消"))->setChecked(false);

  // The date field the operator chose; a completion on the last day counts up to 23:59.
  const struct {
    const char* key;
    Ids expected;
  } date_keys[] = {
      {"WGRQ", {"2006", "2004"}}, {"pgrq", {"2001"}}, {"ZDRQ", {"2005", "2004", "2002", "2001"}}};
  // Each pass changes the setting and searches again in the same window. With WGRQ, 2006 appears
  // despite its intake in 2000, because it is completed today at 23:30; a range ending at the
  // start of today would lose it. Of the seeded orders, 2001 alone has a PGRQ.
  for (const auto& c : date_keys) {
    Habit("查询日期", "维修查询日期", c.key);
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
    EXPECT_EQ(Listed(window), c.expected) << c.key;
  }
  Habit("查询日期", "维修查询日期", "");

  // Unticking the date box drops the range.
  list.date_box()->click();
  EXPECT_EQ(list.search_panel().GetFieldReadOnly(1), 1);
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
  EXPECT_EQ(Listed(window), (Ids{"2006", "2005", "2004", "2002", "2001"}));
  list.date_box()->click();
  EXPECT_EQ(list.search_panel().GetFieldReadOnly(2), 0);

  // Ascending order from the word's key.
  Habit("其它", "维修排序", "真");
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
  // Same four orders as at the start, reversed; 2006 is gone again because the range is back in
  // force.
  EXPECT_EQ(Listed(window), (Ids{"2001", "2002", "2004", "2005"}));
  Habit("其它", "维修排序", "");
}

TEST_F(OrderListControllerTest, TheAdvancedHeadMatchesBothPhonesAndTheExactStaffId) {
  Habit("其它", "搜索区高度", "真");
  OrderListHarnessWindow& window = Open(RepairOrderList());
  FieldPanel& advanced = window.controller().advanced_search_panel();
  // The date range and the state have controls of their own, whatever the stored layout holds.
  EXPECT_EQ(advanced.FindField("WGRQ"), -1);
  EXPECT_EQ(advanced.FindField("HHZT"), -1);
  // Field numbers start at 1, and FindField answers -1 for a key that is not there.
  ASSERT_GE(advanced.FindField("GDDH"), 1);
  // The keyword is not read in this mode.
  window.controls().keyword_box->setText(QStringLiteral("nothing like it"));

  // The phone field matches the landline and the mobile number.
  for (const char* phone : {"0571-1", "13900000001"}) {
    advanced.SetFieldValue(advanced.FindField("GDDH"), phone);
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
    EXPECT_EQ(Listed(window), (Ids{"2001"})) << phone;
  }

  advanced.SetFieldValue(advanced.FindField("GDDH"), "");
  // Enter in the panel's editor stores the typed text into the active field and searches.
  const int number = advanced.FindField("BH");
  // The rectangle comes as text of four numbers separated by commas, left and top first. Two
  // pixels inside that corner is a point that surely hits the field.
  const QStringList cell = QString::fromStdString(advanced.GetFieldRect(number)).split(',');
  ASSERT_EQ(cell.size(), 4);
  // The hit comes before the typing: HandlePanelKey is told no field number and stores the
  // editor's text into the active field.
  ASSERT_EQ(advanced.HitTest(cell[0].toInt() + 2, cell[1].toInt() + 2), number);
  window.controls().advanced_search_editor->setText(QStringLiteral("WX2004"));
  // 13 is the Enter key. The result 1 does not tell whether a search ran, since key 65 gives the
  // same.
  EXPECT_EQ(window.controller().HandlePanelKey(13, 0), 1);
  EXPECT_EQ(advanced.GetFieldValue(number), "WX2004");
  EXPECT_EQ(Listed(window), (Ids{"2004"}));
  EXPECT_EQ(window.controller().HandlePanelKey(65, 0), 1);
  advanced.SetFieldValue(number, "");

  const int staff = advanced.FindField("YGID");
  // Text and ID name different people here. 李四 is 901 and would give 2001; the search goes by the
  // ID, 902, and gives 2002.
  advanced.SetFieldValue(staff, "李四");
  advanced.SetFieldData(staff, "902");
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
  EXPECT_EQ(Listed(window), (Ids{"2002"}));

  // A salesman typed by name with nothing picked is the one searched for; a name of nobody the list
  // offers is said so and the list stays.
  SeedCompanyDatabase({"update ygsj set YWY='真' where ID=902"});
  advanced.SetFieldRecord(staff, "", "");
  advanced.SetFieldValue(staff, "李四四");
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
  SeedCompanyDatabase({"update ygsj set YWY='' where ID=902"});
  EXPECT_EQ(Listed(window), (Ids{"2002"}));
  // The search has written the ID it found for the typed name back into the field.
  EXPECT_EQ(advanced.GetFieldData(staff), "902");
  advanced.SetFieldValue(staff, "Nobody");
  // The answer is queued before the click, because the message box opens inside the click and
  // waits for it.
  dialogs.Message(ui::kAnswerOk);
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_FALSE(dialogs.ShownBoxes().empty());
  EXPECT_TRUE(dialogs.ShownBoxes().back().text.contains(QStringLiteral("“Nobody” 没有对应的记录")))
      << dialogs.ShownBoxes().back().text.toStdString();
  EXPECT_EQ(Listed(window), (Ids{"2002"}));
}

TEST_F(OrderListControllerTest, EachListKeepsItsKindAndItsOwnKeys) {
  // The key carries the list's kind as its suffix: none for repair, "1" for installation, "3" for
  // commission. The 30 days here would show up in the other lists if they read the repair key.
  Habit("日期", "维修日期", "30");
  Habit("日期", "维修日期3", "3");
  OrderListHarnessWindow& install = Open(InstallOrderList(), "1");
  EXPECT_EQ(Listed(install), (Ids{"2003"}));
  // The installation list reads "维修日期1", absent: 10 days.
  FieldPanel& panel = install.controller().search_panel();
  EXPECT_EQ(panel.GetFieldValue(1), QDate::currentDate().addDays(-10).toString("yyyy-MM-dd").toStdString());

  OrderListHarnessWindow& commission = Open(CommissionOrderList(), "3");
  EXPECT_EQ(commission.controller().search_panel().GetFieldValue(1),
            QDate::currentDate().addDays(-3).toString("yyyy-MM-dd").toStdString());
  // Repair orders of the last three days.
  const Ids listed = Listed(commission);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "2005"), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "2003"), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "2006"), listed.end());
  // The search remembers its span under its own key.
  EXPECT_EQ(LeadingInteger(ReadHabit("日期", "维修日期3")), 3);
  EXPECT_EQ(ReadHabit("日期", "维修日期"), "30");
  // The sixth column of the seeded template, counted from 1: BH, DWID, GDDH, YGID, SH, HHZT. Keys
  // are compared with their case, so "hhzt" is not found.
  EXPECT_EQ(commission.controller().FindColumnIndex("HHZT"), 6);
  EXPECT_EQ(commission.controller().FindColumnIndex("hhzt"), -1);
  EXPECT_EQ(commission.controller().GetToolbarButtons().size(), 13u);
}

TEST_F(OrderListControllerTest, AHeadOfFewerThanFourFieldsAddsNoRangeStoreOrOwnOrders) {
  // Stored before the window opens, because the search panel is built from it then. Its three
  // fields fall one short of the four at which the conditions apply.
  ASSERT_TRUE(
      Sql("insert into sysinfo (BH, MC, SZ) values ('维修搜索头1', '', '{H:{RQ:{c:\"\",w:120,t:6},"
          "RQ2:{c:\"至\",w:120,t:6},MDID:{c:\"门店\",w:150}}}')"));
  // T01 is normally held to his own orders, which makes the full list below telling: neither that
  // restriction nor the date range, which would drop 2006, is added.
  LogInAs("T01", "pw1");
  ASSERT_FALSE(HasFatalFailure());
  OrderListHarnessWindow& window = Open(RepairOrderList());
  EXPECT_EQ(Listed(window), (Ids{"2006", "2005", "2004", "2002", "2001"}));
  ASSERT_TRUE(Sql("delete from sysinfo where BH = '维修搜索头1'"));
}

TEST_F(OrderListControllerTest, ATechnicianHeldToHisOrdersSeesOnlyThoseNamingHimWhole) {
  LogInAs("T01", "pw1");
  ASSERT_FALSE(HasFatalFailure());
  OrderListHarnessWindow& window = Open(RepairOrderList());
  // "李四" is a whole name of "李四 王五", and only a part of "李四四".
  EXPECT_EQ(Listed(window), (Ids{"2001"}));
  // A chosen store lifts the restriction.
  FieldPanel& panel = window.controller().search_panel();
  // Field 3 is the store; its data holds the store's ID. At first 2001 is the one order of store
  // 301, so the list looks the same as before.
  panel.SetFieldData(3, "301");
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
  EXPECT_EQ(Listed(window), (Ids{"2001"}));
  // Moves 2002 into the store. It is then listed although it names 李四四, which shows that the
  // restriction to the technician's own orders is really off.
  ASSERT_TRUE(Sql("update wxsj set MDID = 301 where ID = 2002"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
  EXPECT_EQ(Listed(window), (Ids{"2002", "2001"}));
  ASSERT_TRUE(Sql("update wxsj set MDID = 0 where ID = 2002"));
}

TEST_F(OrderListControllerTest, PagesShowElapsedTimesStateColoursAndTheRowMarker) {
  // Set before opening, since the first search runs then. Four orders at two a page make two
  // pages.
  session_->main_values.list_page_size = 2;
  OrderListHarnessWindow& window = Open(RepairOrderList());
  OrderListController& list = window.controller();
  // The first search loads page 0, which is page 1.
  EXPECT_EQ(list.list_page().GetPage(), 1);
  EXPECT_EQ(Listed(window), (Ids{"2005", "2004"}));
  EXPECT_NE(list.footer_html().find("当前第[1]页 #"), std::string::npos) << list.footer_html();
  ui::Grid& grid = GridOf(window);
  EXPECT_EQ(grid.Text(0, 0), QStringLiteral("处理"));
  // From 30 hours ago to 4 hours ago is 26 hours; 26 / 24 gives 1 day. The open orders below run
  // on to the present instead.
  EXPECT_EQ(grid.Text(RowOf(window, "2004"), 0), QStringLiteral("1/26小时"));  // intake to completion
  EXPECT_EQ(grid.Text(RowOf(window, "2005"), 0), QString());                   // cancelled

  ASSERT_TRUE(ui::ClickLink(*window.controls().footer_box, QStringLiteral("page:2")));
  EXPECT_EQ(list.list_page().GetPage(), 2);
  EXPECT_EQ(Listed(window), (Ids{"2002", "2001"}));
  EXPECT_NE(list.footer_html().find("当前第[2]页 #"), std::string::npos) << list.footer_html();
  EXPECT_EQ(list.footer_html().find("当前第[1]页 #"), std::string::npos);
  const int open = RowOf(window, "2001");
  // Hours are cut, not rounded: 49 hours 50 minutes shows 49. Days are not simply cut, since the
  // 70 hours of 2002 are 2.9 days and show as 3.
  EXPECT_EQ(grid.Text(open, 0), QStringLiteral("2/49小时"));
  EXPECT_EQ(grid.Text(RowOf(window, "2002"), 0), QStringLiteral("3/70小时"));
  // The whole row of a 待修 order takes that state's colour, the hidden ID column too.
  for (int column = 0; column < grid.ColumnCount(); ++column)
    EXPECT_EQ(grid.Cell(open, column).back_color, ui::ColorFromNumber(14348239)) << column;
  // An order whose state has no box keeps the grid's colours.
  EXPECT_FALSE(grid.Cell(RowOf(window, "2002"), 0).back_color.isValid());
  // Other link texts load nothing.
  list.HandlePageLink("next");
  EXPECT_EQ(list.list_page().GetPage(), 2);
}

// The toolbar's 导出 writes the page shown; its closing message says so, and how many the search found.
TEST_F(OrderListControllerTest, ThePagesExportSaysHowManyOfHowManyItWrote) {
  session_->main_values.list_page_size = 2;
  OrderListHarnessWindow& window = Open(RepairOrderList());
  OrderListController& list = window.controller();
  ASSERT_EQ(Listed(window), (Ids{"2005", "2004"}));
  // The button is found by its tag, the same text by which the controller tells the toolbar
  // commands apart.
  ui::Button* export_button = nullptr;
  for (const QPointer<ui::Button>& button : list.GetToolbarButtons())
    if (button && ui::Tag(button) == QStringLiteral("导出")) export_button = button;
  ASSERT_NE(export_button, nullptr);
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("page.xlsx"));
  // The answers are queued in the order the boxes come: the file choice, then the closing message.
  // Its text must carry the page's 2 rows, the 4 orders found and the chosen path.
  dialogs.SaveFile(target).Message(
      ui::kAnswerOk,
      QStringLiteral(
          "导出已完成！已导出本页 2 条，共搜索到 4 条（全部导出请用“导出搜索全部数据”）。\r\n\r\n") +
          target);
  export_button->click();
  // Zero left means that both boxes did appear.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(QFile::exists(target));
}

TEST_F(OrderListControllerTest, TotalsCountOrdersWithoutTechniciansAndAFailedTotalsQueryIsShownOnce) {
  Habit("其它", "维修显示金额总计", "真");
  OrderListHarnessWindow& window = Open(RepairOrderList());
  const std::string footer = window.controls().footer_box->Hypertext().toStdString();
  // 2001 (35, commissions 3 and 1) and 2002 (100, no technician row) both count.
  for (const char* cell :
       {"检查费：10.00", "材料费：20.00", "其它费：5.00", "合计费：135.00", "去提成费：131.00"})
    EXPECT_NE(footer.find(cell), std::string::npos) << cell << " in " << footer;
  EXPECT_NE(footer.find("当前第[1]页"), std::string::npos);
  EXPECT_LT(footer.find("当前第[1]页"), footer.find("合计费："));

  // With wxyg away the totals query fails while the list's own query still works. The checks up to
  // the renaming back are EXPECTs, so a failing one does not leave the table missing for other
  // tests.
  ASSERT_TRUE(Sql("rename table wxyg to wxyg_away"));
  // One queued answer for one message; the orders must still be listed and the footer carry no
  // totals.
  dialogs.Message(ui::kAnswerOk);
  EXPECT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Listed(window), (Ids{"2005", "2004", "2002", "2001"}));
  EXPECT_EQ(window.controls().footer_box->Hypertext().toStdString().find("合计费："), std::string::npos);
  EXPECT_TRUE(Sql("rename table wxyg_away to wxyg"));
}

TEST_F(OrderListControllerTest, ARowRefreshedByIdKeepsTheStaffNameAndAnUnlistedOrderGoesOnTop) {
  OrderListHarnessWindow& window = Open(RepairOrderList());
  OrderListController& list = window.controller();
  ASSERT_TRUE(Sql("update wxsj set KHXM = '张三丰' where ID = 2001"));
  // With flag 0 the row passed in may be empty, because the order is read again by its ID. Name,
  // staff name and elapsed time are all filled anew.
  list.FillRow("2001", Row(), 0);
  EXPECT_EQ(Cell(window, "2001", "DWID"), "张三丰");
  EXPECT_EQ(Cell(window, "2001", "YGID"), "李四");
  EXPECT_EQ(GridOf(window).Text(RowOf(window, "2001"), 0), QStringLiteral("2/49小时"));
  EXPECT_EQ(Listed(window).size(), 4u);
  // 2003 is an installation order that the repair search would not list. A refresh by ID does not
  // ask for the kind and puts it on top.
  list.FillRow("2003", Row(), 0);
  EXPECT_EQ(Listed(window), (Ids{"2003", "2005", "2004", "2002", "2001"}));
  // An ID of no order changes nothing.
  list.FillRow("99999", Row(), 0);
  EXPECT_EQ(Listed(window).size(), 5u);
  ASSERT_TRUE(Sql("update wxsj set KHXM = '张三' where ID = 2001"));
}

TEST_F(OrderListControllerTest, TheLayoutPlacesEveryControlWithAndWithoutTheAdvancedHead) {
  OrderListHarnessWindow& window = Open(RepairOrderList());
  OrderListController& list = window.controller();
  const OrderListControls& c = window.controls();
  // Fixed size for the sums below. Layout is called directly, so the checks do not wait for a
  // resize event.
  window.resize(1300, 800);
  list.Layout();
  // The panels give their canvases the height of their rows.
  const int head = c.search_head->height();
  // Both heights are read back rather than written as numbers, and the positions below are worked
  // out from them.
  const int extra = c.advanced_search_head->height();
  EXPECT_EQ(list.status_strip()->geometry(), QRect(0, 35, 1300, 24));
  EXPECT_EQ(c.status_box_template->pos(), QPoint(1300 - c.status_box_template->width() - 10, 38));
  EXPECT_EQ(c.search_head->geometry(), QRect(0, 60, 900, head));
  EXPECT_EQ(c.advanced_search_head->geometry(), QRect(0, 60 + head, 1300, extra));
  const QRect keyword = c.keyword_area->geometry();
  EXPECT_EQ(keyword, QRect(910, 64, 1300 - 900 - c.search_button->width() - 50, head - 6));
  EXPECT_EQ(c.keyword_box->geometry(), QRect(1, 1, keyword.width() - 2, keyword.height() - 2));
  EXPECT_EQ(c.search_button->pos(), QPoint(915, 64));
  // The grid takes what is left: 60 + head + extra for its top, and a bottom edge at 776, which
  // leaves 24 pixels of the 800.
  EXPECT_EQ(c.list_grid->geometry(), QRect(0, 60 + head + extra, 1300, 800 - head - extra - 24 - 0 - 60));
  EXPECT_EQ(list.search_toggle_button()->geometry(), QRect(1278, 60 + head - 24, 22, 22));
  // Lies on the lower edge of the advanced head, 4 pixels from the right: 1300 - 22 - 4 = 1274.
  // The clear button sits above it with a gap of 5.
  const QRect layout_button(1274, 60 + head + extra - 22, 22, 22);
  EXPECT_EQ(list.search_layout_button()->geometry(), layout_button);
  EXPECT_EQ(list.clear_search_button()->geometry(), QRect(1274, layout_button.y() - 22 - 5, 22, 22));
  EXPECT_EQ(list.date_box()->geometry(), QRect(2, 65, 88, 22));
  // Covers the last 22 pixels of the date box: 2 + 88 - 22 = 68.
  EXPECT_EQ(list.date_field_button()->geometry(), QRect(68, 65, 22, 22));
  // QRect::bottom() is the last row inside the rectangle, so adding one gives the first row below
  // the grid.
  EXPECT_EQ(c.footer_box->geometry().topLeft(), QPoint(0, c.list_grid->geometry().bottom() + 1));
  EXPECT_EQ(list.parts_panel()->y(), c.footer_box->geometry().bottom() + 3);
  EXPECT_EQ(c.parts_grid->parentWidget(), list.parts_panel());
  EXPECT_TRUE(c.keyword_area->isHidden());
  EXPECT_FALSE(list.clear_search_button()->isHidden());

  // The switch changes what is shown and Layout then moves the controls. The search button goes
  // from 915 to the right of the keyword area, and the grid grows upwards by the height of the
  // hidden head while its bottom edge stays at 776.
  list.SetSearchAreaVisible(0);
  list.Layout();
  EXPECT_TRUE(c.advanced_search_head->isHidden());
  EXPECT_TRUE(list.clear_search_button()->isHidden());
  EXPECT_FALSE(c.keyword_area->isHidden());
  EXPECT_EQ(c.search_button->pos(), QPoint(910 + keyword.width() + 5, 64));
  EXPECT_EQ(c.list_grid->geometry(), QRect(0, 60 + head, 1300, 800 - head - 24 - 60));
}

}  // namespace
}  // namespace vz
