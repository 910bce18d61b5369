/*
 * Shows the documents that match a set of conditions as a paged grid and lets the operator open,
 * un-audit, delete, sort, print and export them. Search gathers the widgets into a
 * DocumentQuerySearch, has the controller put the SQL into page_, and loads page 0; the footer
 * links call LoadPage again on that same SQL. The row actions find their document through the
 * hidden "ID|KID" key in the last column, and they change the shown row themselves instead of
 * loading the page anew. OnCreate fills the lists and the dates before it starts the first search.
 */
#include "client/stock/document_query_window.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <set>

#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "client/stock/catalog_combos.h"
#include "client/stock/document_query_controller.h"
#include "common/ini_file.h"
#include "common/pager.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

// The column numbers below follow the order of DocumentQueryCells and of the widths and titles in
// OnCreate; a column added or moved there has to be moved here too.
constexpr int kFooterHeight = 24;
constexpr int kAmountColumn = 6;   // HJJE
constexpr int kSettledColumn = 7;  // BCJS
constexpr int kKeyColumn = 10;

// The footer with the totals of the rows the grid shows.
std::string FooterForRows(const ui::Grid& grid, const std::string& footer) {
  double amounts = 0;
  double settled = 0;
  // Row 0 holds the titles, so the sums start at row 1. They cover the rows in the grid, which is
  // the current page and not the whole result.
  for (int row = 1; row < grid.RowCount(); ++row) {
    amounts += FiniteLeadingNumber(S(grid.Text(row, kAmountColumn)));
    settled += FiniteLeadingNumber(S(grid.Text(row, kSettledColumn)));
  }
  return DocumentQueryFooter(footer, amounts, settled);
}

// The form the SQL condition compares as text; another date format would break the range.
std::string DayOf(const ui::DateBox& box) {
  return S(box.date().toString(QStringLiteral("yyyy-MM-dd")));
}

IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// Nothing chosen reads as 0, which the query condition takes as no limit.
long long ChosenValue(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? 0 : combo.currentData().toLongLong();
}

}  // namespace

