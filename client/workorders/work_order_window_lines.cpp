// The editor's part, service and fee lines, its technicians with the staff chooser, the warehouse
// list, the stock documents linked to the order and the technicians' commissions.
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

#include "client/data/data_service.h"
#include "client/data/system_settings.h"
#include "client/documents/document_service.h"
#include "client/documents/document_type_options.h"
#include "client/documents/part_lines.h"
#include "client/documents/table_gateway.h"
#include "client/forms/field_panel.h"
#include "client/forms/key_steps.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/picker_window.h"
#include "client/workorders/work_order_commission.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// A chooser entry carries the person's ID, code and name as data on its column 0. OnStaffSearchKey
// writes them and OnStaffListClick reads them back, so the technician's line does not depend on
// how the list's columns are laid out.
constexpr int kStaffIdRole = Qt::UserRole;
constexpr int kStaffCodeRole = Qt::UserRole + 1;
constexpr int kStaffNameRole = Qt::UserRole + 2;

// The technician, part and service grids hold the record's ID in their last column, and this is
// how the code below gets at it. A grid laid out with another last column would break duplicate
// checks, commissions and linked documents.
std::string LastCell(const ui::Grid& grid, int row) {
  return S(grid.Text(row, grid.ColumnCount() - 1));
}

// Panel fields are counted from 1, so an index of 0 or less means the panel has no such field.
// That reads as "", the same as a field left empty.
std::string FieldValue(const FieldPanel& panel, std::string_view key) {
  const int index = panel.FindField(key);
  return index > 0 ? panel.GetFieldValue(index) : std::string();
}

// The data behind a field, as against its shown text: DWID, DQPP and DQLB are read this way where
// a lookup needs the record and not its caption.
std::string FieldData(const FieldPanel& panel, std::string_view key) {
  const int index = panel.FindField(key);
  return index > 0 ? panel.GetFieldData(index) : std::string();
}

bool IsAudited() {
  return WorkOrderGlobals().audit_state == "3";
}

// Offers the two settlement kinds as links. The prefix goes into the event name, so a click tells
// which grid it is for: "clf" gives clf_用户结算 and clf_厂家结算 for parts, "fwf" stands for services and
// "qtf" for other fees.
void ShowLinks(ui::BalloonTip& balloon, std::string_view prefix) {
  const std::string links = "<a event =" + std::string(prefix) +
                            "_用户结算>用户结算</a></br><a event =" + std::string(prefix) +
                            "_厂家结算>厂家结算</a>";
  balloon.ShowAtCursor(Q(links));
}

}  // namespace

