/*
 * Shows a list of partners with their balances above a statement of the selected partner's
 * postings, and lets the user filter, page, sort, export and repair a balance. Search gathers the
 * filters into the controller and ListPage fills the upper grid from it; moving to another row
 * there runs ShowStatement, which fills the lower grid. Both grids keep titles in row 0 and a
 * record ID in their last column, and the later actions read the ID back from the cell. The upper
 * grid ends in a totals row with the ID -1, which sorting and repairing treat apart from partners.
 * OnResize finds several controls by the names the constructor gives them, so those names must
 * stay in step.
 */
#include "client/finance/receivables_payables_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "client/documents/table_gateway.h"
#include "client/shell/busy_indicator.h"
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
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kRowHeight = 22;
constexpr int kBarHeight = 34;
constexpr int kBandHeight = 62;  // the paging footer above the statement's controls
// Positions in the partner grid, in the same order as the widths and titles given in OnCreate and
// the texts written by ListPage. The contact and ID columns have width 0; the contact cell is
// passed no text, while the ID cell is what the statement and the repair read.
enum PartnerColumn { kPNumber, kPName, kPReceivable, kPPayable, kPContact, kPPhone, kPMobile, kPAddress, kPId };
constexpr int kStatementId = 7;
const QColor kTotalsColor(255, 0, 0);

