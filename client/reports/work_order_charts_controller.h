// The charted work-order statistics without widgets: the category analysis (count, warranty amounts,
// charges, commission and profits per value of one work-order field, only orders with technicians, each
// order's commission summed once) and the count per work-order status led by the total; and the
// balloon of clickable choices that picks a date field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/reports/work_order_stats_controller.h"

namespace vz {

class DataService;

// The chart's content: title, top of the scale and the bars' labels and values.
struct StatChart {
  struct Bar {
    std::string label;
    double value = 0;
  };
  std::string title;
  int maximum = 10;
  std::vector<Bar> bars;
};

// The items of the category chooser and the work-order column each groups by.
struct CategoryGroup {
  const char* caption;
  const char* column;
};
inline constexpr CategoryGroup kCategoryGroups[] = {
    {"按品牌", "DQPP"},     {"按类别", "DQLB"},       {"按保修", "BX"},   {"按信息来源", "XXLY"},
    {"按服务类型", "FWLX"}, {"按单据类型", "DJLX"}, {"自定义1", "ZDY1"}, {"自定义2", "ZDY2"},
};

// What the category analysis counts, as the window says under its grid: the range's work orders that
// have technicians, as stored, whatever their audit state; 合计费 holds both payers' shares.
inline constexpr std::string_view kCategoryAnalysisCountsText =
    "计所选日期内有维修员的维修单，不论审核；合计费含用户、厂家两方（经营状况总表的维修收入只计已审核单据）";

std::string CategoryAnalysisSql(const WorkOrderStatsFilter& filter, std::string_view group_column);

struct CategoryAnalysisResult {
  StatChart chart;
  std::vector<std::vector<std::string>> rows;  // the grid's eleven cells per group
  std::string error;
};

CategoryAnalysisResult RunCategoryAnalysis(DataService& data, const WorkOrderStatsFilter& filter,
                                           std::string_view group_column);

std::string StatusStatsSql(const WorkOrderStatsFilter& filter);

struct StatusStatsResult {
  StatChart chart;  // 总数 first, then one bar per status
  std::string error;
};

StatusStatsResult RunStatusStats(DataService& data, const WorkOrderStatsFilter& filter);

// The balloon's HTML for items "caption'code'": `columns` columns when it and the flag are both set,
// else one, or a tenth of the items from 10 on; a caption "-" is a separator, a code "-" a grey cell
// that cannot be clicked, every other item a link with its code.
std::string ChoiceBalloonHtml(const std::vector<std::string>& items, int columns, bool column_flag);

// The four date fields of the choice balloon and the caption a chosen code shows ("" for another code).
inline const std::vector<std::string> kDateChoiceItems = {"接机日期'RQ'", "派工日期'PGRQ'", "完工日期'WGRQ'",
                                                          "发件日期'FJRQ'"};
std::string DateChoiceCaption(std::string_view code);

}  // namespace vz
