// The editor's saving side: the status its dates lead to, the head edit's double-click that fills a
// date field with the current date, the save with its habits, the change log and the close question,
// the audit and its cancel, and what the operator's rights and the order's audit lock.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/data/system_settings.h"
#include "client/documents/audit_posting.h"
#include "client/documents/customer_fields.h"
#include "client/documents/document_pictures.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/line_reversal.h"
#include "client/documents/part_lines.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/documents/text_sizes.h"
#include "client/documents/typed_numbers.h"
#include "client/documents/unaudit_delete.h"
#include "client/forms/date_typing.h"
#include "client/forms/field_panel.h"
#include "client/service/complaint_params.h"
#include "client/service/part_line_steps.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/head_panel_fields.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/operation_log.h"
#include "client/shell/partner_edit_params.h"
#include "client/shell/permission.h"
#include "client/shell/picker_window.h"
#include "client/shell/region_and_name_choices.h"
#include "client/shell/service_order_params.h"
#include "client/shell/tab_bar.h"
#include "client/workorders/work_order_amounts.h"
#include "client/workorders/work_order_saving.h"
#include "client/workorders/work_order_status.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

std::string PanelValue(const FieldPanel& panel, std::string_view key) {
  return panel.GetFieldValue(panel.FindField(key));
}

// A panel field's text as the save sends it: a money field as the value its check read, in cents.
std::string SentPanelValue(std::string_view key, const std::string& value) {
  return IsPanelAmountKey(key) ? TypedMoneyAsSent(value) : value;
}

std::string PanelData(const FieldPanel& panel, std::string_view key) {
  return panel.GetFieldData(panel.FindField(key));
}

std::string ComboData(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? std::string() : S(combo->currentData().toString());
}

// The part lines as the grid shows them, with the code each shows (none to check without a code column).
std::vector<ShownPartLine> ShownPartLinesOf(const ui::Grid& grid, const RowSet& columns) {
  std::vector<ShownPartLine> lines;
  const int id_column = grid.ColumnCount() - 1;
  for (int j = 1; j <= columns.GetCount() && j < id_column; ++j) {
    if (columns.GetItem(j).Get("LM") != "BH") continue;
    for (int row = 1; row < grid.RowCount(); ++row) {
      const long long part = PositiveId(S(grid.Text(row, id_column)));
      if (part > 0) lines.push_back({row, S(grid.Text(row, j)), part});
    }
  }
  return lines;
}

// The cost price (CBDJ) a save records on a line it writes as `write` (the columns it sends over the
// stored line `before`, none for a new line), or nothing where the line keeps the cost it recorded.
// A line's cost is recorded once, when its pieces leave the warehouse by the part line's rule: at the
// warehouse's price, or at the line's own where the warehouse holds no row for the part (it takes the
// part in at that price). A line saved to wait for its shipment records the price its pieces will leave
// at, unless it waited for the same pieces before.
std::optional<std::string> CostRecordedBySave(const Row* before, const Row& write,
                                              const std::optional<std::string>& warehouse_price,
                                              const std::string& line_price) {
  const Row stored = before ? *before : Row();
  Row after = stored;
  for (const char* key : {"PJID", "SL", "XSL", "KFID"}) {
    if (write.Has(key)) after.Set(key, write.Get(key));
  }
  const double target = StockMovedInState(after);
  for (const PartLineStockMove& move : StockMovesOfPartLine(stored, after)) {
    if (Trim(move.warehouse) == Trim(after.Get("KFID")) && !IsZeroNumber(target) &&
        (move.quantity < 0) == (target < 0))
      return warehouse_price ? *warehouse_price : line_price;
  }
  const bool waits_anew =
      PartLineWaitsForShipment(after) &&
      (!before || !PartLineWaitsForShipment(stored) ||
       !NumbersEqual(FiniteLeadingNumber(after.Get("XSL")), FiniteLeadingNumber(stored.Get("XSL"))) ||
       PositiveId(after.Get("PJID")) != PositiveId(stored.Get("PJID")) ||
       Trim(after.Get("KFID")) != Trim(stored.Get("KFID")));
  if (waits_anew && warehouse_price) return *warehouse_price;
  return std::nullopt;
}

// A text that is one number and nothing else.
bool IsNumberText(std::string_view text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  std::strtod(trimmed.c_str(), &end);
  return end && *end == '\0';
}

// What the save writes of a technician or service row as the operator keyed it (not its stamps):
// rows that still read as loaded are left as stored.
constexpr std::initializer_list<const char*> kTechnicianKeys = {"YGID", "WXYTC", "WXYQTTC"};
constexpr std::initializer_list<const char*> kServiceKeys = {"FWID", "JSLX", "FWJE", "BZ"};

bool SameLines(const RowSet& lines, const RowSet& loaded, std::initializer_list<const char*> keys) {
  if (lines.GetCount() != loaded.GetCount()) return false;
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    const Row before = loaded.GetItem(i);
    for (const char* key : keys) {
      if (line.Get(key) != before.Get(key)) return false;
    }
  }
  return true;
}

// The controls that an audited or completed order locks together.
const char* const kLockList[] = {
    "超级列表框图",         "超级按钮服务加", "超级按钮服务删", "超级按钮配件加", "超级按钮配件删",
    "超级按钮其它加",       "超级按钮其它删", "库房组合框",     "废品库房组合框", "选择框_自动提成",
    "选择框检查费结算方式", "发件时间编辑框", "维修保修组合框", "交付方式组合框", "交付说明编辑框"};

}  // namespace

void WorkOrderWindow::ConnectSavingHandlers() {
  ui::OnEvent(head_edit_, QEvent::MouseButtonDblClick, [this](QEvent*) {
    OnHeadEditDoubleClick();
    return false;
  });
  // The stamp an audited order shows over its head.
  auto* stamp = Find<QLabel>(QStringLiteral("图形按钮_审核图"));
  stamp->setText(QStringLiteral("已审核"));
  stamp->setAlignment(Qt::AlignCenter);
  // Bottom right of the head, where it hides no field of the usual layouts.
  stamp->move(head_canvas_->geometry().right() - stamp->width() - 10,
              head_canvas_->geometry().bottom() - stamp->height() - 6);
  stamp->setStyleSheet(QStringLiteral(
      "color:#c00000;border:3px solid #c00000;border-radius:8px;font-size:22px;font-weight:bold;"));
  ui::OnEvent(this, QEvent::WindowActivate, [this](QEvent*) {
    setFocus();
    return false;
  });
  const auto on_action = [this](QMenu* menu, std::string_view caption, void (WorkOrderWindow::*handler)()) {
    for (QAction* action : menu->actions()) {
      if (S(action->text()) == caption) {
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
      }
    }
  };
  QMenu* save_menu = Find<QMenu>(QStringLiteral("保存"));
  on_action(save_menu, "直接保存并新建", &WorkOrderWindow::OnSaveAndNew);
  on_action(save_menu, "保存并复制并增", &WorkOrderWindow::OnSaveCopyAndNew);
  on_action(save_menu, kCloseAfterSaveHabit, &WorkOrderWindow::OnCloseAfterSaveHabit);
  on_action(save_menu, kNewAfterSaveHabit, &WorkOrderWindow::OnNewAfterSaveHabit);
  on_action(cancel_audit_menu_, "审核单据", &WorkOrderWindow::OnAuditSelected);
  connect(cancel_audit_, &QAction::triggered, this, [this] { OnCancelAuditSelected(); });
}

