/*
 * Runs a searchable, paged list window of work orders, from copied controls and filter boxes to
 * the SQL behind each page. Init stores the window's controls and a kind text, builds the missing
 * controls from templates, and ends in Setup, which fills the search panels and state boxes and
 * starts the first Search. Search settles names typed in the filters, rebuilds the grid columns,
 * turns the filter state into a query and hands it to the pager. Boxes, markers and colours of the
 * states sit in parallel vectors with one shared index. The kind also ends several ini keys, so
 * lists of different kinds keep separate settings.
 */
#include "client/workorders/order_list_controller.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include <cmath>
#include <optional>

#include "client/data/push_notice.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/forms/field_panel.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/head_panel_fields.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "client/shell/toolbars.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/color.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

const QColor kBandColor(63, 191, 205);
constexpr int kEnterKey = 13;
constexpr int kIconButtonSize = 22;

QIcon StandardIcon(QStyle::StandardPixmap picture) {
  QStyle* style = QApplication::style();
  return style ? style->standardIcon(picture) : QIcon();
}

// The toggle's two pictures: the first while the keyword box shows, the second with the advanced head.
QIcon TogglePicture(bool advanced) {
  return StandardIcon(advanced ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown);
}

// Takes only the fonts from the source; the colour is the band colour and the size is left to the
// caller. The parent owns the result, and lower() puts it beneath its siblings so that it does not
// cover controls already there.
ui::Canvas* CopyCanvas(const ui::Canvas& source, QWidget& parent) {
  auto* canvas = new ui::Canvas(&parent);
  canvas->setFont(source.font());
  canvas->SetTextFont(source.TextFont());
  canvas->SetBackground(kBandColor);
  canvas->setAutoFillBackground(true);
  canvas->show();
  canvas->lower();
  return canvas;
}

// The copy comes back without text, tag, position or show(), which callers add. Filling the
// background is switched on so that the colour given by SetBoxColor gets painted.
QCheckBox* CopyCheckBox(const QCheckBox& source, QWidget& parent) {
  auto* box = new QCheckBox(&parent);
  box->setFont(source.font());
  box->resize(source.size());
  box->setAutoFillBackground(true);
  return box;
}

void SetBoxColor(QCheckBox& box, const QColor& color) {
  QPalette palette = box.palette();
  palette.setColor(QPalette::Window, color);
  palette.setColor(QPalette::Button, color);
  box.setPalette(palette);
}

// The copy starts from the template's look, then loses its text and tooltip so that the icon alone
// identifies it. An empty tag is accepted.
ui::Button* CopyIconButton(ui::Button& source, QWidget& parent, const QIcon& icon, std::string_view tag) {
  ui::Button* button = source.Copy(&parent);
  button->setText(QString());
  button->setIcon(icon);
  button->setToolTip(QString());
  ui::SetTag(button, Q(tag));
  button->resize(kIconButtonSize, kIconButtonSize);
  button->show();
  return button;
}

// Key codes arrive either as the plain character code 13 or as Qt's own values, which are
// different numbers; Key_Enter is the one on the keypad.
bool IsEnter(int key) {
  return key == kEnterKey || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Days from a date text to now, as a decimal number; nothing for a text that is no date.
std::optional<double> DaysSince(const std::string& text) {
  const std::optional<DateTime> date = ParseDateTime(text);
  if (!date || date->IsEmpty()) return std::nullopt;
  const QDateTime start(QDate(date->year, date->month, date->day),
                        QTime(date->hour, date->minute, date->second));
  // The fraction is kept: midnight ten days ago, read at noon, gives 10.5. A future date gives a
  // negative number.
  return static_cast<double>(start.secsTo(QDateTime::currentDateTime())) / 86400.0;
}

}  // namespace

// Both panels exist from construction on, and Setup later assigns fresh contents to the same
// objects, so the pointers are valid before Init as well.
OrderListController::OrderListController()
    : search_panel_(std::make_unique<FieldPanel>()), advanced_search_panel_(std::make_unique<FieldPanel>()) {}

// Defined here, where FieldPanel is a complete type, because unique_ptr needs that to delete it.
OrderListController::~OrderListController() = default;

