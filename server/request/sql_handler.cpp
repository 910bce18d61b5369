#include "server/request/sql_handler.h"

#include "server/request/reply.h"

namespace vz {

// Until a verb is served here it answers nothing (the dispatcher's 400 reply) or, for the verbs
// whose answer is sent as it is, the same 400 reply made here.

std::string SqlHandler::Select(std::string_view, st_mysql*) {
  return {};
}
std::string SqlHandler::SelectCompact(std::string_view, st_mysql*) {
  return {};
}
std::string SqlHandler::SelectMap(std::string_view, st_mysql*) {
  return {};
}
std::string SqlHandler::Update(st_mysql*, std::string_view) {
  return {};
}
std::string SqlHandler::ReadBlob(std::string_view, st_mysql*) {
  return {};
}
std::string SqlHandler::RunBatch(st_mysql*, std::string_view) {
  return {};
}
std::string SqlHandler::SaveBlob(const ConnectionRecord&, std::string_view) {
  return {};
}

std::string SqlHandler::ExportIntoFile(const ConnectionRecord&, std::string_view request) {
  return NotAvailableReply(request);
}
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
