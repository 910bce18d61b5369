/*
 * Loads the company settings and this workstation's sys.ini keys and stores them back without
 * undoing another desk's work. Two copies of the settings carry this: the session's, which the
 * window edits, and shown_, which stays as last reloaded or saved. Save takes the difference
 * between them as this window's changes and puts it into a freshly loaded text, held by its hash
 * in one batch with the page statements and the switch rows. ReloadSettings has to run before
 * editing starts, or that comparison has no true starting point. FollowStatusRename writes a
 * single setting in the same held way and moves both copies along.
 */
#include "client/admin/system_settings_controller.h"

#include <cmath>
#include <memory>

#include "client/data/system_settings.h"
#include "client/documents/layout_defaults.h"
#include "client/documents/layout_text.h"
#include "client/documents/save_batch.h"
#include "client/documents/typed_numbers.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_window_controller.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {
namespace {

// Compared exactly on reading, so other text, the empty one included, counts as off.
constexpr std::string_view kTrue = "真";
constexpr std::string_view kFalse = "假";

std::string_view Flag(bool on) {
  return on ? kTrue : kFalse;
}

// Every named setting as the stored text holds it.
JsonObject StoredForms(SystemSettings settings) {
  JsonObject forms;
  InitJsonObject(forms);
  // A text that does not parse gives an empty object, not a half-filled one.
  if (!forms.Parse(SettingsLoader::SettingsToJson(settings))) forms.Clear();
  return forms;
}

// Save skips these four, so what is stored for them passes through unchanged even where the
// session's copy differs.
bool IsCloudSmsSetting(SystemSettings::Id id) {
  using Id = SystemSettings::Id;
  return id == Id::kSmsCompanyId || id == Id::kCloudAccount || id == Id::kCloudPassword ||
         id == Id::kCloudSignature;
}

// A setting this window changed that another desk changed since the window read it.
std::string SettingChangedText(std::string_view name) {
  return "系统设置【" + std::string(name) + "】" + std::string(kEntryChangedText);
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
    // A tolerance instead of equality, since the parsed number is a double: "24" against the log
    // choices stops at index 4, while "3" runs through the list and gives -1.
    if (std::fabs(choices[i].value - number) <= 1e-7) return static_cast<int>(i);
  }
  return -1;
}

