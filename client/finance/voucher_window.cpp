/*
 * Carries the common half of the voucher windows: controls, loading, locking, navigation, printing
 * and leaving, while the concrete windows supply the names, captions and parameters in a shape. A
 * stored or fresh head goes through TakeHead and ShowCommonHead into the controls, ShowLines adds
 * the lines beneath it, and ApplyAuditState locks or unlocks the result. For a save the way back
 * is ReadHeadInput and ReadLines, which hand over what the operator sees together with the head
 * and rows as they were first shown, so that changes stored meanwhile by another desk can be
 * noticed. After a save, a step to a neighbour or an un-audit, the head is read again from the
 * database and LoadVoucher shows it. The changed mark, held back while loading_ is set, decides
 * whether leaving asks first.
 */
#include "client/finance/voucher_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/forms/key_steps.h"
#include "client/reports/document_printing.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "client/shell/window_labels.h"
#include "client/stock/catalog_combos.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kWidth = 820;
constexpr int kHeight = 560;
constexpr int kBarHeight = 30;
constexpr int kHeadTop = 32;
constexpr int kHeadHeight = 100;
constexpr int kFooterHeight = 70;
constexpr int kRowHeight = 22;
constexpr int kNavButtons = 25;
// Toolbar positions, not running numbers of buttons: separators count too, so on the navigation
// bar position 2 is a separator and on the action bar position 1 is.
enum NavButton { kNewButton = 1, kPreviousButton = 3, kNextButton = 4, kCloseButton = 24 };
enum ActionButton { kPrintButton = 0, kSaveButton = 2, kAuditButton = 3 };
// Grid columns from left to right. Column 0 holds no voucher data, and the read-only rectangles
// below rely on code and name standing before the amount.
enum Column { kNoColumn, kCodeColumn, kNameColumn, kAmountColumn, kRemarkColumn, kIdColumn };
// Compared with what VirtualKeyCode returns, never with a raw Qt key, whose value for Delete is
// different.
constexpr int kDeleteKey = 46;
const QColor kAuditedColor(128, 128, 128);

}  // namespace

// The shape is moved into its member before BuildControls runs, because the toolbars take their
// names from it. The document service gets the operator and store of the session here, ahead of
// any work done through it.
VoucherWindow::VoucherWindow(VoucherWindowShape shape)
    : shape_(std::move(shape)), documents_(std::make_unique<DocumentService>(Session().data_client())) {
  documents_->SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  setWindowTitle(QString::fromUtf8(shape_.caption));
  resize(kWidth, kHeight);
  BuildControls();
}

VoucherWindow::~VoucherWindow() = default;

