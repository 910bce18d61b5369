#include "client/documents/aftersales_saves.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <regex>
#include <set>

#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "common/text.h"

namespace vz {
namespace {

using Table = DocumentService::Table;

std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// The moment a reminder falls due, as "YYYY-MM-DD HH:MM:59" (a date alone counts from midnight); ""
// when the text is no real date-time.
std::string ReminderDeadline(const std::string& text) {
  static const std::regex stamp(
      R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::\d{2})?)?\s*$)");
  std::smatch m;
  if (!std::regex_match(text, m, stamp)) return {};
  const int year = std::stoi(m[1]), month = std::stoi(m[2]), day = std::stoi(m[3]);
  const int hour = m[4].matched ? std::stoi(m[4]) : 0, minute = m[5].matched ? std::stoi(m[5]) : 0;
  if (year <= 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59) return {};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:59", year, month, day, hour, minute);
  return buffer;
}

std::string NowText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

long long NewId(const SaveBatchResult& result, std::string_view placeholder) {
  return LeadingInteger(result.GetId(placeholder));
}

// The follow-up rewards of an order as the earlier saves wrote them, which a save replaces, and the
// technicians whose reward was edited by hand since (another amount than the stored answers give, or a
// remark or note): that reward is the operator's and stays, and its technician gets no second one.
struct HandEditedRewards {
  RowSet rewards;            // every follow-up reward of the order, as read
  std::string replaced_ids;  // "7,9": the rewards written by a save
  std::set<std::string> staff;
};

// The rewards are those the window showed, or those stored now when it read none.
std::string ReadRewardsToReplace(DocumentService& service, const std::string& order,
                                 const std::optional<RowSet>& shown, HandEditedRewards& kept) {
  RowSet rewards;
  if (shown) {
    rewards = *shown;
  } else if (std::string error = ReadVisitRewards(service, LeadingInteger(order), rewards); !error.empty()) {
    return error;
  }
  kept.rewards = rewards;
  if (rewards.GetCount() == 0) return {};
  const RowSet points = service.Query(
      "select sum(hfxx.JE) as JE from hfmx join hfxx on hfmx.HFID = hfxx.ID where hfmx.DJID ='" + order +
      "'");
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  const double written = FiniteLeadingNumber(points.GetItem(1).Get("JE"));
  for (int i = 1; i <= rewards.GetCount(); ++i) {
    const Row reward = rewards.GetItem(i);
    const bool as_written = std::abs(FiniteLeadingNumber(reward.Get("JE")) - written) < 0.005 &&
                            reward.Get("BZ").empty() && reward.Get("S1").empty() &&
                            reward.Get("S2").empty() && reward.Get("S3").empty();
    if (as_written) {
      kept.replaced_ids += (kept.replaced_ids.empty() ? "" : ",") + std::to_string(reward.GetID());
    } else {
      kept.staff.insert(reward.Get("YGID"));
    }
  }
  return {};
}

}  // namespace

