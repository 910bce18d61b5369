/*
 * Builds the goods window's controls and ties their signals to the listing, part and category
 * commands. A listing starts as SQL text that ShowListing hands to the controller; the Pager that
 * comes back is painted by ShowPager, which the footer's page links reach through LoadPage. A
 * change of the tree's current item runs a listing unless loading_tree_ is set, so code that
 * rebuilds or reselects the tree raises that flag first and lists afterwards itself. Part commands
 * read the record's ID from the grid's last column. g_open_list lets a part editor reach the
 * window after a save.
 */
#include "client/stock/goods_list_window.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

#include "client/data/data_service.h"
#include "client/documents/category_tree_order.h"
#include "client/documents/layout_text.h"
#include "client/documents/record_guard.h"
#include "client/documents/table_gateway.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/shell/move_to_dialog_window.h"
#include "client/shell/paged_list.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

constexpr int kFooterHeight = 30;
constexpr int kToolbarHeight = 30;
constexpr int kRowHeight = 22;
constexpr int kTreeWidth = 230;

// The layout editor's window parameters ("调整").
constexpr std::string_view kLayoutEditorKeyParam = "g_layoutEditorKey";
constexpr std::string_view kLayoutEditorModeParam = "g_layoutEditorMode";
constexpr std::string_view kLayoutEditorNameParam = "g_layoutEditorName";

// Set by the constructor and not an owner: QPointer turns null by itself when the window is
// destroyed, so UpdateGoodsListRow can't reach a deleted window.
QPointer<GoodsListWindow> g_open_list;

void ShowError(const std::string& text) {
  ui::MessageBox(Q(text));
}

// The tree's items as the category order routines read them: value and depth (from 1).
std::vector<CategoryNode> TreeNodes(const ui::TreeView& tree) {
  std::vector<CategoryNode> nodes;
  // Every item is taken in tree order, so an index in the result is also the item's position in
  // the tree. PrepareCategoryMenu and MoveCategory rely on this when they exchange positions with
  // the order routines.
  for (int i = 0; i < tree.ItemCount(); ++i) {
    CategoryNode node;
    node.caption = S(tree.Text(i));
    node.value = tree.Value(i).toLongLong();
    node.depth = tree.Level(i) + 1;
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// The menu is the connection's context object, so the command is disconnected together with the
// menu. PrepareCategoryMenu finds items again by the caption given here, so a caption changed in
// one place must be changed in the other.
QAction* AddMenuItem(QMenu* menu, const char* caption, std::function<void()> command) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  QObject::connect(action, &QAction::triggered, menu, std::move(command));
  return action;
}

}  // namespace

