/*
 * Lets an operator with the right to do so edit the rights and the login of staff members, using a
 * grid of staff beside a tree of tick boxes. The constructor creates and connects the widgets,
 * OnCreate fills the copy list and Reload fills the rest from the controller. Tree item i stands
 * for items_[i], and ticks are read, composed and applied by that position, so the two must be
 * rebuilt together. ShowRightsOf turns a stored rights text into ticks and keeps the text in
 * shown_rights_; OnSave hands that text back, so that the controller can refuse if the stored
 * rights have changed since.
 */
#include "client/admin/rights_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include "client/documents/table_gateway.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// OnCreate gives this column a width of zero. It carries the staff ID that the cursor handling
// reads back from the grid.
constexpr int kIdColumn = 3;
// The tree item expanded when the tree is built: 维修细化.
constexpr int kWorkOrderDetailItem = 8;

}  // namespace

// The widgets are created without a geometry, since OnResize places them. Their names are how the
// window tests find them, so a renamed widget breaks those lookups.
RightsWindow::RightsWindow(DataService& data, TableGateway& gateway) : controller_(data, gateway) {
  setWindowTitle(QStringLiteral("权限设置"));
  resize(820, 600);
  grid_ = Add<ui::Grid>(QStringLiteral("员工高级表格"));
  tree_ = Add<ui::TreeView>(QStringLiteral("树型框1"));
  tree_->SetCheckBoxes(true);
  tree_->setHeaderHidden(true);
  default_box_ = Add<QCheckBox>(QStringLiteral("选择框1"));
  default_box_->setText(QStringLiteral("  新功能对该用户开放"));
  copy_button_ = Add<QPushButton>(QStringLiteral("超级按钮1"));
  copy_button_->setText(QStringLiteral("引用相同员工权限"));
  copy_list_ = Add<QComboBox>(QStringLiteral("组合框2"));
  expand_all_ = Add<QPushButton>(QStringLiteral("按钮_全部扩展"));
  expand_all_->setText(QStringLiteral("扩展(全部)"));
  toggle_ = Add<QPushButton>(QStringLiteral("按钮_收缩"));
  toggle_->setText(QStringLiteral("收缩/扩展"));
  frame_ = Add<QFrame>(QStringLiteral("外形框1"));
  frame_->setFrameShape(QFrame::StyledPanel);
  frame_label_ = Add<QLabel>(QStringLiteral("标签2"), QRect(), frame_);
  frame_label_->setText(QStringLiteral("添加员工权限"));
  grant_list_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(), frame_);
  add_staff_ = Add<QPushButton>(QStringLiteral("超级按钮_员工新增"), QRect(), frame_);
  add_staff_->setText(QStringLiteral("新增员工"));
  save_ = Add<QPushButton>(QStringLiteral("超级按钮_权限保存"), QRect(), frame_);
  save_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  save_->setText(QStringLiteral("保存"));
  save_->setToolTip(QStringLiteral("保存权限"));
  withdraw_ = Add<QPushButton>(QStringLiteral("超级按钮_权限删除"), QRect(), frame_);
  withdraw_->setText(QStringLiteral("删除权限"));
  grant_ = Add<QPushButton>(QStringLiteral("超级按钮_确定"), QRect(), frame_);
  grant_->setText(QStringLiteral("确定"));
  balloon_ = new ui::BalloonTip(this);

  connect(grid_, &ui::Grid::CurrentCellChanged, this, [this](int row, int, int, int) {
    // Row 0 holds the headings and has no staff ID.
    if (row > 0) ShowRightsOf(grid_->Text(row, kIdColumn).toStdString());
  });
  connect(tree_, &ui::TreeView::ItemChecked, this, &RightsWindow::OnItemTicked);
  connect(save_, &QPushButton::clicked, this, &RightsWindow::OnSave);
  connect(copy_button_, &QPushButton::clicked, this, &RightsWindow::OnCopyRights);
  // Qt emits activated when the user picks an entry and not when code changes the index, so
  // filling the list in OnCreate loads no rights.
  connect(copy_list_, &QComboBox::activated, this, &RightsWindow::OnCopySourceChosen);
  connect(withdraw_, &QPushButton::clicked, this, &RightsWindow::OnWithdrawLogin);
  connect(grant_, &QPushButton::clicked, this, &RightsWindow::OnGrantLogin);
  connect(add_staff_, &QPushButton::clicked, this, &RightsWindow::OnAddStaff);
  connect(expand_all_, &QPushButton::clicked, this, &RightsWindow::OnExpandAll);
  connect(toggle_, &QPushButton::clicked, this, &RightsWindow::OnToggleSelected);
}

