// The work of the system settings window without its controls: the switch rows it lists, the choices
// of its drop-down lists, the page-size check, this workstation's settings in sys.ini, and the one save
// batch that stores the company settings, the statuses, the document kinds and the switches together.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/system_settings.h"

namespace vz {

class DeskSession;

inline constexpr std::string_view kPageSizeRangeText = "只能设置  1-1000之间的数！";
inline constexpr std::string_view kPageSizeCaption = "每页显示数";
inline constexpr std::string_view kIdleMinutesCaption = "锁定时间";
inline constexpr std::string_view kCreateBackupFolderQuestion = "退出备份目录不存在，是否创建？";
inline constexpr std::string_view kBackupFolderFailedText = "[退出备份路径]  创建失败！";
inline constexpr std::string_view kCreateRecordingFolderQuestion = "录音文件存放目录不存在，是否创建？";
inline constexpr std::string_view kRecordingFolderFailedText = "[录音文件存放位置]  创建失败！";
inline constexpr std::string_view kSettingsSavedText = "保存完毕";

// The window parameter of the page the settings window opens at ("3" from the exit window).
inline constexpr std::string_view kSystemSettingsPageParam = "g_systemSettingsPageParam";

// An entry of a drop-down list with its entry value.
struct ValueChoice {
  std::string_view text;
  int value;
};
inline constexpr ValueChoice kLogKeepChoices[] = {
    {"1个月", 1}, {"2个月", 2}, {"6个月", 6}, {"1年", 12}, {"2年", 24}};
inline constexpr ValueChoice kLineCountChoices[] = {{"1线", 1}, {"2线", 2}, {"4线", 4}};
inline constexpr ValueChoice kDeviceChoices[] = {{"录音盒", 1}, {"来电显示盒", 2}};

// The 0-based index of the first choice whose value equals the number in the text, or -1.
int FindComboItemByValue(std::span<const ValueChoice> choices, std::string_view text);

// One on/off switch of the page 详细设置.
struct SwitchLine {
  std::string caption;
  std::string code;  // the sysinfo BH ("9997_01")
  bool on = false;
};

// The shown switches of the built-in "系统设置详情" with their values in the settings.
std::vector<SwitchLine> LoadSwitchLines(const SystemSettings& settings);

// "" when the page size box holds a whole number from 1 to 1000 ("1O" is none), else the message.
std::string PageSizeMessage(std::string_view text);
// "" when the minutes without mouse or keys before the desk locks are a whole number or empty (no
// lock), else the refusal naming the field: "1O" is no lock after 1 minute.
std::string IdleMinutesMessage(std::string_view text);
// The minutes as this workstation's key stores them: the whole number read, "" for an empty box.
std::string IdleMinutesText(std::string_view text);

// The wage reference date code for the radio buttons 接件日期 "1", 发件日期 "2", 审核日期 "3"; any other
// stored code means 完工日期, stored as "".
inline constexpr std::string_view kWageDateCodes[] = {"1", "2", "3"};

// This workstation's settings kept in sys.ini.
struct WorkstationSettings {
  bool caller_id_box = false;
  std::string device_type;  // read only: no entry writes it
  std::string line_count;   // the entry value as text, "-1" when none chosen
  bool recording = false;
  std::string recording_folder;
  bool small_call_window = false;
  bool sms_device = false;
  bool move_by_table = false;  // written only
  bool check_database = false;
  std::string idle_minutes;  // written only: the box shows the session's idle minutes
  bool order_window_mode = false;
};

class SystemSettingsController {
 public:
  explicit SystemSettingsController(DeskSession& session) : session_(session) {}

  // Replaces the session's company settings by a fresh copy from the database, the copy a save
  // compares with.
  void ReloadSettings();
  WorkstationSettings ReadWorkstation() const;
  // Writes every key in its order; the idle minutes also go to the session (0 without a number).
  void WriteWorkstation(const WorkstationSettings& values);
  // Whether this workstation is the database server's machine (where the exit backup is offered).
  bool OnServerMachine() const;

  // Sends the settings text (the stored settings with the values that differ from those the last
  // reload read put in), then the page statements, then one update per switch whose tick changed, as
  // one batch; the switches also go into the session's settings. "" when stored (the session then
  // holds the stored settings and the list page size follows them), else the error text.
  std::string Save(const std::vector<std::string>& page_statements, const std::vector<SwitchLine>& switches);
  // A status renamed on the status page: the stored 厂家结算时工单状态转换 that names the old name names
  // the new one at once, as the status and the orders do, so that leaving the window with 取消 keeps
  // the two together; the desk's settings and the shown copy follow. "" or the error.
  std::string FollowStatusRename(std::string_view old_name, std::string_view new_name);

 private:
  DeskSession& session_;
  SystemSettings shown_;
};

}  // namespace vz
