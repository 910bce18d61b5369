// The hosted edition's login window on the offscreen platform against loopback stand-ins of the account
// service and of the hosting service's data server: the remembered fields and the demo link, the
// messages of a login, the connect failure line, the server address question, and the account
// application with its code, countdown and answer; and against the built host, frozen: its wait ended by
// the operator's 不再等待, at the connect and at the login.
#include "client/shell/hosted_login_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <chrono>
#include <thread>

#include "client/data/testing/stand_in_host.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/startup_window.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/host_wait_click.h"
#include "common/ini_file.h"
#include "common/testing/sms_service_stand_in.h"
#include "platform/net/testing/port_holder.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using testing_support::ClickHostWaitWhenShown;
using testing_support::DeskFolder;
using testing_support::FrozenHost;
using testing_support::SmsServiceStandIn;
using testing_support::StandInHost;
using ui::kAnswerOk;

class HostedLoginWindowTest : public ui::WindowTest {
 protected:
  void SetUp() override {
    // Tells requests apart by their prefix only: one for a code gets 482913, and everything else
    // succeeds with no rows.
    data_server_ = std::make_unique<StandInHost>([](const std::string& request) {
      if (request.starts_with("sign=yzcode"))
        return std::vector<std::string>{R"({"code":"200","message":"","data":[{"yzcode":"482913"}]})"};
      // No staff row: a wrong staff number or password; every other verb succeeds.
      return std::vector<std::string>{R"({"code":"200","message":"","data":[]})"};
    });
    ASSERT_NE(data_server_->port(), 0);
    // The settings and the remembered login have to be on disk before the window is shown, because
    // OnCreate fills the fields from them.
    WriteSettings(data_server_->port());
    ASSERT_TRUE(IniFile(folder_.File("sys.ini").string()).Write("login", "companyid", "acme"));
    ASSERT_TRUE(IniFile(folder_.File("sys.ini").string()).Write("login", "deptstaffBH", "003"));
    ASSERT_TRUE(IniFile(folder_.File("sys.ini").string()).Write("login", "deptstaffpass", "pw"));
    session_ = std::make_unique<DeskSession>(folder_.path(), data_server_->port());
    window_ = new HostedLoginWindow(*session_);
    window_->Show();
  }
  // A test may already have destroyed the window, in which case the guarded pointer is null.
  void TearDown() override {
    if (window_) window_->Destroy();
    session_->data_client().Disconnect();
  }
  void WriteSettings(std::uint16_t port) {
    folder_.WriteConnectionSettings("[odbc]\nserver=127.0.0.1\nport=" + std::to_string(port) +
                                    "\n[hosted]\nhost=" + account_service_.BaseUrl() + "\n");
  }
  // The row goes into the data array as it is, so an empty string yields an empty array, the
  // answer for an unknown account.
  void AnswerAccount(const std::string& row) {
    account_service_.Answer(std::string(kCloudUserAdminPath), {R"({"code":"200","data":[)" + row + "]}"});
  }
  // Dereferences without a check, so the name must be that of an existing edit box.
  QLineEdit& Edit(const char* name) { return *window_->Find<QLineEdit>(QString::fromUtf8(name)); }
  // True only when the parents are visible too: a widget on the hidden application panel counts as
  // hidden.
  bool Visible(const char* name) { return window_->Find<QWidget>(QString::fromUtf8(name))->isVisible(); }

  DeskFolder folder_{"hosted_window"};
  SmsServiceStandIn account_service_;
  std::unique_ptr<StandInHost> data_server_;
  std::unique_ptr<DeskSession> session_;
  QPointer<HostedLoginWindow> window_;
};

TEST_F(HostedLoginWindowTest, TheRememberedLoginFillsTheFieldsAndTheDemoLinkShowsOnlyForTheDemoAccount) {
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("登录  Vidazuro-Aurin版"));
  EXPECT_EQ(Edit("编辑框企业号").text(), QStringLiteral("acme"));
  EXPECT_EQ(Edit("编辑框工号").text(), QStringLiteral("003"));
  EXPECT_EQ(Edit("编辑框密码").text(), QStringLiteral("pw"));
  // Ticked because the remembered password "pw" is not empty.
  EXPECT_TRUE(window_->Find<QCheckBox>(QStringLiteral("选择框记住"))->isChecked());
  EXPECT_EQ(ui::TextOf(window_, QStringLiteral("标签版本")), QStringLiteral("2.30"));
  // The account is "acme", neither empty nor the demo account; the next steps try those two cases
  // in turn.
  EXPECT_FALSE(Visible("简单超文本框3"));
  Edit("编辑框企业号").setText(QStringLiteral("ih55"));
  EXPECT_TRUE(Visible("简单超文本框3"));
  Edit("编辑框企业号").clear();
  EXPECT_TRUE(Visible("简单超文本框3"));
}