// Must run once the controls are built, as the grids and combos are used here without a null
// check. The lines controller is created first because the handlers connected below call it.
void WorkOrderWindow::ConnectLinesHandlers() {
  lines_ = std::make_unique<WorkOrderLinesController>(Session().data_service(), GetTableGateway());
  const auto button = [this](const char* name, void (WorkOrderWindow::*handler)()) {
    // A button the layout does not have is skipped; the others are still connected.
    if (auto* control = Find<ui::Button>(QString::fromUtf8(name))) {
      connect(control, &ui::Button::Clicked, this, [this, handler] { (this->*handler)(); });
    }
  };
  button("超级按钮配件加", &WorkOrderWindow::OnAddPartLine);
  button("超级按钮配件删", &WorkOrderWindow::OnRemovePartLine);
  button("超级按钮选择仓库", &WorkOrderWindow::OnChooseWarehouse);
  button("超级按钮服务加", &WorkOrderWindow::OnAddServiceLine);
  button("超级按钮服务删", &WorkOrderWindow::OnRemoveServiceLine);
  button("超级按钮其它加", &WorkOrderWindow::OnAddFeeLine);
  button("超级按钮其它删", &WorkOrderWindow::OnRemoveFeeLine);

  connect(part_grid_, &ui::Grid::CellEdited, this, [this](int, int) { OnPartCellEdited(); });
  connect(part_grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { OnPartGridDoubleClick(); });
  part_grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(part_grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint&) { OnPartGridRightClick(); });
  if (auto* menu = Find<QMenu>(QStringLiteral("配件右键"))) {
    for (QAction* action : menu->actions()) {
      // The menu's entries are told apart by their captions. Renaming one in the layout without
      // changing it here leaves it without a handler.
      const QString text = action->text();
      void (WorkOrderWindow::*handler)() = nullptr;
      if (text == QStringLiteral("借件单")) handler = &WorkOrderWindow::OnLendDocumentMenu;
      if (text == QStringLiteral("还件单")) handler = &WorkOrderWindow::OnReturnDocumentMenu;
      if (text == QStringLiteral("缺件申请单")) handler = &WorkOrderWindow::OnMissingPartRequestMenu;
      if (text == QStringLiteral("导入借件单配件")) handler = &WorkOrderWindow::OnImportLentParts;
      if (handler) connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
  }
  // The list is rebuilt as it opens: the press that opens it reaches this hook first.
  ui::OnEvent(warehouse_combo_, QEvent::MouseButtonPress, [this](QEvent*) {
    OnWarehouseListOpening();
    // The press is not consumed, so the combo goes on to open with the list just rebuilt.
    return false;
  });

  connect(service_grid_, &ui::Grid::CellEdited, this, [this](int, int) { OnServiceCellEdited(); });
  connect(service_grid_, &ui::Grid::CellDoubleClicked, this,
          [this](int, int) { OnServiceGridDoubleClick(); });
  connect(fee_grid_, &ui::Grid::CellEdited, this, [this](int, int) { OnFeeCellEdited(); });
  connect(fee_grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { OnFeeGridDoubleClick(); });

  connect(staff_grid_, &ui::Grid::CurrentCellChanged, this,
          [this](int, int, int, int) { OnTechnicianEditStart(); });
  connect(staff_grid_, &ui::Grid::CellEdited, this, [this](int, int) { OnTechnicianEditEnd(); });
  connect(staff_grid_, &ui::Grid::KeyPressed, this, [this](int key) { OnTechnicianKey(key); });
  connect(staff_grid_, &ui::Grid::CellDoubleClicked, this,
          [this](int, int) { OnTechnicianGridDoubleClick(); });
  ui::OnEvent(staff_search_, QEvent::KeyPress, [this](QEvent* event) {
    const auto& key = *static_cast<QKeyEvent*>(event);
    // The chooser's own keys come first and are kept from the edit box. Whatever it does not take
    // goes to the search, which reacts to Enter, and then on to the box as ordinary typing.
    if (OnStaffChooserKey(key, false)) return true;
    OnStaffSearchKey(key.key());
    return false;
  });
  ui::OnEvent(staff_list_, QEvent::KeyPress,
              [this](QEvent* event) { return OnStaffChooserKey(*static_cast<QKeyEvent*>(event), true); });
  connect(staff_list_, &ui::TreeView::ItemClicked, this,
          [this](int position, int) { OnStaffListClick(position); });
  // The signal is clicked, not toggled: it comes from the operator's click and not from
  // setChecked, so OnTechnicianEditEnd can switch the box off without starting a refresh.
  connect(auto_commission_, &QCheckBox::clicked, this, [this](bool) { RefreshTechnicianCommissions(); });
}

// ---- parts

void WorkOrderWindow::OnAddPartLine() {
  InsertGridRowAfter(*part_grid_);
}

void WorkOrderWindow::OnRemovePartLine() {
  const int row = part_grid_->CurrentRow();
  if (row <= 0) return;
  // A stored line the parts steps own (lent, given back, written off, applied for) is theirs to take
  // away: the row stays, as the save would refuse to drop it.
  const long long stored_line =
      PositiveId(WorkOrderGlobals().id) > 0 ? PositiveId(S(part_grid_->RowKey(row))) : 0;
  // The ID is 0 for an order not stored yet and for a row without a stored line; such a row is
  // removed without asking the database.
  if (stored_line > 0) {
    DataService& data = Session().data_service();
    // The line is read from the database at this moment and not taken from the loaded rows, so
    // steps made on it since the load count too.
    const Row stored = data.SelectRow("select ID,TDWID,SL,XSL,KCSL from wxmx where ID = '" +
                                      std::to_string(stored_line) + "'");
    // When the read fails the row stays, because it is then unknown whether the line may go.
    if (std::string error = data.GetLastError(); !error.empty()) {
      ShowMessageBox(Q(error));
      return;
    }
    // A line no longer found in the database has no ID here and passes, so its row can be removed.
    if (stored.GetID() > 0 && !SaveMayDropLine(stored)) {
      ShowMessageBox(Q(StepLineDroppedText(stored, row, saved_row_.Get("FJPH"))));
      return;
    }
  }
  part_grid_->RemoveRow(row);
  // The totals shown are the lines that stay.
  RecalculateWorkOrderTotals();
}

