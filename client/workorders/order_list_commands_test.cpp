// The repair and installation lists' commands offscreen, against the built host and a fresh company
// database: rights (refused with or without a message), the hints without an order, deleting and
// moving orders, the template menu's links, the search area's layout, the date field and the exports.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>

#include "client/data/data_service.h"
#include "client/documents/save_batch.h"
#include "client/forms/field_panel.h"
#include "client/sheets/workbook_reader.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/workorders/order_list_commands.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/order_list_templates.h"
#include "client/workorders/service_order_list_window.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// Drives the repair and installation order lists through their toolbar, context menu and
// controller, then checks the database, the settings file and the grid for the outcome. Most
// commands work on rows that a test writes into the grid by hand, so the grid and the tables can
// be made to disagree. The boxes and windows a command should raise are queued in the dialogs
// object before the command runs, and a pending count of zero afterwards proves they came. The
// orders are seeded once for the suite, so tests that need 2101 or 2103 stored stand before the
// one that deletes them.
class OrderListCommandsTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // Each order plays a part: 2101 is finished (WGRQ filled) and has two technicians, 2102 is
    // kept from deletion by its SH of 3, 2103 is unfinished, 2104 has a part line, 2105 has a
    // service item, and 2106 is plain. ZH 0 puts them all on the repair list; 1 would be the
    // installation list.
    const char* const statements[] = {
        "insert into wxsj (ID, KID, BH, ZH, SH, WGRQ) values "
        "(2101, '1', 'WX2101', '0', '1', '2024-03-01 10:00'), (2102, '1', 'WX2102', '0', '3', ''), "
        "(2103, '1', 'WX2103', '0', '1', ''), (2104, '1', 'WX2104', '0', '1', ''), "
        "(2105, '1', 'WX2105', '0', '1', ''), (2106, '1', 'WX2106', '0', '1', '')",
        "insert into wxyg (DJID, YGID) values ('2101', '1'), ('2101', '2'), ('2103', '1'), ('2104', '1')",
        "insert into wxmx (DJID) values ('2104')",
        "insert into wxfwxm (DJID) values ('2105')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  // The base set-up and the login can fail with a fatal assertion, which only leaves the function
  // it stands in. HasFatalFailure is therefore asked after each of them, so that the rest does not
  // run on a half-built session.
  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
    // Stored column templates would carry over from one test to the next; the template tests count
    // these rows and expect the default layout when there are none.
    ASSERT_TRUE(Sql("delete from sysinfo where BH = 'rp_templet_setting'"));
  }

  void TearDown() override {
    // A window that was already deleted has turned its QPointer null and is passed over. The
    // remaining ones go before the base fixture takes down what it set up.
    for (QPointer<ui::Window>& window : windows_) {
      if (window) window->Destroy();
    }
    DeskHostTest::TearDown();
  }

  // Changes only the staff row held in the session's memory. The rights string is a run of
  // "#code=flag" entries, 1 granting and 0 refusing, so "#913106=1#913105=0" allows printing and
  // refuses exporting.
  void ActAsOperator(const std::string& rights) {
    session_->current_staff.Set("ID", "2");
    session_->current_staff.Set("QX", rights);
  }
  // The code must be in the module table, since the lookup's result is dereferenced. The window is
  // recorded before the cast, so TearDown destroys it even when it is of another class and the
  // caller gets nullptr.
  ServiceOrderListWindow* Open(const char* code) {
    ui::Window* window = OpenEntry(*FindModule(code));
    windows_.push_back(window);
    return dynamic_cast<ServiceOrderListWindow*>(window);
  }
  static ui::Grid& Orders(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // The list shows these order IDs in its last column, one row each.
  static void ShowOrders(ui::Window& window, const std::vector<const char*>& ids) {
    ui::Grid& grid = Orders(window);
    grid.SetColumnCount(3);
    // Row 0 is the header, so two IDs make three rows and ids[0] lands in row 1. Nothing is read
    // from the database here: an ID may be listed whose order has since been deleted.
    grid.SetRowCount(1 + int(ids.size()));
    for (int i = 0; i < int(ids.size()); ++i) {
      grid.SetText(i + 1, 1, QStringLiteral("order"));
      grid.SetText(i + 1, 2, QString::fromUtf8(ids[i]));
    }
  }
  // Reads the fixed column 2, which holds the IDs only in the three-column grid that ShowOrders
  // lays out; under a real column template the ID column lies elsewhere.
  static std::vector<std::string> Listed(ui::Window& window) {
    std::vector<std::string> ids;
    for (int row = 1; row < Orders(window).RowCount(); ++row)
      ids.push_back(Orders(window).Text(row, 2).toStdString());
    return ids;
  }
  // Selects grid rows first..last.
  static void SelectRows(ui::Grid& grid, int first, int last) {
    // The current cell must be set first, because the next line measures from it how far the
    // grid's row numbers lie from the model's.
    grid.SetCurrentCell(first, 1);
    // If grid row 1 is model row 0, the offset is 1 and grid rows 1 to 3 become model rows 0 to 2;
    // if both count alike, the offset is 0 and nothing shifts.
    const int offset = first - grid.currentIndex().row();
    const QItemSelection range(grid.model()->index(first - offset, 1), grid.model()->index(last - offset, 1));
    grid.selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
  }
  // Matches the exact caption in the context menu, so a renamed item shows up as a failure that
  // names the caption looked for.
  static QAction* Item(ui::Window& window, const char* caption) {
    for (QAction* action : window.Find<QMenu>(QStringLiteral("右键"))->actions()) {
      if (action->text() == QString::fromUtf8(caption)) return action;
    }
    ADD_FAILURE() << "no menu item " << caption;
    return nullptr;
  }
  // Toolbar buttons are told apart by their tag, not by their caption. Entries whose button no
  // longer exists are skipped.
  static ui::Button* Tool(OrderListController& list, const char* tag) {
    for (const QPointer<ui::Button>& button : list.GetToolbarButtons()) {
      if (button && ui::Tag(button) == QString::fromUtf8(tag)) return button;
    }
    ADD_FAILURE() << "no toolbar button " << tag;
    return nullptr;
  }
  // Gives the balloon's markup and not its plain text, which lets the template test look for the
  // link behind a row.
  static QString Balloon(ui::Window& window) {
    return window.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"))->Box()->Hypertext();
  }
  // The statement must name its column V, as Column's must too.
  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("V"); }
  std::vector<std::string> Column(const std::string& sql) {
    const RowSet rows = session_->data_service().SelectRows(sql);
    std::vector<std::string> values;
    // A RowSet counts its items from 1 up to and including GetCount.
    for (int i = 1; i <= rows.GetCount(); ++i) values.push_back(rows.GetItem(i).Get("V"));
    return values;
  }
  // Uses a connection of its own instead of the session's, so a test can alter data behind the
  // list's back, as another desk would. False means that either the connection or the statement
  // failed.
  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }
  // Opens the settings file anew on each call, so it sees what a command has written to disk. The
  // default "<unset>" keeps a missing key apart from one stored with an empty value.
  std::string Sys(const char* section, const char* key) {
    return IniFile(Session().sys_ini_path().string()).Read(section, key, "<unset>");
  }

  // The pointers are guarded because a window may be closed and deleted during a test, before
  // TearDown reaches it.
  std::vector<QPointer<ui::Window>> windows_;
};

