/*
 * Puts the desk's dialogs around ClientBackupController, which does the backup or restore itself
 * and reaches the screen through the callbacks made here. The commands check the right, ask the
 * operator for a path or the restore code, run the controller under the busy indicator and report
 * what is left to report. The exit backup skips the right and the dialogs and hands its result to
 * the caller.
 */
#include "client/admin/client_backup_commands.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "client/admin/client_backup_controller.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

// The main window's "进度条1" while a main window exists.
QProgressBar* MainProgressBar() {
  ui::Window* main = CurrentMainWindow();
  return main ? main->Find<QProgressBar>(QStringLiteral("进度条1")) : nullptr;
}

// The callbacks hold no pointer to the main window: each looks it up when called, so without one
// the progress calls do nothing to a bar.
ClientBackupView MainWindowView() {
  ClientBackupView view;
  view.start_progress = [](int maximum) {
    if (QProgressBar* bar = MainProgressBar()) {
      // The bar starts at 1, so a backup with maximum 5 is full after its four steps: tables
      // counted, archive received, file written, all succeeded.
      bar->setRange(0, maximum);
      bar->setValue(1);
      bar->show();
    }
  };
  view.step = [] {
    if (QProgressBar* bar = MainProgressBar()) bar->setValue(std::min(bar->value() + 1, bar->maximum()));
    // The work runs on the thread of the event loop, so the bar is repainted and other waiting
    // events are handled here, in the middle of a backup or restore.
    QCoreApplication::processEvents();
  };
  view.hide_progress = [] {
    if (QProgressBar* bar = MainProgressBar()) bar->hide();
  };
  view.show = [](const std::string& text, const std::string& title) { ShowMessageBox(Q(text), 0, Q(title)); };
  view.ask_continue = [](const std::string& question) {
    return ShowMessageBox(Q(question), ui::kButtonsYesNo) == ui::kAnswerYes;
  };
  view.choose_archive = [](const std::string& start) -> std::optional<std::string> {
    std::optional<QString> chosen =
        ui::OpenFileDialog(QString(), Q(kClientRestoreFilter), Q(start), CurrentMainWindow());
    // An empty path counts as a cancel, and the controller then stops before it unpacks or changes
    // anything.
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    return chosen->toStdString();
  };
  return view;
}

// The save dialog's default extension.
std::string WithArchiveExtension(const QString& chosen) {
  const std::string path = chosen.toStdString();
  // "July" becomes "July.qvk", while "July.zip" keeps the extension the operator typed.
  return std::filesystem::path(path).has_extension() ? path : path + ".qvk";
}

}  // namespace

void RunBackupDialog(DeskSession& session) {
  if (!CheckPermission("1101")) return;
  ClientBackupController controller(session, MainWindowView());
  const QString start = Q(controller.StartFolder());
  const std::optional<QString> chosen =
      ui::SaveFileDialog(QString(), Q(kClientBackupFilter), start, CurrentMainWindow());
  if (!chosen || chosen->isEmpty()) return;
  ShowBusyIndicator();
  // Not const, because WriteBackup renames it when tables failed: with two failures "a.qvk" is
  // written as "a失败数2.qvk" and the result is still false.
  std::string archive = WithArchiveExtension(*chosen);
  if (controller.WriteBackup(archive)) {
    ShowMessageBox(Q(kClientBackupSucceededText), ui::kIconInformation);
  } else {
    ShowMessageBox(Q(kClientBackupFailedText));
  }
  HideBusyIndicator();
}

bool RunClientExitBackup(const std::string& folder) {
  // Month and day are not padded, as in "_2025年3月5日rire.qvk". A second exit backup on the same day
  // into the same folder replaces the first.
  std::string archive = ClientExitArchivePath(folder, GetCurrentDateTime());
  return ClientBackupController(Session(), MainWindowView()).WriteBackup(archive);
}

void RunRestoreDialog(DeskSession& session) {
  const std::filesystem::path temp = session.program_folder() / "temp";
  std::error_code error;
  // The folder is looked for first because create_directories also returns false when it already
  // exists. The controller unpacks the archive into a numbered folder below it.
  if (!std::filesystem::is_directory(temp, error) && !std::filesystem::create_directories(temp, error)) {
    ShowMessageBox(Q(kClientRestoreNoTempText));
    return;
  }
  if (!CheckPermission(kRestoreRight)) return;
  const std::optional<QString> code =
      ui::InputBox(Q(kClientRestorePrompt) + Q(kClientRestoreCode), Q(kClientRestoreTitle), QString(),
                   CurrentMainWindow());
  // A cancel ends silently; an empty answer is a wrong code and gets the message.
  if (!code) return;
  if (*code != Q(kClientRestoreCode)) {
    ShowMessageBox(Q(kClientRestoreWrongCodeText), 0, Q(kClientRestoreWrongCodeTitle));
    return;
  }
  ShowBusyIndicator();
  // Restore asks for the archive itself, so a cancel there also comes back as false, and no
  // further message is shown here.
  const bool restored = ClientBackupController(session, MainWindowView()).Restore();
  HideBusyIndicator();
  if (!restored) return;
  // The tables under the open windows are gone: the program ends without the exit window.
  if (ui::Window* main = CurrentMainWindow()) main->Destroy();
  if (session.end_program) session.end_program(0);
}

ui::Window* RunBackupModule(const ModuleEntry&) {
  RunBackupDialog(Session());
  // Null comes back whether the command succeeded, failed or was cancelled, so it says nothing
  // about the outcome.
  return nullptr;
}

ui::Window* RunRestoreModule(const ModuleEntry&) {
  RunRestoreDialog(Session());
  return nullptr;
}

}  // namespace vz