// Creates every control once, at its place in the default size; OnResize moves those that follow
// the window. The control names are also how a control is found from outside, so changing one
// breaks such lookups.
void VoucherWindow::BuildControls() {
  nav_toolbar_ = Add<ui::ToolBar>(QString::fromUtf8(shape_.nav_toolbar), QRect(0, 0, kWidth, kBarHeight));
  // Buttons are addressed by position, separators included; the unused positions stay hidden.
  for (int position = 0; position < kNavButtons; ++position) {
    if (position == 0)
      nav_toolbar_->AddButton(QStringLiteral("单据"));
    else if (position == kNewButton)
      nav_toolbar_->AddButton(QStringLiteral("新建"));
    else if (position == kPreviousButton)
      nav_toolbar_->AddButton(QStringLiteral("上一张"));
    else if (position == kNextButton)
      nav_toolbar_->AddButton(QStringLiteral("下一张"));
    else if (position == kCloseButton)
      nav_toolbar_->AddButton(QStringLiteral("关闭"));
    else
      nav_toolbar_->AddSeparator();
    // Hides positions 7 to 23 (2 + 4 = 6 is the last one spared), so the separators at 5 and 6
    // still part the step buttons from the close button at 24.
    if (position > 2 + kNextButton && position < kCloseButton)
      nav_toolbar_->SetButtonVisible(position, false);
  }

  head_frame_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(0, kHeadTop, kWidth, kHeadHeight));
  head_frame_->setFrameShape(QFrame::StyledPanel);
  AddCaption(*this, head_frame_, "标签_单号", "单据编号", QRect(10, 12, 60, 24));
  number_ = Add<QLineEdit>(QStringLiteral("单号编辑框"), QRect(72, 12, 160, 24), head_frame_);
  // The input is held to the width of the column it is stored in.
  LimitToColumn(*number_, "wxsj", "BH", QStringLiteral("单据编号"));
  AddCaption(*this, head_frame_, "标签_日期", "单据日期", QRect(246, 12, 60, 24));
  date_ = Add<ui::DateBox>(QStringLiteral("日期框"), QRect(308, 12, 150, 24), head_frame_);
  date_->SetWithTime(true);
  AddCaption(*this, head_frame_, "标签_业务员", "业 务 员", QRect(10, 52, 60, 24));
  staff_ = Add<QComboBox>(QStringLiteral("经手人组合框"), QRect(72, 52, 160, 24), head_frame_);
  AddCaption(*this, head_frame_, "标签_结算方式", "结算方式", QRect(246, 52, 60, 24));
  settlement_ = Add<QComboBox>(QStringLiteral("结算方式组合框"), QRect(308, 52, 150, 24), head_frame_);
  stamp_ = AddAuditStamp(*this, QStringLiteral("图片框1"), QRect(kWidth - 130, 30, 110, 40), head_frame_);

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(0, kHeadTop + kHeadHeight + 2, kWidth, 300));

  footer_ = Add<QFrame>(QStringLiteral("外形框2"), QRect(0, 440, kWidth, kFooterHeight));
  footer_->setFrameShape(QFrame::StyledPanel);
  AddCaption(*this, footer_, "标签_帐户", "帐户：", QRect(10, 6, 44, 24));
  account_ = Add<QComboBox>(QStringLiteral("帐户组合框"), QRect(56, 6, 170, 24), footer_);
  AddCaption(*this, footer_, "标签_合计", "合计金额", QRect(238, 6, 60, 24));
  total_ = Add<QLineEdit>(QStringLiteral("应付金额编辑框"), QRect(300, 6, 110, 24), footer_);
  total_->setReadOnly(true);
  AddCaption(*this, footer_, "标签_结算", "结算：", QRect(422, 6, 44, 24));
  settled_ = Add<QComboBox>(QStringLiteral("本次结算编辑框"), QRect(468, 6, 120, 24), footer_);
  // Editable, so an amount can be typed without being in the list; it is therefore read and
  // watched as text, not as a chosen item.
  settled_->setEditable(true);
  AddCaption(*this, footer_, "标签_摘要", "摘要：", QRect(10, 38, 44, 24));
  remark_ = Add<QLineEdit>(QStringLiteral("备注编辑框"), QRect(56, 38, kWidth - 66, 24), footer_);

  action_toolbar_ = Add<ui::ToolBar>(QString::fromUtf8(shape_.action_toolbar),
                                     QRect(0, kHeight - kBarHeight, 300, kBarHeight));
  action_toolbar_->AddButton(QStringLiteral("打印"));
  action_toolbar_->AddSeparator();
  action_toolbar_->AddButton(QStringLiteral("保存"));
  action_toolbar_->AddButton(QStringLiteral("审核"));
  print_templates_ =
      Add<QComboBox>(QStringLiteral("打印组合框"), QRect(310, kHeight - kBarHeight + 3, 180, 24));

  // Lies over the whole window while a save runs. Its visibility also serves as the sign of a
  // running save, which OnCanClose tests.
  cover_ = Add<QLabel>(QStringLiteral("透明标签_关闭"), QRect(0, 0, kWidth, kHeight));
  cover_->setText(Q(kVoucherSavingText));
  cover_->setAlignment(Qt::AlignCenter);
  cover_->setStyleSheet(QStringLiteral("background:rgba(255,255,255,200);font-size:16px;"));
  cover_->hide();
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  print_menu_ = Add<QMenu>(QStringLiteral("打印"));
  connect(print_menu_->addAction(QStringLiteral("打印预览")), &QAction::triggered, this,
          [this] { PrintPreview(); });
  connect(print_menu_->addAction(QStringLiteral("样式设计")), &QAction::triggered, this,
          [this] { DesignTemplate(); });
  document_menu_ = Add<QMenu>(QStringLiteral("单据"));
  new_menu_ = Add<QMenu>(QStringLiteral("新建"));
  new_menu_->setTitle(QStringLiteral("新建"));
  save_menu_ = Add<QMenu>(QStringLiteral("保存"));
  habit_ = new QAction(QStringLiteral("习惯:保存后新建"), this);
  habit_->setCheckable(true);
  // Listens to triggered, which setChecked does not emit, so showing the stored habit in OpenKind
  // does not write it back to the file.
  connect(habit_, &QAction::triggered, this, [this] { OnSaveHabitToggled(); });
  audit_menu_ = Add<QMenu>(QStringLiteral("审核"));
  audit_menu_->addAction(QStringLiteral("审核单据"));
  connect(audit_menu_->addAction(QStringLiteral("取消审核")), &QAction::triggered, this,
          [this] { Unaudit(); });

  // The buttons and menus must both exist by now, since the button is looked up by position and
  // given its menu at once.
  AttachDropDown(*nav_toolbar_, kNewButton, new_menu_);
  AttachDropDown(*action_toolbar_, kPrintButton, print_menu_);
  AttachDropDown(*action_toolbar_, kSaveButton, save_menu_);
  AttachDropDown(*action_toolbar_, kAuditButton, audit_menu_);

  connect(nav_toolbar_, &ui::ToolBar::ButtonClicked, this, [this](int button) {
    if (button == kNewButton) NewVoucher();
    if (button == kPreviousButton) Navigate(false);
    if (button == kNextButton) Navigate(true);
    if (button == kCloseButton) Close();
  });
  connect(action_toolbar_, &ui::ToolBar::ButtonClicked, this, [this](int button) {
    if (button == kPrintButton) PrintPreview();
    if (button == kSaveButton || button == kAuditButton) OnActionButton(button);
  });
  // What the operator changes marks the voucher changed.
  for (QLineEdit* edit : {number_, remark_})
    connect(edit, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
  // textEdited and activated come only from the operator, but editTextChanged and dateTimeChanged
  // also fire when code sets a value. Those two depend on loading_ to keep a freshly loaded
  // voucher unchanged.
  for (QComboBox* combo : {staff_, settlement_, account_})
    connect(combo, &QComboBox::activated, this, [this] { MarkChanged(); });
  connect(settled_, &QComboBox::editTextChanged, this, [this] { MarkChanged(); });
  connect(date_, &QDateTimeEdit::dateTimeChanged, this, [this] { MarkChanged(); });
  ClearOnDeleteKey(staff_);

  // A voucher is typed with keys alone: the head, the lines (a line's account or category comes from
  // the picker its double-click opens) and the footer.
  GridSteps lines;
  lines.grid = grid_;
  lines.lookup_column = kCodeColumn;
  lines.id_column = kIdColumn;
  // The key steps reuse the double-click path, so a picker opened by key and one opened by mouse
  // run the same handler. The text typed in the cell is not passed on.
  lines.lookup = [this](int row, const QString&) { emit grid_->CellDoubleClicked(row, kCodeColumn); };
  lines.add_line = [this] {
    // An audited voucher takes no new line from the keyboard.
    if (!Audited()) AppendEmptyRow();
  };
  new KeySteps(*this, {head_frame_, grid_, footer_}, {}, std::move(lines));
}

