// The editor's toolbar, previous and next, printing and balloon links, typing helpers, layout, side
// tabs and pictures, offscreen against the built host and a fresh company database.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "client/data/system_settings.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/forms/field_panel.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/workorders/work_order_saving.h"
#include "client/workorders/work_order_tools.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// A print template of one cell, as an SQL text.
std::string OneCellTemplate(const std::string& text) {
  // The returned text is pasted between single quotes of an insert, so each quote inside it is
  // written double: {paper:''2''} reaches the table as {paper:'2'}. A caller's own text has to
  // keep that rule too.
  return "<?xml version=\"1.0\" encoding=\"GBK\"?><root><table pagesetup=\"{paper:''2''};\"><body>"
         "<tr class=\"firstrow\"><td style=\"WIDTH : 1000mm\"> </td></tr><tr style=\"HEIGHT : 80mm\"><td> " +
         text + "</td></tr></body></table></root>";
}

// The database is seeded once for the whole suite and shared by its tests, while each test logs in
// afresh and opens its own editor. A test that changes seeded rows, rights texts in the ini or
// templates therefore puts them back where a later test counts on them. Widgets are looked up by
// their object names, which are the Chinese names the window gives them.
class WorkOrderToolsWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    // The base sets up host_, which the next line reads, so it has to run first.
    DeskHostTest::SetUpTestSuite();
    // A host that reports a problem gets no seed data, since the inserts would have no database to
    // go to.
    if (!host_->problem().empty()) return;
    // The IDs are fixed because the tests name them: customer 701, parts 601 and 602, service 501,
    // templates 51 and 52. Of the orders, ZH '1' marks the installation orders 1004 and 1005, and
    // SH '3' makes 1003 the audited one. Orders 1002 to 1005 and 20000001 carry no customer, and
    // 1001 lacks fields a save requires, which the refusal tests use.
    std::vector<std::string> statements = {
        "insert into khsj (ID, MC, LBBM, GDDH, YDDH, LXDZ, LXR) values (701, '王五', '1', '13800000001', "
        "'0571-1', '北京路1号', '老王')",
        "insert into pjsj (ID, BH, MC, XSJ, WXJ) values (601, 'P01', '压缩机', '88', '66')",
        "insert into pjsj (ID, BH, MC, XSJ, WXJ) values (602, 'P02', '铜管', '12', '9')",
        "insert into fwxm (ID, BH, MC) values (501, 'F01', '上门费')",
        "insert into dylb (ID, MC, KID, LBBM, BBWB) values (51, '维修单样式', '1', '110', '" +
            OneCellTemplate("样式 %单号_wxsj.BH%") + "')",
        "insert into dylb (ID, MC, KID, LBBM, BBWB) values (52, '维修单小票', '1', '110', '" +
            OneCellTemplate("小票 %单号_wxsj.BH%") + "')",
        // Orders of the navigation: two stores, repair and installation, one far above the others.
        "insert into wxsj (ID, KID, BH, ZH, SH, MDID, DWID, KHXM, GDDH, DQXH) values (1001, '1', 'WX1001', "
        "'0', '1', '301', '701', '王五', '13800000001', 'KFR-35')",
        "insert into wxsj (ID, KID, BH, ZH, SH, MDID) values (1002, '1', 'WX1002', '0', '1', '302')",
        "insert into wxsj (ID, KID, BH, ZH, SH, MDID) values (1003, '1', 'WX1003', '0', '3', '301')",
        "insert into wxsj (ID, KID, BH, ZH, SH, MDID) values (1004, '1', 'AZ1004', '1', '1', '302')",
        "insert into wxsj (ID, KID, BH, ZH, SH, MDID) values (1005, '1', 'AZ1005', '1', '1', '301')",
        "insert into wxsj (ID, KID, BH, ZH, SH, MDID) values (20000001, '1', 'WX9999', '0', '1', '301')",
        "insert into wxmx (DJID, PJID, SL, DJ, JE, ZT) values ('1001', '601', -1, 10, -10, '用户结算')",
        "insert into wxmx (DJID, PJID, SL, DJ, JE, ZT) values ('1001', '602', -1, 10, -10, '用户结算')",
        "insert into wxfwxm (DJID, FWID, FWJE, JSLX) values ('1001', '501', '40', '用户结算')",
        "insert into wxfwxm (DJID, FWID, FWJE, JSLX) values ('1001', '501', '50', '用户结算')",
        // Missing-part requests of order 1001.
        "insert into wxmx (GDID, KID, PJID, XSL, TYSL, ZT, SM) values ('1001', '31', '601', '3', '3', 'c', "
        "'到了')",
        "insert into wxmx (GDID, KID, PJID, XSL, TYSL, ZT) values ('1001', '31', '602', '-3', '3', 'b')",
        "insert into wxmx (GDID, KID, PJID, XSL, TYSL, ZT) values ('1001', '31', '601', '3', '1', 'a')",
        // Earlier orders of other kinds for the history search: the search ignores the kind.
        "insert into wxsj (ID, KID, BH, KHXM, JH1, RQ, DQXH) values (5001, '2', 'H5001', '旧客', 'SNX-1', "
        "date_format(now() - interval 5 day, '%Y-%m-%d'), 'OLD-1')",
        "insert into wxsj (ID, KID, BH, KHXM, JH1, RQ) values (5002, '2', 'H5002', '旧客', 'SNX-2', "
        "'2020-01-01')",
        "insert into wxsj (ID, KID, BH, KHXM, GDDH) values (5003, '2', 'H5003', '百分', '5%_9')",
        "insert into wxsj (ID, KID, BH, KHXM, GDDH) values (5004, '2', 'H5004', '百分', '5889')",
    };
    // Odd rows hold the number in GDDH behind a prefix, even rows in YDDH: row 3 gets GDDH
    // '021-13803' and an empty YDDH, row 4 an empty GDDH and YDDH '13804'. A search for 1380 thus
    // has to look in both columns and inside the text, and finds more than the 20 rows the list
    // takes.
    for (int i = 0; i < 25; ++i) {
      statements.push_back("insert into wxsj (ID, KID, BH, KHXM, GDDH, YDDH, DQXH) values (" +
                           std::to_string(6000 + i) + ", '2', 'H" + std::to_string(6000 + i) +
                           "', '历史', '" + (i % 2 ? "021-1380" + std::to_string(i) : "") + "', '" +
                           (i % 2 ? "" : "1380" + std::to_string(i)) + "', 'HIST')");
    }
    // All 150 cards go in as one insert with many value groups, with a comma before each group but
    // the first. The number lies above the 100 the side list shows, so the cut can be seen.
    std::string cards = "insert into khlx (DJID, TZNR, TZRQ, LB, ZDYG) values ";
    for (int i = 0; i < 150; ++i)
      cards += std::string(i ? "," : "") + "('1001', '回访" + std::to_string(i) + "', '', '', '')";
    statements.push_back(cards);
    SeedCompanyDatabase(statements);
  }

  // Brings each test to the same start: logged in as administrator, windows registered so that the
  // router can open them, and no order left over in the shared state.
  void SetUp() override {
    DeskHostTest::SetUp();
    // A failed ASSERT inside a called function returns from that function alone, so the failure is
    // asked for after each step. Without the check the login would run on a host that did not come
    // up.
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
    // The order's state is global and outlives the window that filled it, so the ID and audit
    // state of the test before would otherwise be seen by the next editor.
    WorkOrderGlobals() = WorkOrderState();
    SetWindowParam("g_workOrderIntakeParam", "");
  }

  // Runs after a failed ASSERT as well, which may leave windows open at any point of a test.
  void TearDown() override {
    // The editor goes first, then the windows still unfinished. One left open could be picked up
    // by TopWindow in the next test, which searches by caption alone.
    if (ui::Window* editor = OpenWorkOrderEditor()) editor->Destroy();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<ui::Window*>(widget); window && !window->IsFinished())
        window->Destroy();
    }
    DeskHostTest::TearDown();
  }

  // Each call makes a connection of its own and bypasses the session and the window. That is how
  // the tests play another desk: the row changes while the open editor knows nothing of it. False
  // means that connecting or the statement failed.
  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }
  // The column v of the first row the query answers.
  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }

  // An empty id opens a new order, and install 1 opens the installation mode. The router returns
  // no window, so the editor is fetched afterwards. The cast gives null when none is open or it is
  // of another type, which is why each test checks the pointer first.
  WorkOrderWindow* Open(const std::string& id, int install = 0) {
    OpenDocumentByKind("1", id, install);
    return dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  }
  // The operator from now on holds only these rights.
  void Rights(const char* rights) {
    // Changes the session's staff record in place, so it also takes effect for an editor that is
    // already open. The text is a chain of #number=flag pieces, for example "#0000=1#90011=1".
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }
  // Tests keep one of these objects across several window actions and read the window's writes
  // through it, so Read has to answer with what the file holds at that moment.
  IniFile SysIni() const { return IniFile(session_->sys_ini_path().string()); }

  static std::string Field(FieldPanel& panel, std::string_view key) {
    // FindField answers a position counted from 1, and a value below 1 for a key the layout does
    // not have. Tests of fields that a layout may leave out ask for it first.
    return panel.GetFieldValue(panel.FindField(key));
  }
  // Puts the panel's edit box on the field of the key.
  static void Activate(FieldPanel& panel, std::string_view key) {
    // The rectangle comes as the text "left,top,width,height", and the hit goes to its middle:
    // "10,20,100,24" gives the point 60,32. A field without a rectangle does not split into four
    // parts and fails here. The ASSERTs leave this helper only, and the calling test goes on with
    // the failure recorded.
    const QStringList cell = QString::fromStdString(panel.GetFieldRect(panel.FindField(key))).split(',');
    ASSERT_EQ(cell.size(), 4) << key;
    panel.HitTest(cell[0].toInt() + cell[2].toInt() / 2, cell[1].toInt() + cell[3].toInt() / 2);
    ASSERT_EQ(panel.GetActiveFieldKey(), key);
  }
  static ui::BalloonTip& Balloon(WorkOrderWindow& window) {
    // One balloon serves the refusals, the print list, the history links and the phone length. A
    // test that checks for a new message has to hide the old one before.
    return *window.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  }
  // This is the raw hypertext with its markup, so a test can look for a whole link such as <a
  // event=...> as well as for plain text.
  static QString BalloonText(WorkOrderWindow& window) { return Balloon(window).Box()->Hypertext(); }
  static ui::ListView& SideList(WorkOrderWindow& window) {
    // The contact cards, the missing parts and the order history share this one list. Its columns
    // and items depend on which side tab filled it last.
    return *window.Find<ui::ListView>(QStringLiteral("超级列表框1"));
  }
  // Row 0 of these grids holds the column captions, so the order's lines start at row 1.
  static ui::Grid& GridOf(WorkOrderWindow& window, const char* name) {
    return *window.Find<ui::Grid>(QString::fromUtf8(name));
  }
  // The visible top-level window of that caption.
  static ui::Window* TopWindow(const QString& caption) {
    // Finished and hidden windows are passed over, as they may still stand in Qt's list. Null is a
    // valid answer, and one test uses it to show that no window opened.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<ui::Window*>(widget);
          window && !window->IsFinished() && window->isVisible() && window->windowTitle() == caption)
        return window;
    return nullptr;
  }
  // The toolbar button of the key on the named canvas.
  static ui::Button* Button(WorkOrderWindow& window, const char* canvas, const char* key) {
    // The key sits in the button's tag and is unique only within a canvas: tpgl exists on both the
    // save canvas, where it is hidden, and the right-hand one. The canvas therefore has to be
    // named.
    for (auto* button : window.Find<QWidget>(QString::fromUtf8(canvas))->findChildren<ui::Button*>())
      if (ui::Tag(button) == QString::fromUtf8(key)) return button;
    return nullptr;
  }
};

