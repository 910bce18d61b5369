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

namespace vz {

namespace {

constexpr int kStatsWidth = 1000;
constexpr int kStatsHeight = 600;
constexpr int kStripHeight = 64;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 26;
constexpr int kBrandColumn = 1;
constexpr int kWarrantyColumn = 2;
constexpr int kGroupColumnWidth = 140;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

DateTime DateOf(const ui::DateBox& box) {
  const QDate date = box.date();
  return DateTime{date.year(), date.month(), date.day()};
}

// The handed "YYYY-MM-DD HH:MM" shown in a date box.
void ShowHandedDate(ui::DateBox& box, std::string_view text) {
  if (const std::optional<DateTime> value = ParseDateTime(text)) box.setDate(QDate(value->year, value->month, value->day));
}

// The wait cursor for the length of a run, restored on every way out.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The search strip's page: a tab of the strip holding the search controls.
QWidget* StripPage(ui::Window& window, QTabWidget*& strip, const QString& title) {
  strip = window.Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(1, 1, kStatsWidth - 2, kStripHeight));
  auto* page = new QWidget();
  strip->addTab(page, title);
  return page;
}

// The frame 外形框1 with 统计, 导出 and 打印.
QFrame* StatButtons(ui::Window& window, const std::function<void()>& run, const std::function<void()>& save,
                    const std::function<void()>& print) {
  auto* frame = window.Add<QFrame>(QStringLiteral("外形框1"), QRect(0, 0, 3 * kButtonWidth + 8, kButtonHeight + 4));
  const struct {
    const char* name;
    const char* text;
    const std::function<void()>& handler;
  } buttons[] = {{"超级按钮统计", "统计", run}, {"超级按钮导出", "导出", save}, {"超级按钮打印", "打印", print}};
  int left = 2;
  for (const auto& button : buttons) {
    auto* shown = window.Add<ui::Button>(QString::fromUtf8(button.name), QRect(left, 2, kButtonWidth, kButtonHeight), frame);
    shown->setText(QString::fromUtf8(button.text));
    QObject::connect(shown, &QPushButton::clicked, &window, button.handler);
    left += kButtonWidth + 2;
  }
  return frame;
}

// The store label, date-field caption and the two date boxes of a strip page, left to right.
void AddDateRange(ui::Window& window, QWidget* page, int left, QLabel*& caption, ui::DateBox*& first,
                  ui::DateBox*& last) {
  caption = window.Add<QLabel>(QStringLiteral("标签_日期"), QRect(left, 6, 60, 24), page);
  caption->setText(QStringLiteral("接机日期"));
  first = window.Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(left + 62, 6, 110, 24), page);
  window.Add<QLabel>(QStringLiteral("标签4"), QRect(left + 176, 6, 24, 24), page)->setText(QStringLiteral("---"));
  last = window.Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(left + 202, 6, 110, 24), page);
}

// The strip across the top, the buttons at its right, the grid below down to `bottom_gap` above the
// client bottom.
void LayOutStats(ui::Window& window, QTabWidget& strip, QFrame& buttons, ui::Grid& grid, int bottom_gap) {
  strip.setGeometry(1, 1, window.width() - 2, kStripHeight);
  const int page_top = strip.y() + strip.tabBar()->sizeHint().height();
  buttons.move(std::max(0, window.width() - buttons.width() - 8), page_top + 4);
  buttons.raise();
  const int top = strip.y() + strip.height();
  grid.setGeometry(strip.x(), top, strip.width(), std::max(0, window.height() - kStripHeight - bottom_gap));
  grid.show();
}

void ExportStats(ui::Grid& grid, QWidget* owner) {
  auto* main = qobject_cast<MainWindow*>(CurrentMainWindow());
  (void)ExportGridToExcel(grid, owner, main ? main->Progress() : nullptr);
}

void AppendRow(ui::Grid& grid, const std::vector<std::string>& cells) {
  InsertGridRowAt(grid);
  const int row = grid.RowCount() - 1;
  for (std::size_t column = 0; column < cells.size(); ++column) grid.SetText(row, int(column), Q(cells[column]));
}

ui::Window* MakeWorkOrderStats(const ModuleEntry&) {
  return new WorkOrderStatsWindow();
}

}  // namespace

WorkOrderStatsWindow::WorkOrderStatsWindow() {
  setWindowTitle(QStringLiteral("维修工单统计"));
  resize(kStatsWidth, kStatsHeight);
  QWidget* page = StripPage(*this, strip_, QStringLiteral("维修工单统计"));
  store_label_ = Add<QLabel>(QStringLiteral("标签_门店"), QRect(8, 6, 60, 24), page);
  store_label_->setText(QStringLiteral("门店信息"));
  stores_ = Add<QComboBox>(QStringLiteral("门店组合框"), QRect(70, 6, 150, 24), page);
  date_button_ = Add<ui::Button>(QStringLiteral("超级按钮_日期选择"), QRect(228, 6, 18, 24), page);
  date_button_->setText(QStringLiteral("▾"));
  date_button_->setToolTip(QStringLiteral("选择统计日期"));
  AddDateRange(*this, page, 250, date_label_, first_, last_);
  by_brand_ = Add<QCheckBox>(QStringLiteral("选择框2"), QRect(580, 6, 60, 24), page);
  by_brand_->setText(QStringLiteral("品牌"));
  by_warranty_ = Add<QCheckBox>(QStringLiteral("选择框3"), QRect(644, 6, 60, 24), page);
  by_warranty_->setText(QStringLiteral("保修"));
  buttons_ = StatButtons(*this, [this] { OnStatisticsClicked(); }, [this] { ExportToExcel(); }, [this] { Print(); });
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  connect(date_button_, &QPushButton::clicked, this, [this] { ShowDateFieldChooser(*balloon_, date_button_, true); });
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) {
    balloon_->Hide();
    SetDateField(link);
  });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this] { OnGridDoubleClicked(); });
}

