// What the lists' toolbar, icon buttons and popup menu do with the orders: open, add, edit, delete,
// move between the repair and installation lists, and open the one-order and batch windows, each under
// the operator's rights.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/documents/unaudit_delete.h"
#include "client/forms/field_panel.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/shell/operation_log.h"
#include "client/shell/permission.h"
#include "client/shell/picture_dialog_controller.h"
#include "client/shell/picture_dialog_window.h"
#include "client/shell/quick_entry_menu.h"
#include "client/workorders/batch_audit_window.h"
#include "client/workorders/batch_operations_window.h"
#include "client/workorders/order_list_commands.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/progress_window.h"
#include "client/workorders/row_copy_window.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

// The parent for windows opened from here; null when there is no current module host.
QWidget* Owner() {
  ModuleHost* host = CurrentModuleHost();
  return host ? host->ModuleOwner() : nullptr;
}

// An ID held as text, as the whole number it is; "" when it names no record.
std::string OrderIdText(std::string_view text) {
  // Goes by the leading whole number, so "007" becomes "7", while "", "0" and "-3" become "". The
  // result holds digits alone, which is why the statements below put it into SQL without escaping.
  const long long id = LeadingInteger(text);
  return id >= 1 ? std::to_string(id) : std::string();
}

// A code with no registered entry opens nothing and gives no message. Window parameters must be
// set before this call, as the opened window is the one to read them.
void OpenListEntry(std::string_view code, bool menu_only) {
  if (const ModuleEntry* entry = FindModule(code, menu_only)) (void)OpenEntry(*entry);
}

}  // namespace

// With 5 selected and 3 deletable the text asks about 3 and says 2 cannot go. With none deletable
// it is a plain statement, though the caller still shows it with yes and no.
std::string DeleteQuestion(int selected, int deletable) {
  const std::string reason = "\r\n\r\n  已存在配件信息或服务项目的数据将不能删除！ 或 已审核不能删除！";
  if (deletable <= 0) return "被选择数据不能删除！" + reason;
  if (deletable >= selected) return "是否确认删除 " + std::to_string(selected) + "条 数据？";
  return "是否确认删除 " + std::to_string(deletable) + "条 数据？ 其中 " +
         std::to_string(selected - deletable) + " 条不能删除！" + reason;
}

// An order passes when it has no wxmx row and no wxfwxm row: the left joins give such an order
// null djid values, and the where clause keeps just those. SH '3' is left out as audited.
std::string DeletableOrdersQuery(const std::vector<std::string>& ids) {
  std::string condition;
  for (const std::string& id : ids) condition += " or wxsj.ID = '" + EscapeSqlText(id) + "'";
  // Without IDs there must be no query at all: with the condition missing it would return every
  // deletable order in the table.
  if (condition.empty()) return {};
  // substr(3) cuts the first " or". IDs 4501 and 4502 end up as and ( wxsj.ID = '4501' or wxsj.ID
  // = '4502'); the brackets keep the or from loosening the conditions before it.
  condition = " and (" + condition.substr(3) + ")";
  // SH too: the delete holds the audit state the question counted.
  return " SELECT wxsj.bh as BH,wxsj.id as ID,wxsj.SH as SH FROM ((wxsj LEFT JOIN wxmx ON wxsj.id = "
         "wxmx.djid) LEFT JOIN wxfwxm ON wxsj.id = wxfwxm.djid) WHERE wxmx.djid IS NULL AND wxfwxm.djid IS "
         "NULL AND wxsj.SH <>'3'" +
         condition;
}

// Everything stored for one order: what depends on the document, then its head, then its
// technicians. An ID that names no record gives an empty list, which the caller takes as a row to
// skip.
std::vector<std::string> OrderDeleteStatements(std::string_view id) {
  const std::string number = OrderIdText(id);
  if (number.empty()) return {};
  std::vector<std::string> statements = DocumentDependentStatements(number);
  statements.push_back("delete from wxsj where ID ='" + number + "'");
  statements.push_back("delete from wxyg where DJID ='" + number + "'");
  return statements;
}

