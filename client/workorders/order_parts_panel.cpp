// OrderListController's parts panel: the part lines of the order in the list's cursor row, adding a
// part by its maker code, and each step of a line (apply, lend, return new or old, write off, delete,
// note) through the document services and the step confirmation.
#include "client/workorders/order_parts_panel.h"

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <utility>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/text_sizes.h"
#include "client/documents/typed_numbers.h"
#include "client/service/part_line_steps.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/paged_list.h"
#include "client/shell/permission.h"
#include "client/workorders/order_list_controller.h"
#include "common/part_line_rule.h"
#include "common/row.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

std::string IdText(std::string_view text) {
  return std::to_string(LeadingInteger(text));
}

constexpr int kPartsShown = 10;

}  // namespace

std::string GetPipePart(std::string_view text, int n) {
  if (text.find('|') == std::string_view::npos) return n == 1 ? std::string(text) : std::string();
  int piece = 1;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    if (piece == n) return std::string(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) return {};
    start = bar + 1;
    ++piece;
  }
}

void OrderListController::LoadOrderParts() {
  ui::Grid* grid = controls_.parts_grid;
  if (!IsOpen() || !grid || !parts_panel_ || parts_panel_->height() < 2) return;
  ShowBusyIndicator(controls_.list_window);
  ui::Grid& list = *controls_.list_grid;
  const int list_row = list.CurrentRow();

  std::string footer = footer_html_;
  // The row mark names the current order's row; with none current (after a delete) it is left out.
  if (const std::size_t mark = footer.find(" #"); mark != std::string::npos) {
    footer.replace(mark + 1, 1, list_row > 0 ? "，第[" + std::to_string(list_row) + "]行" : std::string());
  }
  controls_.footer_box->SetHypertext(Q(footer));
  RecountListFooter(list, *controls_.footer_box);

  grid->SetRowCount(1);
  if (list_row > 0) {
    const std::string id = IdText(S(list.Text(list_row, list.ColumnCount() - 1)));
    const RowSet lines = Session().data_service().SelectRows(
        "select wxmx.ID as mxid,wxmx.*,pjsj.MC,pjsj.BH as pjbh,pjsj.PJCB as pjcb,pjsj.ID as pjid from wxmx "
        "join pjsj on wxmx.PJID = pjsj.ID where GDID = '" +
        id + "' and DJID ='" + id + "' order by wxmx.ID LIMIT 0," + std::to_string(kPartsShown));
    for (int i = 1; i <= lines.GetCount(); ++i) {
      const Row line = lines.GetItem(i);
      const int row = grid->RowCount();
      grid->SetRowCount(row + 1);
      const double quantity = PartLineQuantity(line);
      const std::string cells[] = {"",
                                   line.Get("S1"),
                                   line.Get("S2"),
                                   line.Get("pjcb"),
                                   line.Get("MC"),
                                   PlainDecimal(quantity),
                                   line.Get("DJ"),
                                   line.Get("SM"),
                                   line.Get("S3"),
                                   line.Get("S4"),
                                   PartLineStateName(line.Get("TDWID")),
                                   line.Get("TYGID"),
                                   line.Get("TPPID"),
                                   std::string(kPartLineActionCell),
                                   line.Get("pjid") + "|" + line.Get("mxid")};
      for (int column = 1; column <= kPartsGridKeyColumn; ++column)
        grid->SetText(row, column, Q(cells[column]));
      grid->SetRowHeight(row, 22);
    }
  }
  const int entry = grid->RowCount();
  grid->SetRowCount(entry + 1);
  grid->SetRowHeight(entry, 22);
  grid->SetText(entry, kPartsGridActionColumn, Q(kPartLineActionCell));
  grid->SetReadOnly(QRect(0, 0, grid->ColumnCount(), grid->RowCount()), true);
  for (int column : {3, 5, 6}) grid->SetReadOnly(QRect(column, entry, 1, 1), false);
  HideBusyIndicator();
}

void OrderListController::ShowPartLineMenu() {
  ui::Grid* grid = controls_.parts_grid;
  if (!grid || !controls_.balloon) return;
  const int row = grid->CurrentRow();
  const int column = grid->CurrentColumn();
  if (row < 1 || controls_.list_grid->CurrentRow() < 1) return;
  if (S(grid->Text(row, column)) != kPartLineActionCell) return;
  const std::string key = S(grid->Text(row, kPartsGridKeyColumn));
  // Off the action cell, so that the next click on it is an event of its own.
  grid->SetCurrentCell(row, column - 1);
  QCoreApplication::processEvents();

  const std::string line_id = GetPipePart(key, 2);
  DataService& data = Session().data_service();
  const Row line = data.SelectRow("select * from wxmx where ID = '" + IdText(line_id) + "'");
  if (!data.GetLastError().empty()) return;
  const bool exists = line.GetID() > 0;
  const std::string menu = PartLineMenu(exists, exists ? line.Get("TDWID") : std::string());
  controls_.balloon->ShowAtCursor(Q(menu));
}

