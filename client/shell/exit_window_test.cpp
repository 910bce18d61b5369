// The exit window on the offscreen platform against the built host and a fresh company database: the
// choices it offers with and without the database backup, the advice and its settings link when the
// backup folder is missing, and the main window carrying the choice out (a failed exit backup keeps
// it open).
#include "client/shell/exit_window.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>

#include "client/shell/busy_indicator.h"
#include "client/shell/login_controller.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "common/testing/temp_folder.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// Opens the exit window directly for most tests, with outcome_ in the place of the main window's
// own record, and through MainWindow in the last one.
class ExitWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override { SetUpAsAdministrator(true); }
  // The backup routine is global and would leak into the next test. A main window left over is
  // destroyed, not closed, since Close would open the exit window and wait for an answer; it goes
  // before the base class takes down the session it refers to.
  void TearDown() override {
    RegisterExitBackup(nullptr);
    if (ui::Window* main = CurrentMainWindow()) main->Destroy();
    DeskHostTest::TearDown();
  }
  ExitWindow* OpenExitWindow(bool backup_offered) {
    auto* window = new ExitWindow(*session_, outcome_, backup_offered);
    window->Show();
    return window;
  }
  // Asks for the control's own hidden state, the same test DrawButtonFrames uses.
  static bool Shown(ui::Window* window, const char* name) {
    return !window->Find<QWidget>(QString::fromUtf8(name))->isHidden();
  }
  std::filesystem::path BackupFolder() const { return folder_.File("backup"); }

  // Lives in the fixture because the window keeps a reference to it.
  ExitOutcome outcome_;
};

TEST_F(ExitWindowTest, WithoutTheBackupItemOnlyLeavingAndStayingAreOffered) {
  ExitWindow* window = OpenExitWindow(false);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("退出系统"));
  EXPECT_FALSE(Shown(window, "超级按钮备份退出"));
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("超级按钮退出")), QStringLiteral("直接退出"));
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("标签1")), QStringLiteral("您辛苦了！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮退出")));
  EXPECT_EQ(outcome_.choice, ExitChoice::kLeave);

  // The outcome still holds kLeave from the first window; the new window's constructor sets it
  // back to kStay.
  window = OpenExitWindow(false);
  window->Close();  // by its frame
  EXPECT_EQ(outcome_.choice, ExitChoice::kStay);
}

