// The repair and installation list windows offscreen, against the built host and a fresh company
// database: their module codes, the totals item by right and setting, the title sort, and the repair
// list's own menu items (clearing the app confirmation, the dispatch window, the technician order).
#include "client/workorders/service_order_list_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QMenu>
#include <QPointer>

#include <array>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/forms/field_panel.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/save_in_flight.h"
#include "client/workorders/order_list_commands.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/order_parts_panel.h"
#include "client/workorders/service_order_list_controller.h"
#include "client/workorders/work_order_saving.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// Opens the repair list (module code 2111) and the installation list (2112) through the module
// registry and works them as an operator would, by triggering menu items, clicking titles and
// saving orders. The orders are seeded once for the suite, so tests that add a settings row or a
// trigger to the database remove it again. SetUp logs the administrator in for each test; a test
// about rights then swaps the current staff. A message box or modal window must be announced to
// `dialogs` before the action that raises it, and `Pending()` being 0 afterwards proves that it
// appeared. Expected results are read back from the grid, the settings file or the database.
class ServiceOrderListTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // This hides the base class's static of the same name, so the base version has to be called here
  // or the host would not be brought up before the seeding.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // Without a working host there is no database to seed.
    if (!host_->problem().empty()) return;
    // ZH separates the kinds: '0' rows belong to the repair list, '1' rows to the installation
    // list. The 110x orders carry a completion date and an app confirmation one hour later, and
    // 1102 alone is audited. 1201 and 1202 are dated by the server's now(), so they fall inside a
    // date range that ends today whenever the suite runs. The update of NO stands last so that it
    // covers every order inserted above it.
    const char* const statements[] = {
        "insert into wxsj (ID, KID, BH, ZH, SH, SHYG, WGRQ, WXYGH) values "
        "(1101, '1', 'WX1101', '0', '1', '', '2024-03-01 10:00', '2024-03-01 11:00'), "
        "(1102, '1', 'WX1102', '0', '3', '管理员', '2024-03-02 10:00', '2024-03-02 11:00'), "
        "(1103, '1', 'WX1103', '0', '1', '', '2024-03-03 10:00', '2024-03-03 11:00'), "
        // Cleared while another desk audits, completes again or deletes the order.
        "(1104, '1', 'WX1104', '0', '1', '', '2024-03-04 10:00', '2024-03-04 11:00'), "
        "(1105, '1', 'WX1105', '0', '1', '', '2024-03-05 10:00', '2024-03-05 11:00'), "
        "(1106, '1', 'WX1106', '0', '1', '', '2024-03-06 10:00', '2024-03-06 11:00')",
        "insert into wxsj (ID, KID, BH, ZH, SH, KHXM, HHZT, RQ) values "
        "(1201, '1', 'WX1201', '0', '1', '今天的维修', '待修', date_format(now(), '%Y-%m-%d %H:%i')), "
        "(1202, '1', 'AZ1202', '1', '1', '今天的安装', '待修', date_format(now(), '%Y-%m-%d %H:%i'))",
        "insert into mdxx (ID, MC) values (301, '东门店')",
        "insert into khsj (ID, MC, LBBM) values (701, '王五', '1')",
        // Numbered, as the host's numbering of a saved order expects of the stored ones.
        "update wxsj set NO = ID",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  // A fatal assertion inside a called function only leaves that function, so each step is followed
  // by a check before the next one builds on it.
  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
  }

  // Windows still alive are destroyed before the base class takes its own part down. A QPointer
  // reads null once its window has been deleted, so one that a test already got rid of is skipped.
  void TearDown() override {
    for (QPointer<ui::Window>& window : windows_) {
      if (window) window->Destroy();
    }
    DeskHostTest::TearDown();
  }

  // An operator other than the administrator, with these rights.
  void ActAsOperator(const std::string& rights) {
    // Rights are looked up in this row when an item is used, not only when a window opens: the
    // clearing test switches operator with its list already up and is refused at the next click.
    // Nothing switches back within a test, so administrator steps have to come first.
    session_->current_staff.Set("ID", "2");
    session_->current_staff.Set("QX", rights);
  }
  // The code must be a registered one, as the lookup's result is dereferenced. The window is
  // recorded before the cast, so one of an unexpected class is still destroyed in TearDown while
  // the test gets nullptr to assert on.
  template <class W>
  W* Open(const char* code) {
    ui::Window* window = OpenEntry(*FindModule(code));
    windows_.push_back(window);
    return dynamic_cast<W*>(window);
  }
  // Matches the whole caption among the top-level entries of the context menu. A caption that is
  // not there is recorded as a non-fatal failure and gives nullptr.
  static QAction* Item(ui::Window& window, const char* caption) {
    for (QAction* action : window.Find<QMenu>(QStringLiteral("右键"))->actions()) {
      if (action->text() == QString::fromUtf8(caption)) return action;
    }
    ADD_FAILURE() << "no menu item " << caption;
    return nullptr;
  }
  static ui::Grid& Orders(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // Rows of orders as the list shows them: column 1 a number, column 2 a text, the last the order ID.
  static void ShowOrders(ui::Window& window, const std::vector<std::array<const char*, 3>>& rows) {
    // Four columns make column 3 the last one, where the list's commands look for the order ID.
    // Row 0 holds the titles, so three orders need a row count of 4 and start at row 1.
    ui::Grid& grid = Orders(window);
    grid.SetColumnCount(4);
    grid.SetRowCount(1 + int(rows.size()));
    // The type decides how the column sorts: as numbers 9, 10, 100, where plain text would give
    // 10, 100, 9.
    grid.SetColumnType(1, ui::CellType::Number);
    for (int i = 0; i < int(rows.size()); ++i) {
      grid.SetText(i + 1, 1, QString::fromUtf8(rows[i][0]));
      grid.SetText(i + 1, 2, QString::fromUtf8(rows[i][1]));
      grid.SetText(i + 1, 3, QString::fromUtf8(rows[i][2]));
    }
  }
  // Each text is followed by a space, the last one too, so IDs 1, 2 and 3 read "1 2 3 ".
  static std::string Column(ui::Window& window, int column) {
    std::string texts;
    for (int row = 1; row < Orders(window).RowCount(); ++row)
      texts += Orders(window).Text(row, column).toStdString() + " ";
    return texts;
  }
  // The file is opened anew on each call, so the answer is what a window has written by then. The
  // "<unset>" default keeps a missing key apart from one stored empty, which the totals test
  // expects as "".
  std::string Sys(const char* section, const char* key) {
    return IniFile(Session().sys_ini_path().string()).Read(section, key, "<unset>");
  }
  // The tests store a setting before they open the window that is to start from it.
  void SetSys(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(IniFile(Session().sys_ini_path().string()).Write(section, key, value));
  }
  Row Order(const char* id) {
    return session_->data_service().SelectRow(std::string("select SHYG, WGRQ, WXYGH from wxsj where ID=") +
                                              id);
  }
  // Runs on a connection of its own, apart from the session's data service, and gives false when
  // either the connection or the statement fails.
  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }

  // The order IDs the list shows, top to bottom.
  static std::vector<std::string> Listed(ui::Window& window) {
    std::vector<std::string> ids;
    ui::Grid& grid = Orders(window);
    // The ID is taken from the last column whatever the column count, so this works for the list's
    // real layout as well as for the four columns of ShowOrders.
    for (int row = 1; row < grid.RowCount(); ++row)
      ids.push_back(grid.Text(row, grid.ColumnCount() - 1).toStdString());
    return ids;
  }
  static bool Lists(ui::Window& window, const std::string& id) {
    const std::vector<std::string> ids = Listed(window);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  static std::string DaysAgo(int days) {
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  }

  // Every window a test opened, in order, for TearDown to destroy; entries may have become null by
  // then.
  std::vector<QPointer<ui::Window>> windows_;
};