TEST_F(HostedLoginWindowTest, EachRefusedLoginShowsItsMessage) {
  // Two blanks are not an empty field, so this covers the trimming; the login ends before any
  // lookup.
  Edit("编辑框密码").setText(QStringLiteral("  "));
  // The answer is queued ahead of the click, because the box opens and has to be answered inside
  // it.
  dialogs.Message(kAnswerOk, QStringLiteral("您填写登录信息不完整，请填写完整！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录")));

  AnswerAccount(R"({"dbname":"acme","pend":"假"})");
  Edit("编辑框密码").setText(QStringLiteral("pw"));
  dialogs.Message(kAnswerOk, QStringLiteral("您输入的企业帐号信息不存在 或 还没有审核通过！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录")));
  // This refusal comes from the lookup, before any connect is tried.
  EXPECT_FALSE(session_->server_connected());

  // Now the lookup passes and the connect succeeds, so the refusal comes from the data server's
  // missing staff row.
  AnswerAccount(R"({"dbname":"acme","pend":"真","s1":"127.0.0.1"})");
  dialogs.Message(kAnswerOk, QStringLiteral("您输入的工号或密码有误，请修改！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录")));
  // A wrong password leaves the link up for the next attempt.
  EXPECT_TRUE(session_->server_connected());
  // The busy label must be gone after a refusal, or it would go on covering the login button.
  EXPECT_FALSE(Visible("画板4"));
  EXPECT_FALSE(Visible("简单超文本框1"));
}

TEST_F(HostedLoginWindowTest, TheDemoLinkLogsInWithTheDemoAccountOfTheSettings) {
  // An unknown account stops the login at the lookup, so the test needs no data server answer.
  AnswerAccount("");
  dialogs.Message(kAnswerOk, QStringLiteral("您输入的企业帐号信息不存在"));
  // The link is hidden while the field holds "acme".
  Edit("编辑框企业号").clear();
  ASSERT_TRUE(ui::ClickLink(*window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框3")),
                            QStringLiteral("demo")));
  EXPECT_EQ(Edit("编辑框企业号").text(), QStringLiteral("ih55"));
  EXPECT_EQ(Edit("编辑框工号").text(), QStringLiteral("000"));
  EXPECT_EQ(Edit("编辑框密码").text(), QStringLiteral("946"));
  // One lookup that names the demo account shows that the fields were filled before the login read
  // them.
  const auto seen = account_service_.SeenOn(kCloudUserAdminPath);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(testing_support::FormValue(seen[0].body, "sql").find("'ih55'"), std::string::npos);
}

TEST_F(HostedLoginWindowTest, AServerThatDoesNotAnswerShowsTheTimeoutLine) {
  // Holding a port and then releasing it gives a number on which nothing should be listening.
  testing_support::PortHolder closed;
  const std::uint16_t port = closed.port();
  closed.Release();  // nothing listens there
  WriteSettings(port);
  // The lookup has to succeed, otherwise the login would end before reaching the connect.
  AnswerAccount(R"({"dbname":"acme","pend":"真","s1":"127.0.0.1"})");
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录")));
  EXPECT_TRUE(Visible("简单超文本框1"));
  // A failed connect is reported on the error line alone, without a box to dismiss.
  EXPECT_EQ(dialogs.ShownBoxes().size(), 0u);
}

