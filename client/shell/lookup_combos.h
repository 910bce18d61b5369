// The lookup routines that work on controls: the value list of a form field (fixed options, a
// drop-down list of records filtered by the typed text, the picker, the address window or the
// calendar), and combo boxes of records with their "--增加--" entry for new dictionary entries.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "client/forms/date_typing.h"

class QComboBox;
class QKeyEvent;
class QLineEdit;

namespace vz {

class DataService;
class FieldPanel;
class TableGateway;

inline constexpr std::string_view kDateKeyHandledText = "处理时间";
inline constexpr std::string_view kComboSeparatorText = "--------";
inline constexpr std::string_view kComboAddText = "--增加--";
inline constexpr std::string_view kDictionarySaveFailedText = "保存失败！";

// The windows a field lookup opens that live elsewhere; without an address hook the region tree opens.
struct FieldLookupWindows {
  // The picker, modal, in the mode of a table name with its extra condition; answers the picked
  // record's ID ("" when nothing was picked). Empty: the desk's picker "请选择".
  std::function<std::string(std::string_view mode, std::string_view extra_condition)> picker;
  // The address window, modal; answers the chosen address ("" when none). Empty: the region tree.
  std::function<std::string()> address;
};

// Opens the value list of the panel's active field (key_code 0: a click on its button). Answers
// kDateKeyHandledText when the key went to HandleDateEditKey, else "".
std::string OpenFieldLookup(FieldPanel& panel, std::string_view typed, int key_code, QLineEdit* edit_box,
                            std::string_view extra_condition, DataService& service,
                            const FieldLookupWindows& windows = {});

// Select the item of a record read by ID: by its ID as item data, or by its name as item text; a
// record without an item gets one; a missing record clears the selection.
void SelectComboItemById(DataService& service, std::string_view table, QComboBox& combo, std::string_view id);
void SelectComboItemByName(DataService& service, std::string_view table, QComboBox& combo,
                           std::string_view id);
// Selects the item of the id, loading the record through the gateway when the combo lacks it (tables
// dqpp, dqlb, khsj, kjkm, ygsj); answers the selected index, -1 when none.
int SelectOrLoadComboItem(QComboBox& combo, long long id, std::string_view table, TableGateway& gateway);

// Appends the separator (-1) and the add entry (-2).
void AppendComboAddEntries(QComboBox& combo);
// After a selection change: the add entry asks for a new entry of the category and stores it. Answers
// -1 (separator, cancelled or empty input), 0 (any other item, a failed insert) or the new ID.
long long HandleComboAddEntry(std::string_view category_code, QComboBox& combo, std::string_view caption,
                              TableGateway& gateway);

}  // namespace vz
