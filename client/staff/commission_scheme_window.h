// The window "提成方案": picks a commission scheme, composes its formula from the keyboard, a token
// tree, amount keys, a calculator pad and two lists, checks it on the server, saves it under the
// current or a new name, and deletes it while no staff record uses it.
#pragma once

#include <vector>

#include "common/row.h"
#include "platform/ui/window.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace vz {

namespace ui {
class BalloonTip;
class TreeView;
}  // namespace ui

class CommissionSchemeWindow : public ui::Window {
  Q_OBJECT

 public:
  CommissionSchemeWindow();
  ~CommissionSchemeWindow() override;

  void LoadSelectedScheme();
  void OnCheckClicked();
  // " 保存 " (as_new false) and " 另存为" (as_new true).
  void OnSaveClicked(bool as_new);
  void OnDeleteClicked();
  void OnTreeItemActivated(int position);
  void OnAmountKey(const QString& caption);
  void OnCalculatorKey(const QString& caption);
  void OnStaffClassPicked(int index);
  void OnCollaboratorPicked(int index);
  void OnHelpClicked();
  void OnHelpLink(const QString& command);

  const std::vector<QPushButton*>& CalculatorKeys() const { return calculator_keys_; }
  const std::vector<QPushButton*>& AmountKeys() const { return amount_keys_; }

 protected:
  void OnCreate() override;

 private:
  void BuildKeyPads();
  void FillSchemeList();
  void FillTokenTree();
  // Refills the list, keeps the selected position (the first item when none) and loads it.
  void Refresh();
  void DropDown(QComboBox* list, QPushButton* button);

  QComboBox* schemes_;
  QToolBar* toolbar_;
  QLineEdit* editor_;
  ui::TreeView* tree_;
  QWidget* frame_;
  QWidget* pad_;
  QPushButton* class_button_;
  QComboBox* class_list_;
  QPushButton* collaborator_button_;
  QComboBox* collaborator_list_;
  ui::BalloonTip* balloon_;
  std::vector<QPushButton*> calculator_keys_;
  std::vector<QPushButton*> amount_keys_;
  // The selected scheme as it was read: what a save of it compares with.
  Row shown_scheme_;
};

}  // namespace vz