void WorkOrderWindow::AfterWorkOrderLoaded() {
  // A new order has no stored lines: none of a former order may count in its stock check.
  if (PositiveId(WorkOrderGlobals().id) <= 0) stored_lines_ = RowSet();
  // The load shows dates in their field's form and recomputes the money fields: those texts are the
  // order as loaded, not changes the operator made.
  saved_row_ = head_row_;
  for (FieldPanel* panel : {foot_panel_.get(), finance_panel_.get()}) {
    for (int i = 1; i <= panel->GetFieldCount(); ++i) {
      const std::string key = panel->GetFieldKey(i);
      if (key.empty() || key == "ZHID" || key == "JSDWID") continue;
      const std::string stored = saved_row_.Get(key);
      const std::string shown = panel->GetFieldValue(i);
      const bool reformatted =
          IsDateInputType(panel->GetFieldInputType(i))
              ? DateFieldText(stored, panel->GetFieldInputType(i)) == shown
              : stored.empty() ||
                    (IsNumberText(stored) && NumbersEqual(LeadingNumber(stored), LeadingNumber(shown)));
      if (stored != shown && reformatted) saved_row_.Set(key, shown);
    }
  }
  loaded_technicians_ = TechnicianLines();
  loaded_services_ = ServiceLines();
  TakeLoadedParts();
  ApplyRightsAndLock();
  TakeLoadedControls();
}

std::vector<WorkOrderWindow::ControlColumn> WorkOrderWindow::ControlColumns() const {
  std::vector<ControlColumn> columns = {
      {"KFID", "仓库", ComboData(warehouse_combo_)},
      {"FPKFID", "旧件仓库", ComboData(old_parts_combo_)},
      {"JCFJSLX", "检查费结算方式", check_fee_mode_->isChecked() ? "真" : "假"},
      {"BZ", "备注", S(remark_->toPlainText())},
      {"FJRQ", "发件时间", S(send_date_->text())},
      {"WXBX", "维修保修", S(warranty_combo_->currentText())},
      {"JFFS", "交付方式", S(delivery_combo_->currentText())},
      {"JFSM", "交付说明", S(delivery_note_->text())},
      {"ZDSX", "自动刷新员工提成", auto_commission_->isChecked() ? "真" : "假"},
  };
  for (const FieldPanel* panel : {foot_panel_.get(), finance_panel_.get()}) {
    for (int i = 1; i <= panel->GetFieldCount(); ++i) {
      const std::string key = panel->GetFieldKey(i);
      if (key.empty() || key == "-") continue;
      const bool id_key = panel == finance_panel_.get() && (key == "ZHID" || key == "JSDWID");
      columns.push_back({key, panel->GetFieldCaption(i),
                         id_key ? panel->GetFieldData(i) : SentPanelValue(key, panel->GetFieldValue(i))});
    }
  }
  const FeeSummary fees = SummariseFees(ReadGridTexts(*fee_grid_));
  columns.push_back({"HJFXX", "其它支出", fees.text});
  columns.push_back({"QTF", "其它支出", fees.total});
  columns.push_back({"DQCS", "参数", ParameterText(ReadGridTexts(*param_grid_))});
  return columns;
}

void WorkOrderWindow::TakeLoadedControls() {
  loaded_controls_.clear();
  for (const ControlColumn& control : ControlColumns()) loaded_controls_.push_back(control.value);
}

std::string WorkOrderWindow::ColumnCaption(const std::string& column) const {
  for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
    const std::string key = head_panel_->GetFieldKey(i);
    const bool names_column = key == column || (key == "DWID" && column == "KHXM") ||
                              (key == "DQLB" && column == "LBID") || (key == "DQPP" && column == "PPID") ||
                              (key == "DQXH" && column == "XHID");
    if (names_column) return head_panel_->GetFieldCaption(i);
  }
  for (const ControlColumn& control : ControlColumns()) {
    if (control.column == column) return control.caption;
  }
  if (column.starts_with("WXY")) return "维修员";
  if (column == "SYPJ" || column == "CLF") return "材料及备件";
  return {};
}

bool WorkOrderWindow::HoldsUnsavedEdits() const {
  if (!HeadPanelChangeLog().empty() || PartGridText() != loaded_parts_) return true;
  if (!SameLines(ServiceLines(), loaded_services_, kServiceKeys) ||
      !SameLines(TechnicianLines(), loaded_technicians_, kTechnicianKeys))
    return true;
  const std::vector<ControlColumn> controls = ControlColumns();
  if (controls.size() != loaded_controls_.size()) return true;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].value != loaded_controls_[i]) return true;
  }
  return false;
}

bool WorkOrderWindow::MayLeaveRecord() {
  // A text still in a panel's edit box counts as typed.
  for (FieldPanel* panel : {head_panel_.get(), foot_panel_.get(), finance_panel_.get()}) panel->CommitEdit();
  if (!HoldsUnsavedEdits()) return true;
  return ui::MessageBox(Q(kCloseWithChangesText), ui::kButtonsYesNo, QStringLiteral("信息："), this) ==
         ui::kAnswerYes;
}

void WorkOrderWindow::TakeLoadedParts() {
  loaded_parts_ = PartGridText();
  loaded_part_rows_.clear();
  for (int row = 1; row < part_grid_->RowCount(); ++row) {
    if (const long long line = PositiveId(S(part_grid_->RowKey(row))); line > 0)
      loaded_part_rows_[line] = PartRowText(row);
  }
}

std::string WorkOrderWindow::PartRowText(int row) const {
  std::string text;
  const int id_column = part_grid_->ColumnCount() - 1;
  for (int column = 1; column <= id_column; ++column) {
    text += S(part_grid_->Text(row, column));
    text += '\x1f';
    text += part_grid_->IsChecked(row, column) ? '1' : '0';
  }
  return text;
}

std::string WorkOrderWindow::PartGridText() const {
  std::string text;
  const int id_column = part_grid_->ColumnCount() - 1;
  for (int row = 1; row < part_grid_->RowCount(); ++row) {
    if (PositiveId(S(part_grid_->Text(row, id_column))) <= 0) continue;
    text += S(part_grid_->RowKey(row)) + '\x1f' + PartRowText(row) + '\x1e';
  }
  return text;
}

RowSet WorkOrderWindow::TechnicianLines() const {
  RowSet lines;
  const int id_column = staff_grid_->ColumnCount() - 1;
  for (int row = 1; row < staff_grid_->RowCount(); ++row) {
    const long long staff_id = PositiveId(S(staff_grid_->Text(row, id_column)));
    if (staff_id <= 0) continue;
    Row line;
    line.Set("YGID", std::to_string(staff_id));
    line.Set("MC", S(staff_grid_->Text(row, 1)));
    line.Set("WXYTC", TypedAmountAsSent(S(staff_grid_->Text(row, 2))));
    line.Set("WXYQTTC", TypedAmountAsSent(S(staff_grid_->Text(row, 3))));
    lines.Append(line);
  }
  return lines;
}

RowSet WorkOrderWindow::ServiceLines() const {
  RowSet lines;
  const int id_column = service_grid_->ColumnCount() - 1;
  for (int row = 1; row < service_grid_->RowCount(); ++row) {
    const long long service_id = PositiveId(S(service_grid_->Text(row, id_column)));
    if (service_id <= 0) continue;
    Row line;
    line.Set("FWID", std::to_string(service_id));
    line.Set("JSLX", S(service_grid_->Text(row, 3)));
    line.Set("FWJE", TypedMoneyAsSent(S(service_grid_->Text(row, 4))));
    line.Set("BZ", S(service_grid_->Text(row, 5)));
    lines.Append(line);
  }
  return lines;
}

std::string WorkOrderWindow::AuditStateMovedOn() {
  const Row stored = documents_->GetHeadById(WorkOrderGlobals().id);
  std::string moved = TakeMovedAuditState(stored, head_row_, saved_row_);
  if (moved.empty()) return {};
  // The window takes the audit as stored, so that it locks what the audit locks. An order audited
  // and taken back meanwhile is open again: the operator's next save goes through.
  WorkOrderGlobals().audit_state = stored.Get("SH");
  ApplyRightsAndLock();
  return moved;
}

