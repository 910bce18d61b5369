/*
 * Shows one voucher as head controls and a grid of category lines, and turns buttons, menus and
 * cell edits into totals and saves. Open resets the controls, fills the lists and takes a new
 * head, then LoadVoucher shows the voucher that voucher_id_ names, if there is one. A cell edit
 * runs RecomputeTotal, and the text it leaves in total_ is what a save later hands over as the
 * shown total. Save gathers the controls into one input for the controller and leaves the saving
 * notice on, so its callers here switch it off.
 */
#include "client/finance/income_expense_voucher_window.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <cmath>

#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/not_a_number_mark.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "client/stock/catalog_combos.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Counts from 0 in the column list of Shape and has to move with it.
constexpr int kAmountColumn = 3;
constexpr int kDraftButton = 2;

// Widths and titles pair up by position. The last column has width 0: it keeps the category's ID
// in the row without showing it.
VoucherWindowShape Shape() {
  return {"收 支 单",
          "工具条_收支",
          "工具条_收支1",
          kVoucherIdParam,
          kVoucherKindParam,
          kIncomeExpenseHabitKey,
          {40, 100, 220, 70, 300, 0},
          {"No", "编号", "收支名称", "金额", "备注", "ID"}};
}

}  // namespace

// The controller is built on documents_, which the base class has set up by the time this class's
// members are initialised.
IncomeExpenseVoucherWindow::IncomeExpenseVoucherWindow()
    : VoucherWindow(Shape()), controller_(*documents_, GetTableGateway()) {
  auto* label = Add<QLabel>(QStringLiteral("标签_往来单位"), QRect(472, 12, 60, 24), head_frame_);
  label->setText(QStringLiteral("往来单位"));
  partner_ = Add<QComboBox>(QStringLiteral("往来单位组合框"), QRect(534, 12, 120, 24), head_frame_);
  pick_partner_ = Add<QPushButton>(QStringLiteral("客户选择超级按钮"), QRect(656, 12, 28, 24), head_frame_);
  pick_partner_->setText(QStringLiteral("…"));
  auto* discount_label = Add<QLabel>(QStringLiteral("标签_优惠"), QRect(600, 6, 44, 24), footer_);
  discount_label->setText(QStringLiteral("优惠："));
  discount_ = Add<QLineEdit>(QStringLiteral("优惠编辑框"), QRect(646, 6, 100, 24), footer_);
  // The order of these two items matters, because OnSettleChoice goes by index: 0 is the total, 1
  // is zero.
  settled_->addItem(QStringLiteral("＝货款合计"));
  settled_->addItem(QStringLiteral("＝零"));

  connect(document_menu_->addAction(QStringLiteral("选择单据")), &QAction::triggered, this, [] {});
  document_menu_->addMenu(new_menu_);
  connect(new_menu_->addAction(QStringLiteral("直接输入单据")), &QAction::triggered, this,
          [this] { NewVoucher(); });
  connect(save_menu_->addAction(QStringLiteral("保存并新建")), &QAction::triggered, this,
          [this] { SaveThenNew(false); });
  connect(save_menu_->addAction(QStringLiteral("另存为草稿")), &QAction::triggered, this,
          [this] { SaveThenNew(true); });
  save_menu_->addAction(habit_);

  connect(grid_, &ui::Grid::CellEdited, this, [this] {
    RecomputeTotal();
    MarkChanged();
  });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, &IncomeExpenseVoucherWindow::PickCategory);
  connect(grid_, &ui::Grid::KeyPressed, this, [this](int key) { OnGridKey(key, false); });
  connect(pick_partner_, &QPushButton::clicked, this, &IncomeExpenseVoucherWindow::PickPartner);
  connect(settled_, qOverload<int>(&QComboBox::activated), this, &IncomeExpenseVoucherWindow::OnSettleChoice);
  connect(partner_, &QComboBox::activated, this, [this] { MarkChanged(); });
  ClearOnDeleteKey(partner_);
}

IncomeExpenseVoucherWindow::~IncomeExpenseVoucherWindow() = default;

// Open enables these controls and ApplyAuditState receives the same list. The remark box is left
// out, since the remark of an audited voucher may still be changed.
std::vector<QWidget*> IncomeExpenseVoucherWindow::HeadControls() const {
  return {partner_, account_,  staff_,        settlement_, total_,
          settled_, discount_, pick_partner_, number_,     date_};
}

void IncomeExpenseVoucherWindow::Open() {
  ShowBusyIndicator(this);
  for (QComboBox* combo : {partner_, account_, staff_, settlement_}) combo->setCurrentIndex(-1);
  remark_->clear();
  total_->clear();
  settled_->setEditText(QString());
  audit_state_.clear();
  // The window is reused for the next voucher, so controls locked for an audited one must be
  // opened again.
  for (QWidget* control : HeadControls()) control->setEnabled(true);
  stamp_->hide();
  if (!OpenKind()) {
    HideBusyIndicator();
    return;
  }
  FillCommonLists();
  ShowComboItems(*partner_, GetTableGateway().FillPartnerCombo("", -1));
  // Comes before LoadVoucher, which reads the partner from head_row_ even when no stored voucher
  // is named.
  TakeHead(VoucherController::NewHead(kind_id_, TodayAndTime(), Session().store_id));
  LoadVoucher();
  setWindowTitle(Q(kind_row_.Get("MC")) + QStringLiteral("   制单：") + Q(head_row_.Get("ZDYG")));
  HideBusyIndicator();
}