// The grid is copied into plain texts, AddPartLinesToGrid changes that copy by its rules, and the
// result is written back over the grid. Typed codes, picked parts and lent parts all come through
// here, so they are treated alike.
void WorkOrderWindow::AddPartLines(const std::string& ids) {
  LinesGrid lines;
  // Column keys are taken in the order of part_grid_rows_, whose items count from 1: item j
  // describes grid column j, and its key lands at index j - 1.
  for (int j = 1; j <= part_grid_rows_.GetCount(); ++j)
    lines.columns.push_back(part_grid_rows_.GetItem(j).Get("LM"));
  lines.rows = ReadGridTexts(*part_grid_);
  // The rows' stored lines travel with them when a picked part is inserted between rows.
  for (int row = 1; row < part_grid_->RowCount(); ++row) lines.line_ids.push_back(S(part_grid_->RowKey(row)));
  // Without a current line the position is given as 0 and not as a negative row.
  lines.current_row = part_grid_->CurrentRow() > 0 ? part_grid_->CurrentRow() : 0;
  PartLinesRequest request;
  request.ids = ids;
  // Warranty state, partner and warehouse are read from the controls as they stand now, so unsaved
  // changes to the head already apply to the added parts.
  request.warranty_state = FieldValue(*head_panel_, "BX");
  request.settlement = true;
  request.partner_id = FieldData(*head_panel_, "DWID");
  request.warehouse_id = S(warehouse_combo_->currentData().toString());
  request.kind_id = "1";
  const IniFile habits(Session().sys_ini_path().string());
  const std::string message = AddPartLinesToGrid(*documents_, request, lines, &habits);

  while (part_grid_->RowCount() < static_cast<int>(lines.rows.size())) InsertGridRowAt(*part_grid_);
  // Limited by both the copy and the grid, so neither a hidden extra column nor a shorter
  // definition leads to writing outside the grid.
  const int last_column = std::min(lines.LastColumn(), part_grid_->ColumnCount() - 1);
  for (int row = 1; row < static_cast<int>(lines.rows.size()); ++row) {
    const std::size_t entry = static_cast<std::size_t>(row) - 1;
    // Keys are set again on the whole grid, since an insertion shifts the lines below it. Grid row
    // 3 takes line_ids[2]; a row past the end of the list gets an empty key and so counts as not
    // stored.
    part_grid_->SetRowKey(row, Q(entry < lines.line_ids.size() ? lines.line_ids[entry] : std::string()));
    const std::vector<std::string>& cells = lines.rows[row];
    for (int column = 1; column <= last_column; ++column) {
      const std::string value = column < static_cast<int>(cells.size()) ? cells[column] : std::string();
      // A tick cell takes its state from "1" or "真" and is unticked by other text; the remaining
      // cells take the text itself.
      if (part_grid_->TypeAt(row, column) == ui::CellType::Check) {
        part_grid_->SetChecked(row, column, value == "1" || value == "真");
      } else {
        part_grid_->SetText(row, column, Q(value));
      }
    }
  }
  // Shown after the grid is filled, so the operator sees the lines that did go in behind the
  // message about the others.
  if (!message.empty()) ShowMessageBox(Q(message));
}

// A code typed into BH or PJCB is looked up and, when a part is found, handed to AddPartLines,
// which fills the line. When none is found the typed text stays and just the totals are worked out
// again.
void WorkOrderWindow::OnPartCellEdited() {
  const int column = part_grid_->CurrentColumn();
  const std::string key =
      column >= 1 && column <= part_grid_rows_.GetCount() ? part_grid_rows_.GetItem(column).Get("LM") : "";
  if (key == "BH" || key == "PJCB") {
    if (PositiveId(S(warehouse_combo_->currentData().toString())) <= 0) {
      ShowMessageBox(Q(kChooseWarehouseText));
      return;
    }
    const std::string typed = S(part_grid_->Text(part_grid_->CurrentRow(), column));
    const Row part = lines_->FindPartByCode(key, typed);
    if (PositiveId(part.Get("ID")) > 0) AddPartLines(part.Get("ID"));
  }
  RecalculateWorkOrderTotals();
}

void WorkOrderWindow::OnPartGridDoubleClick(const std::string& search) {
  const int row = part_grid_->CurrentRow();
  const int column = part_grid_->CurrentColumn();
  // The title row, columns without a definition and an audited order are turned away before the
  // column's key is read.
  if (IsAudited() || row < 1 || column < 1 || column > part_grid_rows_.GetCount()) return;
  const std::string key = part_grid_rows_.GetItem(column).Get("LM");
  if (key == "BH" || key == "MC" || key == "XH" || key == "PJCB") {
    const std::string warehouse = S(warehouse_combo_->currentData().toString());
    if (PositiveId(warehouse) <= 0) {
      ShowMessageBox(Q(kChooseWarehouseText));
      return;
    }
    const DocumentTypeOptions options = KindOptions();
    // The picker's values are shared by its callers, so they are reset first; otherwise a
    // condition or search text of an earlier pick would narrow this one.
    Picker() = PickerValues();
    Picker().mode_tag = "pjsj";
    Picker().price_caption = "库存数量";
    // With the no-negative-stock option on, the list is limited to the stock of the chosen
    // warehouse; without it, parts are offered whatever that warehouse holds.
    if (options.GetNoNegativeStock() == "1") {
      Picker().extra_condition = " and pjkc.KFID = '" + std::to_string(PositiveId(warehouse)) + "'";
    }
    Picker().parts_multi_select = "1";
    Picker().search_text = search;
    const std::string ids = OpenPicker(this);
    if (!ids.empty()) AddPartLines(ids);
    // The picked lines are priced already: looking the code cell up again would only report the
    // picked part as a duplicate of itself.
    RecalculateWorkOrderTotals();
  } else if (key == "DJ") {
    // The price name remembered for this kind of document is passed along as the current one for
    // the price menu.
    const std::string current =
        IniFile(Session().sys_ini_path().string()).Read("单价名称", std::string(kWorkOrderKindId), "");
    balloon_->ShowAtCursor(Q(BuildPriceMenuHtml(WorkOrderGlobals().layout_text, current)));
  } else if (key == "ZT") {
    ShowLinks(*balloon_, "clf");
  }
}

