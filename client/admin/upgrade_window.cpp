/*
 * Takes the operator from the administrator password, through the notice for the published build,
 * to an upgrade from a picked file or a download. Both routes meet in Install, which turns the
 * outcome into a message or ends the program's windows. A download runs in the background: its
 * notices are queued to the window, a timer moves the progress bar, and the received size and the
 * running timer together keep the window from closing. The upgrade button is disabled while an
 * attempt runs and enabled again when it ends with the window still open.
 */
#include "client/admin/upgrade_window.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

#include <cmath>
#include <system_error>

#include "client/documents/document_service.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/hosted_login_controller.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "common/json_object.h"
#include "platform/system/elevated_start.h"
#include "platform/ui/after_handler.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

// Read from the database once per program run; never logged or shown.
std::string g_adminPasswordCache;

}  // namespace

// Builds both stages at once: the password panel fills the initial 520 x 220 window, while the
// notice panel and the group box stay hidden until the password matches. An empty `launch` or
// `ask` gets its default here, so later code calls both without testing them.
UpgradeWindow::UpgradeWindow(DeskSession& session, ElevatedLauncher launch, PackageAsker ask)
    : session_(session), launch_(std::move(launch)), ask_(std::move(ask)) {
  if (!launch_) launch_ = [](const fs::path& program) { return RunElevated(program); };
  if (!ask_) ask_ = [this](std::string_view body) { return PostToCloudUserAdmin(session_, body); };
  setWindowTitle(QStringLiteral("系统升级(先升主机)"));
  resize(520, 220);
  password_panel_ = Add<QFrame>(QStringLiteral("外形框2"), QRect(0, 0, 520, 220));
  Add<QLabel>(QStringLiteral("标签3"), QRect(40, 50, 440, 24), password_panel_)
      ->setText(QStringLiteral("请输入 系统管理员密码 ："));
  password_ = Add<QLineEdit>(QStringLiteral("编辑框口令"), QRect(40, 84, 440, 26), password_panel_);
  password_->setEchoMode(QLineEdit::Password);
  auto* cancel = Add<ui::Button>(QStringLiteral("按钮3密码取消"), QRect(290, 140, 90, 30), password_panel_);
  cancel->setText(QStringLiteral("取消"));
  auto* confirm = Add<ui::Button>(QStringLiteral("按钮3密码确认"), QRect(390, 140, 90, 30), password_panel_);
  confirm->setText(QStringLiteral("确认"));

  notice_panel_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(10, 10, 500, 150));
  notice_panel_->hide();
  notice_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(0, 0, 500, 150), notice_panel_);
  // OnConfirmPasswordClicked looks this box and the radio button up by these object names, so a
  // rename must be made in both places.
  auto* group = Add<QGroupBox>(QStringLiteral("分组框1"), QRect(10, 166, 500, 190));
  group->hide();  // shown with the version, after the password
  auto* latest = Add<QRadioButton>(QStringLiteral("单选框2"), QRect(12, 20, 200, 22), group);
  latest->setText(QStringLiteral("最新版本位置"));
  Add<QLabel>(QStringLiteral("标签1"), QRect(12, 50, 60, 24), group)->setText(QStringLiteral("版本号"));
  version_ = Add<QLineEdit>(QStringLiteral("编辑框版本"), QRect(76, 50, 150, 24), group);
  version_->setReadOnly(true);
  Add<QLabel>(QStringLiteral("标签2"), QRect(240, 50, 70, 24), group)->setText(QStringLiteral("更新目期"));
  update_date_ = Add<QLineEdit>(QStringLiteral("编辑框更新日期"), QRect(312, 50, 170, 24), group);
  update_date_->setReadOnly(true);
  package_box_ = Add<QLineEdit>(QStringLiteral("编辑框4升级文件"), QRect(12, 84, 380, 24), group);
  auto* browse = Add<ui::Button>(QStringLiteral("按钮1"), QRect(400, 84, 82, 24), group);
  browse->setText(QStringLiteral("浏览"));
  upgrade_ = Add<ui::Button>(QStringLiteral("按钮升级"), QRect(180, 118, 140, 30), group);
  upgrade_->setText(QStringLiteral("立即升级"));
  // Stays disabled until a newer build is found or a package file is picked.
  upgrade_->setEnabled(false);
  progress_ = Add<QProgressBar>(QStringLiteral("进度条1"), QRect(12, 156, 470, 16), group);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  timer_ = Add<ui::Timer>(QStringLiteral("时钟1"));

  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
  connect(confirm, &QPushButton::clicked, this, &UpgradeWindow::OnConfirmPasswordClicked);
  connect(browse, &QPushButton::clicked, this, &UpgradeWindow::OnBrowseClicked);
  connect(upgrade_, &QPushButton::clicked, this, &UpgradeWindow::OnUpgradeClicked);
  connect(timer_, &ui::Timer::Tick, this, &UpgradeWindow::OnTimerTick);
}

