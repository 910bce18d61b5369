// FieldPanel: the form engine of document heads and footers, record edit windows, search panels and the
// login window. The panel paints every field (caption, framed cell, button picture) onto one canvas and
// moves one shared edit box onto the field being edited. Field indexes are 1-based; texts are UTF-8.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;
class QObject;

namespace vz {

namespace ui {
class Canvas;
}

// One item of a field's drop-down list: the shown text and the value the pick stores as the field's data.
struct FieldOption {
  std::string text;
  std::string value;
};

// One field of a panel. Texts hold numbers as their decimal text where the layout text gives numbers.
struct PanelField {
  std::string key;         // column name ("DWID", "RQ"); "-" marks a separator or group title
  std::string caption;     // label drawn left of the cell
  std::string width;       // label gap plus cell, in pixels
  std::string required;    // "1": required, caption drawn in blue
  std::string input_type;  // "0".."7", "-1" (masked) or "" (plain)
  std::string rect;        // the cell as "left,top,width,height"; empty for a separator
  std::string value;       // the text shown in the cell
  std::string data;        // the hidden value: the picked record's ID, a masked field's clear text
  std::string attribute1;  // warehouse kind of a warehouse field: "0" company, "1" staff
  std::string attribute2;  // goods condition: "0" good, "1" scrap
  int active = 0;          // 1 for the field that holds the edit box
  int read_only = 0;
  int extra_number = 0;
  std::string extra_text;    // free text kept for the host window
  std::string partner_type;  // partner filter of a partner field ("0" = manufacturers)
  std::vector<FieldOption> options;
  int span = 1;  // field columns spanned when the panel has a column count
  // A date field whose typed text could not be read: the panel kept the empty date in its place. A
  // readable date typed, or any value given otherwise (loaded, picked, set by the window), clears it.
  bool unreadable_date = false;
  // The text and hidden value the field held when its value was last picked, loaded or set by the
  // window. Typing over the text leaves them as they were, so a save can tell whether the text shown
  // is still the one its record came with.
  std::string picked_text;
  std::string picked_data;
};

// A routine of the host window. Only the position counts: the first opens the value list of the active
// field, the second reacts to a pick from the drop-down. The host registers kind 0x201, then kind 2.
struct PanelEventHandler {
  int kind = 0;
  std::function<void()> routine;
};

// Event kinds the hosts register with.
inline constexpr int kOpenValueListEvent = 0x201;
inline constexpr int kDropDownPickedEvent = 2;

class FieldPanel {
 public:
  FieldPanel();
  // The copy holds the same fields, options, handlers and settings, attached to nothing.
  FieldPanel(const FieldPanel& other);
  FieldPanel& operator=(const FieldPanel& other);
  // Closes the drop-down window first when it is open.
  ~FieldPanel();

  // --- binding and loading

  // Binds the panel to a window's canvas and edit box (the edit box becomes a hidden child of the
  // canvas), drops the previous binding and every field, and loads the fields of a layout text's
  // section when the text is not empty. A null canvas is recorded and nothing else happens.
  void Attach(ui::Canvas* canvas, QLineEdit* edit_box, std::string_view layout_text = {},
              std::string_view section = "H", int all_keys = 0);
  // Adds one field per entry of the section (entries of width 0 only when all_keys is 1).
  void LoadFields(std::string_view layout_text, std::string_view section = "H", int all_keys = 0,
                  int clear_first = 0);
  // Appends a plain field ("-1" when masked is 1); span is a number text, its whole part when above 0,
  // else 1.
  void AddField(std::string_view caption, std::string_view key, int width, int masked = 0,
                std::string_view span = {});

  // --- layout and drawing

  // Lays out and paints every field; a given argument replaces the stored setting (a row height of 10
  // or less means 22).
  void Layout(std::optional<int> left_margin = std::nullopt, std::optional<int> top_margin = std::nullopt,
              std::optional<int> row_height = std::nullopt,
              std::optional<int> columns_per_row = std::nullopt);
  // Places and paints field index at (x, y) with the given width (0: its own) and label column
  // (0: its caption's width + 10); wraps to a new row when it does not fit. Returns the next x.
  int PlaceField(int& x, int& y, int width, int index, int label_width);
  // Paints a field's frame and button; active draws the highlight frame (not on a read-only field).
  void DrawFieldFrame(int index, int active);
  // Paints a value into a cell given as "left,top,width,height": line breaks left out, cut to the
  // cell. Returns 0 when the rectangle is not usable. The value itself is not changed.
  int DrawFieldText(ui::Canvas* canvas, const std::string& rect, const std::string& value, int read_only);
  // How many characters the column behind a field's key holds (0: no limit). A plain text field then
  // takes no more than that while the operator types or pastes, so nothing typed is cut when stored.
  void SetTextSizes(std::function<int(std::string_view key)> size_of);
  // Sets the number of equal field columns for the next Layout (0: fields flow by their widths).
  void SetColumnCount(int columns);

