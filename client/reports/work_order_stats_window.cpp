/*
 * Lets the user count work orders with their charges and drill from a group into its orders.
 * WorkOrderStatsWindow reads its filter from the search strip, has RunWorkOrderStats do the query
 * and fills the grid with the rows and a red totals row. A double-click writes date field, range,
 * store and group condition into the shared RepairDetailHandover() and then opens
 * RepairDetailWindow, which copies that query in its constructor, so the handover has to be
 * complete before the window is built. The detail window then appends its orders page by page,
 * with offset_ marking how far it has read.
 */
#include "client/reports/work_order_stats_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

#include "client/data/data_service.h"
#include "client/reports/stat_window_frame.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kStatsHeight = 600;
constexpr int kBrandColumn = 1;
constexpr int kWarrantyColumn = 2;
constexpr int kGroupColumnWidth = 140;

// The handed "YYYY-MM-DD HH:MM" shown in a date box.
void ShowHandedDate(ui::DateBox& box, std::string_view text) {
  // Only the day is shown, and a text that does not parse leaves the box as it was.
  if (const std::optional<DateTime> value = ParseDateTime(text)) box.setDate(QDate(value->year, value->month, value->day));
}

ui::Window* MakeWorkOrderStats(const ModuleEntry&) {
  return new WorkOrderStatsWindow();
}

}  // namespace

WorkOrderStatsWindow::WorkOrderStatsWindow() {
  setWindowTitle(QStringLiteral("维修工单统计"));
  resize(kStatWindowWidth, kStatsHeight);
  search_ = AddStatSearchStrip(*this, QStringLiteral("维修工单统计"));
  QWidget* page = search_.page;
  by_brand_ = Add<QCheckBox>(QStringLiteral("选择框2"), QRect(580, 6, 60, 24), page);
  by_brand_->setText(QStringLiteral("品牌"));
  by_warranty_ = Add<QCheckBox>(QStringLiteral("选择框3"), QRect(644, 6, 60, 24), page);
  by_warranty_->setText(QStringLiteral("保修"));
  buttons_ = AddStatButtons(*this, [this] { OnStatisticsClicked(); }, [this] { ExportToExcel(); }, [this] { Print(); });
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  counts_label_ = Add<QLabel>(QStringLiteral("标签_统计口径"));
  counts_label_->setText(Q(kWorkOrderStatsCountsText));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  connect(search_.date_button, &QPushButton::clicked, this, [this] { ShowDateFieldChooser(*balloon_, search_.date_button, true); });
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) {
    balloon_->Hide();
    SetDateField(link);
  });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this] { OnGridDoubleClicked(); });
}

WorkOrderStatsWindow::~WorkOrderStatsWindow() = default;

// The store list and the grid have to be set up before the first run at the end, which reads the
// chosen store and writes into the grid.
void WorkOrderStatsWindow::OnCreate() {
  date_field_ = "RQ";
  SetUpStatStoreFilter(*search_.stores, *search_.store_label);
  SetUpGrid(*grid_, 22, 1, {40, 0, 0, 70, 90, 90, 90, 90, 90, 90, 0},
            {QStringLiteral("No"), QStringLiteral("厂家品牌"), QStringLiteral("保修"), QStringLiteral("数量"),
             QStringLiteral("合计费"), QStringLiteral("材料费"), QStringLiteral("其它费"), QStringLiteral("检查费"),
             QStringLiteral("厂家本次结算"), QStringLiteral("用户本次结算"), QString()});
  OnResize();
  OnStatisticsClicked();
}

void WorkOrderStatsWindow::OnResize() {
  LayOutStatWindow(*this, *search_.strip, buttons_, *grid_, 10 + kStatCountsHeight);
  counts_label_->setGeometry(grid_->x() + 4, grid_->y() + grid_->height(), grid_->width() - 8,
                             kStatCountsHeight);
}

void WorkOrderStatsWindow::OnStatisticsClicked() {
  const WaitCursor wait;
  // Row 0 is the title row, so one row left means that the previous result is gone before the new
  // one is appended.
  grid_->SetRowCount(1);
  // Kept in a field because a later double-click needs the grouping the rows were made with,
  // whatever the boxes show by then. With both boxes ticked the grouping is by brand.
  grouping_ = WorkOrderGroupingOf(by_brand_->isChecked(), by_warranty_->isChecked());
  grid_->SetColumnWidth(kBrandColumn, grouping_ == WorkOrderGrouping::kBrand ? kGroupColumnWidth : 0);
  grid_->SetColumnWidth(kWarrantyColumn, grouping_ == WorkOrderGrouping::kWarranty ? kGroupColumnWidth : 0);
  WorkOrderStatsFilter filter;
  filter.date_field = date_field_;
  filter.start = StatDateOf(*search_.first);
  filter.end = StatDateOf(*search_.last);
  filter.store_id = ChosenStatStore(*search_.stores);
  filter.grouping = grouping_;
  const WorkOrderStatsResult result = RunWorkOrderStats(Session().data_service(), filter);
  for (const std::vector<std::string>& cells : result.rows) AppendStatRow(*grid_, cells);
  // Without orders there are no totals and only the title row remains. Otherwise the totals row
  // was appended last, so its index is RowCount() - 1: one group gives three rows, and row 2 turns
  // red.
  if (!result.totals.empty()) {
    AppendStatRow(*grid_, result.totals);
    grid_->SetTextColor(QRect(0, grid_->RowCount() - 1, grid_->ColumnCount(), 1), QColor(255, 0, 0));
  }
  grid_->SetReadOnly(grid_->All(), true);
  // A failed query is told, so that an empty grid never reads as "no orders".
  if (!result.error.empty()) ShowMessageBox(Q(result.error));
}

