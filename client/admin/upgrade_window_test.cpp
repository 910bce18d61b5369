// The upgrade window against a running host and a fresh company database: the administrator password
// (read once per run), the version fields and the notice, a chosen package handed to the updater, No
// changing nothing, no package address, and a fetched package whose checksum does not match; each
// failure's message, the progress bar following a download, and the main window's menu entry and tab
// opening the window.
#include "client/admin/upgrade_window.h"

#include <zip.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTabBar>

#include <fstream>

#include "client/admin/admin_window_test_fixture.h"
#include "client/admin/admin_windows.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/testing/desk_host.h"
#include "common/ini_file.h"
#include "common/testing/wait_for.h"
#include "platform/system/testing/loopback_http_server.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;

using testing_support::RunUntil;

// The launcher and the package service are replaced by lambdas that record each call in started_
// and asked_, so a test can check both what was started and that nothing was. The lambdas hold
// `this`, so a window must not call them after its fixture is gone.
class UpgradeWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override { SetUpAsAdministrator(); }
  // A window past its password panel.
  QPointer<UpgradeWindow> Confirmed(const std::string& remote_config, std::string answer = {}) {
    // Set before the window is made, because the notice and the state of the upgrade button follow
    // from the build published here.
    session_->main_values.remote_config_text = remote_config;
    QPointer<UpgradeWindow> window = new UpgradeWindow(
        *session_,
        [this](const fs::path& program) {
          started_.push_back(program);
          // Read when the launcher is called, not when the window is made, so a test may still
          // change launch_answer_ on an open window.
          return launch_answer_;
        },
        [this, answer](std::string_view body) {
          // The view is copied into a string of its own, since the bytes behind it need not
          // outlast the call.
          asked_.emplace_back(body);
          // The answer is captured by value: the window asks for it on a later click, when
          // Confirmed and its parameter are gone.
          return answer;
        });
    window->Show();
    EXPECT_TRUE(ui::Type(window, QStringLiteral("编辑框口令"), QStringLiteral("946")));
    EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮3密码确认")));
    return window;
  }
  // Returns the box's markup, not its plain text, so a line break is compared as "</br>".
  static QString Notice(UpgradeWindow* window) {
    return window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext();
  }
  // A window past its password whose 立即升级 fetched the package from url (a newer build published).
  QPointer<UpgradeWindow> UpgradingFrom(const std::string& url) {
    // Build 20.0506 is one above the 20.0505 that counts as current, so the upgrade button is
    // enabled without choosing a file. No checksum is published here.
    QPointer<UpgradeWindow> window =
        Confirmed(R"({"zido_ve_dovaz":{"Build":"20.0506"}})", R"({"code":"200","data":")" + url + R"("})");
    dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定升级吗？"));
    EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮升级")));
    return window;
  }
  static bool UpgradeEnabled(UpgradeWindow* window) {
    return window->Find<QWidget>(QStringLiteral("按钮升级"))->isEnabled();
  }
  static int Progress(UpgradeWindow* window) {
    return window->Find<QProgressBar>(QStringLiteral("进度条1"))->value();
  }
  // A folder with a file in it, which cannot be deleted as a file can.
  static void MakeUndeletable(const fs::path& path) {
    // Missing parents are made too, such as "temp" above "update.nnp". A plain remove fails on a
    // folder that is not empty, so the tests clear it away with remove_all.
    fs::create_directories(path);
    std::ofstream(path / "inside") << "x";
  }
  // Builds a zip whose single entry, update.exe, holds the given bytes. ZIP_TRUNCATE replaces the
  // package of an earlier call, so repeated calls in one test start afresh.
  fs::path Package(const std::string& updater) {
    const fs::path file = session_->program_folder() / "chosen.nnp";
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The source only refers to the caller's bytes, and the last 0 leaves their ownership there.
    // libzip reads them in zip_close, so `updater` has to live until then.
    zip_file_add(zip, "update.exe", zip_source_buffer(zip, updater.data(), updater.size(), 0), 0);
    zip_close(zip);
    return file;
  }
  // Every program passed to the launcher, including one whose start was then refused.
  std::vector<fs::path> started_;
  std::vector<std::string> asked_;
  // The window takes 42 as a successful start; the test of failing installs uses 32 for a refused
  // one.
  int launch_answer_ = 42;
};

