/*
 * Takes the desk from the display check to its exit code. RunDesk builds the application first,
 * then Qt's Chinese texts and the session, and publishes the session through SetSession before the
 * start-up window is shown. Control then stays in the event loop until something ends it.
 * Afterwards the link is closed and the session withdrawn before it is destroyed.
 */
#include "client/shell/desk_start.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "client/shell/desk_session.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/shell/message_window.h"
#include "client/shell/startup_window.h"

namespace vz {

namespace {
// A variable set to the empty string counts as not set.
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}
}  // namespace

bool LoadQtChinese(QObject* owner) {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // "qt" gathers the catalogues of the Qt modules the desk uses (base, multimedia, ...).
  auto* translator = new QTranslator(owner);
  // QLocale() is the default set above, so that call must come first; the name searched for starts
  // as "qt_zh_CN".
  if (!translator->load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

bool DeskHasDisplay() {
  return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

int RunDesk(int argc, char** argv) {
  // This must precede QApplication, which aborts the process when it cannot open a display.
  if (!DeskHasDisplay()) {
    std::cerr
        << "vidazuro-desk: no display to show its windows on (DISPLAY and WAYLAND_DISPLAY are not set)\n";
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Vidazuro"));
  if (!LoadQtChinese(&application)) std::cerr << "vidazuro-desk: Qt's Chinese translations were not found\n";
  auto session = std::make_unique<DeskSession>(ResolveDeskFolder());
  SetSession(session.get());
  // Held from the start, so that a second desk of this folder sees the first however they log in.
  session->instance_lock().TryAcquire();
  DeskDialogHost dialogs;
  InstallDropDownPopup();
  (new StartupWindow(*session))->Show();
  const int code = QApplication::exec();
  session->data_client().Disconnect();
  SetSession(nullptr);
  return code;
}

}  // namespace vz
