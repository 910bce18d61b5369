// vidazuro-screenshots DIR: the desk's windows on the offscreen platform, against a fresh company
// database served by the built host, one PNG per window into DIR. tools/screenshots.sh starts the
// MariaDB server it needs and runs it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include <unistd.h>

#include "apps/desk/desk_windows.h"
#include "apps/screenshots/tour.h"
#include "apps/screenshots/tour_host.h"
#include "client/data/write_holds.h"
#include "client/shell/desk_session.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {
// Points to the dialogs object that lives in main and does not own it. It is set only while the
// tours run, and TourDialogs dereferences it without a check, so nothing may call that function
// earlier or later.
ui::ScriptedDialogs* g_dialogs = nullptr;
// Counts failed pictures, failed seed statements and unexpected boxes; any of them turns the exit
// code to 1.
int g_failures = 0;
}  // namespace

ui::ScriptedDialogs& TourDialogs() {
  return *g_dialogs;
}

// Keeps handling events until the time is up. The test comes after the first round, so even
// Settle(0) handles events once.
void Settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (clock.elapsed() < milliseconds);
}

// A picture that cannot be written is counted and reported, but the tour goes on; callers may
// ignore the result.
bool Shoot(QWidget& widget, const QString& dir, const QString& name) {
  Settle();
  const QString path = QDir(dir).filePath(name);
  if (!ui::GrabPng(widget, path)) {
    std::cerr << "screenshots: could not write " << path.toStdString() << "\n";
    ++g_failures;
    return false;
  }
  std::cout << "screenshots: " << path.toStdString() << "\n";
  return true;
}

// Puts windows that lie over the base into its picture, in the order given, so a later one covers
// an earlier one. Parts that reach beyond the base are cut off, as the picture keeps the base's
// size.
bool ShootStack(QWidget& base, const std::vector<QWidget*>& above, const QString& dir, const QString& name) {
  Settle();
  QPixmap picture = base.grab();
  {
    // The painter has its own block because it must have finished with the pixmap before the
    // pixmap is saved.
    QPainter painter(&picture);
    // Positions are compared on the screen: with the base at (100, 50) and a menu at (272, 84),
    // the menu is drawn at (172, 34).
    const QPoint origin = base.mapToGlobal(QPoint(0, 0));
    for (QWidget* window : above) {
      // A window that was not found or is hidden is left out without counting as a failure.
      if (!window || !window->isVisible()) continue;
      // A grab has the window's contents at full strength, so its opacity is applied here.
      painter.setOpacity(window->windowOpacity());
      painter.drawPixmap(window->mapToGlobal(QPoint(0, 0)) - origin, window->grab());
    }
  }
  const QString path = QDir(dir).filePath(name);
  if (!picture.save(path, "PNG")) {
    std::cerr << "screenshots: could not write " << path.toStdString() << "\n";
    ++g_failures;
    return false;
  }
  std::cout << "screenshots: " << path.toStdString() << "\n";
  return true;
}

// Runs the statements in order and stops at the first error. Those already run are not undone, so
// a tour should give up when this returns false.
bool RunTourSql(const std::vector<std::string>& statements) {
  // The tour's own rows, set up as another desk would have left them: no save of the desk's.
  const UnheldSeedWrites seeding("the screenshot tour's seed rows", "*");
  DataClient& client = Session().data_client();
  for (const std::string& sql : statements) {
    (void)client.ExecuteUpdate(sql);
    // Success is judged by the client's error text after each statement, not by what the update
    // returned.
    if (const std::string error = client.GetLastError(); !error.empty()) {
      std::cerr << "screenshots: " << error << "\n";
      ++g_failures;
      return false;
    }
  }
  return true;
}

}  // namespace vz

int main(int argc, char** argv) {
  const QString dir = QString::fromLocal8Bit(argc > 1 ? argv[1] : "var/screenshots");
  if (!QDir().mkpath(dir)) {
    std::cerr << "screenshots: cannot make " << dir.toStdString() << "\n";
    return 1;
  }
  // The last argument 0 keeps a platform the caller has already set. It has to come before
  // EnsureApplication, since Qt chooses its platform when the application is made.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vz::ui::EnsureApplication();
  vz::RegisterDeskWindows();

  // Started before the ini file is written, which needs its port, and declared outside the
  // session's block so that it outlives the session.
  vz::TourHost host;
  if (!host.problem().empty()) {
    std::cerr << "screenshots: " << host.problem() << "\n";
    return 1;
  }
  // The desk's program folder names the tour's host.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vz_tour_desk_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the session is given the folder.
  std::ofstream(folder / "sys_gsgl.ini") << "[odbc]\nserver=127.0.0.1\nport=" << host.port()
                                         << "\nname=root\ndatabase=wx\npassword=907125kpQM\n";
  // Kept outside the block below, so that session and dialogs are gone before the folder is
  // removed and the result is returned.
  int result = 0;
  {
    vz::DeskSession session(folder, host.port());
    session.login_database = host.database();
    // Ending the program from one window would cut off the remaining tours, so the request does
    // nothing here.
    session.end_program = [](int) {};
    vz::SetSession(&session);
    // Called for a box that no tour has scripted: its text is printed and the run counts as
    // failed, but continues.
    vz::ui::ScriptedDialogs dialogs([](const QString& message) {
      std::cerr << "screenshots: unexpected box: " << message.toStdString() << "\n";
      ++vz::g_failures;
    });
    vz::g_dialogs = &dialogs;

    using Tour = void (*)(const QString&);
    // One tour a line, so that each area adds its own line.
    // clang-format off
    const Tour tours[] = {
        vz::RunShellTour,
        RunFormsTour,
        vz::RunDocDialogsTour,
        vz::RunToolbarsTour,
        vz::RunNoticesTour,
        vz::RunWorkOrderTour,
        vz::RunRightsTour,
        vz::RunMainWatchTour,
        vz::RunPickerTour,
        vz::RunBatchTour,
        vz::RunWorkOrderAuditTour,
        vz::RunOrderListTour,
        vz::RunGoodsTour,
        vz::RunCaptureTour,
        vz::RunServiceListsTour,
        vz::RunPartsPanelTour,
        vz::RunListCommandsTour,
        vz::RunWorkOrderLinesTour,
        vz::RunWorkOrderToolsTour,
        vz::RunStockListsTour,
        vz::RunPartnersTour,
        vz::RunGoodsCatalogTour,
        vz::RunReportsTour,
        vz::RunStatReportsTour,
        vz::RunStatisticsTour,
        vz::RunCatalogsTour,
        vz::RunFinanceTour,
        vz::RunStaffTour,
        vz::RunStockTakeTour,
        vz::RunImportTour,
        vz::RunSettingsTour,
        vz::RunServiceTour,
        vz::RunMessagingTour,
        vz::RunCallsTour,
        vz::RunGoodsDocumentsTour,
        vz::RunDesignerTour,
        vz::RunAdminTour,
        vz::RunHelpTour,
        vz::RunDetailRegionsTour,
        vz::RunComplaintsTour,
        vz::RunDispatchTour,
        vz::RunPartsStatusTour,
    };
    // clang-format on
    for (Tour tour : tours) tour(dir);

    // The pointers are cleared while their objects still exist, and the client is disconnected
    // while the session is still set.
    vz::g_dialogs = nullptr;
    session.data_client().Disconnect();
    vz::SetSession(nullptr);
    result = vz::g_failures == 0 ? 0 : 1;
  }
  std::filesystem::remove_all(folder);
  return result;
}
