/*
 * Shows the two sides in a navigator and the chosen side's categories in a grid beside it.
 * side_code_ joins the two: a change of navigator row stores the parent code there, and both
 * listing and adding work from it. Adding and editing pass through OpenEditor, which lists the
 * side again afterwards, while deleting takes away just the one grid row.
 */
#include "client/finance/income_expense_category_window.h"

#include <QSignalBlocker>

#include <algorithm>

#include "client/documents/table_gateway.h"
#include "client/finance/account_edit_window.h"
#include "client/finance/account_list_toolbar.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// The order must match the titles and widths given to SetUpGrid; the ID column there has width 0
// and is read back to find the chosen account.
enum Column { kCodeColumn, kNameColumn, kRemarkColumn, kIdColumn };

constexpr int kNavigatorWidth = 130;
constexpr int kToolbarHeight = 30;

}  // namespace

IncomeExpenseCategoryWindow::IncomeExpenseCategoryWindow() : controller_(GetTableGateway()) {
  setWindowTitle(QStringLiteral("收支类别"));
  resize(520, 420);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"), QRect(0, 0, 520, kToolbarHeight));
  FillAccountListToolbar(*toolbar_, QStringLiteral(" 编辑 "));
  navigator_ = Add<ui::Grid>(QStringLiteral("高级表格_导航"), QRect(0, kToolbarHeight, kNavigatorWidth, 380));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格2"), QRect(kNavigatorWidth + 2, kToolbarHeight, 386, 380));
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &IncomeExpenseCategoryWindow::OnToolbar);
  // Moving sideways within a row reports the same row again and must not reload the list; row 0 is
  // the title and has no side.
  connect(navigator_, &ui::Grid::CurrentCellChanged, this, [this](int row, int, int previous_row, int) {
    if (row < 1 || row == previous_row) return;
    side_code_ = navigator_->Text(row, 1).toStdString();
    ListSide();
  });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) {
    if (row >= 1) EditCategory();
  });
}

void IncomeExpenseCategoryWindow::OnCreate() {
  // The second column has width 0 and carries the parent code of each side, which the handler for
  // a row change reads back.
  SetUpGrid(*navigator_, 22, 3, {kNavigatorWidth - 4, 0}, {QStringLiteral(" ★收支类别★"), QString()});
  navigator_->SetText(1, 0, QStringLiteral("  收入类"));
  navigator_->SetText(1, 1, Q(kIncomeCategoryParent));
  navigator_->SetText(2, 0, QStringLiteral("  支出类"));
  navigator_->SetText(2, 1, Q(kExpenseCategoryParent));
  navigator_->SetReadOnly(navigator_->All(), true);
  SetUpGrid(*grid_, 22, 1, {90, 140, 150, 0},
            {QStringLiteral("代码"), QStringLiteral("项目名称"), QStringLiteral("备注"), QString()});
  side_code_ = std::string(kIncomeCategoryParent);
  {
    // Without the blocker, selecting the first row could run the row handler and list the side a
    // second time. For the same reason side_code_ is set by hand above.
    const QSignalBlocker quiet(navigator_);
    navigator_->SetCurrentCell(1, 0);
  }
  ListSide();
}

void IncomeExpenseCategoryWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  const int height_left = std::max(60, height() - kToolbarHeight);
  navigator_->setGeometry(0, kToolbarHeight, kNavigatorWidth, height_left);
  grid_->setGeometry(kNavigatorWidth + 2, kToolbarHeight, std::max(60, width() - kNavigatorWidth - 2),
                     height_left);
}

// RowSet counts from 1 and grid row 0 holds the titles, so the same i serves both.
void IncomeExpenseCategoryWindow::ListSide() {
  const RowSet rows = controller_.ListSide(side_code_);
  grid_->SetRowCount(1 + int(rows.GetCount()));
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    grid_->SetText(i, kCodeColumn, Q(row.Get("BH")));
    grid_->SetText(i, kNameColumn, Q(row.Get("MC")));
    grid_->SetText(i, kRemarkColumn, Q(row.Get("BZ")));
    grid_->SetText(i, kIdColumn, QString::number(row.GetID()));
  }
  grid_->SetReadOnly(grid_->All(), true);
  // An empty side has no row to select.
  if (rows.GetCount() > 0) grid_->SetCurrentCell(1, kCodeColumn);
}

void IncomeExpenseCategoryWindow::OnToolbar(int index) {
  RunAccountListButton(index, *this, *grid_,
                       {[this] { AddCategory(); }, [this] { EditCategory(); }, [this] { DeleteCategory(); }});
}

void IncomeExpenseCategoryWindow::AddCategory() {
  // No account ID and a negative number mean a new category: under 6051 with ID 219 the editor
  // gets "" and -219. EditCategory passes the account's own positive ID in both places.
  OpenEditor("", controller_.NewCategoryIndicator(side_code_));
}

void IncomeExpenseCategoryWindow::EditCategory() {
  const long long id = CurrentAccountId(*grid_, kIdColumn);
  // With no category selected there is nothing to edit.
  if (id <= 0) return;
  if (const std::string refusal = controller_.CheckEditable(id); !refusal.empty()) {
    ShowMessageBox(Q(refusal));
    return;
  }
  OpenEditor(std::to_string(id), id);
}

void IncomeExpenseCategoryWindow::OpenEditor(const std::string& account_id, long long parent_indicator) {
  OpenAccountEditor(account_id, parent_indicator);
  // The side is listed again whether or not the editor stored something, and the selection returns
  // to the first row.
  ListSide();
}

void IncomeExpenseCategoryWindow::DeleteCategory() {
  // The row is noted before the messages of the deletion appear, so the row removed is the one
  // whose ID was read.
  const int row = grid_->CurrentRow();
  const long long id = CurrentAccountId(*grid_, kIdColumn);
  // The order matters: without the right, neither the question nor the delete is reached, and the
  // grid row goes only after a reported success.
  if (id > 0 && MayDo(Action::kEditIncomeCategories) &&
      ReportDeletion(controller_.Delete(id, ConfirmWithOperator)))
    grid_->RemoveRow(row);
}

}  // namespace vz