// Creates the controls and connections only; the kind list, the columns and the tree are filled in
// OnCreate. Controls added with an empty QRect get their place later from the splitter, OnResize
// or the resize handlers at the end.
GoodsListWindow::GoodsListWindow() : controller_(Session().data_service(), GetTableGateway()) {
  setWindowTitle(Q(kGoodsListCaption));
  resize(1000, 600);
  splitter_ = Add<QSplitter>(QStringLiteral("分隔条1"));
  splitter_->setChildrenCollapsible(false);

  left_tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(), splitter_);
  auto* browse = new QWidget();
  auto* search = new QWidget();
  left_tabs_->addTab(browse, QStringLiteral("配件浏览"));
  left_tabs_->addTab(search, QStringLiteral("搜索"));
  quick_frame_ = Add<QFrame>(QStringLiteral("外形框2"), QRect(), browse);
  quick_frame_->setFrameShape(QFrame::StyledPanel);
  auto* picture = Add<QLabel>(QStringLiteral("图片框1"), QRect(4, 3, 20, 20), quick_frame_);
  picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
  quick_box_ = Add<QLineEdit>(QStringLiteral("编辑框_搜索"), QRect(), quick_frame_);
  quick_box_->setPlaceholderText(QStringLiteral("编号/名称/型号 回车查找"));
  quick_box_->setFrame(false);
  auto* quick_button = Add<QPushButton>(QStringLiteral("图形按钮1"), QRect(), quick_frame_);
  quick_button->setText(QStringLiteral("›"));
  quick_button->setFlat(true);
  tree_ = Add<ui::TreeView>(QStringLiteral("配件树型框"), QRect(), browse);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);

  search_frame_ = Add<QFrame>(QStringLiteral("外形框5"), QRect(), search);
  Add<QLabel>(QStringLiteral("标签1"), QRect(10, 14, 50, 22), search_frame_)
      ->setText(QStringLiteral("类别:"));
  kind_combo_ = Add<QComboBox>(QStringLiteral("组合框_查询类别"), QRect(60, 12, 140, 24), search_frame_);
  include_hidden_ = Add<QCheckBox>(QStringLiteral("选择框_停用"), QRect(10, 46, 190, 22), search_frame_);
  include_hidden_->setText(QStringLiteral("包含已停用状态"));
  in_category_ = Add<QCheckBox>(QStringLiteral("选择框_当前类别"), QRect(10, 72, 200, 22), search_frame_);
  in_category_->setText(QStringLiteral("在当前选中的类别中查询"));
  Add<QLabel>(QStringLiteral("标签2"), QRect(10, 104, 120, 22), search_frame_)
      ->setText(QStringLiteral("关键字搜索:"));
  keyword_box_ = Add<QLineEdit>(QStringLiteral("编辑框2"), QRect(10, 128, 190, 24), search_frame_);
  find_button_ = Add<QPushButton>(QStringLiteral("配件查找"), QRect(120, 162, 80, 26), search_frame_);
  find_button_->setText(QStringLiteral("查找"));

  right_pane_ = Add<QWidget>(QStringLiteral("右侧"), QRect(), splitter_);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"), QRect(), right_pane_);
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("新增"));
  toolbar_->AddButton(QStringLiteral("修改"));
  toolbar_->AddButton(QStringLiteral("删除"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("导出"), -1, QStringLiteral("导出数据"));
  toolbar_->AddButton(QStringLiteral("打印"));
  toolbar_->AddButton(QStringLiteral("设置"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(), right_pane_);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(), right_pane_);
  footer_->setFrameShape(QFrame::NoFrame);
  splitter_->addWidget(left_tabs_);
  splitter_->addWidget(right_pane_);
  // Index 1 is the right pane, so both panes must have been added before this. With the only
  // stretch factor above 0 it takes the extra width when the window grows, while the tabs keep
  // theirs.
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({kTreeWidth, width() - kTreeWidth});

  category_menu_ = Add<QMenu>(QStringLiteral("类别"));
  AddMenuItem(category_menu_, "新增同级分类", [this] { AddCategory(1); });
  AddMenuItem(category_menu_, "新增下级分类", [this] { AddCategory(2); });
  AddMenuItem(category_menu_, "重命名", [this] { StartRenamingCategory(); });
  category_menu_->addSeparator();
  AddMenuItem(category_menu_, "删除", [this] { DeleteCategory(); });
  category_menu_->addSeparator();
  AddMenuItem(category_menu_, "刷新", [this] { ReloadTree(); });
  category_menu_->addSeparator();
  AddMenuItem(category_menu_, "向上移动", [this] { MoveCategory(-1); });
  AddMenuItem(category_menu_, "向下移动", [this] { MoveCategory(1); });
  AddMenuItem(category_menu_, "移动...", [this] { MoveCategoryUnder(); });

  part_menu_ = Add<QMenu>(QStringLiteral("配件"));
  AddMenuItem(part_menu_, "添加配件", [this] { AddPart(); });
  AddMenuItem(part_menu_, "修改属性", [this] { EditPart(); });
  AddMenuItem(part_menu_, "删除配件", [this] { DeletePart(); });
  part_menu_->addSeparator();
  AddMenuItem(part_menu_, "列配置", [this] { ConfigureColumns(); });
  AddMenuItem(part_menu_, "移动到...", [this] { MovePartsTo(); });
  part_menu_->addSeparator();
  AddMenuItem(part_menu_, "导出", [this] { ExportList(); });
  AddMenuItem(part_menu_, "打印", [this] { PrintList(); });

  connect(tree_, &ui::TreeView::CurrentChanged, this, [this](int) {
    // Filling the tree or removing an item moves the current item too; without the flag each such
    // move would run a listing of its own, possibly for a half-loaded tree.
    if (!loading_tree_) ListSelectedCategory();
  });
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PrepareCategoryMenu();
    category_menu_->popup(tree_->viewport()->mapToGlobal(at));
  });
  // The label editor closes: its text has been written into the item, which only "重命名" and a new
  // category make editable again.
  connect(tree_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    const int current = tree_->Current();
    if (current < 0) return;
    QTreeWidgetItem* item = tree_->topLevelItem(current);
    // The flag goes before FinishRenamingCategory runs, because a refused rename calls
    // StartRenamingCategory, which sets it again. Cleared afterwards, it would be taken from the
    // label just reopened.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // The editor also closes when the edit is cancelled with Escape; the item's text is then still
    // the old caption, and that is what gets passed on.
    FinishRenamingCategory(tree_->Text(current));
  });
  connect(quick_box_, &QLineEdit::returnPressed, this, &GoodsListWindow::QuickSearch);
  connect(keyword_box_, &QLineEdit::returnPressed, this, &GoodsListWindow::KeywordSearch);
  connect(find_button_, &QPushButton::clicked, this, &GoodsListWindow::KeywordSearch);
  ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) {
    if (row >= 1) EditPart();
  });
  connect(grid_, &ui::Grid::CellClicked, this, [this](int row, int column) {
    // Row 0 holds the titles and column 0 the running row numbers, so a title click sorts from
    // column 1 on, and a double click opens the editor from row 1 on.
    if (row == 0 && column > 0) SortByColumn(column);
  });
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { part_menu_->popup(grid_->mapToGlobal(at)); });
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, [this](int position) {
    // Positions count the separators: those stand at 0 and 4, so 新增, 修改 and 删除 are 1 to 3 and 导出,
    // 打印 and 设置 are 5 to 7. A button or separator inserted among them shifts the numbers here.
    switch (position) {
      case 1:
        AddPart();
        break;
      case 2:
        EditPart();
        break;
      case 3:
        DeletePart();
        break;
      case 5:
        ExportList();
        break;
      case 6:
        PrintList();
        break;
      case 7:
        ConfigureColumns();
        break;
      default:
        break;
    }
  });
  ui::OnEvent(right_pane_, QEvent::Resize, [this](QEvent*) {
    LayOutRightPane();
    return false;
  });
  ui::OnEvent(browse, QEvent::Resize, [this, browse, quick_button](QEvent*) {
    const int w = browse->width() - 4;
    quick_frame_->setGeometry(2, 4, w, 28);
    // The box starts after the 26 pixels of the picture and ends 2 short of the button. A page 230
    // wide gives w = 226: the box is 172 wide and ends at 198, the button starts at 200. std::max
    // keeps a very narrow pane from asking for a negative size.
    quick_box_->setGeometry(26, 2, std::max(0, w - 54), 24);
    quick_button->setGeometry(std::max(0, w - 26), 2, 24, 24);
    tree_->setGeometry(2, 36, w, std::max(0, browse->height() - 38));
    return false;
  });
  ui::OnEvent(search, QEvent::Resize, [this, search](QEvent*) {
    search_frame_->setGeometry(0, 0, search->width(), search->height());
    return false;
  });
  g_open_list = this;
}