// window_ turns null by itself when Qt destroys the window. Methods test this before using the raw
// pointers in controls_, which would dangle from then on. A window that is merely hidden still
// counts as open.
bool OrderListController::IsOpen() const {
  return !window_.isNull();
}
QWidget* OrderListController::status_strip() const {
  return status_strip_;
}
QWidget* OrderListController::parts_panel() const {
  return parts_panel_;
}
QCheckBox* OrderListController::date_box() const {
  return date_box_;
}
ui::Button* OrderListController::search_toggle_button() const {
  return search_toggle_button_;
}
ui::Button* OrderListController::clear_search_button() const {
  return clear_search_button_;
}
ui::Button* OrderListController::search_layout_button() const {
  return search_layout_button_;
}
ui::Button* OrderListController::date_field_button() const {
  return date_field_button_;
}

std::string OrderListController::IniText(std::string_view section, std::string_view key,
                                         std::string_view fallback) const {
  return IniFile(Session().sys_ini_path().string()).Read(section, key, fallback);
}

// ---- Init, Setup and the lookups

void OrderListController::Init(const OrderListControls& controls, std::string_view kind) {
  controls_ = controls;
  window_ = controls.list_window;
  kind_ = std::string(kind);
  // Only the pointers to an earlier window's widgets are dropped here; nothing is deleted.
  status_boxes_.clear();
  status_markers_.clear();
  status_colors_.clear();
  toolbar_buttons_.clear();
  // With no window the controller stays closed, and the methods that test IsOpen do nothing.
  if (!window_) return;
  // Notices of a finished repair mark its state on the repair list, whichever list is open.
  RepairListHooks().open = [] { return RepairOrderList().IsOpen(); };
  // Translates the hook's bool into the 1 or 0 flag that the marker code expects. Neither hook
  // captures a controller, so setting them again from another list's Init changes nothing.
  RepairListHooks().show_status_box = [](const std::string& caption, bool visible) {
    return ShowRepairListStatusBox(caption, visible ? 1 : 0);
  };
  // The order matters: Setup writes the caption of date_box_, places state boxes on status_strip_
  // and runs a search, so these controls must exist first.
  CreateControls();
  ConnectCommands();
  Setup();
}

void OrderListController::CreateControls() {
  ui::Window& window = *controls_.list_window;
  status_strip_ = CopyCanvas(*controls_.canvas_template, window);
  parts_panel_ = CopyCanvas(*controls_.canvas_template, window);
  ui::SetTag(parts_panel_, Q(kPartsPanelTag));
  // Zero height keeps the panel, and the parts grid moved into it below, out of sight at first.
  parts_panel_->resize(parts_panel_->width(), 0);
  if (controls_.parts_grid) {
    // Qt hides a widget when its parent changes, hence the show() below. The offset leaves 20
    // pixels free above the grid.
    controls_.parts_grid->setParent(parts_panel_);
    controls_.parts_grid->move(0, 20);
    controls_.parts_grid->show();
  }
  ui::Button& source = *controls_.button_template;
  search_toggle_button_ = CopyIconButton(source, window, TogglePicture(false), kSearchToggleTag);
  clear_search_button_ = CopyIconButton(source, window, StandardIcon(QStyle::SP_DialogResetButton), {});
  search_layout_button_ = CopyIconButton(source, window, StandardIcon(QStyle::SP_FileDialogDetailedView), {});
  search_layout_button_->hide();
  date_field_button_ = CopyIconButton(source, window, StandardIcon(QStyle::SP_FileDialogInfoView), {});

  date_box_ = CopyCheckBox(*controls_.status_box_template, window);
  date_box_->setChecked(true);
  ui::SetTag(date_box_, Q(kDateBoxTag));
  date_box_->show();
  ConnectFilterBox(date_box_);
  // The template is not just a pattern: it stays on the window as the box that ticks or clears all
  // states, see HandleFilterClick. It therefore gets the band colour and is raised above its
  // siblings.
  SetBoxColor(*controls_.status_box_template, kBandColor);
  controls_.status_box_template->setAutoFillBackground(true);
  controls_.status_box_template->raise();
}

void OrderListController::ConnectFilterBox(QCheckBox* box) {
  // clicked fires for the operator's clicks but not for setChecked. Ticking boxes from code thus
  // never re-enters the handler or writes to the database. With the box as context, the connection
  // ends when the box is deleted.
  QObject::connect(box, &QCheckBox::clicked, box, [this, box] { HandleFilterClick(box); });
}

