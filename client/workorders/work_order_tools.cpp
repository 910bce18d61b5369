#include "client/workorders/work_order_tools.h"

#include <chrono>
#include <cmath>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/shell/date_texts.h"
#include "client/workorders/work_order_controller.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace vz {

namespace {

std::string IdText(std::string_view id) {
  return std::to_string(PositiveId(id));
}

// The date the given number of days before a date, as YYYY-MM-DD.
std::string DaysBefore(const DateTime& today, int days) {
  using namespace std::chrono;
  const sys_days when =
      sys_days(year_month_day(year(today.year), month(unsigned(today.month)), day(unsigned(today.day)))) -
      std::chrono::days(days);
  DateTime then;
  const year_month_day date(when);
  then.year = int(date.year());
  then.month = int(unsigned(date.month()));
  then.day = int(unsigned(date.day()));
  return FormatDateText(then, 0);
}

// The typed text matched literally anywhere in a column.
std::string ContainsPattern(std::string_view typed) {
  return "'%" + EscapeSqlLike(typed) + "%'";
}

}  // namespace

std::string PrintKey(std::string_view install_flag, std::string_view kind_id) {
  return std::string(install_flag) + std::string(kind_id);
}

std::string NeighbourOrderCondition(std::string_view filter, std::string_view order_id, int direction) {
  const long long id = PositiveId(order_id);
  if (direction < 0) {
    const std::string bound = id > 0 ? " and wxsj.ID<'" + std::to_string(id) + "'" : std::string();
    return std::string(filter) + bound + " ORDER BY wxsj.ID desc limit 0,1";
  }
  return std::string(filter) + " and wxsj.ID>'" + std::to_string(id) + "' ORDER BY wxsj.ID limit 0,1";
}

std::string OrderHistoryCondition(std::string_view key, std::string_view typed, int serial_days,
                                  const DateTime& today) {
  if (typed.empty()) return {};
  const std::string pattern = ContainsPattern(typed);
  if (key == "GDDH" || key == "YDDH") return "GDDH like " + pattern + " or YDDH like " + pattern;
  if (key != "JH1") return {};
  if (serial_days > 0) return "RQ>= '" + DaysBefore(today, serial_days) + "' and JH1 like " + pattern;
  return "JH1 like " + pattern;
}

std::string OrderHistoryQuery(std::string_view key, std::string_view typed, int serial_days,
                              const DateTime& today) {
  const std::string condition = OrderHistoryCondition(key, typed, serial_days, today);
  if (condition.empty()) return {};
  // The 20 that the walk through the table by ID shows first, whatever index the server reads.
  if (key != "GDDH" && key != "YDDH")
    return "select * from wxsj where " + condition + " order by ID limit 0,20";
  // A phone matches inside the text, which no index orders; but the phone index (wxsj_phones) holds
  // both of every order's numbers beside its ID, and reading it once is far cheaper than reading every
  // order. Leaving the primary key aside makes the server read the narrowest index holding both; a
  // database without it reads the table, as before. The distinct IDs are gathered apart (a derived
  // table the server does not fold into the join, which would make it read the index far slower), only
  // those orders are read, and the explicit order by ID keeps the 20 that the walk through the whole
  // table by ID shows first.
  return "select straight_join wxsj.* from (select distinct ID from wxsj ignore index (PRIMARY) where " +
         condition + ") as m join wxsj on wxsj.ID = m.ID order by wxsj.ID limit 0,20";
}

const std::vector<HistoryColumn>& HistoryColumns() {
  static const std::vector<HistoryColumn> columns = {
      {"", 30, ""},         {"工单编号", 90, "BH"},      {"客户姓名", 90, "KHXM"},  {"维修措施", 90, "WXCS"},
      {"类别", 80, "DQLB"}, {"品牌", 80, "DQPP"},        {"型号", 80, "DQXH"},      {"机号1", 80, "JH1"},
      {"机号2", 80, "JH2"}, {"维修员姓名", 80, "WXYXM"}, {"报修故障", 100, "BXGZ"}, {"", 0, "ID"},
  };
  return columns;
}