TEST_F(HostedLoginWindowTest, AnAddressOfThreePartsIsQuestionedAndNoKeepsTheOldOne) {
  // Three parts instead of four bring up the question.
  dialogs.Input(QStringLiteral("192.168.1"), QStringLiteral("请输入主机IP"));
  dialogs.Message(ui::kAnswerNo, QStringLiteral("您输入IP错误，是否继续？"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录设置")));
  // Answering no returns before the save, so the file still holds the address from SetUp.
  EXPECT_EQ(folder_.Read("sys_gsgl.ini", "odbc", "server"), "127.0.0.1");
  // Four parts raise no question, so only the input is queued; the address is saved and connected
  // to at once.
  dialogs.Input(QStringLiteral("127.0.0.1"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录设置")));
  EXPECT_TRUE(session_->server_connected());
}

TEST_F(HostedLoginWindowTest, AnApplicationGetsItsCodeCountsDownAndIsSent) {
  AnswerAccount(R"({"s1":"127.0.0.1"})");
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮1")));
  ASSERT_TRUE(Visible("画板3"));
  EXPECT_EQ(window_->Find<QWidget>(QStringLiteral("画板3"))->geometry(),
            window_->Find<QWidget>(QStringLiteral("外形框1"))->geometry());
  // Drawn when the window was created, before any SMS was asked for.
  EXPECT_EQ(window_->verification_code().size(), 4u);  // the picture's code

  // Ten digits are one too few; the eleven further down pass.
  Edit("编辑框手机号").setText(QStringLiteral("1380000000"));
  dialogs.Message(kAnswerOk, QStringLiteral("您填写的手机号有误，请修正！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮获取验证码")));
  Edit("编辑框手机号").setText(QStringLiteral("13800000000"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮获取验证码")));
  // The code from the SMS answer has taken the place of the picture's.
  EXPECT_EQ(window_->verification_code(), "482913");
  auto& button = *window_->Find<QPushButton>(QStringLiteral("超级按钮获取验证码"));
  EXPECT_FALSE(button.isEnabled());
  // Ticks are fired by hand, so the test does not wait for real seconds. The first leaves 60 - 1 =
  // 59.
  ASSERT_TRUE(ui::FireTimer(window_, QStringLiteral("时钟1")));
  EXPECT_EQ(button.text(), QStringLiteral("59S 后重发 "));
  // Fires ticks 2 to 60; the last one leaves 0 and enables the button.
  for (int i = 1; i < 60; ++i) ASSERT_TRUE(ui::FireTimer(window_, QStringLiteral("时钟1")));
  EXPECT_TRUE(button.isEnabled());
  EXPECT_EQ(button.text(), QStringLiteral("获取验证码"));

  Edit("编辑框帐号").setText(QStringLiteral("newco"));
  Edit("编辑框公司名").setText(QStringLiteral("新公司"));
  Edit("编辑框8").setText(QStringLiteral("482913"));
  // Shown by the change of text alone, before anything is submitted.
  EXPECT_TRUE(Visible("图片框1"));
  dialogs.Message(kAnswerOk, QStringLiteral("您的帐号已申请成功，请等待审核！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮确定")));
  EXPECT_FALSE(Visible("画板3"));
  // The new account is carried over to the login form, with staff number 000.
  EXPECT_EQ(Edit("编辑框企业号").text(), QStringLiteral("newco"));
  EXPECT_EQ(Edit("编辑框工号").text(), QStringLiteral("000"));
  // Closing the panel dropped the link to the application server, so a login afterwards connects
  // afresh.
  EXPECT_FALSE(session_->server_connected());

  // 600 seconds after the sending the code no longer passes.
  for (int i = 60; i <= 600; ++i) ASSERT_TRUE(ui::FireTimer(window_, QStringLiteral("时钟1")));
  // The loop brings the count from 60 to 601 ticks, the first above 600. The timer runs on
  // although the panel is closed.
  EXPECT_EQ(window_->verification_code(), "");
}

TEST_F(HostedLoginWindowTest, WithAServiceHostTheStartupOpensTheHostedLoginWhichClosesIt) {
  // Removes the fixture's own window, so that the search below can only find the one the start-up
  // opened.
  window_->Destroy();
  QPointer<StartupWindow> startup = new StartupWindow(*session_);
  startup->Show();
  // Gives the start-up at most 100 passes of the event loop and stops early once it has finished
  // or been deleted.
  for (int i = 0; i < 100 && startup && !startup->IsFinished(); ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(!startup || startup->IsFinished());
  // The start-up hands out no pointer to the window it opens, so it is searched for among the
  // top-level widgets, leaving out finished ones. Storing it in window_ lets TearDown destroy it.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* hosted = qobject_cast<HostedLoginWindow*>(widget); hosted && !hosted->IsFinished())
      window_ = hosted;
  }
  ASSERT_TRUE(window_);
  EXPECT_EQ(Edit("编辑框企业号").text(), QStringLiteral("acme"));
}

// The built host, which the test freezes, as the account's data server.
class HostedLoginFrozenHostTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    DeskHostTest::SetUp();
    // A failed assertion in the base SetUp only returns from that function, so without this check
    // the code below would use a host that may not be there.
    if (HasFatalFailure()) return;
    // Written after the base SetUp because the host's port is known only then.
    folder_.WriteConnectionSettings("[odbc]\nserver=127.0.0.1\nport=" + std::to_string(host_->port()) +
                                    "\n[hosted]\nhost=" + account_service_.BaseUrl() + "\n");
    account_service_.Answer(std::string(kCloudUserAdminPath),
                            {R"({"code":"200","data":[{"dbname":")" + host_->database() +
                             R"(","pend":"真","s1":"127.0.0.1","companyname":"甲公司"}]})"});
    // Starts empty, so that the later check for an empty value proves the abandoned login left
    // nothing behind.
    session_->login_database.clear();
    window_ = new HostedLoginWindow(*session_);
    window_->Show();
    window_->Find<QLineEdit>(QStringLiteral("编辑框企业号"))->setText(QStringLiteral("acme"));
    window_->Find<QLineEdit>(QStringLiteral("编辑框工号"))->setText(QStringLiteral("000"));
    window_->Find<QLineEdit>(QStringLiteral("编辑框密码"))->setText(QStringLiteral("946"));
  }
  // Both windows go before the base class tears down the session they use.
  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    if (ui::Window* main = CurrentMainWindow()) main->Destroy();
    DeskHostTest::TearDown();
  }
  // Clicks 登录 with the host frozen and the operator's 不再等待 clicked once the wait shows.
  void LogInWhileFrozen() {
    // The host is frozen only within this function, so it can answer again once the function
    // returns.
    FrozenHost frozen(*host_);
    ASSERT_TRUE(frozen.frozen);
    // Set up before the click, because the click does not return until the login has ended.
    ClickHostWaitWhenShown wait;
    ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录")));
    ASSERT_GE(wait.ShownAfter(), 0) << "no wait window while the host answered nothing";
    // The wait must not flash up at every short delay, so appearing too early is a failure as
    // well.
    EXPECT_GE(wait.ShownAfter(), 2500) << "shown before the host was silent for long";
    EXPECT_TRUE(wait.Text().startsWith(ClickHostWaitWhenShown::Q(kHostSilentText)))
        << wait.Text().toStdString();
    EXPECT_LT(wait.WaitAfterTheClick(), 2000) << "不再等待 did not end the wait";
    EXPECT_EQ(ClickHostWaitWhenShown::Window(), nullptr);
  }
  // Gives an empty string for a hidden line, so old text left in it is not taken for a message.
  QString ErrorLine() {
    auto* line = window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
    return line->isVisible() ? line->Hypertext() : QString();
  }

  SmsServiceStandIn account_service_;
  QPointer<HostedLoginWindow> window_;
};

