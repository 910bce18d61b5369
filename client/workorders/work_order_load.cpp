// The editor's load of an order and the head panel's reactions that fill fields from other records.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <optional>
#include <set>
#include <span>

#include "client/documents/document_service.h"
#include "client/documents/held_child_columns.h"
#include "client/forms/field_panel.h"
#include "client/forms/panel_customer_fields.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/workorders/work_order_window.h"
#include "common/company_schema.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

// The fields of a panel whose key is the given one (a layout may name a key twice).
template <typename F>
void ForEachField(FieldPanel& panel, std::string_view key, F apply) {
  for (int i = 1; i <= panel.GetFieldCount(); ++i) {
    if (panel.GetFieldKey(i) == key) apply(i);
  }
}

bool IsTickKey(std::string_view key) {
  return key == "JJRK" || key == "XAZ" || key == "XHY";
}

// The head's columns as the schema names them (ID aside).
std::span<const ColumnDefinition> HeadColumns() {
  for (const TableDefinition& table : CompanySchema()) {
    if (table.name == "wxsj") return table.columns;
  }
  return {};
}

// Whether a stored text holds what the window sent and shows, in the form the database stores it: the
// same text, number or date and time, or the empty text stored as 0 or as the empty date.
bool StoredAsShown(const std::string& stored, const std::string& shown) {
  if (stored == shown) return true;
  // A text of several lines reads back with CR LF where the window may hold a bare line feed.
  const auto without_cr = [](std::string text) {
    std::erase(text, '\r');
    return text;
  };
  if (stored.find('\r') != std::string::npos && without_cr(stored) == without_cr(shown)) return true;
  const std::optional<double> stored_number = WholeTypedNumber(stored);
  if (Trim(shown).empty())
    return (stored_number && IsZeroNumber(*stored_number)) || stored.starts_with("0000-00-00");
  if (const std::optional<double> shown_number = WholeTypedNumber(shown); stored_number && shown_number)
    return NumbersEqual(*stored_number, *shown_number);
  const std::optional<DateTime> stored_date = ParseDateTime(stored);
  const std::optional<DateTime> shown_date = ParseDateTime(shown);
  return stored_date && shown_date && *stored_date == *shown_date;
}

// What a window holds of a set of child rows after its own write, from the rows stored now: each row
// the window shows (`shown`: by its ID, or, for a row the write inserted, ID 0, the next stored row no
// shown row names) is held as stored where its `columns` read as shown, else at the value shown; a
// shown row that is gone stays held at what is shown. A stored row the window does not show (another
// desk added it) is left out. Another desk's change of the rows since the window read them is so never
// taken for the window's own: the next save that writes them, or computes from them, is refused.
RowSet HeldAsShown(const RowSet& stored, const std::vector<Row>& shown,
                   std::initializer_list<const char*> columns) {
  std::set<long long> named;
  for (const Row& row : shown) named.insert(row.GetID());
  std::set<int> taken;
  const auto find = [&](long long id) {
    for (int i = 1; i <= stored.GetCount(); ++i) {
      const long long stored_id = stored.GetItem(i).GetID();
      if (taken.contains(i) || (id > 0 ? stored_id != id : named.contains(stored_id))) continue;
      taken.insert(i);
      return i;
    }
    return 0;
  };
  RowSet held;
  for (const Row& row : shown) {
    const int found = find(row.GetID());
    Row kept = found > 0 ? stored.GetItem(found) : row;
    for (const char* column : columns) {
      if (row.Has(column) && !StoredAsShown(kept.Get(column), row.Get(column)))
        kept.Set(column, row.Get(column));
    }
    held.Append(kept);
  }
  return held;
}

std::vector<Row> RowsOf(const RowSet& rows, bool inserted) {
  std::vector<Row> list;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    Row row = rows.GetItem(i);
    if (inserted) row.SetID(0);
    list.push_back(std::move(row));
  }
  return list;
}

}  // namespace

