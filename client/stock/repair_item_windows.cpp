/*
 * Shows the repair items of one group in a paged grid and edits a single item in a modal window.
 * The list window turns the chosen group and filters into a controller search, then loads page 0
 * into the grid. The two windows share one static hand-over record: the list writes the group and
 * id before opening the editor, the editor reads them in Initialise, and the list looks at the
 * saved flag once the modal call returns. The editor keeps two copies of the record, one to change
 * and one as loaded, so that a save can tell what differs.
 */
#include "client/stock/repair_item_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "client/data/data_service_controls.h"
#include "client/documents/table_gateway.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/permission.h"
#include "client/stock/catalog_combos.h"
#include "client/stock/catalog_form.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

constexpr int kPanelWidth = 120;
constexpr int kSearchHeight = 40;
constexpr int kFooterHeight = 26;
// Used both as the height of one menu entry and to work out the height of the whole menu, so the
// two stay in step.
constexpr int kItemHeight = 30;

CatalogListWindow::Frame ListFrame() {
  CatalogListWindow::Frame frame;
  frame.edit_caption = QStringLiteral(" 编辑 ");
  frame.close_caption = QStringLiteral("关闭");
  return frame;
}

// A filter list of every row of the table, with an empty entry of value 0 on top and none chosen.
void FillFilter(QComboBox& combo, std::string_view table, std::string condition) {
  // The empty entry goes in after the table's rows so that it lands on top; its value 0 adds no
  // condition to the search. The index is cleared last because a QComboBox selects an entry by
  // itself when the first one is inserted.
  FillComboFromTable(Session().data_service(), table, combo, "MC", condition);
  combo.insertItem(0, QString(), QVariant::fromValue<qlonglong>(0));
  combo.setCurrentIndex(-1);
}

}  // namespace

// ---- 安装维修项目

RepairItemListWindow::RepairItemListWindow() : CatalogListWindow(ListFrame()) {
  setWindowTitle(QStringLiteral("安装维修项目"));
  resize(900, 560);
  // The page size comes from a setting; std::max keeps it at 1 or more even if the setting is 0 or
  // negative.
  controller_ = std::make_unique<RepairItemController>(Session().data_service(), GetTableGateway(),
                                                       Session().sys_ini_path().string(),
                                                       std::max(1, Session().main_values.list_page_size));
  search_frame_ = Add<QFrame>(QStringLiteral("外形框2"));
  search_frame_->setFrameShape(QFrame::StyledPanel);
  Add<QLabel>(QStringLiteral("标签4"), QRect(8, 8, 70, 24), search_frame_)
      ->setText(QStringLiteral("项目名称："));
  name_box_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(80, 8, 180, 24), search_frame_);
  Add<QLabel>(QStringLiteral("标签_类别"), QRect(272, 8, 44, 24), search_frame_)
      ->setText(QStringLiteral("类别："));
  category_filter_ = Add<QComboBox>(QStringLiteral("组合框_类别"), QRect(316, 8, 130, 24), search_frame_);
  Add<QLabel>(QStringLiteral("标签_品牌"), QRect(458, 8, 44, 24), search_frame_)
      ->setText(QStringLiteral("品牌："));
  brand_filter_ = Add<QComboBox>(QStringLiteral("组合框_品牌"), QRect(502, 8, 130, 24), search_frame_);
  auto* search = Add<QPushButton>(QStringLiteral("按钮项目搜索"), QRect(644, 7, 64, 26), search_frame_);
  search->setText(QStringLiteral("搜索"));
  left_panel_ = Add<QFrame>(QStringLiteral("画板左"));
  left_panel_->setFrameShape(QFrame::StyledPanel);
  groups_ = Add<QListWidget>(QStringLiteral("卷帘式菜单左"), QRect(), left_panel_);
  connect(search, &QPushButton::clicked, this, &RepairItemListWindow::Search);
  // Row 0 of the grid holds the titles, so only a click there sorts; a click on a data row is
  // ignored here.
  connect(grid_, &ui::Grid::CellClicked, this, [this](int row, int column) {
    if (row == 0 && column >= 0) SortByColumn(column);
  });
}

// The order matters: BuildGroups ends by selecting row 0, which emits currentRowChanged. Were the
// signal connected earlier, that would start a search before the filter lists are filled.
void RepairItemListWindow::OnCreate() {
  BuildGroups();
  FillFilter(*brand_filter_, "dqpp", "MC like '%%' ORDER BY SH DESC ");
  FillFilter(*category_filter_, "dqlb", "");
  // Group changes search from now on; the first group stays unlisted until the first search.
  connect(groups_, &QListWidget::currentRowChanged, this, [this] {
    CutBackToTitles();
    Search();
  });
}