TEST_F(UpgradeWindowTest, ThePasswordOpensTheVersionPartWhoseNoticeFollowsThePublishedBuild) {
  {
    QPointer<UpgradeWindow> window = new UpgradeWindow(*session_);
    window->Show();
    EXPECT_TRUE(ui::Type(window, QStringLiteral("编辑框口令"), QStringLiteral("wrong")));
    dialogs.Message(ui::kAnswerOk, QStringLiteral("您输入的口令错误，请重新输入！"));
    EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮3密码确认")));
    // isHidden tells whether the panel itself was hidden, whatever its parents' state. Still shown
    // means the wrong password did not let the operator past.
    EXPECT_FALSE(window->Find<QWidget>(QStringLiteral("外形框2"))->isHidden());
    window->Destroy();
  }
  // The password is read once per run: a changed stored password does not count until the next run.
  {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    // The cases below still type the old password and must be let in.
    ASSERT_TRUE(db.Execute("update ygsj set MM='changed' where BH='000'"));
  }
  std::string stored_version;
  {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    const auto system = db.Query("select concat(XTBB, '.', Build) as v from xt limit 1");
    ASSERT_TRUE(system);
    // In MySQL concat gives NULL when either part is NULL. That becomes an empty string here,
    // which the next line turns down, so the version box is never compared with nothing.
    stored_version = system->Get(0, "v").value_or("");
    ASSERT_FALSE(stored_version.empty());
    // A one-digit month and day and a time of day are stored on purpose: the text expected below
    // has neither leading zeros nor a time.
    ASSERT_TRUE(db.Execute("update xt set YXRQ='2026-03-05 08:09:10'"));
  }
  // One case for the current build, one for a newer build and one without a build number. In the
  // raw string "\\n" is JSON for a backslash followed by n, not for a line break, and the notice
  // must show "</br>" in its place.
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
    EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框更新日期"))->toStdString(), "2026-3-5");
    window->Destroy();
  }
  // Puts back the password that Confirmed types, so that a session reading it anew accepts it.
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  ASSERT_TRUE(db.Execute("update ygsj set MM='946' where BH='000'"));
}

TEST_F(UpgradeWindowTest, AChosenPackageIsHandedToTheUpdaterAndNoChangesNothing) {
  // The published build is the current one, so the button starts out disabled and only the chosen
  // file can enable it.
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
  // The button was clicked twice but there is a single entry, so the answer No started nothing.
  // The program is the one unpacked into the program folder, not the package.
  EXPECT_EQ(started_, std::vector<fs::path>{session_->program_folder() / "update.exe"});
  EXPECT_EQ(IniFile((session_->program_folder() / "updatemsg.ini").string()).Read("升级", "sybb"), "2.30");
  // A finished window may already be deleted, which empties the QPointer; the null check must come
  // first.
  EXPECT_TRUE(!window || window->IsFinished());
}

