/*
 * Builds the wage query's controls and fills its grids in two stages. Search turns the typed year
 * and month into a key and lists wage sheets or wage lines on the left. Moving to a wage line
 * makes OnLineSelected read it again, settle its date field and start the order and entry lists
 * through LoadEmployeeDetails. A click on a list's paging row comes back through
 * OnPagedGridClicked and appends the page it names. The totals and page states live on between
 * pages, so they are reset for each new line before its first page loads.
 */
#include "client/staff/wage_query_window.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/data/system_settings.h"
#include "client/documents/document_service.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/staff/reward_penalty_controller.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Both the frame's height and the splitter's top. The lowest buttons end at 38 + 26 = 64, so a
// control placed further down needs a larger value here.
constexpr int kFrameHeight = 72;
// Marks a paging row in its last column, followed by the page to load, as in "next:2".
// AppendNextRow writes it; TakeOffPagingRows and OnPagedGridClicked recognise the row by it.
constexpr std::string_view kNextPrefix = "next:";
const QColor kTotalsColor(236, 236, 236);
const QColor kNextColor(192, 192, 192);

// Two decimals for the money columns of the wage lines: "120.5" becomes "120.50".
std::string Amount(std::string_view value) {
  return FormatFixed(LeadingNumber(value), 2);
}

// Takes the totals and "下一页" rows off a grid that shows a page already; answers the row to come
// back to (the last data row shown), or 0.
int TakeOffPagingRows(ui::Grid& grid) {
  // Header, two orders, totals and paging row make 5 rows: rows 4 and 3 go, and the answer is 5 -
  // 3 = 2, the second order. A freshly emptied grid has 1 row and answers 0.
  const int rows = grid.RowCount();
  if (rows < 3 || !grid.Text(rows - 1, grid.ColumnCount() - 1).startsWith(Q(kNextPrefix))) return 0;
  // The lower row goes first, so that the index of the totals row above it still holds.
  grid.RemoveRow(rows - 1);
  grid.RemoveRow(rows - 2);
  return rows - 3;
}

// Must run after the totals row is written, because TakeOffPagingRows expects the paging row last
// and the totals directly above it. On the last page, or with no pages, nothing is added, so there
// is nothing left to click.
void AppendNextRow(ui::Grid& grid, Pager& pager) {
  if (pager.GetCurrentPage() >= pager.ComputePageCount()) return;
  const int row = grid.RowCount();
  grid.SetRowCount(row + 1);
  grid.SetText(row, 0, QStringLiteral("下一页"));
  // The marker stays readable through Text() after the merge below, while the merged row shows the
  // caption from column 0.
  grid.SetText(row, grid.ColumnCount() - 1, Q(std::string(kNextPrefix) + std::to_string(pager.ComputeNextPage())));
  const QRect whole(0, row, grid.ColumnCount(), 1);
  grid.Merge(whole);
  grid.SetBackColor(whole, kNextColor);
}

}  // namespace

