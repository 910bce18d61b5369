#include "client/admin/system_settings_controller.h"

#include <cmath>
#include <memory>

#include "client/data/system_settings.h"
#include "client/documents/layout_defaults.h"
#include "client/documents/layout_text.h"
#include "client/documents/typed_numbers.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_window_controller.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {
namespace {

constexpr std::string_view kTrue = "真";
constexpr std::string_view kFalse = "假";

std::string_view Flag(bool on) {
  return on ? kTrue : kFalse;
}

// The sys.ini keys in the order they are written.
struct IniKey {
  std::string_view section;
  std::string_view key;
};
constexpr IniKey kCallerIdBoxKey{"来电录音", "起用来电显示盒"};
constexpr IniKey kDeviceTypeKey{"来电录音", "线路类型"};
constexpr IniKey kLineCountKey{"来电录音", "线路数"};
constexpr IniKey kRecordingKey{"来电录音", "录音启用"};
constexpr IniKey kRecordingFolderKey{"来电录音", "录音目录"};
constexpr IniKey kSmallWindowKey{"来电录音", "弹出窗口方式"};
constexpr IniKey kSmsDeviceKey{"短信", "起用短信"};
constexpr IniKey kMoveByTableKey{"安装维修", "工单移动按表"};
constexpr IniKey kCheckDatabaseKey{"其它", "检查数据库"};
constexpr IniKey kIdleMinutesKey{"其它", "键鼠无动作"};
constexpr IniKey kOrderWindowKey{"窗口", "工单窗口弹出模式"};

}  // namespace

int FindComboItemByValue(std::span<const ValueChoice> choices, std::string_view text) {
  const double number = LeadingNumber(text);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (std::fabs(choices[i].value - number) <= 1e-7) return static_cast<int>(i);
  }
  return -1;
}

