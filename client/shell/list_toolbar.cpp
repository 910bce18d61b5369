/*
 * Appends to the caller's toolbar; separators take up positions too, so the click handlers'
 * numbering holds only on a toolbar that was empty.
 */
#include "client/shell/list_toolbar.h"

#include "platform/ui/bars.h"

namespace vz {

void AddListEditButtons(ui::ToolBar& toolbar, const QString& edit_caption) {
  toolbar.AddSeparator();
  toolbar.AddButton(QStringLiteral(" 新增 "));
  toolbar.AddButton(edit_caption);
  toolbar.AddButton(QStringLiteral(" 删除"));
  toolbar.AddSeparator();
  toolbar.AddButton(QStringLiteral("导出"), -1, QStringLiteral("导出数据"));
  toolbar.AddButton(QStringLiteral("打印"));
}

}  // namespace vz
