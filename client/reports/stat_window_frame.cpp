/*
 * Builds and arranges the widgets that statistics windows share, and reads the operator's choices
 * back from them. The strip comes first, because its page is the parent of the store and date
 * controls; the button frame hangs on the window itself. Filling the store chooser is a separate
 * step that queries the session's data service. The layout takes its sizes from the window at each
 * call, so it can run again after a resize. Store and rights are likewise read from the session at
 * each call and not kept here.
 */
#include "client/reports/stat_window_frame.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <string>

#include "client/reports/work_order_stats_controller.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/permission.h"
#include "client/shell/store_choice.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"

namespace vz {

// Qt keeps override cursors on a stack, so instances may nest, as when a run loads its first page:
// each takes back one cursor. A copy would take back one too many, hence the deleted copying.
WaitCursor::WaitCursor() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
  QGuiApplication::restoreOverrideCursor();
}

void SetUpStatStoreFilter(QComboBox& stores, QLabel& label) {
  std::string condition;
  FillComboFromTable(Session().data_service(), "mdxx", stores, "MC", condition, LeadingInteger(Session().store_id));
  // Read before the insert below, which moves the stores down by one: an own store at index 2 is
  // chosen again as 3, while -1 for no match becomes 0.
  const int own_store = stores.currentIndex();
  stores.insertItem(0, QString::fromUtf8(kAllStoresText.data(), qsizetype(kAllStoresText.size())),
                    QVariant::fromValue<qlonglong>(-1));
  // Without a store of his own the chooser shows what applies: every store.
  stores.setCurrentIndex(own_store < 0 ? 0 : own_store + 1);
  const bool all_stores = CheckPermission(kAllStoresRight);
  stores.setVisible(all_stores);
  label.setVisible(all_stores);
}

long long ChosenStatStore(const QComboBox& stores) {
  // Without the right the operator's own store holds, whatever the hidden chooser shows.
  if (!CheckPermission(kAllStoresRight)) return LeadingInteger(Session().store_id);
  // An empty selection has no data, and toLongLong would turn that into 0 instead of the -1 used
  // for all stores.
  return stores.currentIndex() < 0 ? -1 : stores.currentData().toLongLong();
}

DateTime StatDateOf(const ui::DateBox& box) {
  const QDate date = box.date();
  return DateTime{date.year(), date.month(), date.day()};
}

// The search strip's page: a tab of the strip holding the search controls.
QWidget* AddStatStrip(ui::Window& window, QTabWidget*& strip, const QString& title) {
  strip = window.Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(1, 1, kStatWindowWidth - 2, kStatStripHeight));
  // Needs no parent here: addTab hands the page over to the tab widget.
  auto* page = new QWidget();
  strip->addTab(page, title);
  return page;
}

// The frame 外形框1 with 统计, 导出 and 打印.
QFrame* AddStatButtons(ui::Window& window, const std::function<void()>& run, const std::function<void()>& save,
                    const std::function<void()>& print) {
  // The 8 extra pixels are the four gaps of 2 around three buttons, which start at 2, 74 and 146
  // in a frame 218 wide.
  auto* frame = window.Add<QFrame>(QStringLiteral("外形框1"), QRect(0, 0, 3 * kStatButtonWidth + 8, kStatButtonHeight + 4));
  const struct {
    const char* name;
    const char* text;
    // A reference is enough, as the array lives only for this call and connect copies the function
    // into the connection.
    const std::function<void()>& handler;
  } buttons[] = {{"超级按钮统计", "统计", run}, {"超级按钮导出", "导出", save}, {"超级按钮打印", "打印", print}};
  int left = 2;
  for (const auto& button : buttons) {
    auto* shown = window.Add<ui::Button>(QString::fromUtf8(button.name), QRect(left, 2, kStatButtonWidth, kStatButtonHeight), frame);
    shown->setText(QString::fromUtf8(button.text));
    QObject::connect(shown, &QPushButton::clicked, &window, button.handler);
    left += kStatButtonWidth + 2;
  }
  return frame;
}

