/*
 * Puts a category tree with search options on the left and a paged partner grid on the right,
 * divided by a movable bar. The constructor builds and wires the widgets; OnCreate then restores
 * settings, lays the parts out and loads the tree. Tree selection, search and page links all end
 * in PartnerListGrid, which fills the grid, while category edits go through
 * PartnerCategoryController or the shared tree helpers and are mirrored in the tree. refreshing_
 * silences selection signals while code changes the tree, renaming_ marks the item whose text
 * change counts as a rename, and shown_sub_cards_ describes the rows of the current page.
 */
#include "client/stock/partner_list_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

#include "client/data/data_service.h"
#include "client/documents/category_tree_order.h"
#include "client/documents/table_gateway.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/shell/move_to_dialog_controller.h"
#include "client/shell/move_to_dialog_window.h"
#include "client/shell/paged_list.h"
#include "client/shell/permission.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// Collapsed, the frame still shows its first row, whose controls end at 2 + 22 = 24. Expanded, it
// also holds the last check box, which ends at 126 + 22 = 148.
constexpr int kFrameCollapsed = 26;
constexpr int kFrameExpanded = 160;
// The height at construction. It must stay at or above the 100 tested in ToggleSearchFrame,
// because OnCreate calls that once to open the window with the frame collapsed.
constexpr int kFrameDesigned = 158;
constexpr int kSplitterWidth = 4;
constexpr int kToolbarHeight = 30;
constexpr int kFooterHeight = 30;
constexpr std::string_view kLayoutEditorKeyParam = "g_layoutEditorKey";
constexpr std::string_view kLayoutEditorModeParam = "g_layoutEditorMode";
constexpr std::string_view kLayoutEditorItem = "调整";

// The QPointer turns null by itself when the window is destroyed, so Instance cannot return a
// dangling pointer.
QPointer<PartnerListWindow>& OpenList() {
  static QPointer<PartnerListWindow> window;
  return window;
}

IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// The tree's items as the ordering routines read them.
std::vector<CategoryNode> NodesOf(const ui::TreeView& tree) {
  // A node's index equals its tree position. MoveCategory depends on that: it passes a tree
  // position in and uses the index it finds as a position again.
  std::vector<CategoryNode> nodes;
  for (int i = 0; i < tree.ItemCount(); ++i) {
    CategoryNode node;
    node.caption = tree.Text(i).toStdString();
    node.value = tree.Value(i).toLongLong();
    node.depth = tree.Level(i) + 1;
    nodes.push_back(node);
  }
  return nodes;
}

// The nearest item above with a lower level; -1 for a top item.
int ParentOf(const ui::TreeView& tree, int position) {
  // Items lie in one flat list, parents before their children, so the first lower level met going
  // up is the parent. With levels 0, 1, 1 the parent of position 2 is 0, because position 1 has
  // the same level and is passed over.
  for (int i = position - 1; i >= 0; --i)
    if (tree.Level(i) < tree.Level(position)) return i;
  return -1;
}

void ExpandAll(ui::TreeView& tree) {
  for (int i = 0; i < tree.ItemCount(); ++i) tree.SetExpanded(i, true);
}

}  // namespace