DocumentTypeOptions WorkOrderWindow::KindOptions() {
  DocumentTypeOptions options;
  LayoutTexts layouts(GetTableGateway(), [](const std::string& text) { ShowMessageBox(Q(text)); });
  layouts.GetLayoutText(kind_row_.Get("KMC"), &options);
  return options;
}

std::string WorkOrderWindow::ApplyStatusForDate(std::string_view key, std::string_view text) {
  const std::string_view trigger = StatusTriggerName(key);
  if (trigger.empty()) return {};
  // The order record keeps the last applied date, so only a newly entered date moves the status.
  if (!IsRealDateText(text) || head_row_.Get(key) == text) return {};
  const StatusLookup found = FindStatusForTrigger(GetTableGateway(), Session().data_service(), trigger);
  if (!found.error.empty()) {
    ShowMessageBox(Q(found.error));
    return {};
  }
  if (key != "SHRQ" && found.status.find_first_not_of(' ') != std::string::npos) {
    if (const int field = head_panel_->FindField("HHZT"); field > 0) {
      head_panel_->SetFieldValue(field, found.status);
    }
    head_row_.Set(key, text);
  }
  return found.status;
}

void WorkOrderWindow::OnHeadEditDoubleClick() {
  const int active = head_panel_->GetActiveFieldIndex();
  if (active <= 0) return;
  const std::string type = head_panel_->GetFieldInputType(active);
  if (type != "6" && type != "7") return;
  const std::string text = FormatDateText(GetSessionDateTime(), type == "7" ? 3 : 0);
  head_edit_->setText(Q(text));
  head_panel_->SetActiveFieldValue(text);
  ApplyStatusForDate(head_panel_->GetFieldKey(active), text);
}

}  // namespace vz

