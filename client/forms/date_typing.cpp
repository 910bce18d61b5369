#include "client/forms/date_typing.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "client/forms/field_panel.h"
#include "client/forms/field_text.h"

namespace vz {

namespace {

bool IsDateSeparator(QChar c) {
  return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char(' ') || c == QLatin1Char(':');
}

// A typed separator steps over the box's separator at the caret (whichever of them was typed), so that a
// date typed with its separators lands as the same date typed as digits alone; elsewhere it does nothing.
void StepOverSeparator(QLineEdit& edit_box) {
  const int caret = edit_box.hasSelectedText() ? edit_box.selectionStart() : edit_box.cursorPosition();
  const QString text = edit_box.text();
  if (caret < text.size() && IsDateSeparator(text.at(caret))) edit_box.setCursorPosition(caret + 1);
}

}  // namespace

int HandleDateEditKey(QLineEdit& edit_box, int key_code) {
  if (edit_box.selectedText().size() > 1) edit_box.setCursorPosition(edit_box.selectionStart());
  constexpr int kLeft = 37, kRight = 39, kMinus = 189, kBackspace = 8, kDelete = 46;
  if (key_code == kLeft || key_code == kRight) return 1;
  if (key_code == kMinus || key_code == kBackspace || key_code == kDelete) return 0;
  // An empty date starts empty: the first digit typed into it starts from the empty date's mask.
  if (edit_box.text().isEmpty() && key_code >= '0' && key_code <= '9') {
    edit_box.setText(QStringLiteral("0000-00-00 00:00").left(edit_box.maxLength() >= 16 ? 16 : 10));
    edit_box.setCursorPosition(0);
  }
  const int caret = edit_box.hasSelectedText() ? edit_box.selectionStart() : edit_box.cursorPosition();
  const QString text = edit_box.text();
  if (caret >= text.size()) return 0;
  int at = caret;
  const QChar here = text.at(at);
  if ((here == QLatin1Char('-') || here == QLatin1Char(' ') || here == QLatin1Char(':')) &&
      at + 1 < text.size()) {
    ++at;
  }
  edit_box.setSelection(at, 1);
  return 1;
}

int VirtualKeyCode(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Minus:
      return 189;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    default:
      break;
  }
  if ((qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) || (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z))
    return qt_key;
  return qt_key > 0 && qt_key < 0x80 ? qt_key : 0;
}

bool RefuseDateBoxKey(QLineEdit& edit_box, const QKeyEvent& key, bool may_clear) {
  const int code = VirtualKeyCode(key.key());
  if (may_clear && (code == 8 || code == 46) && !edit_box.text().isEmpty() &&
      edit_box.selectedText() == edit_box.text())
    return false;
  const bool typing = !key.text().isEmpty() && key.text().front().isPrint();
  if (typing && IsDateSeparator(key.text().front())) {
    StepOverSeparator(edit_box);
    return true;
  }
  // Only digits go into the box: a letter would make the date unreadable.
  if (typing && !key.text().front().isDigit()) return true;
  if (!typing && code != 8 && code != 46 && code != 37 && code != 39) return false;
  return HandleDateEditKey(edit_box, code) == 0;
}

bool IsMoveOnKey(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return true;
    default:
      return false;
  }
}

std::string UnreadableDateMessage(std::initializer_list<const FieldPanel*> panels) {
  for (const FieldPanel* panel : panels) {
    for (int i = 1; panel && i <= panel->GetFieldCount(); ++i) {
      const std::string type = panel->GetFieldInputType(i);
      if (type != "6" && type != "7") continue;
      // The empty date an older record holds, or a field left alone, is no refusal: only a typed date
      // the panel could not read (kept as the empty date) or a text that is no date at all.
      if (panel->HasUnreadableDate(i) || !forms::IsAcceptedDateText(panel->GetFieldValue(i)))
        return "【" + panel->GetFieldCaption(i) + "】 信息日期格式错误！";
    }
  }
  return {};
}

}  // namespace vz
