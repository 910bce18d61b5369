// The administration windows of the rebuild and the downloads: the system rebuild with options ticked,
// and the download window part-way through a download from a loopback server.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>

#include "apps/screenshots/tour.h"
#include "client/admin/download_window.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "platform/system/testing/loopback_http_server.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

void TourSystemRebuild(const QString& dir) {
  TourDialogs().ModalWindow(QStringLiteral("系统重建"), [dir](ui::Window& window) {
    for (const char* box : {"员工资料选择框", "选择框8", "门店选择框", "单据选择框"})
      (void)ui::Click(&window, QString::fromUtf8(box));
    Settle();
    Shoot(window, dir, QStringLiteral("system-rebuild.png"));
    window.Destroy();
  });
  OpenModule("1131");
}

void TourDownloadWindow(const QString& dir) {
  testing_support::LoopbackHttpServer server(testing_support::LoopbackHttpServer::Answer::kTrickle, "");
  TourDialogs().ModalWindow(QStringLiteral("下载中..."), [dir](ui::Window& window) {
    // Until part of the file has arrived and the percentage shows it.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    (void)ui::FireTimer(&window, QStringLiteral("时钟1"));
    Settle();
    Shoot(window, dir, QStringLiteral("download-window.png"));
    window.Destroy();
  });
  const std::filesystem::path folder = Session().program_folder();
  (void)DownloadWithProgress(folder, server.Url("/download/setup.bin"), "setup.bin");
  std::error_code ignored;
  std::filesystem::remove(folder / "temp" / "setup.bin", ignored);
}

}  // namespace

void RunAdminTour(const QString& dir) {
  TourSystemRebuild(dir);
  TourDownloadWindow(dir);
}

}  // namespace vz
