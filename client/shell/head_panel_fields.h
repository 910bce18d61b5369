// A document head panel as its save reads it: every field with its shown text, the record it holds and
// the text that record came with, and the list condition its records are offered under; and the
// records the save settled written back into the panel.
#pragma once

#include <vector>

#include "client/documents/customer_fields.h"

namespace vz {

class FieldPanel;

std::vector<HeadField> HeadFieldsOfPanel(const FieldPanel& panel);

// Each field whose data the save changed takes it, paired with the text the field shows.
void WriteBackHeadFieldData(FieldPanel& panel, const std::vector<HeadField>& fields);

}  // namespace vz
