/*
 * Builds the SQL that uses up a report; its ID goes in only as a positive number.
 */
#include "client/shell/service_order_params.h"

#include "client/documents/save_batch.h"
#include "common/text.h"

namespace vz {

std::string ReportQuery(std::string_view report_id) {
  const long long id = LeadingInteger(Trim(report_id));
  if (id <= 0) return {};
  return "select * from tctx where KID ='微信报单' and ID ='" + std::to_string(id) + "'";
}

std::vector<std::string> TakeReportStatements(std::string_view report_id) {
  const std::string query = ReportQuery(report_id);
  if (query.empty()) return {};
  // The check comes before the delete, since afterwards the query would no longer find the row.
  return {RefusalStatement(query, false, kReportTakenText),
          " delete from tctx where ID ='" + std::to_string(LeadingInteger(Trim(report_id))) + "'"};
}

}  // namespace vz