MissingPartItem DescribeMissingPart(const Row& line) {
  const double requested = std::fabs(FiniteLeadingNumber(line.Get("XSL")));
  const double received = std::fabs(FiniteLeadingNumber(line.Get("TYSL")));
  MissingPartItem item;
  item.text = "申请：" + line.Get("MC") + "(" + line.Get("BH") + ")【数量：" + FormatNumber(requested) + "】";
  item.state = std::fabs(requested - received) > kNumberTolerance ? "待件" : "已入库";
  item.remark = line.Get("SM");
  item.id = line.Get("ID");
  return item;
}

std::string RepairItemCondition(bool brand_linked, std::string_view brand_id, bool category_linked,
                                std::string_view category_id) {
  std::string condition;
  if (brand_linked && PositiveId(brand_id) > 0)
    condition += " and (PPID='" + IdText(brand_id) + "' or PPID<='0')";
  if (category_linked && PositiveId(category_id) > 0) {
    condition += " and (LBID='" + IdText(category_id) + "' or LBID<='0')";
  }
  return condition;
}

Row PartnerHeadFields(const Row& partner) {
  Row fields;
  for (const auto& [column, key] :
       {std::pair{"MC", "KHXM"}, {"GDDH", "GDDH"}, {"YDDH", "YDDH"}, {"LXDZ", "LXDZ"}, {"LXR", "YZBM"}})
    fields.Set(key, partner.Get(column));
  return fields;
}

std::optional<int> HeadColumnsFromText(std::string_view typed) {
  // Read as its check read it ("１２" is 12); a text that is none counts 0.
  const long long columns = WholeTypedInteger(typed).value_or(0);
  if (columns < 0) return std::nullopt;
  return int(std::min<long long>(columns, 1000));
}

WorkOrderToolsController::WorkOrderToolsController(DataService& data, DocumentService& documents)
    : data_(data), documents_(documents) {}

Row WorkOrderToolsController::NeighbourOrder(std::string_view filter, std::string_view order_id,
                                             int direction) {
  return documents_.GetHeadWhere(NeighbourOrderCondition(filter, order_id, direction));
}

RowSet WorkOrderToolsController::OrderHistory(std::string_view statement) {
  if (statement.empty()) return {};
  return documents_.Query(statement);
}

RowSet WorkOrderToolsController::ContactCards(std::string_view order_id) {
  // An order not saved yet has no cards; cards kept without an order must not show on it.
  if (PositiveId(order_id) <= 0) return {};
  return data_.SelectRows("select * from khlx where DJID = '" + IdText(order_id) +
                          "' order by ID limit 0 , 100");
}

std::string WorkOrderToolsController::MissingParts(std::string_view order_id,
                                                   std::vector<MissingPartItem>& items) {
  items.clear();
  if (PositiveId(order_id) <= 0) return {};
  // Named columns: the line and the part share ID and BH, and the list needs the line's ID and the
  // part's code.
  const RowSet lines = data_.SelectRows(
      "select wxmx.ID as ID, wxmx.XSL as XSL, wxmx.TYSL as TYSL, wxmx.SM as SM, pjsj.MC as MC, pjsj.BH as BH "
      "from wxmx join pjsj on wxmx.PJID=pjsj.ID where wxmx.GDID='" +
      IdText(order_id) + "' and wxmx.KID='31' order by wxmx.ZT desc");
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  for (int i = 1; i <= lines.GetCount(); ++i) items.push_back(DescribeMissingPart(lines.GetItem(i)));
  return {};
}

std::string WorkOrderToolsController::UpdateOrderFromPartner(const Row& partner, const Row& shown_head) {
  if (shown_head.GetID() <= 0) return std::string(kRecordGoneText);
  Row written = shown_head;
  const Row fields = PartnerHeadFields(partner);
  for (const std::string& column : kPartnerHeadColumns) written.Set(column, fields.Get(column));
  SaveBatch batch;
  if (!batch.AddHeldUpdate("wxsj", shown_head.GetID(), shown_head, written, kPartnerHeadColumns,
                           kOrderCustomerMovedText))
    return {};
  return documents_.SendBatch(batch).error;
}

}  // namespace vz