void OrderListController::AddPartByCode() {
  ui::Grid* grid = controls_.parts_grid;
  if (!grid || grid->CurrentColumn() != 3) return;
  const int row = grid->CurrentRow();
  const std::string typed = S(grid->Text(row, 3));
  if (Trim(typed).empty()) return;
  const RowSet parts = Session().data_service().SelectRows("select * from pjsj where PJCB = '" +
                                                           EscapeSqlText(typed) + "' LIMIT 0,2");
  if (parts.GetCount() == 0) {
    ShowMessageBox(Q(kNoSuchPartCodeText));
    return;
  }
  if (parts.GetCount() > 1) {
    ShowMessageBox(Q(kAmbiguousPartCodeText));
    return;
  }
  const Row part = parts.GetItem(1);
  const std::string part_id = part.Get("ID");
  for (int other = 1; other < grid->RowCount(); ++other) {
    if (GetPipePart(S(grid->Text(other, kPartsGridKeyColumn)), 1) == part_id) {
      ShowMessageBox(Q(kPartAlreadyListedText));
      grid->SetText(row, 3, QString());
      return;
    }
  }
  const int entry = grid->RowCount() - 1;
  grid->SetText(entry, 4, Q(part.Get("MC")));
  grid->SetText(entry, 5, QStringLiteral("1"));
  grid->SetText(entry, 6, Q(part.Get("WXJ")));
  grid->SetText(entry, kPartsGridKeyColumn, Q(part_id));
}

