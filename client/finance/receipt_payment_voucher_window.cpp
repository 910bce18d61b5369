/*
 * Keeps the allocation of one receipt or payment in step with its head and carries it to the
 * controller for saving. The grid text is the only store of the allocation rows: Reallocate reads
 * them out, lets Allocate spread amount plus discount, and writes the settled column back. Open
 * resets the head and ends in LoadVoucher, which fills head and grid from head_row_ and the stored
 * money lines, while choosing a partner replaces the grid with open documents. The change handlers
 * stay silent while loading_ (amount and discount) or filling_ (grid) is set, so code that writes
 * these widgets must set the matching flag.
 */
#include "client/finance/receipt_payment_voucher_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "client/documents/document_service.h"
#include "client/documents/money_documents.h"
#include "client/documents/table_gateway.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/stock/catalog_combos.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Grid columns in the order of the widths and captions in Shape(); all three must change together.
enum Column { kNo, kNumber, kDate, kRemark, kAmount, kOpen, kSettled, kId };
constexpr int kRowHeight = 22;
constexpr int kDeleteKey = 46;
const QColor kAuditedColor(128, 128, 128);

// The ID column has width 0: it is out of sight, yet ReadRows takes from it the document a row
// settles.
VoucherWindowShape Shape() {
  return {"收付款单据",
          "工具条_收付",
          "工具条_收付1",
          kReceiptPaymentIdParam,
          kReceiptPaymentKindParam,
          kReceiptPaymentHabitKey,
          {25, 150, 140, 180, 80, 80, 80, 0},
          {"No", "单据编号", "单据日期", "备注", "开单金额", "未结算金额", "本次结算", "ID"},
          kReceiptPaymentFirstText,
          kReceiptPaymentLastText};
}

}  // namespace

ReceiptPaymentVoucherWindow::ReceiptPaymentVoucherWindow()
    : VoucherWindow(Shape()), controller_(*documents_, GetTableGateway()) {
  auto* label = Add<QLabel>(QStringLiteral("标签_往来单位"), QRect(472, 12, 60, 24), head_frame_);
  label->setText(QStringLiteral("往来单位"));
  partner_ = Add<QComboBox>(QStringLiteral("组合框_往来单位_收付"), QRect(534, 12, 126, 24), head_frame_);
  pick_partner_ = Add<QPushButton>(QStringLiteral("客户选择超级按钮"), QRect(662, 12, 26, 24), head_frame_);
  pick_partner_->setText(QStringLiteral("…"));
  amount_caption_ = Add<QLabel>(QStringLiteral("标签8"), QRect(472, 52, 60, 24), head_frame_);
  amount_caption_->setText(QStringLiteral("收款金额"));
  amount_ = Add<QLineEdit>(QStringLiteral("收款金额编辑框"), QRect(534, 52, 72, 24), head_frame_);
  auto* discount_label = Add<QLabel>(QStringLiteral("标签_优惠"), QRect(610, 52, 30, 24), head_frame_);
  discount_label->setText(QStringLiteral("优惠"));
  discount_ = Add<QLineEdit>(QStringLiteral("优惠编辑框"), QRect(640, 52, 48, 24), head_frame_);
  if (auto* caption = Find<QLabel>(QStringLiteral("标签_业务员"))) caption->setText(QStringLiteral("经 手 人"));

  // The footer's total and settled boxes belong to the other vouchers: the amount box stands in the head.
  for (const char* name : {"标签_合计", "标签_结算"})
    if (auto* caption = Find<QLabel>(QString::fromUtf8(name))) caption->hide();
  total_->hide();
  settled_->hide();
  automatic_ = Add<QCheckBox>(QStringLiteral("选择框自动分配"), QRect(240, 6, 90, 24), footer_);
  automatic_->setText(QStringLiteral("自动分配"));
  automatic_->setChecked(true);
  remaining_ = Add<QLabel>(QStringLiteral("标签9"), QRect(340, 6, 260, 24), footer_);
  remaining_->setStyleSheet(QStringLiteral("color:#c00000;font-weight:bold;"));

  document_menu_->addMenu(new_menu_);
  connect(new_menu_->addAction(QStringLiteral("直接输入新单据")), &QAction::triggered, this,
          [this] { NewVoucher(); });
  connect(save_menu_->addAction(QStringLiteral("直接保存并新建")), &QAction::triggered, this,
          [this] { SaveThenNew(); });
  save_menu_->addSeparator();
  save_menu_->addAction(habit_);

  // activated fires only for a choice by the operator, not for setCurrentIndex, so loading a
  // voucher does not replace its stored allocations with the partner's open documents.
  connect(partner_, qOverload<int>(&QComboBox::activated), this, [this] {
    MarkChanged();
    OnPartnerChosen();
  });
  connect(pick_partner_, &QPushButton::clicked, this, &ReceiptPaymentVoucherWindow::PickPartner);
  connect(automatic_, &QCheckBox::clicked, this, &ReceiptPaymentVoucherWindow::Reallocate);
  // textChanged also fires for setText and clear, hence the loading_ test: without it, loading a
  // voucher would mark it changed and reallocate over the rows still in the grid.
  for (QLineEdit* edit : {amount_, discount_})
    connect(edit, &QLineEdit::textChanged, this, [this] {
      if (loading_) return;
      MarkChanged();
      Reallocate();
    });
  // With 自动分配 ticked, the reallocation overwrites an amount typed by hand; the operator has to
  // untick it first to keep one.
  connect(grid_, &ui::Grid::CellEdited, this, [this] {
    if (filling_) return;
    MarkChanged();
    Reallocate();
  });
  connect(grid_, &ui::Grid::KeyPressed, this, [this](int key) { OnKey(key); });
  ClearOnDeleteKey(partner_);
}

