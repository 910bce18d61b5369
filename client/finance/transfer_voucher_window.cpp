/*
 * Runs the transfer window on top of VoucherWindow. Open empties the controls, settles the kind
 * and takes the head, then LoadVoucher shows the head and a stored transfer's lines. Edits and
 * picks in the grid go through RecomputeTotal, which writes both the total and the amount paid.
 * Save copies the controls into a TransferSaveInput for the controller, and its result tells the
 * toolbar button and the save-and-new action whether to go on.
 */
#include "client/finance/transfer_voucher_window.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <cmath>

#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/not_a_number_mark.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Counted from 0 along the headings in Shape: No, code, name, amount.
constexpr int kAmountColumn = 3;
constexpr int kSaveButton = 2;

// The widths and the headings pair up by position, so a new column needs an entry in both, and
// kAmountColumn has to follow.
VoucherWindowShape Shape() {
  return {"转账",
          "工具条_转账",
          "工具条_转账1",
          kTransferIdParam,
          kTransferKindParam,
          kTransferHabitKey,
          {30, 110, 210, 100, 180, 0},
          {"No", "帐户编号", "帐户名称", "收款金额", "备注", "ID"}};
}

}  // namespace

TransferVoucherWindow::TransferVoucherWindow()
    : VoucherWindow(Shape()), controller_(*documents_, GetTableGateway()) {
  auto* label = Add<QLabel>(QStringLiteral("标签_备用"), QRect(472, 12, 60, 24), head_frame_);
  label->setText(QStringLiteral("备用"));
  spare_ = Add<QComboBox>(QStringLiteral("大类组合框"), QRect(534, 12, 150, 24), head_frame_);
  auto* reversed = Add<QLabel>(QStringLiteral("冲红标签"), QRect(472, 52, 80, 24), head_frame_);
  reversed->setText(QStringLiteral("已冲红"));
  reversed->hide();
  if (auto* caption = Find<QLabel>(QStringLiteral("标签_结算方式")))
    caption->setText(QStringLiteral("    方式"));
  if (auto* caption = Find<QLabel>(QStringLiteral("标签_帐户"))) {
    caption->setText(QStringLiteral("付款帐户"));
    caption->setGeometry(2, 6, 54, 24);
  }

  document_menu_->addAction(QStringLiteral("选择单据"));
  connect(document_menu_->addAction(QStringLiteral("选择单据类型")), &QAction::triggered, this, [this] {
    // The ID goes first because LoadVoucher reads the lines of any positive one.
    voucher_id_.clear();
    Open();
  });
  document_menu_->addMenu(new_menu_);
  connect(new_menu_->addAction(QStringLiteral("直接输入新单据")), &QAction::triggered, this,
          [this] { NewVoucher(); });
  document_menu_->addAction(QStringLiteral("读取其他单据转入"));
  connect(save_menu_->addAction(QStringLiteral("直接保存并新建")), &QAction::triggered, this,
          [this] { SaveThenNew(); });
  save_menu_->addAction(QStringLiteral("另存为冲红"));
  save_menu_->addAction(QStringLiteral("存为草稿单"));
  save_menu_->addAction(habit_);

  // Only the amount column alters the sum; an edit in another column just marks the voucher as
  // changed.
  connect(grid_, &ui::Grid::CellEdited, this, [this](int, int column) {
    if (column == kAmountColumn) RecomputeTotal();
    MarkChanged();
  });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, &TransferVoucherWindow::PickAccount);
  connect(grid_, &ui::Grid::KeyPressed, this, [this](int key) { OnGridKey(key, true); });
  // activated fires for the operator's own choice and not for setCurrentIndex, so filling the
  // window does not move the focus.
  connect(account_, qOverload<int>(&QComboBox::activated), this, [this] { settled_->setFocus(); });
}

TransferVoucherWindow::~TransferVoucherWindow() = default;

// The controls that ApplyAuditState gets. The remark is left out because an audited transfer may
// still change it.
std::vector<QWidget*> TransferVoucherWindow::HeadControls() const {
  return {account_, staff_, settlement_, total_, settled_, number_, date_};
}

void TransferVoucherWindow::Open() {
  ShowBusyIndicator(this);
  for (QComboBox* combo : {account_, staff_, settlement_, spare_}) combo->setCurrentIndex(-1);
  spare_->setEditText(QString());
  remark_->clear();
  total_->clear();
  settled_->setEditText(QString());
  audit_state_.clear();
  // The transfer shown before may have been audited and its controls locked, so they are released
  // before the next state is applied.
  for (QWidget* control : HeadControls()) control->setEnabled(true);
  spare_->setEnabled(true);
  stamp_->hide();
  if (!OpenKind()) {
    // The indicator is already showing, so this early return has to hide it as well.
    HideBusyIndicator();
    return;
  }
  FillCommonLists();
  TakeHead(VoucherController::NewHead(kind_id_, TodayAndTime(), Session().store_id));
  LoadVoucher();
  HideBusyIndicator();
}

