// The stand-in for the work-order picker "维修安装工单选择": opened modally with the hand-over values
// of client/shell/order_picker_params.h, it lists the work orders they select, lets the operator tick
// several (the tag "厂家结算") or pick one, and answers their IDs in g_orderPickerResult. The real
// picker, with its search fields and pages, takes the entry's place.
#pragma once

#include <string>

#include "platform/ui/window.h"

class QCheckBox;
class QPushButton;

namespace vz {

namespace ui {
class Grid;
}  // namespace ui

class OrderPickerStandInWindow : public ui::Window {
  Q_OBJECT

 public:
  OrderPickerStandInWindow();
  ~OrderPickerStandInWindow() override;

  // "选择" and a double-click on an order: answers the ticked orders, else the cursor row's, and
  // closes; nothing picked keeps the window open.
  void Pick();
  // "全选": every order ticked or none.
  void ToggleAll();

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnResize() override;

 private:
  bool several_ = false;
  QPushButton* pick_;
  QCheckBox* all_;
  ui::Grid* grid_;
};

}  // namespace vz