std::vector<SwitchLine> LoadSwitchLines(const SystemSettings& settings) {
  std::vector<SwitchLine> lines;
  JsonObject layout;
  if (!ParseLayoutText(BuiltInLayoutText(BuiltInLayout::kSystemSettingsDetails), layout)) return lines;
  for (const std::string& name : layout.GetMemberNames("H")) {
    if (!(LeadingNumber(layout.GetValue(LayoutPath({"H", name, "w"}))) > 1e-7)) continue;
    SwitchLine line;
    line.caption = layout.GetValue(LayoutPath({"H", name, "c"}));
    line.code = name.substr(1);
    line.on = settings.GetByName(line.code) == kTrue;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string PageSizeMessage(std::string_view text) {
  const long long size = WholeTypedInteger(text).value_or(0);
  if (size > 1000 || size < 1) return std::string(kPageSizeCaption) + std::string(kPageSizeRangeText);
  return {};
}

std::string IdleMinutesMessage(std::string_view text) {
  return IsTypedWholeNumber(text) ? std::string() : NotANumberText(kIdleMinutesCaption);
}

std::string IdleMinutesText(std::string_view text) {
  const std::optional<long long> minutes = WholeTypedInteger(text);
  return minutes ? std::to_string(*minutes) : std::string();
}

void SystemSettingsController::ReloadSettings() {
  session_.ReplaceSettings(SettingsLoader::LoadSettings(session_.data_service()));
  shown_ = session_.settings();
}

WorkstationSettings SystemSettingsController::ReadWorkstation() const {
  const IniFile ini(session_.sys_ini_path().string());
  const auto read = [&ini](const IniKey& key) { return ini.Read(key.section, key.key); };
  WorkstationSettings values;
  values.caller_id_box = read(kCallerIdBoxKey) == kTrue;
  values.device_type = read(kDeviceTypeKey);
  values.line_count = read(kLineCountKey);
  values.recording = read(kRecordingKey) == kTrue;
  values.recording_folder = read(kRecordingFolderKey);
  values.small_call_window = read(kSmallWindowKey) == kTrue;
  values.sms_device = read(kSmsDeviceKey) == kTrue;
  values.check_database = read(kCheckDatabaseKey) == kTrue;
  values.order_window_mode = read(kOrderWindowKey) == kTrue;
  return values;
}

void SystemSettingsController::WriteWorkstation(const WorkstationSettings& values) {
  const IniFile ini(session_.sys_ini_path().string());
  const auto write = [&ini](const IniKey& key, std::string_view value) {
    (void)ini.Write(key.section, key.key, value);
  };
  write(kCallerIdBoxKey, Flag(values.caller_id_box));
  write(kLineCountKey, values.line_count);
  write(kRecordingKey, Flag(values.recording));
  write(kRecordingFolderKey, values.recording_folder);
  write(kSmallWindowKey, Flag(values.small_call_window));
  write(kSmsDeviceKey, Flag(values.sms_device));
  write(kMoveByTableKey, Flag(values.move_by_table));
  write(kCheckDatabaseKey, Flag(values.check_database));
  write(kIdleMinutesKey, IdleMinutesText(values.idle_minutes));
  session_.main_values.idle_lock_minutes =
      static_cast<int>(WholeTypedInteger(values.idle_minutes).value_or(0));
  write(kOrderWindowKey, Flag(values.order_window_mode));
}

bool SystemSettingsController::OnServerMachine() const {
  return MainWindowController(session_).OnServerMachine(session_.main_values.local_ip_address);
}

std::string SystemSettingsController::FollowStatusRename(std::string_view old_name, std::string_view new_name) {
  DataService& data = session_.data_service();
  std::unique_ptr<SystemSettings> stored = SettingsLoader::LoadSettings(data);
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  if (old_name.empty() || stored->GetSettlementOrderState() != old_name) return {};
  stored->SetSettlementOrderState(new_name);
  (void)data.ExecuteBatch({SettingsLoader::BuildStoreStatement(SettingsLoader::SettingsToJson(*stored))});
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  session_.settings().SetSettlementOrderState(new_name);
  shown_.SetSettlementOrderState(new_name);
  return {};
}

std::string SystemSettingsController::Save(const std::vector<std::string>& page_statements,
                                           const std::vector<SwitchLine>& switches) {
  SystemSettings& settings = session_.settings();
  DataService& data = session_.data_service();
  // The settings text is one stored value holding every company setting: it is written from the
  // stored settings with only what this window changed put in, and a switch row only when its tick
  // changed, so that what another desk stored while the window was open stays.
  std::unique_ptr<SystemSettings> stored = SettingsLoader::LoadSettings(data);
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  for (std::size_t i = 0; i < SystemSettings::kNamedCount; ++i) {
    const std::string_view name = SystemSettings::NameOf(static_cast<SystemSettings::Id>(i));
    if (const std::string value = settings.GetByName(name); value != shown_.GetByName(name))
      stored->SetByName(name, value);
  }
  std::vector<std::string> batch = {
      SettingsLoader::BuildStoreStatement(SettingsLoader::SettingsToJson(*stored))};
  batch.insert(batch.end(), page_statements.begin(), page_statements.end());
  for (const SwitchLine& line : switches) {
    settings.SetByName(line.code, Flag(line.on));
    if (line.on == (shown_.GetByName(line.code) == kTrue)) continue;
    batch.push_back("update sysinfo set SZ='" + std::string(Flag(line.on)) + "' where BH ='" +
                    EscapeSqlText(line.code) + "'");
    stored->SetByName(line.code, Flag(line.on));
  }
  (void)data.ExecuteBatch(batch);
  std::string error = data.GetLastError();
  if (error.empty()) {
    // The desk goes on with what is stored.
    settings = *stored;
    shown_ = *stored;
    session_.main_values.list_page_size = static_cast<int>(LeadingInteger(settings.GetPageSize()));
  }
  return error;
}

}  // namespace vz
