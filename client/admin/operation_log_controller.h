// The work of the operation-log window without its controls: the list's condition from the date range
// and the two text filters (optionally one document's rows only), its pages, who may purge, and the
// purge of a date range.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"

namespace vz {

class DeskSession;

inline constexpr std::string_view kPurgeQuestionText =
    "确定进行清理操作吗？\r\n\r\n数据删除后不能再恢复，请慎重操作！";
inline constexpr std::string_view kPurgeDoneText = "清理已完成！";

// What the search panel asks for.
struct OperationLogFilter {
  std::string start_date;   // "YYYY-MM-DD"
  std::string end_date;     // "YYYY-MM-DD"; the whole day counts
  std::string staff_text;   // found anywhere in MC (执行员工)
  std::string detail_text;  // found anywhere in SZ (详细内容)
  std::string document_id;  // not empty: this document's rows only
};

// The condition of the list; typed texts match literally.
std::string OperationLogCondition(const OperationLogFilter& filter);

// One grid row of the list: "NO" (the position on its page), date, operator, action text, ID.
using OperationLogLine = std::array<std::string, 5>;
std::vector<OperationLogLine> OperationLogLines(const Pager& page);

class OperationLogController {
 public:
  explicit OperationLogController(DeskSession& session) : session_(session) {}

  // Sets the list's query (the session's page size) for later pages; answers its first page.
  Pager Search(const OperationLogFilter& filter);
  // A page of the last search; rows none when the query failed.
  Pager LoadPage(int page);
  // The purge is offered to system operators only (XT of the operator's staff row is "1").
  bool MayPurge();
  // Deletes the rows dated from..to (whole days); with include_documents false the rows tied to a
  // document stay. "" when done, else the data link's error.
  std::string Purge(std::string_view from, std::string_view to, bool include_documents);

 private:
  DeskSession& session_;
  PageState state_;
};

}  // namespace vz