// Builds the widgets and connects them; the lists stay empty until OnCreate. Grid and footer get
// no rectangle here because OnResize places them below the search area.
DocumentQueryWindow::DocumentQueryWindow() {
  setWindowTitle(QStringLiteral("综合单据查询"));
  resize(1000, 600);
  search_area_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(0, 0, 1000, kQueryExpandedHeight));
  auto label = [this](const char* text, int left, int top, int width) {
    Add<QLabel>(QString::fromUtf8(text), QRect(left, top, width, 22), search_area_)->setText(QString::fromUtf8(text));
  };
  label("单据类型", 8, 4, 56);
  kind_ = Add<QComboBox>(QStringLiteral("组合框1_类型"), QRect(66, 4, 150, 22), search_area_);
  label("日期范围", 228, 4, 56);
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(286, 4, 110, 22), search_area_);
  label("－－", 398, 4, 24);
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(424, 4, 110, 22), search_area_);
  search_ = Add<QPushButton>(QStringLiteral("超级按钮_搜索"), QRect(548, 2, 80, 26), search_area_);
  search_->setText(QStringLiteral("搜索"));
  label("门店信息", 8, 30, 56);
  store_ = Add<QComboBox>(QStringLiteral("组合框_门店"), QRect(66, 30, 150, 22), search_area_);
  label("往来单位", 228, 30, 56);
  partner_ = Add<QComboBox>(QStringLiteral("组合框_往来单位"), QRect(286, 30, 200, 22), search_area_);
  auto picker = [this](const char* name, const char* caption, const char* tip, int left) {
    auto* button = Add<QPushButton>(QString::fromUtf8(name), QRect(left, 30, 44, 22), search_area_);
    button->setText(QString::fromUtf8(caption));
    button->setToolTip(QString::fromUtf8(tip));
    return button;
  };
  QPushButton* customer = picker("超级按钮_客户选择", "客户", "显示往来单位（客户）信息", 490);
  QPushButton* maker = picker("超级按钮_品牌厂家选择", "厂家", "显示厂家品牌信息", 536);
  QPushButton* staff = picker("超级按钮_员工选择", "员工", "显示员工信息", 582);
  label("单据编号", 8, 56, 56);
  number_ = Add<QLineEdit>(QStringLiteral("编辑框_单号"), QRect(66, 56, 150, 22), search_area_);
  label("摘要备注", 228, 56, 56);
  remark_ = Add<QLineEdit>(QStringLiteral("编辑框_备注"), QRect(286, 56, 200, 22), search_area_);
  label("业务员", 498, 56, 44);
  salesperson_ = Add<QComboBox>(QStringLiteral("组合框_业务员"), QRect(544, 56, 110, 22), search_area_);
  label("审核", 666, 56, 30);
  audit_ = Add<QComboBox>(QStringLiteral("组合框_审核"), QRect(698, 56, 90, 22), search_area_);
  // The positions are the values of audit_item: 1 audited, 2 not audited. The blank entry at 0 and
  // no choice at -1 both add no condition.
  audit_->addItems({QString(), QStringLiteral("已审核"), QStringLiteral("未审核")});
  audit_->setCurrentIndex(-1);

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));

  row_menu_ = Add<QMenu>(QStringLiteral("右键"));
  QAction* reverse = row_menu_->addAction(QStringLiteral("冲红"));
  row_menu_->addSeparator();
  delete_item_ = row_menu_->addAction(QStringLiteral("删除"));
  row_menu_->addSeparator();
  unaudit_item_ = row_menu_->addAction(QStringLiteral("反审核"));
  row_menu_->addSeparator();
  QAction* print = row_menu_->addAction(QStringLiteral("打印"));
  QAction* export_list = row_menu_->addAction(QStringLiteral("导出"));
  search_menu_ = Add<QMenu>(QStringLiteral("搜索操作"));
  QAction* clear = search_menu_->addAction(QStringLiteral("清除条件"));
  search_menu_->addSeparator();
  toggle_item_ = search_menu_->addAction(QStringLiteral("收起搜索条件"));

  connect(search_, &QPushButton::clicked, this, &DocumentQueryWindow::Search);
  // The activated signal comes from the operator's choice and not from setCurrentIndex, so filling
  // the list in OnCreate starts no search.
  connect(kind_, qOverload<int>(&QComboBox::activated), this, [this] { Search(); });
  // The numbers 1 to 3 are the markers PickPartner stores and the controller looks for in the
  // kinds' SHWL text.
  connect(customer, &QPushButton::clicked, this, [this] { PickPartner(1); });
  connect(maker, &QPushButton::clicked, this, [this] { PickPartner(2); });
  connect(staff, &QPushButton::clicked, this, [this] { PickPartner(3); });
  ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this] { OpenDocument(); });
  connect(grid_, &ui::Grid::CellClicked, this, [this](int row, int column) {
    // A click on a title sorts by that column, except for the first column; clicks on document
    // rows do nothing here.
    if (row == 0 && column > 0) SortByColumn(column);
  });
  connect(reverse, &QAction::triggered, this, &DocumentQueryWindow::ReverseDocument);
  connect(delete_item_, &QAction::triggered, this, &DocumentQueryWindow::DeleteDocument);
  connect(unaudit_item_, &QAction::triggered, this, &DocumentQueryWindow::UnauditDocument);
  // The list shows the documents themselves: printing or exporting it takes each listed kind's right.
  connect(print, &QAction::triggered, this, [this] {
    if (MayDoOnListedKinds(Action::kPrintDocument)) (void)grid_->PrintPreview(this);
  });
  connect(export_list, &QAction::triggered, this, [this] {
    if (MayDoOnListedKinds(Action::kExportDocument)) (void)ExportGridToExcel(*grid_, this, nullptr);
  });
  connect(clear, &QAction::triggered, this, &DocumentQueryWindow::ClearConditions);
  connect(toggle_item_, &QAction::triggered, this, &DocumentQueryWindow::ToggleSearchArea);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Deleting and un-auditing need a document row under the cursor. Row 0 is the title row, so
    // both are greyed there, while printing and exporting concern the whole list and stay
    // available.
    const bool on_row = grid_->CurrentRow() > 0;
    delete_item_->setEnabled(on_row);
    unaudit_item_->setEnabled(on_row);
    row_menu_->popup(grid_->viewport()->mapToGlobal(at));
  });
  search_area_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(search_area_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { search_menu_->popup(search_area_->mapToGlobal(at)); });
  ui::OnEvent(partner_, QEvent::KeyPress, [this](QEvent* event) {
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete) return false;
    // With no partner chosen the id reads as 0, so the marker that partner_marker_ still holds has
    // no effect on the next search.
    partner_->setCurrentIndex(-1);
    return true;
  });
}

