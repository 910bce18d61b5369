/*
 * Wires two kinds of order list onto one base window whose work is done by a separate controller.
 * The base constructor builds the controls and connects their signals; OnCreate then fills the
 * popup menu, connects its items by caption and hands the control set to the controller. The
 * subclasses supply the menu captions and the sort direction, and the repair list adds its parts
 * panel, technician sort and confirmation clearing. Ticks and the panel height are read from
 * sys.ini, so they outlive the window. OnDestroy withdraws the refresh callback that OnCreate
 * leaves behind.
 */
#include "client/workorders/service_order_list_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <functional>

#include "client/documents/document_service.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/order_list_query.h"
#include "client/workorders/order_list_window_controls.h"
#include "client/workorders/order_parts_panel.h"
#include "client/workorders/service_order_list_controller.h"
#include "client/workorders/work_order_saving.h"
#include "common/ini_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 640;

// These captions double as lookup keys: MenuItem compares them with the text of the menu's
// actions, so they must match the strings in AddMenuItems character for character.
const QString kTotalsItem = QStringLiteral("显示金额总计");
const QString kAscendingItem = QStringLiteral("排序(正序)");
const QString kTechnicianItem = QStringLiteral("排序(维修员)");

IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// Adds the captions in the given order; a lone "-" becomes a separator instead of an item.
void AddItems(QMenu& menu, std::initializer_list<const char*> captions) {
  for (const char* caption : captions) {
    if (std::string_view(caption) == "-") {
      menu.addSeparator();
    } else {
      menu.addAction(QString::fromUtf8(caption));
    }
  }
}

ui::Window* MakeRepairList(const ModuleEntry&) {
  return new RepairListWindow();
}

ui::Window* MakeInstallationList(const ModuleEntry&) {
  return new InstallationListWindow();
}

// Enter reaches the controller as the key code 13, as the lists' key handlers expect it.
int KeyCode(QEvent* event) {
  // The cast relies on the callers passing key press events only. The main Enter key and the
  // keypad's both give 13; other keys keep their Qt code, so A arrives as 65.
  const int key = static_cast<QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter ? 13 : key;
}

}  // namespace

// BuildControls must run first, because ForwardEvents connects to the pointers it sets. The menu
// items wait for OnCreate: AddMenuItems is pure virtual here and the subclass does not exist yet
// while this constructor runs.
ServiceOrderListWindow::ServiceOrderListWindow(bool installation, const QString& caption,
                                               OrderListController& controller)
    : installation_(installation), controller_(controller) {
  setWindowTitle(caption);
  resize(kWidth, kHeight);
  BuildControls();
  ForwardEvents();
}

void ServiceOrderListWindow::BuildControls() {
  controls_ = AddOrderListControls(*this);
  order_grid_ = controls_.list_grid;
  balloon_ = controls_.balloon;
  menu_ = controls_.list_menu;
  parts_grid_ = Add<ui::Grid>(QStringLiteral("高级表格配件"));
  // Init later receives controls_ as a whole, so the parts grid made here has to be entered in it
  // before then.
  controls_.parts_grid = parts_grid_;
  timer1_ = Add<ui::Timer>(QStringLiteral("时钟1"));
  timer2_ = Add<ui::Timer>(QStringLiteral("时钟2"));
  connect(order_grid_, &ui::Grid::CellClicked, this, &ServiceOrderListWindow::OnGridHeaderClick);
}

void ServiceOrderListWindow::ForwardEvents() {
  connect(controls_.search_button, &QPushButton::clicked, this, [this] { controller_.Search(); });
  ui::OnEvent(controls_.keyword_box, QEvent::KeyPress, [this](QEvent* event) {
    controller_.HandleSearchKey(KeyCode(event));
    return false;
  });
  connect(controls_.status_box_template, &QCheckBox::clicked, this,
          [this] { controller_.HandleFilterClick(controls_.status_box_template); });
  connect(controls_.footer_box, &ui::HypertextBox::LinkClicked, this,
          [this](const QString& link) { controller_.HandlePageLink(link.toStdString()); });
  // The controller's answer decides whether the key goes on to the editor.
  ui::OnEvent(controls_.advanced_search_editor, QEvent::KeyPress,
              [this](QEvent* event) { return controller_.HandlePanelKey(KeyCode(event), 0) != 1; });
}