ReceiptPaymentVoucherWindow::~ReceiptPaymentVoucherWindow() = default;

// The controls locked while the voucher is audited. The remark box is left out on purpose, since
// an audited voucher may still have its remark changed.
std::vector<QWidget*> ReceiptPaymentVoucherWindow::HeadControls() const {
  return {partner_, account_, staff_, settlement_, amount_, discount_, pick_partner_, number_, date_, automatic_};
}

void ReceiptPaymentVoucherWindow::Open() {
  ShowBusyIndicator(this);
  for (QWidget* control : HeadControls()) control->setEnabled(true);
  loading_ = true;
  for (QComboBox* combo : {partner_, staff_, settlement_, account_}) combo->setCurrentIndex(-1);
  amount_->clear();
  remark_->clear();
  loading_ = false;
  audit_state_.clear();
  stamp_->hide();
  if (!OpenKind()) {
    HideBusyIndicator();
    return;
  }
  amount_caption_->setText(IsReceipt(options_) ? QStringLiteral("收款金额") : QStringLiteral("付款金额"));
  FillCommonLists();
  ShowComboItems(*partner_, GetTableGateway().FillPartnerCombo("", -1));
  // The logged-in staff member handles a new voucher.
  const int own = staff_->findData(QVariant::fromValue<qlonglong>(LeadingInteger(Session().staff_id)));
  // findData answers -1 when the logged-in staff member is not in the list; the handler then stays
  // unchosen.
  if (own >= 0) staff_->setCurrentIndex(own);
  Row fresh = VoucherController::NewHead(kind_id_, TodayAndTime(), Session().store_id);
  fresh.Set("YGID", Session().staff_id);
  TakeHead(fresh);
  LoadVoucher();
  setWindowTitle(Q(kind_row_.Get("MC")));
  HideBusyIndicator();
}

// Order matters: the head boxes and the rows must be in place before Reallocate, which reads both,
// and ClearChanged comes last so that loading does not count as an edit.
void ReceiptPaymentVoucherWindow::LoadVoucher() {
  ShowCommonHead();
  loading_ = true;
  partner_->setCurrentIndex(-1);
  SelectOrLoadComboItem(*partner_, LeadingInteger(head_row_.Get("DWID")), "khsj", GetTableGateway());
  // A payment is stored with a negative HJJE (100 typed is stored as -100), so the stored value is
  // not put into the box directly.
  amount_->setText(Q(ShownVoucherAmount(head_row_.Get("HJJE"))));
  discount_->setText(Q(head_row_.Get("YHJE")));
  loading_ = false;
  std::vector<AllocationRow> rows;
  if (LeadingInteger(voucher_id_) > 0) rows = controller_.LoadAllocations(voucher_id_, Audited());
  ShowRows(rows, true);
  Reallocate();
  ClearChanged();
}