// Walks from 1001 over 1002 to the audited 1003 and then to a new order, because the enabled state
// of the buttons follows the order that is loaded.
TEST_F(WorkOrderToolsWindowTest, TheToolbarsAreBuiltFromTheirLayoutsAndTheirButtonsAct) {
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  for (const char* key :
       {"xz", "pre", "next", "print", "print_xl2", "save", "save_xl3", "sh", "sh_xl4", "sz"}) {
    ui::Button* button = Button(*window, "画板保存", key);
    ASSERT_NE(button, nullptr) << key;
    EXPECT_TRUE(button->isVisible()) << key;
  }
  ASSERT_NE(Button(*window, "画板保存", "tpgl"), nullptr);
  EXPECT_FALSE(Button(*window, "画板保存", "tpgl")->isVisible()) << "the last toolbar button is hidden";
  // Each button stands 4 pixels after the one before it. With widths of 60 and 70 the first three
  // would start at 0, 64 and 138.
  int x = 0;
  for (const char* key : {"khhf", "khbj", "tpgl", "khlxk", "fsdx", "wxzl", "djrz", "lz"}) {
    ui::Button* button = Button(*window, "画板右导航", key);
    ASSERT_NE(button, nullptr) << key;
    EXPECT_EQ(button->pos(), QPoint(x, 2)) << key;
    x += button->width() + 4;
  }
  // The running x also counts the gap after the last button, so the canvas ends 4 pixels to its
  // right.
  EXPECT_EQ(window->Find<QWidget>(QStringLiteral("画板右导航"))->width(), x);

  // The save and the audit keys save: order 1001 misses required fields.
  for (const char* key : {"save", "sh"}) {
    // The answer is queued before the action because the box has to find it when it opens.
    // Pending() at zero afterwards proves that the box with this text really came up. The other
    // dialog checks work the same way.
    dialogs.Message(kAnswerOk, QStringLiteral("数据不完整，请填写完整再保存！"));
    window->OnToolbarClicked(key);
    EXPECT_EQ(dialogs.Pending(), 0) << key;
  }
  // A refused save leaves the order open for editing, so nothing may be locked yet.
  EXPECT_TRUE(Button(*window, "画板保存", "sh")->isEnabled());
  EXPECT_TRUE(Button(*window, "画板右导航", "khhf")->isEnabled());

  // A click reaches the dispatch: next shows the following order.
  Button(*window, "画板保存", "next")->click();
  EXPECT_EQ(WorkOrderGlobals().id, "1002");
  // An audited order keeps the log, SMS and repair-assistant side buttons, and cannot be audited.
  window->ShowNeighbourOrder(1);
  ASSERT_EQ(WorkOrderGlobals().id, "1003");
  EXPECT_FALSE(Button(*window, "画板保存", "sh")->isEnabled());
  EXPECT_TRUE(Button(*window, "画板保存", "save")->isEnabled());
  for (const char* key : {"khhf", "khbj", "tpgl", "khlxk", "fsdx", "wxzl", "djrz", "lz"}) {
    // The key is a char pointer, and comparing two of those with == would compare addresses. The
    // string_view makes the three comparisons look at the text.
    const std::string_view kept = key;
    EXPECT_EQ(Button(*window, "画板右导航", key)->isEnabled(),
              kept == "djrz" || kept == "fsdx" || kept == "wxzl")
        << key;
  }
  // From the audited order to a new one: the shared ID is emptied and the number field shows its
  // placeholder, so the locks of 1003 must go as well.
  Button(*window, "画板保存", "xz")->click();
  EXPECT_TRUE(Button(*window, "画板右导航", "khhf")->isEnabled()) << "a new order unlocks them again";
  EXPECT_EQ(WorkOrderGlobals().id, "");
  EXPECT_EQ(Field(window->HeadPanel(), "BH"), "[自动]");

  for (const char* menu : {"保存", "审核", "单据"}) {
    // Pairs each menu with the button that drops it down: 保存 with save_xl3, 审核 with sh_xl4 and 单据
    // with sz.
    const std::string key = std::string(menu) == "保存"   ? "save_xl3"
                            : std::string(menu) == "审核" ? "sh_xl4"
                                                          : "sz";
    window->OnToolbarClicked(key);
    auto* popup = window->Find<QMenu>(QString::fromUtf8(menu));
    EXPECT_TRUE(popup->isVisible()) << menu;
    // The menu stays open after the call returns, so it is closed before the next button is tried.
    popup->hide();
  }
}

TEST_F(WorkOrderToolsWindowTest, TheSideButtonsOpenTheirWindowsWithTheOrder) {
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  // These windows are modal and take the order's ID through a window parameter, each under a name
  // of its own.
  const struct {
    const char* key;
    const char* caption;
    const char* param;
  } modal[] = {
      {"khhf", "信息回访", "g_followUpOrderParam"},
      {"khlxk", "客户联系卡 - 编辑", "g_contactCardOrderParam"},
      {"fsdx", "短信收发", "g_smsOrderParam"},
      {"djrz", "操作日志", "g_operationLogDocumentParam"},
  };
  for (const auto& c : modal) {
    // Declared inside the loop, so an ID handed to the window before cannot pass for this one.
    std::string handed;
    // Runs while the modal window is open, the one moment at which the test has control. The
    // parameter is read first, and closing the window lets OnToolbarClicked return.
    dialogs.ModalWindow(QString::fromUtf8(c.caption), [&](ui::Window& opened) {
      handed = WindowParam(c.param);
      opened.Close();
    });
    window->OnToolbarClicked(c.key);
    EXPECT_EQ(dialogs.Pending(), 0) << c.key;
    EXPECT_EQ(handed, "1001") << c.key;
  }
  EXPECT_EQ(window->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->currentIndex(), 0)
      << "the contact cards are shown again after a card";

  // These three are not modal. The call returns with the window still open, so it is searched by
  // caption and destroyed by the test.
  for (const auto& [key, caption] :
       {std::pair{"wxzl", "维修助手"}, std::pair{"tpgl", "图片"}, std::pair{"lz", "录制"}}) {
    window->OnToolbarClicked(key);
    ui::Window* opened = TopWindow(QString::fromUtf8(caption));
    ASSERT_NE(opened, nullptr) << key;
    opened->Destroy();
  }
}

