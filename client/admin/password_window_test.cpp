// The password change against the built host: each refusal with its message and the entries kept,
// the old password proved by the host's login, exactly the confirmed text stored, and afterwards the
// new password logs in while the old one no longer does; the sender's own logins follow the change,
// also when its reply is lost; a frozen host's proof of the old password given up with 不再等待.
#include "client/admin/password_window.h"

#include <QLineEdit>
#include <QPointer>

#include "client/admin/admin_window_test_fixture.h"
#include "client/admin/admin_windows.h"
#include "client/admin/password_controller.h"
#include "client/data/data_client.h"
#include "client/data/testing/cutting_proxy.h"
#include "client/shell/lock_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/host_wait_click.h"
#include "common/json_object.h"

namespace vz {
namespace {

class PasswordWindowTest : public testing_support::AdminWindowTest {
 protected:
  void TearDown() override {
    DeskHostTest::TearDown();
    StorePassword("946");
  }
  void StorePassword(const std::string& password) {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute("update ygsj set MM='" + db.Escape(password) + "' where BH='000'"));
  }
  std::string StoredPassword() {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection";
    const auto found = db.Query("select MM from ygsj where BH='000'");
    return found ? found->Get(0, "MM").value_or("NULL") : "failed";
  }
  // Whether the administrator logs in with the password on a link of its own.
  bool LogsIn(const std::string& password) {
    DataClient link(folder_.File("sys_gsgl.ini"), host_->port());
    if (!link.Connect("")) return false;
    return DataService(link).LogIn("", "000", password, host_->database()).GetID() > 0;
  }
  // Whether the idle lock opens with the password, typed and confirmed with 登录.
  bool Unlocks(const QString& password) {
    bool unlocked = false;
    QPointer<LockWindow> lock = new LockWindow(*session_, unlocked);
    lock->Show();
    EXPECT_TRUE(ui::Type(lock, QStringLiteral("编辑框密码"), password));
    EXPECT_TRUE(ui::Click(lock, QStringLiteral("按钮1登录")));
    if (lock && !lock->IsFinished()) lock->Destroy();
    return unlocked;
  }
  // A save whose reply the relay cuts after the host's commit: the sender must link again, log in
  // with the password stored now and finish it; it is answered as stored, and stored once.
  void ExpectLostSaveFinished(testing_support::CuttingProxy& proxy, const std::string& remark) {
    const int cuts = proxy.cuts();
    proxy.CutReplyTo("sign=begin");
    DataClient& client = session_->data_client();
    JsonObject reply;
    reply.Parse(client.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('pw','" + remark + "')"}));
    EXPECT_EQ(reply.GetValue("code"), "200") << client.GetLastError();
    EXPECT_EQ(proxy.cuts(), cuts + 1);
    EXPECT_EQ(Column("select count(*) from khlbsj where BZ='" + remark + "'"), std::vector<std::string>{"1"});
    EXPECT_TRUE(client.SavesInDoubt().empty());
  }
  // Opens the window from the menu item, types the three entries, presses 确定 and hands the
  // window, still open or not, to the check.
  void TypeAndConfirm(const QString& old_password, const QString& new_password, const QString& confirmation,
                      const QString& message, const std::function<void(ui::Window&)>& check) {
    dialogs.ModalWindow(QStringLiteral("操作员密码修改"), [&](ui::Window& window) {
      QPointer<ui::Window> alive(&window);
      EXPECT_TRUE(ui::Type(&window, QStringLiteral("旧密码编辑框"), old_password));
      EXPECT_TRUE(ui::Type(&window, QStringLiteral("新密码编辑框"), new_password));
      EXPECT_TRUE(ui::Type(&window, QStringLiteral("密码确认编辑框"), confirmation));
      dialogs.Message(ui::kAnswerOk, message);
      EXPECT_TRUE(ui::Click(&window, QStringLiteral("按钮1")));
      if (alive && !alive->IsFinished()) {
        check(*alive);
        alive->Close();
      } else {
        check(window);
      }
    });
    ASSERT_TRUE(OpenMenuWindow("修改密码"));
    EXPECT_EQ(dialogs.Pending(), 0);
  }
};

TEST_F(PasswordWindowTest, RefusalsShowTheirMessageAndKeepTheEntries) {
  const struct {
    const char* old_password;
    const char* new_password;
    const char* confirmation;
    const char* message;
  } cases[] = {
      {"946", "abc", "abd", "确认密码错误"},
      {"946", "ab c", "abc", "确认密码错误"},  // what is stored must be what was typed twice
      {"wrong", "abc", "abc", "旧密码错误"},
      {"' or '1'='1", "abc", "abc", "旧密码错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old_password + std::string("/") + c.new_password);
    TypeAndConfirm(QString::fromUtf8(c.old_password), QString::fromUtf8(c.new_password),
                   QString::fromUtf8(c.confirmation), QString::fromUtf8(c.message), [&](ui::Window& window) {
                     EXPECT_FALSE(window.IsFinished()) << "the window stays open";
                     EXPECT_EQ(ui::TextOf(&window, QStringLiteral("新密码编辑框")),
                               QString::fromUtf8(c.new_password));
                   });
  }
  EXPECT_EQ(StoredPassword(), "946");
}

// The host freezes: the proof of the old password, on its link of its own, waits with the desk's
// 不再等待 after 3 s, and the click ends it with the password as it was and the window open.
TEST_F(PasswordWindowTest, AFrozenHostsProofOfTheOldPasswordEndsWithOneClickAndChangesNothing) {
  testing_support::FrozenHost frozen(*host_);
  ASSERT_TRUE(frozen.frozen);
  testing_support::ClickHostWaitWhenShown wait;
  TypeAndConfirm(QStringLiteral("946"), QStringLiteral("abc"), QStringLiteral("abc"),
                 QString::fromUtf8(kHostSilentNoChangeText.data(), qsizetype(kHostSilentNoChangeText.size())),
                 [](ui::Window& window) { EXPECT_FALSE(window.IsFinished()) << "the window stays open"; });
  ASSERT_GE(wait.ShownAfter(), 0) << "no wait window while the host answered nothing";
  EXPECT_GE(wait.ShownAfter(), 2500) << "shown before the host was silent for long";
  EXPECT_LT(wait.WaitAfterTheClick(), 2000) << "不再等待 did not end the wait";
  EXPECT_EQ(StoredPassword(), "946");
  EXPECT_EQ(session_->login_password, "946");
}

TEST_F(PasswordWindowTest, TheConfirmedPasswordIsStoredAsTypedAndReplacesTheOldOneAtLogin) {
  // "insert " in the text makes the host answer an id: that is no failure.
  TypeAndConfirm(QStringLiteral("946"), QStringLiteral(" n' insert 1\\"), QStringLiteral(" n' insert 1\\"),
                 QStringLiteral("保存成功"),
                 [](ui::Window& window) { EXPECT_TRUE(window.IsFinished()) << "closed after saving"; });
  EXPECT_EQ(StoredPassword(), " n' insert 1\\");
  EXPECT_TRUE(LogsIn(" n' insert 1\\"));
  EXPECT_FALSE(LogsIn("946"));
  EXPECT_EQ(session_->login_password, " n' insert 1\\") << "the session's password follows the change";
  EXPECT_TRUE(Unlocks(QStringLiteral(" n' insert 1\\"))) << "the idle lock opens with the new password";
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您输入的密码有误，请修改！"));
  EXPECT_FALSE(Unlocks(QStringLiteral("946"))) << "and no longer with the old one";
}

TEST_F(PasswordWindowTest, APasswordWithAnAmpersandLogsInAndUnlocksAsTyped) {
  TypeAndConfirm(QStringLiteral("946"), QStringLiteral("a&b"), QStringLiteral("a&b"),
                 QStringLiteral("保存成功"), [](ui::Window&) {});
  EXPECT_EQ(StoredPassword(), "a＆b");
  EXPECT_TRUE(LogsIn("a&b"));
  EXPECT_TRUE(Unlocks(QStringLiteral("a&b")));
}

TEST_F(PasswordWindowTest, AnEmptyStoredPasswordChangesToAnEmptyOneAndCancelChangesNothing) {
  StorePassword("");
  TypeAndConfirm(QString(), QString(), QString(), QStringLiteral("保存成功"), [](ui::Window&) {});
  EXPECT_EQ(StoredPassword(), "");

  dialogs.ModalWindow(QStringLiteral("操作员密码修改"), [&](ui::Window& window) {
    EXPECT_EQ(ui::TextOf(&window, QStringLiteral("标签1")),
              QStringLiteral("当前将修改< %1 >的密码").arg(QString::fromStdString(session_->staff_name)));
    EXPECT_EQ(window.Find<QLineEdit>(QStringLiteral("旧密码编辑框"))->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(ui::Type(&window, QStringLiteral("新密码编辑框"), QStringLiteral("x")));
    EXPECT_TRUE(ui::Type(&window, QStringLiteral("密码确认编辑框"), QStringLiteral("x")));
    EXPECT_TRUE(ui::Click(&window, QStringLiteral("按钮2")));
  });
  ASSERT_TRUE(OpenMenuWindow("修改密码"));
  EXPECT_EQ(StoredPassword(), "");
}

// The change's reply is cut after the host stored the new password: the sender's relink is refused
// with the old password and logs in with the new one, the change ends as saved. Whether its own reply
// came or not, a later save whose reply is lost is finished with the new password too.
TEST_F(PasswordWindowTest, AnOwnChangeIsFinishedAfterALostReplyAndLaterRelinksLogInWithTheNewPassword) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  const struct {
    const char* old_password;
    const char* new_password;
    bool reply_lost;
  } cases[] = {{"946", "Lost1", true}, {"Lost1", "Kept2", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.new_password);
    const int cuts = proxy.cuts();
    if (c.reply_lost) proxy.CutReplyTo("sign=begin");
    TypeAndConfirm(QString::fromUtf8(c.old_password), QString::fromUtf8(c.new_password),
                   QString::fromUtf8(c.new_password), QStringLiteral("保存成功"),
                   [](ui::Window& window) { EXPECT_TRUE(window.IsFinished()); });
    EXPECT_EQ(proxy.cuts(), cuts + (c.reply_lost ? 1 : 0));
    EXPECT_EQ(StoredPassword(), c.new_password);
    EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
    ExpectLostSaveFinished(proxy, std::string("after ") + c.new_password);
  }
}

// Another desk changes the password as this desk's change reaches the host: the change is refused and
// the sender keeps logging in as before (the other desk's change taken back, its relink succeeds).
TEST_F(PasswordWindowTest, ARefusedChangeLeavesTheSendersLoginAsItWas) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  proxy.ActOn("sign=begin", [this] { StorePassword("Other3"); });
  TypeAndConfirm(QStringLiteral("946"), QStringLiteral("New4"), QStringLiteral("New4"),
                 QString::fromUtf8(kPasswordMovedText.data(), kPasswordMovedText.size()),
                 [](ui::Window& window) { EXPECT_FALSE(window.IsFinished()); });
  EXPECT_EQ(StoredPassword(), "Other3");
  StorePassword("946");
  ExpectLostSaveFinished(proxy, "after a refused change");
}

}  // namespace
}  // namespace vz