void WorkOrderWindow::OnPartGridRightClick() {
  // The menu's documents are linked through the order's ID, so an order not stored yet gets no
  // menu.
  if (PositiveId(WorkOrderGlobals().id) <= 0) return;
  if (auto* menu = Find<QMenu>(QStringLiteral("配件右键"))) menu->popup(QCursor::pos());
}

void WorkOrderWindow::OnLendDocumentMenu() {
  OpenLinkedStockDocument(kLendKindId, true);
}

void WorkOrderWindow::OnReturnDocumentMenu() {
  OpenLinkedStockDocument(kReturnKindId, false);
}

void WorkOrderWindow::OnMissingPartRequestMenu() {
  OpenLinkedStockDocument(kMissingPartKindId, false);
}

// The defaults are gathered from the window as shown, unsaved rows included, while the link itself
// is looked up by the stored order's ID.
void WorkOrderWindow::OpenLinkedStockDocument(std::string_view kind_id, bool with_warehouse) {
  const WorkOrderState& state = WorkOrderGlobals();
  LinkedDocumentInput input;
  input.order_id = state.id;
  input.order_number = head_row_.Get("BH");
  // Of several technicians the one in row 1 is given; with just the title row the staff ID stays
  // empty.
  if (staff_grid_->RowCount() > 1) input.first_staff_id = LastCell(*staff_grid_, 1);
  const std::string warehouse = S(warehouse_combo_->currentData().toString());
  // The warehouse goes along only if the caller asks for it, one is chosen, and it is a staff
  // warehouse.
  if (with_warehouse && PositiveId(warehouse) > 0 && lines_->IsStaffWarehouse(warehouse)) {
    input.warehouse_id = warehouse;
  }
  for (int row = 1; row < part_grid_->RowCount(); ++row) input.part_ids.push_back(LastCell(*part_grid_, row));
  // The defaults are put down before the document is opened, so they are there when it starts.
  SetWindowParam(kLinkedDocumentDefaultsParam, LinkedDocumentDefaults(input));
  OpenDocumentByKind(std::string(kind_id), lines_->LinkedDocumentId(state.id, kind_id), 0);
}

void WorkOrderWindow::OnImportLentParts() {
  const std::string ids = lines_->LentPartIds(WorkOrderGlobals().id);
  // Lent parts take the same way into the grid as picked ones, including the report of duplicates.
  // An order without lent parts changes nothing.
  if (!ids.empty()) AddPartLines(ids);
}

void WorkOrderWindow::OnChooseWarehouse() {
  Picker() = PickerValues();
  Picker().mode_tag = "kfsj";
  Picker().extra_condition = "SX2 ='0'";
  const std::string id = OpenPicker(this);
  if (PositiveId(id) <= 0) return;
  const Row warehouse = GetTableGateway().GetWarehouseById(std::to_string(PositiveId(id)));
  // A warehouse that can no longer be read is not added, so the combo gets no entry without an ID.
  if (PositiveId(warehouse.Get("ID")) <= 0) return;
  // The entry lasts until the list is next rebuilt. Being selected, its ID is then passed to the
  // query as the remembered one.
  warehouse_combo_->addItem(Q(warehouse.Get("MC")), Q(warehouse.Get("ID")));
  warehouse_combo_->setCurrentIndex(warehouse_combo_->count() - 1);
}

// Rebuilds the list for the technicians now in the grid while keeping the choice. It runs when the
// list opens and also after a technician is added or removed, since the warehouses depend on them.
void WorkOrderWindow::OnWarehouseListOpening() {
  // Read before the clear, which drops the entries together with their data.
  const std::string remembered = S(warehouse_combo_->currentData().toString());
  warehouse_combo_->clear();
  const RowSet warehouses = lines_->Warehouses(TechnicianIds(), remembered);
  for (int i = 1; i <= warehouses.GetCount(); ++i) {
    warehouse_combo_->addItem(Q(warehouses.GetItem(i).Get("MC")), Q(warehouses.GetItem(i).Get("ID")));
  }
  // findData gives -1 for an ID that is not in the new list, which leaves the combo without a
  // selection, as when nothing was chosen before.
  warehouse_combo_->setCurrentIndex(PositiveId(remembered) > 0 ? warehouse_combo_->findData(Q(remembered))
                                                               : -1);
}

