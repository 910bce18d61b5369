/*
 * Runs the statistics report windows. One window class, configured by a row of a constant table,
 * builds its controls in the constructor; OnCreate then prepares the report engine, fills the
 * search panel and runs the first search. A search hands the panel's fields to the engine, and
 * each page the engine returns is written into the grid, with its footer markup below. A
 * double-click goes the other way: the engine turns the current row and the panel's fields into a
 * drill-down, which opens a detail report or a document. A detail report takes its starting fields
 * from StatDetailPreset, so the preset must be written before that window's OnCreate reads it.
 */
#include "client/reports/stat_report_window.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

#include "client/documents/document_service.h"
#include "client/forms/field_panel.h"
#include "client/reports/stat_report.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/head_panel_fields.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "client/shell/tab_bar.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

// One report window: where it is opened from, its caption and report key, and the names of its buttons.
struct StatReportWindowSpec {
  const char* entry;  // the module code, or the menu item of a menu-only entry
  // Together with entry this forms the lookup key. True also means that a drill-down makes no
  // permission check, as there is no module code to check.
  bool menu_only;
  const char* caption;
  // Selects the report definition and the detail preset, and also the special cases in this class,
  // which compare it with fixed keys.
  const char* key;
  // The three button names are object names, not visible texts, and need to be unique only within
  // a window: jhdhz and wxdhz share theirs.
  const char* search_button;
  const char* export_button;
  const char* print_button;
  bool pop_up_menu;  // the inert menu 右键 with 导出 and 打印
};

