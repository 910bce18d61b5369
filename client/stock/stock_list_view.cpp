/*
 * Drives a stock list inside a window whose controls are handed over in Init. Setup builds the
 * search panel, buttons, grid and category tree, then runs the first search. Search turns the
 * panel's fields into two statements, and LoadPage runs them, fills the grid and writes the
 * footer; paging links come back to LoadPage with the same statements. The toolbar and the ledger
 * act on the part in the grid's current row, whose ID sits in the last column. The two list
 * objects live as long as the program, so methods check that a window is open before they use its
 * controls.
 */
#include "client/stock/stock_list_view.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/forms/field_panel.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/head_panel_fields.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/module_registry.h"
#include "client/shell/paging_footer.h"
#include "client/stock/date_range_dialog.h"
#include "client/stock/stock_ledger_window.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

// The code the field lookup expects for Enter; HandleSearchKey passes it for Qt's own two Enter
// codes as well.
constexpr int kEnterKey = 13;
constexpr int kButtonHeight = 26;

// Opened anew on each call, so a price mode stored by a menu link is found by the next page load.
IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// The search layout with the warehouse field's picker limited to the list's kind of warehouse.
std::string SearchLayoutFor(std::string_view mode) {
  const std::string text = Session().layouts().GetLayoutText("库存搜索头");
  JsonObject layout;
  layout.Init();
  // A layout that cannot be parsed or has no warehouse field is used as it stands.
  if (!ParseLayoutText(text, layout) || !layout.HasMember(LayoutPath({"H", "KFID"}))) return text;
  layout.SetText(LayoutPath({"H", "KFID", "x"}), mode);
  return layout.ToJson();
}

}  // namespace

StockListView::StockListView() : panel_(std::make_unique<FieldPanel>()) {}

// Defined here because the unique_ptr needs the complete FieldPanel to delete it.
StockListView::~StockListView() = default;

bool StockListView::IsOpen() const {
  return !window_.isNull();
}

// Can be called again for a newly opened window. The mode has to be set before Setup, which
// chooses the layout, buttons, titles and statement by it.
void StockListView::Init(const StockListControls& controls, std::string_view mode) {
  controls_ = controls;
  window_ = controls.window;
  mode_ = std::string(mode);
  buttons_.clear();
  Setup();
}

// The search comes last: it reads the panel's fields and fills a grid whose columns must already
// exist.
void StockListView::Setup() {
  if (!IsOpen()) return;
  SetUpSearchPanel();
  SetUpButtons();
  SetUpListGrid();
  // The tree's root gets the value -1, which the query takes as every category.
  LoadCategoryTree(Session().data_service(), "pjlbsj", *controls_.category_tree, {"配件资料中心"}, {-1}, {},
                   "", 0);
  controls_.category_tree->hide();
  controls_.distribution->hide();
  Search();
}

void StockListView::SetUpSearchPanel() {
  FieldPanel& panel = *panel_;
  // Starting from an empty panel drops the fields and event handlers of an earlier setup before
  // the new ones are attached.
  panel = FieldPanel();
  panel.Attach(controls_.search_canvas, controls_.edit_box, SearchLayoutFor(mode_), "H");
  panel.Layout(4, 6, 26);
  panel.AddEventHandler(kOpenValueListEvent, [this] { OpenFieldLookup(); });
  panel.SetLookupKeys("'YGID','KFID','TOKFID'");
}

void StockListView::SetUpButtons() {
  ClearButtonStrip(buttons_);
  ui::Canvas& strip = *controls_.button_strip;
  BuildToolbarFromLayout(strip, buttons_, *controls_.template_button, "库存按钮", Session().layouts(),
                         &ToolbarIcons());
  int width = 0;
  for (const QPointer<ui::Button>& button : buttons_) {
    if (!button) continue;
    ui::Button* target = button.data();
    target->resize(target->width(), kButtonHeight);
    // Staff stock has no price column, so no price mode either.
    if (mode_ == kStaffStockMode && ui::Tag(target) == QStringLiteral("jgfs")) target->hide();
    // The button is also the connection's context object, so the connection ends with the button.
    QObject::connect(target, &QPushButton::clicked, target, [this, target] { HandleToolbarCommand(target); });
    width += target->width();
  }
  // Sized to the buttons' summed widths plus a margin. Layout later takes this width away from the
  // footer.
  strip.resize(width + 50, kButtonHeight + 4);
  strip.show();
}