TEST_F(ServiceOrderListTest, TheModuleCodesOpenTheTwoListsWithTheirMenus) {
  auto* repair = Open<RepairListWindow>("2111");
  auto* installation = Open<InstallationListWindow>("2112");
  ASSERT_NE(repair, nullptr);
  ASSERT_NE(installation, nullptr);
  EXPECT_EQ(repair->windowTitle(), QStringLiteral("维修检测"));
  EXPECT_EQ(installation->windowTitle(), QStringLiteral("安装管理"));
  EXPECT_FALSE(repair->IsInstallationList());
  EXPECT_TRUE(installation->IsInstallationList());
  // actions() counts separators and submenu entries along with the plain items, so adding any of
  // them to a menu changes these numbers.
  EXPECT_EQ(repair->Find<QMenu>(QStringLiteral("右键"))->actions().size(), 30);
  EXPECT_EQ(installation->Find<QMenu>(QStringLiteral("右键"))->actions().size(), 7);
  // These controls are looked up by object name, so renaming one in the installation window fails
  // here with the name in the message.
  for (const char* control :
       {"画板头1", "画板头2", "画板复制用", "选择框_状态", "编辑框1", "编辑框2", "超级按钮1", "超级按钮2",
        "外形框简搜索底", "编辑框100", "超级按钮_搜索", "气球提示框1", "超级按钮复制用", "简单超文本框1",
        "高级表格配件", "时钟1", "时钟2"}) {
    EXPECT_NE(installation->Find<QObject>(QString::fromUtf8(control)), nullptr) << control;
  }
}