std::string SaveComplaint(DocumentService& service, Row& record, const Row& shown, const TextGrid& penalties,
                          std::string_view type) {
  SaveBatch batch;
  std::string reference;
  const bool is_new = record.GetID() < 1;
  if (is_new) {
    service.AddNumberedHead(batch, Table::kTs, kComplaintIdPlaceholder, record);
    reference = std::string(kComplaintIdPlaceholder);
  } else {
    reference = std::to_string(record.GetID());
    // Only the record's own penalties: follow-up rewards keep the order's ID in the same column, and
    // an order and a record may share a number.
    const std::string own_penalties = "DJID = '" + reference + "' and (TYPE = '" +
                                      std::string(kComplaintPenaltyType) + "' or TYPE = '" +
                                      std::string(kReworkPenaltyType) + "')";
    const RowSet stored_penalties = service.Query("select ID, YGID, JE from ygjlcf where " + own_penalties);
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    // The record as shown: the columns this save changes, and the penalties' staff and amounts, which
    // every save of the record writes with its penalty rows. So another desk's save of the record or
    // its penalties since it was opened, or its deletion, refuses this one.
    const SqlValueBuilder& builder = service.value_builder();
    const std::vector<std::string> columns = builder.ClauseColumns(&SqlValueBuilder::BuildTsClause);
    HeldRow held{.table = "ts", .id = record.GetID(), .moved_message = std::string(kComplaintMovedText)};
    for (const char* column : {"CHYGID", "CHMX"}) held.shown.push_back({column, shown.Get(column)});
    for (const std::string& column : columns) {
      if (column != "CHYGID" && column != "CHMX" && record.Get(column) != shown.Get(column))
        held.shown.push_back({column, shown.Get(column)});
    }
    batch.AddHeld(held);
    batch.Append(
        HoldRowsAsRead("ygjlcf", stored_penalties, {"YGID", "JE"}, own_penalties, kComplaintMovedText));
    batch.Add("delete from ygjlcf where " + own_penalties);
    const std::string changed = builder.BuildChangedClause(record, shown, columns);
    if (!changed.empty()) batch.Add("update ts set " + changed + " where ID ='" + reference + "'");
  }
  const std::string time = PostingTime();
  for (std::size_t r = 1; r < penalties.size(); ++r) {
    // The typed penalty, read as the record's own penalty list reads it.
    const double amount = TypedAmountValue(GridCell(penalties, r, 4));
    if (!(amount > kNumberTolerance)) continue;
    Row penalty;
    penalty.Set("DJID", reference);
    penalty.Set("YGID", WithoutBlanks(GridLastCell(penalties, r)));
    penalty.Set("RQ", time);
    penalty.Set("JE", PostingAmount(-amount));
    penalty.Set("TYPE", type);
    penalty.Set("WXID", record.Get("WXID"));
    batch.Add("insert into ygjlcf " + service.BuildClause(Table::kYgjlcf, penalty));
  }
  const SaveBatchResult result = service.SendBatch(batch);
  if (!result.ok()) return result.error;
  if (is_new) service.TakeNumberedHead(result, Table::kTs, kComplaintIdPlaceholder, record);
  return {};
}

std::string VisitRewardsCondition(long long order_id) {
  return "DJID = '" + std::to_string(order_id) + "' and TYPE = '" + std::string(kFollowUpRewardType) + "'";
}

std::vector<std::string> VisitRewardColumns() {
  return {"YGID", "JE", "BZ", "S1", "S2", "S3"};
}

std::string ReadVisitRewards(DocumentService& service, long long order_id, RowSet& rewards) {
  std::string columns = "ID";
  for (const std::string& column : VisitRewardColumns()) columns += "," + column;
  rewards = service.Query("select " + columns + " from ygjlcf where " + VisitRewardsCondition(order_id));
  return service.client().GetLastError();
}

std::vector<std::string> VisitColumns() {
  return {"HFNR", "HFSJ", "HFRY", "HFXS", "HFSM", "BFHR", "HFJG"};
}

std::vector<std::string> HoldShownVisit(long long order_id, const ShownVisit& shown) {
  HeldRow order{.table = "wxsj", .id = order_id, .moved_message = std::string(kVisitMovedText)};
  for (const std::string& column : VisitColumns()) order.shown.push_back({column, shown.order.Get(column)});
  std::vector<std::string> holds = {HoldStatement(order)};
  // The answers as shown: none added, each shown one still there.
  const std::string answers = "select 1 from hfmx where DJID = '" + std::to_string(order_id) + "'";
  std::string points;
  for (long long point : shown.points) {
    points += (points.empty() ? "'" : ",'") + std::to_string(point) + "'";
    holds.push_back(RefusalStatement(answers + " and HFID = '" + std::to_string(point) + "' for update",
                                     false, kVisitMovedText));
  }
  holds.push_back(
      RefusalStatement(answers + (points.empty() ? "" : " and HFID not in (" + points + ")") + " for update",
                       true, kVisitMovedText));
  return holds;
}

