// The after-service records of a work order: a complaint or rework record with the penalties it puts on
// employees, a follow-up visit with its answers and the reward or penalty they carry for the order's
// technicians, and a customer contact card with its reminder. Each is saved as one batch.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/documents/document_service.h"
#include "client/documents/posting_rows.h"
#include "common/row.h"

namespace vz {

// The kinds of reward and penalty rows (ygjlcf.TYPE) these saves write.
inline constexpr std::string_view kComplaintPenaltyType = "2";
inline constexpr std::string_view kReworkPenaltyType = "3";
inline constexpr std::string_view kFollowUpRewardType = "4";
// A stored complaint or rework record, or its penalties, changed at another desk since it was opened.
inline constexpr std::string_view kComplaintMovedText = "此记录已被他人更改，请重新打开后再保存！";

// A complaint (kind 35) or rework record (kind 36) in ts with its penalties: the grid's data rows with an
// amount above 0 in column 4 and the employee's YGID in the last column. `type` is "2" or "3". A new
// record's Row receives its ID. A stored record writes only the columns that differ from `shown`, the
// record as the window read it, so that what another desk changed meanwhile in the others stays; its
// penalties are replaced by the grid's. The save holds the record as shown (the columns it changes and
// the penalties' staff and amounts) and the penalty rows it replaces: a record another desk saved or
// deleted since is refused (kComplaintMovedText, kRecordGoneText) and nothing is stored. "" or the
// error text.
std::string SaveComplaint(DocumentService& service, Row& record, const Row& shown, const TextGrid& penalties,
                          std::string_view type);

// What a visit's save or removal holds of the order's visit as the window showed it: the order's visit
// fields (VisitColumns) and its answered points. Another desk's visit of the order since, or a change
// of its answers, refuses the save with kVisitMovedText, and nothing is stored.
struct ShownVisit {
  Row order;                      // the order as read, its visit fields
  std::vector<long long> points;  // HFID of its answers as read
  // The order's follow-up rewards as read (ReadShownVisitRewards): the rewards a save replaces or keeps
  // and a removal removes are these, each as shown; another desk's reward added, changed or removed
  // since refuses with kVisitMovedText. None: as stored when the save starts.
  std::optional<RowSet> rewards;
};
inline constexpr std::string_view kVisitMovedText = "此工单的回访已被其他操作员更改，请重新打开后再保存！";
// The order's visit fields: what a visit's save writes of the order.
std::vector<std::string> VisitColumns();
// The holds of the order's visit as shown, first in the batch of a save or removal of it.
std::vector<std::string> HoldShownVisit(long long order_id, const ShownVisit& shown);
// The condition of the order's follow-up rewards.
std::string VisitRewardsCondition(long long order_id);
// The columns of a follow-up reward that a save or removal holds.
std::vector<std::string> VisitRewardColumns();
// The order's follow-up rewards (ID and VisitRewardColumns) as stored now; "" or the error text.
std::string ReadVisitRewards(DocumentService& service, long long order_id, RowSet& rewards);

// The visit's assignments to the order's follow-up fields followed by " where ID='" + order + "'"
// (composed by the caller, values escaped), the ticked answer points (hfmx rows), and the order. A
// follow-up saved again for the order replaces its earlier answers and the rewards earlier saves wrote;
// a reward edited by hand since stays as it is. An order deleted meanwhile refuses the save with
// kRecordGoneText, a visit another desk changed meanwhile (HoldShownVisit) with kVisitMovedText, and
// nothing is stored. "" or the error text.
std::string SaveFollowUp(DocumentService& service, std::string_view visit, const RowSet& answers,
                         std::string_view order_id, const ShownVisit& shown);

// A contact card (khlx) with its reminder (tctx); a reminder whose time has passed is dropped. A new
// card's Row receives its ID; a stored card writes only the columns that differ from `shown`, the card
// as the window read it, so that what another desk changed meanwhile in the others stays. A card whose
// order (or, stored, the card itself) was deleted meanwhile is refused with kRecordGoneText and nothing
// is stored. "" or the error text.
std::string SaveContactCard(DocumentService& service, Row& card, const Row& shown, const Row& reminder);

}  // namespace vz