// Covers the two kinds of refusal: a balloon when the order has no ID yet or its customer was only
// typed, and a message box when the operator lacks the right.
TEST_F(WorkOrderToolsWindowTest, AnUnsavedOrderAndMissingRightsAreRefused) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  const struct {
    const char* key;
    std::string_view balloon;
  } unsaved[] = {{"tpgl", kPictureNeedsSaveText},
                 {"khlxk", kCardNeedsSaveText},
                 {"djrz", kLogNeedsSaveText},
                 {"khbj", kTypedCustomerText}};
  for (const auto& c : unsaved) {
    // The balloon of the key before would still be visible and would satisfy the check, so it is
    // taken away first.
    Balloon(*window).Hide();
    window->OnToolbarClicked(c.key);
    EXPECT_TRUE(Balloon(*window).isVisible()) << c.key;
    EXPECT_EQ(BalloonText(*window).toStdString(), c.balloon) << c.key;
  }
  // The follow-up of an unsaved order opens nothing.
  window->OnToolbarClicked("khhf");
  EXPECT_EQ(dialogs.Pending(), 0);

  // The general right stays on, and the two others are switched off by an explicit 0.
  Rights("#0000=1#7002=0#1171=0");
  for (const char* key : {"fsdx", "djrz"}) {
    // The order is still unsaved, and djrz answered with the needs-save balloon above. Now the
    // rights message comes instead, so the right is looked at before the order's ID.
    dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块！"));
    window->OnToolbarClicked(key);
    EXPECT_EQ(dialogs.Pending(), 0) << key;
  }
}

TEST_F(WorkOrderToolsWindowTest, PreviousAndNextWalkTheOrdersOfTheFilterAndStopAtTheEnds) {
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  // The filter here is the repair orders without a store limit, so 1002 of the other store is the
  // neighbour of 1001.
  window->ShowNeighbourOrder(1);
  EXPECT_EQ(Field(window->HeadPanel(), "BH"), "WX1002");
  window->ShowNeighbourOrder(-1);
  EXPECT_EQ(WorkOrderGlobals().id, "1001");
  // fromUtf8 on data() reads up to the terminating zero, so these text constants have to be whole
  // literals and not slices of a longer text.
  dialogs.Message(kAnswerOk, QString::fromUtf8(kFirstOrderText.data()));
  window->ShowNeighbourOrder(-1);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(WorkOrderGlobals().id, "1001") << "the window keeps its order";

  // From a new order previous reaches the newest order, however high its ID.
  WorkOrderGlobals().id.clear();
  // Loading with an empty shared ID turns the same window into a new order. Clearing the ID alone
  // would leave 1001 on screen.
  window->LoadWorkOrder();
  window->ShowNeighbourOrder(-1);
  // The orders from 5001 on are of another kind and are passed over, so the walk goes from order
  // to order of the filter and not by counting IDs.
  EXPECT_EQ(WorkOrderGlobals().id, "20000001");
  dialogs.Message(kAnswerOk, QString::fromUtf8(kLastOrderText.data()));
  // After the message the window must still show the last order, which the number field confirms
  // along with the ID.
  window->ShowNeighbourOrder(1);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Field(window->HeadPanel(), "BH"), "WX9999");
}

TEST_F(WorkOrderToolsWindowTest, AStoreBoundOperatorStaysInHisStoreInBothModes) {
  // The restriction needs both parts: the rights text set here and the store of the session on the
  // next line.
  Rights("#0000=1#90011=1");
  session_->store_id = "301";
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  window->ShowNeighbourOrder(1);
  EXPECT_EQ(WorkOrderGlobals().id, "1003") << "1002 belongs to another store";
  window->Destroy();

  // Destroying the editor leaves the shared state as it was. It is reset by hand so that the next
  // editor does not inherit the old order or filter.
  WorkOrderGlobals() = WorkOrderState();
  // Of the installation orders, 1004 lies in store 302 and 1005 in 301. Orders 1001 and 1003 are
  // of the right store but are repair orders, so nothing comes before 1005 and the first-order
  // message is due.
  window = Open("1005", 1);
  ASSERT_NE(window, nullptr);
  dialogs.Message(kAnswerOk, QString::fromUtf8(kFirstOrderText.data()));
  window->ShowNeighbourOrder(-1);
  EXPECT_EQ(dialogs.Pending(), 0) << "1004 is an installation order of another store";
  EXPECT_EQ(WorkOrderGlobals().id, "1005");
  window->Destroy();

  // Previous from a new order with no order in reach: the order stays new and unsaved.
  WorkOrderGlobals() = WorkOrderState();
  // No seeded order belongs to store 999, so the search for a previous order comes back empty.
  session_->store_id = "999";
  window = Open("");
  ASSERT_NE(window, nullptr);
  dialogs.Message(kAnswerOk, QString::fromUtf8(kFirstOrderText.data()));
  window->ShowNeighbourOrder(-1);
  EXPECT_EQ(dialogs.Pending(), 0);
  // Compared as a number, because an unsaved order need not have exactly an empty text as its ID.
  // What counts is that it does not pass for a stored order.
  EXPECT_LE(PositiveId(WorkOrderGlobals().id), 0);
  EXPECT_EQ(Field(window->HeadPanel(), "BH"), "[自动]");
  window->OnToolbarClicked("tpgl");
  EXPECT_EQ(BalloonText(*window).toStdString(), kPictureNeedsSaveText) << "pictures still need a saved order";
}