namespace vz {

std::string WorkOrderWindow::SaveOrder(bool reloaded) {
  WorkOrderState& state = WorkOrderGlobals();
  // Every save passes here (保存, the save habits, print-with-save, audit): a new order takes the right
  // to add one, a stored one the right to edit it, whichever door opened the editor.
  const bool stored = PositiveId(state.id) > 0;
  if (!MayDo(stored ? Action::kEditWorkOrder : Action::kNewWorkOrder, {}, false)) {
    // A stored order that shows nothing other than it was loaded or last saved has nothing to write,
    // so leaving it as stored takes no right: print-with-save on the order an operator who may only
    // add orders has just saved prints it.
    for (FieldPanel* panel : {head_panel_.get(), foot_panel_.get(), finance_panel_.get()})
      panel->CommitEdit();
    if (stored && !HoldsUnsavedEdits()) return {};
    return std::string(kNoPermissionText);
  }
  const std::string remark = S(remark_->toPlainText());
  const std::string order_id = std::to_string(PositiveId(state.id));

  // An audited order keeps everything but its remark.
  if (state.audit_state == "3") {
    // Held as every save of a stored order is: the remark of an order deleted meanwhile is not saved,
    // nor one over a remark another desk stored meanwhile. An unchanged remark is not written.
    SaveBatch batch;
    batch.AddHeld({.table = "wxsj", .id = PositiveId(state.id)});
    if (remark != saved_row_.Get("BZ")) {
      const bool read_as_stored = loaded_head_.GetID() == PositiveId(state.id);
      batch.AddHeld({.table = "wxsj",
                     .id = PositiveId(state.id),
                     .shown = {{"BZ", (read_as_stored ? loaded_head_ : saved_row_).Get("BZ")}},
                     .moved_message = ColumnMovedText("备注")});
      batch.Add("update wxsj set BZ='" + EscapeSqlText(remark) + "' where ID='" + order_id + "'");
    }
    if (const std::string answer = documents_->SendBatch(batch).error; !answer.empty()) return answer;
    head_row_.Set("BZ", remark);
    saved_row_.Set("BZ", remark);
    TakeLoadedControls();
    TakeOwnWrite();
    return std::string(kAuditedRemarkSavedText);
  }

  head_panel_->CommitEdit();
  foot_panel_->CommitEdit();
  finance_panel_->CommitEdit();
  if (std::string refused =
          UnreadableDateMessage({head_panel_.get(), foot_panel_.get(), finance_panel_.get()});
      !refused.empty())
    return refused;
  if (std::string refused = RefusedTypedValue(); !refused.empty()) return refused;
  if (std::string refused = RefusedPartCodes(*documents_, ShownPartLinesOf(*part_grid_, part_grid_rows_));
      !refused.empty())
    return refused;
  RecalculateWorkOrderTotals();

  std::vector<HeadField> fields = HeadFieldsOfPanel(*head_panel_);
  CustomerQuestions questions;
  // Partners that carry the typed name: the name conflict window asks which one is meant. Several
  // that answer to the typed phone: the operator picks one of them.
  questions.choose_customer = CustomerChoiceByNameOrPhone(fields, [](const RowSet& candidates) -> long long {
    std::string ids;
    for (int i = 1; i <= candidates.GetCount(); ++i) {
      ids += (ids.empty() ? "" : ",") + std::to_string(candidates.GetItem(i).GetID());
    }
    return LeadingInteger(PickRecordForField("khsj", " and ID in (" + ids + ")"));
  });
  questions.correct_customer = &CorrectCustomerInPartnerEditor;
  // A new customer is stored by the order's own batch: a refused save stores no card either.
  SaveBatch new_customer;
  const std::string collected = CollectHeaderFields(*documents_, fields, head_row_,
                                                    CustomerCaller::kWorkOrder, questions, &new_customer);
  // A customer settled as a partner, a record settled from its typed name: shown as picked from now on.
  WriteBackHeadFieldData(*head_panel_, fields);
  if (!collected.empty()) return collected;
  std::vector<HeadField> finance = HeadFieldsOfPanel(*finance_panel_);
  if (std::string refused = SettleShownRecords(*documents_, finance); !refused.empty()) return refused;
  WriteBackHeadFieldData(*finance_panel_, finance);
  // Composed once typed names are settled to their records: a 业务员 typed by name is logged as the one
  // stored, not as emptied.
  std::string log_text;
  if (const std::string changes = BuildChangeLog(); !changes.empty()) {
    log_text = (head_row_.GetID() > 0 ? "修改：{" : "新增：{") + head_row_.Get("BH") + "}" + changes;
  }

  const bool existing = head_row_.GetID() > 0;
  if (existing && head_row_.Get("BH") == "[自动]") return std::string(kAutoNumberOnEditText);
  if (existing && IsZeroText(head_row_.Get("NO"))) return std::string(kZeroNumberOnEditText);

  SystemSettings& settings = Session().settings();
  const int duplicate_action = settings.GetDuplicateOrderAction();
  if (!existing && (duplicate_action == 1 || duplicate_action == 2)) {
    const std::string condition = DuplicateOrderCondition(settings.GetDuplicateOrderRule(), head_row_);
    if (!condition.empty()) {
      const RowSet found =
          Session().data_service().SelectRows("select ID,BH from wxsj " + condition + " limit 0,1", 1);
      if (found.GetCount() > 0) {
        const std::string number = found.GetItem(1).Get("BH");
        if (duplicate_action == 2) return DuplicateRefusalText(number);
        if (ui::MessageBox(Q(DuplicateQuestionText(number)), ui::kButtonsYesNo, QStringLiteral("信息："),
                           this) != ui::kAnswerYes) {
          return std::string(kSaveCancelledText);
        }
      }
    }
  }

  const std::string kind_id =
      kind_row_.Get("ID").empty() ? std::string(kWorkOrderKindId) : kind_row_.Get("ID");
  // Every column the save takes from the controls beside the head panel, by the one list that tells
  // the window's unsaved edits too. The Row carries texts as typed: the save's value builder escapes
  // them where it places them.
  for (const ControlColumn& control : ControlColumns()) head_row_.Set(control.column, control.value);
  // The other fees are stored only as their summary: one the column would cut loses fees.
  if (std::string refusal = TextSizeRefusal("wxsj", "HJFXX", "其它支出", head_row_.Get("HJFXX"));
      !refusal.empty())
    return refusal;
  // Every stamp of the save from one reading of the session's clock.
  const std::string stamp = SessionStampText();
  head_row_.Set("QJRQ", head_row_.Get("HHZT") == "取消" ? stamp : "");
  if (!existing) {
    head_row_.Set("ZH", state.install_flag);
    head_row_.Set("ZDYG", Session().staff_name);
    head_row_.Set("ZDRQ", stamp);
    head_row_.Set("KID", kind_id);
  }

  // Part lines, with the stock check of an outgoing kind.
  const DocumentTypeOptions options = KindOptions();
  const bool outgoing = options.GetOption("S1_d").starts_with("o");
  const bool stock_guarded = outgoing && options.GetOption("zs") == "1";
  // A kind that moves no stock at its save ships every typed line later, ticked 需货运 or not (the work
  // order's layout may not show the tick): each waits for its shipment.
  const bool ships_later = options.GetPostStockQuantity() != "1";
  const std::string warehouse_id = std::to_string(PositiveId(head_row_.Get("KFID")));
  RowSet lines;
  // What the save writes of each line: a line the operator left as loaded, on a head whose line
  // columns did not change, stays as stored; a stored line he changed is written again in place with
  // what the grid shows, keeping what the grid does not show (a request's pending quantity and
  // applicant, what other documents took over from it). A line the parts steps moved keeps its part,
  // warehouse and quantity (the steps own its stock).
  RowSet written;
  std::vector<int> written_rows;
  std::vector<const char*> moved_head_keys;
  for (const char* key : {"BH", "YGID", "RQ", "DWID", "ZHID", "KFID", "MDID"}) {
    if (head_row_.Get(key) != saved_row_.Get(key)) moved_head_keys.push_back(key);
  }
  const bool warehouse_moved = head_row_.Get("KFID") != saved_row_.Get("KFID");
  // The stored lines as they stand now, for the ones the steps moved.
  std::map<long long, Row> step_lines;
  // The stored requests still waiting for their part: the parts panel's steps give them their part.
  std::map<long long, Row> waiting_lines;
  // The stored typed lines, for those waiting for their shipment.
  std::map<long long, Row> typed_lines;
  // Every stored line: for the columns the part line's rule keeps as stored, and for the cost a line
  // recorded when its pieces left.
  std::map<long long, Row> stored_by_id;
  if (existing) {
    const RowSet now_stored = Session().data_service().SelectRows(
        "select ID,TDWID,PJID,SL,XSL,JE,KFID,XHY,KCSL from wxmx where DJID = '" + order_id + "'");
    if (std::string error = Session().data_service().GetLastError(); !error.empty()) return error;
    for (int i = 1; i <= now_stored.GetCount(); ++i) {
      const Row stored_row = now_stored.GetItem(i);
      stored_by_id[stored_row.GetID()] = stored_row;
      if (MovedByPartsStep(stored_row)) step_lines[stored_row.GetID()] = stored_row;
      if (PartLineWaitsForPart(stored_row)) waiting_lines[stored_row.GetID()] = stored_row;
      if (PartLineStateOf(stored_row) == PartLineState::kTyped) typed_lines[stored_row.GetID()] = stored_row;
      // A step another desk ran on a line since this window loaded it: the order changed elsewhere, not
      // by the operator's hand.
      for (int k = 1; k <= held_rows_.lines.GetCount(); ++k) {
        const Row& held = held_rows_.lines.GetItem(k);
        if (held.GetID() == stored_row.GetID() && Trim(held.Get("TDWID")) != Trim(stored_row.Get("TDWID")))
          return std::string(kPartLinesMovedText);
      }
    }
  }
  std::string parts_summary;
  std::vector<Row> charged_lines;  // the lines as the part line's rule reads what they add
  bool line_waits_anew = false;    // a line the save makes wait for the order's shipment
  const int part_id_column = part_grid_->ColumnCount() - 1;
  for (int row = 1; row < part_grid_->RowCount(); ++row) {
    const long long part_id = PositiveId(S(part_grid_->Text(row, part_id_column)));
    if (part_id <= 0) continue;
    const long long stored_line = existing ? PositiveId(S(part_grid_->RowKey(row))) : 0;
    const auto step_line = step_lines.find(stored_line);
    const Row* moved_by_step = step_line == step_lines.end() ? nullptr : &step_line->second;
    const auto waiting_line = waiting_lines.find(stored_line);
    const Row* waiting = waiting_line == waiting_lines.end() ? nullptr : &waiting_line->second;
    Row line;
    double shown_quantity = 0;
    // The price the head's warehouse holds the part at, where it has a row for it.
    std::optional<std::string> warehouse_price;
    for (int j = 1; j <= part_grid_rows_.GetCount() && j < part_id_column; ++j) {
      const std::string key = part_grid_rows_.GetItem(j).Get("LM");
      const bool tick = key == "JJRK" || key == "XHY" || key == "XAZ";
      const std::string text =
          tick ? (part_grid_->IsChecked(row, j) ? "真" : "假") : S(part_grid_->Text(row, j));
      line.Set(key, key == "SL" || key == "DJ" ? TypedAmountAsSent(text) : text);
      if (key == "SL") {
        const double quantity = TypedAmountValue(text);
        shown_quantity = quantity;
        // A line the steps moved, or a request still waiting for its part, shows the pieces it fits
        // (none while it adds nothing), unsigned: only that reads as no change, and the line keeps its
        // stored quantities whatever the row shows.
        if (moved_by_step) {
          if (!NumbersEqual(quantity, PartLineChargedQuantity(*moved_by_step)) ||
              PositiveId(moved_by_step->Get("PJID")) != part_id)
            return StepLineChangedText(row, PartLineStateName(Trim(moved_by_step->Get("TDWID"))));
          line.Set("SL", moved_by_step->Get("SL"));
          continue;
        }
        if (waiting) {
          // It keeps waiting with no quantity of its own, so that the line holds the pieces the parts
          // panel set and takes no stock until a step gives it its part.
          if (!NumbersEqual(quantity, PartLineChargedQuantity(*waiting)) ||
              PositiveId(waiting->Get("PJID")) != part_id)
            return WaitingLineChangedText(row);
          line.Set("SL", waiting->Get("SL"));
          continue;
        }
        const RowSet stock_rows =
            documents_->QueryStock(" select * from pjkc where pjkc.KFID = '" + warehouse_id +
                                   "' and pjkc.PJID ='" + std::to_string(part_id) + "'");
        Session().data_service().ReportLastError(1);
        const Row stock_row = stock_rows.GetItem(1);
        const bool has_stock = stock_rows.GetCount() > 0;
        if (has_stock) warehouse_price = stock_row.Get("Price");
        if (stock_guarded) {
          double stored = 0;
          for (int k = 1; k <= stored_lines_.GetCount(); ++k) {
            if (PositiveId(stored_lines_.GetItem(k).Get("PJID")) == part_id) {
              stored = std::abs(FiniteLeadingNumber(stored_lines_.GetItem(k).Get("SL")));
              break;
            }
          }
          const double stock = has_stock ? FiniteLeadingNumber(stock_row.Get("Qty")) : 0;
          if (std::string refusal = StockShortText(row, stock, stored, quantity); !refusal.empty())
            return refusal;
        }
        if (outgoing) line.Set("SL", FormatNumber(-quantity));
      } else if (key == "BH") {
        parts_summary += text;
      } else if (key == "MC") {
        parts_summary += ":" + text + " ";
      }
    }
    if (const auto stored_row = stored_by_id.find(stored_line);
        stored_row != stored_by_id.end() && line.Has("XHY") &&
        !SaveMayChangeColumn(stored_row->second, "XHY")) {
      // A line in the steps' hands never waits for a shipment: its tick stays as stored.
      if ((line.Get("XHY") == "真") != (stored_row->second.Get("XHY") == "真"))
        return StepLineFreightChangedText(stored_row->second, row);
      line.Set("XHY", stored_row->second.Get("XHY"));
    }
    if (line.Get("JJRK") == "真" && PositiveId(ComboData(old_parts_combo_)) <= 0) {
      feedback_tabs_->setCurrentIndex(2);
      return std::string(kNoOldPartsWarehouseText);
    }
    // The line's amount by the part line's rule at its price: for a typed line the quantity the grid
    // shows (unsigned), signed as the kind stores it; a line the steps hold keeps its own quantity with
    // its sign, so that one shown as adding nothing keeps the amount of its pieces for when it adds.
    const Row* held_by_steps = moved_by_step ? moved_by_step : waiting;
    const double amount_quantity = held_by_steps ? PartLineSignedQuantity(*held_by_steps)
                                   : outgoing    ? -shown_quantity
                                                 : shown_quantity;
    line.Set("JE", FormatNumber(StoredAmountOfPartLine(amount_quantity, TypedAmountValue(line.Get("DJ")))));
    line.Set("PJID", std::to_string(part_id));
    const Row* typed_before = nullptr;  // the stored typed line the row writes again
    if (!moved_by_step && !waiting) {
      // A typed line ticked 需货运, or of a kind that moves no stock at its save, waits for its shipment
      // as a sale's line does: its quantity pending, no stock taken now, charged as typed; its shipment
      // takes its pieces once. Unticked, a line that waited takes its quantity and its stock now.
      const auto stored_typed = typed_lines.find(stored_line);
      if (stored_typed != typed_lines.end()) typed_before = &stored_typed->second;
      // Ticked in the grid, or as stored where the layout shows no 需货运.
      const std::string freight = line.Has("XHY")                     ? line.Get("XHY")
                                  : stored_typed != typed_lines.end() ? stored_typed->second.Get("XHY")
                                                                      : std::string();
      // A line whose save or shipment took its pieces before keeps them: its stock moves by the
      // difference at the save, and no shipment moves more.
      const bool holds_pieces =
          stored_typed != typed_lines.end() && !IsZeroNumber(MovedStock(stored_typed->second));
      // A row the operator changed, or one that follows a changed warehouse.
      const auto loaded_row = loaded_part_rows_.find(stored_line);
      const bool row_changed = stored_line <= 0 || warehouse_moved || loaded_row == loaded_part_rows_.end() ||
                               loaded_row->second != PartRowText(row);
      const bool other_pieces =
          typed_before != nullptr &&
          (warehouse_moved || PositiveId(typed_before->Get("PJID")) != part_id ||
           !NumbersEqual(FiniteLeadingNumber(line.Get("SL")), PartLineSignedQuantity(*typed_before)));
      // What left with the order's shipment stays as it left: no save counts a shipped piece back.
      if (typed_before != nullptr && PartLineShipped(*typed_before) && other_pieces)
        return ShippedLineChangedText(*typed_before, row, saved_row_.Get("FJPH"));
      if ((ships_later || freight == "真") && !holds_pieces) {
        // The order's one freight state does not open again for a line that waits anew.
        const bool waits_anew =
            typed_before == nullptr || !PartLineWaitsForShipment(*typed_before) || other_pieces;
        if (row_changed && waits_anew && OrderShipped(saved_row_))
          return ShippedOrderLineWaitsText(line, row, saved_row_.Get("FJPH"));
        if (row_changed && waits_anew) line_waits_anew = true;
        line.Set("XSL", line.Get("SL"));
        line.Set("SL", "0");
      } else if (stored_typed != typed_lines.end() && PartLineWaitsForShipment(stored_typed->second)) {
        line.Set("XSL", "0");
      }
    }
    Row write = line;
    line.Set("DJID", order_id);
    line.Set("KID", kind_id);
    for (const char* key : {"BH", "YGID", "RQ", "DWID", "ZHID", "KFID", "MDID"})
      line.Set(key, head_row_.Get(key));
    if (moved_by_step) line.Set("KFID", moved_by_step->Get("KFID"));
    lines.Append(line);
    Row charged = line;
    if (moved_by_step) charged.Set("TDWID", moved_by_step->Get("TDWID"));
    charged_lines.push_back(std::move(charged));
    const auto loaded = loaded_part_rows_.find(stored_line);
    const bool shown_as_loaded = loaded != loaded_part_rows_.end() && loaded->second == PartRowText(row);
    if (stored_line <= 0) {
      write = line;
    } else if (shown_as_loaded && moved_head_keys.empty()) {
      write = Row();
    } else {
      // The line carries its document's number (the grid's BH is the part's code) and follows the
      // head's columns that changed. A row the operator left as it was keeps its stock: only a changed
      // 仓库 moves it; a changed row's quantity leaves the head's warehouse. A line the steps moved
      // stays where they put it.
      if (shown_as_loaded) write = Row();
      write.Set("BH", head_row_.Get("BH"));
      for (const char* key : moved_head_keys) {
        if (std::string_view(key) != "KFID") write.Set(key, head_row_.Get(key));
      }
      if (!moved_by_step &&
          (warehouse_moved || (!shown_as_loaded && !IsZeroNumber(FiniteLeadingNumber(write.Get("SL"))))))
        write.Set("KFID", head_row_.Get("KFID"));
    }
    if (!moved_by_step && !waiting) {
      const auto before = stored_by_id.find(stored_line);
      if (std::optional<std::string> cost =
              CostRecordedBySave(before == stored_by_id.end() ? nullptr : &before->second, write,
                                 warehouse_price, line.Get("DJ")))
        write.Set("CBDJ", *cost);
    }
    write.SetID(stored_line);
    written.Append(write);
    written_rows.push_back(row);
  }
  // Lines read as loaded, on a head that gives them the same warehouse, number, dates and partners,
  // stay as stored; a changed old-parts warehouse moves their old parts.
  const bool lines_changed = !existing || PartGridText() != loaded_parts_ || !moved_head_keys.empty() ||
                             head_row_.Get("FPKFID") != saved_row_.Get("FPKFID");
  head_row_.Set("SYPJ", CutToColumn("wxsj", "SYPJ", parts_summary));
  // 材料费 is what the lines add by the part line's rule, as billsave forms it.
  head_row_.Set("CLF", FormatFixed(TotalsOfPartLines(charged_lines).parts, 2));

  // Technicians; the ones new on an order in repair are told of it. Rows left as loaded are not
  // rewritten, so technicians another desk dispatched meanwhile stay.
  const std::string old_technicians = head_row_.Get("WXYID");
  const bool completed = IsRealDateText(PanelValue(*foot_panel_, "WGRQ"));
  const std::string& now_text = stamp;
  std::string ids, names, commissions, other_commissions, notify_list;
  const RowSet technicians = TechnicianLines();
  const bool staff_changed = !existing || !SameLines(technicians, loaded_technicians_, kTechnicianKeys);
  RowSet staff;
  for (int i = 1; i <= technicians.GetCount(); ++i) {
    Row line = technicians.GetItem(i);
    const std::string id = line.Get("YGID");
    const std::string commission = line.Get("WXYTC");
    const std::string other_commission = line.Get("WXYQTTC");
    line.Set("DJID", order_id);
    line.Set("RQ", now_text);
    line.Set("S1", head_row_.Get("HHZT"));
    const auto negative = [](const std::string& text) {
      std::string bare;
      for (char c : text) {
        if (c != ' ') bare += c;
      }
      return LeadingNumber(bare) < -kNumberTolerance;
    };
    if ((negative(commission) || negative(other_commission)) && completed) {
      return std::string(kNegativeCommissionText);
    }
    staff.Append(line);
    ids += id + " ";
    names += line.Get("MC") + " ";
    commissions += commission + " ";
    other_commissions += other_commission + " ";
    if (staff_changed && IsNewTechnicianToNotify(old_technicians, id, head_row_.Get("HHZT")))
      notify_list += "," + id;
  }
  if (staff_changed) {
    // The summaries of the technicians, cut to their columns.
    for (const auto& [key, text] : {std::pair{"WXYID", &ids},
                                    {"WXYXM", &names},
                                    {"WXYTC", &commissions},
                                    {"WXYQTTC", &other_commissions}})
      head_row_.Set(key, CutToColumn("wxsj", key, *text));
  }

  RowSet services;
  const std::string& local_now = stamp;
  const RowSet service_lines = ServiceLines();
  const bool services_changed = !existing || !SameLines(service_lines, loaded_services_, kServiceKeys);
  for (int i = 1; i <= service_lines.GetCount(); ++i) {
    Row line = service_lines.GetItem(i);
    line.Set("RQ", local_now);
    line.Set("DJID", order_id);
    services.Append(line);
  }

  // A computed amount that reads as the number the order showed (none reading as 0) is no change to
  // write.
  for (const char* key : {"CLF", "QTF"}) {
    const std::string before = saved_row_.Get(key);
    const double now = LeadingNumber(head_row_.Get(key));
    if (existing && ((IsNumberText(before) && NumbersEqual(LeadingNumber(before), now)) ||
                     (Trim(before).empty() && IsZeroNumber(now))))
      head_row_.Set(key, before);
  }
  // Totals written from lines left as loaded hold those lines: another desk's change to them refuses
  // the save rather than stores totals that leave it out. The charge and its shares count the service
  // items too.
  const auto any_changed = [&](std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      if (head_row_.Get(key) != saved_row_.Get(key)) return true;
    }
    return false;
  };
  const bool service_totals_changed = any_changed({"HJJE", "JCF", "YHHJ", "CJHJ"});
  const bool line_totals_changed = service_totals_changed || any_changed({"CLF", "SYPJ"});