void OrderListController::Setup() {
  if (!IsOpen()) return;
  controls_.keyword_area->hide();
  SetUpSearchPanel();
  SetUpAdvancedSearchPanel();
  ClearButtonStrip(toolbar_buttons_);
  BuildToolbarFromLayout(*controls_.list_window, toolbar_buttons_, *controls_.button_template, "编辑导航",
                         Session().layouts(), &ToolbarIcons());
  ConnectToolbarCommands();
  BuildStatusFilters();
  date_box_->setText(Q(IniText("查询日期", "维修查询日期名称", "接机日期")));
  // Without a setting the advanced head is shown; a text other than 真 brings up the keyword area
  // instead.
  SetSearchAreaVisible(IniText("其它", "搜索区高度" + kind_, "真") == "真" ? 1 : 0);
  controls_.list_grid->show();
  SetUpPartsGrid();
  // Comes last because the query reads the panels, the ticked boxes and which search area is
  // showing, all prepared above.
  Search();
}

void OrderListController::SetUpSearchPanel() {
  FieldPanel& panel = *search_panel_;
  // Starting from an empty panel drops the fields and handlers of an earlier Setup.
  panel = FieldPanel();
  panel.Attach(controls_.search_head, controls_.search_editor,
               Session().layouts().GetLayoutText("维修搜索头1"), "H");
  panel.Layout(80, 5, 24);
  panel.AddEventHandler(kOpenValueListEvent, [this] { OpenSearchFieldLookup(); });
  panel.SetLookupKeys("'JSDWID'");
  // The defaults below go by position: fields 1 and 2 take the date range and field 3 the store. A
  // layout with fewer than four fields gets none of them.
  if (panel.GetFieldCount() < 4) return;
  // Search writes this setting as days with a fraction, so it is floored to whole days. A stored
  // 10.5 becomes 10, and on 11 May the range starts on 1 May. The range thus keeps its length and
  // moves along with today.
  const auto days =
      static_cast<long long>(std::floor(LeadingNumber(IniText("日期", "维修日期" + kind_, "10"))));
  const QDate today = QDate::currentDate();
  panel.SetFieldValue(1, S(today.addDays(-days).toString(QStringLiteral("yyyy-MM-dd"))));
  panel.SetFieldValue(2, S(today.toString(QStringLiteral("yyyy-MM-dd"))));
  const long long store = LeadingInteger(Session().store_id);
  // Holders of this permission who have a store are tied to it: the field's data gets the ID, its
  // value the name looked up for it, and the field becomes read-only. A store ID of zero or less
  // leaves the field open.
  if (CheckPermission("90011") && store > 0) {
    std::string condition = "ID ='" + std::to_string(store) + "'";
    panel.SetFieldData(3, std::to_string(store));
    panel.SetFieldValue(3, Session().data_service().LookupValue("mdxx", "MC", condition));
    panel.SetFieldReadOnly(3, 1);
    panel.Layout();
  }
}

void OrderListController::SetUpAdvancedSearchPanel() {
  FieldPanel& panel = *advanced_search_panel_;
  panel = FieldPanel();
  panel.Attach(controls_.advanced_search_head, controls_.advanced_search_editor,
               Session().layouts().GetLayoutText("rp_search_setting"), "H");
  // The date range and the states have controls of their own.
  for (int index = panel.GetFieldCount(); index >= 1; --index) {
    // The loop runs from the last field to the first, so a removal shifts only fields already
    // checked. Going upwards, removing field 3 would move field 4 into its place and the next step
    // would pass it by.
    const std::string key = panel.GetFieldKey(index);
    if (key == "RQ" || key == "PGRQ" || key == "WGRQ" || key == "FJRQ" || key == "HHZT")
      panel.RemoveField(index);
  }
  const int columns = static_cast<int>(LeadingInteger(IniText("维修检测", "搜索区排列方式", "6")));
  panel.Layout(10, 10, 26, columns);
  panel.AddEventHandler(kOpenValueListEvent, [this] { OpenPartsFieldLookup(); });
}

void OrderListController::SetUpPartsGrid() {
  if (!controls_.parts_grid) return;
  // Widths and titles pair up by position, 15 of each, so a column must be added to both. The last
  // width is 0, which keeps the ID column in the grid without showing it.
  static const std::vector<int> widths = {35, 80, 100, 100, 100, 80, 80, 170, 100, 100, 70, 100, 100, 80, 0};
  const QStringList titles = {QString(),
                              QStringLiteral("申请员"),
                              QStringLiteral("申请时间"),
                              QStringLiteral("专用号"),
                              QStringLiteral("名称"),
                              QStringLiteral("数量"),
                              QStringLiteral("单价"),
                              QStringLiteral("备注"),
                              QStringLiteral("入库员"),
                              QStringLiteral("入库时间"),
                              QStringLiteral("备件状态"),
                              QStringLiteral("退件人"),
                              QStringLiteral("退件时间"),
                              QStringLiteral("操作"),
                              QStringLiteral("ID")};
  SetUpGrid(*controls_.parts_grid, 22, 1, widths, titles);
}