TEST_F(ServiceOrderListTest,
       BothListsOpenWithTheirDateRangeAndTheirOwnOrdersAndNoDateOrStateFieldInTheAdvancedHead) {
  // Only the repair list gets a stored number of days. The installation list has none here and is
  // expected to fall back to 10.
  SetSys("日期", "维修日期", "30");
  // A company's advanced head that names the dates and the state: they have controls of their own.
  ASSERT_TRUE(
      Sql("insert into sysinfo (BH, MC, SZ) values ('rp_search_setting', '', '{H:{BH:{c:\"单号\",w:120},"
          "RQ:{c:\"接机日期\",w:120},PGRQ:{c:\"派工日期\",w:120},WGRQ:{c:\"完工日期\",w:120},"
          "FJRQ:{c:\"返件日期\",w:120},HHZT:{c:\"工单状态\",w:120},KHXM:{c:\"客户\",w:120}}}')"));
  const struct {
    const char* code;
    int days;
    const char* own;
    const char* other;
  } cases[] = {{"2111", 30, "1201", "1202"}, {"2112", 10, "1202", "1201"}};
  for (const auto& c : cases) {
    auto* window = Open<ServiceOrderListWindow>(c.code);
    ASSERT_NE(window, nullptr) << c.code;
    OrderListController& list = window->Controller();
    // Field 1 is the start of the date range and field 2 its end: with 30 days stored, the range
    // runs from 30 days ago up to today.
    EXPECT_EQ(list.search_panel().GetFieldValue(1), DaysAgo(c.days)) << c.code;
    EXPECT_EQ(list.search_panel().GetFieldValue(2), DaysAgo(0)) << c.code;
    std::string keys;
    FieldPanel& advanced = list.advanced_search_panel();
    for (int i = 1; i <= advanced.GetFieldCount(); ++i) keys += advanced.GetFieldKey(i) + " ";
    // Of the seven stored keys, the four dates and HHZT are dropped; BH and KHXM remain in their
    // stored order.
    EXPECT_EQ(keys, "BH KHXM ") << c.code;
    // The first search ran: this list's order of today, not the other kind's.
    EXPECT_TRUE(Lists(*window, c.own)) << c.code;
    EXPECT_FALSE(Lists(*window, c.other)) << c.code;
    ui::Grid& parts = *window->Find<ui::Grid>(QStringLiteral("高级表格配件"));
    // Columns run from 0 to 14, and the last one is present but given no width, so its texts can
    // be read without being shown.
    ASSERT_EQ(parts.ColumnCount(), 15) << c.code;
    EXPECT_EQ(parts.Text(0, 3), QStringLiteral("专用号"));
    EXPECT_EQ(parts.ColumnWidth(14), 0);
    // Without a stored height the repair list's panel shows only its strip; the installation list has none.
    EXPECT_EQ(list.parts_panel()->height(), std::string_view(c.code) == "2111" ? kPartsPanelClosedHeight : 0)
        << c.code;
  }
  // The database is shared by the suite, so a head left behind here would change the advanced
  // search of lists opened by later tests.
  ASSERT_TRUE(Sql("delete from sysinfo where BH = 'rp_search_setting'"));
}

