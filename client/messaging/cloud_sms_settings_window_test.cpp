// The cloud SMS settings window offscreen against the built host and a fresh company database: the
// password confirmation, the incomplete-account question, values stored exactly as typed, and the
// refusal of an "&" that could not travel in a request.
#include "client/messaging/cloud_sms_settings_window.h"

#include <QLineEdit>

#include <functional>
#include <memory>

#include "client/data/system_settings.h"
#include "client/messaging/cloud_sms_settings_controller.h"
#include "client/messaging/testing/messaging_window_test.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

// Drives the window through its named controls and checks the outcome in settings read afresh from
// the database, not in the desk's own copy. Dialog answers are queued before the click that raises
// the dialog.
class CloudSmsSettingsWindowTest : public testing_support::MessagingWindowTest {
 protected:
  // Sets all four boxes, so a test that means to leave a value unchanged has to pass the text the
  // window showed.
  static void Fill(ui::Window& window, const QString& id, const QString& account, const QString& password,
                   const QString& signature) {
    window.Find<QLineEdit>(QStringLiteral("编辑框ID"))->setText(id);
    window.Find<QLineEdit>(QStringLiteral("编辑框帐号"))->setText(account);
    window.Find<QLineEdit>(QStringLiteral("编辑框密码"))->setText(password);
    window.Find<QLineEdit>(QStringLiteral("编辑框签名"))->setText(signature);
  }
  // Emits the link's signal directly, with the command that the window's handler compares.
  static void ChangePassword(ui::Window& window) {
    emit window.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))
        ->LinkClicked(QStringLiteral("editpass"));
  }
  std::unique_ptr<SystemSettings> Reloaded() {
    return SettingsLoader::LoadSettings(session_->data_service());
  }
  // Another desk stores the company settings with one change of its own.
  void StoreAsAnotherDesk(const std::function<void(SystemSettings&)>& change) {
    // The change is put on top of the settings as stored at this moment, because the statement
    // writes the whole settings text; starting from an empty object would wipe the other values.
    const std::unique_ptr<SystemSettings> settings = Reloaded();
    change(*settings);
    SeedCompanyDatabase({SettingsLoader::BuildStoreStatement(SettingsLoader::SettingsToJson(*settings))});
  }
};

TEST_F(CloudSmsSettingsWindowTest, ThePasswordIsConfirmedOnlyWithAnAccountAndNothingIsStored) {
  auto* window = Open<CloudSmsSettingsWindow>();
  EXPECT_EQ(window->Find<QLineEdit>(QStringLiteral("编辑框密码"))->echoMode(), QLineEdit::Password);
  // An account of two blanks counts as empty, since the check trims it; the message comes instead
  // of the input box.
  Fill(*window, "", "  ", "pw", "");
  dialogs.Message(kAnswerOk, QStringLiteral("帐号不能为空"));
  ChangePassword(*window);

  Fill(*window, "", "acc", "pw", "");
  // "px" differs from the "pw" in the box, so the mismatch message follows; the second round types
  // "pw" and raises no message.
  dialogs.Input(QStringLiteral("px"), QStringLiteral("重新输入一次密码"));
  dialogs.Message(kAnswerOk, QStringLiteral("   确认密码错误！   "));
  ChangePassword(*window);
  dialogs.Input(QStringLiteral("pw"), QStringLiteral("重新输入一次密码"));
  ChangePassword(*window);
  // A match shows no further box, so the last one shown is the input box itself.
  EXPECT_EQ(dialogs.ShownBoxes().back().type, 2) << "the confirmation hides what is typed";
  EXPECT_EQ(Reloaded()->GetCloudAccount(), "") << "nothing stored";
}

TEST_F(CloudSmsSettingsWindowTest, AnIncompleteAccountIsStoredWithItsBlanksOnlyAfterYes) {
  auto* window = Open<CloudSmsSettingsWindow>();
  // The account is blank though not empty, and the password is empty; either alone would raise the
  // question.
  Fill(*window, "", "  ", "", "");
  dialogs.Message(kAnswerNo, QStringLiteral("帐号或密码信息不完整，是否继续保存！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮云确定")));
  EXPECT_FALSE(window->IsFinished());
  dialogs.Message(kAnswerYes, QStringLiteral("帐号或密码信息不完整，是否继续保存！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮云确定")));
  EXPECT_TRUE(window->IsFinished());
  // The two blanks arrive untrimmed: the check judges a trimmed copy, the save takes the text as
  // typed.
  EXPECT_EQ(Reloaded()->GetCloudAccount(), "  ");
}

