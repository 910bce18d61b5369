/*
 * Builds and runs the editing window for one stock document: head fields, a grid of part lines,
 * and a footer with account, settlement and totals. OnCreate reads the hand-over parameters, then
 * the kind and its layout, and ends in LoadDocument, which fills the window from stored rows or a
 * new head. Edits copy the grid into a LinesGrid, change it and write it back before the totals
 * are recomputed. SaveDocument hands the controller the entries plus the state last loaded or
 * saved, so that changes made elsewhere can be noticed. Save and audit steps return a text, and an
 * empty one means success.
 */
#include "client/stock/goods_document_window.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/data/data_client.h"
#include "client/documents/customer_fields.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/forms/date_typing.h"
#include "client/forms/document_form_layout.h"
#include "client/forms/field_captions.h"
#include "client/forms/field_panel.h"
#include "client/forms/key_steps.h"
#include "client/forms/panel_customer_fields.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/head_panel_fields.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/not_a_number_mark.h"
#include "client/shell/partner_edit_params.h"
#include "client/shell/permission.h"
#include "client/shell/picker_window.h"
#include "client/shell/region_and_name_choices.h"
#include "client/shell/window_labels.h"
#include "client/stock/goods_document_controller.h"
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

// The business nature of a purchase: its partner is a supplier.
constexpr std::string_view kPurchaseNature = "3";

// The controls are built with these sizes and OnResize reuses the heights, so both agree on where
// things start: the head area begins at 41 + 34 = 75.
constexpr int kWidth = 1000;
constexpr int kHeight = 640;
constexpr int kNavHeight = 40;
constexpr int kNumberTop = 41;
constexpr int kNumberHeight = 34;
constexpr int kFooterHeight = 76;
constexpr int kRowHeight = 24;

// The label is registered under its name, which is how OnCreate finds and hides the labels of the
// settlement boxes.
QLabel* AddLabel(ui::Window& window, QWidget* parent, const QString& name, const QString& text,
                 const QRect& rect) {
  auto* label = window.Add<QLabel>(name, rect, parent);
  label->setText(text);
  return label;
}

// Columns shown as tick boxes instead of text. ShowLines, ReadGrid and WriteGrid all ask here, so
// a new tick column added to this list is handled alike in all three.
bool IsTickKey(std::string_view key) {
  return key == "JJRK" || key == "XHY" || key == "XAZ";
}

}  // namespace

// Sets up what does not depend on the document's kind. Fields, grid columns and toolbar buttons
// wait for OnCreate, which knows the kind and its layout.
GoodsDocumentWindow::GoodsDocumentWindow() : head_panel_(std::make_unique<FieldPanel>()) {
  setWindowTitle(QStringLiteral("单据"));
  resize(kWidth, kHeight);
  BindStoredColumns(*head_panel_, "wxsj");
  BuildControls();
}

// Defined here, where the included headers complete the types held by the unique pointers;
// destroying such a pointer needs the full type.
GoodsDocumentWindow::~GoodsDocumentWindow() = default;

// The names given to Add are the keys that Find uses later, in OnCreate and in the tests, so
// renaming a control here breaks those lookups without a compile error.
void GoodsDocumentWindow::BuildControls() {
  using ui::Canvas;
  nav_canvas_ = Add<Canvas>(QStringLiteral("画板导航"), QRect(0, 0, kWidth, kNavHeight));
  // Serves as the pattern BuildToolbarFromLayout makes the strip's buttons from, and is hidden
  // because it is not a button of the strip itself.
  nav_template_ = Add<ui::Button>(QStringLiteral("超级按钮导航"), QRect(0, 0, 60, 32), nav_canvas_);
  nav_template_->hide();
  // Every button of the strip reports its clicks through the template.
  connect(nav_template_, &ui::Button::Clicked, this,
          [this](ui::Button* clicked) { OnToolbarCommand(ui::Tag(clicked)); });

  number_canvas_ = Add<Canvas>(QStringLiteral("画板3"), QRect(0, kNumberTop, kWidth, kNumberHeight));
  AddLabel(*this, number_canvas_, QStringLiteral("标签日期"), QStringLiteral("日期"), QRect(10, 6, 36, 24));
  date_box_ = Add<ui::DateBox>(QStringLiteral("日期框"), QRect(48, 5, 130, 24), number_canvas_);
  AddLabel(*this, number_canvas_, QStringLiteral("标签单号"), QStringLiteral("单号"), QRect(196, 6, 36, 24));
  number_box_ = Add<QLineEdit>(QStringLiteral("单号编辑框"), QRect(234, 5, 200, 24), number_canvas_);
  LimitToColumn(*number_box_, "wxsj", "BH", QStringLiteral("单号"));
  linked_order_ =
      AddLabel(*this, number_canvas_, QStringLiteral("标签关联工单"), QString(), QRect(460, 6, 300, 24));
  linked_order_->setStyleSheet(QStringLiteral("color:#0000c0;"));

  head_canvas_ = Add<Canvas>(QStringLiteral("画板1"), QRect(0, kNumberTop + kNumberHeight, kWidth, 80));
  // One edit box is shared by the head fields: the panel gets it through Attach, so text being
  // typed may sit here and not yet in the field's own value.
  head_edit_ = Add<QLineEdit>(QStringLiteral("编辑框1"));

  tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(0, 200, kWidth, 300));
  auto* page = new QWidget;
  tabs_->addTab(page, QStringLiteral("货品明细"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格配件"), QRect(0, 0, kWidth - 8, 260), page);

  footer_ = Add<QFrame>(QStringLiteral("外形框2"), QRect(0, kHeight - kFooterHeight, kWidth, kFooterHeight));
  add_line_ = Add<ui::Button>(QStringLiteral("超级按钮配件加"), QRect(10, 6, 60, 26), footer_);
  add_line_->setText(QStringLiteral("增行"));
  delete_line_ = Add<ui::Button>(QStringLiteral("超级按钮配件删"), QRect(76, 6, 60, 26), footer_);
  delete_line_->setText(QStringLiteral("删行"));
  AddLabel(*this, footer_, QStringLiteral("标签摘要"), QStringLiteral("摘要："), QRect(10, 42, 48, 26));
  remark_ = Add<QLineEdit>(QStringLiteral("备注编辑框"), QRect(58, 42, 420, 26), footer_);
  LimitToColumn(*remark_, "wxsj", "BZ", QStringLiteral("摘要"));
  AddLabel(*this, footer_, QStringLiteral("标签18"), QStringLiteral("帐户："), QRect(150, 6, 48, 26));
  account_ = Add<QComboBox>(QStringLiteral("帐户组合框"), QRect(198, 6, 160, 26), footer_);
  AddLabel(*this, footer_, QStringLiteral("标签合计"), QStringLiteral("合计金额"), QRect(370, 6, 64, 26));
  payable_ = Add<QLineEdit>(QStringLiteral("应付金额编辑框"), QRect(434, 6, 110, 26), footer_);
  // Read-only because RecomputeTotals writes the sum of the lines here; a typed amount would be
  // lost at the next edit.
  payable_->setReadOnly(true);
  AddLabel(*this, footer_, QStringLiteral("标签7"), QStringLiteral("结算："), QRect(556, 6, 48, 26));
  paid_ = Add<QComboBox>(QStringLiteral("本次结算编辑框"), QRect(604, 6, 120, 26), footer_);
  paid_->setEditable(true);
  // The two entries are shortcuts, not amounts: OnSettlementChoice replaces the first with the
  // document's total and the second with 0.
  paid_->addItem(QStringLiteral("＝货款合计"));
  paid_->addItem(QStringLiteral("＝零"));
  // Adding the first item to an empty combo box selects it, so the selection and the text are
  // cleared to start with a blank settlement.
  paid_->setCurrentIndex(-1);
  paid_->setEditText(QString());
  AddLabel(*this, footer_, QStringLiteral("标签10"), QStringLiteral("优惠："), QRect(736, 6, 48, 26));
  discount_ = Add<QLineEdit>(QStringLiteral("优惠编辑框"), QRect(784, 6, 100, 26), footer_);
  discount_button_ = Add<ui::Button>(QStringLiteral("超级按钮7"), QRect(890, 6, 60, 26), footer_);
  discount_button_->setText(QStringLiteral("优惠"));

  audit_stamp_ = AddAuditStamp(*this, QStringLiteral("图形按钮_审核图"),
                               QRect(kWidth - 130, kNumberTop + 1, 110, kNumberHeight - 2));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  auto* document_menu = Add<QMenu>(QStringLiteral("单据"));
  // Kept in a member because SetAuditedState has to switch it off for an audited document.
  reference_item_ = document_menu->addAction(QStringLiteral("引用单据"));
  connect(reference_item_, &QAction::triggered, this, [this] { OpenReference(); });
  connect(document_menu->addAction(QStringLiteral("列配置")), &QAction::triggered, this,
          [this] { OnColumnSetup(); });
  connect(document_menu->addAction(QStringLiteral("表头显示方式")), &QAction::triggered, this,
          [this] { OnHeaderArrangement(); });
  auto* save_menu = Add<QMenu>(QStringLiteral("保存"));
  connect(save_menu->addAction(QStringLiteral("直接保存并新建")), &QAction::triggered, this,
          [this] { SaveAndNew(); });
  save_menu->addSeparator();
  habit_new_ = save_menu->addAction(QStringLiteral("习惯:保存后新建"));
  habit_new_->setCheckable(true);
  habit_close_ = save_menu->addAction(QStringLiteral("习惯:保存后关闭"));
  habit_close_->setCheckable(true);
  // Qt changes the check mark before it sends triggered, so the handler already sees the item's
  // new state.
  connect(habit_new_, &QAction::triggered, this, [this] { OnSaveHabit(habit_new_); });
  connect(habit_close_, &QAction::triggered, this, [this] { OnSaveHabit(habit_close_); });
  auto* audit_menu = Add<QMenu>(QStringLiteral("审核"));
  audit_item_ = audit_menu->addAction(QStringLiteral("审核单据"));
  connect(audit_item_, &QAction::triggered, this, [this] { SaveOrAudit(true); });
  unaudit_item_ = audit_menu->addAction(QStringLiteral("取消审核"));
  connect(unaudit_item_, &QAction::triggered, this, [this] { UnauditDocument(); });

  connect(grid_, &ui::Grid::CellEdited, this, &GoodsDocumentWindow::OnCellEdited);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, &GoodsDocumentWindow::OnGridDoubleClick);
  connect(add_line_, &ui::Button::Clicked, this, [this](ui::Button*) { AddLine(); });
  connect(delete_line_, &ui::Button::Clicked, this, [this](ui::Button*) { DeleteLine(); });
  // The activated signal comes from the user's choice and not from setCurrentIndex, so the handler
  // can reset the index without calling itself again.
  connect(paid_, qOverload<int>(&QComboBox::activated), this, &GoodsDocumentWindow::OnSettlementChoice);
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, &GoodsDocumentWindow::OnBalloonChoice);
  // The Return key of the main block and the Enter key of the number pad are treated alike and
  // passed on as 13. Returning true keeps the key from being handled any further.
  ui::OnEvent(head_edit_, QEvent::KeyPress, [this](QEvent* event) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    OnEditKey(13);
    return true;
  });
}