TEST_F(ServiceOrderListTest, AnOperatorKeptToHisStoreFindsItPresetAndFixedTheAdministratorDoesNot) {
  // The store is the same in both halves of the test, so the difference between the panels can
  // only come from who is logged in.
  session_->store_id = "301";
  auto* window = Open<RepairListWindow>("2111");
  ASSERT_NE(window, nullptr);
  FieldPanel& admin_panel = window->Controller().search_panel();
  EXPECT_EQ(admin_panel.GetFieldData(3), "");
  EXPECT_EQ(admin_panel.GetFieldReadOnly(3), 0);
  // The store field is preset while the list opens, so the operator needs a newly opened window.
  window->Destroy();

  ActAsOperator("#90011=1#0000=1");
  window = Open<RepairListWindow>("2111");
  FieldPanel& panel = window->Controller().search_panel();
  // The field's data is the store ID, and its value is the name found for it in mdxx, here the
  // seeded row 301.
  EXPECT_EQ(panel.GetFieldData(3), "301");
  EXPECT_EQ(panel.GetFieldValue(3), "东门店");
  EXPECT_NE(panel.GetFieldReadOnly(3), 0);
}

TEST_F(ServiceOrderListTest, ASavedOrderComesBackOnlyIntoTheListOfItsKind) {
  auto* repair = Open<RepairListWindow>("2111");
  auto* installation = Open<InstallationListWindow>("2112");
  ASSERT_NE(repair, nullptr);
  ASSERT_NE(installation, nullptr);
  // An installation order from last year is not listed until it is saved.
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, ZH, SH, KHXM, RQ) values (1203, '1', 'AZ1203', '1', '1', "
          "'去年的安装', '2023-01-01 08:00')"));
  ASSERT_FALSE(Lists(*installation, "1203"));
  // The flag names the kind of the order, true for installation, and decides which list is told. A
  // row not listed yet goes on top.
  RefreshOrderListRow(true, "1203");
  EXPECT_EQ(Listed(*installation).front(), "1203");
  EXPECT_FALSE(Lists(*repair, "1203"));
  const std::size_t shown = Listed(*installation).size();
  RefreshOrderListRow(true, "1203");
  EXPECT_EQ(Listed(*installation).size(), shown);  // refreshed in place
  // A repair order is announced here, so the installation list must not grow.
  RefreshOrderListRow(false, "1201");
  EXPECT_EQ(Listed(*installation).size(), shown);
  // Closed, the list is no longer told.
  installation->Destroy();
  // Nothing is checked after this call; the point is that it returns although the list it would
  // have told is gone.
  RefreshOrderListRow(true, "1203");
}