void UpgradeWindow::OnCreate() {
  setFixedHeight(220);
  password_->setFocus();
}

// Compares the password and, on a match, switches the window to its second stage and fills it from
// the database and the remote configuration text held by the session.
void UpgradeWindow::OnConfirmPasswordClicked() {
  // The query runs only while the cache is empty. A database error returns before the cache is
  // filled, so the next click asks again.
  if (g_adminPasswordCache.empty()) {
    const Row admin = session_.data_service().SelectRow("select ID,MM from ygsj order by ID limit 1", 0);
    if (!session_.data_service().GetLastError().empty()) {
      session_.data_service().ReportLastError(1);
      return;
    }
    g_adminPasswordCache = admin.Get("MM");
  }
  if (password_->text().toStdString() != g_adminPasswordCache) {
    ShowMessageBox(QStringLiteral("您输入的口令错误，请重新输入！"));
    return;
  }
  password_panel_->hide();
  // The group box starts at 166 and is 190 high, so it ends at 356 and would not fit the first
  // stage's 220.
  setFixedHeight(370);
  Find<QWidget>(QStringLiteral("分组框1"))->show();
  auto* latest = Find<QRadioButton>(QStringLiteral("单选框2"));
  latest->setChecked(false);
  const Row system = DocumentService(session_.data_client()).GetSystemRow("");
  // The second stage is already visible here, but the notice is not, and the upgrade button is
  // still disabled.
  if (const std::string error = session_.data_service().GetLastError(); !error.empty()) {
    ShowMessageBox(QString::fromStdString(error));
    return;
  }
  version_->setText(QString::fromStdString(system.Get("XTBB") + "." + system.Get("Build")));
  // A date that does not parse leaves the box empty; one that does is shown without leading zeros,
  // as in 2026-3-5.
  if (const auto date = ParseDateTime(system.Get("YXRQ")))
    update_date_->setText(QString::fromStdString(std::to_string(date->year) + "-" + std::to_string(date->month) + "-" +
                                                 std::to_string(date->day)));
  latest->setChecked(true);
  notice_panel_->show();
  upgrade_->setEnabled(false);
  const UpgradeNotice notice = UpgradeNoticeOf(session_.main_values.remote_config_text);
  upgrade_->setEnabled(notice.newer);
  notice_->SetHypertext(QString::fromStdString(notice.hypertext));
}

void UpgradeWindow::OnBrowseClicked() {
  const auto chosen = ui::OpenFileDialog(QStringLiteral("请选择备份文件存放的目录"), QStringLiteral("升级文件(*.nnp)|*.nnp"),
                                         QString::fromStdString(session_.program_folder().string()), this);
  if (!chosen) return;
  package_box_->setText(*chosen);
  // A picked file may be installed even when the notice reports no newer build.
  upgrade_->setEnabled(true);
}

// Chooses the source: a path in the package box takes precedence, and only an empty box leads to a
// download.
void UpgradeWindow::OnUpgradeClicked() {
  if (ShowMessageBox(QStringLiteral("您确定升级吗？\r\n\r\n提示：如果您有主机，升级需要先升级主机；并且升级有风险，确认数据已备份！！！"),
                     ui::kButtonsYesNo | ui::kIconWarning, QStringLiteral("警告")) != ui::kAnswerYes)
    return;
  // Disabled before events are processed, so a second click cannot start another upgrade;
  // processing them also lets the button repaint before the blocking work.
  upgrade_->setEnabled(false);
  QApplication::processEvents();
  std::error_code error;
  // Removes the note of an earlier attempt, so none remains if this one fails before writing its
  // own.
  fs::remove(session_.program_folder() / "updatemsg.ini", error);
  if (!package_box_->text().isEmpty()) {
    const fs::path chosen(package_box_->text().toStdString());
    // A package the operator picks is installed as it is.
    if (fs::exists(chosen, error))
      Install(chosen, {});
    else
      ShowMessageBox(QStringLiteral("没有找到升级文件！"));
    // A started updater has ended this window inside Install, so the button is touched only if the
    // window still shows. This needs Destroy to leave the object alive until the handler returns.
    if (!isHidden()) upgrade_->setEnabled(true);
    return;
  }
  progress_->setValue(0);
  const std::string answer = ask_("&sign=downnnp");
  JsonObject json;
  // The answer must be JSON with code 200 and a non-empty `data`, which is the download address.
  // On success the button stays disabled; StartUpgradeDownload or OnDownloadEvent enables it
  // again.
  if (!answer.empty() && json.Parse(answer) && json.GetValue("code") == "200" && !json.GetValue("data").empty()) {
    StartUpgradeDownload(json.GetValue("data"), "update.nnp");
    return;
  }
  ShowMessageBox(QStringLiteral("没有获取到升级信息！\r\n") + QString::fromStdString(answer));
  upgrade_->setEnabled(true);
}