// Ends an opening that cannot go on. OnCreate returns right after it, because without a kind or
// its steps the rest of the set-up has nothing to work with.
void GoodsDocumentWindow::Abandon(std::string_view message) {
  ShowMessageBox(Q(message));
  HideBusyIndicator();
  Destroy();
}

// The loaded kind row is asked first; until it is there, or if it has no ID, the kind handed over
// in the window parameter is used.
std::string GoodsDocumentWindow::KindId() const {
  return kind_row_.Get("ID").empty() ? kind_id_ : kind_row_.Get("ID");
}

// Gives "0" when no account is selected and also when the item's data is not positive, so callers
// can test for a chosen account with a plain comparison above zero.
std::string GoodsDocumentWindow::AccountId() const {
  const long long id = account_->currentIndex() < 0 ? 0 : account_->currentData().toLongLong();
  return std::to_string(id > 0 ? id : 0);
}

// The order matters: parameters, services, kind and layout, then toolbar, head panel and grid, and
// LoadDocument last, since it writes into all of these.
void GoodsDocumentWindow::OnCreate() {
  kind_id_ = WindowParam(kGoodsKindParam);
  document_id_ = WindowParam(kGoodsIdParam);
  prefill_ = WindowParam(kGoodsPrefillParam);
  // The hand-over is this window's alone: another goods window opened while this one stays open (the
  // stock-take's adjustment is not modal) starts without it.
  SetWindowParam(kGoodsPrefillParam, "");
  documents_ = std::make_unique<DocumentService>(Session().data_client());
  documents_->SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  // The controller works on the document service created just above, so the service has to exist
  // first and already know the operator.
  controller_ = std::make_unique<GoodsDocumentController>(*documents_, GetTableGateway());

  kind_row_ = controller_->KindRow(kind_id_);
  if (kind_row_.Get("MC").empty()) return Abandon(kGoodsNoSuchKindText);
  // The kind's KMC picks the layout text, and the same call fills options_. A missing step
  // direction stops the opening, as the direction decides among other things how PickParts limits
  // the parts.
  layout_ = Session().layouts().GetLayoutText(kind_row_.Get("KMC"), &options_);
  if (options_.GetStep1Direction().empty()) return Abandon(kGoodsNoStepText);

  BuildToolbarFromLayout(*nav_canvas_, toolbar_, *nav_template_, "djdh", Session().layouts(),
                         &ToolbarIcons());
  PlaceToolbar();

  const std::string kind = KindId();
  // Fixed once on opening from the kind, right 90011 and the session's store; stepping through
  // documents is bound by it for the window's lifetime.
  navigation_condition_ = GoodsNavigationCondition(kind, CheckPermission("90011"), Session().store_id);
  unaudit_item_->setEnabled(CheckPermission(kUnauditRight));
  print_templates_ = controller_->PrintTemplates(kind);

  const ComboFill accounts =
      GetTableGateway().FillAccountCombo(" where (BH like '1001%' or BH like '1002%') and XS <> '真'", -1);
  account_->clear();
  for (const ComboItem& item : accounts.items) {
    account_->addItem(Q(item.caption), QVariant::fromValue<qlonglong>(item.data));
  }
  // No account is preselected, so AccountId gives "0" until one is chosen or a loaded head brings
  // one, and SaveAndAudit can insist on a deliberate choice.
  account_->setCurrentIndex(-1);

  head_panel_->Attach(head_canvas_, head_edit_);
  LoadHeaderFields(layout_, *head_panel_, 1);
  // The same section and key are written by OnHeaderArrangement; 5 columns apply until the
  // operator has set a number of his own.
  const std::string columns =
      IniFile(Session().sys_ini_path().string()).Read("单据头排列", "进销" + kind, "5");
  head_panel_->Layout(10, 10, 26, static_cast<int>(LeadingInteger(columns)));
  head_panel_->AddEventHandler(kOpenValueListEvent, [this] { OpenFieldLookup(); });
  head_panel_->AddEventHandler(kDropDownPickedEvent, [this] { FillContactFields(); });
  head_panel_->SetLookupKeys("'YGID','KFID','TOKFID','YJYGID'");

  // One row remains, the heading. The lines' rows begin at 1, which is why the loops over lines in
  // this class start there.
  grid_->SetRowCount(1);
  // Grid column j shows item j of grid_columns_, both counted from 1. One more column behind them
  // holds the part's id, and column 0 holds the line number.
  grid_columns_ = SetUpLinesGrid(*grid_, layout_);
  LimitLinesToColumns(*grid_, grid_columns_);
  for (int row = 0; row < grid_->RowCount(); ++row) grid_->SetRowHeight(row, kRowHeight);
  // source_lines_ runs beside the grid: the entry at row - 1 belongs to that row. Rows are
  // therefore inserted together with it or, as in WriteGrid, the whole vector is replaced
  // afterwards.
  source_lines_.clear();
  InsertGridRowAfter(*grid_, &source_lines_);

  // A document is typed with keys alone: a part code typed into a line's 编号 finds the part, or opens
  // the parts picker searched for the typed text.
  GridSteps lines;
  lines.grid = grid_;
  lines.lookup_column = ColumnOfKey("BH");
  lines.id_column = grid_->ColumnCount() - 1;
  // The audit state is asked when the key arrives, not when the steps are set up, because the same
  // window can be audited and opened again while it lives.
  lines.lookup = [this](int row, const QString& typed) {
    if (audit_state_ != kGoodsAuditedState) PickParts(row, S(typed));
  };
  lines.add_line = [this] {
    if (audit_state_ != kGoodsAuditedState) AddLine();
  };
  new KeySteps(*this, {number_canvas_, tabs_, footer_}, {head_panel_.get()}, std::move(lines));

  // Kinds that do not post to finance lose the account, settlement and discount boxes. They are
  // only hidden: SaveDocument still reads them, and the total stays in view.
  if (options_.GetPostFinance() != "1") {
    for (const char* name :
         {"标签18", "帐户组合框", "标签7", "本次结算编辑框", "标签10", "优惠编辑框", "超级按钮7"}) {
      if (QWidget* control = Find<QWidget>(Q(name))) control->hide();
    }
  }

  const std::string habit =
      IniFile(Session().sys_ini_path().string()).Read(" 单据：" + kind, "习惯保存后", "");
  habit_new_->setChecked(habit == S(habit_new_->text()));
  // At most one habit is ticked, since SaveOrAudit asks for the new document first and would
  // ignore the other.
  habit_close_->setChecked(!habit_new_->isChecked() && habit == S(habit_close_->text()));

  LoadDocument();
}