// Gives a toolbar button an arrow that opens the menu while a click on its face still does the
// button's own action. A position whose widget is no tool button, such as a separator, is left
// alone.
void VoucherWindow::AttachDropDown(ui::ToolBar& toolbar, int button, QMenu* menu) {
  if (auto* tool = qobject_cast<QToolButton*>(toolbar.widgetForAction(toolbar.Button(button)))) {
    tool->setMenu(menu);
    tool->setPopupMode(QToolButton::MenuButtonPopup);
  }
}

// The opener puts the voucher and kind ids into the window parameters beforehand; they are copied
// into members before Open uses them. An empty voucher id stands for a new voucher.
void VoucherWindow::OnCreate() {
  voucher_id_ = WindowParam(shape_.id_param);
  kind_id_ = WindowParam(shape_.kind_param);
  Open();
}

// Loads what depends on the voucher kind: its row, options, grid columns, navigation condition and
// save habit. On false the window has already told the reason and been destroyed, so a caller must
// stop there.
bool VoucherWindow::OpenKind() {
  kind_row_ = Controller().KindRow(kind_id_);
  const auto abandon = [this](std::string_view message) {
    ShowMessageBox(Q(message));
    Destroy();
    return false;
  };
  if (kind_row_.Get("MC").empty()) return abandon(kVoucherNoSuchKindText);
  // The options start from defaults on each call, so nothing of an earlier kind remains. The
  // result of the layout call is dropped because the test that follows, a first step with a
  // direction, is what decides.
  options_ = DocumentTypeOptions();
  static_cast<void>(Session().layouts().GetLayoutText(kind_row_.Get("KMC"), &options_));
  if (options_.GetStep1Direction().empty()) return abandon(kVoucherNoStepText);
  // From here on the id is the one in the kind's row, not the parameter as passed in. The
  // navigation condition below is built from it, so this has to come first.
  kind_id_ = kind_row_.Get("ID");

  SetUpGrid(*grid_, kRowHeight, 1, shape_.widths, [this] {
    QStringList titles;
    for (const char* title : shape_.titles) titles << QString::fromUtf8(title);
    return titles;
  }());
  // A line's remark is stored in its posting row, which holds no more than its column.
  LimitToColumn(*grid_, kRemarkColumn, "djfygl", "BZ");
  // The condition is fixed here for the later steps to the previous and next voucher, with the
  // outcome of the own-store permission and the session's store built in.
  navigation_condition_ =
      VoucherNavigationCondition(kind_id_, CheckPermission(kVoucherOwnStoreRight), Session().store_id);
  // Only the exact word 真 switches the habit on; any other value leaves it off.
  habit_->setChecked(
      IniFile(Session().sys_ini_path().string()).Read(kVoucherHabitSection, shape_.habit_key) == "真");
  return true;
}

