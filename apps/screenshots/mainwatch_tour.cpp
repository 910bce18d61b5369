// The main window's own dialogs: the lock window over an idle desk and the exit window, with the
// backup folder shown and with the advice that links to the settings when the folder is missing.
#include <QLineEdit>

#include "apps/screenshots/tour.h"
#include "client/shell/desk_session.h"
#include "client/shell/exit_window.h"
#include "client/shell/lock_window.h"
#include "client/shell/main_window_slot.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

void TourLockWindow(DeskSession& session, const QString& dir) {
  bool unlocked = false;
  auto* lock = new LockWindow(session, unlocked);
  lock->Show(CurrentMainWindow());
  (void)ui::Type(lock, QStringLiteral("编辑框密码"), QStringLiteral("946"));
  Shoot(*lock, dir, QStringLiteral("lock-window.png"));
  lock->Destroy();
}

void TourExitWindow(DeskSession& session, const QString& dir) {
  ExitOutcome outcome;
  auto* exit = new ExitWindow(session, outcome, true);
  exit->Show(CurrentMainWindow());
  Shoot(*exit, dir, QStringLiteral("exit-window.png"));
  exit->Destroy();

  const std::string kept = session.settings().GetBackupFolder();
  session.settings().SetBackupFolder((session.program_folder() / "no-such-folder").string());
  exit = new ExitWindow(session, outcome, true);
  exit->Show(CurrentMainWindow());
  Shoot(*exit, dir, QStringLiteral("exit-window-no-folder.png"));
  exit->Destroy();
  session.settings().SetBackupFolder(kept);
}

}  // namespace

void RunMainWatchTour(const QString& dir) {
  DeskSession& session = Session();
  TourLockWindow(session, dir);
  TourExitWindow(session, dir);
}

}  // namespace vz