void OrderListController::OpenSearchFieldLookup() {
  if (!IsOpen()) return;
  OpenFieldLookup(*search_panel_, "", 0, controls_.search_editor, "", Session().data_service());
}

void OrderListController::OpenPartsFieldLookup() {
  if (!IsOpen()) return;
  OpenFieldLookup(*advanced_search_panel_, "", 0, controls_.advanced_search_editor, "",
                  Session().data_service());
}

// ---- the state strip

void OrderListController::BuildStatusFilters() {
  // Boxes that went down with an earlier window have left null pointers behind, and deleting null
  // does nothing.
  for (const QPointer<QCheckBox>& box : status_boxes_) delete box.data();
  for (const QPointer<QFrame>& marker : status_markers_) delete marker.data();
  status_boxes_.clear();
  status_markers_.clear();
  status_colors_.clear();
  status_ticks_.clear();
  if (!IsOpen()) return;
  const RowSet states = GetTableGateway().ListOrderStatuses(" where MC <>'' order by I1,ID ");
  int x = 40;
  for (int i = 1; i <= states.GetCount(); ++i) {
    const Row state = states.GetItem(i);
    const QString caption = Q(state.Get("MC"));
    QCheckBox* box = CopyCheckBox(*controls_.status_box_template, *status_strip_);
    box->setText(caption);
    const auto color = static_cast<unsigned>(LeadingInteger(state.Get("YS")));
    SetBoxColor(*box, ui::ColorFromNumber(color));
    box->setChecked(state.Get("XZ") == "真");
    // Remembers the tick as it was read from the table; HandleFilterClick later hands it over as
    // the value it expects to find there.
    status_ticks_[state.GetID()] = state.Get("XZ");
    // The tag carries the state's ID, from which a click finds its way back to the table row.
    ui::SetTag(box, QString::number(state.GetID()));
    // A caption 60 pixels wide gives a box of 100. The first box then spans 40 to 140 with its
    // marker at 128, and the next box starts at 150.
    const int width = controls_.canvas_template->TextWidth(caption) + 40;
    box->setGeometry(x, 4, width, controls_.status_box_template->height());
    box->show();
    ConnectFilterBox(box);
    // Created after the box under the same parent, the marker is stacked above it and stays
    // visible over the box's right end.
    auto* marker = new QFrame(status_strip_);
    marker->setGeometry(x + width - 12, 4, 10, 10);
    marker->setStyleSheet(QStringLiteral("background-color: red; border-radius: 5px;"));
    marker->hide();
    // The three vectors grow together, so one index means the same state in each;
    // SetStatusBoxVisible and BuildQuery depend on that.
    status_boxes_.emplace_back(box);
    status_markers_.emplace_back(marker);
    status_colors_.push_back(color);
    x += width + 10;
  }
}

// Works on the red marker, not on the box itself: flag 1 shows it and other values hide it. The
// result is the number of markers held, not the number matched.
int OrderListController::SetStatusBoxVisible(std::string_view caption, int flag) {
  const QString wanted = Q(caption);
  for (std::size_t i = 0; i < status_markers_.size(); ++i) {
    if (!status_boxes_[i] || !status_markers_[i] || status_boxes_[i]->text() != wanted) continue;
    status_markers_[i]->setVisible(flag == 1);
  }
  return static_cast<int>(status_markers_.size());
}

