/*
 * Runs the opening balance list and the modal editor opened from it. The tab picks the mode, which
 * decides the query, the columns and the editor's page. The editor reads the item through its
 * controller, keeps the row and lines it was shown, and sends both back with the typed figures on
 * confirm. After a save, a callback brings one cell of the list up to date without running the
 * query again.
 */
#include "client/stock/opening_balance_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "client/documents/table_gateway.h"
#include "client/forms/key_steps.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

constexpr int kTabHeight = 62;
constexpr int kFooterHeight = 24;

std::string S(const QLineEdit* box) {
  return box->text().toStdString();
}

// Partners of other stores stay out of the list unless the operator may share the master data.
long long OwnStoreFilter() {
  const std::string& store = Session().store_id;
  // 0 means no limit, because the query adds its store condition only for a number above 0. The
  // permission is asked only when the session has a store.
  if (!(LeadingNumber(store) > kNumberTolerance) || CheckPermission("5225")) return 0;
  return LeadingInteger(store);
}

}  // namespace

// ---- the list

OpeningBalanceWindow::OpeningBalanceWindow() : controller_(Session().data_service(), GetTableGateway()) {
  setWindowTitle(QStringLiteral("期初设置"));
  resize(900, 560);
  tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(0, 0, 900, kTabHeight));
  for (const char* caption : {"库存期初", "单位应收应付期初", "帐户余额期初"}) {
    // The tab pages stay empty: the tabs only choose the mode, while the search row and the grid
    // belong to the window. Their order must match the values of OpeningMode.
    tabs_->addTab(new QWidget(), QString::fromUtf8(caption));
  }
  auto* label = Add<QLabel>(QStringLiteral("标签1"), QRect(10, 32, 100, 24));
  label->setText(QStringLiteral("输入搜索内容："));
  search_box_ = Add<QLineEdit>(QStringLiteral("编辑框"), QRect(110, 31, 260, 24));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(0, 0, 900, kFooterHeight));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("汽球提示框1"));

  connect(search_box_, &QLineEdit::returnPressed, this, &OpeningBalanceWindow::Search);
  ui::OnEvent(search_box_, QEvent::MouseButtonPress, [this](QEvent* event) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      balloon_->ShowAt(search_box_->mapToGlobal(QPoint(10, 33)), Q(OpeningBalanceSearchScope(Mode())));
    }
    return false;
  });
  // Connected after the tabs are added, because adding the first one already emits currentChanged
  // and would start a search on a half-built window.
  connect(tabs_, &QTabWidget::currentChanged, this, &OpeningBalanceWindow::Search);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this] { OpenEditor(); });
  ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
}

void OpeningBalanceWindow::OnCreate() {
  // The label and the box lie within the 62 pixels of the tab widget, so they must be stacked
  // above it to be seen and clicked.
  for (QWidget* above :
       {static_cast<QWidget*>(Find<QLabel>(QStringLiteral("标签1"))), static_cast<QWidget*>(search_box_)}) {
    above->raise();
  }
  Search();
}

OpeningMode OpeningBalanceWindow::Mode() const {
  // With no current tab Qt reports -1, which the clamp turns into 0, the parts list.
  return static_cast<OpeningMode>(std::clamp(tabs_->currentIndex(), 0, 2));
}

void OpeningBalanceWindow::Search() {
  const OpeningMode mode = Mode();
  QStringList titles;
  for (const std::string& title : OpeningBalanceTitles(mode)) titles << Q(title);
  // The columns are set up again for each search, since a tab change alters their number, titles
  // and widths.
  SetUpGrid(*grid_, 22, 1, OpeningBalanceWidths(mode), titles);
  page_.SetPageSize(Session().main_values.list_page_size);
  // The select stays in page_, so the page links go on through the same search even when the box
  // has been edited since.
  page_.SetSql(OpeningBalanceListQuery(mode, S(search_box_), OwnStoreFilter()));
  LoadPage(1);
}

void OpeningBalanceWindow::LoadPage(int page) {
  page_.SetPage(page);
  ShowBusyIndicator(this);
  // Leaves only the title row, so nothing of the previous page remains when the new one is shorter
  // or empty.
  grid_->SetRowCount(1);
  const Pager pager = Session().data_service().QueryPage(page_);
  const RowSet rows = pager.GetRows();
  // Rows of the result are counted from 1, as the grid's data rows are below their title row 0.
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const std::vector<std::string> cells = OpeningBalanceCells(Mode(), rows.GetItem(i));
    if (cells.empty()) continue;
    InsertGridRowAt(*grid_);
    // The target row comes from the grid, not from i, because skipped items shift the two apart:
    // when item 3 has no cells, item 4 lands in grid row 3.
    const int row = grid_->RowCount() - 1;
    for (std::size_t c = 0; c < cells.size(); ++c) grid_->SetText(row, static_cast<int>(c), Q(cells[c]));
  }
  footer_->SetHypertext(Q(BuildPagerHtml(pager)));
  TrackListFooter(*grid_, *footer_);
  HideBusyIndicator();
}

