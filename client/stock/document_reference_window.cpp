/*
 * Runs a dialog that lists open document lines for a date range and hands the IDs of the ticked
 * ones back to its opener. Opening it clears the result, sets the dates and the grid, then
 * searches; each search rebuilds the rows from the controller's answer. The grid is the only store
 * of the listed lines, so choosing reads ticks and IDs straight from its rows. The search
 * condition and the result travel as window parameters, and the condition must be set before the
 * window opens.
 */
#include "client/stock/document_reference_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/stock/document_reference_controller.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kSearchHeight = 40;
constexpr int kSummaryHeight = 24;
// Column of width 0 that carries each line's ID from Search to Choose; it must stay the last entry
// of the lists in OnCreate.
constexpr int kIdColumn = 9;

std::string DayOf(const ui::DateBox& box) {
  return S(box.date().toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace

DocumentReferenceWindow::DocumentReferenceWindow() {
  setWindowTitle(QStringLiteral("引用单据"));
  resize(900, 520);
  choose_ = Add<QPushButton>(QStringLiteral("选择超级按钮"), QRect(8, 6, 80, 28));
  choose_->setText(QStringLiteral("选择"));
  remove_ = Add<QPushButton>(QStringLiteral("删除超级按钮"), QRect(94, 6, 80, 28));
  remove_->setText(QStringLiteral("移除"));
  search_area_ = Add<QFrame>(QStringLiteral("外形框2"), QRect(0, 40, 900, kSearchHeight));
  // Positions are relative to search_area_, so that frame must exist before the first label is
  // made.
  auto label = [this](const char* text, int left, int width) {
    Add<QLabel>(QString::fromUtf8(text), QRect(left, 8, width, 24), search_area_)->setText(QString::fromUtf8(text));
  };
  label("日期", 8, 32);
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(40, 8, 110, 24), search_area_);
  label("－－", 152, 24);
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(178, 8, 110, 24), search_area_);
  label("单号", 300, 32);
  number_ = Add<QLineEdit>(QStringLiteral("单号编辑框"), QRect(334, 8, 130, 24), search_area_);
  label("客户名称", 476, 60);
  customer_ = Add<QLineEdit>(QStringLiteral("客户名称编辑框"), QRect(536, 8, 130, 24), search_area_);
  search_ = Add<QPushButton>(QStringLiteral("搜索按钮"), QRect(680, 6, 80, 28), search_area_);
  search_->setText(QStringLiteral("搜索"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  select_all_ = Add<QCheckBox>(QStringLiteral("选择框全选"));
  select_all_->setText(QStringLiteral("全选"));
  summary_ = Add<QLineEdit>(QStringLiteral("编辑框统计显示"));
  summary_->setReadOnly(true);

  connect(search_, &QPushButton::clicked, this, &DocumentReferenceWindow::Search);
  connect(choose_, &QPushButton::clicked, this, &DocumentReferenceWindow::Choose);
  connect(remove_, &QPushButton::clicked, this, &DocumentReferenceWindow::RemoveRow);
  connect(select_all_, &QCheckBox::clicked, this, &DocumentReferenceWindow::ToggleSelectAll);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this] { Choose(); });
}

void DocumentReferenceWindow::OnCreate() {
  // Cleared first, so closing without a choice leaves no result from an earlier opening.
  SetWindowParam(kReferenceResultParam, "");
  const DateTime now = GetSessionDateTime();
  const QDate today(now.year, now.month, now.day);
  end_->setDate(today);
  // On 31 March the range starts on 1 March. Both dates must be set before Search below reads
  // them.
  start_->setDate(today.addDays(-30));
  SetUpGrid(*grid_, 22, 1, {50, 80, 120, 120, 100, 60, 60, 120, 120, 0},
            {QString(), QStringLiteral("单号"), QStringLiteral("名称"), QStringLiteral("货品名称"),
             QStringLiteral("型号"), QStringLiteral("开单数量"), QStringLiteral("未发数量"),
             QStringLiteral("客户电话"), QStringLiteral("客户地址"), QString()});
  grid_->SetColumnType(0, ui::CellType::Check);
  Search();
}

void DocumentReferenceWindow::Search() {
  // Keeps row 0, the headings, and drops the earlier lines with their ticks.
  grid_->SetRowCount(1);
  DocumentReferenceController controller(Session().data_service());
  const std::vector<ReferenceLine> lines = controller.Search(
      DayOf(*start_), DayOf(*end_), S(number_->text()), WindowParam(kReferenceConditionParam));
  for (const ReferenceLine& line : lines) {
    InsertGridRowAt(*grid_);
    const int row = grid_->RowCount() - 1;
    const std::string* cells[] = {&line.number, &line.partner, &line.part, &line.model, &line.ordered, &line.open};
    // Cell c goes to column c + 1, so the array must follow the order of the headings: c = 0 fills
    // 单号 in column 1, c = 5 fills 未发数量 in column 6.
    for (int c = 0; c < 6; ++c) grid_->SetText(row, c + 1, Q(*cells[c]));
    grid_->SetText(row, kIdColumn, Q(line.line_id));
  }
  summary_->setText(QStringLiteral("共 %1 条").arg(lines.size()));
}

void DocumentReferenceWindow::ToggleSelectAll() {
  const bool ticked = select_all_->isChecked();
  for (int row = 1; row < grid_->RowCount(); ++row) grid_->SetChecked(row, 0, ticked);
  // The caption names what the next click will do.
  select_all_->setText(ticked ? QStringLiteral("全否") : QStringLiteral("全选"));
}

void DocumentReferenceWindow::Choose() {
  std::vector<std::string> ids;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    if (grid_->IsChecked(row, 0)) ids.push_back(S(grid_->Text(row, kIdColumn)));
  }
  SetWindowParam(kReferenceResultParam, JoinReferenceResult(ids));
  if (!ids.empty()) Close();
}

// Takes the row off the grid only, so a later Search can list it again. The range check spares the
// heading row.
void DocumentReferenceWindow::RemoveRow() {
  const int row = grid_->CurrentRow();
  if (row >= 1 && row < grid_->RowCount()) grid_->RemoveRow(row);
}

void DocumentReferenceWindow::OnResize() {
  search_area_->setGeometry(0, 40, width(), kSearchHeight);
  const int top = 40 + kSearchHeight;
  // At height 520 the grid starts at 80 and gets 520 - 80 - 24 = 416; the floor of 40 keeps it
  // from going negative in a very low window.
  grid_->setGeometry(0, top, width(), std::max(40, height() - top - kSummaryHeight));
  select_all_->setGeometry(4, top + 2, 46, 18);
  // The box lies over the grid's top left corner and would be hidden beneath it otherwise.
  select_all_->raise();
  summary_->setGeometry(0, height() - kSummaryHeight, width(), kSummaryHeight);
}

}  // namespace vz