WageQueryWindow::WageQueryWindow() {
  setWindowTitle(Q(kWageQueryCaption));
  resize(1100, 600);
  frame_ = Add<QFrame>(QStringLiteral("外形框1"));
  frame_->setFrameShape(QFrame::StyledPanel);
  Add<QLabel>(QStringLiteral("标签1"), QRect(10, 8, 60, 22), frame_)->setText(QStringLiteral("统计年份"));
  year_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(72, 7, 60, 24), frame_);
  Add<QLabel>(QStringLiteral("标签2"), QRect(140, 8, 36, 22), frame_)->setText(QStringLiteral("月份"));
  month_ = Add<QLineEdit>(QStringLiteral("编辑框2"), QRect(176, 7, 40, 24), frame_);
  period_label_ = Add<QLabel>(QStringLiteral("标签_时间段"), QRect(10, 40, 340, 22), frame_);
  Add<QLabel>(QStringLiteral("标签3"), QRect(240, 8, 60, 22), frame_)->setText(QStringLiteral("查询范围"));
  // All four radio buttons share the frame as parent, and Qt would treat them as one exclusive
  // set. A group for each pair lets a scope and a kind be checked at the same time.
  auto* scope = new QButtonGroup(this);
  all_ = Add<QRadioButton>(QStringLiteral("全部单选框"), QRect(300, 7, 60, 24), frame_);
  all_->setText(QStringLiteral("全部"));
  one_ = Add<QRadioButton>(QStringLiteral("员工单选框"), QRect(362, 7, 100, 24), frame_);
  one_->setText(QStringLiteral("按员工编号"));
  scope->addButton(all_);
  scope->addButton(one_);
  staff_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(466, 7, 130, 24), frame_);
  Add<QLabel>(QStringLiteral("标签4"), QRect(360, 40, 60, 22), frame_)->setText(QStringLiteral("统计类型"));
  auto* kind = new QButtonGroup(this);
  summary_ = Add<QRadioButton>(QStringLiteral("汇总单选框"), QRect(424, 39, 70, 24), frame_);
  summary_->setText(QStringLiteral("汇总表"));
  detail_ = Add<QRadioButton>(QStringLiteral("明细表单选框"), QRect(496, 39, 70, 24), frame_);
  detail_->setText(QStringLiteral("明细表"));
  kind->addButton(summary_);
  kind->addButton(detail_);
  auto* search = Add<QPushButton>(QStringLiteral("搜索"), QRect(610, 6, 84, 26), frame_);
  search->setText(QStringLiteral("搜索单据"));
  auto* calculate = Add<QPushButton>(QStringLiteral("工资核算"), QRect(700, 6, 84, 26), frame_);
  calculate->setText(QStringLiteral("工资核算"));
  auto* export_button = Add<QPushButton>(QStringLiteral("导出"), QRect(610, 38, 84, 26), frame_);
  export_button->setText(QStringLiteral("=>EXCEL"));
  auto* print = Add<QPushButton>(QStringLiteral("打印"), QRect(700, 38, 84, 26), frame_);
  print->setText(QStringLiteral("打印"));

  splitter_ = Add<QSplitter>(QStringLiteral("分隔条1"));
  splitter_->setChildrenCollapsible(false);
  wages_ = Add<ui::Grid>(QStringLiteral("高级表格_员工"), QRect(), splitter_);
  tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(), splitter_);
  orders_ = Add<ui::Grid>(QStringLiteral("高级表格提成"));
  entries_ = Add<ui::Grid>(QStringLiteral("高级表格奖励"));
  deductions_ = Add<ui::Grid>(QStringLiteral("高级表格扣款"));
  // CurrentTabGrid maps tab indexes to grids by the order of these three calls; change both
  // together.
  tabs_->addTab(orders_, QStringLiteral("提成明细列表"));
  tabs_->addTab(entries_, QStringLiteral("奖励明细列表"));
  tabs_->addTab(deductions_, QStringLiteral("扣款明细列表"));
  splitter_->addWidget(wages_);
  splitter_->addWidget(tabs_);
  menu_ = Add<QMenu>(QStringLiteral("右键"));
  QAction* print_detail = menu_->addAction(QStringLiteral("打印明细"));
  QAction* export_detail = menu_->addAction(QStringLiteral("导出EXCEL"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  balloon_->hide();

  // Each keystroke recomputes the period, and so does setText from code, since textChanged fires
  // for both.
  connect(year_, &QLineEdit::textChanged, this, &WageQueryWindow::UpdatePeriod);
  connect(month_, &QLineEdit::textChanged, this, &WageQueryWindow::UpdatePeriod);
  // QRadioButton::clicked is not emitted by setChecked, so code that checks a button itself must
  // also call the handler, as OnCreate and OnEmployeeChosen do.
  connect(all_, &QRadioButton::clicked, this, &WageQueryWindow::OnAllChosen);
  connect(one_, &QRadioButton::clicked, this, &WageQueryWindow::OnEmployeeChosen);
  connect(summary_, &QRadioButton::clicked, this, &WageQueryWindow::ShowSummaryColumns);
  connect(detail_, &QRadioButton::clicked, this, &WageQueryWindow::ShowDetailColumns);
  connect(search, &QPushButton::clicked, this, &WageQueryWindow::Search);
  connect(calculate, &QPushButton::clicked, this, [] { (void)OpenModule("4101"); });
  connect(export_button, &QPushButton::clicked, this, [this] { (void)ExportGridToExcel(*wages_, this, nullptr); });
  connect(print, &QPushButton::clicked, this, [this] { (void)wages_->PrintPreview(this); });
  connect(wages_, &ui::Grid::CurrentCellChanged, this, [this](int row, int, int previous, int) {
    // Moving between columns of the same line would otherwise query the database and load both
    // lists again.
    if (row != previous) OnLineSelected();
  });
  connect(orders_, &ui::Grid::CellClicked, this, [this](int row, int) { OnPagedGridClicked(*orders_, row, true); });
  connect(entries_, &ui::Grid::CellClicked, this,
          [this](int row, int) { OnPagedGridClicked(*entries_, row, false); });
  // One menu serves the three grids. Its actions ask CurrentTabGrid when triggered, which is the
  // grid that was right-clicked, since the other tabs are hidden.
  for (ui::Grid* grid : {orders_, entries_, deductions_}) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& at) { menu_->popup(grid->mapToGlobal(at)); });
  }
  connect(print_detail, &QAction::triggered, this, [this] {
    if (ui::Grid* grid = CurrentTabGrid()) (void)grid->PrintPreview(this);
  });
  connect(export_detail, &QAction::triggered, this, [this] {
    if (ui::Grid* grid = CurrentTabGrid()) (void)ExportGridToExcel(*grid, this, nullptr);
  });
}

