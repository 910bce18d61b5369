// A document head panel as its save reads it: every field with its shown text, the record it holds and
// the text that record came with, and the list condition its records are offered under; and the
// records the save settled written back into the panel.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/documents/customer_fields.h"

namespace vz {

class FieldPanel;

std::vector<HeadField> HeadFieldsOfPanel(const FieldPanel& panel);

// Each field whose data the save changed takes it, paired with the text the field shows.
void WriteBackHeadFieldData(FieldPanel& panel, const std::vector<HeadField>& fields);

// A search panel whose fields of these keys filter by the record they hold: each such field's shown text
// settled to its one record as a save settles it (the record written back into the panel), so that a
// name shown is a name filtered by. "" or the message saying which field's text names no record.
// `record_tables` gives the table of a key whose records no document field names (key, table).
[[nodiscard]] std::string SettleShownFilterRecords(
    FieldPanel& panel, DocumentService& documents, const std::vector<std::string_view>& id_keys,
    const std::vector<std::pair<std::string_view, std::string_view>>& record_tables = {});

}  // namespace vz
