// What the money accounts and the category lists share: their toolbar (" 新增 ", the edit button,
// " 删除", "导出", "打印", "关闭", by position), the last three buttons' work on the list's grid, and the
// Yes/No question and error box around deleting an account.
#pragma once

#include <functional>
#include <string>

#include <QString>

namespace vz {

namespace ui {
class Grid;
class ToolBar;
class Window;
}  // namespace ui

struct AccountDeletion;

struct AccountListCommands {
  std::function<void()> add;
  std::function<void()> edit;
  std::function<void()> remove;
};

// The six buttons; the second is captioned edit_caption.
void FillAccountListToolbar(ui::ToolBar& toolbar, const QString& edit_caption);
// The button at the position: add, edit and remove through the commands; export, print preview and
// close of the grid and window.
void RunAccountListButton(int position, ui::Window& window, ui::Grid& grid,
                          const AccountListCommands& commands);
// The account ID in the hidden column of the grid's current list row; 0 when none is current.
long long CurrentAccountId(const ui::Grid& grid, int id_column);
// The operator's Yes to a question box.
bool ConfirmWithOperator(const std::string& question);
// Shows a failed delete's error; true when the account was deleted.
bool ReportDeletion(const AccountDeletion& outcome);

}  // namespace vz
