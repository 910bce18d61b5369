/*
 * Shows work order statistics in two windows, one with a grid above a bar chart and one with a
 * chart alone. Each window builds its controls in the constructor, and OnCreate then sets the
 * starting date field, fills the store filter, lays the window out and runs the first query. A run
 * packs the search strip and date_field_ into a filter, hands it to the data service and draws the
 * result. Choosing another date field only changes date_field_ and its label, so the figures
 * follow at the next run.
 */
#include "client/reports/category_analysis_window.h"

#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QTabWidget>

#include <algorithm>

#include "client/reports/stat_window_frame.h"
#include "client/reports/work_order_charts_controller.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "platform/ui/bar_chart.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kChartsHeight = 600;
constexpr int kSplitterHeight = 4;

// Reads the controls anew at each run, so edits to the dates or store need no handlers of their
// own.
WorkOrderStatsFilter FilterOf(const std::string& date_field, const ui::DateBox& first, const ui::DateBox& last,
                              const QComboBox& stores) {
  WorkOrderStatsFilter filter;
  filter.date_field = date_field;
  filter.start = StatDateOf(first);
  filter.end = StatDateOf(last);
  filter.store_id = ChosenStatStore(stores);
  return filter;
}

// Gives each window type a plain function with the signature RegisterModuleFactory takes; the
// module entry is not used. The new window is returned as a raw pointer and not kept here.
template <typename W>
ui::Window* Make(const ModuleEntry&) {
  return new W();
}

}  // namespace

// Redraws the chart from scratch: the bar count is reset first, and the title and maximum are in
// place before the new bars are made.
void ShowStatChart(ui::BarChart& chart, const StatChart& shown) {
  chart.SetBarCount(-1);
  chart.SetTitle(Q(shown.title));
  chart.SetMaximum(shown.maximum);
  chart.SetBarCount(int(shown.bars.size()));
  for (std::size_t i = 0; i < shown.bars.size(); ++i) {
    // The label and value setters take no index; they act on the bar selected here.
    chart.SelectBar(int(i));
    chart.SetBarLabel(Q(shown.bars[i].label));
    chart.SetBarValue(shown.bars[i].value);
  }
}

// Each coordinate falls back to the mouse on its own when it is 0 or less: x = 0 with y = 300
// opens at the mouse's x and at 300 down.
void ShowChoiceBalloon(ui::BalloonTip& balloon, const std::vector<std::string>& items, int columns, bool column_flag,
                       int x, int y) {
  const QPoint mouse = QCursor::pos();
  balloon.ShowAt(QPoint(x > 0 ? x : mouse.x(), y > 0 ? y : mouse.y()),
                 Q(ChoiceBalloonHtml(items, columns, column_flag)));
}

void ShowDateChoiceBalloon(ui::BalloonTip& balloon, const QWidget& button) {
  // The button's lower left corner in screen coordinates, the same system as the mouse position it
  // may be mixed with.
  const QPoint anchor = button.mapToGlobal(QPoint(0, button.height()));
  ShowChoiceBalloon(balloon, kDateChoiceItems, 0, false, anchor.x() - 20, anchor.y());
}

// An unknown link returns false and leaves the field and caption as they were. A known code
// without a caption still changes the field and returns true, with the old caption kept.
bool ChooseListedDateField(const QString& link, std::string& date_field, QLabel& caption) {
  const std::string code = StatDateFieldCode(link.toStdString());
  if (code.empty()) return false;
  date_field = code;
  if (const std::string shown = DateChoiceCaption(code); !shown.empty()) caption.setText(Q(shown));
  return true;
}

