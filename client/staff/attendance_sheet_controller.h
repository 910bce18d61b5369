// The attendance sheet's data: a period's clock records day by day and staff member by staff member,
// with a "未打卡" row for a day without any record; marks that turn such a day into leave or absence
// with its deduction; deleting a record with its deduction; and the lateness, early leave and marks
// summed per staff member.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/staff/clock_in_controller.h"

namespace vz {

inline constexpr std::string_view kNoClockType = "未打卡";
inline constexpr std::string_view kChooseTypeText = "请选择考勤类型！";
// The types of the type list, in list order.
inline constexpr std::string_view kAttendanceTypes[] = {"上班", "下班", "早退", "迟到", "事假", "病假", "旷工", "未打卡"};

struct SheetDetailRow {
  std::string day;
  std::string name;
  std::string type;
  std::string time;
  std::string shift;
  // The record's ID; on a "未打卡" row the staff member's ID (staff_row is then true).
  std::string id;
  bool staff_row = false;
};

struct SheetSummaryRow {
  std::string staff_id;
  std::string name;
  // 迟到次数, 迟到分钟, 早退次数, 早退分钟, 事假次数, 病假次数, 旷工次数.
  long long counts[7] = {};
};

// What a mark wrote: the error to show ("" when saved), the new record's ID and the time of marking.
struct MarkResult {
  std::string error;
  std::string record_id;
  std::string time;
};

class AttendanceSheetController {
 public:
  AttendanceSheetController(DocumentService& documents, DataService& data, ClockInController::Clock clock = {})
      : documents_(documents), data_(data), clock_(std::move(clock)) {}

  // The detail rows from `from` to `to` (both included); staff_id 0 for all; shift "" for every shift.
  // "" when listed, else the message to show.
  std::string Detail(const DateTime& from, const DateTime& to, long long staff_id,
                     const std::vector<std::string>& ticked_types, std::string_view shift,
                     std::vector<SheetDetailRow>& rows);
  // One row per staff member with records in the period, in the order of their first record.
  std::vector<SheetSummaryRow> Summary(const DateTime& from, const DateTime& to, long long staff_id);
  // Marks the staff member's day ("事假", "病假" or "旷工") with its rule's deduction.
  MarkResult Mark(std::string_view day, std::string_view staff_id, std::string_view mark, std::string_view shift);
  // Deletes the record and its attendance deduction; "" when done, else the message to show.
  std::string Delete(std::string_view record_id);

 private:
  DateTime Now() const { return clock_ ? clock_() : GetSessionDateTime(); }

  DocumentService& documents_;
  DataService& data_;
  ClockInController::Clock clock_;
};

}  // namespace vz