// The order matters: ApplyTotalsRight uses the totals item without a null check, and
// ConnectCommandItems skips captions it cannot find, so items added after it would stay without a
// command.
void ServiceOrderListWindow::OnCreate() {
  AddMenuItems();
  ApplyTotalsRight();
  ConnectCommandItems();
  controller_.Init(controls_, installation_ ? "1" : "");
  OpenStoredPartsPanel();
  // A saved order of this list's kind comes back into its row, or at the top.
  SetOrderListRefresher(installation_, [this](std::string_view id) { controller_.FillRow(id, Row(), 0); });
}

// The popup menu's commands that act on the orders; each item that the kind of list has.
void ServiceOrderListWindow::ConnectCommandItems() {
  // The lambdas below capture the controller object through this reference, not the local name, so
  // they remain usable after this function returns.
  OrderListController& list = controller_;
  const std::pair<const char*, std::function<void()>> items[] = {
      {"新增", [&list] { list.NewOrder(); }},
      {"编辑", [&list] { list.EditSelectedOrder(); }},
      {"批量派工", [&list] { list.OpenBatchWindow(); }},
      {"批量审核", [&list] { list.OpenBatchAuditWindow(); }},
      {"多次维修", [&list] { list.OpenComplaint(); }},
      {"客户联系卡", [&list] { list.OpenContactCard(); }},
      {"客户回访", [&list] { list.OpenFollowUp(); }},
      {"发送短信", [&list] { list.SendSms(); }},
      {"服务进度", [&list] { list.OpenServiceProgress(); }},
      {"图片管理", [&list] { list.OpenPictures(); }},
      {"工单操作日志", [&list] { list.OpenOperationLog(); }},
      {"转至安装单", [&list] { list.ConvertOrderKind(1); }},
      {"转至维修单", [&list] { list.ConvertOrderKind(0); }},
      {"设置", [&list] { list.OpenListSettings(); }},
  };
  for (const auto& [caption, command] : items) {
    // A caption that this list's menu lacks is passed over. Of the fourteen commands the repair
    // menu has all but "转至维修单", while the installation menu has just three.
    if (QAction* item = MenuItem(QString::fromUtf8(caption)))
      connect(item, &QAction::triggered, this, command);
  }
  // The two toggles stand apart from the table because the controller needs the item itself, whose
  // tick it works with.
  if (QAction* totals = MenuItem(kTotalsItem)) {
    connect(totals, &QAction::triggered, this, [this, totals] { controller_.ToggleTotals(totals); });
  }
  if (QAction* ascending = MenuItem(kAscendingItem)) {
    connect(ascending, &QAction::triggered, this,
            [this, ascending] { controller_.ToggleAscendingOrder(ascending); });
  }
}

void ServiceOrderListWindow::OnDestroy() {
  // The stored callback captures this window, so it is replaced by an empty one before the window
  // goes; otherwise a later save would call into a destroyed object.
  SetOrderListRefresher(installation_, {});
}

// The parts panel opens at the height the operator last gave it ("维修检测" / "配件高度"), and stays
// closed until then.
void ServiceOrderListWindow::OpenStoredPartsPanel() {
  QWidget* panel = controller_.parts_panel();
  if (!panel) return;
  // Text that is not a number converts to 0, which the next check treats as closed. A stored "180"
  // opens the panel 180 high at its present width, while "1", "0" or a negative value leaves it as
  // it is.
  const int stored = Q(SysIni().Read("维修检测", "配件高度")).toInt();
  if (stored <= 1) return;
  panel->resize(panel->width(), stored);
  parts_grid_->show();
  controller_.Layout();
}

void ServiceOrderListWindow::ApplyTotalsRight() {
  // Both kinds of menu must contain this caption, since the result is used unchecked.
  QAction* totals = MenuItem(kTotalsItem);
  totals->setCheckable(true);
  const std::string key = ShowTotalsKey(installation_);
  if (CheckPermission("21015")) {
    totals->setEnabled(true);
    totals->setChecked(SysIni().Read(kOtherSection, key) == "真");
  } else {
    // Without the right no totals line is shown, whatever was set before.
    totals->setEnabled(false);
    // The stored value is emptied along with the tick, so an operator who regains the right finds
    // the item unticked until "真" is written again.
    totals->setChecked(false);
    (void)SysIni().Write(kOtherSection, key, "");
  }
}

