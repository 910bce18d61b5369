/*
 * Builds the SQL and the message texts for accepting dispatched orders; it sends nothing itself.
 * One condition for a waiting order serves both the list and the check whether any is left, so the
 * two agree on what counts as waiting. AcceptRows writes store, acceptor and time into each order,
 * and NotAcceptedQuery looks for the same three values afterwards, so both need the same
 * arguments.
 */
#include "client/service/accept_orders_controller.h"

#include "common/text.h"

namespace vz {

namespace {

// Dispatched to the store and not yet accepted.
std::string Waiting(long long store_id) {
  return "PDBMID='" + std::to_string(store_id) + "' and JDYID=''";
}

std::string WaitingCondition(long long store_id) {
  return " where " + Waiting(store_id);
}

}  // namespace

long long OperatorStore(std::string_view store_id) {
  const long long id = LeadingInteger(Trim(store_id));
  return id > 0 ? id : 0;
}

std::string AcceptListQuery(long long store_id) {
  // An empty text is the signal to send nothing; callers have to test for it.
  if (store_id <= 0) return {};
  return "select * from wxsj" + WaitingCondition(store_id) + " order by ID limit " +
         std::to_string(kAcceptListLimit);
}

std::string RemainingOrderQuery(long long store_id) {
  if (store_id <= 0) return {};
  return "select ID from wxsj" + WaitingCondition(store_id) + " limit 1";
}

std::vector<ListedRow> AcceptRows(const std::vector<Row>& orders, long long store_id, std::string_view staff_id,
                                  std::string_view now) {
  std::vector<ListedRow> rows;
  // Reduced to a number here and in NotAcceptedQuery alike; otherwise the comparison could miss
  // orders that were accepted.
  const std::string staff = std::to_string(LeadingInteger(Trim(staff_id)));
  for (const Row& listed : orders) {
    const std::string order = std::to_string(listed.GetID());
    ListedRow row;
    row.name = Trim(listed.Get("BH")).empty() ? order : listed.Get("BH");
    row.table = "wxsj";
    row.id = listed.GetID();
    // Still waiting at the store as listed, with the store and acceptance time it writes as listed.
    for (const char* column : {"PDBMID", "JDYID", "MDID", "JDRQ"}) row.shown.push_back({column, listed.Get(column)});
    // The reminders first: once the order is updated it no longer reads as waiting.
    row.statements.push_back("delete from tctx where DJID ='" + order + "' AND KID ='派单'");
    row.statements.push_back("update wxsj set MDID='" + std::to_string(store_id) + "',JDYID='" + staff +
                             "',JDRQ='" + EscapeSqlText(now) + "' where ID='" + order + "'");
    rows.push_back(std::move(row));
  }
  return rows;
}

// Needs at least one ID, since an empty list would give "in ()"; AcceptChecked returns earlier
// when nothing is ticked. IDs 12 and 15 become "in (12,15)".
std::string NotAcceptedQuery(const std::vector<long long>& order_ids, long long store_id,
                             std::string_view staff_id, std::string_view now) {
  std::string ids;
  for (long long id : order_ids) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  return "select BH from wxsj where ID in (" + ids + ") and not (MDID='" + std::to_string(store_id) +
         "' and JDYID='" + std::to_string(LeadingInteger(Trim(staff_id))) + "' and JDRQ='" +
         EscapeSqlText(now) + "') order by ID";
}

// With numbers A1 and A2 the list reads A1、A2; the note on the others follows on a line of its
// own.
std::string NotAcceptedText(const std::vector<std::string>& numbers, bool others_accepted) {
  std::string list;
  for (const std::string& number : numbers) list += (list.empty() ? "" : "、") + number;
  std::string text = std::string(kNotAcceptedPrefix) + list;
  if (others_accepted) text += "\r\n" + std::string(kOthersAcceptedText);
  return text;
}

}  // namespace vz
