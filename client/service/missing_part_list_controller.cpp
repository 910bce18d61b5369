#include "client/service/missing_part_list_controller.h"

#include <cmath>

#include "common/text.h"

namespace vz {

std::string MissingPartListQuery(const MissingPartSearch& search) {
  std::string filter;
  if (search.applicant > 0) filter += " and wxmx.TYGID= '" + std::to_string(search.applicant) + "'";
  filter += " and wxmx.KID= '" + std::to_string(search.kind) + "'";
  if (search.brand > 0) filter += " and pjsj.PPID='" + std::to_string(search.brand) + "'";
  // Quantities compared with their fractions, as the list's colour compares them: a bare DECIMAL is a
  // whole number, which would take 1.5 received of 2 as arrived.
  if (search.arrival == 1) filter += " and  CAST(wxmx.TYSL AS DECIMAL(30,8)) <>CAST(wxmx.XSL AS DECIMAL(30,8)) ";
  if (search.arrival == 2) filter += " and  CAST(wxmx.TYSL AS DECIMAL(30,8)) =CAST(wxmx.XSL AS DECIMAL(30,8)) ";
  const std::string dates = " and wxmx.RQ>= '" + EscapeSqlText(search.start_day) + "' and wxmx.RQ<= '" +
                            EscapeSqlText(search.end_day) + " 23:59'" + filter;
  const std::string condition = "pjsj.MC like '%" + EscapeSqlLike(Trim(search.name)) + "%' and pjsj.XH like '%" +
                                EscapeSqlLike(Trim(search.model)) + "%' and pjsj.BH like '%" +
                                EscapeSqlLike(Trim(search.code)) + "%' and pjsj.PJCB like '%" +
                                EscapeSqlLike(Trim(search.maker_code)) + "%'" + dates;
  // Paged in line order, so that a page always holds the same lines. 申请员工 is not required on a
  // request: one saved without it is listed with the applicant blank, not left out of the list and count.
  return "select  wxmx.RQ , wxmx.ZT ,pjsj.MC as MC ,pjsj.XH as XH ,pjsj.PJCB as PJCB ,wxmx.XSL as sl ,wxmx.ID "
         "as WID ,ygsj.MC as ygmc ,wxmx.GDBH as GDBH  ,pjsj.PPID as PPID ,wxmx.TYSL ,wxmx.SM from (((wxmx "
         "INNER JOIN pjsj on wxmx.PJID =pjsj.ID) join wxsj on wxmx.DJID = wxsj.ID) left join ygsj on "
         "wxsj.YJYGID=ygsj.ID) where " +
         condition + " order by wxmx.ID";
}

bool HasArrived(const Row& line) {
  return std::fabs(FiniteLeadingNumber(line.Get("sl")) - FiniteLeadingNumber(line.Get("TYSL"))) <
         kNumberTolerance;
}

}  // namespace vz