std::string OrderListController::SaveOrderParts(std::string_view link) {
  const std::size_t bar = link.find('_');
  if (bar == std::string_view::npos || link.find('_', bar + 1) != std::string_view::npos) return "";
  const std::string action(link.substr(bar + 1));
  ui::Grid* grid = controls_.parts_grid;
  if (!grid) return "";
  ui::Grid& list = *controls_.list_grid;
  const int list_row = list.CurrentRow();
  const long long order = list_row > 0 ? LeadingInteger(S(list.Text(list_row, list.ColumnCount() - 1))) : 0;
  const std::string order_text = std::to_string(order);
  const int row = grid->CurrentRow();
  const std::string key = row > 0 ? S(grid->Text(row, kPartsGridKeyColumn)) : std::string();
  const std::string line_id = GetPipePart(key, 2);
  const std::string part_id = GetPipePart(key, 1);
  auto cell = [&](int column) { return row > 0 ? S(grid->Text(row, column)) : std::string(); };
  DeskSession& session = Session();
  const std::string operator_name = EscapeSqlText(session.staff_name);

  DocumentService documents(session.data_client());
  documents.SetOperator({session.staff_id, session.staff_name, session.store_id});
  QWidget* owner = controls_.list_window;

  std::string answer;
  if (action == "保存") {
    // A new part line of the order: the change the editor's 备件材料 tab makes, with its rights.
    if (!MayDo(Action::kChangeOrderParts)) return std::string(kPartStepDeclinedText);
    if (order < 1) return std::string(kNoOrderChosenText);
    if (LeadingNumber(part_id) <= kNumberTolerance) return std::string(kNoPartIdText);
    // 数量 and 单价 read as a whole: "1,200" is no quantity of 1, "12元" no price of 12.
    for (const int column : {5, 6}) {
      if (!IsTypedAmount(cell(column))) return NotANumberText(S(grid->Text(0, column)));
    }
    const double quantity = TypedAmountValue(cell(5));
    if (quantity <= kNumberTolerance) return std::string(kNoQuantityText);
    const double price = TypedAmountValue(cell(6));
    // The line and its application time from one reading of the session's clock.
    const std::string now = SessionStampText();
    Row line;
    line.SetID(0);
    line.Set("PJID", IdText(part_id));
    line.Set("SL", "");
    line.Set("XSL", PlainDecimal(-quantity));
    line.Set("DJ", PlainDecimal(price));
    // Its amount by the part line's rule, as the editor stores a line's: a delete takes off what was
    // stored.
    line.Set("JE", PlainDecimal(StoredAmountOfPartLine(-quantity, price)));
    line.Set("DJID", order_text);
    line.Set("KID", "1");
    line.Set("TDWID", "1");
    line.Set("YGID", session.staff_id);
    line.Set("RQ", now);
    line.Set("DWID", "");
    line.Set("ZHID", "");
    line.Set("KFID", "");
    line.Set("S1", session.staff_name);
    line.Set("S2", now);
    line.Set("GDID", order_text);
    // The order as it is now, held like the panel's other steps: an audited order takes no part line,
    // and an audit, a change of its note, or a deletion meanwhile refuses the save. The order's 机器外观
    // (JQWG) is the operator's text: the line's state is its own (TDWID).
    const Row stored = session.data_service().SelectRow("select ID,SH,KF,BX,KFID from wxsj where ID = '" +
                                                        order_text + "' limit 1");
    if (std::string read_error = session.data_service().GetLastError(); !read_error.empty())
      return read_error;
    if (stored.GetID() < 1) return std::string(kRecordGoneText);
    if (stored.Get("SH") == "3") return std::string(kAuditedElsewhereText);
    // Its cost price as the order's warehouse holds the part now; the step that gives the line its
    // pieces records where they leave.
    const RowSet stock =
        documents.QueryStock("select * from pjkc where pjkc.KFID = '" + IdText(stored.Get("KFID")) +
                             "' and pjkc.PJID = '" + IdText(part_id) + "'");
    if (std::string read_error = session.data_client().GetLastError(); !read_error.empty()) return read_error;
    line.Set("CBDJ", stock.GetCount() > 0 ? stock.GetItem(1).Get("Price") : std::string());
    // Whoever pays the order's parts pays this one: the manufacturer under warranty.
    line.Set("ZT", std::string(SettlementOfNewLine(stored.Get("BX"))));
    SaveBatch batch;
    batch.AddHeld({.table = "wxsj",
                   .id = order,
                   .shown = {{"SH", stored.Get("SH")}},
                   .moved_message = std::string(kAuditedElsewhereText)});
    // Composed here, not typed: cut to the column.
    const std::string progress =
        CutToColumn("wxsj", "KF", "未申请 " + session.staff_name + " " + cell(3) + cell(4));
    HeldRow written{.table = "wxsj", .id = order, .moved_message = std::string(kPartOrderChangedText)};
    std::string assignments;
    if (stored.Get("KF") != progress) {
      written.shown.push_back({"KF", stored.Get("KF")});
      assignments = "KF = '" + EscapeSqlText(progress) + "'";
    }
    batch.AddHeld(written);
    // The part the line names: one another desk deleted meanwhile would leave a line of no part.
    const long long part = LeadingInteger(IdText(part_id));
    batch.Add(ExistenceHoldStatement("pjsj", part, ReferenceGoneText("配件", cell(4), part)));
    // The line with its applicant and time, which the line table's clause does not carry, and the
    // stock it moved: none until its part is applied for and handed out.
    std::string clause = documents.value_builder().BuildWxmxClause(line);
    const std::size_t values = clause.find(") values (");
    if (values == std::string::npos || clause.back() != ')') return std::string(kProgressFailedText);
    clause.insert(clause.size() - 1, ",'" + operator_name + "','" + now + "','0'");
    clause.insert(values, ",S1,S2,KCSL");
    batch.Add("insert into wxmx " + clause);
    if (!assignments.empty())
      batch.Add("update wxsj set " + assignments + " where ID = '" + order_text + "'");
    if (std::string error = documents.SendBatch(batch).error; !error.empty()) return error;
  } else {
    const std::optional<PartLineStepResult> step = RunPartLineStep(action, order, line_id, owner);
    if (!step) return "";
    if (step->deleted) grid->RemoveRow(row);
    if (step->note) grid->SetText(row, 7, Q(*step->note));
    answer = step->message;
  }
  if (!answer.empty()) return answer;
  FillRow(order_text, Row(), 0);
  LoadOrderParts();
  return "";
}

void OrderListController::HandlePartsPanelButton(QObject* clicked) {
  auto* panel = qobject_cast<QWidget*>(clicked);
  if (!panel || ui::Tag(panel) != Q(kPartsPanelTag)) return;
  panel->resize(panel->width(),
                panel->height() == kPartsPanelOpenHeight ? kPartsPanelClosedHeight : kPartsPanelOpenHeight);
  Layout();
}

}  // namespace vz
