#include "client/shell/lookup_combos.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/forms/field_panel.h"
#include "client/shell/lookup_lists.h"
#include "client/shell/picker_window.h"
#include "client/shell/region_and_name_choices.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

void ShowError(const std::string& text) {
  ui::MessageBox(Q(text));
}

// Table names come from the program's own code; anything but a plain name is not sent.
bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

// The picked record written into the field and its edit box.
void TakePickedRecord(FieldPanel& panel, int index, QLineEdit* edit_box, const std::string& table,
                      std::string_view picked, DataService& service) {
  const std::string id = std::to_string(LeadingInteger(picked));
  const Row row = service.SelectRow(" select ID,MC from " + table + " where ID ='" + id + "' limit 0,200");
  if (!service.GetLastError().empty()) {
    ShowError(service.GetLastError());
    return;
  }
  if (edit_box) edit_box->setText(Q(row.Get("MC")));
  panel.SetFieldValue(index, row.Get("MC"));
  panel.SetFieldData(index, row.Get("ID"));
  if (edit_box) edit_box->end(false);
}

void SelectComboItem(DataService& service, std::string_view table, QComboBox& combo, std::string_view id,
                     bool by_id) {
  if (!IsPlainName(table)) return;
  const long long number = LeadingInteger(id);
  const Row row = service.SelectRow("select * from " + std::string(table) + " where ID= '" +
                                    std::to_string(number) + "'");
  if (!service.GetLastError().empty()) {
    ShowError(service.GetLastError());
    return;
  }
  if (row.GetID() <= 0) {
    combo.setCurrentIndex(-1);
    return;
  }
  const QString name = Q(row.Get("MC"));
  int found = -1;
  for (int i = 0; i < combo.count(); ++i) {
    if (by_id ? combo.itemData(i).toLongLong() == row.GetID() : combo.itemText(i) == name) found = i;
  }
  if (found < 0) {
    combo.addItem(name, QVariant::fromValue<qlonglong>(row.GetID()));
    found = combo.count() - 1;
  }
  combo.setCurrentIndex(found);
}

}  // namespace

std::string OpenFieldLookup(FieldPanel& panel, std::string_view typed, int key_code, QLineEdit* edit_box,
                            std::string_view extra_condition, DataService& service,
                            const FieldLookupWindows& windows) {
  const int index = panel.GetActiveFieldIndex();
  if (index < 1) return "";
  panel.ClearFieldOptions(index);
  panel.AddFieldOption(index, "", "0");
  const std::string type = panel.GetFieldInputType(index);
  if (type.empty()) {
    panel.MoveToNextField();
    return "";
  }
  if (type == "6" || type == "7") {
    if (key_code != 0) {
      if (edit_box) HandleDateEditKey(*edit_box, key_code);
      return std::string(kDateKeyHandledText);
    }
    panel.ShowOptionPopup(1);
    return "";
  }
  const LookupSource source =
      ChooseLookupSource(panel.GetActiveFieldKey(), type, panel.GetFieldAttribute1(index),
                         panel.GetFieldAttribute2(index), panel.GetFieldPartnerType(index), extra_condition);
  if (source.address_window) {
    const std::string address = windows.address ? windows.address() : ChooseRegionAddress();
    if (!address.empty() && edit_box) edit_box->setText(Q(address));
    return "";
  }
  if (source.drop_empty_option) panel.ClearFieldOptions(index);
  for (const FieldOption& option : source.options) panel.AddFieldOption(index, option.text, option.value);

  if ((type == "2" || type == "3" || type == "5") && key_code == 0) {
    if (source.table.empty()) return "";
    const std::string condition = PickerCondition(source.condition);
    const std::string picked = windows.picker ? windows.picker(source.table, condition)
                                              : PickRecordForField(source.table, condition);
    if (!picked.empty()) TakePickedRecord(panel, index, edit_box, source.table, picked, service);
    return "";
  }
  if (!source.table.empty()) {
    const RowSet rows = service.SelectRows(DropDownListSql(source.table, source.condition, typed));
    if (!service.GetLastError().empty()) {
      ShowError(service.GetLastError());
    } else {
      for (int i = 1; i <= rows.GetCount(); ++i) {
        const Row row = rows.GetItem(i);
        panel.AddFieldOption(index, row.Get("MC"), row.Get("ID"));
      }
    }
  }
  panel.ShowOptionPopup(1);
  return "";
}