// The frozen host's machine takes the login's connect: the window never calls the host connected, and
// 不再等待 gives the connect up with nothing sent. Connected once thawed, then frozen again, the login
// waits in turn and the click gives it up whole: no box, no operator in the session or sys.ini, and no
// main window once the thawed host could answer. The window takes the next login.
TEST_F(HostedLoginFrozenHostTest, AFrozenHostsWaitEndsWithOneClickAtTheConnectAndAtTheLogin) {
  // There is no link yet, so this stop falls in the connect.
  LogInWhileFrozen();
  EXPECT_FALSE(session_->server_connected());
  // The login was never sent, so the line speaks of the silent host and not of a login given up.
  EXPECT_EQ(ErrorLine(), ClickHostWaitWhenShown::Q(kHostNoAnswerStatus));
  EXPECT_EQ(dialogs.ShownBoxes().size(), 0u);

  // Connects through the server address button, so that the next login skips the connect.
  dialogs.Input(QStringLiteral("127.0.0.1"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录设置")));
  ASSERT_TRUE(session_->server_connected()) << "the thawed host is not called connected";
  // Later checks compare with this count, so only boxes opened after this point matter.
  const std::size_t boxes = dialogs.ShownBoxes().size();
  // With the link up, the silence now meets the login itself, and GiveUpLogin writes the line.
  LogInWhileFrozen();
  EXPECT_EQ(ErrorLine(), ClickHostWaitWhenShown::Q(kLoginGivenUpStatus));
  EXPECT_FALSE(window_->Find<QWidget>(QStringLiteral("画板4"))->isVisible());
  const auto thawed = std::chrono::steady_clock::now();
  // Handles events for two seconds, so that a late reply from the thawed host would have time to
  // do damage.
  while (std::chrono::steady_clock::now() - thawed < std::chrono::seconds(2)) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Neither a refusal box nor a main window may come from the abandoned login, and the session and
  // sys.ini must name no operator.
  EXPECT_EQ(dialogs.ShownBoxes().size(), boxes);
  EXPECT_EQ(CurrentMainWindow(), nullptr);
  EXPECT_EQ(session_->current_staff.GetID(), 0);
  EXPECT_EQ(session_->staff_id, "");
  EXPECT_EQ(session_->login_database, "");
  EXPECT_EQ(folder_.Read("sys.ini", "login", "deptstaffBH"), "");

  // This host refuses a hosted login, and says so: the window sent it and heard the answer.
  dialogs.Message(kAnswerOk);
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮登录")));
  EXPECT_EQ(dialogs.ShownBoxes().size(), boxes + 1);
  // The abandoned login had dropped the link, so this one connected again by itself.
  EXPECT_TRUE(session_->server_connected());
}

}  // namespace
}  // namespace vz
