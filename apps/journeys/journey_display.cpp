/*
 * Drives the desk in tests through real clicks and keystrokes on an X display: each input helper
 * finds a widget or item, works out a point inside it and hands that point to the shared display
 * object. SetUp opens the main window after the base fixture has a session, and TearDown destroys
 * the windows in the reverse direction before the base fixture goes. Because input reaches Qt as X
 * events, the helpers often wait for a popup, list or calendar to show before aiming at it. Stored
 * steps outside the user interface and reads the database, so a test can compare what was typed
 * with what was kept.
 */
#include "apps/journeys/journey_display.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>

#include "apps/desk/desk_windows.h"
#include "client/forms/field_layout.h"
#include "client/forms/field_panel.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/shell/main_toolbar.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/picker_window.h"
#include "client/workorders/x11/field_cell_click.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/window.h"
#include "server/mysql/mysql_connection.h"

namespace vz::testing_support {

namespace {

// A field's cell as its panel records it.
QRect FieldCell(FieldPanel& panel, std::string_view key) {
  // The rectangle arrives as text, "x,y,width,height": "10,20,80,24" becomes QRect(10, 20, 80,
  // 24). Field numbers start at 1, so a lower index means the key was not found.
  const int index = panel.FindField(key);
  const QStringList cell = QString::fromStdString(panel.GetFieldRect(index)).split(',');
  // An empty rectangle stands for failure, and the caller has to test isValid() before it aims a
  // click.
  if (index < 1 || cell.size() != 4) return QRect();
  return QRect(cell[0].toInt(), cell[1].toInt(), cell[2].toInt(), cell[3].toInt());
}

// A data cell's middle in the viewport (the title rows are the header's, not the model's).
QPoint CellMiddle(ui::Grid& grid, int row, int column) {
  // Callers count rows as the grid does, titles included, while the model holds data rows only:
  // with one title row, grid row 1 is model row 0.
  const QModelIndex index = grid.model()->index(row - std::min(grid.TitleRows(), grid.RowCount()), column);
  // Scrolling has to come before visualRect, whose coordinates are relative to the viewport and
  // move with the scroll position.
  grid.scrollTo(index);
  return grid.visualRect(index).center();
}

}  // namespace

void JourneyTest::SetUpTestSuite() {
  DeskDisplayTest::SetUpTestSuite();
  RegisterDeskWindows();
  InstallDropDownPopup();
}

void JourneyTest::SetUp() {
  DeskDisplayTest::SetUp();
  // A failed ASSERT in the base SetUp returns from that function only, so without this check the
  // main window would be built on a session that may not exist.
  if (HasFatalFailure()) return;
  main_ = new MainWindow(*session_);
  main_->Show();
  Present(*main_);
}

void JourneyTest::TearDown() {
  // Windows a failed step left open go first, the main window (which owns the tabs) last.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* open = qobject_cast<ui::Window*>(window);
    // Windows already finished are left alone, and the main window is held back because it owns
    // the tabs.
    if (open && open != CurrentMainWindow() && !open->IsFinished()) open->Destroy();
  }
  if (ui::Window* main = CurrentMainWindow()) main->Destroy();
  // Objects released with deleteLater normally wait for the event loop. Sending their deletions
  // now destroys them while what the base fixture provides is still in place.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  DeskDisplayTest::TearDown();
}

MainWindow& JourneyTest::Main() {
  // A login during the test can replace the main window, so the pointer is refreshed on each call.
  // When the current window is not a MainWindow, the last known one is returned.
  if (auto* current = dynamic_cast<MainWindow*>(CurrentMainWindow())) main_ = current;
  return *main_;
}

void JourneyTest::Present(QWidget& window) {
  // The assertion ends this function only; a caller that must stop as well has to check
  // HasFatalFailure().
  ASSERT_TRUE(XDisplay::Present(window)) << "the window never became active on the display";
}