void WorkOrderWindow::TakeOwnChildRows(const OwnChildWrite& write) {
  const OrderChildRows stored = controller_->ChildRows(WorkOrderGlobals().id);
  // Technicians and service items a save writes are inserted anew; ones it left are shown as held.
  held_rows_.staff =
      HeldAsShown(stored.staff, write.staff ? RowsOf(*write.staff, true) : RowsOf(held_rows_.staff, false),
                  kHeldStaffColumns);
  held_rows_.services = HeldAsShown(
      stored.services, write.services ? RowsOf(*write.services, true) : RowsOf(held_rows_.services, false),
      kHeldServiceColumns);
  // Each line the window shows, by the ID the save gave it: as held before, with what the save wrote.
  std::vector<Row> lines;
  for (std::size_t i = 0; i < write.line_ids.size(); ++i) {
    Row line;
    for (int k = 1; k <= held_rows_.lines.GetCount(); ++k) {
      if (write.line_ids[i] > 0 && held_rows_.lines.GetItem(k).GetID() == write.line_ids[i])
        line = held_rows_.lines.GetItem(k);
    }
    if (write.lines != nullptr && int(i) < write.lines->GetCount()) {
      const Row written = write.lines->GetItem(int(i) + 1);
      for (const char* column : kHeldLineColumns) {
        if (written.Has(column)) line.Set(column, written.Get(column));
      }
    }
    line.SetID(write.line_ids[i]);
    lines.push_back(std::move(line));
  }
  held_rows_.lines = HeldAsShown(stored.lines, lines, kHeldLineColumns);
}

void WorkOrderWindow::LoadWorkOrder() {
  WorkOrderState& state = WorkOrderGlobals();
  const bool stored = PositiveId(state.id) > 0;
  if (!stored || loaded_head_.GetID() != PositiveId(state.id)) CloseStaffChooser();
  StoredWorkOrder order;
  if (stored) {
    order = controller_->LoadStoredOrder(state.id);
    head_row_ = order.head;
    loaded_head_ = order.head;
    held_rows_ = order.rows;
  } else {
    loaded_head_ = Row();
    held_rows_ = OrderChildRows();
    head_edit_->clear();
    foot_edit_->clear();
    finance_edit_->clear();
    head_row_ = controller_->NewOrderHead(GetSessionDateTime(), Session().store_id, Session().current_staff);
  }
  ShowHead(head_row_);
  ClearGrids();
  old_parts_combo_->setCurrentIndex(old_parts_combo_->findData(Q(head_row_.Get("FPKFID"))));
  if (head_row_.Get("FPKFID").empty()) old_parts_combo_->setCurrentIndex(-1);
  remark_->setPlainText(Q(head_row_.Get("BZ")));
  check_fee_mode_->setChecked(head_row_.Get("JCFJSLX") == "真");
  check_fee_mode_->setText(check_fee_mode_->isChecked() ? QStringLiteral("厂家结算")
                                                        : QStringLiteral("用户结算"));
  auto_commission_->setChecked(head_row_.Get("ZDSX") == "真");
  if (stored) {
    state.install_flag = FormatNumber(double(LeadingInteger(head_row_.Get("ZH"))));
    ShowStoredLines(order);
    setWindowTitle(Q(OrderCaption(state.install_flag, kind_row_.Get("MC"), head_row_.Get("ZDYG"))));
  }
  InsertGridRowAt(*service_grid_);
  InsertGridRowAt(*fee_grid_);
  RecalculateWorkOrderTotals();
  AfterWorkOrderLoaded();
}

void WorkOrderWindow::TakeOwnWrite(const Row* stored_head) {
  const long long id = PositiveId(WorkOrderGlobals().id);
  if (id <= 0) return;
  const Row stored = stored_head != nullptr ? *stored_head : documents_->GetHeadById(std::to_string(id));
  if (stored.GetID() != id) return;
  // What this write stored is taken in its stored form. A column stored unlike what the window shows
  // was changed at another desk since the window read it: the window keeps holding what it shows
  // (as it was read, when it still shows that), so its next write of the column is refused instead of
  // made over that change, and the tab loads the stored order when it comes to the front.
  const bool read_before = loaded_head_.GetID() == id;
  Row held = stored;
  for (const ColumnDefinition& column : HeadColumns()) {
    const std::string name(column.name);
    const std::string value = stored.Get(name);
    const std::string shown = saved_row_.Get(name);
    if (StoredAsShown(value, shown)) continue;
    if (!read_before) {
      if (saved_row_.Has(name)) held.Set(name, shown);
      continue;
    }
    const std::string read = loaded_head_.Get(name);
    if (value == read) continue;
    held.Set(name, StoredAsShown(read, shown) ? read : shown);
  }
  loaded_head_ = held;
}

