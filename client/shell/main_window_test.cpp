// The main window on the offscreen platform against the built host and a fresh company database: what
// creation sets up (status panels, folders, values, hidden tabs), the status clock, menus opening module
// windows as tabs, modally or refusing, the exit question; and the controller's decisions on their own.
#include "client/shell/main_window.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>

#include <QCoreApplication>

#include <filesystem>

#include "client/data/testing/cutting_proxy.h"
#include "client/shell/login_controller.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/tab_bar.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/stop_waiting.h"
#include "common/ini_file.h"
#include "common/testing/sms_service_stand_in.h"
#include "common/testing/wait_for.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using testing_support::DeskFolder;
using testing_support::DeskHost;

// Covers numbers, a build given as a string, an equal and an older build, a build under another
// name, and text that is no JSON. The text is printed on failure to tell which case broke.
TEST(NewerBuildTest, OnlyABuildAboveThisOneCounts) {
  const struct {
    const char* text;
    bool newer;
  } cases[] = {
      {R"({"zido_ve_dovaz":{"Build":20.0506}})", true},
      {R"({"zido_ve_dovaz":{"Build":20.0505}})", false},
      {R"({"zido_ve_dovaz":{"Build":"21"}})", true},
      {R"({"zido_ve_dovaz":{"Build":19}})", false},
      {R"({"other":{"Build":30}})", false},
      {"not json", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NewerBuildPublished(c.text), c.newer) << c.text;
}

// Logs in as administrator before each test, so a test starts with a session and a desk folder of
// its own. The main window was given the session by reference and is therefore destroyed before
// the base class tears down.
class MainWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override { SetUpAsAdministrator(true); }
  void TearDown() override {
    if (ui::Window* main = CurrentMainWindow()) main->Destroy();
    DeskHostTest::TearDown();
  }
  // The caller need not delete the window: TearDown finds it through CurrentMainWindow and
  // destroys it, unless the test has closed it already.
  MainWindow* Open() {
    auto* window = new MainWindow(*session_);
    window->Show();
    return window;
  }
  QString Panel(MainWindow* window, int panel) {
    return window->Find<ui::StatusBar>(QStringLiteral("状态条1"))->PanelText(panel);
  }
  // Writes to the sys.ini of the test's desk folder. Entries that are read at creation must be
  // written before Open. A failed ASSERT here leaves only this helper, but the test is still
  // marked as failed.
  void SysIni(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(IniFile(folder_.File("sys.ini").string()).Write(section, key, value));
  }
};

TEST_F(MainWindowTest, CreationFillsTheStatusBarMakesTheFoldersAndHidesTheOrderTabs) {
  // Both entries go in before Open, because the window loads its values while it is being created.
  SysIni("login", "database", "wx");
  SysIni("其它", "键鼠无动作", "5");
  MainWindow* window = Open();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vidazuro"));
  EXPECT_EQ(Panel(window, 1), QStringLiteral("    操作员：") + QString::fromStdString(session_->staff_name));
  EXPECT_EQ(Panel(window, 4), QStringLiteral("127.0.0.1，wx"));
  for (const char* folder : {"backup", "temp", "report", "pic"})
    EXPECT_TRUE(std::filesystem::is_directory(folder_.File(folder))) << folder;
  // A page size below 1 would fall back to 100, so 45 shows that the company setting was really
  // read.
  EXPECT_EQ(session_->main_values.list_page_size, 45);
  EXPECT_EQ(session_->main_values.idle_lock_minutes, 5);
  EXPECT_EQ(session_->main_values.amount_decimals, 2);
  EXPECT_EQ(session_->main_values.remote_config_text, "") << "no update host is set: nothing is fetched";
  auto* bar = window->Find<QTabBar>(QStringLiteral("高级选择夹导航上"));
  ASSERT_EQ(bar->count(), 15);
  EXPECT_EQ(bar->tabText(2), QStringLiteral(" 系统管理 "));
  EXPECT_FALSE(bar->isTabVisible(12));
  EXPECT_FALSE(bar->isTabVisible(13)) << "an operator without a store never sees the order tab";
  EXPECT_TRUE(bar->isTabVisible(14));
  EXPECT_TRUE(GetTabBar().IsAttached());
  EXPECT_EQ(GetTabBar().TabCount(), 0);
}

