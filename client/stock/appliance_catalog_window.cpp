/*
 * Shows one of three catalogs in a shared grid and runs the commands on its rows. Search is the
 * hub: the button, Enter, a change of mode and a saved edit all lead to it, and it sets the
 * columns and the statement before the first page loads. The other commands look the mode up again
 * from the menu and do nothing when none is chosen. SQL, stored orders and delete checks are left
 * to the controller.
 */
#include "client/stock/appliance_catalog_window.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "client/documents/table_gateway.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/stock/appliance_edit_windows.h"
#include "client/stock/catalog_form.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

constexpr int kPanelWidth = 120;
constexpr int kSearchHeight = 36;
constexpr int kFooterHeight = 26;
constexpr int kItemHeight = 30;

CatalogListWindow::Frame CatalogFrame() {
  CatalogListWindow::Frame frame;
  frame.close_caption = QStringLiteral("退出");
  return frame;
}

}  // namespace

ApplianceCatalogWindow::ApplianceCatalogWindow() : CatalogListWindow(CatalogFrame()) {
  setWindowTitle(QStringLiteral("电器分类"));
  resize(900, 560);
  // The controller has to exist before the signals below are connected, since Search uses it
  // unchecked. The page size is raised to at least 1, so a setting of 0 or less never reaches the
  // paging.
  controller_ = std::make_unique<ApplianceCatalogController>(
      Session().data_service(), GetTableGateway(), Session().sys_ini_path().string(),
      std::max(1, Session().main_values.list_page_size));

  search_frame_ = Add<QFrame>(QStringLiteral("外形框2"));
  search_frame_->setFrameShape(QFrame::StyledPanel);
  search_label_ = Add<QLabel>(QStringLiteral("标签4"), QRect(8, 6, 72, 24), search_frame_);
  search_box_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(84, 6, 200, 24), search_frame_);
  auto* search = Add<QPushButton>(QStringLiteral("搜索"), QRect(292, 5, 64, 26), search_frame_);
  search->setText(QStringLiteral("搜索"));

  left_panel_ = Add<QFrame>(QStringLiteral("画板左"));
  left_panel_->setFrameShape(QFrame::StyledPanel);
  modes_ = Add<QListWidget>(QStringLiteral("卷帘式菜单左"), QRect(), left_panel_);

  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  menu_ = Add<QMenu>(QStringLiteral("右键"));
  account_item_ = menu_->addAction(QStringLiteral("科目设置"));

  connect(search, &QPushButton::clicked, this, &ApplianceCatalogWindow::Search);
  connect(search_box_, &QLineEdit::returnPressed, this, &ApplianceCatalogWindow::Search);
  // Choosing a mode is itself a search. The row number is dropped because Search reads the current
  // item, and the text in the search box stays and filters the new mode too.
  connect(modes_, &QListWidget::currentRowChanged, this, &ApplianceCatalogWindow::Search);
  // Row 0 holds the titles and data rows start at 1, so only title clicks sort.
  connect(grid_, &ui::Grid::CellClicked, this, [this](int row, int column) {
    if (row == 0 && column >= 0) SortByColumn(column);
  });
  connect(grid_, &QWidget::customContextMenuRequested, this, &ApplianceCatalogWindow::ShowGridMenu);
  connect(account_item_, &QAction::triggered, this, &ApplianceCatalogWindow::SetUpBrandAccount);
}

void ApplianceCatalogWindow::OnCreate() {
  for (int value = 1; value <= 3; ++value) {
    auto* item = new QListWidgetItem(CatalogText(FindApplianceMode(value)->item), modes_);
    // Mode() reads this value back, so the item's position in the menu does not matter there. The
    // lookup above cannot fail, as 1 to 3 each have an entry.
    item->setData(Qt::UserRole, value);
    item->setSizeHint(QSize(kPanelWidth - 4, kItemHeight));
  }
  const int mode = int(LeadingInteger(WindowParam(kApplianceCatalogModeParam)));
  // Selecting the row fires currentRowChanged, which runs the first search; "3" selects row 2, the
  // models. Any other parameter selects nothing here.
  if (mode >= 1 && mode <= 3) modes_->setCurrentRow(mode - 1);
}