void WorkOrderWindow::ReloadIfChangedElsewhere() {
  const long long id = PositiveId(WorkOrderGlobals().id);
  if (id <= 0 || loaded_head_.GetID() != id) return;
  Row stored = documents_->GetHeadById(std::to_string(id));
  if (stored.GetID() != id) return;
  // Printing from this tab raises the print count without changing what the tab shows.
  Row loaded = loaded_head_;
  for (Row* row : {&stored, &loaded}) row->Set("DYCS", "");
  if (stored.GetIndexBytes() == loaded.GetIndexBytes() && stored.GetDataBytes() == loaded.GetDataBytes())
    return;
  // What the operator typed and has not saved stays: the save writes only what was changed here and
  // holds what the window showed, so it decides against the other desk's change. A text still in a
  // panel's edit box counts as typed too, or the reload would put the stored value over it.
  for (FieldPanel* panel : {head_panel_.get(), foot_panel_.get(), finance_panel_.get()}) panel->CommitEdit();
  if (HoldsUnsavedEdits()) return;
  LoadWorkOrder();
}

void WorkOrderWindow::ShowHead(const Row& head) {
  WorkOrderState& state = WorkOrderGlobals();
  for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
    const std::string key = head_panel_->GetFieldKey(i);
    const std::string type = head_panel_->GetFieldInputType(i);
    if (key == "KFID") {
      head_panel_->SetFieldRecord(i, controller_->WarehouseName(head.Get("KFID")), head.Get("KFID"));
    } else if (key == "YGID") {
      head_panel_->SetFieldRecord(i, controller_->StaffName(head.Get("YGID")), head.Get("YGID"));
    } else if (key == "DWID") {
      head_panel_->SetFieldRecord(i, head.Get("KHXM"), head.Get("DWID"));
    } else if (key == "DQLB") {
      head_panel_->SetFieldRecord(i, head.Get("DQLB"), head.Get("LBID"));
    } else if (key == "DQPP") {
      head_panel_->SetFieldRecord(i, head.Get("DQPP"), head.Get("PPID"));
    } else if (IsDateInputType(type)) {
      const std::string text = DateFieldText(head.Get(key), type);
      head_panel_->SetFieldValue(i, text);
      head_row_.Set(key, text);
    } else {
      head_panel_->SetFieldValue(i, head.Get(key));
    }
  }
  warehouse_combo_->clear();
  if (const Row warehouse = controller_->Warehouse(head.Get("KFID")); PositiveId(warehouse.Get("ID")) > 0) {
    warehouse_combo_->addItem(Q(warehouse.Get("MC")), Q(warehouse.Get("ID")));
    warehouse_combo_->setCurrentIndex(0);
  }
  state.audit_state = head.Get("SH");

  send_date_->setText(Q(head.Get("FJRQ")));
  warranty_combo_->setEditText(Q(head.Get("WXBX")));
  delivery_combo_->setEditText(Q(head.Get("JFFS")));
  delivery_note_->setText(Q(head.Get("JFSM")));
  location_label_->setText(QStringLiteral("定位地址:") + Q(head.Get("WXCSBH")));
  app_confirm_label_->setText(QStringLiteral("APP确认时间:") + Q(head.Get("WXYGH")));

  for (int i = 1; i <= foot_panel_->GetFieldCount(); ++i) {
    const std::string key = foot_panel_->GetFieldKey(i);
    const std::string type = foot_panel_->GetFieldInputType(i);
    foot_panel_->SetFieldValue(i, IsDateInputType(type) ? DateFieldText(head.Get(key), type) : head.Get(key));
  }
  for (int i = 1; i <= finance_panel_->GetFieldCount(); ++i) {
    const std::string key = finance_panel_->GetFieldKey(i);
    if (key == "ZHID") {
      finance_panel_->SetFieldRecord(i, controller_->AccountName(head.Get("ZHID")), head.Get("ZHID"));
    } else if (key == "JSDWID") {
      finance_panel_->SetFieldRecord(i, controller_->PartnerName(head.Get("JSDWID")), head.Get("JSDWID"));
    } else {
      finance_panel_->SetFieldValue(i, head.Get(key));
    }
  }
}

