/*
 * Reads the settings files, the company settings and the session, and turns them into values,
 * texts and yes/no answers that a window can use without any widget code here. The settings are
 * read afresh on each call and none are kept in the class, so a changed entry counts from the next
 * call. The one call that goes out to a web host is the configuration fetch in LoadValues; its
 * text is handed back in the values, and NewerBuildPublished judges it afterwards.
 * CleanUpOperationLog is the method that changes stored data, and it relies on the recorded date
 * to limit how often it does so.
 */
#include "client/shell/main_window_controller.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "client/documents/document_service.h"
#include "client/shell/desk_session.h"
#include "client/shell/local_address.h"
#include "client/shell/permission.h"
#include "common/http_request.h"
#include "common/ini_file.h"
#include "common/json_object.h"

namespace vz {

namespace {

// Builds are compared as doubles, so a difference must exceed this to count. One step such as
// 20.0505 to 20.0506 is 0.0001, far above it.
constexpr double kTolerance = 1e-7;

// Leading digits are enough for std::stoll, so "12abc" gives 12. Empty, non-numeric or overflowing
// text throws and becomes 0, which the callers treat as "not set".
long long WholeNumber(const std::string& text) {
  try {
    return std::stoll(text);
  } catch (...) {
    return 0;
  }
}

// The published configuration text; empty when no host is set or nothing usable came back.
std::string FetchRemoteConfiguration(const std::string& host) {
  if (host.empty()) return {};
  HttpRequest request;
  // LoadValues waits for this request, so both limits are kept to a few seconds; a failed fetch
  // ends as empty text and holds nothing else up.
  request.SetTimeouts(std::chrono::seconds(3), std::chrono::seconds(5));
  request.Open(host + "/download/Update/VeRovaviRev.txt");
  request.Send();
  return request.GetStatus() == 200 ? request.GetResponseBody() : std::string();
}

}  // namespace

std::string MainWindowController::SysIni(std::string_view section, std::string_view key,
                                         std::string_view fallback) const {
  return IniFile(session_.sys_ini_path().string()).Read(section, key, fallback);
}

MainWindowValues MainWindowController::LoadValues() const {
  MainWindowValues values;
  values.local_ip_address = FirstLocalAddress();
  // A negative entry is raised to 0, and text that is no number is 0 already.
  values.idle_lock_minutes = int(std::max(0LL, WholeNumber(SysIni("其它", "键鼠无动作", "0"))));
  values.list_page_size = int(WholeNumber(session_.settings().GetPageSize()));
  if (values.list_page_size < 1) values.list_page_size = 100;
  values.remote_config_text = FetchRemoteConfiguration(UpdateHost());
  return values;
}

void MainWindowController::CreateWorkingFolders() const {
  for (const char* folder : {"backup", "temp", "report", "pic"}) {
    // The error_code form does not throw, so one folder that fails does not stop the others. A
    // folder that exists already is no error.
    std::error_code ignored;
    std::filesystem::create_directories(session_.program_folder() / folder, ignored);
  }
}

std::string MainWindowController::OperatorText() const {
  std::string text = "    操作员：" + session_.current_staff.Get("MC");
  // Going through a number means that only digits reach the condition text; an empty or zero store
  // ID skips the lookup.
  if (const long long store = WholeNumber(session_.store_id); store > 0) {
    std::string condition = "ID ='" + std::to_string(store) + "'";
    text += "(" + session_.data_service().LookupValue("mdxx", "MC", condition) + ")";
  }
  return text;
}

std::string MainWindowController::ServerText() const {
  const std::string server = IniFile(session_.connection_ini_path().string()).Read("odbc", "server");
  return server + "，" + SysIni("login", "database");
}

bool MainWindowController::OnServerMachine(std::string_view local_ip_address) const {
  if (local_ip_address.empty()) return true;
  const std::string server = IniFile(session_.connection_ini_path().string()).Read("odbc", "server");
  // The addresses are compared as text, so a server entered by host name does not match here.
  return server == "127.0.0.1" || server == local_ip_address;
}

bool MainWindowController::ShowsOrderTab() const {
  if (session_.settings().GetRemindersOff() == "真") return false;
  return RightsGrant("2109", RightsOf(session_.current_staff)) && WholeNumber(session_.store_id) > 0 &&
         SysIni("提醒设置", "门店接单提醒关闭") != "真";
}

bool MainWindowController::ShowsWechatTab() const {
  if (session_.settings().GetRemindersOff() == "真") return false;
  return SysIni("提醒设置", "微信提醒关闭") != "真";
}

std::string MainWindowController::UpdateHost() const {
  return IniFile(session_.connection_ini_path().string()).Read("update", "host");
}

namespace {

std::chrono::year_month_day Day(const DateTime& value) {
  return std::chrono::year{value.year} / std::chrono::month{unsigned(value.month)} /
         std::chrono::day{unsigned(value.day)};
}

// Zero-padded year-month-day text, such as 2026-08-31, is used both for the ini entry and for the
// RQ condition.
std::string DayText(std::chrono::year_month_day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()),
                unsigned(day.day()));
  return text;
}

}  // namespace

