/*
 * Runs a desk window that gathers orders into one settlement for a manufacturer, totals the ticked
 * fees, and saves, audits, reverses and prints it. Construction builds the widgets and menus;
 * OnCreate then checks the kind and the rights, fills the lists and loads the first settlement.
 * Loading goes from the controller's head row to the fields and from its order rows to the grid,
 * and ends with a snapshot of what was shown. Saving takes the reverse path: fields, rows, ticks
 * and snapshot become one input for the controller, whose refusal comes back as text. The
 * settlement ID chooses between a stored and a new settlement, and the audit state decides what
 * may still be edited.
 */
#include "client/finance/manufacturer_settlement_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <cmath>
#include <map>

#include "client/documents/document_pictures.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/finance/receipt_payment_voucher_controller.h"
#include "client/forms/key_steps.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_picker_params.h"
#include "client/shell/permission.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "client/shell/window_labels.h"
#include "client/stock/catalog_combos.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 620;
constexpr int kNavHeight = 40;
constexpr int kHeadHeight = 76;
constexpr int kFooterHeight = 72;
constexpr int kRowHeight = 22;
constexpr int kStartRows = 16;
const QColor kAuditedColor(128, 128, 128);

// Builds a new IniFile from the session's path on each call, so nothing is held open or cached in
// the window between a read and a later write.
IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// Doubles as the callback handed to the controller's Save and Unaudit, which lets them put a
// question in the middle of their work. Whatever is not a plain yes counts as a no.
bool Yes(const std::string& question) {
  return ShowMessageBox(Q(question), 4 + 32, QStringLiteral("提示")) == ui::kAnswerYes;
}

}  // namespace

// The controller is built from *documents_, and members are initialised in the order the class
// declares them, so documents_ has to stay declared ahead of controller_. No settlement is loaded
// here; OnCreate does that once the kind and the rights are known.
ManufacturerSettlementWindow::ManufacturerSettlementWindow()
    : documents_(std::make_unique<DocumentService>(Session().data_client())),
      controller_(*documents_, GetTableGateway()) {
  documents_->SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  setWindowTitle(QStringLiteral("厂家结算"));
  resize(kWidth, kHeight);
  BuildControls();
  BuildMenus();
}

// Defined here, where DocumentService is a complete type, because the unique_ptr needs the full
// type to delete it.
ManufacturerSettlementWindow::~ManufacturerSettlementWindow() = default;