  // --- fields

  int GetFieldCount() const;
  int IsValidFieldIndex(int index) const;
  // The first field whose key equals key exactly; -1 when none.
  int FindField(std::string_view key) const;
  int RemoveField(int index);
  // Returns 1, or 0 for an invalid index.
  int SetFieldInputType(int index, std::string_view type);

  // Getters answer "" for an invalid index (GetFieldWidth and GetFieldExtraNumber -1,
  // GetFieldReadOnly 0).
  std::string GetFieldKey(int index) const;
  std::string GetFieldCaption(int index) const;
  int GetFieldWidth(int index) const;
  std::string GetFieldRect(int index) const;
  std::string GetFieldRequired(int index) const;
  std::string GetFieldInputType(int index) const;
  int GetFieldReadOnly(int index) const;
  std::string GetFieldAttribute1(int index) const;
  std::string GetFieldAttribute2(int index) const;
  int GetFieldExtraNumber(int index) const;
  std::string GetFieldExtraText(int index) const;
  std::string GetFieldPartnerType(int index) const;
  std::string GetFieldValue(int index) const;
  std::string GetFieldData(int index) const;
  // The text and data of the field's last pick, load or set (see PanelField::picked_text).
  std::string GetFieldPickedText(int index) const;
  std::string GetFieldPickedData(int index) const;
  // Whether the operator typed into this date field a date that could not be read (see PanelField).
  bool HasUnreadableDate(int index) const;

  // Setters store a copy and do not repaint; nothing happens for an invalid index.
  void SetFieldKey(int index, std::string_view key);
  void SetFieldCaption(int index, std::string_view caption);
  void SetFieldWidth(int index, int width);
  void SetFieldRect(int index, std::string_view rect);
  void SetFieldAttribute1(int index, std::string_view text);
  void SetFieldAttribute2(int index, std::string_view text);
  void SetFieldPartnerType(int index, std::string_view text);
  void SetFieldReadOnly(int index, int read_only);
  void SetFieldRequired(int index, std::string_view required);
  void SetFieldExtraText(int index, std::string_view text);
  // Stores the hidden value as belonging to the text the field shows now.
  void SetFieldData(int index, std::string_view data);
  // Stores a record's shown text and hidden value together, and repaints the cell.
  void SetFieldRecord(int index, std::string_view text, std::string_view data);
  // Stores the value and repaints the cell.
  void SetFieldValue(int index, std::string_view value);
  // Stores the value; repaints only when repaint is 1.
  void StoreFieldValue(int index, std::string_view value, int repaint);
  // Sets the data of the first field whose key, lower-cased, equals key (pass it in lower case).
  // Returns 1 when found, else 0.
  int SetFieldDataByKey(std::string_view key, std::string_view data);
  void SetPanelExtraText(std::string_view text);
  // Kept for the hosts that call it; it has no effect.
  void InspectFieldRect(int index, int flag);

  // --- editing

