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

constexpr int kEnterKey = 13;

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
    if (key_code == kEnterKey) {
      // Enter leaves a date field as it leaves any other: the keyboard types a whole document.
      panel.MoveToNextField();
      return "";
    }
    if (key_code != 0) {
      if (edit_box) HandleDateEditKey(*edit_box, key_code);
      return std::string(kDateKeyHandledText);
    }
    panel.ShowOptionPopup(1);
    return "";
  }
  // Nothing typed since the field took the edit box (or since its list last dropped down): Enter steps
  // on, keeping what the field holds, instead of offering the same list again.
  if (key_code == kEnterKey && (!edit_box || !edit_box->isModified())) {
    panel.MoveToNextField();
    return "";
  }
  const LookupSource source =
      ChooseLookupSource(panel.GetActiveFieldKey(), type, panel.GetFieldAttribute1(index),
                         panel.GetFieldAttribute2(index), panel.GetFieldPartnerType(index), extra_condition);
  // The keyboard stepping onto a field drops its list down; the picker and address windows open on a
  // click of the field's button.
  const bool stepping_in = key_code == 0 && panel.IsSteppingIn();
  if (source.address_window) {
    if (stepping_in) return "";
    const std::string address = windows.address ? windows.address() : ChooseRegionAddress();
    // Nothing chosen keeps the typed address.
    if (!address.empty() && edit_box) edit_box->setText(Q(address));
    // Reached by Enter or Tab, the keys go on once the window has answered, with or without a choice.
    if (key_code == kEnterKey) panel.MoveToNextField();
    return "";
  }
  if (source.drop_empty_option) panel.ClearFieldOptions(index);
  for (const FieldOption& option : source.options) panel.AddFieldOption(index, option.text, option.value);
  const QString typed_text = Q(std::string(Trim(typed)));
  int matches = 0;
  for (const FieldOption& option : source.options)
    matches += !option.text.empty() && Q(option.text).contains(typed_text, Qt::CaseInsensitive) ? 1 : 0;

  if ((type == "2" || type == "3" || type == "5") && key_code == 0 && !stepping_in) {
    if (source.table.empty()) return "";
    const std::string condition = PickerCondition(source.condition);
    const std::string picked = windows.picker ? windows.picker(source.table, condition)
                                              : PickRecordForField(source.table, condition);
    if (!picked.empty()) TakePickedRecord(panel, index, edit_box, source.table, picked, service);
    return "";
  }
  bool listed = true;
  if (!source.table.empty()) {
    const RowSet rows = service.SelectRows(DropDownListSql(source.table, source.condition, typed));
    if (!service.GetLastError().empty()) {
      ShowError(service.GetLastError());
      listed = false;
    } else {
      for (int i = 1; i <= rows.GetCount(); ++i) {
        const Row row = rows.GetItem(i);
        panel.AddFieldOption(index, row.Get("MC"), row.Get("ID"));
      }
      matches += rows.GetCount();
    }
  }
  // Enter (or Tab) on a typed text that no entry holds: the text stays as typed and the keys go on, as
  // a click elsewhere keeps it; a list offering only an empty row would take the text away when picked.
  // List fields take free text too (a new model, a new kind of order), so no message stops the keys.
  if (key_code == kEnterKey && listed && !typed_text.isEmpty() && matches == 0) {
    panel.MoveToNextField();
    return "";
  }
  panel.ShowOptionPopup(1);
  // The list now offers what was typed: a further Enter without typing steps on.
  if (edit_box) edit_box->setModified(false);
  return "";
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