void ManufacturerSettlementWindow::BuildControls() {
  nav_canvas_ = Add<ui::Canvas>(QStringLiteral("画板导航"), QRect(0, 0, kWidth, kNavHeight));
  nav_template_ = Add<ui::Button>(QStringLiteral("超级按钮导航"), QRect(0, 0, 60, 32), nav_canvas_);
  nav_template_->hide();
  // The handler receives the button that was clicked and passes on its tag, so the tag alone
  // decides the command and no button needs a handler of its own.
  connect(nav_template_, &ui::Button::Clicked, this,
          [this](ui::Button* clicked) { OnToolbarCommand(ui::Tag(clicked)); });

  head_frame_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(0, kNavHeight, kWidth, kHeadHeight));
  head_frame_->setFrameShape(QFrame::StyledPanel);
  AddCaption(*this, head_frame_, "标签_单号", "单据编号", QRect(10, 8, 60, 24));
  number_ = Add<QLineEdit>(QStringLiteral("单号编辑框"), QRect(72, 8, 160, 24), head_frame_);
  LimitToColumn(*number_, "wxsj", "BH", QStringLiteral("单据编号"));
  AddCaption(*this, head_frame_, "标签_日期", "单据日期", QRect(246, 8, 60, 24));
  date_ = Add<ui::DateBox>(QStringLiteral("日期框"), QRect(308, 8, 130, 24), head_frame_);
  AddCaption(*this, head_frame_, "标签_往来单位", "厂家", QRect(452, 8, 40, 24));
  partner_ = Add<QComboBox>(QStringLiteral("往来单位组合框"), QRect(494, 8, 220, 24), head_frame_);
  pick_partner_ = Add<QPushButton>(QStringLiteral("客户选择超级按钮"), QRect(716, 8, 26, 24), head_frame_);
  pick_partner_->setText(QStringLiteral("…"));
  AddCaption(*this, head_frame_, "标签_经手人", "经 手 人", QRect(10, 42, 60, 24));
  staff_ = Add<QComboBox>(QStringLiteral("经手人组合框"), QRect(72, 42, 160, 24), head_frame_);
  AddCaption(*this, head_frame_, "标签_结算方式", "结算方式", QRect(246, 42, 60, 24));
  settlement_mode_ = Add<QComboBox>(QStringLiteral("结算方式组合框"), QRect(308, 42, 130, 24), head_frame_);
  AddCaption(*this, head_frame_, "标签_工单状态", "工单状态", QRect(452, 42, 60, 24));
  order_state_ = Add<QComboBox>(QStringLiteral("工单状态组合框"), QRect(514, 42, 228, 24), head_frame_);
  stamp_ = AddAuditStamp(*this, QStringLiteral("图片框1"), QRect(kWidth - 140, 16, 110, 40), head_frame_);

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(0, kNavHeight + kHeadHeight + 2, kWidth, 300));
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);

  footer_ = Add<QFrame>(QStringLiteral("外形框2"), QRect(0, kHeight - kFooterHeight, kWidth, kFooterHeight));
  footer_->setFrameShape(QFrame::StyledPanel);
  AddCaption(*this, footer_, "标签_帐户", "帐户：", QRect(10, 6, 44, 24));
  account_ = Add<QComboBox>(QStringLiteral("帐户组合框"), QRect(56, 6, 160, 24), footer_);
  AddCaption(*this, footer_, "标签_合计", "合计金额", QRect(228, 6, 60, 24));
  total_ = Add<QLineEdit>(QStringLiteral("应付金额编辑框"), QRect(290, 6, 100, 24), footer_);
  total_->setReadOnly(true);
  AddCaption(*this, footer_, "标签_结算", "本次结算：", QRect(402, 6, 70, 24));
  settled_ = Add<QComboBox>(QStringLiteral("本次结算编辑框"), QRect(474, 6, 110, 24), footer_);
  settled_->setEditable(true);
  // The order of the two entries matters: OnSettledChoice reads index 0 as the total and index 1
  // as zero.
  settled_->addItem(QStringLiteral("＝货款合计"));
  settled_->addItem(QStringLiteral("＝零"));
  // Adding the first item to an empty combo box selects it, so the selection is cleared to keep
  // the entry's caption from standing as an amount.
  settled_->setCurrentIndex(-1);
  AddCaption(*this, footer_, "标签_优惠", "优惠：", QRect(596, 6, 44, 24));
  discount_ = Add<QLineEdit>(QStringLiteral("优惠编辑框"), QRect(642, 6, 80, 24), footer_);
  AddCaption(*this, footer_, "标签_数量", "条数", QRect(734, 6, 34, 24));
  count_ = Add<QLineEdit>(QStringLiteral("编辑框_数量"), QRect(770, 6, 50, 24), footer_);
  count_->setReadOnly(true);
  AddCaption(*this, footer_, "标签_摘要", "摘要：", QRect(10, 38, 44, 24));
  remark_ = Add<QLineEdit>(QStringLiteral("备注编辑框"), QRect(56, 38, 560, 24), footer_);
  post_box_ = Add<QCheckBox>(QStringLiteral("选择框2"), QRect(630, 38, 260, 24), footer_);
  post_box_->setText(QStringLiteral("审核过帐（过帐后不能修改单据）"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  connect(pick_partner_, &QPushButton::clicked, this, &ManufacturerSettlementWindow::PickManufacturer);
  // The activated signal comes only from the user's choice. The setCurrentIndex(-1) calls in
  // ShowHead and in the handler itself therefore do not call the handler again.
  connect(settled_, qOverload<int>(&QComboBox::activated), this, &ManufacturerSettlementWindow::OnSettledChoice);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, &ManufacturerSettlementWindow::AddOrders);
  // Row 0 is the title row, so a click there sorts. Column 0 is left out because it only numbers
  // the rows.
  connect(grid_, &ui::Grid::CellClicked, this, [this](int row, int column) {
    if (row == 0 && column > 0) SortByColumn(column);
  });
  connect(grid_, &QWidget::customContextMenuRequested, this, [this] { ShowRowMenu(); });

  // Enter and Tab step through the head, the orders and the footer, Shift+Tab back; an empty line
  // offers the order picker as its double-click does, and closing it with nothing chosen moves on.
  GridSteps orders;
  orders.grid = grid_;
  orders.lookup_column = kSettlementNumber;
  orders.id_column = kSettlementOrderId;
  orders.lookup = [this](int row, const QString&) { AddOrders(row, kSettlementNumber); };
  new KeySteps(*this, {head_frame_, grid_, footer_}, {}, std::move(orders));
}

void ManufacturerSettlementWindow::BuildMenus() {
  // OnToolbarCommand finds this menu, and the audit and settings menus below, by these object
  // names. Renaming one here without changing the name there would leave its drop-down button
  // doing nothing.
  auto* save_menu = Add<QMenu>(QStringLiteral("保存"));
  connect(save_menu->addAction(QStringLiteral("保存并新建")), &QAction::triggered, this, [this] { SaveThenNew(); });
  save_menu->addSeparator();
  // OnCreate ticks a habit when the stored value equals the item's text, so rewording either
  // caption would make habits that are already stored stop matching.
  habit_new_ = save_menu->addAction(QStringLiteral("习惯:保存后新建"));
  habit_close_ = save_menu->addAction(QStringLiteral("习惯:保存后关闭"));
  for (QAction* habit : {habit_new_, habit_close_}) {
    habit->setCheckable(true);
    connect(habit, &QAction::triggered, this, [this, habit] { OnSaveHabit(habit); });
  }
  auto* audit_menu = Add<QMenu>(QStringLiteral("审核"));
  connect(audit_menu->addAction(QStringLiteral("审核单据")), &QAction::triggered, this, [this] { Audit(); });
  connect(audit_menu->addAction(QStringLiteral("取消审核")), &QAction::triggered, this, [this] { Unaudit(); });
  auto* settings_menu = Add<QMenu>(QStringLiteral("设置"));
  // One item is added per fee in table order, so fee_items_[i] belongs to kSettlementFees[i].
  // Ticks, ShowFeeTicks and ToggleFeeOption all rely on that shared index.
  for (const SettlementFee& fee : kSettlementFees) {
    QAction* item = settings_menu->addAction(Q(fee.caption));
    item->setCheckable(true);
    item->setChecked(true);
    // The service fee has no stored option: it always counts.
    if (fee.key.empty()) {
      // A checkable action has flipped before triggered is sent, so the handler ticks it again.
      // setChecked does not send triggered, so this does not loop.
      connect(item, &QAction::triggered, this, [item] { item->setChecked(true); });
    } else {
      connect(item, &QAction::triggered, this, [this, item] { ToggleFeeOption(item); });
    }
    fee_items_.push_back(item);
  }
  row_menu_ = Add<QMenu>(QStringLiteral("右键"));
  insert_row_ = row_menu_->addAction(QStringLiteral("插入行"));
  delete_row_ = row_menu_->addAction(QStringLiteral("删除行"));
  row_menu_->addSeparator();
  connect(insert_row_, &QAction::triggered, this, [this] { InsertRow(); });
  connect(delete_row_, &QAction::triggered, this, [this] { DeleteRow(); });
  connect(row_menu_->addAction(QStringLiteral("导出")), &QAction::triggered, this, [this] {
    if (MayDo(Action::kExportDocument, kind_id_)) static_cast<void>(ExportGridToExcel(*grid_, this, nullptr));
  });
}