void DocumentQueryWindow::OnCreate() {
  const DateTime now = GetSessionDateTime();
  const QDate today(now.year, now.month, now.day);
  end_->setDate(today);
  // The first list covers the last 30 days and today: on 31 March it starts at 1 March.
  start_->setDate(today.addDays(-30));
  // The hidden key column ("ID|KID") is titled "ID", the title the export leaves a last column out by.
  SetUpGrid(*grid_, 22, 1, {45, 100, 140, 210, 140, 90, 90, 90, 90, 300, 0},
            {QStringLiteral("审核"), QStringLiteral("单据类型"), QStringLiteral("单号"), QStringLiteral("往来名称"),
             QStringLiteral("日期"), QStringLiteral("业务员"), QStringLiteral("总金额"), QStringLiteral("结算"),
             QStringLiteral("制单人"), QStringLiteral("摘要"), QStringLiteral("ID")});
  for (int column : {6, 7}) {
    grid_->SetAlignment(QRect(column, 0, 1, 1), Qt::AlignRight | Qt::AlignVCenter);
    // SortByColumn reads this type to choose between sorting by number and by text.
    grid_->SetColumnType(column, ui::CellType::Number);
    grid_->SetColumnDecimals(column, 2);
  }

  DataService& data = Session().data_service();
  std::string no_condition;
  FillComboFromTable(data, "mdxx", *store_, "MC", no_condition, LeadingInteger(Session().store_id));
  // Taken before "all stores" goes in at position 0, which moves each store down by one: a store
  // at 2 is found at 3 afterwards. If no store was chosen the index is -1 and the box stays
  // without a choice.
  const int own_store = store_->currentIndex();
  store_->insertItem(0, QStringLiteral("所有门店"), QVariant::fromValue<qlonglong>(-1));
  store_->setCurrentIndex(own_store < 0 ? -1 : own_store + 1);
  std::string kinds = "XT ='1' and XS='真'order by PX";
  FillComboFromTable(data, "klb", *kind_, "MC", kinds);
  kind_->insertItem(0, QStringLiteral("所有单据"), QVariant::fromValue<qlonglong>(0));
  // Search treats position 0 as no kind condition, so this entry has to stay first.
  kind_->setCurrentIndex(0);
  ShowComboItems(*salesperson_, GetTableGateway().FillEmployeeCombo(" where YWY='真' and XS<>'真'", 0));
  salesperson_->setCurrentIndex(-1);
  // Without the right the box is locked, and Search applies the store limit by itself instead of
  // relying on the box.
  store_->setEnabled(CheckPermission("90012"));

  const long long height = LeadingInteger(SysIni().Read("设置", "高度", "79"));
  // A stored height of 30 or less is ignored and the area keeps the height the constructor gave
  // it.
  if (height > 30) SetSearchAreaHeight(static_cast<int>(height));
  Search();
}

int DocumentQueryWindow::SearchAreaHeight() const {
  return search_area_->height();
}

// Sets the height, the menu caption and the layout together. Only exactly 56 shows the caption for
// more conditions; a stored 70, for example, shows the one for collapsing, and its third row
// counts because 70 is above the threshold of 60. ToggleSearchArea reads the caption back as the
// current state, so the two must not be set apart. OnResize then moves grid and footer to the new
// edge.
void DocumentQueryWindow::SetSearchAreaHeight(int height) {
  search_area_->setFixedHeight(height);
  toggle_item_->setText(height == kQueryCollapsedHeight ? QStringLiteral("更多搜索条件")
                                                        : QStringLiteral("收起搜索条件"));
  OnResize();
}