// The window is opened as administrator and the rights are taken away afterwards, so a case passes
// only if the command asks its right when it runs, not when the list opens.
TEST_F(OrderListCommandsTest, EachCommandAsksItsRightWithOrWithoutAMessage) {
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  OrderListController& list = repair->Controller();
  // A right can be asked in two manners: 2201 refuses with a message from the toolbar button but
  // silently from OpenContactCard. Converting asks for the code of the list the order would move
  // to, 2112 for kind 1 and 2111 for kind 0.
  const struct {
    const char* code;
    bool message;
    std::function<void()> run;
  } cases[] = {
      {"913101", true, [&] { Tool(list, "xz")->click(); }},
      {"913102", true, [&] { Tool(list, "edit")->click(); }},
      {"913103", true, [&] { Tool(list, "del")->click(); }},
      {"2201", true, [&] { Tool(list, "联系卡")->click(); }},
      {"5223", true, [&] { Tool(list, "sz")->click(); }},
      {"913105", true, [&] { Tool(list, "导出")->click(); }},
      {"913105", true, [&] { Tool(list, "导出_xl2")->click(); }},
      {"913106", true, [&] { Tool(list, "print")->click(); }},
      {"2151", true, [&] { list.OpenComplaint(); }},
      {"2201", false, [&] { list.OpenContactCard(); }},
      {"7002", true, [&] { list.SendSms(); }},
      {"1171", true, [&] { list.OpenOperationLog(); }},
      {"21012", false, [&] { list.OpenBatchWindow(); }},
      {"913104", false, [&] { list.OpenBatchAuditWindow(); }},
      {"2112", true, [&] { list.ConvertOrderKind(1); }},
      {"2111", true, [&] { list.ConvertOrderKind(0); }},
  };
  for (const auto& c : cases) {
    ShowOrders(*repair, {"2101"});
    // An order is chosen for each case; without one, the command could stop at its "select a
    // record" hint and the refusal would go untested.
    Orders(*repair).SetCurrentCell(1, 1);
    ActAsOperator(std::string("#") + c.code + "=0#0000=1");
    if (c.message) dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
    // Any other box or window would be unexpected and fail the test.
    c.run();
    // Zero here means the queued refusal was really shown; for the silent cases nothing was queued
    // in the first place.
    EXPECT_EQ(dialogs.Pending(), 0) << c.code;
    EXPECT_EQ(Listed(*repair), std::vector<std::string>{"2101"}) << c.code;
  }
}

TEST_F(OrderListCommandsTest, WithoutAnOrderTheCommandsHintOrStayQuiet) {
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  OrderListController& list = repair->Controller();
  ShowOrders(*repair, {"2101"});
  // Row 0 is the header. The list does hold an order, but none is chosen, which is the state these
  // commands must recognise.
  Orders(*repair).SetCurrentCell(0, 1);
  const std::function<void()> hinting[] = {
      [&] { Tool(list, "edit")->click(); }, [&] { list.EditSelectedOrder(); }, [&] { list.OpenComplaint(); },
      [&] { list.OpenFollowUp(); },         [&] { list.SendSms(); },           [&] { list.OpenPictures(); },
      [&] { Tool(list, "del")->click(); },  [&] { list.ConvertOrderKind(1); }};
  for (const auto& run : hinting) {
    repair->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"))->Hide();
    run();
    EXPECT_EQ(Balloon(*repair), QStringLiteral("此功能需要先选择一条信息！"));
  }
  // The log window and opening by double-click do nothing on the header row.
  list.OpenOperationLog();
  list.OpenSelectedOrder();
  // The progress item answers with a message box and its own wording instead of the balloon, so
  // the box has to be queued before the item is triggered.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("此功能需要选择一条工单！"));
  Item(*repair, "服务进度")->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(OrderListCommandsTest, PrintAndExportFollowTheirOwnRights) {
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  OrderListController& list = repair->Controller();
  ShowOrders(*repair, {"2101"});
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("grid.xlsx"));

  // One right is granted and the other refused, then the reverse further down. A command that
  // asked the other's right would fail in both halves.
  ActAsOperator("#913106=1#913105=0");
  dialogs.Preview(false);
  Tool(list, "print")->click();
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  Tool(list, "导出")->click();
  EXPECT_EQ(dialogs.Pending(), 0);

  ActAsOperator("#913106=0#913105=1");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  Tool(list, "print")->click();  // refused with the message: no preview
  // The answers are used up in the order they are queued: first the file name, then the notice
  // that the export is done.
  dialogs.SaveFile(target).Message(ui::kAnswerOk, QStringLiteral("导出已完成！"));
  Tool(list, "导出")->click();
  EXPECT_EQ(dialogs.Pending(), 0);
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.read(2) == "PK");  // an .xlsx is a zip archive
}