// Uses the controller without a window. It reads the session by reference and sys.ini on each
// call, so every change below takes effect at the next question.
TEST_F(MainWindowTest, TheOrderTabNeedsAStoreTheRightAndTheSwitch) {
  session_->store_id = "2";
  session_->current_staff.SetID(5);
  session_->current_staff.Set("QX", "#0000=0#2109=1#");
  MainWindowController controller(*session_);
  EXPECT_TRUE(controller.ShowsOrderTab());
  SysIni("提醒设置", "门店接单提醒关闭", "真");
  EXPECT_FALSE(controller.ShowsOrderTab());
  SysIni("提醒设置", "门店接单提醒关闭", "假");
  // "92109=1" contains "2109=1" as a substring, so a plain text search would wrongly grant the
  // right here.
  session_->current_staff.Set("QX", "#0000=0#92109=1#");
  EXPECT_FALSE(controller.ShowsOrderTab()) << "only the whole item 2109 grants it";
  // The same operator still sees the WeChat tab, since that one depends on neither a right nor a
  // store but only on its switches.
  EXPECT_TRUE(controller.ShowsWechatTab());
  SysIni("提醒设置", "微信提醒关闭", "真");
  EXPECT_FALSE(controller.ShowsWechatTab());
}

TEST_F(MainWindowTest, TheStatusClockWritesTheDateAndTime) {
  MainWindow* window = Open();
  auto* status = window->Find<ui::StatusBar>(QStringLiteral("状态条1"));
  // The panel is emptied first, so the text matched below can only come from the timer fired here
  // and not from the window's creation.
  status->SetPanelText(0, QString());
  ASSERT_TRUE(ui::FireTimer(window, QStringLiteral("消息提示时钟")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                  .match(Panel(window, 0))
                  .hasMatch())
      << Panel(window, 0).toStdString();
  EXPECT_EQ(window->Find<ui::Timer>(QStringLiteral("消息提示时钟"))->Period(), 100);
}

// Goes through the three outcomes of a menu item: a window in a tab, a modal window, and a
// refusal. Tabs are numbered from 1, in the order they were opened.
TEST_F(MainWindowTest, MenusOpenTabsOnceModalWindowsAndRefuseWithoutTheRight) {
  MainWindow* window = Open();
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("&D 基础数据"), QStringLiteral("单位信息")));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("&T 统计查询"), QStringLiteral("分类统计分析")));
  ASSERT_EQ(GetTabBar().TabCount(), 2);
  EXPECT_EQ(GetTabBar().Caption(1), QStringLiteral("企业往来对象"));
  EXPECT_EQ(GetTabBar().Caption(2), QStringLiteral("分类统计分析"));
  EXPECT_EQ(GetTabBar().Active(), 2);
  // Choosing an item whose window is open already must bring tab 1 to the front, so the count
  // stays at 2 while the active tab changes from 2 to 1.
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("&D 基础数据"), QStringLiteral("单位信息")));
  EXPECT_EQ(GetTabBar().TabCount(), 2);
  EXPECT_EQ(GetTabBar().Active(), 1);
  EXPECT_EQ(GetTabBar().WindowAt(1)->parentWidget(), window->Find<QWidget>(QStringLiteral("高级选择夹导航")));

  // The expected window is announced before the menu item is triggered, because a modal window
  // holds the call until its handler has closed it.
  dialogs.ModalWindow(QStringLiteral("仓库"), [](ui::Window& modal) { modal.Close(); });
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("&D 基础数据"), QStringLiteral("仓库信息")));
  session_->current_staff.SetID(5);
  // This rights text has no item that grants the module, so the next menu choice must end in the
  // refusal message and open no tab.
  session_->current_staff.Set("QX", "#0000=0#");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块，请联系您的系统管理员赋于权限！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("&D 基础数据"), QStringLiteral("门店信息")));
  // Nothing pending means that both the modal window and the refusal really appeared; the
  // unchanged tab count shows that neither was opened as a tab.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(GetTabBar().TabCount(), 2);
}

