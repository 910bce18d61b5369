/*
 * Reads an order's stored visit answers and turns what the operator entered into the statements
 * that save or remove the visit. A save passes the checks first, then becomes the field
 * assignments plus one answer row per ticked point. Save and removal both take the visit as it was
 * shown, so that a change made elsewhere since then stops them. Failures come back as text and an
 * empty string means success.
 */
#include "client/service/follow_up_visit_controller.h"

#include "client/documents/aftersales_saves.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

std::string Quoted(std::string_view column, std::string_view value) {
  return std::string(column) + "='" + EscapeSqlText(value) + "'";
}

}  // namespace

// Rows are numbered from 1. The error text is taken right after the read, before another call on
// the client can replace it; points stored twice collapse in the set.
std::set<long long> LoadVisitAnswers(long long order_id, std::string& error) {
  const RowSet rows =
      GetTableGateway().ListFollowUpAnswers(" where DJID ='" + std::to_string(order_id) + "'");
  error = Session().data_client().GetLastError();
  std::set<long long> answers;
  for (int i = 1; i <= rows.GetCount(); ++i) answers.insert(LeadingInteger(rows.GetItem(i).Get("HFID")));
  return answers;
}

// A result of blanks counts as none. The time must parse and also not be an empty date, so the
// placeholder 0000-00-00 00:00 is refused.
std::string CheckVisit(const VisitInput& input) {
  if (Trim(input.result).empty()) return std::string(kChooseVisitResultText);
  const std::optional<DateTime> time = ParseDateTime(Trim(input.time));
  if (!time || time->IsEmpty()) return std::string(kVisitDateWrongText);
  return {};
}

std::string VisitAssignments(const VisitInput& input, long long order_id) {
  return "HFNR=''," + Quoted("HFSJ", input.time) + "," + Quoted("HFRY", input.visitor) + "," +
         Quoted("HFXS", input.form) + "," + Quoted("HFSM", input.notes) + "," +
         Quoted("BFHR", input.reached) + "," + Quoted("HFJG", input.result) + " where ID='" +
         std::to_string(order_id) + "'";
}

// Ticks 902 and 905 on order 9111 become rows (9111, 902) and (9111, 905), dated today rather than
// with the visit time. No ticks gives an empty set, and the visit fields are still saved.
std::string SaveVisit(long long order_id, const VisitInput& input, const std::vector<long long>& ticked,
                      std::string_view today, const ShownVisit& shown) {
  if (std::string refusal = CheckVisit(input); !refusal.empty()) return refusal;
  RowSet answers;
  for (long long point : ticked) {
    Row answer;
    answer.Set("DJID", std::to_string(order_id));
    answer.Set("HFID", std::to_string(point));
    answer.Set("RQ", today);
    answers.Append(answer);
  }
  DocumentService documents(Session().data_client());
  return SaveFollowUp(documents, VisitAssignments(input, order_id), answers, std::to_string(order_id), shown);
}

std::string DeleteVisit(long long order_id, const ShownVisit& shown) {
  const std::string id = std::to_string(order_id);
  DocumentService documents(Session().data_client());
  const std::string rewards_condition = VisitRewardsCondition(order_id);
  // The rewards it removes are those the window showed: one another desk added, changed or removed
  // since refuses the removal.
  RowSet rewards;
  if (shown.rewards) {
    rewards = *shown.rewards;
  } else if (std::string error = ReadVisitRewards(documents, order_id, rewards); !error.empty()) {
    return error;
  }
  SaveBatch batch;
  // The holds go in ahead of the deletes because they concern the very rows the deletes remove.
  // The reward hold and the reward delete share one condition, so what is compared is what goes.
  batch.Append(HoldShownVisit(order_id, shown));
  batch.Append(HoldRowsAsRead("ygjlcf", rewards, VisitRewardColumns(), rewards_condition, kVisitMovedText));
  batch.Add(" delete from hfmx where DJID = '" + id + "'");
  batch.Add(" delete from ygjlcf where " + rewards_condition);
  // An empty result is what makes the window offer saving again.
  batch.Add("update wxsj set HFJG='' where ID='" + id + "'");
  return documents.SendBatch(batch).error;
}

}  // namespace vz