TEST_F(OrderListCommandsTest, FollowUpOnlyForAFinishedOrderAndTheOneOrderWindowsOpen) {
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  ShowOrders(*repair, {"2101", "2103"});
  // Row 2 is order 2103, whose WGRQ is empty, so the follow-up is refused; row 1, order 2101, has
  // a finishing time and is let through below.
  Orders(*repair).SetCurrentCell(2, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("未完工单据不能回访！"));
  Item(*repair, "客户回访")->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);

  Orders(*repair).SetCurrentCell(1, 1);
  // The item is the menu caption and the caption is the title of the window it opens. The two
  // batch windows have no parameter to check, as they are not opened for one order.
  const struct {
    const char* item;
    const char* caption;
    const char* param;
  } windows[] = {{"客户回访", "信息回访", "g_followUpOrderParam"},
                 {"客户联系卡", "客户联系卡", "g_contactCardOrderParam"},
                 {"发送短信", "短信收发", "g_smsOrderParam"},
                 {"工单操作日志", "操作日志", "g_operationLogDocumentParam"},
                 {"批量派工", "批量操作", nullptr},
                 {"批量审核", "批量审核", nullptr}};
  for (const auto& w : windows) {
    // Emptied before each window, so that a "2101" left by an earlier one cannot pass for the
    // value this command should have set.
    SetWindowParam(w.param ? w.param : "unused", "");
    bool opened = false;
    // The callback runs while the window is open and must close it, since the triggering call
    // returns only after the modal window has ended.
    dialogs.ModalWindow(QString::fromUtf8(w.caption), [&](ui::Window& window) {
      opened = true;
      window.Close();
    });
    Item(*repair, w.item)->trigger();
    EXPECT_TRUE(opened) << w.item;
    if (w.param) {
      EXPECT_EQ(WindowParam(w.param), "2101") << w.item;
    }
  }
  // The toolbar's rework button hands the order with the rework type; the paste buttons their mode.
  OrderListController& list = repair->Controller();
  // Both paste buttons open a window with the same title and set the same parameter, so only the
  // value, 0 or 1, shows which of them was pressed.
  const struct {
    const char* tag;
    const char* caption;
    const char* param;
    const char* value;
  } tools[] = {{"返修", "返修投诉", "g_complaintOrderParam", "2101"},
               {"pastebar", "整条复制", "g_pasteSetupMode", "0"},
               {"pastebar_xl", "整条复制", "g_pasteSetupMode", "1"}};
  for (const auto& t : tools) {
    SetWindowParam(t.param, "");
    bool opened = false;
    dialogs.ModalWindow(QString::fromUtf8(t.caption), [&](ui::Window& window) {
      opened = true;
      // Checked inside the open window, where the value has to be in place already, because that
      // is when the window needs it.
      EXPECT_EQ(WindowParam(t.param), t.value) << t.tag;
      window.Close();
    });
    Tool(list, t.tag)->click();
    EXPECT_TRUE(opened) << t.tag;
  }
  // Set by the rework button in the first pass of the loop; the paste buttons after it leave it
  // alone.
  EXPECT_EQ(WindowParam("g_complaintKindParam"), "36");
}

