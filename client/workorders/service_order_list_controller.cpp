#include "client/workorders/service_order_list_controller.h"

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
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
  const Row order = data.SelectRow("select ID,SHYG from wxsj where ID ='" + id_text + "'");
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  if (!order.Get("SHYG").empty()) return std::string(kAuditedOrderText);
  const std::string empty_date(kEmptyDateTimeText);
  // A failed update tells the operator why instead of passing over it in silence.
  (void)documents.UpdateHeadFields("WGRQ = '" + empty_date + "',WXYGH = '" + empty_date + "' where ID = '" +
                                   id_text + "'");
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  return std::string(kClearedText);
}

}  // namespace vz