TEST_F(MainWindowTest, ATopBarTabPopsUpItsMenuBelowIt) {
  MainWindow* window = Open();
  window->OnTopBarTabClicked(8);
  QMenu* menu = window->Menu(QStringLiteral("&D 基础数据"));
  EXPECT_TRUE(menu->isVisible());
  auto* bar = window->Find<QTabBar>(QStringLiteral("高级选择夹导航上"));
  // The menu's position is in screen coordinates, so the lower left corner of tab 8 has to be
  // mapped from the bar before the two can be compared.
  EXPECT_EQ(menu->pos(), bar->mapToGlobal(bar->tabRect(8).bottomLeft()));
  // The first menu must be gone, or it would still be the active popup when tab 0 is checked.
  menu->hide();
  window->OnTopBarTabClicked(0);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the product name opens nothing";
}

TEST_F(MainWindowTest, TheBannerSitsInItsOwnPanelAndOpensTheMessageItsTagNames) {
  MainWindow* window = Open();
  auto* status = window->Find<ui::StatusBar>(QStringLiteral("状态条1"));
  auto* banner = window->Find<QFrame>(QStringLiteral("公告外形框"));
  auto* button = window->Find<QPushButton>(QStringLiteral("超级按钮消息"));
  ASSERT_NE(banner, nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Vidazuro"));
  // Panels 0 and 1 lie to the left, so the sum of their widths is where panel 2 begins.
  EXPECT_EQ(banner->x(), status->PanelWidth(0) + status->PanelWidth(1));
  EXPECT_EQ(banner->width(), status->PanelWidth(2)) << "the banner covers neither the operator nor the link";
  EXPECT_GE(banner->width(), button->fontMetrics().horizontalAdvance(button->text()));
  EXPECT_FALSE(window->Find<QProgressBar>(QStringLiteral("进度条1"))->isVisible());

  // Covers an empty tag, zero, text and a negative number: none of them names a message, so a
  // click must do nothing.
  for (const char* tag : {"", "0", "abc", "-3"}) {
    ui::SetTag(button, QString::fromUtf8(tag));
    button->click();  // nothing opens: a modal window here would be an unexpected box
  }
  // Emptied beforehand, so that the "17" seen inside the message window must have been put there
  // by the click.
  SetWindowParam("g_messageIdParam", "");
  dialogs.ModalWindow(QStringLiteral("消息编辑"), [](ui::Window& message) {
    EXPECT_EQ(ui::Tag(&message), QStringLiteral("查看"));
    EXPECT_EQ(WindowParam("g_messageIdParam"), "17");
    message.Close();
  });
  ui::SetTag(button, QStringLiteral("17"));
  button->click();
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The mode parameter is checked twice: "-1" while the box is open and "0" after it has closed, so
// the opening must not leave its value behind for the next use.
TEST_F(MainWindowTest, TheAboutBoxShowsTheDatabaseVersion) {
  Open();
  dialogs.ModalWindow(QStringLiteral("关于本系统..."), [](ui::Window& about) {
    EXPECT_EQ(WindowParam("g_aboutMode"), "-1");
    EXPECT_EQ(ui::TextOf(&about, QStringLiteral("标签名称")), QStringLiteral("软件名称：Vidazuro-发布版"));
    EXPECT_TRUE(
        ui::TextOf(&about, QStringLiteral("标签数据版本"))->startsWith(QStringLiteral("数据库版本：")));
    EXPECT_TRUE(ui::Click(&about, QStringLiteral("超级按钮关")));
  });
  EXPECT_TRUE(OpenModule("about"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(WindowParam("g_aboutMode"), "0");
}

TEST_F(MainWindowTest, HiddenMenuItemsStayHidden) {
  MainWindow* window = Open();
  const struct {
    const char* menu;
    const char* item;
  } hidden[] = {{"&F 系统管理 ", "注销/登录"}, {"&I 维修安装", "厂家结算"}, {"&D 基础数据", "会计科目"}};
  for (const auto& h : hidden) {
    QMenu* menu = window->Menu(QString::fromUtf8(h.menu));
    ASSERT_NE(menu, nullptr) << h.menu;
    // Without this flag a renamed or removed item would let the test pass, because the visibility
    // check inside the loop would never run.
    bool found = false;
    for (QAction* action : menu->actions())
      if (action->text() == QString::fromUtf8(h.item)) {
        found = true;
        EXPECT_FALSE(action->isVisible()) << h.item;
      }
    EXPECT_TRUE(found) << h.item;
  }
}

TEST_F(MainWindowTest, ExitSystemAsksFirst) {
  // Closing may delete the window, so it is held by a QPointer. After "yes" either a null pointer
  // or a finished window is accepted, and the main window slot must be empty in both cases.
  QPointer<MainWindow> window = Open();
  dialogs.Message(ui::kAnswerNo, QStringLiteral("您确定要退出系统吗？"));
  window->ExitSystem();
  ASSERT_TRUE(window && !window->IsFinished());
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定要退出系统吗？"));
  window->ExitSystem();
  EXPECT_TRUE(!window || window->IsFinished());
  EXPECT_EQ(CurrentMainWindow(), nullptr);
}

// A save of this run is in doubt with its request held for sending again (the host's machine gone): the
// main window's close, 退出系统 and 注销 each ask whether to leave all the same and say when the outcome
// will be shown; "no" keeps the desk and the save still to be sent.
TEST_F(MainWindowTest, LeavingWithASaveInDoubtAsksAndSaysWhenItsOutcomeWillBeShown) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  // The desk's link runs through the proxy, which lets the test cut a reply after the host's port
  // has been reached.
  LogInThrough(proxy.port());
  // An ASSERT that fails inside the helper returns from the helper only, so the test has to stop
  // itself here.
  if (HasFatalFailure()) return;
  QPointer<MainWindow> window = Open();
  {
    // The stopper is limited to this block, so it is gone before the questions about leaving
    // begin. It has to be in place before the save, which runs into the silent link and would
    // otherwise keep waiting.
    testing_support::StopWaitingWhenShown stopper(window->DoubtOverlay(), session_->data_client());
    proxy.CutReplyAndGoSilent("sign=begin");
    EXPECT_EQ(session_->data_client().ExecuteBatch({"insert into khlbsj (MC,BZ) values ('m','leaving')"}),
              "连接中断，保存结果未知");
  }
  // All that follows depends on a held save; without one the windows would ask other questions or
  // none.
  ASSERT_TRUE(session_->data_client().HoldsSavesToSend());
  const QString asked = QStringLiteral("保存结果尚未确认");
  // Each way of leaving gets its own "no" in advance: first ExitSystem, then LogOut, then Close.
  dialogs.Message(ui::kAnswerNo, asked);
  window->ExitSystem();
  dialogs.Message(ui::kAnswerNo, asked);
  window->LogOut();
  dialogs.Message(ui::kAnswerNo, asked);
  EXPECT_FALSE(window->Close());
  ASSERT_TRUE(window && !window->IsFinished());
  EXPECT_EQ(dialogs.Pending(), 0);
  const auto& boxes = dialogs.ShownBoxes();
  // The boxes are counted from the end, because others may have been shown earlier. Third from
  // last belongs to ExitSystem, second from last to LogOut and the last to Close; LogOut's text
  // speaks of the same user's next login instead of the next start.
  ASSERT_GE(boxes.size(), 3u);
  EXPECT_TRUE(boxes[boxes.size() - 3].text.contains(QStringLiteral("下次启动登录后显示")))
      << boxes[boxes.size() - 3].text.toStdString();
  EXPECT_TRUE(boxes[boxes.size() - 2].text.contains(QStringLiteral("同一用户下次登录后显示")));
  EXPECT_TRUE(boxes[boxes.size() - 1].text.contains(QStringLiteral("下次启动登录后显示")));
  EXPECT_TRUE(session_->data_client().HoldsSavesToSend()) << "the save was dropped";
  dialogs.Message(ui::kAnswerYes, asked);
  window->ExitSystem();
  EXPECT_TRUE(!window || window->IsFinished());
  proxy.ComeBack();
}

// Sends real notices through the host and follows the pictures on the two order tabs. The WeChat
// tab also keeps the order's ID as its tab data, which the click passes on to the order window.
TEST_F(MainWindowTest, PushedNoticesMarkTheOrderTabs) {
  MainWindow* window = Open();
  EXPECT_EQ(window->TabPicture(kStoreDispatchTab), kNormalTabPicture);
  EXPECT_EQ(window->TabPicture(kWeChatOrdersTab), kNormalTabPicture);
  // The sender has a link and login of its own, so the notices reach the desk from outside like
  // those of another workstation.
  DataClient sender_link(folder_.File("sys_gsgl.ini"), host_->port());
  ASSERT_TRUE(sender_link.Connect(""));
  DataService sender(sender_link);
  ASSERT_NE(sender.LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host_->database())
                .GetID(),
            0);
  auto push = [&](const std::string& content) {
    // The notice is addressed to the staff ID of the desk's own session; with another ID this
    // window would not be the receiver.
    sender.CallService("tuisong", "dep=" + session_->staff_id + "&type=pc&content=" + content);
    ASSERT_EQ(sender.GetLastError(), "");
  };
  auto arrives = [](const std::function<bool()>& done) {
    // Events must be processed while waiting, as the window handles a notice in this same thread;
    // a plain sleep would never see the picture change.
    return testing_support::WaitFor(done, std::chrono::seconds(20),
                                    [] { QCoreApplication::processEvents(); });
  };
  auto* bar = window->Find<QTabBar>(QStringLiteral("高级选择夹导航上"));

  push(R"({"KID":"派单","ID":"3","NR":"门店派单"})");
  EXPECT_TRUE(arrives([&] { return window->TabPicture(kStoreDispatchTab) == kMarkedTabPicture; }));
  push(R"({"KID":"微信报单","ID":"57","NR":"王先生 空调不制冷"})");
  EXPECT_TRUE(arrives([&] { return window->TabPicture(kWeChatOrdersTab) == kMarkedTabPicture; }));
  EXPECT_EQ(bar->tabData(kWeChatOrdersTab).toInt(), 57);
  dialogs.ModalWindow(QStringLiteral("微信接单"), [](ui::Window& orders) {
    EXPECT_EQ(WindowParam("g_wechatOrderParam"), "57");
    orders.Close();
  });
  window->OnTopBarTabClicked(kWeChatOrdersTab);
  EXPECT_EQ(dialogs.Pending(), 0);

  // The text "noweixin" takes the mark away instead of setting it: the picture returns to normal
  // and the stored ID becomes 0, although the notice carries ID 58.
  push(R"({"KID":"微信报单","ID":"58","NR":"noweixin"})");
  EXPECT_TRUE(arrives([&] { return window->TabPicture(kWeChatOrdersTab) == kNormalTabPicture; }));
  EXPECT_EQ(bar->tabData(kWeChatOrdersTab).toInt(), 0);
  EXPECT_EQ(window->TabPicture(kStoreDispatchTab), kMarkedTabPicture) << "the order windows clear tab 13";
}

TEST_F(MainWindowTest, TheUpgradeTabAsksOnlyTheHostOfTheSettings) {
  testing_support::SmsServiceStandIn site;
  const std::string file = "/download/Update/VeRovaviRev.txt";
  // The two bodies are answered in turn, so the first request sees build 20.0506 and the second
  // 20.0505.
  site.Answer(file, {R"({"zido_ve_dovaz":{"Build":20.0506}})", R"({"zido_ve_dovaz":{"Build":20.0505}})"});
  auto upgrade_tab_shown = [this] {
    auto* window = Open();
    const bool shown = window->Find<QTabBar>(QStringLiteral("高级选择夹导航上"))->isTabVisible(12);
    EXPECT_EQ(window->Find<QTabBar>(QStringLiteral("高级选择夹导航上"))->tabText(12),
              shown ? QStringLiteral("系统有新版本") : QStringLiteral("短信"));
    // The window is destroyed each time, so that the next call creates a new one and the settings
    // and the host are asked again.
    window->Destroy();
    return shown;
  };
  EXPECT_FALSE(upgrade_tab_shown());
  EXPECT_TRUE(site.Seen().empty()) << "no host in the settings: nothing is asked";
  ASSERT_TRUE(IniFile(folder_.File("sys_gsgl.ini").string()).Write("update", "host", site.BaseUrl()));
  EXPECT_TRUE(upgrade_tab_shown()) << "20.0506 is newer";
  EXPECT_FALSE(upgrade_tab_shown()) << "20.0505 is this build";
  // The window was opened three times, but only the two openings with a host set may have asked
  // for the file.
  EXPECT_EQ(site.SeenOn(file).size(), 2u);
}

TEST_F(MainWindowTest, TheOperationLogIsTrimmedOnceAWeekOrMoreHasPassed) {
  // Gives the count as text, so that a failed connection or query shows up in the comparison as
  // words and is not mistaken for zero rows.
  auto count = [](const char* date) -> std::string {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection";
    const auto result = db.Query(std::string("select count(*) as n from czjl where RQ='") + date + "'");
    return result ? result->Get(0, "n").value_or("NULL") : "failed";
  };
  {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(
        db.Execute("insert into czjl (BH, MC, RQ) values ('t', 'old', '2026-01-01'), ('t', 'new', "
                   "'2026-05-01')"));
  }
  MainWindowController controller(*session_);
  const DateTime today{2026, 8, 31};
  EXPECT_FALSE(controller.CleanUpOperationLog(today)) << "without a recorded date only today is recorded";
  EXPECT_EQ(folder_.Read("sys.ini", "日志", "日志清理日期"), "2026-08-31");
  // From the 25th to the 31st is six days, one short of the limit.
  SysIni("日志", "日志清理日期", "2026-08-25");
  EXPECT_FALSE(controller.CleanUpOperationLog(today)) << "six days are not enough";
  // 61 days have passed, so the trim runs. Six months before 2026-08-31 comes to 2026-02-28, which
  // puts the January row before the cut-off and the May row after it.
  SysIni("日志", "日志清理日期", "2026-07-01");
  EXPECT_TRUE(controller.CleanUpOperationLog(today)) << "more than seven days still trims";
  EXPECT_EQ(folder_.Read("sys.ini", "日志", "日志清理日期"), "2026-08-31");
  EXPECT_EQ(count("2026-01-01"), "0") << "six months are kept by default";
  EXPECT_EQ(count("2026-05-01"), "1");

  // A date that cannot be recorded is said, not dropped.
  std::string not_saved;
  // Today was recorded by the trim above, so no days have passed; nothing is written and the
  // message stays empty.
  EXPECT_FALSE(controller.CleanUpOperationLog(today, &not_saved));
  EXPECT_EQ(not_saved, "");
  std::filesystem::remove(folder_.File("sys.ini"));
  // A folder under the file's name makes both reading and writing fail. No recorded date is found,
  // so the call goes straight to recording today, and that is the write that must be reported.
  ASSERT_TRUE(std::filesystem::create_directory(folder_.File("sys.ini")));
  controller.CleanUpOperationLog(today, &not_saved);
  EXPECT_EQ(not_saved, "设置文件无法写入，设置没有保存：" + folder_.File("sys.ini").string());
}

}  // namespace
}  // namespace vz