// Turns a row of DeletableOrdersQuery into one guarded delete. An order without a number is named
// by its ID, so a message about it still says which one is meant. A bad ID returns the row without
// statements.
ListedRow DeletableOrderRow(const Row& listed) {
  ListedRow row;
  const std::string id = OrderIdText(listed.Get("ID"));
  if (id.empty()) return row;
  row.name = Trim(listed.Get("BH")).empty() ? id : listed.Get("BH");
  row.table = "wxsj";
  row.id = LeadingInteger(id);
  row.shown = {{"SH", listed.Get("SH")}};
  // The same two conditions as the query's null checks, asked again at the time of the delete; a
  // row found by either one keeps the order.
  row.refusals = {"select 1 from wxmx where DJID = '" + id + "'",
                  "select 1 from wxfwxm where DJID = '" + id + "'"};
  row.statements = OrderDeleteStatements(id);
  return row;
}

// ---- wiring

void OrderListController::ConnectCommands() {
  // Any of these buttons may be missing from a window that uses the list, so nulls are skipped.
  // The button is also the connection's context, which ends the connection when the button is
  // deleted.
  for (ui::Button* button : {search_toggle_button_.data(), clear_search_button_.data(),
                             search_layout_button_.data(), date_field_button_.data()}) {
    if (!button) continue;
    QObject::connect(button, &QPushButton::clicked, button, [this, button] { HandleCommand(button); });
  }
  if (controls_.balloon) {
    QObject::connect(controls_.balloon, &ui::BalloonTip::LinkClicked, controls_.balloon,
                     [this](const QString& link) { HandleListMenu(link.toStdString()); });
  }
  if (controls_.list_grid) {
    // The clicked cell is ignored because the order is taken from the grid's current row.
    QObject::connect(controls_.list_grid, &ui::Grid::CellDoubleClicked, controls_.list_grid,
                     [this](int, int) { OpenSelectedOrder(); });
  }
}

void OrderListController::ConnectToolbarCommands() {
  for (const QPointer<ui::Button>& button : toolbar_buttons_) {
    if (!button) continue;
    ui::Button* target = button.data();
    QObject::connect(target, &QPushButton::clicked, target, [this, target] { HandleCommand(target); });
  }
}

// The last column holds the order's ID. Row 0 is the heading, so a current row below 1 means
// nothing is selected. The text comes back as it stands, and the callers pass it through
// OrderIdText.
std::string OrderListController::CurrentOrderId() const {
  const ui::Grid* grid = controls_.list_grid;
  if (!grid || grid->CurrentRow() < 1 || grid->ColumnCount() < 1) return {};
  return grid->Text(grid->CurrentRow(), grid->ColumnCount() - 1).toStdString();
}

void OrderListController::ShowSelectHint() {
  if (controls_.balloon) controls_.balloon->ShowAtCursor(Q(kSelectRecordHint));
}

// ---- the buttons