// An empty message closes the window without a box, as OnCreate does when the permission check
// fails. Callers must return straight after it, since the window is being destroyed.
void ManufacturerSettlementWindow::Abandon(std::string_view message) {
  if (!message.empty()) ShowMessageBox(Q(message));
  Destroy();
}

// Tells the state as last shown, not as stored now. Another desk may have changed it since, which
// TakeStoredAuditState finds out after a refusal.
bool ManufacturerSettlementWindow::Audited() const {
  return audit_state_ == kVoucherAuditedState;
}

// The order of the steps matters. The kind and its options come first because the toolbar and the
// rights depend on them, and the lists and fee ticks are ready before LoadSettlement, which
// selects in the lists and totals by the ticks. A failed check abandons the window before a
// settlement is loaded.
void ManufacturerSettlementWindow::OnCreate() {
  settlement_id_ = WindowParam(kSettlementIdParam);
  kind_id_ = WindowParam(kSettlementKindParam);
  kind_row_ = controller_.KindRow(kind_id_);
  if (kind_row_.Get("MC").empty()) return Abandon(kVoucherNoSuchKindText);
  static_cast<void>(Session().layouts().GetLayoutText(kind_row_.Get("KMC"), &options_));
  if (options_.GetStep1Direction().empty()) return Abandon(kVoucherNoStepText);
  // From here on the ID from the kind's own row replaces the text passed in, so the permission
  // codes, ini names and navigation condition below are built from it.
  kind_id_ = kind_row_.Get("ID");
  BuildToolbarFromLayout(*nav_canvas_, toolbar_, *nav_template_, "djdh", Session().layouts(), &ToolbarIcons());
  if (!CheckPermission("913" + kind_id_, true)) return Abandon({});

  // Titles and widths pair up by position, 17 of each. The last title is blank and its width is 0,
  // so that column can hold a value without being seen.
  QStringList titles;
  for (const char* title : {"No", "编号", "厂派编号", "单据类型", "保修卡号", "牌名型号", "机号1", "机号2", "检查费",
                            "其它费", "材料费", "服务费", "客户名称", "电话", "地址", "完工日期", ""})
    titles << QString::fromUtf8(title);
  SetUpGrid(*grid_, kRowHeight, kStartRows, {25, 80, 80, 80, 70, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 0},
            titles);
  // SortByColumn looks at this type too: a Number column is sorted with a different kind from the
  // others.
  for (int column : {kSettlementCheckFee, kSettlementOtherFee, kSettlementMaterialFee})
    grid_->SetColumnType(column, ui::CellType::Number);

  FillLists();
  // Worked out once and kept for as long as the window is open, so Navigate steps within the same
  // set of settlements each time.
  navigation_condition_ =
      VoucherNavigationCondition(kind_id_, CheckPermission(kVoucherOwnStoreRight), Session().store_id);
  ShowFeeTicks();
  const std::string habit = SysIni().Read(" 单据：" + kind_id_, "习惯保存后", "");
  // With no stored habit neither item is ticked, and SaveFromToolbar then reloads the saved
  // settlement instead of starting a new one or closing.
  habit_new_->setChecked(!habit.empty() && habit == S(habit_new_->text()));
  habit_close_->setChecked(!habit.empty() && habit == S(habit_close_->text()));
  setWindowTitle(Q(kind_row_.Get("MC")));
  LoadSettlement();
}

void ManufacturerSettlementWindow::FillLists() {
  TableGateway& gateway = GetTableGateway();
  DataService& data = Session().data_service();
  // Offers accounts whose number starts with 1001 or 1002, such as 100201, and leaves out those
  // with XS set to 真.
  ShowComboItems(*account_,
                 gateway.FillAccountCombo(" where (BH like '1001%' or BH like '1002%') and XS <> '真'", -1));
  std::string staff = "YWY='真' and XS<>'真'";
  FillComboFromTable(data, "ygsj", *staff_, "MC", staff, LeadingInteger(Session().staff_id));
  std::string modes = "LBBM = '3040'";
  FillComboFromTable(data, "jcxx", *settlement_mode_, "MC", modes, -1);
  std::string states = "ID >= '5' and ID <> '9' and MC <> ''";
  FillComboFromTable(data, "ztk", *order_state_, "MC", states, -1);
  // The order state comes from the settings and not from the head row, so ShowHead leaves it alone
  // and a choice made here stays while moving between settlements. A setting that is not in the
  // list gives index -1, an empty box.
  order_state_->setCurrentIndex(order_state_->findText(Q(Session().settings().GetSettlementOrderState())));
}