// Clears the hand-over once more when the window goes, so a prefill set while it was open does not
// reach the next goods window.
void GoodsDocumentWindow::OnDestroy() {
  SetWindowParam(kGoodsPrefillParam, "");
}

// Fills the window for document_id_. A number above zero loads the stored document; an empty id
// counts as 0 and starts a new one, which is why callers clear the id to get a new document.
void GoodsDocumentWindow::LoadDocument() {
  ShowBusyIndicator(this);
  Row head;
  if (LeadingInteger(document_id_) > 0) {
    head = controller_->LoadHead(document_id_);
  } else {
    head = GoodsDocumentController::NewHead(KindId(), FormatDateText(GetSessionDateTime(), 3),
                                            Session().store_id, Session().current_staff);
    // The prefill may change the new head and supply its lines, so it has to run before either is
    // shown.
    stored_lines_ = controller_->ApplyPrefill(prefill_, head);
    // Kept apart from prefill_, because the first save still needs what was handed over, while
    // later new documents in this window get just what PrefillForLaterDocuments leaves.
    handed_ = prefill_;
    prefill_ = GoodsDocumentController::PrefillForLaterDocuments(prefill_);
  }
  // Two copies with different tasks: head_row_ is the working row that a save updates, shown_row_
  // the state to compare with when another desk may have changed the document.
  head_row_ = head;
  shown_row_ = head;
  ShowHead(head);
  if (LeadingInteger(document_id_) > 0) {
    held_lines_ = controller_->LoadHeldLines(document_id_);
    stored_lines_ = controller_->LoadLines(document_id_);
  } else {
    held_lines_.Clear();
  }
  ShowLines();

  QString caption = Q(kind_row_.Get("MC"));
  if (!head.Get("ZDYG").empty()) caption += QStringLiteral("  制单:") + Q(head.Get("ZDYG"));
  setWindowTitle(caption);
  // Comes after ShowLines because read-only is set on the rows that exist, and after ShowHead
  // because that is where audit_state_ is taken from the row.
  SetAuditedState(audit_state_ == kGoodsAuditedState);
  RecomputeTotals();
  // Taken after the totals, since RecomputeTotals may rewrite amounts; taken earlier, an untouched
  // document could look changed at the next save.
  shown_lines_ = LinesText();
  shown_line_rows_ = GoodsLineRowTexts(ReadGrid());
  HideBusyIndicator();
}

// Fills the head from one row. Fields that store an id show the name and keep the id as their
// data, which FieldData returns and the save needs.
void GoodsDocumentWindow::ShowHead(const Row& head) {
  for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
    const std::string key = head_panel_->GetFieldKey(i);
    const std::string stored = head.Get(key);
    if (key == "KFID" || key == "TOKFID" || key == "YGID" || key == "YJYGID") {
      const std::string name = key == "KFID" || key == "TOKFID" ? controller_->WarehouseName(stored)
                                                                : controller_->EmployeeName(stored);
      // A name is shown for a positive id that was found. Otherwise the stored text itself is
      // shown, so an id without a record stays visible instead of turning blank.
      head_panel_->SetFieldRecord(i, LeadingInteger(stored) > 0 && !name.empty() ? name : stored, stored);
    } else if (key == "DWID") {
      // The customer name written on the document goes before the partner record's name, so a
      // document shows the name it was made out to.
      head_panel_->SetFieldRecord(
          i, head.Get("KHXM").empty() ? controller_->PartnerName(stored) : head.Get("KHXM"), stored);
    } else {
      head_panel_->SetFieldValue(i, stored);
    }
  }
  audit_state_ = head.Get("SH");
  number_box_->setText(Q(head.Get("BH")));
  const std::optional<DateTime> date = ParseDateTime(head.Get("RQ"));
  // A missing or unreadable date falls back to the session's clock. Seconds are dropped, as the
  // time is built from hour and minute.
  const DateTime when = date ? *date : GetSessionDateTime();
  date_box_->setDateTime(QDateTime(QDate(when.year, when.month, when.day), QTime(when.hour, when.minute)));

  // When no item carries -1, findData also returns -1 and the selection is cleared, so the account
  // of the document shown before does not remain.
  account_->setCurrentIndex(account_->findData(QVariant::fromValue<qlonglong>(-1)));
  SelectOrLoadComboItem(*account_, LeadingInteger(head.Get("ZHID")), "kjkm", GetTableGateway());
  payable_->setText(Q(ShownAmount(head.Get("HJJE"))));
  paid_->setEditText(Q(ShownAmount(head.Get("BCJS"))));
  discount_->setText(Q(head.Get("YHJE")));
  remark_->setText(Q(head.Get("BZ")));

  // The order number and a positive order id are both needed; with either one missing the label is
  // emptied and hidden.
  const bool linked = !head.Get("GDBH").empty() && LeadingInteger(head.Get("GDID")) > 0;
  linked_order_->setText(linked ? Q(kGoodsLinkedOrderCaption) + Q(head.Get("GDBH")) : QString());
  linked_order_->setVisible(linked);
}

