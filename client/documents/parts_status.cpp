#include "client/documents/parts_status.h"

#include <chrono>
#include <cmath>

#include "client/data/data_client.h"
#include "client/documents/audit_posting.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/line_reversal.h"
#include "client/documents/order_line_totals.h"
#include "client/documents/posting_rows.h"
#include "client/documents/stamp_clock.h"
#include "common/json_object.h"
#include "common/part_line_rule.h"
#include "common/row.h"
#include "common/text.h"

namespace vz {
namespace {

// What a step writes of its line and its order, held at the values read before it: another desk's change
// to them meanwhile ends the step's batch and nothing is written.
std::string HoldLineAsRead(const Row& line) {
  HeldRow held{.table = "wxmx",
               .id = line.GetID(),
               .moved_message = std::string(kStepLineMovedText),
               .gone_message = std::string(kStepLineMovedText)};
  for (const char* column : {"TDWID", "SL", "XSL", "KFID", "ZT", "TYGID", "TPPID", "S1", "S2", "S5", "KCSL",
                             "DJ", "JE", "DJID", "CBDJ"})
    held.shown.push_back({column, line.Get(column)});
  return HoldStatement(held);
}

struct StepKind {
  std::string_view kind;
  std::string_view layout_key;
};
constexpr StepKind kStepKinds[] = {{"2", "jh"}, {"15", "ygjc"}, {"16", "yghj"}, {"37", "jjrk"}};

std::string IdText(std::string_view text) {
  return std::to_string(LeadingInteger(text));
}

// The confirmation's request: the given members, then the head's (or line's) warehouse, account and
// partner.
std::string ConfirmationInput(std::initializer_list<std::pair<std::string_view, std::string>> members,
                              const Row& source) {
  JsonObject input;
  input.Init();
  for (const auto& [key, value] : members) input.SetText(key, value);
  for (std::string_view key : {"KFID", "ZHID", "DWID"}) input.SetText(key, source.Get(key));
  return input.ToJson();
}

void TakeAnswer(const JsonObject& answer, Row& row) {
  for (std::string_view key : {"DWID", "ZHID", "KFID", "TOKFID"}) row.Set(key, answer.GetValue(key));
}

// What a step that changes what the line adds to its order writes of the order's money: formed from the
// order as stored with the line as the step leaves it, the update into `statements`, its holds (what the
// money is formed from and the columns written, as read now) into `holds`. A line of another document
// adds nothing to the order. Answers a failed read's error.
std::string OrderTotalsOfStep(DocumentService& service, long long order_id, const Row& before,
                              const Row& after, bool charge_in_feedback, std::vector<std::string>& holds,
                              std::vector<std::string>& statements) {
  if (LeadingInteger(before.Get("DJID")) != order_id) return {};
  OrderMoneyOfStep money;
  if (std::string error = FormOrderMoneyOfStep(service, order_id, before.GetID(), after, charge_in_feedback,
                                               kStepLineMovedText, money);
      !error.empty())
    return error;
  holds.insert(holds.end(), money.holds.begin(), money.holds.end());
  if (!money.update.empty()) statements.push_back(std::move(money.update));
  return {};
}

// What the line moved in stock before its step (an order line typed in the editor took its part out of the
// order's warehouse when the order was saved) goes back where it left: the statement into `statements`,
// nothing for a line that moved nothing. Answers a failed read's error.
std::string GiveBackMovedStock(DocumentService& service, const Row& line,
                               std::vector<std::string>& statements) {
  if (IsZeroNumber(MovedStock(line))) return {};
  std::string line_kind = line.Get("KID");
  if (LeadingInteger(line_kind) <= 0) {
    line_kind = service.Query("select ID,KID from wxsj where ID = '" + IdText(line.Get("DJID")) + "'")
                    .GetItem(1)
                    .Get("KID");
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  }
  DocumentTypeOptions options;
  if (std::string error = ReadKindOptions(service, line_kind, options); !error.empty()) return error;
  statements.push_back(DocumentService::TakeBackStockLine(line, options));
  return {};
}

// The cost price of one piece of the part in the warehouse, "" where it holds none. Answers a failed
// read's error.
std::string CostPriceIn(DocumentService& service, std::string_view warehouse, std::string_view part,
                        std::string& cost) {
  const RowSet stock = service.QueryStock("select * from pjkc where pjkc.KFID = '" + IdText(warehouse) +
                                          "' and pjkc.PJID = '" + IdText(part) + "'");
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  cost = stock.GetCount() > 0 ? stock.GetItem(1).Get("Price") : std::string();
  return {};
}

// The cost price of the pieces a step fits on a line, into `cost`: "" (the line keeps its cost) where
// the line recorded one when its pieces left the company's warehouse (its save, or its loan to the
// technician), else read where the step takes them out (the warehouse of its last movement out).
// Answers a failed read's error.
std::string CostWherePiecesLeave(DocumentService& service, const Row& line,
                                 const std::vector<PartLineStockMove>& moves, std::string& cost) {
  cost.clear();
  if (!IsZeroNumber(FiniteLeadingNumber(line.Get("CBDJ")))) return {};
  for (const PartLineStockMove& move : moves) {
    if (move.quantity >= 0) continue;
    const RowSet stock =
        service.QueryStock("select * from pjkc where pjkc.KFID = '" + IdText(move.warehouse) +
                           "' and pjkc.PJID = '" + IdText(line.Get("PJID")) + "'");
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    cost = stock.GetCount() > 0 ? stock.GetItem(1).Get("Price") : std::string();
  }
  return {};
}

// The assignment that records a cost read by CostWherePiecesLeave, "" for none.
std::string CostAssignment(const std::string& cost) {
  return cost.empty() ? std::string() : ",CBDJ = '" + EscapeSqlText(cost) + "'";
}

}  // namespace

PartsStatus::PartsStatus(DocumentService& service, const LayoutTexts& layouts, GoodsProcessConfirm confirm,
                         bool charge_in_feedback)
    : service_(service),
      layouts_(layouts),
      confirm_(std::move(confirm)),
      charge_in_feedback_(charge_in_feedback) {}

std::string PartsStatus::MakeStockDocumentsFromLines(long long work_order_id, std::string_view kind,
                                                     std::string_view line_id, std::string_view line_update,
                                                     std::string_view note,
                                                     const std::vector<std::string>& holds,
                                                     std::string_view stamp) {
  if (work_order_id < 1) return std::string(kNothingChosenText);
  const StepKind* step = nullptr;
  for (const StepKind& candidate : kStepKinds)
    if (candidate.kind == kind) step = &candidate;
  if (!step) return std::string(kUnknownStepKindText);
  const std::string kind_text(kind);
  const bool purchase = kind == "2";

  DocumentTypeOptions options;
  (void)layouts_.GetLayoutText(step->layout_key, &options);
  const std::string direction = options.GetStep1Direction();
  if (direction.empty()) return std::string(kNoStepText);

  const std::string order = std::to_string(work_order_id);
  DataClient& client = service_.client();
  // The document, its lines, the order line and the audit are stamped with one reading of the clock.
  const std::string now = stamp.empty() ? StampNow() : std::string(stamp);
  // An old part given back goes into an intake of its own, not the order's old-part intake (which names
  // the order in ZDYGID): the order's saves write that one again from the lines ticked 旧件入库 alone.
  const std::string not_the_orders_intake = kind == "37" ? " AND ifnull(ZDYGID,'') <> '" + order + "'" : "";
  const RowSet linked = service_.Query("select * from wxsj where KID = '" + kind_text + "' AND GDID = '" +
                                       order + "'" + not_the_orders_intake + " order by ID");
  Row head;
  double total = 0;
  // The linked document as it was before the confirmation: its total, money lines and lines are
  // written from these, so they are held as read.
  Row shown_head;
  RowSet shown_money;
  RowSet stored_lines;
  if (linked.GetCount() == 0) {
    head.SetID(0);
    head.Set("KHXM", "");
    head.Set("KID", kind_text);
    head.Set("NO", "0");
    head.Set("BH", "[自动]");
    head.Set("YGID", service_.GetOperator().staff_id);
    head.Set("RQ", now);
    head.Set("GDID", order);
  } else {
    head = linked.GetItem(1);
    shown_head = head;
    total = FiniteLeadingNumber(head.Get("HJJE"));
    const std::string document = std::to_string(head.GetID());
    shown_money = service_.Query("select ID,JE from sfkmx where DJID = '" + document + "'");
    stored_lines = service_.Query("select * from wxmx where  DJID = '" + document + "'");
    if (!client.GetLastError().empty()) return client.GetLastError();
  }

  const std::optional<std::string> answer_text =
      confirm_ ? confirm_(ConfirmationInput({{"KID", kind_text}, {"WXID", order}}, head), order)
               : std::nullopt;
  if (!answer_text) return std::string(kStepCancelledText);
  JsonObject answer;
  answer.Parse(*answer_text);
  TakeAnswer(answer, head);

  if (LeadingNumber(head.Get("DWID")) <= kNumberTolerance) {
    const Row temporary =
        service_.Query("select ID,MC from khsj where KFBZ = '@临时' order by ID limit 0,1").GetItem(1);
    head.Set("DWID", temporary.GetID() > 0 ? std::to_string(temporary.GetID()) : std::string());
  }

  RowSet lines;
  for (int i = 1; i <= stored_lines.GetCount(); ++i)
    if (stored_lines.GetItem(i).Get("ZT") != "DB") lines.Append(stored_lines.GetItem(i));

  const std::string line_number = IdText(line_id);
  Row line = service_.Query("select * from wxmx where ID = '" + line_number + "'").GetItem(1);
  if (!client.GetLastError().empty()) return client.GetLastError();
  std::vector<std::string> step_holds = holds;
  step_holds.push_back(HoldLineAsRead(line));
  if (purchase) {
    const Row order_read = service_.Query("select ID,KF from wxsj where ID = '" + order + "'").GetItem(1);
    if (!client.GetLastError().empty()) return client.GetLastError();
    step_holds.push_back(HoldStatement({.table = "wxsj",
                                        .id = work_order_id,
                                        .shown = {{"KF", order_read.Get("KF")}},
                                        .moved_message = std::string(kStepLineMovedText)}));
  }
  const Row line_read = line;
  const std::string part = line.Get("PJID");
  // The line's one quantity: its SL once it has one, else the quantity its request waits for.
  double quantity = PartLineQuantity(line);
  const std::string unit_price = line.Get("DJ");
  line = Row();

  std::vector<std::string> statements;
  if (LeadingNumber(part) > kNumberTolerance) {
    if (direction.starts_with("o")) quantity = -quantity;
    if (purchase) {
      line.Set("XHY", "真");
      line.Set("XSL", PlainDecimal(quantity));
      if (IsZeroNumber(LeadingNumber(head.Get("DWID")))) return std::string(kNoPartnerText);
      statements.push_back("update wxsj set KF = '" + EscapeSqlText(note) + "' where ID = '" + order + "'");
    } else {
      line.Set("XHY", "");
      line.Set("SL", PlainDecimal(quantity));
    }
    // The line's amount by the part line's rule, in cents as the head's total is: the total stays the sum
    // of its lines.
    const double amount = StoredAmountOfPartLine(quantity, FiniteLeadingNumber(unit_price));
    line.Set("PJID", part);
    line.Set("DJ", unit_price);
    line.Set("JE", PlainDecimal(amount));
    total += amount;
    line.Set("DJID", head.GetID() > 0 ? std::to_string(head.GetID()) : std::string());
    line.Set("KID", kind_text);
    line.Set("YGID", service_.GetOperator().staff_id);
    line.Set("RQ", now);
    for (std::string_view key : {"DWID", "ZHID", "KFID"}) line.Set(key, head.Get(key));
    line.Set("GDID", order);
    line.Set("SH", "3");
    lines.Append(line);
  }
  const std::string total_text = FormatFixed(total, 2);
  head.Set("HJJE", total_text);
  head.Set("BCJS", total_text);

  if (lines.GetCount() == 0) return std::string(kNoPartLinesText);
  if (Trim(line_update).empty()) return std::string(kNoLineUpdateText);

  const std::string staff_name = EscapeSqlText(service_.GetOperator().name);
  if (kind == "37") {
    const std::string staff_warehouse = IdText(answer.GetValue("YGKFID"));
    // The line now stands in the technician's warehouse, which gave the old part up. Its amount follows
    // its quantity, and the order's money is formed with the line as it now stands.
    Row returned = line_read;
    returned.Set("SL", PlainDecimal(quantity));
    returned.Set("JE", PlainDecimal(StoredAmountOfPartLine(quantity, FiniteLeadingNumber(unit_price))));
    returned.Set("XSL", "");
    returned.Set("KFID", staff_warehouse);
    returned.Set("TDWID", PartLineStateMark(PartLineState::kReturnedOld));
    // What the line moved before goes back where it left and the fitted piece leaves the technician's
    // warehouse, in the same batch, by the rule's difference: the line then names one movement, this one,
    // and a later delete of the line or its order gives back exactly that. The piece records its cost
    // there.
    const std::vector<PartLineStockMove> moves = StockMovesOfPartLine(line_read, returned);
    std::string cost;
    if (std::string error = CostWherePiecesLeave(service_, line_read, moves, cost); !error.empty())
      return error;
    for (const PartLineStockMove& move : moves) {
      if (move.warehouse == staff_warehouse) {
        // A stock line, so that a staff warehouse without a row of this part still gives it up.
        statements.push_back(DocumentService::MakeStockDeltaLine(
            staff_warehouse, IdText(part), move.quantity, PlainDecimal(FiniteLeadingNumber(unit_price)),
            DocumentTypeOptions(), ""));
      } else {
        Row earlier = line_read;
        earlier.Set("KCSL", PlainDecimal(-move.quantity));
        earlier.Set("KFID", move.warehouse);
        if (std::string error = GiveBackMovedStock(service_, earlier, statements); !error.empty())
          return error;
      }
    }
    statements.push_back("update wxmx set SL = '" + EscapeSqlText(returned.Get("SL")) + "',XSL = '',JE = '" +
                         EscapeSqlText(returned.Get("JE")) + "',KFID = '" + staff_warehouse +
                         "',TDWID = '6',TYGID='" + staff_name + "',TPPID = '" + EscapeSqlText(now) +
                         "',KCSL = '" + EscapeSqlText(PlainDecimal(StockMovedInState(returned))) + "'" +
                         CostAssignment(cost) + " where ID = '" + line_number + "'");
    if (std::string error = OrderTotalsOfStep(service_, work_order_id, line_read, returned,
                                              charge_in_feedback_, step_holds, statements);
        !error.empty())
      return error;
  } else {
    statements.push_back("update wxmx " + std::string(line_update));
    if (kind == "15") {
      // The loan's own document takes the pieces from the company's warehouse to the technician's. A line
      // whose save took its pieces out already (a typed line, which the rule lets lend) gives that
      // movement back in the same batch, by the rule's difference, and then names none: its 核销, 退旧 or
      // 退新 at the technician's warehouse then moves each piece once, as a lent request's does.
      Row lent = line_read;
      lent.Set("TDWID", PartLineStateMark(PartLineState::kLent));
      const std::vector<PartLineStockMove> moves = StockMovesOfPartLine(line_read, lent);
      for (const PartLineStockMove& move : moves) {
        Row earlier = line_read;
        earlier.Set("KCSL", PlainDecimal(-move.quantity));
        earlier.Set("KFID", move.warehouse);
        if (std::string error = GiveBackMovedStock(service_, earlier, statements); !error.empty())
          return error;
      }
      if (!moves.empty())
        statements.push_back("update wxmx set KCSL = '" +
                             EscapeSqlText(PlainDecimal(StockMovedInState(lent))) + "' where ID = '" +
                             line_number + "'");
      // The line records the cost its pieces leave the company's warehouse at, once: a line whose save took
      // them out keeps the cost it recorded then (they left once); any other (a line added in the panel
      // holds only the price the warehouse had then) records the loan's.
      const bool left_at_save =
          !IsZeroNumber(MovedStock(line_read)) && !IsZeroNumber(FiniteLeadingNumber(line_read.Get("CBDJ")));
      std::string cost;
      if (!left_at_save)
        if (std::string error = CostPriceIn(service_, head.Get("KFID"), part, cost); !error.empty())
          return error;
      if (!cost.empty())
        statements.push_back("update wxmx set CBDJ = '" + EscapeSqlText(cost) + "' where ID = '" +
                             line_number + "'");
    }
    if (kind == "16" && !IsZeroNumber(MovedStock(line_read))) {
      // The new part given back was not used: what the line moved before goes back where it left too,
      // and the line names no movement any more, so that a later delete of the line or its order gives
      // back nothing further.
      if (std::string error = GiveBackMovedStock(service_, line_read, statements); !error.empty())
        return error;
      statements.push_back("update wxmx set KCSL = '0' where ID = '" + line_number + "'");
    }
    if (kind == "16") {
      // The new part given back adds nothing: the order's money is formed without what it added.
      Row returned = line_read;
      returned.Set("TDWID", PartLineStateMark(PartLineState::kReturnedNew));
      if (std::string error = OrderTotalsOfStep(service_, work_order_id, line_read, returned,
                                                charge_in_feedback_, step_holds, statements);
          !error.empty())
        return error;
    }
  }

  if (head.GetID() <= 0 || !purchase) {
    if (std::string error = service_.SaveDocument(head, lines, options, {}, {}, "", statements,
                                                  {.head = head.GetID() > 0 ? &shown_head : nullptr,
                                                   .line_rows = head.GetID() > 0 ? &stored_lines : nullptr,
                                                   .stored_head = head.GetID() > 0 ? &shown_head : nullptr,
                                                   .holds = step_holds,
                                                   .stamp = now});
        !error.empty())
      return error;
    AuditArguments audit;
    audit.lines = lines;
    audit.document_id = std::to_string(head.GetID());
    audit.kind = head.Get("KID");
    audit.partner = head.Get("DWID");
    audit.employee = head.Get("YGID");
    audit.account = head.Get("ZHID");
    audit.warehouse = head.Get("KFID");
    audit.total = PlainDecimal(total);
    audit.paid = PlainDecimal(total);
    audit.options = options;
    audit.time = now;
    return AuditDocument(service_, audit);
  }

  // A further application: the line joins the purchase document, which stays as it was audited.
  line.SetID(0);
  const std::string head_id = std::to_string(head.GetID());
  statements.push_back("insert into wxmx " + service_.value_builder().BuildWxmxClause(line));
  statements.push_back("update wxsj set HJJE = '" + total_text + "',BCJS='" + total_text + "' where ID = '" +
                       head_id + "'");
  const std::string money_lines = "DJID = '" + head_id + "'";
  statements.push_back("update sfkmx set JE = '" + total_text + "' where " + money_lines);
  // The purchase's total and money lines as read before the confirmation: another desk's application
  // meanwhile refuses this one rather than being overwritten.
  SaveBatch batch;
  batch.Append(step_holds);
  batch.AddHeld({.table = "wxsj",
                 .id = head.GetID(),
                 .shown = {{"HJJE", shown_head.Get("HJJE")}, {"BCJS", shown_head.Get("BCJS")}},
                 .moved_message = std::string(kPurchaseMovedText)});
  batch.Append(HoldRowsAsRead("sfkmx", shown_money, {"JE"}, money_lines, kPurchaseMovedText));
  batch.Append(statements);
  return service_.SendBatch(batch).error;
}

std::string PartsStatus::WriteOffPartLines(long long work_order_id, long long line_id,
                                           const std::vector<std::string>& holds, std::string_view stamp) {
  if (line_id < 1) return std::string(kNothingChosenText);
  DocumentTypeOptions options;
  (void)layouts_.GetLayoutText("wxsj", &options);
  const std::string line_text = std::to_string(line_id);
  Row line = service_.Query("select * from wxmx where ID = '" + line_text + "'").GetItem(1);
  if (!service_.client().GetLastError().empty()) return service_.client().GetLastError();

  const std::optional<std::string> answer_text =
      confirm_ ? confirm_(ConfirmationInput(
                              {{"KID", "1"}, {"WXID", std::to_string(work_order_id)}, {"WXMXID", line_text}},
                              line),
                          line_text)
               : std::nullopt;
  if (!answer_text) return std::string(kStepCancelledText);
  JsonObject answer;
  answer.Parse(*answer_text);
  const Row line_read = line;
  TakeAnswer(answer, line);
  // The line records the one warehouse its stock moved in: pieces it moved before stay where they left.
  const std::string warehouse = IdText(line.Get("KFID"));
  if (warehouse != IdText(line_read.Get("KFID")) && !IsZeroNumber(MovedStock(line_read)))
    return std::string(kWriteOffOtherWarehouseText);

  SaveBatch batch;
  batch.Append(holds);
  batch.Add(HoldLineAsRead(line_read));
  // The line's one quantity, as the panel shows it, is what was used; its payer (ZT) stays: the step is
  // its TDWID. Its amount follows the quantity written off, and the order's money is formed with the
  // line as it now stands.
  const double used_quantity = PartLineSignedQuantity(line_read);
  const std::string used = PlainDecimal(used_quantity);
  Row written_off = line_read;
  written_off.Set("TDWID", PartLineStateMark(PartLineState::kWrittenOff));
  written_off.Set("KFID", warehouse);
  written_off.Set("SL", used);
  written_off.Set("XSL", "");
  written_off.Set(
      "JE", PlainDecimal(StoredAmountOfPartLine(LeadingNumber(used), FiniteLeadingNumber(line.Get("DJ")))));
  // The pieces leave the line's warehouse by what the line has not moved yet: a piece a save took out
  // already is not taken again.
  const std::vector<PartLineStockMove> moves = StockMovesOfPartLine(line_read, written_off);
  std::string cost;
  if (std::string error = CostWherePiecesLeave(service_, line_read, moves, cost); !error.empty())
    return error;
  std::vector<std::string> order_holds;
  std::vector<std::string> order_totals;
  if (std::string error = OrderTotalsOfStep(service_, work_order_id, line_read, written_off,
                                            charge_in_feedback_, order_holds, order_totals);
      !error.empty())
    return error;
  batch.Append(order_holds);
  batch.Add("update wxmx set TDWID = '7',KFID = '" + warehouse + "',TYGID = '" +
            EscapeSqlText(service_.GetOperator().name) + "',SL = '" + EscapeSqlText(used) +
            "',XSL = '',JE = '" + EscapeSqlText(written_off.Get("JE")) + "',TPPID = '" +
            EscapeSqlText(stamp.empty() ? StampNow() : std::string(stamp)) + "',KCSL = '" +
            EscapeSqlText(PlainDecimal(StockMovedInState(written_off))) + "'" + CostAssignment(cost) +
            " where ID = '" + line_text + "'");
  batch.Append(order_totals);
  for (const PartLineStockMove& move : moves) {
    const std::string stock =
        DocumentService::MakeStockDeltaLine(IdText(move.warehouse), IdText(line.Get("PJID")), move.quantity,
                                            PlainDecimal(FiniteLeadingNumber(line.Get("DJ"))), options, "");
    if (stock.find("error") != std::string::npos) return stock;
    batch.Add(stock);
  }
  return service_.SendBatch(batch).error;
}

}  // namespace vz