void RightsWindow::OnCreate() {
  SetUpGrid(*grid_, 22, 1, {80, 140, 0, 0},
            {QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("岗位"), QString()});
  grid_->SetReadOnly(grid_->All(), true);
  // The list itself stays hidden. The copy button opens its popup, and OnResize keeps it beneath
  // that button so that the popup appears there.
  copy_list_->hide();
  const ComboFill sources = controller_.CopySources();
  for (const ComboItem& item : sources.items) copy_list_->addItem(Q(item.caption), item.data);
  // Qt selects the first entry when items are added to an empty combo box, so the selection is
  // taken back here.
  copy_list_->setCurrentIndex(-1);
  Reload();
}

// Runs on opening and again after a login is withdrawn or granted or the staff editor returns. It
// moves the cursor to the first operator and drops ticks that were not saved.
void RightsWindow::Reload() {
  grid_->SetRowCount(1);
  grant_list_->clear();
  // The blank first item, then the staff who may not log in yet.
  for (const ComboItem& item : controller_.LoginCandidates().items)
    grant_list_->addItem(Q(item.caption), item.data);
  // An empty parameter lists the operators in use. A staff ID lists that one row, even one the
  // full list leaves out, such as the administrator.
  const RowSet staff = controller_.ListOperators(WindowParam(kRightsStaffParam));
  for (int i = 1; i <= staff.GetCount(); ++i) {
    const Row& row = staff.GetItem(i);
    InsertGridRowAt(*grid_);
    grid_->SetText(i, 0, Q(row.Get("BH")));
    grid_->SetText(i, 1, Q(row.Get("MC")));
    grid_->SetText(i, 2, Q(row.Get("ZW")));
    grid_->SetText(i, kIdColumn, Q(row.Get("ID")));
  }
  // The call in OnCreate came before these rows were added, so it is repeated for them.
  grid_->SetReadOnly(grid_->All(), true);

  tree_->ClearItems();
  std::string error;
  items_ = controller_.Catalogue(error);
  // An error is reported but does not stop the load: the tree is built from whatever items came
  // back.
  if (!error.empty()) ShowMessageBox(Q(error));
  for (const RightsItem& item : items_)
    tree_->AddItem(Q(item.caption), item.level, -1, QVariant(QString::fromStdString(item.code).toLongLong()));
  // With no operator in the grid nothing is ticked afterwards, and the tree stays in this state.
  for (int i = 0; i < tree_->ItemCount(); ++i) tree_->SetChecked(i, false);

  if (grid_->RowCount() > 1) {
    {
      // Shown once below, whether or not the cursor moves.
      const QSignalBlocker quiet(grid_);
      grid_->SetCurrentCell(1, 1);
    }
    ShowRightsOf(grid_->Text(1, kIdColumn).toStdString());
  }
  // The branch is addressed by position, so the item has to remain the ninth in the catalogue.
  tree_->SetExpanded(kWorkOrderDetailItem, true);
}

void RightsWindow::ShowRightsOf(const std::string& staff_id, bool own) {
  ShowBusyIndicator(this);
  const RightsText rights = controller_.RightsOf(staff_id);
  // A copy source must not replace the baseline. With the cursor on a row holding "#0000=1#" and
  // the ticks copied from "#0000=0#1171=1#", the save has to be compared with the first text;
  // comparing it with the second would have it refused as changed.
  if (own) shown_rights_ = rights;
  const std::vector<bool> ticks = TicksOf(items_, rights);
  // Both lengths are checked, so a tick vector shorter than the tree leaves the remaining items as
  // they are.
  for (int i = 0; i < tree_->ItemCount() && i < static_cast<int>(ticks.size()); ++i)
    tree_->SetChecked(i, ticks[static_cast<std::size_t>(i)]);
  // The #0000 entry has no item in the tree; this box shows it, and OnSave writes it back from the
  // box.
  default_box_->setChecked(CheckPermission("#0000", false, rights));
  HideBusyIndicator();
}

std::string RightsWindow::CursorStaffId() const {
  const int row = grid_->CurrentRow();
  // Covers no cursor, the heading row and a row beyond the end. Callers take the empty ID as
  // nothing to do.
  if (row <= 0 || row >= grid_->RowCount()) return {};
  return grid_->Text(row, kIdColumn).toStdString();
}

void RightsWindow::OnSave() {
  const std::string staff_id = CursorStaffId();
  if (staff_id.empty() || !MayDo(Action::kEditRights)) return;
  std::vector<bool> ticks;
  // Ticks are collected in tree order, which is the order of items_ that ComposeRightsText relies
  // on.
  for (int i = 0; i < tree_->ItemCount(); ++i) ticks.push_back(tree_->IsChecked(i));
  const RightsText text = ComposeRightsText(default_box_->isChecked(), items_, ticks);
  const std::string answer = controller_.SaveRights(staff_id, text, shown_rights_);
  ShowMessageBox(Q(answer.empty() ? std::string(kRightsSavedText) : answer));
  // The stored text is now the new one. Without this step a second save in the same window would
  // be compared with the old text and refused. After a refusal the baseline stays, so saving again
  // is refused too until the operator's rights are read anew.
  if (answer.empty()) shown_rights_ = text;
}

