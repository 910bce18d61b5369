/*
 * Lets the operator pick records of one table in a modal window and leaves the answer in the
 * shared Picker() values. OpenPicker tags the window with the requested mode and blocks in
 * ShowModal; OnCreate turns the tag into a layout, ApplyLayout fits the controls to it, and Search
 * fills the grid through the controller. In the grid, row 0 holds the titles and the last column
 * holds the record ID, which choosing, ticking and reselecting depend on. The answer is built in
 * Picker().result by OnChoose and OnTickChanged and must outlive the window, because OpenPicker
 * reads it after the close.
 */
#include "client/shell/picker_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "client/shell/saved_record_param.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

constexpr int kToolbarHeight = 30;
// OnResize puts the search row 28 above the panel's bottom edge. With this height that is y = 4,
// which leaves 4 pixels above and below the 24-pixel controls.
constexpr int kPanelHeight = 32;  // the search panel without filter controls
constexpr int kFooterHeight = 34;
constexpr int kRowHeight = 22;

QStringList Titles(const std::vector<std::string>& captions) {
  QStringList titles;
  for (const std::string& caption : captions) titles << Q(caption);
  return titles;
}

// The right that lets an operator of a store see every store's partners.
constexpr std::string_view kAllStoresRight = "5225";

}  // namespace