// Rebuilds the grid from stored_lines_. Both the rows and the source entries are emptied first so
// that they start level again.
void GoodsDocumentWindow::ShowLines() {
  grid_->SetRowCount(1);
  source_lines_.clear();
  const int last_column = grid_->ColumnCount() - 1;
  const std::string nature = options_.GetStep1Nature();
  for (int i = 1; i <= stored_lines_.GetCount(); ++i) {
    const Row line = stored_lines_.GetItem(i);
    const int row = InsertGridRowAfter(*grid_, &source_lines_, grid_->RowCount() - 1);
    // A line taken over from an earlier one keeps its source, so that saving again takes the same
    // quantity over instead of handing it back.
    if (LeadingInteger(line.Get("TYDID")) > 0 && static_cast<std::size_t>(row) <= source_lines_.size())
      source_lines_[static_cast<std::size_t>(row - 1)] = line.Get("TYDID");
    grid_->SetText(row, 0, QString::number(row));
    for (int j = 1; j <= grid_columns_.GetCount(); ++j) {
      const std::string key = grid_columns_.GetItem(j).Get("LM");
      if (key == "SL") {
        grid_->SetText(row, j, Q(ShownLineQuantity(line, nature)));
      } else if (IsTickKey(key)) {
        grid_->SetChecked(row, j, line.Get(key) == "真");
      } else {
        grid_->SetText(row, j, Q(line.Get(key)));
      }
    }
    grid_->SetText(row, last_column, Q(line.Get("PJID")));
    // The stored line's id goes along as the row key. ReadGrid passes it on, so a save can tell
    // which stored line a row stands for even after rows were added or deleted.
    grid_->SetRowKey(row, Q(line.Get("MXID")));
  }
  // When the last row holds a part, a free row is added behind it for the next entry.
  if (!grid_->Text(grid_->RowCount() - 1, last_column).isEmpty()) {
    InsertGridRowAfter(*grid_, &source_lines_, grid_->RowCount() - 1);
  }
  for (int row = 0; row < grid_->RowCount(); ++row) grid_->SetRowHeight(row, kRowHeight);
}

// Locks or opens the entry controls. It works in both directions, because an audit can also be
// taken back while the window is open.
void GoodsDocumentWindow::SetAuditedState(bool audited) {
  const int columns = grid_->ColumnCount();
  for (int column = 0; column < columns; ++column) {
    // The heading row keeps each column's standing read-only mark, so opening a document again
    // leaves columns locked that are read-only by layout.
    const bool read_only = audited || grid_->IsReadOnly(0, column);
    if (grid_->RowCount() > 1) grid_->SetReadOnly(QRect(column, 1, 1, grid_->RowCount() - 1), read_only);
  }
  audit_stamp_->setVisible(audited);
  audit_stamp_->raise();
  // Without the right to audit the kind, nothing offers an audit.
  const bool may_audit = CheckPermission(AuditRightOf(KindId()));
  for (const QPointer<ui::Button>& button : toolbar_) {
    if (button && ui::Tag(button) == QLatin1String("sh")) button->setEnabled(may_audit && !audited);
  }
  audit_item_->setEnabled(may_audit && !audited);
  for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) head_panel_->SetFieldReadOnly(i, audited ? 1 : 0);
  // The remark box is missing from this list on purpose of use: SaveDocument can still store a
  // changed remark on an audited document, so it has to stay open for typing.
  for (QWidget* control : std::initializer_list<QWidget*>{account_, paid_, discount_, number_box_, date_box_,
                                                          add_line_, delete_line_}) {
    control->setEnabled(!audited);
  }
  reference_item_->setEnabled(!audited);
}

// Copies the grid into a plain structure for the controller and the line helpers. Row 0 of the
// copy is the heading, so its row numbers match the grid's, while references and line_ids begin
// with the entry for row 1.
LinesGrid GoodsDocumentWindow::ReadGrid() const {
  LinesGrid lines;
  for (int j = 1; j <= grid_columns_.GetCount(); ++j)
    lines.columns.push_back(grid_columns_.GetItem(j).Get("LM"));
  const int columns = grid_->ColumnCount();
  for (int row = 0; row < grid_->RowCount(); ++row) {
    std::vector<std::string> cells(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
      const std::string key = column >= 1 && column <= grid_columns_.GetCount()
                                  ? lines.columns[static_cast<std::size_t>(column - 1)]
                                  : std::string();
      // Tick cells have no text, so they are passed as 1 or 0; the heading row is left as text
      // even in a tick column.
      cells[static_cast<std::size_t>(column)] = row > 0 && IsTickKey(key)
                                                    ? (grid_->IsChecked(row, column) ? "1" : "0")
                                                    : S(grid_->Text(row, column));
    }
    lines.rows.push_back(std::move(cells));
  }
  lines.references = source_lines_;
  // Brought to one entry per line row; rows without an entry get an empty source, which means they
  // were not taken over from another line.
  lines.references.resize(static_cast<std::size_t>(std::max(0, grid_->RowCount() - 1)));
  for (int row = 1; row < grid_->RowCount(); ++row) lines.line_ids.push_back(S(grid_->RowKey(row)));
  lines.current_row = std::max(grid_->CurrentRow(), 0);
  return lines;
}

// Makes one text out of the lines so that two states can be compared with a simple test. Rows
// without a part are skipped, so a free row at the end does not count as a change, and column 0 is
// left out.
std::string GoodsDocumentWindow::LinesText() const {
  const LinesGrid grid = ReadGrid();
  std::string text;
  for (int row = 1; row <= grid.LastRow(); ++row) {
    if (!grid.IsTaken(row)) continue;
    const std::vector<std::string>& cells = grid.rows[static_cast<std::size_t>(row)];
    // Each cell ends in a separator character, and each row in another one. Without them the cells
    // 1 and 23 would give the same text as 12 and 3.
    for (std::size_t column = 1; column < cells.size(); ++column) text += cells[column] + '\x1f';
    const std::size_t entry = static_cast<std::size_t>(row) - 1;
    if (entry < grid.references.size()) text += grid.references[entry];
    text += '\x1e';
  }
  return text;
}

// Puts a changed copy back into the grid. Missing rows are added but surplus ones are not removed,
// so the copy is expected to have at least the rows the grid has.
void GoodsDocumentWindow::WriteGrid(const LinesGrid& lines) {
  const int rows = static_cast<int>(lines.rows.size());
  while (grid_->RowCount() < rows) InsertGridRowAfter(*grid_, nullptr, grid_->RowCount() - 1);
  const int columns = grid_->ColumnCount();
  for (int row = 1; row < rows; ++row) {
    const std::size_t entry = static_cast<std::size_t>(row) - 1;
    grid_->SetRowKey(row, Q(entry < lines.line_ids.size() ? lines.line_ids[entry] : std::string()));
    const std::vector<std::string>& cells = lines.rows[static_cast<std::size_t>(row)];
    for (int column = 1; column < columns && column < static_cast<int>(cells.size()); ++column) {
      const std::string key = column <= grid_columns_.GetCount()
                                  ? lines.columns[static_cast<std::size_t>(column - 1)]
                                  : std::string();
      const std::string& cell = cells[static_cast<std::size_t>(column)];
      // Ticks arrive as 1 from ReadGrid or as 真 in the form the stored lines use, and both count
      // as set.
      if (IsTickKey(key)) {
        grid_->SetChecked(row, column, cell == "1" || cell == "真");
      } else if (S(grid_->Text(row, column)) != cell) {
        grid_->SetText(row, column, Q(cell));
      }
    }
    grid_->SetRowHeight(row, kRowHeight);
  }
  // Replaces the sources as a whole. That is why the rows above are inserted with a null pointer
  // in place of the vector.
  source_lines_ = lines.references;
  source_lines_.resize(static_cast<std::size_t>(std::max(0, grid_->RowCount() - 1)));
}

