/*
 * Moves gateway item lists into Qt combo boxes, keeping each item's number as its data, and reads
 * the selected number back for storing.
 */
#include "client/stock/catalog_combos.h"

#include <QComboBox>

#include "client/data/data_service_controls.h"
#include "client/documents/table_gateway.h"

namespace vz {

void ShowComboItems(QComboBox& combo, const ComboFill& fill) {
  combo.clear();
  for (const ComboItem& item : fill.items)
    combo.addItem(QString::fromStdString(item.caption), QVariant::fromValue<qlonglong>(item.data));
  // Set last, because Qt selects the first item added to an empty combo; -1 leaves nothing
  // selected.
  combo.setCurrentIndex(fill.current);
}

void FillBrandAndCategoryLists(TableGateway& gateway, QComboBox& brands, std::string_view brand_condition,
                               QComboBox& categories) {
  ComboFill brand_items;
  gateway.FillBrandCombo(brand_items, brand_condition);
  ShowComboItems(brands, brand_items);
  ComboFill category_items;
  gateway.FillApplianceCategoryCombo(category_items);
  ShowComboItems(categories, category_items);
}

std::string SelectedValueText(const QComboBox& combo) {
  // Without this check, the missing data would convert to 0 and read as "0".
  if (combo.currentIndex() < 0) return {};
  return std::to_string(combo.currentData().toLongLong());
}

long long SelectedValue(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? 0 : combo.currentData().toLongLong();
}

}  // namespace vz
