/*
 * Puts the reporting windows into the module table: each statistics module registers through its
 * own function, while the print template designer gets its factory from the template below.
 */
#include "client/reports/report_windows.h"

#include "client/reports/category_analysis_window.h"
#include "client/reports/document_printing.h"
#include "client/reports/satisfaction_stats_window.h"
#include "client/reports/stat_report_window.h"
#include "client/reports/technician_stats_window.h"
#include "client/reports/template_designer_window.h"
#include "client/reports/work_order_stats_window.h"
#include "client/shell/module_registry.h"

namespace vz {

namespace {

// No pointer to the new window is kept here, so its lifetime is up to whoever calls the factory.
template <typename T>
ui::Window* Make(const ModuleEntry&) {
  return new T();
}

}  // namespace

void RegisterReportWindows() {
  RegisterStatReportWindows();
  RegisterWorkOrderStatsWindow();
  RegisterWorkOrderChartWindows();
  RegisterTechnicianStatsWindow();
  RegisterSatisfactionStatsWindow();
  RegisterModuleFactory(kPrintTemplateDesignerEntry, &Make<PrintTemplateDesignerWindow>, true);
}

}  // namespace vz
