// The import wizard: its first page with a kind and a workbook chosen, its second page with the columns
// paired and the field list open, and the pairing templates of the kind.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTreeWidgetItem>

#include "apps/screenshots/tour.h"
#include "client/admin/import_templates.h"
#include "client/documents/table_gateway.h"
#include "client/sheets/spreadsheet_transfer.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// A supplier's parts list as the wizard would be given it.
QString WriteSampleWorkbook() {
  // Five texts make a row; the first five are the headings, the rest four parts.
  const QStringList texts = {"名称",       "型号",     "规格", "进货价", "供应商备注",  //
                             "压缩机",     "QXH-145",  "1.5P", "680",    "三个月保修",  //
                             "主板",       "KFR-35GW", "变频", "215",    "",            //
                             "遥控器",     "YK-02",    "通用", "18",     "含电池",      //
                             "温度传感器", "NTC-10K",  "10K",  "6.5",    ""};
  ui::Grid grid;
  grid.SetColumnCount(5);
  grid.SetRowCount(5);
  // Index 7 goes to row 7 / 5 = 1 and column 7 % 5 = 2, which puts "1.5P" under 规格.
  for (int i = 0; i < texts.size(); ++i) grid.SetText(i / 5, i % 5, texts[i]);
  const QString path = QDir::temp().filePath(QStringLiteral("vz_import_tour.xlsx"));
  (void)SpreadsheetTransfer::WriteGrid(grid, path, nullptr);
  return path;
}

// Stores two pairing templates, then scripts the wizard before opening it. The steps run inside
// the handlers, so the code does not execute from top to bottom: OpenModule on the last line is
// what sets it going.
void TourImportWizard(const QString& dir, const QString& workbook) {
  (void)SaveImportTemplate(GetTableGateway(), "pjsj", "供应商配件表", "</>名称->货品物料名称</>型号->型号");
  (void)SaveImportTemplate(GetTableGateway(), "pjsj", "年度盘点表", "</>名称->货品物料名称</>规格->规格");
  // The handler has its own copies of dir and workbook and does not depend on how long this
  // function's arguments live.
  TourDialogs().ModalWindow(QStringLiteral("导入操作向导"), [dir, workbook](ui::Window& window) {
    (void)ui::Type(&window, QStringLiteral("编辑框文件名"), workbook);
    auto* kinds = window.Find<ui::ListView>(QStringLiteral("超级列表框类别"));
    // Ticks the second kind in the list; the choice has to be made before the next-page button is
    // clicked.
    kinds->topLevelItem(1)->setCheckState(0, Qt::Checked);
    Settle();
    Shoot(window, dir, QStringLiteral("import-wizard-kind.png"));

    (void)ui::Click(&window, QStringLiteral("按钮下一步"));
    // The answer is queued before the click that raises the question. A box nobody has prepared
    // for is reported as unexpected and counts as a failure.
    TourDialogs().Message(ui::kAnswerYes);
    (void)ui::Click(&window, QStringLiteral("超级按钮同名"));
    window.Find<QComboBox>(QStringLiteral("组合框类别"))->setCurrentIndex(1);
    auto* tree = window.Find<ui::TreeView>(QStringLiteral("树型框1"));
    if (tree->ItemCount() > 0) tree->SetChecked(0, true);
    auto* pairing = window.Find<ui::ListView>(QStringLiteral("超级列表框配对"));
    // The field list hangs on the context menu of a pairing row. Emitting the signal with the
    // middle of the first row opens it without a real mouse click.
    pairing->SetCurrent(0);
    emit pairing->customContextMenuRequested(pairing->visualItemRect(pairing->topLevelItem(0)).center());
    Settle();
    Shoot(window, dir, QStringLiteral("import-wizard-pairing.png"));

    // Registered from within the wizard's handler, just before the button that opens the templates
    // window. It closes that window itself, after which the wizard can be closed too.
    TourDialogs().ModalWindow(QStringLiteral("导入模板"), [dir](ui::Window& templates) {
      templates.Find<ui::ListView>(QStringLiteral("超级列表框1"))->SetCurrent(0);
      Settle();
      Shoot(templates, dir, QStringLiteral("import-templates.png"));
      templates.Close();
    });
    (void)ui::Click(&window, QStringLiteral("超级按钮引入模板1"));
    window.Close();
  });
  OpenModule("1141");
}

}  // namespace

// The workbook is needed for as long as the wizard is open, so it is deleted only once
// TourImportWizard has returned.
void RunImportTour(const QString& dir) {
  const QString workbook = WriteSampleWorkbook();
  TourImportWizard(dir, workbook);
  QFile::remove(workbook);
}

}  // namespace vz
