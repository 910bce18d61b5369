// Combo boxes of the catalog editors: filled from the gateway's item lists, read back as the selected
// item's value, and cleared by the key the editor takes for "no choice".
#pragma once

#include <string>
#include <string_view>

class QComboBox;

namespace vz {

struct ComboFill;
class TableGateway;

// An editor's brand list (an empty entry, then up to 200 brands of the condition) and category list
// (an empty entry, then every category).
void FillBrandAndCategoryLists(TableGateway& gateway, QComboBox& brands, std::string_view brand_condition,
                               QComboBox& categories);

// Replaces the items by the fill's (text and value), the fill's current item selected.
void ShowComboItems(QComboBox& combo, const ComboFill& fill);
// The selected item's value as text ("-1" for the empty entry); "" when nothing is selected.
std::string SelectedValueText(const QComboBox& combo);
// The selected item's value as a number; 0 when nothing is selected.
long long SelectedValue(const QComboBox& combo);

}  // namespace vz
