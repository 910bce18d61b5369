// The acceptance window "接单窗口" (the main window's tab "接单提醒" and the notice link "立即接单:"):
// the orders dispatched to the operator's store and not yet accepted; the ticked ones are accepted at
// once, and the tab loses its mark when none is left.
#pragma once

#include <map>

#include "common/row.h"
#include "platform/ui/window.h"

namespace vz {

namespace ui {
class Grid;
class ToolBar;
}  // namespace ui

class AcceptOrdersWindow : public ui::Window {
  Q_OBJECT

 public:
  AcceptOrdersWindow();

  // Sets the grid up and fills it with the orders awaiting acceptance.
  void LoadList();
  // 1 " 接单 ", 3 "全选", 4 "反选" (every row unticked); any other button closes the window.
  void OnToolbarClicked(int button);
  void AcceptChecked();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  ui::ToolBar* toolbar_;
  ui::Grid* grid_;
  std::map<long long, Row> listed_;  // the listed orders by ID, as read: what an acceptance holds
};

}  // namespace vz
