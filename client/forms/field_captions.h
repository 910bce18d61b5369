// The captions of a panel's fields for the stored columns they write: a refusal of the host that names
// one of them ("【table.column】") is shown with the caption the operator sees.
#pragma once

#include <string_view>

namespace vz {

class FieldPanel;

// `panel`'s fields write the columns of `table` under their keys. Holds until the panel goes; the
// panel's canvas is where the fields are, whenever it is attached.
void OfferColumnCaptions(FieldPanel& panel, std::string_view table);

}  // namespace vz