// Layouts differ by kind, so a column may be absent; -1 then tells the caller, and OnBalloonChoice
// for one stops when there is no price column.
int GoodsDocumentWindow::ColumnOfKey(std::string_view key) const {
  for (int j = 1; j <= grid_columns_.GetCount(); ++j) {
    if (grid_columns_.GetItem(j).Get("LM") == key) return j;
  }
  return -1;
}

// Returns the id behind a field, where FieldValue returns the text shown in it. Both give an empty
// text when the layout has no such field, as field positions begin at 1.
std::string GoodsDocumentWindow::FieldData(std::string_view key) const {
  const int index = head_panel_->FindField(key);
  return index > 0 ? head_panel_->GetFieldData(index) : std::string();
}

std::string GoodsDocumentWindow::FieldValue(std::string_view key) const {
  const int index = head_panel_->FindField(key);
  return index > 0 ? head_panel_->GetFieldValue(index) : std::string();
}

// Recomputes the line amounts and the total from what the grid shows. When no totals can be
// formed, the grid and the total are left as they are.
void GoodsDocumentWindow::RecomputeTotals() {
  const std::optional<GoodsTotals> totals = ComputeGoodsTotals(ReadGrid());
  if (!totals) return;
  const int amount = ColumnOfKey("JE");
  for (const auto& [row, text] : totals->amounts) {
    // Equal amounts are not written again, so just the cells whose result changed are touched.
    if (S(grid_->Text(row, amount)) != text) grid_->SetText(row, amount, Q(text));
  }
  // Marks from the last run are taken away before the new ones are set; otherwise a corrected cell
  // would keep its mark.
  for (const auto& [row, column] : marked_not_numbers_) MarkNotANumber(*grid_, row, column, false);
  marked_not_numbers_ = totals->not_numbers;
  for (const auto& [row, column] : marked_not_numbers_) MarkNotANumber(*grid_, row, column, true);
  // Numbers the rows afresh, which closes the gap after a deleted line and counts an inserted one.
  for (int row = 1; row < grid_->RowCount(); ++row) grid_->SetText(row, 0, QString::number(row));
  payable_->setText(Q(totals->total));
}

void GoodsDocumentWindow::OnCellEdited(int row, int column) {
  // The number column and the part id behind the layout's columns have no key in grid_columns_, so
  // they lead straight to the totals.
  if (row < 1 || column < 1 || column > grid_columns_.GetCount()) {
    RecomputeTotals();
    return;
  }
  const std::string key = grid_columns_.GetItem(column).Get("LM");
  const std::string text = Trim(S(grid_->Text(row, column)));
  if (key == "BH" || key == "PJCB") {
    const Row part = controller_->FindPartByCode(key, text);
    // A code that finds no part leaves the row as typed and shows no message here.
    if (part.GetID() > 0) {
      LinesGrid lines = ReadGrid();
      // The helper fills the line given by current_row, and the edited row need not be the grid's
      // current one any more.
      lines.current_row = row;
      PartLinesRequest request;
      request.ids = std::to_string(part.GetID());
      request.warranty_state = FieldValue("BX");
      request.settlement = true;
      request.partner_id = FieldData("DWID");
      request.warehouse_id = FieldData("KFID");
      request.kind_id = KindId();
      // The typed code replaces the part already on this row; a choice from the picker in
      // PickParts does not ask for that.
      request.overwrite = true;
      const IniFile habits(Session().sys_ini_path().string());
      const std::string message = AddPartLinesToGrid(*documents_, request, lines, &habits);
      WriteGrid(lines);
      if (!message.empty()) ShowMessageBox(Q(message));
    }
  } else if ((key == "SL" || key == "DJ") && TypedAmountValue(text) < -kNumberTolerance &&
             kind_row_.Get("KMC") != "kctz") {
    // A negative quantity or price such as -1 is emptied again, except for the kind kctz. The
    // small tolerance lets a rounding remainder near zero pass.
    ShowMessageBox(Q(kGoodsNegativeText));
    grid_->SetText(row, column, QString());
  }
  RecomputeTotals();
}

// An audited document ignores the double click, as both the picker and the price menu would change
// its lines.
void GoodsDocumentWindow::OnGridDoubleClick(int row, int column) {
  if (audit_state_ == kGoodsAuditedState || row < 1 || column < 1 || column > grid_columns_.GetCount())
    return;
  const std::string key = grid_columns_.GetItem(column).Get("LM");
  if (key == "BH" || key == "MC" || key == "XH" || key == "PJCB") {
    PickParts(row);
  } else if (key == "DJ") {
    // The balloon answers later through OnBalloonChoice, which works on the current row, so the
    // clicked cell has to be made current first.
    grid_->SetCurrentCell(row, column);
    ShowPriceMenu();
  }
}

// Opens the parts picker for one row and adds what was chosen. The picker's values are shared
// between calls, so the caption and the condition are cleared before they may be set again.
void GoodsDocumentWindow::PickParts(int row, std::string_view search) {
  PickerValues& picker = Picker();
  picker.mode_tag = "pjsj";
  picker.search_text = search;
  picker.parts_multi_select = "1";
  picker.price_caption.clear();
  picker.extra_condition.clear();
  // The stock limits apply to outgoing documents whose kind forbids negative stock; in other cases
  // the parts are offered without regard to a warehouse.
  if (DirectionOf(options_) == "o" && options_.GetNoNegativeStock() == "1") {
    const int field = head_panel_->FindField("KFID");
    const std::string old_parts = field > 0 ? head_panel_->GetFieldAttribute2(field) : std::string();
    const std::string kind = field > 0 ? head_panel_->GetFieldAttribute1(field) : std::string();
    picker.price_caption = old_parts == "1" ? "旧件库存" : "库存数量";
    // A chosen warehouse narrows the list to its own stock: with 7001 the condition ends in KFID
    // ='7001'. Without one, the warehouse field's attributes from the layout limit it to
    // warehouses of the same sort.
    const long long warehouse = LeadingInteger(FieldData("KFID"));
    if (warehouse > 0) {
      picker.extra_condition = " and pjkc.KFID ='" + std::to_string(warehouse) + "'";
    } else if (!kind.empty()) {
      // Going through LeadingInteger puts a number into the condition, whatever else the layout's
      // attribute text holds.
      picker.extra_condition = " and kfsj.SX1 ='" + std::to_string(LeadingInteger(kind)) + "'";
      if (!old_parts.empty())
        picker.extra_condition += " and kfsj.SX2 ='" + std::to_string(LeadingInteger(old_parts)) + "'";
    }
  }
  const std::string chosen = OpenPicker(this);
  // Closing the picker without a choice returns an empty text, and the grid is left untouched.
  if (chosen.empty()) return;
  LinesGrid lines = ReadGrid();
  lines.current_row = row;
  PartLinesRequest request;
  request.ids = chosen;
  // Picked parts are added as 保内 regardless of the head, while a code typed into the grid takes
  // the state from the BX field.
  request.warranty_state = "保内";
  request.settlement = true;
  request.partner_id = FieldData("DWID");
  request.warehouse_id = FieldData("KFID");
  request.kind_id = KindId();
  const IniFile habits(Session().sys_ini_path().string());
  const std::string message = AddPartLinesToGrid(*documents_, request, lines, &habits);
  WriteGrid(lines);
  if (!message.empty()) ShowMessageBox(Q(message));
  RecomputeTotals();
}

void GoodsDocumentWindow::ShowPriceMenu() {
  const std::string current = IniFile(Session().sys_ini_path().string()).Read("单价名称", KindId());
  ShowBalloonTipAt(grid_, *balloon_, Q(BuildPriceMenuHtml(layout_, current)));
}

