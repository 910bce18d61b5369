/*
 * Gives account list windows one toolbar and one dispatch for its clicks. A clicked position
 * either runs one of the caller's three commands or acts directly on the grid or window; the other
 * functions read the current row's account ID, ask a Yes/No question and show a deletion's error.
 */
#include "client/finance/account_list_toolbar.h"

#include "client/finance/money_accounts_controller.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

// Values count from 0 in the order FillAccountListToolbar adds the buttons, so kDeleteButton is 2,
// the third one added; change both together.
enum Button { kNewButton, kEditButton, kDeleteButton, kExportButton, kPrintButton, kCloseButton };

constexpr int kYesAnswer = 5;
constexpr int kYesNoBox = 4;

}  // namespace

void FillAccountListToolbar(ui::ToolBar& toolbar, const QString& edit_caption) {
  toolbar.AddButton(QStringLiteral(" 新增 "));
  toolbar.AddButton(edit_caption);
  toolbar.AddButton(QStringLiteral(" 删除"));
  toolbar.AddButton(QStringLiteral("导出"), -1, QStringLiteral("导出数据"));
  toolbar.AddButton(QStringLiteral("打印"));
  toolbar.AddButton(QStringLiteral("关闭"));
}

void RunAccountListButton(int position, ui::Window& window, ui::Grid& grid,
                          const AccountListCommands& commands) {
  switch (position) {
    case kNewButton:
      commands.add();
      break;
    case kEditButton:
      commands.edit();
      break;
    case kDeleteButton:
      commands.remove();
      break;
    case kExportButton:
      ExportGridToExcel(grid, &window, nullptr);
      break;
    case kPrintButton:
      grid.PrintPreview(&window);
      break;
    case kCloseButton:
      window.Close();
      break;
    default:
      break;
  }
}

long long CurrentAccountId(const ui::Grid& grid, int id_column) {
  const int row = grid.CurrentRow();
  // Row 0 does not count as a list row: with a RowCount() of 4, rows 1 to 3 pass.
  if (row < 1 || row >= grid.RowCount()) return 0;
  // Text that is not a number converts to 0, the same answer as no current row.
  return grid.Text(row, id_column).toLongLong();
}

bool ConfirmWithOperator(const std::string& question) {
  return ShowMessageBox(QString::fromStdString(question), kYesNoBox) == kYesAnswer;
}

bool ReportDeletion(const AccountDeletion& outcome) {
  if (!outcome.error.empty()) ShowMessageBox(QString::fromStdString(outcome.error));
  return outcome.deleted;
}

}  // namespace vz