  // A stored order writes only what the operator changed, and holds each column it writes at the value
  // it read, the audit state it showed and the rows it replaces or computed its totals from.
  const bool read_as_stored = loaded_head_.GetID() > 0 && loaded_head_.GetID() == head_row_.GetID();
  ShownDocument shown{.head = existing ? &saved_row_ : nullptr,
                      .staff_changed = staff_changed,
                      .service_items_changed = services_changed,
                      .lines_changed = lines_changed,
                      .staff_rows = existing ? &held_rows_.staff : nullptr,
                      .service_item_rows = existing ? &held_rows_.services : nullptr,
                      .line_rows = existing ? &held_rows_.lines : nullptr,
                      .stored_head = existing ? (read_as_stored ? &loaded_head_ : &saved_row_) : nullptr,
                      .caption = [this](const std::string& column) { return ColumnCaption(column); },
                      .line_totals_changed = line_totals_changed,
                      .service_totals_changed = service_totals_changed,
                      .new_records = new_customer.statements(),
                      .stamp = stamp};
  // A line that waits anew holds the order's freight state as loaded: one another desk shipped meanwhile
  // takes no line waiting for a shipment it will not have.
  if (existing && line_waits_anew)
    shown.holds.push_back(
        ShipmentKeptApart(saved_row_)
            ? RefusalStatement(RecordedShipmentLockSql(order_id), true, kOrderShippedMeanwhileText)
            : HoldStatement({.table = "wxsj",
                             .id = PositiveId(order_id),
                             .shown = {{"HFJG", saved_row_.Get("HFJG")}},
                             .moved_message = std::string(kOrderShippedMeanwhileText)}));
  std::vector<long long> line_ids;
  // A new order made of a WeChat report takes the report with it, once.
  std::vector<std::string> extra = existing ? std::vector<std::string>() : TakeReportStatements(report_id_);
  // The save's log row goes with it: stored with the order, or not at all.
  if (!log_text.empty()) {
    extra.push_back(
        OperationLogInsert(log_text, existing ? order_id : std::string(kInvoiceIdPlaceholder), stamp));
  }
  if (const std::string refused =
          documents_->SaveDocument(head_row_, written, options, staff, services, notify_list, extra, shown,
                                   reloaded ? nullptr : &line_ids);
      !refused.empty()) {
    // Left in doubt: the technicians are told once the save is known to be stored (TakeSettledSave).
    if (refused == kResultUnknownText && !notify_list.empty())
      notice_in_doubt_ = {notify_list, head_row_.Get("KHXM"), head_row_.Get("LXDZ")};
    if (existing) {
      if (std::string moved = AuditStateMovedOn(); !moved.empty()) return moved;
      if (refused == kStaffMovedText || refused == kServiceItemsMovedText || refused == kPartLinesMovedText ||
          IsColumnMovedText(refused)) {
        // Another desk changed what this save would write or computed its totals from: the operator
        // may load the stored order, or keep what he typed.
        if (ui::MessageBox(Q(refused + "\n\n" + std::string(kLoadStoredOrderQuestion)), ui::kButtonsYesNo,
                           QStringLiteral("信息："), this) == ui::kAnswerYes) {
          LoadWorkOrder();
        }
        return std::string(kSaveCancelledText);
      }
    }
    return refused;
  }
  report_id_.clear();
  // Each written line's row stands for its stored line from now on.
  for (std::size_t i = 0; i < line_ids.size() && i < written_rows.size(); ++i)
    part_grid_->SetRowKey(written_rows[i], Q(std::to_string(line_ids[i])));