// Creates the widgets and connections without querying any partners. The first argument of Add is
// the name by which Find looks a widget up, as the tests do, so it may differ from the visible
// text but must not change alone.
PartnerListWindow::PartnerListWindow() {
  setWindowTitle(Q(kPartnerListCaption));
  resize(1100, 640);

  tabs_ = Add<QTabWidget>(QStringLiteral("选择夹1"));
  auto* page = new QWidget(tabs_);
  page->setObjectName(QStringLiteral("客户浏览页"));
  tabs_->addTab(page, QStringLiteral(" 客户浏览 "));
  search_frame_ = Add<QFrame>(QStringLiteral("外形框5"), QRect(0, 0, 150, kFrameDesigned), page);
  search_frame_->setFrameShape(QFrame::StyledPanel);
  frame_toggle_ = Add<QPushButton>(QStringLiteral("超级按钮搜索条件"), QRect(2, 2, 22, 22), search_frame_);
  frame_toggle_->setText(QStringLiteral("≡"));
  frame_toggle_->setToolTip(QStringLiteral("搜索条件"));
  search_box_ = Add<QLineEdit>(QStringLiteral("编辑框_搜索"), QRect(26, 2, 60, 22), search_frame_);
  search_button_ = Add<QPushButton>(QStringLiteral("客户查找"), QRect(88, 2, 56, 22), search_frame_);
  search_button_->setText(QStringLiteral("查找"));
  include_repair_ = Add<QCheckBox>(QStringLiteral("包含维修自分类"), QRect(6, 30, 200, 22), search_frame_);
  include_repair_->setText(QStringLiteral("包含维修自分类"));
  include_sub_cards_ =
      Add<QCheckBox>(QStringLiteral("包含子名片_浏览有效"), QRect(6, 62, 200, 22), search_frame_);
  include_sub_cards_->setText(QStringLiteral("包含子名片(浏览有效)"));
  within_category_ =
      Add<QCheckBox>(QStringLiteral("在当前选中的类别中查询"), QRect(6, 94, 200, 22), search_frame_);
  within_category_->setText(QStringLiteral("在当前选中的类别中查询"));
  include_out_of_use_ =
      Add<QCheckBox>(QStringLiteral("包含已停用状态"), QRect(6, 126, 200, 22), search_frame_);
  include_out_of_use_->setText(QStringLiteral("包含已停用状态"));
  tree_ = Add<ui::TreeView>(QStringLiteral("单位树型框"), QRect(), page);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* page_layout = new QVBoxLayout(page);
  page_layout->setContentsMargins(0, 0, 0, 0);
  page_layout->setSpacing(2);
  page_layout->addWidget(search_frame_);
  page_layout->addWidget(tree_, 1);
  // Folding is nothing more than a new fixed height: the layout gives the freed space to the tree,
  // which has the stretch factor.
  search_frame_->setFixedHeight(kFrameDesigned);
  // The search row is in no layout, so eventFilter has to place the box and the button again each
  // time the frame is resized.
  search_frame_->installEventFilter(this);

  splitter_ = Add<QFrame>(QStringLiteral("分隔条1"));
  splitter_->setFrameShape(QFrame::VLine);
  splitter_->setCursor(Qt::SplitHCursor);
  splitter_->installEventFilter(this);

  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"));
  PartnerListGrid::AddToolbarItems(*toolbar_);
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  footer_->setFrameShape(QFrame::NoFrame);
  footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  category_menu_ = new QMenu(this);
  category_menu_->setObjectName(QStringLiteral("类别"));
  // The captions are also the keys of category_actions_. PrepareCategoryMenu looks the actions up
  // by the same text, so a caption must be changed in both places.
  const std::pair<const char*, void (PartnerListWindow::*)()> category_items[] = {
      {"新增同级分类", &PartnerListWindow::AddSiblingCategory},
      {"新增下级分类", &PartnerListWindow::AddChildCategory},
      {"重命名", &PartnerListWindow::StartRenameCategory},
      {"删除", &PartnerListWindow::DeleteCategory},
      {"移动...", nullptr},
      {"向上移动", &PartnerListWindow::MoveCategoryUp},
      {"向下移动", &PartnerListWindow::MoveCategoryDown},
      {"刷新", &PartnerListWindow::RefreshCategoryTree}};
  for (const auto& [caption, routine] : category_items) {
    QAction* action = category_menu_->addAction(QString::fromUtf8(caption));
    if (routine) connect(action, &QAction::triggered, this, routine);
    category_actions_[caption] = action;
  }
  grid_menu_ = new QMenu(this);
  grid_menu_->setObjectName(QStringLiteral("右二"));
  connect(grid_menu_->addAction(QStringLiteral("列配置")), &QAction::triggered, this,
          &PartnerListWindow::ConfigureColumns);
  connect(grid_menu_->addAction(QStringLiteral("移动到...")), &QAction::triggered, this,
          &PartnerListWindow::MovePartnersToCategory);

  // Takes the grid and the footer as plain pointers, so both have to exist before this.
  list_ = std::make_unique<PartnerListGrid>(this, grid_, footer_);
  categories_ = std::make_unique<PartnerCategoryController>(Session().data_service(), GetTableGateway());

  connect(frame_toggle_, &QPushButton::clicked, this, &PartnerListWindow::ToggleSearchFrame);
  connect(search_button_, &QPushButton::clicked, this, &PartnerListWindow::Search);
  connect(search_box_, &QLineEdit::returnPressed, this, &PartnerListWindow::Search);
  // clicked is raised by the user's click but not by setChecked, so restoring the box in OnCreate
  // does not write the setting back.
  connect(include_sub_cards_, &QCheckBox::clicked, this,
          [this](bool on) { WriteSetting(kSubCardsIniKey, on ? "真" : "假"); });
  connect(include_repair_, &QCheckBox::clicked, this,
          [this](bool on) { WriteSetting(kRepairCategoryIniKey, on ? "真" : "假"); });
  // While refreshing_ is set the current item changes through code, and listing on each such
  // change would run needless queries.
  connect(tree_, &ui::TreeView::CurrentChanged, this, [this](int) {
    if (!refreshing_) ListByCategory();
  });
  connect(tree_, &QWidget::customContextMenuRequested, this, &PartnerListWindow::ShowCategoryMenu);
  // itemChanged is raised for any change of an item, including texts set by code. Only a change to
  // the item in renaming_ is taken as the end of a label edit.
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    const int position = tree_->indexOfTopLevelItem(item);
    if (position < 0 || position != renaming_) return;
    // Cleared before the call, since RenameCategory sets it again when a refused rename reopens
    // the label. Clearing it afterwards would lose that second attempt.
    renaming_ = -1;
    RenameCategory(position, item->text(0));
  });
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &PartnerListWindow::HandleToolbar);
  connect(grid_, &ui::Grid::CellClicked, this, &PartnerListWindow::HandleGridCellClick);
  // A double click acts like the toolbar's edit item, so it works on the cursor row and not on the
  // coordinates of the signal.
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { HandleToolbar(2); });
  connect(grid_, &QWidget::customContextMenuRequested, this, [this] { grid_menu_->popup(QCursor::pos()); });
  ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
  OpenList() = this;
}