void OrderListController::HandleCommand(QObject* clicked) {
  if (!IsOpen() || !clicked) return;
  if (clicked == search_toggle_button_.data()) {
    // Hidden now means this click opens it. The new state is kept per list, under 搜索区高度3 for kind
    // "3".
    const bool advanced = controls_.advanced_search_head->isHidden();
    SetSearchAreaVisible(advanced ? 1 : 0);
    (void)IniFile(Session().sys_ini_path().string())
        .Write("其它", "搜索区高度" + kind_, advanced ? "真" : "假");
    Layout();
    return;
  }
  if (clicked == date_field_button_.data()) {
    ShowDateFieldChooser(*controls_.balloon, date_field_button_, false);
    return;
  }
  if (clicked == clear_search_button_.data()) {
    controls_.advanced_search_editor->clear();
    FieldPanel& panel = *advanced_search_panel_;
    // Fields count from 1. A field holds its text and its data apart, so both have to be emptied.
    for (int i = 1; i <= panel.GetFieldCount(); ++i) {
      panel.SetFieldValue(i, "");
      panel.SetFieldData(i, "");
    }
    return;
  }
  if (clicked == search_layout_button_.data()) {
    (void)BuildHtmlIconMenu(*controls_.balloon, {"搜索列设置'searchcol'", "搜索区列数设置'searchcols'"}, 0, 0,
                            0, controls_.button_template->font(), true);
    return;
  }
  const std::string tag = ui::Tag(clicked).toStdString();
  if (tag == "xz") {
    if (MayDo(Action::kNewWorkOrder)) NewOrder();
  } else if (tag == "edit") {
    if (MayDo(Action::kEditWorkOrder)) EditSelectedOrder();
  } else if (tag == "del") {
    // No right is tested here because DeleteSelectedOrders tests it itself.
    DeleteSelectedOrders();
  } else if (tag == "联系卡") {
    const std::string id = OrderIdText(CurrentOrderId());
    if (id.empty()) {
      ShowSelectHint();
    } else if (CheckPermission("2201", true)) {
      // The order travels as a window parameter, so it must be set before the card is opened.
      SetWindowParam(kContactCardOrderParam, id);
      OpenListEntry(kContactCardItem, true);
    }
  } else if (tag == "回访") {
    OpenFollowUp();
  } else if (tag == "返修") {
    OpenComplaint();
  } else if (tag == "批量操作") {
    OpenBatchWindow();
  } else if (tag == "发送短信") {
    SendSms();
  } else if (tag == "sz") {
    if (CheckPermission("5223", true)) ShowTemplateMenu();
  } else if (tag == "print") {
    // A refused print says so, as every refused door does.
    if (!MayDo(Action::kPrintWorkOrder)) return;
    ui::Grid& grid = *controls_.list_grid;
    QPrinter printer;
    ui::PrintPreview(
        printer,
        [&grid](QPrinter* target) {
          QPainter painter(target);
          const QRect page = painter.viewport();
          // Shrinks a wide grid to the page and leaves a narrow one at its size: a page 800 wide
          // and a grid 1600 wide give 0.5, a grid 400 wide stays at 1. The max keeps a grid of no
          // width from dividing by zero.
          const double scale = std::min(1.0, double(page.width()) / std::max(1, grid.width()));
          painter.scale(scale, scale);
          grid.render(&painter);
        },
        controls_.list_window);
  } else if (tag == "导出") {
    if (MayDo(Action::kExportWorkOrders)) ExportShownPage();
  } else if (tag == "导出_xl2") {
    // The quoted words are the links' commands. A click on one comes back through the balloon's
    // LinkClicked to HandleListMenu, so a renamed command must be changed there too.
    if (MayDo(Action::kExportWorkOrders)) {
      (void)BuildHtmlIconMenu(*controls_.balloon, {"导出本表'dcbb'", "导出搜索全部数据'dcqb'"}, 0, 0, 0,
                              controls_.button_template->font(), true);
    }
  } else if (tag.starts_with("pastebar")) {
    // The prefix catches both the button and its drop-down part; pastebar_xl sets the mode to "1",
    // the others to "0". It is set before the window is built.
    SetWindowParam("g_pasteSetupMode", tag == "pastebar_xl" ? "1" : "0");
    (new RowCopyWindow(GetTableGateway(), Session().layouts()))->ShowModal(Owner());
  }
}

void OrderListController::ExportShownPage() {
  // The heading row is not counted. The found count is raised to at least the shown one, so the
  // note cannot claim fewer found than exported. With 50 shown of 230 it adds the hint about
  // exporting everything; with 50 of 50 it does not.
  const long long shown = std::max(0, controls_.list_grid->RowCount() - 1);
  const long long found = std::max(shown, found_orders_);
  const std::string note = "已导出本页 " + std::to_string(shown) + " 条，共搜索到 " + std::to_string(found) +
                           " 条" + (found > shown ? "（全部导出请用“导出搜索全部数据”）" : "") + "。";
  (void)ExportGridToExcel(*controls_.list_grid, Owner(), nullptr, 0, note);
}

// ---- the orders

void OrderListController::OpenSelectedOrder() {
  if (!IsOpen()) return;
  const std::string id = OrderIdText(CurrentOrderId());
  if (id.empty()) return;
  // The grid is disabled while the order opens, so another double click cannot open it again.
  controls_.list_grid->setEnabled(false);
  OpenDocumentByKind("1", id, static_cast<int>(LeadingInteger(kind_)));
  // The list may have been closed in the meantime, so its grid is touched only if the window is
  // still open.
  if (IsOpen()) controls_.list_grid->setEnabled(true);
}

