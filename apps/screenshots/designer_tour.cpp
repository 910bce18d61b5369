// The print template designer on the built-in dispatch form: the sheet with its toolbars, the field
// chooser open over it, and the page panel.
#include <QPushButton>

#include "apps/screenshots/tour.h"
#include "client/reports/document_printing.h"
#include "client/reports/template_designer_window.h"
#include "client/shell/module_registry.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

void RunDesignerTour(const QString& dir) {
  SetWindowParam(kPrintTemplateIdParam, "1");
  SetWindowParam(kPrintTemplateKindParam, "");
  auto* designer = new PrintTemplateDesignerWindow();
  designer->resize(1180, 760);
  designer->Show();
  designer->Find<ui::Grid>(QStringLiteral("表格1"))->SetCurrentCell(1, 1);
  Shoot(*designer, dir, QStringLiteral("template-designer.png"));
  (void)ui::Click(designer, QStringLiteral("超级按钮选择字段"));
  Shoot(*designer, dir, QStringLiteral("template-designer-fields.png"));
  (void)ui::Click(designer, QStringLiteral("超级按钮选择字段"));
  (void)ui::Click(designer, QStringLiteral("按钮页面设置"));
  Shoot(*designer, dir, QStringLiteral("template-designer-page.png"));
  designer->Destroy();
}

}  // namespace vz