CategoryAnalysisWindow::CategoryAnalysisWindow() {
  setWindowTitle(QStringLiteral("分类统计分析"));
  resize(kStatWindowWidth, kChartsHeight);
  search_ = AddStatSearchStrip(*this, QStringLiteral("分类统计分析"));
  QWidget* page = search_.page;
  Add<QLabel>(QStringLiteral("标签1"), QRect(580, 6, 84, 24), page)->setText(QStringLiteral("选择统计分类"));
  groups_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(666, 6, 110, 24), page);
  // Entries are added in kCategoryGroups order because OnStatisticsClicked uses the combo's index
  // directly as the index into that array.
  for (const CategoryGroup& group : kCategoryGroups) groups_->addItem(QString::fromUtf8(group.caption));
  groups_->setCurrentIndex(0);
  buttons_ = AddStatButtons(*this, [this] { OnStatisticsClicked(); }, [this] { ExportToExcel(); }, [this] { Print(); });
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  counts_label_ = Add<QLabel>(QStringLiteral("标签_统计口径"));
  counts_label_->setText(Q(kCategoryAnalysisCountsText));
  splitter_ = Add<QFrame>(QStringLiteral("分隔条1"));
  splitter_->setFrameShape(QFrame::HLine);
  chart_ = Add<ui::BarChart>(QStringLiteral("柱状图控件1"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  connect(search_.date_button, &QPushButton::clicked, this, [this] { ShowDateChoice(); });
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) {
    // The balloon closes on any link, even one SetDateField does not recognise.
    balloon_->Hide();
    SetDateField(link);
  });
}

CategoryAnalysisWindow::~CategoryAnalysisWindow() = default;

void CategoryAnalysisWindow::OnCreate() {
  // Must be set before OnStatisticsClicked below, which puts it into the filter.
  date_field_ = "RQ";
  SetUpStatStoreFilter(*search_.stores, *search_.store_label);
  // Widths and headings are matched by position, eleven of each, so a new column needs an entry in
  // both lists.
  SetUpGrid(*grid_, 22, 1, {25, 170, 90, 90, 90, 90, 90, 90, 90, 90, 90},
            {QStringLiteral("NO"), QStringLiteral("项目名称"), QStringLiteral("数量"), QStringLiteral("保内金额"),
             QStringLiteral("保外金额"), QStringLiteral("合计费"), QStringLiteral("材料费"), QStringLiteral("其它费"),
             QStringLiteral("员工提成"), QStringLiteral("利润"), QStringLiteral("去提成利润")});
  grid_->SetAlternateColors(QColor(255, 255, 255), QColor(0xF0, 0xF5, 0xFB));
  OnResize();
  OnStatisticsClicked();
}

void CategoryAnalysisWindow::OnResize() {
  // The lower third goes to the splitter and chart. At a height of 600 the splitter starts at 400
  // and the chart gets 600 - 400 - 4 = 196.
  const int splitter_top = height() - height() / 3;
  // Runs first because the lines below read the strip's position and the grid's top from it; they
  // then shorten the grid to make room for the counts line and chart.
  LayOutStatWindow(*this, *search_.strip, buttons_, *grid_, 0);
  grid_->setGeometry(search_.strip->x(), grid_->y(), search_.strip->width(),
                     std::max(0, splitter_top - kStatCountsHeight - grid_->y()));
  // Placed from the grid's new bottom edge, so it ends exactly at the splitter unless the grid's
  // height was held at 0.
  counts_label_->setGeometry(grid_->x() + 4, grid_->y() + grid_->height(), grid_->width() - 8,
                             kStatCountsHeight);
  splitter_->setGeometry(search_.strip->x(), splitter_top, search_.strip->width(), kSplitterHeight);
  chart_->setGeometry(search_.strip->x(), splitter_top + kSplitterHeight, search_.strip->width(),
                      std::max(0, height() - splitter_top - kSplitterHeight));
  chart_->show();
}

