// The quick menus that pop up in a balloon from a drop-down button: a table of items, each a picture of
// its caption that is a link carrying the item's message. The main window's "录单" menu lists the
// offered document kinds; a pick opens a new document of that kind.
#pragma once

#include <QFont>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace vz {

class RowSet;

namespace ui {
class BalloonTip;
}

// An item is written caption, "'", message, "'": the message is the part between the last two single
// quotes and the caption the part before them, quotes and all. An item that does not end in a quote has
// the part before its first quote as caption and the part after it (up to a second) as message; an item
// without a quote is its own caption and message.
struct MenuItemParts {
  std::string caption;
  std::string message;
};
MenuItemParts SplitMenuItem(std::string_view item);

// The items of the offered document kinds: MC, a blank, DM, then "'", the kind's ID followed by "01"
// (a new document) and "'".
std::vector<std::string> QuickEntryItems(const RowSet& kinds);

// The columns of a menu: the given count, or when it is 0, 1 for fewer than 10 items, else a column
// per 10 items (rounded down).
int QuickMenuColumns(int item_count, int columns);

// The menu's hypertext: one cell per item, "<td><a msg=" message "><image index=" position " hotstyle="
// style " alt=vu></a></td>", rows of `columns` cells, the last row padded with empty cells; with no
// items the one cell "无可显示内容".
QString IconMenuHypertext(const std::vector<std::string>& items, int columns, bool hot_style);

// Builds the menu's pictures in the font and shows it in the balloon at (x, y) on the screen, or at the
// mouse for a coordinate of 0 or less. A column count of 0 lets it choose. Answers the hypertext shown.
QString BuildHtmlIconMenu(ui::BalloonTip& balloon, const std::vector<std::string>& items, int columns, int x,
                          int y, const QFont& font, bool hot_style);

}  // namespace vz
