// DropDownPopupWindow: the small borderless window that drops down under a field panel's edit box: a
// month calendar for date fields ("6", "7"), the field's option list for the others. A pick types the
// date or item text into the edit box, tags it ("1", or the option's value) and calls the panel back;
// Escape or a click elsewhere closes it without a pick. One exists at a time.
#pragma once

#include <QDate>
#include <QPointer>

#include "platform/ui/window.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vz {

namespace ui {
class Grid;
}

class DropDownPopupWindow : public ui::Window {
  Q_OBJECT

 public:
  // Built from the process-wide hand-over of the field panel.
  DropDownPopupWindow();

  // The month the calendar shows.
  QDate ShownDate() const { return shown_date_; }
  void FillCalendar(const QDate& date);
  void OnDayPicked(int row, int column);
  void OnListItemPicked(QListWidgetItem* item);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void keyPressEvent(QKeyEvent* event) override;
  // A mouse press anywhere outside the window and the target edit box closes the window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Pick(const QString& text, const QString& tag);

  ui::Grid* calendar_;
  QListWidget* list_;
  QPushButton* buttons_[4];
  QDate shown_date_;
};

// Lets field panels open the window (the drop-down hooks of client/forms).
void InstallDropDownPopup();
// The open window; null when none.
DropDownPopupWindow* CurrentDropDownPopup();

}  // namespace vz
