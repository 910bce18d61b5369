// The buttons a list window's toolbar starts with: a separator, add, edit and delete, a separator, then
// export and print. Their positions are the ones the lists' click handlers count on (1 add, 2 edit,
// 3 delete, 5 export, 6 print).
#pragma once

#include <QString>

namespace vz {

namespace ui {
class ToolBar;
}  // namespace ui

void AddListEditButtons(ui::ToolBar& toolbar, const QString& edit_caption = QStringLiteral(" 修改 "));

}  // namespace vz