// Builds the controls of every mode once; ApplyLayout later shows those the mode needs. Controls
// created without a rectangle get their place in OnResize.
PickerWindow::PickerWindow(DataService& data, TableGateway& gateway) : controller_(data, gateway) {
  setWindowTitle(Q(kPickerCaption));
  resize(680, 480);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条选择"));
  toolbar_->AddButton(QStringLiteral("选择"));
  // The separator takes index 1, so "新增" is button 2 in OnToolbar.
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("新增"));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);

  base_ = Add<QFrame>(QStringLiteral("外形框底"));
  panel_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(), base_);
  panel_->setFrameShape(QFrame::StyledPanel);
  category_label_ = Add<QLabel>(QStringLiteral("标签2"), QRect(8, 5, 60, 22), panel_);
  category_label_->setText(QStringLiteral("自分类："));
  category_box_ = Add<QLineEdit>(QStringLiteral("类别编辑框"), QRect(68, 4, 150, 24), panel_);
  // This text is display only. Search reads the category from the box's tag, which
  // OnTreeItemChosen sets together with the text.
  category_box_->setText(QStringLiteral("*"));
  category_box_->setReadOnly(true);
  drop_down_ = Add<QPushButton>(QStringLiteral("图形按钮_下拉"), QRect(218, 4, 24, 24), panel_);
  drop_down_->setText(QStringLiteral("▼"));
  class_label_ = Add<QLabel>(QStringLiteral("标签_类别"), QRect(256, 5, 46, 22), panel_);
  class_label_->setText(QStringLiteral("分类："));
  class_combo_ = Add<QComboBox>(QStringLiteral("组合框_类别"), QRect(302, 4, 80, 24), panel_);
  const char* classes[] = {"全部", "配件", "货品", "工具", "其它"};
  // The item data equals the class number, 0 for "全部" up to 4 for "其它"; Search passes it on as the
  // filter.
  for (int value = 0; value < 5; ++value) class_combo_->addItem(QString::fromUtf8(classes[value]), value);
  brand_label_ = Add<QLabel>(QStringLiteral("标签_类别1"), QRect(394, 5, 46, 22), panel_);
  brand_label_->setText(QStringLiteral("品牌："));
  brand_combo_ = Add<QComboBox>(QStringLiteral("组合框_品牌"), QRect(440, 4, 140, 24), panel_);

  search_frame_ = Add<QFrame>(QStringLiteral("外形框7"), QRect(), panel_);
  field_button_ = Add<QPushButton>(QStringLiteral("超级按钮_字段选择"), QRect(0, 0, 56, 24), search_frame_);
  field_button_->setText(QStringLiteral("查找："));
  field_button_->setFlat(true);
  search_box_ = Add<QLineEdit>(QStringLiteral("编辑框_搜索选择"), QRect(56, 0, 300, 24), search_frame_);
  search_box_->setText(Q(kPickerSearchHint));
  search_button_ = Add<QPushButton>(QStringLiteral("超级按钮_搜索选择"), QRect(), panel_);
  search_button_->setText(QStringLiteral("搜索"));

  list_frame_ = Add<QFrame>(QStringLiteral("外形框列表"), QRect(), base_);
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(), list_frame_);
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(), base_);
  footer_->setFrameShape(QFrame::NoFrame);
  // The tree belongs to the window and not to the panel, so it can drop down over the list.
  tree_ = Add<ui::TreeView>(QStringLiteral("树型框_下拉"));
  tree_->hide();
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &PickerWindow::OnToolbar);
  // A new search starts at the first page, because a later page of the old result may not exist in
  // the new one.
  connect(search_button_, &QPushButton::clicked, this, [this] { Search(0); });
  connect(drop_down_, &QPushButton::clicked, this, &PickerWindow::OnDropDownClicked);
  connect(tree_, &ui::TreeView::ItemClicked, this, [this](int, int) { OnTreeItemChosen(); });
  // Row 0 is the title row; a double-click there must not choose.
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) {
    if (row >= 1) OnChoose();
  });
  connect(grid_, &ui::Grid::CellClicked, this, &PickerWindow::OnHeaderClicked);
  connect(grid_, &ui::Grid::CellEdited, this, &PickerWindow::OnTickChanged);
  connect(footer_, &ui::HypertextBox::LinkClicked, this, &PickerWindow::OnPageLink);

  // The hint stands in the empty search box while it has no focus; Enter searches.
  ui::OnEvent(search_box_, QEvent::FocusIn, [this](QEvent*) {
    // Just the exact hint is cleared, so a text typed earlier survives when focus returns.
    if (search_box_->text() == Q(kPickerSearchHint)) search_box_->clear();
    return false;
  });
  ui::OnEvent(search_box_, QEvent::FocusOut, [this](QEvent*) {
    if (search_box_->text().isEmpty()) search_box_->setText(Q(kPickerSearchHint));
    return false;
  });
  ui::OnEvent(search_box_, QEvent::KeyPress, [this](QEvent* event) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Down enters the list at its first data row, and only when there is one. Column 1 is used
    // because column 0 may hold tick boxes.
    if (key == Qt::Key_Down && grid_->RowCount() > 1) {
      grid_->SetCurrentCell(1, 1);
      grid_->setFocus();
      return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    Search(0);
    return true;
  });
  // Escape closes the picker with nothing chosen, wherever the keyboard is in it.
  ui::OnEvent(this, QEvent::KeyPress, [this](QEvent* event) {
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    Close();
    return true;
  });
  // Enter on a row of the list chooses it, as a double-click does.
  ui::OnEvent(grid_, QEvent::KeyPress, [this](QEvent* event) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // With no data row current, Enter is left unhandled and chooses nothing.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || grid_->CurrentRow() < 1) return false;
    OnChoose();
    return true;
  });
  ui::OnEvent(tree_, QEvent::FocusOut, [this](QEvent*) {
    HideTree();
    return false;
  });
  ui::OnEvent(panel_, QEvent::MouseButtonPress, [this](QEvent*) {
    HideTree();
    return false;
  });
}

