// The work of the login window without its controls: the connection settings of sys_gsgl.ini, the
// connect, the operator's remembered choices in sys.ini (section "login"), the login itself and what
// it records, the company settings it loads and the one-desk-per-folder check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class DataClient;
class DeskSession;

inline constexpr std::string_view kWrongOperatorText = "您输入的操作员号或密码错误！";
inline constexpr std::string_view kAlreadyRunningText = "Vidazuro已运行！";
inline constexpr std::string_view kMissingSettingsTitle = "系统错误";
inline constexpr std::string_view kMissingSettingsText =
    "无法启动此程序，因为计算机中丢失 sys_gsgl.ini。快捷方式是否建错了？或重新安装相同版本，解决此问题。";
// The most entries the remembered-login list keeps.
inline constexpr int kLoginStaffListSize = 12;

// One entry of the remembered-login list: the staff row's ID and the staff number typed.
struct LoginStaffEntry {
  std::string id;
  std::string name;
  bool operator==(const LoginStaffEntry&) const = default;
};

// The list text (a JSON array, newest last) read into entries in stored order; empty for an empty
// or unreadable text.
std::vector<LoginStaffEntry> ReadLoginStaffList(std::string_view list_json);
// The list text after a login of that staff: the staff's earlier entry and all but the 11 newest of
// the others go, the staff's entry is appended.
std::string RememberLoginStaff(std::string_view list_json, std::string_view staff_id,
                               std::string_view staff_code);

// What the login windows say when the host's machine took the connection but the host answered nothing,
// and when the operator stopped waiting for the host during a login.
inline constexpr std::string_view kHostNoAnswerStatus = "连接系统服务器失败！服务器没有响应。";
inline constexpr std::string_view kLoginGivenUpStatus = "服务器没有响应，已停止等待，本次登录未完成。";

// How a link to a host came out. The machine's system takes a connection for a frozen host too: the link
// counts only once the host itself answered its opening.
enum class HostLink { kAnswered, kNoLink, kNoAnswer };
// Links the client to the server ("" : [odbc] server) and waits for the host's answer, which the
// operator's 不再等待 gives up; a link the host did not answer goes.
HostLink LinkToHost(DataClient& client, std::string_view server);

// A field of the connection panel: its key in section "odbc" and its caption.
struct ConnectionField {
  std::string_view key;
  std::string_view caption;
  int width;
  bool masked;
};
inline constexpr ConnectionField kConnectionFields[] = {
    {"server", "服务器地址", 130, false},   {"name", "登录名称", 100, false},
    {"database", "数据库名称", 130, false}, {"port", "登录端口", 100, false},
    {"password", "数据库密码", 130, true},
};
// What "默认" of the help balloon puts into the database password field.
inline constexpr std::string_view kDefaultDatabasePassword = "907125kpQM";

class LoginController {
 public:
  explicit LoginController(DeskSession& session);

  bool SettingsFileExists() const;

  // Section "odbc" of sys_gsgl.ini.
  std::string ConnectionValue(std::string_view key) const;
  // Writes the values in order; the file stays readable by its owner only. False when a write failed.
  [[nodiscard]] bool SaveConnectionSettings(const std::vector<std::pair<std::string, std::string>>& values);

  // True when sys_gsgl.ini names a server; without one the desk contacts nothing.
  bool HasServerAddress() const;
  // Opens the link to the host that sys_gsgl.ini names and waits for the host's first answer on it;
  // false without a server address, a link or that answer.
  bool Connect();
  // After a failed Connect: the host's machine took the connection but the host answered nothing (it
  // is frozen, or the operator stopped waiting for it).
  bool HostDidNotAnswer() const { return host_did_not_answer_; }

  // The remembered choices of section "login" of sys.ini.
  std::string LastStaffCode() const;  // "000" when none
  std::string RememberedPassword() const;
  bool AutoLoginTicked() const;
  // The remembered-login list, newest first.
  std::vector<LoginStaffEntry> RememberedStaff() const;

  struct Outcome {
    bool logged_in = false;
    std::string message;           // what to show when refused
    bool version_warning = false;  // the database is of another version
  };
  // Logs the operator in; the session's staff record is replaced either way, and only a successful
  // login sets the operator's name, id, store and password. Writes nothing.
  Outcome LogIn(std::string_view staff_code, std::string_view password);
  // After a successful login: the operator's choices into sys.ini (the password only when it is to
  // be remembered) and the remembered-login list. False when sys.ini could not be written.
  [[nodiscard]] bool RecordLogin(std::string_view staff_code, bool remember_password, bool auto_login);
  // Takes back what a login left in the session (the operator's record, name, id, store and password),
  // for a login given up before its end.
  void ForgetLogin();
  // Loads the company settings into the session.
  void LoadCompanySettings();
  // False when the company forbids a second desk and another desk of this program folder runs; the
  // link is then closed.
  bool CheckSingleClientInstance();

 private:
  [[nodiscard]] bool WriteLogin(std::string_view key, std::string_view value) const;
  std::string ReadLogin(std::string_view key, std::string_view fallback = {}) const;

  DeskSession& session_;
  bool host_did_not_answer_ = false;
};

}  // namespace vz