// Another window may have registered itself since, so the entry is cleared only when it still
// points to this one.
PartnerListWindow::~PartnerListWindow() {
  if (OpenList() == this) OpenList() = nullptr;
}

PartnerListWindow* PartnerListWindow::Instance() {
  return OpenList().data();
}

// The order matters. The columns must exist before rows are loaded, the splitter must be in place
// before OnResize reads its position, and both stored boxes must be set before
// RefreshCategoryTree, which ends by running the first query with them.
void PartnerListWindow::OnCreate() {
  const IniFile ini = SysIni();
  include_sub_cards_->setChecked(ini.Read(kPartnerIniSection, kSubCardsIniKey) == "真");
  list_->BuildColumns();
  ToggleSearchFrame();
  // The opening position is worked out from the stored one and need not equal it: the test stores
  // 33 and finds the bar at 150 on the next opening.
  splitter_->move(OpeningSplitterPosition(ini.Read(kPartnerIniSection, kSplitterIniKey)), splitter_->y());
  include_repair_->setChecked(ini.Read(kPartnerIniSection, kRepairCategoryIniKey) == "真");
  search_box_->setToolTip(QStringLiteral("按下回车键开始查询"));
  OnResize();
  RefreshCategoryTree();
}

// The result of the write is dropped, so a setting that cannot be stored is simply not remembered
// and the operator sees no message.
void PartnerListWindow::WriteSetting(std::string_view key, std::string_view value) const {
  (void)SysIni().Write(kPartnerIniSection, key, value);
}

// Gives 0 when no item is current. The same number serves as the filter's category and as the
// default category of a new partner.
long long PartnerListWindow::SelectedCategory() const {
  const int current = tree_->Current();
  return current < 0 ? 0 : tree_->Value(current).toLongLong();
}