// The order matters: the layout comes from the tag, ApplyLayout may restore a remembered category,
// a preset search text replaces the hint, and only then does the first Search run with all of
// these filters.
void PickerWindow::OnCreate() {
  Picker().result.clear();
  for (QWidget* filter :
       std::initializer_list<QWidget*>{category_label_, category_box_, drop_down_, class_label_, class_combo_,
                                       brand_label_, brand_combo_}) {
    filter->hide();
  }
  // The tag must be on the window before this runs; OpenPicker sets it before ShowModal.
  layout_ = SetUpPickerLayout(ui::Tag(this).toStdString(), Picker());
  if (layout_.mode == PickerMode::kNone) {
    // OpenPicker does not open a picker for such a tag; one made otherwise closes at once.
    ShowMessageBox(Q(kPickerNoModeText));
    // Queued, so the window is destroyed from the event loop and not while its own OnCreate is
    // still running.
    QMetaObject::invokeMethod(this, &Window::Destroy, Qt::QueuedConnection);
    return;
  }
  ApplyLayout();
  if (!Picker().search_text.empty()) search_box_->setText(Q(Picker().search_text));
  Search(0);
  // The keyboard starts in the search box: Enter searches, Down goes into the list.
  search_box_->setFocus();
}

void PickerWindow::ApplyLayout() {
  // The layout's tag replaces the requested one. Aliases of a mode then share a name: a picker
  // opened as "DWID" carries "khsj", which is also its key in sys.ini.
  ui::SetTag(this, Q(layout_.tag));
  setWindowTitle(Q(layout_.caption));
  std::vector<int> types(layout_.widths.size(), 0);
  // A check type in column 0 is what OnChoose and OnTickChanged test to know that several records
  // may be picked.
  if (layout_.tick_column && !types.empty()) types[0] = static_cast<int>(ui::CellType::Check);
  SetUpGrid(*grid_, kRowHeight, 1, layout_.widths, Titles(layout_.captions), types, layout_.scroll_bar,
            layout_.striped);
  for (QWidget* control : std::initializer_list<QWidget*>{category_label_, category_box_, drop_down_})
    control->setVisible(layout_.category);
  for (QWidget* control :
       std::initializer_list<QWidget*>{class_label_, class_combo_, brand_label_, brand_combo_})
    control->setVisible(layout_.class_and_brand);
  if (layout_.class_and_brand) {
    ComboFill brands;
    GetTableGateway().FillBrandCombo(brands, "");
    brand_combo_->clear();
    for (const ComboItem& item : brands.items)
      brand_combo_->addItem(Q(item.caption), QVariant::fromValue<qlonglong>(item.data));
  }
  // The tree has to be filled before RestoreCategory, which checks the remembered position against
  // its item count.
  if (!layout_.tree_table.empty()) {
    std::vector<int> icons = {0, 1, 2};
    LoadCategoryTree(Session().data_service(), layout_.tree_table, *tree_, layout_.tree_root_captions,
                     layout_.tree_root_ids, icons, "", 0);
    RestoreCategory();
  }
  // The panel height depends on the layout, so the controls are placed again once it is known.
  OnResize();
}

// Selects the category used last in this mode. The ini keeps the position in the tree, not the
// category's ID; a position outside the present tree is ignored and leaves the category unset.
void PickerWindow::RestoreCategory() {
  const IniFile ini(Session().sys_ini_path().string());
  const long long index = LeadingInteger(ini.Read(kPickerIniSection, layout_.tag));
  if (index < 0 || index >= tree_->ItemCount()) return;
  tree_->SetCurrent(static_cast<int>(index));
  OnTreeItemChosen();
}

// The hint counts as no search text, so it never reaches the query.
QString PickerWindow::SearchText() const {
  const QString text = search_box_->text();
  return text == Q(kPickerSearchHint) ? QString() : text;
}