// Takes the conditions as they stand in the widgets at this moment. If the controller fails, the
// message is shown and the previous list stays in the grid, because LoadPage is not reached.
void DocumentQueryWindow::Search() {
  DocumentQuerySearch search;
  search.start = DayOf(*start_);
  search.end = DayOf(*end_);
  search.kind_id = kind_->currentIndex() > 0 ? ChosenValue(*kind_) : 0;
  search.partner_id = ChosenValue(*partner_);
  search.partner_marker = partner_marker_;
  search.store_id = store_->currentIndex() < 0 ? -1 : ChosenValue(*store_);
  if (!CheckPermission("90012")) search.own_store_only = std::max(0LL, LeadingInteger(Session().store_id));
  // At 56 the third row does not count, at 79 it does. Number, remark, salesperson and audit state
  // stay in their boxes while collapsed, but they do not narrow the list unseen.
  search.expanded = SearchAreaHeight() > kQueryRowsThreshold;
  search.number = S(number_->text());
  search.remark = S(remark_->text());
  search.salesperson_id = ChosenValue(*salesperson_);
  search.audit_item = audit_->currentIndex();

  // The controller keeps a reference to this object, so it is declared first and lives longer than
  // the controller.
  DocumentService documents(Session().data_client());
  DocumentQueryController controller(Session().data_service(), documents);
  page_.SetPageSize(Session().main_values.list_page_size);
  if (std::string error = controller.Search(search, page_); !error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  LoadPage(0);
}

// Shows one page of the SQL that the last Search left in page_. Conditions changed since then take
// effect with the next Search and not when paging. The rows are filled before the footer, because
// its totals are added up from the grid.
void DocumentQueryWindow::LoadPage(int page) {
  ShowBusyIndicator(this);
  // One row remains for the titles; the documents of the former page go before the query runs, so
  // a failed load does not leave them standing under a new footer.
  grid_->SetRowCount(1);
  page_.SetPage(page);
  DocumentService documents(Session().data_client());
  DocumentQueryController controller(Session().data_service(), documents);
  Pager pager;
  const std::string error = controller.LoadPage(page_, pager);
  const RowSet rows = pager.GetRows();
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row head = rows.GetItem(i);
    InsertGridRowAt(*grid_);
    // The new row is the last one; its cells come in the column order of the grid, the key at the
    // end.
    const int row = grid_->RowCount() - 1;
    const std::vector<std::string> cells = DocumentQueryCells(head);
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) grid_->SetText(row, c, Q(cells[std::size_t(c)]));
  }
  // The count and the totals follow the rows from here on (a deleted document leaves both).
  footer_->SetHypertext(Q(FooterForRows(*grid_, BuildPagerHtml(pager))));
  TrackListFooter(*grid_, *footer_, FooterForRows);
  HideBusyIndicator();
  // Puts the cursor on the first document, so that the row actions have one to work on. A list
  // without documents has just the title row and is skipped.
  if (grid_->RowCount() > 1) grid_->SetCurrentCell(1, 1);
  // A failed load is told, so an empty list never stands for "no documents".
  if (!error.empty()) ui::MessageBox(Q(error));
}

// Gives an empty key on the title row or outside the list, which ParseDocumentKey turns into none.
std::string DocumentQueryWindow::CursorKey() const {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return {};
  return S(grid_->Text(row, kKeyColumn));
}

// Collects the distinct kinds first, so each right is asked for once: rows of kinds 2, 2 and 14
// lead to two checks at most. The first refusal ends the loop. A list without documents passes,
// and rows whose key cannot be read are left out of the check.
bool DocumentQueryWindow::MayDoOnListedKinds(Action action) const {
  std::set<long long> kinds;
  for (int row = 1; row < grid_->RowCount(); ++row)
    if (const std::optional<DocumentKey> key = ParseDocumentKey(S(grid_->Text(row, kKeyColumn)));
        key && key->kind_id > 0)
      kinds.insert(key->kind_id);
  for (const long long kind : kinds)
    if (!MayDo(action, std::to_string(kind))) return false;
  return true;
}

void DocumentQueryWindow::OpenDocument() {
  if (grid_->CurrentRow() < 1) return;
  const std::optional<DocumentKey> key = ParseDocumentKey(CursorKey());
  if (!key || key->id <= 0 || key->kind_id <= 0) return;
  // The grid stays disabled while the document is being opened, so another double click cannot
  // start a second opening in the meantime.
  grid_->setEnabled(false);
  OpenDocumentByKind(std::to_string(key->kind_id), std::to_string(key->id), 0);
  grid_->setEnabled(true);
}

// Asks for the right before anything else, then leaves the question to the controller, which calls
// back into the message box here. Declining ends without a message; a refusal is shown as it came
// back.
void DocumentQueryWindow::UnauditDocument() {
  const int row = grid_->CurrentRow();
  if (row < 1) return;
  if (!CheckPermission(kQueryUnauditRight, true)) return;
  // The key begins with the document's ID, so "15|2" yields 15; the kind is not needed here.
  const long long id = LeadingInteger(CursorKey());
  if (id <= 0) return;
  DocumentService documents(Session().data_client());
  DocumentQueryController controller(Session().data_service(), documents);
  const std::string result = controller.Unaudit(id, [this](const std::string& question) {
    return ui::MessageBox(Q(question), ui::kButtonsYesNo, QString(), this) == ui::kAnswerYes;
  });
  if (result == kCancelledText) return;
  ui::MessageBox(Q(result.empty() ? std::string(kQueryUnauditedText) : result), 0, QString(), this);
  // The row no longer shows an audit that was taken back.
  if (result.empty()) grid_->SetText(row, 0, QString());
}