void CategoryAnalysisWindow::OnStatisticsClicked() {
  const int chosen = groups_->currentIndex();
  // An empty selection gives -1, which must not reach the array.
  if (chosen < 0 || chosen >= int(std::size(kCategoryGroups))) return;
  ShowBusyIndicator();
  // Keeps only the heading row, so the rows appended below replace the previous result instead of
  // following it.
  grid_->SetRowCount(1);
  const CategoryAnalysisResult result = RunCategoryAnalysis(
      Session().data_service(), FilterOf(date_field_, *search_.first, *search_.last, *search_.stores), kCategoryGroups[chosen].column);
  ShowStatChart(*chart_, result.chart);
  for (const std::vector<std::string>& cells : result.rows) AppendStatRow(*grid_, cells);
  // Done after the rows are appended so that the range covers them.
  grid_->SetReadOnly(grid_->All(), true);
  // Hidden before the message box, which would otherwise wait for the operator with the busy
  // indicator still up.
  HideBusyIndicator();
  if (!result.error.empty()) ShowMessageBox(Q(result.error));
}

void CategoryAnalysisWindow::ShowDateChoice() {
  ShowDateChoiceBalloon(*balloon_, *search_.date_button);
}

void CategoryAnalysisWindow::SetDateField(const QString& link) {
  (void)ChooseListedDateField(link, date_field_, *search_.date_label);
}

void CategoryAnalysisWindow::ExportToExcel() {
  ExportStatGrid(*grid_, this);
}

void CategoryAnalysisWindow::Print() {
  (void)grid_->PrintPreview(this);
}

// Has no grid or export, so its single button sits in the search strip itself. Its date button and
// links go through ShowDateFieldChooser and ChooseStatDateField instead of the date choice helpers
// above.
WorkOrderStatusStatsWindow::WorkOrderStatusStatsWindow() {
  setWindowTitle(QStringLiteral("维修工单状态统计分析"));
  resize(kStatWindowWidth, kChartsHeight);
  search_ = AddStatSearchStrip(*this, QStringLiteral("维修工单状态统计分析"));
  QWidget* page = search_.page;
  run_ = Add<ui::Button>(QStringLiteral("状态超级按钮"), QRect(580, 5, kStatButtonWidth, kStatButtonHeight), page);
  run_->setText(QStringLiteral("统计"));
  chart_ = Add<ui::BarChart>(QStringLiteral("柱状图控件1"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  connect(run_, &QPushButton::clicked, this, [this] { OnStatisticsClicked(); });
  connect(search_.date_button, &QPushButton::clicked, this, [this] { ShowDateFieldChooser(*balloon_, search_.date_button, true); });
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) {
    balloon_->Hide();
    SetDateField(link);
  });
}

WorkOrderStatusStatsWindow::~WorkOrderStatusStatsWindow() = default;

void WorkOrderStatusStatsWindow::OnCreate() {
  date_field_ = "RQ";
  SetUpStatStoreFilter(*search_.stores, *search_.store_label);
  OnResize();
  OnStatisticsClicked();
}

void WorkOrderStatusStatsWindow::OnResize() {
  // The chart takes the place the grid has in the other window, and no button group is passed
  // because the run button belongs to the strip's page.
  LayOutStatWindow(*this, *search_.strip, nullptr, *chart_, 10);
}

void WorkOrderStatusStatsWindow::OnStatisticsClicked() {
  // Declared outside the block so the error can still be read after the wait cursor's scope has
  // ended, and the message box opens with the normal cursor.
  StatusStatsResult result;
  {
    const WaitCursor wait;
    result = RunStatusStats(Session().data_service(), FilterOf(date_field_, *search_.first, *search_.last, *search_.stores));
    ShowStatChart(*chart_, result.chart);
  }
  if (!result.error.empty()) ShowMessageBox(Q(result.error));
}

void WorkOrderStatusStatsWindow::SetDateField(const QString& link) {
  (void)ChooseStatDateField(link, date_field_, *search_.date_label);
}

// Ties each module code to its factory; a window is created only when its factory is called, not
// here.
void RegisterWorkOrderChartWindows() {
  RegisterModuleFactory(kCategoryAnalysisCode, &Make<CategoryAnalysisWindow>);
  RegisterModuleFactory(kOrderStatusStatsCode, &Make<WorkOrderStatusStatsWindow>);
}

}  // namespace vz