// Reads the filters from the controls, asks the controller for one page and rebuilds the rows
// below the titles. It leaves Picker().result alone, so reading the list again does not drop the
// answer collected so far.
void PickerWindow::Search(int page) {
  // The old rows go first, so they do not stand under the new filters while the query runs.
  grid_->SetRowCount(1);
  ShowBusyIndicator(this);
  PickerFilters filters;
  filters.text = SearchText().toStdString();
  filters.category = LeadingInteger(ui::Tag(category_box_).toStdString());
  // Index 0 is "全部" and gives 0, as does a combo with nothing selected. The brand works alike,
  // except that its first item already carries its own data.
  filters.goods_class = class_combo_->currentIndex() > 0 ? class_combo_->currentData().toInt() : 0;
  filters.brand = brand_combo_->currentIndex() >= 0 ? brand_combo_->currentData().toLongLong() : 0;
  filters.store_id = Session().store_id;
  // The store and this right go to the controller together; without the right the list is limited
  // by store.
  filters.all_stores = CheckPermission(kAllStoresRight);
  const PickerListing listing =
      controller_.Search(layout_, filters, page, Session().main_values.list_page_size, Picker());
  grid_->SetRowCount(1 + static_cast<int>(listing.rows.size()));
  for (std::size_t i = 0; i < listing.rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const std::vector<std::string>& cells = listing.rows[i];
    // Cells beyond the grid's columns are dropped.
    for (std::size_t column = 0; column < cells.size() && column < std::size_t(grid_->ColumnCount());
         ++column)
      grid_->SetText(row, static_cast<int>(column), Q(cells[column]));
    if (layout_.tick_column) grid_->SetChecked(row, 0, false);
  }
  if (layout_.paged) footer_->SetHypertext(Q(BuildPagerHtml(listing.pager)));
  // Columns from 1 on become read-only, titles included, while column 0 stays editable for the
  // tick boxes. Three records in seven columns give the range from (0, 1) to (3, 6).
  if (grid_->ColumnCount() > 1)
    grid_->SetReadOnly(ui::CellRange(0, 1, grid_->RowCount() - 1, grid_->ColumnCount() - 1), true);
  // The indicator comes down before a possible error message, which waits for the operator.
  HideBusyIndicator();
  if (!listing.error.empty()) ShowMessageBox(Q(listing.error));
}

void PickerWindow::OnChoose() {
  const int row = grid_->CurrentRow();
  if (row < 1) {
    ShowBalloonTipAt(this, *balloon_, Q(kPickerNothingChosenText));
    return;
  }
  const std::string id = grid_->Text(row, grid_->ColumnCount() - 1).toStdString();
  PickerValues& values = Picker();
  if (grid_->ColumnType(0) == ui::CellType::Check) {
    // Ticking has already put the row into the result, so the current row is added only if it is
    // unticked. With C1 ticked, a double-click on C3 gives |id of C1||id of C3|, and a
    // double-click on C1 itself gives |id of C1| once.
    if (!grid_->IsChecked(row, 0)) values.result += "|" + id + "|";
  } else {
    values.result = id;
  }
  values.ticked_list.clear();
  Close();
}

// Keeps the result and the ticked list in step with the tick boxes. Edits outside column 0, in the
// title row or in a single-choice mode are ignored.
void PickerWindow::OnTickChanged(int row, int column) {
  if (column != 0 || row < 1 || grid_->ColumnType(0) != ui::CellType::Check) return;
  const int last = grid_->ColumnCount() - 1;
  PickerValues& values = Picker();
  // The ID goes into the answer, columns 1 and 3 into the list shown in the balloon. For a partner
  // those are code and receivable, for example C1_120.5.
  TickPickerRow(values, grid_->IsChecked(row, 0), grid_->Text(row, last).toStdString(),
                grid_->Text(row, 1).toStdString(), grid_->Text(row, 3).toStdString());
  const std::string html = TickedListHtml(values.ticked_list);
  if (html.empty()) {
    balloon_->Hide();
    return;
  }
  // Window coordinates of the panel's lower edge: with the toolbar at 30 and a panel of 32 this is
  // 30 + 0 + 32 = 62. The balloon points there at the window's right edge.
  const int below_panel = base_->y() + panel_->y() + panel_->height();
  balloon_->ShowAt(mapToGlobal(QPoint(width(), below_panel)), Q(html));
}

void PickerWindow::OnPageLink(const QString& command) {
  // Commands that name no page give no value and are ignored. "page:2" leads to Search(1), since
  // pages count from 0 here.
  if (const std::optional<int> page = PageOfLinkCommand(command.toStdString())) Search(*page);
}

