/*
 * Lists the orders the opener's window parameters select and leaves the chosen IDs in the result
 * parameter. OnCreate settles whether one or several may be picked and fills the grid; Pick copies
 * the rows out, lets PickedOrderIds decide and closes only when there is an answer. The result is
 * emptied on opening and not on closing, so it outlasts the window, and closing without a pick
 * answers "".
 */
#include "client/finance/order_picker_stand_in_window.h"

#include <QCheckBox>
#include <QPushButton>

#include "client/data/data_service.h"
#include "client/finance/order_picker_stand_in_controller.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_picker_params.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

constexpr int kRowHeight = 22;
constexpr int kButtonHeight = 32;
// The listed columns after the tick column; the last one, hidden, holds the order's ID.
constexpr const char* kColumns[][2] = {{"维修单号", "BH"}, {"厂编号", "CPBH"},  {"客户名称", "KHXM"},
                                       {"状态", "HHZT"},   {"单据类型", "DJLX"}, {"故障现象", "GZYY"},
                                       {"用户地址", "LXDZ"}, {"电话", "GDDH"},   {"品牌", "DQPP"},
                                       {"型号", "DQXH"},   {"完工日期", "WGRQ"}, {"", "ID"}};
// The 12 listed columns and the tick column make 13, so the ID sits in grid column kColumnCount -
// 1 = 12.
constexpr int kColumnCount = int(std::size(kColumns)) + 1;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

OrderPickerStandInWindow::OrderPickerStandInWindow() {
  setWindowTitle(QStringLiteral("维修安装工单选择"));
  resize(900, 520);
  pick_ = Add<QPushButton>(QStringLiteral("按钮_选择"), QRect(6, 4, 80, kButtonHeight - 6));
  pick_->setText(QStringLiteral("选择"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(0, kButtonHeight, 900, 480));
  all_ = Add<QCheckBox>(QStringLiteral("选择框_全选"), QRect(96, 4, 80, kButtonHeight - 6));
  all_->setText(QStringLiteral("全选"));
  connect(pick_, &QPushButton::clicked, this, &OrderPickerStandInWindow::Pick);
  connect(all_, &QCheckBox::clicked, this, &OrderPickerStandInWindow::ToggleAll);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int column) {
    // Row 0 holds the titles. With several to pick, a double-click in the tick column belongs to
    // the boxes and must not answer and close.
    if (row >= 1 && !(several_ && column == 0)) Pick();
  });
}

OrderPickerStandInWindow::~OrderPickerStandInWindow() = default;

void OrderPickerStandInWindow::OnCreate() {
  SetWindowParam(kOrderPickerResultParam, "");
  several_ = ui::Tag(this) == Q(kOrderPickerSettlementTag);
  all_->setVisible(several_);
  // Width 0 hides the tick column when only one order may be picked; the column stays, so the
  // other columns keep their numbers in both modes.
  std::vector<int> widths = {several_ ? 40 : 0};
  QStringList titles = {QString()};
  for (const auto& column : kColumns) {
    widths.push_back(std::string_view(column[1]) == "ID" ? 0 : 90);
    titles << QString::fromUtf8(column[0]);
  }
  SetUpGrid(*grid_, kRowHeight, 1, widths, titles);
  if (several_) grid_->SetColumnType(0, ui::CellType::Check);

  const RowSet orders = Session().data_service().SelectRows(OrderPickerStandInQuery(
      WindowParam(kOrderPickerPartnerParam), WindowParam(kOrderPickerConditionParam)));
  if (const std::string error = Session().data_service().GetLastError(); !error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  grid_->SetRowCount(orders.GetCount() + 1);
  for (int i = 1; i <= orders.GetCount(); ++i) {
    const Row order = orders.GetItem(i);
    grid_->SetRowHeight(i, kRowHeight);
    // Grid column c shows kColumns[c - 1]: column 1 is BH, column 12 the ID that Pick reads back.
    for (int column = 1; column < kColumnCount; ++column)
      grid_->SetText(i, column, Q(order.Get(kColumns[column - 1][1])));
  }
  // The area starts at column 1, which leaves the ticks open to the operator.
  grid_->SetReadOnly(QRect(1, 0, kColumnCount - 1, grid_->RowCount()), true);
}

// The hand-over values go with the window, so a later opening that sets none does not inherit this
// one's selection.
void OrderPickerStandInWindow::OnDestroy() {
  SetWindowParam(kOrderPickerConditionParam, "");
  SetWindowParam(kOrderPickerPartnerParam, "");
}

void OrderPickerStandInWindow::Pick() {
  std::vector<PickerRow> rows;
  // Without several_ no row counts as ticked, which makes PickedOrderIds fall back to the cursor
  // row.
  for (int row = 1; row < grid_->RowCount(); ++row)
    rows.push_back({several_ && grid_->IsChecked(row, 0), grid_->Text(row, kColumnCount - 1).toStdString()});
  const std::string picked = PickedOrderIds(rows, grid_->CurrentRow());
  if (picked.empty()) return;
  SetWindowParam(kOrderPickerResultParam, picked);
  Close();
}

void OrderPickerStandInWindow::ToggleAll() {
  for (int row = 1; row < grid_->RowCount(); ++row) grid_->SetChecked(row, 0, all_->isChecked());
  // The caption names what the next click will do.
  all_->setText(all_->isChecked() ? QStringLiteral("全否") : QStringLiteral("全选"));
}

void OrderPickerStandInWindow::OnResize() {
  grid_->setGeometry(0, kButtonHeight, width(), height() - kButtonHeight);
}

}  // namespace vz