// The store label, date-field caption and the two date boxes of a strip page, left to right.
void AddDateRange(ui::Window& window, QWidget* page, int left, QLabel*& caption, ui::DateBox*& first,
                  ui::DateBox*& last) {
  // With `left` at 250 the row ends at 562 (250 + 202 + 110); controls a window adds to the page
  // itself must start beyond that.
  caption = window.Add<QLabel>(QStringLiteral("标签_日期"), QRect(left, 6, 60, 24), page);
  caption->setText(QStringLiteral("接机日期"));
  first = window.Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(left + 62, 6, 110, 24), page);
  window.Add<QLabel>(QStringLiteral("标签4"), QRect(left + 176, 6, 24, 24), page)->setText(QStringLiteral("---"));
  last = window.Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(left + 202, 6, 110, 24), page);
}

// The strip across the top, the buttons at its right, the grid below down to `bottom_gap` above the
// client bottom.
StatSearchStrip AddStatSearchStrip(ui::Window& window, const QString& title) {
  StatSearchStrip search;
  search.page = AddStatStrip(window, search.strip, title);
  search.store_label = window.Add<QLabel>(QStringLiteral("标签_门店"), QRect(8, 6, 60, 24), search.page);
  search.store_label->setText(QStringLiteral("门店信息"));
  search.stores = window.Add<QComboBox>(QStringLiteral("门店组合框"), QRect(70, 6, 150, 24), search.page);
  search.date_button = window.Add<ui::Button>(QStringLiteral("超级按钮_日期选择"), QRect(228, 6, 18, 24), search.page);
  search.date_button->setText(QStringLiteral("▾"));
  search.date_button->setToolTip(QStringLiteral("选择统计日期"));
  AddDateRange(window, search.page, 250, search.date_label, search.first, search.last);
  return search;
}

// A refused link leaves field and caption both untouched, so the two keep matching.
bool ChooseStatDateField(const QString& link, std::string& date_field, QLabel& caption) {
  const std::string code = StatDateFieldCode(link.toStdString());
  if (code.empty()) return false;
  date_field = code;
  caption.setText(QString::fromStdString(GetDateFieldCaption(code)));
  return true;
}

void LayOutStatWindow(ui::Window& window, QTabWidget& strip, QFrame* buttons, QWidget& result, int bottom_gap) {
  strip.setGeometry(1, 1, window.width() - 2, kStatStripHeight);
  const int page_top = strip.y() + strip.tabBar()->sizeHint().height();
  if (buttons) {
    // Placed in window coordinates and raised, since the frame is a sibling of the strip and would
    // otherwise lie beneath it. At a width of 1000 it starts at 774; a window too narrow for it
    // gets 0.
    buttons->move(std::max(0, window.width() - buttons->width() - 8), page_top + 4);
    buttons->raise();
  }
  const int top = strip.y() + strip.height();
  // In a window of 1000 by 600 with a gap of 33 the result starts at 65 and is 503 high. The lower
  // bound of 0 keeps a very low window from giving a negative height.
  result.setGeometry(strip.x(), top, strip.width(), std::max(0, window.height() - kStatStripHeight - bottom_gap));
  result.show();
}

void ExportStatGrid(ui::Grid& grid, QWidget* owner) {
  // Without a main window of this type the export runs with no progress display.
  auto* main = qobject_cast<MainWindow*>(CurrentMainWindow());
  (void)ExportGridToExcel(grid, owner, main ? main->Progress() : nullptr);
}

void AppendStatRow(ui::Grid& grid, const std::vector<std::string>& cells) {
  // The row must exist before the count is read, because the cells go into the last row.
  InsertGridRowAt(grid);
  const int row = grid.RowCount() - 1;
  for (std::size_t column = 0; column < cells.size(); ++column) grid.SetText(row, int(column), QString::fromStdString(cells[column]));
}

}  // namespace vz
