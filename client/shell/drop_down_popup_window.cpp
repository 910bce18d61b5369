#include "client/shell/drop_down_popup_window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "client/forms/drop_down_hand_over.h"
#include "client/shell/date_texts.h"
#include "common/text.h"
#include "platform/ui/after_handler.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

constexpr int kWidth = 219;
constexpr int kHeight = 233;

QPointer<DropDownPopupWindow>& OpenWindow() {
  static QPointer<DropDownPopupWindow> window;
  return window;
}

// The keyboard back in the field the list dropped down from, once the list is gone: on a display
// without a window manager nothing else hands it back to the field's window.
void GiveKeyboardBack(QLineEdit* target) {
  if (!target || !target->isVisible()) return;
  target->activateWindow();
  // A field that takes no typing (its list or picker only) keeps the keyboard on its panel.
  if (QWidget* panel = target->parentWidget(); !target->isEnabled() && panel) {
    // The window gives the keyboard back on activation only to a control that takes it.
    if (panel->focusPolicy() == Qt::NoFocus) panel->setFocusPolicy(Qt::ClickFocus);
    panel->setFocus();
  } else {
    target->setFocus();
  }
}

bool IsCalendar(const std::string& input_type) {
  return input_type == "6" || input_type == "7";
}

}  // namespace

DropDownPopupWindow::DropDownPopupWindow() {
  resize(kWidth, kHeight);
  calendar_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  list_ = Add<QListWidget>(QStringLiteral("超级列表框1"));
  const char* names[4] = {"超级按钮_上年", "超级按钮_上月", "超级按钮_下月", "超级按钮_下年"};
  const char* captions[4] = {"《", "<", ">", "》"};
  const int months[4] = {-12, -1, 1, 12};
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = Add<QPushButton>(QString::fromUtf8(names[i]));
    buttons_[i]->setText(QString::fromUtf8(captions[i]));
    const int step = months[i];
    connect(buttons_[i], &QPushButton::clicked, this,
            [this, step] { FillCalendar(shown_date_.addMonths(step)); });
  }
  connect(calendar_, &ui::Grid::CellClicked, this, &DropDownPopupWindow::OnDayPicked);
  connect(list_, &QListWidget::itemClicked, this, &DropDownPopupWindow::OnListItemPicked);
  // The list takes Up, Down, Enter and Tab; a character typed while it is down goes on into the field
  // (whose Enter then searches the list for the typed text), and the list closes.
  ui::OnEvent(list_, QEvent::KeyPress, [this](QEvent* event) {
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (key.key() == Qt::Key_Tab) {
      OnListItemPicked(list_->currentItem());
      return true;
    }
    const QString text = key.text();
    const bool typed = !text.isEmpty() && text.front().isPrint() &&
                       !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    QLineEdit* target = PopupHandOver().target_edit;
    if (!typed || !target || !target->isEnabled()) return false;
    Destroy();
    GiveKeyboardBack(target);
    QKeyEvent forwarded(QEvent::KeyPress, key.key(), key.modifiers(), text);
    QCoreApplication::sendEvent(target, &forwarded);
    return true;
  });
}

void DropDownPopupWindow::OnCreate() {
  SetBorderless(true);
  QCoreApplication::instance()->installEventFilter(this);
  const DropDownHandOver& hand_over = PopupHandOver();
  QLineEdit* target = hand_over.target_edit;
  if (target && !IsCalendar(hand_over.input_type) && target->width() > 200) resize(target->width(), kHeight);
  if (target) {
    const QPoint top_left = target->mapToGlobal(QPoint(0, 0));
    const int bottom = top_left.y() + target->height();
    const QScreen* screen = target->screen() ? target->screen() : QGuiApplication::primaryScreen();
    const int screen_height = screen ? screen->geometry().height() : 0;
    move(top_left.x(), bottom + height() > screen_height ? top_left.y() - height() : bottom + 2);
  }
  calendar_->setGeometry(-1, -1, width(), height());
  list_->setGeometry(0, 0, width(), height());
  calendar_->hide();
  list_->hide();
  for (QPushButton* button : buttons_) button->hide();

  if (IsCalendar(hand_over.input_type)) {
    const int column_width = calendar_->width() / 7 - 1;
    const int row_height = calendar_->height() / 8 - 1;
    calendar_->SetTitleRows(0);
    calendar_->SetRowCount(8);
    calendar_->SetColumnCount(7);
    calendar_->SetDefaultRowHeight(row_height);
    for (int c = 0; c < 7; ++c) calendar_->SetColumnWidth(c, column_width);
    const int lefts[4] = {2, column_width + 2, 5 * column_width, 6 * column_width};
    for (int i = 0; i < 4; ++i) {
      buttons_[i]->setGeometry(calendar_->x() + lefts[i], calendar_->y() + 2, column_width, row_height);
      buttons_[i]->show();
      buttons_[i]->raise();
    }
    calendar_->show();
    const QDate typed =
        target ? QDate::fromString(target->text().left(10), QStringLiteral("yyyy-MM-dd")) : QDate();
    FillCalendar(typed.isValid() ? typed : QDate::currentDate());
    calendar_->setFocus();
    return;
  }
  list_->clear();
  for (const FieldOption& option : hand_over.options) {
    auto* item = new QListWidgetItem(QString::fromStdString(option.text), list_);
    // A value that is not a number reaches the field as 0.
    item->setData(Qt::UserRole, LeadingInteger(option.value));
  }
  list_->show();
  list_->setFocus();
}

