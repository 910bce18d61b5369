/*
 * Runs two tables: the upper one lists sold lines still without an order, the lower one holds one
 * row per order to be made. Loading fills the upper table and empties the lower; a double click
 * moves a line down, split into single units, and generating reads the lower rows back as text,
 * settles each customer and saves all orders together. The grids themselves are the working state,
 * with row 0 as headings, so a row count of 1 means empty. Beside them only listed_names_
 * remembers what each line's customer was called at loading, which tells an edited name from an
 * untouched one.
 */
#include "client/service/sales_install_window.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <vector>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/typed_numbers.h"
#include "client/documents/shipment_orders.h"
#include "client/service/sales_install_controller.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kToolbarHeight = 32;
constexpr int kKeywordHeight = 32;

// Zero width keeps the two key columns in the grid but out of sight, so their text can still be
// copied and read when orders are made.
void SetUpInstallGrid(ui::Grid& grid, bool hide_keys) {
  const int key_width = hide_keys ? 0 : 70;
  SetUpGrid(grid, 22, 1, {40, 90, 90, 90, 70, 100, 80, 80, 150, 80, 60, key_width, key_width},
            {QString(), QStringLiteral("销售单号"), QStringLiteral("品牌"), QStringLiteral("型号"),
             QStringLiteral("数量"), QStringLiteral("客户名称"), QStringLiteral("电话"), QStringLiteral("电话2"),
             QStringLiteral("地址"), QStringLiteral("购机商店"), QStringLiteral("购机日期"), QStringLiteral("KHID"),
             QStringLiteral("ID")});
}

// The partner's and the sold line's IDs are what the order is made of: shown, never typed over.
void LockKeyCells(ui::Grid& grid, int row) {
  // The rectangle counts columns as x and rows as y: columns 11 and 12 of this one row.
  grid.SetReadOnly(QRect(kInstallColumns - 2, row, 2, 1), true);
}

}  // namespace

