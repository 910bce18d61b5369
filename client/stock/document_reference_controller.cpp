/*
 * Finds the lines of earlier documents that still have quantity to take over and turns them into
 * display rows. The search builds one select and runs it, then works out the open quantity and
 * partner name of each row. The chosen line IDs are joined into one text for the opener.
 */
#include "client/stock/document_reference_controller.h"

#include <cmath>

#include "client/data/data_service.h"
#include "common/text.h"

namespace vz {

namespace {

std::string Quantity(double value) {
  return FormatNumber(value);
}

}  // namespace

std::string ReferenceConditionForKind(std::string_view kind_id) {
  return kind_id == "2" || kind_id == "14" ? std::string(" and (wxsj.KID ='31')") : std::string();
}

// An empty number matches every document. The condition is appended as SQL, so it must be empty or
// begin with " and".
std::string ReferenceSearchSql(std::string_view from, std::string_view to, std::string_view number,
                               std::string_view condition) {
  return "SELECT wxmx.id as wxmxid ,wxsj.BH as wxsjbh,wxsj.dwid as wxdwid,khsj.MC as khsjmc,pjsj.mc as "
         "pjsjmc,pjsj.xh as pjsjxh,wxmx.XSL as wxmxxsl,wxmx.TYSL as wxmxtysl,klb.SHWL FROM ((((wxsj JOIN wxmx "
         "ON wxsj.id = wxmx.DJID) JOIN pjsj ON wxmx.PJID =pjsj.ID) join klb on wxsj.kid=klb.id) left join "
         "khsj on wxsj.DWID = khsj.ID)  where  (abs(wxmx.XSL)-wxmx.TYSL >0 or abs(wxmx.XSL)-wxmx.TYSL >0 ) "
         "and wxmx.RQ>='" +
         EscapeSqlText(from) + "' and wxmx.RQ<='" + EscapeSqlText(to) + " 23:59' and wxmx.BH like'%" +
         EscapeSqlLike(number) + "%'" + std::string(condition);
}

// The joined khsj name is only the fallback, since for some kinds the partner ID points into kfsj
// or ygsj instead.
std::string DocumentReferenceController::PartnerName(const Row& row) {
  const std::string options = row.Get("SHWL");
  std::string condition = "ID='" + std::to_string(LeadingInteger(row.Get("wxdwid"))) + "'";
  if (options.find("{往来单位:5") != std::string::npos) return data_.LookupValue("kfsj", "MC", condition);
  if (options.find("{往来单位:3") != std::string::npos) return data_.LookupValue("ygsj", "MC", condition);
  return row.Get("khsjmc");
}

std::vector<ReferenceLine> DocumentReferenceController::Search(std::string_view from, std::string_view to,
                                                               std::string_view number,
                                                               std::string_view condition) {
  const RowSet rows = data_.SelectRows(ReferenceSearchSql(from, to, number, condition));
  std::vector<ReferenceLine> lines;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    // Quantities may be stored negative: -5 ordered with 3 taken shows as 5 and 2 open.
    const double ordered = std::fabs(LeadingNumber(row.Get("wxmxxsl")));
    const double taken = std::fabs(LeadingNumber(row.Get("wxmxtysl")));
    lines.push_back({row.Get("wxsjbh"), PartnerName(row), row.Get("pjsjmc"), row.Get("pjsjxh"), Quantity(ordered),
                     Quantity(ordered - taken), row.Get("wxmxid")});
  }
  return lines;
}

// IDs 12 and 15 give "12|15"; no choice gives an empty text.
std::string JoinReferenceResult(const std::vector<std::string>& ids) {
  std::string joined;
  for (const std::string& id : ids) {
    if (!joined.empty()) joined += "|";
    joined += id;
  }
  return joined;
}

}  // namespace vz