void OrderListController::NewOrder() {
  if (!IsOpen()) return;
  // An empty ID asks for a new order; the kind tells the document which list it came from.
  OpenDocumentByKind("1", "", static_cast<int>(LeadingInteger(kind_)));
}

void OrderListController::EditSelectedOrder() {
  if (!IsOpen()) return;
  const std::string id = OrderIdText(CurrentOrderId());
  if (id.empty()) {
    ShowSelectHint();
    return;
  }
  OpenDocumentByKind("1", id, static_cast<int>(LeadingInteger(kind_)));
}

// Asks about the whole selection, deletes order by order and removes from the grid just the rows
// whose delete went through, so the list needs no new search.
void OrderListController::DeleteSelectedOrders() {
  if (!IsOpen() || !MayDo(Action::kDeleteWorkOrders)) return;
  ui::Grid& grid = *controls_.list_grid;
  if (grid.CurrentRow() < 1) {
    ShowSelectHint();
    return;
  }
  const QRect range = grid.SelectedRange();
  // Leaves the heading out: a selection over rows 0 to 4 becomes 1 to 4.
  const int first = std::max(1, range.top());
  const int last = std::max(first, range.bottom());
  std::vector<std::string> ids;
  for (int row = first; row <= last; ++row) {
    const std::string id = OrderIdText(grid.Text(row, grid.ColumnCount() - 1).toStdString());
    // Rows without an ID are not counted, so the question's total is the number of real orders,
    // which can be lower than the number of selected rows.
    if (!id.empty()) ids.push_back(id);
  }
  if (ids.empty()) {
    ShowSelectHint();
    return;
  }
  // The IDs are known not to be empty here, so the query text is not empty either.
  const RowSet deletable = Session().data_service().SelectRows(DeletableOrdersQuery(ids));
  const QString question = Q(DeleteQuestion(static_cast<int>(ids.size()), deletable.GetCount()));
  if (ui::MessageBox(question, ui::kButtonsYesNo, QString(), controls_.list_window) != ui::kAnswerYes) return;
  // Each order in a batch of its own that holds what the question counted: one that got lines, service
  // items or an audit while the question was open is left out.
  std::vector<ListedRow> rows;
  // Runs parallel to rows: the outcome's indexes are used on both, so an entry skipped in one must
  // be skipped in the other.
  std::vector<Row> orders;
  for (int i = 1; i <= deletable.GetCount(); ++i) {
    ListedRow row = DeletableOrderRow(deletable.GetItem(i));
    if (row.statements.empty()) continue;
    rows.push_back(std::move(row));
    orders.push_back(deletable.GetItem(i));
  }
  QueryRunner runner(Session().data_client());
  const ListedOutcome outcome = SendListedEach(runner, rows);
  for (std::size_t index : outcome.done) {
    const Row& order = orders[index];
    const std::string id = OrderIdText(order.Get("ID"));
    (void)WriteOperationLog("删除单据：单号{" + order.Get("BH") + "}", id);
    // Looks the row up by ID, since earlier removals have shifted the positions. The upper bound
    // is taken afresh for the same reason: in a grid of rows 0 to 5, after one removal row 5 no
    // longer exists.
    for (int row = std::min(last, grid.RowCount() - 1); row >= first; --row) {
      if (OrderIdText(grid.Text(row, grid.ColumnCount() - 1).toStdString()) == id) {
        grid.RemoveRow(row);
        break;
      }
    }
  }
  // An error and left-out orders are reported separately, and both can follow from one delete.
  // Orders deleted before an error have already left the grid.
  if (!outcome.error.empty())
    ui::MessageBox(Q(outcome.error), ui::kButtonsOk, QString(), controls_.list_window);
  if (const std::string left_out = LeftOutText(kDeleteLeftOutText, rows, outcome.left_out);
      !left_out.empty()) {
    ui::MessageBox(Q(left_out), ui::kButtonsOk, QString(), controls_.list_window);
  }
  // Row 0 counts as nothing selected, so the next command gives the select hint instead of acting
  // on whichever order moved up.
  grid.SetCurrentCell(0, 0);
}