WageQueryWindow::~WageQueryWindow() = default;

void WageQueryWindow::OnCreate() {
  // Read before the year and month are set below, because their textChanged runs UpdatePeriod,
  // which needs the settlement day. It is not read again while the window lives.
  settlement_day_ = Session().settings().GetWageSettlementDay();
  all_->setChecked(true);
  OnAllChosen();
  detail_->setChecked(true);
  ShowDetailColumns();
  const QDate today = QDate::currentDate();
  year_->setText(QString::number(today.year()));
  // Pads to two digits, so May shows as "05".
  month_->setText(QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
  std::string condition = "XS<>'真'";
  FillComboFromTable(Session().data_service(), "ygsj", *staff_, "MC", condition);
  // Leaves no staff member chosen, so that Search can tell by the negative index that the user has
  // yet to pick one.
  staff_->setCurrentIndex(-1);
  // ShowCommissionPage writes by position: 提成 and 其它提成 must stay columns 4 and 5 for the totals,
  // and 维修用时 column 9.
  SetUpGrid(*orders_, 22, 1, {90, 110, 80, 100, 80, 70, 70, 80, 80, 60, 80, 140, 100, 100},
            {"维修单号", "客户名称", "电话", "品牌型号", "提成", "其它提成", "单据类型", "接修日期", "完工日期",
             "维修用时", "合作维修员", "地址", "维修措施", "APP处理结果"});
  const QStringList entry_titles{QString(), "日期", "员工", "金额", "备注", "类型", "ID"};
  // The last column has width 0 and stays empty in entry rows; it carries the paging marker out of
  // sight.
  SetUpGrid(*entries_, 22, 1, {35, 110, 110, 80, 220, 100, 0}, entry_titles);
  SetUpGrid(*deductions_, 22, 1, {35, 110, 110, 80, 220, 100, 0}, entry_titles);
  splitter_->setSizes({width() / 2, width() - width() / 2});
}

void WageQueryWindow::OnResize() {
  frame_->setGeometry(0, 0, width(), kFrameHeight);
  // A window lower than the frame, say 60 high, would give the splitter 60 - 72 = -12, so the
  // height stops at 0.
  splitter_->setGeometry(0, kFrameHeight, width(), std::max(0, height() - kFrameHeight));
}

// Refreshes the stored period and its caption but not the grids. The next line selected takes its
// commission orders and entries from the period stored here.
void WageQueryWindow::UpdatePeriod() {
  period_ = ComputeWagePeriod(settlement_day_, year_->text().toStdString(), month_->text().toStdString(),
                              Session().settings().GetWageReferenceDate());
  period_label_->setText(Q(period_.caption));
}

void WageQueryWindow::OnAllChosen() {
  staff_->setEnabled(false);
  summary_->setEnabled(true);
}

// A wage sheet covers the whole month, so one staff member can be viewed by wage lines alone. The
// columns are set explicitly because setChecked does not run the click handler.
void WageQueryWindow::OnEmployeeChosen() {
  staff_->setEnabled(true);
  summary_->setEnabled(false);
  detail_->setChecked(true);
  ShowDetailColumns();
}

// Five columns, in the order in which ListWageSheets writes its keys. The sheet's ID sits in the
// last column with width 0.
void WageQueryWindow::ShowSummaryColumns() {
  SetUpGrid(*wages_, 22, 1, {70, 100, 100, 100, 0}, {"月份", "合计", "制单日期", "备注", "ID"});
}

// YGID must stay the last column, here 13 with width 0: OnLineSelected reads the staff member from
// ColumnCount() - 1.
void WageQueryWindow::ShowDetailColumns() {
  SetUpGrid(*wages_, 22, 1, {70, 80, 80, 90, 70, 80, 80, 80, 80, 80, 80, 80, 80, 0},
            {"月份", "工号", "姓名", "基本工资", "提成", "其它提成", "考勤扣款", "补助", "奖励", "扣除", "备注",
             "合计", "无提成合计", "YGID"});
}

void WageQueryWindow::Search() {
  // One row is the header. The old result goes before the staff check below, so a search refused
  // for want of a staff member leaves the wage list empty.
  wages_->SetRowCount(1);
  orders_->SetRowCount(1);
  // Year "2023" with month "5" gives "202305", the form in which sheets and lines store their
  // month.
  const std::string key = WageMonthKey(year_->text().toStdString(), month_->text().toStdString());
  if (all_->isChecked()) {
    if (summary_->isChecked()) {
      ListWageSheets(WageSheetsCondition(key));
    } else {
      // No staff ID means the lines of all staff for the month.
      ListWageLines(WageLinesSql(key, std::nullopt));
    }
    return;
  }
  if (staff_->currentIndex() < 0) {
    ui::MessageBox(Q(kChooseStaffText));
    return;
  }
  detail_->setChecked(true);
  // The combo shows names, while the item data holds the staff ID that the wage lines refer to.
  ListWageLines(WageLinesSql(key, staff_->currentData().toLongLong()));
}

void WageQueryWindow::ListWageSheets(const std::string& condition) {
  DocumentService documents(Session().data_client());
  const RowSet heads = documents.SelectHeads(condition);
  // RowSet counts from 1. Grid row 0 is the header, so each sheet goes to the old RowCount() after
  // the grid has grown by one.
  for (int i = 1; i <= heads.GetCount(); ++i) {
    const Row head = heads.GetItem(i);
    const int row = wages_->RowCount();
    wages_->SetRowCount(row + 1);
    int c = 0;
    // The keys fill columns 0 to 4 and must follow the titles in ShowSummaryColumns.
    for (const char* key : {"BH", "HJJE", "ZDRQ", "BZ", "ID"}) wages_->SetText(row, c++, Q(head.Get(key)));
  }
}

void WageQueryWindow::ListWageLines(const std::string& sql) {
  const RowSet lines = Session().data_service().SelectRows(sql);
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    const int row = wages_->RowCount();
    wages_->SetRowCount(row + 1);
    wages_->SetText(row, 0, Q(line.Get("YF")));
    wages_->SetText(row, 1, Q(line.Get("BH")));
    wages_->SetText(row, 2, Q(line.Get("MC")));
    int c = 3;
    // Seven amounts for columns 3 to 9, from 基本工资 to 扣除. The remark in column 10 is plain text and
    // is written apart, as Amount would turn it into a number.
    for (const char* key : {"JBGZ", "TC", "QTTC", "KQKK", "GZBZ", "JL", "KC"})
      wages_->SetText(row, c++, Q(Amount(line.Get(key))));
    wages_->SetText(row, 10, Q(line.Get("BZ")));
    wages_->SetText(row, 11, Q(Amount(line.Get("HJ"))));
    wages_->SetText(row, 12, Q(Amount(line.Get("WTCHJ"))));
    wages_->SetText(row, 13, Q(line.Get("YGID")));
  }
}

