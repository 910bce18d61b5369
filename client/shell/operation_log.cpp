/*
 * Builds the rows of the operation log and stores them in one of two ways. WriteOperationLog
 * inserts a row at once through InsertOperationLog and reports the outcome as text, while
 * OperationLogInsert only returns the statement for the caller's own batch. Both go through
 * OperatorText and LogRow, so their rows have the same layout.
 */
#include "client/shell/operation_log.h"

#include "client/data/data_client.h"
#include "client/documents/document_service.h"
#include "client/shell/desk_session.h"
#include "client/shell/local_address.h"
#include "common/row.h"
#include "common/sql_value_builder.h"
#include "common/text.h"

namespace vz {

namespace {

std::string OperatorText(std::string_view staff_name, std::string_view address) {
  return std::string(staff_name) + "(" + std::string(address) + ")";
}

Row LogRow(const OperationLogRecord& record) {
  Row row;
  row.Set("BH", "");
  row.Set("MC", record.operator_text);
  row.Set("RQ", record.date_text);
  row.Set("SZ", record.action);
  row.Set("DJID", record.document_id);
  return row;
}

// What a text column holds, in the bytes of its gbk form.
constexpr std::size_t kLogTextBytes = 65535;

}  // namespace

OperationLogRecord MakeOperationLogRecord(std::string_view staff_name, std::string_view address,
                                          const DateTime& now, std::string_view action,
                                          std::string_view document_id) {
  OperationLogRecord record;
  record.operator_text = OperatorText(staff_name, address);
  // Format 3 gives the text to the minute, such as "2026-03-05 01:02".
  record.date_text = FormatDateText(now, 3);
  record.action = std::string(action);
  record.document_id = std::string(document_id);
  return record;
}

std::string InsertOperationLog(DataClient& client, const OperationLogRecord& record) {
  Row row = LogRow(record);
  DocumentService documents(client);
  const std::string answer = documents.InsertOperationLog(row);
  // An empty answer alone is not success; the row must also have received an ID.
  if (answer.empty() && row.GetID() > 0) return {};
  if (!answer.empty()) return answer;
  // With no answer text the client's last error is used, and failing that a fixed text, so a
  // failure never returns "".
  const std::string error = client.GetLastError();
  return error.empty() ? std::string(kLogNotWrittenText) : error;
}

std::string WriteOperationLog(std::string_view action, std::string_view document_id) {
  DeskSession& session = Session();
  return InsertOperationLog(session.data_client(),
                            MakeOperationLogRecord(session.staff_name, FirstLocalAddress(),
                                                   GetSessionDateTime(), action, document_id));
}

std::string OperationLogInsert(std::string_view action, std::string_view document_id, std::string_view stamp) {
  // The stamp is taken as it is, and only this path cuts the action; WriteOperationLog passes it
  // whole.
  const OperationLogRecord record{.operator_text = OperatorText(Session().staff_name, FirstLocalAddress()),
                                  .date_text = std::string(stamp),
                                  .action = CutToGbkBytes(action, kLogTextBytes),
                                  .document_id = std::string(document_id)};
  return "insert into czjl " + SqlValueBuilder().BuildCzjlClause(LogRow(record));
}

}  // namespace vz