// Read from the widgets at the moment of the query. Ticking a box therefore changes nothing on
// screen until the next listing or search, and turning pages keeps the filter the query was built
// with.
PartnerListFilter PartnerListWindow::Filter() const {
  PartnerListFilter filter;
  filter.include_repair_category = include_repair_->isChecked();
  filter.include_sub_cards = include_sub_cards_->isChecked();
  filter.within_category = within_category_->isChecked();
  filter.include_out_of_use = include_out_of_use_->isChecked();
  filter.category = SelectedCategory();
  filter.store_id = Session().store_id;
  // Asked for each query and not kept, so a change of the operator's rights takes effect with the
  // next listing in the same window.
  filter.all_stores = CheckPermission(kPartnerAllStoresRight);
  filter.keyword = search_box_->text().toStdString();
  return filter;
}

void PartnerListWindow::ListByCategory() {
  // The counts belong to rows that are about to be replaced, so every load through this window
  // drops them first.
  shown_sub_cards_.clear();
  list_->ShowFirstPage(PartnerCategorySelect(Filter()));
}

void PartnerListWindow::Search() {
  shown_sub_cards_.clear();
  list_->ShowFirstPage(PartnerKeywordSelect(Filter()));
}

// Shows another page of the query already running; the boxes, the keyword and the tree are not
// read again.
void PartnerListWindow::LoadPage(int page) {
  shown_sub_cards_.clear();
  list_->ShowPage(page);
}

void PartnerListWindow::HandleToolbar(int item) {
  list_->HandleToolbar(item, false, SelectedCategory());
}

// Row 0 is the title row and column 0 holds the sub-card mark. A title click sorts by that column,
// a click on a mark folds or unfolds, and other cells do nothing here.
void PartnerListWindow::HandleGridCellClick(int row, int column) {
  if (row == 0 && column > 0) {
    SortGridRows(*grid_, column, 1, 0, ascending_ ? 1 : 0, 1, -1);
    // One flag serves all columns: the first title click passes 0, the next one 1, even when it
    // falls on a different column.
    ascending_ = !ascending_;
  } else if (row > 0 && column == 0) {
    ToggleSubCards(row);
  }
}

// The mark in column 0 is the state. For a partner in row 1 with one sub-card, "+" puts the card
// in row 2, stores the count 1 and shows "-"; the next click removes row 2 and shows "+" again.
void PartnerListWindow::ToggleSubCards(int row) {
  const long long partner = list_->PartnerAt(row);
  const QString mark = grid_->Text(row, 0);
  if (mark == QStringLiteral("+")) {
    std::string error;
    const RowSet cards = list_->controller().SubCards(partner, error);
    // Returning before any row is inserted leaves the "+" in place, so the operator can click it
    // again.
    if (!error.empty()) {
      ui::MessageBox(Q(error), ui::kButtonsOk, {}, this);
      return;
    }
    // The row set counts from 1, so card i goes to row + i and the cards keep their order directly
    // below the partner.
    for (int i = 1; i <= cards.GetCount(); ++i) {
      const Row card = cards.GetItem(i);
      grid_->InsertRow(row + i);
      grid_->SetText(row + i, 1, Q(card.Get("MC")));
      grid_->SetText(row + i, 2, Q(card.Get("GDDH")));
      // With its ID in the hidden last column a card row answers PartnerAt like any other row, so
      // it can be edited or moved too.
      grid_->SetText(row + i, grid_->ColumnCount() - 1, Q(card.Get("ID")));
      // The rectangle is in cells: first column, row, number of columns, number of rows.
      grid_->SetReadOnly(QRect(0, row + i, grid_->ColumnCount(), 1), true);
    }
    shown_sub_cards_[partner] = cards.GetCount();
    grid_->SetText(row, 0, QStringLiteral("-"));
    return;
  }
  // Only a partner whose sub-cards are listed folds them; other rows keep their neighbours.
  const auto shown = shown_sub_cards_.find(partner);
  if (mark != QStringLiteral("-") || shown == shown_sub_cards_.end()) return;
  // The rows below move up after each removal, so the same index is removed repeatedly: three
  // cards under row 5 mean removing row 6 three times. The row count check stops at the end of the
  // grid.
  for (int i = 0; i < shown->second && row + 1 < grid_->RowCount(); ++i) grid_->RemoveRow(row + 1);
  shown_sub_cards_.erase(shown);
  grid_->SetText(row, 0, QStringLiteral("+"));
}

