// The window "转账": moves money from one cash or bank account to one or more others (kind 转帐单).
// Every save posts at once; an audited transfer changes only its summary until it is un-audited. The
// document router opens it modally with g_transferKindParam and g_transferIdParam.
#pragma once

#include "client/finance/transfer_voucher_controller.h"
#include "client/finance/voucher_window.h"

namespace vz {

class TransferVoucherWindow : public VoucherWindow {
  Q_OBJECT

 public:
  TransferVoucherWindow();
  ~TransferVoucherWindow() override;

  // After an amount is edited, a pick and a load: the total of the lines with an account, which the
  // amount paid follows.
  void RecomputeTotal();
  // Grid double-click: a cash or bank account from the picker onto a line.
  void PickAccount(int row, int column);
  // Always a final save; true on success (a summary saved on an audited transfer keeps the window).
  bool Save(bool draft) override;

 protected:
  void Open() override;
  void LoadVoucher() override;
  void OnActionButton(int button) override;
  void ClearForNewVoucher() override;
  void ShowAuditLocks() override;
  bool GuardsChanges() const override { return false; }
  bool PrintNeedsSavedVoucher() const override { return true; }

 private:
  VoucherController& Controller() override { return controller_; }
  std::vector<QWidget*> HeadControls() const;
  void SaveThenNew();

  TransferVoucherController controller_;
  QComboBox* spare_;
};

}  // namespace vz
