// What the informant and the technician assessment windows share: the search strip with the store and
// the period, the buttons 设置, 统计, 导出 and 打印, the settings frame of the window's two time limits,
// the result grid a page at a time with its footer, the help balloon and the title sort. Each window
// says how its statement, captions and cells are made.
#pragma once

#include <optional>
#include <string>

#include "client/data/page_state.h"
#include "client/staff/assessment_controller.h"
#include "common/row.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace vz {

namespace ui {
class BalloonTip;
class Button;
class DateBox;
class Grid;
class HypertextBox;
}  // namespace ui

class AssessmentWindow : public ui::Window {
  Q_OBJECT

 public:
  // Builds the statement and shows page 1; refused (a message, nothing sent) when a limit is no number.
  void OnStatisticsClicked();
  // Page 0 counts as 1.
  void LoadPage(int page);
  void OnSettingsClicked();
  void OnSettingsConfirmed();
  void OnHelpClicked();
  void OnGridHeaderClick(int row, int column);
  const Row& Thresholds() const { return thresholds_; }
  PageState& Pages() { return pages_; }

 protected:
  // What tells the two windows apart on screen.
  struct Shape {
    QString title;
    QString statistics_button;  // "超级按钮统计_" + the title
    QString export_button;
    QString print_button;
    QString first_edit;  // the settings frame's two edit boxes and their labels
    QString second_edit;
    QString first_label;
    QString second_label;
    QString date_caption;  // the first text of 标签_日期
    int strip_height = 64;
    ThresholdPair pair = ThresholdPair::kInformant;
  };
  AssessmentWindow(const Shape& shape, PageState& pages, int& sort_direction);

  void OnCreate() override;
  void OnResize() override;
  // The statement of the current choices with the limits taken at opening; "" with a message shown when
  // it cannot be run.
  virtual std::string BuildStatement(long long first_limit, long long second_limit) = 0;
  virtual std::vector<std::string> Cells(const Row& row) const = 0;
  // The grid's columns with the limits' texts in their captions.
  virtual void SetUpColumns(const std::string& first_limit, const std::string& second_limit) = 0;

  AssessmentScope Scope() const;
  ui::Grid* grid_;
  QWidget* page_;
  ui::Button* date_button_;
  QLabel* date_label_;
  ui::BalloonTip* balloon_;

 private:
  void AddSettingsFrame();
  std::string LimitName(int which) const;

  const Shape shape_;
  PageState& pages_;
  int& sort_direction_;
  Row thresholds_;
  std::optional<long long> first_limit_;
  std::optional<long long> second_limit_;
  QTabWidget* strip_;
  QComboBox* stores_;
  QLabel* store_label_;
  ui::DateBox* first_date_;
  ui::DateBox* last_date_;
  ui::Button* help_button_;
  QFrame* buttons_;
  QFrame* settings_frame_;
  QLineEdit* first_edit_;
  QLineEdit* second_edit_;
  ui::HypertextBox* footer_;
  ui::BalloonTip* help_;
};

}  // namespace vz
