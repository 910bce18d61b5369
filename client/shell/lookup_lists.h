// The value lists of code fields, as plain data: the data-dictionary categories of jcxx, the goods
// kinds, names of records by ID, and which source (fixed options, a table and its condition, the
// address window) serves a field of a form, with the conditions its searches use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/forms/field_panel.h"
#include "common/row.h"

namespace vz {

// One category of the data dictionary: its entries are the jcxx rows whose LBBM is the code.
struct DictionaryCategory {
  std::string_view name;
  std::string_view code;
  std::string_view field_key;
};

// The 22 categories, in their fixed order.
const std::vector<DictionaryCategory>& DictionaryCategories();

// The category code of a field key ("" when it has none); its name goes into name.
std::string GetDictionaryCategory(std::string_view field_key, std::string& name);

// "配件", "货品", "工具", "其它" for the goods kinds 1..4 or their old names; "" for anything else.
std::string GetGoodsKindName(std::string_view kind);

// The MC of the first row whose key field reads as the id; "" when none or the id is not above 0.
std::string LookupNameById(const RowSet& rows, std::string_view id, std::string_view key_field = "ID");

// Where the value list of a field comes from.
struct LookupSource {
  std::string table;                 // "" when no table serves the field
  std::string condition;             // the table's condition, the caller's extra condition at its end
  std::vector<FieldOption> options;  // fixed options (after the empty option)
  bool drop_empty_option = false;    // the list offers no empty option
  bool address_window = false;       // the address window answers the field
};

// What serves a field, chosen by its key and input type; attributes and the partner filter come
// from the field. The extra condition is the caller's own SQL text.
LookupSource ChooseLookupSource(std::string_view key, std::string_view input_type,
                                std::string_view attribute1, std::string_view attribute2,
                                std::string_view partner_type, std::string_view extra);

// The condition handed to the picker: its first lower-case "where" becomes "and".
std::string PickerCondition(std::string_view condition);

// The select of a drop-down list: the condition narrowed to names containing the typed text (matched
// literally, % and _ included), at most 200 rows.
std::string DropDownListSql(std::string_view table, std::string_view condition, std::string_view typed);

}  // namespace vz