// The queries compare dates in this form, and MovementsQuery appends a time directly to the end
// date, so the text must be a bare day.
std::string Day(const ui::DateBox& box) {
  return S(box.date().toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace

ReceivablesPayablesWindow::ReceivablesPayablesWindow() : controller_(Session()) {
  setWindowTitle(QStringLiteral("应收应付管理"));
  resize(1000, 640);
  customers_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(8, 5, 84, 24));
  customers_->setText(QStringLiteral("往来单位"));
  customers_->setChecked(true);
  manufacturers_ = Add<QCheckBox>(QStringLiteral("选择框4"), QRect(94, 5, 84, 24));
  manufacturers_->setText(QStringLiteral("品牌厂家"));
  balance_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(184, 5, 150, 24));
  // The position of each item is the value sent as filter.balance, so the order must match the
  // conditions in ReceivablesCondition: item 1 asks for YE above 0, item 2 for YE below 0.
  for (const char* item : {"应收或应付不为零", "只显示应收不为零", "只显示应付不为零", "显示全部单位"})
    balance_->addItem(QString::fromUtf8(item));
  balance_->setCurrentIndex(0);
  partner_ = Add<QComboBox>(QStringLiteral("组合框2"), QRect(342, 5, 180, 24));
  // The blank first entry stands for all partners. Search tells it by its index of 0, not by the
  // -1 stored with it.
  partner_->addItem(QString(), QVariant::fromValue<qlonglong>(-1));
  pick_ = Add<QPushButton>(QStringLiteral("客户选择超级按钮"), QRect(524, 5, 28, 24));
  pick_->setText(QStringLiteral("…"));
  search_ = Add<QPushButton>(QStringLiteral("刷新单位"), QRect(560, 4, 70, 26));
  search_->setText(QStringLiteral("查询"));

  partners_ = Add<ui::Grid>(QStringLiteral("单位高级表格"));
  partners_->setContextMenuPolicy(Qt::CustomContextMenu);
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  footer_->setFrameShape(QFrame::NoFrame);
  footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The controls from here down to the statement grid start at x and y 0 because OnResize places
  // them. The two radio buttons inside the frame are the exception: their positions are relative
  // to the frame.
  Add<QLabel>(QStringLiteral("标签_日期从"), QRect(0, 0, 60, 24))->setText(QStringLiteral("日期：从"));
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(0, 0, 110, 24));
  Add<QLabel>(QStringLiteral("标签_到"), QRect(0, 0, 20, 24))->setText(QStringLiteral("到"));
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(0, 0, 110, 24));
  load_statement_ = Add<QPushButton>(QStringLiteral("刷新明细"), QRect(0, 0, 80, 26));
  load_statement_->setText(QStringLiteral("查询明细"));
  opening_ = Add<QLabel>(QStringLiteral("标签1"), QRect(0, 0, 200, 24));
  opening_->setText(QStringLiteral("|"));
  basis_ = Add<QLabel>(QStringLiteral("标签_日期依据"), QRect(0, 0, 100, 24));
  auto* kinds = Add<QFrame>(QStringLiteral("外形框3"), QRect(0, 0, 190, 26));
  auto* receivable = Add<QRadioButton>(QStringLiteral("收单选框3"), QRect(2, 1, 92, 24), kinds);
  receivable->setText(QStringLiteral("应收款明细"));
  receivable->setChecked(true);
  Add<QRadioButton>(QStringLiteral("付单选框4"), QRect(96, 1, 92, 24), kinds)->setText(QStringLiteral("应付款明细"));
  Add<QRadioButton>(QStringLiteral("单选框1"), QRect(0, 0, 84, 24))->setText(QStringLiteral("明细帐本"));
  statement_ = Add<ui::Grid>(QStringLiteral("高级表格2"));
  statement_->setContextMenuPolicy(Qt::CustomContextMenu);

  partner_menu_ = Add<QMenu>(QStringLiteral("右键"));
  connect(partner_menu_->addAction(QStringLiteral("刷新")), &QAction::triggered, this, [this] { Search(); });
  partner_menu_->addSeparator();
  connect(partner_menu_->addAction(QStringLiteral("导出")), &QAction::triggered, this,
          [this] { ExportGridToExcel(*partners_, this, nullptr); });
  repair_ = partner_menu_->addAction(QStringLiteral("检查与修复往来单位余额"));
  connect(repair_, &QAction::triggered, this, [this] { RepairBalance(); });
  statement_menu_ = Add<QMenu>(QStringLiteral("右键明细"));
  connect(statement_menu_->addAction(QStringLiteral("导出明细")), &QAction::triggered, this, [this] {
    // The statement lists documents of several kinds: the export takes each listed kind's right.
    std::vector<long long> ids;
    // Row 0 holds the titles. An opening line has no document and adds the ID 0.
    for (int row = 1; row < statement_->RowCount(); ++row)
      ids.push_back(LeadingInteger(S(statement_->Text(row, kStatementId))));
    if (MayDoOnRecordKinds(Action::kExportDocument, "wxsj", ids))
      ExportGridToExcel(*statement_, this, nullptr);
  });

  connect(search_, &QPushButton::clicked, this, [this] { Search(); });
  connect(customers_, &QCheckBox::clicked, this, [this] { Search(); });
  connect(manufacturers_, &QCheckBox::clicked, this, [this] { Search(); });
  // The activated signal fires on the user's choice and not when code selects an item.
  // PickPartner, which selects through code, therefore calls Search itself.
  connect(partner_, qOverload<int>(&QComboBox::activated), this, [this] { Search(); });
  connect(pick_, &QPushButton::clicked, this, [this] { PickPartner(); });
  connect(load_statement_, &QPushButton::clicked, this, [this] { ShowStatement(); });
  ConnectPageLinks(*footer_, this, [this](int page) { ListPage(page); });
  // Moving between cells of one row would otherwise query the server again for the same statement,
  // so the row last shown is remembered and compared.
  connect(partners_, &ui::Grid::CurrentCellChanged, this, [this](int row, int, int, int) {
    if (row == statement_row_) return;
    ShowBusyIndicator(this);
    ShowStatement();
    HideBusyIndicator();
    statement_row_ = row;
  });
  connect(partners_, &ui::Grid::CellClicked, this, [this](int row, int column) {
    if (row == 0) SortPartners(column);
  });
  connect(statement_, &ui::Grid::CellClicked, this, [this](int row, int column) {
    if (row == 0) SortStatement(column);
  });
  connect(statement_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) { OpenStatementDocument(row); });
  connect(partners_, &QWidget::customContextMenuRequested, this, [this] { ShowPartnerMenu(); });
  connect(statement_, &QWidget::customContextMenuRequested, this,
          [this] { statement_menu_->popup(QCursor::pos()); });
}