SalesInstallWindow::SalesInstallWindow() {
  setWindowTitle(Q(kSalesInstallCaption));
  resize(1000, 620);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"), QRect(0, 0, 1000, kToolbarHeight));
  toolbar_->AddButton(QStringLiteral("生成安装单"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("取消"));
  keyword_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(4, kToolbarHeight + 4, 300, 24));
  refresh_ = Add<QPushButton>(QStringLiteral("超级按钮1"), QRect(310, kToolbarHeight + 2, 70, 28));
  refresh_->setText(QStringLiteral("刷新"));
  pending_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  prepared_ = Add<ui::Grid>(QStringLiteral("高级表格2"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  // The separator takes a position of its own, which is why cancel is 2 and not 1; adding a button
  // in front shifts the enum's values.
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, [this](int position) {
    if (position == kGenerate) GenerateOrders();
    if (position == kCancel) Close();
  });
  connect(refresh_, &QPushButton::clicked, this, &SalesInstallWindow::OnRefreshClicked);
  connect(pending_, &ui::Grid::CellDoubleClicked, this, [this] { SplitLine(); });
  connect(prepared_, &ui::Grid::CellDoubleClicked, this, [this] { RemovePreparedRow(); });
  ui::OnEvent(keyword_, QEvent::FocusIn, [this](QEvent*) {
    if (S(keyword_->text()) == kKeywordHint) ShowHint(false);
    return false;
  });
  ui::OnEvent(keyword_, QEvent::FocusOut, [this](QEvent*) {
    if (keyword_->text().isEmpty()) ShowHint(true);
    return false;
  });
}

void SalesInstallWindow::OnCreate() {
  SetUpInstallGrid(*pending_, false);
  SetUpInstallGrid(*prepared_, true);
  // The hint must stand in the field before loading, which reads the field and treats the hint as
  // no keyword.
  ShowHint(true);
  LoadPendingLines();
}

// Replaces whatever the field holds, so callers check first that it is empty or still shows the
// hint; otherwise typed text would be lost.
void SalesInstallWindow::ShowHint(bool shown) {
  keyword_->setText(shown ? Q(kKeywordHint) : QString());
  QPalette palette = keyword_->palette();
  palette.setColor(QPalette::Text, shown ? QColor(192, 192, 192) : QColor(Qt::black));
  keyword_->setPalette(palette);
}

void SalesInstallWindow::LoadPendingLines() {
  // Both tables are emptied before the query runs, so prepared rows are gone even when it fails.
  // The question about that loss belongs to OnRefreshClicked, and a direct call skips it.
  pending_->SetRowCount(1);
  prepared_->SetRowCount(1);
  DataService& data = Session().data_service();
  const RowSet lines = data.SelectRows(PendingInstallQuery(Trim(S(keyword_->text()))));
  if (const std::string error = data.GetLastError(); !error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  // Row 0 holds the headings and the row set counts from 1, so record i lands in grid row i.
  pending_->SetRowCount(1 + lines.GetCount());
  listed_names_.clear();
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const std::vector<std::string> cells = PendingInstallCells(lines.GetItem(i));
    for (int column = 0; column < kInstallColumns; ++column) pending_->SetText(i, column, Q(cells[column]));
    LockKeyCells(*pending_, i);
    // Keyed by the sold line's ID because rows change position when lines are moved or removed,
    // while every unit of a line keeps that ID.
    listed_names_[cells[kInstallColumns - 1]] = cells[kInstallCustomerColumn];
  }
}

void SalesInstallWindow::OnRefreshClicked() {
  if (prepared_->RowCount() > 1 && ShowMessageBox(Q(kRefreshQuestion), 4 + 32) != ui::kAnswerYes) return;
  LoadPendingLines();
}

void SalesInstallWindow::SplitLine() {
  const int row = pending_->CurrentRow();
  // Row 0 is the heading row, which must be neither split nor removed.
  if (row < 1 || row >= pending_->RowCount()) return;
  const QString shown = pending_->Text(row, kInstallQuantityColumn);
  const double quantity = FiniteLeadingNumber(S(shown));
  long long count = 1;
  // Only more than one unit needs a question. A quantity of 1, or a cell without a readable
  // number, makes a single row at once.
  if (quantity > 1 + kNumberTolerance) {
    const std::optional<QString> typed = ui::InputBox(Q(kOrderCountPrompt), Q(kOrderCountTitle), shown, this);
    // Cancelled, or a count that is no whole number: the line stays pending.
    if (!typed) return;
    const std::optional<long long> whole = WholeTypedInteger(S(*typed));
    if (!whole) {
      ShowMessageBox(Q(NotANumberText(kOrderCountField)));
      return;
    }
    count = *whole;
    // The limit is the shown quantity: of 3 units, 3 may be typed and 4 is refused; of 2.5, the
    // largest accepted count is 2.
    if (static_cast<double>(count) > quantity + kNumberTolerance) {
      ShowMessageBox(Q(kTooManyOrdersText));
      return;
    }
  }
  // Each pass appends a row and copies the line into it with quantity 1, so the source row has to
  // stay in place until the loop ends.
  for (long long i = 0; i < count; ++i) {
    const int target = prepared_->RowCount();
    prepared_->SetRowCount(target + 1);
    for (int column = 0; column < kInstallColumns; ++column)
      prepared_->SetText(target, column,
                         column == kInstallQuantityColumn ? QStringLiteral("1") : pending_->Text(row, column));
    LockKeyCells(*prepared_, target);
  }
  // The whole line leaves the list even when fewer orders were asked for: with 2 of 3 units the
  // third is not kept anywhere on screen.
  pending_->RemoveRow(row);
}

void SalesInstallWindow::RemovePreparedRow() {
  const int row = prepared_->CurrentRow();
  if (row < 1 || row >= prepared_->RowCount()) return;
  // The unit does not return to the upper table; the line is listed again only by a reload,
  // provided no order carries it yet.
  if (ShowMessageBox(Q(kRemoveRowQuestion), 4 + 32) == ui::kAnswerYes) prepared_->RemoveRow(row);
}

void SalesInstallWindow::GenerateOrders() {
  if (prepared_->RowCount() < 2) {
    balloon_->ShowAt(mapToGlobal(QPoint(200, pending_->y() + 50)), Q(kNothingPreparedText));
    return;
  }
  if (!MayDo(Action::kRecordSalesInstall)) return;
  if (ShowMessageBox(Q(kGenerateQuestion), 4 + 32) != ui::kAnswerYes) return;
  DeskSession& session = Session();
  const OperatorInfo who{session.staff_id, session.staff_name, session.store_id};
  // Taken in and made at one reading of the session's clock.
  const std::string now = SessionStampText();
  const std::string& session_now = now;
  DocumentService documents(session.data_client());
  documents.SetOperator(who);
  RowSet orders;
  // Every row is settled before anything is saved, so a refusal in the third row ends the run
  // without an order for the first two and leaves the table as it was.
  for (int row = 1; row < prepared_->RowCount(); ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < kInstallColumns; ++column) cells.push_back(S(prepared_->Text(row, column)));
    // A line absent from the map passes an empty listed name.
    const auto listed = listed_names_.find(cells[kInstallColumns - 1]);
    const std::string refused = SettleInstallCustomer(
        documents, cells, listed == listed_names_.end() ? std::string() : listed->second, row);
    if (!refused.empty()) {
      ShowMessageBox(Q(refused));
      return;
    }
    orders.Append(MakeInstallOrder(cells, who, now, session_now));
  }
  std::vector<std::string> checks;
  // The check travels with the orders, so it is made at saving time and not when the list was
  // loaded. An empty check is left out of the batch.
  if (std::string check = LinesStillPendingCheck(orders); !check.empty()) checks.push_back(std::move(check));
  if (const std::string error = SaveGeneratedOrders(documents, orders, checks); !error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  // Reached only after a successful save; on an error the rows stay, together with what was typed
  // into them.
  prepared_->SetRowCount(1);
  balloon_->ShowAt(mapToGlobal(QPoint(200, prepared_->y() + 150)), Q(InstallOrdersMadeText(orders.GetCount())));
}

void SalesInstallWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  const int top = kToolbarHeight + kKeywordHeight;
  // At a height of 620, 556 remain below the bars and each half gets 278. In a very low window the
  // minimums of 60 and 40 win, and the lower table runs past the window's edge.
  const int half = std::max(60, (height() - top) / 2);
  pending_->setGeometry(0, top, width(), half - 2);
  prepared_->setGeometry(0, top + half, width(), std::max(40, height() - top - half));
}

}  // namespace vz