TEST_F(CloudSmsSettingsWindowTest, ValuesAreStoredExactlyAndAnAmpersandInTheAccountIsRefused) {
  // The company name is not among the window's fields; it shows whether the rest of the settings
  // text survives the save, with an "&" of its own.
  StoreAsAnotherDesk([](SystemSettings& settings) { settings.SetCompanyName("维修&部"); });
  auto* window = Open<CloudSmsSettingsWindow>();
  // Quotes, a backslash and outer blanks must survive both the settings text and the SQL statement
  // around it. The "&" in the signature passes because the refusal looks only at the ID, the
  // account and the password.
  Fill(*window, "65'43", " acc ", "p\"w\\1", "【维修&部】");
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮云确定")));
  ASSERT_TRUE(window->IsFinished());
  const std::unique_ptr<SystemSettings> stored = Reloaded();
  EXPECT_EQ(stored->GetSmsCompanyId(), "65'43");
  EXPECT_EQ(stored->GetCloudAccount(), " acc ");
  EXPECT_EQ(stored->GetCloudPassword(), "p\"w\\1");
  EXPECT_EQ(stored->GetCloudSignature(), "【维修&部】");
  EXPECT_EQ(stored->GetCompanyName(), "维修&部") << "the other settings are written back unchanged";

  auto* refused = Open<CloudSmsSettingsWindow>();
  EXPECT_EQ(ui::TextOf(refused, QStringLiteral("编辑框帐号")), QStringLiteral(" acc "));
  Fill(*refused, "", "a&b", "pw", "");
  // A fragment of the full refusal text. The refusal comes before the controller's save is called,
  // hence the old account below.
  dialogs.Message(kAnswerOk, QStringLiteral("不能有“&”"));
  ASSERT_TRUE(ui::Click(refused, QStringLiteral("超级按钮云确定")));
  EXPECT_FALSE(refused->IsFinished());
  EXPECT_EQ(Reloaded()->GetCloudAccount(), " acc ");
}

TEST_F(CloudSmsSettingsWindowTest, ASaveWritesWhatTheOperatorChangedAndKeepsAnotherDesksSettings) {
  // Another desk renames the company after this desk read its settings, and sets the SMS company ID
  // while the window shows the settings.
  StoreAsAnotherDesk([](SystemSettings& settings) { settings.SetCompanyName("别台公司"); });
  auto* window = Open<CloudSmsSettingsWindow>();
  // Typed back unchanged further down, so the ID counts as untouched and the save neither checks
  // nor writes it; "77" can therefore stay.
  const QString shown_id = window->Find<QLineEdit>(QStringLiteral("编辑框ID"))->text();
  StoreAsAnotherDesk([](SystemSettings& settings) { settings.SetSmsCompanyId("77"); });
  Fill(*window, shown_id, "mine", "pw", "签名");
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮云确定")));
  ASSERT_TRUE(window->IsFinished());
  const std::unique_ptr<SystemSettings> stored = Reloaded();
  EXPECT_EQ(stored->GetCompanyName(), "别台公司");
  EXPECT_EQ(stored->GetSmsCompanyId(), "77");
  EXPECT_EQ(stored->GetCloudAccount(), "mine");
  EXPECT_EQ(stored->GetCloudPassword(), "pw");
  EXPECT_EQ(stored->GetCloudSignature(), "签名");
  // After a successful save the session takes over the settings object that was stored, including
  // values that came from the other desk.
  EXPECT_EQ(session_->settings().GetCompanyName(), "别台公司") << "the desk goes on with what is stored";
}

// Two desks: the account both changed refuses the later save naming it, nothing of it stored; opened
// again, the window shows the stored account and its save goes through, keeping what the other desk set.
TEST_F(CloudSmsSettingsWindowTest, AnAccountBothDesksChangedRefusesTheLaterSaveNamingIt) {
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  CloudSmsSettingsController theirs(*other);
  auto* window = Open<CloudSmsSettingsWindow>();
  const QString shown_id = window->Find<QLineEdit>(QStringLiteral("编辑框ID"))->text();
  // The other desk passes its own current values as shown, so its save finds nothing moved. It
  // keeps the ID and changes the account, password and signature behind the open window.
  ASSERT_EQ(theirs.Save({shown_id.toStdString(), "theirs", "tpw", "别台签名"}, theirs.Current()), "");
  Fill(*window, shown_id, "本台帐号", "本台密码", "本台签名");
  // All three changed fields would clash, but the save stops at the first in the order ID,
  // account, password, signature. The ID was not touched, so the message names the account.
  dialogs.Message(kAnswerOk, QStringLiteral("云短信设置【帐号】已被他人更改，不能保存！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮云确定")));
  ASSERT_FALSE(window->IsFinished());
  EXPECT_EQ(dialogs.Pending(), 0);
  std::unique_ptr<SystemSettings> stored = Reloaded();
  // The password and signature are checked too: the refusal comes before the batch is sent, so no
  // field of this desk is stored.
  EXPECT_EQ(stored->GetCloudAccount(), "theirs");
  EXPECT_EQ(stored->GetCloudPassword(), "tpw");
  EXPECT_EQ(stored->GetCloudSignature(), "别台签名");
  window->Close();

  // A new window is needed, because the first one would go on comparing with the values it showed
  // before the other desk's save.
  auto* again = Open<CloudSmsSettingsWindow>();
  EXPECT_EQ(again->Find<QLineEdit>(QStringLiteral("编辑框帐号"))->text(), QStringLiteral("theirs"));
  // Only the ID differs from what the other desk reads here, so this save leaves the account alone
  // and the window's later change of it meets no clash.
  ASSERT_EQ(theirs.Save({"77", "theirs", "tpw", "别台签名"}, theirs.Current()), "");
  again->Find<QLineEdit>(QStringLiteral("编辑框帐号"))->setText(QStringLiteral("本台帐号"));
  ASSERT_TRUE(ui::Click(again, QStringLiteral("超级按钮云确定")));
  ASSERT_TRUE(again->IsFinished());
  stored = Reloaded();
  EXPECT_EQ(stored->GetCloudAccount(), "本台帐号");
  EXPECT_EQ(stored->GetSmsCompanyId(), "77") << "the other desk's ID, set while the window was open, stays";
  EXPECT_EQ(stored->GetCloudSignature(), "别台签名");
  other->data_client().Disconnect();
}

}  // namespace
}  // namespace vz