TEST_F(OrderListCommandsTest, TheProgressColumnTakesTheTextOnlyWhenTheWindowSaved) {
  // The progress column KF has to be part of the chosen layout, or the grid has no cell for the
  // new text. The row's ID, 621, is what the menu command below uses to pick the template.
  ASSERT_TRUE(
      Sql("insert into sysinfo (ID, BH, MC, SZ) values (621, 'rp_templet_setting', '进度表', "
          "'{H:{BH:{c:\"单号\",w:100},KF:{c:\"服务进度\",w:120}}}')"));
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  OrderListController& list = repair->Controller();
  list.HandleListMenu("lpzmb_621");
  const int column = list.FindColumnIndex("KF");
  ASSERT_GE(column, 1);
  ui::Grid& grid = Orders(*repair);
  // ShowOrders would force the grid to three columns and undo the template's layout, so the single
  // row is filled by hand, with the order's ID in whatever column is last.
  grid.SetRowCount(2);
  grid.SetText(1, grid.ColumnCount() - 1, QStringLiteral("2103"));
  grid.SetText(1, column, QStringLiteral("旧进度"));
  grid.SetCurrentCell(1, 1);

  // Closing the window without its OK button must leave the old text in the cell.
  dialogs.ModalWindow(QStringLiteral("服务进度"), [](ui::Window& window) { window.Close(); });
  Item(*repair, "服务进度")->trigger();
  EXPECT_EQ(grid.Text(1, column), QStringLiteral("旧进度"));

  // This time the text is typed and confirmed, so it must show up both in the cell and in the
  // order's KF.
  dialogs.ModalWindow(QStringLiteral("服务进度"), [](ui::Window& window) {
    window.Find<QPlainTextEdit>(QStringLiteral("编辑框1"))->setPlainText(QStringLiteral("已约上门"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
  });
  Item(*repair, "服务进度")->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(grid.Text(1, column), QStringLiteral("已约上门"));
  EXPECT_EQ(Value("select KF as V from wxsj where ID = 2103"), "已约上门");
}

// Two runs over the same selection: No must change nothing, and Yes must delete exactly what the
// question counted.
TEST_F(OrderListCommandsTest, DeleteRemovesTheDeletableOrdersWithTheirTechniciansAndLogsThem) {
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  ShowOrders(*repair, {"2101", "2102", "2103", "2104"});
  // Rows 1 to 3 are 2101, 2102 and 2103. SH 3 keeps 2102 back, which gives the question's two
  // deletable orders and one that is not. 2104 is left unselected to show that its technician row
  // survives.
  SelectRows(Orders(*repair), 1, 3);
  // Confirms that the helper's row arithmetic selected the intended rows before anything is
  // deleted by it.
  ASSERT_EQ(Orders(*repair).SelectedRange().top(), 1);
  ASSERT_EQ(Orders(*repair).SelectedRange().bottom(), 3);

  // No keeps everything.
  dialogs.Message(ui::kAnswerNo, QStringLiteral("是否确认删除 2条 数据？ 其中 1 条不能删除！"));
  repair->Controller().DeleteSelectedOrders();
  EXPECT_EQ(Value("select count(*) as V from wxsj where ID in (2101, 2103)"), "2");

  SelectRows(Orders(*repair), 1, 3);
  dialogs.Message(ui::kAnswerYes, QStringLiteral("是否确认删除 2条 数据？ 其中 1 条不能删除！"));
  repair->Controller().DeleteSelectedOrders();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as V from wxsj where ID in (2101, 2103)"), "0");
  // 2101 had two technician rows and 2103 one; all three must be gone, while the one of 2104
  // stays.
  EXPECT_EQ(Value("select count(*) as V from wxyg where DJID in ('2101', '2103')"), "0");
  EXPECT_EQ(Value("select count(*) as V from wxyg where DJID = '2104'"), "1");
  // Every deleted order leaves its own log entry, with its number in the text and its ID as the
  // document.
  EXPECT_EQ(Value("select count(*) as V from czjl where SZ = '删除单据：单号{WX2101}' and DJID = '2101'"),
            "1");
  EXPECT_EQ(Value("select count(*) as V from czjl where SZ = '删除单据：单号{WX2103}' and DJID = '2103'"),
            "1");
  EXPECT_EQ(Listed(*repair), (std::vector<std::string>{"2102", "2104"}));
  // The grid goes back to its header row, so no neighbouring order is left chosen for the next
  // command.
  EXPECT_EQ(Orders(*repair).CurrentRow(), 0);

  // Part lines or service items keep an order; Yes then changes nothing.
  ShowOrders(*repair, {"2104", "2105"});
  SelectRows(Orders(*repair), 1, 2);
  // 2104 has a part line and 2105 a service item, so none of the two is deletable. The question
  // then has another wording, and even Yes must not delete.
  dialogs.Message(ui::kAnswerYes, QStringLiteral("被选择数据不能删除！"));
  repair->Controller().DeleteSelectedOrders();
  EXPECT_EQ(Value("select count(*) as V from wxsj where ID in (2104, 2105)"), "2");
  EXPECT_EQ(Listed(*repair), (std::vector<std::string>{"2104", "2105"}));
  EXPECT_EQ(Orders(*repair).CurrentRow(), 0);
}

// An order deleted from the list takes its reminders, contact cards (with theirs), follow-up answers and
// rewards; a complaint about an order keeps it, and the list says why.
TEST_F(OrderListCommandsTest, DeleteTakesTheOrdersDependentsAndAComplaintKeepsItsOrder) {
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, ZH, SH) values (2107, '1', 'WX2107', '0', '1'), "
          "(2108, '1', 'WX2108', '0', '1')"));
  ASSERT_TRUE(Sql("insert into khlx (ID, DJID, TZNR) values (52107, '2107', '通知')"));
  // The contact card 52107 belongs to order 2107 and has a reminder under its own ID, so removing
  // that one takes a step through the card. The "收到短信" reminder is the one expected to stay.
  ASSERT_TRUE(
      Sql("insert into tctx (DJID, KID) values ('2107', '预约'), ('2107', '派单'), ('52107', 'khlx'), "
          "('2107', '收到短信'), ('2108', '派单')"));
  ASSERT_TRUE(Sql("insert into hfmx (DJID, HFID) values ('2107', '1')"));
  ASSERT_TRUE(Sql("insert into ygjlcf (DJID, YGID, TYPE, JE) values ('2107', '1', '4', 5)"));
  // Only 2108 has a complaint, so the two orders differ in whether the delete is refused.
  ASSERT_TRUE(Sql("insert into ts (BH, WXID) values ('TS2108', '2108')"));
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  ShowOrders(*repair, {"2107", "2108"});
  SelectRows(Orders(*repair), 1, 2);

  // The question still counts two, because a complaint is not among the conditions that sort out
  // deletable orders. The refusal comes only after Yes, when 2108's turn is reached.
  dialogs.Message(ui::kAnswerYes, QStringLiteral("是否确认删除 2条 数据？"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("此单据已有投诉记录，不能删除！"));
  repair->Controller().DeleteSelectedOrders();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as V from wxsj where ID = 2107"), "0");
  // Four reminders were stored under the order and its card. If the result is exactly this one
  // text, the other three are gone.
  EXPECT_EQ(Value("select group_concat(KID) as V from tctx where DJID in ('2107', '52107')"), "收到短信");
  // The three counts are added up, and as none can be negative, a sum of 0 means that each table
  // is empty for this order.
  EXPECT_EQ(Value("select (select count(*) from khlx where DJID = '2107') + (select count(*) from hfmx where "
                  "DJID = '2107') + (select count(*) from ygjlcf where DJID = '2107') as V"),
            "0");
  EXPECT_EQ(Value("select count(*) as V from wxsj where ID = 2108"), "1");
  // The refused order must lose nothing, not even its reminder.
  EXPECT_EQ(Value("select group_concat(KID) as V from tctx where DJID = '2108'"), "派单");
  EXPECT_EQ(Listed(*repair), std::vector<std::string>{"2108"});
}

