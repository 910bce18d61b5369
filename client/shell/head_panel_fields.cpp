/*
 * Turns the fields of a panel into HeadField values and carries changed data back. Position links
 * the two sides: panel field i, counted from 1, is vector element i - 1, so the vector must keep
 * its order and length between reading and writing back. Settling filter records works on such a
 * copy, and the panel is written only when nothing was refused.
 */
#include "client/shell/head_panel_fields.h"

#include <algorithm>

#include "client/forms/field_panel.h"
#include "client/shell/lookup_lists.h"

namespace vz {

std::vector<HeadField> HeadFieldsOfPanel(const FieldPanel& panel) {
  std::vector<HeadField> fields;
  for (int i = 1; i <= panel.GetFieldCount(); ++i) {
    HeadField field{.key = panel.GetFieldKey(i),
                    .caption = panel.GetFieldCaption(i),
                    .value = panel.GetFieldValue(i),
                    .data = panel.GetFieldData(i),
                    .required = panel.GetFieldRequired(i) == "1",
                    .shown = panel.GetFieldWidth(i) >= 1,
                    .picked_text = panel.GetFieldPickedText(i),
                    .picked_data = panel.GetFieldPickedData(i)};
    // Only these keys get a lookup condition; the other fields keep the default one.
    const bool bound = field.key == "DWID" || field.key == "KFID" || field.key == "TOKFID" ||
                       field.key == "YGID" || field.key == "YJYGID" || field.key == "DQPP" ||
                       field.key == "DQLB" || field.key == "DQXH" || field.key == "ZHID" ||
                       field.key == "JSDWID";
    if (!bound) {
      fields.push_back(std::move(field));
      continue;
    }
    const LookupSource source =
        ChooseLookupSource(field.key, panel.GetFieldInputType(i), panel.GetFieldAttribute1(i),
                           panel.GetFieldAttribute2(i), panel.GetFieldPartnerType(i), "");
    field.lookup_condition = source.condition;
    fields.push_back(std::move(field));
  }
  return fields;
}

void WriteBackHeadFieldData(FieldPanel& panel, const std::vector<HeadField>& fields) {
  for (int i = 1; i <= panel.GetFieldCount() && std::size_t(i) <= fields.size(); ++i) {
    const HeadField& field = fields[std::size_t(i - 1)];
    // Only data that differs is written, so untouched fields see no set call.
    if (field.data != panel.GetFieldData(i)) panel.SetFieldData(i, field.data);
  }
}

std::string SettleShownFilterRecords(
    FieldPanel& panel, DocumentService& documents, const std::vector<std::string_view>& id_keys,
    const std::vector<std::pair<std::string_view, std::string_view>>& record_tables) {
  std::vector<HeadField> fields = HeadFieldsOfPanel(panel);
  // Only the fields the search reads by ID are settled; the others filter by their text as shown.
  for (HeadField& field : fields) {
    // Clearing shown affects the copy alone, as write-back carries nothing but data.
    if (std::find(id_keys.begin(), id_keys.end(), field.key) == id_keys.end()) field.shown = false;
    for (const auto& [key, table] : record_tables)
      if (field.key == key) field.record_table = table;
  }
  // A refusal returns its text before the write-back, so the panel keeps the data it had.
  if (std::string refused = SettleShownRecords(documents, fields, false); !refused.empty()) return refused;
  WriteBackHeadFieldData(panel, fields);
  return "";
}

}  // namespace vz