// Shows whatever settlement_id_ names. An empty or zero ID means a new settlement, which is why
// the commands that start one clear the ID and then call this. It also serves as the refresh after
// saving, auditing and reversing an audit.
void ManufacturerSettlementWindow::LoadSettlement() {
  if (LeadingInteger(settlement_id_) > 0) {
    head_row_ = controller_.LoadHead(settlement_id_);
  } else {
    head_row_ = VoucherController::NewHead(kind_id_, SessionStampText(), Session().store_id);
    // The operator handles a new settlement, as the list preselects.
    head_row_.Set("YGID", Session().staff_id);
  }
  ShowHead();
  // Shrinking to the title row drops the former order rows with their contents; growing again
  // brings blank rows, which need their height set anew.
  grid_->SetRowCount(1);
  grid_->SetRowCount(kStartRows);
  for (int row = 1; row < kStartRows; ++row) grid_->SetRowHeight(row, kRowHeight);
  // The claims belong to the rows on screen: LoadOrders passes this member to the controller while
  // loading and Save sends it along. It must start empty for the next settlement, before
  // LoadOrders runs.
  shown_claims_.clear();
  // Tests the row that was loaded, not the ID asked for, so a head without an ID queries no
  // orders. LoadOrders ends with the same two calls as the other branch, so the total and the lock
  // state are brought up to date either way.
  if (head_row_.GetID() > 0) {
    LoadOrders("JSBH ='" + std::to_string(head_row_.GetID()) + "'", 1);
  } else {
    RecomputeAmount();
    ApplyAuditState();
  }
  TakeShown();
}

// Records the head and the order IDs as the user now sees them. ReadInput hands both to the
// controller next to the current values, so this must run after the rows are in the grid and again
// after a successful save. Blank rows have no order ID and are skipped.
void ManufacturerSettlementWindow::TakeShown() {
  shown_head_ = head_row_;
  shown_orders_.clear();
  for (const SettlementRow& row : ReadRows())
    if (!row[kSettlementOrderId].empty()) shown_orders_.push_back(row[kSettlementOrderId]);
}

void ManufacturerSettlementWindow::ShowHead() {
  TableGateway& gateway = GetTableGateway();
  // Cleared first so that a choice from the settlement shown before cannot linger when the new
  // head has no ID for that box.
  for (QComboBox* combo : {partner_, staff_, account_}) combo->setCurrentIndex(-1);
  number_->setText(Q(head_row_.Get("BH")));
  const std::optional<DateTime> when = ParseDateTime(head_row_.Get("RQ"));
  // A date that is missing or cannot be parsed falls back to the session's date.
  const DateTime shown = when ? *when : GetSessionDateTime();
  date_->setDate(QDate(shown.year, shown.month, shown.day));
  SelectOrLoadComboItem(*partner_, LeadingInteger(head_row_.Get("DWID")), "khsj", gateway);
  SelectOrLoadComboItem(*staff_, LeadingInteger(head_row_.Get("YGID")), "ygsj", gateway);
  SelectOrLoadComboItem(*account_, LeadingInteger(head_row_.Get("ZHID")), "kjkm", gateway);
  settlement_mode_->setCurrentIndex(
      head_row_.Get("JSFS").empty() ? -1 : settlement_mode_->findText(Q(head_row_.Get("JSFS"))));
  // Resetting the index empties the edit field of an editable combo box, so the stored amount has
  // to be written after it.
  settled_->setCurrentIndex(-1);
  settled_->setEditText(Q(ShownVoucherAmount(head_row_.Get("BCJS"))));
  discount_->setText(Q(head_row_.Get("YHJE")));
  remark_->setText(Q(head_row_.Get("BZ")));
  // Only notes the state. The controls and the grid follow when ApplyAuditState runs, which
  // LoadSettlement brings about after the rows are in place.
  audit_state_ = head_row_.Get("SH");
}

void ManufacturerSettlementWindow::WriteRow(int row, const SettlementRow& cells) {
  for (int column = kSettlementNumber; column < kSettlementColumnCount; ++column)
    grid_->SetText(row, column, Q(cells[std::size_t(column)]));
}

