/*
 * Shows repair orders in a grid where an operator types commissions, totals and progress text,
 * cell by cell or as one amount for the ticked orders. The shared order list controller does the
 * searching and paging; after a reload the window looks up the columns again, locks the cells and
 * records in shown_ what the list displays. Saves are held against shown_, so another desk's
 * change is not overwritten. writing_ is set while the window itself changes cells, so those
 * changes are not taken for typing.
 */
#include "client/workorders/commission_entry_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/quick_entry_menu.h"
#include "client/workorders/commission_entry_controller.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/order_list_query.h"
#include "client/workorders/order_list_window_controls.h"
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

constexpr int kSettingsGap = 5;

ui::Window* MakeCommissionEntry(const ModuleEntry&) {
  return new CommissionEntryWindow();
}

int KeyCode(QEvent* event) {
  const int key = static_cast<QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter ? 13 : key;
}

bool IsKeptStripButton(const QString& tag) {
  return tag == QStringLiteral("print") || tag == QStringLiteral("导出") || tag == QStringLiteral("导出_xl2");
}

}  // namespace

CommissionEntryWindow::CommissionEntryWindow() {
  setWindowTitle(QStringLiteral("提成输入"));
  resize(1280, 640);
  BuildControls();
  ForwardEvents();
}

OrderListController& CommissionEntryWindow::Controller() {
  return CommissionOrderList();
}

void CommissionEntryWindow::BuildControls() {
  controls_ = AddOrderListControls(*this);
  grid_ = controls_.list_grid;
  balloon_ = controls_.balloon;
  menu_ = controls_.list_menu;
  menu_->addAction(QStringLiteral("提成结算"));
  settings_button_ = Add<ui::Button>(QStringLiteral("超级按钮设置_提成输入"), QRect(0, 2, 60, 26));
  settings_button_->setText(QStringLiteral("设置"));
  settle_button_ = Add<ui::Button>(QStringLiteral("超级按钮打印_维修服务1"), QRect(0, 0, 70, 26));
  settle_button_->setText(QStringLiteral("提成结算"));
  settle_button_->hide();
}

void CommissionEntryWindow::ForwardEvents() {
  OrderListController& list = Controller();
  connect(controls_.search_button, &QPushButton::clicked, this, [this] { OnSearch(); });
  ui::OnEvent(controls_.keyword_box, QEvent::KeyPress, [this, &list](QEvent* event) {
    const int key = KeyCode(event);
    list.HandleSearchKey(key);
    if (key == 13) AfterReload();
    return false;
  });
  connect(controls_.status_box_template, &QCheckBox::clicked, this,
          [this, &list] { list.HandleFilterClick(controls_.status_box_template); });
  connect(controls_.footer_box, &ui::HypertextBox::LinkClicked, this, [this, &list](const QString& link) {
    list.HandlePageLink(link.toStdString());
    AfterReload();
  });
  ui::OnEvent(controls_.advanced_search_editor, QEvent::KeyPress,
              [&list](QEvent* event) { return list.HandlePanelKey(KeyCode(event), 0) != 1; });
  connect(grid_, &ui::Grid::CellEdited, this, &CommissionEntryWindow::OnCellEdited);
  connect(grid_, &ui::Grid::CellClicked, this, &CommissionEntryWindow::OnGridHeaderClick);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { menu_->popup(grid_->viewport()->mapToGlobal(position)); });
  // Takes the menu's first entry, so the one BuildControls adds must stay in front.
  connect(menu_->actions().front(), &QAction::triggered, this, [this] { OnBatchAmount(); });
  connect(settings_button_, &QPushButton::clicked, this, [this] { OnTemplateMenu(); });
}

void CommissionEntryWindow::OnCreate() {
  Controller().Init(controls_, "3");
  // The controller handles every link of the shared balloon ("lpzmb_" too: it stores "维修模板3" and
  // searches again); a new template may move the columns, so they are looked up again afterwards.
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) {
    // Qt calls slots in the order they were connected, so this one runs after any that Init
    // connected.
    if (link.startsWith(QStringLiteral("lpzmb_"))) AfterReload();
  });
  KeepOnlyExportButtons();
  FindColumns();
  // A missing technician column is only announced here; the list still loads, and OnCellEdited
  // refuses ticks while the column is missing.
  if (technician_column_ < 0) ShowMessageBox(Q(kNoTechnicianColumnText));
  AfterReload();
}

void CommissionEntryWindow::OnResize() {
  Controller().Layout();
  PlaceSettingsButton();
}

void CommissionEntryWindow::KeepOnlyExportButtons() {
  for (const QPointer<ui::Button>& button : Controller().GetToolbarButtons()) {
    if (button && !IsKeptStripButton(ui::Tag(button))) button->hide();
  }
  PlaceSettingsButton();
}