  state.id = std::to_string(head_row_.GetID());
  const bool customer_created = head_row_.Get("DWID") == kBaseIdPlaceholder;
  // The head as the save stored it, when read here: the window's hold of it is taken from the same read.
  Row stored_head;
  if (!reloaded && (!existing || customer_created)) {
    // The host numbered the new order and gave a new customer its id. The audit and printing go on
    // without a reload, so the window takes them now: a later save of the same order would otherwise
    // still send "[自动]" or the placeholder. A caller that reloads reads them with the rest.
    stored_head = documents_->GetHeadById(state.id);
    const Row& stored = stored_head;
    if (stored.GetID() > 0) {
      head_row_.Set("BH", stored.Get("BH"));
      head_row_.Set("NO", stored.Get("NO"));
      if (const int field = head_panel_->FindField("BH"); field > 0)
        head_panel_->SetFieldValue(field, stored.Get("BH"));
      if (customer_created) {
        head_row_.Set("DWID", stored.Get("DWID"));
        if (const int field = head_panel_->FindField("DWID"); field > 0)
          head_panel_->SetFieldData(field, stored.Get("DWID"));
      }
    }
  }
  if (!notify_list.empty()) {
    Session().data_service().CallService(
        "tuisong", NoticeFields(notify_list, state.id, head_row_.Get("KHXM"), head_row_.Get("LXDZ")));
  }
  if (lines_changed) stored_lines_ = lines;
  RefreshOrderListRow(state.install_flag == "1", state.id);
  saved_row_ = head_row_;
  loaded_technicians_ = technicians;
  loaded_services_ = service_lines;
  TakeLoadedParts();
  TakeLoadedControls();
  if (!reloaded) {
    TakeOwnChildRows({.staff = staff_changed ? &staff : nullptr,
                      .services = services_changed ? &services : nullptr,
                      .lines = &written,
                      .line_ids = line_ids});
    TakeOwnWrite(stored_head.GetID() > 0 ? &stored_head : nullptr);
  }
  state.last_saved_id = head_row_.GetID();
  SetWindowParam(kReworkSavedOrderParam, std::to_string(state.last_saved_id));
  return {};
}

