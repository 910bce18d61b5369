// The window 应收应付管理 (module 4131): the partners with what they owe or are owed, the page's totals
// in a red row that stays last, one partner's statement for a period with its running balance, the
// documents behind it, and the administrator's repair of a partner's stored balance.
#pragma once

#include "client/finance/receivables_payables_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QAction;

namespace vz {

namespace ui {
class DateBox;
class Grid;
class HypertextBox;
}  // namespace ui

class ReceivablesPayablesWindow : public ui::Window {
  Q_OBJECT

 public:
  ReceivablesPayablesWindow();
  ~ReceivablesPayablesWindow() override;

  void Search();
  void ListPage(int page);
  // The statement of the partner in the partner grid's cursor row.
  void ShowStatement();
  void PickPartner();
  // The repair of the cursor row's partner, after two questions.
  void RepairBalance();
  // The partner grid's menu: the repair item only for staff ID "1" off the title row.
  void ShowPartnerMenu();
  // A title click: the rows sorted by the column, the totals row kept last.
  void SortPartners(int column);
  void SortStatement(int column);
  void OpenStatementDocument(int row);

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  ReceivablesPayablesController controller_;
  QCheckBox* customers_;
  QCheckBox* manufacturers_;
  QComboBox* balance_;
  QComboBox* partner_;
  QPushButton* pick_;
  QPushButton* search_;
  ui::Grid* partners_;
  ui::HypertextBox* footer_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QPushButton* load_statement_;
  QLabel* opening_;
  QLabel* basis_;  // the statement's date basis, shown with its opening
  ui::Grid* statement_;
  QMenu* partner_menu_;
  QAction* repair_;
  QMenu* statement_menu_;
  int statement_row_ = 0;
  bool partners_ascending_ = false;
  bool statement_ascending_ = false;
};

}  // namespace vz
