// Rewards and penalties without widgets: the type names, the list's select over a date range (to 23:59
// of the end date) and one technician, the entry an edit opens, and the save of manual entries (one
// statement a row that has a staff member and an amount other than 0, amounts and dates checked,
// every text escaped, all in one transaction). Only manual entries (type "1") are deleted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"
#include "common/row.h"

namespace vz {

class DataService;
class DocumentService;

inline constexpr std::string_view kRewardPenaltyListCaption = "员工奖惩管理";
inline constexpr std::string_view kRewardPenaltyEditCaption = "员工奖惩";
inline constexpr std::string_view kSystemEntryText = "此单据是系统生成不能删除。";
inline constexpr std::string_view kDeleteEntryQuestion = "确定要删除选择项目吗？";
inline constexpr std::string_view kBadEntryAmountText = "金额必须是数字，请修改！";
inline constexpr std::string_view kBadEntryDateText = "日期不正确，请修改！";
inline constexpr std::string_view kEntryMovedText = "此奖惩记录已被他人更改，不能保存！";
// After "第<n>行：" for a line holding an amount but no staff member.
inline constexpr std::string_view kEntryWithoutStaffText = "有金额而没有员工，请选择员工！";

// "手工建单", "投述", "返修", "回访", "考勤" for the types 1 to 5 (the whole part of the number); "" else.
std::string GetRewardPenaltyTypeName(std::string_view type);

// The list's select: entries from the first day (YYYY-MM-DD) to 23:59 of the last, of one staff member
// when staff_id is given, with their staff member and work order.
std::string RewardPenaltyListSql(std::string_view from, std::string_view to,
                                 std::optional<long long> staff_id);

// One row of the edit grid as typed or picked: the staff member's hidden ID with the code (工号) and
// name shown for him.
struct RewardPenaltyLine {
  std::string date;
  std::string staff_id;
  std::string amount;
  std::string remark;
  std::string staff_code;
  std::string staff_name;
};

class RewardPenaltyController {
 public:
  RewardPenaltyController(DataService& data, DocumentService& documents);

  Pager List(std::string_view sql, int page_size);
  Pager LoadPage(int page);

  // "" when the manual entry was deleted; the refusal for another type, or the error text.
  std::string CheckDeletable(long long id);
  std::string Delete(long long id);

  // The entry to edit joined with its staff member (ygid, jcbz); empty after a refused query.
  RowSet LoadEntry(long long id);
  // Saves the lines (an update of edit_id when it is above 0, else inserts): "" when saved, else the
  // message. Each line's staff member is the one its 工号 and 姓名 cells show: a code or name typed over
  // the picked one takes the staff member it names, one naming none refuses the save naming the line,
  // cell and text (the lines then hold the staff members settled). Lines without a staff member or
  // with an amount of 0 are left out; a typed amount that is not a number or a date that is not a date
  // saves nothing. An update writes only the date, staff member, amount or remark that differs from
  // `shown` (the entry's line as the editor read it), so that what another desk changed in the others
  // stays.
  std::string Save(long long edit_id, std::vector<RewardPenaltyLine>& lines,
                   const std::vector<RewardPenaltyLine>& shown = {});

 private:
  std::string SettleStaff(std::vector<RewardPenaltyLine>& lines);

  DataService& data_;
  DocumentService& documents_;
  PageState page_;
};

}  // namespace vz