// "设置" stands 5 px right of the "导出_xl2" button, as tall as it, on the same strip.
void CommissionEntryWindow::PlaceSettingsButton() {
  for (const QPointer<ui::Button>& button : Controller().GetToolbarButtons()) {
    if (!button || ui::Tag(button) != QStringLiteral("导出_xl2")) continue;
    // setParent hides a widget, so show has to follow; with the parent already right, a resize
    // only moves the button.
    if (settings_button_->parentWidget() != button->parentWidget()) {
      settings_button_->setParent(button->parentWidget());
      settings_button_->show();
    }
    settings_button_->setGeometry(button->x() + button->width() + kSettingsGap, button->y(),
                                  settings_button_->width(), button->height());
    settings_button_->raise();
    return;
  }
}

int CommissionEntryWindow::ColumnOf(std::string_view key) const {
  return CommissionOrderList().FindColumnIndex(key);
}

// Column positions change with the template, so the length setting of every column goes back to 0
// before the progress column gets its own; otherwise a limit could stay on a column that now holds
// something else.
void CommissionEntryWindow::FindColumns() {
  technician_column_ = ColumnOf(kTechnicianKey);
  // The progress is stored as typed; the amounts are stored as the numbers they read as.
  for (int column = 0; column < grid_->ColumnCount(); ++column) grid_->SetColumnMaxLength(column, 0);
  if (const int column = ColumnOf(kProgressKey); column > 0) LimitToColumn(*grid_, column, "wxsj", "KF");
}

// Column 0 is the tick; every other cell is read-only but those of the entry columns.
void CommissionEntryWindow::LockCells() {
  const int rows = grid_->RowCount() - 1;
  if (rows < 1) return;
  // The rectangle is column, row, width, height: with 10 columns and 4 rows, header included, it
  // is (1, 1, 9, 3). Locking comes first, because the entry columns opened below lie inside this
  // area.
  grid_->SetReadOnly(QRect(1, 1, grid_->ColumnCount() - 1, rows), true);
  grid_->SetReadOnly(QRect(0, 1, 1, rows), false);
  for (std::string_view key : kEditableKeys) {
    if (const int column = ColumnOf(key); column > 0) grid_->SetReadOnly(QRect(column, 1, 1, rows), false);
  }
}

// Column positions follow the template of the last search, so they are looked up after each one; no
// row stays ticked.
void CommissionEntryWindow::AfterReload() {
  writing_ = true;
  FindColumns();
  grid_->SetColumnType(0, ui::CellType::Check);
  for (int row = 1; row < grid_->RowCount(); ++row) grid_->SetChecked(row, 0, false);
  LockCells();
  writing_ = false;
  TakeShownOrders();
}

// Takes order IDs from the last column, reads their technician rows in one query, then adds the
// cell texts as displayed. ListedTechnicians drops IDs below 1, so a row without an order finds no
// entry and is skipped. The map is keyed by ID, not by row, so sorting the grid leaves it valid.
void CommissionEntryWindow::TakeShownOrders() {
  const int id_column = grid_->ColumnCount() - 1;
  std::vector<long long> ids;
  for (int row = 1; row < grid_->RowCount(); ++row)
    ids.push_back(LeadingInteger(S(grid_->Text(row, id_column))));
  shown_ = ListedTechnicians(Session().data_service(), ids);
  for (int row = 1; row < grid_->RowCount(); ++row) {
    const auto found = shown_.find(LeadingInteger(S(grid_->Text(row, id_column))));
    if (found == shown_.end()) continue;
    for (std::string_view key : kEditableKeys) {
      if (const int column = ColumnOf(key); column > 0)
        found->second.cells.Set(key, S(grid_->Text(row, column)));
    }
  }
}

// Brings shown_ up to date after a successful save. Without it a second edit of the same cell
// would be held against the text from before the first one and refused as another desk's change.
void CommissionEntryWindow::TakeOwnWrite(long long id, const std::string& key, const std::string& typed) {
  ShownOrder& order = shown_[id];
  // A typed " 12.50" is recorded as "12.5", the text the save wrote; progress text is kept as
  // typed.
  const std::string stored = key == kProgressKey ? typed : AmountText(typed);
  order.cells.Set(key, stored);
  if (key != kCommissionKey) return;
  // The save gave one amount to every technician row it held, so each recorded row takes it too;
  // the next commission edit holds these rows again.
  RowSet technicians;
  for (int i = 1; i <= order.technicians.GetCount(); ++i) {
    Row technician = order.technicians.GetItem(i);
    technician.Set("WXYTC", stored);
    technicians.Append(technician);
  }
  order.technicians = technicians;
}