void StockListView::SetUpListGrid() {
  QStringList titles;
  for (const std::string& title : StockListTitles(mode_)) titles << Q(title);
  // One type for each title, 0 unless the mode names the column as numeric.
  std::vector<int> types(titles.size(), 0);
  for (const int column : StockListNumericColumns(mode_))
    types[column] = static_cast<int>(ui::CellType::Number);
  SetUpGrid(*controls_.grid, 22, 1, StockListWidths(mode_), titles, types);
}

// Settles the shown names, collects the fields, and stores both statements before loading a page.
// After a refusal nothing has been replaced, so the earlier rows and statements remain.
void StockListView::Search() {
  if (!IsOpen()) return;
  controls_.category_tree->hide();
  // A warehouse, brand or category shown by name is the one searched for, or the operator is told it
  // names none. A category text emptied keeps the category picked last, until the tree's root is picked.
  std::vector<std::string_view> settled = {"KFID", "DQPP"};
  // The category is settled only while it shows text. Once the text is emptied, the field's data
  // goes into the query as it stands.
  if (const int category = panel_->FindField("LBBM");
      category > 0 && !Trim(panel_->GetFieldValue(category)).empty())
    settled.push_back("LBBM");
  DocumentService documents(Session().data_client());
  if (const std::string refused = SettleShownFilterRecords(*panel_, documents, settled, {{"LBBM", "pjlbsj"}});
      !refused.empty()) {
    ui::MessageBox(Q(refused), ui::kButtonsOk, QString(), controls_.window);
    return;
  }
  // Collected only after the names are settled, since settling can change the data a field holds.
  // Panel fields count from 1.
  std::vector<StockSearchField> fields;
  const FieldPanel& panel = *panel_;
  for (int i = 1; i <= panel.GetFieldCount(); ++i) {
    fields.push_back({panel.GetFieldKey(i), panel.GetFieldValue(i), panel.GetFieldData(i)});
  }
  // A combo box without a selection gives -1, which becomes kAll. The box's entries must stand in
  // the order of StockDisplay.
  const auto display = static_cast<StockDisplay>(std::max(0, controls_.display_choice->currentIndex()));
  page_.SetPageSize(Session().main_values.list_page_size);
  page_.SetSql(BuildStockListQuery(mode_, fields, display));
  out_of_use_sql_ = BuildOutOfUseStockQuery(mode_, fields, display);
  LoadPage(0);
}

// Fetches all brand names of a page with one query, and with none when no row has a brand. The
// result runs parallel to the rows, with "" for a brand that was not found.
std::vector<std::string> StockListView::BrandNames(const RowSet& rows) const {
  std::vector<std::string> brand_ids;
  for (int i = 1; i <= rows.GetCount(); ++i) brand_ids.push_back(rows.GetItem(i).Get("PPID"));
  std::map<long long, std::string> names;
  if (const std::string sql = BrandNamesQuery(brand_ids); !sql.empty()) {
    const RowSet brands = Session().data_service().SelectRows(sql);
    for (int i = 1; i <= brands.GetCount(); ++i)
      names[brands.GetItem(i).GetID()] = brands.GetItem(i).Get("MC");
  }
  std::vector<std::string> shown;
  for (const std::string& id : brand_ids) {
    // The ID text is read as a number again, so that it matches the numeric keys of the map.
    const auto found = names.find(LeadingInteger(id));
    shown.push_back(found == names.end() ? std::string() : found->second);
  }
  return shown;
}

// The busy indicator shown first is hidden at the very end, so a return added in between would
// leave it standing.
void StockListView::LoadPage(int page) {
  if (!IsOpen()) return;
  ShowBusyIndicator(controls_.window);
  ui::Grid& grid = *controls_.grid;
  // Keeps only the title row, so the rows of the previous page are gone before new ones are added.
  grid.SetRowCount(1);
  // Read for each page and used for both sets of rows, so the list and the out-of-use totals are
  // valued alike.
  const std::string price_mode = SysIni().Read(kStockDisplaySection, kStockPriceKey);
  page_.SetPage(page);
  const Pager pager = Session().data_service().QueryPage(page_);
  const RowSet rows = pager.GetRows();
  const std::vector<std::string> brands = BrandNames(rows);
  StockPageTotals totals;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    InsertGridRowAt(grid);
    // The new row is the last one. The row set counts from 1 while the brand vector counts from 0,
    // hence the i - 1 below.
    const int row = grid.RowCount() - 1;
    const std::vector<std::string> cells =
        StockListCells(mode_, rows.GetItem(i), price_mode, brands[static_cast<std::size_t>(i - 1)], totals);
    for (std::size_t c = 0; c < cells.size(); ++c) grid.SetText(row, static_cast<int>(c), Q(cells[c]));
  }
  // The stock of the parts out of use, over the whole search, valued as the list's rows are.
  StockPageTotals out_of_use;
  const RowSet held =
      out_of_use_sql_.empty() ? RowSet() : Session().data_service().SelectRows(out_of_use_sql_);
  // Called for the totals alone; the cells are thrown away and no brand is needed.
  for (int i = 1; i <= held.GetCount(); ++i)
    (void)StockListCells(mode_, held.GetItem(i), price_mode, "", out_of_use);
  footer_html_ = StockFooterHtml(BuildPagerHtml(pager), mode_, totals, out_of_use);
  controls_.footer->SetHypertext(Q(footer_html_));
  HideBusyIndicator();
}