void WorkOrderWindow::ClearGrids() {
  for (ui::Grid* grid : {staff_grid_, part_grid_, service_grid_, fee_grid_, param_grid_})
    grid->SetRowCount(1);
  InsertGridRowAfter(*part_grid_);
}

void WorkOrderWindow::ShowStoredLines(const StoredWorkOrder& order) {
  for (int i = 1; i <= order.staff.GetCount(); ++i) {
    const Row line = order.staff.GetItem(i);
    InsertGridRowAt(*staff_grid_);
    const int row = staff_grid_->RowCount() - 1;
    staff_grid_->SetText(row, 0, Q(line.Get("BH")));
    staff_grid_->SetText(row, 1, Q(line.Get("MC")));
    staff_grid_->SetText(row, 2, Q(line.Get("WXYTC")));
    staff_grid_->SetText(row, 3, Q(line.Get("WXYQTTC")));
    staff_grid_->SetText(row, staff_grid_->ColumnCount() - 1, Q(line.Get("YGID")));
  }

  stored_lines_ = order.lines;
  uncharged_line_keys_.clear();
  const int id_column = part_grid_->ColumnCount() - 1;
  for (int i = 1; i <= stored_lines_.GetCount(); ++i) {
    const Row line = stored_lines_.GetItem(i);
    const int row = part_grid_->RowCount() - 1;
    // A line that adds nothing whatever its row shows: a request still waiting for its part (the
    // parts panel shows and sets the quantity it waits for) or a line whose new part was given back.
    const bool adds_nothing =
        PartLineWaitsForPart(line) || PartLineStateOf(line) == PartLineState::kReturnedNew;
    for (int j = 1; j <= part_grid_rows_.GetCount() && j < id_column; ++j) {
      const std::string key = part_grid_rows_.GetItem(j).Get("LM");
      const std::string value = line.Get(key);
      if (key == "SL" && (adds_nothing || PartLineWaitsForShipment(line))) {
        // The pieces the line fits, as the reports count them: none for a line that adds nothing, and
        // for a line waiting for its shipment the one it ships.
        part_grid_->SetText(row, j, Q(FormatNumber(PartLineChargedQuantity(line))));
      } else if (key == "JE" && adds_nothing) {
        part_grid_->SetText(row, j, QStringLiteral("0.00"));
      } else if (key == "SL" || key == "DJ" || key == "JE") {
        // Stored quantities and amounts carry the stock direction; the grid shows them unsigned.
        const double number = LeadingNumber(value);
        part_grid_->SetText(row, j, Q(number < -kNumberTolerance ? FormatNumber(-number) : value));
      } else if (IsTickKey(key)) {
        part_grid_->SetChecked(row, j, value == "真");
      } else {
        part_grid_->SetText(row, j, Q(value));
      }
    }
    part_grid_->SetText(row, id_column, Q(line.Get("PJID")));
    part_grid_->SetRowKey(row, Q(line.Get("MXID")));
    if (adds_nothing) uncharged_line_keys_.insert(line.Get("MXID"));
    if (!part_grid_->Text(row, id_column).isEmpty()) InsertGridRowAfter(*part_grid_, nullptr, row);
  }

  for (int i = 1; i <= order.services.GetCount(); ++i) {
    const Row line = order.services.GetItem(i);
    InsertGridRowAt(*service_grid_);
    const int row = service_grid_->RowCount() - 1;
    service_grid_->SetText(row, 1, Q(line.Get("BH")));
    service_grid_->SetText(row, 2, Q(line.Get("MC")));
    service_grid_->SetText(row, 3, Q(line.Get("JSLX")));
    service_grid_->SetText(row, 4, Q(line.Get("FWJE")));
    service_grid_->SetText(row, 5, Q(line.Get("BZ")));
    service_grid_->SetText(row, service_grid_->ColumnCount() - 1, Q(line.Get("FWID")));
  }

  for (const FeeLine& fee : SplitFeeText(head_row_.Get("HJFXX"))) {
    InsertGridRowAt(*fee_grid_);
    const int row = fee_grid_->RowCount() - 1;
    fee_grid_->SetText(row, 1, Q(fee.name));
    fee_grid_->SetText(row, 2, Q(fee.amount));
    fee_grid_->SetText(row, 3, Q(fee.settlement));
  }

  for (const auto& [name, value] : SplitParameterText(head_row_.Get("DQCS"))) {
    InsertGridRowAt(*param_grid_);
    param_grid_->SetText(param_grid_->RowCount() - 1, 0, Q(name));
    param_grid_->SetText(param_grid_->RowCount() - 1, 1, Q(value));
  }
}