// Order 1003 is audited, so the whole round of previews can run with the save switch on and
// without a save that could fail.
TEST_F(WorkOrderToolsWindowTest, ThePrintListMarksItsChoicesAndTheSaveSwitchToggles) {
  WorkOrderWindow* window = Open("1003");  // audited
  ASSERT_NE(window, nullptr);
  const IniFile ini = SysIni();
  // The remembered template is kept as its ID. With 52 written before the list opens, the tick has
  // to stand at 维修单小票 and not at the entry that comes first.
  ASSERT_TRUE(ini.Write(kPrintChoiceSection, "01", "52"));
  window->OnToolbarClicked("print_xl2");
  EXPECT_TRUE(Balloon(*window).isVisible());
  // The company's own templates of the kind come first, then the two added here and the two links.
  const QStringList links = Balloon(*window).Box()->LinkCommands();
  // Counted from the end, since the number of templates the database brings along is not fixed
  // here.
  ASSERT_GE(links.size(), 4);
  EXPECT_EQ(links.mid(links.size() - 4), (QStringList{"51", "52", "样式设计", "打印时保存"}));
  // Builds the item list anew on every call, so it shows the state after the latest click. A
  // caption that is not in the list is a failure of its own; otherwise a missing entry would pass
  // the checks that expect no tick.
  const auto marked = [&](const std::string& caption) {
    for (const std::string& item : window->PrintListItemsNow())
      if (item.find(caption) != std::string::npos) return item.starts_with("√");
    ADD_FAILURE() << caption;
    return false;
  };
  EXPECT_TRUE(marked("维修单小票"));
  EXPECT_FALSE(marked("维修单样式"));
  EXPECT_FALSE(marked("打印时保存"));

  window->OnBalloonLinkClicked("打印时保存");
  EXPECT_FALSE(Balloon(*window).isVisible()) << "a link hides the balloon";
  // On is stored as 真 and off as an empty text. The three clicks go on, off and on again, so the
  // switch stays on for the prints that follow.
  EXPECT_EQ(ini.Read(kPrintSaveSection, "01"), "真");
  EXPECT_TRUE(marked("打印时保存"));
  window->OnBalloonLinkClicked("打印时保存");
  EXPECT_EQ(ini.Read(kPrintSaveSection, "01"), "");
  EXPECT_FALSE(marked("打印时保存"));
  window->OnBalloonLinkClicked("打印时保存");

  // With the switch on, an audited order prints without being saved: a template link previews at
  // once and is remembered; the print command then previews the remembered one.
  const std::string pdf = (folder_.path() / "list.pdf").string();
  // The counter is read before the first print and compared by difference, so prints of this order
  // by another test do not matter.
  const double printed = LeadingNumber(Value("select DYCS as v from wxsj where ID=1003"));
  // The preview is written to this file, and the text found in it tells which template was used.
  dialogs.Preview(false, QString::fromStdString(pdf));
  window->OnBalloonLinkClicked("51");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(ini.Read(kPrintChoiceSection, "01"), "51");
  // The template holds 样式, a blank and the number field. The field is filled with the order's BH,
  // and the extracted text shows the two without the blank.
  EXPECT_NE(ui::PdfText(pdf).find("样式WX1003"), std::string::npos) << ui::PdfText(pdf);
  // The link has just stored 51. Writing 52 over it shows that the print command asks the ini file
  // and does not repeat the template printed last.
  ASSERT_TRUE(ini.Write(kPrintChoiceSection, "01", "52"));
  dialogs.Preview(false, QString::fromStdString(pdf));
  window->OnToolbarClicked("print");
  EXPECT_NE(ui::PdfText(pdf).find("小票WX1003"), std::string::npos) << ui::PdfText(pdf);
  EXPECT_EQ(LeadingNumber(Value("select DYCS as v from wxsj where ID=1003")), printed + 2)
      << "one print per preview";
  // Remembers 51 again, the ID the designer is expected to receive further down.
  ASSERT_TRUE(ini.Write(kPrintChoiceSection, "01", "51"));
  EXPECT_EQ(WorkOrderGlobals().audit_state, "3");

  // The designer needs the kind's design right.
  Rights("#0000=1#913107=0");
  dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块！"));
  window->OnBalloonLinkClicked("样式设计");
  EXPECT_EQ(dialogs.Pending(), 0);
  Rights("#0000=1");
  std::string handed;
  dialogs.ModalWindow(QStringLiteral("打印模板设置"), [&](ui::Window& opened) {
    handed = WindowParam("g_printTemplateIdParam");
    opened.Close();
  });
  window->OnBalloonLinkClicked("样式设计");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(handed, "51");

  // Nothing remembered: the designer gets the kind and opens its first template.
  ASSERT_TRUE(ini.Write(kPrintChoiceSection, "01", ""));
  std::string kind;
  // handed still holds 51 from the designer opened before, so an empty value afterwards proves
  // that the parameter was set anew to nothing.
  dialogs.ModalWindow(QStringLiteral("打印模板设置"), [&](ui::Window& opened) {
    handed = WindowParam("g_printTemplateIdParam");
    kind = WindowParam("g_printTemplateKindParam");
    opened.Close();
  });
  window->OnBalloonLinkClicked("样式设计");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(handed, "");
  EXPECT_EQ(kind, "1");
}

// A template whose name holds a quote is an entry of the print list like any other: its link prints
// it (and reprices no part row).
TEST_F(WorkOrderToolsWindowTest, ATemplateNameHoldingAQuotePrintsThatTemplate) {
  // The doubled quote is stored as one, so the template is named 王's 小票. A name pasted into a
  // query unescaped would break that query.
  ASSERT_TRUE(Sql("insert into dylb (ID, MC, KID, LBBM, BBWB) values (59, '王''s 小票', '1', '110', '" +
                  OneCellTemplate("引号 %单号_wxsj.BH%") + "')"));
  const IniFile ini = SysIni();
  // Clicking a link overwrites the remembered template, so the old value is kept and written back
  // at the end.
  const std::string remembered = ini.Read(kPrintChoiceSection, "01");
  WorkOrderWindow* window = Open("1003");
  ASSERT_NE(window, nullptr);
  window->OnToolbarClicked("print_xl2");
  const std::vector<std::string> items = window->PrintListItemsNow();
  const QStringList links = Balloon(*window).Box()->LinkCommands();
  // The list texts and the link commands run in parallel, one link for each item. The position of
  // the caption is therefore also the position of its link, and the size check below guards that
  // assumption.
  int entry = -1;
  for (int i = 0; i < int(items.size()); ++i)
    if (items[std::size_t(i)].find("王's 小票") != std::string::npos) entry = i;
  ASSERT_GE(entry, 0);
  ASSERT_EQ(links.size(), int(items.size()));
  EXPECT_EQ(links[entry], QStringLiteral("59"));

  const std::string pdf = (folder_.path() / "quote.pdf").string();
  dialogs.Preview(false, QString::fromStdString(pdf));
  window->OnBalloonLinkClicked(links[entry].toStdString());
  EXPECT_EQ(dialogs.Pending(), 0) << "the template printed";
  EXPECT_NE(ui::PdfText(pdf).find("引号WX1003"), std::string::npos) << ui::PdfText(pdf);
  // The other tests know the kind's templates without this one.
  EXPECT_TRUE(Sql("delete from dylb where ID=59"));
  EXPECT_TRUE(ini.Write(kPrintChoiceSection, "01", remembered));
}

TEST_F(WorkOrderToolsWindowTest, PrintSaveSavesFirstAndARefusedSaveEndsThePrint) {
  const IniFile ini = SysIni();
  // With this switch on, a print first saves an order that is not audited.
  ASSERT_TRUE(ini.Write(kPrintSaveSection, "01", "真"));
  // Fills what a save requires on 1002: running number, date, customer, state and warranty. The
  // remark typed below is then the one thing left to store.
  ASSERT_TRUE(
      Sql("update wxsj set NO=7, RQ='2024-05-06 08:30', DWID='701', KHXM='王五', HHZT='维修中', BX='保外' "
          "where ID=1002"));
  WorkOrderWindow* window = Open("1002");
  ASSERT_NE(window, nullptr);
  // The new remark exists on screen only. Finding it in the table after the print proves that the
  // save took place.
  window->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))->setPlainText(QStringLiteral("打印前存"));
  dialogs.Preview(false);
  window->OnToolbarClicked("print");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select BZ as v from wxsj where ID=1002"), "打印前存");
  EXPECT_EQ(ini.Read(kPrintChoiceSection, "01"), "1") << "the first template of the kind";
  window->Destroy();

  // Order 1001 misses required fields: its save is refused, and the print ends with the message.
  ASSERT_TRUE(ini.Write(kPrintChoiceSection, "01", ""));
  WorkOrderGlobals() = WorkOrderState();
  window = Open("1001");
  ASSERT_NE(window, nullptr);
  dialogs.Message(kAnswerOk, QStringLiteral("数据不完整，请填写完整再保存！"));
  window->OnBalloonLinkClicked("52");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(ini.Read(kPrintChoiceSection, "01"), "") << "nothing was printed";
  // The switch goes off and 1002 becomes a bare order again. The customer test below counts on
  // 1002 having no linked customer.
  ASSERT_TRUE(ini.Write(kPrintSaveSection, "01", ""));
  ASSERT_TRUE(Sql("update wxsj set NO=0, RQ='', DWID='', KHXM='', BZ='', HHZT='', BX='' where ID=1002"));
}

// A print that saves first leaves the order shown, with no reload. Another desk stored a 保修 the window
// does not show before that save: the window still holds the 保修 it shows, so a later save of its own
// 保修 is refused naming the field and the other desk's stays; the window's own writes save again.
TEST_F(WorkOrderToolsWindowTest, AfterPrintSaveTheWindowHoldsWhatItShowsNotAnotherDesksChange) {
  const IniFile ini = SysIni();
  ASSERT_TRUE(ini.Write(kPrintSaveSection, "01", "真"));
  // An order of its own with all required fields filled, so that a refusal can come from nothing
  // but the changed column.
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, MDID, RQ, DWID, KHXM, HHZT, BX, BZ) values (1090, '1', "
          "'WX1090', 90, '0', '1', '302', '2024-05-06 08:30', '701', '王五', '维修中', '保外', '旧')"));
  WorkOrderWindow* window = Open("1090");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  const int warranty = head.FindField("BX");
  ASSERT_GT(warranty, 0);
  // The table now says 保内, while the window read and still shows 保外.
  ASSERT_TRUE(Sql("update wxsj set BX = '保内' where ID = 1090"));  // the other desk

  auto* remark = window->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"));
  remark->setPlainText(QStringLiteral("打印前存"));
  dialogs.Preview(false);
  window->OnToolbarClicked("print");
  ASSERT_EQ(dialogs.Pending(), 0);
  // The remark is new and the other desk's 保内 is still there. The save wrote what was changed in
  // this window and did not send back the old 保外 it shows.
  EXPECT_EQ(Value("select concat_ws('/', BZ, BX) as v from wxsj where ID=1090"), "打印前存/保内");
  EXPECT_EQ(head.GetFieldValue(warranty), "保外") << "no reload";

  // Three values now differ: 保外 was read, 保内 is stored and 延保 is typed. The window changed the
  // field itself, so storing it would wipe out the other desk's value.
  head.SetFieldValue(warranty, "延保");
  // The text names the field by its caption. No declines loading the stored order, so the window
  // keeps what was typed.
  dialogs.Message(ui::kAnswerNo, QString::fromUtf8(ColumnMovedText(head.GetFieldCaption(warranty)) + "\n\n" +
                                                   std::string(kLoadStoredOrderQuestion)));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select BX as v from wxsj where ID=1090"), "保内") << "the other desk's 保修 stays";

  // What this desk wrote and nobody else touched saves again, by print and by 保存; the save shows the
  // stored order.
  head.SetFieldValue(warranty, "保外");
  remark->setPlainText(QStringLiteral("再次打印"));
  dialogs.Preview(false);
  window->OnToolbarClicked("print");
  ASSERT_EQ(dialogs.Pending(), 0);
  remark->setPlainText(QStringLiteral("保存"));
  EXPECT_TRUE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select concat_ws('/', BZ, BX) as v from wxsj where ID=1090"), "保存/保内");
  // A save through SaveWorkOrder loads the order again and so brings in 保内, which the print left
  // out.
  EXPECT_EQ(head.GetFieldValue(warranty), "保内");
  ASSERT_TRUE(ini.Write(kPrintSaveSection, "01", ""));
}