// Returns "" when no window is open or the title row is current. Callers read that as 0 and do
// nothing with it.
std::string StockListView::CurrentPartId() const {
  const ui::Grid* grid = controls_.grid;
  if (!IsOpen() || grid->CurrentRow() < 1) return {};
  return grid->Text(grid->CurrentRow(), grid->ColumnCount() - 1).toStdString();
}

// Buttons are told apart by the tag the toolbar layout gave them; an unknown tag does nothing.
void StockListView::HandleToolbarCommand(QObject* clicked) {
  if (!IsOpen() || !clicked) return;
  const QString command = ui::Tag(clicked);
  if (command == QStringLiteral("jgfs")) {
    ShowPriceMenu();
  } else if (command == QStringLiteral("fbqk")) {
    ToggleDistribution();
  } else if (command == QStringLiteral("mxzb")) {
    OpenStockLedger();
  } else if (command == QStringLiteral("dc")) {
    // The cast gives null when the current main window is of another type, and the export then
    // runs without a progress display.
    auto* main = qobject_cast<MainWindow*>(CurrentMainWindow());
    (void)ExportGridToExcel(*controls_.grid, controls_.window, main ? main->Progress() : nullptr);
  } else if (command == QStringLiteral("dy")) {
    (void)controls_.grid->PrintPreview(controls_.window);
  }
}

void StockListView::ShowPriceMenu() {
  controls_.balloon->ShowAtCursor(Q(StockPriceMenuHtml(SysIni().Read(kStockDisplaySection, kStockPriceKey))));
}

void StockListView::ToggleDistribution() {
  const std::string part = CurrentPartId();
  if (!(LeadingNumber(part) > kNumberTolerance)) return;
  ui::ListView& list = *controls_.distribution;
  // Each call flips the list. isHidden reads the widget's own flag, whereas isVisible would also
  // depend on the parents being shown.
  list.setVisible(list.isHidden());
  if (list.isHidden()) return;
  // Emptied before each showing, because the rows belong to the part that was current last time.
  list.ClearItems();
  list.raise();
  const RowSet rows =
      Session().data_service().SelectRows(StockDistributionQuery(LeadingInteger(part), mode_));
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const int item = list.AddItem(Q(rows.GetItem(i).Get("MC")));
    list.SetText(item, Q(rows.GetItem(i).Get("Qty")), 1);
  }
}

// Stores the mode even when no window is open. The rows on screen keep their prices until a page
// is loaded again.
void StockListView::HandleLinkClick(std::string_view link) {
  if (const std::optional<std::string> price = PriceModeOfLink(link)) {
    (void)SysIni().Write(kStockDisplaySection, kStockPriceKey, *price);
    if (IsOpen()) controls_.balloon->Hide();
  }
}

// Links that name no page are ignored here.
void StockListView::HandlePageLink(std::string_view link) {
  if (const std::optional<int> page = PageOfLinkCommand(link)) LoadPage(*page);
}