// One balloon serves the print menu and the price menu, so the print choices are tried first and
// what they do not claim is read as a price command.
void GoodsDocumentWindow::OnBalloonChoice(const QString& command) {
  balloon_->Hide();
  if (OnPrintChoice(command)) return;
  const int price = ColumnOfKey("DJ");
  const int last_column = grid_->ColumnCount() - 1;
  // Without a price column in the kind's layout there is nowhere to write a price.
  if (price < 0) return;
  IniFile habits(Session().sys_ini_path().string());
  // Looks the price up for the partner, part, kind and warehouse as they stand now. An empty key
  // names no particular price and leaves the choice to the lookup; a menu command names one.
  const auto price_of = [&](int row, std::string_view key) {
    return GetSmartUnitPrice(
        *documents_, key, {FieldData("DWID"), S(grid_->Text(row, last_column)), KindId(), FieldData("KFID")},
        &habits);
  };
  if (command == QStringLiteral("刷新全部单价")) {
    for (int row = 1; row < grid_->RowCount(); ++row) {
      // Rows without a part id have nothing to look up, and a price would make an empty line look
      // filled.
      if (LeadingInteger(S(grid_->Text(row, last_column))) <= 0) continue;
      grid_->SetText(row, price, Q(price_of(row, "")));
    }
    // Going through the edit handler gives the negative check for the current row and then the
    // recomputed totals for all rows.
    OnCellEdited(grid_->CurrentRow(), price);
    return;
  }
  if (!command.startsWith(QLatin1Char('p'))) return;
  const int row = grid_->CurrentRow();
  // Just the current row gets the new price, and only if it holds a part. The price name is
  // remembered for the kind in either case, so it also marks the menu the next time.
  if (row >= 1 && LeadingInteger(S(grid_->Text(row, last_column))) > 0) {
    grid_->SetText(row, price, Q(price_of(row, S(command))));
  }
  (void)habits.Write("单价名称", KindId(), S(command));
  OnCellEdited(row, price);
}

// The insert adds an empty source entry beside the new row, which keeps source_lines_ level with
// the grid.
void GoodsDocumentWindow::AddLine() {
  InsertGridRowAfter(*grid_, &source_lines_);
  for (int row = 0; row < grid_->RowCount(); ++row) grid_->SetRowHeight(row, kRowHeight);
  RecomputeTotals();
}

// Row 0 is the heading and cannot be removed. The source entry goes with the row: deleting row 2
// erases entry 1, or the lines below would be booked against the wrong earlier lines.
void GoodsDocumentWindow::DeleteLine() {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return;
  grid_->RemoveRow(row);
  if (static_cast<std::size_t>(row - 1) < source_lines_.size())
    source_lines_.erase(source_lines_.begin() + (row - 1));
  RecomputeTotals();
}

// The text is worked out first, because resetting the index to -1 also clears the edit text. With
// a total of 150 the first entry leaves 150 in the box, and the second leaves 0.
void GoodsDocumentWindow::OnSettlementChoice(int index) {
  const QString text = index == 0   ? payable_->text()
                       : index == 1 ? QStringLiteral("0")
                                    : paid_->currentText();
  paid_->setCurrentIndex(-1);
  paid_->setEditText(text);
}

// The call inside is qualified with the namespace because this method has the same name and would
// hide the free function.
void GoodsDocumentWindow::OpenFieldLookup() {
  (void)vz::OpenFieldLookup(*head_panel_, "", 0, head_edit_, "", Session().data_service());
}

void GoodsDocumentWindow::FillContactFields() {
  const std::string balloon = FillPanelCustomerContacts(*head_panel_, *documents_);
  if (!balloon.empty()) ShowBalloonTipAt(head_edit_, *balloon_, Q(balloon));
}

// Looks up the typed text for the field being edited and then refreshes the contact fields, since
// the lookup may have changed the partner.
void GoodsDocumentWindow::OnEditKey(int key_code) {
  if (key_code != 13) return;
  (void)vz::OpenFieldLookup(*head_panel_, S(head_edit_->text()), 13, head_edit_, "",
                            Session().data_service());
  FillContactFields();
}

// Returns an empty text when stored, kCancelledText when there is nothing more to tell the
// operator, and otherwise the message to show. The typed entries stay in the window on a refusal,
// unless the operator agrees to reload.
std::string GoodsDocumentWindow::SaveDocument() {
  // Every save (the toolbar, save-and-new, print with its save, the audit's) takes the kind's right to
  // change its documents, as the vouchers' saves do.
  if (!MayDo(Action::kSaveDocument, KindId())) return std::string(kCancelledText);
  if (audit_state_ == kGoodsAuditedState) {
    if (ShowMessageBox(Q(kGoodsAuditedSaveQuestion), 4 + 32, QStringLiteral("提示")) != 5) {
      return std::string(kCancelledText);
    }
    const std::string remark = S(remark_->text());
    // On an audited document the remark is the one thing stored. Other entries in the window are
    // not sent.
    const std::string refused = controller_->SaveRemark(document_id_, remark, shown_row_);
    if (refused.empty()) {
      // Both copies take the new remark, so the next save compares against what is now stored and
      // does not see its own change as someone else's.
      head_row_.Set("BZ", remark);
      shown_row_.Set("BZ", remark);
      return {};
    }
    // The reason for a refusal is sought in order: a changed audit state first, since that locks
    // or opens the window, then a conflict over fields or lines, and failing both the plain
    // message.
    if (std::string moved = AuditStateMovedOn(); !moved.empty()) return moved;
    if (std::string told = OfferStoredDocument(refused); !told.empty()) return told;
    return refused;
  }
  // Text still in the shared edit box belongs to a field but is not in the panel yet; without this
  // step the field's old value would be saved.
  head_panel_->CommitEdit();
  if (std::string refused = UnreadableDateMessage({head_panel_.get()}); !refused.empty()) return refused;
  std::vector<HeadField> fields = HeadFieldsOfPanel(*head_panel_);
  CustomerQuestions questions;
  // Partners that carry the typed name: the name conflict window asks which one is meant. A typed
  // phone that is exactly one partner's is that partner; among several the operator picks from the
  // field's list instead.
  questions.choose_customer = CustomerChoiceByNameOrPhone(fields, [](const RowSet& candidates) -> long long {
    // One match is taken as the partner meant; none or several give 0, which means no choice.
    return candidates.GetCount() == 1 ? candidates.GetItem(1).GetID() : 0;
  });
  questions.correct_customer = &CorrectCustomerInPartnerEditor;
  const std::string collected =
      CollectHeaderFields(*documents_, fields, head_row_,
                          options_.GetStep1Nature() == kPurchaseNature ? CustomerCaller::kPurchase
                                                                       : CustomerCaller::kGoodsDocument,
                          questions);
  // Done before the refusal is returned, so partner data already settled stays in the panel and
  // need not be asked for again on the next try.
  WriteBackHeadFieldData(*head_panel_, fields);
  if (!collected.empty()) return collected;

  GoodsSaveInput input;
  input.document_id = document_id_;
  input.kind_id = KindId();
  input.number = S(number_box_->text());
  input.date = S(date_box_->date().toString(QStringLiteral("yyyy-MM-dd")));
  // The time of day and the making date from one reading of the session's clock.
  const DateTime now = GetSessionDateTime();
  // The first eleven characters are the date and the blank behind it, as in "2024-05-01 ", so what
  // is left is the time of day. The day itself comes from the date box.
  input.time = FormatDateText(now, 3).substr(11);
  input.account = AccountId();
  input.payable = S(payable_->text());
  input.paid = S(paid_->currentText());
  input.remark = S(remark_->text());
  input.discount = S(discount_->text());
  input.operator_name = Session().staff_name;
  input.now = FormatDateText(now, 3);
  const int warehouse = head_panel_->FindField("KFID");
  input.old_parts_warehouse = warehouse > 0 && head_panel_->GetFieldAttribute2(warehouse) == "1";
  input.grid = ReadGrid();
  input.stored_lines = stored_lines_;
  input.options = options_;
  const bool stored = LeadingInteger(document_id_) > 0;
  // The hand-over belongs to the document's first save; a document that is already stored does not
  // apply it again.
  if (!stored) input.handed = handed_;
  if (stored) {
    // For a stored document the state last shown goes along, so the controller can tell the
    // operator's own changes from those made at another desk. The captions let it name a field in
    // its message.
    input.shown.head = &shown_row_;
    input.shown.lines_changed = LinesText() != shown_lines_;
    input.shown_rows = shown_line_rows_;
    input.shown.line_rows = &held_lines_;
    input.captions = HeadCaptions();
  }
  RowSet lines;
  std::vector<long long> line_ids;
  // On success this fills head_row_, the stored lines and their ids, and the steps below bring the
  // window's copies level with them.
  if (std::string refused = controller_->Save(input, head_row_, lines, &line_ids); !refused.empty()) {
    if (stored) {
      if (std::string moved = AuditStateMovedOn(); !moved.empty()) return moved;
      if (std::string told = OfferStoredDocument(refused); !told.empty()) return told;
    }
    return refused;
  }
  // Each row that holds a part stands for its stored line from now on.
  std::size_t saved = 0;
  // The ids come in the order of the rows that hold a part. If rows 1 and 3 hold parts and the ids
  // are 501 and 502, row 1 gets 501, the free row 2 is passed over and row 3 gets 502.
  for (int row = 1; row < grid_->RowCount() && saved < line_ids.size(); ++row) {
    if (!input.grid.IsTaken(row)) continue;
    grid_->SetRowKey(row, Q(std::to_string(line_ids[saved++])));
  }
  stored_lines_ = lines;
  // Emptied so that a further save does not send the hand-over a second time.
  handed_.clear();
  // From here on the saved state is the one to compare with. The row texts are taken after the
  // keys were set, because ReadGrid carries the keys too.
  shown_row_ = head_row_;
  shown_lines_ = LinesText();
  shown_line_rows_ = GoodsLineRowTexts(ReadGrid());
  // A new document learns its id here, and the held lines below are loaded by it, so the order
  // cannot be turned round.
  document_id_ = std::to_string(head_row_.GetID());
  held_lines_ = controller_->LoadHeldLines(document_id_);
  return {};
}