void JourneyTest::ChooseMenuItem(const QString& menu, const QString& item, const QString& submenu) {
  auto* bar = Main().Find<QTabBar>(QStringLiteral("高级选择夹导航上"));
  ASSERT_NE(bar, nullptr);
  // The tab shows the caption without its mnemonic part: "&C 备件业务" is cut at the first space and
  // trimmed to "备件业务". A caption with no space is used whole.
  const QString tab_text = menu.mid(menu.indexOf(QLatin1Char(' '))).trimmed();
  int tab = -1;
  for (int i = 0; i < bar->count() && tab < 0; ++i)
    if (bar->tabText(i).trimmed() == tab_text) tab = i;
  ASSERT_GE(tab, 0) << menu.toStdString();
  // The menu is looked up by the full caption, mnemonic included, unlike the tab above.
  QMenu* popup = Main().Menu(menu);
  ASSERT_NE(popup, nullptr) << menu.toStdString();
  display_->Click(bar, bar->tabRect(tab).center());
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return popup->isVisible(); })) << "the menu did not pop up";
  // Mnemonic marks are removed from the action's text before comparing, so callers pass plain
  // captions. text() returns a copy, and the action itself keeps its mark.
  const auto action_of = [](QMenu& in, const QString& caption) -> QAction* {
    for (QAction* action : in.actions())
      if (action->text().remove(QLatin1Char('&')).trimmed() == caption) return action;
    return nullptr;
  };
  if (!submenu.isEmpty()) {
    QAction* opener = action_of(*popup, submenu);
    ASSERT_NE(opener, nullptr) << submenu.toStdString();
    display_->Click(popup, popup->actionGeometry(opener).center());
    // From here on popup means the submenu, so the item below is searched for and clicked there.
    // An opener without a submenu gives null, which the next check tests before it waits.
    popup = opener->menu();
    ASSERT_TRUE(popup && XDisplay::WaitUntil([&] { return popup->isVisible(); }));
  }
  QAction* action = action_of(*popup, item);
  ASSERT_NE(action, nullptr) << item.toStdString();
  display_->Click(popup, popup->actionGeometry(action).center());
}

void JourneyTest::ClickModuleButton(const QString& caption) {
  // The strip holds guarded pointers, so a button deleted meanwhile reads as null and is skipped,
  // as is a hidden one with the same caption.
  for (const QPointer<ui::Button>& button : Main().Toolbar().Buttons()) {
    if (button && button->isVisible() && button->text() == caption) {
      display_->Click(button);
      return;
    }
  }
  FAIL() << "no module button " << caption.toStdString();
}

void JourneyTest::ClickField(FieldPanel& panel, std::string_view key) {
  ClickFieldCell(*display_, panel, key);
}

void JourneyTest::ClickFieldButton(FieldPanel& panel, std::string_view key) {
  const QRect cell = FieldCell(panel, key);
  ASSERT_TRUE(cell.isValid()) << key;
  // QRect::right() is the last column inside the cell, so one more pixel is the first column of
  // the button. For a cell at x 10 that is 80 wide, right() is 89 and the button starts at 90;
  // half the click width then lands in its middle.
  display_->Click(panel.Canvas(), QPoint(cell.right() + 1 + forms::kButtonClickWidth / 2, cell.center().y()));
}

void JourneyTest::TypeIntoField(FieldPanel& panel, std::string_view key, const std::string& text) {
  ClickField(panel, key);
  QLineEdit& box = *panel.EditBox();
  ASSERT_TRUE(box.hasFocus()) << key;
  box.selectAll();
  // The backspace deletes the selection by itself, so an empty text still clears the field instead
  // of leaving its old value.
  display_->Type("\b" + text);
  // Compared before Tab, while the box still holds exactly what was typed and leaving the field
  // has not acted on it.
  ASSERT_EQ(box.text().toStdString(), text) << key;
  display_->Type("\t");
}

void JourneyTest::ClickDropDownItem(const QString& text) {
  ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() != nullptr; })) << "no drop-down opened";
  DropDownPopupWindow* popup = CurrentDropDownPopup();
  auto* list = popup->findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  // All captions are gathered so that a failed search reports what the list did offer.
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  ASSERT_FALSE(found.isEmpty()) << "no item " << text.toStdString() << " among "
                                << items.join('|').toStdString();
  list->scrollToItem(found.first());
  display_->Click(list->viewport(), list->visualItemRect(found.first()).center());
  EXPECT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() == nullptr; }))
      << "the drop-down stayed";
}

void JourneyTest::PickDateFromCalendar(QDateTimeEdit& box, int day) {
  // The arrow sits at the right edge, so the click goes 8 pixels in from it: a box 120 by 24 is
  // clicked at (112, 12).
  display_->Click(&box, QPoint(box.width() - 8, box.height() / 2));
  QCalendarWidget* calendar = box.calendarWidget();
  ASSERT_TRUE(calendar && XDisplay::WaitUntil([&] { return calendar->isVisible(); }))
      << "no calendar dropped down";
  auto* days = calendar->findChild<QTableView*>();
  ASSERT_NE(days, nullptr);
  const QAbstractItemModel& model = *days->model();
  // The first and last weeks may show days of the months around the shown one.
  for (int row = 1; row < model.rowCount(); ++row) {
    // Row 0 holds the weekday names, so weeks start at row 1. A 28 in the first week belongs to
    // the month before, and a 3 in the last two rows to the month after; clicking either would
    // pick a date in the wrong month.
    if ((day > 20 && row == 1) || (day < 10 && row >= model.rowCount() - 2)) continue;
    for (int column = 0; column < model.columnCount(); ++column) {
      const QModelIndex index = model.index(row, column);
      if (model.data(index).toInt() != day) continue;
      display_->Click(days->viewport(), days->visualRect(index).center());
      EXPECT_TRUE(XDisplay::WaitUntil([&] { return !calendar->isVisible(); })) << "the calendar stayed";
      return;
    }
  }
  FAIL() << "no day " << day << " in the calendar";
}