TEST_F(OrderListCommandsTest, AFailedDeleteStopsWithTheServersTextAndKeepsTheTechnicianRows) {
  // The trigger makes the server itself refuse this one order, a failure that the list's own
  // checks cannot foresee. Other orders are still deleted normally.
  ASSERT_TRUE(
      Sql("create trigger wxsj_kept before delete on wxsj for each row begin if OLD.ID = 2106 then "
          "signal sqlstate '45000' set message_text = 'order 2106 is kept'; end if; end"));
  ASSERT_TRUE(Sql("insert into wxyg (DJID, YGID) values ('2106', '1')"));
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  ShowOrders(*repair, {"2106"});
  Orders(*repair).SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerYes, QStringLiteral("是否确认删除 1条 数据？"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("order 2106 is kept"));
  repair->Controller().DeleteSelectedOrders();
  EXPECT_EQ(dialogs.Pending(), 0);
  // The technician rows are deleted in the same batch as the order, so the order's failure must
  // bring them back; no log entry may claim a deletion either.
  EXPECT_EQ(Value("select count(*) as V from wxyg where DJID = '2106'"), "1");
  EXPECT_EQ(Value("select count(*) as V from czjl where DJID = '2106'"), "0");
  EXPECT_EQ(Listed(*repair), std::vector<std::string>{"2106"});
  // The trigger belongs to the database and not to the session, so it would outlive this test if
  // it were not dropped.
  EXPECT_TRUE(Sql("drop trigger wxsj_kept"));
}

TEST_F(OrderListCommandsTest, AnOrderThatGotALineWhileTheQuestionWasOpenIsNotDeleted) {
  // Clears both IDs and their part lines first, so that the inserts below start from a known
  // state.
  ASSERT_TRUE(Sql("delete from wxsj where ID in (2191, 2192)"));
  ASSERT_TRUE(Sql("delete from wxmx where DJID in ('2191', '2192')"));
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, ZH, SH) values (2191, '1', 'WX2191', '0', '1'), "
          "(2192, '1', 'WX2192', '0', '1')"));
  ASSERT_TRUE(Sql("insert into wxyg (DJID, YGID) values ('2191', '1')"));
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  ShowOrders(*repair, {"2191", "2192"});
  SelectRows(Orders(*repair), 1, 2);
  testing_support::DeskFolder other_folder("other");
  // A second session with its own folder against the same host, so its write reaches the database
  // like that of a separate workstation.
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  // While the question is open, another desk stores a part line on WX2191 (stock taken with it).
  dialogs.Message(ui::kAnswerYes, QStringLiteral("是否确认删除 2条 数据？"), [&other] {
    other->data_service().ExecuteBatch({"insert into wxmx (DJID, PJID, SL) values ('2191', '1', '-1')"});
    EXPECT_EQ(other->data_service().GetLastError(), "");
  });
  dialogs.Message(
      ui::kAnswerOk,
      QStringLiteral(
          "以下单据在确认删除期间已被他人更改（已有配件信息或服务项目，或已审核），未删除：WX2191"));
  repair->Controller().DeleteSelectedOrders();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as V from wxsj where ID = 2191"), "1")
      << "no line left under a missing order";
  EXPECT_EQ(Value("select count(*) as V from wxmx where DJID = '2191'"), "1");
  // The order was refused as a whole: its part line, its technician and its place in the list all
  // stay, and nothing is logged.
  EXPECT_EQ(Value("select count(*) as V from wxyg where DJID = '2191'"), "1");
  EXPECT_EQ(Value("select count(*) as V from czjl where DJID = '2191'"), "0");
  EXPECT_EQ(Value("select count(*) as V from wxsj where ID = 2192"), "0") << "the order still as asked goes";
  EXPECT_EQ(Listed(*repair), std::vector<std::string>{"2191"});
  other->data_client().Disconnect();
}

// Order 2105 goes to the installation list and back, ending with ZH 0 as it was seeded. Its
// service item, which keeps it from being deleted, does not keep it from being converted.
TEST_F(OrderListCommandsTest, ConvertingMovesTheOrderToTheInstallationListAndBack) {
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  ShowOrders(*repair, {"2103", "2105"});
  Orders(*repair).SetCurrentCell(2, 1);
  dialogs.Message(ui::kAnswerNo, QStringLiteral("确定要把当前单据转换为[安装单]吗？"));
  Item(*repair, "转至安装单")->trigger();
  // ZH is what decides the list an order belongs to, so after No it must still be 0.
  EXPECT_EQ(Value("select ZH as V from wxsj where ID = 2105"), "0");
  dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要把当前单据转换为[安装单]吗？"));
  Item(*repair, "转至安装单")->trigger();
  EXPECT_EQ(Value("select ZH as V from wxsj where ID = 2105"), "1");
  // The converted order leaves the list at once, without a new search.
  EXPECT_EQ(Listed(*repair), std::vector<std::string>{"2103"});

  ServiceOrderListWindow* install = Open("2112");
  ASSERT_NE(install, nullptr);
  ShowOrders(*install, {"2105"});
  Orders(*install).SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要把当前单据转换为[维修单]吗？"));
  Item(*install, "转至维修单")->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select ZH as V from wxsj where ID = 2105"), "0");
  EXPECT_TRUE(Listed(*install).empty());

  // Another desk converted or deleted the listed order meanwhile: refused, nothing written.
  struct Case {
    const char* other_desk;
    std::string message;
    const char* stored;
  };
  // The other desk's statement is applied after the order is listed, so the grid still offers what
  // the table no longer holds. The two cases tell a moved order from a deleted one by the message.
  for (const Case& c :
       {Case{"update wxsj set ZH = '1' where ID = 2109", std::string(kOrderKindMovedText), "1"},
        Case{"delete from wxsj where ID = 2109", std::string(kRecordGoneText), "none"}}) {
    SCOPED_TRACE(c.other_desk);
    ASSERT_TRUE(Sql("delete from wxsj where ID = 2109"));
    // Stored anew for each case with ZH 0, since the case before has either moved the order or
    // deleted it.
    ASSERT_TRUE(Sql("insert into wxsj (ID, KID, BH, ZH, SH) values (2109, '1', 'WX2109', '0', '1')"));
    ShowOrders(*repair, {"2109"});
    Orders(*repair).SetCurrentCell(1, 1);
    ASSERT_TRUE(Sql(c.other_desk));
    dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要把当前单据转换为[安装单]吗？"));
    dialogs.Message(ui::kAnswerOk, QString::fromStdString(c.message));
    Item(*repair, "转至安装单")->trigger();
    dialogs.ExpectAllAsked();
    // max over no rows gives NULL, so the query returns a row even for a deleted order and yields
    // "none". In the first case it yields 1, the value that the other desk wrote.
    EXPECT_EQ(Value("select ifnull(max(ZH), 'none') as V from wxsj where ID = 2109"), c.stored);
    EXPECT_EQ(Listed(*repair), std::vector<std::string>{"2109"})
        << "the row stays until the list is searched";
  }
}