void DropDownPopupWindow::FillCalendar(const QDate& date) {
  shown_date_ = date;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 7; ++c) {
      calendar_->SetText(r, c, QString());
      calendar_->SetTextColor(QRect(c, r, 1, 1), QColor());
    }
  }
  calendar_->Split(0, 2);
  calendar_->Merge(ui::CellRange(0, 2, 0, 4));
  calendar_->SetReadOnly(calendar_->All(), true);
  calendar_->SetAlignment(calendar_->All(), Qt::AlignCenter);
  const QStringList weekdays = {"日", "一", "二", "三", "四", "五", "六"};
  for (int c = 0; c < 7; ++c) calendar_->SetText(1, c, weekdays[c]);
  calendar_->SetText(0, 2, QStringLiteral("%1年%2月").arg(date.year()).arg(date.month()));
  const QDate first(date.year(), date.month(), 1);
  int column = first.dayOfWeek() % 7;  // Sunday first
  int row = 2;
  const QDate today = QDate::currentDate();
  for (int day = 1; day <= first.daysInMonth(); ++day) {
    calendar_->SetText(row, column, QString::number(day));
    // The keys start from the shown day: Down + Return picks the same day a week later.
    if (day == date.day()) calendar_->SetCurrentCell(row, column);
    if (QDate(date.year(), date.month(), day) == today)
      calendar_->SetTextColor(QRect(column, row, 1, 1), Qt::red);
    if (++column > 6) {
      column = 0;
      ++row;
    }
  }
}

void DropDownPopupWindow::OnDayPicked(int row, int column) {
  const QString day = calendar_->Text(row, column);
  if (row < 2 || day.isEmpty()) return;
  const QDate picked(shown_date_.year(), shown_date_.month(), day.toInt());
  QString text = picked.toString(QStringLiteral("yyyy-MM-dd"));
  // A date-time field takes the picked day at the time of day of the session's clock.
  if (PopupHandOver().input_type == "7")
    text += QLatin1Char(' ') + QString::fromStdString(SessionStampText().substr(11, 5));
  Pick(text, QStringLiteral("1"));
}

void DropDownPopupWindow::OnListItemPicked(QListWidgetItem* item) {
  if (!item) return;
  Pick(item->text(), QString::number(item->data(Qt::UserRole).toLongLong()));
}

void DropDownPopupWindow::Pick(const QString& text, const QString& tag) {
  const DropDownHandOver hand_over = PopupHandOver();
  if (QLineEdit* target = hand_over.target_edit) {
    target->setText(text);
    ui::SetTag(target, tag);
    target->end(false);
  }
  Destroy();
  GiveKeyboardBack(hand_over.target_edit);
  // The callback may send requests and show boxes, which run events: it runs once the grid's or the
  // list's click has been handled, never while the closed window's handler is still on the stack.
  if (hand_over.callback) ui::AfterHandler(nullptr, hand_over.callback);
}

void DropDownPopupWindow::OnDestroy() {
  QCoreApplication::instance()->removeEventFilter(this);
}

bool DropDownPopupWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* target = PopupHandOver().target_edit;
    const bool inside = widget == this || isAncestorOf(widget) || (target && widget == target);
    if (!inside && !IsFinished()) Destroy();
  }
  return ui::Window::eventFilter(watched, event);
}

void DropDownPopupWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Destroy();
    GiveKeyboardBack(PopupHandOver().target_edit);
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (list_->isVisible()) {
      OnListItemPicked(list_->currentItem());
    } else if (calendar_->isVisible() && calendar_->CurrentRow() >= 0) {
      OnDayPicked(calendar_->CurrentRow(), calendar_->CurrentColumn());
    }
    return;
  }
  ui::Window::keyPressEvent(event);
}

DropDownPopupWindow* CurrentDropDownPopup() {
  DropDownPopupWindow* window = OpenWindow();
  return window && !window->IsFinished() ? window : nullptr;
}

void InstallDropDownPopup() {
  SetDropDownPopupHooks({
      [] {
        if (OpenWindow()) OpenWindow()->Destroy();
        OpenWindow() = new DropDownPopupWindow;
        // Owned by the panel's window: a modal window (a document, a picker) blocks every window but
        // its own, and the drop-down must take clicks and keys wherever its panel lives.
        QLineEdit* target = PopupHandOver().target_edit;
        OpenWindow()->Show(target ? target->window() : nullptr);
      },
      [] {
        if (OpenWindow()) OpenWindow()->Destroy();
      },
      [] { return OpenWindow() && !OpenWindow()->IsFinished(); },
  });
}

}  // namespace vz