std::vector<SwitchLine> LoadSwitchLines(const SystemSettings& settings) {
  std::vector<SwitchLine> lines;
  JsonObject layout;
  // A layout that cannot be parsed gives no rows instead of an error; Save then has no switch to
  // compare.
  if (!ParseLayoutText(BuiltInLayoutText(BuiltInLayout::kSystemSettingsDetails), layout)) return lines;
  for (const std::string& name : layout.GetMemberNames("H")) {
    // A width not above zero marks a hidden switch. The negated test would also drop a width that
    // is not a number.
    if (!(LeadingNumber(layout.GetValue(LayoutPath({"H", name, "w"}))) > 1e-7)) continue;
    SwitchLine line;
    line.caption = layout.GetValue(LayoutPath({"H", name, "c"}));
    // The member name is the code behind one leading character. The name must not be empty, as
    // substr(1) throws on an empty string.
    line.code = name.substr(1);
    line.on = settings.GetByName(line.code) == kTrue;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string PageSizeMessage(std::string_view text) {
  // Text that is no whole number becomes 0 and is refused together with a typed 0; "1000" passes
  // and "1001" does not.
  const long long size = WholeTypedInteger(text).value_or(0);
  if (size > 1000 || size < 1) return std::string(kPageSizeCaption) + std::string(kPageSizeRangeText);
  return {};
}

std::string IdleMinutesMessage(std::string_view text) {
  return IsTypedWholeNumber(text) ? std::string() : NotANumberText(kIdleMinutesCaption);
}

std::string IdleMinutesText(std::string_view text) {
  // The optional keeps an empty box apart from a typed zero: the first is stored as "", the second
  // as "0".
  const std::optional<long long> minutes = WholeTypedInteger(text);
  return minutes ? std::to_string(*minutes) : std::string();
}

void SystemSettingsController::ReloadSettings() {
  session_.ReplaceSettings(SettingsLoader::LoadSettings(session_.data_service()));
  // Copied from the session after the replacement, so both start equal and a Save without edits
  // finds no differing setting.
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
  // The running desk takes the new minutes at once: "5" gives 5 here, while an empty box gives 0
  // although the key itself gets "".
  session_.main_values.idle_lock_minutes =
      static_cast<int>(WholeTypedInteger(values.idle_minutes).value_or(0));
  write(kOrderWindowKey, Flag(values.order_window_mode));
}

bool SystemSettingsController::OnServerMachine() const {
  return MainWindowController(session_).OnServerMachine(session_.main_values.local_ip_address);
}

std::string SystemSettingsController::FollowStatusRename(std::string_view old_name, std::string_view new_name) {
  DataService& data = session_.data_service();
  // Set in the lambda and read after it, to tell a finished rename from a setting that did not
  // name the old status.
  bool renamed = false;
  const std::string error = SaveWhileStoredTextMoves([&]() -> std::string {
    std::string text_sha256;
    // Text and hash are loaded together inside the lambda, so a further run works from what is
    // stored then and not from an outdated hash.
    std::unique_ptr<SystemSettings> stored = SettingsLoader::LoadSettings(data, text_sha256);
    if (std::string error = data.GetLastError(); !error.empty()) return error;
    // An empty old name is excluded, as it would match a setting that was left unfilled.
    renamed = !old_name.empty() && stored->GetSettlementOrderState() == old_name;
    if (!renamed) return {};
    // In the batch below the hold on the loaded text stands ahead of the store statement, so the
    // check comes before the write.
    stored->SetSettlementOrderState(new_name);
    (void)data.ExecuteBatch({StoredTextHold("sysinfo", 1, "SZ", text_sha256),
                             SettingsLoader::BuildStoreStatement(SettingsLoader::SettingsToJson(*stored))});
    return data.GetLastError();
  });
  if (!error.empty() || !renamed) return error;
  // Both copies take the new name. With shown_ left at the old one, the next Save would find the
  // stored name different from the shown one and refuse it as another desk's change.
  session_.settings().SetSettlementOrderState(new_name);
  shown_.SetSettlementOrderState(new_name);
  return {};
}

std::string SystemSettingsController::Save(const std::vector<std::string>& page_statements,
                                           const std::vector<SwitchLine>& switches) {
  SystemSettings& settings = session_.settings();
  DataService& data = session_.data_service();
  for (const SwitchLine& line : switches) settings.SetByName(line.code, Flag(line.on));
  // The settings text is one stored value holding every company setting: it is written from the text
  // as stored when the save runs, held so, with only what this window changed put in, each changed
  // setting and switch held as the window showed it. What another desk stored while the window was
  // open stays; a setting both changed is refused, naming it.
  // Settings compared in the form the stored text gives them (an empty log time is stored as 6).
  const JsonObject window_forms = StoredForms(settings);
  const JsonObject shown_forms = StoredForms(shown_);
  // Declared outside the lambda because the copy built by its last run becomes the desk's settings
  // after a successful save.
  std::unique_ptr<SystemSettings> stored;
  const std::string error = SaveWhileStoredTextMoves([&]() -> std::string {
    std::string text_sha256;
    stored = SettingsLoader::LoadSettings(data, text_sha256);
    if (std::string error = data.GetLastError(); !error.empty()) return error;
    const JsonObject stored_forms = StoredForms(*stored);
    for (std::size_t i = 0; i < SystemSettings::kNamedCount; ++i) {
      const auto id = static_cast<SystemSettings::Id>(i);
      if (IsCloudSmsSetting(id)) continue;  // the cloud SMS window's
      const std::string name(SystemSettings::NameOf(id));
      const std::string shown = shown_forms.GetValue(name);
      // For a setting shown as 30 and left at 30, a stored 90 stays 90. Shown as 30 and changed to
      // 60, a stored 30 becomes 60, while a stored 90 is refused.
      if (window_forms.GetValue(name) == shown) continue;
      if (stored_forms.GetValue(name) != shown) return SettingChangedText(name);
      stored->SetByName(name, settings.GetByName(name));
    }
    std::vector<std::string> batch = {StoredTextHold("sysinfo", 1, "SZ", text_sha256),
                                      SettingsLoader::BuildStoreStatement(SettingsLoader::SettingsToJson(*stored))};
    batch.insert(batch.end(), page_statements.begin(), page_statements.end());
    // Each switch is a row of its own, held by its ID at the value the window showed; one with no row
    // yet is stored unless another desk stored it meanwhile.
    const RowSet rows = data.SelectRows("select ID, BH from sysinfo where BH like '9997%' order by ID");
    if (std::string error = data.GetLastError(); !error.empty()) return error;
    SaveBatch held;
    for (const SwitchLine& line : switches) {
      const std::string shown = shown_.GetByName(line.code);
      if (line.on == (shown == kTrue)) continue;
      Row row;
      // The rows come in ID order and the walk runs from the last to the first, overwriting the
      // match, so of several rows with one code the lowest ID is used.
      for (int i = rows.GetCount(); i >= 1; --i) {
        if (rows.GetItem(i).Get("BH") == line.code) row = rows.GetItem(i);
      }
      const std::string refusal = SettingChangedText(line.caption);
      // With no match the row is still the default one, without an ID above 0, and the switch is
      // inserted instead.
      if (row.GetID() > 0) {
        // The value held is the one the window showed, not the one just read; otherwise a change
        // made by another desk since the window opened would be overwritten unnoticed.
        row.Set("SZ", shown);
        Row changed = row;
        changed.Set("SZ", Flag(line.on));
        held.AddHeldUpdate("sysinfo", row.GetID(), row, changed, {"SZ"}, refusal, refusal);
      } else {
        // Code and caption are joined into SQL text and need escaping; the flag is one of two
        // constants.
        const std::string code = EscapeSqlText(line.code);
        held.AddRefusal("select 1 from sysinfo where BH = '" + code + "' for update", true, refusal);
        held.Add("insert into sysinfo set BH = '" + code + "', SZ = '" + std::string(Flag(line.on)) +
                 "', MC = '" + EscapeSqlText(line.caption) + "'");
      }
      // The settings text in the batch is already built, so this does not reach it. It brings the
      // copy in memory, which becomes the desk's settings, into step with the switch rows.
      stored->SetByName(line.code, Flag(line.on));
    }
    batch.insert(batch.end(), held.statements().begin(), held.statements().end());
    (void)data.ExecuteBatch(batch);
    return data.GetLastError();
  });
  if (error.empty()) {
    // The desk goes on with what is stored.
    settings = *stored;
    shown_ = *stored;
    session_.main_values.list_page_size = static_cast<int>(LeadingInteger(settings.GetPageSize()));
  }
  return error;
}

}  // namespace vz