namespace {

constexpr int kStatWindowWidth = 1200;
constexpr int kStatWindowHeight = 620;
constexpr int kStatFooterHeight = 30;
constexpr int kStatCountsHeight = 20;
constexpr int kStatButtonWidth = 70;
constexpr int kStatButtonHeight = 26;
constexpr const char* kServiceSearchTab = "工单统计";

// Every button has its handler: 旧件汇总表 prints and 维修服务项目明细统计 exports like the others.
constexpr StatReportWindowSpec kStatReportWindows[] = {
    {"4117", false, "采购汇总表", "jhdhz", "超级按钮统计_进货汇总", "超级按钮导出_进货汇总", "超级按钮打印_进货汇总", true},
    {"4118", false, "采购明细表", "jhdmx", "超级按钮统计_进货明细", "超级按钮导出_进货明细", "超级按钮打印_进货明细", false},
    {"4119", false, "销售汇总表", "xsdhz", "超级按钮统计_销售汇总", "超级按钮导出_销售汇总", "超级按钮打印_销售汇总", false},
    {"4120", false, "销售明细表", "xsdmx", "超级按钮统计_销售明细", "超级按钮导出_销售明细", "超级按钮打印_销售明细", false},
    {"4122", false, "旧件汇总表", "jjwlhz", "超级按钮统计_旧件汇总", "超级按钮导出_旧件汇总", "超级按钮打印_旧件汇总", false},
    {"4123", false, "旧件明细表", "jjwlmx", "超级按钮统计_旧件明细", "超级按钮导出_旧件明细", "超级按钮打印_旧件明细", false},
    {"4111", false, "货品物料往来汇总表", "hpwlhz", "超级按钮货品汇总表", "超级按钮完成率导出", "超级按钮完成率打印", false},
    {"4112", false, "货品物料往来明细表", "hpwlmx", "超级按钮统计_货品明细", "超级按钮导出_货品明细", "超级按钮打印_货品明细", false},
    {"维修材料与备件汇总", true, "维修材料与备件汇总窗口", "wxdhz", "超级按钮统计_进货汇总", "超级按钮导出_进货汇总",
     "超级按钮打印_进货汇总", true},
    {"统计维修材料与备件明细表", true, "统计维修材料与备件明细表", "wxdmx", "超级按钮统计_进货明细", "超级按钮导出_进货明细",
     "超级按钮打印_进货明细", false},
    {"4126", false, "维修服务项目统计", "wxfwtj", "超级按钮统计_维修服务", "超级按钮导出_维修服务", "超级按钮打印_维修服务", false},
    {"维修服务项目明细统计", true, "维修服务项目明细统计", "wxfwmx", "超级按钮统计_服务项目明细", "超级按钮导出服务项目明细",
     "超级按钮打印_服务项目明细", false},
};

// Entry and menu_only must both match. The result points into the constant table, so it stays
// valid for as long as the program runs; nullptr means no row.
const StatReportWindowSpec* SpecOfEntry(std::string_view entry, bool menu_only) {
  for (const StatReportWindowSpec& spec : kStatReportWindows)
    if (entry == spec.entry && menu_only == spec.menu_only) return &spec;
  return nullptr;
}

const StatReportWindowSpec* SpecOfKey(std::string_view key) {
  for (const StatReportWindowSpec& spec : kStatReportWindows)
    if (key == spec.key) return &spec;
  return nullptr;
}

// The two service reports differ from the others in their tab title, the balloon, a grid 10 pixels
// lower in height and a footer over the full width.
bool IsServiceKey(std::string_view key) {
  return key == "wxfwtj" || key == "wxfwmx";
}

ui::Window* MakeStatReportWindow(const ModuleEntry& entry) {
  // The window keeps a reference to this row instead of a copy, which works because the table is
  // static.
  const StatReportWindowSpec* spec = SpecOfEntry(entry.code, entry.menu_only);
  if (!spec) return new ModulePlaceholderWindow(Q(entry.caption));
  return new StatReportWindow(*spec);
}

// The open report window of a key in the main window's tabs, or nullptr.
StatReportWindow* OpenStatWindowOfKey(std::string_view key) {
  TabBar& tabs = GetTabBar();
  for (int index = 1; index <= tabs.TabCount(); ++index) {
    // Tabs count from 1 and may hold other window classes, for which the cast gives nullptr.
    auto* window = qobject_cast<StatReportWindow*>(tabs.WindowAt(index));
    if (window && !window->IsFinished() && window->ReportKey() == key) return window;
  }
  return nullptr;
}

// A detail report opened by a drill-down: a report with a module code of its own needs that right, as
// when the operator opens it; an open one is closed and made again with the new preset.
void OpenStatDetailReport(const std::string& detail_key, const ReportPreset& preset) {
  const StatReportWindowSpec* spec = SpecOfKey(detail_key);
  if (!spec) return;
  // Checked before anything is closed, so a refusal leaves an already open detail window as it
  // was.
  if (!spec->menu_only && !CheckPermission(spec->entry)) {
    ShowMessageBox(Q(kModuleRefusedText));
    return;
  }
  if (StatReportWindow* open = OpenStatWindowOfKey(detail_key)) {
    GetTabBar().CloseWindowTab(open);
    // If the window is still open after the close request, the drill-down ends here, with the old
    // preset unchanged.
    if (OpenStatWindowOfKey(detail_key)) return;
  }
  // Written after the old window is gone and before the new one is made. It is not cleared
  // afterwards, so the detail opened later from its own entry starts from this drill-down again.
  StatDetailPreset(detail_key) = preset;
  if (const ModuleEntry* entry = FindModule(spec->entry, spec->menu_only)) (void)OpenEntry(*entry);
}

}  // namespace

StatReportWindow::StatReportWindow(const StatReportWindowSpec& spec)
    : spec_(spec),
      engine_(std::make_unique<StatReport>(Session().data_service())),
      panel_(std::make_unique<FieldPanel>()) {
  setWindowTitle(Q(spec.caption));
  resize(kStatWindowWidth, kStatWindowHeight);
  BuildControls();
  ConnectHandlers();
}

// Defined here because the header only forward-declares StatReport and FieldPanel, and unique_ptr
// needs the complete types to delete them.
StatReportWindow::~StatReportWindow() = default;

const std::string& StatReportWindow::ReportKey() const {
  return engine_->key();
}