TEST_F(ServiceOrderListTest, AnInstallationOrderSavedInTheEditorGoesOnTopOfTheInstallationListOnly) {
  auto* repair = Open<RepairListWindow>("2111");
  auto* installation = Open<InstallationListWindow>("2112");
  ASSERT_NE(repair, nullptr);
  ASSERT_NE(installation, nullptr);
  // This state is global and outlives an editor. It is reset so that nothing from an earlier order
  // carries over, and after the save it holds the new order's ID, read below.
  WorkOrderGlobals() = WorkOrderState();
  OpenDocumentByKind("1", "", 1);
  QPointer<WorkOrderWindow> editor = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  ASSERT_NE(editor, nullptr);
  windows_.push_back(editor.data());
  // The warehouse is taken from the database rather than fixed, so that its name and ID belong to
  // a stored row.
  const Row warehouse = session_->data_service().SelectRow("select ID,MC from kfsj order by ID limit 0,1");
  auto* warehouses = editor->Find<QComboBox>(QStringLiteral("库房组合框"));
  warehouses->clear();
  warehouses->addItem(QString::fromStdString(warehouse.Get("MC")),
                      QString::fromStdString(warehouse.Get("ID")));
  warehouses->setCurrentIndex(0);
  FieldPanel& head = editor->HeadPanel();
  // The shown text comes first and the stored ID second: the warehouse read above, then the seeded
  // customer 701.
  head.SetFieldRecord(head.FindField("KFID"), warehouse.Get("MC"), warehouse.Get("ID"));
  head.SetFieldRecord(head.FindField("DWID"), "王五", "701");
  // FindField gives a positive number only for a field the head has, so the value is set only
  // where BX exists.
  if (head.FindField("BX") > 0) head.SetFieldValue(head.FindField("BX"), "保外");
  const std::size_t repairs = Listed(*repair).size();
  ASSERT_TRUE(editor->SaveWorkOrder()) << session_->data_client().GetLastError();
  const std::string id = WorkOrderGlobals().id;
  // Guards the comparisons below: an empty or non-numeric ID must not pass for a saved order.
  ASSERT_GT(PositiveId(id), 0);
  EXPECT_EQ(Listed(*installation).front(), id);
  EXPECT_FALSE(Lists(*repair, id));
  EXPECT_EQ(Listed(*repair).size(), repairs);
}

TEST_F(ServiceOrderListTest, ThePartsPanelOpensAtTheHeightLastStored) {
  // The height is read while the list opens, so it has to be stored first.
  SetSys("维修检测", "配件高度", "150");
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  EXPECT_EQ(repair->Controller().parts_panel()->height(), 150);
  // isVisibleTo tells whether the grid would show if the window did, so it answers correctly
  // without the window being on screen.
  EXPECT_TRUE(repair->Find<ui::Grid>(QStringLiteral("高级表格配件"))->isVisibleTo(repair));
}

TEST_F(ServiceOrderListTest, WithoutAStoredHeightThePartsPanelStartsClosedAndItsStripOpensIt) {
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  QWidget* panel = repair->Controller().parts_panel();
  ASSERT_NE(panel, nullptr);
  // Depends on the settings file holding no height here; the 150 stored by the test before must
  // not reach this one.
  EXPECT_EQ(panel->height(), kPartsPanelClosedHeight);
  EXPECT_TRUE(panel->isVisibleTo(repair));
  // Passing the panel itself stands for a click on its strip, which opens it from the closed to
  // the open height.
  repair->Controller().HandlePartsPanelButton(panel);
  EXPECT_EQ(panel->height(), kPartsPanelOpenHeight);
  EXPECT_TRUE(repair->Find<ui::Grid>(QStringLiteral("高级表格配件"))->isVisibleTo(repair));
}

TEST_F(ServiceOrderListTest, TheTotalsItemFollowsTheSettingOnlyWithItsRightAndIsClearedWithout) {
  // The administrator's rows must stay first, because ActAsOperator is not undone between cases.
  // In the last row the right is missing: the item is disabled and unticked, and the stored "真" is
  // expected to have been emptied, not merely ignored.
  const struct {
    const char* rights;  // nullptr: the administrator
    const char* setting;
    bool enabled;
    bool ticked;
    const char* stored;
  } cases[] = {
      {nullptr, "真", true, true, "真"},
      {nullptr, "假", true, false, "假"},
      {"#21015=1#2111=1#2112=1#0000=0", "真", true, true, "真"},
      {"#21015=0#0000=1", "真", false, false, ""},
  };
  for (const auto& c : cases) {
    for (const char* code : {"2111", "2112"}) {
      // Each list keeps the setting under a key of its own, so both are checked for every case.
      const char* key = std::string_view(code) == "2111" ? "维修显示金额总计" : "安装显示金额总计";
      SetSys("其它", key, c.setting);
      if (c.rights) ActAsOperator(c.rights);
      ui::Window* window = Open<ui::Window>(code);
      ASSERT_NE(window, nullptr);
      QAction* totals = Item(*window, "显示金额总计");
      ASSERT_NE(totals, nullptr);
      const std::string label = std::string(code) + " " + (c.rights ? c.rights : "admin") + " " + c.setting;
      EXPECT_EQ(totals->isEnabled(), c.enabled) << label;
      EXPECT_EQ(totals->isChecked(), c.ticked) << label;
      EXPECT_EQ(Sys("其它", key), c.stored) << label;
      // The next round stores a new value, which only a newly opened window picks up.
      window->Destroy();
    }
  }
}