// Finishes a save whose outcome was unknown at first. An id found in the reply means it was
// stored, so the window loads that document and makes up for an audit that was waiting on it.
bool GoodsDocumentWindow::TakeSettledSave(const std::string& reply) {
  const std::string id = SettledDocumentId(reply, document_id_);
  // Read and cleared in one step before any return, so a waiting audit cannot carry over to a
  // later save.
  const bool audit = std::exchange(audit_when_settled_, false);
  if (id.empty()) return false;
  document_id_ = id;
  // Loaded before the audit because AuditStored works from head_row_, which has to be the stored
  // row.
  LoadDocument();
  if (audit && audit_state_ != kGoodsAuditedState) {
    const std::string refused = AuditStored();
    LoadDocument();
    if (!refused.empty()) ShowMessageBox(Q(refused));
  }
  return true;
}

// Tells what is still missing if the doubtful save turns out to be stored: the audit that was to
// follow, or nothing when a plain save was asked for.
std::string GoodsDocumentWindow::StoredSaveLeftUndone() const {
  return audit_when_settled_ ? std::string(kGoodsAuditLeftUndoneText) : std::string();
}

std::string GoodsDocumentWindow::ShownDocumentNumber() const {
  return number_box_->text().toStdString();
}

// Names for the fields used in conflict messages. The fixed ones cover the boxes outside the
// panel; a caption from the panel replaces a fixed one with the same key, and a blank caption does
// not.
std::map<std::string, std::string> GoodsDocumentWindow::HeadCaptions() const {
  std::map<std::string, std::string> captions = {{"BH", "单号"},       {"RQ", "日期"},       {"BZ", "备注"},
                                                 {"HJJE", "合计金额"}, {"BCJS", "本次结算"}, {"YHJE", "优惠"},
                                                 {"ZHID", "帐户"}};
  for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
    const std::string caption = Trim(head_panel_->GetFieldCaption(i));
    if (!caption.empty()) captions[head_panel_->GetFieldKey(i)] = caption;
  }
  return captions;
}

// Handles refusals caused by a change at another desk. Any other refusal gives an empty text,
// which tells the caller to go on with its own message.
std::string GoodsDocumentWindow::OfferStoredDocument(const std::string& refused) {
  // The message is built with an empty caption and cut at the closing bracket. A refusal that
  // starts with the first part and ends with the second is the same message, whatever field name
  // stands between them.
  const std::string field_moved = GoodsFieldMovedText("");
  const std::size_t caption_at = field_moved.find("】");
  const bool moved =
      refused == kPartLinesMovedText || (refused.starts_with(field_moved.substr(0, caption_at)) &&
                                         refused.ends_with(field_moved.substr(caption_at)));
  if (!moved) return {};
  if (ShowMessageBox(Q(refused + std::string(kGoodsReloadQuestion)), 4 + 32, QStringLiteral("提示")) == 5)
    LoadDocument();
  // Returned for either answer, since the operator has already read the refusal in the question
  // and AfterSave would otherwise show it again.
  return std::string(kCancelledText);
}

// Reads the head again to find out whether the audit state changed meanwhile. An empty result
// means it did not, and the caller looks for another reason.
std::string GoodsDocumentWindow::AuditStateMovedOn() {
  const Row stored = controller_->LoadHead(document_id_);
  std::string moved = TakeMovedAuditState(stored, head_row_, shown_row_);
  if (moved.empty()) return {};
  // Locked as an audit locks it; taken back meanwhile, the document is open again and the operator's
  // next save goes through.
  audit_state_ = stored.Get("SH");
  SetAuditedState(audit_state_ == kGoodsAuditedState);
  return moved;
}

bool GoodsDocumentWindow::CanAudit() {
  return CheckPermission(AuditRightOf(KindId()), true);
}

// Saves and then audits, returning the first refusal. On a document that is already audited it
// stops after SaveDocument, which then stores the remark.
std::string GoodsDocumentWindow::SaveAndAudit() {
  // A settlement amount needs an account to be booked on. The test ignores the sign and a
  // remainder near zero, so a blank or 0 settlement passes without an account.
  if (!(LeadingInteger(AccountId()) > 0) &&
      std::fabs(TypedAmountValue(S(paid_->currentText()))) > kNumberTolerance) {
    return std::string(kGoodsNoAccountText);
  }
  // Noted before the save, because a refused save can change audit_state_ through
  // AuditStateMovedOn.
  const bool was_audited = audit_state_ == kGoodsAuditedState;
  if (std::string saved = SaveDocument(); !saved.empty() || was_audited) {
    // Left in doubt: the audit follows once the save settles as stored, as it would have followed now.
    audit_when_settled_ = !was_audited && saved.find(kResultUnknownText) != std::string::npos;
    return saved;
  }
  std::string refused = AuditStored();
  // Saved but not audited: the window shows the document as stored before the refusal is told.
  if (!refused.empty()) LoadDocument();
  return refused;
}

// Audits the stored document through head_row_, so a successful save or a load has to come first.
// The time is taken from LocalNow, while saves use the session's clock.
std::string GoodsDocumentWindow::AuditStored() {
  GoodsAuditInput audit;
  audit.document_id = document_id_;
  audit.head = head_row_;
  audit.account = AccountId();
  audit.options = options_;
  return controller_->Audit(audit, FormatDateText(LocalNow(), 3));
}

