#include "server/request/sql_handler.h"

#include <optional>

#include "server/mysql/mysql_connection.h"
#include "server/request/document_numbering.h"
#include "server/request/reply.h"
#include "server/request/stock_delta.h"

namespace vz {

std::string SqlHandler::ApplyStockLine(MysqlConnection& mysql, std::string_view line) {
  return vz::ApplyStockLine(mysql, line);
}

std::string SqlHandler::AllocateDocumentNumber(MysqlConnection& mysql, std::string_view directive) {
  return vz::AllocateDocumentNumber(mysql, directive);
}

std::string SqlHandler::AllocateBaseNumber(MysqlConnection& mysql, std::string_view directive) {
  return vz::AllocateBaseNumber(mysql, directive);
}

std::string ReadDatabaseVersion(MysqlConnection& mysql) {
  std::optional<MysqlResult> result = mysql.Query("select * from xt where ID = '1'");
  if (!result || result->rows.empty()) return {};
  return result->Get(0, "XTBB").value_or("");
}

// Until a verb is served here it answers nothing (the dispatcher's 400 reply) or, for the verbs
// whose answer is sent as it is, the same 400 reply made here.

std::string SqlHandler::BillSave(const ConnectionRecord&, std::string_view request) {
  return NotAvailableReply(request);
}
std::string SqlHandler::BillComplaintSave(const ConnectionRecord&, std::string_view request) {
  return NotAvailableReply(request);
}
std::string SqlHandler::BillWageSave(const ConnectionRecord&, std::string_view request) {
  return NotAvailableReply(request);
}
std::string SqlHandler::BillSendGoods(const ConnectionRecord&, std::string_view request) {
  return NotAvailableReply(request);
}
std::string SqlHandler::CancelAudit(const ConnectionRecord&, std::string_view request) {
  return NotAvailableReply(request);
}
std::string SqlHandler::DeleteBill(const ConnectionRecord&, std::string_view request) {
  return NotAvailableReply(request);
}

}  // namespace vz