void CommissionEntryWindow::OnSearch() {
  grid_->hide();
  Controller().Search();
  AfterReload();
  grid_->show();
}

void CommissionEntryWindow::OnCellEdited(int row, int column) {
  if (writing_ || row < 1 || column < 0) return;
  if (column == 0) {
    // Clearing a tick needs no check; setting one needs a technician name in the row.
    if (!grid_->IsChecked(row, 0)) return;
    std::string_view refusal;
    // The missing column is tested first, because its negative index must not be used to read a
    // cell.
    if (technician_column_ < 0) {
      refusal = kTechnicianColumnUnknownText;
    } else if (Trim(grid_->Text(row, technician_column_).toStdString()).empty()) {
      refusal = kNotDispatchedText;
    }
    if (refusal.empty()) return;
    ShowMessageBox(Q(refusal));
    writing_ = true;
    grid_->SetChecked(row, 0, false);
    writing_ = false;
    return;
  }
  std::string key;
  for (std::string_view editable : kEditableKeys) {
    if (ColumnOf(editable) == column) key = editable;
  }
  if (key.empty()) return;
  const std::string id = grid_->Text(row, grid_->ColumnCount() - 1).toStdString();
  const std::string typed = grid_->Text(row, column).toStdString();
  // A commission is a change of the stored order: refused without the right, the cell shows the stored
  // figure again, as after any refused edit.
  const bool may_edit = MayDo(Action::kEditWorkOrder);
  std::string message;
  if (may_edit) {
    DocumentService documents(Session().data_client());
    message = SaveCommissionCell(Session().data_service(), documents, key, id, typed, shown_);
    if (message.empty()) {
      TakeOwnWrite(LeadingInteger(id), key, typed);
      return;
    }
    ShowMessageBox(Q(message));
  }
  // A missing right, a text that is no number, a wage settlement or an audit puts the stored
  // figure back. After any other refusal or a data error the typed text stays in the cell and
  // shown_ keeps its old values, so a retry is held against them until the list is reloaded.
  if (!may_edit || IsRefusedEdit(message)) {
    const std::string stored = StoredCellText(Session().data_service(), key, id);
    writing_ = true;
    grid_->SetText(row, column, Q(stored));
    writing_ = false;
    // The cell now shows the stored text, so the next edit must be held against that, not against
    // what the list showed at first.
    if (const auto found = shown_.find(LeadingInteger(id)); found != shown_.end())
      found->second.cells.Set(key, stored);
  }
}

void CommissionEntryWindow::OnBatchAmount() {
  if (!MayDo(Action::kEditWorkOrder)) return;
  const std::optional<QString> typed = ui::InputBox(Q(kBatchAmountPrompt), QString(), QString(), this);
  if (!typed) return;
  std::vector<std::string> ticked;
  const int last = grid_->ColumnCount() - 1;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    if (grid_->IsChecked(row, 0)) ticked.push_back(grid_->Text(row, last).toStdString());
  }
  DocumentService documents(Session().data_client());
  const std::string message =
      SaveBatchCommission(Session().data_service(), documents, ticked, typed->toStdString(), shown_);
  if (message.empty()) return;
  ShowMessageBox(Q(message));
  // Searching again clears the ticks and reads shown_ anew, so the next edit is held against the
  // amounts just written. After a refusal the ticks stay for another try.
  if (message == kBatchDoneText) OnSearch();
}

void CommissionEntryWindow::OnTemplateMenu() {
  // A choice comes back as the balloon link lpzmb_ plus the template's ID, which the handler
  // connected in OnCreate answers.
  const RowSet templates = GetTableGateway().ListConfigRows(" where BH = 'rp_templet_setting'");
  const std::string current = IniFile(Session().sys_ini_path().string()).Read("列调整模板", "维修模板3");
  BuildHtmlIconMenu(*balloon_, CommissionTemplateMenuItems(templates, current), 0, 0, 0, font(), true);
}

// Sorts by a clicked header, leaving out the tick column. One direction serves all columns and
// flips with each sort: if column 3 was sorted with 0, a click on column 5 sorts with 1.
void CommissionEntryWindow::OnGridHeaderClick(int row, int column) {
  if (row != 0 || column <= 0) return;
  const int kind = grid_->ColumnType(column) == ui::CellType::Number ? 2 : 1;
  SortGridRows(*grid_, column, kind, 0, sort_direction_, 1);
  QCoreApplication::processEvents();
  sort_direction_ = sort_direction_ == 0 ? 1 : 0;
  grid_->setFocus();
}

void RegisterCommissionEntryWindow() {
  RegisterModuleFactory(kCommissionEntryItem, &MakeCommissionEntry, true);
}

}  // namespace vz
