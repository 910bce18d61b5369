/*
 * Shows the candidate partners from NameConflictGlobals() in a grid and writes the operator's
 * answer back to the same place. OnCreate resets the answer and fills the grid; Confirm and
 * CreateNew then set it and close the window. The caller reads a positive choice as the partner's
 * ID, -1 as a new customer and 0 as no answer.
 */
#include "client/service/name_conflict_window.h"

#include <QPushButton>

#include <algorithm>

#include "client/shell/grid_utilities.h"
#include "client/shell/region_and_name_choices.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// The partner columns after the running number; the ID sits in the last, hidden column.
constexpr const char* kNameConflictColumns[] = {"BH", "MC", "GDDH", "YDDH", "LXDZ", "CZ", "DZYJ", "DWLX", "BZ"};

}  // namespace

NameConflictWindow::NameConflictWindow() {
  setWindowTitle(QStringLiteral("客户名称冲突"));
  resize(760, 360);
  notice_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(10, 6, 740, 40));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  confirm_ = Add<QPushButton>(QStringLiteral("确定超级按钮1"));
  confirm_->setText(QStringLiteral("确定"));
  create_ = Add<QPushButton>(QStringLiteral("超级按钮新建"));
  create_->setText(QStringLiteral("新建"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气泡提示"));
  connect(confirm_, &QPushButton::clicked, this, &NameConflictWindow::Confirm);
  connect(create_, &QPushButton::clicked, this, &NameConflictWindow::CreateNew);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { Confirm(); });
  connect(notice_, &ui::HypertextBox::LinkClicked, this, [this](const QString& command) {
    if (command == QStringLiteral("新建")) CreateNew();
  });
}

void NameConflictWindow::OnCreate() {
  NameConflictHandover& handover = NameConflictGlobals();
  // Reset on opening, so closing the window without a choice does not hand over the answer of an
  // earlier conflict.
  handover.choice = 0;
  notice_->SetHypertext(
      QStringLiteral("</br>   当前客户名称不存在，如果和以下某条信息相同，请选择后点[确定]，如果不同请点 "
                     "<a event=新建>新建</a>。"));
  const RowSet& customers = handover.customers;
  // One heading row plus the candidates. The eleven columns are the running number, the nine
  // partner fields and the ID, hidden by its width of 0.
  SetUpGrid(*grid_, fontMetrics().height() + 8, 1 + customers.GetCount(),
            {40, 95, 150, 80, 90, 150, 120, 120, 80, 80, 0},
            {QString(), QStringLiteral("编号"), QStringLiteral("客户名称"), QStringLiteral("电话"),
             QStringLiteral("手机"), QStringLiteral("地址"), QStringLiteral("传真"), QStringLiteral("邮件"),
             QStringLiteral("单位类型"), QStringLiteral("备注"), QString()});
  for (int i = 1; i <= customers.GetCount(); ++i) {
    const Row customer = customers.GetItem(i);
    grid_->SetText(i, 0, QString::number(i));
    int column = 1;
    // The column starts at 1 and has reached 10 after the nine keys, which is where the ID goes. A
    // new key needs a heading and a width at the same position.
    for (const char* key : kNameConflictColumns) grid_->SetText(i, column++, Q(customer.Get(key)));
    grid_->SetText(i, column, QString::number(customer.GetID()));
  }
  grid_->SetReadOnly(grid_->All(), true);
}

void NameConflictWindow::Confirm() {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) {
    balloon_->ShowAt(grid_->mapToGlobal(QPoint(50, 150)), Q(kNameConflictPickRowText));
    return;
  }
  NameConflictHandover& handover = NameConflictGlobals();
  // The ID is taken from the last column, wherever that is, so it has to stay last.
  handover.choice = LeadingInteger(S(grid_->Text(row, grid_->ColumnCount() - 1)));
  // Without a positive ID the window stays open.
  if (handover.choice > 0) Close();
}

void NameConflictWindow::CreateNew() {
  NameConflictGlobals().choice = -1;
  Close();
}

// At 760 by 360 the buttons start at 320 and the grid ends at 312, 8 above them.
void NameConflictWindow::OnResize() {
  const int buttons_top = height() - 40;
  grid_->setGeometry(10, 50, width() - 20, buttons_top - 58);
  // The last visible column takes what is left of the grid's width.
  int used = 0;
  for (int column = 0; column < grid_->ColumnCount() - 2; ++column) used += grid_->ColumnWidth(column);
  // With the widths from OnCreate the columns before it take 925. A 740-wide grid has nothing
  // left, so the minimum of 80 holds; one 1180 wide gives 251.
  grid_->SetColumnWidth(grid_->ColumnCount() - 2, std::max(80, grid_->width() - used - 4));
  confirm_->setGeometry(width() - 200, buttons_top, 90, 30);
  create_->setGeometry(width() - 100, buttons_top, 90, 30);
}

}  // namespace vz
