// What the call log "来电管理" does without its controls: the direction texts, the paged search of the
// call records by date range and part of the number (each record joined with every customer whose
// telephone matches), the recording file of a record, and the deletion of ticked records in one
// statement with one operation-log row naming their numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "client/messaging/ticked_deletion.h"
#include "client/shell/date_texts.h"
#include "common/pager.h"

namespace vz {

inline constexpr std::string_view kCallLogCaption = "来电管理";
inline constexpr std::string_view kCallLogCode = "telsearch";
// Only the operator with this staff ID gets the grid's menu (and so can delete).
inline constexpr std::string_view kCallLogDeletingStaffId = "1";
inline constexpr int kCallLogDefaultDays = 30;

// "呼入" and "拨出" as they stand, 1 "呼入", 2 "拨出", anything else "".
std::string CallDirectionText(std::string_view direction);

// The log's select: calls between the two days whose number holds the typed part (matched literally),
// newest first, each with the customers whose fixed or mobile number is the call's number.
std::string CallLogSql(const DateTime& from, const DateTime& to, std::string_view number_part);

class CallLogController {
 public:
  void Search(const DateTime& from, const DateTime& to, std::string_view number_part);
  Pager Page(int page);
  // The ticked records (top row first) deleted in one statement, their numbers logged in that order.
  TickedDeletion Delete(const std::vector<TickedListRow>& ticked);
  // The stored recording file of a record as a path of this workstation ("" when none).
  std::string RecordingFile(std::string_view call_id);

 private:
  PageState page_;
};

}  // namespace vz