GoodsListWindow::~GoodsListWindow() = default;

// The columns must exist before ReloadTree, which ends by listing a category: ShowPager lays the
// cells out by columns_.
void GoodsListWindow::OnCreate() {
  std::string condition = "BH='9998'";
  FillComboFromTable(Session().data_service(), "sysinfo", *kind_combo_, "MC", condition);
  BuildColumns();
  ReloadTree();
}

void GoodsListWindow::OnResize() {
  splitter_->setGeometry(0, 0, width(), height());
}

void GoodsListWindow::LayOutRightPane() {
  const int w = right_pane_->width();
  const int h = right_pane_->height();
  toolbar_->setGeometry(0, 0, w, kToolbarHeight);
  // The grid takes what the two bars leave: a pane 600 high gives 600 - 30 - 30 = 540. Below 60
  // the grid's height is held at 0.
  grid_->setGeometry(0, kToolbarHeight, w, std::max(0, h - kToolbarHeight - kFooterHeight));
  footer_->setGeometry(0, h - kFooterHeight, w, kFooterHeight);
}

// Cuts the grid back to its title row and sets it up from the stored layout. No records are left
// afterwards, so a caller has to run a listing next, as OnCreate and ConfigureColumns do.
void GoodsListWindow::BuildColumns() {
  grid_->SetRowCount(1);
  const LayoutTexts& layouts = Session().layouts();
  // columns_ has to describe the grid as it stands now, because GoodsListCells builds a row from
  // columns_ and the cell's index is used directly as the grid column.
  columns_ = SetUpGridFromLayout(layouts.GetLayoutText(kPartsLayoutKey), *grid_, 1, kPartsLayoutKey, 0, "H",
                                 &layouts);
  grid_->SetText(0, 0, QString());
  grid_->SetColumnWidth(0, 40);
  grid_->SetDefaultRowHeight(kRowHeight);
  grid_->SetReadOnly(grid_->All(), true);
}

