// The login window on the offscreen platform against the built host and a fresh company database:
// the connection texts with the host up, down and unnamed, the login panel and its remembered
// choices, a correct login reaching the main window, refused logins writing nothing, the version
// warning, the missing settings file, one desk per program folder, the connection panel, and a frozen
// host: never called connected, its wait ended by the operator's 不再等待.
#include "client/shell/login_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <optional>
#include <thread>

#include "client/data/data_service.h"
#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_panel.h"
#include "client/shell/host_wait.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/notice_window.h"
#include "client/shell/startup_window.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/host_wait_click.h"
#include "common/testing/wait_for.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using testing_support::ClickHostWaitWhenShown;
using testing_support::DeskFolder;
using Frozen = testing_support::FrozenHost;

// Adds the login window to the host, folder and session the base fixture provides. The tests open
// the window themselves, so they can first change files or the host.
class LoginWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // A fatal failure in the base SetUp returns from that function alone, so it is asked for here
  // before the session is used.
  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    SetSession(session_.get());
  }
  // The windows go before the base class takes down the session they refer to. A test may have
  // closed the login window already, hence the checks for a null pointer and a finished window.
  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    if (ui::Window* main = CurrentMainWindow()) main->Destroy();
    DeskHostTest::TearDown();
  }

  // Opens the window and lets its timer connect.
  void Open() {
    // Firing the timer by hand runs OnTimer at once instead of after 50 ms, and the call returns
    // when the connect is over, so tests can read the result straight away.
    window_ = new LoginWindow(*session_);
    window_->Show();
    ASSERT_TRUE(ui::FireTimer(window_, QStringLiteral("时钟1")));
  }
  // Returns the markup as well as the words, which lets a test tell the failure sign, image
  // index=0, from the success sign, index=1.
  QString Status() { return window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext(); }
  bool Visible(const char* name) { return window_->Find<QWidget>(QString::fromUtf8(name))->isVisible(); }
  // Types into a field of a panel as the operator does: a click on its cell, then the keys.
  void TypeInto(FieldPanel& panel, const char* edit_box, int index, const QString& text) {
    // The rectangle comes as text in the order x, y, width, height. A cell of 70,30,200,26 is
    // clicked at 78,43: 8 pixels inside the left edge and halfway down.
    const QStringList cell = QString::fromStdString(panel.GetFieldRect(index)).split(QLatin1Char(','));
    ASSERT_EQ(cell.size(), 4) << panel.GetFieldRect(index);
    ui::ClickAt(panel.Canvas(), QPoint(cell[0].toInt() + 8, cell[1].toInt() + cell[3].toInt() / 2));
    // The fields of a panel share one edit box, so the test makes sure the click chose the right
    // field before it types.
    ASSERT_EQ(panel.GetActiveFieldIndex(), index);
    ASSERT_TRUE(ui::Type(window_, QString::fromUtf8(edit_box), text));
  }
  // Types the password alone; the operator number stays as the panel has it, which is 000 in a
  // fresh folder. A failed ASSERT in such a helper ends the helper and not the calling test.
  void LogIn(const QString& password) {
    TypeInto(window_->LoginPanel(), "编辑框1", 2, password);
    ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录")));
  }
  // Works over a database connection of its own, so a row can change without using the link of the
  // window under test.
  void Sql(const std::string& statement) {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute(statement)) << statement << ": " << db.error();
  }

  // The operator at the host's wait window: the status line is kept as it shows, and its 不再等待 is
  // clicked.
  void StopTheWaitWhenItShows() {
    // Must be armed before the call that will wait, because Open and LogIn come back after the
    // wait has ended. The status is copied inside the callback, since by then the window has
    // replaced it with the outcome.
    wait_.emplace([this] { status_when_shown_ = Status(); });
  }
  static QString Q(std::string_view text) { return ClickHostWaitWhenShown::Q(text); }

  // Turns null when Qt deletes the window, so a closed window is either a null pointer or one that
  // is finished; the tests accept both.
  QPointer<LoginWindow> window_;
  std::optional<ClickHostWaitWhenShown> wait_;
  QString status_when_shown_;
};

