// 维修员业务统计: per technician the commission, orders, orders in repair and completed, completion
// times in five buckets and the completion rate, a page at a time; an operator who may only see his
// own data sees only his own row.
#pragma once

#include <string>

#include "client/data/page_state.h"
#include "client/reports/stat_window_frame.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLabel;
class QTabWidget;

namespace vz {

namespace ui {
class BalloonTip;
class Button;
class Canvas;
class DateBox;
class Grid;
class HypertextBox;
}  // namespace ui

inline constexpr std::string_view kTechnicianStatsCode = "4116";
inline constexpr std::string_view kTechnicianStatsHelp =
    "1.这个日期统计这个时间段的数据，\r\n\r\n2.输入完工日期表示已完工，\r\n\r\n3.及时完成如12小时是从派工日期到完工时间间隔了12小时。";

class TechnicianStatsWindow : public ui::Window {
  Q_OBJECT

 public:
  TechnicianStatsWindow();
  ~TechnicianStatsWindow() override;

  void OnStatisticsClicked();
  // Page 0 counts as 1; the statistics of the last 统计.
  void LoadPage(int page);
  void OnPagerLinkClicked(const QString& link);
  void OnHelpClicked();
  void SetDateField(const QString& link);
  void ExportToExcel();
  void Print();
  const PageState& Pages() const { return pages_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  StatSearchStrip search_;
  std::string date_field_ = "RQ";
  PageState pages_;
  ui::Button* help_button_;
  QFrame* buttons_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  ui::Canvas* loading_;
  ui::BalloonTip* balloon_;
  ui::BalloonTip* help_;
};

void RegisterTechnicianStatsWindow();

}  // namespace vz
