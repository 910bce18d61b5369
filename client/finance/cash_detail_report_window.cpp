/*
 * Shows money lines page by page under the shared cash report filters plus a store box, with two
 * balance labels beside them. OnCreate fills the boxes, applies what the cash summary left in the
 * window parameters, sets up the grid and runs the first search. Refresh turns the boxes, or once
 * the handed-over filter, into a search in controller_, sets the labels from its amounts and calls
 * ShowPage, which loads one page into the grid. Later pages reuse the controller's last search, so
 * changed boxes count only after the next Refresh. Each grid row carries a hidden key from which a
 * double-click finds the document.
 */
#include "client/finance/cash_detail_report_window.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/finance/cash_summary_report_window.h"
#include "client/finance/summary_report_scope.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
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

constexpr int kCashDetailRowHeight = 22;
// Two rows of filters: the range and account, then the store and the opening amount.
constexpr int kCashDetailTabsHeight = 100;
// The last of the eleven columns, set up with width 0: ShowPage writes each line's key there and
// OnGridDoubleClicked reads it back, so the two and the column list must change together.
constexpr int kCashDetailKeyColumn = 10;

// The QPointer turns null by itself when the window is destroyed, so OpenInstance cannot return a
// dangling pointer. A newly constructed window takes the place of the one held before.
QPointer<CashDetailReportWindow>& OpenCashDetail() {
  static QPointer<CashDetailReportWindow> open;
  return open;
}

// A request day into a date box; other texts leave the box as it is.
void TakeRequestDay(ui::DateBox& box, const std::string& text) {
  // Only the day part is parsed: "2024-03-31 23:59" is cut to "2024-03-31".
  if (const std::optional<DateTime> day = ParseDateTime(Trim(text).substr(0, 10)))
    box.setDate(QDate(day->year, day->month, day->day));
}

}  // namespace

CashDetailReportWindow::CashDetailReportWindow() : controller_(Session()) {
  OpenCashDetail() = this;
  setWindowTitle(QStringLiteral("收付帐明细报表"));
  resize(1000, 600);
  controls_ = AddCashReportControls(
      *this, {QStringLiteral("超级按钮统计_收付帐明细"), QStringLiteral("超级按钮导出计_收付帐明细"),
              QStringLiteral("超级按钮打印计_收付帐明细")});
  // The store box and the opening amount sit between the account box and the buttons.
  store_label_ = Add<QLabel>(QStringLiteral("自分类标签1"), QRect(8, 38, 44, 24), controls_.page);
  store_label_->setText(QStringLiteral("门店："));
  store_ = Add<QComboBox>(QStringLiteral("组合框门店"), QRect(48, 38, 150, 24), controls_.page);
  opening_ = Add<QLabel>(QStringLiteral("标签1"), QRect(300, 38, 260, 24), controls_.page);
  opening_->setStyleSheet(QStringLiteral("color: blue;"));
  // The period's balances beside the opening amount, which stays the accounts' openings whatever the dates.
  balances_ = Add<QLabel>(QStringLiteral("标签_期间余额"), QRect(560, 38, 430, 24), controls_.page);
  balances_->setStyleSheet(QStringLiteral("color: blue;"));
  ConnectCashReportControls(this, controls_);
}

CashDetailReportWindow::~CashDetailReportWindow() = default;

CashDetailReportWindow* CashDetailReportWindow::OpenInstance() {
  CashDetailReportWindow* open = OpenCashDetail();
  // A finished window is passed over even while its object still exists.
  return open && !open->IsFinished() ? open : nullptr;
}

void CashDetailReportWindow::OnCreate() {
  StartCashReportControls(controls_);
  std::string condition;
  FillComboFromTable(Session().data_service(), "mdxx", *store_, "MC", condition,
                     LeadingInteger(Session().store_id));
  // Read before the empty item goes in at index 0 and moves every store down by one: a store at
  // index 2 is selected again at index 3. With no selection it stays -1, which Refresh reads as
  // store 0.
  const int own_store = store_->currentIndex();
  store_->insertItem(0, QString(), QVariant::fromValue<qlonglong>(0));
  store_->setCurrentIndex(own_store < 0 ? -1 : own_store + 1);
  // Refresh checks the same right again when it picks the store, so the restriction does not rest
  // on the disabled box alone.
  store_->setEnabled(CheckPermission(kAllStoresRight));

  // The last hand-off of the cash summary, kept for every later opening.
  const long long account = LeadingInteger(WindowParam(kCashDetailAccountParam));
  if (account > 0) {
    SelectOrLoadComboItem(*controls_.account, account, "kjkm", GetTableGateway());
  } else {
    // Index 0 is the empty item, which the filter reads as account 0, every account.
    controls_.account->setCurrentIndex(0);
  }
  // Without a hand-off these parameters name no day, and the range set by StartCashReportControls
  // stays.
  TakeRequestDay(*controls_.first, WindowParam(kCashDetailFromParam));
  TakeRequestDay(*controls_.last, WindowParam(kCashDetailToParam));
  // A day of the cash summary: the first search lists what the summary counted on it.
  if (const std::string day = WindowParam(kCashDetailDayParam); !day.empty()) {
    // The boxes can show a range and a date column but not the extra limit to one RQ day, so the
    // summary's whole filter is kept apart from them. Refresh uses it once; after that the boxes
    // decide.
    CashReportFilter counted;
    counted.day = day;
    counted.date_column = WindowParam(kCashDetailDateColumnParam);
    counted.from = WindowParam(kCashDetailRangeFromParam);
    counted.to = WindowParam(kCashDetailRangeToParam);
    counted.account_id = account;
    counted.store_id = LeadingInteger(WindowParam(kCashDetailStoreParam));
    handed_over_ = counted;
    ChooseCashReportDateField(controls_, counted.date_column);
    // The empty item holds 0 as a qlonglong, so a hand-off for all stores finds index 0. A store
    // that is not in the list gives -1 and leaves the box as it was.
    const int store = store_->findData(QVariant::fromValue<qlonglong>(counted.store_id));
    if (store >= 0) store_->setCurrentIndex(store);
    // The day is used up here, so the next opening does not repeat this search; the account and
    // the range parameters are left in place.
    SetWindowParam(kCashDetailDayParam, "");
  }

  // The widths, the captions and the texts ShowPage writes go by position. Columns 7 and 10 have
  // width 0: 7 gets no text and 10 holds the key.
  SetUpGrid(
      *controls_.grid, kCashDetailRowHeight, 1, {60, 120, 120, 120, 100, 200, 80, 0, 120, 280, 0},
      {QStringLiteral("NO"), QStringLiteral("单据类型"), QStringLiteral("单据编号"),
       QStringLiteral("单据日期"), QStringLiteral("收付日期"), QStringLiteral("往来单位"),
       QStringLiteral("收付金额"), QString(), QStringLiteral("帐户"), QStringLiteral("说明"), QString()});
  OnResize();
  Refresh();
}