std::string SaveFollowUp(DocumentService& service, std::string_view visit, const RowSet& answers,
                         std::string_view order_id, const ShownVisit& shown) {
  const std::string order = IdNumber(order_id);
  HandEditedRewards kept;
  if (std::string error = ReadRewardsToReplace(service, order, shown.rewards, kept); !error.empty())
    return error;
  SaveBatch batch;
  // An order deleted at another desk meanwhile gets no answers or rewards under its missing number,
  // and a visit another desk recorded meanwhile is not written over.
  batch.Append(HoldShownVisit(LeadingInteger(order), shown));
  // The rewards it replaces or keeps are those the window showed: another desk's reward added, edited
  // or removed since refuses the save.
  batch.Append(HoldRowsAsRead("ygjlcf", kept.rewards, VisitRewardColumns(),
                              VisitRewardsCondition(LeadingInteger(order)), kVisitMovedText));
  batch.Add("update wxsj set " + std::string(visit));
  batch.Add("delete from hfmx where DJID ='" + order + "'");
  if (!kept.replaced_ids.empty()) batch.Add("delete from ygjlcf where ID in (" + kept.replaced_ids + ")");
  std::string condition;
  for (int i = 1; i <= answers.GetCount(); ++i) {
    Row answer = answers.GetItem(i);
    answer.SetID(0);
    batch.Add("insert into hfmx " + service.value_builder().BuildHfmxClause(answer));
    condition += (condition.empty() ? "ID ='" : " or ID ='") + IdNumber(answer.Get("HFID")) + "'";
  }
  if (!condition.empty()) {
    const RowSet points = service.Query("select  * from hfxx  where " + condition);
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    double sum = 0;
    for (int i = 1; i <= points.GetCount(); ++i) sum += FiniteLeadingNumber(points.GetItem(i).Get("JE"));
    if (IsNonZero(sum)) {
      const RowSet technicians = service.QueryStaffLines("select * from wxyg where DJID='" + order + "'");
      if (std::string error = service.client().GetLastError(); !error.empty()) return error;
      const std::string time = PostingTime();
      for (int i = 1; i <= technicians.GetCount(); ++i) {
        if (kept.staff.contains(technicians.GetItem(i).Get("YGID"))) continue;
        Row reward;
        reward.Set("DJID", order);
        reward.Set("YGID", technicians.GetItem(i).Get("YGID"));
        reward.Set("RQ", time);
        reward.Set("JE", FormatFixed(sum, 2));
        reward.Set("TYPE", kFollowUpRewardType);
        reward.Set("WXID", order);
        batch.Add("insert into ygjlcf " + service.BuildClause(Table::kYgjlcf, reward));
      }
    }
  }
  return service.SendBatch(batch).error;
}

std::string SaveContactCard(DocumentService& service, Row& card, const Row& shown, const Row& reminder) {
  SaveBatch batch;
  // The card's order (and a stored card itself) must still be there: a card or reminder is never
  // written under an order or card another desk deleted meanwhile.
  if (const long long order = LeadingInteger(card.Get("DJID")); order > 0)
    batch.AddHeld({.table = "wxsj", .id = order});
  std::string reference;
  const bool is_new = card.GetID() < 1;
  const SqlValueBuilder& builder = service.value_builder();
  const std::vector<std::string> columns = builder.ClauseColumns(&SqlValueBuilder::BuildKhlxClause);
  if (!is_new) {
    // The card as shown: each column this save writes still holds its shown value, so another desk's
    // edit of the card meanwhile is never written over.
    HeldRow held{.table = "khlx",
                 .id = card.GetID(),
                 .moved_message = std::string(kRecordChangedText),
                 .gone_message = std::string(kRecordDeletedText)};
    for (const std::string& column : columns)
      if (card.Get(column) != shown.Get(column)) held.shown.push_back({column, shown.Get(column)});
    batch.AddHeld(held);
  }
  if (is_new) {
    card.SetID(0);
    batch.AddRegisteredInsert(kContactCardIdPlaceholder,
                              "insert into khlx " + service.BuildClause(Table::kKhlx, card));
    reference = std::string(kContactCardIdPlaceholder);
  } else {
    reference = std::to_string(card.GetID());
    batch.Add("delete from tctx where DJID ='" + reference + "' and KID='khlx'");
    const std::string changed = builder.BuildChangedClause(card, shown, columns);
    if (!changed.empty()) batch.Add("update khlx set " + changed + " where ID ='" + reference + "'");
  }
  const std::string deadline = ReminderDeadline(reminder.Get("TXRQ"));
  if (!reminder.Get("TXSZ").empty() && !deadline.empty() && deadline >= NowText()) {
    Row due = reminder;
    due.Set("DJID", reference);
    due.Set("KID", "khlx");
    due.SetID(0);
    batch.Add("insert into tctx " + service.BuildClause(Table::kTctx, due));
  }
  const SaveBatchResult result = service.SendBatch(batch);
  if (!result.ok()) return result.error;
  if (is_new && NewId(result, kContactCardIdPlaceholder) > 0)
    card.SetID(NewId(result, kContactCardIdPlaceholder));
  return {};
}

}  // namespace vz
