// The fixture of the operator journeys (tests only): the whole desk (every area's windows registered,
// the drop-down window installed) on a real X server against the built host and a fresh company
// database, the administrator logged in and the main window on the screen. The helpers click and type
// as an operator's mouse and keyboard do (XTEST), through menus, field panels, grids and tool bars,
// in whatever window is in front; modal windows come to the test's scripts through the scripted
// dialogs, shown as ordinary windows.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "client/shell/testing/desk_display.h"

class QComboBox;
class QDateTimeEdit;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace vz {

class FieldPanel;
class MainWindow;

namespace ui {
class Grid;
class ToolBar;
class Window;
}  // namespace ui

namespace testing_support {

class JourneyTest : public DeskDisplayTest {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The main window of the desk now: the one the set-up opened, or one a login window opened since.
  MainWindow& Main();

  // The window brought to the front at the screen's top left, holding the keyboard.
  static void Present(QWidget& window);
  // Pops up the main menu by a click on its tab of the top navigation bar ("&C 备件业务"), then clicks
  // its item ("进货单"); an item of a submenu is reached through the submenu's caption.
  void ChooseMenuItem(const QString& menu, const QString& item, const QString& submenu = QString());
  // A click on a module button of the main window's strip, by its caption.
  void ClickModuleButton(const QString& caption);

  // A click in the middle of a field's cell: the field becomes the panel's active one.
  static void ClickField(FieldPanel& panel, std::string_view key);
  // A click on the button beside a field's cell: its value list, calendar or picker opens.
  static void ClickFieldButton(FieldPanel& panel, std::string_view key);
  // The field's own value replaced by typed ASCII text, the edit box then left with Tab.
  static void TypeIntoField(FieldPanel& panel, std::string_view key, const std::string& text);
  // A click on the item of that text in the open drop-down list.
  static void ClickDropDownItem(const QString& text);

  // The date picked from the calendar that drops down from a date box's arrow (a day of the shown month).
  static void PickDateFromCalendar(QDateTimeEdit& box, int day);
  // A click on the tree's item of that text.
  static void ClickTreeItem(QTreeWidget& tree, const QString& text);
  // A click on the check box drawn in the row of the tree's item of that text (first column).
  static void ClickTreeCheckBox(QTreeWidget& tree, const QString& text);
  // The combo box's list opened by a click, then a click on its item of that text (trimmed).
  static void ChooseComboItem(QComboBox& combo, const QString& text);

  // A click on a tab of a tab widget.
  static void ClickTab(QTabWidget& tabs, int index);
  static void ClickCell(ui::Grid& grid, int row, int column);
  static void DoubleClickCell(ui::Grid& grid, int row, int column);
  // A click on the cell, the text typed into its editor and Return.
  static void TypeIntoCell(ui::Grid& grid, int row, int column, const std::string& text);
  // The column whose title (row 0) reads that caption; -1 when none does.
  static int ColumnTitled(const ui::Grid& grid, const QString& caption);
  // The grid row (from 1) whose column holds that text; -1 when none does.
  static int RowHolding(const ui::Grid& grid, int column, const QString& text);

  // A click on a button of a tool bar, by its position.
  static void ClickToolBarButton(ui::ToolBar& bar, int position);
  // A click on the visible tool button of the window whose tag is that command ("save", "sh").
  static void ClickCommandButton(ui::Window& window, const QString& command);
  // A click on the named child of the window (a button, a check box).
  static void ClickNamed(ui::Window& window, const QString& name);
  // The same for a button that closes its window (a save): the window must be gone afterwards.
  static void ClickNamedToClose(ui::Window& window, const QString& name);

  // Finishes a receipt as the operator does: the first account chosen from its box, the amount typed
  // over 收款金额, and 保存 clicked on its tool bar (the window closed if the save leaves it open).
  static void ReceiveAndSave(ui::Window& receipt, const std::string& amount);

  // Fills an expense voucher's form as the operator does: the partner, the clerk and the account chosen,
  // one line whose subject (by its ID) is picked from the list opened by a double click on its cell, 120
  // typed as its amount, and 50 typed over what it settles now.
  void FillExpenseVoucher(ui::Window& voucher, const QString& partner, const QString& clerk,
                          const QString& subject_id);

  // One value of the stored rows, read straight from the company database.
  static std::string Stored(const std::string& sql);

  static XDisplay& Display() { return *display_; }

 private:
  MainWindow* main_ = nullptr;
};

}  // namespace testing_support
}  // namespace vz