void WageQueryWindow::OnLineSelected() {
  const int row = wages_->CurrentRow();
  // Leaves out the header, a row no longer in the grid and the summary table, whose last column
  // holds a sheet ID instead of a staff ID.
  if (row < 1 || row >= wages_->RowCount() || !detail_->isChecked()) return;
  const long long staff_id = LeadingInteger(wages_->Text(row, wages_->ColumnCount() - 1).toStdString());
  const std::string key = WageMonthKey(year_->text().toStdString(), month_->text().toStdString());
  DocumentService documents(Session().data_client());
  // Read again from the database because the grid does not hold JSLX, the date column the line was
  // calculated by.
  const Row line =
      documents.GetWageLineWhere(" where YGID= '" + std::to_string(staff_id) + "' and YF='" + key + "'");
  // Without the line there is no date field to count by, so the lists on the right stay as they
  // were.
  if (line.GetID() <= 0) {
    ui::MessageBox(Q(Session().data_client().GetLastError()));
    return;
  }
  std::string field;
  if (const std::optional<std::string> stored = WageLineDateField(line.Get("JSLX"))) {
    field = *stored;
    balloon_->hide();
  } else {
    // A line without a usable date field counts by the period's own.
    field = period_.date_field;
    // Placed 260 pixels in from the right edge of the tabs: at a width of 500 it starts at 240,
    // and below 260 it starts at the left edge.
    balloon_->ShowAt(tabs_->mapToGlobal(QPoint(std::max(0, tabs_->width() - 260), 20)),
                     Q(FallbackDateFieldText(field)));
  }
  LoadEmployeeDetails(field, staff_id);
}

