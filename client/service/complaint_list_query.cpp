/*
 * Builds the selects behind the complaint list and works out names and sums from the stored
 * penalty texts. Both selects share FromAndWhere, so a member's total covers the same records that
 * the list pages through.
 */
#include "client/service/complaint_list_query.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "client/service/complaint_controller.h"
#include "common/text.h"

namespace vz {

namespace {

// These are inner joins: a record whose YGID or KID has no match is missing from the list and from
// the total alike. The text ends inside an open quote that FromAndWhere fills and closes.
constexpr std::string_view kFrom =
    " from ((ts join ygsj on ts.YGID=ygsj.ID) join klb on ts.KID = klb.ID)  where ts.RQ>= '";

std::string FromAndWhere(const ComplaintListSearch& search) {
  std::string sql = std::string(kFrom) + EscapeSqlText(search.start) + "' and ts.RQ<= '" +
                    EscapeSqlText(search.end) + " 23:59'";
  // With both kinds ticked no kind condition is added; with neither, the callers return before
  // coming here.
  if (search.reworks && !search.complaints) sql += " and ts.KID = '36'";
  if (search.complaints && !search.reworks) sql += " and ts.KID = '35'";
  // Every ID of CHYGID is followed by one blank: the member's ID between blanks is a whole ID.
  if (search.member > 0) sql += " and concat(' ', ts.CHYGID) like '% " + std::to_string(search.member) + " %'";
  return sql;
}

}  // namespace

std::string ComplaintListQuery(const ComplaintListSearch& search) {
  if (!search.reworks && !search.complaints) return {};
  return "select ts.id as TSID,ts.*,ygsj.MC AS ygmc,klb.MC as kmc" + FromAndWhere(search) + " order by ts.ID";
}

std::string MemberPenaltiesQuery(const ComplaintListSearch& search) {
  if (!search.reworks && !search.complaints) return {};
  return "select ts.CHYGID,ts.CHMX" + FromAndWhere(search);
}

std::string PenalisedNames(std::string_view staff_ids, const RowSet& staff) {
  std::string names;
  for (std::string id : PenaltyEntries(staff_ids)) {
    std::erase(id, ' ');
    if (id.empty()) continue;
    for (int i = 1; i <= staff.GetCount(); ++i) {
      const Row member = staff.GetItem(i);
      if (member.Get("ID") == id) {
        names += " " + member.Get("MC");
        break;
      }
    }
  }
  return names;
}

// For member 5, the IDs "5 7 5 " with the amounts "10 20 30.5 " give 1000 + 3050 = 4050 cents.
long long MemberPenaltyCents(std::string_view staff_ids, std::string_view amounts, long long member) {
  const std::vector<std::string> ids = PenaltyEntries(staff_ids);
  const std::vector<std::string> values = PenaltyEntries(amounts);
  const std::string wanted = std::to_string(member);
  long long cents = 0;
  for (std::size_t j = 0; j < ids.size(); ++j) {
    if (Trim(ids[j]) != wanted || j >= values.size()) continue;
    // Each amount is taken to the cent once, so that the sum itself is exact.
    cents += std::llround(RoundHalfAway(FiniteLeadingNumber(values[j]), 2) * 100);
  }
  return cents;
}

// The sign is written separately because -50 / 100 is 0 in integer division and would lose its
// minus; this way -50 becomes "-0.50".
std::string CentsText(long long cents) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100,
                std::llabs(cents) % 100);
  return buffer;
}

}  // namespace vz
