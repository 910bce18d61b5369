// The button strips' tour: the main window's quick-entry menu open below "录单", and a sales document
// form built from the built-in layout of its kind (the document strip "djdh", the head panel and the
// lines grid), written into quick-entry-menu.png and document-form.png.
#include <QCursor>
#include <QLineEdit>

#include <string>

#include "apps/screenshots/tour.h"
#include "client/documents/layout_text.h"
#include "client/forms/document_form_layout.h"
#include "client/forms/field_panel.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_toolbar.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/toolbars.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

void TourQuickEntryMenu(const QString& dir) {
  auto* main = dynamic_cast<MainWindow*>(CurrentMainWindow());
  // The cast gives null both when there is no main window and when it is of another type; the menu
  // picture is then skipped and the document form still follows.
  if (!main) return;
  main->resize(1366, 720);
  // The new size has to take effect first, because the button's position on the screen is read
  // below.
  Settle(50);
  for (const auto& button : main->Toolbar().Buttons()) {
    // Empty entries are passed over, and only the button tagged "ld" is clicked.
    if (!button || ui::Tag(button) != QLatin1String("ld")) continue;
    // The menu opens at the mouse, which has just clicked the button.
    QCursor::setPos(button->mapToGlobal(QPoint(4, button->height() + 2)));
    // click() runs the connected slots before it returns, so the menu can be pictured right after
    // the loop.
    button->click();
  }
  // The balloon is a window of its own, so a picture of the main window alone would lack it;
  // ShootStack paints it over the main window where it stands.
  ui::BalloonTip& balloon = main->Toolbar().QuickEntryBalloon();
  ShootStack(*main, {&balloon}, dir, QStringLiteral("quick-entry-menu.png"));
  balloon.Hide();
}

// One sample line, held as UTF-8 text just as the cells show it. Quantity and price must also
// parse as numbers, since std::stod throws on text that does not.
struct TourLine {
  const char* code;
  const char* name;
  const char* model;
  const char* unit;
  const char* quantity;
  const char* price;
  const char* note;
};

const TourLine kTourLines[] = {
    {"PJ-000117", "压缩机", "QXA-B141", "台", "1", "680.00", "外机更换"},
    {"PJ-000052", "四通阀", "DSF-9U-2", "个", "2", "45.00", ""},
    {"PJ-000233", "铜管 φ6.35", "TP2", "米", "3.5", "18.00", "加长"},
};

// Assembles the form from its parts without opening a document window: one layout text supplies
// both the head fields and the grid columns, and the strip is built from the layout "djdh".
void TourDocumentForm(const QString& dir) {
  const std::string layout = Session().layouts().GetLayoutText("xs");
  auto* window = new ui::Window;
  window->setWindowTitle(QStringLiteral("单据"));
  window->resize(1000, 376);
  auto* strip = window->Add<QWidget>(QStringLiteral("画板导航"), QRect(0, 0, 1000, 36));
  auto* button_template = window->Add<ui::Button>(QStringLiteral("超级按钮导航"), QRect(0, 0, 60, 28), strip);
  // The button serves only as the template for the strip's buttons, so it is hidden to stay out of
  // the picture.
  button_template->hide();
  auto* canvas = window->Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 38, 1000, 76));
  auto* edit = window->Add<QLineEdit>(QStringLiteral("编辑框1"));
  auto* grid = window->Add<ui::Grid>(QStringLiteral("高级表格配件"), QRect(8, 118, 984, 250));
  window->Show();

  // The strip and the panel below are locals that last until the function ends, so they still
  // exist while the window is painted.
  ButtonStrip buttons;
  BuildToolbarFromLayout(*strip, buttons, *button_template, "djdh", Session().layouts(), &ToolbarIcons());

  FieldPanel panel;
  panel.Attach(canvas, edit);
  // The fields must be loaded before Layout() can place them and before FindField() can find them
  // by key.
  LoadHeaderFields(layout, panel, 1);
  panel.Layout(10, 8, 26, 0);
  const struct {
    const char* key;
    const char* value;
  } head[] = {{"DWID", "海岸城物业管理处"},
              {"GDDH", "0755-86001234"},
              {"YDDH", "13800138000"},
              {"LXDZ", "南山区文心五路 33 号"},
              {"KFID", "总仓"},
              {"YGID", "李明"},
              {"JSFS", "现金"}};
  for (const auto& field : head) panel.SetFieldValue(panel.FindField(field.key), field.value);
  canvas->resize(1000, 76);

  const RowSet columns = SetUpLinesGrid(*grid, layout);
  // Gives the grid column of a field key, relying on item i of the 1-based row set describing
  // column i. A key the layout lacks gives -1, and the cell loop then skips that cell and still
  // fills the others.
  auto column_of = [&columns](const char* key) {
    for (int i = 1; i <= columns.GetCount(); ++i)
      if (columns.GetItem(i).Get("LM") == key) return i;
    return -1;
  };
  grid->SetColumnWidth(0, 24);
  // One heading row and three lines make 4 rows, with the lines starting at row 1.
  grid->SetRowCount(1 + int(std::size(kTourLines)));
  int row = 1;
  for (const TourLine& line : kTourLines) {
    // The amount is worked out here, not stored: 3.5 x 18.00 is written as "63.00".
    const double amount = std::stod(line.quantity) * std::stod(line.price);
    const std::pair<const char*, QString> cells[] = {
        {"BH", QString::fromUtf8(line.code)},     {"MC", QString::fromUtf8(line.name)},
        {"XH", QString::fromUtf8(line.model)},    {"JLDW", QString::fromUtf8(line.unit)},
        {"SL", QString::fromUtf8(line.quantity)}, {"DJ", QString::fromUtf8(line.price)},
        {"JE", QString::number(amount, 'f', 2)},  {"SM", QString::fromUtf8(line.note)}};
    for (const auto& [key, text] : cells)
      if (const int column = column_of(key); column > 0) grid->SetText(row, column, text);
    ++row;
  }
  Shoot(*window, dir, QStringLiteral("document-form.png"));
  window->Destroy();
}

}  // namespace

void RunToolbarsTour(const QString& dir) {
  TourQuickEntryMenu(dir);
  TourDocumentForm(dir);
}

}  // namespace vz