long long GoodsListWindow::SelectedCategory() const {
  const int current = tree_->Current();
  return current >= 0 ? tree_->Value(current).toLongLong() : kPartsRootValue;
}

// ---- listings

void GoodsListWindow::ShowListing(const std::string& sql) {
  // A page size of 0 or below, as an unset setting may give, is raised to 1 so that a page holds
  // at least one row.
  ShowPager(controller_.List(sql, std::max(1, Session().main_values.list_page_size)));
}

// Passes on nothing but the page number: the controller pages through the listing that the last
// List call gave it.
void GoodsListWindow::LoadPage(int page) {
  ShowPager(controller_.LoadPage(page));
}

void GoodsListWindow::ShowPager(const Pager& pager) {
  ShowPagedRecords(
      {this, grid_, footer_}, [&](std::string&) { return pager; },
      [this](int i, const Row& row) {
        const std::vector<std::string> cells = GoodsListCells(row, columns_, i, true);
        // Both bounds are needed, since the row's cells and the grid's columns are counted
        // separately: surplus cells are dropped and surplus columns stay as they are.
        for (int c = 0; c < static_cast<int>(cells.size()) && c < grid_->ColumnCount(); ++c)
          grid_->SetText(i, c, Q(cells[c]));
      },
      {.read_only = true});
}

void GoodsListWindow::ListSelectedCategory() {
  ShowListing(CategoryListingSql(SelectedCategory()));
}

void GoodsListWindow::QuickSearch() {
  ShowListing(QuickSearchSql(S(quick_box_->text())));
  // The focus returns to the box after the listing, so the next number or name can be typed
  // straight away.
  quick_box_->setFocus();
}

void GoodsListWindow::KeywordSearch() {
  GoodsKeywordSearch search;
  search.text = S(keyword_box_->text());
  search.in_category = in_category_->isChecked();
  // The category is handed over whether or not the box is ticked; in_category tells the SQL
  // builder if it counts.
  search.category = SelectedCategory();
  search.include_hidden = include_hidden_->isChecked();
  // Without a chosen entry the index is -1 and kind_name keeps its default, which leaves the
  // search open to all kinds.
  if (kind_combo_->currentIndex() >= 0) search.kind_name = S(kind_combo_->currentText());
  ShowListing(KeywordSearchSql(search));
}

// Works on the rows already in the grid and reads nothing again, so other pages are not part of
// the order. ascending_ starts as false and belongs to the window, not to a column: the first
// click sorts descending, and a click on a different title next sorts ascending.
void GoodsListWindow::SortByColumn(int column) {
  if (column <= 0 || column >= grid_->ColumnCount()) return;
  const int kind = grid_->ColumnType(column) == ui::CellType::Number ? 2 : 1;
  SortGridRows(*grid_, column, kind, 0, ascending_ ? 1 : 0, 1);
  ascending_ = !ascending_;
  grid_->setFocus();
}

// ---- part commands

std::string GoodsListWindow::CurrentPartId() const {
  // The title row and a row out of range give an empty ID. Otherwise it is the text of the last,
  // hidden column, so a column placed after the ID would mislead the edit and delete commands.
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return {};
  return S(grid_->Text(row, grid_->ColumnCount() - 1));
}