void JourneyTest::ClickTreeItem(QTreeWidget& tree, const QString& text) {
  // The search goes through all levels of the tree, and when several items share the text the
  // first one found is used.
  const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_FALSE(found.isEmpty()) << "no tree item " << text.toStdString();
  tree.scrollToItem(found.first());
  display_->Click(tree.viewport(), tree.visualItemRect(found.first()).center());
}

void JourneyTest::ClickTreeCheckBox(QTreeWidget& tree, const QString& text) {
  const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_FALSE(found.isEmpty()) << "no tree item " << text.toStdString();
  QTreeWidgetItem& item = *found.first();
  tree.scrollToItem(&item);
  // The box is where the row's pixels change with its tick; the window hears nothing of the trial.
  const QRect row = tree.visualItemRect(&item);
  // The trial below changes the tick twice, so the real state is kept here and put back before the
  // click.
  const Qt::CheckState state = item.checkState(0);
  QImage off;
  QImage on;
  {
    // Blocking the model's signals also keeps the tree from reporting item changes. The blocker
    // ends with this inner scope, so the real click afterwards is reported normally.
    const QSignalBlocker quiet(tree.model());
    item.setCheckState(0, Qt::Unchecked);
    // grab() paints the row afresh into an image, so there is no need to wait for a repaint on the
    // screen.
    off = tree.viewport()->grab(row).toImage();
    item.setCheckState(0, Qt::Checked);
    on = tree.viewport()->grab(row).toImage();
    item.setCheckState(0, state);
  }
  // Grows to enclose all differing pixels, in coordinates of the row's image. If they span x 4 to
  // 16 and y 3 to 15 in a row starting at (0, 40), the click lands at (10, 49) in the viewport.
  QRect box;
  for (int y = 0; y < off.height(); ++y)
    for (int x = 0; x < off.width(); ++x)
      if (off.pixel(x, y) != on.pixel(x, y)) box |= QRect(x, y, 1, 1);
  // Identical images leave the rectangle empty, which means the tick changed nothing visible in
  // the row.
  ASSERT_TRUE(box.isValid()) << "no check box drawn for " << text.toStdString();
  display_->Click(tree.viewport(), box.translated(row.topLeft()).center());
}

void JourneyTest::ChooseComboItem(QComboBox& combo, const QString& text) {
  int found = -1;
  for (int i = 0; i < combo.count() && found < 0; ++i)
    if (combo.itemText(i).trimmed() == text) found = i;
  ASSERT_GE(found, 0) << "no item " << text.toStdString();
  display_->Click(&combo);
  QAbstractItemView& list = *combo.view();
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return list.isVisible(); })) << "the combo's list did not open";
  // The list may show a column other than the first, or a branch of a larger model, so the index
  // is built from the combo's own column and root.
  const QModelIndex index = combo.model()->index(found, combo.modelColumn(), combo.rootModelIndex());
  list.scrollTo(index);
  display_->Click(list.viewport(), list.visualRect(index).center());
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return !list.isVisible(); })) << "the combo's list stayed";
}

void JourneyTest::ClickTab(QTabWidget& tabs, int index) {
  Display().Click(tabs.tabBar(), tabs.tabBar()->tabRect(index).center());
  ASSERT_EQ(tabs.currentIndex(), index);
}

void JourneyTest::ClickCell(ui::Grid& grid, int row, int column) {
  display_->Click(grid.viewport(), CellMiddle(grid, row, column));
}

void JourneyTest::DoubleClickCell(ui::Grid& grid, int row, int column) {
  display_->DoubleClick(grid.viewport(), CellMiddle(grid, row, column));
}

void JourneyTest::TypeIntoCell(ui::Grid& grid, int row, int column, const std::string& text) {
  // The click makes the cell current first, so the keys that follow go to it.
  ClickCell(grid, row, column);
  display_->Type(text + "\n");
}

int JourneyTest::ColumnTitled(const ui::Grid& grid, const QString& caption) {
  // Results of this and RowHolding are in grid coordinates with titles counted, so they can be
  // passed straight to ClickCell. The first match wins.
  for (int column = 0; column < grid.ColumnCount(); ++column)
    if (grid.Text(0, column) == caption) return column;
  return -1;
}

int JourneyTest::RowHolding(const ui::Grid& grid, int column, const QString& text) {
  for (int row = 1; row < grid.RowCount(); ++row)
    if (grid.Text(row, column) == text) return row;
  return -1;
}