// Sorts the rows now in the grid, that is the page shown, without a new query.
void PickerWindow::OnHeaderClicked(int row, int column) {
  if (row != 0 || column == 0) return;
  const int kind = static_cast<int>(grid_->ColumnType(column));
  PickerValues& values = Picker();
  SortGridRows(*grid_, column, kind, 0, values.sort_flag, 1);
  // One flag serves all columns, so a click on another title continues the alternation instead of
  // starting afresh.
  values.sort_flag = values.sort_flag == 0 ? 1 : 0;
  grid_->setFocus();
}

void PickerWindow::OnToolbar(int index) {
  if (index == 0) {
    OnChoose();
    return;
  }
  // Index 1 is the separator.
  if (index != 2) return;
  const PickerNewRecord action = controller_.NewRecord(layout_, Picker());
  if (!action.message.empty()) {
    ShowMessageBox(Q(action.message));
    return;
  }
  // Some modes have no edit window, such as the warehouses; the button then does nothing.
  if (action.window.empty()) return;
  // The editor adds to a list: the list's own right, as its module asks.
  if (action.action && !MayDo(*action.action)) return;
  const ModuleEntry* entry = FindModule(action.window, true);
  if (!entry) return;
  // The parameters must be set before OpenEntry, where the editor picks them up.
  for (const auto& [name, value] : action.params) SetWindowParam(name, value);
  // A copy, so that a different tag for this one opening does not alter the registry's entry.
  ModuleEntry opened = *entry;
  if (!action.window_tag.empty()) opened.tag = action.window_tag;
  // Emptied before opening, so an ID left by an earlier editor is not taken for this one, and
  // again after reading, so this ID does not linger for the next reader.
  SetWindowParam(kSavedRecordIdParam, "");
  OpenEntry(opened);
  const long long saved = LeadingInteger(WindowParam(kSavedRecordIdParam));
  SetWindowParam(kSavedRecordIdParam, "");
  // Without a reported ID nothing was saved, and the list and its current row stay as they were.
  if (saved > 0) ShowSavedRecord(saved);
}

void PickerWindow::ShowSavedRecord(long long id) {
  // The list read again under the operator's filters and search text selects the saved record.
  Search(0);
  // Search(0) loads the first page only, so a record on a later page also counts as not shown and
  // takes the path below.
  if (SelectRecord(id)) return;
  // They hide it: the list shows it by its own code (its name in the account modes), and the operator's
  // filters and search text stay in their boxes for the next search.
  const PickerSavedRecord saved = controller_.SavedRecord(layout_, id);
  if (saved.search_text.empty()) return;
  const QString category_text = category_box_->text();
  const QString category_tag = ui::Tag(category_box_);
  const int goods_class = class_combo_->currentIndex();
  const int brand = brand_combo_->currentIndex();
  // The raw box text is kept, hint included, so putting it back restores exactly what stood there.
  const QString search = search_box_->text();
  category_box_->clear();
  // The tag is the actual category filter; clearing the visible text alone would leave the filter
  // active.
  ui::SetTag(category_box_, QString());
  class_combo_->setCurrentIndex(0);
  // Selects the brand entry with data 0. If there is none, findData gives -1, which Search also
  // treats as no brand.
  brand_combo_->setCurrentIndex(brand_combo_->findData(QVariant::fromValue<qlonglong>(0)));
  search_box_->setText(Q(saved.search_text));
  Search(0);
  // No search is connected to changes of these controls, so restoring them leaves the list on the
  // saved record.
  category_box_->setText(category_text);
  ui::SetTag(category_box_, category_tag);
  class_combo_->setCurrentIndex(goods_class);
  brand_combo_->setCurrentIndex(brand);
  search_box_->setText(search);
  SelectRecord(id);
}

bool PickerWindow::SelectRecord(long long id) {
  const int last = grid_->ColumnCount() - 1;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    // IDs are compared as numbers, and only among the rows loaded in the grid.
    if (LeadingInteger(grid_->Text(row, last).toStdString()) != id) continue;
    grid_->SetCurrentCell(row, 1);
    grid_->setFocus();
    return true;
  }
  return false;
}

