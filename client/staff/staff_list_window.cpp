/*
 * Shows staff records page by page and starts the actions on them from toolbar positions. Search
 * turns the filter controls into a select, hands it to the controller and draws through ShowPage,
 * which the footer's page links also call. BuildColumns has to run before rows are written,
 * because WriteRow maps a record to cells through columns_, and the grid's last column holds the
 * record ID that CurrentId reads back. Editing happens in another window: the ID goes out in a
 * window parameter and the saved record returns through UpdateStaffListRow.
 */
#include "client/staff/staff_list_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/record_guard.h"
#include "client/documents/table_gateway.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/list_toolbar.h"
#include "client/shell/module_registry.h"
#include "client/shell/paged_list.h"
#include "client/shell/permission.h"
#include "client/staff/staff_list_layout.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kFrameHeight = 44;
constexpr int kRowHeight = 22;

constexpr std::string_view kLayoutEditorKeyParam = "g_layoutEditorKey";
constexpr std::string_view kLayoutEditorModeParam = "g_layoutEditorMode";
constexpr std::string_view kLayoutEditorNameParam = "g_layoutEditorName";

// The list constructed last. QPointer becomes null when that window is destroyed, so the
// destructor has nothing to unregister.
QPointer<StaffListWindow> g_open_list;

}  // namespace

// documents_ is declared before controller_, so it exists when the controller takes its reference
// and is destroyed after it.
StaffListWindow::StaffListWindow()
    : documents_(Session().data_client()),
      controller_(Session().data_service(), GetTableGateway(), documents_) {
  setWindowTitle(Q(kStaffListCaption));
  resize(900, 560);
  frame_ = Add<QFrame>(QStringLiteral("外形框1"));
  frame_->setFrameShape(QFrame::StyledPanel);
  Add<QLabel>(QStringLiteral("标签1"), QRect(10, 11, 44, 22), frame_)->setText(QStringLiteral("编号："));
  number_box_ = Add<QLineEdit>(QStringLiteral("编号编辑框"), QRect(54, 10, 110, 24), frame_);
  Add<QLabel>(QStringLiteral("标签2"), QRect(176, 11, 44, 22), frame_)->setText(QStringLiteral("名称："));
  name_box_ = Add<QLineEdit>(QStringLiteral("名称编辑框"), QRect(220, 10, 130, 24), frame_);
  store_label_ = Add<QLabel>(QStringLiteral("标签11"), QRect(362, 11, 36, 22), frame_);
  store_label_->setText(QStringLiteral("门店"));
  store_combo_ = Add<QComboBox>(QStringLiteral("门店组合框"), QRect(398, 10, 140, 24), frame_);
  left_box_ = Add<QCheckBox>(QStringLiteral("选择框_离职"), QRect(550, 10, 110, 24), frame_);
  left_box_->setText(QStringLiteral("显示离职人员"));
  search_button_ = Add<QPushButton>(QStringLiteral("按钮_搜索"), QRect(668, 9, 72, 26), frame_);
  search_button_->setText(QStringLiteral("搜索"));

  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条_员工"));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  AddListEditButtons(*toolbar_);
  // Separators take a position too: 权限 is 8 and 关闭 is 10 in OnToolbarClicked, so an item added or
  // removed here shifts the cases there.
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("权限"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("关闭"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  footer_->setFrameShape(QFrame::NoFrame);
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  balloon_->hide();
  menu_ = Add<QMenu>(QStringLiteral("右键"));
  QAction* setup = menu_->addAction(QStringLiteral("列配置"));

  connect(setup, &QAction::triggered, this, &StaffListWindow::OnColumnSetupSelected);
  connect(search_button_, &QPushButton::clicked, this, &StaffListWindow::Search);
  // clicked is not emitted by setChecked, so a box set from code does not search by itself.
  connect(left_box_, &QCheckBox::clicked, this, &StaffListWindow::Search);
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &StaffListWindow::OnToolbarClicked);
  // A double-click takes the edit button's path and acts on the current row; the cell it hit is
  // ignored.
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { OnToolbarClicked(2); });
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(grid_->mapToGlobal(at)); });
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(page); });
  g_open_list = this;
}

StaffListWindow::~StaffListWindow() = default;

void StaffListWindow::OnCreate() {
  BuildColumns();
  std::string condition;
  FillComboFromTable(Session().data_service(), "mdxx", *store_combo_, "MC", condition,
                     LeadingInteger(Session().store_id));
  // Index 0 stands for all stores: StaffListStore uses the item data only above index 0, so -1
  // never becomes a condition.
  store_combo_->insertItem(0, Q(kAllStoresText), QVariant::fromValue<long long>(-1));
  // Search reads this flag to choose the store filter, so it is set before the first Search.
  all_stores_right_ = CheckPermission(kAllStoresRight);
  store_label_->setVisible(all_stores_right_);
  store_combo_->setVisible(all_stores_right_);
  Search();
}

void StaffListWindow::OnResize() {
  LayOutPagedList(width(), height(), frame_, kFrameHeight, toolbar_, grid_, footer_);
}

void StaffListWindow::BuildColumns() {
  // Cutting back to the title row drops records laid out for the former columns; callers search
  // again afterwards.
  grid_->SetRowCount(1);
  const LayoutTexts& layouts = Session().layouts();
  columns_ = SetUpGridFromLayout(layouts.GetLayoutText(kStaffLayoutKey), *grid_, 1, kStaffLayoutKey, 0, "H",
                                 &layouts);
  grid_->SetText(0, 0, QString());
  grid_->SetColumnWidth(0, 30);
  grid_->SetDefaultRowHeight(kRowHeight);
  grid_->SetReadOnly(grid_->All(), true);
}