void OpeningBalanceWindow::OpenEditor() {
  const int row = grid_->CurrentRow();
  // Row 0 holds the titles and names no item.
  if (row < 1) return;
  const std::string id = grid_->Text(row, grid_->ColumnCount() - 1).toStdString();
  EditOpeningBalance(Mode(), id, this, [this, row](const OpeningListUpdate& update) {
    // The row number was taken when the editor opened, so it is checked against the grid as it
    // stands at the save. A column of -1 means that there is no cell to change.
    if (row < grid_->RowCount() && update.column >= 0) grid_->SetText(row, update.column, Q(update.text));
  });
}

void OpeningBalanceWindow::OnResize() {
  tabs_->setGeometry(0, 0, width(), kTabHeight);
  // At a height of 560 the grid gets 560 - 62 - 24 - 5 = 469; the footer starts at 62 + 469 + 1 =
  // 532 and ends at 556, leaving 4 pixels below it.
  grid_->setGeometry(0, kTabHeight, width(), height() - kTabHeight - kFooterHeight - 5);
  footer_->setGeometry(0, grid_->y() + grid_->height() + 1, width(), kFooterHeight);
}

// ---- the editor

OpeningBalanceEditWindow::OpeningBalanceEditWindow(OpeningMode mode, std::string item_id, SavedCallback saved)
    : mode_(mode),
      item_id_(std::move(item_id)),
      saved_(std::move(saved)),
      controller_(Session().data_service(), GetTableGateway()) {
  setWindowTitle(QStringLiteral("期初设置"));
  resize(400, 280);
  heading_ = Add<QLabel>(QStringLiteral("标签8"), QRect(16, 8, 370, 24));
  pages_ = Add<QTabWidget>(QStringLiteral("选择夹1"), QRect(10, 36, 380, 160));
  QWidget* part_page = new QWidget();
  QWidget* partner_page = new QWidget();
  QWidget* account_page = new QWidget();
  // The pages are added in the order of OpeningMode's values, since OnCreate uses the mode as the
  // page index.
  pages_->addTab(part_page, QStringLiteral("配件"));
  pages_->addTab(partner_page, QStringLiteral("客户"));
  pages_->addTab(account_page, QStringLiteral("帐户"));
  auto* warehouse_label = Add<QLabel>(QStringLiteral("标签1"), QRect(12, 10, 100, 24), part_page);
  warehouse_label->setText(QStringLiteral("库房名称"));
  warehouse_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(120, 10, 230, 24), part_page);
  // The part boxes start at row 1 because the warehouse choice takes the place of row 0.
  new_parts_ = AddBox(part_page, 1, "编辑框新数量", "期初新件数量");
  old_parts_ = AddBox(part_page, 2, "编辑框旧数量", "期初旧件数量");
  cost_ = AddBox(part_page, 3, "编辑框成本", "期初成本单价");
  receivable_ = AddBox(partner_page, 0, "编辑框应收款", "期初应收款");
  payable_ = AddBox(partner_page, 1, "编辑框应付款", "期初应付款");
  amount_ = AddBox(account_page, 0, "编辑框5", "期初金额");
  notice_ = Add<QLabel>(QStringLiteral("标签9"), QRect(16, 204, 370, 24));
  notice_->setText(Q(kOpeningUsedText));
  notice_->setStyleSheet(QStringLiteral("color: red;"));
  notice_->hide();
  ok_ = Add<QPushButton>(QStringLiteral("按钮确定"), QRect(200, 236, 85, 30));
  ok_->setText(QStringLiteral("确定"));
  cancel_ = Add<QPushButton>(QStringLiteral("按钮取消"), QRect(296, 236, 85, 30));
  cancel_->setText(QStringLiteral("取消"));
  connect(ok_, &QPushButton::clicked, this, &OpeningBalanceEditWindow::OnConfirm);
  connect(cancel_, &QPushButton::clicked, this, [this] { Close(); });
  // Enter and Tab step through the boxes of the item's page, the only page shown.
  new KeySteps(*this, {pages_}, {});
}

QLineEdit* OpeningBalanceEditWindow::AddBox(QWidget* page, int row, const char* name, const char* caption) {
  // Rows are 32 apart, a 24 high box and a gap of 8, so row 3 starts at 10 + 96 = 106.
  const int top = 10 + row * 32;
  Add<QLabel>(QString::fromUtf8(caption), QRect(12, top, 100, 24), page)->setText(QString::fromUtf8(caption));
  return Add<QLineEdit>(QString::fromUtf8(name), QRect(120, top, 230, 24), page);
}