// Most rectangles given here are starting values; OnResize sets the final places once the search
// fields are laid out.
void StatReportWindow::BuildControls() {
  const bool service = IsServiceKey(spec_.key);
  search_tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(1, 1, kStatWindowWidth - 2, 90));
  auto* page = new QWidget();
  search_tabs_->addTab(page, service ? QString::fromUtf8(kServiceSearchTab) : Q(spec_.caption));
  search_canvas_ = Add<ui::Canvas>(QStringLiteral("画板1"), QRect(16, 1, 1000, 60), page);
  edit_box_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(), search_canvas_);
  // Left 1000 is only a start: OnResize takes the smaller of 1000 and width - 220, so at the
  // initial width of 1200 the box stands at 980.
  button_box_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(1000, 30, 3 * kStatButtonWidth + 8, kStatButtonHeight + 4));
  const struct {
    ui::Button** button;
    const char* name;
    const char* text;
  } buttons[] = {{&search_button_, spec_.search_button, "统计"},
                 {&export_button_, spec_.export_button, "导出"},
                 {&print_button_, spec_.print_button, "打印"}};
  // The buttons land at 2, 74 and 146; the last ends at 216, inside the box width of 3 * 70 + 8 =
  // 218.
  int left = 2;
  for (const auto& button : buttons) {
    *button.button = Add<ui::Button>(QString::fromUtf8(button.name),
                                     QRect(left, 2, kStatButtonWidth, kStatButtonHeight), button_box_);
    (*button.button)->setText(QString::fromUtf8(button.text));
    left += kStatButtonWidth + 2;
  }
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(1, 0, kStatWindowWidth - 2, kStatFooterHeight));
  counts_label_ =
      Add<QLabel>(QStringLiteral("标签_统计口径"), QRect(1, 0, kStatWindowWidth - 2, kStatCountsHeight));
  // Asks for the definition by key, since the engine is not initialised until OnCreate.
  counts_label_->setText(Q(GetReportDefinition(spec_.key).counts_text));
  // The loading notice of the form, which nothing shows.
  loading_canvas_ = Add<ui::Canvas>(QStringLiteral("画板2"), QRect(0, 0, 200, 40));
  Add<ui::PictureBox>(QStringLiteral("图片框1"), QRect(4, 4, 32, 32), loading_canvas_)->setText(QStringLiteral("!"));
  Add<QLabel>(QStringLiteral("透明标签1"), QRect(40, 4, 150, 32), loading_canvas_)
      ->setText(QStringLiteral("努力加载中...."));
  loading_canvas_->hide();
  if (spec_.pop_up_menu) {
    auto* menu = Add<QMenu>(QStringLiteral("右键"));
    menu->addAction(QStringLiteral("导出"));
    menu->addAction(QStringLiteral("打印"));
  }
  if (service) balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  // Compared as string_view because comparing the char pointers would compare addresses. This key
  // is also a service key, so balloon_ exists wherever date_button_ does, and the click handler
  // relies on that.
  if (std::string_view(spec_.key) == "wxfwtj") {
    date_button_ = Add<ui::Button>(QStringLiteral("超级按钮_日期选择"), QRect(4, 12, 14, 22));
    date_button_->setText(QStringLiteral("▾"));
    date_button_->setToolTip(QStringLiteral("选择统计日期"));
  }
}

void StatReportWindow::ConnectHandlers() {
  connect(search_button_, &QPushButton::clicked, this, [this] { Search(); });
  connect(export_button_, &QPushButton::clicked, this, [this] { ExportToExcel(); });
  connect(print_button_, &QPushButton::clicked, this, [this] { Print(); });
  // Both service-item windows page too, else only their first page could be seen.
  connect(footer_, &ui::HypertextBox::LinkClicked, this, [this](const QString& link) { HandlePageLink(link); });
  // A row of the service-item detail leads nowhere.
  if (std::string_view(spec_.key) != "wxfwmx")
    connect(grid_, &ui::Grid::CellDoubleClicked, this, [this] { OpenDetail(); });
  if (date_button_) {
    connect(date_button_, &QPushButton::clicked, this,
            [this] { ShowDateFieldChooser(*balloon_, date_button_, true); });
    connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) {
      balloon_->Hide();
      SetDateField(link);
    });
  }
  // Captures this and reads the panel and edit box when it runs, so it must not be called after
  // the window is gone.
  lookup_callback_ = [this] {
    (void)OpenFieldLookup(*panel_, "", 0, edit_box_, "", Session().data_service());
  };
}

