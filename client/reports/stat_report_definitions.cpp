#include "client/reports/stat_report_definitions.h"

#include <algorithm>

#include "client/documents/layout_text.h"
#include "common/json_object.h"
#include "common/line_stock_movement.h"
#include "common/part_line_rule.h"

namespace vz {
namespace {

enum class StatGroup { kGoodsSummary, kGoodsDetail, kServiceSummary, kServiceDetail };

// One report: its key, group, kind filter, the warehouse list's filters (x, g; empty: unset) and the
// detail report a summary row opens.
struct StatReportRow {
  const char* key;
  StatGroup group;
  const char* kind_filter;
  const char* warehouse_x;
  const char* warehouse_g;
  const char* detail_key;
  const char* counts_text;
};

constexpr const char* kPurchaseKinds = " where (wxmx.KID = '2' OR wxmx.KID = '14')";
constexpr const char* kSalesKinds = " where wxmx.KID = '3'";
constexpr const char* kOldPartKinds = " where (wxmx.KID = '27' OR wxmx.KID = '37')";
constexpr const char* kWorkOrderKinds = " where wxmx.KID = '1'";

// What each report counts. None reads the audit state: an unaudited document's lines count as stored.
// The sales reports count sales only: the business summary's sales revenue counts audited sales less the
// sales returns, so the two differ by the returns and the unaudited sales, as the caption says.
constexpr const char* kPurchaseCounts = "计进货单、申请入库单的明细，不论审核；不含进货退货单";
constexpr const char* kSalesCounts =
    "计销售单的明细，不论审核；不减销售退货（经营状况总表的销售收入只计已审核单据，并已减销售退货）";
constexpr const char* kOldPartCounts = "计旧件还厂单、旧件入库单的明细，不论审核";
constexpr const char* kGoodsFlowCounts =
    "计各类单据明细实际增减的库存数量（入库为正，出库为负）和所存金额，不论审核";
constexpr const char* kWorkOrderPartsCounts =
    "计维修单所用配件的数量和材料费，不论审核；待件、退新的配件不计";
constexpr const char* kServiceCounts = "计维修单服务项目的金额，不论审核";

constexpr StatReportRow kStatReports[] = {
    {"jhdhz", StatGroup::kGoodsSummary, kPurchaseKinds, "0", "0", "jhdmx", kPurchaseCounts},
    {"xsdhz", StatGroup::kGoodsSummary, kSalesKinds, "0", "0", "xsdmx", kSalesCounts},
    {"jjwlhz", StatGroup::kGoodsSummary, kOldPartKinds, "", "1", "jjwlmx", kOldPartCounts},
    {"hpwlhz", StatGroup::kGoodsSummary, "", "", "", "hpwlmx", kGoodsFlowCounts},
    {"wxdhz", StatGroup::kGoodsSummary, kWorkOrderKinds, "", "", "wxdmx", kWorkOrderPartsCounts},
    {"jhdmx", StatGroup::kGoodsDetail, kPurchaseKinds, "0", "0", "", kPurchaseCounts},
    {"xsdmx", StatGroup::kGoodsDetail, kSalesKinds, "0", "0", "", kSalesCounts},
    {"jjwlmx", StatGroup::kGoodsDetail, kOldPartKinds, "", "1", "", kOldPartCounts},
    {"hpwlmx", StatGroup::kGoodsDetail, "", "", "", "", kGoodsFlowCounts},
    {"wxdmx", StatGroup::kGoodsDetail, kWorkOrderKinds, "0", "0", "", kWorkOrderPartsCounts},
    {"wxfwtj", StatGroup::kServiceSummary, "", "", "", "wxfwmx", kServiceCounts},
    {"wxfwmx", StatGroup::kServiceDetail, "", "", "", "", kServiceCounts},
};

constexpr const char* kGoodsLayout =
    R"({"n":"CS","c":"服务反馈","idate":{"v":1},"C":{"b":"#D5B32B","f":"#FFF"},"H":{)"
    R"("RQ":{"c":"报表期间","w":160,"n":0,"t":6},)"
    R"("RQ1":{"c":" 至 ","w":150,"n":0,"t":6},)"
    R"("KFID":{"c":"仓库","w":160,"n":0,"t":4},)"
    R"("PJID":{"c":"货品资料","w":200,"n":0,"t":5},)"
    R"("PJFL":{"c":"系统分类","w":140,"n":0,"t":0},)"
    R"("DWID":{"c":"往来单位","w":200,"n":0,"t":5},)"
    R"("YYWH":{"c":"元件位号","w":0,"n":0},)"
    R"("JCF":{"c":"检查费","w":0,"n":0},)"
    R"("CQYY":{"c":"超期原因","w":0,"n":0,"t":4},)"
    R"("ZDY1":{"c":"自定义1","w":0,"n":0,"t":1,"col":16711680},)"
    R"("ZDY3":{"c":"自定义3","w":0,"n":0,"t":1},)"
    R"("ZDY2":{"c":"自定义2","w":0,"n":0,"t":1,"col":16711680}}})";

constexpr const char* kServiceLayout =
    R"({"n":"CS","c":"服务反馈","idate":{"v":1},"C":{"b":"#D5B32B","f":"#FFF"},"H":{)"
    R"("RQ":{"c":"报表期间","w":160,"n":0,"t":6},)"
    R"("RQ1":{"c":" 至 ","w":150,"n":0,"t":6},)"
    R"("JSLX":{"c":"结算类型","w":160,"n":0,"t":0},)"
    R"("FWID":{"c":"服务名称","w":200,"n":0,"t":4},)"
    R"("PJFL":{"c":"系统分类","w":0,"n":0,"t":0}}})";

struct StatColumn {
  const char* caption;
  int width;
  const char* key;
};

constexpr StatColumn kGoodsSummaryColumns[] = {
    {"", 30, ""},       {"配件编号", 100, "PJBH"}, {"厂派编号", 100, "PJCB"}, {"名称", 200, "PJMC"},
    {"型号", 100, "XH"}, {"规格", 100, "PJGG"},     {"数量", 60, "SL"},         {"金额", 100, "JE"},
    {"", 0, "PJID"},
};
constexpr StatColumn kGoodsDetailColumns[] = {
    {"", 30, ""},          {"往来单位", 180, "DWMC"}, {"单据类型", 0, "DJLX"}, {"单号", 110, "DJBH"},
    {"日期", 110, "RQ"},    {"配件编号", 110, "PJBH"}, {"厂派编号", 100, "PJCB"}, {"名称", 180, "PJMC"},
    {"型号", 100, "XH"},    {"数量", 60, "SL"},         {"单价", 80, "DJ"},         {"金额", 100, "JE"},
    {"", 0, "WXID"},
};
constexpr StatColumn kServiceSummaryColumns[] = {
    {"No", 40, ""}, {"服务编号", 90, "FWBH"}, {"名称", 290, "FWMC"}, {"金额", 90, "JE"}, {"", 0, "FWXMID"},
};
constexpr StatColumn kServiceDetailColumns[] = {
    {"No", 40, ""},           {"客户名称", 150, "DWMC"}, {"地址", 260, "LXDZ"},  {"单据类型", 90, "DJLX"},
    {"信息来源", 90, "XXLY"}, {"接机日期", 110, "RQ"},    {"服务费", 80, "JE"},   {"", 0, "DJID"},
};

// The paged detail reports are ordered by line, so that consecutive pages neither repeat nor skip lines.
// The work orders' reports count each line as the order does: what it adds and the pieces behind it (a
// request still waiting for its part, a new part given back and a transfer's mirror count nothing).
// The other documents' reports read the lines' stored quantities, and the goods flow over all kinds what
// each line moved in stock (LineStockMovementSql).
std::string SqlTemplateOf(StatGroup group, std::string_view kind_filter) {
  const std::string marker(kStatConditionMarker);
  const bool work_orders = kind_filter == kWorkOrderKinds;
  // The goods flow over all kinds sums what each line moved in stock, as the stock ledger does: a lent
  // work-order line's pieces moved by its loan, counted once.
  const bool goods_flow = kind_filter.empty();
  const std::string quantity = work_orders  ? PartLineChargedQuantitySql("wxmx")
                               : goods_flow ? LineStockMovementSql("wxmx")
                                            : "wxmx.SL";
  const std::string amount = work_orders ? PartLineChargeSql("wxmx") : "wxmx.JE";
  switch (group) {
    case StatGroup::kGoodsSummary:
      return "select sum(" + quantity + ") as SL ,sum(" + amount +
             ") as JE ,pjsj.MC as PJMC ,pjsj.XH ,pjsj.PJCB ,pjsj.BH as PJBH "
             ",wxmx.DJ ,wxmx.TDWID ,wxmx.KID,pjsj.ID as PJID from wxmx INNER JOIN pjsj on wxmx.PJID =pjsj.ID " +
             std::string(kind_filter) + "  " + marker + " group by wxmx.PJID";
    case StatGroup::kGoodsDetail:
      // The line's amount as the summary sums it, not quantity × price: a drill-down's lines add up to its
      // summary row (quantity × price differs for a line waiting for its shipment, an amount typed without
      // a price, and the cent the amount was rounded to).
      return "select wxsj.BH as DJBH,khsj.MC as DWMC,wxsj.RQ," + quantity + " as SL , " + amount +
             " as JE ,wxmx.DJ,"
             "pjsj.MC as PJMC ,pjsj.XH ,pjsj.PJCB ,pjsj.BH as PJBH ,wxmx.TDWID ,wxmx.KID,wxmx.ID as MXID,wxsj.ID "
             "AS WXID from (((wxmx INNER JOIN pjsj on wxmx.PJID =pjsj.ID) join wxsj on wxsj.ID = wxmx.DJID) LEFT "
             "JOIN khsj ON khsj.id = wxsj.dwid) " +
             std::string(kind_filter) + " " + marker + " order by wxmx.ID";
    case StatGroup::kServiceSummary:
      return "select fwxm.ID AS FWXMID,wxfwxm.*,fwxm.BH AS FWBH,fwxm.MC AS FWMC,SUM(wxfwxm.FWJE) AS JE from wxfwxm "
             "JOIN fwxm on wxfwxm.FWID = fwxm.ID  " +
             marker + " GROUP BY wxfwxm.FWID";
    case StatGroup::kServiceDetail:
      return "select wxsj.KHXM AS DWMC,wxsj.LXDZ,wxsj.XXLY,wxsj.DJLX,wxsj.RQ,wxfwxm.FWJE AS JE,wxsj.ID AS DJID from "
             "wxfwxm JOIN wxsj on wxfwxm.DJID = wxsj.ID  " +
             marker + " order by wxfwxm.ID";
  }
  return {};
}

template <std::size_t N>
void TakeColumns(const StatColumn (&columns)[N], ReportDefinition& definition) {
  for (const StatColumn& column : columns) {
    definition.column_captions.emplace_back(column.caption);
    definition.column_widths.push_back(column.width);
    definition.column_keys.emplace_back(column.key);
  }
}

// The goods layout with the warehouse list limited as the key asks.
std::string GoodsLayoutFor(const StatReportRow& row) {
  if (!*row.warehouse_x && !*row.warehouse_g) return kGoodsLayout;
  JsonObject layout;
  layout.Init();
  if (!ParseLayoutText(kGoodsLayout, layout)) return kGoodsLayout;
  if (*row.warehouse_x) layout.SetText(LayoutPath({"H", "KFID", "x"}), row.warehouse_x);
  if (*row.warehouse_g) layout.SetText(LayoutPath({"H", "KFID", "g"}), row.warehouse_g);
  return layout.ToJson();
}

}  // namespace

ReportDefinition GetReportDefinition(std::string_view key) {
  ReportDefinition definition;
  const auto found = std::find_if(std::begin(kStatReports), std::end(kStatReports),
                                  [key](const StatReportRow& row) { return key == row.key; });
  if (found == std::end(kStatReports)) return definition;
  const StatReportRow& row = *found;
  definition.key = row.key;
  definition.detail_key = row.detail_key;
  definition.counts_text = row.counts_text;
  definition.sql_template = SqlTemplateOf(row.group, row.kind_filter);
  switch (row.group) {
    case StatGroup::kGoodsSummary:
      TakeColumns(kGoodsSummaryColumns, definition);
      break;
    case StatGroup::kGoodsDetail:
      TakeColumns(kGoodsDetailColumns, definition);
      break;
    case StatGroup::kServiceSummary:
      TakeColumns(kServiceSummaryColumns, definition);
      definition.work_order_join = " JOIN wxsj on wxfwxm.DJID = wxsj.ID ";
      break;
    case StatGroup::kServiceDetail:
      TakeColumns(kServiceDetailColumns, definition);
      break;
  }
  definition.service_report = row.group == StatGroup::kServiceSummary || row.group == StatGroup::kServiceDetail;
  definition.search_layout = definition.service_report ? std::string(kServiceLayout) : GoodsLayoutFor(row);
  definition.condition_prefix = definition.service_report ? "wxfwxm." : "wxmx.";
  if (row.group == StatGroup::kGoodsDetail) {
    definition.row_action = StatRowAction::kOpenDocument;
  } else if (*row.detail_key) {
    definition.row_action = StatRowAction::kOpenDetailReport;
  }
  return definition;
}

const std::vector<std::string>& StatReportKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all;
    for (const StatReportRow& row : kStatReports) all.emplace_back(row.key);
    return all;
  }();
  return keys;
}

}  // namespace vz
