#include "client/service/order_detail_controller.h"

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/shell/desk_session.h"
#include "client/shell/order_field_texts.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {

OrderDetailData LoadOrderDetail(long long id) {
  OrderDetailData data;
  DataService& service = Session().data_service();
  const std::string order_id = std::to_string(id);
  data.order = service.SelectRow("select * from wxsj where ID ='" + order_id + "'");
  if (data.error = service.GetLastError(); !data.error.empty()) {
    data.order = Row();
    return data;
  }
  // The plain order query carries no names; the panels show them, the ids stay in the fields' data.
  if (const long long warehouse = LeadingInteger(data.order.Get("KFID")); warehouse > 0)
    data.warehouse_name =
        service.SelectRow("select MC from kfsj where ID ='" + std::to_string(warehouse) + "'").Get("MC");
  if (const long long staff = LeadingInteger(data.order.Get("YGID")); staff > 0)
    data.staff_name = service.SelectRow("select MC from ygsj where ID ='" + std::to_string(staff) + "'").Get("MC");
  DocumentService documents(Session().data_client());
  const RowSet stored = documents.QueryLines(
      "select pjsj.BH as BH,wxmx.*,pjsj.* from wxmx join pjsj ON wxmx.pjid=pjsj.id  where DJID ='" + order_id + "'");
  // A request still waiting for its part shows the one quantity it waits for, as the editor and the
  // parts panel show it, not the 0 it is stored with until a piece is lent.
  data.lines.SetTag(stored.GetTag());
  for (int i = 1; i <= stored.GetCount(); ++i) {
    Row line = stored.GetItem(i);
    if (PartLineWaitsForPart(line) || PartLineWaitsForShipment(line))
      line.Set("SL", PlainDecimal(PartLineSignedQuantity(line)));
    data.lines.Append(line);
  }
  data.services = documents.QueryServiceItems(
      "select wxfwxm.*,fwxm.* from wxfwxm join fwxm ON wxfwxm.FWID=fwxm.id  where DJID ='" + order_id + "'");
  return data;
}

std::string OrderDetailHeadText(const OrderDetailData& data, std::string_view key, std::string_view input_type) {
  if (key == "KFID") return data.warehouse_name;
  if (key == "YGID") return data.staff_name;
  if (key == "DWID") return data.order.Get("KHXM");
  if (IsDateInputType(input_type)) return DateFieldText(data.order.Get(key), input_type);
  return data.order.Get(key);
}

std::string OrderDetailLineText(std::string_view key, std::string_view stored) {
  if (key == "SL" || key == "DJ" || key == "JE" || key == "ZT" || key == "SM") {
    const double number = LeadingNumber(stored);
    if (number < -kNumberTolerance) return FormatNumber(-number);
  }
  return std::string(stored);
}

bool IsOrderDetailTickKey(std::string_view key) {
  return key == "JJRK" || key == "XAZ" || key == "XHY";
}

}  // namespace vz