std::vector<std::string> WorkOrderWindow::TechnicianIds() const {
  std::vector<std::string> ids;
  // Starts after the title row, so grid row n is entry n - 1. Rows without an ID are kept as empty
  // entries, and callers that cannot use them filter them out.
  for (int row = 1; row < staff_grid_->RowCount(); ++row) ids.push_back(LastCell(*staff_grid_, row));
  return ids;
}

// ---- services and other fees

void WorkOrderWindow::OnAddServiceLine() {
  InsertGridRowAfter(*service_grid_);
}

void WorkOrderWindow::OnRemoveServiceLine() {
  if (service_grid_->CurrentRow() <= 0) return;
  service_grid_->RemoveRow(service_grid_->CurrentRow());
  // The totals shown are the lines that stay.
  RecalculateWorkOrderTotals();
}

void WorkOrderWindow::OnServiceCellEdited() {
  RecalculateWorkOrderTotals();
}

// Column 3, the settlement, offers its links; the columns before it open the service picker; those
// after it, such as amount and remark, are left to plain editing.
void WorkOrderWindow::OnServiceGridDoubleClick() {
  const int column = service_grid_->CurrentColumn();
  if (IsAudited() || service_grid_->CurrentRow() < 1) return;
  if (column == 3) {
    ShowLinks(*balloon_, "fwf");
    return;
  }
  if (column > 3) return;
  SystemSettings& settings = Session().settings();
  Picker() = PickerValues();
  Picker().mode_tag = "fwxm";
  // Brand and category narrow the picker only where their settings are "真"; each is switched by
  // itself.
  Picker().extra_condition =
      FeedbackLookupCondition(settings.GetLinkItemsToBrand() == "真", FieldData(*head_panel_, "DQPP"),
                              settings.GetLinkItemsToCategory() == "真", FieldData(*head_panel_, "DQLB"));
  const std::string ids = OpenPicker(this);
  if (ids.empty()) return;
  const RowSet items = lines_->ServiceItems(ids);
  // The settlement follows from the warranty state once, and the services picked together share
  // it.
  const std::string settlement = SettlementForWarranty(FieldValue(*head_panel_, "BX"));
  const int id_column = service_grid_->ColumnCount() - 1;
  for (int i = 1; i <= items.GetCount(); ++i) {
    const Row item = items.GetItem(i);
    const long long id = PositiveId(item.Get("ID"));
    bool listed = false;
    for (int row = 1; row < service_grid_->RowCount() && !listed; ++row) {
      // Duplicates are told by the service's ID and not by its code or name. As rows filled
      // earlier in this loop are searched too, an item that comes twice in one pick is listed
      // once.
      listed = PositiveId(LastCell(*service_grid_, row)) == id;
    }
    if (listed) continue;
    // A last row without an ID is filled before a new one is added. With one blank row and two
    // picked services, the first goes into row 1; row 1 then has an ID, so the second gets a new
    // row 2.
    if (service_grid_->RowCount() < 2 || !LastCell(*service_grid_, service_grid_->RowCount() - 1).empty()) {
      InsertGridRowAt(*service_grid_);
    }
    const int row = service_grid_->RowCount() - 1;
    service_grid_->SetText(row, 0, QString::number(row));
    service_grid_->SetText(row, 1, Q(item.Get("BH")));
    service_grid_->SetText(row, 2, Q(item.Get("MC")));
    service_grid_->SetText(row, 3, Q(settlement));
    service_grid_->SetText(row, 4, Q(item.Get("JE")));
    service_grid_->SetText(row, 5, Q(item.Get("BZ")));
    service_grid_->SetText(row, id_column, Q(item.Get("ID")));
  }
  RecalculateWorkOrderTotals();
  // The rectangle is column, row, width, height: columns 1 to 3 of the rows below the title. With
  // a title and two services it is (1, 1, 3, 2). It is set after the rows are in, so new ones are
  // covered, and the amount in column 4 stays editable.
  service_grid_->SetReadOnly(QRect(1, 1, 3, service_grid_->RowCount() - 1), true);
}

void WorkOrderWindow::OnAddFeeLine() {
  InsertGridRowAfter(*fee_grid_);
}

void WorkOrderWindow::OnRemoveFeeLine() {
  if (fee_grid_->CurrentRow() <= 0) return;
  fee_grid_->RemoveRow(fee_grid_->CurrentRow());
  // The totals shown are the lines that stay.
  RecalculateWorkOrderTotals();
}

void WorkOrderWindow::OnFeeCellEdited() {
  // Column 2 is the one whose edit changes the totals; typing in the other fee columns needs no
  // new sum.
  if (fee_grid_->CurrentColumn() == 2) RecalculateWorkOrderTotals();
}

