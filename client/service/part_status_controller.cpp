/*
 * Builds the SQL that lists work-order part lines for a search, and turns each fetched row into
 * the texts of one grid row. The select gives the joined columns aliases such as wxbh, pjcb and
 * wxwgrq, and PartStatusCells reads the row by those same names, so an alias changed in one must
 * change in the other.
 */
#include "client/service/part_status_controller.h"

#include <cmath>

#include "client/service/part_line_steps.h"
#include "client/shell/date_texts.h"
#include "client/stock/freight_controller.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {

// KID '1' keeps out the lines of other documents, such as purchases. An end day of 2026-12-14
// becomes '2026-12-14 23:59', so lines stamped with a time on that day still count.
std::string PartStatusListQuery(const PartStatusSearch& search) {
  std::string condition = " where wxmx.RQ>='" + EscapeSqlText(search.start_day) + "' and wxmx.RQ<='" +
                          EscapeSqlText(search.end_day) + " 23:59' and wxmx.KID = '1'";
  // Any number outside 1 to 7 adds no condition, so lines with an empty or unknown TDWID are
  // listed too.
  if (search.state >= 1 && search.state <= 7) condition += " and TDWID ='" + std::to_string(search.state) + "'";
  if (const std::string engineer = Trim(search.engineer); !engineer.empty())
    condition += " and wxsj.WXYXM like '%" + EscapeSqlLike(engineer) + "%'";
  condition += " and pjsj.PJCB like '%" + EscapeSqlLike(search.part_code) + "%' and wxsj.BH like '%" +
               EscapeSqlLike(search.order_number) + "%' and " + FreightFactSql("wxsj", "HFSM") + " like '%" +
               EscapeSqlLike(search.freight_note) + "%'";
  return " select wxmx.*,pjsj.MC as pjmc,pjsj.BH as pjbh,pjsj.PJCB as pjcb,wxsj.BH as wxbh,wxsj.KHXM as "
         "wxkhxm,wxsj.GDDH as wxdh,wxsj.LXDZ AS wxdz,wxsj.DQPP as wxpp,wxsj.DQLB as wxlb,wxsj.XXLY as "
         "wxxxly,wxsj.WXYXM as wxyxm,wxsj.HJJE AS hjje,wxsj.WGRQ as wxwgrq from ((wxsj join wxmx on "
         "wxsj.ID=wxmx.DJID) join pjsj on pjsj.ID = wxmx.pjid) " +
         condition + " group by wxmx.id ";
}

// The order is the grid's column order: the kPart...Column constants index into it, and both ""
// cells hold places that keep later positions right.
std::vector<std::string> PartStatusCells(const Row& line, int number, const DateTime& now) {
  const double taken = FiniteLeadingNumber(line.Get("SL"));
  // SL of "0" with XSL "-3" shows "-3"; SL of "2" shows "2" whatever XSL holds.
  const std::string quantity = std::fabs(taken) < kNumberTolerance ? line.Get("XSL") : line.Get("SL");
  return {std::to_string(number),
          // Hours to the completion, or to now while there is none, as the freight list counts them.
          HandlingHours(line.Get("RQ"), line.Get("wxwgrq"), now),
          line.Get("wxbh"),
          line.Get("wxkhxm"),
          line.Get("wxdh"),
          line.Get("wxdz"),
          line.Get("wxxxly"),
          line.Get("wxpp"),
          line.Get("wxlb"),
          line.Get("wxyxm"),
          "",
          line.Get("S1"),
          line.Get("S2"),
          line.Get("pjcb"),
          line.Get("pjmc"),
          quantity,
          line.Get("JE"),
          line.Get("hjje"),
          "",
          PartLineStateName(line.Get("TDWID")),
          std::string(kPartActionCell),
          line.Get("SM"),
          line.Get("TPPID"),
          line.Get("ID")};
}

}  // namespace vz