void UpgradeWindow::StartUpgradeDownload(const std::string& url, const std::string& name) {
  std::error_code error;
  const fs::path target = session_.program_folder() / "temp" / name;
  fs::create_directories(target.parent_path(), error);
  // An old file must go first, because OnDownloadEvent takes the existence of this path as proof
  // that the download arrived.
  if (fs::exists(target, error) && !fs::remove(target, error)) {
    ShowMessageBox(QStringLiteral("删除原文件失败！"));
    upgrade_->setEnabled(true);
    return;
  }
  package_ = target;
  DownloadTask task;
  task.url = url;
  task.target = target;
  // Notices are queued to the window's thread, so OnDownloadEvent may touch the widgets whichever
  // thread reports them.
  task.notify = [this](DownloadNotice notice, std::int64_t value) {
    QMetaObject::invokeMethod(this, [this, notice, value] { OnDownloadEvent(notice, value); }, Qt::QueuedConnection);
  };
  QApplication::processEvents();
  if (!downloader_.Start(std::move(task))) {
    upgrade_->setEnabled(true);
    return;
  }
  // Queued notices are handled only after this function returns, so even a very quick completion
  // stops the timer after it was started here.
  timer_->SetPeriod(100);
}

void UpgradeWindow::OnTimerTick() {
  // The size is 0 until kSizeKnown arrives, which would otherwise mean a division by zero. With
  // 512 of 2048 bytes received, the bar shows 25.
  if (upgrade_size_ <= 0) return;
  progress_->setValue(int(std::lround(double(downloader_.BytesReceived()) / double(upgrade_size_) * 100.0)));
}

// Moves the download through its states. Every ending stops the timer and clears the size, which
// lets the window close again.
void UpgradeWindow::OnDownloadEvent(DownloadNotice notice, std::int64_t value) {
  switch (notice) {
    case DownloadNotice::kSizeKnown:
      upgrade_size_ = value;
      return;
    case DownloadNotice::kCompleted: {
      progress_->setValue(0);
      // Timer and size are reset before Install, so OnCanClose no longer refuses while its message
      // boxes are open.
      timer_->SetPeriod(0);
      upgrade_size_ = 0;
      std::error_code error;
      if (fs::exists(package_, error)) {
        // A fetched package must match the checksum published for its build; without one it never runs.
        const std::string expected = PublishedPackageChecksum(session_.main_values.remote_config_text);
        // An empty checksum would make the install skip the comparison. The 64 x's cannot equal a
        // hex digest, so the package is rejected as a bad file and deleted.
        Install(package_, expected.empty() ? std::string(64, 'x') : expected);
      } else {
        ShowMessageBox(QStringLiteral("下载文件失败！"));
      }
      if (!isHidden()) upgrade_->setEnabled(true);
      return;
    }
    // A stopped or failed download shows no message here; the bar keeps its last value until the
    // next download resets it.
    case DownloadNotice::kStopped:
    case DownloadNotice::kFailed:
      timer_->SetPeriod(0);
      upgrade_size_ = 0;
      upgrade_->setEnabled(true);
      return;
  }
}

// Each failure leaves the window open for another attempt; only a started updater ends it.
void UpgradeWindow::Install(const fs::path& package, const std::string& expected_sha256) {
  switch (InstallUpgradePackage(session_.program_folder(), package, expected_sha256, LocalNow(), launch_)) {
    case UpgradeOutcome::kBadFile:
      ShowMessageBox(Q(kUpgradeBadFileText), 0, Q(kUpgradeFailedTitle));
      return;
    case UpgradeOutcome::kCopyFailed:
      ShowMessageBox(Q(kUpgradeCopyFailedText), 0, Q(kUpgradeFailedTitle));
      return;
    case UpgradeOutcome::kStartFailed:
      ShowMessageBox(Q(kUpgradeStartFailedText), 0, Q(kUpgradeFailedTitle));
      return;
    case UpgradeOutcome::kStarted: {
      // The updater replaces the program files: the program's windows end.
      ui::Window* main = CurrentMainWindow();
      // Ends this window first; callers then check isHidden before using the button again.
      Destroy();
      // The main window may ask before it closes: it does so once this window's click has been handled.
      if (main != nullptr && main != this) ui::AfterHandler(main, [main] { main->Close(); });
      return;
    }
  }
}

// The timer covers the time before the size is known. Closing must wait because the download's
// notify callback holds a pointer to this window.
bool UpgradeWindow::OnCanClose() { return upgrade_size_ <= 0 && !timer_->IsRunning(); }

ui::Window* MakeUpgradeWindow(const ModuleEntry&) { return new UpgradeWindow(Session()); }

}  // namespace vz