TEST_F(ServiceOrderListTest, TitleClicksSortByTheColumnAlternatingAndTheDirectionOutlivesTheWindow) {
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  // The rows are in no order in columns 1 and 2 but in order in column 3, so any sort by the first
  // two shows as something other than "1 2 3 ".
  ShowOrders(*repair, {{"10", "b", "1"}, {"9", "a", "2"}, {"100", "c", "3"}});
  // Column 0 and cells below the titles do not sort.
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 0, 0));
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 1, 1));
  EXPECT_EQ(Column(*repair, 3), "1 2 3 ");
  // A number column sorts as numbers, first one way, then the other.
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 0, 1));
  const std::string first = Column(*repair, 1);
  // Which way the first click sorts is left open, because the direction outlives windows and
  // earlier clicks may have turned it. The later expectations are derived from what is seen here.
  ASSERT_TRUE(first == "100 10 9 " || first == "9 10 100 ") << first;
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 0, 2));
  const std::string second = Column(*repair, 2);
  // The direction turns with each click, even on another column. If the numbers came out as "100
  // 10 9 ", this click sorts the letters upwards to "a b c "; otherwise it gives "c b a ".
  EXPECT_EQ(second, first == "100 10 9 " ? "a b c " : "c b a ");
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 0, 1));
  EXPECT_EQ(Column(*repair, 1), first);
  repair->Destroy();

  // Reopened, the next click goes on from where the last one left.
  repair = Open<RepairListWindow>("2111");
  // The reopened list has filled itself from the database, so the same three rows are put in again
  // to make the orders comparable.
  ShowOrders(*repair, {{"10", "b", "1"}, {"9", "a", "2"}, {"100", "c", "3"}});
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 0, 1));
  // The third click gave `first`, so the fourth has to sort the other way. A direction that
  // started over with each window could give `first` again.
  EXPECT_NE(Column(*repair, 1), first);
}

TEST_F(ServiceOrderListTest, ClearingTheAppConfirmationEmptiesBothDatesOfAnUnauditedOrderOnly) {
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  QAction* clear = Item(*repair, "清除APP确认日期");
  // The three rows stand for three outcomes: an order that may be cleared, an audited one, and a
  // row without an ID.
  ShowOrders(*repair, {{"1", "open", "1101"}, {"2", "audited", "1102"}, {"3", "no id", ""}});

  // No row chosen.
  Orders(*repair).SetCurrentCell(0, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("没有选择工单条目！"));
  clear->trigger();
  // An audited order stays as it is.
  Orders(*repair).SetCurrentCell(2, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("当前单据已审核，不能更改！"));
  clear->trigger();
  EXPECT_EQ(Order("1102").Get("WGRQ"), "2024-03-02 10:00");
  Orders(*repair).SetCurrentCell(3, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("没有获取工单ID！"));
  clear->trigger();
  Orders(*repair).SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("清除完成"));
  clear->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
  // Cleared dates are stored as the zero date, not as an empty text.
  EXPECT_EQ(Order("1101").Get("WGRQ"), "0000-00-00 00:00");
  EXPECT_EQ(Order("1101").Get("WXYGH"), "0000-00-00 00:00");

  // Without the dispatch right nothing changes.
  ActAsOperator("#21010=0#0000=1");
  ShowOrders(*repair, {{"3", "other", "1103"}});
  Orders(*repair).SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  clear->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Order("1103").Get("WGRQ"), "2024-03-03 10:00");
}

