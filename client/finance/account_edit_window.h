// The window "科目编辑": edits one account of the chart, or adds a sub-account under the account its
// opener names (window parameters in client/shell/picker_controller.h; the appliance catalog also hands
// over a link text that the new accounts keep). "保存新增" saves and prepares the next sub-account of
// the same parent.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/finance/account_edit_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vz {

// Opens "科目编辑" through the module table for the account (empty: a new one under the parent
// indicator) and answers whether it saved something.
bool OpenAccountEditor(const std::string& account_id, long long parent_indicator);

class AccountEditWindow : public ui::Window {
  Q_OBJECT

 public:
  AccountEditWindow();
  ~AccountEditWindow() override;

  // "保存": saves and closes; a refusal keeps the input.
  void Save();
  // "保存新增": saves, then offers the next sub-account of the same parent.
  void SaveAndAddNext();

 protected:
  void OnCreate() override;

 private:
  // Fills the controls for the account in the ID parameter; false (after the message) when there is
  // nothing to edit.
  bool Prepare();
  bool SaveForm();

  AccountEditController controller_;
  QLineEdit* code_;
  QLabel* dash_;
  QLineEdit* suffix_;
  QLineEdit* name_;
  QLineEdit* remark_;
  QCheckBox* disabled_;
  QCheckBox* shared_;
};

}  // namespace vz
