// The drop-down of a field panel on a real display (tests only): opened by a click on the field's button,
// and a pick by a click on a calendar day or a list item, or by the keyboard.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <QStringList>

#include <string_view>

#include "client/forms/field_layout.h"
#include "client/forms/field_panel.h"
#include "client/shell/drop_down_popup_window.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/x11/x_display.h"

namespace vz::testing_support {

// Clicks the button zone right of the field's cell; the drop-down it opened, or null (a failure).
inline DropDownPopupWindow* OpenFieldDropDown(XDisplay& display, FieldPanel& panel, std::string_view key) {
  const int index = panel.FindField(key);
  EXPECT_GT(index, 0) << key;
  const std::optional<forms::CellRect> cell = forms::ParseCellRect(panel.GetFieldRect(index));
  EXPECT_TRUE(cell) << key;
  if (index <= 0 || !cell) return nullptr;
  display.Click(panel.Canvas(), QPoint(cell->left + cell->width + forms::kButtonClickWidth / 2,
                                       cell->top + cell->height / 2));
  XDisplay::WaitUntil([] { return CurrentDropDownPopup() && CurrentDropDownPopup()->isVisible(); });
  DropDownPopupWindow* popup = CurrentDropDownPopup();
  EXPECT_NE(popup, nullptr) << key << ": no drop-down";
  return popup;
}

// The calendar's cell that shows the day of the shown month.
inline QRect CalendarDayRect(DropDownPopupWindow& popup, int day) {
  auto* calendar = popup.Find<ui::Grid>(QStringLiteral("高级表格1"));
  if (!calendar) return {};
  for (int row = 2; row < calendar->RowCount(); ++row) {
    for (int column = 0; column < calendar->ColumnCount(); ++column) {
      if (calendar->Text(row, column) == QString::number(day))
        return calendar->visualRect(calendar->model()->index(row, column));
    }
  }
  return {};
}

// A click on the day of the shown month in the calendar.
inline void ClickCalendarDay(XDisplay& display, DropDownPopupWindow& popup, int day) {
  auto* calendar = popup.Find<ui::Grid>(QStringLiteral("高级表格1"));
  ASSERT_NE(calendar, nullptr);
  const QRect cell = CalendarDayRect(popup, day);
  ASSERT_TRUE(cell.isValid()) << "no day " << day;
  display.Click(calendar->viewport(), cell.center());
}

// A click on the list item that shows the text.
inline void ClickListItem(XDisplay& display, DropDownPopupWindow& popup, const QString& text) {
  auto* list = popup.Find<QListWidget>(QStringLiteral("超级列表框1"));
  ASSERT_NE(list, nullptr);
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty()) << text.toStdString();
  display.Click(list->viewport(), list->visualItemRect(found.front()).center());
}

}  // namespace vz::testing_support
