// "货品物料过程确义": the modal confirmation of one step of a work order's part line. The caller puts
// the request JSON (KID, WXID, WXMXID and the presets KFID, ZHID, DWID) into the window parameter
// "g_goodsProcessRequest" and, for a technician's return, the order ID into "g_goodsProcessOrderId".
// On 确定 the answer JSON goes into "g_goodsProcessResult" and the request is emptied; any other way
// of closing leaves the request as it was while open (never empty), which callers read as a cancel.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vz {

class GoodsProcessWindow : public ui::Window {
  Q_OBJECT

 public:
  GoodsProcessWindow();

  void OnConfirm();
  void OnBrowsePartner();
  int Page() const;

 protected:
  void OnCreate() override;

 private:
  QComboBox* AddCombo(QWidget* page, int row, const char* name, const char* caption);
  void FillCombo(QComboBox& combo, const std::string& table_kind, const std::string& condition);
  void ShowTechnicianWarehouse(QComboBox& combo, const std::string& order_id);
  void OpenPurchase();
  bool Chosen(const QComboBox& combo) const;
  std::string ItemValue(const QComboBox* combo) const;

  QTabWidget* pages_;
  QLabel* question_;
  QComboBox* partner_;
  QComboBox* purchase_warehouse_;
  QComboBox* account_;
  QComboBox* loan_from_;
  QComboBox* loan_to_;
  QComboBox* return_from_;
  QComboBox* return_to_;
  QComboBox* old_part_warehouse_;
  QComboBox* old_part_staff_;
  QComboBox* write_off_staff_;
  QLineEdit* note_;
  QPushButton* ok_;
  QPushButton* cancel_;
  std::string kind_;
  std::string order_id_;
  std::string line_id_;
  std::string shown_note_;  // the line's note as shown: what its save holds
  std::string presets_[3];  // KFID, ZHID, DWID
};

// Opens the confirmation modally for the request (and the order ID of a technician's return) and
// answers the answer JSON, or nothing when the operator did not confirm.
std::optional<std::string> ConfirmGoodsProcess(const std::string& request, const std::string& order_id,
                                               QWidget* owner = nullptr);

}  // namespace vz
