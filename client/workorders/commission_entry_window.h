// 提成输入: the repair-order list (CommissionOrderList(), kind "3") whose technician commission, other
// commission, total and service-progress cells the operator edits in place, with one commission amount
// for every ticked order from the pop-up menu and a menu of the column templates. The list itself is the
// work-order list controller's; this window adds the editing, the ticks and the template menu.
#pragma once

#include <QString>

#include "client/workorders/commission_entry_controller.h"
#include "client/workorders/order_list_controller.h"
#include "platform/ui/window.h"

class QMenu;

namespace vz {

namespace ui {
class BalloonTip;
class Button;
class Grid;
}  // namespace ui

// The main menu's item that opens the window.
inline constexpr std::string_view kCommissionEntryItem = "维修员提成输入";

class CommissionEntryWindow : public ui::Window {
  Q_OBJECT

 public:
  CommissionEntryWindow();

  OrderListController& Controller();
  // Runs the search and makes the list ready for entry again: no row ticked, only the entry columns open.
  void OnSearch();
  // A cell the operator changed: a tick is checked against the order's technicians, an entry column is
  // written to the order.
  void OnCellEdited(int row, int column);
  // The pop-up menu's "提成结算": one amount for every ticked order.
  void OnBatchAmount();
  void OnTemplateMenu();
  void OnGridHeaderClick(int row, int column);
  // The grid position of a column key, -1 when the template shows no such column.
  int ColumnOf(std::string_view key) const;

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void BuildControls();
  void ForwardEvents();
  void KeepOnlyExportButtons();
  void PlaceSettingsButton();
  void FindColumns();
  void LockCells();
  void AfterReload();
  // What the listed orders show now: the entry cells' texts and the technicians read with the list.
  void TakeShownOrders();
  // The order's cell after its own write: what was stored is what it shows from now on.
  void TakeOwnWrite(long long id, const std::string& key, const std::string& typed);

  OrderListControls controls_;
  ui::Grid* grid_;
  ui::BalloonTip* balloon_;
  QMenu* menu_;
  ui::Button* settings_button_;
  ui::Button* settle_button_;
  int technician_column_ = -1;
  int sort_direction_ = 0;
  bool writing_ = false;
  // What each listed order showed, which its writes hold.
  ShownOrders shown_;
};

void RegisterCommissionEntryWindow();

}  // namespace vz