void StatReportWindow::OnCreate() {
  if (std::string_view(spec_.key) == "jjwlhz") loading_canvas_->lower();
  const ReportDefinition definition = GetReportDefinition(spec_.key);
  // A report without a detail_key is itself a detail and starts from its preset; a summary gets an
  // empty one. Init must precede the uses of engine_->definition() below.
  engine_->Init(spec_.key, definition.detail_key.empty() ? StatDetailPreset(spec_.key) : ReportPreset{});
  panel_->Attach(search_canvas_, edit_box_, engine_->definition().search_layout, "H");
  panel_->Layout(5, 5, 26);
  panel_->AddEventHandler(kOpenValueListEvent, lookup_callback_);
  panel_->SetLookupKeys("'YGID','KFID','DWID'");
  QStringList titles;
  for (const std::string& caption : engine_->definition().column_captions) titles << Q(caption);
  SetUpGrid(*grid_, 22, 1, engine_->definition().column_widths, titles);
  // Needs the fields attached above and the initialised engine, and must come before Search, which
  // reads the panel.
  FillFields();
  OnResize();
  Search();
}

void StatReportWindow::FillFields() {
  // The clock is read once, so all starting dates derive from the same moment even around
  // midnight.
  const DateTime today = LocalNow();
  for (int index = 1; index <= panel_->GetFieldCount(); ++index) {
    const StatFieldStart start = engine_->InitialField(panel_->GetFieldKey(index), today);
    panel_->SetFieldRecord(index, start.value, start.data);
  }
}

void StatReportWindow::LayoutSearchPanel() {
  search_canvas_->setGeometry(16, 1, 1000, search_canvas_->height());
  panel_->Layout();
  // Read after Layout, so that a canvas height changed by the layout reaches the tab height.
  const int tab_height = search_tabs_->tabBar()->sizeHint().height() + search_canvas_->height() + 6;
  search_tabs_->resize(search_tabs_->width(), tab_height);
}

void StatReportWindow::OnResize() {
  const int width = this->width();
  const int height = this->height();
  const bool service = IsServiceKey(spec_.key);
  // Must run first: it sets the height of the search tabs, from which everything below is placed.
  LayoutSearchPanel();
  search_tabs_->setGeometry(1, 1, width - 2, search_tabs_->height());
  const int grid_top = search_tabs_->y() + search_tabs_->height();
  // The grid takes what the other parts leave. With search tabs 90 high in a window of 620, that
  // is 620 - 90 - 30 - 20 = 480, or 470 for a service report. A very low window gives 0, not a
  // negative height.
  const int grid_height =
      height - search_tabs_->height() - footer_->height() - kStatCountsHeight - (service ? 10 : 0);
  grid_->setGeometry(1, grid_top, width - 2, std::max(0, grid_height));
  counts_label_->setGeometry(4, grid_->y() + grid_->height(), width - 8, kStatCountsHeight);
  const int footer_top = counts_label_->y() + kStatCountsHeight;
  if (service) {
    footer_->setGeometry(0, footer_top, width, footer_->height());
  } else {
    footer_->setGeometry(1, footer_top, width - 2, footer_->height());
  }
  // The buttons stand right of the search fields, on the search area's page.
  const int page_top = search_tabs_->y() + search_tabs_->tabBar()->sizeHint().height();
  // At left 1000, drawn further left when the window is too narrow to show all three.
  button_box_->move(std::max(0, std::min(1000, width - button_box_->width() - 2)), page_top + 4);
  // The box belongs to the window and not to the tab page, so without raising it the search tabs
  // could cover it.
  button_box_->raise();
  if (date_button_) {
    date_button_->move(4, page_top + 6);
    date_button_->raise();
  }
}

// Takes the panel as it stands now. A drill-down therefore passes on dates changed since the last
// search, while page links still follow the old search.
std::vector<StatSearchField> StatReportWindow::Fields() const {
  std::vector<StatSearchField> fields;
  for (int index = 1; index <= panel_->GetFieldCount(); ++index)
    fields.push_back({panel_->GetFieldKey(index), panel_->GetFieldValue(index), panel_->GetFieldData(index)});
  return fields;
}

void StatReportWindow::Search() {
  // A record's name shown in a search field is the record searched for, or the operator is told that
  // it names none.
  DocumentService documents(Session().data_client());
  if (const std::string refused =
          SettleShownFilterRecords(*panel_, documents, {"KFID", "DWID", "PJID", "FWID"});
      !refused.empty()) {
    ui::MessageBox(Q(refused), ui::kButtonsOk, QString(), this);
    // Leaves before the engine and the grid are touched, so the rows of the previous search stay.
    return;
  }
  // The fields are read after the settling above, which may change them. The page size is read
  // anew, so a changed setting applies from the next search.
  engine_->Search(Fields(), Session().main_values.list_page_size);
  LoadPage(0);
}