void WorkOrderWindow::CopyOrderFieldsToHead(std::string_view order_id, int mode, bool as_typed) {
  const Row source = controller_->OrderHead(order_id);
  const std::string keys = CopiedOrderKeys(mode);
  for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
    const std::string key = head_panel_->GetFieldKey(i);
    if (key.empty() || keys.find("," + key + ",") == std::string::npos) continue;
    if (as_typed && head_panel_->GetFieldReadOnly(i) != 0) continue;
    if (key == "DWID") {
      head_panel_->SetFieldRecord(i, source.Get("KHXM"), source.Get("DWID"));
      continue;
    }
    head_panel_->SetFieldValue(i, source.Get(key));
    if (key == "DQLB") head_panel_->SetFieldData(i, source.Get("LBID"));
    if (key == "DQPP") head_panel_->SetFieldData(i, source.Get("PPID"));
  }
}

void WorkOrderWindow::FillHeadFromCustomer(std::string_view customer_id) {
  const Row partner = controller_->Customer(customer_id);
  for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
    const std::string key = head_panel_->GetFieldKey(i);
    if (head_panel_->GetFieldReadOnly(i) != 0) continue;
    if (key == "DWID") {
      head_panel_->SetFieldRecord(i, partner.Get("MC"), partner.Get("ID"));
    } else if (key == "KHXM" || key == "GDDH" || key == "YDDH" || key == "LXDZ" || key == "FWLX" ||
               key == "XXLY" || key == "DJLX") {
      head_panel_->SetFieldValue(i, partner.Get(key));
    }
  }
}

void WorkOrderWindow::FillParameterGridFromCategory(std::string_view category_id) {
  param_grid_->SetRowCount(1);
  for (const std::string& name : controller_->CategoryParameters(category_id)) {
    InsertGridRowAt(*param_grid_);
    param_grid_->SetText(param_grid_->RowCount() - 1, 0, Q(name));
  }
}

void WorkOrderWindow::FillBrandAndCategoryFromModel(std::string_view model_id) {
  const Row model = controller_->ModelBrandAndCategory(model_id);
  if (model.Get("PPMC").empty() && model.Get("LBMC").empty()) return;
  ForEachField(*head_panel_, "DQPP", [&](int i) {
    if (!head_panel_->GetFieldValue(i).empty()) return;
    head_panel_->SetFieldValue(i, model.Get("PPMC"));
    head_panel_->SetFieldData(i, model.Get("PPID"));
  });
  ForEachField(*head_panel_, "DQLB", [&](int i) {
    if (!head_panel_->GetFieldValue(i).empty()) return;
    head_panel_->SetFieldValue(i, model.Get("LBMC"));
    head_panel_->SetFieldData(i, model.Get("LBID"));
  });
}

