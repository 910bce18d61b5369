// The connection watch in the main window on the offscreen platform, against the built host and a
// fresh company database: the idle lock after the idle minutes (idle time injected) with its lock
// window, and a lost link counted down, reconnected and logged in again, with the host stopped and
// started again for real.
#include "client/shell/connection_watch.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "client/shell/busy_indicator.h"
#include "client/shell/login_controller.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/stop_waiting.h"
#include "common/ini_file.h"
#include "common/login_refusals.h"
#include "common/testing/wait_for.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "server/provisioning/company_migrations.h"

namespace vz {
namespace {

constexpr std::int64_t kMinute = 60000;

TEST(LockPasswordTest, OnlyTheOperatorsOwnPasswordLetterForLetterUnlocks) {
  Row staff;
  staff.SetID(7);
  staff.Set("MM", "Key7");
  Row without_password;
  without_password.SetID(8);
  Row nobody;
  nobody.Set("MM", "Key7");
  const struct {
    const char* typed;
    const Row& staff;
    bool accepted;
  } cases[] = {
      {"Key7", staff, true}, {"key7", staff, false},        {"Key7 ", staff, false},
      {"", staff, false},    {"", without_password, false}, {"Key7", nobody, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LockPasswordAccepted(c.typed, c.staff), c.accepted) << "'" << c.typed << "'";
}

class ConnectionWatchTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    ASSERT_TRUE(LoginController(*session_).RecordLogin("000", false, false));
    LoginController(*session_).LoadCompanySettings();
  }
  void TearDown() override {
    if (ui::Window* main = CurrentMainWindow()) main->Destroy();
    DeskHostTest::TearDown();
    // A test that stopped the host leaves it serving again for the next one.
    (void)host_->StartAgain();
  }
  // The main window with its clock driven by the test alone and the idle time taken from idle_ms_.
  MainWindow* Open(const char* idle_minutes = "0") {
    EXPECT_TRUE(IniFile(folder_.File("sys.ini").string()).Write("其它", "键鼠无动作", idle_minutes));
    auto* window = new MainWindow(*session_);
    window->Show();
    window->Find<ui::Timer>(QStringLiteral("消息提示时钟"))->SetPeriod(0);
    window->Watch().SetIdleClock([this] { return idle_ms_; });
    return window;
  }
  // Ticks of the status clock; the watch checks on every 11th.
  void Ticks(QObject* window, int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(ui::FireTimer(window, QStringLiteral("消息提示时钟")));
  }
  void Checks(QObject* window, int count) { Ticks(window, count * kTicksPerCheck); }
  QString Panel3(MainWindow* window) {
    return window->Find<ui::StatusBar>(QStringLiteral("状态条1"))->PanelText(3);
  }
  // Types the password into the lock window and confirms it with Enter.
  static void Unlock(ui::Window& lock, const QString& password) {
    ASSERT_TRUE(ui::Type(&lock, QStringLiteral("编辑框密码"), password));
    ui::PressKey(lock.Find<QLineEdit>(QStringLiteral("编辑框密码")), Qt::Key_Return, QStringLiteral("\r"));
  }