bool MainWindowController::CleanUpOperationLog(const DateTime& today, std::string* not_saved) {
  using namespace std::chrono;
  IniFile sys_ini(session_.sys_ini_path().string());
  const std::string today_text = DayText(Day(today));
  const std::optional<DateTime> recorded = ParseDateTime(sys_ini.Read("日志", "日志清理日期"));
  const auto record_today = [&] {
    if (!sys_ini.Write("日志", "日志清理日期", today_text) && not_saved)
      *not_saved = std::string(kSettingsNotSavedText) + session_.sys_ini_path().string();
  };
  if (!recorded) {
    record_today();
    return false;
  }
  // Whole calendar days are compared: 2026-08-25 to 2026-08-31 is six and returns here. A recorded
  // date in the future gives a negative difference and returns too.
  if (sys_days(Day(today)) - sys_days(Day(*recorded)) < days(7)) return false;
  const long long months_kept = WholeNumber(session_.settings().GetLogCleanupTime());
  // This leaves before today is recorded, so the old date stays and the setting is looked at again
  // on the next call.
  if (months_kept < 1 || months_kept > 24) return false;
  year_month_day cut_off = Day(today) - months(months_kept);
  // Subtracting months keeps the day number, which may not exist: 2026-08-31 less six months is
  // 2026-02-31, and this turns it into 2026-02-28.
  if (!cut_off.ok()) cut_off = cut_off.year() / cut_off.month() / std::chrono::last;
  record_today();
  DocumentService documents(session_.data_client());
  // An empty answer from the delete counts as success.
  return documents.DeleteOperationLogsWhere("RQ<='" + DayText(cut_off) + "'").empty();
}

std::string MainWindowController::ExitBackupFolder() const {
  std::string folder = session_.settings().GetBackupFolder();
  if (folder.empty()) folder = (session_.program_folder() / "backup").string();
  std::error_code error;
  // With an error_code a path that cannot be examined counts as no folder instead of throwing.
  return std::filesystem::is_directory(folder, error) ? folder : std::string();
}

std::string MainWindowController::WebSite() const {
  return IniFile(session_.connection_ini_path().string()).Read("update", "website");
}

// Unparsable JSON, a missing entry or a value that is no number all answer false, so a bad reply
// never announces an update. 20.0506 against 20.0505 differs by 0.0001 and is newer; an equal
// build differs by 0 and is not.
bool NewerBuildPublished(const std::string& remote_config_text) {
  if (remote_config_text.empty()) return false;
  JsonObject json;
  if (!json.Parse(remote_config_text)) return false;
  double build = 0;
  try {
    build = std::stod(json.GetValue("zido_ve_dovaz.Build"));
  } catch (...) {
    return false;
  }
  return build > kTolerance && build - kProgramBuild > kTolerance;
}

}  // namespace vz