int HandleDateEditKey(QLineEdit& edit_box, int key_code) {
  if (edit_box.selectedText().size() > 1) edit_box.setCursorPosition(edit_box.selectionStart());
  constexpr int kLeft = 37, kRight = 39, kMinus = 189, kBackspace = 8, kDelete = 46;
  if (key_code == kLeft || key_code == kRight) return 1;
  if (key_code == kMinus || key_code == kBackspace || key_code == kDelete) return 0;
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

bool RefuseDateBoxKey(QLineEdit& edit_box, const QKeyEvent& key) {
  const int code = VirtualKeyCode(key.key());
  const bool typing = !key.text().isEmpty() && key.text().front().isPrint();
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

void HookDateFieldKeys(FieldPanel& panel, QLineEdit* edit_box) {
  if (!edit_box) return;
  ui::OnEvent(edit_box, QEvent::KeyPress, [&panel, edit_box](QEvent* event) {
    const std::string type = panel.GetFieldInputType(panel.GetActiveFieldIndex());
    if (type != "6" && type != "7") return false;
    return RefuseDateBoxKey(*edit_box, *static_cast<QKeyEvent*>(event));
  });
}

void SelectComboItemById(DataService& service, std::string_view table, QComboBox& combo,
                         std::string_view id) {
  SelectComboItem(service, table, combo, id, true);
}

void SelectComboItemByName(DataService& service, std::string_view table, QComboBox& combo,
                           std::string_view id) {
  SelectComboItem(service, table, combo, id, false);
}

int SelectOrLoadComboItem(QComboBox& combo, long long id, std::string_view table, TableGateway& gateway) {
  if (id <= 0) return -1;
  for (int i = 0; i < combo.count(); ++i) {
    if (combo.itemData(i).toLongLong() == id) {
      combo.setCurrentIndex(i);
      return i;
    }
  }
  const std::string text_id = std::to_string(id);
  Row row;
  if (table == "dqpp") {
    row = gateway.GetBrandById(text_id);
  } else if (table == "dqlb") {
    row = gateway.GetApplianceCategoryById(text_id);
  } else if (table == "khsj") {
    row = gateway.GetPartnerById(text_id);
  } else if (table == "kjkm") {
    row = gateway.GetAccountById(text_id);
  } else if (table == "ygsj") {
    row = gateway.GetEmployeeById(text_id);
  } else {
    return -1;
  }
  // A record that no longer exists gets no item.
  if (row.GetID() <= 0) return -1;
  combo.addItem(Q(row.Get("MC")), QVariant::fromValue<qlonglong>(row.GetID()));
  combo.setCurrentIndex(combo.count() - 1);
  return combo.count() - 1;
}

void AppendComboAddEntries(QComboBox& combo) {
  combo.addItem(Q(kComboSeparatorText), QVariant::fromValue<qlonglong>(-1));
  combo.addItem(Q(kComboAddText), QVariant::fromValue<qlonglong>(-2));
}

long long HandleComboAddEntry(std::string_view category_code, QComboBox& combo, std::string_view caption,
                              TableGateway& gateway) {
  const long long value = combo.currentIndex() < 0 ? 0 : combo.currentData().toLongLong();
  if (value == -1) {
    combo.setCurrentIndex(-1);
    return -1;
  }
  if (value != -2) return 0;
  combo.setCurrentIndex(-1);
  const std::optional<QString> typed =
      ui::InputBox(QStringLiteral("请输入..."), QStringLiteral("增加:") + Q(caption), QString(), &combo);
  if (!typed) return -1;
  if (typed->isEmpty()) {
    ui::MessageBox(Q(kDictionarySaveFailedText));
    return -1;
  }
  // The typed name is escaped where it is spliced; the code is the category table's own.
  const std::string answer = gateway.InsertDictionaryEntryFromText(
      "MC='" + EscapeSqlText(typed->toStdString()) + "',LBBM='" + EscapeSqlText(category_code) + "';");
  const long long id = LeadingInteger(answer);
  if (id <= 0) {
    if (!answer.empty()) ShowError(answer);
    return 0;
  }
  combo.insertItem(0, *typed, QVariant::fromValue<qlonglong>(id));
  combo.setCurrentIndex(0);
  return id;
}

}  // namespace vz