TEST_F(OrderListCommandsTest, TotalsAndAscendingItemsWriteTheirSettings) {
  ServiceOrderListWindow* install = Open("2112");
  ASSERT_NE(install, nullptr);
  QAction* totals = Item(*install, "显示金额总计");
  // The starting state is read and not assumed, since triggering the item reverses it: an item
  // that was ticked must be stored as "假", an unticked one as "真".
  const bool was = totals->isChecked();
  totals->trigger();
  EXPECT_EQ(Sys("其它", "安装显示金额总计"), was ? "假" : "真");
  QAction* ascending = Item(*install, "排序(正序)");
  // setChecked does not emit triggered, so this only fixes the starting state. The trigger that
  // follows then turns the item on and must store "真".
  ascending->setChecked(false);
  ascending->trigger();
  EXPECT_EQ(Sys("其它", "安装排序"), "真");
}

TEST_F(OrderListCommandsTest, TemplatesAreChosenAddedEditedAndDeleted) {
  ASSERT_TRUE(
      Sql("insert into sysinfo (ID, BH, MC, SZ) values (601, 'rp_templet_setting', '简表', ''), "
          "(602, 'rp_templet_setting', '全表', '')"));
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  OrderListController& list = repair->Controller();
  Tool(list, "sz")->click();
  // Each template is offered as a link whose event is "lpzmb_" followed by its row ID;
  // HandleListMenu takes that same text as its command.
  EXPECT_NE(Balloon(*repair).indexOf(QStringLiteral("<a event=lpzmb_601><font size=11pt>简表</font>")), -1);
  EXPECT_NE(Balloon(*repair).indexOf(QStringLiteral("新增列配置模板")), -1);

  list.HandleListMenu("lpzmb_602");
  // The command carries the row's ID, but the setting keeps the template's name, here 全表 for row
  // 602.
  EXPECT_EQ(Sys("列调整模板", "维修模板"), "全表");
  list.HandleListMenu("lpzmb_999");  // no such row: the choice stays
  EXPECT_EQ(Sys("列调整模板", "维修模板"), "全表");

  // The editor saves a new template: its row becomes the choice.
  ASSERT_TRUE(
      Sql("insert into sysinfo (ID, BH, MC, SZ) values (603, 'rp_templet_setting', '新表', "
          "'{H:{BH:{c:\"单号\",w:100}}}')"));
  dialogs.ModalWindow(QStringLiteral("调整"), [](ui::Window& window) {
    EXPECT_EQ(WindowParam("g_layoutEditorMode"), "lpzadd");
    EXPECT_EQ(WindowParam("g_layoutEditorKey"), "rp_templet_setting");
    // The key parameter works both ways: it goes in as the settings group and comes back as the ID
    // of the saved row. A changed key is how the list learns that something was saved.
    SetWindowParam("g_layoutEditorKey", "603");
    window.Close();
  });
  list.HandleListMenu("lpzadd");
  EXPECT_EQ(Sys("列调整模板", "维修模板"), "新表");
  // Kept for the comparison at the end: the chosen template has a single field, so the default
  // layout must come out with more columns.
  const int chosen_columns = list.column_descriptors().GetCount();
  EXPECT_GE(list.FindColumnIndex("BH"), 1);
  // Closed without saving: the key comes back and nothing changes.
  dialogs.ModalWindow(QStringLiteral("调整"), [](ui::Window& window) {
    // For editing, the mode is the ID of the template's row instead of "lpzadd".
    EXPECT_EQ(WindowParam("g_layoutEditorMode"), "601");
    window.Close();
  });
  list.HandleListMenu("edit:601");
  EXPECT_EQ(Sys("列调整模板", "维修模板"), "新表");

  dialogs.Message(ui::kAnswerNo, QStringLiteral("确定要删除当前模板信息吗？"));
  list.HandleListMenu("del:603");
  EXPECT_EQ(Value("select count(*) as V from sysinfo where ID = 603"), "1");
  dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要删除当前模板信息吗？"));
  list.HandleListMenu("del:603");
  EXPECT_EQ(Value("select count(*) as V from sysinfo where ID = 603"), "0");
  // Without an ID after the colon there is nothing to ask about, so the notice comes in place of
  // the Yes/No question.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("没有获取到删除信息ID"));
  list.HandleListMenu("del:");
  EXPECT_EQ(dialogs.Pending(), 0);
  // The deleted choice stays named; the next search falls back to the default layout.
  EXPECT_EQ(Sys("列调整模板", "维修模板"), "新表");
  list.Search();
  EXPECT_GT(list.column_descriptors().GetCount(), chosen_columns);
}

TEST_F(OrderListCommandsTest, SevenTemplatesOfferNoAddRowAndNoneOffersTheDefault) {
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  OrderListController& list = repair->Controller();
  EXPECT_NE(list.BuildTemplateMenu().find("默认模板"), std::string::npos);
  list.HandleListMenu("lpzmb_");  // the default row's name does nothing
  EXPECT_EQ(Sys("列调整模板", "维修模板"), "<unset>");
  // A template is stored first and the menu checked after it, so i is the number stored. With six
  // the add row is still offered, with the seventh it disappears.
  for (int i = 1; i <= 7; ++i) {
    ASSERT_TRUE(Sql("insert into sysinfo (BH, MC, SZ) values ('rp_templet_setting', 'T" + std::to_string(i) +
                    "', '')"));
    const bool offered = list.BuildTemplateMenu().find("新增列配置模板") != std::string::npos;
    EXPECT_EQ(offered, i <= 6) << i;
  }
}

