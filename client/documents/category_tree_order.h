// The order of a category tree's entries among their siblings (PX), worked on the tree's items as the
// data service loads them (CategoryNode, in display order); the window that shows the tree passes
// its items and current position, and reloads the tree afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/data_service_controls.h"

namespace vz {

class DataService;
class TableGateway;

// The refusal to delete a category that still has subcategories, in every category tree.
inline constexpr std::string_view kCategoryHasChildrenText = "此类别下还有子类别,不能删除!";

// A rename or deletion refused because another desk renamed or deleted the category meanwhile.
inline constexpr std::string_view kCategoryMovedText = "此类别已被其他操作员更改或删除，请刷新后再操作！";

// Gives the category (its ID, which is its code) the caption, holding the caption shown: a category
// another desk renamed or deleted meanwhile is refused with kCategoryMovedText. "" or the message.
std::string RenameTreeCategory(TableGateway& gateway, std::string_view table, long long id,
                               std::string_view caption, std::string_view shown_caption);
// The caption (MC) the row of a category or region table has now, to show after a refused rename;
// none when the row is gone (or could not be read).
std::optional<std::string> StoredTreeCaption(DataService& data, std::string_view table, long long id);
// Deletes the category, holding what its removal was checked for: still there (kCategoryMovedText),
// no subcategory (kCategoryHasChildrenText), and no record that `in_use` ("select 1 from pjsj where
// ...") finds (`in_use_message`). "" or the message.
std::string DeleteTreeCategory(TableGateway& gateway, std::string_view table, long long id,
                               std::string_view in_use, std::string_view in_use_message);

// Positions (0-based) of the previous and next item at the current item's level under the same
// parent; -1 where there is none.
struct TreeSiblings {
  int previous = -1;
  int next = -1;
};
TreeSiblings FindTreeSiblings(const std::vector<CategoryNode>& items, int current);

// The position of the first item with the value; -1 for a value of 0 or less or when none has it.
int FindTreeItemByValue(const std::vector<CategoryNode>& items, long long value);

// Moves the current item's record one place down (step 1) or up (step -1) among its siblings: the
// PX of it and of the neighbouring sibling change by one in opposite directions, in one save batch.
// Nothing happens without a sibling that way. "" when done or when there was nothing to do,
// otherwise the error text, which is also shown. Only the category tables pjlbsj and khlbsj are
// accepted; another name is refused before anything is sent.
std::string MoveTreeItemOrder(TableGateway& gateway, std::string_view table,
                              const std::vector<CategoryNode>& items, int current, int step);

}  // namespace vz
