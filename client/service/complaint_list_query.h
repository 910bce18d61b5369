// What the complaint handling list "返修投诉处理" asks of the database without its controls: the select
// of the records of a date range and kinds (optionally only those that fined one staff member, a whole
// ID of CHYGID), that member's penalties over the whole result, and the penalised staff's names.
#pragma once

#include <string>
#include <string_view>

#include "common/row.h"

namespace vz {

inline constexpr std::string_view kChooseComplaintKindText = "请选择返修或投诉类型！";
// The staff whose names the list shows for penalised IDs, and the staff one may filter by.
inline constexpr std::string_view kPenalisedNamesCondition = "where XS<>'真' and QXZID ='真'";
inline constexpr std::string_view kPenalisedStaffCondition = "XS<>'真'";
inline constexpr std::string_view kMemberTotalCaption = "合计:";

struct ComplaintListSearch {
  bool reworks = false;     // 返修查询: kind 36
  bool complaints = false;  // 投诉查询: kind 35
  std::string start;        // "YYYY-MM-DD"
  std::string end;          // "YYYY-MM-DD", taken to 23:59
  long long member = 0;     // above 0: only the records that fined this staff member
};

// The records of the search in ID order; "" when neither kind is ticked.
std::string ComplaintListQuery(const ComplaintListSearch& search);
// CHYGID and CHMX of every record of the search, for the member's total; "" as above.
std::string MemberPenaltiesQuery(const ComplaintListSearch& search);

// " " + name for each penalised ID that has a row among the staff (its first), in the record's order.
std::string PenalisedNames(std::string_view staff_ids, const RowSet& staff);
// The member's penalties in one record, in cents: every entry of the ID list that is the member
// counts the amount at the same place (an ID listed twice counts twice).
long long MemberPenaltyCents(std::string_view staff_ids, std::string_view amounts, long long member);
// Cents as an amount with two decimals ("80.00", "-0.50").
std::string CentsText(long long cents);

}  // namespace vz
