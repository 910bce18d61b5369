// The two service-order list windows: "维修检测" (repair orders, module 2111) and "安装管理"
// (installation orders, module 2112). Both are thin: they hold the controls, hand them to their list
// controller (RepairOrderList(), InstallOrderList()) and forward their events to it; they handle only
// the title sort, the ticks of their settings menus and, in "维修检测", clearing an order's app
// confirmation and the dispatch to a store.
#pragma once

#include <QString>

#include "client/workorders/order_list_controller.h"
#include "platform/ui/window.h"

class QAction;
class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;

namespace vz {

class OrderListController;

namespace ui {
class BalloonTip;
class Button;
class Canvas;
class Grid;
class HypertextBox;
class Timer;
}  // namespace ui

class ServiceOrderListWindow : public ui::Window {
  Q_OBJECT

 public:
  bool IsInstallationList() const { return installation_; }
  OrderListController& Controller() { return controller_; }
  // A title cell of the order grid was clicked: row 0, any column but 0, sorts by that column, the
  // direction alternating from click to click.
  void OnGridHeaderClick(int row, int column);

 protected:
  ServiceOrderListWindow(bool installation, const QString& caption, OrderListController& controller);

  void OnCreate() override;
  void OnDestroy() override;
  void OnResize() override;
  QAction* MenuItem(const QString& caption) const;
  // The title sort's direction of this kind of list: 0 or 1, kept while the program runs.
  virtual int& SortDirection() = 0;
  virtual void AddMenuItems() = 0;

  QMenu* menu_;
  ui::Grid* order_grid_;
  ui::Grid* parts_grid_;
  ui::BalloonTip* balloon_;

 private:
  void BuildControls();
  void ForwardEvents();
  void ApplyTotalsRight();
  void ConnectCommandItems();
  void OpenStoredPartsPanel();

  const bool installation_;
  OrderListController& controller_;
  OrderListControls controls_;
  ui::Timer* timer1_;
  ui::Timer* timer2_;
};

class RepairListWindow : public ServiceOrderListWindow {
  Q_OBJECT

 public:
  RepairListWindow();

  void OnGridRightClick(const QPoint& position);
  void OnTechnicianSortClicked();
  void OnClearAppConfirmDate();
  void OnDispatchToStore();

 protected:
  void ForwardPartsPanelEvents();
  void OnCreate() override;
  int& SortDirection() override;
  void AddMenuItems() override;
};

class InstallationListWindow : public ServiceOrderListWindow {
  Q_OBJECT

 public:
  InstallationListWindow();

 protected:
  int& SortDirection() override;
  void AddMenuItems() override;
};

// Registers "维修检测", "安装管理" and the dispatch window's entry in the module table.
void RegisterServiceOrderListWindows();

}  // namespace vz
