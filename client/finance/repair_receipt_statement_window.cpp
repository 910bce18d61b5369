/*
 * Shows the work orders of a period in a grid closed by a red totals row, with filters above and
 * page links below. Tally turns the filter controls into a RepairReceiptFilter, hands it to the
 * controller and shows the first page; the page links call ShowPage alone and so stay with the
 * filter last tallied. Each grid row carries a hidden "ID|KID" key, which a double-click uses to
 * open the order and which export and print use for their permission check. OnCreate fills the
 * controls before its own first Tally.
 */
#include "client/finance/repair_receipt_statement_window.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "client/finance/statement_period.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "client/shell/store_choice.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kReceiptRowHeight = 22;
constexpr int kReceiptFilterHeight = 92;
constexpr int kReceiptFooterHeight = 24;
// The last of the twelve columns, counted from 0. It has width 0 in OnCreate and takes line.key in
// ShowPage; the three have to move together.
constexpr int kReceiptKeyColumn = 11;
const QColor kReceiptTotalsColor(255, 0, 0);

}  // namespace

RepairReceiptStatementWindow::RepairReceiptStatementWindow() : controller_(Session()) {
  setWindowTitle(QStringLiteral("维修收款对帐表"));
  resize(1000, 600);
  filters_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(0, 0, 1000, kReceiptFilterHeight));
  auto* page = new QWidget(filters_);
  filters_->addTab(page, QStringLiteral("查询条件"));
  date_field_button_ = Add<QPushButton>(QStringLiteral("超级按钮选日期类型"), QRect(6, 6, 84, 24), page);
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(92, 6, 110, 24), page);
  Add<QLabel>(QStringLiteral("标签_至"), QRect(206, 6, 16, 24), page)->setText(QStringLiteral("至"));
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(224, 6, 110, 24), page);
  Add<QLabel>(QStringLiteral("标签_门店"), QRect(346, 6, 44, 24), page)->setText(QStringLiteral("门店："));
  store_ = Add<QComboBox>(QStringLiteral("组合框门店"), QRect(392, 6, 140, 24), page);
  Add<QLabel>(QStringLiteral("标签_单据类型"), QRect(544, 6, 70, 24), page)
      ->setText(QStringLiteral("单据类型："));
  service_type_ = Add<QComboBox>(QStringLiteral("组合框单据类型"), QRect(616, 6, 120, 24), page);
  service_type_->setEditable(true);
  auto* tally = Add<QPushButton>(QStringLiteral("统计"), QRect(748, 4, 70, 28), page);
  tally->setText(QStringLiteral("统计"));
  auto* export_grid = Add<QPushButton>(QStringLiteral("导出"), QRect(822, 4, 70, 28), page);
  export_grid->setText(QStringLiteral("导出"));
  auto* print = Add<QPushButton>(QStringLiteral("打印"), QRect(896, 4, 70, 28), page);
  print->setText(QStringLiteral("打印"));
  Add<QLabel>(QStringLiteral("标签_收款口径"), QRect(6, 36, 960, 22), page)
      ->setText(Q(kRepairReceiptCountsText));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  // The grid and the footer get no rectangle here, as OnResize places them.
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  footer_->setFrameShape(QFrame::NoFrame);
  footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  connect(date_field_button_, &QPushButton::clicked, this,
          [this] { ShowDateFieldChooser(*balloon_, date_field_button_, false); });
  // The link clicked in the balloon carries a date column's code. Choosing one changes the filter
  // but not the list, which waits for the next Tally.
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& code) {
    balloon_->Hide();
    ChooseDateField(S(code));
  });
  connect(tally, &QPushButton::clicked, this, &RepairReceiptStatementWindow::Tally);
  connect(export_grid, &QPushButton::clicked, this, [this] {
    // The permission is asked for the kinds in the grid at the time of the click, so it follows
    // the page shown.
    if (MayDoOnKinds(Action::kExportDocument, ListedKinds())) (void)ExportGridToExcel(*grid_, this, nullptr);
  });
  connect(print, &QPushButton::clicked, this, [this] {
    if (MayDoOnKinds(Action::kPrintDocument, ListedKinds())) (void)grid_->PrintPreview(this);
  });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) { OpenOrder(row); });
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(page); });
}

void RepairReceiptStatementWindow::OnCreate() {
  const DateTime now = GetSessionDateTime();
  end_->setDate(QDate(now.year, now.month, now.day));
  // Thirty days back from today: an end of 2026-03-31 gives a start of 2026-03-01.
  start_->setDate(end_->date().addDays(-30));
  DataService& data = Session().data_service();
  std::string condition = " where LBBM = '2020'";
  FillComboFromTable(data, "jcxx", *service_type_, "MC", condition);
  // Cleared before it is used again, or the stores would be filtered by the service types'
  // condition.
  condition.clear();
  FillComboFromTable(data, "mdxx", *store_, "MC", condition, LeadingInteger(Session().store_id));
  const int own_store = store_->currentIndex();
  // The blank entry carries store ID 0, which the filter takes as every store. It goes in first,
  // so the operator's own store moves down by one: index 2 becomes 3. Where no own store was found
  // the selection is set back to -1, since Qt selects the first item put into an empty box.
  store_->insertItem(0, QString(), QVariant::fromValue<qlonglong>(0));
  store_->setCurrentIndex(own_store < 0 ? -1 : own_store + 1);
  store_->setEnabled(CheckPermission(kAllStoresRight));
  date_field_button_->setText(QStringLiteral("完工日期："));
  ui::SetTag(date_field_button_, Q(kRepairReceiptDefaultDateField));
  // Widths and titles run in the order in which ShowPage writes the texts of a line.
  SetUpGrid(*grid_, kReceiptRowHeight, 1, {60, 120, 120, 120, 100, 200, 80, 80, 80, 120, 220, 0},
            {QStringLiteral("NO"), QStringLiteral("单据类型"), QStringLiteral("单据编号"),
             QStringLiteral("单据日期"), QStringLiteral("完工日期"), QStringLiteral("往来单位"),
             QStringLiteral("保内合计"), QStringLiteral("保内收款"), QStringLiteral("保外合计"),
             QStringLiteral("保外收款"), QStringLiteral("说明"), QString()});
  // Comes last because it reads the dates and the store set above and writes into the grid's
  // columns.
  Tally();
}