bool WorkOrderWindow::TakeSettledSave(const std::string& reply) {
  const NoticeInDoubt notice = std::exchange(notice_in_doubt_, {});
  const std::string id =
      SettledDocumentId(reply, head_row_.GetID() > 0 ? std::to_string(head_row_.GetID()) : "");
  if (id.empty()) return false;
  if (!notice.notify_list.empty())
    Session().data_service().CallService(
        "tuisong", NoticeFields(notice.notify_list, id, notice.customer, notice.address));
  WorkOrderGlobals().id = id;
  WorkOrderGlobals().last_saved_id = LeadingInteger(id);
  LoadWorkOrder();
  return true;
}

std::function<void(const std::string& id)> WorkOrderWindow::StoredSaveFollowUp() const {
  const NoticeInDoubt notice = notice_in_doubt_;
  if (notice.notify_list.empty()) return {};
  return [notice](const std::string& id) {
    if (!HasSession()) return;
    Session().data_service().CallService(
        "tuisong", NoticeFields(notice.notify_list, id, notice.customer, notice.address));
  };
}

std::string WorkOrderWindow::ShownDocumentNumber() const {
  return head_row_.Get("BH");
}

bool WorkOrderWindow::SaveWorkOrder() {
  ShowBusyIndicator(this);
  // Whatever the habits, the window is closed or loads an order after a save.
  const std::string result = SaveOrder(true);
  if (!result.empty()) {
    if (result != kSaveCancelledText) ShowMessageBox(Q(result));
    HideBusyIndicator();
    return false;
  }
  ShowBalloonTipAt(save_button_, *balloon_, Q(kSavedBalloonText));
  if (HabitTicked(kCloseAfterSaveHabit) ||
      WorkOrderGlobals().open_request.find("返修") != std::string::npos) {
    HideBusyIndicator();
    if (IniFile(Session().sys_ini_path().string()).Read("窗口", "工单窗口弹出模式") == "真") {
      Destroy();
    } else {
      GetTabBar().CloseWindowTab(this);
    }
    return true;
  }
  // The habit starts a new order only for an operator who may add one; the saved order stays shown.
  if (HabitTicked(kNewAfterSaveHabit) && MayDo(Action::kNewWorkOrder)) WorkOrderGlobals().id.clear();
  LoadWorkOrder();
  HideBusyIndicator();
  return true;
}

void WorkOrderWindow::OnSaveAndNew() {
  if (!MayDo(Action::kNewWorkOrder)) return;
  ShowBusyIndicator();
  const std::string result = SaveOrder(true);
  if (result.empty()) {
    ShowBalloonTipAt(save_button_, *balloon_, Q(kSavedBalloonText));
    WorkOrderGlobals().id.clear();
    LoadWorkOrder();
  } else if (result != kSaveCancelledText) {
    ShowMessageBox(Q(result));
  }
  HideBusyIndicator();
}

void WorkOrderWindow::OnSaveCopyAndNew() {
  if (!MayDo(Action::kNewWorkOrder)) return;
  ShowBusyIndicator(this);
  const std::string result = SaveOrder();
  HideBusyIndicator();
  if (!result.empty()) {
    if (result != kSaveCancelledText) ShowMessageBox(Q(result));
    return;
  }
  ShowBalloonTipAt(save_button_, *balloon_, Q(kSavedAndCopiedBalloonText));
  ShowBusyIndicator(this);
  const std::string saved_id = WorkOrderGlobals().id;
  WorkOrderGlobals().id.clear();
  LoadWorkOrder();
  CopyOrderFieldsToHead(saved_id, 1, true);
  HideBusyIndicator();
}

bool WorkOrderWindow::HabitTicked(std::string_view caption) {
  for (QAction* action : Find<QMenu>(QStringLiteral("保存"))->actions()) {
    if (S(action->text()) == caption) return action->isChecked();
  }
  return false;
}

void WorkOrderWindow::ToggleHabit(std::string_view chosen_caption, std::string_view other_caption) {
  QAction* chosen_action = nullptr;
  QAction* other_action = nullptr;
  for (QAction* action : Find<QMenu>(QStringLiteral("保存"))->actions()) {
    if (S(action->text()) == chosen_caption) chosen_action = action;
    if (S(action->text()) == other_caption) other_action = action;
  }
  if (!chosen_action || !other_action) return;
  // The menu ticked its item on the click already; the habit decides from the state before it.
  SaveHabitItem chosen{std::string(chosen_caption), !chosen_action->isChecked()};
  SaveHabitItem other{std::string(other_caption), other_action->isChecked()};
  const std::string kind_id =
      kind_row_.Get("ID").empty() ? std::string(kWorkOrderKindId) : kind_row_.Get("ID");
  const bool stored = ToggleSaveHabit(chosen, other, kind_id, IniFile(Session().sys_ini_path().string()));
  chosen_action->setChecked(chosen.ticked);
  other_action->setChecked(other.ticked);
  (void)stored;  // the ticks stand for this run even when sys.ini cannot keep them
}

void WorkOrderWindow::OnCloseAfterSaveHabit() {
  ToggleHabit(kCloseAfterSaveHabit, kNewAfterSaveHabit);
}

void WorkOrderWindow::OnNewAfterSaveHabit() {
  ToggleHabit(kNewAfterSaveHabit, kCloseAfterSaveHabit);
}

}  // namespace vz

namespace vz {

std::string WorkOrderWindow::HeadPanelChangeLog() const {
  std::string log;
  for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
    const std::string key = head_panel_->GetFieldKey(i);
    const bool id_key = key == "KFID" || key == "TOKFID" || key == "DWID" || key == "YGID";
    log += FormatFieldChange(head_panel_->GetFieldCaption(i), saved_row_.Get(key),
                             id_key ? head_panel_->GetFieldData(i) : head_panel_->GetFieldValue(i));
  }
  return log;
}

std::string WorkOrderWindow::BuildChangeLog() const {
  const Row& old = saved_row_;
  std::string log = HeadPanelChangeLog();
  for (int i = 1; i <= foot_panel_->GetFieldCount(); ++i) {
    const std::string key = foot_panel_->GetFieldKey(i);
    log += FormatFieldChange(foot_panel_->GetFieldCaption(i), old.Get(key), foot_panel_->GetFieldValue(i));
  }
  for (int i = 1; i <= finance_panel_->GetFieldCount(); ++i) {
    const std::string key = finance_panel_->GetFieldKey(i);
    const bool id_key = key == "ZHID" || key == "JSDWID";
    log += FormatFieldChange(finance_panel_->GetFieldCaption(i), old.Get(key),
                             id_key ? finance_panel_->GetFieldData(i) : finance_panel_->GetFieldValue(i));
  }
  std::string names;
  std::string commissions;
  for (int row = 1; row < staff_grid_->RowCount(); ++row) {
    names += S(staff_grid_->Text(row, 1)) + " ";
    commissions += S(staff_grid_->Text(row, 2)) + " ";
  }
  log += FormatFieldChange("维修员姓名", Trim(old.Get("WXYXM")), Trim(names));
  log += FormatFieldChange("维修员提成", Trim(old.Get("WXYTC")), Trim(commissions));
  log += FormatFieldChange("备注", old.Get("BZ"), S(remark_->toPlainText()));
  return log;
}

bool WorkOrderWindow::OnCanClose() {
  return MayLeaveRecord();
}