void WorkOrderWindow::OnFeeGridDoubleClick() {
  if (IsAudited() || fee_grid_->CurrentRow() < 1 || fee_grid_->CurrentColumn() != 3) return;
  ShowLinks(*balloon_, "qtf");
}

// ---- technicians and the staff chooser

void WorkOrderWindow::OnTechnicianEditStart() {
  if (staff_grid_->CurrentRow() > 0 && staff_grid_->CurrentColumn() > 0) {
    ui::SetTag(staff_grid_, staff_grid_->Text(staff_grid_->CurrentRow(), staff_grid_->CurrentColumn()));
  }
}

void WorkOrderWindow::OnTechnicianEditEnd() {
  const int row = staff_grid_->CurrentRow();
  if (row <= 0) return;
  const QString text = staff_grid_->Text(row, staff_grid_->CurrentColumn());
  // A typed commission switches the automatic one off; emptying the cell does not.
  if (text != ui::Tag(staff_grid_) && !text.isEmpty()) auto_commission_->setChecked(false);
  // The new text becomes the base for the next edit of the same cell. A cell entered at 50 and
  // changed to 80 switches the automatic commission off and leaves 80 in the tag, so ending
  // another edit at 80 is no change.
  ui::SetTag(staff_grid_, text);
}

bool WorkOrderWindow::AskToRemoveTechnician() {
  const int row = staff_grid_->CurrentRow();
  if (row <= 0) return false;
  const QString question =
      QStringLiteral("确定移除维修员【") + staff_grid_->Text(row, 1) + QStringLiteral("】吗？");
  // Answer 5 is the one that removes; with another answer the technician stays.
  if (ShowMessageBox(question, 4) != 5) return false;
  staff_grid_->RemoveRow(row);
  // The removed technician's warehouses may no longer belong in the list, so it is built again
  // from those who remain.
  OnWarehouseListOpening();
  return true;
}

void WorkOrderWindow::OnTechnicianKey(int key_code) {
  if (key_code == Qt::Key_Delete) AskToRemoveTechnician();
}

void WorkOrderWindow::OnTechnicianGridDoubleClick() {
  if (IsAudited()) return;
  const int column = staff_grid_->CurrentColumn();
  // Columns 2 and 3 are left to editing in place and do not open the chooser.
  if (column == 2 || column == 3) return;
  // The chooser opens whatever the answer was: after a removal it can supply the replacement, and
  // after a refusal another technician.
  if (column == 1) AskToRemoveTechnician();
  OpenStaffChooser();
}

void WorkOrderWindow::OpenStaffChooser() {
  side_tabs_->setCurrentIndex(2);
  // The side tabs' pages share the list beside the technicians.
  staff_list_->ClearItems();
  staff_list_->show();
  staff_search_->show();
  // The caption is what marks the tab as the staff chooser; IsStaffChooserOpen, CloseStaffChooser
  // and OnStaffListClick go by it.
  side_tabs_->setTabText(2, Q(kStaffChooserCaption));
  // Runs the search as if Enter had been pressed, so the list is filled on opening with what the
  // search box holds.
  OnStaffSearchKey(Qt::Key_Return);
}

bool WorkOrderWindow::IsStaffChooserOpen() const {
  return side_tabs_->currentIndex() == 2 && side_tabs_->tabText(2) == Q(kStaffChooserCaption);
}

void WorkOrderWindow::CloseStaffChooser() {
  // Going by the caption alone, the chooser is closed even when another side tab is in front, and
  // a tab already back at the history keeps its list.
  if (side_tabs_->tabText(2) != Q(kStaffChooserCaption)) return;
  side_tabs_->setTabText(2, QStringLiteral("维修历史"));
  staff_search_->hide();
  staff_search_->clear();
  staff_list_->ClearItems();
}

void WorkOrderWindow::OnStaffSearchKey(int key_code) {
  if (key_code != Qt::Key_Return && key_code != Qt::Key_Enter) return;
  ShowBusyIndicator(this);
  StaffSearch search;
  search.text = S(staff_search_->text());
  // Those already on the order are left out, so they cannot be picked a second time.
  search.excluded_ids = TechnicianIds();
  search.store_id = Session().store_id;
  // Without right 5225 the operator finds just the staff of the own store.
  search.own_store_only = !CheckPermission("5225");
  search.with_load = Session().settings().GetShowTechnicianLoad() == "真";
  staff_list_->ClearItems();
  // The load column shows only where the setting asks for each technician's open orders.
  staff_list_->SetColumns(
      {QString(), QStringLiteral("编号"), QStringLiteral("员工姓名"), QStringLiteral("在修数量")},
      {60, 110, 190, search.with_load ? 100 : 0});
  staff_list_->setColumnHidden(3, !search.with_load);
  const RowSet staff = lines_->SearchStaff(search);
  for (int i = 1; i <= staff.GetCount(); ++i) {
    const Row person = staff.GetItem(i);
    const int position = staff_list_->AddItem(QString(), 0, -1, Q(person.Get("ID")));
    staff_list_->SetText(position, Q(person.Get("BH")), 1);
    staff_list_->SetText(position, Q(person.Get("MC")), 2);
    if (search.with_load) staff_list_->SetText(position, Q(person.Get("count")), 3);
    // The list is flat, so the position AddItem returned also serves as the top-level index.
    QTreeWidgetItem* item = staff_list_->topLevelItem(position);
    item->setData(0, kStaffIdRole, Q(person.Get("ID")));
    item->setData(0, kStaffCodeRole, Q(person.Get("BH")));
    item->setData(0, kStaffNameRole, Q(person.Get("MC")));
  }
  HideBusyIndicator();
  // The key steps may not be wired yet; the search box then takes the focus directly.
  if (key_steps_) {
    key_steps_->KeysTo(staff_search_);
  } else {
    staff_search_->setFocus();
  }
}

