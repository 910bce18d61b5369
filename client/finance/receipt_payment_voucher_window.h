// The window "收付款单据": one receipt from a partner (应收款单) or payment to a partner (应付款单), its
// amount spread over the partner's open documents. Every save is final and audited at once; an audited
// voucher can only have its remark changed, or be un-audited. The document router opens it with the
// kind and the voucher (empty for a new one) in g_receiptPaymentKindParam and g_receiptPaymentIdParam.
#pragma once

#include <vector>

#include "client/finance/receipt_payment_voucher_controller.h"
#include "client/finance/voucher_window.h"

class QCheckBox;
class QPushButton;

namespace vz {

class ReceiptPaymentVoucherWindow : public VoucherWindow {
  Q_OBJECT

 public:
  ReceiptPaymentVoucherWindow();
  ~ReceiptPaymentVoucherWindow() override;

  // The partner combo's choice: the partner's open documents into the grid.
  void OnPartnerChosen();
  // "客户选择超级按钮": a partner from the picker.
  void PickPartner();
  // 本次结算 spread (with 自动分配) and what is left shown in 标签9.
  void Reallocate();
  bool Save(bool draft) override;

 protected:
  void Open() override;
  void LoadVoucher() override;
  void OnActionButton(int button) override;
  void ClearForNewVoucher() override;
  void ShowAuditLocks() override;
  void AfterUnaudit() override;
  bool PrintNeedsSavedVoucher() const override { return true; }

 private:
  VoucherController& Controller() override { return controller_; }
  std::vector<QWidget*> HeadControls() const;
  std::vector<AllocationRow> ReadRows() const;
  void ShowRows(const std::vector<AllocationRow>& rows, bool trailing_row);
  void WriteSettled(const std::vector<AllocationRow>& rows);
  void OnKey(int key);
  void SaveThenNew();

  ReceiptPaymentVoucherController controller_;
  QComboBox* partner_;
  QPushButton* pick_partner_;
  QLabel* amount_caption_;
  QLineEdit* amount_;
  QLineEdit* discount_;
  QCheckBox* automatic_;
  QLabel* remaining_;
  bool filling_ = false;  // the grid written by the window, not edited by the operator
};

}  // namespace vz