ReceivablesPayablesWindow::~ReceivablesPayablesWindow() = default;

// Starts with the period from the first of the session's current month to its current day: on 18
// March that is 1 to 18 March. The grids get their columns before Search, which already writes
// rows into them.
void ReceivablesPayablesWindow::OnCreate() {
  const DateTime now = GetSessionDateTime();
  start_->setDate(QDate(now.year, now.month, 1));
  end_->setDate(QDate(now.year, now.month, now.day));
  SetUpGrid(*partners_, kRowHeight, 1, {100, 200, 90, 90, 0, 100, 100, 280, 0},
            {QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("累计应收款"),
             QStringLiteral("累计应付款"), QStringLiteral("联系人"), QStringLiteral("电话"), QStringLiteral("手机"),
             QStringLiteral("地址"), QString()});
  partners_->SetColumnType(kPReceivable, ui::CellType::Number);
  partners_->SetColumnType(kPPayable, ui::CellType::Number);
  SetUpGrid(*statement_, kRowHeight, 1, {100, 120, 280, 80, 80, 80, 90, 0},
            {QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("说明"), QStringLiteral("业务员"),
             QStringLiteral("增加金额"), QStringLiteral("减少金额"), QStringLiteral("余额"), QString()});
  Search();
}

void ReceivablesPayablesWindow::Search() {
  ReceivablesFilter filter;
  filter.customers = customers_->isChecked();
  filter.manufacturers = manufacturers_->isChecked();
  filter.balance = balance_->currentIndex();
  // Without a chosen partner the ID stays empty, and ReceivablesCondition then adds no partner
  // test.
  if (partner_->currentIndex() > 0) filter.partner_id = std::to_string(partner_->currentData().toLongLong());
  filter.store_id = Session().store_id;
  // Without this right the operator's store is added to the condition. With it the store ID is
  // passed on but not used.
  filter.shared_info = CheckPermission(kReceivablesSharedInfoRight);
  // Called for the select it leaves in the controller. The page it answers is dropped, and
  // ListPage loads page 1 itself.
  static_cast<void>(controller_.Search(filter));
  ListPage(1);
}

void ReceivablesPayablesWindow::ListPage(int page) {
  ShowListPage({this, partners_, footer_},
               [&] {
                 // The old statement belongs to a partner of the page being replaced, so it is cut
                 // back to its title row.
                 statement_->SetRowCount(1);
                 const Pager pager = controller_.LoadPage(page);
                 const PartnerBalancePage lines = PartnerBalanceLines(pager.GetRows());
                 const auto put = [this](const PartnerBalanceLine& line) {
                   const int row = AppendGridRow(*partners_, kRowHeight);
                   // The null pointer holds the place of the contact column. Without it the phone
                   // and everything after it would move one column to the left.
                   SetRowTexts(*partners_, row,
                               {&line.number, &line.name, &line.receivable, &line.payable, nullptr,
                                &line.phone, &line.mobile, &line.address, &line.id});
                   return row;
                 };
                 for (const PartnerBalanceLine& line : lines.lines) put(line);
                 // More than the title row means at least one partner was listed; an empty page
                 // gets no totals. The totals must be the last row, because SortPartners looks for
                 // them there.
                 if (partners_->RowCount() > 1) {
                   const int row = put(TotalsLine(lines));
                   partners_->SetTextColor(QRect(0, row, partners_->ColumnCount(), 1), kTotalsColor);
                 }
                 return ListPageOutcome{BuildPagerHtml(pager), {}};
               },
               {.read_only = true});
}

