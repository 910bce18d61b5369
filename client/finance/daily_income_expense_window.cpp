/*
 * Shows a filter bar, a grid and a page footer, and fills the grid one page at a time from the
 * controller. Query turns the date boxes and the store box into a Run and then shows the first
 * page. A footer link goes to ShowPage alone, so paging keeps the range and store of the last Run
 * even if the boxes have changed since. OnCreate sets the dates, the columns and the store box
 * before its own Query, which reads them.
 */
#include "client/finance/daily_income_expense_window.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>

#include "client/finance/statement_period.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "client/shell/store_choice.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kDailyRowHeight = 22;
constexpr int kDailyFrameHeight = 40;
constexpr int kDailyFooterHeight = 24;
const QColor kDailyHeadingColor(255, 0, 0);

}  // namespace

DailyIncomeExpenseWindow::DailyIncomeExpenseWindow() : controller_(Session()) {
  setWindowTitle(QStringLiteral("日常收支列表"));
  resize(800, 560);
  frame_ = Add<QFrame>(QStringLiteral("外形框2"), QRect(0, 0, 800, kDailyFrameHeight));
  frame_->setFrameShape(QFrame::StyledPanel);
  Add<QLabel>(QStringLiteral("标签_日期范围"), QRect(6, 8, 60, 24), frame_)->setText(QStringLiteral("日期范围"));
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(68, 8, 110, 24), frame_);
  Add<QLabel>(QStringLiteral("标签_至"), QRect(182, 8, 16, 24), frame_)->setText(QStringLiteral("至"));
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(200, 8, 110, 24), frame_);
  store_label_ = Add<QLabel>(QStringLiteral("标签_门店"), QRect(322, 8, 60, 24), frame_);
  store_label_->setText(QStringLiteral("门店信息"));
  store_ = Add<QComboBox>(QStringLiteral("门店组合框"), QRect(384, 8, 140, 24), frame_);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条_日常统计"), QRect(536, 4, 240, 32), frame_);
  toolbar_->AddButton(QStringLiteral("查询"), -1, QStringLiteral("查询数据"));
  toolbar_->AddButton(QStringLiteral("打印"), -1, QStringLiteral("打印列表"));
  toolbar_->AddButton(QStringLiteral("导出"), -1, QStringLiteral("导出Excel"));
  // Grid and footer get no rectangle here; OnResize places both from the window's size.
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  footer_->setFrameShape(QFrame::NoFrame);
  footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &DailyIncomeExpenseWindow::OnToolbar);
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(page); });
}

void DailyIncomeExpenseWindow::OnCreate() {
  const DateTime now = GetSessionDateTime();
  // The range opens as the month to date: on 17 May it runs from 1 May to 17 May.
  end_->setDate(QDate(now.year, now.month, now.day));
  start_->setDate(QDate(now.year, now.month, 1));
  // The fifth column has width 0, and ShowPage writes only the first four.
  SetUpGrid(*grid_, kDailyRowHeight, 1, {100, 120, 300, 100, 0},
            {QStringLiteral("收/支"), QStringLiteral("编号"), QStringLiteral("收支名称"), QStringLiteral("金额"),
             QStringLiteral("ID")});
  std::string condition;
  FillComboFromTable(Session().data_service(), "mdxx", *store_, "MC", condition, LeadingInteger(Session().store_id));
  // The index is read before the insert and moved by one after it, because the new entry at 0
  // pushes each store down: an own store at 2 is selected again at 3. With no own store found the
  // box stays at -1.
  const int own_store = store_->currentIndex();
  store_->insertItem(0, Q(kAllStoresText), QVariant::fromValue<qlonglong>(-1));
  store_->setCurrentIndex(own_store < 0 ? -1 : own_store + 1);
  const bool all_stores = CheckPermission(kAllStoresRight);
  store_->setVisible(all_stores);
  store_label_->setVisible(all_stores);
  Query();
}

void DailyIncomeExpenseWindow::OnToolbar(int position) {
  switch (position) {
    case kQuery:
      Query();
      break;
    case kPrint:
      (void)grid_->PrintPreview(this);
      break;
    case kExport:
      (void)ExportGridToExcel(*grid_, this, nullptr);
      break;
    default:
      break;
  }
}

void DailyIncomeExpenseWindow::Query() {
  // 0 asks for every store. The box's entry for that carries -1, which max lifts to 0, and a box
  // without a selection leaves the 0 as it is.
  long long store = 0;
  // Without the right to every store the list keeps to the operator's own, whatever the box shows.
  if (!CheckPermission(kAllStoresRight))
    store = LeadingInteger(Session().store_id);
  else if (store_->currentIndex() >= 0)
    store = std::max(0LL, store_->currentData().toLongLong());
  // The end has to reach 23:59 of its day: a bare 2026-05-31 would lie before a posting of
  // 2026-05-31 18:00 and drop it.
  controller_.Run(StatementDayText(*start_, 0), StatementDayText(*end_, 1), store);
  ShowPage(0);
}

void DailyIncomeExpenseWindow::ShowPage(int page) {
  ShowListPage({this, grid_, footer_},
               [&] {
                 const DailyIncomeExpensePage shown = controller_.ShowPage(page);
                 for (const DailyIncomeExpenseLine& line : shown.lines) {
                   const int row = AppendGridRow(*grid_, kDailyRowHeight);
                   SetRowTexts(*grid_, row, {&line.kind, &line.number, &line.name, &line.amount});
                   // The rectangle counts cells, not pixels: from column 0, one row high and as
                   // wide as the grid has columns, so the whole heading row turns red.
                   if (line.heading)
                     grid_->SetTextColor(QRect(0, row, grid_->ColumnCount(), 1), kDailyHeadingColor);
                 }
                 return ListPageOutcome{BuildPagerHtml(shown.pager), {}};
               },
               {.read_only = true});
}

void DailyIncomeExpenseWindow::OnResize() {
  frame_->setGeometry(0, 0, width(), kDailyFrameHeight);
  grid_->setGeometry(0, kDailyFrameHeight, width(), std::max(40, height() - kDailyFrameHeight - kDailyFooterHeight));
  // QRect's bottom is the last row inside it, hence the + 1. At a height of 560 the grid takes 40
  // to 535 (496 high) and the footer 536 to 559. Below 104 the grid keeps its 40 and the footer
  // slides past the lower edge.
  footer_->setGeometry(0, grid_->geometry().bottom() + 1, width(), kDailyFooterHeight);
}

}  // namespace vz