void JourneyTest::ClickToolBarButton(ui::ToolBar& bar, int position) {
  QWidget* button = bar.widgetForAction(bar.Button(position));
  ASSERT_NE(button, nullptr) << "no tool button " << position;
  display_->Click(button);
}

void JourneyTest::ClickCommandButton(ui::Window& window, const QString& command) {
  for (ui::Button* button : window.findChildren<ui::Button*>()) {
    // Hidden buttons carrying the same tag are passed over, since a click on the display could not
    // reach them.
    if (ui::Tag(button) == command && button->isVisible()) {
      display_->Click(button);
      return;
    }
  }
  FAIL() << "no visible button for " << command.toStdString();
}

void JourneyTest::ClickNamed(ui::Window& window, const QString& name) {
  auto* widget = window.Find<QWidget>(name);
  ASSERT_NE(widget, nullptr) << name.toStdString();
  display_->Click(widget);
}

void JourneyTest::ReceiveAndSave(ui::Window& receipt, const std::string& amount) {
  auto& account = *receipt.Find<QComboBox>(QStringLiteral("帐户组合框"));
  // The click opens the account list; Down and Return then choose from it by keyboard.
  Display().Click(&account);
  Display().PressKey("Down");
  Display().PressKey("Return");
  EXPECT_GE(account.currentIndex(), 0) << "no account chosen";
  auto& paid = *receipt.Find<QLineEdit>(QStringLiteral("收款金额编辑框"));
  Display().Click(&paid);
  paid.selectAll();
  Display().Type("\b" + amount);
  for (ui::ToolBar* bar : receipt.findChildren<ui::ToolBar*>()) {
    // Positions count from 0, so this is the third button. The count is tested first so that
    // shorter bars are never asked for it.
    if (bar->ButtonCount() > 2 && bar->Button(2)->text().contains(QStringLiteral("保存"))) {
      // Saving may delete the window, so only the guarded pointer is consulted after the click.
      const QPointer<ui::Window> guarded(&receipt);
      ClickToolBarButton(*bar, 2);
      if (guarded && !guarded->IsFinished()) guarded->Close();
      // Returning at once matters: the remaining bars in the loop may have been deleted together
      // with the window.
      return;
    }
  }
  ADD_FAILURE() << "no save button";
}

void JourneyTest::FillExpenseVoucher(ui::Window& voucher, const QString& partner, const QString& clerk,
                                     const QString& subject_id) {
  EXPECT_TRUE(ui::Choose(&voucher, QStringLiteral("往来单位组合框"), partner));
  EXPECT_TRUE(ui::Choose(&voucher, QStringLiteral("经手人组合框"), clerk));
  EXPECT_TRUE(ui::Choose(&voucher, QStringLiteral("帐户组合框"), QStringLiteral("维修现金")));
  auto& lines = *voucher.Find<ui::Grid>(QStringLiteral("高级表格1"));
  // The answer is scripted before the double click that opens the picker, because that window is
  // handled while the click is still being processed.
  dialogs.ModalWindow(QStringLiteral("请选择"), [subject_id](ui::Window& picker) {
    ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int r = 1; r < list.RowCount(); ++r)
      if (list.Text(r, list.ColumnCount() - 1) == subject_id) list.SetCurrentCell(r, 1);
    static_cast<PickerWindow&>(picker).OnChoose();
  });
  DoubleClickCell(lines, 1, 2);
  TypeIntoCell(lines, 1, 3, "120");
  ClickNamed(voucher, QStringLiteral("本次结算编辑框"));
  // Selecting everything first makes the typed 50 replace the proposed amount, and the Tab then
  // leaves the box.
  Display().PressKeyWithControl("a");
  Display().Type("50\t");
}

void JourneyTest::ClickNamedToClose(ui::Window& window, const QString& name) {
  // A window may delete itself once closed: only a guarded pointer may ask afterwards.
  const QPointer<ui::Window> guarded(&window);
  ClickNamed(window, name);
  EXPECT_TRUE(!guarded || guarded->IsFinished()) << name.toStdString() << " left its window open";
}

std::string JourneyTest::Stored(const std::string& sql) {
  // Each call opens its own connection, so it reads what the database holds and not the state of
  // the client's session.
  MysqlConnection db;
  if (!host_->Connect(db)) return "(no connection)";
  const std::optional<MysqlResult> result = db.Query(sql);
  // A failed query, no rows and, below, a NULL value all come back as an empty string; only a
  // failed connection has a text of its own.
  if (!result || result->rows.empty() || result->rows.front().empty()) return std::string();
  return result->rows.front().front().value_or(std::string());
}

}  // namespace vz::testing_support
