#include "server/transactions/bill_sql_handler.h"

#include "server/request/reply.h"

namespace vz {

BillSqlHandler::BillSqlHandler(Clock now) : now_(std::move(now)) {}

std::string BillSqlHandler::BillSave(const ConnectionRecord& record, std::string_view request) {
  MysqlConnection* mysql = record.mysql.get();
  if (mysql == nullptr || !mysql->connected())
    return BuildReply("300", kNoMysqlConnectionMessage, "null", true);
  pending_stock_.clear();
  if (!mysql->Begin()) return BuildReply("300", mysql->error(), "null", true);

  std::string answer = SaveWorkOrder(*mysql, request);
  JsonObject result;
  if (result.Parse(answer) && result.GetValueType() == kJsonTypeObject) {
    // A commit that fails has saved nothing and must not be answered as a success.
    if (mysql->Commit()) return BuildReply("200", "", result.ToJson(), true);
    answer = mysql->error();
  }
  (void)mysql->Rollback();
  return BuildReply("300", answer, "null", true);
}

void InstallServerTransactions(RequestContext& context) {
  context.handlers.make_sql_handler = [] { return std::make_unique<BillSqlHandler>(); };
}

}  // namespace vz
