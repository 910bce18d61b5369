// The attendance settings' data: the shifts (tab 0) and deduction rules (tab 1) kept as kqsz rows with
// the tab's index in LX, every value stored as typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

class DataService;
class DocumentService;

inline constexpr std::string_view kEnterNameText = "请输入名称!";
inline constexpr std::string_view kConfirmDeleteSettingText = "确定要删除设置吗?";
inline constexpr std::string_view kEditModeNew = "新增";
inline constexpr std::string_view kEditModeChange = "修改";
inline constexpr std::string_view kShiftStartNotATimeText = "【上班时间】 信息时间格式错误！";
inline constexpr std::string_view kShiftEndNotATimeText = "【下班时间】 信息时间格式错误！";

// One kqsz row as the list and the edit row show it.
struct AttendanceSetting {
  std::string id;
  std::string name;
  std::string from;
  std::string to;
  std::string value;
};

// The refusal of a typed value that cannot be read, "" when all can: a shift's times as "HH:MM" and
// its delay (tab 0), a rule's minutes and deduction (tab 1) as numbers; each may be left empty. With
// `shown` only the values that differ from it are checked.
std::string RefusedAttendanceValue(int tab, const AttendanceSetting& entry, const AttendanceSetting* shown);

class AttendanceSettingsController {
 public:
  AttendanceSettingsController(DocumentService& documents, DataService& data) : documents_(documents), data_(data) {}

  // The tab's rows in server order.
  std::vector<AttendanceSetting> Load(int tab);
  // The row of that ID; an empty id when none.
  AttendanceSetting Read(std::string_view id);
  // Inserts (mode "新增") or updates the selected row (mode "修改"; nothing is written without one).
  // An update writes only the values that differ from `shown`, the row as the edit row read it, so
  // that what another desk changed in the others stays. "" when saved, else the message to show.
  std::string Save(int tab, std::string_view mode, std::string_view selected_id,
                   const AttendanceSetting& entry, const AttendanceSetting& shown = {});
  // Deletes the row; a refusal is not reported (the reloaded list still shows the row).
  // "" or the refusal (a setting already deleted) or the error text.
  std::string Delete(std::string_view id);

 private:
  DocumentService& documents_;
  DataService& data_;
};

}  // namespace vz
