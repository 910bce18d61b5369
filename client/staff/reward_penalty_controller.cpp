#include "client/staff/reward_penalty_controller.h"

#include <algorithm>
#include <cmath>

#include "client/data/data_service.h"
#include "client/documents/customer_fields.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/typed_numbers.h"
#include "client/shell/date_texts.h"
#include "client/staff/staff_list_layout.h"
#include "common/text.h"

namespace vz {

namespace {

// The amount as stored: the value the typed text reads as (full-width digits as ASCII), in cents; a
// text that is no number as it stands (its save is refused first).
std::string AmountText(std::string_view typed) {
  const std::optional<double> amount = ReadTypedAmount(typed);
  return amount ? FormatNumber(RoundHalfAway(*amount, 2)) : Trim(typed);
}

// "YYYY-MM-DD HH:MM" as the picker writes it, or any date text the desk reads.
std::optional<DateTime> ParseEntryDate(std::string_view text) {
  const std::string trimmed = Trim(text);
  if (std::optional<DateTime> date = ParseDateTime(trimmed)) return date;
  if (trimmed.size() == 16) return ParseDateTime(trimmed + ":00");
  return std::nullopt;
}

// A line's values as an update writes them; the date in its stored form when it reads as one.
Row StoredForm(const RewardPenaltyLine& line) {
  Row row;
  const std::optional<DateTime> date = ParseEntryDate(line.date);
  row.Set("RQ", date && !date->IsEmpty() ? FormatDateText(*date, 3) : line.date);
  row.Set("YGID", std::to_string(LeadingInteger(line.staff_id)));
  row.Set("JE", AmountText(line.amount));
  row.Set("BZ", line.remark);
  return row;
}

}  // namespace

std::string GetRewardPenaltyTypeName(std::string_view type) {
  static constexpr std::string_view kNames[] = {"手工建单", "投述", "返修", "回访", "考勤"};
  const double value = LeadingNumber(type);
  if (value <= 0 || value >= 6) return {};
  return std::string(kNames[static_cast<int>(value) - 1]);
}

std::string RewardPenaltyListSql(std::string_view from, std::string_view to,
                                 std::optional<long long> staff_id) {
  std::string condition =
      " where ygjlcf.RQ>='" + EscapeSqlText(from) + "' and ygjlcf.RQ<='" + EscapeSqlText(to) + " 23:59'";
  if (staff_id) condition += " and ygsj.ID = '" + std::to_string(*staff_id) + "'";
  return " select *,wxsj.BH as wxbh,ygsj.BH as ygbh,ygjlcf.ID as jcid,ygjlcf.RQ as jcrq,ygjlcf.BZ as jcbz "
         "from ((ygjlcf join ygsj on ygjlcf.YGID = ygsj.ID) LEFT JOIN wxsj on wxsj.id=ygjlcf.WXID)" +
         condition + " order by ygjlcf.ID";
}

RewardPenaltyController::RewardPenaltyController(DataService& data, DocumentService& documents)
    : data_(data), documents_(documents) {}

Pager RewardPenaltyController::List(std::string_view sql, int page_size) {
  page_.SetPageSize(page_size);
  page_.SetSql(sql);
  return LoadPage(1);
}

Pager RewardPenaltyController::LoadPage(int page) {
  return QueryListPage(data_, page_, page);
}

std::string RewardPenaltyController::CheckDeletable(long long id) {
  std::string condition = " ID ='" + std::to_string(id) + "'";
  if (data_.LookupValue("ygjlcf", "TYPE", condition) != "1") return std::string(kSystemEntryText);
  return {};
}

std::string RewardPenaltyController::Delete(long long id) {
  // Only an entry made by hand goes, and only while it is there: one deleted meanwhile is said so.
  SaveBatch batch;
  batch.AddHeld({.table = "ygjlcf",
                 .id = id,
                 .shown = {{"TYPE", "1"}},
                 .moved_message = std::string(kSystemEntryText)});
  batch.Add("delete from ygjlcf where ID ='" + std::to_string(id) + "'");
  return documents_.SendBatch(batch).error;
}

RowSet RewardPenaltyController::LoadEntry(long long id) {
  return data_.SelectRows(
      "select *,ygsj.ID as ygid,ygjlcf.BZ as jcbz from ygjlcf JOIN ygsj ON "
      "ygjlcf.YGID=ygsj.ID where ygjlcf.ID = '" +
      std::to_string(id) + "'");
}

// The staff member each line shows, settled by the shared check of a line's record.
std::string RewardPenaltyController::SettleStaff(std::vector<RewardPenaltyLine>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    RewardPenaltyLine& line = lines[i];
    ShownLineRecord shown{.row = int(i) + 1,
                          .id = line.staff_id,
                          .code = line.staff_code,
                          .name = line.staff_name,
                          .code_title = "工号",
                          .name_title = "姓名"};
    if (std::string refused = SettleShownLineRecord(documents_, "ygsj", shown); !refused.empty())
      return refused;
    line.staff_id = shown.id;
    if (!shown.id.empty()) {
      line.staff_code = shown.code;
      line.staff_name = shown.name;
    }
  }
  return "";
}

std::string RewardPenaltyController::Save(long long edit_id, std::vector<RewardPenaltyLine>& lines,
                                          const std::vector<RewardPenaltyLine>& shown) {
  if (std::string refused = SettleStaff(lines); !refused.empty()) return refused;
  SaveBatch batch;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const RewardPenaltyLine& line = lines[i];
    const long long staff = LeadingInteger(line.staff_id);
    const std::optional<double> amount = ReadTypedAmount(line.amount);
    if (staff <= 0) {
      // A line holding an amount is no empty line: dropped, the operator's entry would be lost under a
      // successful save.
      if (!Trim(line.amount).empty() && (!amount || !IsZeroNumber(RoundHalfAway(*amount, 2))))
        return "第" + std::to_string(i + 1) + "行：" + std::string(kEntryWithoutStaffText);
      continue;
    }
    if (!amount) return std::string(kBadEntryAmountText);
    if (IsZeroNumber(RoundHalfAway(*amount, 2))) continue;
    const std::optional<DateTime> date = ParseEntryDate(line.date);
    if (!date || date->IsEmpty()) return std::string(kBadEntryDateText);
    const std::string assignments = "DJID ='',RQ ='" + FormatDateText(*date, 3) + "',YGID ='" +
                                    std::to_string(staff) + "',TYPE ='1',JE ='" + AmountText(line.amount) +
                                    "',BZ ='" + EscapeSqlText(line.remark) + "'";
    if (edit_id != 0) {
      // The columns changed, each held at its shown value: another desk's change of the others stays,
      // its change of the same one refuses the save.
      batch.AddHeldUpdate("ygjlcf", edit_id, i < shown.size() ? StoredForm(shown[i]) : Row(),
                          StoredForm(line), {"RQ", "YGID", "JE", "BZ"}, kEntryMovedText);
    } else {
      batch.Add("insert into ygjlcf " + data_.value_builder().BuildInsertFromAssignments(assignments));
    }
  }
  // An edit that changed nothing sends nothing.
  if (edit_id != 0 && batch.empty()) return {};
  return documents_.SendBatch(batch).error;
}

}  // namespace vz
