/*
 * Builds the queries, checks and texts of a complaint or rework record and passes the finished
 * record on to be saved. Penalties are kept as two parallel texts, staff IDs and amounts, whose
 * entries belong together by position. CollectPenalties writes the pair from the grid, while
 * PenaltyEntries, StoredPenalties and TakeStoredPenalty take it apart again, so the format of one
 * blank after each entry must change on both sides together.
 */
#include "client/service/complaint_controller.h"

#include <algorithm>

#include "client/data/data_client.h"
#include "client/documents/aftersales_saves.h"
#include "client/documents/document_service.h"
#include "client/documents/typed_numbers.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr ComplaintKind kComplaint{"35", "投述单", "投述类别", "3030", kComplaintPenaltyType, false};
constexpr ComplaintKind kRework{"36", "返修单", "返修类别", "3020", kReworkPenaltyType, true};

// Blanks separate the entries of the penalty texts, so one left inside an entry would split it and
// shift all later ones. Only the plain space is removed; tabs and full-width blanks stay.
std::string WithoutBlanks(std::string_view text) {
  std::string out(text);
  std::erase(out, ' ');
  return out;
}

}  // namespace

const ComplaintKind& ComplaintKindOf(std::string_view kind) {
  return Trim(kind) == kRework.kind ? kRework : kComplaint;
}

// An empty Row alone does not tell a missing record from a failed read, so the error text is set
// on every call, also to empty.
Row ReadComplaint(long long id, std::string& error) {
  DocumentService documents(Session().data_client());
  Row record = documents.GetComplaintWhere(" where ID ='" + std::to_string(id) + "'");
  error = Session().data_client().GetLastError();
  return record;
}

// Only the parsed number reaches the SQL, never the text passed in, so nothing has to be escaped.
std::string SourceOrderQuery(std::string_view order_id) {
  const long long id = LeadingInteger(Trim(order_id));
  if (id <= 0) return {};
  return " select wxyg.WXYTC as ygtc,wxyg.WXYQTTC as ygqttc,wxyg.YGID as ygid,wxsj.*,ygsj.BH as ygbh,"
         "ygsj.MC as ygmc from ((wxsj left join wxyg on wxsj.id=wxyg.djid) left join ygsj on "
         "wxyg.YGID=ygsj.ID) where wxsj.ID ='" +
         std::to_string(id) + "'";
}

// The lineage is free text and is escaped. The kind goes through ComplaintKindOf, so only "35" or
// "36" can get into the query.
std::string ComplaintHistoryQuery(std::string_view lineage, std::string_view kind) {
  return "SELECT wxsj.BH AS WXBH,ts.RQ AS TSRQ,wxsj.* FROM ts JOIN wxsj ON ts.XID = wxsj.ID where LSID ='" +
         EscapeSqlText(lineage) + "' and ts.KID='" + std::string(ComplaintKindOf(kind).kind) + "'";
}

std::string CheckComplaint(bool acceptor_chosen, std::string_view category, const ComplaintKind& kind) {
  if (!acceptor_chosen) return std::string(kChooseAcceptorText);
  if (WithoutBlanks(category).empty()) return std::string(kind.category_label) + std::string(kChooseCategorySuffix);
  return {};
}

// Penalties of 10, nothing and 30 for staff 5, 7 and 9 give "5 7 9 ", "10  30 " and a sum of 40. A
// refusal does not end the loop: the texts are still built to the end, and the first refusal is
// kept.
PenaltyTexts CollectPenalties(const TextGrid& technicians) {
  PenaltyTexts texts;
  double total = 0;
  for (std::size_t row = 1; row < technicians.size(); ++row) {
    texts.staff_ids += WithoutBlanks(GridLastCell(technicians, row)) + " ";
    const std::string amount = WithoutBlanks(GridCell(technicians, row, 4));
    if (texts.refusal.empty() && !IsTypedAmount(amount))
      texts.refusal = NotANumberText(CellFieldText(static_cast<int>(row), "处罚"));
    texts.amounts += TypedAmountAsSent(amount) + " ";
    total += TypedAmountValue(amount);
  }
  texts.total = FormatNumber(total);
  return texts;
}

// The blank after the last entry adds no empty entry, because start then equals the size and the
// loop ends.
std::vector<std::string> PenaltyEntries(std::string_view text) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t blank = text.find(' ', start);
    if (blank == std::string_view::npos) blank = text.size();
    entries.emplace_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  return entries;
}

// Both lists are read with the same index, so skipping an entry without a staff ID does not shift
// the amounts of those behind it. A missing amount becomes an empty one.
std::vector<StoredPenalty> StoredPenalties(std::string_view staff_ids, std::string_view amounts) {
  const std::vector<std::string> ids = PenaltyEntries(staff_ids);
  const std::vector<std::string> values = PenaltyEntries(amounts);
  std::vector<StoredPenalty> stored;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const long long id = LeadingInteger(Trim(ids[i]));
    if (id > 0) stored.push_back({id, i < values.size() ? values[i] : std::string()});
  }
  return stored;
}

// With 10 and 20 stored for staff 5, the first call gives "10", the second "20" and the third "".
// The amount is copied before the erase, which invalidates the iterator.
std::string TakeStoredPenalty(std::vector<StoredPenalty>& stored, long long staff_id) {
  const auto found = std::ranges::find(stored, staff_id, &StoredPenalty::staff_id);
  if (found == stored.end()) return {};
  std::string amount = found->amount;
  stored.erase(found);
  return amount;
}

// An empty list must not reach the database, since "in ()" is not valid SQL there.
std::string StaffNamesQuery(const std::vector<long long>& ids) {
  std::string list;
  for (const long long id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
  return list.empty() ? std::string() : "select ID,BH,MC from ygsj where ID in (" + list + ")";
}

std::string ComplaintRemark(std::string_view order_number, const ComplaintKind& kind) {
  // The label's first two characters: "返修" or "投述" (three bytes each in UTF-8).
  return "此单由" + std::string(order_number) + std::string(kind.category_label.substr(0, 6));
}

std::string SaveComplaintRecord(Row& record, const Row& shown, const TextGrid& technicians,
                                const ComplaintKind& kind) {
  DocumentService documents(Session().data_client());
  return SaveComplaint(documents, record, shown, technicians, kind.penalty_type);
}

}  // namespace vz