void OrderListController::ConvertOrderKind(int target) {
  // Needs the right for the target kind: 2112 to make an installation order, 2111 to make a repair
  // order.
  if (!IsOpen() || !CheckPermission(target == 1 ? "2112" : "2111", true)) return;
  const std::string id = OrderIdText(CurrentOrderId());
  if (id.empty()) {
    ShowSelectHint();
    return;
  }
  const QString question = QStringLiteral("确定要把当前单据转换为[") +
                           (target == 1 ? QStringLiteral("安装单") : QStringLiteral("维修单")) +
                           QStringLiteral("]吗？");
  if (ui::MessageBox(question, ui::kButtonsYesNo, QString(), controls_.list_window) != ui::kAnswerYes) return;
  DocumentService documents(Session().data_client());
  // The order's kind as read after the question, held: an order another desk deleted or converted
  // meanwhile is refused rather than written.
  const Row stored = Session().data_service().SelectRow("select ID, ZH from wxsj where ID = '" + id + "'");
  // A failed read also returns an empty row, so the database's own error is looked at first; only
  // without one does a missing ID mean that the order is gone.
  std::string error = Session().data_service().GetLastError();
  if (error.empty() && stored.GetID() < 1) error = std::string(kRecordGoneText);
  // True when the order already is of the target kind: ZH "1" for target 1, or any other ZH for
  // the repair list.
  if (error.empty() && (stored.Get("ZH") == "1") == (target == 1)) error = std::string(kOrderKindMovedText);
  if (error.empty()) {
    SaveBatch batch;
    // Holds ZH at the value just read, which covers the time between that read and the update.
    // Both checks give the same message, as the operator's case is the same.
    batch.AddHeld({.table = "wxsj",
                   .id = LeadingInteger(id),
                   .shown = {{"ZH", stored.Get("ZH")}},
                   .moved_message = std::string(kOrderKindMovedText)});
    batch.Add("update wxsj set ZH = '" + std::string(target == 1 ? "1" : "0") + "' where ID = '" + id + "'");
    error = documents.SendBatch(batch).error;
  }
  if (!error.empty()) {
    ui::MessageBox(Q(error), ui::kButtonsOk, QString(), controls_.list_window);
    return;
  }
  // A converted order belongs to the other list, so its row leaves this one. After an error the
  // row stays.
  controls_.list_grid->RemoveRow(controls_.list_grid->CurrentRow());
}

// ---- windows on one order

void OrderListController::OpenBatchWindow() {
  if (!IsOpen() || !CheckPermission("21012")) return;
  (new BatchOperationsWindow(Session().data_service()))->ShowModal(Owner());
}

void OrderListController::OpenBatchAuditWindow() {
  if (!IsOpen() || !CheckPermission("913104")) return;
  (new BatchAuditWindow(Session()))->ShowModal(Owner());
}

// The selection is checked before the right, so an operator with nothing selected gets the hint
// and no refusal. The contact card and SMS commands follow the same order.
void OrderListController::OpenComplaint() {
  if (!IsOpen()) return;
  const std::string id = OrderIdText(CurrentOrderId());
  if (id.empty()) {
    ShowSelectHint();
    return;
  }
  if (!CheckPermission("2151", true)) return;
  SetWindowParam(kComplaintOrderParam, id);
  OpenListEntry("2151", false);
}

void OrderListController::OpenContactCard() {
  if (!IsOpen()) return;
  const std::string id = OrderIdText(CurrentOrderId());
  if (id.empty()) {
    ShowSelectHint();
    return;
  }
  if (!CheckPermission("2201")) return;
  SetWindowParam(kContactCardOrderParam, id);
  OpenListEntry(kContactCardItem, true);
}