// The same for the order's part lines: another desk changed a line's price after the window read it,
// and a print saves the order without a reload. The window still holds the line as it shows it, so a
// later save of its own change to the lines is refused and the other desk's price stays; loaded again,
// the window's saves go through.
TEST_F(WorkOrderToolsWindowTest, AfterPrintSaveTheWindowHoldsItsLinesAsShownNotAnotherDesksChange) {
  const IniFile ini = SysIni();
  // The warehouse is taken from the database instead of being fixed, as its ID comes with the
  // company data.
  const std::string warehouse = Value("select ID as v from kfsj order by ID limit 0,1");
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, MDID, RQ, DWID, KHXM, HHZT, BX, BZ, KFID) values "
          "(1091, '1', 'WX1091', 91, '0', '1', '302', '2024-05-06 08:30', '701', '王五', '维修中', '保外', "
          "'旧', '" +
          warehouse + "')"));
  // Used parts are stored with negative quantity and amount: -2 at 15 makes -30. The grid shows
  // the quantity positive.
  ASSERT_TRUE(
      Sql("insert into wxmx (ID, DJID, PJID, SL, DJ, JE, KFID, KID) values (9911, '1091', '601', -2, 15, "
          "-30, '" +
          warehouse + "', '1')"));
  // Clears what is there for part 601, so that exactly the one stock row inserted next remains.
  ASSERT_TRUE(Sql("delete from pjkc where PJID = 601"));
  ASSERT_TRUE(Sql("insert into pjkc (KFID, PJID, Qty, Price) values ('" + warehouse + "', 601, 8, 12)"));
  WorkOrderWindow* window = Open("1091");
  ASSERT_NE(window, nullptr);
  auto* remark = window->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"));
  // Stored once, so that the order's totals are those of its line.
  remark->setPlainText(QStringLiteral("先存"));
  ASSERT_TRUE(window->SaveWorkOrder());
  // Price and amount are changed together, -2 at 20 making -40, so the line stays consistent in
  // itself.
  ASSERT_TRUE(Sql("update wxmx set DJ = 20, JE = -40 where ID = 9911"));  // the other desk

  ASSERT_TRUE(ini.Write(kPrintSaveSection, "01", "真"));
  remark->setPlainText(QStringLiteral("打印前存"));
  dialogs.Preview(false);
  window->OnToolbarClicked("print");
  ASSERT_EQ(dialogs.Pending(), 0);
  // Switched off as soon as the print is done, so a failed check further down does not leave it on
  // for other tests.
  ASSERT_TRUE(ini.Write(kPrintSaveSection, "01", ""));
  EXPECT_EQ(Value("select BZ as v from wxsj where ID=1091"), "打印前存");

  ui::Grid& parts = GridOf(*window, "高级表格配件");
  // The column is found by its caption, since its place depends on the grid's layout. Starting
  // from -1, a missing caption fails the check below instead of writing into a wrong column.
  int quantity = -1;
  for (int column = 0; column < parts.ColumnCount(); ++column)
    if (parts.Text(0, column) == QStringLiteral("数量")) quantity = column;
  ASSERT_GT(quantity, 0);
  // The change concerns the quantity while the other desk changed the price. The refusal comes all
  // the same, because the lines are compared as they were read and the window's line still has
  // price 15.
  parts.SetText(1, quantity, QStringLiteral("3"));
  dialogs.Message(ui::kAnswerNo, QString::fromUtf8(std::string(kPartLinesMovedText) + "\n\n" +
                                                   std::string(kLoadStoredOrderQuestion)));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  // round() drops the decimals, so the values can be compared as plain text.
  EXPECT_EQ(Value("select concat_ws('/', round(SL), round(DJ)) as v from wxmx where DJID='1091'"), "-2/20")
      << "the other desk's price stays";

  // Yes loads the stored order, but the call still answers false because nothing was saved. The
  // loading also discards the typed 3, so it is typed again before the next save.
  dialogs.Message(ui::kAnswerYes, QString::fromUtf8(std::string(kPartLinesMovedText) + "\n\n" +
                                                    std::string(kLoadStoredOrderQuestion)));
  EXPECT_FALSE(window->SaveWorkOrder());
  parts.SetText(1, quantity, QStringLiteral("3"));
  ASSERT_TRUE(window->SaveWorkOrder());
  // The price is 20, so the window now works on the line as the other desk left it.
  EXPECT_EQ(Value("select concat_ws('/', round(SL), round(DJ)) as v from wxmx where DJID='1091'"), "-3/20");
  // A second save in a row shows that the window took over its own stored lines as the new base.
  // If it had not, its own -3 would look like a foreign change.
  parts.SetText(1, quantity, QStringLiteral("4"));
  ASSERT_TRUE(window->SaveWorkOrder());
  EXPECT_EQ(Value("select concat_ws('/', round(SL), round(DJ)) as v from wxmx where DJID='1091'"), "-4/20");
}

TEST_F(WorkOrderToolsWindowTest, PrintingRefusesAnUnsavedOrder) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  dialogs.Message(kAnswerOk, QString::fromUtf8(kPrintNeedsSaveText.data()));
  window->OnToolbarClicked("print");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WorkOrderToolsWindowTest, AKindWithoutTemplatesPrintsNothing) {
  // Renaming the report number hides the templates of the kind while the editor opens. It is put
  // back right after and before the pointer check, so a failed opening cannot leave it renamed.
  // The print still finds none, so the window uses the list it read on opening.
  ASSERT_TRUE(Sql("update dylb set LBBM='110-' where LBBM='110'"));
  WorkOrderWindow* window = Open("1001");
  ASSERT_TRUE(Sql("update dylb set LBBM='110' where LBBM='110-'"));
  ASSERT_NE(window, nullptr);
  dialogs.Message(kAnswerOk, QString::fromUtf8(kNoPrintTemplateText.data()));
  window->OnToolbarClicked("print");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WorkOrderToolsWindowTest, WithPrintSaveANewOrderIsSavedThenPrinted) {
  const IniFile ini = SysIni();
  ASSERT_TRUE(ini.Write(kPrintSaveSection, "01", "真"));
  // The host numbers a new order after the highest running number of the kind.
  ASSERT_TRUE(Sql("update wxsj set NO=ID where KID='1' and NO=0"));
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  // Any existing warehouse will do, so the one with the lowest ID is taken.
  const Row warehouse = session_->data_service().SelectRow("select ID,MC from kfsj order by ID limit 0,1");
  auto* warehouses = window->Find<QComboBox>(QStringLiteral("库房组合框"));
  // Reduced to a single entry that carries the warehouse ID as its data, so that the selection
  // does not depend on what the box was filled with.
  warehouses->clear();
  warehouses->addItem(QString::fromStdString(warehouse.Get("MC")),
                      QString::fromStdString(warehouse.Get("ID")));
  warehouses->setCurrentIndex(0);
  // A record field holds a shown text and the ID behind it. The name alone would count as typed,
  // as with a typed customer.
  head.SetFieldRecord(head.FindField("KFID"), warehouse.Get("MC"), warehouse.Get("ID"));
  head.SetFieldRecord(head.FindField("DWID"), "王五", "701");
  // A layout may leave this field out, in which case FindField answers below 1 and there is
  // nothing to fill.
  if (head.FindField("BX") > 0) head.SetFieldValue(head.FindField("BX"), "保外");
  const std::string pdf = (folder_.path() / "new.pdf").string();
  dialogs.Preview(false, QString::fromStdString(pdf));
  window->OnToolbarClicked("print");
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::string id = WorkOrderGlobals().id;
  ASSERT_GT(PositiveId(id), 0) << "saved first";
  // The order did not exist before, so the count is exactly 1: saving first must not count as a
  // print.
  EXPECT_EQ(Value("select DYCS as v from wxsj where ID=" + id), "1");
  const std::string number = Value("select BH as v from wxsj where ID=" + id);
  EXPECT_NE(ui::PdfText(pdf).find(number), std::string::npos) << number << " in the dispatch form";
  // The editor is closed before its order is deleted, so no open window is left holding a missing
  // row.
  window->Destroy();
  // PositiveId turns the text into a number, so only digits enter the statement.
  EXPECT_TRUE(Sql("delete from wxsj where ID=" + std::to_string(PositiveId(id))));
  // Undoes the numbering from the start of the test. The rows are recognised by NO being equal to
  // ID, which is what the first update made of them.
  EXPECT_TRUE(Sql("update wxsj set NO=0 where KID='1' and NO=ID"));
  ASSERT_TRUE(ini.Write(kPrintSaveSection, "01", ""));
}

