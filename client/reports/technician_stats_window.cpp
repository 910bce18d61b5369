/*
 * Connects the shared statistics frame to the technicians' query and shows the result a page at a
 * time. The constructor only builds and wires the controls; OnCreate fills them, lays them out and
 * starts the first run. A run freezes the controls into SQL held in pages_, and the footer's links
 * merely move through that query. A changed date, store or date field therefore shows only after
 * the next run.
 */
#include "client/reports/technician_stats_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QTabWidget>

#include <algorithm>

#include "client/reports/stat_window_frame.h"
#include "client/reports/technician_stats_controller.h"
#include "client/reports/work_order_stats_controller.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kTechnicianHeight = 600;
constexpr int kFooterHeight = 30;

ui::Window* MakeTechnicianStats(const ModuleEntry&) {
  return new TechnicianStatsWindow();
}

}  // namespace

TechnicianStatsWindow::TechnicianStatsWindow() {
  setWindowTitle(QStringLiteral("维修员业务统计"));
  resize(kStatWindowWidth, kTechnicianHeight);
  search_ = AddStatSearchStrip(*this, QStringLiteral("维修员业务统计"));
  QWidget* page = search_.page;
  // Starts at 572, just right of the date range, which ends at 562.
  help_button_ = Add<ui::Button>(QStringLiteral("超级按钮2"), QRect(572, 6, 24, 24), page);
  help_button_->setText(QStringLiteral("?"));
  buttons_ = AddStatButtons(*this, [this] { OnStatisticsClicked(); }, [this] { ExportToExcel(); }, [this] { Print(); });
  loading_ = Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 200, 40));
  Add<ui::PictureBox>(QStringLiteral("图片框1"), QRect(4, 4, 32, 32), loading_)->setText(QStringLiteral("!"));
  Add<QLabel>(QStringLiteral("透明标签1"), QRect(40, 4, 150, 32), loading_)->setText(QStringLiteral("努力加载中...."));
  // Grid and footer get no rectangle here; OnResize places them.
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  help_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框2"));
  connect(help_button_, &QPushButton::clicked, this, [this] { OnHelpClicked(); });
  connect(footer_, &ui::HypertextBox::LinkClicked, this, [this](const QString& link) { OnPagerLinkClicked(link); });
  connect(search_.date_button, &QPushButton::clicked, this, [this] { ShowDateFieldChooser(*balloon_, search_.date_button, true); });
  // The balloon's links carry the code of a date field; choosing one closes the balloon and starts
  // no run.
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) {
    balloon_->Hide();
    SetDateField(link);
  });
}

TechnicianStatsWindow::~TechnicianStatsWindow() = default;

void TechnicianStatsWindow::OnCreate() {
  // Puts the loading notice beneath the grid, so that hiding the grid uncovers it and showing the
  // grid covers it again.
  loading_->lower();
  date_field_ = "RQ";
  SetUpStatStoreFilter(*search_.stores, *search_.store_label);
  // The last column has width 0: it keeps the staff ID in the row without showing it.
  SetUpGrid(*grid_, 22, 1, {170, 100, 100, 100, 90, 100, 100, 100, 100, 100, 100, 0},
            {QStringLiteral("员工姓名"), QStringLiteral("提成"), QStringLiteral("维修总数"), QStringLiteral("在修数量"),
             QStringLiteral("修复数量"), QStringLiteral("12小时内修复数"), QStringLiteral("24小时内修复数"),
             QStringLiteral("48小时内修复数"), QStringLiteral("72小时内修复数"), QStringLiteral("72小时以上"),
             QStringLiteral("完成率"), QString()});
  grid_->SetAlternateColors(QColor(255, 255, 255), QColor(0xF0, 0xF5, 0xFB));
  // Lays out before the first run, as the grid has no place of its own yet.
  OnResize();
  OnStatisticsClicked();
}

void TechnicianStatsWindow::OnResize() {
  // The gap holds the footer's 30 pixels and 3 more. The footer reads the grid's geometry, so the
  // grid must be placed first: at 600 high the grid ends at 568 and the footer at 598.
  LayOutStatWindow(*this, *search_.strip, buttons_, *grid_, kFooterHeight + 3);
  footer_->setGeometry(grid_->x(), grid_->y() + grid_->height(), grid_->width(), kFooterHeight);
  loading_->move((width() - loading_->width()) / 2, (height() - loading_->height()) / 2);
}

void TechnicianStatsWindow::OnStatisticsClicked() {
  const WaitCursor wait;
  // Row 0 is the heading. Clearing here means that a run whose query fails leaves just the
  // heading, not figures of an earlier filter.
  grid_->SetRowCount(1);
  TechnicianStatsFilter filter;
  filter.date_field = date_field_;
  filter.start = StatDateOf(*search_.first);
  filter.end = StatDateOf(*search_.last);
  filter.store_id = ChosenStatStore(*search_.stores);
  // Otherwise own_staff_id stays 0 and the store decides.
  if (CheckPermission(kOwnDataRight)) filter.own_staff_id = LeadingInteger(Session().staff_id);
  // Page size and SQL must both be set before LoadPage, which queries with whatever pages_ holds.
  pages_.SetPageSize(Session().main_values.list_page_size);
  pages_.SetSql(TechnicianStatsSql(filter));
  LoadPage(0);
}

// Also called for the footer's links, where a failed query keeps the rows of the page shown
// before.
void TechnicianStatsWindow::LoadPage(int page) {
  grid_->hide();
  // The query below blocks the event loop, so the uncovered loading notice has to be painted now.
  QCoreApplication::processEvents();
  TechnicianStatsPage shown;
  {
    const WaitCursor wait;
    shown = LoadTechnicianStatsPage(Session().data_service(), pages_, page);
    if (shown.error.empty()) {
      // Drops the previous page's rows; AppendStatRow then adds below the heading.
      grid_->SetRowCount(1);
      for (const std::vector<std::string>& cells : shown.rows) AppendStatRow(*grid_, cells);
      // Comes after the rows are added, so that All() takes in the new cells.
      grid_->SetReadOnly(grid_->All(), true);
    }
    // Runs after an error too, or the grid would stay hidden behind the loading notice.
    grid_->show();
    footer_->SetHypertext(Q(shown.footer_html));
  }
  if (!shown.error.empty()) ShowMessageBox(Q(shown.error));
}

void TechnicianStatsWindow::OnPagerLinkClicked(const QString& link) {
  // "page:2" loads page 2; a link that names no page, such as "next", is ignored.
  if (const std::optional<int> page = PageOfLinkCommand(link.toStdString())) LoadPage(*page);
}

void TechnicianStatsWindow::OnHelpClicked() {
  help_->ShowAtCursor(Q(kTechnicianStatsHelp));
}

// Keeps the field for the next run; the rows on screen still follow the old one.
void TechnicianStatsWindow::SetDateField(const QString& link) {
  (void)ChooseStatDateField(link, date_field_, *search_.date_label);
}

// Works from the grid and so covers the loaded page, not the whole statistics; the same holds for
// Print.
void TechnicianStatsWindow::ExportToExcel() {
  ExportStatGrid(*grid_, this);
}

void TechnicianStatsWindow::Print() {
  (void)grid_->PrintPreview(this);
}

// Has to run before the module can be opened by its code.
void RegisterTechnicianStatsWindow() {
  RegisterModuleFactory(kTechnicianStatsCode, &MakeTechnicianStats);
}

}  // namespace vz