bool VoucherWindow::MayStartNew() const {
  return MayDo(Action::kNewDocument, kind_id_);
}

void VoucherWindow::NewVoucher() {
  if (MayStartNew()) ClearForNewVoucher();
}

// Asks for the right to save first and, when the save also audits, for the kind's audit right as
// well. Each refusal shows its own message here, so a caller only needs to stop on false.
bool VoucherWindow::MaySave(bool audits) const {
  if (!MayDo(Action::kSaveDocument, kind_id_, false)) {
    ShowMessageBox(Q(kVoucherNoEditRightText));
    return false;
  }
  if (audits && !CheckPermission(KindRight(kind_id_, KindAction::kAudit))) {
    ShowMessageBox(Q(kVoucherNoUnauditRightText));
    return false;
  }
  return true;
}

// Fills the choice lists before a head is shown. The settlement mode depends on that order:
// ShowCommonHead finds it by its text, and in an empty list it would come out as no choice.
void VoucherWindow::FillCommonLists() {
  TableGateway& gateway = GetTableGateway();
  ShowComboItems(*staff_, gateway.FillEmployeeCombo(" where YWY='真' and XS<>'真'", -1));
  ShowComboItems(*account_,
                 gateway.FillAccountCombo(" where (BH like '1001%' or BH like '1002%') and XS <> '真'", -1));
  ShowComboItems(*settlement_, gateway.FillDictionaryEntryCombo(" where LBBM = '3040'", -1));
  // LeadingInteger reduces the kind id to a plain number, so the quoted condition can hold nothing
  // but digits and a sign.
  std::string condition = "KID = '" + std::to_string(LeadingInteger(kind_id_)) + "'";
  FillComboFromTable(Session().data_service(), "dylb", *print_templates_, "MC", condition);
}

// A voucher id above zero makes the database the source of the head; otherwise the prepared fresh
// head is taken as it is.
void VoucherWindow::TakeHead(const Row& fresh) {
  head_row_ = LeadingInteger(voucher_id_) > 0 ? Controller().LoadHead(voucher_id_) : fresh;
}

// Puts the head into the common controls and records it as the state this desk was shown. All of
// it happens under loading_, so filling the controls does not count as a change. The grid is cut
// back to its header row, which is why the lines are shown afterwards.
void VoucherWindow::ShowCommonHead() {
  loading_ = true;
  TableGateway& gateway = GetTableGateway();
  for (QComboBox* combo : {staff_, account_}) combo->setCurrentIndex(-1);
  number_->setText(Q(head_row_.Get("BH")));
  // A date that is missing or cannot be read gives way to the session's time. Seconds are not
  // carried into the control: 14:05:37 shows as 14:05.
  const std::optional<DateTime> when = ParseDateTime(head_row_.Get("RQ"));
  const DateTime shown = when ? *when : GetSessionDateTime();
  date_->setDateTime(QDateTime(QDate(shown.year, shown.month, shown.day), QTime(shown.hour, shown.minute)));
  SelectOrLoadComboItem(*staff_, LeadingInteger(head_row_.Get("YGID")), "ygsj", gateway);
  SelectOrLoadComboItem(*account_, LeadingInteger(head_row_.Get("ZHID")), "kjkm", gateway);
  // The settlement mode is stored as text, not as an id; a text that is not in the list leaves the
  // box without a choice.
  settlement_->setCurrentIndex(
      head_row_.Get("JSFS").empty() ? -1 : settlement_->findText(Q(head_row_.Get("JSFS"))));
  // The index goes first, because setting it on an editable combo box rewrites the edit text and
  // would wipe the amount.
  settled_->setCurrentIndex(-1);
  settled_->setEditText(Q(ShownVoucherAmount(head_row_.Get("BCJS"))));
  remark_->setText(Q(head_row_.Get("BZ")));
  audit_state_ = head_row_.Get("SH");
  // These copies are what a later save compares with. They must be what was read for this display;
  // reading them anew just before a save would hide what another desk stored in between. A new
  // voucher has no rows to replace, so its map is empty.
  shown_head_ = head_row_;
  shown_rows_ = LeadingInteger(voucher_id_) > 0 ? Controller().LoadReplacedRows(voucher_id_)
                                                : std::map<std::string, RowSet>();
  grid_->SetRowCount(1);
  loading_ = false;
}