void StatReportWindow::LoadPage(int page) {
  // Keeps only the title row. As this comes before the query, a failed one leaves no rows of the
  // previous page behind.
  grid_->SetRowCount(1);
  ShowBusyIndicator(this);
  const StatReportPage shown = engine_->LoadPage(page);
  for (const std::vector<std::string>& cells : shown.rows) {
    InsertGridRowAt(*grid_);
    // The new row is taken as the last one: with the title in row 0, the first record goes into
    // row 1.
    const int row = grid_->RowCount() - 1;
    for (std::size_t column = 0; column < cells.size(); ++column)
      grid_->SetText(row, static_cast<int>(column), Q(cells[column]));
  }
  footer_->SetHypertext(Q(shown.footer_html));
  // Hidden before the error box, which would otherwise wait for its answer with the indicator
  // still showing.
  HideBusyIndicator();
  // A failed query is told, so that an empty grid never reads as "no data".
  if (!shown.error.empty()) ui::MessageBox(Q(shown.error), ui::kButtonsOk, QString(), this);
}

void StatReportWindow::HandlePageLink(const QString& link) {
  if (const std::optional<int> page = PageOfLinkCommand(link.toStdString())) LoadPage(*page);
}

// Exports what the grid holds, which is the page loaded last and not the whole search result.
// Without a MainWindow the export gets no progress display.
void StatReportWindow::ExportToExcel() {
  auto* main = qobject_cast<MainWindow*>(CurrentMainWindow());
  (void)ExportGridToExcel(*grid_, this, main ? main->Progress() : nullptr);
}

void StatReportWindow::Print() {
  (void)grid_->PrintPreview(this);
}

void StatReportWindow::OpenDetail() {
  // The record's id stands in the last column, for example column 8 of a nine-column summary. The
  // title row, or a row outside the grid, gives an empty id.
  const int row = grid_->CurrentRow();
  const std::string row_id =
      row >= 1 && row < grid_->RowCount() ? grid_->Text(row, grid_->ColumnCount() - 1).toStdString() : std::string();
  DocumentService documents(Session().data_client());
  // A current row past the end is passed as 0, the title row, so it is answered like a
  // double-click with no row chosen.
  const StatDrillDown drill = engine_->DrillDown(row >= grid_->RowCount() ? 0 : row, row_id, Fields(), documents);
  switch (drill.kind) {
    case StatDrillDown::Kind::kChooseRow:
      ui::MessageBox(Q(kStatChooseRowText), ui::kButtonsOk, QString(), this);
      break;
    case StatDrillDown::Kind::kDetailReport:
      OpenStatDetailReport(drill.detail_key, drill.preset);
      break;
    case StatDrillDown::Kind::kDocument:
      OpenDocumentByKind(drill.kind_id, drill.document_id, 0);
      break;
    case StatDrillDown::Kind::kNothing:
      break;
  }
}

// Switches the date column the report filters by. The engine returns the matching field layout,
// and an empty one changes nothing. No search runs here, so the rows shown stay until the next
// one.
void StatReportWindow::SetDateField(const QString& column) {
  const std::string layout = engine_->SetDateField(column.toStdString());
  if (layout.empty()) return;
  const auto kept = [this](std::string_view key) {
    const int index = panel_->FindField(key);
    return index >= 1 ? panel_->GetFieldValue(index) : std::string();
  };
  // Both dates are copied before LoadFields replaces the fields; the other search values are not
  // carried over.
  const std::string start = kept("RQ");
  const std::string end = kept("RQ1");
  panel_->LoadFields(layout, "H", 0, 1);
  panel_->Layout(5, 5, 26);
  for (const auto& [key, value] : {std::pair<std::string_view, const std::string&>{"RQ", start}, {"RQ1", end}}) {
    // A field the new layout lacks is skipped.
    if (const int index = panel_->FindField(key); index >= 1) panel_->SetFieldValue(index, value);
  }
  // The new fields may need another height, so everything below them is placed again.
  OnResize();
}

// Registers the same factory for each row, under the same entry and menu_only pair by which the
// factory later finds the row again.
void RegisterStatReportWindows() {
  for (const StatReportWindowSpec& spec : kStatReportWindows)
    RegisterModuleFactory(spec.entry, &MakeStatReportWindow, spec.menu_only);
}

}  // namespace vz