bool WorkOrderWindow::OnStaffChooserKey(const QKeyEvent& key, bool in_list) {
  if (!IsStaffChooserOpen() || !key_steps_) return false;
  // The keypad flag is dropped, so that Enter on the number pad passes the test for no modifiers
  // below.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  // Shift+Tab arrives with Shift held, so it has to be handled before keys with modifiers are
  // turned away.
  if (key.key() == Qt::Key_Backtab) {
    key_steps_->BackFromChooser(*staff_grid_, -1, -1);
    return true;
  }
  if (modifiers != Qt::NoModifier) return false;
  switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Escape:
      key_steps_->BackFromChooser(*staff_grid_, -1, 1);
      return true;
    case Qt::Key_Down:
      // Inside the list Down is left to the list itself, and an empty list has no entry to move
      // to.
      if (in_list || staff_list_->ItemCount() == 0) return false;
      key_steps_->KeysTo(staff_list_);
      staff_list_->SetCurrent(0);
      return true;
    case Qt::Key_Up:
      // From a lower entry the list moves up by itself; from the first one, or with none current,
      // the keys return to the search box.
      if (!in_list || staff_list_->Current() > 0) return false;
      key_steps_->KeysTo(staff_search_);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
      // In the search box Enter searches and Space is typed.
      if (!in_list || staff_list_->Current() < 0) return false;
      // Comparing the row count before and after tells whether the click really added a
      // technician; if not, the keys stay in the list, though the key still counts as taken.
      const int rows = staff_grid_->RowCount();
      OnStaffListClick(staff_list_->Current());
      if (staff_grid_->RowCount() > rows)
        key_steps_->BackFromChooser(*staff_grid_, staff_grid_->RowCount() - 1, 1);
      return true;
    }
    default:
      return false;
  }
}

// Tab 2 serves as repair history or as staff chooser, and its caption decides what a click means.
void WorkOrderWindow::OnStaffListClick(int position) {
  QTreeWidgetItem* item = staff_list_->topLevelItem(position);
  if (!item || side_tabs_->currentIndex() != 2) return;
  if (side_tabs_->tabText(2) == QStringLiteral("维修历史")) {
    // An earlier order of the customer: an order not saved yet may take its customer or appliance.
    if (PositiveId(WorkOrderGlobals().id) <= 0) {
      ShowBalloonAtMouse(
          "请选择：<br><br><hr color=red><br><a event=显示详细信息>显示详细信息</a>      "
          "<a event=填写接机信息>填写客户电器</a>      <a event=填写客户信息>填写客户信息</a><br>");
    }
    return;
  }
  if (side_tabs_->tabText(2) != Q(kStaffChooserCaption)) return;
  InsertGridRowAt(*staff_grid_);
  const int row = staff_grid_->RowCount() - 1;
  staff_grid_->SetText(row, 0, item->data(0, kStaffCodeRole).toString());
  staff_grid_->SetText(row, 1, item->data(0, kStaffNameRole).toString());
  staff_grid_->SetText(row, staff_grid_->ColumnCount() - 1, item->data(0, kStaffIdRole).toString());
  // Comes after the entry's data has been copied to the grid, since the item must not be read once
  // it is removed. With the entry gone, a second click cannot add the same person.
  staff_list_->RemoveItem(staff_list_->indexOfTopLevelItem(item));
  // Covers columns 0 and 1, code and name, over the whole grid including the new row. The
  // commission in column 2 can still be typed.
  staff_grid_->SetReadOnly(QRect(0, 0, 2, staff_grid_->RowCount()), true);

  // One stamp serves both the PGRQ field and the status change, so the two cannot differ by a
  // moment. Adding a further technician sets PGRQ anew.
  const std::string stamp = SessionStampText();
  if (const int field = head_panel_->FindField("PGRQ"); field > 0) head_panel_->SetFieldValue(field, stamp);
  OnWarehouseListOpening();
  // The rebuild has just restored the former choice; with a technician added, the first warehouse
  // of the new list is taken instead.
  if (warehouse_combo_->count() > 0) warehouse_combo_->setCurrentIndex(0);
  ApplyStatusForDate("PGRQ", stamp);
  RecalculateWorkOrderTotals();
}

