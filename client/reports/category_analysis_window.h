// 分类统计分析: the work orders of a date range and store per value of a chosen field (brand, category,
// warranty, source, service type, document type, two custom fields), charted by count and listed with
// their amounts, commission and profits; and 维修工单状态统计分析, the count per work-order status
// charted after the total.
#pragma once

#include <string>

#include "client/reports/stat_window_frame.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLabel;
class QTabWidget;

namespace vz {

struct StatChart;

namespace ui {
class BalloonTip;
class BarChart;
class Button;
class DateBox;
class Grid;
}  // namespace ui

inline constexpr std::string_view kCategoryAnalysisCode = "4113";
inline constexpr std::string_view kOrderStatusStatsCode = "4115";

class CategoryAnalysisWindow : public ui::Window {
  Q_OBJECT

 public:
  CategoryAnalysisWindow();
  ~CategoryAnalysisWindow() override;

  void OnStatisticsClicked();
  // The date button: the balloon of the four date fields under it.
  void ShowDateChoice();
  // A link of the balloon.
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
  QComboBox* groups_;
  QFrame* buttons_;
  ui::Grid* grid_;
  QLabel* counts_label_ = nullptr;  // what the analysis counts, under the grid
  QFrame* splitter_;
  ui::BarChart* chart_;
  ui::BalloonTip* balloon_;
};

class WorkOrderStatusStatsWindow : public ui::Window {
  Q_OBJECT

 public:
  WorkOrderStatusStatsWindow();
  ~WorkOrderStatusStatsWindow() override;

  void OnStatisticsClicked();
  void SetDateField(const QString& link);
  const std::string& DateField() const { return date_field_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  StatSearchStrip search_;
  std::string date_field_ = "RQ";
  ui::Button* run_;
  ui::BarChart* chart_;
  ui::BalloonTip* balloon_;
};

// Shows the chart's title, maximum and bars.
void ShowStatChart(ui::BarChart& chart, const StatChart& shown);
// The balloon of clickable choices (items "caption'code'") at (x, y) on the screen, the mouse's
// coordinate for a value of 0 or less; see ChoiceBalloonHtml for the columns.
void ShowChoiceBalloon(ui::BalloonTip& balloon, const std::vector<std::string>& items, int columns, bool column_flag,
                       int x, int y);
// The balloon of the four date fields under the date button.
void ShowDateChoiceBalloon(ui::BalloonTip& balloon, const QWidget& button);
// Takes a balloon link as the date-field code when it is a plain column name (false otherwise); the
// label shows the caption of the four fields and stays as it is for another code.
bool ChooseListedDateField(const QString& link, std::string& date_field, QLabel& caption);

// Registers 分类统计分析 and 维修工单状态统计分析 with the module table.
void RegisterWorkOrderChartWindows();

}  // namespace vz
