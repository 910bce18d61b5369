// A desk killed two seconds after the operator's 保存 on a purchase, its request held on the way: the
// desk (this test program run again in a process of its own, on an X server of its own) fills the
// purchase and clicks 保存 with the mouse; it is killed while the relay holds the request. The desk of
// the same folder started next logs in from its login window with the mouse; the request then reaches
// the host, and the new desk's notice names the number the purchase was stored under. The purchase is
// stored once and the stock put up once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "apps/desk/desk_windows.h"
#include "apps/journeys/journey_display.h"
#include "client/data/data_client.h"
#include "client/forms/field_panel.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "client/shell/login_window.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "client/stock/goods_document_window.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using testing_support::XDisplay;

constexpr const char* kFolderVariable = "VZ_KILLED_DESK_FOLDER";

class KilledDeskJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7801, 'K78', 'Killed store', '0', '0', '假')",
         "insert into khsj (ID, BH, MC, LBBM, CJBZ, KFBZ, XS) values (7802, 'S78', 'Killed supplier', "
         "'1', '真', '假', '假')",
         "insert into ygsj (ID, BH, MC, XS, YWY) values (7803, '783', 'Killed clerk', '假', '真')",
         "insert into pjsj (ID, BH, MC, JHJ) values (7804, 'KD-1', 'Killed part', 3)"});
  }

  static double Stock() {
    return LeadingNumber(Stored("select ifnull(sum(Qty), 0) from pjkc where KFID = 7801 and PJID = 7804"));
  }
};

TEST_F(KilledDeskJourney, ADeskKilledTwoSecondsAfterSaveLeavesTheNextDeskOfTheFolderToTellTheStoredNumber) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  std::atomic<bool> held = false;
  std::atomic<bool> let_go = false;
  proxy.ActOn("sign=begin", [&] {
    held = true;
    while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  struct LetGo {
    std::atomic<bool>& flag;
    ~LetGo() { flag = true; }
  } let_go_at_end{let_go};
  folder_.NameHost(proxy.port());
  const std::string purchases = "select count(*) from wxsj where KID = '2' and DWID = '7802'";
  const double stock_before = Stock();

  const pid_t desk = ::fork();
  if (desk == 0) {
    ::setenv(kFolderVariable, folder_.path().c_str(), 1);
    ::setenv("VZ_KILLED_DESK_PORT", std::to_string(proxy.port()).c_str(), 1);
    ::setenv("VZ_KILLED_DESK_DATABASE", host_->database().c_str(), 1);
    ::execl("/proc/self/exe", "killed-desk", "--gtest_filter=KilledPurchaseDeskProcess.*",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(desk, 0);
  const bool reached = XDisplay::WaitUntil([&] { return held.load(); }, 90);
  if (reached) std::this_thread::sleep_for(std::chrono::seconds(2));
  ::kill(desk, SIGKILL);
  ::waitpid(desk, nullptr, 0);
  ASSERT_TRUE(reached) << "the killed desk's save never went out";
  EXPECT_EQ(Stored(purchases), "0");
  const std::string doubts = folder_.Text("savedoubt.txt");
  ASSERT_NE(doubts.find("\tsending"), std::string::npos) << "no doubt left by the killed desk: " << doubts;

  // The next run of the desk on the same folder, with the password remembered.
  Main().Destroy();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetSession(nullptr);
  session_ = testing_support::MakeSession(folder_, *host_, &ended_);
  SetSession(session_.get());
  IniFile sys_ini(folder_.File("sys.ini").string());
  ASSERT_TRUE(sys_ini.Write("login", "deptstaffBH", "000"));
  ASSERT_TRUE(sys_ini.Write("login", "deptstaffpass", "946"));
  DeskDialogHost desk_dialogs;
  QString notice;
  bool answered = false;
  dialogs.ModalWindow(QStringLiteral("信息"), [&](ui::Window& box) {
    Present(box);
    notice = box.Find<QWidget>(QStringLiteral("编辑框1"))->property("plainText").toString();
    const QPointer<ui::Window> guarded(&box);
    Display().Click(box.Find<QPushButton>(QStringLiteral("按钮1")));
    answered = XDisplay::WaitUntil([&] { return !guarded || guarded->IsFinished(); }, 10);
  });
  QPointer<LoginWindow> login = new LoginWindow(*session_);
  login->Show();
  Present(*login);
  auto* log_in = login->Find<QPushButton>(QStringLiteral("超级按钮登录"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return login && login->LoginPanel().GetFieldData(2) == "946" && log_in->isEnabled();
  })) << "the login window never connected";
  Display().Click(log_in);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return CurrentMainWindow() != nullptr; }, 30)) << "no main window";
  EXPECT_EQ(Stored(purchases), "0");
  // The held request reaches the host only now.
  let_go = true;
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }, 90)) << "no notice";
  EXPECT_TRUE(answered) << "the notice took no click";
  ASSERT_EQ(Stored(purchases), "1") << "the purchase was not stored once";
  const std::string number = Stored("select BH from wxsj where KID = '2' and DWID = '7802'");
  ASSERT_FALSE(number.empty());
  EXPECT_TRUE(notice.contains(QStringLiteral("在连接中断时的保存已完成"))) << notice.toStdString();
  EXPECT_TRUE(notice.contains(QString::fromStdString("单号 " + number))) << notice.toStdString();
  EXPECT_EQ(Stock(), stock_before + 7) << "the stock was not put up once";
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
  EXPECT_EQ(folder_.Text("savedoubt.txt").find("sending"), std::string::npos);
}