// Each entry carries its group code in UserRole, where GroupCode reads it back, so the caption can
// change without touching the search.
void RepairItemListWindow::BuildGroups() {
  groups_->clear();
  for (const RepairItemGroup& group : RepairItemGroups()) {
    auto* item = new QListWidgetItem(CatalogText(group.caption), groups_);
    item->setData(Qt::UserRole, CatalogText(group.code));
    item->setSizeHint(QSize(kPanelWidth - 4, kItemHeight));
  }
  // Six groups of 30 pixels plus 4 make a menu 184 pixels high, enough to show all entries without
  // scrolling.
  groups_->resize(kPanelWidth, groups_->count() * kItemHeight + 4);
  ShowColumns(RepairItemColumns(), 22, false);
  groups_->setCurrentRow(0);
}

// Empty when no entry is current; the search then asks for items whose LBBM is empty.
std::string RepairItemListWindow::GroupCode() const {
  const QListWidgetItem* item = groups_->currentItem();
  return item ? BoxText(item->data(Qt::UserRole).toString()) : std::string();
}

// The controller's search must run before LoadPage, which pages through the statement it sets. The
// sort marker is put on after ShowColumns has laid out the titles. Pages count from 0, and a new
// search starts at the first one.
void RepairItemListWindow::Search() {
  RepairItemFilter filter;
  filter.name = BoxText(name_box_->text());
  filter.category_id = SelectedValue(*category_filter_);
  filter.brand_id = SelectedValue(*brand_filter_);
  const QString marker = CatalogText(controller_->Search(GroupCode(), filter));
  ShowColumns(RepairItemColumns(), 22, false);
  MarkSortedTitle(marker);
  LoadPage(0);
}

void RepairItemListWindow::LoadPage(int page) {
  const Pager pager = controller_->LoadPage(page);
  ShowRows(pager.GetRows(), RepairItemColumns());
  ShowPager(pager);
}

// The arguments are evaluated before the call, so SortPageByTitle gets the direction flag as it
// stood before RememberTitleClick toggles it. No new search runs here: the stored order takes
// effect in the statement at the next Search.
void RepairItemListWindow::SortByColumn(int column) {
  controller_->RememberTitleClick(GroupCode(),
                                  SortPageByTitle(column, RepairItemController::SortDirection()));
}

// The empty id makes the editor start a new item with a proposed code.
void RepairItemListWindow::NewRecord() {
  OpenEditor("");
}

void RepairItemListWindow::EditRecord(const std::string& id) {
  OpenEditor(id);
}

// The hand-over must be filled before the window is shown, because the editor's OnCreate reads it.
// The flag is read only after ShowModal has returned.
void RepairItemListWindow::OpenEditor(const std::string& id) {
  RepairItemHandOver& hand_over = RepairItemEditorState();
  hand_over.group_code = GroupCode();
  hand_over.id = id;
  (new RepairItemEditWindow())->ShowModal(this);
  if (hand_over.saved == 1) Search();
}

// Nothing is deleted without a selected row, the edit permission and a confirmed question, checked
// in that order. The row leaves the grid only when the controller reports no error, and the page
// is not loaded again.
void RepairItemListWindow::DeleteSelected() {
  const std::string id = SelectedId();
  if (id.empty()) return;
  if (!MayDo(Action::kEditRepairItems)) return;
  if (ui::MessageBox(CatalogText(kCatalogDeleteQuestion), ui::kButtonsOkCancel, QString(), this) !=
      ui::kAnswerOk)
    return;
  if (const std::string error = controller_->Delete(id); !error.empty()) {
    ui::MessageBox(CatalogText(error), ui::kButtonsOk, QString(), this);
    return;
  }
  RemoveCurrentRow();
}

// Stacks toolbar and search bar across the top, with the menu on the left and the grid above the
// footer on the right. At a height of 560 with a toolbar of 40, the search bar starts at 44 and
// the body at 84; the grid starts at 82 and is 452 high, so it ends at 534, where the footer
// begins.
void RepairItemListWindow::OnResize() {
  toolbar_->setGeometry(4, 4, width() - 8, ToolbarHeight());
  const int search_top = 4 + ToolbarHeight();
  search_frame_->setGeometry(2, search_top, width() - 2, kSearchHeight);
  const int body_top = search_top + kSearchHeight;
  left_panel_->setGeometry(0, body_top, kPanelWidth, height() - body_top);
  grid_->setGeometry(kPanelWidth, body_top - 2, width() - kPanelWidth,
                     height() - body_top - kFooterHeight + 2);
  footer_->setGeometry(kPanelWidth - 1, height() - kFooterHeight, width() - kPanelWidth + 1, kFooterHeight);
}

// ---- 安装维修项目编辑

RepairItemHandOver& RepairItemEditorState() {
  // A single instance serves every opening, so two editors open at once would overwrite each
  // other's group and id.
  static RepairItemHandOver state;
  return state;
}