// Hands the ledger its inputs through window parameters, so they must all be set before
// ShowStockLedger. Without a current part the operator gets a hint instead.
void StockListView::OpenStockLedger(bool old_parts) {
  if (!IsOpen()) return;
  const std::string part = CurrentPartId();
  if (!(LeadingNumber(part) > kNumberTolerance)) {
    controls_.balloon->ShowAtCursor(Q(kSelectPartHint));
    return;
  }
  // Cancelling the date dialog leaves before any of the part, kind or warehouse parameters is
  // changed.
  if (!AskDateRange(controls_.window)) return;
  SetWindowParam(kLedgerPartParam, part);
  // Old parts are listed over all their warehouses, so an earlier warehouse limit is cleared.
  if (old_parts) {
    SetWindowParam(kLedgerStockKindParam, std::to_string(kLedgerOldParts));
    SetWindowParam(kLedgerWarehouseParam, "");
  } else {
    SetWindowParam(kLedgerStockKindParam, mode_ == kStaffStockMode ? "1" : "0");
    // An index below 1 means that the layout has no warehouse field; the ledger then gets no
    // limit.
    const int field = panel_->FindField("KFID");
    SetWindowParam(kLedgerWarehouseParam, field >= 1 ? panel_->GetFieldData(field) : std::string());
  }
  ShowStockLedger(controls_.window);
}

// Does nothing without a current tree item or a category field. Otherwise the picked name and its
// value go into the panel together and the tree closes.
void StockListView::PickCategory() {
  if (!IsOpen()) return;
  ui::TreeView& tree = *controls_.category_tree;
  const int item = tree.Current();
  const int field = panel_->FindField("LBBM");
  if (item < 0 || field < 1) return;
  const std::string text = tree.Text(item).toStdString();
  // The category comes with the name it shows, so that the search takes it as picked.
  panel_->SetFieldRecord(field, text, tree.Value(item).toString().toStdString());
  controls_.edit_box->setText(Q(text));
  tree.hide();
}

// Reacts to Enter in the search box only, passing the typed text to the lookup. The lookup call is
// qualified with vz:: because the member of the same name would hide the free function.
void StockListView::HandleSearchKey(int key) {
  if (!IsOpen() || (key != kEnterKey && key != Qt::Key_Return && key != Qt::Key_Enter)) return;
  (void)vz::OpenFieldLookup(*panel_, controls_.edit_box->text().toStdString(), kEnterKey, controls_.edit_box,
                            "", Session().data_service());
}

// The category field opens the tree; other fields go to the general lookup with no typed text.
void StockListView::OpenFieldLookup() {
  if (!IsOpen()) return;
  if (panel_->GetActiveFieldKey() != "LBBM") {
    (void)vz::OpenFieldLookup(*panel_, "", 0, controls_.edit_box, "", Session().data_service());
    return;
  }
  ui::TreeView& tree = *controls_.category_tree;
  QLineEdit& edit = *controls_.edit_box;
  // The tree is placed in the window's coordinates, so the box's lower left corner is translated
  // to them first.
  const QPoint below = edit.mapTo(controls_.window, QPoint(0, edit.height()));
  tree.move(below);
  // A second request for the same field closes the tree again.
  tree.setVisible(tree.isHidden());
  tree.raise();
}

void StockListView::HideDropDowns() {
  if (!IsOpen()) return;
  controls_.category_tree->hide();
  controls_.distribution->hide();
}

void StockListView::Layout() {
  if (!IsOpen()) return;
  const StockListControls& c = controls_;
  const int width = c.window->width();
  const int height = c.window->height();
  c.search_canvas->setGeometry(0, 0, 1000, c.search_canvas->height());
  // The panel is laid out once the canvas has its width, and the canvas height is read only after
  // that, since the grid starts where the canvas ends.
  panel_->Layout();
  const int canvas_height = c.search_canvas->height();
  const int footer_height = c.footer->height();
  // The grid takes what is left: with a window 600 high, a canvas of 60 and a footer of 30 it gets
  // 510.
  c.grid->setGeometry(0, canvas_height, width, height - canvas_height - footer_height);
  ui::Canvas& strip = *c.button_strip;
  // The footer's totals stay readable beside the button strip at the right end of its line.
  c.footer->setGeometry(0, c.grid->y() + c.grid->height(), std::max(0, width - strip.width()), footer_height);
  c.search_button->move(c.search_canvas->width() + 10, canvas_height - 2 - c.search_button->height());
  strip.move(width - strip.width(), c.grid->y() + c.grid->height());
  strip.raise();
  // Stands on the strip's upper edge, so the strip has to be moved first.
  c.distribution->move(strip.x(), strip.y() - c.distribution->height());
  c.display_choice->move(width - c.display_choice->width() - 3, 2);
  c.display_choice->raise();
}

// Built on the first call and the same object from then on. Book and staff stock have separate
// objects, so their searches and pages do not mix.
StockListView& BookStockList() {
  static StockListView list;
  return list;
}

StockListView& StaffStockList() {
  static StockListView list;
  return list;
}

}  // namespace vz