// Takes over the current tree item as the category filter and remembers it. It starts no search;
// the list changes with the next one.
void PickerWindow::OnTreeItemChosen() {
  const int position = tree_->Current();
  if (position < 0) return;
  category_box_->setText(tree_->Text(position));
  ui::SetTag(category_box_, QString::number(tree_->Value(position).toLongLong()));
  HideTree();
  QCoreApplication::processEvents();
  // The remembered category is a habit: a sys.ini that cannot be written costs only the habit.
  static_cast<void>(IniFile(Session().sys_ini_path().string())
                        .Write(kPickerIniSection, layout_.tag, std::to_string(position)));
  search_box_->setFocus();
}

void PickerWindow::OnDropDownClicked() {
  if (tree_->isVisible()) {
    HideTree();
    return;
  }
  // The box sits inside the panel while the tree is placed in window coordinates, so the position
  // is mapped. For a box at y = 4 below a 30-pixel toolbar this gives 30 + 4 + 24 = 58, and a
  // window 480 high leaves the tree 480 - 58 - 40 = 382; 120 is the least.
  const QPoint below = category_box_->mapTo(this, QPoint(0, category_box_->height()));
  tree_->setGeometry(below.x(), below.y(), 240, std::max(120, height() - below.y() - 40));
  tree_->show();
  tree_->raise();
  tree_->setFocus();
}

void PickerWindow::HideTree() {
  // A click on the panel and the tree's loss of focus can both ask for this; the second call finds
  // the tree hidden.
  if (tree_->isVisible()) tree_->hide();
}

void PickerWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  base_->setGeometry(0, kToolbarHeight, width(), height() - kToolbarHeight);
  // Before OnCreate has set a layout its height may be 0, and the default stands in.
  const int panel_height = layout_.panel_height > 0 ? layout_.panel_height : kPanelHeight;
  panel_->setGeometry(0, 0, base_->width(), panel_height);
  const int search_top = panel_height - 28;
  search_frame_->setGeometry(8, search_top, 360, 24);
  search_button_->setGeometry(376, search_top, 72, 24);
  // The list begins one pixel above the panel's end and covers its border. In a 480-pixel window
  // with a 32-pixel panel, the base is 450 high and the list 450 - 32 - 34 = 384.
  list_frame_->setGeometry(1, panel_height - 1, base_->width() - 2,
                           base_->height() - panel_height - kFooterHeight);
  // One pixel larger than its frame on each side, so the frame clips the grid's outer border.
  grid_->setGeometry(-1, -1, list_frame_->width() + 2, list_frame_->height() + 2);
  footer_->setGeometry(0, base_->height() - kFooterHeight, base_->width(), kFooterHeight);
}

void PickerWindow::OnDestroy() {
  balloon_->Hide();
  // The request ends with the window, however it was closed, so callers set it anew for each
  // picker. The result has to survive this call, because OpenPicker returns it afterwards.
  ClearPickerRequest();
}

std::string OpenPicker(QWidget* owner) {
  PickerValues& values = Picker();
  // Cleared before the mode check, so an answer from an earlier picker is not returned when this
  // one fails to open.
  values.result.clear();
  if (PickerModeOf(values.mode_tag) == PickerMode::kNone) {
    ShowMessageBox(Q(kPickerNoModeText));
    ClearPickerRequest();
    return values.result;
  }
  auto* window = new PickerWindow(Session().data_service(), GetTableGateway());
  ui::SetTag(window, Q(values.mode_tag));
  // Returns once the window has closed; only then is the result complete.
  window->ShowModal(owner);
  return Picker().result;
}

// Sets just the mode and the condition; other fields of the request stay as they are in Picker().
std::string PickRecordForField(std::string_view table, std::string_view condition) {
  Picker().mode_tag = table;
  Picker().extra_condition = condition;
  return OpenPicker(CurrentModuleHost() ? CurrentModuleHost()->ModuleOwner() : nullptr);
}

}  // namespace vz
