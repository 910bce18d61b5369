// DeskSession: the desk's process-wide state from start-up to exit: the program folder and its two
// settings files, the one link to the host with its data service and its push notices, the logged-in
// operator and the company settings loaded at login. main() makes the one session; windows reach it through
// Session().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/data/push_notice.h"
#include "client/data/system_settings.h"
#include "client/shell/single_instance.h"
#include "common/row.h"

namespace vz {

// Said once when a settings file could not be written, followed by its path: what the operator chose
// there is lost at the next start.
inline constexpr std::string_view kSettingsNotSavedText = "设置文件无法写入，设置没有保存：";

class LayoutTexts;
class TableGateway;

inline constexpr std::string_view kSysIniName = "sys.ini";
inline constexpr std::string_view kConnectionIniName = "sys_gsgl.ini";
// The company database that the standard login names.
inline constexpr std::string_view kLoginDatabase = "wx";

// What the main window works out once per login and every window then uses: the decimals of amounts,
// the rows of a list page, the idle minutes before the lock, this workstation's address.
struct MainWindowValues {
  int amount_decimals = 2;
  std::string local_ip_address;
  int idle_lock_minutes = 0;  // 0: never lock
  int list_page_size = 100;
  std::string remote_config_text;
};

class DeskSession {
 public:
  // The listener port stands in for an unusable port setting (tests give their own host's port).
  explicit DeskSession(std::filesystem::path program_folder, std::uint16_t listener_port = kHostListenerPort);
  ~DeskSession();
  DeskSession(const DeskSession&) = delete;
  DeskSession& operator=(const DeskSession&) = delete;

  const std::filesystem::path& program_folder() const { return program_folder_; }
  // sys.ini: the operator's login defaults and remembered choices.
  const std::filesystem::path& sys_ini_path() const { return sys_ini_path_; }
  // sys_gsgl.ini: where the host is.
  const std::filesystem::path& connection_ini_path() const { return connection_ini_path_; }

  // The host's port where the settings name none usable (for further links to the same host).
  std::uint16_t listener_port() const { return listener_port_; }
  DataClient& data_client() { return *client_; }
  DataService& data_service() { return *service_; }
  SingleInstanceLock& instance_lock() { return instance_lock_; }
  // The notices the host pushes, queued for the notice window.
  NoticeTexts& notice_texts() { return notice_texts_; }
  // The layout texts of button strips, search panels, columns and document forms: the company's stored
  // ones, else the built-in defaults. A stored text that cannot be read is said once per key.
  LayoutTexts& layouts() { return *layouts_; }
  PushNoticeHandler& push_handler() { return *push_handler_; }
  // The windows that push notices mark (the main window while it exists); nullptr: none.
  void SetPushTargets(PushNoticeTargets* targets);

  // The link state as the last connect attempt or the link's close left it.
  bool server_connected() const { return client_->IsConnected(); }

  // The company settings of the last login (empty settings before one).
  SystemSettings& settings() { return *settings_; }
  void ReplaceSettings(std::unique_ptr<SystemSettings> settings);

  // The staff record of the last login attempt (empty after a refused one) and what a successful
  // login takes from it.
  Row current_staff;
  std::string staff_name;
  std::string staff_id;
  std::string store_id;
  std::string login_password;
  // The company's name where the login tells it (the hosted edition's account), for printing.
  std::string company_name;
  // Set by the main window when it starts for a login.
  MainWindowValues main_values;
  // The company database that logins name; tests point it at a database of their own.
  std::string login_database{kLoginDatabase};

  // Ends the program with an exit code (quits the event loop); tests replace it.
  std::function<void(int code)> end_program;

 private:
  std::filesystem::path program_folder_;
  std::filesystem::path sys_ini_path_;
  std::filesystem::path connection_ini_path_;
  std::uint16_t listener_port_;
  std::unique_ptr<DataClient> client_;
  std::unique_ptr<DataService> service_;
  std::unique_ptr<SystemSettings> settings_;
  SingleInstanceLock instance_lock_;
  NoticeTexts notice_texts_;
  PushNoticeTargets push_targets_;
  std::unique_ptr<PushNoticeHandler> push_handler_;
  std::unique_ptr<TableGateway> layout_gateway_;
  std::unique_ptr<LayoutTexts> layouts_;
  std::set<std::string, std::less<>> unreadable_layouts_told_;
};

// The session of the running program; set once by main() (tests set their own).
DeskSession& Session();
bool HasSession();
void SetSession(DeskSession* session);

// The program folder: VIDAZURO_HOME when set, else the folder of the executable.
std::filesystem::path ResolveDeskFolder();

}  // namespace vz