WorkOrderStatsWindow::~WorkOrderStatsWindow() = default;

void WorkOrderStatsWindow::OnCreate() {
  date_field_ = "RQ";
  SetUpStatStoreFilter(*stores_, *store_label_);
  SetUpGrid(*grid_, 22, 1, {40, 0, 0, 70, 90, 90, 90, 90, 90, 90, 0},
            {QStringLiteral("No"), QStringLiteral("厂家品牌"), QStringLiteral("保修"), QStringLiteral("数量"),
             QStringLiteral("合计费"), QStringLiteral("材料费"), QStringLiteral("其它费"), QStringLiteral("检查费"),
             QStringLiteral("厂家本次结算"), QStringLiteral("用户本次结算"), QString()});
  OnResize();
  OnStatisticsClicked();
}

void WorkOrderStatsWindow::OnResize() {
  LayOutStats(*this, *strip_, *buttons_, *grid_, 10);
}

void WorkOrderStatsWindow::OnStatisticsClicked() {
  const WaitCursor wait;
  grid_->SetRowCount(1);
  grouping_ = WorkOrderGroupingOf(by_brand_->isChecked(), by_warranty_->isChecked());
  grid_->SetColumnWidth(kBrandColumn, grouping_ == WorkOrderGrouping::kBrand ? kGroupColumnWidth : 0);
  grid_->SetColumnWidth(kWarrantyColumn, grouping_ == WorkOrderGrouping::kWarranty ? kGroupColumnWidth : 0);
  WorkOrderStatsFilter filter;
  filter.date_field = date_field_;
  filter.start = DateOf(*first_);
  filter.end = DateOf(*last_);
  filter.store_id = ChosenStatStore(*stores_);
  filter.grouping = grouping_;
  const WorkOrderStatsResult result = RunWorkOrderStats(Session().data_service(), filter);
  for (const std::vector<std::string>& cells : result.rows) AppendRow(*grid_, cells);
  if (!result.totals.empty()) {
    AppendRow(*grid_, result.totals);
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
  query.start = FormatDateText(DateOf(*first_), 2);
  query.end = FormatDateText(DateOf(*last_), 2);
  const long long store = ChosenStatStore(*stores_);
  query.store = std::to_string(store > 0 ? store : -1);
  const int column = grouping_ == WorkOrderGrouping::kBrand ? kBrandColumn : kWarrantyColumn;
  query.group_condition = RepairDetailGroupCondition(grouping_, grid_->Text(row, column).toStdString());
  auto* detail = new RepairDetailWindow();
  detail->ShowModal(this);
}

void WorkOrderStatsWindow::SetDateField(const QString& link) {
  const std::string code = StatDateFieldCode(link.toStdString());
  if (code.empty()) return;
  date_field_ = code;
  date_label_->setText(Q(GetDateFieldCaption(code)));
}

void WorkOrderStatsWindow::ExportToExcel() {
  ExportStats(*grid_, this);
}

void WorkOrderStatsWindow::Print() {
  (void)grid_->PrintPreview(this);
}

RepairDetailWindow::RepairDetailWindow() : query_(RepairDetailHandover()) {
  setWindowTitle(QStringLiteral("维修明细"));
  resize(kStatsWidth, kStatsHeight);
  QWidget* page = StripPage(*this, strip_, QStringLiteral("维修明细"));
  store_label_ = Add<QLabel>(QStringLiteral("标签_门店"), QRect(8, 6, 200, 24), page);
  AddDateRange(*this, page, 220, date_label_, first_, last_);
  first_->setReadOnly(true);
  last_->setReadOnly(true);
  buttons_ = StatButtons(*this, [this] { OnStatisticsClicked(); }, [this] { ExportToExcel(); }, [this] { Print(); });
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  next_page_ = Add<ui::Button>(QStringLiteral("超级按钮下页"), QRect(4, 0, 80, kButtonHeight));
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
  LayOutStats(*this, *strip_, *buttons_, *grid_, kButtonHeight + 10);
  next_page_->move(4, grid_->y() + grid_->height() + 2);
}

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
  next_page_->setEnabled(false);
  RepairDetailPage page;
  {
    const WaitCursor wait;
    page = LoadRepairDetailPage(Session().data_service(), condition_, offset_);
    for (std::vector<std::string>& cells : page.rows) {
      cells.insert(cells.begin(), std::to_string(grid_->RowCount()));
      AppendRow(*grid_, cells);
      ++offset_;
    }
    grid_->SetReadOnly(grid_->All(), true);
    next_page_->setEnabled(page.more);
  }
  if (!page.error.empty()) ShowMessageBox(Q(page.error));
}

void RepairDetailWindow::ExportToExcel() {
  ExportStats(*grid_, this);
}

void RepairDetailWindow::Print() {
  (void)grid_->PrintPreview(this);
}

void RegisterWorkOrderStatsWindow() {
  RegisterModuleFactory(kWorkOrderStatsCode, &MakeWorkOrderStats);
}

}  // namespace vz