// ---- commissions

void WorkOrderWindow::RefreshTechnicianCommissions() {
  // With the box off, the commissions in the grid stay as typed.
  if (!auto_commission_->isChecked()) return;
  std::vector<std::string> ids;
  for (const std::string& id : TechnicianIds()) {
    if (!id.empty()) ids.push_back(id);
  }
  if (ids.empty()) return;
  // This evaluator only fetches the schemes and gets no message callback; the formulas are worked
  // out by the one EvaluateTechnicianFormula makes.
  CommissionEvaluator evaluator(Session().data_service(), GetTableGateway(), {});
  const RowSet schemes = evaluator.Schemes(ids);
  const IniFile sys_ini(Session().sys_ini_path().string());
  for (int i = 1; i <= schemes.GetCount(); ++i) {
    const Row scheme = schemes.GetItem(i);
    // A copy, because the evaluation replaces the formula with its substituted expression.
    std::string formula = scheme.Get("GSMX");
    std::string result = EvaluateTechnicianFormula(formula, scheme.Get("ID"));
    if (result.find("error") != std::string::npos) {
      // Only the last error is kept, for the operator to look up; the cell shows 0 either way.
      (void)sys_ini.Write(kCommissionErrorSection, kCommissionErrorKey, result);
      result = "0";
    }
    for (int row = 1; row < staff_grid_->RowCount(); ++row) {
      // The scheme's ID is matched with the staff ID in the last column. A technician for whom no
      // scheme came back keeps the commission shown.
      if (LastCell(*staff_grid_, row) == scheme.Get("ID")) staff_grid_->SetText(row, 2, Q(result));
    }
  }
}

// Gathers what a formula can refer to from the window as it stands, unsaved edits included, so the
// commission follows what the operator sees and not the stored order.
std::string WorkOrderWindow::EvaluateTechnicianFormula(std::string& formula, std::string_view staff_id) {
  const WorkOrderState& state = WorkOrderGlobals();
  CommissionFacts facts;
  // The values are collected in the order of the panel's fields, not in the order the keys are
  // named in the test, and a key the panel lacks adds no entry.
  for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
    const std::string key = head_panel_->GetFieldKey(i);
    if (key == "BX" || key == "XXLY" || key == "DJLX" || key == "DQPP" || key == "DQLB") {
      facts.order_values.push_back(head_panel_->GetFieldValue(i));
    }
  }
  for (int i = 1; i <= foot_panel_->GetFieldCount(); ++i) {
    const std::string key = foot_panel_->GetFieldKey(i);
    if (key == "ZDY1" || key == "ZDY2") facts.order_values.push_back(foot_panel_->GetFieldValue(i));
  }
  // The title row is not a technician: a grid of three rows gives 2. Rows still without an ID are
  // counted.
  facts.technician_rows = staff_grid_->RowCount() - 1;
  // The charges sit in the feedback panel when charge_in_feedback is 1, else in the finance panel;
  // reading the other one would miss the amounts typed.
  const FieldPanel& money = state.charge_in_feedback == 1 ? *foot_panel_ : *finance_panel_;
  // Unlike FieldValue, this keeps a field the panel does not have (no value) apart from one that
  // is there but empty ("").
  const auto field = [&money](std::string_view key) -> std::optional<std::string> {
    const int index = money.FindField(key);
    if (index <= 0) return std::nullopt;
    return money.GetFieldValue(index);
  };
  facts.charged = field("HJJE");
  facts.check_fee = field("JCF");
  facts.material_fee = field("CLF");
  facts.parts = ReadGridTexts(*part_grid_);
  for (int j = 1; j <= part_grid_rows_.GetCount(); ++j)
    facts.part_keys.push_back(part_grid_rows_.GetItem(j).Get("LM"));
  // Lines waiting for their part or given back are named by row, so the commission can treat them
  // as the totals do.
  facts.uncharged_part_rows = UnchargedPartRows();
  facts.warehouse_id = S(warehouse_combo_->currentData().toString());
  facts.services = ReadGridTexts(*service_grid_);
  // The date last received is used when there is one, and the session's date is asked for only
  // when it is empty.
  const DateTime today = LastDateTime().IsEmpty() ? GetSessionDateTime() : LastDateTime();
  facts.year = today.year;
  facts.month = today.month;
  CommissionEvaluator evaluator(Session().data_service(), GetTableGateway(),
                                [](const std::string& text) { ShowMessageBox(Q(text)); });
  return evaluator.Evaluate(formula, facts, staff_id);
}

}  // namespace vz
