// FieldPanel: construction, binding to a window, loading fields from a layout text and the per-field
// accessors. Drawing is in field_panel_drawing.cpp, editing in field_panel_editing.cpp.
#include "client/forms/field_panel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>

#include "client/documents/layout_text.h"
#include "client/forms/date_typing.h"
#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_layout.h"
#include "common/layout_json.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/column_captions.h"

namespace vz {

namespace {

// Changes A to Z only. The bytes of other UTF-8 characters lie outside that range and pass through
// unchanged.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

// The hooks of one Attach: mouse events of the canvas, the pointer entering the edit box and the keys
// typed into a date field reach the panel before the controls handle them as usual. Dropped on the next
// Attach or with the panel.
struct FieldPanel::Binding : QObject {
  Binding(FieldPanel* panel, QWidget* canvas, QWidget* edit_box)
      : panel_(panel), canvas_(canvas), edit_box_(edit_box) {
    // Qt calls the filter before the canvas handles an event itself. The edit box is optional,
    // hence the test below.
    canvas->installEventFilter(this);
    if (edit_box) edit_box->installEventFilter(this);
  }

  // Every editable date field of every panel takes typing by the one date-typing rule.
  bool RefuseDateKey(const QKeyEvent& key) const {
    // FieldAt gives null when no valid field is active; the key then goes through as usual.
    const PanelField* field = panel_->FieldAt(panel_->GetActiveFieldIndex());
    auto* box = qobject_cast<QLineEdit*>(edit_box_.data());
    const bool date = field && (field->input_type == "6" || field->input_type == "7");
    // A read-only field is left out, as are panels whose edit box is missing or already destroyed,
    // where the cast gives null.
    return box && date && field->read_only != 1 && RefuseDateBoxKey(*box, key, true);
  }

  ~Binding() override {
    // The QPointers turn null when a control is destroyed first, so the filter is only taken off
    // controls that still exist.
    if (canvas_) canvas_->removeEventFilter(this);
    if (edit_box_) edit_box_->removeEventFilter(this);
  }

  // Returns false except for a refused date key, so the controls still handle the events that the
  // panel has seen.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == canvas_) {
      switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
          auto* mouse = static_cast<QMouseEvent*>(event);
          const QPoint point = mouse->position().toPoint();
          // Moves are passed on whatever button is held, presses and releases for the left button
          // only. A double click counts as another press, because Qt sends it in place of the
          // second one.
          if (event->type() == QEvent::MouseMove) {
            panel_->WindowProc(FieldPanel::kMouseMove, point.x(), point.y());
          } else if (mouse->button() == Qt::LeftButton) {
            panel_->WindowProc(event->type() == QEvent::MouseButtonRelease ? FieldPanel::kLeftButtonUp
                                                                           : FieldPanel::kLeftButtonDown,
                               point.x(), point.y());
          }
          break;
        }
        case QEvent::Leave:
          panel_->WindowProc(FieldPanel::kMouseLeave, 0, 0);
          break;
        default:
          break;
      }
    } else if (watched == edit_box_ && event->type() == QEvent::Enter) {
      // The pointer moving onto the edit box leaves the canvas itself.
      panel_->WindowProc(FieldPanel::kMouseLeave, 0, 0);
    } else if (watched == edit_box_ && event->type() == QEvent::KeyPress) {
      // True swallows the key, so the edit box never sees it.
      return RefuseDateKey(*static_cast<QKeyEvent*>(event));
    }
    return false;
  }

  // A plain pointer is enough: the panel owns this binding and drops it in its destructor.
  FieldPanel* panel_;
  QPointer<QWidget> canvas_;
  QPointer<QWidget> edit_box_;
};

FieldPanel::FieldPanel() {
  Initialize();
}

// The copy has to build its own popup callback, since the other panel's callback applies the pick
// to that panel.
FieldPanel::FieldPanel(const FieldPanel& other) {
  CopySettingsFrom(other);
  Initialize();
}

FieldPanel& FieldPanel::operator=(const FieldPanel& other) {
  if (this != &other) CopySettingsFrom(other);
  return *this;
}

