#include "common/open_amount.h"

#include <cmath>

namespace vz {

double OpenAmount(double share, double settled, double discount) {
  return std::fabs(share) - std::fabs(settled) - std::fabs(discount);
}

bool IsOpenAmount(double open) {
  return open >= 0.005;
}

std::string PartnerShareSql(long long partner) {
  const std::string p = std::to_string(partner);
  return "CASE WHEN wxsj.DWID = '" + p + "' AND wxsj.YHHJ > 0 THEN wxsj.YHHJ WHEN wxsj.JSDWID = '" + p +
         "' AND wxsj.CJHJ > 0 THEN wxsj.CJHJ ELSE wxsj.HJJE END";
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