// Needs a cursor on a data row and a selection that starts below the title row. The permission is
// asked last, so it is not consulted when there is nothing to move.
void PartnerListWindow::MovePartnersToCategory() {
  const QRect selection = grid_->SelectedRange();
  if (list_->CursorRow() == 0 || selection.top() < 1 || !MayDo(Action::kEditPartners)) return;
  MoveToRequest request;
  for (int row = selection.top(); row <= selection.bottom() && row < grid_->RowCount(); ++row) {
    // Rows without a partner ID yield 0 and are left out of the request.
    if (const long long id = list_->PartnerAt(row); id > 0) request.record_ids.push_back(std::to_string(id));
  }
  request.category_table = std::string(kPartnerCategoryTable);
  request.mode = std::to_string(SelectedCategory());
  OpenMoveToWindow(request, this);
  // Moved partners may no longer belong to the selected category. The category is listed whatever
  // the dialog did, so it also replaces the result of a keyword search.
  ListByCategory();
}

// The window parameters carry the layout's key and mode to the editor, so they are set before it
// opens. The key is read again afterwards, and unless it starts with a positive number the columns
// stay as they were.
void PartnerListWindow::ConfigureColumns() {
  SetWindowParam(kLayoutEditorKeyParam, kPartnerLayoutKey);
  SetWindowParam(kLayoutEditorModeParam, "basis");
  (void)OpenMenuWindow(kLayoutEditorItem);
  if (LeadingInteger(WindowParam(kLayoutEditorKeyParam)) <= 0) return;
  list_->BuildColumns();
  // The rows must be loaded again for the new columns. This uses the keyword query even if the
  // grid was showing a category.
  Search();
}

void PartnerListWindow::UpdateRowAfterSave(const std::string& partner_id, const Row& record) {
  list_->WriteBack(partner_id, record);
}

void PartnerListWindow::ToggleSearchFrame() {
  // The current height is the state, and 100 lies between the two sizes: 158 at construction
  // becomes 26, then 160, then 26 again.
  search_frame_->setFixedHeight(search_frame_->height() >= 100 ? kFrameCollapsed : kFrameExpanded);
  OnResize();
}

// The dropped position is first brought into the permitted range; the test drops at 10 and gets
// 33. The bar is moved before OnResize, which takes the layout from its position.
void PartnerListWindow::SaveSplitter(int x) {
  const int position = DraggedSplitterPosition(x);
  splitter_->move(position, splitter_->y());
  WriteSetting(kSplitterIniKey, std::to_string(position));
  OnResize();
}

bool PartnerListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_frame_ && event->type() == QEvent::Resize) {
    // The search box fills the first row between the toggle and the search button.
    const int w = search_frame_->width();
    // With a frame 150 wide and a button of 56, the button starts at 90 and the box is 60 wide,
    // ending at 86, which leaves a gap of 4.
    search_button_->move(w - search_button_->width() - 4, search_button_->y());
    search_box_->setGeometry(26, 2, std::max(20, w - 26 - search_button_->width() - 8), 22);
  }
  if (watched != splitter_) return ui::Window::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    // From here on drag_start_ serves as the sign that a drag is under way; moves and releases
    // without a preceding press are passed on.
    drag_start_ = splitter_->x();
    return true;
  }
  if (event->type() == QEvent::MouseMove && drag_start_ >= 0) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The mouse position is relative to the bar, which itself moves, so it is converted to the
    // parent's coordinates. The other widgets wait for the release.
    splitter_->move(splitter_->mapToParent(mouse->position().toPoint()).x(), splitter_->y());
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && drag_start_ >= 0) {
    drag_start_ = -1;
    // Saving on release writes the setting once for each drag and not for every mouse move.
    SaveSplitter(splitter_->x());
    return true;
  }
  return ui::Window::eventFilter(watched, event);
}