void IncomeExpenseVoucherWindow::LoadVoucher() {
  partner_->setCurrentIndex(-1);
  ShowCommonHead();
  SelectOrLoadComboItem(*partner_, LeadingInteger(head_row_.Get("DWID")), "khsj", GetTableGateway());
  // A new voucher has no ID and so no stored lines to fetch.
  if (LeadingInteger(voucher_id_) > 0) ShowLines(controller_.LoadCategoryLines(voucher_id_, Audited()));
  ApplyAuditState(HeadControls());
  RecomputeTotal();
  // Comes last, so that filling the controls does not count as a change by the operator.
  ClearChanged();
}

void IncomeExpenseVoucherWindow::ShowAuditLocks() {
  ApplyAuditState(HeadControls());
}

void IncomeExpenseVoucherWindow::RecomputeTotal() {
  double total = 0;
  // Row 0 is the heading, so lines start at 1 and the row index doubles as the line number written
  // into column 0.
  for (int row = 1; row < grid_->RowCount(); ++row) {
    const std::string amount = S(grid_->Text(row, kAmountColumn));
    // Each amount is read in cents before it is added, as Check does: 10.005 and 0.125 show 10.14,
    // the figure that is stored.
    total += VoucherAmount(amount);
    // An amount that is no number counts nothing in the total: marked, so the total hides no cell.
    MarkNotANumber(*grid_, row, kAmountColumn, !IsTypedAmount(amount));
    grid_->SetText(row, 0, QString::number(row));
  }
  total_->setText(Q(VoucherAmountText(total)));
}

void IncomeExpenseVoucherWindow::PickCategory(int row, int column) {
  // Double-clicks on the amount and remark columns are left alone, as are the heading and an
  // audited voucher.
  if (Audited() || row < 1 || column > 2) return;
  // The picker's values are shared, so they are reset before the tag is set; otherwise settings of
  // an earlier use would remain.
  Picker() = PickerValues();
  Picker().mode_tag = CategoryPickerTag(options_);
  const std::string chosen = OpenPicker(this);
  if (!chosen.empty()) PutAccountOnRow(row, chosen);
}

void IncomeExpenseVoucherWindow::PickPartner() {
  PickPartnerInto(*partner_);
}

void IncomeExpenseVoucherWindow::OnSettleChoice(int index) {
  // The text is taken before the index is reset, because resetting the index of an editable combo
  // box also changes its edit text.
  const QString text = index == 0   ? total_->text()
                       : index == 1 ? QStringLiteral("0")
                                    : settled_->currentText();
  settled_->setCurrentIndex(-1);
  settled_->setEditText(text);
}

bool IncomeExpenseVoucherWindow::Save(bool draft) {
  // A final save posts the voucher: it takes the audit right too; a draft, or an audited voucher's
  // remark, only the edit right.
  if (!MaySave(!draft && !Audited())) return false;
  // Taking the focus away and committing the edit bring a half-typed cell into the grid before the
  // total and the lines are read.
  action_toolbar_->setFocus();
  grid_->CommitEdit();
  ShowSaving(true);
  if (Audited()) {
    if (ShowMessageBox(Q(kIncomeExpenseAuditedSaveQuestion), 4 + 32, QStringLiteral("提示")) !=
        ui::kAnswerYes)
      return false;
    return SaveAuditedRemark().empty();
  }
  IncomeExpenseSaveInput input;
  ReadHeadInput(input, *partner_);
  input.settled = S(settled_->currentText());
  input.total = S(total_->text());
  input.lines = ReadLines();
  input.draft = draft;
  // NaN stands for "not computed": a refusal before the lines pass leaves it, and the total on
  // show then stays as it is.
  double total = std::nan("");
  VoucherRefusal refusal = controller_.Save(Session().data_service(), input, head_row_, total);
  if (!std::isnan(total)) total_->setText(Q(VoucherAmountText(total)));
  // A refusal that points at a field was made before the save was sent, so there is no stored
  // state to take over for it.
  if (refusal.field == VoucherField::kNone) refusal.message = TakeStoredAuditState(refusal.message);
  if (refusal.Refused()) {
    ShowRefusal(refusal, partner_);
    return false;
  }
  ShowSavedVoucher();
  ShowBalloonTipAt(action_toolbar_, *balloon_, Q(kVoucherSavedText));
  return true;
}

void IncomeExpenseVoucherWindow::OnActionButton(int button) {
  const bool saved = Save(button == kDraftButton);
  ShowSaving(false);
  if (saved) AfterToolbarSave();
}

void IncomeExpenseVoucherWindow::SaveThenNew(bool draft) {
  // Asked before saving, so that nothing is stored when no new voucher may be started.
  if (!MayStartNew()) return;
  const bool saved = Save(draft);
  ShowSaving(false);
  if (saved) NewVoucher();
}

void IncomeExpenseVoucherWindow::ClearForNewVoucher() {
  // An empty ID makes Open show a new voucher; the kind is left alone here.
  voucher_id_.clear();
  Open();
}

}  // namespace vz
