// The batch operations window's printing without widgets: one output sheet holding a copy of the
// chosen work-order template for every ticked order, in grid order, each copy filled with its own
// order's values. The preview of the output does not count as a print of the orders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/reports/print_sheet.h"

namespace vz {

class DataService;
class SystemSettings;

inline constexpr std::string_view kChooseReportText = "选择报表名称！";
// sys.ini: the template the window chose last.
inline constexpr std::string_view kBatchPrintSection = "打印选项";
inline constexpr std::string_view kBatchPrintKey = "批量维修打印";

// The output before the first copy: one empty row, the template's columns with their widths and the
// template's paper, orientation and margins.
PrintSheet StartBatchSheet(const PrintSheet& source);
// Appends every row of a sheet (a filled copy of the template) after the output's last row with its
// cells (text, alignment, font, borders, colours), its height and its merges; answers the first row of
// the copy.
int AppendSheetCopy(PrintSheet& output, const PrintSheet& source);

class BatchPrintController {
 public:
  BatchPrintController(DataService& data, const SystemSettings& settings) : data_(data), settings_(settings) {}

  // Builds the output for the orders through the template; "" or the message for the operator (the
  // server's error, or the unreadable-template message for a template without text).
  std::string Build(long long template_id, const std::vector<std::string>& order_ids, std::string_view today,
                    PrintSheet& output);

 private:
  DataService& data_;
  const SystemSettings& settings_;
};

}  // namespace vz