FieldPanel::~FieldPanel() {
  // The captions it offered for its stored columns (BindStoredColumns) go with it.
  ui::RemoveColumnCaptions(this);
  if (IsDropDownPopupOpen()) CloseDropDownPopup();
  // The filters come off while the panel's other members still exist, because the binding calls
  // into the panel on mouse events.
  binding_.reset();
}

void FieldPanel::Initialize() {
  // The drop-down may call back after the panel is gone; the callback then does nothing.
  popup_callback_ = [this, alive = std::weak_ptr<int>(alive_)] {
    // The weak pointer does not keep alive_ in being, so lock() gives null once the panel is gone,
    // and `this` is used only after that test.
    if (alive.lock()) ApplyPopupSelection();
  };
}

// Takes fields, handlers and layout settings. Canvas, edit box, binding and popup callback are
// left out, as they belong to one panel in one window; a copied panel needs its own Attach.
void FieldPanel::CopySettingsFrom(const FieldPanel& other) {
  fields_ = other.fields_;
  handlers_ = other.handlers_;
  lookup_keys_ = other.lookup_keys_;
  extra_text_ = other.extra_text_;
  row_height_ = other.row_height_;
  left_margin_ = other.left_margin_;
  top_margin_ = other.top_margin_;
  columns_per_row_ = other.columns_per_row_;
  text_size_of_ = other.text_size_of_;
}

void FieldPanel::Attach(ui::Canvas* canvas, QLineEdit* edit_box, std::string_view layout_text,
                        std::string_view section, int all_keys) {
  // Dropped first, so that the old controls stop reporting here before new ones are taken.
  binding_.reset();
  canvas_ = canvas;
  // A null canvas only detaches: fields, edit box and row height stay as they are.
  if (!canvas) return;
  edit_box_ = edit_box;
  if (edit_box) {
    edit_box->hide();
    // The box then uses the canvas's coordinates, the same as the cells. As its parent, the canvas
    // also deletes the box when it is destroyed itself.
    if (edit_box->parentWidget() != canvas) edit_box->setParent(canvas);
  }
  row_height_ = forms::kDefaultRowHeight;
  fields_.clear();
  // With an empty text the panel ends up without fields, ready for AddField.
  if (!layout_text.empty()) LoadFields(layout_text, section, all_keys);
  binding_ = std::make_unique<Binding>(this, canvas, edit_box);
}

void FieldPanel::LoadFields(std::string_view layout_text, std::string_view section, int all_keys,
                            int clear_first) {
  if (section.empty()) section = "H";
  // Clearing comes before the parse, so with clear_first 1 an unreadable text leaves an empty
  // panel. With 0 the fields already there survive it.
  if (clear_first == 1) fields_.clear();
  LayoutJson layout;
  InitLayoutJson(layout);
  if (!layout.Parse(layout_text)) return;
  for (const std::string& key : layout.GetMemberNames(LayoutPath({section}))) {
    // Reads one member of the current entry, for example H, DWID, "w" for its width.
    const auto entry = [&](std::string_view name) {
      return layout.GetValue(LayoutPath({section, key, name}));
    };
    const double width = LeadingNumber(entry("w"));
    if (!(width > kNumberTolerance || all_keys == 1)) continue;
    AddField(entry("c"), key, int(std::trunc(width)), 0, entry("cc"));
    // AddField appends, so the count is also the number of the new field, which the setters below
    // need.
    const int last = GetFieldCount();
    SetFieldInputType(last, entry("t"));
    SetFieldRequired(last, entry("n"));
    SetFieldAttribute1(last, entry("x"));
    SetFieldAttribute2(last, entry("g"));
    SetFieldPartnerType(last, entry("l"));
    SetFieldReadOnly(last, entry("p") == "1" ? 1 : 0);
  }
}

void FieldPanel::AddField(std::string_view caption, std::string_view key, int width, int masked,
                          std::string_view span) {
  PanelField field;
  field.key = key;
  field.caption = caption;
  // The width is kept as text; GetFieldWidth reads the number back.
  field.width = std::to_string(width);
  // "-1" marks a masked field. It gets no button picture and keeps its full width, but a click
  // just right of its cell still counts as a hit.
  field.input_type = masked == 1 ? "-1" : "";
  field.span = forms::SpanFromText(span);
  fields_.push_back(std::move(field));
}

