// What the follow-up question windows do without their controls: the path of a group and the text that
// shows it, a new node's code and path, the editor's checks and its save (a new node and its own path
// written in one batch), and the checks before a node is deleted.
#pragma once

#include <string>
#include <string_view>

#include "common/row.h"

namespace vz {

inline constexpr std::string_view kEnterCodeText = "请输入编号";
inline constexpr std::string_view kEnterQuestionNameText = "请输入名称";
inline constexpr std::string_view kQuestionAmountField = "奖惩金额";
inline constexpr std::string_view kCodeRepeatedText = "编号不能重复，请修改！";
inline constexpr std::string_view kQuestionSavedText = " 保存成功！";
inline constexpr std::string_view kStillHoldsNodesText = "此项目还有相关信息，不能删除！";
inline constexpr std::string_view kQuestionInUseText = "此项目已使用，不能删除！";
inline constexpr std::string_view kConfirmQuestionDeleteText = "确定要删除选中的条目吗？";
inline constexpr std::string_view kNothingUnderPointText = "不能在项目下面增加内容。";
// The root group's path; every other path is its parent's, ".", and the node's own ID.
inline constexpr std::string_view kRootQuestionPath = "7";
inline constexpr std::string_view kQuestionCodePrefix = "V";
// The new node's ID inside the save batch, for the path written right after its insert.
inline constexpr std::string_view kQuestionIdPlaceholder = "_hfxxid_";

// What the operator typed into the editor.
struct QuestionInput {
  std::string code;
  std::string name;
  std::string amount;
  std::string remark;
  bool out_of_use = false;
  bool group = false;
};

// The path of the group with that ID; the root's path for no group (an ID of 0 or less).
std::string QuestionGroupPath(long long group_id);
// "/" for the root's path, else "/" + the name of every node along the path below the root.
std::string QuestionPathText(std::string_view path);
// A new node in the group of that path: the table's next "V" code, the group's path as its own until
// it is saved.
Row NewQuestion(std::string_view group_path);
// The editor's checks, then the node written; a new node gets its ID and its own path, a stored one
// only the values that differ from what the editor read, after which it holds what is stored. "" when
// saved, else the message for the operator.
std::string SaveQuestion(Row& node, const QuestionInput& input);
// Why the node cannot be deleted (it still holds nodes, even ones out of use, or a visit ticked it), a
// failed read's error, or "" when it may go.
std::string CheckQuestionDeletable(long long id);

}  // namespace vz