void WorkOrderStatsWindow::OnGridDoubleClicked() {
  const int row = grid_->CurrentRow();
  // Neither the title row nor the totals row (the last) is a group.
  if (row < 1 || row >= grid_->RowCount() - 1) return;
  RepairDetailQuery& query = RepairDetailHandover();
  query.date_field = date_field_;
  query.start = FormatDateText(StatDateOf(*search_.first), 2);
  query.end = FormatDateText(StatDateOf(*search_.last), 2);
  const long long store = ChosenStatStore(*search_.stores);
  // A choice without a store number is handed over as -1; the detail window looks up a store name
  // only for a number above 0.
  query.store = std::to_string(store > 0 ? store : -1);
  const int column = grouping_ == WorkOrderGrouping::kBrand ? kBrandColumn : kWarrantyColumn;
  query.group_condition = RepairDetailGroupCondition(grouping_, grid_->Text(row, column).toStdString());
  auto* detail = new RepairDetailWindow();
  detail->ShowModal(this);
}

// Changes the field and its label only; the grid keeps its rows until the statistics are run
// again.
void WorkOrderStatsWindow::SetDateField(const QString& link) {
  (void)ChooseStatDateField(link, date_field_, *search_.date_label);
}

void WorkOrderStatsWindow::ExportToExcel() {
  ExportStatGrid(*grid_, this);
}

void WorkOrderStatsWindow::Print() {
  (void)grid_->PrintPreview(this);
}

RepairDetailWindow::RepairDetailWindow() : query_(RepairDetailHandover()) {
  setWindowTitle(QStringLiteral("维修明细"));
  resize(kStatWindowWidth, kStatsHeight);
  QWidget* page = AddStatStrip(*this, strip_, QStringLiteral("维修明细"));
  store_label_ = Add<QLabel>(QStringLiteral("标签_门店"), QRect(8, 6, 200, 24), page);
  AddDateRange(*this, page, 220, date_label_, first_, last_);
  // The range belongs to the handed query and the boxes only show it: the condition is built from
  // query_, not from them.
  first_->setReadOnly(true);
  last_->setReadOnly(true);
  buttons_ = AddStatButtons(*this, [this] { OnStatisticsClicked(); }, [this] { ExportToExcel(); }, [this] { Print(); });
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  next_page_ = Add<ui::Button>(QStringLiteral("超级按钮下页"), QRect(4, 0, 80, kStatButtonHeight));
  next_page_->setText(QStringLiteral("下一页"));
  next_page_->setEnabled(false);
  connect(next_page_, &QPushButton::clicked, this, [this] { OnNextPageClicked(); });
}

RepairDetailWindow::~RepairDetailWindow() = default;

void RepairDetailWindow::OnCreate() {
  SetUpGrid(*grid_, 22, 1, {40, 90, 90, 70, 90, 90, 90, 90, 90, 90, 0},
            {QStringLiteral("No"), QStringLiteral("单号"), QStringLiteral("保修"), QStringLiteral("单据类型"),
             QStringLiteral("合计费"), QStringLiteral("材料费"), QStringLiteral("其它费"), QStringLiteral("检查费"),
             QStringLiteral("厂家本次结算"), QStringLiteral("用户本次结算"), QString()});
  date_label_->setText(Q(GetDateFieldCaption(query_.date_field)));
  ShowHandedDate(*first_, query_.start);
  ShowHandedDate(*last_, query_.end);
  store_label_->clear();
  if (const long long store = LeadingInteger(query_.store); store > 0) {
    std::string condition = "ID ='" + std::to_string(store) + "'";
    store_label_->setText(Q(Session().data_service().LookupValue("mdxx", "MC", condition)));
  }
  OnResize();
  OnStatisticsClicked();
}

void RepairDetailWindow::OnResize() {
  LayOutStatWindow(*this, *strip_, buttons_, *grid_, kStatButtonHeight + 10);
  next_page_->move(4, grid_->y() + grid_->height() + 2);
}

// Starts over from the unchanged query_: rows, condition and offset are reset together, since an
// offset left over from earlier pages would skip the first orders.
void RepairDetailWindow::OnStatisticsClicked() {
  grid_->SetRowCount(1);
  condition_ = RepairDetailCondition(query_);
  offset_ = 0;
  LoadNextRows();
}

void RepairDetailWindow::OnNextPageClicked() {
  LoadNextRows();
}

void RepairDetailWindow::LoadNextRows() {
  // Stays off until the loaded page reports more orders, so a last page leaves it disabled.
  next_page_->setEnabled(false);
  RepairDetailPage page;
  {
    // The block ends the wait cursor before the error message is shown below.
    const WaitCursor wait;
    page = LoadRepairDetailPage(Session().data_service(), condition_, offset_);
    for (std::vector<std::string>& cells : page.rows) {
      // The row count before the append is the running number, because the title row is row 0: the
      // first order gets 1, and the first of the second page, after 500 orders, gets 501.
      cells.insert(cells.begin(), std::to_string(grid_->RowCount()));
      AppendStatRow(*grid_, cells);
      // Counts the rows really appended, so the next page begins right after them; after a full
      // first page it is 500.
      ++offset_;
    }
    grid_->SetReadOnly(grid_->All(), true);
    next_page_->setEnabled(page.more);
  }
  if (!page.error.empty()) ShowMessageBox(Q(page.error));
}

void RepairDetailWindow::ExportToExcel() {
  ExportStatGrid(*grid_, this);
}

void RepairDetailWindow::Print() {
  (void)grid_->PrintPreview(this);
}

void RegisterWorkOrderStatsWindow() {
  RegisterModuleFactory(kWorkOrderStatsCode, &MakeWorkOrderStats);
}

}  // namespace vz