void WorkOrderWindow::OnFeedbackTabChanged() {
  const int tab = feedback_tabs_->currentIndex();
  if (tab == 5) {
    // Each label is filled on the first showing and keeps that text afterwards.
    if (ui::Tag(dispatch_label_).isEmpty()) {
      const std::string store = head_row_.Get("PDBMID");
      if (PositiveId(store) > 0) {
        const QString caption = QStringLiteral("于：") + Q(head_row_.Get("PDRQ")) +
                                QStringLiteral(" 派单到：") + Q(controller_->StoreName(store));
        dispatch_label_->setText(caption);
        ui::SetTag(dispatch_label_, caption);
      } else {
        dispatch_label_->clear();
      }
    }
    if (ui::Tag(receive_label_).isEmpty()) {
      const std::string staff = head_row_.Get("JDYID");
      if (PositiveId(staff) > 0) {
        const QString caption = QStringLiteral("于：") + Q(head_row_.Get("JDRQ")) + QStringLiteral("  ") +
                                Q(controller_->StaffName(staff)) + QStringLiteral(" 接收");
        receive_label_->setText(caption);
        ui::SetTag(receive_label_, caption);
      } else {
        receive_label_->clear();
      }
    }
  } else if (tab == 6) {
    const int customer = head_panel_->FindField("DWID");
    const int settling = finance_panel_->FindField("YHJSDWID");
    if (customer > 0 && settling > 0 && PositiveId(head_panel_->GetFieldData(customer)) > 0) {
      finance_panel_->SetFieldValue(settling, controller_->PartnerName(head_panel_->GetFieldData(customer)));
    }
    RecalculateWorkOrderTotals();
  }
}

void WorkOrderWindow::FillContactsOfPickedCustomer() {
  const std::string balloon = FillPanelCustomerContacts(*head_panel_, *documents_);
  if (!balloon.empty()) ShowBalloonTipAt(head_edit_, *balloon_, Q(balloon));
}

void WorkOrderWindow::OnHeadFieldClick() {
  const int active = head_panel_->GetActiveFieldIndex();
  if (IsDateInputType(head_panel_->GetFieldInputType(active)) &&
      Session().settings().GetOrderDateLocked() == "真") {
    return;
  }
  (void)OpenFieldLookup(*head_panel_, "", 0, head_edit_, "", Session().data_service());
  FillContactsOfPickedCustomer();
}

void WorkOrderWindow::OnHeadFieldPicked() {
  const int active = head_panel_->GetActiveFieldIndex();
  FillContactsOfPickedCustomer();
  const std::string key = head_panel_->GetFieldKey(active);
  if (key == "DQLB") {
    FillParameterGridFromCategory(head_panel_->GetFieldData(active));
  } else if (key == "DQXH") {
    FillBrandAndCategoryFromModel(head_panel_->GetFieldData(active));
  } else if (IsDateInputType(head_panel_->GetFieldInputType(active))) {
    // A date picked from the calendar moves the status as a typed one does.
    ApplyStatusForDate(key, head_panel_->GetFieldValue(active));
  }
  head_panel_->MoveToNextField();
}

void WorkOrderWindow::OnFeedbackFieldPicked() {
  const int active = foot_panel_->GetActiveFieldIndex();
  if (IsDateInputType(foot_panel_->GetFieldInputType(active))) {
    ApplyStatusForDate(foot_panel_->GetFieldKey(active), foot_panel_->GetFieldValue(active));
  }
}

void WorkOrderWindow::OnFinanceFieldClick() {
  (void)OpenFieldLookup(*finance_panel_, "", 0, finance_edit_, "", Session().data_service());
}

std::string WorkOrderWindow::FeedbackLookupConditionNow() const {
  const int brand = head_panel_->FindField("DQPP");
  const int category = head_panel_->FindField("DQLB");
  return FeedbackLookupCondition(Session().settings().GetLinkItemsToBrand() == "真",
                                 brand > 0 ? head_panel_->GetFieldData(brand) : "",
                                 Session().settings().GetLinkItemsToCategory() == "真",
                                 category > 0 ? head_panel_->GetFieldData(category) : "");
}

void WorkOrderWindow::OnFeedbackFieldClick() {
  const int active = foot_panel_->GetActiveFieldIndex();
  if (IsDateInputType(foot_panel_->GetFieldInputType(active)) &&
      Session().settings().GetOrderDateLocked() == "真") {
    return;
  }
  const std::string key = foot_panel_->GetFieldKey(active);
  const std::string condition =
      active > 0 && (key == "CLJG" || key == "WXCS" || key == "GZYY") ? FeedbackLookupConditionNow() : "";
  (void)OpenFieldLookup(*foot_panel_, "", 0, foot_edit_, condition, Session().data_service());
}

}  // namespace vz