// Appends below the rows already there, so it belongs after ShowCommonHead has cut the grid to its
// header and before ApplyAuditState adds the empty row. The first line then lands on grid row 1,
// just as the row set counts from 1.
void VoucherWindow::ShowLines(const RowSet& lines) {
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    const int row = grid_->RowCount();
    grid_->SetRowCount(row + 1);
    grid_->SetRowHeight(row, kRowHeight);
    grid_->SetText(row, kCodeColumn, Q(line.Get("kjkmbh")));
    grid_->SetText(row, kNameColumn, Q(line.Get("kjkmmc")));
    grid_->SetText(row, kAmountColumn, Q(FormatNumber(FiniteLeadingNumber(line.Get("JE")))));
    grid_->SetText(row, kRemarkColumn, Q(line.Get("BZ")));
    // The line's own ID shares the name of the account's; the account's travels under its own name too.
    grid_->SetText(row, kIdColumn, Q(line.Get("kjkmid")));
  }
}

// Locks or frees the given head controls and the grid according to the audit state, then makes
// sure that an empty row ends the grid. It can run again on the same voucher, because an empty
// last row is not followed by another.
void VoucherWindow::ApplyAuditState(const std::vector<QWidget*>& head_controls) {
  const bool audited = Audited();
  stamp_->setVisible(audited);
  for (QWidget* control : head_controls) control->setEnabled(!audited);
  const QRect all = grid_->All();
  if (audited) {
    grid_->SetReadOnly(all, true);
    grid_->SetTextColor(all, kAuditedColor);
  } else {
    grid_->SetReadOnly(all, false);
    // The rectangle reads as column, row, width, height: 3 columns from column 0, so code and name
    // stay closed and the amount in column 3 opens. It must follow the call that frees the whole
    // grid.
    grid_->SetReadOnly(QRect(kNoColumn, 0, kAmountColumn, grid_->RowCount()), true);
    grid_->SetTextColor(all, Qt::black);
  }
  // With the header and two filled lines the last row is 2 and has an id, so row 3 is added. Zero
  // means that only the header is there.
  const int last = grid_->RowCount() - 1;
  if (last == 0 || !grid_->Text(last, kIdColumn).isEmpty()) AppendEmptyRow();
}

// The new row gets the same locks and colour as the rows above it, since those were set for a
// range that ended before this row existed.
void VoucherWindow::AppendEmptyRow() {
  const int row = grid_->RowCount();
  grid_->SetRowCount(row + 1);
  grid_->SetRowHeight(row, kRowHeight);
  const QRect cells(kNoColumn, row, grid_->ColumnCount(), 1);
  grid_->SetReadOnly(cells, Audited());
  if (!Audited()) grid_->SetReadOnly(QRect(kNoColumn, row, kAmountColumn, 1), true);
  grid_->SetTextColor(cells, Audited() ? kAuditedColor : QColor(Qt::black));
}

// Returns each row below the header, the empty ones included, with amounts as unparsed text. The
// grid row number goes along, so a line can still be traced to its place once others are skipped.
std::vector<VoucherLine> VoucherWindow::ReadLines() const {
  std::vector<VoucherLine> lines;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    VoucherLine line;
    line.row = row;
    line.code = S(grid_->Text(row, kCodeColumn));
    line.name = S(grid_->Text(row, kNameColumn));
    line.amount = S(grid_->Text(row, kAmountColumn));
    line.remark = S(grid_->Text(row, kRemarkColumn));
    line.id = S(grid_->Text(row, kIdColumn));
    lines.push_back(std::move(line));
  }
  return lines;
}

// Fills code, name and id from the account and moves on to the amount; an amount or remark already
// in the row stays. An unknown account, the header row or a row past the end gives false and
// changes nothing.
bool VoucherWindow::PutAccountOnRow(int row, std::string_view account_id) {
  const Row account = GetTableGateway().GetAccountById(std::to_string(LeadingInteger(account_id)));
  if (account.GetID() <= 0 || row < 1 || row >= grid_->RowCount()) return false;
  grid_->SetText(row, kCodeColumn, Q(account.Get("BH")));
  grid_->SetText(row, kNameColumn, Q(account.Get("MC")));
  grid_->SetText(row, kIdColumn, Q(account.Get("ID")));
  grid_->SetCurrentCell(row, kAmountColumn);
  AppendEmptyRow();
  MarkChanged();
  return true;
}