TEST_F(WorkOrderToolsWindowTest, SettlementAndPriceLinksSetTheirRowsAndCopyLinksTheirFields) {
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  ui::Grid& services = GridOf(*window, "高级表格服务");
  // The seed gives the order two service rows. The second is chosen, so a link that wrote to the
  // first or to all rows would be noticed.
  services.SetCurrentCell(2, 1);
  // The part before the underscore picks the grid, fwf for services and qtf for other fees, and
  // the rest is the text written into column 3.
  window->OnBalloonLinkClicked("fwf_厂家结算");
  EXPECT_EQ(services.Text(2, 3), QStringLiteral("厂家结算"));
  EXPECT_EQ(services.Text(1, 3), QStringLiteral("用户结算")) << "only the current row";
  ui::Grid& fees = GridOf(*window, "高级表格其它费");
  fees.SetCurrentCell(1, 3);
  window->OnBalloonLinkClicked("qtf_用户结算");
  EXPECT_EQ(fees.Text(1, 3), QStringLiteral("用户结算"));
  // The link sets the settlement and leaves the other cells of the row empty.
  EXPECT_EQ(fees.Text(1, 2), QString());

  ui::Grid& parts = GridOf(*window, "高级表格配件");
  int price = -1;
  for (int column = 0; column < parts.ColumnCount(); ++column)
    if (parts.Text(0, column) == QStringLiteral("单价")) price = column;
  ASSERT_GT(price, 0);
  // The refresh link names no price itself but takes the remembered kind. p3 gives the XSJ values
  // 88 and 12 for every line.
  ASSERT_TRUE(SysIni().Write(kPriceKindSection, "1", "p3"));
  window->OnBalloonLinkClicked("刷新全部单价");
  EXPECT_EQ(parts.Text(1, price), QStringLiteral("88"));
  EXPECT_EQ(parts.Text(2, price), QStringLiteral("12"));
  parts.SetCurrentCell(2, price);
  // A price link changes the current row only, here to the WXJ of part 602, and its kind becomes
  // the remembered one.
  window->OnBalloonLinkClicked("p4");
  EXPECT_EQ(parts.Text(2, price), QStringLiteral("9"));
  EXPECT_EQ(parts.Text(1, price), QStringLiteral("88"));
  EXPECT_EQ(SysIni().Read(kPriceKindSection, "1"), "p4");
  // The parts total follows the chosen prices at once.
  int quantity = -1;
  for (int column = 0; column < parts.ColumnCount(); ++column)
    if (parts.Text(0, column) == QStringLiteral("数量")) quantity = column;
  ASSERT_GT(quantity, 0);
  // Recomputed from the grid without regard to the quantity's sign. For the two seeded lines this
  // is 1 × 88 + 1 × 9 = 97.
  double total = 0;
  for (int row = 1; row < parts.RowCount(); ++row)
    total += std::fabs(LeadingNumber(parts.Text(row, quantity).toStdString())) *
             LeadingNumber(parts.Text(row, price).toStdString());
  // Without this, an empty grid and an empty total box would agree at 0 and prove nothing.
  EXPECT_GT(total, 0);
  EXPECT_EQ(LeadingNumber(window->Find<QLineEdit>(QStringLiteral("编辑框配件合计"))->text().toStdString()),
            total);

  // The history list's links copy from the chosen earlier order.
  WorkOrderGlobals().id.clear();
  // The fill links are tried on a new order, whose fields start empty, so each copied value must
  // come from the earlier order.
  window->LoadWorkOrder();
  window->SearchOrderHistory(1, "JH1", "SNX-1");
  ui::ListView& list = SideList(*window);
  ASSERT_EQ(list.ItemCount(), 1);
  // The links act on the current item of the list, so one has to be selected first.
  list.SetCurrent(0);
  window->OnBalloonLinkClicked("填写客户信息");
  // The customer field shows the earlier order's KHXM, as that order has no linked customer.
  EXPECT_EQ(Field(window->HeadPanel(), "DWID"), "旧客");
  EXPECT_EQ(Field(window->HeadPanel(), "DQXH"), "") << "customer fields only";
  window->OnBalloonLinkClicked("填写接机信息");
  EXPECT_EQ(Field(window->HeadPanel(), "DQXH"), "OLD-1");
  EXPECT_EQ(Field(window->HeadPanel(), "JH1"), "SNX-1");
  std::string shown;
  dialogs.ModalWindow(QStringLiteral("工单详情"), [&](ui::Window& opened) {
    shown = WindowParam("g_orderDetailId");
    opened.Close();
  });
  window->OnBalloonLinkClicked("显示详细信息");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(shown, "5001");
}

TEST_F(WorkOrderToolsWindowTest, TheCustomerEditWritesTheSavedPartnerIntoTheOrderAndTheHead) {
  WorkOrderWindow* window = Open("1002");  // saved, but its customer was typed
  ASSERT_NE(window, nullptr);
  window->OnToolbarClicked("khbj");
  EXPECT_EQ(BalloonText(*window).toStdString(), kTypedCustomerText);
  window->Destroy();

  WorkOrderGlobals() = WorkOrderState();
  window = Open("1001");
  ASSERT_NE(window, nullptr);
  // Stands in for an operator who edits and saves: the callback updates the partner row itself,
  // sets the saved flag to 1 and closes. The editor then has to read the partner again and copy it
  // into the order. The quote in the new name tests that the copy is escaped.
  dialogs.ModalWindow(QStringLiteral("单位信息编辑"), [&](ui::Window& opened) {
    EXPECT_EQ(WindowParam("g_partnerEditIdParam"), "701");
    EXPECT_EQ(ui::Tag(&opened), QStringLiteral("修改"));
    EXPECT_TRUE(Sql("update khsj set MC='王五''s 店', GDDH='13911112222', LXR='小王' where ID=701"));
    SetWindowParam("g_partnerEditSavedParam", "1");
    opened.Close();
  });
  window->OnToolbarClicked("khbj");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select KHXM as v from wxsj where ID=1001"), "王五's 店");
  // The partner's contact person LXR ends up in the order's YZBM.
  EXPECT_EQ(Value("select YZBM as v from wxsj where ID=1001"), "小王");
  EXPECT_EQ(Value("select GDDH as v from wxsj where ID=1001"), "13911112222");
  EXPECT_EQ(Field(window->HeadPanel(), "DWID"), "王五's 店");
  EXPECT_EQ(Field(window->HeadPanel(), "GDDH"), "13911112222");
  EXPECT_EQ(window->HeadRow().Get("YZBM"), "小王");
  // Puts the shared customer back. The order keeps the copied values until the later updates.
  EXPECT_TRUE(Sql("update khsj set MC='王五', GDDH='13800000001', LXR='老王' where ID=701"));

  // Closed without saving: nothing is written.
  EXPECT_TRUE(Sql("update wxsj set KHXM='留着' where ID=1001"));
  // The stored name differs from the partner's, so any write-back would show. The callback does
  // not set the saved flag, and the 1 from the dialog before must not count for this one.
  dialogs.ModalWindow(QStringLiteral("单位信息编辑"), [](ui::Window& opened) { opened.Close(); });
  window->OnToolbarClicked("khbj");
  EXPECT_EQ(Value("select KHXM as v from wxsj where ID=1001"), "留着");
  EXPECT_TRUE(Sql("update wxsj set KHXM='王五' where ID=1001"));

  // The write-back over customer fields another desk changed after the window read them, or into an
  // order it deleted, is refused and stores nothing.
  DocumentService documents(session_->data_client());
  // Built directly, without a window, so that the row passed as last seen can be chosen freely.
  WorkOrderToolsController tools(session_->data_service(), documents);
  Row partner;
  partner.SetID(701);
  partner.Set("MC", "王五新");
  partner.Set("GDDH", "13922223333");
  // Read before the other desk's change, this row plays what the window had on screen.
  const Row shown = session_->data_service().SelectRow("select * from wxsj where ID=1001");
  ASSERT_TRUE(Sql("update wxsj set GDDH='13700000000' where ID=1001"));
  EXPECT_EQ(tools.UpdateOrderFromPartner(partner, shown), kOrderCustomerMovedText);
  // The customer name is checked too: the refusal holds for the whole write, not just for the
  // phone number that moved.
  EXPECT_EQ(Value("select concat(GDDH, '|', KHXM) as v from wxsj where ID=1001"), "13700000000|王五");
  ASSERT_TRUE(Sql(
      "insert into wxsj (ID, KID, BH, ZH, SH, MDID, DWID, KHXM, GDDH) values (1009, '1', 'WX1009', '0', '1', "
      "'301', '701', '王五', '13800000001')"));
  const Row gone = session_->data_service().SelectRow("select * from wxsj where ID=1009");
  ASSERT_TRUE(Sql("delete from wxsj where ID=1009"));
  EXPECT_EQ(tools.UpdateOrderFromPartner(partner, gone), kRecordGoneText);
  // The write to a deleted order must not bring it back as a new row.
  EXPECT_EQ(Value("select count(*) as v from wxsj where ID=1009"), "0");
  EXPECT_TRUE(Sql("update wxsj set GDDH='13800000001' where ID=1001"));
}