void FieldPanel::SetTextSizes(std::function<int(std::string_view key)> size_of) {
  text_size_of_ = std::move(size_of);
}

void FieldPanel::SetColumnCount(int columns) {
  columns_per_row_ = columns;
}

// Field numbers start at 1, the vector at 0. Getters and setters go through here, and a number out
// of range gives null, which they answer with a default or by doing nothing.
PanelField* FieldPanel::FieldAt(int index) {
  return IsValidFieldIndex(index) ? &fields_[std::size_t(index - 1)] : nullptr;
}

const PanelField* FieldPanel::FieldAt(int index) const {
  return IsValidFieldIndex(index) ? &fields_[std::size_t(index - 1)] : nullptr;
}

int FieldPanel::GetFieldCount() const {
  return int(fields_.size());
}

int FieldPanel::IsValidFieldIndex(int index) const {
  return index >= 1 && index <= GetFieldCount() ? 1 : 0;
}

// Compares case exactly and returns the first match, or -1, which no accessor takes for a field.
int FieldPanel::FindField(std::string_view key) const {
  for (int i = 1; i <= GetFieldCount(); ++i) {
    if (fields_[std::size_t(i - 1)].key == key) return i;
  }
  return -1;
}

int FieldPanel::RemoveField(int index) {
  if (!IsValidFieldIndex(index)) return 0;
  // The fields behind it move up one place, so numbers kept from before then mean other fields.
  fields_.erase(fields_.begin() + (index - 1));
  return 1;
}

int FieldPanel::SetFieldInputType(int index, std::string_view type) {
  PanelField* field = FieldAt(index);
  if (!field) return 0;
  field->input_type = type;
  return 1;
}

// Writes out one getter per text member. A number out of range gives an empty text, the same as a
// field whose member is empty.
#define VZ_TEXT_GETTER(Name, member)              \
  std::string FieldPanel::Name(int index) const { \
    const PanelField* field = FieldAt(index);     \
    return field ? field->member : std::string(); \
  }

VZ_TEXT_GETTER(GetFieldKey, key)
VZ_TEXT_GETTER(GetFieldCaption, caption)
VZ_TEXT_GETTER(GetFieldRect, rect)
VZ_TEXT_GETTER(GetFieldRequired, required)
VZ_TEXT_GETTER(GetFieldInputType, input_type)
VZ_TEXT_GETTER(GetFieldAttribute1, attribute1)
VZ_TEXT_GETTER(GetFieldAttribute2, attribute2)
VZ_TEXT_GETTER(GetFieldExtraText, extra_text)
VZ_TEXT_GETTER(GetFieldPartnerType, partner_type)
VZ_TEXT_GETTER(GetFieldValue, value)
VZ_TEXT_GETTER(GetFieldData, data)
VZ_TEXT_GETTER(GetFieldPickedText, picked_text)
VZ_TEXT_GETTER(GetFieldPickedData, picked_data)
#undef VZ_TEXT_GETTER

#define VZ_TEXT_SETTER(Name, member)                              \
  void FieldPanel::Name(int index, std::string_view text) {       \
    if (PanelField* field = FieldAt(index)) field->member = text; \
  }

VZ_TEXT_SETTER(SetFieldKey, key)
VZ_TEXT_SETTER(SetFieldCaption, caption)
VZ_TEXT_SETTER(SetFieldRect, rect)
VZ_TEXT_SETTER(SetFieldAttribute1, attribute1)
VZ_TEXT_SETTER(SetFieldAttribute2, attribute2)
VZ_TEXT_SETTER(SetFieldPartnerType, partner_type)
VZ_TEXT_SETTER(SetFieldRequired, required)
VZ_TEXT_SETTER(SetFieldExtraText, extra_text)
#undef VZ_TEXT_SETTER

void FieldPanel::SetFieldData(int index, std::string_view data) {
  PanelField* field = FieldAt(index);
  if (!field) return;
  field->data = data;
  // The picked pair holds the data together with the text it belongs to, so the field's value has
  // to be set before this call.
  field->picked_data = data;
  field->picked_text = field->value;
}

