// FieldPanel: the editing cycle. A click commits the field being edited on the button's way down and
// puts the one edit box onto the clicked field on its way up; Enter steps to the next field; the first
// handler opens value lists and the drop-down hands its pick back through ApplyPopupSelection.
#include <QLineEdit>

#include <utility>

#include "client/documents/save_batch.h"
#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_layout.h"
#include "client/forms/field_panel.h"
#include "client/forms/field_text.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

// QLineEdit's own limit stands for "no maximum length".
constexpr int kUnlimitedLength = 32767;

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool IsMasked(const PanelField& field) {
  return field.input_type == "-1";
}

bool IsDateField(const PanelField& field) {
  return field.input_type == "6" || field.input_type == "7";
}

// Drop-down and browse fields without typing: the value comes from a list or a picker only.
bool IsPickOnly(const PanelField& field) {
  return field.input_type == "0" || field.input_type == "2";
}

// Whether a date field holds an unreadable typed date once the edit box is stored into it: the typed
// text cannot be read, or nothing was typed since the box was put on the field and it still shows the
// empty date the panel kept for an earlier unreadable one (passing through the field is no new date).
bool UnreadableAfterEdit(const PanelField& field, const QLineEdit& edit) {
  const std::string text = edit.text().toStdString();
  if (!edit.isModified() && text == field.value) return field.unreadable_date;
  return !forms::IsAcceptedDateText(text);
}

// A field's hidden value belongs to the text it came with: once the operator types over that text, the
// record it named is no longer the one shown. The text then keeps the value of the listed entry it
// names, or none, so that a save never stores the earlier pick under the typed name.
void KeepDataWithText(PanelField& field, const std::string& text) {
  if (field.input_type.empty() || IsDateField(field) || IsMasked(field) || field.data.empty()) return;
  const std::string shown = Trim(text);
  if (shown == Trim(field.value)) return;
  field.data.clear();
  for (const FieldOption& option : field.options) {
    if (!shown.empty() && Trim(option.text) == shown) {
      field.data = option.value;
      field.picked_data = option.value;
      field.picked_text = text;
      return;
    }
  }
}

void PutCaretAtEnd(QLineEdit& edit) {
  edit.deselect();
  edit.end(false);
}

}  // namespace

void FieldPanel::WindowProc(int message, int x, int y) {
  switch (message) {
    case kMouseMove:
      OnMouseMove(x, y);
      break;
    case kLeftButtonDown:
      CommitEdit(x, y);
      break;
    case kMouseLeave:
      // The box moving under the pointer is no pointer leaving the canvas (see MoveEditBoxOnto).
      if (!moving_edit_box_) CommitEdit(x, y);
      break;
    case kLeftButtonUp:
      BeginEditAt(x, y);
      break;
    default:
      break;
  }
}

void FieldPanel::OnMouseMove(int, int) {}

void FieldPanel::MoveEditBoxOnto(const PanelField& field) {
  if (!edit_box_) return;
  const std::optional<forms::CellRect> cell = forms::ParseCellRect(field.rect);
  if (!cell) {
    MoveEditBoxOutOfSight();
    return;
  }
  // Shown under the pointer, the box gets the pointer's entering at once on some window systems
  // (X11), while it still holds the text of the field it covered before and the new field is already
  // the active one: that text must not be committed into the new field.
  const bool was_moving = std::exchange(moving_edit_box_, true);
  edit_box_->hide();
  edit_box_->setGeometry(cell->left + 1, cell->top + 1, cell->width - 2, cell->height - 2);
  edit_box_->show();
  moving_edit_box_ = was_moving;
}

void FieldPanel::MoveEditBoxOutOfSight() {
  if (!edit_box_) return;
  edit_box_->move(-(edit_box_->x() + edit_box_->width()), edit_box_->y());
}

int FieldPanel::HitTest(int x, int y) {
  int hit = 0;
  for (int i = 1; i <= GetFieldCount(); ++i) {
    PanelField& field = fields_[std::size_t(i - 1)];
    field.active = 0;
    const std::optional<forms::CellRect> cell = forms::ParseCellRect(field.rect);
    if (!cell || !forms::InHitZone(*cell, field.input_type, x, y)) continue;
    field.active = 1;
    MoveEditBoxOnto(field);
    hit = i;
  }
  if (hit == 0) MoveEditBoxOutOfSight();
  return hit;
}

bool FieldPanel::IsLookupField(const PanelField& field) const {
  return !field.input_type.empty() && lookup_keys_.find("'" + field.key + "'") != std::string::npos;
}

// The edit box set for the kind of field it is put on: password entry and the clear text for a masked
// field, the length of a date, and no typing where the value comes from a list or picker only.
QString FieldPanel::EditBoxText(const PanelField& field) const {
  if (IsDateField(field))
    return ToQString(field.unreadable_date ? field.value
                                           : forms::DateFieldText(field.value, field.input_type));
  return ToQString(IsMasked(field) ? field.data : field.value);
}