// Also fixes the starting state without a sys.ini: operator number 000, no remembered password and
// an unticked box.
TEST_F(LoginWindowTest, WithTheHostUpTheStatusSaysConnectedAndTheLoginPanelShows) {
  Open();
  EXPECT_TRUE(
      Status().startsWith(QStringLiteral("<table border=0 ><tr><td ></td><td align=center> "
                                         "<middle><image index=1>  连接服务器成功！</middle></td>")))
      << Status().toStdString();
  EXPECT_TRUE(Status().contains(QStringLiteral("<a event=ver>2.30</a>")));
  EXPECT_TRUE(Visible("画板1"));
  EXPECT_TRUE(Visible("超级按钮登录"));
  EXPECT_FALSE(Visible("画板2"));
  EXPECT_FALSE(Visible("超级按钮连接"));
  // OnTimer hides the loading label at its end, so this shows that the connect ran to completion.
  EXPECT_FALSE(Visible("透明标签加载"));
  EXPECT_TRUE(window_->Find<QPushButton>(QStringLiteral("超级按钮登录"))->isEnabled());
  EXPECT_EQ(window_->windowTitle(), QStringLiteral(" 登录系统 —Vidazuro"));
  FieldPanel& panel = window_->LoginPanel();
  ASSERT_EQ(panel.GetFieldCount(), 2);
  EXPECT_EQ(panel.GetFieldKey(1), "YGID");
  EXPECT_EQ(panel.GetFieldCaption(1), "操作员号");
  EXPECT_EQ(panel.GetFieldValue(1), "000");
  EXPECT_EQ(panel.GetFieldInputType(1), "1");
  EXPECT_EQ(panel.GetFieldKey(2), "MM");
  // This is the type OnConnect tests for when it decides whether to read a field's hidden data.
  EXPECT_EQ(panel.GetFieldInputType(2), "-1");
  EXPECT_FALSE(window_->Find<QCheckBox>(QStringLiteral("选择框记住"))->isChecked());
}

TEST_F(LoginWindowTest, ACorrectLoginReachesTheMainWindowAndRecordsTheOperator) {
  Open();
  LogIn(QStringLiteral("946"));
  // OnLogin opens the main window before the click returns, so no waiting is needed here.
  ui::Window* main = CurrentMainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Vidazuro"));
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(!window_ || window_->IsFinished()) << "the login window closes";
  EXPECT_TRUE(session_->server_connected()) << "the link stays for the main window";
  EXPECT_EQ(session_->login_password, "946");
  EXPECT_EQ(folder_.Read("sys.ini", "login", "deptstaffBH"), "000");
  // Neither box was ticked, so the password is recorded as empty and the automatic login as 假.
  EXPECT_EQ(folder_.Read("sys.ini", "login", "deptstaffpass"), "");
  EXPECT_EQ(folder_.Read("sys.ini", "login", "自动登录"), "假");
  // Mode 0600 lets the owner alone read and write the file, which can hold a remembered password.
  EXPECT_EQ(folder_.Mode("sys.ini"), 0600u);
  EXPECT_EQ(dialogs.ShownBoxes().size(), 0u);
}