// ClearChanged comes last, so nothing set while loading counts as an edit. The amount paid is
// shown as the sum of the lines, not read back from the head.
void TransferVoucherWindow::LoadVoucher() {
  ShowCommonHead();
  if (LeadingInteger(voucher_id_) > 0) ShowLines(controller_.LoadReceivingLines(voucher_id_, Audited()));
  ApplyAuditState(HeadControls());
  RecomputeTotal();
  ClearChanged();
}

// The true passed to SumOfVoucherLines limits the sum to lines with an account: 100 and 200 with
// one and 50 without give 300.00. The mark is set or removed on each run, so a corrected amount
// loses it. A paid amount typed by hand is overwritten here.
void TransferVoucherWindow::RecomputeTotal() {
  const std::vector<VoucherLine> lines = ReadLines();
  for (const VoucherLine& line : lines) {
    if (line.HasId()) grid_->SetText(line.row, 0, QString::number(line.row));
    // An amount that is no number counts nothing in the total: marked, so the total hides no cell.
    MarkNotANumber(*grid_, line.row, kAmountColumn, !IsTypedAmount(line.amount));
  }
  const QString total = Q(VoucherAmountText(SumOfVoucherLines(lines, true)));
  total_->setText(total);
  settled_->setEditText(total);
}

// Row 0 is the heading, and columns past the name are edited in place. The picker's values are
// shared, so they are reset before the mode is set and nothing of an earlier pick remains. An
// empty answer leaves the row as it is; an account put on a line that already has an amount brings
// that amount into the total.
void TransferVoucherWindow::PickAccount(int row, int column) {
  if (Audited() || row < 1 || column > 2) return;
  Picker() = PickerValues();
  Picker().mode_tag = "kjkm";
  const std::string chosen = OpenPicker(this);
  if (!chosen.empty()) PutAccountOnRow(row, chosen);
  RecomputeTotal();
}

void TransferVoucherWindow::ShowAuditLocks() {
  ApplyAuditState(HeadControls());
}

// False means the window stays on this voucher, also after an audited transfer's remark was
// stored. Past the rights check the saving display is left on, and the caller has to switch it
// off.
bool TransferVoucherWindow::Save(bool /*draft*/) {
  // A save posts the transfer: it takes the audit right too, an audited one's remark only the edit right.
  if (!MaySave(!Audited())) return false;
  action_toolbar_->setFocus();
  // Text still in the cell editor has to reach the grid before ReadLines reads it.
  grid_->CommitEdit();
  ShowSaving(true);
  if (Audited()) {
    if (ShowMessageBox(Q(kTransferAuditedSaveQuestion), 4 + 32, QStringLiteral("提示")) == ui::kAnswerYes) {
      static_cast<void>(SaveAuditedRemark());
    }
    return false;
  }
  TransferSaveInput input;
  input.transfer_id = voucher_id_;
  input.shown_state = audit_state_;
  input.shown_head = &shown_head_;
  input.shown_rows = &shown_rows_;
  input.kind_id = kind_id_;
  input.number = S(number_->text());
  input.date = S(date_->date().toString(QStringLiteral("yyyy-MM-dd")));
  input.staff_id = ChosenId(*staff_);
  input.account_id = ChosenId(*account_);
  // Without a chosen ID, text left in the box is not passed on as an account's name.
  input.account_name = input.account_id.empty() ? std::string() : S(account_->currentText());
  input.settlement_mode = S(settlement_->currentText());
  input.paid = S(settled_->currentText());
  input.remark = S(remark_->text());
  input.lines = ReadLines();
  input.options = options_;
  input.operator_name = Session().staff_name;
  input.store_id = Session().store_id;
  input.now = TodayAndTime();
  // NaN tells that Check never delivered a total; 0 would not do, as it is a sum Check can
  // deliver.
  double total = std::nan("");
  VoucherRefusal refusal = controller_.Save(Session().data_service(), input, head_row_, total);
  if (refusal.field == VoucherField::kNone) refusal.message = TakeStoredAuditState(refusal.message);
  // Other refusals leave the total box alone: with 300.00 shown and a sum of 350 it keeps 300.00.
  if (!std::isnan(total) && (!refusal.Refused() || refusal.field == VoucherField::kNumber))
    total_->setText(Q(VoucherAmountText(total)));
  if (refusal.Refused()) {
    ShowRefusal(refusal, nullptr);
    return false;
  }
  ShowSavedVoucher();
  return true;
}

// The saving display ends before AfterToolbarSave, which may close the window.
void TransferVoucherWindow::OnActionButton(int button) {
  if (button != kSaveButton) return;
  const bool saved = Save(false);
  ShowSaving(false);
  if (saved) AfterToolbarSave();
}

void TransferVoucherWindow::SaveThenNew() {
  // Asked before saving, so a no here stores nothing.
  if (!MayStartNew()) return;
  const bool saved = Save(false);
  ShowSaving(false);
  if (saved) NewVoucher();
}

void TransferVoucherWindow::ClearForNewVoucher() {
  SetNewMark(true);
  // Only the heading row is kept. LoadVoucher calls ShowLines just for a stored transfer, so the
  // old lines have to go here.
  grid_->SetRowCount(1);
  voucher_id_.clear();
  Open();
}

}  // namespace vz