// Inserts the matching orders as new rows and overwrites none. If row 3 already holds an order,
// two loaded orders go to rows 4 and 5; if row 3 is blank they take rows 3 and 4 and the blank one
// moves down to 5. An empty condition does nothing, so it can never load the whole table.
void ManufacturerSettlementWindow::LoadOrders(const std::string& condition, int row) {
  if (condition.empty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  int position = std::max(row, 1);
  if (LeadingInteger(S(grid_->Text(position, kSettlementOrderId))) > 0) ++position;
  for (const SettlementRow& cells : controller_.LoadOrders(condition, &shown_claims_)) {
    grid_->InsertRow(position);
    grid_->SetRowHeight(position, kRowHeight);
    WriteRow(position, cells);
    ++position;
  }
  QApplication::restoreOverrideCursor();
  RecomputeAmount();
  // Read-only state and text colour are set on the rows that exist at the time of the call, so
  // this has to follow the inserts.
  ApplyAuditState();
}

// Locks the fields of an audited settlement and frees them otherwise. The remark box is
// deliberately absent from the list, because Save still stores a changed remark after the audit.
void ManufacturerSettlementWindow::ApplyAuditState() {
  const bool audited = Audited();
  stamp_->setVisible(audited);
  for (QWidget* control : std::initializer_list<QWidget*>{partner_, account_, staff_, settlement_mode_, total_,
                                                          settled_, discount_, pick_partner_, number_, date_})
    control->setEnabled(!audited);
  const QRect all = grid_->All();
  // The cells are read-only in both states: orders enter through the picker and leave through the
  // row menu, and are not typed in.
  grid_->SetReadOnly(all, true);
  // The rectangle counts in cells and starts at row 1 to spare the titles. With 16 rows its height
  // is 15, and the max keeps it from going negative on a grid without rows.
  grid_->SetTextColor(QRect(0, 1, grid_->ColumnCount(), std::max(0, grid_->RowCount() - 1)),
                      audited ? kAuditedColor : QColor(Qt::black));
}

// Blank rows are returned too, so element i is grid row i + 1. Callers that want only real orders
// must test the order ID themselves.
std::vector<SettlementRow> ManufacturerSettlementWindow::ReadRows() const {
  std::vector<SettlementRow> rows;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    SettlementRow cells;
    for (int column = kSettlementNumber; column < kSettlementColumnCount; ++column)
      cells[std::size_t(column)] = Trim(S(grid_->Text(row, column)));
    rows.push_back(std::move(cells));
  }
  return rows;
}

SettlementFeeTicks ManufacturerSettlementWindow::Ticks() const {
  SettlementFeeTicks ticks{};
  for (std::size_t i = 0; i < kSettlementFees.size(); ++i) ticks[i] = fee_items_[i]->isChecked();
  return ticks;
}

// Called when a save is refused because the fees have moved. It reads the listed orders again and
// overwrites only their fee cells, leaving the rows, their order and the other columns as they
// are. Rows whose order is not returned keep their figures. No claims are passed, so shown_claims_
// stays unchanged.
void ManufacturerSettlementWindow::ShowStoredFees() {
  std::string condition;
  for (const SettlementRow& row : ReadRows())
    if (!row[kSettlementOrderId].empty())
      condition += (condition.empty() ? "" : " or ") + std::string("wxsj.ID= '") +
                   IdNumberText(row[kSettlementOrderId]) + "'";
  std::map<std::string, SettlementRow> stored;
  for (const SettlementRow& row : controller_.LoadOrders(condition)) stored[row[kSettlementOrderId]] = row;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    const auto found = stored.find(S(grid_->Text(row, kSettlementOrderId)));
    if (found == stored.end()) continue;
    for (const SettlementFee& fee : kSettlementFees)
      grid_->SetText(row, fee.column, Q(found->second[std::size_t(fee.column)]));
  }
  RecomputeAmount();
}

// Has to run after a change to the rows, the fees or the ticks, because ReadInput takes the total
// from this text box and does not add it up again.
void ManufacturerSettlementWindow::RecomputeAmount() {
  const SettlementAmount amount = ComputeSettlementAmount(ReadRows(), Ticks());
  total_->setText(Q(FormatNumber(amount.total)));
  count_->setText(QString::number(amount.orders));
}

// Brings the menu and the columns back to the stored options, which is also how a refused change
// is undone. setChecked does not send triggered, so ToggleFeeOption is not set off.
void ManufacturerSettlementWindow::ShowFeeTicks() {
  const SettlementFeeTicks ticks = controller_.LoadFeeTicks();
  for (std::size_t i = 0; i < kSettlementFees.size(); ++i) {
    fee_items_[i]->setChecked(ticks[i]);
    // A fee that does not count gets width 0. Its cells keep their values and ReadRows still reads
    // them; the ticks passed alongside tell the total which fees count.
    grid_->SetColumnWidth(kSettlementFees[i].column, ticks[i] ? 80 : 0);
  }
}

void ManufacturerSettlementWindow::ToggleFeeOption(QAction* item) {
  const auto found = std::find(fee_items_.begin(), fee_items_.end(), item);
  if (found == fee_items_.end()) return;
  const SettlementFee& fee = kSettlementFees[std::size_t(found - fee_items_.begin())];
  // The ticks are a setting every desk shares, kept with the system settings: their right.
  if (!MayDo(Action::kEditSettings)) {
    ShowFeeTicks();
    return;
  }
  // The menu has flipped the tick already. A fee that counts shows its column again; a refused tick
  // shows the options as stored.
  if (const std::string error = controller_.StoreFeeTick(fee, item->isChecked()); !error.empty()) {
    ShowMessageBox(Q(error));
    ShowFeeTicks();
  } else {
    grid_->SetColumnWidth(fee.column, item->isChecked() ? 80 : 0);
  }
  RecomputeAmount();
}

// Takes the ID from the item's data, not its text. No selection, data that is not a number, and an
// ID of zero or less all give an empty string, so callers have one test for nothing chosen.
std::string ManufacturerSettlementWindow::ChosenId(const QComboBox& combo) const {
  const long long id = combo.currentIndex() < 0 ? 0 : combo.currentData().toLongLong();
  return id > 0 ? std::to_string(id) : std::string();
}

