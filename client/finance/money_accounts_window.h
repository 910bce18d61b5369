// The window "帐户管理": the cash and bank accounts with their sub-accounts, listed at once and their
// balances filled in afterwards by a worker thread, one account at a time. New accounts go under cash
// or bank through "科目编辑"; an account nothing refers to can be deleted.
#pragma once

#include "client/finance/balance_fill.h"
#include "client/finance/money_accounts_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QMenu;
class QTimer;

namespace vz {

namespace ui {
class Grid;
class ToolBar;
}  // namespace ui

class MoneyAccountsWindow : public ui::Window {
  Q_OBJECT

 public:
  MoneyAccountsWindow();
  ~MoneyAccountsWindow() override;

  // Lists the accounts and starts a new balance fill (the running one stops first).
  void LoadList();
  // The menu items "现金" and "银行": a new sub-account under cash or bank.
  void AddAccount(bool bank);
  // " 修改 " and a double click: the current row's account in the edit window.
  void EditAccount();
  // " 删除": the current row's account after the checks and the question.
  void DeleteAccount();
  // True from a list load until its balance fill has written its last row.
  bool BalancesFilling() const { return filling_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnResize() override;

 private:
  void OnToolbar(int index);
  void OpenEditor(const std::string& account_id, long long parent_indicator);
  void StopFill();
  // Writes the balances that have arrived; the last one ends the polling.
  void TakeBalances();

  MoneyAccountsController controller_;
  BalanceFill fill_;
  QTimer* balance_timer_;
  bool filling_ = false;
  ui::ToolBar* toolbar_;
  QMenu* parent_menu_;
  QCheckBox* include_disabled_;
  ui::Grid* grid_;
};

}  // namespace vz
