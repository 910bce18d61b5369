// The window "收 支 单": one daily income or expense voucher (kinds 日常收入单 and 日常支出单) with its
// partner, money account and category lines. The document router opens it modally with the kind and
// the voucher (empty for a new one) in g_voucherKindParam and g_voucherIdParam.
#pragma once

#include "client/finance/income_expense_voucher_controller.h"
#include "client/finance/voucher_window.h"

class QPushButton;

namespace vz {

class IncomeExpenseVoucherWindow : public VoucherWindow {
  Q_OBJECT

 public:
  IncomeExpenseVoucherWindow();
  ~IncomeExpenseVoucherWindow() override;

  void RecomputeTotal();
  // Grid double-click: a category from the picker onto a line.
  void PickCategory(int row, int column);
  // "客户选择超级按钮": a partner from the picker.
  void PickPartner();
  // The list items of "本次结算编辑框": "＝货款合计" the total, "＝零" zero.
  void OnSettleChoice(int index);
  // A final or a draft save; true on success.
  bool Save(bool draft) override;

 protected:
  void Open() override;
  void LoadVoucher() override;
  void OnActionButton(int button) override;
  void ClearForNewVoucher() override;
  void ShowAuditLocks() override;

 private:
  VoucherController& Controller() override { return controller_; }
  std::vector<QWidget*> HeadControls() const;
  // A save from a menu item: on success a new voucher.
  void SaveThenNew(bool draft);

  IncomeExpenseVoucherController controller_;
  QComboBox* partner_;
  QPushButton* pick_partner_;
  QLineEdit* discount_;
};

}  // namespace vz
