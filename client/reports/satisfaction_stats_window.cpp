/*
 * Shows the satisfaction statistics beside a tree of question groups. A change of the current
 * group either opens it or, when it has nothing to open, runs the statistics, which read the
 * group, technician, date range and date field afresh from the window each time. Creation sets up
 * the grid and the technician list before the root is shown, because showing it can already start
 * a run. The queries themselves live in the controller; here the result only becomes grid rows or
 * a message.
 */
#include "client/reports/satisfaction_stats_window.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

#include "client/documents/table_gateway.h"
#include "client/reports/category_analysis_window.h"
#include "client/reports/satisfaction_stats_controller.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/question_tree_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kSatisfactionHeight = 560;
constexpr int kGroupListWidth = 240;
constexpr int kBottomGap = 10;

ui::Window* MakeSatisfactionStats(const ModuleEntry&) {
  return new SatisfactionStatsWindow();
}

}  // namespace

SatisfactionStatsWindow::SatisfactionStatsWindow() {
  setWindowTitle(QStringLiteral("回访满意度"));
  resize(kStatWindowWidth, kSatisfactionHeight);
  QWidget* page = AddStatStrip(*this, strip_, QStringLiteral("回访满意度"));
  date_button_ = Add<ui::Button>(QStringLiteral("超级按钮_日期选择"), QRect(8, 6, 18, 24), page);
  date_button_->setText(QStringLiteral("▾"));
  date_button_->setToolTip(QStringLiteral("选择统计日期"));
  AddDateRange(*this, page, 30, date_label_, first_, last_);
  Add<QLabel>(QStringLiteral("标签1"), QRect(356, 6, 50, 24), page)->setText(QStringLiteral("维修员"));
  technicians_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(408, 6, 130, 24), page);
  buttons_ = AddStatButtons(*this, [this] { OnStatisticsClicked(); }, [this] { ExportToExcel(); }, [this] { Print(); });
  groups_ = Add<QuestionTreeView>(QStringLiteral("超级列表框员工"));
  groups_->Configure({.groups_only = true});
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  // This also fires when code changes the selection, which is why ShowRootGroup blocks the tree's
  // signals.
  connect(groups_, &ui::TreeView::CurrentChanged, this, [this](int position) { OnGroupSelected(position); });
  connect(date_button_, &QPushButton::clicked, this, [this] { ShowDateChoice(); });
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) {
    balloon_->Hide();
    SetDateField(link);
  });
}

SatisfactionStatsWindow::~SatisfactionStatsWindow() = default;

void SatisfactionStatsWindow::OnCreate() {
  date_field_ = "RQ";
  // The last column has width 0 and takes the blank sixth cell of each result row.
  SetUpGrid(*grid_, 22, 1, {40, 90, 290, 90, 90, 0},
            {QStringLiteral("No"), QStringLiteral("编号"), QStringLiteral("回访项目"), QStringLiteral("数量"),
             QStringLiteral("技术员"), QString()});
  std::string condition = "QXZID='真' and XS<>'真'";
  FillComboFromTable(Session().data_service(), "ygsj", *technicians_, "MC", condition);
  // The blank entry goes in after the table's rows, so that index 0 stands for all technicians;
  // OnStatisticsClicked relies on that position.
  technicians_->insertItem(0, QString(), QVariant::fromValue<qlonglong>(0));
  technicians_->setCurrentIndex(0);
  OnResize();
  OnStatisticsClicked();
  ShowRootGroup();
}

void SatisfactionStatsWindow::OnResize() {
  // The shared layout runs first because it positions the grid; the grid's top then serves as the
  // top of the group list too.
  LayOutStatWindow(*this, *strip_, buttons_, *grid_, kBottomGap);
  const int top = grid_->y();
  // In a very low window the bottom is held at the top edge, which keeps the heights from going
  // negative.
  const int bottom = std::max(top, height() - kBottomGap);
  groups_->setGeometry(strip_->x(), top, kGroupListWidth, bottom - top);
  grid_->setGeometry(strip_->x() + kGroupListWidth, top, std::max(0, strip_->width() - kGroupListWidth), bottom - top);
}

void SatisfactionStatsWindow::ShowRootGroup() {
  bool found = false;
  {
    // The selection of the root is not yet the operator's choice; it is handled once, below.
    const QSignalBlocker quiet(groups_);
    found = groups_->ShowRoot();
  }
  // The root is the first item, so it is handled as position 0 once the signals are live again.
  if (found) OnGroupSelected(0);
}

void SatisfactionStatsWindow::OnGroupSelected(int position) {
  // A cleared selection or a position beyond the list is ignored.
  if (position < 0 || position >= groups_->ItemCount()) return;
  if (!groups_->IsOpen(position)) groups_->ExpandGroup(position);
  // The second check sees whether the expansion worked: a group that is still closed has no
  // sub-groups and is evaluated, while one that opened, or was open already, starts no run.
  if (!groups_->IsOpen(position)) OnStatisticsClicked();
}

void SatisfactionStatsWindow::OnStatisticsClicked() {
  // The result is declared outside the block so that the wait cursor is gone before an error
  // message waits for the operator.
  SatisfactionStats stats;
  {
    const WaitCursor wait;
    // Row 0 holds the headings and stays; the old results go before the query, so a failed run
    // leaves an empty grid.
    grid_->SetRowCount(1);
    const int current = groups_->Current();
    SatisfactionFilter filter;
    filter.date_field = date_field_;
    filter.start = StatDateOf(*first_);
    filter.end = StatDateOf(*last_);
    // Both the blank entry and an empty selection (index -1) mean no technician filter.
    filter.technician_id = technicians_->currentIndex() > 0 ? technicians_->currentData().toLongLong() : 0;
    // Without a current group the ID is 0, for which the controller returns no rows and runs no
    // query.
    stats = RunSatisfactionStats(Session().data_service(), GetTableGateway(), current < 0 ? 0 : groups_->NodeId(current),
                                 filter);
    for (const std::vector<std::string>& cells : stats.rows) AppendStatRow(*grid_, cells);
    grid_->SetReadOnly(grid_->All(), true);
  }
  if (!stats.error.empty()) ShowMessageBox(Q(stats.error));
}

void SatisfactionStatsWindow::ShowDateChoice() {
  ShowDateChoiceBalloon(*balloon_, *date_button_);
}

// Changing the field runs no query; the rows on display still belong to the former field until the
// statistics are run again.
void SatisfactionStatsWindow::SetDateField(const QString& link) {
  (void)ChooseListedDateField(link, date_field_, *date_label_);
}

void SatisfactionStatsWindow::ExportToExcel() {
  ExportStatGrid(*grid_, this);
}

void SatisfactionStatsWindow::Print() {
  (void)grid_->PrintPreview(this);
}

void RegisterSatisfactionStatsWindow() {
  RegisterModuleFactory(kSatisfactionStatsCode, &MakeSatisfactionStats);
}

}  // namespace vz