  std::int64_t idle_ms_ = 0;
};

TEST_F(ConnectionWatchTest, TheIdleMinutesComeFromTheSettingsAndNoneOrBelowOneNeverLock) {
  const struct {
    const char* text;
    int minutes;
  } cases[] = {{"0", 0}, {"", 0}, {"-3", 0}, {"abc", 0}, {"5", 5}};
  for (const auto& c : cases) {
    ASSERT_TRUE(IniFile(folder_.File("sys.ini").string()).Write("其它", "键鼠无动作", c.text));
    EXPECT_EQ(MainWindowController(*session_).LoadValues().idle_lock_minutes, c.minutes) << c.text;
  }
  MainWindow* window = Open("0");
  idle_ms_ = 600 * kMinute;
  Checks(window, 3);  // a lock window here would be an unanswered modal window
  EXPECT_FALSE(window->IsFinished());
}

TEST_F(ConnectionWatchTest, TheDeskLocksAfterTheIdleMinutesAndOnlyTheOperatorsPasswordUnlocksIt) {
  QPointer<MainWindow> window = Open("5");
  idle_ms_ = 5 * kMinute - 1;
  Checks(window, 2);
  idle_ms_ = 5 * kMinute;
  int lock_windows = 0;
  dialogs.ModalWindow(QStringLiteral("登录"), [&](ui::Window& lock) {
    ++lock_windows;
    EXPECT_EQ(ui::TextOf(&lock, QStringLiteral("编辑框工号")), QStringLiteral("000"));
    EXPECT_EQ(lock.Find<QLineEdit>(QStringLiteral("编辑框密码"))->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(ui::Click(&lock, QStringLiteral("超级按钮1查看")));
    EXPECT_EQ(lock.Find<QLineEdit>(QStringLiteral("编辑框密码"))->echoMode(), QLineEdit::Normal);
    // The clock goes on behind the lock window without opening a second one.
    Checks(window, 3);
    for (const char* wrong : {"", "94", "9460"}) {
      dialogs.Message(ui::kAnswerOk, QStringLiteral("您输入的密码有误，请修改！"));
      Unlock(lock, QString::fromUtf8(wrong));
      ASSERT_FALSE(lock.IsFinished()) << wrong;
    }
    Unlock(lock, QStringLiteral("946"));
    EXPECT_TRUE(lock.IsFinished());
  });
  Ticks(window, kTicksPerCheck);
  EXPECT_EQ(lock_windows, 1);
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_TRUE(window && !window->IsFinished()) << "the right password takes the desk back";

  // Still idle: the next check locks again; cancelling it ends the main window, without the exit window.
  dialogs.ModalWindow(QStringLiteral("登录"),
                      [](ui::Window& lock) { ASSERT_TRUE(ui::Click(&lock, QStringLiteral("按钮2取消"))); });
  Checks(window, 1);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(!window || window->IsFinished());
  EXPECT_EQ(CurrentMainWindow(), nullptr);
}

TEST_F(ConnectionWatchTest, AnOperatorWithoutAPasswordCannotUnlockAndClosingTheLockEndsTheWindow) {
  QPointer<MainWindow> window = Open("1");
  session_->current_staff.Set("MM", "");
  idle_ms_ = kMinute;
  dialogs.ModalWindow(QStringLiteral("登录"), [this](ui::Window& lock) {
    dialogs.Message(ui::kAnswerOk, QStringLiteral("您输入的密码有误，请修改！"));
    ASSERT_TRUE(ui::Click(&lock, QStringLiteral("按钮1登录")));
    ASSERT_FALSE(lock.IsFinished());
    lock.Close();  // by its frame
  });
  Checks(window, 1);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(!window || window->IsFinished());
}

TEST_F(ConnectionWatchTest, WhileTheBusyWindowIsOpenNoTickIsCounted) {
  MainWindow* window = Open("1");
  idle_ms_ = 10 * kMinute;
  ShowBusyIndicator();
  Checks(window, 5);
  HideBusyIndicator();
  // Creation counted one tick, so the tenth tick after the busy time checks nothing yet.
  Ticks(window, kTicksPerCheck - 2);
  EXPECT_EQ(dialogs.Pending(), 0);
  dialogs.ModalWindow(QStringLiteral("登录"), [](ui::Window& lock) { Unlock(lock, QStringLiteral("946")); });
  Ticks(window, 2);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ConnectionWatchTest, NoLockOpensWhileARequestWaitsForItsReply) {
  MainWindow* window = Open("1");
  idle_ms_ = 10 * kMinute;
  ASSERT_TRUE(host_->Pause());
  bool ticked_during_wait = false;
  QTimer::singleShot(20, window, [&] {
    EXPECT_TRUE(session_->data_client().WaitingForReply());
    Checks(window, 3);  // a lock window here would be an unanswered modal window
    ticked_during_wait = true;
    host_->Stop();  // ends the wait
  });
  (void)session_->data_client().Select("select count(*) as n from ygsj");
  EXPECT_TRUE(ticked_during_wait);
  EXPECT_FALSE(window->IsFinished());
  dialogs.ModalWindow(QStringLiteral("登录"), [](ui::Window& lock) { Unlock(lock, QStringLiteral("946")); });
  Checks(window, 1);
  EXPECT_EQ(dialogs.Pending(), 0) << "the checks go on after the wait";
}

TEST_F(ConnectionWatchTest, ALostLinkCountsDownReconnectsAndLogsTheOperatorInAgain) {
  MainWindow* window = Open();
  auto* balloon = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  Checks(window, 1);
  EXPECT_TRUE(window->LinkPictureUp());

  host_->Stop();
  ASSERT_TRUE(testing_support::WaitFor([this] { return !session_->server_connected(); },
                                       std::chrono::seconds(20), [] { QCoreApplication::processEvents(); }));
  Checks(window, 1);
  EXPECT_FALSE(window->LinkPictureUp());
  EXPECT_EQ(Panel3(window), QStringLiteral("30秒后自动重新登录..."));
  EXPECT_TRUE(balloon->isVisible());
  EXPECT_EQ(balloon->Box()->Hypertext(), QStringLiteral("服务器已断开连接，正在重新连接..."));
  balloon->Hide();
  Checks(window, 28);
  EXPECT_EQ(Panel3(window), QStringLiteral("2秒后自动重新登录..."));
  EXPECT_FALSE(balloon->isVisible()) << "the notice shows once per countdown";

  // The reconnect at 1 finds the host still down: the count starts again at 30 with the notice.
  Checks(window, 1);
  EXPECT_EQ(Panel3(window), QStringLiteral("1秒后自动重新登录..."));
  EXPECT_FALSE(session_->server_connected());
  Checks(window, 1);
  EXPECT_EQ(Panel3(window), QStringLiteral("30秒后自动重新登录..."));
  EXPECT_TRUE(balloon->isVisible());

  ASSERT_TRUE(host_->StartAgain());
  Checks(window, 29);
  EXPECT_TRUE(session_->server_connected());
  EXPECT_EQ(Panel3(window), QStringLiteral("登录成功！"));
  EXPECT_EQ(session_->current_staff.Get("ID"), session_->staff_id);
  EXPECT_EQ(window->Watch().Countdown(), 0);
  Checks(window, 1);
  EXPECT_TRUE(window->LinkPictureUp());
  EXPECT_EQ(Panel3(window), QStringLiteral("登录成功！"));
  std::string query = "select count(*) as n from ygsj";
  EXPECT_NE(session_->data_service().SelectRow(query, 0).Get("n"), "") << "the new link is logged in";
  EXPECT_EQ(dialogs.Pending(), 0);
}

// While the host brings the company database up to date (here another host holds the database's
// migration lock), the silent login is refused with the message that asks to wait: the desk shows it
// where the link's state is, opens no box, keeps the operator, and logs him in once the upgrade is done.
TEST_F(ConnectionWatchTest, WhileTheDatabaseIsUpgradedTheSilentLoginWaitsWithoutABoxThenLogsIn) {
  MainWindow* window = Open();
  host_->Stop();
  ASSERT_TRUE(testing_support::WaitFor([this] { return !session_->server_connected(); },
                                       std::chrono::seconds(20), [] { QCoreApplication::processEvents(); }));
  MysqlConnection other_host;
  ASSERT_TRUE(host_->Connect(other_host));
  auto held = std::make_unique<MigrationLockHold>(other_host, host_->database(), 0, "升级");
  ASSERT_TRUE(held->taken()) << held->error();
  ASSERT_TRUE(host_->StartAgain());
  Checks(window, 30);
  EXPECT_EQ(Panel3(window), QString::fromUtf8(kDatabaseUpgradingText.data(), kDatabaseUpgradingText.size()));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_FALSE(session_->data_client().LoggedIn());
  EXPECT_EQ(session_->current_staff.Get("ID"), session_->staff_id);

  held.reset();
  Checks(window, 30);
  EXPECT_EQ(Panel3(window), QStringLiteral("登录成功！"));
  EXPECT_TRUE(session_->data_client().LoggedIn());
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The host freezes just after a save's reply, without closing the link (its process stopped): the
// next request, a read, ends once the pings go unanswered, as "not connected" (a read stores nothing, so
// nothing is in doubt, and the save just shown stays as stored), the countdown runs, and when the host
// runs again the desk links and logs the operator in again by itself.
TEST_F(ConnectionWatchTest, AFrozenHostEndsTheRequestAndTheDeskReconnectsWhenItRunsAgain) {
  session_->data_client().SetDeadLinkTimeout(std::chrono::seconds(3));
  LogInAsAdministrator();  // a link with the short time
  MainWindow* window = Open();
  Checks(window, 1);
  ASSERT_TRUE(window->LinkPictureUp());

  session_->data_client().ExecuteBatch({"insert into khlbsj (MC,BZ) values ('f','frozen after')"});
  ASSERT_EQ(session_->data_client().GetLastError(), "") << "the save before the freeze";
  ASSERT_TRUE(host_->Pause());
  const RowSet rows = session_->data_client().Select("select count(*) as n from ygsj");
  EXPECT_EQ(rows.GetCount(), 0);
  EXPECT_EQ(session_->data_client().GetLastError(), "服务器未连接！");
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
  EXPECT_FALSE(session_->server_connected());
  Checks(window, 1);
  EXPECT_FALSE(window->LinkPictureUp());
  EXPECT_EQ(Panel3(window), QStringLiteral("30秒后自动重新登录..."));

  ASSERT_TRUE(host_->Resume());
  Checks(window, 29);
  EXPECT_TRUE(session_->server_connected());
  EXPECT_EQ(Panel3(window), QStringLiteral("登录成功！"));
  EXPECT_EQ(session_->current_staff.Get("ID"), session_->staff_id);
  std::string query = "select count(*) as n from ygsj";
  EXPECT_NE(session_->data_service().SelectRow(query, 0).Get("n"), "") << "the new link is logged in";
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The silent login is the sender's own last login: another operator and another database named in the
// settings file meanwhile (another desk of this folder logged in) change nothing.
TEST_F(ConnectionWatchTest, TheSilentLoginLogsTheSameOperatorInWhateverTheSettingsFileNamesNow) {
  MainWindow* window = Open();
  Checks(window, 1);
  ASSERT_TRUE(window->LinkPictureUp());
  const std::string operator_id = session_->staff_id;

  host_->Stop();
  ASSERT_TRUE(testing_support::WaitFor([this] { return !session_->server_connected(); },
                                       std::chrono::seconds(20), [] { QCoreApplication::processEvents(); }));
  IniFile sys_ini(folder_.File("sys.ini").string());
  ASSERT_TRUE(sys_ini.Write("login", "deptstaffBH", "S99"));
  ASSERT_TRUE(sys_ini.Write("login", "dbname", "wx_elsewhere"));
  Checks(window, 1);
  ASSERT_TRUE(host_->StartAgain());
  Checks(window, 29);
  EXPECT_TRUE(session_->server_connected());
  EXPECT_EQ(Panel3(window), QStringLiteral("登录成功！"));
  EXPECT_EQ(session_->current_staff.Get("ID"), operator_id);
  std::string query = "select count(*) as n from ygsj";
  EXPECT_NE(session_->data_service().SelectRow(query, 0).Get("n"), "") << "the new link is logged in";
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The host freezes as a save reaches it; the sender links again to finish it, and the operator presses
// 不再等待 while its login waits for the frozen host's answer. The link it had made is not left standing
// unlogged: once the host runs again the watch links, logs the operator in, the save settles, and its
// notice is shown.
TEST_F(ConnectionWatchTest, StoppingTheWaitWhileTheSenderLinksAgainLeavesTheWatchToLogIn) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  MainWindow* window = Open();
  Checks(window, 1);
  ASSERT_TRUE(window->LinkPictureUp());
  DataClient& client = session_->data_client();
  struct Woken {
    ~Woken() { (void)host_->Resume(); }
  } woken;
  proxy.ActOn("sign=begin", [] { (void)host_->Pause(); });
  {
    testing_support::StopWaitingWhenShown stop(window->DoubtOverlay(), client);
    EXPECT_EQ(client.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('w','watch logs in')"}),
              "连接中断，保存结果未知");
  }
  ASSERT_TRUE(host_->Resume());
  ASSERT_EQ(client.SavesInDoubt().size(), 1u);
  // Whatever the frozen link's upgrade does once the host runs again, it is no link of the operator's.
  QElapsedTimer settling;
  settling.start();
  while (settling.elapsed() < 500) QCoreApplication::processEvents();
  EXPECT_FALSE(client.LoggedIn());

  dialogs.Message(ui::kAnswerOk, QStringLiteral("在连接中断时的保存已完成"));
  for (int check = 0; check < 32 && !client.LoggedIn(); ++check) Checks(window, 1);
  EXPECT_TRUE(client.LoggedIn()) << "the watch never logged the operator in again";
  EXPECT_EQ(Panel3(window), QStringLiteral("登录成功！"));
  ASSERT_TRUE(testing_support::WaitFor([this] { return dialogs.Pending() == 0; }, std::chrono::seconds(10),
                                       [] { QCoreApplication::processEvents(); }))
      << "no notice of the settled save";
  EXPECT_TRUE(client.SavesInDoubt().empty());
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  EXPECT_EQ(testing_support::Value(db, "select count(*) from khlbsj where BZ = 'watch logs in'"), "1");
}

// The watch links again and lets the new link settle; meanwhile a login is made on that link (the sender
// linking again to finish a save). The host takes one login per link and refuses a second by echoing
// it, password and all: the watch's own login goes on a link of its own, takes the desk back, and no
// box shows what it sent.
TEST_F(ConnectionWatchTest, TheWatchsLoginAfterAnotherLoginOnItsLinkTakesALinkOfItsOwnAndShowsNoPassword) {
  MainWindow* window = Open();
  Checks(window, 1);
  ASSERT_TRUE(window->LinkPictureUp());
  DataClient& client = session_->data_client();

  host_->Stop();
  ASSERT_TRUE(testing_support::WaitFor([this] { return !session_->server_connected(); },
                                       std::chrono::seconds(20), [] { QCoreApplication::processEvents(); }));
  Checks(window, 1);
  ASSERT_TRUE(host_->StartAgain());
  Checks(window, 28);
  ASSERT_EQ(Panel3(window), QStringLiteral("2秒后自动重新登录..."));
  bool logged_in_meanwhile = false;
  QTimer::singleShot(100, window, [&] {
    ASSERT_TRUE(client.IsConnected()) << "the watch's new link";
    ASSERT_FALSE(client.LoggedIn());
    (void)client.LogInAgain();
    logged_in_meanwhile = client.LoggedIn();
  });
  Checks(window, 1);
  ASSERT_TRUE(logged_in_meanwhile) << "no login came while the watch's link settled";
  EXPECT_TRUE(client.LoggedIn());
  EXPECT_EQ(Panel3(window), QStringLiteral("登录成功！"));
  EXPECT_EQ(session_->current_staff.Get("ID"), session_->staff_id);
  for (const auto& shown : dialogs.ShownBoxes())
    EXPECT_FALSE(shown.text.contains(QStringLiteral("946"))) << shown.text.toStdString();
  EXPECT_TRUE(dialogs.ShownBoxes().empty()) << dialogs.ShownBoxes().front().text.toStdString();
  std::string query = "select count(*) as n from ygsj";
  EXPECT_NE(session_->data_service().SelectRow(query, 0).Get("n"), "") << "the watch's link is logged in";
}

TEST_F(ConnectionWatchTest, ARefusedSilentLoginKeepsTheOperatorSaysSoOnceAndIsTriedAgain) {
  const struct {
    const char* what;
    const char* code;
    const char* password;
    // Done while the host is down: the statement, and the staff number sys.ini then names.
    const char* meanwhile;
    const char* sys_ini_code;
    const char* message;
    // What takes him back ({id}: his staff row's ID).
    const char* undo;
  } cases[] = {
      {"the password changed", "066", "Night6", "update ygsj set MM = 'Day6' where BH = '066'", "066",
       "您输入的工号或密码错误！", "update ygsj set MM = 'Night6' where BH = '066' and ID = {id}"},
      {"the operator's code now logs in another staff row", "068", "Eve8",
       "update ygsj set ID = 9068 where BH = '068'", "068", "您输入的操作员号或密码错误！",
       "update ygsj set ID = {id} where BH = '068'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      MysqlConnection db;
      ASSERT_TRUE(host_->Connect(db));
      ASSERT_TRUE(db.Execute(std::string("insert into ygsj (BH, MC, MM, CZY, XS, QX) values ('") + c.code +
                             "', '夜班', '" + c.password + "', '真', '假', '#0000=0#')"));
    }
    // A link of its own for this operator: the host takes one login per link.
    LoginController login(*session_);
    ASSERT_TRUE(login.Connect());
    const LoginController::Outcome outcome = login.LogIn(c.code, c.password);
    ASSERT_TRUE(outcome.logged_in) << outcome.message;
    ASSERT_TRUE(login.RecordLogin(c.code, false, false));
    const std::string operator_id = session_->current_staff.Get("ID");
    QPointer<MainWindow> window = Open();

    host_->Stop();
    ASSERT_TRUE(testing_support::WaitFor([this] { return !session_->server_connected(); },
                                         std::chrono::seconds(20),
                                         [] { QCoreApplication::processEvents(); }));
    {
      MysqlConnection db;
      ASSERT_TRUE(host_->Connect(db));
      ASSERT_TRUE(db.Execute(c.meanwhile));
    }
    ASSERT_TRUE(IniFile(folder_.File("sys.ini").string()).Write("login", "deptstaffBH", c.sys_ini_code));
    ASSERT_TRUE(host_->StartAgain());
    Checks(window, 29);
    // A refusal of the host is shown as it comes.
    dialogs.Message(ui::kAnswerOk, QString::fromUtf8(c.message));
    Checks(window, 1);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_NE(Panel3(window), QStringLiteral("登录成功！"));
    EXPECT_EQ(session_->current_staff.Get("ID"), operator_id) << "the operator's row stays";
    EXPECT_EQ(session_->current_staff.Get("MC"), "夜班");
    // A link the operator is not logged in on is closed: the watch counts down and tries again; the
    // same refusal is not said again.
    EXPECT_FALSE(session_->data_client().IsConnected());
    Checks(window, 30);
    EXPECT_FALSE(window->LinkPictureUp());
    EXPECT_FALSE(session_->data_client().LoggedIn());
    EXPECT_EQ(dialogs.Pending(), 0);
    // Once the host takes him again, the next attempt logs him in.
    {
      MysqlConnection db;
      ASSERT_TRUE(host_->Connect(db));
      std::string undo = c.undo;
      undo.replace(undo.find("{id}"), 4, operator_id);
      ASSERT_TRUE(db.Execute(undo));
    }
    Checks(window, 30);
    EXPECT_EQ(Panel3(window), QStringLiteral("登录成功！"));
    EXPECT_TRUE(session_->data_client().LoggedIn());
    EXPECT_EQ(session_->current_staff.Get("ID"), operator_id);
    EXPECT_EQ(dialogs.Pending(), 0);
    window->Destroy();
  }
}

// A refusal of the silent login is shown in a box; while the operator leaves the box unanswered, the
// watch goes on: once the host takes him again, the next attempt logs him in behind the box.
TEST_F(ConnectionWatchTest, ARefusalBoxLeftOpenDoesNotStopTheWatch) {
  {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(
        db.Execute("insert into ygsj (BH, MC, MM, CZY, XS, QX) values ('069', '夜班', 'Night9', '真', '假', "
                   "'#0000=0#')"));
  }
  LoginController login(*session_);
  ASSERT_TRUE(login.Connect());
  ASSERT_TRUE(login.LogIn("069", "Night9").logged_in);
  ASSERT_TRUE(login.RecordLogin("069", false, false));
  QPointer<MainWindow> window = Open();
  host_->Stop();
  ASSERT_TRUE(testing_support::WaitFor([this] { return !session_->server_connected(); },
                                       std::chrono::seconds(20), [] { QCoreApplication::processEvents(); }));
  {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute("update ygsj set MM = 'Day9' where BH = '069'"));
  }
  ASSERT_TRUE(host_->StartAgain());
  Checks(window, 29);
  bool logged_in_behind_the_box = false;
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您输入的工号或密码错误！"), [&] {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute("update ygsj set MM = 'Night9' where BH = '069'"));
    Checks(window, 31);
    logged_in_behind_the_box = session_->data_client().LoggedIn();
  });
  Checks(window, 1);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(logged_in_behind_the_box) << "the watch stopped while the box was open";
  window->Destroy();
}

}  // namespace
}  // namespace vz