// Returns the first action with exactly this text, or null when there is none.
QAction* ServiceOrderListWindow::MenuItem(const QString& caption) const {
  for (QAction* action : menu_->actions()) {
    if (action->text() == caption) return action;
  }
  return nullptr;
}

void ServiceOrderListWindow::OnGridHeaderClick(int row, int column) {
  if (row != 0 || column == 0) return;
  // Number columns are sorted with kind 2, all others with kind 1.
  const int kind = order_grid_->ColumnType(column) == ui::CellType::Number ? 2 : 1;
  // A reference, so the flip below changes the subclass's stored value.
  int& direction = SortDirection();
  SortGridRows(*order_grid_, column, kind, 0, direction, 1);
  QCoreApplication::processEvents();
  // The direction belongs to the list, not to a column: the first click sorts with 0, the second
  // with 1 even on a different column, the third with 0 again.
  direction = direction == 0 ? 1 : 0;
  order_grid_->setFocus();
}

void ServiceOrderListWindow::OnResize() {
  controller_.Layout();
}

// ---- 维修检测

RepairListWindow::RepairListWindow()
    : ServiceOrderListWindow(false, QStringLiteral("维修检测"), RepairOrderList()) {
  // The grid and the balloon are already set here, because the base constructor has run
  // BuildControls.
  connect(order_grid_, &QWidget::customContextMenuRequested, this, &RepairListWindow::OnGridRightClick);
  // While a balloon menu of the list is open, the parts lines stay as they are.
  // The parts grid lives in the parts panel, which may be gone while a shown balloon closes with the window.
  const QPointer<ui::Grid> parts(parts_grid_);
  ui::OnEvent(balloon_, QEvent::Show, [parts](QEvent*) {
    if (parts) parts->setEnabled(false);
    return false;
  });
  ui::OnEvent(balloon_, QEvent::Hide, [parts](QEvent*) {
    if (parts) parts->setEnabled(true);
    return false;
  });
}

void RepairListWindow::AddMenuItems() {
  AddItems(*menu_, {"新增",
                    "编辑",
                    "-",
                    "批量派工",
                    "批量审核",
                    "多次维修",
                    "清除APP确认日期",
                    "-",
                    "客户联系卡",
                    "客户回访",
                    "发送短信",
                    "派单 至 门店",
                    "服务进度",
                    "图片管理",
                    "工单操作日志",
                    "-",
                    "转至安装单",
                    "列配置",
                    "模板1",
                    "模板2",
                    "模板3",
                    "模板4",
                    "模板5",
                    "模板6",
                    "-",
                    "设置",
                    "-",
                    "显示金额总计",
                    "排序(正序)",
                    "排序(维修员)"});
  // The items fetched from here on were added just above and are used without a null check, so a
  // caption changed in the list must be changed here too.
  MenuItem(kAscendingItem)->setCheckable(true);
  MenuItem(kTechnicianItem)->setCheckable(true);
  connect(MenuItem(QStringLiteral("清除APP确认日期")), &QAction::triggered, this,
          [this] { OnClearAppConfirmDate(); });
  connect(MenuItem(QStringLiteral("派单 至 门店")), &QAction::triggered, this,
          [this] { OnDispatchToStore(); });
  connect(MenuItem(kTechnicianItem), &QAction::triggered, this, [this] { OnTechnicianSortClicked(); });
}

void RepairListWindow::OnCreate() {
  // The base step comes first: it creates the menu items and initialises the controller that the
  // lines below rely on.
  ServiceOrderListWindow::OnCreate();
  ForwardPartsPanelEvents();
  // Without a stored height the panel starts closed with its strip showing, so a click can open it.
  OrderListController& list = Controller();
  if (QWidget* panel = list.parts_panel(); panel && panel->height() < kPartsPanelClosedHeight) {
    panel->resize(panel->width(), kPartsPanelClosedHeight);
    list.Layout();
  }
  // setChecked does not emit triggered, so restoring the tick does not write the setting back.
  MenuItem(kTechnicianItem)->setChecked(SysIni().Read(kOtherSection, kTechnicianSortKey) == "真");
}