// Delete blanks the cells but keeps the row, so the lines below hold their numbers. A key in the
// last row adds an empty one beneath it, on an audited voucher only if the caller allows it; row 0
// or no current row is ignored.
void VoucherWindow::OnGridKey(int key, bool grow_when_audited) {
  const int row = grid_->CurrentRow();
  if (row < 1) return;
  if (VirtualKeyCode(key) == kDeleteKey) {
    for (int column = kCodeColumn; column <= kIdColumn; ++column) grid_->SetText(row, column, QString());
    MarkChanged();
  }
  if (row == grid_->RowCount() - 1 && (grow_when_audited || !Audited())) AppendEmptyRow();
}

// Events are processed once after the cover is raised, because the save that follows holds up the
// event loop and the cover would otherwise not be painted before it ends.
void VoucherWindow::ShowSaving(bool shown) {
  cover_->setGeometry(0, 0, width(), height());
  cover_->setVisible(shown);
  if (shown) {
    cover_->raise();
    QApplication::processEvents();
  }
}

// Shows a refusal where it belongs: a balloon at the partner, staff or account box, the focus for
// the number, a message for the rest. The partner box comes from the caller, as this class keeps
// none of its own. For the number no text is shown here.
void VoucherWindow::ShowRefusal(const VoucherRefusal& refusal, QWidget* partner) {
  switch (refusal.field) {
    case VoucherField::kPartner:
    case VoucherField::kStaff:
    case VoucherField::kAccount: {
      QWidget* anchor = refusal.field == VoucherField::kPartner ? partner
                        : refusal.field == VoucherField::kStaff ? static_cast<QWidget*>(staff_)
                                                                : static_cast<QWidget*>(account_);
      ShowBalloonTipAt(anchor, *balloon_, Q(refusal.message));
      return;
    }
    case VoucherField::kNumber:
      number_->setFocus();
      return;
    case VoucherField::kNone:
      if (!refusal.message.empty()) TellRefusal(refusal.message);
      return;
  }
}

// Tells a refusal and, if it says that another desk changed the same data, offers to load the
// stored voucher. Yes replaces what was typed with the stored state; any other answer leaves the
// input as it is.
void VoucherWindow::TellRefusal(const std::string& message) {
  // The message for an empty field name serves as a pattern, cut at 】. A refusal such as
  // 此单据的【金额】已被他人更改，不能保存！ begins with the part up to 【 and ends with the part from 】 on, so it
  // matches whichever field it names.
  const std::string field_moved = MoneyFieldMovedText("");
  const std::size_t caption_at = field_moved.find("】");
  const bool moved =
      message == kMoneyLinesMovedText || (message.starts_with(field_moved.substr(0, caption_at)) &&
                                          message.ends_with(field_moved.substr(caption_at)));
  // A voucher without a stored id has nothing to load again, so it gets the plain message.
  if (!moved || LeadingInteger(voucher_id_) <= 0) {
    ShowMessageBox(Q(message));
    return;
  }
  if (ShowMessageBox(Q(message + std::string(kVoucherReloadQuestion)), 4 + 32, QStringLiteral("提示")) !=
      ui::kAnswerYes)
    return;
  head_row_ = Controller().LoadHead(voucher_id_);
  LoadVoucher();
}

// Takes a save's reply as settled if it yields a document id, and then shows that document. The id
// is put into the head first because ShowSavedVoucher reads it from there. False means that
// nothing was touched and the reply is still the caller's to handle.
bool VoucherWindow::TakeSettledSave(const std::string& reply) {
  const std::string id = SettledDocumentId(reply, voucher_id_);
  if (id.empty()) return false;
  head_row_.SetID(LeadingInteger(id));
  ShowSavedVoucher();
  return true;
}

std::string VoucherWindow::ShownDocumentNumber() const {
  return number_->text().toStdString();
}

// Turns the window to the stored voucher: a new one gets its id here and loses the new mark, which
// PrintPreview may ask about. Without an id in the head it does nothing.
void VoucherWindow::ShowSavedVoucher() {
  if (head_row_.GetID() <= 0) return;
  voucher_id_ = std::to_string(head_row_.GetID());
  head_row_ = Controller().LoadHead(voucher_id_);
  new_mark_ = false;
  LoadVoucher();
}

// After a refused save, looks whether the voucher's audit state has moved in the database. If so,
// the window takes that state and its locks, keeps what was typed, and returns the message about
// the move in place of the refusal; otherwise the refusal comes back unchanged.
std::string VoucherWindow::TakeStoredAuditState(const std::string& refusal) {
  if (refusal.empty() || LeadingInteger(voucher_id_) <= 0) return refusal;
  const Row stored = Controller().LoadHead(voucher_id_);
  Row shown;
  shown.Set("SH", audit_state_);
  std::string moved = TakeMovedAuditState(stored, head_row_, shown);
  if (moved.empty()) return refusal;
  // Only the three audit fields of the shown head are renewed. The others keep their first shown
  // values, so a change by another desk to, say, the remark can still be noticed at the next save.
  for (const char* key : {"SH", "SHYG", "SHRQ"}) shown_head_.Set(key, stored.Get(key));
  audit_state_ = stored.Get("SH");
  ShowAuditLocks();
  return moved;
}