void RightsWindow::OnCopyRights() {
  copy_list_->showPopup();
}

void RightsWindow::OnCopySourceChosen(int index) {
  if (index < 0) return;
  ShowRightsOf(std::to_string(copy_list_->itemData(index).toLongLong()), false);
}

void RightsWindow::OnWithdrawLogin() {
  const std::string staff_id = CursorStaffId();
  if (staff_id.empty() || !MayDo(Action::kEditRights)) return;
  // Tested before the question, so that nobody is asked to confirm something that is then refused.
  // The controller refuses this row as well.
  if (RightsController::IsAdministrator(staff_id)) {
    ShowMessageBox(Q(kAdministratorLoginFixedText));
    return;
  }
  if (ShowMessageBox(Q(kWithdrawLoginQuestion), ui::kButtonsYesNo) != ui::kAnswerYes) return;
  const std::string answer = controller_.WithdrawLogin(staff_id);
  // Refused too, the list shows the logins as stored.
  if (!answer.empty()) ShowMessageBox(Q(answer));
  Reload();
}

void RightsWindow::OnGrantLogin() {
  const int index = grant_list_->currentIndex();
  // The blank first entry has no text, so pressing the button with it chosen does nothing.
  if (index < 0 || grant_list_->itemText(index).isEmpty() || !MayDo(Action::kEditRights)) return;
  const std::string answer =
      controller_.GrantLogin(std::to_string(grant_list_->itemData(index).toLongLong()));
  if (!answer.empty()) {
    ShowMessageBox(Q(answer));
    // A refused grant leaves without reloading, so the cursor and unsaved ticks stay where they
    // are.
    return;
  }
  Reload();
}

void RightsWindow::OnAddStaff() {
  if (!CheckPermission("5101", true)) return;
  // Emptied first, so that a staff ID set earlier does not reach the editor opened next.
  SetWindowParam(kStaffEditIdParam, "");
  OpenMenuWindow(kStaffEditorItem);
  Reload();
}

void RightsWindow::OnItemTicked(int position, bool ticked) {
  // The rules come back as pairs of position and state. Ticking 90011, for example, yields the
  // positions of 90010 and 90012 with false, which unticks both.
  for (const auto& [item, state] : TickChanges(items_, position, ticked)) tree_->SetChecked(item, state);
}

void RightsWindow::OnExpandAll() {
  for (int i = 0; i < tree_->ItemCount(); ++i) tree_->SetExpanded(i, true);
}

void RightsWindow::OnToggleSelected() {
  // A negative position means that no item is selected.
  const int selected = tree_->Current();
  if (selected < 0) {
    balloon_->ShowAtCursor(QStringLiteral("请选择项目！"));
    return;
  }
  tree_->SetExpanded(selected, !tree_->IsExpanded(selected));
}

// At 820 by 600 the right part starts at 270 and is 540 wide. The grid gets 600 - 20 - 80 - 6 =
// 494 in height and ends at 504, the tree starts at 72 with 432 and ends at 504 as well, and the
// frame begins 6 below them at 510.
void RightsWindow::OnResize() {
  const int w = width();
  const int h = height();
  constexpr int kMargin = 10;
  constexpr int kGridWidth = 250;
  constexpr int kFrameHeight = 80;
  grid_->setGeometry(kMargin, kMargin, kGridWidth, h - 2 * kMargin - kFrameHeight - 6);
  const int right = kMargin + kGridWidth + 10;
  const int right_width = w - right - kMargin;
  copy_button_->setGeometry(right, kMargin, 150, 28);
  copy_list_->setGeometry(copy_button_->x(), copy_button_->y() + 6, copy_button_->width(), 24);
  expand_all_->setGeometry(right + 160, kMargin, 100, 28);
  toggle_->setGeometry(right + 270, kMargin, 100, 28);
  default_box_->setGeometry(right, kMargin + 34, right_width, 24);
  tree_->setGeometry(right, kMargin + 62, right_width, h - kMargin - 62 - kMargin - kFrameHeight - 6);
  frame_->setGeometry(kMargin, h - kMargin - kFrameHeight, w - 2 * kMargin, kFrameHeight);
  // From here on positions count from the corner of the frame, because these widgets are its
  // children.
  frame_label_->setGeometry(10, 8, 200, 22);
  grant_list_->setGeometry(10, 38, 200, 28);
  add_staff_->setGeometry(220, 38, 100, 28);
  save_->setGeometry(330, 38, 90, 28);
  withdraw_->setGeometry(430, 38, 100, 28);
  grant_->setGeometry(540, 38, 90, 28);
}

void RightsWindow::OnDestroy() {
  // The parameter outlives the window; left set, it would limit the next opening to the same staff
  // member.
  SetWindowParam(kRightsStaffParam, "");
}

ui::Window* MakeRightsWindow(const ModuleEntry&) {
  return new RightsWindow(Session().data_service(), GetTableGateway());
}

}  // namespace vz
