/*
 * Turns pending sold lines into SQL, grid cells and finished work orders, with no widget involved.
 * A line leaves the query as a Row and becomes 13 cells; after the operator's edits those cells
 * are settled for their customer first and then mapped by position to the fields of an order. The
 * sold line's ID travels in the last cell and ends in S1, where both the query and the batch check
 * look to tell whether a line already has an order.
 */
#include "client/service/sales_install_controller.h"

#include <cmath>

#include "client/documents/customer_fields.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "common/text.h"

namespace vz {

std::string PendingInstallQuery(std::string_view keyword) {
  // The subquery reads wxsj a second time, now for orders: a line drops out as soon as one row
  // carries its ID in S1, however many units were sold.
  std::string sql =
      "SELECT wxmx.id,wxsj.bh,pjsj.mc,pjsj.xh,wxmx.xsl,wxmx.sl,khsj.mc AS khmc,khsj.gddh,khsj.yddh,khsj.lxdz,"
      "khsj.ID as khid FROM (((wxsj JOIN wxmx ON wxsj.id = wxmx.djid) JOIN pjsj ON wxmx.pjid =pjsj.id) LEFT "
      "JOIN khsj ON wxsj.dwid =khsj.id) WHERE wxmx.id NOT IN (SELECT wxsj.s1 FROM wxsj WHERE "
      "wxsj.s1=wxmx.id) AND wxmx.xaz ='真' and wxsj.shyg<>''";
  if (!keyword.empty() && keyword != kKeywordHint) {
    // One group: a line matches when any one of the customer's fields holds the keyword.
    const std::string like = " like '%" + EscapeSqlLike(keyword) + "%'";
    std::string group;
    // These are the fields stored on the sale itself, while the cells show the values of khsj and
    // pjsj, so a line can be found by a name it does not display.
    for (std::string_view field : {"KHXM", "GDDH", "YDDH", "DQPP", "LXDZ"})
      group += (group.empty() ? "wxsj." : " or wxsj.") + std::string(field) + like;
    sql += " and (" + group + ")";
  }
  return sql + " GROUP BY wxmx.id";
}

// The order of the cells is shared with the grid's headings and with MakeInstallOrder, which reads
// them by index. Cells 9 and 10 start empty for the shop and purchase date typed later.
std::vector<std::string> PendingInstallCells(const Row& line) {
  // SL counts unless it is practically zero: SL 0 with XSL -2 takes "-2", which reads "2" once the
  // minus is erased.
  std::string quantity =
      std::fabs(FiniteLeadingNumber(line.Get("sl"))) < kNumberTolerance ? line.Get("xsl") : line.Get("sl");
  std::erase(quantity, '-');
  return {"",
          line.Get("bh"),
          line.Get("mc"),
          line.Get("xh"),
          quantity,
          line.Get("khmc"),
          line.Get("gddh"),
          line.Get("yddh"),
          line.Get("lxdz"),
          "",
          "",
          line.Get("khid"),
          line.Get("id")};
}

std::string InstallOrdersMadeText(int count) {
  return "需安装 " + std::to_string(count) + " 条信息已生成成功！";
}

Row MakeInstallOrder(const std::vector<std::string>& cells, const OperatorInfo& who, std::string_view now,
                     std::string_view session_now) {
  // A row with too few cells yields empty fields instead of an access past its end.
  auto cell = [&cells](std::size_t column) { return column < cells.size() ? cells[column] : std::string(); };
  Row order;
  order.SetID(0);
  const std::pair<std::string_view, std::string> fields[] = {
      {"DWID", cell(11)},        {"RQ", std::string(now)},  {"YGID", who.staff_id},  {"KHXM", cell(5)},
      {"GDDH", cell(6)},         {"YDDH", cell(7)},         {"LXDZ", cell(8)},       {"DJLX", "安装"},
      {"DQPP", cell(2)},         {"DQXH", cell(3)},         {"XXLY", "销售安装"},    {"GJRQ", cell(10)},
      {"GMSD", cell(9)},         {"HHZT", "待修"},          {"BX", "保内"},          {"PGRQ", "0000-00-00 00:00"},
      {"WGRQ", "0000-00-00 00:00"}, {"MDID", who.store_id}, {"S1", cell(12)},        {"ZDYG", who.name},
      {"ZDRQ", std::string(session_now)}, {"KID", "1"},     {"BY1", "F"},            {"BY2", "F"},
      {"ZH", "0"},               {"NO", "0"},               {"BH", "[自动]"},
  };
  for (const auto& [key, value] : fields) order.Set(key, value);
  return order;
}

std::string SettleInstallCustomer(DocumentService& documents, std::vector<std::string>& cells,
                                  const std::string& listed_name, int row) {
  if (cells.size() < std::size_t(kInstallColumns)) return "";
  std::string& partner = cells[kInstallColumns - 2];
  std::vector<HeadField> fields{{.key = "DWID",
                                 .caption = "客户名称",
                                 .value = cells[kInstallCustomerColumn],
                                 .data = partner,
                                 .picked_text = listed_name,
                                 .picked_data = partner}};
  const std::string refused = SettleShownRecords(documents, fields);
  if (!refused.empty()) return "第" + std::to_string(row) + "行：" + refused;
  partner = fields.front().data;
  return "";
}

std::string LinesStillPendingCheck(const RowSet& orders) {
  std::string lines;
  for (int i = 1; i <= orders.GetCount(); ++i) {
    // Orders of one line repeat its ID: three of 9601 give '9601','9601','9601', which IN treats
    // as a single value.
    const std::string line = Trim(orders.GetItem(i).Get("S1"));
    if (!line.empty()) lines += (lines.empty() ? "'" : ",'") + EscapeSqlText(line) + "'";
  }
  if (lines.empty()) return {};
  return RefusalStatement("select 1 from wxsj where S1 in (" + lines + ")", true, kLineTakenText);
}

}  // namespace vz
