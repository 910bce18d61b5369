// What the main window works out without widgets: the values it sets up once per login (page size,
// idle minutes, amount decimals, workstation address), the working folders it creates, its status
// texts, which order tabs the operator sees, and whether a published build is newer than this one.
#pragma once

#include <string>
#include <string_view>

#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"

namespace vz {

inline constexpr double kProgramBuild = 20.0505;

class MainWindowController {
 public:
  explicit MainWindowController(DeskSession& session) : session_(session) {}

  // The values of this login, read from the settings files and the company settings.
  MainWindowValues LoadValues() const;
  // backup, temp, report and pic below the program folder; a folder that cannot be made is skipped.
  void CreateWorkingFolders() const;

  // "    操作员：" + name, and "(" + store name + ")" when the operator belongs to a store.
  std::string OperatorText() const;
  // The server of sys_gsgl.ini, "，", the database of the last login.
  std::string ServerText() const;
  // Backup and restore are offered on the host's own machine only (or when no address is known).
  bool OnServerMachine(std::string_view local_ip_address) const;

  // The order-acceptance tab (13) and the WeChat order tab (14).
  bool ShowsOrderTab() const;
  bool ShowsWechatTab() const;

  // Trims the operation log when the main window ends: once seven days or more have passed since the
  // recorded clean-up date (sys.ini [日志] 日志清理日期), the rows dated up to the kept months (1 to 24,
  // the company setting) before today go, and today becomes the recorded date. Without a recorded
  // date only today is recorded. Answers whether rows were deleted; a date that could not be
  // recorded leaves the message in not_saved.
  bool CleanUpOperationLog(const DateTime& today, std::string* not_saved = nullptr);

  // The folder of the exit backup: the company setting "系统备份目录", else backup below the program folder;
  // empty when that folder does not exist.
  std::string ExitBackupFolder() const;

  // The host of the published build file (sys_gsgl.ini [update] host); empty (no check at all) unless the
  // settings name one.
  std::string UpdateHost() const;
  // The maker's web site for the module code "website"; empty (nothing opens) unless set.
  std::string WebSite() const;

 private:
  std::string SysIni(std::string_view section, std::string_view key, std::string_view fallback = {}) const;

  DeskSession& session_;
};

// True when the remote configuration text names a build (at "zido_ve_dovaz.Build") newer than this one.
bool NewerBuildPublished(const std::string& remote_config_text);

}  // namespace vz
