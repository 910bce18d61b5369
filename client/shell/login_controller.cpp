/*
 * Does the login's file and host work on a shared DeskSession. Connect must succeed before LogIn,
 * which fills the session with the operator. RecordLogin then copies from the session into
 * sys.ini, and CheckSingleClientInstance judges by the settings that LoadCompanySettings put
 * there. The ini files are read anew at each question, so a saved change counts at the next call.
 */
#include "client/shell/login_controller.h"

#include <sys/stat.h>

#include <filesystem>

#include "client/data/data_service.h"
#include "client/data/system_settings.h"
#include "client/shell/desk_session.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::string_view kOdbc = "odbc";
constexpr std::string_view kLogin = "login";
constexpr std::string_view kTrue = "真";
constexpr std::string_view kFalse = "假";

// Both settings files may hold passwords: whatever the desk writes stays its owner's alone.
bool WriteSetting(const std::filesystem::path& path, std::string_view section, std::string_view key,
                  std::string_view value) {
  IniFile file(path.string());
  // The create mode is for a file that does not exist yet; the chmod after the write narrows one
  // that already existed with wider rights.
  file.SetCreateMode(0600);
  const bool written = file.Write(section, key, value);
  ::chmod(path.c_str(), 0600);
  return written;
}

}  // namespace

std::vector<LoginStaffEntry> ReadLoginStaffList(std::string_view list_json) {
  std::vector<LoginStaffEntry> entries;
  JsonObject list;
  InitJsonObject(list);
  if (Trim(list_json).empty() || !list.Parse(list_json) || list.GetValueType() != kJsonTypeArray)
    return entries;
  const int count = list.GetArrayLength();
  for (int i = 0; i < count; ++i) {
    const std::string at = "[" + std::to_string(i) + "]";
    entries.push_back({list.GetValue(at + ".ID"), list.GetValue(at + ".name")});
  }
  return entries;
}

std::string RememberLoginStaff(std::string_view list_json, std::string_view staff_id,
                               std::string_view staff_code) {
  JsonObject list;
  InitJsonObject(list);
  if (Trim(list_json).empty() || !list.Parse(list_json) || list.GetValueType() != kJsonTypeArray)
    list.ResetRoot(kJsonTypeArray);
  const int n = list.GetArrayLength();
  // Walks from newest to oldest, so a removal does not shift the positions still to be visited. n
  // - k is the number of newer entries in the stored list: with n = 12, only k = 1 gives 11 > 10
  // and goes, leaving 11 and room for the new one. The staff's own old entry counts as a position
  // too, so a repeated login can leave 11 entries in all.
  for (int k = n; k >= 1; --k) {
    const bool same_staff = list.GetValue("[" + std::to_string(k - 1) + "].ID") == staff_id;
    if (same_staff || n - k > kLoginStaffListSize - 2) list.RemoveElement(k - 1);
  }
  list.PushValue("{\"ID\":" + JsonQuote(staff_id) + ",\"name\":" + JsonQuote(staff_code) + "}", {}, true);
  return list.ToJson();
}

HostLink LinkToHost(DataClient& client, std::string_view server) {
  if (!client.Connect(server)) return HostLink::kNoLink;
  return client.AwaitHostAnswer() ? HostLink::kAnswered : HostLink::kNoAnswer;
}

LoginController::LoginController(DeskSession& session) : session_(session) {}

bool LoginController::SettingsFileExists() const {
  // With an error code the check does not throw; a path that cannot be examined counts as missing.
  std::error_code error;
  return std::filesystem::is_regular_file(session_.connection_ini_path(), error);
}

std::string LoginController::ConnectionValue(std::string_view key) const {
  return IniFile(session_.connection_ini_path().string()).Read(kOdbc, key);
}

bool LoginController::SaveConnectionSettings(const std::vector<std::pair<std::string, std::string>>& values) {
  bool all = true;
  // The write stands before "&& all", so one failed value does not keep the later ones from being
  // written.
  for (const auto& [key, value] : values)
    all = WriteSetting(session_.connection_ini_path(), kOdbc, key, value) && all;
  return all;
}