RepairItemEditWindow::RepairItemEditWindow() {
  setWindowTitle(QStringLiteral("安装维修项目编辑"));
  CatalogForm form(*this);
  code_ = form.Add<QLineEdit>(QStringLiteral("编号编辑框"), QStringLiteral("代    码："));
  name_ = form.Add<QLineEdit>(QStringLiteral("项目名编辑框"), QStringLiteral("项目名称："));
  category_ = form.Add<QComboBox>(QStringLiteral("类别组合框"), QStringLiteral("类别名称："));
  brand_ = form.Add<QComboBox>(QStringLiteral("品牌组合框"), QStringLiteral("品牌厂家："));
  note_ = form.Add<QLineEdit>(QStringLiteral("备注编辑框"), QStringLiteral("备    注："));
  LimitToColumns("wxxm", {{code_, "BH", QStringLiteral("代码")},
                          {name_, "MC", QStringLiteral("项目名称")},
                          {note_, "BZ", QStringLiteral("备注")}});
  app_ = Add<QCheckBox>(QStringLiteral("选择框1"), form.TakeLine());
  app_->setText(QStringLiteral("APP标志"));
  // form.top() is read after the last line has been taken, so the buttons sit below all the
  // fields. A field added later in this constructor would not move them.
  const auto buttons = AddButtonRow(*this,
                                    {{QStringLiteral("保存新增"), QStringLiteral("保存新增")},
                                     {QStringLiteral("保存"), QStringLiteral("保存")},
                                     {QStringLiteral("取消"), QStringLiteral("取消")}},
                                    CatalogForm::kFieldLeft + CatalogForm::kFieldWidth, form.top() + 8);
  resize(CatalogForm::kFieldLeft + CatalogForm::kFieldWidth + 24, form.top() + 52);
  // The indexes follow the order of the captions in the AddButtonRow call; reordering one means
  // reordering the other.
  QPushButton* save_new = buttons[0];
  QPushButton* save = buttons[1];
  QPushButton* cancel = buttons[2];
  // A refused or failed save leaves the window open with the input still in it.
  connect(save, &QPushButton::clicked, this, [this] {
    if (Save()) Close();
  });
  // The id is cleared only after a successful save, so a failed one stays on the same item.
  // Initialise then starts a new item in the same group, as group_code is left alone.
  connect(save_new, &QPushButton::clicked, this, [this] {
    if (!Save()) return;
    RepairItemEditorState().id.clear();
    Initialise();
  });
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
}

void RepairItemEditWindow::OnCreate() {
  Initialise();
}

// Runs when the window is created and again after "保存新增". The brand and category lists are filled
// only on the first run; the record and the fields are loaded each time.
void RepairItemEditWindow::Initialise() {
  RepairItemHandOver& hand_over = RepairItemEditorState();
  hand_over.saved = 0;
  TableGateway& gateway = GetTableGateway();
  if (!lists_filled_) {
    lists_filled_ = true;
    FillBrandAndCategoryLists(gateway, *brand_, " where MC like '%%' ORDER BY SH DESC ", *category_);
  }
  record_ = StartRepairItem(gateway, hand_over.id);
  // Both copies start equal. Save changes record_ from the fields, and the difference from shown_
  // is what an update writes.
  shown_ = record_;
  code_->setText(CatalogText(record_.Get("BH")));
  name_->setText(CatalogText(record_.Get("MC")));
  note_->setText(CatalogText(record_.Get("BZ")));
  SelectOrLoadComboItem(*category_, LeadingInteger(record_.Get("LBID")), "dqlb", gateway);
  SelectOrLoadComboItem(*brand_, LeadingInteger(record_.Get("PPID")), "dqpp", gateway);
  app_->setChecked(record_.Get("APP") == "真");
}

// Copies every field into record_ before storing it. If storing fails, record_ keeps the typed
// values, and the next attempt sets them again from the controls.
bool RepairItemEditWindow::Save() {
  if (!MayDo(Action::kEditRepairItems)) return false;
  RepairItemHandOver& hand_over = RepairItemEditorState();
  record_.Set("BH", BoxText(code_->text()));
  // The group comes from the hand-over, not from a field, so an item is saved under the group that
  // was current when the editor opened.
  record_.Set("LBBM", hand_over.group_code);
  record_.Set("MC", BoxText(name_->text()));
  record_.Set("BZ", BoxText(note_->text()));
  record_.Set("PPID", SelectedValueText(*brand_));
  record_.Set("LBID", SelectedValueText(*category_));
  // Initialise ticks the box only for exactly "真", so both places must use the same text.
  record_.Set("APP", app_->isChecked() ? "真" : "假");
  if (const std::string answer = SaveRepairItem(GetTableGateway(), record_, shown_); !answer.empty()) {
    ui::MessageBox(CatalogText(answer), ui::kButtonsOk, QString(), this);
    return false;
  }
  hand_over.saved = 1;
  return true;
}

}  // namespace vz