// Starts both lists afresh for one staff member. The order list adds to the commission totals and
// the entry list to the rewards and penalties, so one Clear() before both is enough; without it
// the previous person's sums would carry over.
void WageQueryWindow::LoadEmployeeDetails(const std::string& date_field, long long staff_id) {
  totals_.Clear();
  // At least one row a page, even if the setting is 0 or negative.
  const int page_size = std::max(1, Session().main_values.list_page_size);
  order_page_.SetPageSize(page_size);
  order_page_.SetSql(CommissionOrdersSql(date_field, period_, staff_id, WageYear(year_->text().toStdString()),
                                         WageMonth(month_->text().toStdString())));
  // Down to the header first, so that TakeOffPagingRows finds no paging row and the cursor is not
  // moved as it is after a further page.
  orders_->SetRowCount(1);
  ShowCommissionPage(0);
  entry_page_.SetPageSize(page_size);
  entry_page_.SetSql(StaffEntriesSql(period_, staff_id));
  entries_->SetRowCount(1);
  ShowRewardPage(0);
}

// Appends one page of orders beneath those already shown, then writes the totals and paging rows
// again. A page number below 1 counts as 1, which is how LoadEmployeeDetails asks for the first
// page.
void WageQueryWindow::ShowCommissionPage(int page) {
  // Has to come before the loop: otherwise the old totals and paging rows would stay in the middle
  // of the orders and be counted as orders.
  const int back_to = TakeOffPagingRows(*orders_);
  order_page_.SetPage(std::max(1, page));
  Pager pager = Session().data_service().QueryPage(order_page_);
  const RowSet rows = pager.GetRows();
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row order = rows.GetItem(i);
    const int row = orders_->RowCount();
    orders_->SetRowCount(row + 1);
    int c = 0;
    for (const char* key : {"BH", "KHXM", "GDDH", "DQXH", "tc", "qttc", "DJLX", "RQ", "WGRQ"})
      orders_->SetText(row, c++, Q(order.Get(key)));
    // Worked out from two fields, so it stands apart from the key loops on either side: 08:00 to
    // 11:30 on one day gives "3.5 小时".
    orders_->SetText(row, 9, Q(RepairHoursText(order.Get("PGRQ"), order.Get("WGRQ"))));
    c = 10;
    for (const char* key : {"WXYXM", "LXDZ", "WXCS", "CLJG"}) orders_->SetText(row, c++, Q(order.Get(key)));
    // Adds to the sums of the earlier pages, so the totals row covers every order listed and not
    // just this page.
    totals_.AddOrder(order);
  }
  if (orders_->RowCount() > 1) {
    const int row = orders_->RowCount();
    orders_->SetRowCount(row + 1);
    // Row 0 is the header, so the totals row's own index less 1 is the number of orders: at row 3
    // it says 2.
    orders_->SetText(row, 0, Q("合计: " + std::to_string(row - 1) + " 行"));
    orders_->SetText(row, 4, Q(totals_.commission));
    orders_->SetText(row, 5, Q(totals_.other_commission));
    orders_->SetBackColor(QRect(0, row, orders_->ColumnCount(), 1), kTotalsColor);
  }
  AppendNextRow(*orders_, pager);
  // The clicked paging row is gone by now. The cursor returns to the last order of the previous
  // page, with the new ones right below.
  if (back_to > 0) orders_->SetCurrentCell(back_to, 1);
}

