// The upgrade window "系统升级(先升主机)": after the administrator password it shows the database's
// version and the published build's notice, and installs a package chosen on disk or fetched from the
// maker's service (that one only with the published checksum), then hands over to the updater.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "client/admin/upgrade_package.h"
#include "platform/system/file_downloader.h"
#include "platform/ui/window.h"

class QFrame;
class QLineEdit;
class QProgressBar;

namespace vz {

class DeskSession;
struct ModuleEntry;

namespace ui {
class Button;
class HypertextBox;
class Timer;
}  // namespace ui

class UpgradeWindow : public ui::Window {
  Q_OBJECT

 public:
  // Asks the maker's service for the package address (PostToCloudUserAdmin unless replaced).
  using PackageAsker = std::function<std::string(std::string_view body)>;

  explicit UpgradeWindow(DeskSession& session, ElevatedLauncher launch = {}, PackageAsker ask = {});

  void OnConfirmPasswordClicked();
  void OnBrowseClicked();
  void OnUpgradeClicked();

 protected:
  void OnCreate() override;
  bool OnCanClose() override;

 private:
  void StartUpgradeDownload(const std::string& url, const std::string& name);
  void OnDownloadEvent(DownloadNotice notice, std::int64_t value);
  void OnTimerTick();
  void Install(const std::filesystem::path& package, const std::string& expected_sha256);

  DeskSession& session_;
  ElevatedLauncher launch_;
  PackageAsker ask_;
  std::int64_t upgrade_size_ = 0;
  std::filesystem::path package_;
  QFrame* password_panel_;
  QLineEdit* password_;
  QFrame* notice_panel_;
  ui::HypertextBox* notice_;
  QLineEdit* version_;
  QLineEdit* update_date_;
  QLineEdit* package_box_;
  ui::Button* upgrade_;
  QProgressBar* progress_;
  ui::Timer* timer_;
  FileDownloader downloader_;  // last: its worker ends before the controls go
};

ui::Window* MakeUpgradeWindow(const ModuleEntry& entry);

}  // namespace vz