void OpeningBalanceEditWindow::OnCreate() {
  // Only the page of the item's kind is there to act on.
  const int page = static_cast<int>(mode_);
  pages_->setCurrentIndex(page);
  for (int i = 0; i < pages_->count(); ++i) pages_->setTabVisible(i, i == page);
  std::string condition = "XS <> '真'";
  FillComboFromTable(Session().data_service(), "kfsj", *warehouse_, "MC", condition);
  // Selects the first warehouse, so a part opens with a real choice; with none listed the data
  // read later is empty.
  if (warehouse_->count() > 0) warehouse_->setCurrentIndex(0);
  // Handles waiting events, such as painting, before the item's queries hold up the window.
  QCoreApplication::processEvents();
  const std::string name = controller_.ItemName(mode_, item_id_);
  heading_->setText(QStringLiteral("调整对象：　") + Q(name));
  if (mode_ == OpeningMode::kPart) {
    setWindowTitle(QStringLiteral("配件期初设置"));
    ShowWarehouse();
    // Connected only after the combo box is filled and shown once, so filling it does not run the
    // warehouse queries early or twice.
    connect(warehouse_, &QComboBox::currentIndexChanged, this, &OpeningBalanceEditWindow::ShowWarehouse);
    return;
  }
  setWindowTitle(mode_ == OpeningMode::kPartner ? QStringLiteral("应收应付期初设置")
                                                : QStringLiteral("帐户期初设置"));
  const OpeningEditorState state = controller_.MoneyStep(mode_, item_id_);
  ShowState(state, {receivable_, payable_, amount_});
  // Clearing must come before the fill below: an item in use without a stored opening ends with
  // blank boxes, while one with a stored opening still shows it read-only.
  if (!state.editable) {
    for (QLineEdit* box : {receivable_, payable_, amount_}) box->clear();
  }
  if (state.found) {
    receivable_->setText(Q(state.receivable));
    payable_->setText(Q(state.payable));
    amount_->setText(Q(state.amount));
  }
}

// Sets what can be done, not the figures; the callers fill the boxes. The row and lines kept here
// are what OnConfirm sends back, so a step's state has to pass through here before the operator
// can save against it.
void OpeningBalanceEditWindow::ShowState(const OpeningEditorState& state,
                                         const std::vector<QLineEdit*>& boxes) {
  for (QLineEdit* box : boxes) box->setEnabled(state.editable);
  ok_->setEnabled(state.editable);
  notice_->setText(Q(state.notice));
  notice_->setVisible(!state.notice.empty());
  edit_row_ = state.row;
  edit_lines_ = state.lines;
}

// Runs once at opening and again at each change of warehouse, so the kept row and lines belong to
// the warehouse now chosen. The override cursor has to be restored on every way out, or the wait
// cursor stays for the whole application.
void OpeningBalanceEditWindow::ShowWarehouse() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string warehouse = warehouse_->currentData().toString().toStdString();
  const OpeningEditorState state = controller_.PartStep(item_id_, warehouse);
  ShowState(state, {new_parts_, old_parts_, cost_});
  // A warehouse without an opening balance keeps what the boxes show.
  if (state.found) {
    new_parts_->setText(Q(state.new_parts));
    old_parts_->setText(Q(state.old_parts));
    cost_->setText(Q(state.cost));
  }
  QApplication::restoreOverrideCursor();
}

void OpeningBalanceEditWindow::OnConfirm() {
  // The permission is checked before anything is read or saved; without it the window stays open
  // unchanged.
  if (!MayDo(Action::kEditOpeningBalances)) return;
  // The entry takes the boxes of all three pages; the controller checks and stores only those of
  // the mode.
  OpeningEntry entry;
  entry.warehouse_id =
      warehouse_->currentIndex() >= 0 ? warehouse_->currentData().toString().toStdString() : "";
  entry.new_parts = S(new_parts_);
  entry.old_parts = S(old_parts_);
  entry.cost = S(cost_);
  entry.receivable = S(receivable_);
  entry.payable = S(payable_);
  entry.amount = S(amount_);
  const std::string today = FormatDateText(GetSessionDateTime(), 0);
  const std::string answer =
      controller_.Save(mode_, entry, edit_row_, Session().staff_id, Session().store_id, today, &edit_lines_);
  // After a refusal the window stays open with the texts as typed, and edit_row_ is still the row
  // that was read, so the operator can correct and confirm again.
  if (!answer.empty()) {
    ui::MessageBox(Q(answer));
    return;
  }
  // Needs the entry and the row as Save left them, with plain numbers and the stored sign. The
  // callback is optional.
  if (saved_) saved_(OpeningListUpdateAfterSave(mode_, entry, edit_row_));
  Close();
}

void EditOpeningBalance(OpeningMode mode, const std::string& item_id, QWidget* owner,
                        OpeningBalanceEditWindow::SavedCallback saved) {
  // Without an ID there is nothing to look up, so the message appears and no editor is created.
  if (item_id.empty()) {
    ui::MessageBox(Q(kNoItemText));
    return;
  }
  (new OpeningBalanceEditWindow(mode, item_id, std::move(saved)))->ShowModal(owner);
}

}  // namespace vz
