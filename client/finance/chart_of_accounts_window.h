// The window "会计科目": the chart of accounts one class at a time as a tree; the accounts below an
// item load when it becomes current. Adds a sub-account under the current item or edits it through
// "科目编辑", and shows the saved account's branch again afterwards.
#pragma once

#include "client/finance/chart_of_accounts_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QTabBar;

namespace vz {

namespace ui {
class TreeView;
}

class ChartOfAccountsWindow : public ui::Window {
  Q_OBJECT

 public:
  ChartOfAccountsWindow();

  // Rebuilds the tree for the current class tab.
  void LoadClass();
  // "新增下级科目" and "修改科目".
  void AddSubAccount();
  void EditAccount();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void LoadDescendants(int position);
  // Opens the edit window; after a save reloads the class and makes the account current again.
  void OpenEditor(const std::string& account_id, long long parent_indicator, long long reselect_id);

  ChartOfAccountsController controller_;
  QTabBar* tabs_;
  ui::TreeView* tree_;
  QCheckBox* only_disabled_;
};

}  // namespace vz