// A cancelled result stays silent, since the operator has already been asked or told; other
// refusals open a message, and success shows just a balloon.
void GoodsDocumentWindow::AfterSave(const std::string& result, bool audited) {
  if (!result.empty()) {
    if (result != kCancelledText) ShowMessageBox(Q(result));
    return;
  }
  ShowBalloonTipAt(nav_canvas_, *balloon_, Q(audited ? kGoodsAuditedText : kGoodsSavedText));
}

void GoodsDocumentWindow::SaveOrAudit(bool audit) {
  if (!audit) {
    // Kinds with automatic approval audit on an ordinary save too. A document that is already
    // audited is left out, so its remark can still be saved without the audit right.
    const bool audits = options_.GetAutoApprove() == "1" && audit_state_ != kGoodsAuditedState;
    // An audit is the kind's audit right's to give; refused, nothing is saved either.
    if (audits && !CanAudit()) return;
    ShowBusyIndicator(this);
    const std::string result = audits ? SaveAndAudit() : SaveDocument();
    HideBusyIndicator();
    AfterSave(result, false);
    // After a refusal the habits are not applied, so what was typed is not replaced by a new
    // document or lost by closing.
    if (!result.empty()) return;
    if (habit_new_->isChecked()) {
      // The habit's new document takes the right to add one; refused, the saved one stays shown.
      if (MayDo(Action::kNewDocument, KindId())) document_id_.clear();
      LoadDocument();
    } else if (habit_close_->isChecked()) {
      Close();
    } else {
      // Reloading shows the document as stored, including the number and the values filled in
      // during the save.
      LoadDocument();
    }
    return;
  }
  if (!CanAudit()) return;
  ShowBusyIndicator(this);
  const std::string result = SaveAndAudit();
  HideBusyIndicator();
  AfterSave(result, true);
  // Done here for success only, because SaveAndAudit has already reloaded the window when the save
  // went through and the audit was refused.
  if (result.empty()) LoadDocument();
}

void GoodsDocumentWindow::SaveAndNew() {
  // The right to add a document is asked before saving, so a refusal leaves the current one
  // unsaved. With the save habit it is the other way round: the save is done and only the new
  // document is refused.
  if (!MayDo(Action::kNewDocument, KindId())) return;
  // Calls SaveDocument directly, so this way of saving does not audit, even for a kind with
  // automatic approval.
  ShowBusyIndicator(this);
  const std::string result = SaveDocument();
  HideBusyIndicator();
  AfterSave(result, false);
  if (!result.empty()) return;
  document_id_.clear();
  LoadDocument();
}

// Takes the audit back. The controller may put questions to the operator through the callback, and
// a question turned down comes back as kCancelledText and stays silent.
void GoodsDocumentWindow::UnauditDocument() {
  if (!CheckPermission(kUnauditRight)) {
    ShowMessageBox(Q(kGoodsNoUnauditRightText));
    return;
  }
  const std::string result = controller_->Unaudit(document_id_, [](const std::string& question) {
    return ShowMessageBox(Q(question), 4 + 32, QStringLiteral("提示")) == 5;
  });
  if (result.empty()) {
    LoadDocument();
  } else if (result != kCancelledText) {
    ShowMessageBox(Q(result));
    // Refused because another desk took the audit back (or deleted the document) meanwhile: the window
    // shows the document as stored, a remark typed meanwhile kept.
    const Row stored = controller_->LoadHead(document_id_);
    // Reloads when the document still exists and its state differs from the one shown. A refusal
    // for another reason, or a deleted document, leaves the window as it is.
    if (stored.GetID() > 0 && stored.Get("SH") != audit_state_) {
      const QString remark = remark_->text();
      // Compared before the reload, as LoadDocument replaces both the remark box and shown_row_. A
      // remark that was not touched gives way to the stored one.
      const bool typed = S(remark) != shown_row_.Get("BZ");
      LoadDocument();
      if (typed) remark_->setText(remark);
    }
  }
}

// Asks for the number of columns in the head area and keeps it for the kind. Cancelling, text that
// is no whole number and negative numbers leave the arrangement unchanged.
void GoodsDocumentWindow::OnHeaderArrangement() {
  const std::optional<QString> typed =
      ui::InputBox(QStringLiteral("输入0：按设置的宽度值接顺序显示\r\n\r\n大于0：按输入数值平分列后显示"),
                   QStringLiteral("单据头排列"), QString(), this);
  if (!typed) return;
  const std::optional<long long> columns = WholeTypedInteger(S(*typed));
  if (!columns) {
    ShowMessageBox(Q(NotANumberText(kHeadColumnsField)));
    return;
  }
  if (*columns < 0) {
    ShowMessageBox(QStringLiteral("输入数值不能小于 0 "));
    return;
  }
  // Capped at 1000 before it is narrowed to int, so an entry such as 5000000000 gives 1000 instead
  // of a value that does not fit.
  const int count = static_cast<int>(std::min<long long>(*columns, 1000));
  (void)IniFile(Session().sys_ini_path().string())
      .Write("单据头排列", "进销" + KindId(), std::to_string(count));
  head_panel_->SetColumnCount(count);
  // The head's height follows from where the fields end up, so the areas below it have to be
  // placed again as well.
  OnResize();
}

// The last button is hidden after the strip is laid out, and the same is done on each resize,
// because OnResize lays the strip out again.
void GoodsDocumentWindow::PlaceToolbar() {
  LayoutButtonStrip(toolbar_);
  // Only the sale keeps the strip's last button (the picture upload of the built-in strip).
  if (kind_row_.Get("KMC") != "xs" && !toolbar_.empty() && toolbar_.back()) toolbar_.back()->hide();
}

// Stacks the areas from the top: toolbar, number row, head, lines and footer. The head's height is
// not fixed, so it has to be known before anything below it can be placed.
void GoodsDocumentWindow::OnResize() {
  const int width = this->width();
  nav_canvas_->setGeometry(0, 0, width, kNavHeight);
  PlaceToolbar();
  number_canvas_->setGeometry(0, kNumberTop, width, kNumberHeight);
  const int head_top = kNumberTop + kNumberHeight;
  // Runs before the rectangles are read, as they are the result of this layout.
  head_panel_->Layout();
  int head_height = 10;
  for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
    const QStringList rect = Q(head_panel_->GetFieldRect(i)).split(QLatin1Char(','));
    // The rectangle is a text of four numbers, with the top at index 1 and the height at index 3.
    // A field at top 36 with height 26 asks for 36 + 26 + 8 = 70, and the lowest field decides.
    if (rect.size() == 4) head_height = std::max(head_height, rect[1].toInt() + rect[3].toInt() + 8);
  }
  head_canvas_->setGeometry(0, head_top, width, head_height);
  const int tabs_top = head_top + head_height;
  // The lines get what is left: at a height of 640 and a head of 70 that is 640 - 76 - 70 - 40 -
  // 34 - 10 = 410. Below 120 the area stops shrinking, and the footer moves down past the window's
  // edge instead.
  const int tabs_height =
      std::max(120, height() - kFooterHeight - head_height - kNavHeight - kNumberHeight - 10);
  tabs_->setGeometry(0, tabs_top, width, tabs_height);
  // The grid lies inside the tab page, so the height of the tab bar and a small margin are taken
  // off.
  grid_->setGeometry(0, 0, width - 8, tabs_height - tabs_->tabBar()->height() - 3 - 4);
  footer_->setGeometry(0, tabs_top + tabs_height, width, kFooterHeight);
  // Keeps the stamp at the same distance from the right edge as when BuildControls placed it.
  audit_stamp_->move(width - 130, kNumberTop + 1);
}

}  // namespace vz