// Another desk's save of the order is on its way when this desk clears the dates, and goes first: the
// clearing is refused with the reason and the other desk's rows stay. A deleted order is refused too.
TEST_F(ServiceOrderListTest, AClearingIsRefusedWhenAnotherDeskMovedTheOrderOnMeanwhile) {
  // The other desk's save as it stores it: one statement on a connection of its own.
  const auto their_save = [](const std::string& statement) -> std::string {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection: " + db.error();
    return db.Execute(statement) ? std::string() : db.error();
  };
  // Each case names what the other desk stores first and the answer our clearing must then give.
  // For 1105 the kept text starts with "/" because nobody has audited it and SHYG is empty.
  const struct {
    const char* what;
    const char* id;
    std::string theirs;
    std::string_view refusal;
    const char* kept;  // SHYG/WGRQ afterwards, "" when gone
  } cases[] = {
      {"audited", "1104", "update wxsj set SH = '3', SHYG = '别台' where ID = 1104", kAuditedOrderText,
       "别台/2024-03-04 10:00"},
      {"completed again", "1105", "update wxsj set WGRQ = '2024-04-01 09:00' where ID = 1105",
       kOrderDatesMovedText, "/2024-04-01 09:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string their_answer;
    std::string ours;
    {
      // Keeps the order's row locked while both desks line up for it. The inner block ends this
      // hold before the result is read and the next case begins.
      testing_support::SaveInFlight in_flight(*host_, "wxsj", std::string("ID = ") + c.id);
      ASSERT_TRUE(in_flight.locked());
      ASSERT_TRUE(in_flight.StartOtherDesk([&] { their_answer = their_save(c.theirs); }));
      // Two are expected to wait: the other desk's statement and our clearing. This has to be
      // arranged before the clearing, which itself occupies this thread until the row is free.
      in_flight.ReleaseOnceWaiting(2);
      DocumentService documents(session_->data_client());
      ours = ClearAppConfirmDate(session_->data_service(), documents, c.id);
      // The other thread writes `their_answer`, so it must have finished before that text is
      // compared.
      in_flight.JoinOtherDesk();
    }
    EXPECT_EQ(ours, c.refusal);
    EXPECT_EQ(their_answer, "");
    const Row order =
        session_->data_service().SelectRow(std::string("select ID, SHYG, WGRQ from wxsj where ID=") + c.id);
    // The ID is selected along with the dates so that an order that is gone, giving "", differs
    // from one whose fields are merely blank.
    EXPECT_EQ(order.GetID() > 0 ? order.Get("SHYG") + "/" + order.Get("WGRQ") : "", c.kept);
  }
  // An order deleted before the clearing is not reported cleared.
  DocumentService documents(session_->data_client());
  ASSERT_TRUE(Sql("delete from wxsj where ID = 1106"));
  EXPECT_EQ(ClearAppConfirmDate(session_->data_service(), documents, "1106"), kRecordGoneText);

  // With nobody in between the clearing goes through, and again on what it stored.
  EXPECT_EQ(ClearAppConfirmDate(session_->data_service(), documents, "1105"), kClearedText);
  EXPECT_EQ(ClearAppConfirmDate(session_->data_service(), documents, "1105"), kClearedText);
  EXPECT_EQ(Order("1105").Get("WGRQ"), "0000-00-00 00:00");
}

TEST_F(ServiceOrderListTest, AFailedClearShowsTheServersErrorInsteadOfNothing) {
  // The trigger makes the server reject updates of order 1103 and lets other orders through, so
  // the failure arises in the real save and carries a known text.
  ASSERT_TRUE(
      Sql("create trigger wxsj_locked before update on wxsj for each row begin if NEW.ID = 1103 then "
          "signal sqlstate '45000' set message_text = 'order 1103 is locked'; end if; end"));
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  ShowOrders(*repair, {{"3", "locked", "1103"}});
  Orders(*repair).SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("order 1103 is locked"));
  Item(*repair, "清除APP确认日期")->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Order("1103").Get("WGRQ"), "2024-03-03 10:00");
  // The trigger sits in the shared database and would go on rejecting updates of 1103 in later
  // tests.
  EXPECT_TRUE(Sql("drop trigger wxsj_locked"));
}