// Clears the grid before anything can return early, so lines of another partner do not stay under
// a new selection or after an error. The row's ID goes to the controller as it stands, and the
// totals row's -1 reaches the queries as 0 through IdText.
void ReceivablesPayablesWindow::ShowStatement() {
  statement_->SetRowCount(1);
  const int row = partners_->CurrentRow();
  if (row < 1) return;
  const std::string partner = S(partners_->Text(row, kPId));
  const Statement statement = controller_.LoadStatement(partner, Day(*start_), Day(*end_));
  if (!statement.error.empty()) {
    ShowMessageBox(Q(statement.error));
    return;
  }
  opening_->setText(Q(OpeningText(statement.opening)));
  basis_->setText(Q(kStatementBasisText));
  for (const StatementLine& line : statement.lines) {
    const int r = statement_->RowCount();
    statement_->SetRowCount(r + 1);
    statement_->SetRowHeight(r, kRowHeight);
    // The order is that of the statement grid's columns, ending with the document ID at
    // kStatementId, which the double-click and the export read back.
    const std::string* cells[] = {&line.date,     &line.number,   &line.remark,  &line.staff,
                                  &line.increase, &line.decrease, &line.balance, &line.document_id};
    for (int column = 0; column <= kStatementId; ++column) statement_->SetText(r, column, Q(*cells[column]));
  }
  statement_->SetReadOnly(statement_->All(), true);
}

void ReceivablesPayablesWindow::PickPartner() {
  // The picker's values are shared, so they are reset first; otherwise settings from an earlier
  // pick could carry over into this one.
  Picker() = PickerValues();
  Picker().mode_tag = "khsj";
  // A condition is added when exactly one of the two boxes is checked. With both or neither
  // checked the picker is not narrowed by kind.
  if (customers_->isChecked() && !manufacturers_->isChecked())
    Picker().extra_condition = " and KFBZ='真'";
  else if (manufacturers_->isChecked() && !customers_->isChecked())
    Picker().extra_condition = " and CJBZ='真'";
  const std::string chosen = OpenPicker(this);
  // An empty answer means nothing was picked, and the current list stays as it is.
  if (chosen.empty()) return;
  SelectComboItemById(Session().data_service(), "khsj", *partner_, chosen);
  Search();
}

void ReceivablesPayablesWindow::ShowPartnerMenu() {
  // Hides the command where it cannot apply. RepairBalance tests the same two things again and
  // does not depend on the menu's state.
  repair_->setVisible(LeadingInteger(Session().staff_id) == 1 && partners_->CurrentRow() > 0);
  partner_menu_->popup(QCursor::pos());
}

void ReceivablesPayablesWindow::RepairBalance() {
  const int row = partners_->CurrentRow();
  // Only the administrator repairs, and only a partner's row.
  if (LeadingInteger(Session().staff_id) != 1 || row < 1) return;
  const std::string partner = S(partners_->Text(row, kPId));
  // Turns away the totals row, whose ID is -1.
  if (LeadingInteger(partner) <= 0) return;
  // Both questions must be answered with yes, one after the other. Any other answer ends the
  // repair before data is read or written.
  for (std::string_view question : {kReceivablesRepairQuestion, kReceivablesBackupQuestion})
    if (ShowMessageBox(Q(question), 4 + 32, QStringLiteral("提示")) != ui::kAnswerYes) return;
  const BalanceRepair repair = controller_.RepairBalance(partner);
  if (!repair.error.empty()) {
    ShowMessageBox(Q(repair.error));
    return;
  }
  ShowMessageBox(Q(RepairSummary(repair)), 0, QStringLiteral("提示"));
  // Reloads the list so that it shows the balance as now stored. This returns to page 1, also when
  // the balance was already right.
  Search();
}