TEST_F(LoginWindowTest, ALoginThatCannotBeRememberedSaysSoOnceAndStillOpensTheMainWindow) {
  Open();
  // A folder in the file's place: not even root can write it.
  std::filesystem::remove(folder_.File("sys.ini"));
  ASSERT_TRUE(std::filesystem::create_directory(folder_.File("sys.ini")));
  // Queued before the login because the box is answered while LogIn is still running. The expected
  // text ends with the path that CompleteLogin appends.
  dialogs.Message(ui::kAnswerOk, QString::fromStdString("设置文件无法写入，设置没有保存：" +
                                                        folder_.File("sys.ini").string()));
  LogIn(QStringLiteral("946"));
  ui::Window* main = CurrentMainWindow();
  ASSERT_NE(main, nullptr);
  // Nothing pending means the queued box really was shown and answered.
  EXPECT_EQ(dialogs.Pending(), 0);
  // The main window's end cannot record its clean-up date either, and says so too.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("设置文件无法写入"));
  // Destroyed here and not left to TearDown, so that the second box is expected and checked within
  // the test.
  main->Destroy();
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(LoginWindowTest, NoticesPushedToTheLoggedInOperatorReachTheNoticeWindow) {
  Open();
  LogIn(QStringLiteral("946"));
  ASSERT_NE(CurrentMainWindow(), nullptr);
  auto* notices = CurrentMainWindow()->findChild<NoticeWindow*>();
  ASSERT_NE(notices, nullptr) << "the main window loads the notice window";
  auto* box = notices->findChild<ui::HypertextBox*>(QStringLiteral("简单超文本框1"));
  // A second link with its own service plays the part of another client that pushes a notice to
  // the operator logged in above.
  DataClient sender_link(folder_.File("sys_gsgl.ini"), host_->port());
  ASSERT_TRUE(sender_link.Connect(""));
  DataService sender(sender_link);
  ASSERT_NE(sender.LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host_->database())
                .GetID(),
            0);
  // The notice is addressed by the staff id the login left in the session, so it arrives only if
  // the host knows the main window's link by that operator.
  sender.CallService("tuisong", "dep=" + session_->staff_id +
                                    "&type=pc&content={\"KID\":\"其它\",\"ID\":\"1\",\"NR\":\"到货\"}");
  ASSERT_EQ(sender.GetLastError(), "");
  // Tries up to 1000 rounds with a pause of 5 ms, about five seconds at the least, and leaves as
  // soon as the text is there. Each round handles the link's events and fires the notice window's
  // own timer by hand.
  for (int i = 0; i < 1000 && box->Hypertext().isEmpty(); ++i) {
    QCoreApplication::processEvents();
    (void)ui::FireTimer(notices, QStringLiteral("时钟弹出"));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(box->Hypertext().toStdString(), "到货" + std::string(kNoticeSeparator));
}

TEST_F(LoginWindowTest, AWrongPasswordShowsTheRefusalAndWritesNothing) {
  Open();
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您输入的工号或密码错误！"));
  LogIn(QStringLiteral("945"));
  EXPECT_EQ(CurrentMainWindow(), nullptr);
  ASSERT_TRUE(window_ && !window_->IsFinished());
  auto* button = window_->Find<QPushButton>(QStringLiteral("超级按钮登录"));
  // OnLogin restores the caption and the enabled state after a refusal too; a button left at
  // 登录中... would block the next try.
  EXPECT_EQ(button->text(), QStringLiteral("登  录"));
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(session_->current_staff.GetID(), 0);
  // RecordLogin is reached after an accepted login alone, so a refused one must not even create
  // the file.
  EXPECT_FALSE(folder_.Exists("sys.ini"));
  // Closed without a main window, the login window takes the link with it.
  window_->Destroy();
  // OnDestroy disconnects because no main window exists to take the link over.
  EXPECT_FALSE(session_->server_connected());
}

TEST_F(LoginWindowTest, WithTheHostDownTheConnectionPanelShowsAndALoginIsRefused) {
  // Done before Open, so that the first connect already meets the unused port.
  folder_.NameHost(testing_support::UnusedPort());
  Open();
  // The general failure text is expected: an address is set, and this is not the case of a host
  // that stays silent.
  EXPECT_TRUE(Status().contains(QStringLiteral("<middle><image index=0>  连接系统服务器失败！</middle>")))
      << Status().toStdString();
  EXPECT_TRUE(Visible("画板2"));
  EXPECT_TRUE(Visible("超级按钮连接"));
  EXPECT_FALSE(Visible("画板1"));
  EXPECT_TRUE(window_->Find<QPushButton>(QStringLiteral("超级按钮登录"))->isEnabled());
  // "取消" leaves the connection panel only while the link is up.
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮取消")));
  EXPECT_TRUE(Visible("画板2"));

  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮5")));
  // With the link down 取消 does not leave the connection panel, so the test switches over directly
  // to reach the login button.
  window_->SwitchPanels(1);
  // The login first tries to link again, fails, and then shows this refusal from the controller.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("服务器未连接！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录")));
  EXPECT_FALSE(folder_.Exists("sys.ini"));
}

// The host stops after the window connected: 登录 links again, and says the connect failed while the
// host is down rather than keeping the first connect's success; once the host runs again 登录 goes in.
TEST_F(LoginWindowTest, ALoginLinksAgainWhenTheLinkEndedSinceTheWindowConnected) {
  Open();
  host_->Stop();
  // The client notices the lost link while handling events, so they are processed during the wait,
  // which is limited to 20 seconds.
  ASSERT_TRUE(testing_support::WaitFor([this] { return !session_->server_connected(); },
                                       std::chrono::seconds(20), [] { QCoreApplication::processEvents(); }));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("服务器未连接！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录")));
  EXPECT_TRUE(Status().contains(QStringLiteral("连接系统服务器失败！"))) << Status().toStdString();
  EXPECT_EQ(CurrentMainWindow(), nullptr);

  ASSERT_TRUE(host_->StartAgain());
  // The failed second connect brought up the connection panel, and the password field can be
  // clicked only on the login panel.
  window_->SwitchPanels(1);
  LogIn(QStringLiteral("946"));
  EXPECT_NE(CurrentMainWindow(), nullptr) << "the login never linked again";
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(LoginWindowTest, WithoutAServerAddressTheDeskStaysDisconnectedAndSaysSo) {
  // The file exists but has no server key, which leads to the branch for a missing address and not
  // to the box for a missing file.
  folder_.WriteConnectionSettings("[odbc]\nport=" + std::to_string(host_->port()) + "\n");
  Open();
  EXPECT_TRUE(Status().contains(QStringLiteral("连接系统服务器失败！未设置服务器地址。")))
      << Status().toStdString();
  EXPECT_FALSE(session_->server_connected());
  EXPECT_TRUE(Visible("画板2"));
}