TEST_F(ServiceOrderListTest, DispatchToAStoreOpensTheDispatchWindowOnlyWithItsRight) {
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  bool opened = false;
  // The modal window holds up trigger() until it closes, so the handler has to close it for the
  // test to go on.
  dialogs.ModalWindow(QStringLiteral("派单"), [&](ui::Window& window) {
    opened = true;
    window.Close();
  });
  Item(*repair, "派单 至 门店")->trigger();
  EXPECT_TRUE(opened);

  ActAsOperator("#21016=0#0000=1");
  // No modal window is announced this time, only the refusal, which must come before the dispatch
  // window would open.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  Item(*repair, "派单 至 门店")->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ServiceOrderListTest, RepeatedRepairsOpensTheComplaintEntryForTheSelectedOrder) {
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  ShowOrders(*repair, {{{"1", "王五", "1101"}}});
  Orders(*repair).SetCurrentCell(1, 1);
  // Emptied first, so that the 1101 seen in the handler can only have been put there by the menu
  // item.
  SetWindowParam(kComplaintOrderParam, "");
  bool opened = false;
  dialogs.ModalWindow(QStringLiteral("返修投诉"), [&](ui::Window& window) {
    opened = true;
    EXPECT_EQ(WindowParam(kComplaintOrderParam), "1101");
    EXPECT_EQ(WindowParam("g_complaintKindParam"), "36");
    window.Close();
  });
  Item(*repair, "多次维修")->trigger();
  EXPECT_TRUE(opened);
}

TEST_F(ServiceOrderListTest, TheSortItemsMirrorTheirSettings) {
  SetSys("其它", "维修维修员排序", "真");
  SetSys("其它", "维修排序", "真");
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  QAction* technician = Item(*repair, "排序(维修员)");
  EXPECT_TRUE(technician->isChecked());
  // Triggering a ticked item unticks it, and the change has to be in the settings file at once,
  // not only when the window closes.
  technician->trigger();
  EXPECT_FALSE(technician->isChecked());
  EXPECT_EQ(Sys("其它", "维修维修员排序"), "假");
  technician->trigger();
  EXPECT_EQ(Sys("其它", "维修维修员排序"), "真");

  // The ascending item takes its tick when the menu opens.
  QAction* ascending = Item(*repair, "排序(正序)");
  // The setting is already "真", yet the tick is missing until the menu is opened, unlike the
  // technician item, which is ticked from the start.
  EXPECT_FALSE(ascending->isChecked());
  repair->OnGridRightClick(QPoint(5, 5));
  EXPECT_TRUE(ascending->isChecked());
  repair->Find<QMenu>(QStringLiteral("右键"))->hide();
}

TEST_F(ServiceOrderListTest, ListCellsTakeNoTypingAndARightClickOnACellShowsTheListMenu) {
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  RefreshOrderListRow(false, "1101");  // a row put in by its ID as well as the page's rows
  auto* grid = repair->Find<ui::Grid>(QStringLiteral("高级表格1"));
  // At least two orders below the titles, so that row 1 and the last row tested below are
  // different rows.
  ASSERT_GT(grid->RowCount(), 2);
  for (int row : {1, grid->RowCount() - 1})
    for (int column = 0; column < grid->ColumnCount(); ++column)
      EXPECT_FALSE(ui::EditCell(*grid, row, column, QStringLiteral("CP-typed"))) << row << "," << column;

  auto* menu = repair->Find<QMenu>(QStringLiteral("右键"));
  // The centre of a real cell, in the viewport's coordinates. The event goes to the viewport
  // because that is the widget that receives the mouse in a Qt item view.
  const QPoint cell = grid->visualRect(grid->model()->index(1, 2)).center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, cell, grid->viewport()->mapToGlobal(cell));
  QApplication::sendEvent(grid->viewport(), &click);
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
}

}  // namespace
}  // namespace vz