TEST_F(OrderListCommandsTest, SearchAreaColumnsLayoutAndDateField) {
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  OrderListController& list = repair->Controller();
  // Three answers to the same prompt: 0 is accepted and stored, -1 is refused with a message, and
  // a cancelled prompt changes nothing, so the setting must still be 0 after all three.
  dialogs.Input(QStringLiteral("0"), QStringLiteral("输入0：按设置的宽度值接顺序显示"));
  list.HandleListMenu("searchcols");
  EXPECT_EQ(Sys("维修检测", "搜索区排列方式"), "0");
  dialogs.Input(QStringLiteral("-1"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("输入数值不能小于 0 "));
  list.HandleListMenu("searchcols");
  dialogs.Input(std::nullopt);
  list.HandleListMenu("searchcols");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Sys("维修检测", "搜索区排列方式"), "0");

  // A stored search layout with date and state fields: those stay out of the advanced head.
  ASSERT_TRUE(Sql("delete from sysinfo where BH = 'rp_search_setting'"));
  ASSERT_TRUE(
      Sql("insert into sysinfo (ID, BH, MC, SZ) values (611, 'rp_search_setting', '', "
          "'{H:{RQ:{c:\"接机日期\",w:100},BH:{c:\"单号\",w:100},HHZT:{c:\"状态\",w:100},"
          "WGRQ:{c:\"完工日期\",w:100},KHXM:{c:\"客户\",w:100}}}')"));
  dialogs.ModalWindow(QStringLiteral("调整"), [](ui::Window& window) {
    // Plays the layout editor's saving by handing back the ID of the row stored above. Note that
    // "searchcol" opens this editor, while "searchcols" asks for the number.
    SetWindowParam("g_layoutEditorKey", "611");
    window.Close();
  });
  list.HandleListMenu("searchcol");
  FieldPanel& panel = list.advanced_search_panel();
  std::string keys;
  for (int i = 1; i <= panel.GetFieldCount(); ++i) keys += panel.GetFieldKey(i) + " ";
  // Of the five stored fields RQ, HHZT and WGRQ are left out and the order of the others is kept.
  // The trailing blank comes from the loop above.
  EXPECT_EQ(keys, "BH KHXM ");

  // The toggle switches the advanced head and remembers it; the clear button empties its fields.
  const std::string shown = Sys("其它", "搜索区高度");
  list.search_toggle_button()->click();
  EXPECT_NE(Sys("其它", "搜索区高度"), shown);
  // isHidden tells whether the head itself was hidden, whatever the state of the windows around
  // it, so it can be compared directly with the stored setting.
  EXPECT_EQ(repair->Find<ui::Canvas>(QStringLiteral("画板头2"))->isHidden(),
            Sys("其它", "搜索区高度") == "假");
  panel.SetFieldValue(1, "WX1");
  list.clear_search_button()->click();
  EXPECT_EQ(panel.GetFieldValue(1), "");

  // A date field's key is itself a menu command. The key is stored for the search and the caption
  // for display, and the date box shows the caption.
  list.HandleListMenu("WGRQ");
  EXPECT_EQ(Sys("查询日期", "维修查询日期"), "WGRQ");
  EXPECT_EQ(Sys("查询日期", "维修查询日期名称"), "完工日期");
  EXPECT_EQ(list.date_box()->text(), QStringLiteral("完工日期"));
}

