#include "common/open_amount.h"

#include <cmath>

#include "common/text.h"

namespace vz {

double OpenAmount(double share, double settled, double discount) {
  return std::fabs(share) - std::fabs(settled) - std::fabs(discount);
}

bool IsOpenAmount(double open) {
  return open >= 0.005;
}

bool IsPartnerOfDocument(const Row& document, long long partner) {
  if (partner <= 0) return false;
  return LeadingInteger(Trim(document.Get("DWID"))) == partner ||
         LeadingInteger(Trim(document.Get("JSDWID"))) == partner;
}

std::string PartnerShareSql(long long partner) {
  const std::string p = std::to_string(partner);
  // A document with payers' shares owes each payer its own (one partner in both roles owes both); one
  // without owes its total to its customer alone. Any other partner is owed nothing by it.
  return "CASE WHEN wxsj.YHHJ > 0 OR wxsj.CJHJ > 0 THEN IF(wxsj.DWID = '" + p +
         "' AND wxsj.YHHJ > 0, wxsj.YHHJ, 0) + IF(wxsj.JSDWID = '" + p +
         "' AND wxsj.CJHJ > 0, wxsj.CJHJ, 0) WHEN wxsj.DWID = '" + p + "' THEN wxsj.HJJE ELSE 0 END";
}

std::string OpenAmountsQuery(long long partner, const std::vector<long long>& documents, long long voucher) {
  std::string ids;
  for (long long document : documents) ids += (ids.empty() ? "'" : ",'") + std::to_string(document) + "'";
  if (ids.empty()) ids = "'0'";
  return "select wxsj.ID, ABS(" + PartnerShareSql(partner) +
         ") - ABS(IFNULL(SUM(sfkmx.JE + sfkmx.XJE),0)) - ABS(IFNULL(wxsj.YHJE,0)) as owed from wxsj left "
         "join "
         "sfkmx on sfkmx.SFKDID = wxsj.ID and sfkmx.DWID = '" +
         std::to_string(partner) + "'" +
         (voucher > 0 ? " and sfkmx.DJID <> '" + std::to_string(voucher) + "'" : std::string()) +
         " where wxsj.ID in (" + ids + ") and ifnull(wxsj.SHYG,'') <> '' group by wxsj.ID";
}

}  // namespace vz