void OrderListController::HandleFilterClick(const QCheckBox* clicked) {
  if (!IsOpen() || !clicked) return;
  if (clicked == date_box_.data()) {
    FieldPanel& panel = *search_panel_;
    if (panel.GetFieldCount() < 3) return;
    // Unticking the date box locks fields 1 and 2 but keeps their values, so ticking it again
    // brings the same range back. QueryInput reports the box's state on its own.
    const int read_only = clicked->isChecked() ? 0 : 1;
    panel.SetFieldReadOnly(1, read_only);
    panel.SetFieldReadOnly(2, read_only);
    panel.Layout();
    return;
  }
  // Copies the tick to the state boxes on this desk only. As setChecked raises no clicked signal,
  // the shared ticks in the table stay as they were. The markers go in both directions, on ticking
  // and on unticking.
  if (clicked == controls_.status_box_template) {
    for (const QPointer<QCheckBox>& box : status_boxes_) {
      if (box) box->setChecked(clicked->isChecked());
    }
    for (const QPointer<QFrame>& marker : status_markers_) {
      if (marker) marker->hide();
    }
    return;
  }
  const long long id = LeadingInteger(S(ui::Tag(clicked)));
  if (id <= 0) return;
  // Addresses the repair list whichever list was clicked, since that is where the notices set
  // their markers.
  ShowRepairListStatusBox(S(clicked->text()), 0);
  // Shared by every operator; the box keeps its new state whatever the answer. The tick is written only
  // over the state listed, held, so a tick another desk gave meanwhile is not written over.
  Row shown;
  shown.SetID(id);
  shown.Set("XZ", status_ticks_[id]);
  Row ticked = shown;
  ticked.Set("XZ", clicked->isChecked() ? "真" : "假");
  // An empty answer is taken as written, and only then does the remembered tick move on. After 假
  // has become 真, the next click expects 真; after a refusal it still expects the old value.
  if (GetTableGateway().UpdateHeldColumns(GatewayTable::kZtk, ticked, shown, {"XZ"}).empty())
    status_ticks_[id] = ticked.Get("XZ");
}

// ---- search areas and the query

void OrderListController::SetSearchAreaVisible(int flag) {
  // Exactly one of the two areas shows afterwards, and QueryInput reads the search mode from that
  // visibility instead of a separate flag. The clear button goes with the advanced head.
  if (!IsOpen()) return;
  const bool advanced = flag == 1;
  search_toggle_button_->setIcon(TogglePicture(advanced));
  controls_.advanced_search_head->setVisible(advanced);
  clear_search_button_->setVisible(advanced);
  controls_.keyword_area->setVisible(!advanced);
}

OrderQueryInput OrderListController::QueryInput() const {
  OrderQueryInput input;
  input.kind = kind_;
  const FieldPanel& panel = *search_panel_;
  // Panel fields and row sets count from 1, unlike the vectors of boxes, which count from 0.
  for (int i = 1; i <= panel.GetFieldCount(); ++i) {
    input.search_fields.push_back({panel.GetFieldKey(i), panel.GetFieldValue(i), panel.GetFieldData(i)});
  }
  input.date_range_on = date_box_ && date_box_->isChecked();
  input.date_key = IniText("查询日期", "维修查询日期", "RQ");
  input.own_orders_only = CheckPermission("90010");
  input.operator_name = Session().staff_name;
  for (const QPointer<QCheckBox>& box : status_boxes_) {
    if (box && box->isChecked()) input.checked_states.push_back(S(box->text()));
  }
  // isHidden tells whether the area itself was hidden. isVisible would also be false while the
  // window is not yet on screen, as can happen during the first search from Setup.
  input.keyword_mode = !controls_.keyword_area->isHidden();
  input.keyword = S(controls_.keyword_box->text());
  if (input.keyword_mode || !controls_.advanced_search_head->isHidden()) {
    const FieldPanel& advanced = *advanced_search_panel_;
    for (int i = 1; i <= advanced.GetFieldCount(); ++i) {
      input.advanced_fields.push_back(
          {advanced.GetFieldKey(i), advanced.GetFieldValue(i), advanced.GetFieldData(i)});
    }
  }
  // The keys come from the descriptors that Search last set up; before that the list is empty.
  for (int i = 1; i <= column_descriptors_.GetCount(); ++i) {
    input.column_keys.push_back(column_descriptors_.GetItem(i).Get("LM"));
  }
  return input;
}

// More than a getter: building the query also clears markers, so call it only when the result is
// going to be listed.
std::string OrderListController::BuildQuery() {
  if (!IsOpen()) return {};
  const OrderQueryInput input = QueryInput();
  // The query now covers the ticked states: their news markers go.
  for (std::size_t i = 0; i < status_boxes_.size(); ++i) {
    if (status_boxes_[i] && status_boxes_[i]->isChecked() && status_markers_[i]) status_markers_[i]->hide();
  }
  return BuildOrderListQuery(input);
}

