/*
 * Reads and writes the question tree kept in hfxx, where nodeid gives a node's place as a dotted
 * chain of IDs. A new node starts in NewQuestion with its group's path; SaveQuestion checks the
 * input and then inserts or updates, depending on whether the node already has an ID. The
 * functions that can refuse return the operator's message, and an empty string stands for success.
 */
#include "client/service/follow_up_questions_controller.h"

#include <chrono>

#include "client/documents/document_service.h"
#include "client/documents/record_numbering.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

// Asked right after a read, before its value is used, because an empty result alone does not tell
// a failed read from one that found nothing.
std::string LastError() {
  return Session().data_client().GetLastError();
}

std::chrono::year_month_day Today() {
  const DateTime now = GetSessionDateTime();
  return std::chrono::year_month_day(std::chrono::year(now.year), std::chrono::month(unsigned(now.month)),
                                     std::chrono::day(unsigned(now.day)));
}

// A new node and its own path in one batch, so that no node is ever left with its group's path.
std::string InsertQuestion(Row& node, const std::string& group_path) {
  node.SetID(0);
  DocumentService documents(Session().data_client());
  SaveBatch batch;
  batch.AddRegisteredInsert(kQuestionIdPlaceholder,
                            "insert into hfxx " + documents.value_builder().BuildHfxxClause(node));
  const std::string id(kQuestionIdPlaceholder);
  // With the group path 7 and a new ID of 12 the stored path is 7.12. The ID exists only once the
  // insert has run, so the batch carries the placeholder in its place.
  batch.Add("update hfxx set nodeid=concat('" + EscapeSqlText(group_path) + ".', '" + id + "') where ID='" +
            id + "'");
  const SaveBatchResult result = documents.SendBatch(batch);
  // On failure the node keeps ID 0 and its group's path, so another save would insert it again
  // under the same group.
  if (!result.ok()) return result.error;
  node.SetID(LeadingInteger(result.GetId(kQuestionIdPlaceholder)));
  node.Set("nodeid", group_path + "." + std::to_string(node.GetID()));
  return {};
}

}  // namespace

std::string QuestionGroupPath(long long group_id) {
  if (group_id <= 0) return std::string(kRootQuestionPath);
  std::string condition = "ID ='" + std::to_string(group_id) + "'";
  return Session().data_service().LookupValue("hfxx", "nodeid", condition);
}

// Drops the root segment and asks for all the others in one query: 7.801.802 becomes ID 801 or ID
// 802.
std::string QuestionPathText(std::string_view path) {
  if (path.size() <= 1) return "/";
  const std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) return "/";
  std::string condition;
  std::string_view rest = path.substr(dot + 1);
  while (!rest.empty()) {
    const std::size_t next = rest.find('.');
    const long long id = LeadingInteger(rest.substr(0, next));
    condition += (condition.empty() ? " where ID ='" : " or ID ='") + std::to_string(id) + "'";
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
  }
  // The names come in ID order, which is the path's order as long as a parent has a lower ID than
  // its child.
  const RowSet nodes = GetTableGateway().ListFollowUpQuestions(condition + " order by id");
  std::string text;
  for (int i = 1; i <= nodes.GetCount(); ++i) text += "/" + nodes.GetItem(i).Get("MC");
  return text.empty() ? "/" : text;
}

Row NewQuestion(std::string_view group_path) {
  Row node;
  node.SetID(0);
  // The code is a proposal the operator may overtype, so SaveQuestion still checks it for a
  // repeat.
  node.Set("BH", NextRecordCode(GetTableGateway(), "hfxx", kQuestionCodePrefix, Today()));
  node.Set("nodeid", group_path);
  return node;
}

std::string SaveQuestion(Row& node, const QuestionInput& input) {
  const std::string code = Trim(input.code);
  if (code.empty()) return std::string(kEnterCodeText);
  if (Trim(input.name).empty()) return std::string(kEnterQuestionNameText);
  // Every follow-up reward or penalty is computed from the amount: it is read as a whole.
  if (!IsTypedAmount(input.amount)) return NotANumberText(kQuestionAmountField);
  // A stored node's own row is left out, so keeping its code is no repeat. A new node's ID of 0
  // leaves out no saved row.
  std::string condition = "BH ='" + EscapeSqlText(code) + "' and ID <>'" + std::to_string(node.GetID()) + "'";
  const std::string other = Session().data_service().LookupValue("hfxx", "ID", condition);
  if (std::string error = LastError(); !error.empty()) return error;
  if (LeadingInteger(other) > 0) return std::string(kCodeRepeatedText);
  // Until this save sets them, the node holds the values the editor read and showed.
  const Row shown = node;
  node.Set("BH", code);
  node.Set("MC", input.name);
  node.Set("JE", TypedAmountText(input.amount));
  node.Set("BZ", input.remark);
  node.Set("XS", input.out_of_use ? "真" : "假");
  node.Set("isgroup", input.group ? "1" : "0");
  if (node.GetID() > 0) {
    // Only what the operator changed is written: what another desk changed meanwhile stays.
    TableGateway& gateway = GetTableGateway();
    if (!gateway.UpdateChangedRow(GatewayTable::kHfxx, node, shown).empty())
      if (std::string error = LastError(); !error.empty()) return error;
    // Read back so that the node also holds what other desks changed, not just the values set
    // above.
    const Row stored = gateway.GetFollowUpQuestionById(std::to_string(node.GetID()));
    if (stored.GetID() <= 0) return LastError();
    node = stored;
    return {};
  }
  return InsertQuestion(node, node.Get("nodeid"));
}

std::string CheckQuestionDeletable(long long id) {
  TableGateway& gateway = GetTableGateway();
  const Row node = gateway.FindFollowUpQuestion(" where ID ='" + std::to_string(id) + "'");
  if (std::string error = LastError(); !error.empty()) return error;
  const std::string path = node.Get("nodeid");
  if (!path.empty()) {
    const Row below =
        gateway.FindFollowUpQuestion(" where nodeid like '" + EscapeSqlLike(path) + ".%' limit 0,1");
    if (std::string error = LastError(); !error.empty()) return error;
    if (below.GetID() > 0) return std::string(kStillHoldsNodesText);
  }
  const Row used = gateway.FindFollowUpAnswer(" where HFID = '" + std::to_string(id) + "' limit 0,1");
  if (std::string error = LastError(); !error.empty()) return error;
  if (used.GetID() > 0) return std::string(kQuestionInUseText);
  return {};
}

}  // namespace vz