TEST_F(WorkOrderToolsWindowTest, EnterInAPhoneOrSerialFieldListsEarlierOrders) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  auto* side_tabs = window->Find<QTabWidget>(QStringLiteral("高级选择夹1"));
  auto* edit = window->Find<QLineEdit>(QStringLiteral("编辑框1"));
  ui::ListView& list = SideList(*window);

  Activate(window->HeadPanel(), "GDDH");
  // setText fills the box without key events, so the search is set off by Enter alone.
  edit->setText(QStringLiteral("1380"));
  ui::PressKey(edit, Qt::Key_Return);
  EXPECT_EQ(side_tabs->currentIndex(), 2);
  EXPECT_EQ(list.ItemCount(), 20) << "at most 20 of the 25";
  EXPECT_EQ(list.columnCount(), 12);
  EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("工单编号"));
  EXPECT_TRUE(list.isColumnHidden(11)) << "the ID column";
  EXPECT_FALSE(list.isColumnHidden(1));
  // Every listed order holds the typed text in one of its phones (the list has no order of its own).
  for (int i = 0; i < list.ItemCount(); ++i) {
    // The ID is stored twice, as the item's value and in the hidden column 11, and both have to
    // agree.
    const std::string id = list.Value(i).toString().toStdString();
    EXPECT_EQ(list.Value(i).toString(), list.Text(i, 11));
    EXPECT_NE(Value("select concat(ifnull(GDDH, ''), '|', ifnull(YDDH, '')) as v from wxsj where ID=" +
                    std::to_string(PositiveId(id)))
                  .find("1380"),
              std::string::npos)
        << id;
    EXPECT_EQ(list.Text(i, 1), QString::fromStdString(Value("select BH as v from wxsj where ID=" +
                                                            std::to_string(PositiveId(id)))))
        << id;
  }
  // A click on an earlier order offers an order not saved yet its details, appliance and customer.
  Balloon(*window).Hide();
  list.SetCurrent(0);
  window->OnStaffListClick(0);
  EXPECT_TRUE(Balloon(*window).isVisible());
  EXPECT_TRUE(BalloonText(*window).contains(QStringLiteral("<a event=填写接机信息>填写客户电器</a>")));
  EXPECT_TRUE(BalloonText(*window).contains(QStringLiteral("<a event=显示详细信息>显示详细信息</a>")));

  // Enter stores the typed text and moves on to another field, even though it also filled the
  // list.
  EXPECT_NE(window->HeadPanel().GetActiveFieldKey(), "GDDH") << "the field's own list step runs after";
  EXPECT_EQ(Field(window->HeadPanel(), "GDDH"), "1380");

  // 30 days reach H5001, dated five days back, but not H5002 from 2020. 0 sets no limit, so both
  // are found.
  const struct {
    const char* days;
    int found;
  } serials[] = {{"30", 1}, {"0", 2}};
  for (const auto& c : serials) {
    session_->settings().SetSerialSearchDays(c.days);
    window->SearchOrderHistory(1, "JH1", "SNX-");
    EXPECT_EQ(list.ItemCount(), c.found) << c.days;
  }
  // The typed text matches literally, quotes included.
  window->SearchOrderHistory(1, "GDDH", "5%_");
  // Taken as a LIKE pattern, 5%_ would also match 5889: a 5, anything and one more character. Only
  // H5003 holds the three characters as they stand.
  ASSERT_EQ(list.ItemCount(), 1);
  EXPECT_EQ(list.Text(0, 1), QStringLiteral("H5003"));
  // An unescaped quote would end the text inside the query. Escaped, it is an ordinary search
  // without a hit.
  window->SearchOrderHistory(1, "GDDH", "O'Brien");
  EXPECT_EQ(list.ItemCount(), 0);

  // An empty box does not search: the list stays as it was.
  window->SearchOrderHistory(1, "GDDH", "5%_");
  // Moved off the history tab, since a search would switch back to index 2 and give itself away.
  side_tabs->setCurrentIndex(0);
  Activate(window->HeadPanel(), "GDDH");
  edit->clear();
  ui::PressKey(edit, Qt::Key_Return);
  EXPECT_EQ(side_tabs->currentIndex(), 0);
}

