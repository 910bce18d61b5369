/*
 * Fills a grid with one line per day of receipts and payments, and hands a double-clicked day to
 * the cash detail. Refresh turns the filter controls into a filter and gives it to the controller,
 * and ShowPage then loads one page under that filter. The double-click takes its filter back from
 * the controller, not from the controls, so the detail matches the last search even if the
 * controls have changed since. The request travels in window parameters, which are written before
 * the detail is opened.
 */
#include "client/finance/cash_summary_report_window.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>

#include "client/finance/cash_detail_report_window.h"
#include "client/finance/summary_report_scope.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "client/shell/store_choice.h"
#include "client/shell/tab_bar.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

constexpr int kCashSummaryRowHeight = 22;
constexpr int kCashSummaryTabsHeight = 70;
// This column has width 0 in OnCreate. It keeps the line's id out of sight, and the double-click
// handler reads it to tell a day from the totals row.
constexpr int kCashSummaryIdColumn = 9;

}  // namespace

CashSummaryReportWindow::CashSummaryReportWindow() : controller_(Session()) {
  setWindowTitle(QStringLiteral("收付帐汇总报表"));
  resize(1000, 600);
  controls_ = AddCashReportControls(*this, {QStringLiteral("超级按钮统计_收付帐汇总"),
                                            QStringLiteral("导出超级按钮"), QStringLiteral("打印超级按钮")});
  ConnectCashReportControls(this, controls_);
}

CashSummaryReportWindow::~CashSummaryReportWindow() = default;

void CashSummaryReportWindow::OnCreate() {
  StartCashReportControls(controls_);
  // Widths and titles pair up by position. Column 5, 2 wide and untitled, only separates the
  // receipts from the payments. The columns are set before Refresh, because ShowPage writes its
  // cells by column number.
  SetUpGrid(*controls_.grid, kCashSummaryRowHeight, 1, {40, 120, 100, 100, 100, 2, 100, 100, 100, 0},
            {QStringLiteral("NO"), QStringLiteral("日期"), QStringLiteral("应收金额"),
             QStringLiteral("实收金额"), QStringLiteral("收余额"), QString(), QStringLiteral("应付金额"),
             QStringLiteral("实付金额"), QStringLiteral("付余额"), QString()});
  OnResize();
  Refresh();
}

void CashSummaryReportWindow::OnResize() {
  LayoutCashReportControls(controls_, width(), height(), kCashSummaryTabsHeight);
}

void CashSummaryReportWindow::OnDateFieldChosen(const std::string& code) {
  // Only the columns of the chooser's list date the documents.
  ChooseCashReportDateField(controls_, code);
}

void CashSummaryReportWindow::Refresh() {
  CashReportFilter filter = CashReportFilterOf(controls_);
  // The report has no store box: an operator who may not see every store sees his own.
  filter.store_id = SummaryReportStoreId(CheckPermission(kAllStoresRight), 0, Session().store_id);
  // The search comes before ShowPage, which passes only a page number and relies on the controller
  // to hold the filter.
  controller_.Search(filter);
  ShowPage(0);
}

void CashSummaryReportWindow::ShowPage(int page) {
  ui::Grid& grid = *controls_.grid;
  ShowListPage({this, &grid, controls_.footer},
               [&] {
                 const Pager pager = controller_.LoadPage(page);
                 // The totals are built from this page's rows alone, so they differ from page to
                 // page.
                 const CashSummaryPage lines = CashSummaryLines(pager.GetRows());
                 // Days and totals share this layout. The texts start at column 1, so the nullptr
                 // falls on separator column 5 and the id on column 9. Adding or moving a text
                 // shifts those after it.
                 const auto put = [&grid](const CashSummaryLine& line, const QString& number) {
                   const int row = AppendGridRow(grid, kCashSummaryRowHeight);
                   grid.SetText(row, 0, number);
                   SetRowTexts(grid, row,
                               {&line.day, &line.receivable, &line.received, &line.receipts_open, nullptr,
                                &line.payable, &line.paid, &line.payments_open, &line.id},
                               1);
                   return row;
                 };
                 // The numbering starts again at 1 on each page.
                 for (std::size_t i = 0; i < lines.lines.size(); ++i)
                   put(lines.lines[i], QString::number(i + 1));
                 const int totals = put(lines.totals, QString());
                 // The rectangle counts cells, not pixels: from column 0 of the totals row, all
                 // columns wide and one row high.
                 grid.SetTextColor(QRect(0, totals, grid.ColumnCount(), 1), QColor(255, 0, 0));
                 return ListPageOutcome{BuildPagerHtml(pager), {}};
               },
               {.read_only = true});
}

void CashSummaryReportWindow::OnGridDoubleClicked(int row) {
  // Row 0 holds the titles, and the totals row has no id, so neither opens a detail. The negated
  // comparison also turns away a NaN, which a plain "less or equal" test would let through.
  if (row < 1 ||
      !(LeadingNumber(controls_.grid->Text(row, kCashSummaryIdColumn).toStdString()) > kNumberTolerance))
    return;
  const std::string day = controls_.grid->Text(row, 1).toStdString();
  const CashReportFilter& counted = controller_.filter();
  // The clicked day is both the first and the last day, while the range parameters keep the whole
  // search. For 3 May in a search of 1 to 4 May, from and to are 3 May and the range stays 1 to 4
  // May.
  SetWindowParam(kCashDetailFromParam, day);
  SetWindowParam(kCashDetailToParam, day);
  // A negative account ID is passed on as 0, which stands for all accounts.
  SetWindowParam(kCashDetailAccountParam, std::to_string(std::max(0LL, counted.account_id)));
  SetWindowParam(kCashDetailDayParam, day);
  SetWindowParam(kCashDetailDateColumnParam, counted.date_column);
  SetWindowParam(kCashDetailRangeFromParam, counted.from);
  SetWindowParam(kCashDetailRangeToParam, counted.to);
  SetWindowParam(kCashDetailStoreParam, std::to_string(counted.store_id));
  // An open detail keeps the request it was made with: it is closed and made again for this day.
  if (CashDetailReportWindow* open = CashDetailReportWindow::OpenInstance()) {
    if (GetTabBar().IndexOf(open) > 0) {
      GetTabBar().CloseWindowTab(open);
    } else {
      open->Close();
    }
    if (CashDetailReportWindow::OpenInstance()) return;  // it refused to close
  }
  if (const ModuleEntry* entry = FindModule(kCashDetailModule)) OpenEntry(*entry);
}

}  // namespace vz