void OrderListController::Search() {
  if (!IsOpen()) return;
  // A settling unit or salesman shown by name is the one searched for, or the operator is told that the
  // name is nobody's.
  DocumentService documents(Session().data_client());
  // The second panel is settled only if the first raised no objection. A refusal ends the search
  // before anything changes in the grid or the pager, so the old list stays.
  std::string refused = SettleShownFilterRecords(*search_panel_, documents, {"JSDWID"});
  if (refused.empty()) refused = SettleShownFilterRecords(*advanced_search_panel_, documents, {"YGID"});
  if (!refused.empty()) {
    ui::MessageBox(Q(refused), ui::kButtonsOk, QString(), controls_.list_window);
    return;
  }
  const int rq = search_panel_->FindField("RQ");
  if (rq >= 1) {
    // Keeps the age of the start date rather than the date itself, for SetUpSearchPanel to apply
    // to the day of the next opening. An unreadable date leaves the old setting.
    if (const std::optional<double> days = DaysSince(search_panel_->GetFieldValue(rq))) {
      (void)IniFile(Session().sys_ini_path().string()).Write("日期", "维修日期" + kind_, FormatNumber(*days));
    }
  }
  const std::string name = IniText("列调整模板", "维修模板" + kind_);
  std::string condition = " where BH = 'rp_templet_setting'";
  // The name comes from the ini file and lands inside a quoted SQL literal, so it is escaped. An
  // empty name leaves the condition on BH alone.
  if (!name.empty()) condition += " and MC = '" + EscapeSqlText(name) + "'";
  const Row templet = GetTableGateway().FindConfigRow(condition);
  // Must precede BuildQuery, which passes the LM keys of these descriptors on to the query.
  column_descriptors_ = SetUpGridFromLayout(templet.Get("SZ"), *controls_.list_grid, 1, "rp_templet_setting",
                                            0, "H", &Session().layouts());
  controls_.list_grid->SetText(0, 0, Q(kElapsedColumnCaption));
  const std::string sql = BuildQuery();
  const std::string ordering = ListOrdering();
  list_page_.SetPageSize(Session().main_values.list_page_size);
  list_page_.SetSql(sql + ordering);
  // The lambda holds its own copies of both texts, so turning pages continues the search that was
  // run, even if the operator has changed filters since.
  list_page_.SetPageQuery(
      [sql, ordering](int offset, int count) { return OrderListPageQuery(sql, ordering, offset, count); });
  LoadPage(0);
}

std::string OrderListController::ListOrdering() const {
  // Only the exact text 真 switches an ordering on. The first key depends on the kind of list, the
  // second is common to them.
  return OrderListOrdering(IniText("其它", OrderListWord(kind_) + "排序") == "真",
                           IniText("其它", "维修维修员排序") == "真");
}

void OrderListController::HandleSearchKey(int key) {
  if (IsEnter(key)) Search();
}

int OrderListController::HandlePanelKey(int key, int /*second*/) {
  if (IsEnter(key) && IsOpen()) {
    FieldPanel& panel = *advanced_search_panel_;
    const int active = panel.GetActiveFieldIndex();
    // The text still in the editor is stored in its field first; otherwise the search would miss
    // what was just typed. The method returns 1 for every key.
    if (active >= 1) panel.SetFieldValue(active, S(controls_.advanced_search_editor->text()));
    Search();
  }
  return 1;
}

// The result counts from 1, and -1 means that no column has this key.
int OrderListController::FindColumnIndex(std::string_view key) const {
  for (int i = 1; i <= column_descriptors_.GetCount(); ++i) {
    if (column_descriptors_.GetItem(i).Get("LM") == key) return i;
  }
  return -1;
}

std::vector<QPointer<ui::Button>> OrderListController::GetToolbarButtons() const {
  return toolbar_buttons_;
}

// ---- the three lists

OrderListController& RepairOrderList() {
  // Created on the first call and kept until the program ends, so callers everywhere share one
  // controller, which Init points at each new window.
  static OrderListController list;
  return list;
}

OrderListController& InstallOrderList() {
  static OrderListController list;
  return list;
}

OrderListController& CommissionOrderList() {
  static OrderListController list;
  return list;
}

int ShowRepairListStatusBox(std::string_view caption, int flag) {
  OrderListController& repair = RepairOrderList();
  // A closed repair list gives 0; otherwise the number of its markers comes back, whether or not
  // the caption matched one.
  return repair.IsOpen() ? repair.SetStatusBoxVisible(caption, flag) : 0;
}

}  // namespace vz
