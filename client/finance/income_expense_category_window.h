// The window "收支类别": a navigator with the income and expense sides and the categories of the
// chosen side (every level below 6051 or 6402). New and edited categories go through "科目编辑";
// system categories can be neither edited nor deleted.
#pragma once

#include <string>

#include "client/finance/income_expense_category_controller.h"
#include "platform/ui/window.h"

namespace vz {

namespace ui {
class Grid;
class ToolBar;
}  // namespace ui

class IncomeExpenseCategoryWindow : public ui::Window {
  Q_OBJECT

 public:
  IncomeExpenseCategoryWindow();

  // Lists the side of the navigator's current row again.
  void ListSide();
  void AddCategory();
  void EditCategory();
  void DeleteCategory();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void OnToolbar(int index);
  void OpenEditor(const std::string& account_id, long long parent_indicator);

  IncomeExpenseCategoryController controller_;
  std::string side_code_;
  ui::ToolBar* toolbar_;
  ui::Grid* navigator_;
  ui::Grid* grid_;
};

}  // namespace vz
