// 回访满意度: the question groups on the left; choosing a group without sub-groups counts how often each
// of its answers was given in the visits of a date range, per answer and technician, with each count's
// share of the group's total, optionally for one technician.
#pragma once

#include <string>
#include <string_view>

#include "client/reports/stat_window_frame.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLabel;
class QTabWidget;

namespace vz {

class QuestionTreeView;

namespace ui {
class BalloonTip;
class Button;
class DateBox;
class Grid;
}  // namespace ui

inline constexpr std::string_view kSatisfactionStatsCode = "4127";

class SatisfactionStatsWindow : public ui::Window {
  Q_OBJECT

 public:
  SatisfactionStatsWindow();
  ~SatisfactionStatsWindow() override;

  // The group tree from its root, the root selected and opened (or evaluated when it has no
  // sub-groups); an empty list when there is no root group.
  void ShowRootGroup();
  // A group chosen in the list: it opens when it is closed; one without sub-groups is evaluated.
  void OnGroupSelected(int position);
  // 统计: the selected group's answers with the current technician and date range.
  void OnStatisticsClicked();
  void ShowDateChoice();
  void SetDateField(const QString& link);
  void ExportToExcel();
  void Print();
  const std::string& DateField() const { return date_field_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  QTabWidget* strip_;
  ui::Button* date_button_;
  QLabel* date_label_;
  ui::DateBox* first_;
  ui::DateBox* last_;
  QComboBox* technicians_;
  std::string date_field_ = "RQ";
  QFrame* buttons_;
  QuestionTreeView* groups_;
  ui::Grid* grid_;
  ui::BalloonTip* balloon_;
};

void RegisterSatisfactionStatsWindow();

}  // namespace vz