void StaffListWindow::Search() {
  StaffRecordSearch search;
  search.number = number_box_->text().toStdString();
  search.name = name_box_->text().toStdString();
  search.left = left_box_->isChecked();
  const int index = store_combo_->currentIndex();
  // The combo is read even while hidden, but without the right its value is ignored and the
  // operator's own store is used.
  search.store = StaffListStore(all_stores_right_, index,
                                index >= 0 ? store_combo_->itemData(index).toLongLong() : 0, Session().store_id);
  // The names must be there before rows are drawn, since WriteRow shows them in place of store and
  // scheme IDs.
  controller_.LoadNames();
  (void)controller_.List(StaffSearchSql(search), std::max(1, Session().main_values.list_page_size));
  // List has left the select and page size in the controller; page 0 is raised to 1 and this call
  // draws it.
  ShowPage(0);
}

// Starts at 1 to leave column 0 alone, and stops at the shorter of the cells and the grid's
// columns.
void StaffListWindow::WriteRow(int row, const Row& staff) {
  const std::vector<std::string> cells =
      StaffListCells(staff, columns_, controller_.stores(), controller_.schemes());
  for (int c = 1; c < static_cast<int>(cells.size()) && c < grid_->ColumnCount(); ++c)
    grid_->SetText(row, c, Q(cells[c]));
}

void StaffListWindow::ShowPage(int page) {
  ShowPagedRecords(
      {this, grid_, footer_}, [&](std::string&) { return controller_.LoadPage(page); },
      [this](int i, const Row& row) { WriteRow(i, row); }, {.read_only = true});
}

// Empty when no record row is current, the title row included; callers read it as a number and
// take 0 or less as nothing chosen.
std::string StaffListWindow::CurrentId() const {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return {};
  return grid_->Text(row, grid_->ColumnCount() - 1).toStdString();
}

void StaffListWindow::OnToolbarClicked(int index) {
  switch (index) {
    case 1:
      SetWindowParam(kStaffEditIdParam, "");
      (void)OpenMenuWindow(kStaffEditCaption);
      break;
    case 2: {
      const long long id = LeadingInteger(CurrentId());
      // A double-click arrives here without passing the button, so the button's enabled state is
      // checked again.
      if (id <= 0 || !toolbar_->Button(2)->isEnabled()) return;
      SetWindowParam(kStaffEditIdParam, std::to_string(id));
      (void)OpenMenuWindow(kStaffEditCaption);
      break;
    }
    case 3: {
      const long long id = LeadingInteger(CurrentId());
      if (id <= 0 || !MayDo(Action::kDeleteStaff)) return;
      const int row = grid_->CurrentRow();
      if (ui::MessageBox(QStringLiteral("是否确认删除数据？"), ui::kButtonsYesNo | ui::kIconQuestion) !=
          ui::kAnswerYes)
        return;
      // The use check comes before the controller's system flag check, so a system record in use
      // is refused for its use.
      if (!EnsureRecordUnused(GetTableGateway(), "YGID", std::to_string(id))) return;
      if (const std::string error = controller_.Delete(id); !error.empty()) {
        ui::MessageBox(Q(error));
        return;
      }
      // Only the grid row goes, after a successful delete; the page is not queried again and stays
      // one row shorter until the next load.
      grid_->RemoveRow(row);
      break;
    }
    case 5:
      if (MayDo(Action::kExportStaff)) (void)ExportGridToExcel(*grid_, this, nullptr);
      break;
    case 6:
      if (MayDo(Action::kPrintStaff)) (void)grid_->PrintPreview(this);
      break;
    case 8: {
      const long long id = LeadingInteger(CurrentId());
      if (id <= 0) {
        balloon_->ShowAtCursor(Q(kPickStaffFirstText));
        return;
      }
      if (!CheckPermission("5111", true)) return;
      // Set before the rights window is opened, which is told the staff member by this parameter.
      SetWindowParam(kRightsStaffParam, std::to_string(id));
      if (const ModuleEntry* rights = FindModule("5111")) (void)OpenEntry(*rights);
      break;
    }
    case 10:
      Close();
      break;
    default:
      break;
  }
}

void StaffListWindow::OnColumnSetupSelected() {
  SetWindowParam(kLayoutEditorModeParam, "basis");
  SetWindowParam(kLayoutEditorKeyParam, kStaffLayoutKey);
  SetWindowParam(kLayoutEditorNameParam, "");
  (void)OpenMenuWindow("调整");
  // The parameter went in as a text key; only a number in its place, the ID of a stored layout,
  // leads to a rebuild.
  if (LeadingNumber(WindowParam(kLayoutEditorKeyParam)) <= kNumberTolerance) return;
  BuildColumns();
  Search();
}

// staff_id is the ID the editor was opened with, not the saved one: empty means new. An edited
// record goes to whichever row is current now, and is dropped when none is.
void StaffListWindow::ShowSavedRow(std::string_view staff_id, const Row& staff) {
  int row = 0;
  if (LeadingNumber(staff_id) > kNumberTolerance) {
    row = grid_->CurrentRow();
    if (row < 1 || row >= grid_->RowCount()) return;
  } else {
    InsertGridRowAt(*grid_, 1);
    row = 1;
  }
  WriteRow(row, staff);
  // The ID cell is set from the record itself, so CurrentId can find a newly inserted row at once.
  grid_->SetText(row, grid_->ColumnCount() - 1, QString::number(staff.GetID()));
}

void UpdateStaffListRow(std::string_view staff_id, const Row& staff) {
  // A closed window may still exist as an object, so the finished flag is checked besides the
  // pointer.
  if (g_open_list && !g_open_list->IsFinished()) g_open_list->ShowSavedRow(staff_id, staff);
}

}  // namespace vz