void FieldPanel::PrepareEditBox(const PanelField& field) {
  QLineEdit& edit = *edit_box_;
  edit.show();
  edit.setEnabled(field.read_only != 1 && !IsPickOnly(field));
  edit.setEchoMode(IsMasked(field) ? QLineEdit::Password : QLineEdit::Normal);
  if (IsDateField(field)) {
    edit.setMaxLength(forms::DateFieldLength(field.input_type));
  } else {
    // Only a typed text is what its column stores; a pick or lookup field shows a name for an ID.
    const bool stores_text = !IsMasked(field) && !IsPickOnly(field) && !IsLookupField(field);
    const int size = stores_text && text_size_of_ ? text_size_of_(field.key) : 0;
    edit.setMaxLength(size > 0 ? size : kUnlimitedLength);
  }
  edit.setText(EditBoxText(field));
  edit.setFocus();
  PutCaretAtEnd(edit);
}

void FieldPanel::BeginEditAt(int x, int y) {
  const int c = HitTest(x, y);
  if (c < 1) return;
  DrawFieldFrame(c, 1);
  const PanelField field = fields_[std::size_t(c - 1)];
  if (edit_box_) PrepareEditBox(field);
  const std::optional<forms::CellRect> cell = forms::ParseCellRect(field.rect);
  const bool on_button = cell && forms::InButtonZone(*cell, x, y);
  if (field.read_only != 1 && (on_button || field.input_type == "0")) RunHandler(0);
}

void FieldPanel::CommitEdit(int, int) {
  const int a = GetActiveFieldIndex();
  if (!IsValidFieldIndex(a)) return;
  DrawFieldFrame(a, 0);
  PanelField& field = fields_[std::size_t(a - 1)];
  // A read-only field keeps its value: the edit box on it only shows it.
  if (!edit_box_ || field.read_only == 1) return;
  std::string text = edit_box_->text().toStdString();
  bool unreadable = false;
  if (IsDateField(field)) {
    // A date that cannot be read stays as typed, shown and refused by the save, until the operator
    // corrects it or clears the field.
    unreadable = UnreadableAfterEdit(field, *edit_box_);
  } else {
    // A text typed over a pick drops its record but stays shown as typed, whatever the field: the
    // save's check then takes the one record it names or refuses it naming the field and the text.
    KeepDataWithText(field, text);
  }
  field.value = text;
  field.unreadable_date = unreadable;
  if (IsMasked(field)) {
    field.data = text;
    field.value = forms::MaskedText(text);
  }
  DrawFieldText(canvas_, field.rect, field.value, field.read_only);
}

int FieldPanel::StoreEditBoxAndLeave() {
  const int a = GetActiveFieldIndex();
  if (a < 1) return -1;
  PanelField& current = fields_[std::size_t(a - 1)];
  current.active = 0;
  if (edit_box_ && current.read_only != 1) {
    const std::string text = edit_box_->text().toStdString();
    const bool unreadable = IsDateField(current) && UnreadableAfterEdit(current, *edit_box_);
    if (IsMasked(current)) {
      // The clear text stays hidden: it becomes the data and the cell shows asterisks.
      current.data = text;
      SetFieldValue(a, forms::MaskedText(text));
    } else {
      if (!IsDateField(current)) KeepDataWithText(current, text);
      SetFieldValue(a, text);
      // Stepped past as typed: a date text that cannot be read stays marked for the save's check.
      current.unreadable_date = unreadable;
    }
  }
  return a;
}

void FieldPanel::MoveToNextField() {
  const int a = StoreEditBoxAndLeave();
  if (a < 1) return;
  int n = NextEditableField(a + 1);
  if (n == 0 && step_out_) {
    DrawFieldFrame(a, 0);
    MoveEditBoxOutOfSight();
    // A copy: the routine may set another one while it runs.
    const std::function<void()> step_out = step_out_;
    step_out();
    return;
  }
  if (n == 0) n = NextEditableField(1);
  // A panel without an editable field keeps the edit box where it was.
  ArriveAt(n == 0 ? a : n);
}

void FieldPanel::MoveToPreviousField() {
  const int a = StoreEditBoxAndLeave();
  if (a < 1) return;
  int n = PreviousEditableField(a - 1);
  if (n == 0 && step_back_) {
    DrawFieldFrame(a, 0);
    MoveEditBoxOutOfSight();
    const std::function<void()> step_back = step_back_;
    step_back();
    return;
  }
  if (n == 0) n = PreviousEditableField(GetFieldCount());
  ArriveAt(n == 0 ? a : n);
}

bool FieldPanel::StepIntoFirstField() {
  const int first = NextEditableField(1);
  if (first == 0) return false;
  for (PanelField& field : fields_) field.active = 0;
  ArriveAt(first);
  return true;
}

