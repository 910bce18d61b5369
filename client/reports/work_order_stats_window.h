// 维修工单统计: the count and charges of the work orders of a date range and store, in one group or
// per brand or warranty state, with a red totals row; a double-click on a group opens its repair
// details (维修明细) modally, 500 orders a page.
#pragma once

#include <memory>
#include <string>

#include "client/reports/work_order_stats_controller.h"
#include "client/reports/stat_window_frame.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QTabWidget;

namespace vz {

namespace ui {
class BalloonTip;
class Button;
class DateBox;
class Grid;
}  // namespace ui

inline constexpr std::string_view kWorkOrderStatsCode = "4114";

class WorkOrderStatsWindow : public ui::Window {
  Q_OBJECT

 public:
  WorkOrderStatsWindow();
  ~WorkOrderStatsWindow() override;

  // The button 统计.
  void OnStatisticsClicked();
  // A double-click on the grid: the clicked group's details.
  void OnGridDoubleClicked();
  // A link of the date-field chooser.
  void SetDateField(const QString& link);
  void ExportToExcel();
  void Print();

  const std::string& DateField() const { return date_field_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  StatSearchStrip search_;
  std::string date_field_ = "RQ";
  WorkOrderGrouping grouping_ = WorkOrderGrouping::kNone;
  QCheckBox* by_brand_;
  QCheckBox* by_warranty_;
  QFrame* buttons_;
  ui::Grid* grid_;
  QLabel* counts_label_ = nullptr;  // what the statistics count, under the grid
  ui::BalloonTip* balloon_;
};

class RepairDetailWindow : public ui::Window {
  Q_OBJECT

 public:
  // Shows the handed query of RepairDetailHandover().
  RepairDetailWindow();
  ~RepairDetailWindow() override;

  // The button 统计: the first page again.
  void OnStatisticsClicked();
  // The button 下一页.
  void OnNextPageClicked();
  void ExportToExcel();
  void Print();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void LoadNextRows();

  RepairDetailQuery query_;
  std::string condition_;
  int offset_ = 0;
  QTabWidget* strip_;
  QLabel* store_label_;
  QLabel* date_label_;
  ui::DateBox* first_;
  ui::DateBox* last_;
  QFrame* buttons_;
  ui::Grid* grid_;
  ui::Button* next_page_;
};

// Registers 维修工单统计 with the module table.
void RegisterWorkOrderStatsWindow();

}  // namespace vz
