/*
 * Builds the settings dialog, fills it from the stored settings and writes the operator's choices
 * back. The constructor gives each widget an object name, and the other methods find the widgets
 * again by that same text, so a renamed widget must be renamed everywhere. Opening reads the
 * settings file, the console's next backup time and the autostart entry. Nothing is stored until
 * Save runs, which also passes the new backup time to the console and can arm its SMS timer.
 * Cancelling just closes the window.
 */
#include "server/console/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "server/console/autostart_entry.h"
#include "server/console/server_console_window.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"
#include "server/request/server_settings.h"

namespace vz {
namespace fs = std::filesystem;
using namespace ui;

namespace {

// OnCreate ticks a box only when the stored text equals "真", so both sides must keep this
// spelling.
std::string Flag(bool on) {
  return on ? "真" : "假";
}

// Resolves the running binary through the /proc link, for the autostart entry. If the link can't
// be read, the result is the bare program name without a folder.
fs::path RunningProgram() {
  std::error_code failed;
  const fs::path program = fs::read_symlink("/proc/self/exe", failed);
  return failed ? fs::path("vidazuro-host") : program;
}

}  // namespace

SettingsWindow::SettingsWindow(ServerConsoleWindow& console) : console_(console) {
  setWindowTitle(QStringLiteral("设置"));
  resize(380, 250);
  auto* group = Add<QGroupBox>(QStringLiteral("其他"), QRect(8, 8, 364, 196));
  group->setTitle(QStringLiteral("其他"));
  Add<QCheckBox>(QStringLiteral("选择框自动运行"), QRect(12, 22, 160, 22), group)
      ->setText(QStringLiteral("系统启动时自动运行"));
  Add<QCheckBox>(QStringLiteral("选择框最小化"), QRect(190, 22, 160, 22), group)
      ->setText(QStringLiteral("启动后最小化"));
  Add<QLabel>(QStringLiteral("标签每天"), QRect(12, 52, 40, 22), group)->setText(QStringLiteral("每天："));
  auto* time = Add<DateBox>(QStringLiteral("日期框1"), QRect(56, 52, 110, 22), group);
  time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  time->setCalendarPopup(false);
  Add<QLabel>(QStringLiteral("标签备份"), QRect(12, 82, 70, 22), group)
      ->setText(QStringLiteral("自动备份到"));
  Add<QLineEdit>(QStringLiteral("编辑框路径"), QRect(84, 82, 210, 22), group);
  Add<QPushButton>(QStringLiteral("按钮3"), QRect(298, 82, 54, 22), group)->setText(QStringLiteral("浏览"));
  Add<QLabel>(QStringLiteral("标签提示"), QRect(12, 108, 340, 22), group)
      ->setText(QStringLiteral("备份时间请设置在空闲时。00:00表示关闭自动备份"));
  Add<QLabel>(QStringLiteral("标签次数"), QRect(12, 136, 90, 22), group)
      ->setText(QStringLiteral("起动检测次数"));
  auto* attempts = Add<QComboBox>(QStringLiteral("组合框1"), QRect(104, 136, 60, 22), group);
  // These texts are themselves the stored values: OnCreate looks them up by text and Save writes
  // the selected one.
  attempts->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
  Add<QCheckBox>(QStringLiteral("选择框启动短信设备"), QRect(190, 136, 160, 22), group)
      ->setText(QStringLiteral("起用短信设备"));
  auto* save = Add<QPushButton>(QStringLiteral("按钮确定"), QRect(200, 214, 80, 28));
  save->setText(QStringLiteral("确定"));
  auto* cancel = Add<QPushButton>(QStringLiteral("按钮取消"), QRect(290, 214, 80, 28));
  cancel->setText(QStringLiteral("取消"));

  connect(Find<QPushButton>(QStringLiteral("按钮3")), &QPushButton::clicked, this, [this] { Browse(); });
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
}

void SettingsWindow::OnCreate() {
  const IniFile settings(SettingsFilePath(console_.Host().program_folder()).string());
  // The box shows only the clock, though it is given a full date-time; Save takes just the time
  // from it.
  Find<DateBox>(QStringLiteral("日期框1"))->setDateTime(console_.NextBackupTime());
  Find<QLineEdit>(QStringLiteral("编辑框路径"))
      ->setText(QString::fromStdString(settings.Read("sz", "bf_path")));
  Find<QCheckBox>(QStringLiteral("选择框最小化"))->setChecked(settings.Read("sz", "bf_minform") == "真");
  Find<QCheckBox>(QStringLiteral("选择框自动运行"))->setChecked(AutostartEntryExists());
  auto* attempts = Find<QComboBox>(QStringLiteral("组合框1"));
  // A missing key reads as "2", which selects index 1. A stored text that isn't in the list gives
  // -1, which leaves nothing selected.
  attempts->setCurrentIndex(
      attempts->findText(QString::fromStdString(settings.Read("sz", "启动检测次数", "2"))));
  Find<QCheckBox>(QStringLiteral("选择框启动短信设备"))
      ->setChecked(settings.Read("短信", "起用短信") == "真");
}

void SettingsWindow::Browse() {
  const auto folder = FolderDialog(QStringLiteral("选择备份路径"), QString(), this);
  // A cancelled dialog leaves the path in the edit box as it was.
  if (!folder || folder->isEmpty()) return;
  QString path = *folder;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  Find<QLineEdit>(QStringLiteral("编辑框路径"))->setText(path);
}

// The folder is checked before anything is written, so answering no or a failed creation leaves
// all settings unchanged and the window open. An empty path skips the check.
void SettingsWindow::Save() {
  const fs::path folder = console_.Host().program_folder();
  const std::string path = Find<QLineEdit>(QStringLiteral("编辑框路径"))->text().toStdString();
  std::error_code failed;
  // With the error code passed in, an unreadable path counts as no directory instead of throwing.
  // An existing plain file also gets here, and creating the folder then fails.
  if (!path.empty() && !fs::is_directory(path, failed)) {
    if (MessageBox(QStringLiteral("目录不存在，是否创建？"), kButtonsYesNo | kIconQuestion, QString(),
                   this) != kAnswerYes) {
      return;
    }
    // One level only: a folder whose parent is missing is refused.
    if (!fs::create_directory(path, failed) || failed) {
      MessageBox(QStringLiteral("目录创建失败！"), kButtonsOk, QString(), this);
      return;
    }
  }
  const auto write = [&folder](std::string_view section, std::string_view key, const std::string& value) {
    SaveServerSetting(folder, section, key, value);
  };
  write("sz", "bf_minform", Flag(Find<QCheckBox>(QStringLiteral("选择框最小化"))->isChecked()));
  const QTime clock = Find<DateBox>(QStringLiteral("日期框1"))->time();
  // The chosen clock is joined to today's date, even if that time has already passed. For 02:30:15
  // the console gets today 02:30:15, while the file keeps only 02:30.
  const QDateTime next(QDate::currentDate(), clock);
  console_.SetNextBackupTime(next);
  write("sz", "bf_time", next.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString());
  write("sz", "bf_path", path);
  write("sz", "启动检测次数", Find<QComboBox>(QStringLiteral("组合框1"))->currentText().toStdString());
  const bool autostart = Find<QCheckBox>(QStringLiteral("选择框自动运行"))->isChecked();
  // A failure here is only logged; the remaining settings are still saved and the window closes.
  if (!(autostart ? WriteAutostartEntry(RunningProgram(), folder) : RemoveAutostartEntry())) {
    const std::string line = "自动运行设置失败！";
    AppendErrorLog(line);
    LogOutput(line);
  }
  const bool sms = Find<QCheckBox>(QStringLiteral("选择框启动短信设备"))->isChecked();
  write("短信", "起用短信", Flag(sms));
  // Armed after the flag is written. Clearing the box only stores the flag.
  if (sms) console_.ArmSmsTimer();
  Close();
}

}  // namespace vz