TEST_F(OrderListCommandsTest, ExportOfTheWholeSearchWritesTheNewestTenThousandOrdersAndSaysHowMany) {
  // Ten rows, 0 to 9. Joined with itself five times it gives the numbers 0 to 99999, enough to
  // make thousands of orders in one statement.
  const std::string digits =
      "(select 0 d union all select 1 union all select 2 union all select 3 union all "
      "select 4 union all select 5 union all select 6 union all select 7 union all "
      "select 8 union all select 9)";
  // Enough orders that their IDs cross from four digits to five, where a text order would put 9999
  // above 10049.
  const int before = std::stoi(Value("select count(*) as V from wxsj"));
  // Fills the table up to 10050 orders whatever earlier tests left: with 5 there, 10045 are made,
  // numbered 0 to 10044. They are dated today, so that the list's default period includes them.
  const int made = 10050 - before;
  ASSERT_GT(made, 10000);
  ASSERT_TRUE(
      Sql("insert into wxsj (KID, BH, ZH, SH, RQ) select '1', concat('EX', n), '0', '1', "
          "date_format(now(), '%Y-%m-%d') from (select a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * "
          "f.d as n from " +
          digits + " a, " + digits + " b, " + digits + " c, " + digits + " e, " + digits +
          " f) m where n < " + std::to_string(made) + " order by n"));
  ASSERT_EQ(Value("select count(*) as V from wxsj"), "10050");
  // Proves that the new IDs really lie on both sides of 10000; otherwise an ordering by text would
  // go unnoticed.
  ASSERT_LT(std::stoi(Value("select min(ID) as V from wxsj where BH like 'EX%'")), 9999);
  ASSERT_GE(std::stoi(Value("select max(ID) as V from wxsj where BH like 'EX%'")), 10000);
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  OrderListController& list = repair->Controller();
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("all.xlsx"));
  // No state box ticked: every state is searched.
  for (const QPointer<QCheckBox>& box : list.status_boxes()) {
    if (box) box->setChecked(false);
  }

  // No at the question about the limit ends the command, and so does Yes followed by a cancelled
  // file dialog. Neither may leave a file.
  dialogs.Message(ui::kAnswerNo, QStringLiteral("当前最多导出1万条数据"));
  list.HandleListMenu("dcqb");
  dialogs.Message(ui::kAnswerYes).SaveFile(std::nullopt);
  list.HandleListMenu("dcqb");
  EXPECT_FALSE(QFile::exists(target));

  // The search's own conditions (every kind-1 order; no state ticked) find more than the bound.
  const std::string conditions = ExportConditions(list.BuildQuery());
  const std::string found = Value("select count(*) as V from wxsj " + conditions);
  ASSERT_GT(std::stoi(found), 10000);
  // More orders are found than may be exported, so the closing message must give both numbers, the
  // 10000 written and the total found.
  dialogs.Message(ui::kAnswerYes)
      .SaveFile(target)
      .Message(ui::kAnswerOk, QString::fromStdString("导出成功！已导出 10000 条，共搜索到 " + found + " 条。"));
  list.HandleListMenu("dcqb");
  EXPECT_EQ(dialogs.Pending(), 0);
  WorkbookReader sheet;
  ASSERT_TRUE(sheet.Load(target.toStdString()));
  EXPECT_EQ(sheet.GetRowCount(), 10000);
  ASSERT_GT(sheet.GetColumnCount(), 1);
  EXPECT_EQ(sheet.GetColumnNames().front(), "维修单号");
  EXPECT_NE(sheet.GetColumnNames().back(), "ID") << "the orders' key stays out of the sheet";
  // The list shows the newest first: the sheet holds the newest 10,000 orders in that order, by number.
  const std::vector<std::string> newest =
      Column("select BH as V from wxsj " + conditions + " order by ID desc limit 10000");
  ASSERT_EQ(newest.size(), 10000u);
  // Misplaced rows are counted instead of being reported one by one, so a wrong order gives one
  // failure with the first and last number and not thousands.
  int out_of_place = 0;
  for (int r = 1; r <= sheet.GetRowCount(); ++r) {
    // The sheet counts its rows from 1 and the vector from 0, so row 1 is compared with newest[0],
    // the order with the highest ID.
    if (sheet.GetCellByName("维修单号", r) != newest[static_cast<std::size_t>(r - 1)]) ++out_of_place;
  }
  EXPECT_EQ(out_of_place, 0) << "first row " << sheet.GetCellByName("维修单号", 1) << ", last row "
                             << sheet.GetCellByName("维修单号", sheet.GetRowCount());

  // A typed "&" is searched full-width, as it is saved, so it cannot cut the request short.
  const QString cut = folder.filePath(QStringLiteral("cut.xlsx"));
  list.SetSearchAreaVisible(0);
  repair->Find<QLineEdit>(QStringLiteral("编辑框100"))->setText(QStringLiteral("A&B"));
  EXPECT_EQ(list.BuildQuery().find("A&B"), std::string::npos);
  EXPECT_NE(list.BuildQuery().find("A＆B"), std::string::npos);
  dialogs.Message(ui::kAnswerYes).SaveFile(cut).Message(ui::kAnswerOk, QStringLiteral("导出成功！"));
  list.HandleListMenu("dcqb");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(QFile::exists(cut));
  repair->Find<QLineEdit>(QStringLiteral("编辑框100"))->clear();

  // A server error: shown as it is, and no file.
  const QString second = folder.filePath(QStringLiteral("failed.xlsx"));
  // With its table renamed away, the export's query fails on the server. The expected text is just
  // the table's name, which the server's error mentions.
  ASSERT_TRUE(Sql("rename table wxsj to wxsj_away"));
  dialogs.Message(ui::kAnswerYes).SaveFile(second).Message(ui::kAnswerOk, QStringLiteral("wxsj"));
  list.HandleListMenu("dcqb");
  // Renamed back before the results are checked, so that the later statements and tests find the
  // table again.
  EXPECT_TRUE(Sql("rename table wxsj_away to wxsj"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_FALSE(QFile::exists(second));
  EXPECT_TRUE(Sql("delete from wxsj where BH like 'EX%'"));
}

// The whole search's export carries each value out as it is stored: a name with a line break, a
// backslash, a full-width "＆" and quotes in one cell, a phone with its leading zero as text.
TEST_F(OrderListCommandsTest, ExportOfTheWholeSearchCarriesEachValueAsStored) {
  // The text is unescaped twice, by C++ and then by SQL: "\\n" reaches the server as \n and is
  // stored as a line break, and the four backslashes end up as one.
  ASSERT_TRUE(
      Sql("insert into wxsj (KID, BH, ZH, SH, KHXM, GDDH, RQ) values ('1', 'EXV1', '0', '1', "
          "'J＆K \"电器\"\\n长沙\\\\分部', '0731-88886666', "
          "date_format(now(), '%Y-%m-%d %H:%i'))"));
  // Within the list's default period.
  const std::string taken = Value("select RQ as V from wxsj where BH = 'EXV1'");
  ServiceOrderListWindow* repair = Open("2111");
  ASSERT_NE(repair, nullptr);
  OrderListController& list = repair->Controller();
  for (const QPointer<QCheckBox>& box : list.status_boxes()) {
    if (box) box->setChecked(false);
  }
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("values"));
  dialogs.Message(ui::kAnswerYes).SaveFile(target).Message(ui::kAnswerOk, QStringLiteral("导出成功！"));
  list.HandleListMenu("dcqb");
  EXPECT_EQ(dialogs.Pending(), 0);

  WorkbookReader sheet;
  ASSERT_TRUE(sheet.Load(target.toStdString() + ".xlsx")) << "a name without a suffix is given .xlsx";
  // Rows count from 1, so 0 stands for an order that was not found.
  int row = 0;
  for (int r = 1; r <= sheet.GetRowCount(); ++r) {
    if (sheet.GetCellByName("维修单号", r) == "EXV1") row = r;
  }
  ASSERT_GT(row, 0);
  // The captions are the headings of the sheet, through which each cell is looked up, so the check
  // does not depend on the order of the columns.
  const struct {
    const char* caption;
    std::string stored;
  } cells[] = {
      {"客户名称", "J＆K \"电器\"\n长沙\\分部"},
      {"电话1", "0731-88886666"},
      {"接机日期", taken},
  };
  for (const auto& cell : cells)
    EXPECT_EQ(sheet.GetCellByName(cell.caption, row), cell.stored) << cell.caption;
  EXPECT_TRUE(Sql("delete from wxsj where BH = 'EXV1'"));
}

}  // namespace
}  // namespace vz
