#include "client/service/follow_up_visit_controller.h"

#include "client/documents/aftersales_saves.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

std::set<long long> LoadVisitAnswers(long long order_id, std::string& error) {
  const RowSet rows =
      GetTableGateway().ListFollowUpAnswers(" where DJID ='" + std::to_string(order_id) + "'");
  error = Session().data_client().GetLastError();
  std::set<long long> answers;
  for (int i = 1; i <= rows.GetCount(); ++i) answers.insert(LeadingInteger(rows.GetItem(i).Get("HFID")));
  return answers;
}

std::string CheckVisit(const VisitInput& input) {
  if (Trim(input.result).empty()) return std::string(kChooseVisitResultText);
  const std::optional<DateTime> time = ParseDateTime(Trim(input.time));
  if (!time || time->IsEmpty()) return std::string(kVisitDateWrongText);
  return {};
}

Row VisitFields(const VisitInput& input) {
  Row visit;
  visit.Set("HFNR", "");
  visit.Set("HFSJ", input.time);
  visit.Set("HFRY", input.visitor);
  visit.Set("HFXS", input.form);
  visit.Set("HFSM", input.notes);
  visit.Set("BFHR", input.reached);
  visit.Set("HFJG", input.result);
  return visit;
}

std::string SaveVisit(long long order_id, const VisitInput& input, const std::vector<long long>& ticked,
                      std::string_view today, const Row& shown) {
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
  return SaveFollowUp(documents, VisitFields(input), shown, answers, std::to_string(order_id));
}

std::string DeleteVisit(long long order_id, std::string_view shown_result) {
  const std::string id = std::to_string(order_id);
  DocumentService documents(Session().data_client());
  const std::string rewards_condition =
      "DJID = '" + id + "' and TYPE = '" + std::string(kFollowUpRewardType) + "'";
  const RowSet rewards = documents.Query("select ID, YGID, JE from ygjlcf where " + rewards_condition);
  if (std::string error = Session().data_client().GetLastError(); !error.empty()) return error;
  SaveBatch batch;
  batch.AddHeld({.table = "wxsj",
                 .id = order_id,
                 .shown = {{"HFJG", std::string(shown_result)}},
                 .moved_message = std::string(kFollowUpMovedText)});
  batch.Append(HoldRowsAsRead("ygjlcf", rewards, {"YGID", "JE"}, rewards_condition, kFollowUpMovedText));
  batch.Add(" delete from hfmx where DJID = '" + id + "'");
  batch.Add(" delete from ygjlcf where " + rewards_condition);
  batch.Add("update wxsj set HFJG='' where ID='" + id + "'");
  return documents.SendBatch(batch).error;
}

}  // namespace vz
