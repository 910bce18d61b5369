// The window 日常收支列表 (module 4161): the daily income and expense of a date range per category, for
// one store or all, under red "收入" and "支出" headings with the page's subtotals; paging, print and
// export.
#pragma once

#include "client/finance/daily_income_expense_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLabel;

namespace vz {

namespace ui {
class DateBox;
class Grid;
class HypertextBox;
class ToolBar;
}  // namespace ui

class DailyIncomeExpenseWindow : public ui::Window {
  Q_OBJECT

 public:
  // The toolbar's buttons by position.
  enum Button { kQuery = 0, kPrint = 1, kExport = 2 };

  DailyIncomeExpenseWindow();

  // "查询": the list of the range and store from page 1.
  void Query();
  void ShowPage(int page);
  void OnToolbar(int position);

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  DailyIncomeExpenseController controller_;
  QFrame* frame_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QLabel* store_label_;
  QComboBox* store_;
  ui::ToolBar* toolbar_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
};

}  // namespace vz