  // The field under the point (0 when none); puts the edit box on it and marks it active, or moves the
  // edit box out of sight when no field is there.
  int HitTest(int x, int y);
  // Starts editing the field under the point; a click on its button zone (or anywhere on a
  // non-editable drop-down) runs the first handler unless the field is read-only.
  void BeginEditAt(int x, int y);
  // Stores the edit box's text into the active field (date, lookup and masking rules applied).
  void CommitEdit(int x = 0, int y = 0);
  // The Enter step: stores the edit box into the active field and moves it onto the next editable
  // field, passing over read-only fields, separators and fields without a cell; a list or picker field
  // stepped onto opens its list. After the last editable field the step-out routine runs when one is
  // set (the keyboard goes on to the window's next control), else the step starts over at the first.
  void MoveToNextField();
  // The step backwards (Shift+Tab): stores the edit box into the active field as the Enter step does and
  // moves onto the editable field before it; before the first one the step-back routine runs when one
  // is set, else the step goes on from the last field.
  void MoveToPreviousField();
  // The keyboard's way into the panel: the first editable field takes the edit box and opens its list
  // when it has one. False when the panel has no editable field.
  bool StepIntoFirstField();
  // The same from behind: the last editable field.
  bool StepIntoLastField();
  // The same onto the field of the index, its list not dropped down (the keys start there when a window
  // opens); false when the Enter step would not stop there.
  bool StepIntoField(int index);
  // The first field from index `from` on that the Enter step stops at (shown, editable, no separator);
  // 0 when none.
  int NextEditableField(int from) const;
  // The last such field from index `from` down; 0 when none.
  int PreviousEditableField(int from) const;
  // What the Enter step does after the last editable field (see MoveToNextField); empty: start over.
  void SetStepOut(std::function<void()> step_out);
  // What the step backwards does before the first editable field; empty: it goes on from the last.
  void SetStepBack(std::function<void()> step_back);
  // True while the first handler runs because the keyboard stepped onto the field: a picker field
  // then drops down its list instead of opening the picker window.
  bool IsSteppingIn() const { return stepping_in_; }
  void OnMouseMove(int x, int y);
  void AddEventHandler(int kind, std::function<void()> routine);
  // The first active field; -1 when none.
  int GetActiveFieldIndex() const;
  std::string GetActiveFieldKey() const;
  void SetActiveFieldValue(std::string_view value);
  // The quoted keys of the lookup fields, such as "'YGID','KFID'".
  void SetLookupKeys(std::string_view keys);
  void AddFieldOption(int index, std::string_view text, std::string_view value);
  void ClearFieldOptions(int index);
  // 1 opens the drop-down for the active field, or closes it when open; any other flag closes it.
  void ShowOptionPopup(int flag);
  bool IsPopupOpen() const;
  // Called back by the drop-down after a pick: stores the edit box's tag as data and its text as value,
  // then runs the second handler.
  void ApplyPopupSelection();

  QLineEdit* EditBox() const;
  ui::Canvas* Canvas() const;

 private:
  struct Binding;

  // The canvas events the panel handles, numbered as the mouse messages they stand for.
  static constexpr int kMouseMove = 0x200;
  static constexpr int kLeftButtonDown = 0x201;
  static constexpr int kLeftButtonUp = 0x202;
  static constexpr int kMouseLeave = 0x2A3;

  PanelField* FieldAt(int index);
  const PanelField* FieldAt(int index) const;
  void Initialize();
  void CopySettingsFrom(const FieldPanel& other);
  void WindowProc(int message, int x, int y);
  void RunHandler(std::size_t position);
  // What the edit box shows for the field: a date in its typed form, a masked field's clear text.
  QString EditBoxText(const PanelField& field) const;
  void PrepareEditBox(const PanelField& field);
  // A field that holds a record picked by typing its name: the value shown is no stored text.
  bool IsLookupField(const PanelField& field) const;
  void MoveEditBoxOnto(const PanelField& field);
  void MoveEditBoxOutOfSight();
  // The Enter step's arrival on a field: the edit box onto it, its list opened when it has one.
  void ArriveAt(int index, bool offer_list = true);

  QPointer<ui::Canvas> canvas_;
  QPointer<QLineEdit> edit_box_;
  std::vector<PanelField> fields_;
  std::unique_ptr<Binding> binding_;  // the canvas and edit box event hooks of the current Attach
  std::vector<PanelEventHandler> handlers_;
  std::string lookup_keys_;
  std::string extra_text_;
  int row_height_ = 22;
  int left_margin_ = 0;
  int top_margin_ = 0;
  int columns_per_row_ = 0;
  std::function<int(std::string_view key)> text_size_of_;
  std::function<void()> popup_callback_;
  bool moving_edit_box_ = false;  // MoveEditBoxOnto is moving the edit box onto another field
  bool stepping_in_ = false;      // ArriveAt is running the first handler
  std::function<void()> step_out_;
  std::function<void()> step_back_;
  // Stores the edit box into the active field as the keyboard leaves it; -1 when no field is active.
  int StoreEditBoxAndLeave();
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // popup_callback_ checks the panel still exists
};

}  // namespace vz
