// A panel whose fields write the columns of one table: each plain text field takes no more characters
// than its column holds (the company schema's figure), and a refusal of the host that names one of the
// columns ("【table.column】") is shown with the caption the operator sees.
#pragma once

#include <string_view>

namespace vz {

class FieldPanel;

// `panel`'s fields write the columns of `table` under their keys (a key that is no text column of the
// table limits nothing). Holds until the panel goes; the panel's canvas is where the fields are,
// whenever it is attached.
void BindStoredColumns(FieldPanel& panel, std::string_view table);

}  // namespace vz
