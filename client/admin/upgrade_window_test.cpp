// The upgrade window against a running host and a fresh company database: the administrator password
// (read once per run), the version fields and the notice, a chosen package handed to the updater, No
// changing nothing, no package address, and a fetched package whose checksum does not match.
#include "client/admin/upgrade_window.h"

#include <zip.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>

#include <fstream>

#include "client/shell/testing/desk_host.h"
#include "common/ini_file.h"
#include "platform/system/testing/loopback_http_server.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;

class UpgradeWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
  }
  // A window past its password panel.
  QPointer<UpgradeWindow> Confirmed(const std::string& remote_config, std::string answer = {}) {
    session_->main_values.remote_config_text = remote_config;
    QPointer<UpgradeWindow> window = new UpgradeWindow(
        *session_,
        [this](const fs::path& program) {
          started_.push_back(program);
          return 42;
        },
        [this, answer](std::string_view body) {
          asked_.emplace_back(body);
          return answer;
        });
    window->Show();
    EXPECT_TRUE(ui::Type(window, QStringLiteral("编辑框口令"), QStringLiteral("946")));
    EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮3密码确认")));
    return window;
  }
  static QString Notice(UpgradeWindow* window) {
    return window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext();
  }
  static bool UpgradeEnabled(UpgradeWindow* window) {
    return window->Find<QWidget>(QStringLiteral("按钮升级"))->isEnabled();
  }
  fs::path Package(const std::string& updater) {
    const fs::path file = session_->program_folder() / "chosen.nnp";
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_file_add(zip, "update.exe", zip_source_buffer(zip, updater.data(), updater.size(), 0), 0);
    zip_close(zip);
    return file;
  }
  std::vector<fs::path> started_;
  std::vector<std::string> asked_;
};

TEST_F(UpgradeWindowTest, ThePasswordOpensTheVersionPartWhoseNoticeFollowsThePublishedBuild) {
  {
    QPointer<UpgradeWindow> window = new UpgradeWindow(*session_);
    window->Show();
    EXPECT_TRUE(ui::Type(window, QStringLiteral("编辑框口令"), QStringLiteral("wrong")));
    dialogs.Message(ui::kAnswerOk, QStringLiteral("您输入的口令错误，请重新输入！"));
    EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮3密码确认")));
    EXPECT_FALSE(window->Find<QWidget>(QStringLiteral("外形框2"))->isHidden());
    window->Destroy();
  }
  // The password is read once per run: a changed stored password does not count until the next run.
  {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute("update ygsj set MM='changed' where BH='000'"));
  }
  std::string stored_version;
  {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    const auto system = db.Query("select concat(XTBB, '.', Build) as v from xt limit 1");
    ASSERT_TRUE(system);
    stored_version = system->Get(0, "v").value_or("");
    ASSERT_FALSE(stored_version.empty());
  }
  const struct {
    const char* config;
    const char* notice;
    bool enabled;
  } cases[] = {
      {R"({"zido_ve_dovaz":{"Build":"20.0505"}})", "当前已是最新版本！", false},
      {R"({"zido_ve_dovaz":{"Build":"20.0506","ver":"2.31","Explain":"一\\n二"}})", "一</br>二", true},
      {R"({"zido_ve_dovaz":{"ver":"2.31"}})", "未获最新版本号！", false},
  };
  for (const auto& c : cases) {
    QPointer<UpgradeWindow> window = Confirmed(c.config);
    EXPECT_TRUE(window->Find<QWidget>(QStringLiteral("外形框2"))->isHidden());
    EXPECT_TRUE(Notice(window).contains(QString::fromUtf8(c.notice))) << Notice(window).toStdString();
    EXPECT_FALSE(Notice(window).contains(QStringLiteral("未获取到升级文件！")));
    EXPECT_EQ(UpgradeEnabled(window), c.enabled) << c.config;
    EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框版本"))->toStdString(), stored_version);
    window->Destroy();
  }
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  ASSERT_TRUE(db.Execute("update ygsj set MM='946' where BH='000'"));
}

TEST_F(UpgradeWindowTest, AChosenPackageIsHandedToTheUpdaterAndNoChangesNothing) {
  QPointer<UpgradeWindow> window = Confirmed(R"({"zido_ve_dovaz":{"Build":"20.0505"}})");
  const fs::path package = Package("new updater");
  dialogs.OpenFile(QString::fromStdString(package.string()));
  EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮1")));
  EXPECT_TRUE(UpgradeEnabled(window));
  dialogs.Message(ui::kAnswerNo, QStringLiteral("您确定升级吗？"));
  EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮升级")));
  EXPECT_TRUE(fs::exists(package));
  EXPECT_TRUE(started_.empty());
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定升级吗？"));
  EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮升级")));
  EXPECT_EQ(started_, std::vector<fs::path>{session_->program_folder() / "update.exe"});
  EXPECT_EQ(IniFile((session_->program_folder() / "updatemsg.ini").string()).Read("升级", "sybb"), "2.30");
  EXPECT_TRUE(!window || window->IsFinished());
}

TEST_F(UpgradeWindowTest, WithoutAnAddressOrWithAWrongChecksumNothingStarts) {
  QPointer<UpgradeWindow> window = Confirmed(R"({"zido_ve_dovaz":{"Build":"20.0506"}})", R"({"code":"404"})");
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定升级吗？"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("没有获取到升级信息！"));
  EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮升级")));
  EXPECT_EQ(asked_, std::vector<std::string>{"&sign=downnnp"});
  EXPECT_TRUE(UpgradeEnabled(window));
  window->Destroy();

  LoopbackHttpServer server(LoopbackHttpServer::Answer::kSized, "a tampered package");
  window = Confirmed(R"({"zido_ve_dovaz":{"Build":"20.0506","sha256":")" + std::string(64, '0') + R"("}})",
                     R"({"code":"200","data":")" + server.Url("/update.nnp") + R"("})");
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定升级吗？"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("文件错误！"));
  EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮升级")));
  QElapsedTimer clock;
  clock.start();
  while (dialogs.Pending() > 0 && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(started_.empty());
  EXPECT_FALSE(fs::exists(session_->program_folder() / "temp" / "update.nnp"));
  EXPECT_TRUE(window->Close());
}

TEST_F(UpgradeWindowTest, TheWindowStaysWhileThePackageDownloads) {
  LoopbackHttpServer server(LoopbackHttpServer::Answer::kTrickle, "");
  QPointer<UpgradeWindow> window = Confirmed(R"({"zido_ve_dovaz":{"Build":"20.0506"}})",
                                             R"({"code":"200","data":")" + server.Url("/update.nnp") + R"("})");
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定升级吗？"));
  EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮升级")));
  EXPECT_FALSE(window->Close());
  EXPECT_FALSE(UpgradeEnabled(window));
  window->Destroy();
  EXPECT_TRUE(started_.empty());
}

}  // namespace
}  // namespace vz
