// The window 账务明细表 (the business summary's drill-down, a menu-only tab): page by page, the
// documents or document lines behind one figure of the summary, each amount as an increase or a
// decrease, the page's net total in the footer; a double-click opens the row's document.
#pragma once

#include "client/finance/account_detail_controller.h"
#include "platform/ui/window.h"

class QFrame;
class QLabel;

namespace vz {

namespace ui {
class Grid;
class HypertextBox;
}  // namespace ui

class AccountDetailWindow : public ui::Window {
  Q_OBJECT

 public:
  AccountDetailWindow();
  ~AccountDetailWindow() override;

  // Fills the grid and the footer with the page (0 counts as 1).
  void ShowPage(int page);
  void OnGridDoubleClicked(int row);

 protected:
  // Takes the whole query from the request the business summary set.
  void OnCreate() override;
  void OnResize() override;

 private:
  AccountDetailController controller_;
  AccountDetailRequest request_;
  QFrame* frame_;
  QLabel* caption_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
};

}  // namespace vz