// Sorts the partners of the current page while keeping the totals at the bottom: the last row's
// texts are saved, the row is cut off, the rest is sorted and the row is put back. With five
// partners the grid has 7 rows and last is 6; it shrinks to 6 rows, is sorted, and grows to 7
// again.
void ReceivablesPayablesWindow::SortPartners(int column) {
  const int last = partners_->RowCount() - 1;
  // Goes on only if the last row is the totals row: its ID of -1 plus 1 gives 0, while a partner's
  // ID of 57 gives 58. Without this test a partner could be cut off and pinned to the bottom as if
  // it were the totals.
  if (last < 1 || std::fabs(LeadingNumber(S(partners_->Text(last, kPId))) + 1) > kNumberTolerance) return;
  QStringList totals;
  for (int c = 0; c < partners_->ColumnCount(); ++c) totals << partners_->Text(last, c);
  partners_->SetRowCount(last);
  // One flag serves all columns, so each click reverses the direction, even when it falls on a
  // different column from the last.
  partners_ascending_ = !partners_ascending_;
  const bool numeric = column == kPReceivable || column == kPPayable;
  // With a single partner there is nothing to sort, but the totals row still has to be restored
  // below.
  if (last > 1) SortGridRows(*partners_, column, numeric ? 2 : 1, 0, partners_ascending_ ? 1 : 0, 1);
  partners_->SetRowCount(last + 1);
  partners_->SetRowHeight(last, kRowHeight);
  for (int c = 0; c < totals.size(); ++c) partners_->SetText(last, c, totals[c]);
  // The row was removed and added again, so its height, colour and read-only state are set anew
  // along with its texts.
  partners_->SetTextColor(QRect(0, last, partners_->ColumnCount(), 1), kTotalsColor);
  partners_->SetReadOnly(partners_->All(), true);
}

void ReceivablesPayablesWindow::SortStatement(int column) {
  // Fewer than three rows means the titles and at most one line. After a sort the balance column
  // still shows the figures added up in posting order, so they no longer run on from row to row.
  if (statement_->RowCount() < 3) return;
  statement_ascending_ = !statement_ascending_;
  SortGridRows(*statement_, column, 1, 0, statement_ascending_ ? 1 : 0, 1);
}

void ReceivablesPayablesWindow::OpenStatementDocument(int row) {
  if (row < 1 || row >= statement_->RowCount()) return;
  const long long document = LeadingInteger(S(statement_->Text(row, kStatementId)));
  // An opening line carries the document ID 0 and has nothing to open.
  if (document <= 0) return;
  std::string condition = " where ID = '" + std::to_string(document) + "'";
  const std::string kind = Session().data_service().LookupValue("wxsj", "KID", condition);
  // The document's kind, looked up by its ID, decides which window opens. If the lookup gives no
  // positive number, the double-click does nothing.
  if (LeadingInteger(kind) > 0) OpenDocumentByKind(std::to_string(LeadingInteger(kind)), std::to_string(document), 0);
}

// Gives the partner grid 55 percent of the height left after the two bars, and the statement the
// remainder. At a height of 640 that is 544 * 55 / 100 = 299 for the partners; the band then
// starts at 335 and the statement at 397, with 243 left for it. The minimums of 80 and 60 keep
// both grids visible in a low window.
void ReceivablesPayablesWindow::OnResize() {
  const int w = width();
  const int h = height();
  const int top = kBarHeight;
  const int partners_height = std::max(80, (h - top - kBandHeight) * 55 / 100);
  partners_->setGeometry(0, top, w, partners_height);
  const int band = top + partners_height + 2;
  footer_->setGeometry(4, band + 2, w - 8, 26);
  int x = 4;
  // Sets the controls from left to right with a gap of 4: the first starts at 4 with width 58, so
  // the second starts at 66. The position moves on even if a name is not found, so the controls
  // after it keep their places.
  const auto place = [&](const char* name, int width) {
    if (auto* widget = Find<QWidget>(QString::fromUtf8(name))) widget->setGeometry(x, band + 32, width, 24);
    x += width + 4;
  };
  place("标签_日期从", 58);
  place("日期框1", 110);
  place("标签_到", 18);
  place("日期框2", 110);
  place("刷新明细", 76);
  place("标签1", 170);
  place("标签_日期依据", 100);
  place("外形框3", 190);
  place("单选框1", 84);
  const int statement_top = band + kBandHeight;
  statement_->setGeometry(0, statement_top, w, std::max(60, h - statement_top));
}

}  // namespace vz
