// What the SMS centre "短信中心" does without its controls: the status texts of the SMS records, the list's
// select by search term and box (received, sent or both) with its pages, and the deletion of ticked
// records in one statement with one operation-log row naming their numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "client/messaging/ticked_deletion.h"
#include "common/pager.h"

namespace vz {

class DeskSession;

inline constexpr std::string_view kSmsCentreCaption = "短信中心";
inline constexpr std::string_view kSmsSearchHint = "输入 号码、内容";
// The right to keep the cloud SMS account.
inline constexpr std::string_view kCloudSmsRight = "1121";

// The status text of a record's ZT: one of the known texts as it stands, else a number from 1 to 7 by
// its whole part, else "".
std::string SmsStatusText(std::string_view status);

// The list's select: the term matched literally in the number or the text; box 1 received, 2 sent,
// 0 both; newest first.
std::string SmsListSql(std::string_view term, int box);

class SmsCentreController {
 public:
  explicit SmsCentreController(DeskSession& session) : session_(session) {}

  // A new search: page size and select set; the page is then asked with Page.
  void Search(std::string_view term, int box);
  Pager Page(int page);

  // Deletes the records in one statement and logs their numbers in the given order.
  TickedDeletion Delete(const std::vector<TickedListRow>& ticked);

 private:
  DeskSession& session_;
  PageState page_;
};

}  // namespace vz
