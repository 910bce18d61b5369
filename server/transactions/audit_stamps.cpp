// The stamps of an audit a peer sends without them: who audited and when, as the desk stamps its own.
#include "common/text.h"
#include "server/transactions/bill_sql_handler.h"
#include "server/transactions/bill_sql_text.h"
#include "server/transactions/head_columns.h"

namespace vz {
namespace {

// The header's member of the column `column`, named in any case as MariaDB matches column names; ""
// when it has none.
std::string MemberNamed(const DocumentHeader& header, std::string_view column) {
  for (const auto& [name, value] : header.members())
    if (SameColumnName(name, column)) return name;
  return {};
}

}  // namespace

std::string BillSqlHandler::FormAuditStamps(MysqlConnection& mysql, DocumentHeader& header, bool date_only) {
  const std::string auditor = MemberNamed(header, "SHYG");
  const std::string audited = MemberNamed(header, "SHRQ");
  if (auditor.empty() || Trim(header.Get(auditor)).empty()) {
    std::string name;
    if (IsPositiveId(operator_id_)) {
      name = QueryRow(mysql, "select MC from ygsj where ID = '" + IdText(operator_id_) + "'").Get("MC");
      if (!last_error().empty()) return last_error();
    }
    if (!Trim(name).empty()) header.Set(auditor.empty() ? "SHYG" : auditor, name);
  }
  if (audited.empty() || Trim(header.Get(audited)).empty()) {
    const std::string stamp = SaveStamp(mysql);
    header.Set(audited.empty() ? "SHRQ" : audited, date_only ? stamp.substr(0, 10) : stamp);
  }
  return {};
}

}  // namespace vz