// The desk that is killed as it saves: run only by the test above, which names the folder, the relay's
// port and the database. Its own X server; the main window of the administrator logged in through the
// relay, the purchase opened from its menu and 保存 clicked. After the journey in this file, so that a run
// of both sets the X server up before the application.
class KilledPurchaseDeskProcess : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv(kFolderVariable) == nullptr) return;
    display_ = new XDisplay();
    RegisterDeskWindows();
    InstallDropDownPopup();
  }
  void SetUp() override {
    if (std::getenv(kFolderVariable) == nullptr) GTEST_SKIP() << "run only by the test that kills it";
    ASSERT_EQ(display_->problem(), "");
    session_ = std::make_unique<DeskSession>(
        std::getenv(kFolderVariable),
        static_cast<std::uint16_t>(std::atoi(std::getenv("VZ_KILLED_DESK_PORT"))));
    session_->login_database = std::getenv("VZ_KILLED_DESK_DATABASE");
    session_->end_program = [](int) {};
    SetSession(session_.get());
    LoginController login(*session_);
    ASSERT_TRUE(login.Connect());
    ASSERT_TRUE(login.LogIn("000", "946").logged_in) << session_->data_client().GetLastError();
    login.LoadCompanySettings();
    InstallDropDownPopup();
    auto* main = new MainWindow(*session_);
    main->Show();
    Present(*main);
  }
  void TearDown() override {
    if (std::getenv(kFolderVariable) != nullptr) JourneyTest::TearDown();
  }
};

TEST_F(KilledPurchaseDeskProcess, SavesAPurchaseUntilKilled) {
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    window.hide();
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QApplication::setActiveWindow(&window);
    Present(purchase);
    FieldPanel& head = purchase.HeadPanel();
    head.SetFieldRecord(head.FindField("KFID"), "Killed store", "7801");
    head.SetFieldRecord(head.FindField("DWID"), "Killed supplier", "7802");
    head.SetFieldRecord(head.FindField("YGID"), "Killed clerk", "7803");
    auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("编号")), "KD-1");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "7");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("单价")), "3");
    ui::Button* save = nullptr;
    for (ui::Button* button : purchase.findChildren<ui::Button*>())
      if (ui::Tag(button) == QStringLiteral("save") && button->isVisible()) save = button;
    ASSERT_NE(save, nullptr);
    Display().Click(save);
    ADD_FAILURE() << "the save was answered while its request was held";
  });
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
}

}  // namespace
}  // namespace vz