// Everything follows from the bar's position. With the bar at 150 in a window of 1100 by 640, the
// right side starts at 154 and is 946 wide, the grid runs from 30 to 610 and the footer takes the
// last 30.
void PartnerListWindow::OnResize() {
  const int left = splitter_->x();
  const int h = height();
  tabs_->setGeometry(0, 0, left, h);
  splitter_->setGeometry(left, 0, kSplitterWidth, h);
  const int right = left + kSplitterWidth;
  const int w = std::max(100, width() - right);
  toolbar_->setGeometry(right, 0, w, kToolbarHeight);
  grid_->setGeometry(right, kToolbarHeight, w, std::max(60, h - kToolbarHeight - kFooterHeight));
  footer_->setGeometry(right, h - kFooterHeight, w, kFooterHeight);
}

// ---- the category tree -------------------------------------------------------------------------

void PartnerListWindow::RefreshCategoryTree() {
  // Remembers a position, not a category. When the order changes, another category can end up
  // there, which is why MoveCategory selects its item again by value.
  const int remembered = tree_->Current();
  refreshing_ = true;
  LoadCategoryTree(Session().data_service(), kPartnerCategoryTable, *tree_,
                   {std::string(kAllCategoriesCaption)}, {kAllCategoriesValue}, {}, "", 0);
  ExpandAll(*tree_);
  refreshing_ = false;
  // Without an earlier selection the second item is taken, or the last one if there are fewer: a
  // tree of one item gives 0. An empty tree gives -1 and lists nothing.
  int position = remembered >= 0 ? remembered : 1;
  if (position >= tree_->ItemCount()) position = tree_->ItemCount() - 1;
  if (position < 0) return;
  // Selecting the item that is already current would raise no change and so load no list, hence
  // the direct call. Otherwise the selection signal does the listing, which needs refreshing_ to
  // be off by now.
  if (tree_->Current() == position) {
    ListByCategory();
  } else {
    tree_->SetCurrent(position);
  }
}

void PartnerListWindow::PrepareCategoryMenu() {
  // Everything but the refresh starts disabled, so that is all the menu offers when no item is
  // selected.
  for (auto& [caption, action] : category_actions_)
    if (caption != "刷新") action->setEnabled(false);
  const int current = tree_->Current();
  if (current < 0) return;
  const int parent = ParentOf(*tree_, current);
  const long long parent_value = parent < 0 ? 0 : tree_->Value(parent).toLongLong();
  std::string error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const CategoryMenuState menu = categories_->MenuState(tree_->Value(current).toLongLong(), parent_value,
                                                        tree_->HasChildren(current), error);
  // Restored before the message box, which would otherwise appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!error.empty()) ui::MessageBox(Q(error), ui::kButtonsOk, {}, this);
  category_actions_["新增同级分类"]->setEnabled(menu.add_sibling);
  category_actions_["新增下级分类"]->setEnabled(menu.add_child);
  category_actions_["重命名"]->setEnabled(menu.rename);
  category_actions_["删除"]->setEnabled(menu.remove);
  category_actions_["移动..."]->setEnabled(menu.move_to);
  category_actions_["向上移动"]->setEnabled(menu.move_up);
  category_actions_["向下移动"]->setEnabled(menu.move_down);
}

void PartnerListWindow::ShowCategoryMenu() {
  PrepareCategoryMenu();
  category_menu_->popup(QCursor::pos());
}

void PartnerListWindow::AddSiblingCategory() {
  AddCategory(1);
}

void PartnerListWindow::AddChildCategory() {
  AddCategory(2);
}

void PartnerListWindow::AddCategory(int mode) {
  if (!MayDo(Action::kEditPartners)) return;
  // The new item becomes current without listing its (empty) category.
  refreshing_ = true;
  const long long id = AddCategoryNode(Session().data_service(), kPartnerCategoryTable, *tree_, mode);
  refreshing_ = false;
  if (id <= 0) return;
  // Set after the item has been added, so that the next change of its text is handled as a rename
  // of this item from the caption noted here.
  renaming_ = tree_->Current();
  caption_before_edit_ = tree_->Text(renaming_);
}

