#include "client/workorders/service_order_list_controller.h"

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/workorders/work_order_controller.h"

namespace vz {

std::string ShowTotalsKey(bool installation) {
  return std::string(installation ? "安装" : "维修") + "显示金额总计";
}

std::string AscendingSortKey(bool installation) {
  return std::string(installation ? "安装" : "维修") + "排序";
}

std::string ClearAppConfirmDate(DataService& data, DocumentService& documents, std::string_view order_id) {
  const long long id = PositiveId(order_id);
  if (id < 1) return std::string(kNoOrderIdText);
  const std::string id_text = std::to_string(id);
  const Row order = data.SelectRow("select ID,SHYG,WGRQ,WXYGH from wxsj where ID ='" + id_text + "'");
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  if (order.GetID() < 1) return std::string(kRecordGoneText);
  if (!order.Get("SHYG").empty()) return std::string(kAuditedOrderText);
  const std::string empty_date(kEmptyDateTimeText);
  // The audit guard and the dates as read, so an audit or a completion another desk saved between the
  // read and the write refuses it; only a date that is not empty yet is written.
  SaveBatch batch;
  batch.AddHeld(
      {.table = "wxsj", .id = id, .shown = {{"SHYG", ""}}, .moved_message = std::string(kAuditedOrderText)});
  HeldRow dates{.table = "wxsj", .id = id, .moved_message = std::string(kOrderDatesMovedText)};
  std::string assignments;
  for (const char* column : {"WGRQ", "WXYGH"}) {
    if (order.Get(column) == empty_date) continue;
    dates.shown.push_back({column, order.Get(column)});
    assignments += (assignments.empty() ? "" : ",") + std::string(column) + " = '" + empty_date + "'";
  }
  batch.AddHeld(dates);
  if (!assignments.empty()) batch.Add("update wxsj set " + assignments + " where ID = '" + id_text + "'");
  // A failed update tells the operator why instead of passing over it in silence.
  if (std::string error = documents.SendBatch(batch).error; !error.empty()) return error;
  return std::string(kClearedText);
}

}  // namespace vz