// Stores the remark alone, sending along the audit state and the remark as shown for comparison.
// It shows the outcome itself, so the returned text, empty on success, is for deciding and not for
// showing again.
std::string VoucherWindow::SaveAuditedRemark() {
  const std::string error =
      Controller().SaveRemark(voucher_id_, S(remark_->text()), audit_state_, shown_head_.Get("BZ"));
  if (error.empty()) {
    head_row_.Set("BZ", S(remark_->text()));
    // The shown remark moves along with the stored one; a second save from this window would
    // otherwise be compared with the old text.
    shown_head_.Set("BZ", S(remark_->text()));
    ClearChanged();
    ShowMessageBox(Q(kVoucherSavedRemarkText));
    return {};
  }
  const std::string shown = TakeStoredAuditState(error);
  ShowMessageBox(Q(shown));
  return shown;
}

void VoucherWindow::AfterToolbarSave() {
  if (habit_->isChecked()) {
    // Without the right to a new voucher this does nothing, and the saved one stays on screen.
    NewVoucher();
  } else {
    Close();
  }
}

// Setting the index from code does not emit activated, so the change is marked by hand. Returning
// false lets the key go on to its usual handling.
void VoucherWindow::ClearOnDeleteKey(QComboBox* combo) {
  ui::OnEvent(combo, QEvent::KeyRelease, [this, combo](QEvent* event) {
    if (VirtualKeyCode(static_cast<QKeyEvent*>(event)->key()) != kDeleteKey) return false;
    combo->setCurrentIndex(-1);
    MarkChanged();
    return false;
  });
}

void VoucherWindow::MarkChanged() {
  if (!loading_) changed_ = true;
}

// No choice and an item whose data is 0 or less both give an empty string; an item with data 12
// gives "12". Callers can therefore test for empty alone.
std::string VoucherWindow::ChosenId(const QComboBox& combo) const {
  const long long id = combo.currentIndex() < 0 ? 0 : combo.currentData().toLongLong();
  return id > 0 ? std::to_string(id) : std::string();
}

bool VoucherWindow::PickPartnerInto(QComboBox& partner) {
  // The picker's values are shared, so they are reset before the mode is set; otherwise settings
  // from an earlier pick would still apply.
  Picker() = PickerValues();
  Picker().mode_tag = "khsj";
  const std::string chosen = OpenPicker(this);
  if (chosen.empty()) return false;
  SelectComboItemById(Session().data_service(), "khsj", partner, chosen);
  MarkChanged();
  return true;
}

// Collects the head as it now stands in the controls, along with the state it was shown in. A
// partner or account name is passed only with an id, so a text without a chosen item does not
// count as a choice.
void VoucherWindow::ReadHeadInput(VoucherHeadInput& input, const QComboBox& partner) const {
  input.voucher_id = voucher_id_;
  input.shown_state = audit_state_;
  // Pointers to this window's own members, not copies: the input must not outlive the window, and
  // loading a voucher changes what they point to.
  input.shown_head = &shown_head_;
  input.shown_rows = &shown_rows_;
  input.kind_id = kind_id_;
  input.number = S(number_->text());
  input.date = S(date_->date().toString(QStringLiteral("yyyy-MM-dd")));
  input.partner_id = ChosenId(partner);
  input.partner_name = input.partner_id.empty() ? std::string() : S(partner.currentText());
  input.staff_id = ChosenId(*staff_);
  input.account_id = ChosenId(*account_);
  input.account_name = input.account_id.empty() ? std::string() : S(account_->currentText());
  input.settlement_mode = S(settlement_->currentText());
  input.remark = S(remark_->text());
  input.options = options_;
  input.operator_name = Session().staff_name;
  input.store_id = Session().store_id;
  input.now = TodayAndTime();
}

std::string VoucherWindow::TodayAndTime() const {
  return SessionStampText();
}

// The question about unsaved changes comes before the step, since loading the neighbour overwrites
// the controls. At either end of the list the current voucher stays as it is and only a message
// appears.
void VoucherWindow::Navigate(bool next) {
  if (GuardsChanges() && !ConfirmLeave()) return;
  const Row found = Controller().Step(navigation_condition_, voucher_id_, next);
  if (found.GetID() <= 0) {
    ShowMessageBox(Q(next ? shape_.last_text : shape_.first_text));
    return;
  }
  head_row_ = found;
  voucher_id_ = std::to_string(found.GetID());
  new_mark_ = false;
  LoadVoucher();
}

