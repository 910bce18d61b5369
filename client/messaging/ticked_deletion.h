// The deletion the SMS centre and the call log share: the rows ticked in a list grid, asked about once,
// deleted in one statement, and written to the operation log with their numbers in grid order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

namespace ui {
class Grid;
}  // namespace ui

inline constexpr std::string_view kNoRowTickedText = "请选择要删除的信息！";
inline constexpr std::string_view kConfirmTickedDeleteText = "确定要删除已选择的信息条目吗？\r\n\r\n删除后不能恢复！！";
inline constexpr std::string_view kTickedDeletedText = "数据已删除！";
inline constexpr std::string_view kTickedDeletedTitle = "操作成功";

struct TickedListRow {
  std::string id;
  std::string number;
};

struct TickedDeletion {
  bool deleted = false;
  std::string message;  // an error, or why the log row could not be written after the delete
};

// "ID='3' or ID='1'" for every row whose ID is a number above 0 (the later rows first), removed by
// `remove` (which answers the gateway's text), then the log row log_action + "{" + numbers + "}".
TickedDeletion DeleteTickedListRows(const std::vector<TickedListRow>& ticked,
                                    const std::function<std::string(const std::string& condition)>& remove,
                                    std::string_view log_action, std::string_view log_document_id = {});

// The window's side: the ticked rows of the grid, the question, the deletion and its messages; true
// when rows were deleted (the caller then searches again).
bool ConfirmTickedListDeletion(const ui::Grid& grid, int tick_column, int id_column, int number_column,
                               const std::function<TickedDeletion(const std::vector<TickedListRow>&)>& remove);

}  // namespace vz