// Row 0 is the caption row, so the grid is cut back to one row and data row r also carries r as
// its number.
void ReceiptPaymentVoucherWindow::ShowRows(const std::vector<AllocationRow>& rows, bool trailing_row) {
  filling_ = true;
  grid_->SetRowCount(1);
  for (const AllocationRow& row : rows) {
    const int r = grid_->RowCount();
    grid_->SetRowCount(r + 1);
    grid_->SetRowHeight(r, kRowHeight);
    grid_->SetText(r, kNo, QString::number(r));
    grid_->SetText(r, kNumber, Q(row.number));
    grid_->SetText(r, kDate, Q(row.date));
    grid_->SetText(r, kRemark, Q(row.remark));
    grid_->SetText(r, kAmount, Q(row.amount));
    grid_->SetText(r, kOpen, Q(row.open));
    grid_->SetText(r, kSettled, Q(row.settled));
    grid_->SetText(r, kId, Q(row.id));
  }
  const int last = grid_->RowCount() - 1;
  // Adds one empty row unless the last one is already without an ID. Three saved rows give last =
  // 3 and a count of 5, row 4 being empty; with no rows, last = 0 and the count becomes 2.
  if (trailing_row && (last == 0 || !grid_->Text(last, kId).isEmpty())) {
    grid_->SetRowCount(last + 2);
    grid_->SetRowHeight(last + 1, kRowHeight);
  }
  filling_ = false;
  // The locks cover a range taken from the row count, so they are set anew whenever the rows
  // change.
  ShowAuditLocks();
}

void ReceiptPaymentVoucherWindow::ShowAuditLocks() {
  for (QWidget* control : HeadControls()) control->setEnabled(!Audited());
  stamp_->setVisible(Audited());
  // Only 本次结算 is typed, and only while the voucher is not audited.
  const QRect all = grid_->All();
  grid_->SetReadOnly(all, true);
  // The rectangle is column, first row, width, height: with a row count of 4 it opens 本次结算 in rows
  // 1 to 3. It must follow the call that locks the whole grid.
  if (!Audited()) grid_->SetReadOnly(QRect(kSettled, 1, 1, grid_->RowCount() - 1), false);
  grid_->SetTextColor(all, Audited() ? kAuditedColor : QColor(Qt::black));
}

// Keeps blank rows, so that element r - 1 always belongs to grid row r, as WriteSettled expects.
// Cells are passed on as typed, which lets the save's checks refuse text such as "3O". The
// initializer order must match the fields of AllocationRow.
std::vector<AllocationRow> ReceiptPaymentVoucherWindow::ReadRows() const {
  std::vector<AllocationRow> rows;
  for (int r = 1; r < grid_->RowCount(); ++r) {
    rows.push_back({S(grid_->Text(r, kNumber)), S(grid_->Text(r, kDate)), S(grid_->Text(r, kRemark)),
                    S(grid_->Text(r, kAmount)), S(grid_->Text(r, kOpen)), S(grid_->Text(r, kSettled)),
                    S(grid_->Text(r, kId))});
  }
  return rows;
}

// filling_ keeps these writes from being taken for the operator's edits, which would mark the
// voucher changed and enter Reallocate again.
void ReceiptPaymentVoucherWindow::WriteSettled(const std::vector<AllocationRow>& rows) {
  filling_ = true;
  for (int r = 1; r < grid_->RowCount() && r <= int(rows.size()); ++r)
    grid_->SetText(r, kSettled, Q(rows[r - 1].settled));
  filling_ = false;
}

// For open rests of 30, 50 and 40, an amount of 100 settles 30, 50 and 20 and leaves 0.00; 200
// settles all three and leaves 80.00. Unticked or audited, the settled column stays untouched and
// only the remainder is worked out: 200 against 30, 50 and 121 shows -1.00.
void ReceiptPaymentVoucherWindow::Reallocate() {
  std::vector<AllocationRow> rows = ReadRows();
  const bool automatic = automatic_->isChecked() && !Audited();
  const double left = Allocate(rows, S(amount_->text()), S(discount_->text()), automatic);
  if (automatic) WriteSettled(rows);
  remaining_->setText(Q(RemainingText(left)));
}

// Replaces all rows, including settled amounts typed by hand. With no partner chosen the grid
// stays as it is.
void ReceiptPaymentVoucherWindow::OnPartnerChosen() {
  const std::string partner = ChosenId(*partner_);
  if (partner.empty()) return;
  ShowBusyIndicator(this);
  ShowRows(controller_.LoadOpenDocuments(partner, IsReceipt(options_)), false);
  HideBusyIndicator();
  Reallocate();
}

void ReceiptPaymentVoucherWindow::PickPartner() {
  if (PickPartnerInto(*partner_)) OnPartnerChosen();
}

// Empties the row but does not remove it, so the numbering of the others holds. Without an ID it
// settles no document, and BuildLines makes no money line for it.
void ReceiptPaymentVoucherWindow::OnKey(int key) {
  const int row = grid_->CurrentRow();
  if (row < 1 || Audited() || VirtualKeyCode(key) != kDeleteKey) return;
  filling_ = true;
  for (int column = kNumber; column <= kId; ++column) grid_->SetText(row, column, QString());
  filling_ = false;
  MarkChanged();
  Reallocate();
}

