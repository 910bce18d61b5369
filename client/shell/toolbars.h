// Button strips built at run time from a layout text (the main window's "toolbar", the document windows'
// "djdh" and "wxdjdh", the list windows' "编辑导航" and "库存按钮"): one button per shown entry, each a
// copy of the window's template button with a drawn face, laid out in at most two rows. The window that
// owns a strip acts on a click by the button's tag (its command).
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace vz {

class LayoutTexts;

namespace ui {
class Button;
class ImageList;
}  // namespace ui

// One shown entry of a strip's layout, in the strip's order.
struct ToolbarEntry {
  std::string key;      // the entry key ("c1121", "xz", "print_xl2")
  std::string caption;  // may be empty: an icon-only or arrow-only button
  std::string icon;     // index into the icon list as written; empty: no icon
  std::string tooltip;
  bool drop_down = false;  // draws the arrow picture
};

// The command a button's tag carries: the entry key without its first character when that is "c"
// ("c1121" gives "1121"; "ld", "xz" and "print_xl2" stay).
std::string ToolbarCommandTag(std::string_view entry_key);

// The entries of section H whose width is above 1e-7, in text order. For the key "toolbar" they stand
// between the two fixed buttons of the main strip: "录单" (the quick-entry menu) first and the settings
// arrow "xl1" last.
std::vector<ToolbarEntry> ReadToolbarEntries(std::string_view key, std::string_view layout_text);

// The strip's buttons in order, held by the window that owns them (a button closed elsewhere reads as
// null).
using ButtonStrip = std::vector<QPointer<ui::Button>>;

// The 5 x 3 pixel arrow of drop-down buttons.
QPixmap DropDownArrowPicture();
// The icons every strip takes its pictures from: the main window's toolbar image list "工具条_主".
const ui::ImageList& ToolbarIcons();

// The width of a button face: 6, plus the caption's width + 12 when there is a caption, the icon's
// width + 6 when there is an icon and the arrow's width + 6 for a drop-down button.
int ToolbarButtonWidth(int caption_width, int icon_width, bool drop_down);

// A copy of the template on parent with a drawn face: frame, icon, caption and arrow; the second face
// (shown under the pointer) has the caption in grey. A tag with a part between single quotes loses it,
// quotes included, and the part becomes the tooltip. A height of 0 or less means 32.
ui::Button* CreateToolbarButton(ui::Button& template_button, QWidget& parent, const QString& caption,
                                const QString& tag, const QPixmap& icon, bool drop_down, int height);

// When the strip is empty, builds its buttons on parent from the layout of the key (icons from icons,
// none without a list); in any case lays out the strip's buttons from (20, 2), rows at most 1000 pixels
// wide, a third row hidden.
void BuildToolbarFromLayout(QWidget& parent, ButtonStrip& strip, ui::Button& template_button,
                            std::string_view key, const LayoutTexts& layouts, const ui::ImageList* icons);
void LayoutButtonStrip(ButtonStrip& strip);

// Removes every button of the strip that still exists and empties it, so that it can be built again.
void ClearButtonStrip(ButtonStrip& strip);

}  // namespace vz
