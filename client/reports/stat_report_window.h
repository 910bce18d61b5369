// The twelve statistics report windows (purchase, sales, old-part, goods-flow and repair-material
// summaries and details, the service-item statistics and their detail): one window class that a table
// of twelve configures. Each window searches the last 30 days (or its detail preset) as it opens, pages
// with the page's amount total, exports and prints its grid, and drills down from a summary row to the
// detail report and from a detail row to its document.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

class QFrame;
class QLineEdit;
class QLabel;
class QTabWidget;

namespace vz {

class FieldPanel;
class StatReport;
struct ModuleEntry;
struct StatSearchField;
struct StatReportWindowSpec;

namespace ui {
class BalloonTip;
class Button;
class Canvas;
class Grid;
class HypertextBox;
}  // namespace ui

// The menu items of the two windows that only a drill-down opened before they got entries of their own.
inline constexpr std::string_view kRepairMaterialDetailItem = "统计维修材料与备件明细表";
inline constexpr std::string_view kServiceItemDetailItem = "维修服务项目明细统计";

class StatReportWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit StatReportWindow(const StatReportWindowSpec& spec);
  ~StatReportWindow() override;

  // The button 统计.
  void Search();
  // Page 0 counts as 1.
  void LoadPage(int page);
  void HandlePageLink(const QString& link);
  void ExportToExcel();
  void Print();
  // A double-click on the grid.
  void OpenDetail();
  // A link of the date-column chooser.
  void SetDateField(const QString& column);

  const std::string& ReportKey() const;
  const StatReport& Engine() const { return *engine_; }
  FieldPanel& SearchPanel() { return *panel_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void BuildControls();
  void ConnectHandlers();
  void FillFields();
  void LayoutSearchPanel();
  std::vector<StatSearchField> Fields() const;

  const StatReportWindowSpec& spec_;
  std::unique_ptr<StatReport> engine_;
  std::unique_ptr<FieldPanel> panel_;
  // Registered with the panel: opens the value list of its active field.
  std::function<void()> lookup_callback_;

  QTabWidget* search_tabs_;
  ui::Canvas* search_canvas_;
  QLineEdit* edit_box_;
  QFrame* button_box_;
  ui::Button* search_button_;
  ui::Button* export_button_;
  ui::Button* print_button_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  QLabel* counts_label_ = nullptr;  // what the report counts, above the footer
  ui::Canvas* loading_canvas_;
  ui::Button* date_button_ = nullptr;
  ui::BalloonTip* balloon_ = nullptr;
};

// Registers the twelve windows with the module table.
void RegisterStatReportWindows();

}  // namespace vz