// Only this list fills its parts panel: the lines follow the list's cursor row, a click on "操作"
// shows the line's menu, whose "wxmx_" links reach the list's menu handler.
void RepairListWindow::ForwardPartsPanelEvents() {
  OrderListController& list = Controller();
  connect(order_grid_, &ui::Grid::CurrentCellChanged, this, [&list] { list.LoadOrderParts(); });
  connect(parts_grid_, &ui::Grid::CellClicked, this, [&list] { list.ShowPartLineMenu(); });
  connect(parts_grid_, &ui::Grid::CellEdited, this, [&list] { list.AddPartByCode(); });
  // The cast gives null when there is no panel or it is not a canvas, and the strip then stays
  // unconnected.
  if (auto* strip = qobject_cast<ui::Canvas*>(list.parts_panel())) {
    connect(strip, &ui::Canvas::MousePressed, this, [&list, strip] { list.HandlePartsPanelButton(strip); });
  }
}

int& RepairListWindow::SortDirection() {
  // One value shared by all repair windows, so a reopened list continues with the direction the
  // last click left.
  static int direction = 0;
  return direction;
}

void RepairListWindow::OnGridRightClick(const QPoint& position) {
  // The tick is read anew at each opening, so it shows what sys.ini holds at that moment.
  MenuItem(kAscendingItem)->setChecked(SysIni().Read(kOtherSection, AscendingSortKey(false)) == "真");
  menu_->popup(order_grid_->viewport()->mapToGlobal(position));
}

// The checkable item has flipped its tick when it was chosen; the list orders by it at the next search.
void RepairListWindow::OnTechnicianSortClicked() {
  const QAction* technician = MenuItem(kTechnicianItem);
  (void)SysIni().Write(kOtherSection, kTechnicianSortKey, technician->isChecked() ? "真" : "假");
}

void RepairListWindow::OnClearAppConfirmDate() {
  if (!MayDo(Action::kAssignTechnicians)) return;
  const int row = order_grid_->CurrentRow();
  // Row 0 is the title row, so an order needs a current row of at least 1.
  if (row < 1) {
    ShowMessageBox(Q(kNoOrderRowText));
    return;
  }
  // The last column carries the order ID. ClearAppConfirmDate converts the text and refuses an ID
  // below 1, so an empty cell ends in a message.
  const std::string id = order_grid_->Text(row, order_grid_->ColumnCount() - 1).toStdString();
  DocumentService documents(Session().data_client());
  // Success, refusal and error all come back as text and are shown the same way.
  ShowMessageBox(Q(ClearAppConfirmDate(Session().data_service(), documents, id)));
}

void RepairListWindow::OnDispatchToStore() {
  if (!CheckPermission("21016", true)) return;
  OpenMenuWindow("派单");
}

// ---- 安装管理

InstallationListWindow::InstallationListWindow()
    : ServiceOrderListWindow(true, QStringLiteral("安装管理"), InstallOrderList()) {
  connect(order_grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { menu_->popup(order_grid_->viewport()->mapToGlobal(position)); });
}

void InstallationListWindow::AddMenuItems() {
  // This menu has no technician sort, and its totals caption is required by ApplyTotalsRight.
  AddItems(*menu_, {"图片管理", "-", "工单操作日志", "转至维修单", "-", "显示金额总计", "排序(正序)"});
  MenuItem(kAscendingItem)->setCheckable(true);
}

int& InstallationListWindow::SortDirection() {
  // Separate from the repair list's value, so sorting one list does not turn the other's
  // direction.
  static int direction = 0;
  return direction;
}

void RegisterServiceOrderListWindows() {
  // Only the factory functions are handed over here; the windows themselves are created when a
  // factory is called.
  RegisterModuleFactory("2111", &MakeRepairList);
  RegisterModuleFactory("2112", &MakeInstallationList);
}

}  // namespace vz