void CashDetailReportWindow::OnResize() {
  LayoutCashReportControls(controls_, width(), height(), kCashDetailTabsHeight);
}

// Only the button changes; the lines shown stay as they are until the next search.
void CashDetailReportWindow::OnDateFieldChosen(const std::string& code) {
  // Only the columns of the chooser's list date the documents.
  ChooseCashReportDateField(controls_, code);
}

void CashDetailReportWindow::Refresh() {
  CashReportFilter filter = CashReportFilterOf(controls_);
  const long long chosen_store = store_->currentIndex() < 0 ? 0 : store_->currentData().toLongLong();
  filter.store_id = SummaryReportStoreId(CheckPermission(kAllStoresRight), chosen_store, Session().store_id);
  // The box's choice goes through the right and the session's own store before it becomes the
  // filter's store.
  if (handed_over_) {
    // Replaces the whole filter, store included, and is then cleared, so the next press of the
    // count button searches by the boxes.
    filter = *handed_over_;
    handed_over_.reset();
  }
  // Must come before the labels and the page: both use the opening amount this search reads, and
  // ShowPage loads from the select it keeps.
  controller_.Search(filter);
  opening_->setText(Q(CashDetailOpeningText(controller_.opening())));
  balances_->setText(Q(CashDetailBalanceText(controller_.balances())));
  ShowPage(0);
}

void CashDetailReportWindow::ShowPage(int page) {
  ui::Grid& grid = *controls_.grid;
  ShowListPage({this, &grid, controls_.footer},
               [&] {
                 ListPageOutcome outcome;
                 const Pager pager = controller_.LoadPage(page, outcome.error);
                 // A refused query leaves before any line or totals row is added; the error
                 // travels in the outcome.
                 if (!outcome.error.empty()) return outcome;
                 // The opening amount is added to this page's lines alone, not to those of earlier
                 // pages. With an opening of 1000, a page of 200 and -50 totals 1150.00, and page
                 // 2 starts from 1000 again.
                 const CashDetailPage lines = CashDetailLines(pager.GetRows(), controller_.opening());
                 for (const CashDetailLine& line : lines.lines) {
                   const int row = AppendGridRow(grid, kCashDetailRowHeight);
                   SetRowTexts(grid, row,
                               {&line.number, &line.kind_name, &line.document_number, &line.document_date,
                                &line.money_date, &line.partner, &line.amount, nullptr, &line.account,
                                &line.remark, &line.key});
                 }
                 // This row gets no key, so a double-click on it ends at the missing bar in
                 // OnGridDoubleClicked.
                 const int totals = AppendGridRow(grid, kCashDetailRowHeight);
                 grid.SetText(totals, 1, QStringLiteral("合计"));
                 grid.SetText(totals, 6, Q(lines.total));
                 // The rectangle counts cells, not pixels: from column 0 across all columns, one
                 // row high.
                 grid.SetTextColor(QRect(0, totals, grid.ColumnCount(), 1), QColor(255, 0, 0));
                 outcome.footer_html = BuildPagerHtml(pager);
                 return outcome;
               },
               {.read_only = true});
}

void CashDetailReportWindow::OnGridDoubleClicked(int row) {
  // Row 0 holds the captions.
  if (row < 1) return;
  const std::string key = controls_.grid->Text(row, kCashDetailKeyColumn).toStdString();
  const std::size_t bar = key.find('|');
  // A key is the document's ID and its kind with exactly one bar between them: "120|39" opens
  // document 120 of kind 39, while "120" and "1|2|3" open nothing.
  if (bar == std::string::npos || key.find('|', bar + 1) != std::string::npos) return;
  const long long id = LeadingInteger(key.substr(0, bar));
  const long long kind = LeadingInteger(key.substr(bar + 1));
  // Text that yields no positive number in either part is dropped here rather than passed to the
  // router.
  if (id <= 0 || kind <= 0) return;
  OpenDocumentByKind(std::to_string(kind), std::to_string(id), 0);
}

}  // namespace vz
