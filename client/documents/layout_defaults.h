// The built-in layout texts: what the desk shows when a company has stored no layout of its own. The
// texts live as data files in layouts/ (one per default) and are embedded at build time; this header
// hands them out and composes the defaults that are built from them. A document kind's layout is derived
// from the texts the host derives it from too (common/kind_layout.h: DeriveDocumentTypeLayout,
// TableColumnSetLayout); those two texts are listed here with the rest.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/kind_layout.h"

namespace vz {

// The built-in texts, each returned as it stands in its data file.
enum class BuiltInLayout {
  kToolbar,                  // key "toolbar": the main window's button strip
  kDocumentToolbar,          // key "djdh"
  kWorkOrderToolbar,         // key "wxdjdh"
  kEditNavigation,           // key "编辑导航"
  kStockButtons,             // key "库存按钮"
  kWorkOrderSearch,          // key "维修搜索头1"
  kStockSearch,              // key "库存搜索头"
  kBaseDocumentTypeLayout,   // every document kind's layout is derived from it
  kWorkOrderListColumns,     // the work-order list columns
  kTableColumnSets,          // column sets of the master-data tables, one section per table
  kDocumentTypeLayoutGuide,  // labels and choices of every member of a document kind's layout
  kSystemSettingsDetails,  // "系统设置详情": the captions of the switch rows the settings window shows
};

struct BuiltInLayoutEntry {
  BuiltInLayout layout;
  std::string_view file;  // its data file's name without ".layout"
  std::string_view text;
};

// Every built-in text, in the order of BuiltInLayout.
const std::vector<BuiltInLayoutEntry>& BuiltInLayouts();
std::string_view BuiltInLayoutText(BuiltInLayout layout);

// The default of "rp_search_setting", "rp_templet_setting" and "rp_fixed": the base document layout
// with its footer fields and the work-order list columns added to its head, serialised.
std::string WorkOrderColumnsDefault();
// The work-order editor's built-in settlement layout "服务反馈" (its finance panel); without 收费金额 and
// 检查费 when they sit on the service-feedback panel.
std::string SettlementLayout(bool charge_in_feedback);

}  // namespace vz