void PartnerListWindow::StartRenameCategory() {
  const int current = tree_->Current();
  // Items with a value of 0 or less, such as the one for all categories, are not stored categories
  // and cannot be renamed.
  if (current < 0 || tree_->Value(current).toLongLong() <= 0) return;
  QTreeWidgetItem* item = tree_->topLevelItem(current);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  // Set after setFlags, because a change of flags raises itemChanged as well and would be taken
  // for a finished rename. It must still come before editItem, so that the end of the edit finds
  // it.
  renaming_ = current;
  caption_before_edit_ = item->text(0);
  tree_->editItem(item, 0);
}

void PartnerListWindow::RenameCategory(int position, const QString& caption) {
  const long long value = tree_->Value(position).toLongLong();
  if (caption.isEmpty() || !MayDo(Action::kEditPartners)) {
    // Putting the old caption back changes the item again; without the blocker that could enter
    // RenameCategory a second time.
    const QSignalBlocker quiet(tree_);
    tree_->SetText(position, caption_before_edit_);
    return;
  }
  // The caption from before the edit goes along, so that a category renamed at another desk in the
  // meantime is refused and not overwritten.
  if (const std::string error =
          categories_->Rename(value, caption.toStdString(), caption_before_edit_.toStdString());
      !error.empty()) {
    ui::MessageBox(Q(error), ui::kButtonsOk, {}, this);
    // The tree shows what is stored, so that the rename typed again holds the caption stored now.
    const std::optional<std::string> stored =
        StoredTreeCaption(Session().data_service(), kPartnerCategoryTable, value);
    if (!stored) {
      // Deleted meanwhile: the tree as stored, once this edit has ended.
      QTimer::singleShot(0, this, [this] { RefreshCategoryTree(); });
      return;
    }
    {
      const QSignalBlocker quiet(tree_);
      tree_->SetText(position, Q(*stored));
    }
    caption_before_edit_ = Q(*stored);
    // The itemChanged handler has cleared this, so without setting it again the reopened edit
    // would end unnoticed.
    renaming_ = position;
    tree_->editItem(tree_->topLevelItem(position), 0);
    return;
  }
  caption_before_edit_ = caption;
}

void PartnerListWindow::DeleteCategory() {
  if (!MayDo(Action::kEditPartners)) return;
  const int current = tree_->Current();
  const long long value = current < 0 ? 0 : tree_->Value(current).toLongLong();
  // A first check before the question. Delete can still refuse afterwards, for instance when a
  // partner was filed under the category while the question was open.
  const std::string refusal = categories_->DeleteRefusal(value, current >= 0 && tree_->HasChildren(current));
  if (!refusal.empty()) {
    ui::MessageBox(Q(refusal), ui::kButtonsOk, {}, this);
    return;
  }
  if (ui::MessageBox(Q(kDeleteCategoryQuestionText), ui::kButtonsYesNo | ui::kIconQuestion, {}, this) !=
      ui::kAnswerYes)
    return;
  if (const std::string error = categories_->Delete(value); !error.empty()) {
    ui::MessageBox(Q(error), ui::kButtonsOk, {}, this);
    return;
  }
  // Reached only after the stored category is gone, so a refused delete leaves the tree as it was.
  tree_->RemoveItem(current);
}

void PartnerListWindow::MoveCategoryUp() {
  MoveCategory(-1);
}

void PartnerListWindow::MoveCategoryDown() {
  MoveCategory(1);
}

void PartnerListWindow::MoveCategory(int step) {
  const int current = tree_->Current();
  if (current < 0 || !MayDo(Action::kEditPartners)) return;
  // Kept because positions are no longer reliable after the reload; the value finds the item
  // wherever it now stands.
  const long long value = tree_->Value(current).toLongLong();
  (void)MoveTreeItemOrder(GetTableGateway(), kPartnerCategoryTable, NodesOf(*tree_), current, step);
  // The tree is loaded again whether or not the order changed, so it shows what is stored.
  RefreshCategoryTree();
  const int moved = FindTreeItemByValue(NodesOf(*tree_), value);
  if (moved >= 0) tree_->SetCurrent(moved);
}

}  // namespace vz