TEST_F(ExitWindowTest, TheAdviceShowsTheBackupFolderOfTheSettingsOrOfTheProgram) {
  // Made before the window opens, because OnCreate looks for the folder right away.
  std::filesystem::create_directories(BackupFolder());
  ExitWindow* window = OpenExitWindow(true);
  EXPECT_TRUE(Shown(window, "超级按钮备份退出"));
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("超级按钮退出")), QStringLiteral("不备份退出"));
  EXPECT_TRUE(Shown(window, "编辑框1"));
  EXPECT_EQ(window->Find<QPlainTextEdit>(QStringLiteral("编辑框1"))->toPlainText().toStdString(),
            BackupFolder().string());
  EXPECT_TRUE(window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))
                  ->Hypertext()
                  .contains(QStringLiteral("建议您点 【备份后退出】")));

  testing_support::TempFolder elsewhere("exit_backup");
  session_->settings().SetBackupFolder(elsewhere.path().string());
  EXPECT_EQ(window->ShowBackupAdvice(), elsewhere.path().string()) << "the company setting comes first";
  // The program's own folder still exists here, yet the answer is empty: a company setting that
  // points nowhere does not fall back to it.
  session_->settings().SetBackupFolder((elsewhere.path() / "gone").string());
  EXPECT_EQ(window->ShowBackupAdvice(), "") << "a folder that does not exist is no folder";
  EXPECT_FALSE(Shown(window, "编辑框1"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮取消")));
  EXPECT_EQ(outcome_.choice, ExitChoice::kStay);
}

TEST_F(ExitWindowTest, AMissingFolderLinksToTheSettingsAndAFolderMadeThereShowsAtOnce) {
  ExitWindow* window = OpenExitWindow(true);
  auto* advice = window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  EXPECT_FALSE(Shown(window, "编辑框1"));
  EXPECT_TRUE(advice->Hypertext().contains(QStringLiteral("您的 退出备份 目录不存在")));
  // Queued before the click, because the settings window opens and closes while the click is still
  // being handled.
  dialogs.ModalWindow(QStringLiteral("系统设置"), [this](ui::Window& settings) {
    EXPECT_EQ(WindowParam("g_systemSettingsPageParam"), "3");
    // Making the folder while the settings are open stands for an operator setting it up there;
    // the advice is refreshed once they close.
    std::filesystem::create_directories(BackupFolder());
    settings.Close();
  });
  ASSERT_TRUE(ui::ClickLink(*advice, QStringLiteral("1")));
  // Nothing pending proves that the settings window really opened.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(Shown(window, "编辑框1"));
  EXPECT_EQ(outcome_.backup_folder, BackupFolder().string());
  window->Close();
}

TEST_F(ExitWindowTest, BackingUpInsistsOnAFolderBeforeItLeaves) {
  // A QPointer, since the window may already be deleted once it has closed; the last checks accept
  // either state.
  QPointer<ExitWindow> window = OpenExitWindow(true);
  // Expected in the order OnBackUpAndLeave works: first the message, then the settings window.
  // Nothing is created in this round, so the second look finds no folder either.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("请先设置 【退出备份】 存放的目录！"));
  dialogs.ModalWindow(QStringLiteral("系统设置"), [](ui::Window& settings) { settings.Close(); });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮备份退出")));
  ASSERT_TRUE(window && !window->IsFinished()) << "still no folder: the window stays";
  EXPECT_EQ(outcome_.choice, ExitChoice::kStay);

  // The same click again, but now the folder appears during the settings, so the window leaves
  // without a further click.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("请先设置 【退出备份】 存放的目录！"));
  dialogs.ModalWindow(QStringLiteral("系统设置"), [this](ui::Window& settings) {
    std::filesystem::create_directories(BackupFolder());
    settings.Close();
  });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮备份退出")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(!window || window->IsFinished());
  EXPECT_EQ(outcome_.choice, ExitChoice::kBackUpAndLeave);
  EXPECT_EQ(outcome_.backup_folder, BackupFolder().string());
}

// What the registered exit backup saw and answers.
bool g_backup_succeeds = false;
std::string g_backup_folder;
bool g_busy_during_backup = false;

// ExitBackupRoutine is a plain function pointer and cannot carry a capture, so the fake gets its
// answer and reports its findings through globals. The busy indicator has to be sampled in here,
// because it is gone again by the time Close returns.
bool FakeExitBackup(const std::string& folder) {
  g_backup_folder = folder;
  g_busy_during_backup = BusyIndicatorWindow() != nullptr;
  return g_backup_succeeds;
}

// Goes through each way the main window can be closed. Close answers false as long as the window
// stays, so the same window serves until a backup succeeds.
TEST_F(ExitWindowTest, TheMainWindowCarriesOutTheChoiceAndStaysWhenTheBackupFails) {
  QPointer<MainWindow> main = new MainWindow(*session_);
  main->Show();
  // Only queues the answer; it must be called before the action that opens the exit window.
  auto choose = [this](const char* button) {
    dialogs.ModalWindow(QStringLiteral("退出系统"), [button](ui::Window& exit) {
      ASSERT_TRUE(ui::Click(&exit, QString::fromUtf8(button)));
    });
  };
  choose("超级按钮取消");
  ASSERT_TRUE(ui::Click(main, QStringLiteral("超级按钮关闭")));
  ASSERT_TRUE(main && !main->IsFinished());
  dialogs.ModalWindow(QStringLiteral("退出系统"), [](ui::Window& exit) { exit.Close(); });
  EXPECT_FALSE(main->Close()) << "closing the exit window by its frame stays";

  // The main window made the program's backup folder, so backing up needs no settings.
  choose("超级按钮备份退出");
  // No routine is registered yet, so RunExitBackup shows this message and answers false, which
  // counts as a failed backup.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("退出备份尚未提供。"));
  EXPECT_FALSE(main->Close()) << "no exit backup to run";
  RegisterExitBackup(&FakeExitBackup);
  // The routine is now called but fails; the folder it receives is the one the exit window stored
  // in the outcome.
  g_backup_succeeds = false;
  choose("超级按钮备份退出");
  EXPECT_FALSE(main->Close()) << "a failed exit backup keeps the window open";
  EXPECT_EQ(g_backup_folder, BackupFolder().string());
  EXPECT_TRUE(g_busy_during_backup);
  EXPECT_EQ(BusyIndicatorWindow(), nullptr);
  g_backup_succeeds = true;
  choose("超级按钮备份退出");
  EXPECT_TRUE(main->Close());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(CurrentMainWindow(), nullptr);

  // The first main window has gone, so leaving without a backup needs a new one.
  main = new MainWindow(*session_);
  main->Show();
  choose("超级按钮退出");
  EXPECT_TRUE(main->Close());
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