int ApplianceCatalogWindow::Mode() const {
  const QListWidgetItem* item = modes_->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

void ApplianceCatalogWindow::Search() {
  const ApplianceMode* mode = FindApplianceMode(Mode());
  if (!mode) return;
  // The titles are laid out before one of them is marked as sorted. The rows come last, since
  // LoadPage fills them by the same column set.
  ShowColumns(mode->columns, 22, true);
  search_label_->setText(CatalogText(mode->search_label));
  MarkSortedTitle(CatalogText(controller_->Search(*mode, BoxText(search_box_->text()))));
  LoadPage(0);
}

void ApplianceCatalogWindow::LoadPage(int page) {
  const ApplianceMode* mode = FindApplianceMode(Mode());
  // This return comes before the busy indicator is shown, so it cannot leave the indicator on
  // screen.
  if (!mode) return;
  ShowBusyIndicator(this);
  CutBackToTitles();
  const Pager pager = controller_->LoadPage(page);
  ShowRows(pager.GetRows(), mode->columns);
  ShowPager(pager);
  HideBusyIndicator();
}

void ApplianceCatalogWindow::SortByColumn(int column) {
  const ApplianceMode* mode = FindApplianceMode(Mode());
  if (!mode) return;
  // The page is sorted while the argument is evaluated, with the flag as it stands;
  // RememberTitleClick flips it only afterwards. Only the loaded page is sorted, and the whole
  // list follows the new order from the next search.
  controller_->RememberTitleClick(*mode,
                                  SortPageByTitle(column, ApplianceCatalogController::SortDirection()));
}

void ApplianceCatalogWindow::NewRecord() {
  OpenEditor("");
}

void ApplianceCatalogWindow::EditRecord(const std::string& id) {
  OpenEditor(id);
}

void ApplianceCatalogWindow::OpenEditor(const std::string& id) {
  const ApplianceMode* mode = FindApplianceMode(Mode());
  if (!mode) return;
  // The editor and this window share this state by reference. The ID must be set before the editor
  // is made, and `saved` is read only after the modal run ends. It reports any save of that run,
  // so a cancel after "保存新增" still refreshes the list.
  ApplianceEditorHandOver& hand_over = ApplianceEditorState(mode->kind);
  hand_over.id = id;
  MakeApplianceEditor(mode->kind)->ShowModal(this);
  if (hand_over.saved == 1) Search();
}

void ApplianceCatalogWindow::DeleteSelected() {
  const std::string id = SelectedId();
  if (id.empty()) return;
  const ApplianceMode* mode = FindApplianceMode(Mode());
  // The right is checked first, then the use, and only then is the user asked. A brand still in
  // use therefore brings its message and no question.
  if (!mode || !MayDo(mode->action) || !controller_->MayDelete(*mode, id)) return;
  if (ui::MessageBox(CatalogText(kCatalogDeleteQuestion), ui::kButtonsOkCancel, QString(), this) !=
      ui::kAnswerOk)
    return;
  // The record may have come into use while the question was open, so the delete can still fail.
  // The row then stays in the grid.
  if (const std::string error = controller_->Delete(*mode, id); !error.empty()) {
    ui::MessageBox(CatalogText(error), ui::kButtonsOk, QString(), this);
    return;
  }
  RemoveCurrentRow();
}

void ApplianceCatalogWindow::ShowGridMenu(const QPoint& position) {
  account_item_->setVisible(Mode() == static_cast<int>(ApplianceKind::kBrand) && !SelectedId().empty());
  // A scroll area reports the menu position in viewport coordinates, so the viewport does the
  // mapping, not the grid. popup returns at once, which is why the item's visibility is set
  // beforehand.
  menu_->popup(grid_->viewport()->mapToGlobal(position));
}

void ApplianceCatalogWindow::SetUpBrandAccount() {
  const std::string id = SelectedId();
  if (id.empty()) return;
  // The module is looked up before any parameter is written, so a failed lookup leaves the
  // parameters as they were.
  const ModuleEntry* entry = FindModule(kAccountEditWindow, true);
  if (!entry) return;
  SetWindowParam(kAccountEditIdParam, "");
  SetWindowParam(kAccountEditParentParam, kBrandAccountParent);
  SetWindowParam(kAccountEditLinkParam, "<" + std::to_string(LeadingInteger(id)) + ">");
  // The tag is set on a copy, which leaves the registry's own entry unchanged for other callers.
  ModuleEntry opened = *entry;
  opened.tag = "新增";
  OpenEntry(opened);
}

void ApplianceCatalogWindow::OnResize() {
  const int toolbar_height = ToolbarHeight();
  toolbar_->setGeometry(4, 4, width() - 8, toolbar_height);
  const int search_top = 4 + toolbar_height;
  search_frame_->setGeometry(0, search_top, width(), kSearchHeight);
  // With a toolbar 40 high in a 900 by 560 window, the body starts at 80. The grid runs from 79 to
  // 531 and the footer to 557, where the left panel ends too. The grid starts one pixel inside the
  // panel and above the body, so the borders overlap.
  const int body_top = search_top + kSearchHeight;
  left_panel_->setGeometry(0, body_top, kPanelWidth, height() - body_top - 3);
  modes_->setGeometry(0, 0, kPanelWidth, modes_->count() * kItemHeight + 4);
  grid_->setGeometry(kPanelWidth - 1, body_top - 1, width() - kPanelWidth + 1,
                     height() - body_top - kFooterHeight - 2);
  footer_->setGeometry(grid_->x(), grid_->y() + grid_->height(), grid_->width(), kFooterHeight);
}

}  // namespace vz