void GoodsListWindow::AddPart() {
  SetWindowParam(kNewPartCategoryParam, std::to_string(SelectedCategory()));
  // Written even though it is empty: window parameters outlive the call, and the ID of a part
  // edited earlier could still stand here.
  SetWindowParam(kPartEditIdParam, "");
  (void)OpenMenuWindow("配件信息编辑");
}

void GoodsListWindow::EditPart() {
  const long long id = LeadingInteger(CurrentPartId());
  if (id <= 0) return;
  // Replaces the category that an earlier AddPart may have left in the parameter.
  SetWindowParam(kNewPartCategoryParam, std::to_string(kPartsRootValue));
  SetWindowParam(kPartEditIdParam, std::to_string(id));
  (void)OpenMenuWindow("配件信息编辑");
}

void GoodsListWindow::DeletePart() {
  const long long id = LeadingInteger(CurrentPartId());
  if (id <= 0) return;
  if (!MayDo(Action::kEditParts)) return;
  const int row = grid_->CurrentRow();
  // Comes before the question, so that the operator isn't asked to confirm the deletion of a part
  // that has to stay.
  if (!EnsureRecordUnused(GetTableGateway(), "PJID", std::to_string(id))) return;
  if (ui::MessageBox(Q(kDeleteRecordQuestion), ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes)
    return;
  if (const std::string error = controller_.DeletePart(id); !error.empty()) {
    ShowError(error);
    return;
  }
  // Only this row goes; the listing isn't run again, so the rest of the page stays as the operator
  // sees it.
  grid_->RemoveRow(row);
}

void GoodsListWindow::MovePartsTo() {
  const int row = grid_->CurrentRow();
  const QList<int> selected = grid_->SelectedRows();
  // The emptiness check also protects the two lines that dereference min_element and max_element,
  // which need at least one selected row.
  if (row < 1 || selected.isEmpty() || !MayDo(Action::kEditParts)) return;
  MoveToRequest request;
  // The title row can be part of a selection: rows 0 to 3 become 1 to 3 here. Rows without an ID
  // above 0 are left out in the loop.
  const int first = std::max(1, *std::min_element(selected.begin(), selected.end()));
  const int last = *std::max_element(selected.begin(), selected.end());
  for (int r = first; r <= last && r < grid_->RowCount(); ++r) {
    const long long id = LeadingInteger(S(grid_->Text(r, grid_->ColumnCount() - 1)));
    if (id > 0) request.record_ids.push_back(std::to_string(id));
  }
  request.category_table = "pjlbsj";
  request.mode = "格";
  OpenMoveToWindow(request, this);
  // Runs whatever the dialog's outcome. It shows the selected category, even if the rows moved
  // came from a search.
  ListSelectedCategory();
}

void GoodsListWindow::ExportList() {
  (void)ExportGridToExcel(*grid_, this, nullptr);
}

void GoodsListWindow::PrintList() {
  (void)grid_->PrintPreview(this);
}

void GoodsListWindow::ConfigureColumns() {
  SetWindowParam(kLayoutEditorKeyParam, kPartsLayoutKey);
  SetWindowParam(kLayoutEditorModeParam, "basis");
  SetWindowParam(kLayoutEditorNameParam, "");
  (void)OpenMenuWindow("调整");
  // The parameter that took the layout key in also brings the answer out: a number above the
  // tolerance means that a layout was stored. With anything else the columns and the rows shown
  // stay untouched.
  if (LeadingNumber(WindowParam(kLayoutEditorKeyParam)) <= kNumberTolerance) return;
  BuildColumns();
  // BuildColumns has emptied the grid. It is filled again from the fields of the search tab, not
  // from the listing shown before.
  KeywordSearch();
}

// ---- categories

void GoodsListWindow::PrepareCategoryMenu() {
  const QList<QAction*> items = category_menu_->actions();
  // Yields null for an unknown caption, and the callers below use the result unchecked, so each
  // caption they name must match one given to AddMenuItem in the constructor.
  auto item = [&items](const char* caption) -> QAction* {
    for (QAction* action : items)
      if (action->text() == QString::fromUtf8(caption)) return action;
    return nullptr;
  };
  // Everything but 刷新 starts disabled, so a state left from the previously selected item can't
  // survive; the lines below switch on what fits.
  for (QAction* action : items) action->setEnabled(action->text() == QStringLiteral("刷新"));
  const int current = tree_->Current();
  if (current < 0) return;
  const long long value = tree_->Value(current).toLongLong();
  // Stored categories have values above 0. The root can't be renamed, moved or deleted and has no
  // siblings, so it offers a new subcategory only.
  if (value > 0) {
    for (const char* caption : {"新增同级分类", "新增下级分类", "重命名", "删除", "移动..."})
      item(caption)->setEnabled(true);
  } else if (value == kPartsRootValue) {
    item("新增下级分类")->setEnabled(true);
  }
  // Has to follow the block above, which has just enabled 删除 for every stored category.
  if (tree_->HasChildren(current)) item("删除")->setEnabled(false);
  const TreeSiblings siblings = FindTreeSiblings(TreeNodes(*tree_), current);
  // A position below 0 means no sibling on that side: the first of three siblings can only go
  // down, the last only up, and an only child neither.
  item("向下移动")->setEnabled(siblings.next >= 0);
  item("向上移动")->setEnabled(siblings.previous >= 0);
}

void GoodsListWindow::AddCategory(int mode) {
  if (!MayDo(Action::kEditParts)) return;
  // AddCategoryNode changes the tree's items and its selection; the flag keeps that from running a
  // listing before the new category is complete.
  loading_tree_ = true;
  const long long id = vz::AddCategoryNode(Session().data_service(), "pjlbsj", *tree_, mode);
  loading_tree_ = false;
  if (id > 0) {
    // A new item's label opens for editing without StartRenamingCategory, so the caption has to be
    // noted here. FinishRenamingCategory needs it to undo an empty entry and as the old caption of
    // the first rename.
    caption_before_edit_ = tree_->Text(tree_->Current());
    ListSelectedCategory();
  }
}

void GoodsListWindow::StartRenamingCategory() {
  const int current = tree_->Current();
  if (current < 0) return;
  // Must be read before the editor opens, because closing it overwrites the item's text.
  caption_before_edit_ = tree_->Text(current);
  QTreeWidgetItem* item = tree_->topLevelItem(current);
  // Items can be edited only while a rename is under way, so a stray double click doesn't open a
  // label. The closeEditor handler takes the flag away again.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  tree_->editItem(item, 0);
}

// By now the item already shows the typed text, so each path that doesn't store it has to put
// another caption back or reload the tree.
void GoodsListWindow::FinishRenamingCategory(const QString& text) {
  const int current = tree_->Current();
  if (current < 0) return;
  if (text.isEmpty() || !MayDo(Action::kEditParts)) {
    // An empty caption, or one typed without the right, changes nothing: the item keeps its caption.
    tree_->SetText(current, caption_before_edit_);
    return;
  }
  // The old caption goes along so that a rename made at another desk in the meantime is noticed
  // and refused instead of being overwritten.
  const std::string error =
      controller_.RenameCategory(tree_->Value(current).toLongLong(), S(text), S(caption_before_edit_));
  if (error.empty()) {
    caption_before_edit_ = text;
    return;
  }
  ShowError(error);
  // The tree shows what is stored, so that the rename typed again holds the caption stored now.
  const std::optional<std::string> stored =
      StoredTreeCaption(Session().data_service(), "pjlbsj", tree_->Value(current).toLongLong());
  if (!stored) {
    // Deleted meanwhile: the tree as stored, once this edit has ended.
    QTimer::singleShot(0, this, [this] { ReloadTree(); });
    return;
  }
  // Must precede StartRenamingCategory, which takes the old caption from the item. Say the tree
  // had A, another desk stored B and the operator typed C: the rename is refused, the label
  // reopens with B, and C typed again goes out with B as its old caption and passes.
  tree_->SetText(current, Q(*stored));
  StartRenamingCategory();
}

void GoodsListWindow::DeleteCategory() {
  if (!MayDo(Action::kEditParts)) return;
  const int current = tree_->Current();
  const long long value = current >= 0 ? tree_->Value(current).toLongLong() : 0;
  // Subcategories and filed parts are checked before the question is put. Without a selected item
  // the controller isn't asked at all.
  const std::string refusal = current < 0
                                  ? std::string(kSelectCategoryFirstText)
                                  : controller_.CheckCategoryRemovable(value, tree_->HasChildren(current));
  if (!refusal.empty()) {
    ShowError(refusal);
    return;
  }
  if (ui::MessageBox(Q(kDeleteCategoryQuestion), ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes)
    return;
  if (const std::string error = controller_.DeleteCategory(value); !error.empty()) {
    ShowError(error);
    return;
  }
  // Removing the item makes the tree pick another current one. The flag holds back the listing for
  // that, and the single call below lists whatever is selected then.
  loading_tree_ = true;
  tree_->RemoveItem(current);
  loading_tree_ = false;
  ListSelectedCategory();
}

void GoodsListWindow::SelectPosition(int position) {
  // A position outside the tree falls back to the first category under the root, or to the root if
  // it stands alone: with five items 7 and -1 both become 1, with one item 0.
  if (position < 0 || position >= tree_->ItemCount()) position = tree_->ItemCount() > 1 ? 1 : 0;
  loading_tree_ = true;
  tree_->SetCurrent(position);
  loading_tree_ = false;
  // Called here because the signal was held back; it also refreshes the grid when the position is
  // the same as before.
  ListSelectedCategory();
}

void GoodsListWindow::ReloadTree() {
  // Remembers the position, not the category: after a change of order another category may stand
  // there. A caller that must stay on one category selects it by value afterwards, as MoveCategory
  // does. On the first load nothing is current and position 1 is used.
  const int before = tree_->Current();
  loading_tree_ = true;
  LoadCategoryTree(Session().data_service(), "pjlbsj", *tree_, {std::string(kPartsRootCaption)},
                   {kPartsRootValue}, {0, 1, 2}, "", 0);
  loading_tree_ = false;
  SelectPosition(before >= 0 ? before : 1);
}

void GoodsListWindow::MoveCategory(int step) {
  const int current = tree_->Current();
  if (current < 0 || !MayDo(Action::kEditParts)) return;
  // The value is kept because the position no longer fits once the tree has been reloaded in its
  // new order.
  const long long value = tree_->Value(current).toLongLong();
  // Any text returned ends the command with the tree left as it is.
  if (!MoveTreeItemOrder(GetTableGateway(), "pjlbsj", TreeNodes(*tree_), current, step).empty()) return;
  ReloadTree();
  SelectPosition(FindTreeItemByValue(TreeNodes(*tree_), value));
}

void GoodsListWindow::MoveCategoryUnder() {
  const int current = tree_->Current();
  if (current < 0 || !MayDo(Action::kEditParts)) return;
  MoveToRequest request;
  request.record_ids = {std::to_string(tree_->Value(current).toLongLong())};
  request.category_table = "pjlbsj";
  request.mode = std::string(kNodeModeWord);
  OpenMoveToWindow(request, this);
  // The move can change both the parent and the depth of the category and its branch, so the tree
  // is read again as a whole.
  ReloadTree();
}

// ---- the part editor's save

void GoodsListWindow::ShowSavedPart(std::string_view part_id, const Row& part) {
  int row = 0;
  // An ID above 0 stands for a part that was edited. An empty one or 0 stands for a new part,
  // whose row is pushed in at 1, directly under the titles.
  if (LeadingNumber(part_id) > kNumberTolerance) {
    row = grid_->CurrentRow();
    if (row < 1 || row >= grid_->RowCount()) return;
  } else {
    InsertGridRowAt(*grid_, 1);
    row = 1;
  }
  const std::vector<std::string> cells = GoodsListCells(part, columns_, 0, false);
  // Starts at column 1: an edited row keeps its running number, and a new row gets none until the
  // next listing.
  for (int c = 1; c < static_cast<int>(cells.size()) && c < grid_->ColumnCount(); ++c)
    grid_->SetText(row, c, Q(cells[c]));
}

void UpdateGoodsListRow(std::string_view part_id, const Row& part) {
  // A closed window can exist for a while before it is deleted, when the pointer is not yet null;
  // IsFinished covers that time.
  if (g_open_list && !g_open_list->IsFinished()) g_open_list->ShowSavedPart(part_id, part);
}

}  // namespace vz