TEST_F(UpgradeWindowTest, WithoutAnAddressOrWithAWrongChecksumNothingStarts) {
  QPointer<UpgradeWindow> window = Confirmed(R"({"zido_ve_dovaz":{"Build":"20.0506"}})", R"({"code":"404"})");
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定升级吗？"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("没有获取到升级信息！"));
  EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮升级")));
  // The service was asked once, with exactly this body. The reply carries no "data", hence the
  // message.
  EXPECT_EQ(asked_, std::vector<std::string>{"&sign=downnnp"});
  EXPECT_TRUE(UpgradeEnabled(window));
  window->Destroy();

  LoopbackHttpServer server(LoopbackHttpServer::Answer::kSized, "a tampered package");
  window = Confirmed(R"({"zido_ve_dovaz":{"Build":"20.0506","sha256":")" + std::string(64, '0') + R"("}})",
                     R"({"code":"200","data":")" + server.Url("/update.nnp") + R"("})");
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定升级吗？"));
  // Only the question is answered during the click. This box comes up later, once the download has
  // ended and its checksum has been compared.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("文件错误！"));
  EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮升级")));
  QElapsedTimer clock;
  // The end of the download reaches the window through the event loop, so events are pumped in
  // slices of up to 20 ms. After 10 seconds the loop gives up, and the check on Pending below
  // reports it.
  clock.start();
  while (dialogs.Pending() > 0 && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(started_.empty());
  // A package that fails its checksum is not left on the disk.
  EXPECT_FALSE(fs::exists(session_->program_folder() / "temp" / "update.nnp"));
  EXPECT_TRUE(window->Close());
}

TEST_F(UpgradeWindowTest, TheWindowStaysWhileThePackageDownloads) {
  LoopbackHttpServer server(LoopbackHttpServer::Answer::kTrickle, "");
  QPointer<UpgradeWindow> window = UpgradingFrom(server.Url("/update.nnp"));
  // The trickling server never completes its answer, so the download is still running and the
  // window refuses to close. For the same reason the test ends it with Destroy.
  EXPECT_FALSE(window->Close());
  EXPECT_FALSE(UpgradeEnabled(window));
  window->Destroy();
  EXPECT_TRUE(started_.empty());
}

TEST_F(UpgradeWindowTest, AChosenPackageThatCannotBeInstalledSaysWhyAndTheWindowStays) {
  const fs::path folder = session_->program_folder();
  const struct {
    const char* why;
    const char* message;
    const char* title;
  } cases[] = {
      {"missing package", "没有找到升级文件！", ""},
      {"updater not replaceable", "复制文件update失败！", "升级失败"},
      {"updater not started", "运行升级程序失败！", "升级失败"},
  };
  for (const auto& c : cases) {
    const std::string why = c.why;
    QPointer<UpgradeWindow> window = Confirmed(R"({"zido_ve_dovaz":{"Build":"20.0505"}})");
    // gone.nnp is never written, so choosing it succeeds and the failure only shows when the
    // install begins.
    const fs::path package = why == "missing package" ? folder / "gone.nnp" : Package("new updater");
    // A filled folder at the updater's path blocks the copy, though the package itself is sound.
    if (why == "updater not replaceable") MakeUndeletable(folder / "update.exe");
    launch_answer_ = why == "updater not started" ? 32 : 42;
    dialogs.OpenFile(QString::fromStdString(package.string()));
    EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮1")));
    dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定升级吗？"));
    dialogs.Message(ui::kAnswerOk, QString::fromUtf8(c.message));
    EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮升级")));
    EXPECT_EQ(dialogs.Pending(), 0) << why;
    ASSERT_FALSE(dialogs.ShownBoxes().empty());
    // An empty title in the table means that the case does not check the title.
    if (*c.title) EXPECT_EQ(dialogs.ShownBoxes().back().title, QString::fromUtf8(c.title)) << why;
    // Stops the test here if the window was deleted, since the lines below use it.
    ASSERT_TRUE(window) << why;
    EXPECT_FALSE(window->IsFinished()) << why;
    EXPECT_TRUE(UpgradeEnabled(window)) << why;
    window->Destroy();
    // The path may hold a folder, a file or nothing, depending on the case; remove_all copes with
    // all three, so the next case starts without an updater.
    fs::remove_all(folder / "update.exe");
  }
  // started_ gathers over all three cases. The first two fail before the launcher is reached, so
  // one entry is left.
  EXPECT_EQ(started_, std::vector<fs::path>{folder / "update.exe"}) << "only the start that was refused";
  launch_answer_ = 42;
}

TEST_F(UpgradeWindowTest, AnOldPackageThatCannotBeDeletedOrADownloadThatLeavesNoFileIsSaid) {
  const fs::path target = session_->program_folder() / "temp" / "update.nnp";
  LoopbackHttpServer server(LoopbackHttpServer::Answer::kSized, "a package");
  const std::string address = R"({"code":"200","data":")" + server.Url("/update.nnp") + R"("})";
  MakeUndeletable(target);
  QPointer<UpgradeWindow> window = Confirmed(R"({"zido_ve_dovaz":{"Build":"20.0506"}})", address);
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定升级吗？"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("删除原文件失败！"));
  EXPECT_TRUE(ui::Click(window, QStringLiteral("按钮升级")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(UpgradeEnabled(window));
  // The old file is deleted before the download begins, so this failure leaves nothing running
  // that would hold the window open.
  EXPECT_TRUE(window->Close()) << "no download runs";
  fs::remove_all(target);

  // The package arrives, but is gone before the window learns of it.
  window = UpgradingFrom(server.Url("/update.nnp"));
  ASSERT_TRUE(testing_support::WaitFor([&] { return fs::exists(target); }));  // no events: not told yet
  fs::remove(target);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("下载文件失败！"));
  // Unlike the wait above, this one lets events through, so the window now learns that the
  // download ended and looks for the file.
  EXPECT_TRUE(RunUntil([&] { return dialogs.Pending() == 0; }));
  EXPECT_TRUE(started_.empty());
  EXPECT_TRUE(UpgradeEnabled(window));
  EXPECT_TRUE(window->Close());

  // An error status fails the download without a message; the window may close again.
  LoopbackHttpServer missing(LoopbackHttpServer::Answer::kNotFound, "");
  window = UpgradingFrom(missing.Url("/update.nnp"));
  // With no message to wait for, the button coming back is the sign that the download has failed.
  EXPECT_TRUE(RunUntil([&] { return UpgradeEnabled(window); }));
  EXPECT_TRUE(window->Close());
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(started_.empty());
}

TEST_F(UpgradeWindowTest, TheProgressBarFollowsTheBytesReceived) {
  // The server sends half of its 200,000 bytes, then stalls.
  LoopbackHttpServer server(LoopbackHttpServer::Answer::kTrickle, "");
  QPointer<UpgradeWindow> window = UpgradingFrom(server.Url("/update.nnp"));
  EXPECT_EQ(Progress(window), 0);
  std::vector<int> seen;
  EXPECT_TRUE(RunUntil([&] {
    // The timer is fired by hand, so the bar is brought up to date on each pass without waiting
    // for its interval.
    EXPECT_TRUE(ui::FireTimer(window, QStringLiteral("时钟1")));
    if (seen.empty() || seen.back() != Progress(window)) seen.push_back(Progress(window));
    // 100,000 of 200,000 bytes make 50 percent, where the bar stays once the server stalls.
    return Progress(window) == 50;
  }));
  // A jump straight from 0 to 50 would leave two entries, so a third proves that a value in
  // between was shown.
  EXPECT_GT(seen.size(), 2u) << "the bar moves on as bytes arrive";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FALSE(window->Close());
  window->Destroy();
}

TEST_F(UpgradeWindowTest, TheMainWindowsMenuEntryAndNewVersionTabOpenTheWindow) {
  // Must come before the menu and the tab are used, as it makes the admin windows known to the
  // main window.
  RegisterAdminWindows();
  auto* main = new MainWindow(*session_);
  main->Show();
  int opened = 0;
  // Runs while the modal window is open and closes it, so that the call which opened it can
  // return. The cast makes sure that the type is right and not just the title.
  const auto script = [&opened](ui::Window& modal) {
    EXPECT_NE(dynamic_cast<UpgradeWindow*>(&modal), nullptr);
    EXPECT_FALSE(modal.Find<QWidget>(QStringLiteral("外形框2"))->isHidden()) << "the password comes first";
    ++opened;
    modal.Close();
  };
  dialogs.ModalWindow(QStringLiteral("系统升级(先升主机)"), script);
  EXPECT_TRUE(ui::TriggerMenuItem(main, QStringLiteral("&F 系统管理 "), QStringLiteral("系统升级")));
  // Each queued script serves one opening, so the tab needs its own.
  dialogs.ModalWindow(QStringLiteral("系统升级(先升主机)"), script);
  main->OnTopBarTabClicked(12);
  EXPECT_EQ(dialogs.Pending(), 0);
  // Counts the scripts that really ran: one for the menu entry and one for the tab.
  EXPECT_EQ(opened, 2);
  main->Destroy();
}

}  // namespace
}  // namespace vz