void ManufacturerSettlementWindow::AddOrders(int row, int column) {
  // An audited settlement takes no more orders. The title row and the columns past kSettlementCard
  // do not open the picker either.
  if (Audited() || row < 1 || column > kSettlementCard) return;
  const ModuleEntry* entry = FindModule(kOrderPickerItem, true);
  if (!entry) return;
  // Works on a copy so that the settlement tag does not stay on the registry's own entry.
  ModuleEntry picker = *entry;
  picker.tag = kOrderPickerSettlementTag;
  SetWindowParam(kOrderPickerConditionParam, kSettlementPickCondition);
  SetWindowParam(kOrderPickerPartnerParam, ChosenId(*partner_));
  // Emptied before opening, so that closing the picker without a choice cannot bring back the
  // orders of an earlier visit. The result is read right after OpenEntry, which therefore has to
  // return only when the picker is finished.
  SetWindowParam(kOrderPickerResultParam, "");
  OpenEntry(picker);
  std::vector<std::string> listed;
  // The IDs already in the grid go along with the picked ones when the condition is built; blank
  // rows add empty entries.
  for (const SettlementRow& cells : ReadRows()) listed.push_back(cells[kSettlementOrderId]);
  const std::string condition = PickedOrdersCondition(WindowParam(kOrderPickerResultParam), listed);
  if (condition.empty()) return;
  LoadOrders(condition, row);
  grid_->setFocus();
}

void ManufacturerSettlementWindow::PickManufacturer() {
  // The picker's values are shared state, so they are reset before use; otherwise settings left by
  // another caller could narrow this choice. Closing without a choice keeps the present
  // manufacturer.
  Picker() = PickerValues();
  Picker().mode_tag = "khsj";
  Picker().extra_condition = " and CJBZ = '真'";
  const std::string chosen = OpenPicker(this);
  if (!chosen.empty()) SelectComboItemById(Session().data_service(), "khsj", *partner_, chosen);
}

// Turns a choice into an amount: with a total of 350, the first entry writes 350 and the second
// writes 0. The text is fetched before the index is reset, because the reset empties the edit
// field.
void ManufacturerSettlementWindow::OnSettledChoice(int index) {
  const QString text = index == 0 ? total_->text() : index == 1 ? QStringLiteral("0") : settled_->currentText();
  settled_->setCurrentIndex(-1);
  settled_->setEditText(text);
}

// Gathers the screen into one value for the controller. shown_head and shown_orders are pointers
// to members of this window, so the input must be used before TakeShown or a reload changes them.
// The claims are not filled in here; Save adds them.
SettlementInput ManufacturerSettlementWindow::ReadInput() const {
  SettlementInput input;
  input.voucher_id = settlement_id_;
  input.shown_state = audit_state_;
  input.shown_head = &shown_head_;
  input.shown_orders = &shown_orders_;
  input.kind_id = kind_id_;
  input.number = S(number_->text());
  input.date = S(date_->date().toString(QStringLiteral("yyyy-MM-dd")));
  input.partner_id = ChosenId(*partner_);
  input.partner_name = input.partner_id.empty() ? std::string() : S(partner_->currentText());
  input.staff_id = ChosenId(*staff_);
  input.account_id = ChosenId(*account_);
  input.settlement_mode = S(settlement_mode_->currentText());
  input.remark = S(remark_->text());
  input.options = options_;
  input.operator_name = Session().staff_name;
  input.store_id = Session().store_id;
  input.now = SessionStampText();
  input.total = S(total_->text());
  input.settled = S(settled_->currentText());
  input.discount = S(discount_->text());
  input.order_state = S(order_state_->currentText());
  input.rows = ReadRows();
  input.ticks = Ticks();
  return input;
}

void ManufacturerSettlementWindow::ShowBalloon(QWidget* anchor, std::string_view text) {
  ShowBalloonTipAt(anchor, *balloon_, Q(text));
}

// Returns an empty string on success, kCancelledText when the user declined or has already been
// told by a balloon, and otherwise a message that the caller must show. The callers depend on this
// three-way result.
std::string ManufacturerSettlementWindow::Save() {
  // Ends any cell edit before the grid is read.
  post_box_->setFocus();
  grid_->CommitEdit();
  // Lets events still waiting from the focus change and the ended edit run before the fields are
  // read.
  QApplication::processEvents();
  if (!MayDo(Action::kSaveDocument, kind_id_, false)) return std::string(kSettlementNoEditRightText);
  if (Audited()) {
    if (!Yes(std::string(kSettlementAuditedSaveQuestion))) return std::string(kCancelledText);
    const std::string remark = S(remark_->text());
    // The remark as last shown goes along with the new one, so the controller has both to compare
    // with what is stored.
    const std::string refused =
        controller_.SaveRemark(settlement_id_, remark, audit_state_, shown_head_.Get("BZ"));
    if (refused.empty()) {
      head_row_.Set("BZ", remark);
      // The snapshot follows the stored remark; otherwise a second save would send the outdated
      // one as the remark last shown.
      shown_head_.Set("BZ", remark);
    }
    return TakeStoredAuditState(refused);
  }
  RecomputeAmount();
  SettlementInput input = ReadInput();
  input.shown_claims = &shown_claims_;
  const SettlementRefusal refusal = controller_.Save(Session().data_service(), input, head_row_, &Yes);
  // A refusal tied to a field is shown as a balloon at that field, then reported as cancelled so
  // that the caller does not show it a second time in a box.
  if (refusal.field != SettlementField::kNone) {
    QWidget* anchor = refusal.field == SettlementField::kPartner ? static_cast<QWidget*>(partner_)
                      : refusal.field == SettlementField::kStaff ? static_cast<QWidget*>(staff_)
                                                                 : static_cast<QWidget*>(account_);
    ShowBalloon(anchor, refusal.message);
    return std::string(kCancelledText);
  }
  // The grid takes the stored fees before the message appears, so the user reads it next to the
  // new figures and the next save sends those.
  if (refusal.message.starts_with(kSettlementFeesMovedText)) ShowStoredFees();
  if (refusal.Refused()) return TakeStoredAuditState(refusal.message);
  // The controller fills head_row_ while saving, and a new settlement gets its ID this way.
  // Without this line the next save would create another one.
  settlement_id_ = std::to_string(head_row_.GetID());
  TakeShown();
  // The number the host gave a new settlement, so that a later save (the audit's, after printing)
  // does not send "[自动]" again.
  number_->setText(Q(head_row_.Get("BH")));
  ShowBalloon(nav_canvas_, kSettlementSavedText);
  return {};
}