bool FieldPanel::StepIntoLastField() {
  const int last = PreviousEditableField(GetFieldCount());
  if (last == 0) return false;
  for (PanelField& field : fields_) field.active = 0;
  ArriveAt(last);
  return true;
}

bool FieldPanel::StepIntoField(int index) {
  if (index < 1 || NextEditableField(index) != index) return false;
  for (PanelField& field : fields_) field.active = 0;
  ArriveAt(index, false);
  return true;
}

void FieldPanel::SetStepOut(std::function<void()> step_out) {
  step_out_ = std::move(step_out);
}

void FieldPanel::SetStepBack(std::function<void()> step_back) {
  step_back_ = std::move(step_back);
}

int FieldPanel::NextEditableField(int from) const {
  for (int i = std::max(from, 1); i <= GetFieldCount(); ++i) {
    const PanelField& field = fields_[std::size_t(i - 1)];
    const std::optional<forms::CellRect> cell = forms::ParseCellRect(field.rect);
    if (field.read_only != 1 && field.key != "-" && cell && cell->width > 0) return i;
  }
  return 0;
}

int FieldPanel::PreviousEditableField(int from) const {
  for (int i = std::min(from, GetFieldCount()); i >= 1; --i) {
    if (NextEditableField(i) == i) return i;
  }
  return 0;
}

void FieldPanel::ArriveAt(int index, bool offer_list) {
  PanelField& next = fields_[std::size_t(index - 1)];
  next.active = 1;
  const PanelField field = next;
  if (edit_box_) {
    MoveEditBoxOnto(field);
    PrepareEditBox(field);
    if (IsDateField(field)) edit_box_->setText(ToQString(field.value));
    PutCaretAtEnd(*edit_box_);
    // A number still to be given by the save is typed over, never appended to.
    if (field.value == kAutoNumberText) edit_box_->selectAll();
    // Nothing typed yet: an Enter now steps on instead of searching the list for the shown text.
    edit_box_->setModified(false);
  }
  // Every drop-down and picker field offers its list to the keyboard; a date drops down no calendar.
  if (offer_list && field.read_only != 1 &&
      forms::PictureForInputType(field.input_type) != forms::ButtonPicture::kNone && !IsDateField(field)) {
    const bool was_stepping = std::exchange(stepping_in_, true);
    RunHandler(0);
    stepping_in_ = was_stepping;
  }
  if (edit_box_ && !IsDropDownPopupOpen()) {
    // A field the edit box takes no typing for keeps the keyboard on the panel, for the step on.
    if (edit_box_->isEnabled()) {
      edit_box_->setFocus();
    } else if (QWidget* canvas = Canvas()) {
      // The window gives the keyboard back on activation only to a control that takes it.
      if (canvas->focusPolicy() == Qt::NoFocus) canvas->setFocusPolicy(Qt::ClickFocus);
      canvas->setFocus();
    }
  }
}

int FieldPanel::GetActiveFieldIndex() const {
  for (int i = 1; i <= GetFieldCount(); ++i) {
    if (fields_[std::size_t(i - 1)].active == 1) return i;
  }
  return -1;
}

std::string FieldPanel::GetActiveFieldKey() const {
  return GetFieldKey(GetActiveFieldIndex());
}

void FieldPanel::SetActiveFieldValue(std::string_view value) {
  const int a = GetActiveFieldIndex();
  if (a >= 1) SetFieldValue(a, value);
}

void FieldPanel::RunHandler(std::size_t position) {
  if (position >= handlers_.size()) return;
  // A copy: the routine may register or drop handlers while it runs.
  const std::function<void()> routine = handlers_[position].routine;
  if (routine) routine();
}

void FieldPanel::ShowOptionPopup(int flag) {
  if (flag != 1 || IsDropDownPopupOpen()) {
    CloseDropDownPopup();
    return;
  }
  if (canvas_) canvas_->setEnabled(false);
  const int b = GetActiveFieldIndex();
  if (b >= 1) {
    DropDownHandOver& hand_over = PopupHandOver();
    hand_over.options = fields_[std::size_t(b - 1)].options;
    hand_over.input_type = fields_[std::size_t(b - 1)].input_type;
    if (edit_box_) ui::SetTag(edit_box_, QString());
    hand_over.target_edit = edit_box_;
    hand_over.callback = popup_callback_;
    OpenDropDownPopup();
  }
  if (canvas_) canvas_->setEnabled(true);
}

bool FieldPanel::IsPopupOpen() const {
  return IsDropDownPopupOpen();
}

void FieldPanel::ApplyPopupSelection() {
  if (!edit_box_) return;
  const QString tag = ui::Tag(edit_box_);
  if (tag.isEmpty()) return;
  const int a = GetActiveFieldIndex();
  if (a < 1) return;
  SetFieldRecord(a, edit_box_->text().toStdString(), tag.toStdString());
  if (handlers_.size() >= 2) RunHandler(1);
}

}  // namespace vz