// Checks both rights before the warning, so an operator who may not delete is not asked to confirm
// first. The row leaves the grid only after the controller reported success; a refusal is shown
// and the row stays. The page is not loaded again, so it is one row shorter until the next load.
void DocumentQueryWindow::DeleteDocument() {
  const int row = grid_->CurrentRow();
  const std::optional<DocumentKey> key = ParseDocumentKey(CursorKey());
  if (row < 1 || !key) return;
  // The general right to delete from this list, and the kind's own right to delete its documents.
  if (!CheckPermission(kQueryDeleteRight, true)) return;
  if (!MayDo(Action::kDeleteDocument, std::to_string(key->kind_id))) return;
  if (ui::MessageBox(Q(kQueryDeleteWarning), ui::kButtonsYesNo, QStringLiteral("警告"), this) != ui::kAnswerYes)
    return;
  DocumentService documents(Session().data_client());
  DocumentQueryController controller(Session().data_service(), documents);
  const std::string result = controller.Delete(key->id);
  if (result == kCancelledText) return;
  if (!result.empty()) {
    ui::MessageBox(Q(result), 0, QString(), this);
    return;
  }
  grid_->RemoveRow(row);
  ui::MessageBox(Q(kQueryDeletedText), 0, QStringLiteral("操作成功"), this);
}

void DocumentQueryWindow::ReverseDocument() {
  const std::optional<DocumentKey> key = ParseDocumentKey(CursorKey());
  if (grid_->CurrentRow() < 1 || !key) return;
  (void)MayDo(Action::kReverseDocument, std::to_string(key->kind_id));
}

// Sorts the rows in the grid, thus the current page alone, and leaves the SQL order as it is. The
// direction turns after each sort whatever the column was: if one column has just been sorted
// ascending, a click on another sorts that one descending.
void DocumentQueryWindow::SortByColumn(int column) {
  if (grid_->RowCount() < 2) return;
  const int kind = grid_->ColumnType(column) == ui::CellType::Number ? 2 : 1;
  (void)SortGridRows(*grid_, column, kind, 0, sort_ascending_ ? 1 : 0, 1, -1);
  sort_ascending_ = !sort_ascending_;
}

// The caption names what the click will do, so it also tells the present state: the one for more
// conditions leads to 79, the other to 56. The new height is written to the ini file, where
// OnCreate picks it up for the next window.
void DocumentQueryWindow::ToggleSearchArea() {
  const int height =
      toggle_item_->text() == QStringLiteral("更多搜索条件") ? kQueryExpandedHeight : kQueryCollapsedHeight;
  SetSearchAreaHeight(height);
  (void)SysIni().Write("设置", "高度", std::to_string(height));
}

// Kind, dates and store keep their values, and the list stays as it is until the next search.
void DocumentQueryWindow::ClearConditions() {
  audit_->setCurrentIndex(-1);
  salesperson_->setCurrentIndex(-1);
  partner_->setCurrentIndex(-1);
  number_->clear();
  remark_->clear();
}

void DocumentQueryWindow::PickPartner(int marker) {
  // The picker's values are shared, so they are reset first; otherwise a condition from an earlier
  // pick, such as the manufacturer one below, would limit this one too.
  Picker() = PickerValues();
  Picker().mode_tag = marker == 3 ? "ygsj" : "khsj";
  if (marker == 2) Picker().extra_condition = " and CJBZ='真'";
  // Customer and staff picks clear the partner beforehand, so leaving the picker without a choice
  // drops the partner condition. For a manufacturer the former partner stays until a new one is
  // chosen.
  if (marker != 2) partner_->setCurrentIndex(-1);
  const std::string id = OpenPicker(this);
  if (LeadingInteger(id) <= 0) return;
  SelectComboItemByName(Session().data_service(), marker == 3 ? "ygsj" : "khsj", *partner_, id);
  // Set only together with a new partner: staff ids come from ygsj and the others from khsj, so an
  // id with the wrong marker would be searched among the wrong kinds of documents.
  partner_marker_ = marker;
}

// Stacks search area, a gap of one pixel, grid and footer. At a height of 600 with the area at 79
// the grid gets 600 - 79 - 24 - 1 = 496 and the footer starts at 576. The grid never goes below
// 40, so in a very low window the footer moves past the lower edge.
void DocumentQueryWindow::OnResize() {
  const int area = SearchAreaHeight();
  search_area_->setGeometry(0, 0, width(), area);
  const int grid_height = std::max(40, height() - area - kFooterHeight - 1);
  grid_->setGeometry(0, area + 1, width(), grid_height);
  footer_->setGeometry(0, area + 1 + grid_height, width(), kFooterHeight);
}

}  // namespace vz
