// What DataService puts into combo boxes and category trees, as plain data: the window that owns the
// control gives it these items (services hold no widget types).
#pragma once

#include <string>
#include <vector>

namespace vz {

struct ComboItem {
  std::string caption;
  long long data = 0;  // the row's ID; -1 and -2 for the two extra items
};

struct ComboFill {
  std::vector<ComboItem> items;
  int current = -1;  // the index of the current item, -1 for none
};

// One tree item, in display order.
struct CategoryNode {
  std::string caption;
  long long value = 0;      // the row's ID (a root's own id for a root)
  std::string parent_code;  // the row's FXMBH; "1" when its parent was not found
  int depth = 1;            // the indent level, from 1
  int icon = 0;
  std::string order;  // the row's PX
};

}  // namespace vz