// Looks for a cause behind a refusal: if the stored audit state differs from the one shown, the
// window adopts it and the returned text tells of that instead. Success, a cancelled action and a
// settlement never saved have nothing to compare and pass through unchanged.
std::string ManufacturerSettlementWindow::TakeStoredAuditState(const std::string& refusal) {
  if (refusal.empty() || refusal == kCancelledText || LeadingInteger(settlement_id_) <= 0) return refusal;
  const Row stored = controller_.LoadHead(settlement_id_);
  Row shown;
  shown.Set("SH", audit_state_);
  std::string moved = TakeMovedAuditState(stored, head_row_, shown);
  if (moved.empty()) return refusal;
  // Only the audit columns enter the snapshot. Copying the whole stored head would hide other
  // changes made elsewhere from the next save.
  for (const char* key : {"SH", "SHYG", "SHRQ"}) shown_head_.Set(key, stored.Get(key));
  audit_state_ = stored.Get("SH");
  ApplyAuditState();
  return moved;
}

// Saves first and audits only if that succeeded, so what is posted is what the screen shows. The
// final reload brings in the stamp and locks the fields.
void ManufacturerSettlementWindow::Audit() {
  if (!CheckPermission("913" + kind_id_ + "04")) {
    ShowMessageBox(Q(kVoucherNoUnauditRightText));
    return;
  }
  ShowBusyIndicator(this);
  // An audited settlement saves only its remark: it has posted already.
  const bool was_audited = Audited();
  const std::string saved = Save();
  if (!saved.empty() || was_audited) {
    HideBusyIndicator();
    if (!saved.empty() && saved != kCancelledText) ShowMessageBox(Q(saved));
    return;
  }
  // The input is read afresh, since the save may have given the settlement its ID and number and
  // has renewed the snapshot.
  const std::string result = controller_.Audit(ReadInput(), head_row_);
  HideBusyIndicator();
  if (!result.empty()) {
    ShowMessageBox(Q(TakeStoredAuditState(result)));
    return;
  }
  LoadSettlement();
  ShowBalloon(nav_canvas_, kSettlementAuditDoneText);
}

void ManufacturerSettlementWindow::Unaudit() {
  if (!CheckPermission(kVoucherUnauditRight)) {
    ShowMessageBox(Q(kVoucherNoUnauditRightText));
    return;
  }
  ShowBusyIndicator(this);
  // The controller asks for confirmation through Yes. A declined question comes back as
  // kCancelledText and ends without a message.
  const std::string result = controller_.Unaudit(settlement_id_, &Yes);
  HideBusyIndicator();
  if (result.empty()) {
    LoadSettlement();
    ShowBalloon(nav_canvas_, kSettlementUnauditDoneText);
  } else if (result != kCancelledText) {
    ShowMessageBox(Q(result));
  }
}

// Steps from the settlement on screen within the navigation condition. When nothing lies further
// that way, a message says so and the present settlement stays.
void ManufacturerSettlementWindow::Navigate(bool next) {
  const Row found = controller_.Step(navigation_condition_, settlement_id_, next);
  if (found.GetID() <= 0) {
    ShowMessageBox(Q(next ? kReceiptPaymentLastText : kReceiptPaymentFirstText));
    return;
  }
  settlement_id_ = std::to_string(found.GetID());
  LoadSettlement();
}

void ManufacturerSettlementWindow::Print() {
  // The kind's print right, as every document's print asks it; asked before the print's save.
  if (!MayDo(Action::kPrintDocument, kind_id_)) return;
  // Saves before printing only if the kind's option is set to 真 and the settlement is not audited.
  // A save that fails or is cancelled stops the print, so the paper does not differ from what is
  // stored.
  if (SysIni().Read("打印自动保存", "进销" + kind_id_) == "真" && !Audited()) {
    const std::string saved = Save();
    if (!saved.empty()) {
      if (saved != kCancelledText) ShowMessageBox(Q(saved));
      return;
    }
  }
  static_cast<void>(grid_->PrintPreview(this));
}