// Two settings are involved: the order date lock for the head and foot dates, and the sysinfo row
// 9997_05 for the send date.
TEST_F(WorkOrderToolsWindowTest, TheDateLockRefusesTypedDatesButDoubleClicksStillStamp) {
  session_->settings().SetOrderDateLocked("真");
  // Deleted before the insert, so that a row already there does not leave two values under one
  // key.
  ASSERT_TRUE(Sql("delete from sysinfo where BH='9997_05'"));
  ASSERT_TRUE(Sql("insert into sysinfo (BH, SZ) values ('9997_05', '真')"));
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  auto* head_edit = window->Find<QLineEdit>(QStringLiteral("编辑框1"));
  const struct {
    const char* key;
    bool refused;
  } head[] = {{"RQ", true}, {"PGRQ", true}, {"YYRQ", false}, {"GJRQ", false}, {"KHLX", false}};
  for (const auto& c : head) {
    // The layout may not have every one of these fields, and a missing one cannot be activated.
    if (window->HeadPanel().FindField(c.key) < 1) continue;
    Activate(window->HeadPanel(), c.key);
    // The box holds a full mask of zeros with the cursor in front. A key that is let through types
    // over the first digit, so the text then starts with 2.
    head_edit->setText(QStringLiteral("0000-00-00 00:00"));
    head_edit->setCursorPosition(0);
    ui::PressKey(head_edit, Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(head_edit->text().startsWith(QLatin1Char('2')), !c.refused) << c.key;
  }

  auto* foot_edit = window->Find<QLineEdit>(QStringLiteral("编辑框2"));
  Activate(window->FootPanel(), "WGRQ");
  foot_edit->setText(QStringLiteral("0000-00-00 00:00"));
  foot_edit->setCursorPosition(0);
  ui::PressKey(foot_edit, Qt::Key_2, QStringLiteral("2"));
  EXPECT_EQ(foot_edit->text(), QStringLiteral("0000-00-00 00:00"));
  ui::DoubleClickAt(foot_edit, QPoint(5, 5));
  const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
  EXPECT_TRUE(stamp.match(foot_edit->text()).hasMatch()) << foot_edit->text().toStdString();
  // The stamp has to reach the panel's value, not just the edit box, or a save would miss it.
  EXPECT_EQ(Field(window->FootPanel(), "WGRQ"), foot_edit->text().toStdString());

  auto* send_date = window->Find<QLineEdit>(QStringLiteral("发件时间编辑框"));
  send_date->setText(QStringLiteral("0000-00-00 00:00"));
  send_date->setCursorPosition(0);
  // Backspace and the arrow are tried as well, since a lock that stops digits alone would still
  // let the date be damaged.
  for (int key : {int(Qt::Key_2), int(Qt::Key_Left), int(Qt::Key_Backspace)})
    ui::PressKey(send_date, key, key == Qt::Key_2 ? "2" : "");
  EXPECT_EQ(send_date->text(), QStringLiteral("0000-00-00 00:00"));
  ui::DoubleClickAt(send_date, QPoint(5, 5));
  EXPECT_TRUE(stamp.match(send_date->text()).hasMatch()) << send_date->text().toStdString();

  // Unlocked, the send-date box types over its mask.
  ASSERT_TRUE(Sql("update sysinfo set SZ='假' where BH='9997_05'"));
  send_date->setText(QStringLiteral("0000-00-00 00:00"));
  send_date->setCursorPosition(0);
  ui::PressKey(send_date, Qt::Key_2, QStringLiteral("2"));
  // The digit replaces a zero and is not inserted, so the length of the date stays the same.
  EXPECT_EQ(send_date->text(), QStringLiteral("2000-00-00 00:00"));
}

TEST_F(WorkOrderToolsWindowTest, TheHeadColumnCountIsAskedStoredAndLaidOut) {
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  dialogs.Input(QStringLiteral("3"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("单据"), QStringLiteral("单据列设置")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(SysIni().Read(kHeadColumnsSection, "01"), "3");
  FieldPanel& head = window->HeadPanel();
  // Each column of the layout has one left edge, so the number of different edges is the number of
  // columns. Fields without a rectangle are passed over.
  std::set<int> lefts;
  for (int i = 1; i <= head.GetFieldCount(); ++i) {
    const QStringList cell = QString::fromStdString(head.GetFieldRect(i)).split(',');
    if (cell.size() == 4) lefts.insert(cell[0].toInt());
  }
  EXPECT_EQ(lefts.size(), 3u);
  // The frame below the head follows its new height.
  auto* head_canvas = window->Find<QWidget>(QStringLiteral("画板1"));
  EXPECT_EQ(window->Find<QWidget>(QStringLiteral("外形框1"))->y(),
            head_canvas->y() + head_canvas->height() + 5);

  // The two answers are used in this order: first the input box receives -1, then the refusal is
  // confirmed. The stored 3 has to survive.
  dialogs.Input(QStringLiteral("-1")).Message(kAnswerOk, QString::fromUtf8(kNegativeColumnsText.data()));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("单据"), QStringLiteral("单据列设置")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(SysIni().Read(kHeadColumnsSection, "01"), "3");
}

TEST_F(WorkOrderToolsWindowTest, ALongPhoneNumberShowsItsLengthAfterTheDelay) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  auto* edit = window->Find<QLineEdit>(QStringLiteral("编辑框1"));
  Activate(window->HeadPanel(), "YDDH");
  // Ten digits are set directly and the eleventh comes as a key press, because the key press is
  // what starts the delay.
  edit->setText(QStringLiteral("1380000000"));
  edit->setCursorPosition(10);
  ui::PressKey(edit, Qt::Key_1, QStringLiteral("1"));
  EXPECT_FALSE(Balloon(*window).isVisible());
  // Fires the window's timer at once, so the test does not wait for the real delay. The balloon
  // then shows the number of characters.
  ASSERT_TRUE(ui::FireTimer(window, QStringLiteral("时钟1")));
  EXPECT_EQ(BalloonText(*window), QStringLiteral("11"));
}

TEST_F(WorkOrderToolsWindowTest, TheSideTabsListTheOrdersContactCardsAndMissingParts) {
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  auto* side_tabs = window->Find<QTabWidget>(QStringLiteral("高级选择夹1"));
  ui::ListView& list = SideList(*window);
  EXPECT_EQ(side_tabs->currentIndex(), 0);
  EXPECT_EQ(list.ItemCount(), 100) << "150 cards show 100";
  EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("显示内容"));

  // Switching the tab refills the shared list, so the cards are gone and the requests take their
  // place.
  side_tabs->setCurrentIndex(1);
  ASSERT_EQ(list.ItemCount(), 3);
  const char* const states[] = {"已入库", "已入库", "待件"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.Text(i, 2).toStdString(), states[i]) << i;
  EXPECT_EQ(list.Text(0, 1), QStringLiteral("申请：压缩机(P01)【数量：3】"));
  // The row was stored with XSL -3, and the sign is dropped in the text.
  EXPECT_EQ(list.Text(1, 1), QStringLiteral("申请：铜管(P02)【数量：3】"));
  EXPECT_EQ(list.Text(0, 3), QStringLiteral("到了"));
  EXPECT_EQ(list.Text(0, 0), QStringLiteral("1"));
  window->Destroy();

  // A new order shows the columns and no items.
  WorkOrderGlobals() = WorkOrderState();
  window = Open("");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SideList(*window).ItemCount(), 0);
  window->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
  EXPECT_EQ(SideList(*window).columnCount(), 4);
  EXPECT_EQ(SideList(*window).ItemCount(), 0);
}

TEST_F(WorkOrderToolsWindowTest, PicturesAreAddedToASavedOrderOnly) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  // The picture list is looked at after its tab page is shown, as the page change is what fills
  // it.
  window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"))->setCurrentIndex(7);
  auto* pictures = window->Find<QListWidget>(QStringLiteral("超级列表框图"));
  // The list ends with the 新增 entry, which is the sole one for an order without pictures.
  ASSERT_EQ(pictures->count(), 1);
  EXPECT_EQ(pictures->item(0)->text(), QStringLiteral("新增"));
  window->OnPictureClick(0);
  EXPECT_EQ(TopWindow(QStringLiteral("图片")), nullptr) << "a click on 新增 does nothing";
  dialogs.Message(kAnswerOk, QStringLiteral("请先保存数据！"));
  window->OnPictureDoubleClick(0);
  EXPECT_EQ(dialogs.Pending(), 0);
  window->Destroy();

  WorkOrderGlobals() = WorkOrderState();
  window = Open("1001");
  ASSERT_NE(window, nullptr);
  window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"))->setCurrentIndex(7);
  pictures = window->Find<QListWidget>(QStringLiteral("超级列表框图"));
  ASSERT_EQ(pictures->count(), 1);
  // A cancelled file dialog uploads nothing.
  dialogs.OpenFile(std::nullopt);
  window->OnPictureDoubleClick(0);
  EXPECT_EQ(pictures->count(), 1);

  const std::string file = folder_.File("机器.jpg").string();
  QImage image(40, 30, QImage::Format_RGB32);
  // A new QImage holds undefined pixels until it is filled.
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(file), "JPG"));
  dialogs.OpenFile(QString::fromStdString(file));
  window->OnPictureDoubleClick(0);
  EXPECT_EQ(dialogs.Pending(), 0);
  // The picture takes position 0 and 新增 moves to 1, so the next upload has to double-click item 1.
  ASSERT_EQ(pictures->count(), 2) << "the upload refills the list";
  EXPECT_EQ(pictures->item(1)->text(), QStringLiteral("新增"));
  EXPECT_EQ(Value("select count(*) as v from pic where TYPE='1' and DJID='1001'"), "1");

  // A picture the host refuses (a name of blanks) is told with the host's text and adds nothing.
  const std::string blank = folder_.File("  ").string();
  // The name has no extension from which Qt could tell the format, so it is given as JPG.
  ASSERT_TRUE(image.save(QString::fromStdString(blank), "JPG"));
  // The file dialog is answered first and the host's refusal after it. The row count below
  // confirms that nothing was stored.
  dialogs.OpenFile(QString::fromStdString(blank)).Message(kAnswerOk, QStringLiteral("获取上传的数据失败"));
  window->OnPictureDoubleClick(1);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(pictures->count(), 2);
  EXPECT_EQ(Value("select count(*) as v from pic where TYPE='1' and DJID='1001'"), "1");

  // Item 0 is now a real picture, so the same click that did nothing on 新增 opens the viewer.
  window->OnPictureClick(0);
  ui::Window* viewer = TopWindow(QStringLiteral("图片"));
  ASSERT_NE(viewer, nullptr);
  viewer->Destroy();

  // The next order shows its own pictures.
  window->ShowNeighbourOrder(1);
  ASSERT_EQ(WorkOrderGlobals().id, "1002");
  auto* feedback_tabs = window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"));
  // Setting a tab that is already current raises no change signal in Qt. Going to page 0 and back
  // makes the list fill again for order 1002.
  feedback_tabs->setCurrentIndex(0);
  feedback_tabs->setCurrentIndex(7);
  // The list pointer is still good, since moving to the next order keeps the window. Order 1002
  // has no pictures, so 新增 alone remains.
  EXPECT_EQ(pictures->count(), 1);
}

}  // namespace
}  // namespace vz