// Answers true only when the voucher was posted and is shown as saved; callers close the window or
// start a new voucher on that answer. The draft argument is ignored because every save is final.
// Callers switch ShowSaving off again.
bool ReceiptPaymentVoucherWindow::Save(bool) {
  // A save posts the voucher: it takes the audit right too, an audited one's remark only the edit right.
  if (!MaySave(!Audited())) return false;
  // Moving the focus and committing the open cell come before ReadRows, otherwise an amount still
  // being typed would be missing from the save.
  action_toolbar_->setFocus();
  grid_->CommitEdit();
  ShowSaving(true);
  if (Audited()) {
    if (ShowMessageBox(Q(kReceiptPaymentAuditedSaveQuestion), 4 + 32, QStringLiteral("提示")) ==
        ui::kAnswerYes) {
      static_cast<void>(SaveAuditedRemark());
    }
    // Only the remark changed: the voucher stays in the window.
    return false;
  }
  ReceiptPaymentSaveInput input;
  ReadHeadInput(input, *partner_);
  input.amount = S(amount_->text());
  input.discount = S(discount_->text());
  input.rows = ReadRows();
  ShowBusyIndicator(this);
  ReceiptPaymentRefusal refusal = controller_.Save(Session().data_service(), input, head_row_);
  HideBusyIndicator();
  // A refusal that points at a field keeps its message. Everything else, success included, passes
  // through TakeStoredAuditState, and only an empty message after that counts as saved.
  if (refusal.field == ReceiptPaymentField::kNone) refusal.message = TakeStoredAuditState(refusal.message);
  switch (refusal.field) {
    case ReceiptPaymentField::kPartner:
    case ReceiptPaymentField::kStaff:
    case ReceiptPaymentField::kAmount:
    case ReceiptPaymentField::kAccount: {
      QWidget* anchor = refusal.field == ReceiptPaymentField::kPartner ? static_cast<QWidget*>(partner_)
                        : refusal.field == ReceiptPaymentField::kStaff ? static_cast<QWidget*>(staff_)
                        : refusal.field == ReceiptPaymentField::kAmount ? static_cast<QWidget*>(amount_)
                                                                        : static_cast<QWidget*>(account_);
      if (refusal.field == ReceiptPaymentField::kAmount) amount_->setFocus();
      ShowBalloonTipAt(anchor, *balloon_, Q(refusal.message));
      return false;
    }
    case ReceiptPaymentField::kNumber:
      number_->setFocus();
      return false;
    case ReceiptPaymentField::kNone:
      // The settled-meanwhile text is followed by the document's number, hence the prefix
      // comparison below. Example: 45 was listed as open and another desk received 20 of it; the
      // save is refused, and the reloaded row offers and settles 25.
      if (!refusal.message.empty()) {
        TellRefusal(refusal.message);
        // A document another desk settled meanwhile: the grid lists what the partner owes now, the
        // amounts typed in the head staying.
        if (refusal.message.starts_with(kSettledMeanwhileText) && !Audited()) OnPartnerChosen();
        return false;
      }
      break;
  }
  ShowSavedVoucher();
  // Places the balloon as if it were 100 by 30 pixels and centred: in a window of 700 by 500 its
  // point is (300, 235).
  balloon_->ShowAt(mapToGlobal(QPoint((width() - 100) / 2, (height() - 30) / 2)),
                   Q(kReceiptPaymentSavedText));
  return true;
}

void ReceiptPaymentVoucherWindow::OnActionButton(int button) {
  if (button != 2) return;  // the 审核 button itself does nothing: a save audits
  const bool saved = Save(false);
  ShowSaving(false);
  if (saved) AfterToolbarSave();
}

// Permission for a new voucher is asked before the save, because the save posts at once and a
// later refusal would come after the posting.
void ReceiptPaymentVoucherWindow::SaveThenNew() {
  if (!MayStartNew()) return;
  const bool saved = Save(false);
  ShowSaving(false);
  if (saved) NewVoucher();
}

// The ID is emptied before Open, so that LoadVoucher does not fetch the previous voucher's lines.
void ReceiptPaymentVoucherWindow::ClearForNewVoucher() {
  SetNewMark(true);
  voucher_id_.clear();
  grid_->SetRowCount(1);
  Open();
}

// LoadVoucher must run first, since OnPartnerChosen works from the partner and amount it puts in
// the head. The stored allocations then give way to what is open now: a receipt of 20 taken back
// from a sale of 45, with 25 settled by another receipt, lists 20 open and settles 20.
void ReceiptPaymentVoucherWindow::AfterUnaudit() {
  head_row_ = controller_.LoadHead(voucher_id_);
  LoadVoucher();
  OnPartnerChosen();
}

}  // namespace vz
