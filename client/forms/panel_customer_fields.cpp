/*
 * Copies the panel's fields into a vector, has the customer lookup rewrite it, then carries
 * differing values back to the panel.
 */
#include "client/forms/panel_customer_fields.h"

#include <vector>

#include "client/documents/customer_fields.h"
#include "client/forms/field_panel.h"

namespace vz {

std::string FillPanelCustomerContacts(FieldPanel& panel, DocumentService& service) {
  const int active = panel.GetActiveFieldIndex();
  // Without this, active 0 would make active - 1 wrap to a huge std::size_t below.
  if (active < 1) return "";
  std::vector<HeadField> fields;
  for (int i = 1; i <= panel.GetFieldCount(); ++i) {
    fields.push_back(
        {panel.GetFieldKey(i), panel.GetFieldCaption(i), panel.GetFieldValue(i), panel.GetFieldData(i)});
  }
  // The panel counts from 1, the vector from 0: active field 3 goes in as index 2.
  std::string balloon = FillCustomerContactFields(service, fields, std::size_t(active - 1));
  for (int i = 1; i <= panel.GetFieldCount(); ++i) {
    // Relies on the vector keeping its order and length through the call.
    if (fields[std::size_t(i - 1)].value != panel.GetFieldValue(i)) {
      panel.SetFieldValue(i, fields[std::size_t(i - 1)].value);
    }
  }
  return balloon;
}

}  // namespace vz