void OrderListController::OpenFollowUp() {
  if (!IsOpen()) return;
  const std::string id = OrderIdText(CurrentOrderId());
  if (id.empty()) {
    ShowSelectHint();
    return;
  }
  DocumentService documents(Session().data_client());
  // The finish date is read from the stored order, not from the list, whose template may not show
  // it and whose rows may be old.
  const std::optional<DateTime> finished = ParseDateTime(documents.GetHeadById(id).Get("WGRQ"));
  // A date that cannot be read and an empty one both count as not finished.
  if (!finished || finished->IsEmpty()) {
    ui::MessageBox(QStringLiteral("未完工单据不能回访！"), ui::kButtonsOk, QString(), controls_.list_window);
    return;
  }
  SetWindowParam(kFollowUpOrderParam, id);
  OpenListEntry(kFollowUpItem, true);
}

void OrderListController::SendSms() {
  if (!IsOpen()) return;
  const std::string id = OrderIdText(CurrentOrderId());
  if (id.empty()) {
    ShowSelectHint();
    return;
  }
  if (!CheckPermission("7002", true)) return;
  SetWindowParam("g_smsOrderParam", id);
  // Emptied so that recipients set by an earlier call do not go along with this order.
  SetWindowParam("g_smsRecipientsParam", "");
  OpenListEntry(kOrderSmsItem, true);
}

void OrderListController::OpenPictures() {
  if (!IsOpen()) return;
  const std::string id = OrderIdText(CurrentOrderId());
  if (id.empty()) {
    ShowSelectHint();
    return;
  }
  PictureRequest request;
  request.owner_id = id;
  // The pictures' kind is one above the list's: kind "3" asks for 4.
  request.kind = static_cast<int>(LeadingInteger(kind_)) + 1;
  OpenPictureWindow(request, controls_.list_window, true);
}

// With no row selected it does nothing, without a hint. A row whose ID cannot be read passes ""
// on.
void OrderListController::OpenOperationLog() {
  if (!IsOpen() || controls_.list_grid->CurrentRow() < 1) return;
  if (!CheckPermission("1171", true)) return;
  SetWindowParam("g_operationLogDocumentParam", OrderIdText(CurrentOrderId()));
  OpenListEntry("1171", false);
}

void OrderListController::OpenServiceProgress() {
  if (!IsOpen()) return;
  const std::string id = OrderIdText(CurrentOrderId());
  if (id.empty()) {
    ui::MessageBox(QStringLiteral("此功能需要选择一条工单！"), ui::kButtonsOk, QString(),
                   controls_.list_window);
    return;
  }
  // Taken before the window opens, because the result belongs to the row chosen then.
  const int row = controls_.list_grid->CurrentRow();
  SetWindowParam(kProgressOrderParam, id);
  (new ProgressWindow(Session()))->ShowModal(Owner());
  // Closed without saving, the window leaves nothing: the cell keeps what it showed.
  if (!IsOpen() || WindowParam(kProgressSavedParam) != "1") return;
  const int column = FindColumnIndex("KF");
  // The template may show no KF column, and the list may have become shorter. In either case the
  // cell is left alone and the stored progress appears with the next search.
  if (column >= 1 && row < controls_.list_grid->RowCount()) {
    controls_.list_grid->SetText(row, column, Q(WindowParam(kProgressResultParam)));
  }
}

void OrderListController::OpenListSettings() {
  if (!IsOpen()) return;
  // Passed as a plain number, so the settings window gets "3" whatever follows the digits in
  // kind_.
  SetWindowParam(kListSettingsKindParam, std::to_string(LeadingInteger(kind_)));
  OpenListEntry("设置", true);
}

// Stores the choice for this kind of list, as OrderListWord(kind_) starts the key. Nothing is
// recalculated here.
void OrderListController::ToggleTotals(const QAction* item) {
  if (!item) return;
  (void)IniFile(Session().sys_ini_path().string())
      .Write("其它", OrderListWord(kind_) + "显示金额总计", item->isChecked() ? "真" : "假");
}

// Stores the sort choice per list in the same way; the rows on screen keep their order.
void OrderListController::ToggleAscendingOrder(const QAction* item) {
  if (!item) return;
  (void)IniFile(Session().sys_ini_path().string())
      .Write("其它", OrderListWord(kind_) + "排序", item->isChecked() ? "真" : "假");
}

}  // namespace vz