// Saves, then follows the habit: new settlement, close, or reload of the one just saved. The busy
// indicator is hidden before a message or a balloon appears.
void ManufacturerSettlementWindow::SaveFromToolbar() {
  ShowBusyIndicator(this);
  const std::string result = Save();
  HideBusyIndicator();
  if (!result.empty()) {
    if (result != kCancelledText) ShowMessageBox(Q(result));
    return;
  }
  ShowBalloon(nav_canvas_, kVoucherSavedText);
  if (habit_new_->isChecked()) {
    // The habit's new settlement takes the right to add one; refused, the saved one stays shown.
    if (MayDo(Action::kNewDocument, kind_id_)) settlement_id_.clear();
    LoadSettlement();
  } else if (habit_close_->isChecked()) {
    Close();
  } else {
    LoadSettlement();
  }
}

void ManufacturerSettlementWindow::SaveThenNew() {
  // Asked before saving, so a user without the right saves nothing. The toolbar's habit asks
  // afterwards instead and keeps the save.
  if (!MayDo(Action::kNewDocument, kind_id_)) return;
  ShowBusyIndicator(this);
  const std::string result = Save();
  HideBusyIndicator();
  if (result.empty()) {
    settlement_id_.clear();
    LoadSettlement();
  } else if (result != kCancelledText) {
    ShowMessageBox(Q(result));
  }
}

void ManufacturerSettlementWindow::OnSaveHabit(QAction* chosen_action) {
  QAction* other_action = chosen_action == habit_new_ ? habit_close_ : habit_new_;
  // The menu ticked its item on the click already; the habit decides from the state before it.
  SaveHabitItem chosen{S(chosen_action->text()), !chosen_action->isChecked()};
  SaveHabitItem other{S(other_action->text()), other_action->isChecked()};
  static_cast<void>(ToggleSaveHabit(chosen, other, kind_id_, SysIni()));
  // ToggleSaveHabit gets both items and may change either, so both ticks are written back.
  // setChecked does not send triggered and so does not come back here.
  chosen_action->setChecked(chosen.ticked);
  other_action->setChecked(other.ticked);
}

// Matches the tag of the clicked button, and a tag not listed here is ignored. The entries that
// open a menu show it at the mouse pointer.
void ManufacturerSettlementWindow::OnToolbarCommand(const QString& command) {
  const auto pop_up = [this](const char* menu) {
    if (auto* found = Find<QMenu>(QString::fromUtf8(menu))) found->popup(QCursor::pos());
  };
  if (command == QLatin1String("xz")) {
    if (!MayDo(Action::kNewDocument, kind_id_)) return;
    settlement_id_.clear();
    head_row_ = Row();
    LoadSettlement();
  } else if (command == QLatin1String("pre") || command == QLatin1String("next")) {
    Navigate(command == QLatin1String("next"));
  } else if (command == QLatin1String("print")) {
    Print();
  } else if (command == QLatin1String("save")) {
    SaveFromToolbar();
  } else if (command == QLatin1String("save_xl3")) {
    pop_up("保存");
  } else if (command == QLatin1String("sh")) {
    Audit();
  } else if (command == QLatin1String("sh_xl4")) {
    pop_up("审核");
  } else if (command == QLatin1String("sz")) {
    pop_up("设置");
  }
}

void ManufacturerSettlementWindow::ShowRowMenu() {
  // Greys out the two items on the title row and on an audited settlement. InsertRow and DeleteRow
  // test again, so they do not depend on the menu's state.
  const bool editable = grid_->CurrentRow() > 0 && !Audited();
  insert_row_->setEnabled(editable);
  delete_row_->setEnabled(editable);
  row_menu_->popup(QCursor::pos());
}

void ManufacturerSettlementWindow::InsertRow() {
  const int row = grid_->CurrentRow();
  if (row < 1 || Audited()) return;
  grid_->InsertRow(row);
  grid_->SetRowHeight(row, kRowHeight);
  // The new row needs the read-only state and the text colour that the other rows already have.
  ApplyAuditState();
}

void ManufacturerSettlementWindow::DeleteRow() {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount() || Audited()) return;
  grid_->RemoveRow(row);
  // The amount shown follows the rows at once.
  RecomputeAmount();
}

// Sorts number columns as kind 2 and the others as kind 1. The direction turns round after each
// sort whichever column was clicked, so it is not remembered per column.
void ManufacturerSettlementWindow::SortByColumn(int column) {
  const int kind = grid_->ColumnType(column) == ui::CellType::Number ? 2 : 1;
  static_cast<void>(SortGridRows(*grid_, column, kind, 0, sort_ascending_ ? 1 : 0, 1));
  sort_ascending_ = !sort_ascending_;
  grid_->setFocus();
}

void ManufacturerSettlementWindow::OnResize() {
  const int w = width();
  const int h = height();
  nav_canvas_->setGeometry(0, 0, w, kNavHeight);
  LayoutButtonStrip(toolbar_);
  // A settlement keeps no pictures: the strip's picture upload stays hidden.
  for (const QPointer<ui::Button>& button : toolbar_)
    if (button && ui::Tag(button) == QLatin1String("tpgl")) button->hide();
  head_frame_->setGeometry(0, kNavHeight, w, kHeadHeight);
  stamp_->move(w - 140, 16);
  const int grid_top = kNavHeight + kHeadHeight + 2;
  const int footer_top = h - kFooterHeight;
  // The grid takes the height left between the head and the footer. At a height of 620 it starts
  // at 118 and the footer at 548, which gives 548 - 118 - 2 = 428. Below a window height of 252
  // the minimum of 60 applies.
  grid_->setGeometry(0, grid_top, w, std::max(60, footer_top - grid_top - 2));
  footer_->setGeometry(0, footer_top, w, kFooterHeight);
}

}  // namespace vz