void VoucherWindow::Unaudit() {
  if (!CheckPermission(kVoucherUnauditRight)) {
    ShowMessageBox(Q(kVoucherNoUnauditRightText));
    return;
  }
  // The controller puts its questions through this callback, and any answer but yes declines. A
  // cancelled un-audit comes back as kCancelledText and passes without a message, since the
  // operator chose it.
  const std::string result = Controller().Unaudit(voucher_id_, [](const std::string& question) {
    return ShowMessageBox(Q(question), 4 + 32, QStringLiteral("提示")) == ui::kAnswerYes;
  });
  if (result.empty()) {
    AfterUnaudit();
  } else if (result != kCancelledText) {
    ShowMessageBox(Q(result));
  }
}

// The head is read again because the un-audit changed it in the database; loading it brings the
// new audit state and its locks into the window.
void VoucherWindow::AfterUnaudit() {
  head_row_ = Controller().LoadHead(voucher_id_);
  LoadVoucher();
}

void VoucherWindow::PrintPreview() {
  if (!CheckPermission(VoucherPrintRight(kind_id_), true)) return;
  const std::string template_id = ChosenId(*print_templates_);
  if (template_id.empty()) {
    ShowMessageBox(Q(kVoucherNoTemplateText));
    return;
  }
  // Printing is given the voucher's id and not the contents of the controls, so a window that
  // needs a saved voucher turns a new one away here.
  if (PrintNeedsSavedVoucher() && new_mark_) {
    ShowMessageBox(Q(kVoucherSaveFirstText));
    return;
  }
  static_cast<void>(PrintWithTemplate(template_id, voucher_id_, this));
}

void VoucherWindow::DesignTemplate() {
  if (!CheckPermission(VoucherDesignRight(kind_id_), true)) return;
  const std::string template_id = ChosenId(*print_templates_);
  if (template_id.empty()) {
    ShowMessageBox(Q(kVoucherNoTemplateText));
    return;
  }
  // The designer gets its template through a window parameter, which has to be set before the
  // window is opened.
  SetWindowParam(kPrintTemplateIdParam, template_id);
  if (const ModuleEntry* entry = FindModule(kPrintTemplateDesignerEntry, true)) OpenEntry(*entry);
}

// Writes the same section, key and words that OpenKind reads, so both places have to change
// together.
void VoucherWindow::OnSaveHabitToggled() {
  (void)IniFile(Session().sys_ini_path().string())
      .Write(kVoucherHabitSection, shape_.habit_key, habit_->isChecked() ? "真" : "假");
}

// Returns whether the window may leave the voucher. No drops the changes, yes leaves only if the
// save succeeds, and any other answer stays.
bool VoucherWindow::ConfirmLeave() {
  if (!changed_) return true;
  const int answer = ShowMessageBox(Q(kVoucherChangedQuestion), 3 + 32, QStringLiteral("提示"));
  if (answer == ui::kAnswerNo) return true;
  if (answer != ui::kAnswerYes) return false;
  ShowSaving(true);
  const bool saved = Save(false);
  // The cover comes down after a failed save as well; left up, it would block the input and keep
  // the window from closing.
  ShowSaving(false);
  return saved;
}

// Refuses while the cover is up, because ShowSaving processes events and a close arriving then
// would take the window away in the middle of a save.
bool VoucherWindow::OnCanClose() {
  if (cover_->isVisible()) return false;
  return !GuardsChanges() || ConfirmLeave();
}

// Lays out from both ends and gives the grid what is left. At a height of 560 the footer starts at
// 560 - 30 - 10 - 70 = 450 and the grid at 134, which leaves it 316; a low window still gets a
// grid of 60.
void VoucherWindow::OnResize() {
  const int w = width();
  const int h = height();
  nav_toolbar_->setGeometry(0, 0, w, kBarHeight);
  head_frame_->setGeometry(0, kHeadTop, w, kHeadHeight);
  stamp_->move(w - 130, 30);
  const int footer_top = h - kBarHeight - 10 - kFooterHeight;
  const int grid_top = kHeadTop + kHeadHeight + 2;
  grid_->setGeometry(0, grid_top, w, std::max(60, footer_top - grid_top));
  footer_->setGeometry(0, footer_top, w, kFooterHeight);
  remark_->setGeometry(56, 38, std::max(100, w - 66), 24);
  action_toolbar_->setGeometry(0, h - kBarHeight, 300, kBarHeight);
  print_templates_->move(310, h - kBarHeight + 3);
  cover_->setGeometry(0, 0, w, h);
}

}  // namespace vz