void RepairReceiptStatementWindow::ChooseDateField(const std::string& code) {
  // Only the chooser's own date columns go into the statement.
  const std::string upper = S(Q(code).toUpper());
  // An unknown code leaves the field, the caption and the tag as they were.
  if (!IsRepairReceiptDateField(upper)) return;
  date_field_ = upper;
  date_field_button_->setText(Q(GetDateFieldCaption(upper)));
  ui::SetTag(date_field_button_, Q(upper));
}

// Reads the controls afresh on each call. With the right to all stores and nothing selected in the
// store box, store_id keeps its 0 and the statement covers every store.
void RepairReceiptStatementWindow::Tally() {
  RepairReceiptFilter filter;
  filter.date_field = date_field_;
  filter.start = StatementDayText(*start_, 0);
  // The end needs the day's last minute, not the bare day, or orders with a time on the last day
  // would drop out.
  filter.end = StatementDayText(*end_, 1);
  // Without the right to every store the statement keeps to the operator's own, whatever the box shows.
  if (!CheckPermission(kAllStoresRight))
    filter.store_id = LeadingInteger(Session().store_id);
  else if (store_->currentIndex() >= 0)
    filter.store_id = std::max(0LL, store_->currentData().toLongLong());
  // The box is editable, so this may be any typed part of a type's name; left blank, it adds no
  // condition.
  filter.service_type = S(service_type_->currentText());
  controller_.Run(filter);
  ShowPage(0);
}

void RepairReceiptStatementWindow::ShowPage(int page) {
  ShowListPage({this, grid_, footer_},
               [&] {
                 const RepairReceiptPage shown = controller_.ShowPage(page);
                 // Returns before a row is appended, so a failed query shows neither lines nor a
                 // totals row of zeros.
                 if (!shown.error.empty()) return ListPageOutcome{{}, shown.error};
                 // Orders and totals go through the same function, which keeps each sum under its
                 // own column.
                 const auto put = [this](const RepairReceiptLine& line) {
                   const int row = AppendGridRow(*grid_, kReceiptRowHeight);
                   SetRowTexts(*grid_, row,
                               {&line.number, &line.service_type, &line.document_number, &line.date,
                                &line.finished, &line.partner, &line.warranty_total, &line.warranty_received,
                                &line.paid_total, &line.paid_received, &line.remark, &line.key});
                   return row;
                 };
                 for (const RepairReceiptLine& line : shown.lines) put(line);
                 // Appended after the lines so that it stands last. It has no key, so a
                 // double-click on it opens nothing. A page without orders still gets this row,
                 // with sums of 0.00.
                 const int totals = put(RepairReceiptTotalsLine(shown));
                 // The rectangle counts cells, not pixels: from column 0 of the totals row, all
                 // columns wide and one row high.
                 grid_->SetTextColor(QRect(0, totals, grid_->ColumnCount(), 1), kReceiptTotalsColor);
                 return ListPageOutcome{BuildPagerHtml(shown.pager), {}};
               },
               {.read_only = true});
}

// The kinds of the documents the statement lists, from each row's key ("id|kind"): its export and print
// hand over documents of each.
std::vector<std::string> RepairReceiptStatementWindow::ListedKinds() const {
  std::vector<std::string> kinds;
  // Row 0 is the title row.
  for (int row = 1; row < grid_->RowCount(); ++row) {
    const QStringList parts = grid_->Text(row, kReceiptKeyColumn).split(QLatin1Char('|'));
    // The totals row's empty key splits into one part and is left out. Kinds are not made unique:
    // twenty orders give "1" twenty times.
    if (parts.size() == 2) kinds.push_back(S(parts[1]));
  }
  return kinds;
}

void RepairReceiptStatementWindow::OpenOrder(int row) {
  // Keeps out the title row and a row number past the end of the grid.
  if (row < 1 || row >= grid_->RowCount()) return;
  const QStringList parts = grid_->Text(row, kReceiptKeyColumn).split(QLatin1Char('|'));
  if (parts.size() != 2) return;
  // The key holds the ID first, but the kind is passed first: "9201|1" opens kind "1", ID "9201".
  OpenDocumentByKind(S(parts[1]), S(parts[0]), 0);
}

void RepairReceiptStatementWindow::OnResize() {
  filters_->setGeometry(0, 0, width(), kReceiptFilterHeight);
  const int top = filters_->geometry().bottom();
  // The grid takes what the filters and the footer leave, at least 40 pixels. QRect's bottom() is
  // top + height - 1, so the grid starts at 91. In a window 600 high it gets 600 - 91 - 24 = 485
  // and ends at 575, and the footer fills 576 to 599.
  grid_->setGeometry(0, top, width(), std::max(40, height() - top - kReceiptFooterHeight));
  footer_->setGeometry(0, grid_->geometry().bottom() + 1, width(), kReceiptFooterHeight);
}

}  // namespace vz
