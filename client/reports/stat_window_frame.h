// What the work-order statistics windows share on screen: the search strip with its page, the date
// range with the caption of its date field, the buttons 统计, 导出 and 打印, the store chooser (which
// only an operator with the right to all data sees; the others keep their own store), the layout with
// the result under the strip, the wait cursor of a run and the grid's rows and export.
#pragma once

#include <QGuiApplication>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "client/shell/date_texts.h"

class QComboBox;
class QFrame;
class QLabel;
class QTabWidget;
class QWidget;

namespace vz {

namespace ui {
class Button;
class DateBox;
class Grid;
class Window;
}  // namespace ui

inline constexpr int kStatWindowWidth = 1000;
inline constexpr int kStatStripHeight = 64;
// The line under a statistics grid that says what the figures count.
inline constexpr int kStatCountsHeight = 20;
inline constexpr int kStatButtonWidth = 70;
inline constexpr int kStatButtonHeight = 26;

// The wait cursor for the length of a run, restored on every way out.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Lists the stores with the operator's own chosen, 所有门店 (-1) first, and shows the chooser and its
// label only with the right to all data.
void SetUpStatStoreFilter(QComboBox& stores, QLabel& label);
// The chosen store's ID, -1 for 所有门店 or none; the operator's own store without the right.
long long ChosenStatStore(const QComboBox& stores);

DateTime StatDateOf(const ui::DateBox& box);
// The strip 高级选择夹1 across the window with one page titled `title`; answers the page.
QWidget* AddStatStrip(ui::Window& window, QTabWidget*& strip, const QString& title);
// The frame 外形框1 with 统计, 导出 and 打印 and their handlers.
QFrame* AddStatButtons(ui::Window& window, const std::function<void()>& run, const std::function<void()>& save,
                       const std::function<void()>& print);
// The caption 标签_日期 ("接机日期") and the date boxes 日期框1 --- 日期框2 on the page from `left` on.
void AddDateRange(ui::Window& window, QWidget* page, int left, QLabel*& caption, ui::DateBox*& first,
                  ui::DateBox*& last);
// The search strip of a statistics window and its controls.
struct StatSearchStrip {
  QTabWidget* strip = nullptr;
  QWidget* page = nullptr;
  QLabel* store_label = nullptr;
  QComboBox* stores = nullptr;
  ui::Button* date_button = nullptr;
  QLabel* date_label = nullptr;
  ui::DateBox* first = nullptr;
  ui::DateBox* last = nullptr;
};

// The strip with one page titled `title` holding 标签_门店 "门店信息" with 门店组合框, the date-field
// button 超级按钮_日期选择 and the date range, left to right.
StatSearchStrip AddStatSearchStrip(ui::Window& window, const QString& title);
// Takes the link's code as the date field when it is a plain column name (answers false otherwise) and
// shows its caption.
bool ChooseStatDateField(const QString& link, std::string& date_field, QLabel& caption);
// The strip across the top, the buttons at its right, the result below it down to `bottom_gap` above
// the client bottom.
void LayOutStatWindow(ui::Window& window, QTabWidget& strip, QFrame* buttons, QWidget& result, int bottom_gap);
void ExportStatGrid(ui::Grid& grid, QWidget* owner);
void AppendStatRow(ui::Grid& grid, const std::vector<std::string>& cells);

}  // namespace vz
