// A head panel's contact fields filled from the partner just picked into its active field, shared by
// every editor whose head has a customer field.
#pragma once

#include <string>

namespace vz {

class DocumentService;
class FieldPanel;

// Fills the panel's phones, contact, address and type from the partner picked into the active field and
// writes back only the fields that changed. Returns the balloon text to show ("" when none).
std::string FillPanelCustomerContacts(FieldPanel& panel, DocumentService& service);

}  // namespace vz
