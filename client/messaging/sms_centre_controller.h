// What the SMS centre "短信中心" does without its controls: the status texts of the SMS records, the list's
// select by search term and box (received, sent or both) with its pages, and the deletion of ticked
// records in one statement with one operation-log row naming their numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"

namespace vz {

class DeskSession;

inline constexpr std::string_view kSmsCentreCaption = "短信中心";
inline constexpr std::string_view kSmsSearchHint = "输入 号码、内容";
inline constexpr std::string_view kNoSmsTickedText = "请选择要删除的信息！";
inline constexpr std::string_view kConfirmSmsDeleteText =
    "确定要删除已选择的信息条目吗？\r\n\r\n删除后不能恢复！！";
inline constexpr std::string_view kSmsDeletedText = "数据已删除！";
inline constexpr std::string_view kSmsDeletedTitle = "操作成功";
// The right to keep the cloud SMS account.
inline constexpr std::string_view kCloudSmsRight = "1121";

// The status text of a record's ZT: one of the known texts as it stands, else a number from 1 to 7 by
// its whole part, else "".
std::string SmsStatusText(std::string_view status);

// The list's select: the term matched literally in the number or the text; box 1 received, 2 sent,
// 0 both; newest first.
std::string SmsListSql(std::string_view term, int box);

// A ticked record: its ID and its number.
struct TickedSms {
  std::string id;
  std::string number;
};

// How a deletion ended: deleted or not, and the text to show besides (an error, or a log row that
// could not be written after the records were deleted).
struct SmsDeletion {
  bool deleted = false;
  std::string message;
};

class SmsCentreController {
 public:
  explicit SmsCentreController(DeskSession& session) : session_(session) {}

  // A new search: page size and select set; the page is then asked with Page.
  void Search(std::string_view term, int box);
  Pager Page(int page);

  // Deletes the records in one statement and logs their numbers in the given order.
  SmsDeletion Delete(const std::vector<TickedSms>& ticked);

 private:
  DeskSession& session_;
  PageState page_;
};

}  // namespace vz