std::string WorkOrderWindow::AuditOrder() {
  if (std::string saved = SaveOrder(); !saved.empty()) return saved;
  // The audit checks and posts the figures the save just stored (in cents, as its lines and
  // postings count them), never the panels' typed texts.
  AuditValues values;
  values.account = PanelData(*finance_panel_, "ZHID");
  values.customer = head_row_.Get("DWID");
  values.customer_total = head_row_.Get("YHHJ");
  values.customer_pays = head_row_.Get("YHJS");
  values.customer_discount = head_row_.Get("YHJE");
  values.settling_unit = PanelData(*finance_panel_, "JSDWID");
  values.manufacturer_total = head_row_.Get("CJHJ");
  values.manufacturer_pays = head_row_.Get("BCJS");
  values.completion_date = PanelValue(*foot_panel_, "WGRQ");
  values.send_date = S(send_date_->text());
  values.send_date_needed = Session().settings().GetShipDateNeededForAudit() == "真";
  if (const AuditRefusal refusal = CheckAuditValues(values); !refusal.message.empty()) {
    if (refusal.tab >= 0) feedback_tabs_->setCurrentIndex(refusal.tab);
    return refusal.message;
  }
  const std::string audit_date = SessionStampText();
  AuditArguments audit;
  // The lines cost what they recorded as stored, read back after the save: what a step wrote of them
  // (its mark, the cost its pieces left at) is the save's to keep, not the rows it sent.
  audit.lines = documents_->QueryLines("select * from wxmx where DJID ='" +
                                       std::to_string(PositiveId(WorkOrderGlobals().id)) + "'");
  if (std::string error = documents_->client().GetLastError(); !error.empty()) return error;
  audit.document_id = WorkOrderGlobals().id;
  audit.kind = head_row_.Get("KID");
  audit.partner = values.customer;
  audit.employee = head_row_.Get("YGID");
  if (!values.account.empty()) audit.account = values.account;
  audit.warehouse = head_row_.Get("KFID");
  audit.total = values.customer_total;
  audit.paid = values.customer_pays;
  audit.discount = values.customer_discount;
  audit.options = KindOptions();
  audit.settling_unit = values.settling_unit;
  audit.unit_paid = values.manufacturer_pays;
  audit.unit_total = values.manufacturer_total;
  audit.state = ApplyStatusForDate("SHRQ", audit_date);
  audit.time = audit_date;
  return AuditDocument(*documents_, audit);
}

void WorkOrderWindow::OnAuditSelected() {
  ShowBusyIndicator(this);
  const std::string result = AuditOrder();
  if (result.empty()) {
    LoadWorkOrder();
    ShowBalloonTipAt(save_button_, *balloon_, Q(kAuditedBalloonText));
  } else if (result != kSaveCancelledText) {
    ShowMessageBox(Q(result));
  }
  HideBusyIndicator();
}

void WorkOrderWindow::OnCancelAuditSelected() {
  if (!CheckPermission("899104")) {
    ShowMessageBox(Q(kNoUnauditRightText));
    return;
  }
  const std::string result =
      UnauditDocument(*documents_, WorkOrderGlobals().id, false, [this](const std::string& question) {
        return ui::MessageBox(Q(question), ui::kButtonsYesNo, QStringLiteral("信息："), this) ==
               ui::kAnswerYes;
      });
  if (result.empty()) {
    LoadWorkOrder();
  } else if (result != kSaveCancelledText) {
    ShowMessageBox(Q(result));
  }
}

void WorkOrderWindow::ApplyRightsAndLock() {
  const auto granted = [](std::string_view code) { return CheckPermission(code); };
  int first = -1;
  for (int tab = 0; tab < feedback_tabs_->count(); ++tab) {
    if (const std::string_view right = FeedbackTabRight(tab); !right.empty()) {
      feedback_tabs_->setTabEnabled(tab, granted(right));
    }
    if (feedback_tabs_->isTabEnabled(tab) && first < 0) first = tab;
  }
  feedback_tabs_->setCurrentIndex(first);
  OnCheckFeeModeClicked();

  std::string wage_basis;
  if (const long long sheet = PositiveId(head_row_.Get("JSID")); sheet > 0) {
    const Row wage_line = documents_->GetWageLineWhere(" where DJID ='" + std::to_string(sheet) + "'");
    if (const std::string error = Session().data_service().GetLastError(); !error.empty()) {
      ShowMessageBox(Q(error));
    } else {
      wage_basis = wage_line.Get("JSLX");
    }
  }
  for (int i = 1; i <= finance_panel_->GetFieldCount(); ++i) {
    const std::string key = finance_panel_->GetFieldKey(i);
    if (key != "YHJSDWID" && key != "YHHJ" && key != "CJHJ") finance_panel_->SetFieldReadOnly(i, 0);
  }
  const auto unlock_panel = [&](FieldPanel& panel) {
    for (int i = 1; i <= panel.GetFieldCount(); ++i) {
      const bool wage_date = IsDateInputType(panel.GetFieldInputType(i)) && !wage_basis.empty() &&
                             panel.GetFieldKey(i) == wage_basis;
      panel.SetFieldReadOnly(i, wage_date ? 1 : 0);
    }
  };
  unlock_panel(*foot_panel_);
  unlock_panel(*head_panel_);
  if (Session().settings().GetReceiverFixed() == "真") {
    for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
      if (head_panel_->GetFieldKey(i) == "YGID" && !IsDateInputType(head_panel_->GetFieldInputType(i))) {
        head_panel_->SetFieldReadOnly(i, 1);
      }
    }
  }
  for (ui::Grid* grid : {service_grid_, part_grid_, fee_grid_}) {
    for (int column = 1; column < grid->ColumnCount(); ++column) {
      grid->SetReadOnly(QRect(column, 1, 1, grid->RowCount() - 1), grid->IsReadOnly(0, column));
    }
  }
  for (QAction* action : cancel_audit_menu_->actions()) {
    if (S(action->text()) == "审核单据") action->setEnabled(true);
  }
  for (const char* name : kLockList) {
    if (QWidget* control = Find<QWidget>(Q(name))) control->setEnabled(true);
  }

  lock_ = PlanRightsAndLock(
      {.granted = granted, .audit_state = head_row_.Get("SH"), .completion_date = head_row_.Get("WGRQ")});
  Find<QLabel>(QStringLiteral("图形按钮_审核图"))->setVisible(lock_.audited);
  if (lock_.audited) {
    for (int i = 1; i <= finance_panel_->GetFieldCount(); ++i) finance_panel_->SetFieldReadOnly(i, 1);
  }
  staff_grid_->setEnabled(lock_.technicians_enabled);
  for (QAction* action : cancel_audit_menu_->actions()) {
    if (S(action->text()) == "审核单据") action->setEnabled(lock_.audit_allowed);
  }
  if (lock_.locked) {
    for (int i = 1; i <= foot_panel_->GetFieldCount(); ++i) foot_panel_->SetFieldReadOnly(i, 1);
    for (ui::Grid* grid : {service_grid_, part_grid_, fee_grid_}) {
      grid->SetReadOnly(QRect(0, 1, grid->ColumnCount(), grid->RowCount() - 1), true);
    }
    for (const char* name : kLockList) {
      if (QWidget* control = Find<QWidget>(Q(name))) control->setEnabled(false);
    }
  }
  if (lock_.head_read_only) {
    for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) head_panel_->SetFieldReadOnly(i, 1);
  }
  if (!lock_.auto_commission_enabled) auto_commission_->setEnabled(false);
  if (lock_.completion_date_read_only) {
    if (const int field = foot_panel_->FindField("WGRQ"); field > 0) foot_panel_->SetFieldReadOnly(field, 1);
  }
  const int width = lock_.commission_columns_hidden ? 0 : 80;
  staff_grid_->SetColumnWidth(2, width);
  staff_grid_->SetColumnWidth(3, width);
  AfterLoadTools();
  head_panel_->Canvas()->update();
  foot_panel_->Canvas()->update();
  finance_panel_->Canvas()->update();
}

}  // namespace vz