void FieldPanel::SetFieldRecord(int index, std::string_view text, std::string_view data) {
  // The order matters: SetFieldData copies the current value into picked_text, and the other way
  // round would pair the old text with the new data.
  SetFieldValue(index, text);
  SetFieldData(index, data);
}

int FieldPanel::GetFieldWidth(int index) const {
  const PanelField* field = FieldAt(index);
  // -1 means no such field, which keeps it apart from a field of width 0.
  return field ? int(LeadingInteger(field->width)) : -1;
}

int FieldPanel::GetFieldReadOnly(int index) const {
  const PanelField* field = FieldAt(index);
  // A number out of range answers 0, the same as an editable field.
  return field ? field->read_only : 0;
}

int FieldPanel::GetFieldExtraNumber(int index) const {
  const PanelField* field = FieldAt(index);
  return field ? field->extra_number : -1;
}

void FieldPanel::SetFieldWidth(int index, int width) {
  // Changes the stored width only; the field's rect stays as it was and nothing is redrawn.
  if (PanelField* field = FieldAt(index)) field->width = std::to_string(width);
}

void FieldPanel::SetFieldReadOnly(int index, int read_only) {
  PanelField* field = FieldAt(index);
  // An unchanged flag returns early and saves the redraw.
  if (!field || field->read_only == read_only) return;
  field->read_only = read_only;
  // The value is drawn grey while it cannot be edited: a field unlocked or locked shows it at once.
  DrawFieldText(canvas_, field->rect, field->value, field->read_only);
}

void FieldPanel::SetFieldValue(int index, std::string_view value) {
  StoreFieldValue(index, value, 1);
}

// Common path for a new value: store it, draw it when repaint is 1, and bring an open edit box
// into line. Picked text and data are left alone; SetFieldRecord sets those too.
void FieldPanel::StoreFieldValue(int index, std::string_view value, int repaint) {
  PanelField* field = FieldAt(index);
  if (!field) return;
  field->value = value;
  // The mark belonged to the text that is being replaced.
  field->unreadable_date = false;
  if (repaint == 1) DrawFieldText(canvas_, field->rect, field->value, field->read_only);
  // The field being edited shows the value set now, or the next commit would write the edit box's
  // older text back over it (a save that shows the stored number, then a second save).
  if (field->active == 1 && edit_box_ && edit_box_->isVisible()) {
    const QString shown = EditBoxText(*field);
    // Set only when it differs, because setText moves the cursor to the end and clears the undo
    // history.
    if (edit_box_->text() != shown) edit_box_->setText(shown);
  }
}

bool FieldPanel::HasUnreadableDate(int index) const {
  const PanelField* field = FieldAt(index);
  return field && field->unreadable_date;
}

int FieldPanel::SetFieldDataByKey(std::string_view key, std::string_view data) {
  for (PanelField& field : fields_) {
    // Only the field's key is lowered, so `key` must come in lower case: "dwid" finds DWID, "DWID"
    // finds nothing. The first match takes the data and the result is 1.
    if (LowerAscii(field.key) == key) {
      field.data = data;
      field.picked_data = data;
      field.picked_text = field.value;
      return 1;
    }
  }
  return 0;
}

void FieldPanel::SetPanelExtraText(std::string_view text) {
  extra_text_ = text;
}

void FieldPanel::InspectFieldRect(int, int) {}

void FieldPanel::SetLookupKeys(std::string_view keys) {
  lookup_keys_ = keys;
}

void FieldPanel::AddFieldOption(int index, std::string_view text, std::string_view value) {
  // The option keeps its own copies of both texts, so the caller's views may end after the call.
  if (PanelField* field = FieldAt(index)) field->options.push_back({std::string(text), std::string(value)});
}

void FieldPanel::ClearFieldOptions(int index) {
  if (PanelField* field = FieldAt(index)) field->options.clear();
}

void FieldPanel::AddEventHandler(int kind, std::function<void()> routine) {
  // Handlers add up: a second one of the same kind does not replace the first.
  handlers_.push_back({kind, std::move(routine)});
}

QLineEdit* FieldPanel::EditBox() const {
  return edit_box_;
}

ui::Canvas* FieldPanel::Canvas() const {
  return canvas_;
}

}  // namespace vz
