// What the complaint and rework record "返修投诉" does without its controls: the settings of the two
// kinds, the source order and history reads, the checks before a save, the penalty texts built from
// the technicians grid, the record's remark, and the save of the record with its penalties.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/documents/posting_rows.h"  // TextGrid
#include "common/row.h"

namespace vz {

inline constexpr std::string_view kChooseAcceptorText = "受理员必须选择！";
inline constexpr std::string_view kChooseCategorySuffix = "组合框必须选择！";
inline constexpr std::string_view kReworkOrderUnsavedText = "返修新工单未保存，是否继续保存返修信息？";
inline constexpr std::string_view kComplaintSavedText = "保存完毕！";
inline constexpr std::string_view kNoHandlingTimeText = "0000-00-00 00:00";
inline constexpr std::string_view kNewRecordNumber = "[自动]";
inline constexpr std::string_view kCaptionMakerText = "   制单：";

// What differs between a complaint (kind 35) and a rework (kind 36).
struct ComplaintKind {
  std::string_view kind;            // klb ID and ts.KID
  std::string_view caption_base;    // the window's caption before the maker
  std::string_view category_label;  // the category's label; its first two characters end the remark
  std::string_view category_group;  // jcxx.LBBM of the categories
  std::string_view penalty_type;    // ygjlcf.TYPE of the penalties
  bool rework;                      // a new record starts a rework order
};
// The settings of the kind text; anything but "36" is a complaint.
const ComplaintKind& ComplaintKindOf(std::string_view kind);

// The staff that may accept or handle a complaint.
inline constexpr std::string_view kComplaintStaffCondition = "YWY='真' and XS<>'真'";

// The stored record of the ID; an empty Row when there is none. `error` gets a failed read's text.
Row ReadComplaint(long long id, std::string& error);

// The source order joined with its technicians (one row per technician, a row without one when it
// has none); nothing for an ID that is no number above 0.
std::string SourceOrderQuery(std::string_view order_id);
// The earlier records of the kind in the lineage that started a rework order, with that order.
std::string ComplaintHistoryQuery(std::string_view lineage, std::string_view kind);

// Why the record cannot be saved as entered (the acceptor, then the category), or "".
std::string CheckComplaint(bool acceptor_chosen, std::string_view category, const ComplaintKind& kind);

// The penalised staff, the penalties (each entry without blanks and followed by one blank, an empty
// penalty keeping its blank) and their sum, from the data rows of the technicians grid (the penalty in
// column 4, the staff ID in the last column).
struct PenaltyTexts {
  std::string staff_ids;  // CHYGID
  std::string amounts;    // CHMX
  std::string total;      // CHHJ
  std::string refusal;    // the first penalty typed that is no number ("第N行：处罚要为数字！"), else ""
};
PenaltyTexts CollectPenalties(const TextGrid& technicians);

// The entries of a penalty text (CHYGID, CHMX): what stands before each blank, and after the last one
// when anything does; "10  30 " gives "10", "" and "30".
std::vector<std::string> PenaltyEntries(std::string_view text);

// A stored penalty: one CHYGID entry with the CHMX entry at the same place.
struct StoredPenalty {
  long long staff_id = 0;
  std::string amount;
};
// The record's penalties by staff, in stored order; an entry that names no staff is left out.
std::vector<StoredPenalty> StoredPenalties(std::string_view staff_ids, std::string_view amounts);
// The amount stored for the staff ID, taken from `stored` so that a staff member listed twice on the
// order gets each of his entries once; "" when none is left.
std::string TakeStoredPenalty(std::vector<StoredPenalty>& stored, long long staff_id);
// Code and name of the staff IDs (ID, BH, MC); nothing for an empty list.
std::string StaffNamesQuery(const std::vector<long long>& ids);

// "此单由" + the source order's number + "返修" or "投述".
std::string ComplaintRemark(std::string_view order_number, const ComplaintKind& kind);

// Saves the record with one penalty row per technician fined above 0 in one batch; a new record
// receives its ID and number, a stored one writes only what differs from `shown` (the record as the
// window read it). "" or the error text.
std::string SaveComplaintRecord(Row& record, const Row& shown, const TextGrid& technicians,
                                const ComplaintKind& kind);

}  // namespace vz