bool LoginController::HasServerAddress() const {
  return !Trim(ConnectionValue("server")).empty();
}

bool LoginController::Connect() {
  host_did_not_answer_ = false;
  DataClient& client = session_.data_client();
  if (!HasServerAddress()) {
    // A link from an earlier address must not stay open once the address is gone.
    client.Disconnect();
    return false;
  }
  const HostLink link = LinkToHost(client, "");
  host_did_not_answer_ = link == HostLink::kNoAnswer;
  return link == HostLink::kAnswered;
}

std::string LoginController::ReadLogin(std::string_view key, std::string_view fallback) const {
  return IniFile(session_.sys_ini_path().string()).Read(kLogin, key, fallback);
}

bool LoginController::WriteLogin(std::string_view key, std::string_view value) const {
  return WriteSetting(session_.sys_ini_path(), kLogin, key, value);
}

std::string LoginController::LastStaffCode() const {
  return ReadLogin("deptstaffBH", "000");
}
std::string LoginController::RememberedPassword() const {
  return ReadLogin("deptstaffpass");
}
bool LoginController::AutoLoginTicked() const {
  // A missing key reads as empty and so counts as not ticked.
  return ReadLogin("自动登录") == kTrue;
}

std::vector<LoginStaffEntry> LoginController::RememberedStaff() const {
  std::vector<LoginStaffEntry> entries = ReadLoginStaffList(ReadLogin("logindeps"));
  return {entries.rbegin(), entries.rend()};
}

LoginController::Outcome LoginController::LogIn(std::string_view staff_code, std::string_view password) {
  DataService& service = session_.data_service();
  session_.current_staff = service.LogIn("", staff_code, password, session_.login_database);
  Outcome outcome;
  // An error from the service is shown as it stands; the desk's own text is for a reply with
  // neither an error nor a staff row.
  if (const std::string error = service.GetLastError(); !error.empty()) {
    outcome.message = error;
    return outcome;
  }
  if (session_.current_staff.GetID() <= 0) {
    outcome.message = std::string(kWrongOperatorText);
    return outcome;
  }
  outcome.logged_in = true;
  outcome.version_warning = NeedsVersionWarning(session_.current_staff);
  session_.staff_name = session_.current_staff.Get("MC");
  session_.staff_id = session_.current_staff.Get("ID");
  session_.store_id = session_.current_staff.Get("MDID");
  session_.login_password = std::string(password);
  return outcome;
}

bool LoginController::RecordLogin(std::string_view staff_code, bool remember_password, bool auto_login) {
  // A failed write skips the rest of this group, but the writes below are still tried and the
  // failure is kept in the result.
  bool written = WriteLogin("companyid", "") && WriteLogin("deptstaffBH", staff_code) &&
                 WriteLogin("database", session_.login_database) &&
                 WriteLogin("dbname", session_.login_database);
  // The empty text matters: it overwrites a password remembered by an earlier login.
  written = WriteLogin("deptstaffpass", remember_password ? session_.login_password : "") && written;
  written = WriteLogin("自动登录", auto_login ? kTrue : kFalse) && written;
  // The list entry uses the session's staff_id, so LogIn must have succeeded before.
  return WriteLogin("logindeps", RememberLoginStaff(ReadLogin("logindeps"), session_.staff_id, staff_code)) &&
         written;
}

// Leaves the link, the loaded settings and sys.ini as they are.
void LoginController::ForgetLogin() {
  session_.current_staff = Row();
  session_.staff_name.clear();
  session_.staff_id.clear();
  session_.store_id.clear();
  session_.login_password.clear();
}

void LoginController::LoadCompanySettings() {
  session_.ReplaceSettings(SettingsLoader::LoadSettings(session_.data_service()));
}

bool LoginController::CheckSingleClientInstance() {
  // When a second desk is allowed, the lock is not even tried.
  if (session_.settings().GetSingleInstance() != kTrue) return true;
  if (session_.instance_lock().TryAcquire()) return true;
  session_.data_client().Disconnect();
  return false;
}

}  // namespace vz