// Works as ShowCommissionPage does, on the entries' own page state and grid.
void WageQueryWindow::ShowRewardPage(int page) {
  const int back_to = TakeOffPagingRows(*entries_);
  entry_page_.SetPage(std::max(1, page));
  Pager pager = Session().data_service().QueryPage(entry_page_);
  const RowSet rows = pager.GetRows();
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row entry = rows.GetItem(i);
    const int row = entries_->RowCount();
    entries_->SetRowCount(row + 1);
    // The grid row serves as the running number and continues over pages: with two entries a page,
    // the second page starts at 3.
    entries_->SetText(row, 0, QString::number(row));
    entries_->SetText(row, 1, Q(entry.Get("RQ")));
    entries_->SetText(row, 2, Q(entry.Get("MC")));
    entries_->SetText(row, 3, Q(entry.Get("JE")));
    entries_->SetText(row, 4, Q(entry.Get("BZ")));
    entries_->SetText(row, 5, Q(GetRewardPenaltyTypeName(entry.Get("TYPE"))));
    totals_.AddEntry(entry);
  }
  if (entries_->RowCount() > 1) {
    const int row = entries_->RowCount();
    entries_->SetRowCount(row + 1);
    // One merged cell holds the count and both sums. A sum to which nothing was added is an empty
    // text, so its place stays blank instead of showing 0.
    entries_->SetText(row, 0, Q("合计: " + std::to_string(row - 1) + " 行 ， 奖励：" + totals_.rewards +
                                " ， 处罚：" + totals_.penalties));
    const QRect whole(0, row, entries_->ColumnCount(), 1);
    entries_->Merge(whole);
    entries_->SetBackColor(whole, kTotalsColor);
  }
  AppendNextRow(*entries_, pager);
  if (back_to > 0) entries_->SetCurrentCell(back_to, 1);
}

// Receives clicks on any row of either list and lets data rows pass, since their last cell lacks
// the marker. The flag tells which list, and so which page state, is to move on.
void WageQueryWindow::OnPagedGridClicked(ui::Grid& grid, int row, bool orders) {
  if (row < 1 || row >= grid.RowCount()) return;
  const std::string last = grid.Text(row, grid.ColumnCount() - 1).toStdString();
  if (!last.starts_with(kNextPrefix)) return;
  // The text after the five characters of the prefix is the page: "next:2" gives 2.
  const int page = int(LeadingInteger(std::string_view(last).substr(kNextPrefix.size())));
  if (orders) {
    ShowCommissionPage(page);
  } else {
    ShowRewardPage(page);
  }
}

ui::Grid* WageQueryWindow::CurrentTabGrid() const {
  switch (tabs_->currentIndex()) {
    case 0:
      return orders_;
    case 1:
      return entries_;
    case 2:
      return deductions_;
    default:
      // No tab is current at index -1; the menu actions test for null and do nothing.
      return nullptr;
  }
}

}  // namespace vz
