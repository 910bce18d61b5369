// "配件状态管理": the part lines of the work orders in a period, filtered by state, technician, part
// code, order number and freight note; each line's action menu runs its next step (apply, lend, return
// the new or old part, write off, delete, note), a title click sorts and a double click opens the order.
#pragma once

#include <string>

#include "client/data/page_state.h"
#include "platform/ui/window.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace vz {

namespace ui {
class BalloonTip;
class DateBox;
class Grid;
class ToolBar;
}  // namespace ui

class PartStatusWindow : public ui::Window {
  Q_OBJECT

 public:
  enum Button { kExport = 1, kPrint = 2 };

  PartStatusWindow();

  void Search();
  void LoadList(int page);
  void ShowActionMenu();
  void RunAction(const std::string& event);
  void OpenOrder();
  void SortByColumn(int row, int column);
  void OnToolbar(int position);

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  PageState page_;
  bool ascending_ = true;

  ui::ToolBar* toolbar_;
  QTabWidget* tabs_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QComboBox* state_;
  QComboBox* engineer_;
  QLineEdit* part_code_;
  QLineEdit* order_number_;
  QLineEdit* freight_note_;
  ui::Grid* grid_;
  ui::BalloonTip* balloon_;
};

}  // namespace vz