TEST_F(LoginWindowTest, AMissingSettingsFileShowsTheErrorBoxAndEndsTheProgram) {
  std::filesystem::remove(folder_.File("sys_gsgl.ini"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("无法启动此程序，因为计算机中丢失 sys_gsgl.ini。"));
  // Open is not used here because it expects to fire the timer, while OnCreate gives up before
  // arming it.
  window_ = new LoginWindow(*session_);
  window_->Show();
  ASSERT_EQ(dialogs.ShownBoxes().size(), 1u);
  EXPECT_EQ(dialogs.ShownBoxes()[0].title, QStringLiteral("系统错误"));
  EXPECT_EQ(dialogs.ShownBoxes()[0].type, ui::kIconError);
  // The code that OnCreate passes to end_program.
  EXPECT_EQ(ended_, 1);
  EXPECT_TRUE(!window_ || window_->IsFinished());
  EXPECT_FALSE(folder_.Exists("sys_gsgl.ini")) << "the desk never creates it";
}

TEST_F(LoginWindowTest, RememberedChoicesFillTheLoginPanelWithoutLoggingIn) {
  // Longer than the limit of 27 asterisks, so the visible value and the hidden data differ in
  // length and cannot be mistaken for each other.
  const std::string long_password(30, 'k');
  IniFile sys(folder_.File("sys.ini").string());
  // Written before Open, because the last operator number is read while the panels are built and
  // the rest after the connect.
  ASSERT_TRUE(sys.Write("login", "logindeps", R"([{"ID":"7","name":"007"},{"ID":"1","name":"000"}])"));
  ASSERT_TRUE(sys.Write("login", "deptstaffBH", "007"));
  ASSERT_TRUE(sys.Write("login", "deptstaffpass", long_password));
  ASSERT_TRUE(sys.Write("login", "自动登录", "真"));
  Open();
  FieldPanel& panel = window_->LoginPanel();
  EXPECT_EQ(panel.GetFieldValue(1), "007");
  EXPECT_EQ(panel.GetFieldValue(2), std::string(27, '*'));
  EXPECT_EQ(panel.GetFieldData(2), long_password);
  EXPECT_TRUE(window_->Find<QCheckBox>(QStringLiteral("选择框记住"))->isChecked());
  EXPECT_TRUE(window_->Find<QCheckBox>(QStringLiteral("选择框自动登录"))->isChecked());
  EXPECT_EQ(CurrentMainWindow(), nullptr) << "the ticked box alone starts no login";

  // The button of "操作员号" hands the drop-down the remembered numbers, newest first.
  const QStringList cell = QString::fromStdString(panel.GetFieldRect(1)).split(QLatin1Char(','));
  ASSERT_EQ(cell.size(), 4);
  // Emptied first, so that whatever is found below was put there by this click.
  PopupHandOver().options.clear();
  // The point lies 8 pixels to the right of the cell's edge, on the button that belongs to the
  // field.
  ui::ClickAt(panel.Canvas(),
              QPoint(cell[0].toInt() + cell[2].toInt() + 8, cell[1].toInt() + cell[3].toInt() / 2));
  ASSERT_EQ(PopupHandOver().options.size(), 2u);
  // sys.ini lists 007 before 000, and the drop-down shows the last entry of the file first.
  EXPECT_EQ(PopupHandOver().options[0].text, "000");
  EXPECT_EQ(PopupHandOver().options[0].value, "1");
  EXPECT_EQ(PopupHandOver().options[1].text, "007");
  EXPECT_EQ(PopupHandOver().options[1].value, "7");

  // The remembered password is sent whole: with it as the administrator's password the login works.
  Sql("update ygsj set MM='" + long_password + "' where BH='000'");
  // The password field is left alone, so what the login sends is the hidden data filled in from
  // sys.ini.
  TypeInto(panel, "编辑框1", 1, QStringLiteral("000"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录")));
  // Put back right after the click, before a failing ASSERT could leave the test with the database
  // changed.
  Sql("update ygsj set MM='946' where BH='000'");
  ASSERT_NE(CurrentMainWindow(), nullptr);
  // The box was ticked by OnTimer and stays so, hence the password is recorded again in full and
  // not as 27 asterisks.
  EXPECT_EQ(folder_.Read("sys.ini", "login", "deptstaffpass"), long_password);
  // The entry for 000 now carries the id the host gave at login, and the number is still listed
  // once.
  EXPECT_EQ(folder_.Read("sys.ini", "login", "logindeps"),
            R"([{"ID":"7","name":"007"},{"ID":")" + session_->staff_id + R"(","name":"000"}])");
}

TEST_F(LoginWindowTest, AnotherDatabaseVersionWarnsThenOpensTheMainWindow) {
  Open();
  // Differs from the 2.30 of the desk, which is enough to set the version warning in the outcome.
  Sql("update xt set XTBB='2.31' where ID=1");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("系统版本错误！！"));
  LogIn(QStringLiteral("946"));
  // Restored before the checks, so that a failing one does not leave the changed version behind.
  Sql("update xt set XTBB='2.30' where ID=1");
  ASSERT_EQ(dialogs.ShownBoxes().size(), 1u);
  EXPECT_EQ(dialogs.ShownBoxes()[0].title, QStringLiteral("警告"));
  EXPECT_EQ(dialogs.ShownBoxes()[0].type, ui::kIconWarning);
  // The warning informs and does not refuse: the login still ends in the main window.
  EXPECT_NE(CurrentMainWindow(), nullptr);
}

TEST_F(LoginWindowTest, ASecondDeskOfTheFolderEndsWhenTheCompanyForbidsIt) {
  // Holding the lock of the same folder stands in for a first desk that is already running.
  SingleInstanceLock first_desk(folder_.path());
  ASSERT_TRUE(first_desk.TryAcquire());
  // Set before the login, because OnLogin loads the company settings before CompleteLogin makes
  // the single-instance check.
  Sql("update sysinfo set SZ='真' where BH='9997_60'");
  Open();
  dialogs.Message(ui::kAnswerOk, QStringLiteral("Vidazuro已运行！"));
  LogIn(QStringLiteral("946"));
  Sql("update sysinfo set SZ='假' where BH='9997_60'");
  // CompleteLogin asks for the end with code 1 and returns false, so OnLogin opens no main window.
  EXPECT_EQ(ended_, 1);
  EXPECT_EQ(CurrentMainWindow(), nullptr);
  EXPECT_FALSE(session_->server_connected());
}

TEST_F(LoginWindowTest, TheConnectionPanelStoresWhatTheOperatorTyped) {
  Open();
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮5")));
  EXPECT_TRUE(Visible("画板2"));
  FieldPanel& panel = window_->ServerPanel();
  ASSERT_EQ(panel.GetFieldCount(), 5);
  const int password = panel.FindField("password");
  // One asterisk for each of the eight characters, while the data keeps the text itself.
  EXPECT_EQ(panel.GetFieldValue(password), std::string(8, '*'));
  EXPECT_EQ(panel.GetFieldData(password), "secret12");
  EXPECT_EQ(panel.GetFieldValue(panel.FindField("port")), std::to_string(host_->port()));
  // Fields count from 1. The server address alone is open for editing until 解锁 is clicked.
  for (int index = 1; index <= 5; ++index)
    EXPECT_EQ(panel.GetFieldReadOnly(index), panel.GetFieldKey(index) == "server" ? 0 : 1) << index;

  auto* balloon = window_->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮帮助")));
  ASSERT_TRUE(ui::ClickLink(*balloon->Box(), QStringLiteral("解锁")));
  EXPECT_EQ(panel.GetFieldReadOnly(password), 0);
  TypeInto(panel, "编辑框2", password, QStringLiteral("new-pass"));
  // The new text is still in the edit box at this point, so this also covers the CommitEdit at the
  // start of OnConnect.
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮连接")));
  EXPECT_EQ(folder_.Read("sys_gsgl.ini", "odbc", "password"), "new-pass");
  EXPECT_EQ(folder_.Read("sys_gsgl.ini", "odbc", "server"), "127.0.0.1");
  EXPECT_EQ(folder_.Mode("sys_gsgl.ini"), 0600u);
  // The second connect is merely scheduled here; the test reads the period and does not fire the
  // timer.
  EXPECT_EQ(window_->Find<ui::Timer>(QStringLiteral("时钟1"))->Period(), 200);

  // The stored text must be the default password itself. Had OnHelpLink set just the visible
  // value, the old password would be saved again from the hidden data.
  ASSERT_TRUE(ui::ClickLink(*balloon->Box(), QStringLiteral("默认密码")));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮连接")));
  EXPECT_EQ(folder_.Read("sys_gsgl.ini", "odbc", "password"), "907125kpQM");
}

TEST_F(LoginWindowTest, TheStartupWindowOpensTheLoginWindowWhichClosesIt) {
  // A QPointer, because the start-up window is closed by the login window and may be deleted while
  // the loop below runs.
  QPointer<StartupWindow> startup = new StartupWindow(*session_);
  startup->Show();
  EXPECT_EQ(startup->windowTitle(), QStringLiteral("启动中....."));
  // The login window closes the start-up window through a single shot of 0 ms, which needs the
  // event loop to run. After 100 rounds the test stops waiting and the check below fails.
  for (int i = 0; i < 100 && startup && !startup->IsFinished(); ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(!startup || startup->IsFinished());
  // The start-up window made the login window itself, so it is looked up among the top-level
  // widgets. Keeping it in window_ also lets TearDown destroy it.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* login = qobject_cast<LoginWindow*>(widget); login && !login->IsFinished()) window_ = login;
  }
  ASSERT_TRUE(window_);
  ASSERT_TRUE(ui::FireTimer(window_, QStringLiteral("时钟1")));
  EXPECT_TRUE(Status().contains(QStringLiteral("连接服务器成功！")));
}

// The host's machine takes the connect of a frozen host, which answers nothing: the window goes on
// saying it connects, never that it connected, tells of the wait after 3 s with 不再等待, and the click
// ends it at once. Thawed, the host answers the next 连接 and only then is called connected.
TEST_F(LoginWindowTest, AFrozenHostIsNotCalledConnectedAndItsWaitEndsWithOneClick) {
  // The host stays frozen as long as this object lives; reset() further down thaws it.
  std::optional<Frozen> frozen(*host_);
  ASSERT_TRUE(frozen->frozen);
  StopTheWaitWhenItShows();
  // Comes back once the wait has ended, here through the click on 不再等待.
  Open();
  const qint64 after_click = wait_->WaitAfterTheClick();
  const qint64 shown_after = wait_->ShownAfter();
  const QString wait_text = wait_->Text();
  ASSERT_GE(shown_after, 0) << "no wait window while the host answered nothing; status: "
                            << Status().toStdString();
  // The window is due after 3 seconds; the lower bound leaves half a second for imprecise timing.
  EXPECT_GE(shown_after, 2500) << "shown before the host was silent for long";
  EXPECT_LT(shown_after, 8000);
  EXPECT_TRUE(wait_text.startsWith(Q(kHostSilentText))) << wait_text.toStdString();
  // Taken at the moment the wait window appeared, which proves that the status had not yet claimed
  // a connection.
  EXPECT_TRUE(status_when_shown_.contains(QStringLiteral("正在连接"))) << status_when_shown_.toStdString();
  EXPECT_LT(after_click, 2000) << "不再等待 did not end the wait";
  // This text comes from the branch for a silent host, so the general failure would not pass.
  EXPECT_TRUE(Status().contains(Q(kHostNoAnswerStatus))) << Status().toStdString();
  EXPECT_FALSE(Status().contains(QStringLiteral("连接服务器成功！")));
  EXPECT_EQ(ClickHostWaitWhenShown::Window(), nullptr);
  EXPECT_FALSE(session_->server_connected());
  EXPECT_EQ(dialogs.ShownBoxes().size(), 0u);

  frozen.reset();
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮连接")));
  // The click armed the timer with 200 ms; firing it by hand runs the connect now.
  ASSERT_TRUE(ui::FireTimer(window_, QStringLiteral("时钟1")));
  EXPECT_TRUE(Status().contains(QStringLiteral("连接服务器成功！"))) << Status().toStdString();
  EXPECT_TRUE(Visible("画板1"));
}

// The host freezes after the window connected: the login waits, 不再等待 shows after 3 s, and the click
// gives the login up at once with nothing of it left: no box, no operator in the session or sys.ini, and
// once the host is thawed no late reply opens the main window. The window takes the next login.
TEST_F(LoginWindowTest, AStoppedWaitForAFrozenHostGivesTheLoginUpAndNoLateReplyFinishesIt) {
  Open();
  ASSERT_TRUE(Status().contains(QStringLiteral("连接服务器成功！")));
  // Frozen after the connect, so the link still counts as up and OnLogin goes straight to the
  // login, where the wait takes place.
  std::optional<Frozen> frozen(*host_);
  ASSERT_TRUE(frozen->frozen);
  StopTheWaitWhenItShows();
  LogIn(QStringLiteral("946"));
  const qint64 after_click = wait_->WaitAfterTheClick();
  const qint64 shown_after = wait_->ShownAfter();
  const QString wait_text = wait_->Text();
  ASSERT_GE(shown_after, 0) << "no wait window while the host answered nothing";
  EXPECT_GE(shown_after, 2500) << "shown before the host was silent for long";
  EXPECT_TRUE(wait_text.startsWith(Q(kHostSilentText))) << wait_text.toStdString();
  EXPECT_LT(after_click, 2000) << "不再等待 did not end the wait";
  // Written by GiveUpLogin, which shows that the stop was recognised ahead of the refusal branch.
  EXPECT_TRUE(Status().contains(Q(kLoginGivenUpStatus))) << Status().toStdString();
  EXPECT_EQ(dialogs.ShownBoxes().size(), 0u);
  auto* button = window_->Find<QPushButton>(QStringLiteral("超级按钮登录"));
  EXPECT_EQ(button->text(), QStringLiteral("登  录"));
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(Visible("画板1"));

  frozen.reset();
  // The clicker has done its work and is stopped, so it cannot answer a wait in the rest of the
  // test.
  wait_->Stop();
  const auto thawed = std::chrono::steady_clock::now();
  // Two seconds of handling events give a late reply time to arrive; if it could still finish the
  // login, the main window would be open afterwards.
  while (std::chrono::steady_clock::now() - thawed < std::chrono::seconds(2)) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(CurrentMainWindow(), nullptr);
  // The operator's id and the staff id are both back to their empty state, as after a window that
  // never logged in.
  EXPECT_EQ(session_->current_staff.GetID(), 0);
  EXPECT_EQ(session_->staff_id, "");
  EXPECT_FALSE(folder_.Exists("sys.ini"));
  ASSERT_TRUE(window_ && !window_->IsFinished());

  // GiveUpLogin dropped the link, so this login connects again before it sends the password.
  LogIn(QStringLiteral("946"));
  EXPECT_NE(CurrentMainWindow(), nullptr) << "the window took no second login";
  EXPECT_EQ(folder_.Read("sys.ini", "login", "deptstaffBH"), "000");
}

}  // namespace
}  // namespace vz
