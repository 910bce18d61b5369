// The two halves of a document window built from its kind's layout text: the head (or footer, or any
// other field section) as fields of a FieldPanel, and the columns of the lines grid from sections L
// and R.
#pragma once

#include <string_view>

#include "common/row.h"

namespace vz {

class FieldPanel;
namespace ui {
class Grid;
}

// When `load` is not 0, appends one field per entry of the section (an empty name means "H"); entries
// of width 0 only when `all_keys` is 1. Fields already in the panel stay.
void LoadHeaderFields(std::string_view layout_text, FieldPanel& panel, int load, int all_keys = 0,
                      std::string_view section = "H");

// Sets up the grid's columns: column 0 without a line field, one column per entry of L then R (hidden
// when its width is 0), then a hidden column "id"; one title row. Returns one Row per line column in
// grid order with LM (the line field), LK (the width text) and SZMC (the caption); an empty RowSet and
// an untouched grid when the text cannot be read.
RowSet SetUpLinesGrid(ui::Grid& grid, std::string_view layout_text);

}  // namespace vz
