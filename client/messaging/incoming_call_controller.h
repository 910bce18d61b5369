// What the incoming-call window "来电显示" does without its controls: today's calls, who a number
// belongs to (the customer by the subscriber's number without trunk prefix and area code, the
// customer's or the number's work orders), the earlier calls of a number with their notes, the notes
// saved and deleted, and the hand-over of a caller to a new work order. It also holds the number that
// the push handler leaves for the window's timer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/shell/date_texts.h"
#include "common/row.h"

namespace vz {

inline constexpr std::string_view kIncomingCallCaption = "来电显示";
inline constexpr std::string_view kIncomingCallCode = "tel";
inline constexpr std::string_view kNoCallChosenText = "没有选择今日电话号码";
inline constexpr std::string_view kConfirmCallNoteDeleteText = "确定要删除留言吗？";
inline constexpr std::string_view kCallNoteDeletedText = "数据删除成功！";
inline constexpr std::string_view kCallNoteSavedText = "数据保成成功！";
inline constexpr std::string_view kCallOrderOpenFailedText = "打开失败！";
// sys.ini, section 来电录音: "真" lists work orders by the telephone number.
inline constexpr std::string_view kCallOrdersByPhoneKey = "按电话";
// The work-order editor's parameters (its own window reads them).
inline constexpr std::string_view kCallOrderIdParam = "g_workOrderIdParam";
inline constexpr std::string_view kCallOrderIntakeParam = "g_workOrderIntakeParam";

// The subscriber's number: a leading "0" dropped, then, unless 11 characters remain, the area code (2
// characters when the next one is "1" or "2", else 3). A number without the "0" stays as it is.
std::string ReduceCallerNumber(std::string_view number);

// The number of a new incoming call for the window's timer; each side takes or replaces the whole text.
void SetIncomingCallerNumber(const std::string& number);
// The waiting number, emptied.
std::string TakeIncomingCallerNumber();

// "来电wxsj_" + the customer's ID, or "-" + the number as listed when no customer was found.
std::string CallerIntakeText(std::string_view customer_id, std::string_view number);

struct TodayCall {
  std::string number;
  std::string when;  // date and time
  std::string id;
};

struct CallerLookup {
  std::string customer_id;  // empty when no customer has the number
  std::string details;      // "姓名： ...\r\n" lines of the customer's filled fields
  RowSet orders;            // BH, WGRQ, DQPP, DQXH, JH1, WXCS, WXYXM, wxid
};

class IncomingCallController {
 public:
  // Today's calls, newest first, at most 50.
  std::vector<TodayCall> TodayCalls(const DateTime& today);
  // The customer and the work orders of a listed number; by_phone lists the orders by the number.
  CallerLookup LookUp(std::string_view listed_number, bool by_phone);
  // The calls from the number as stored, newest first, at most 50: ID, RQ, LY.
  RowSet CallsOfNumber(std::string_view number);
  std::string Note(std::string_view call_id);
  // Stores the call's note ("" deletes it): "" when stored, else the error text.
  // `shown_note` is the note as the window showed it: another desk's change since refuses the save.
  std::string SaveNote(std::string_view call_id, std::string_view note, std::string_view shown_note);
};

}  // namespace vz
