#include "client/service/part_line_steps.h"

#include <QString>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/line_reversal.h"
#include "client/documents/order_line_totals.h"
#include "client/documents/parts_status.h"
#include "client/documents/save_batch.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "client/stock/goods_process_controller.h"
#include "client/stock/goods_process_window.h"
#include "common/json_object.h"
#include "common/row.h"
#include "common/text.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

// "12-3": month and day of a stamp "YYYY-MM-DD HH:MM" without leading zeros.
std::string MonthDay(const std::string& stamp) {
  return std::to_string(LeadingInteger(stamp.substr(5, 2))) + "-" +
         std::to_string(LeadingInteger(stamp.substr(8, 2)));
}

// The steps of the goods side make a new document of the kind they stand for (a purchase, a return of
// a new part, an old part handed in), so they take that kind's rights for a new document.
struct GoodsStep {
  std::string_view action;
  std::string_view kind;
};
constexpr GoodsStep kGoodsSteps[] = {{"入库", "2"}, {"退新", "5"}, {"退旧", "37"}};

// Whether the operator may run the step. Deleting a line and lending its part change the order's part
// lines, the change the work-order editor's 备件材料 tab makes: they take the same rights.
bool MayRun(std::string_view action) {
  if (action == "出库" || action == "删除") return MayDo(Action::kChangeOrderParts);
  if (action == "核销") return MayDo(Action::kWriteOffPartLine);
  for (const GoodsStep& step : kGoodsSteps)
    if (step.action == action) return MayDo(Action::kNewDocument, step.kind);
  return true;
}

// The line's columns a step or a deletion reads or writes: what it gives back (quantity, amount, what it
// took over), where from, and what the steps write. Held as read, so a line another desk changed while
// the question or the confirmation was open refuses the step.
constexpr const char* kHeldLineColumns[] = {"TDWID", "SL", "XSL",   "DJ",    "JE",   "PJID",
                                            "KFID",  "ZT", "DJID",  "TYDID", "TYSL", "S1",
                                            "S2",    "S5", "TYGID", "TPPID", "KCSL", "JJRK"};

// The holds of a step's batch: the order's audit state and the order's columns the step writes, and the
// line as the step read them. The order first, as the editor's save locks it.
std::vector<std::string> StepHolds(const Row& line, long long order_id, const Row& order,
                                   const std::vector<std::string>& order_columns) {
  std::vector<std::string> holds;
  if (order_id > 0) {
    holds.push_back(HoldStatement({.table = "wxsj",
                                   .id = order_id,
                                   .shown = {{"SH", order.Get("SH")}},
                                   .moved_message = std::string(kPartOrderMovedText),
                                   .gone_message = std::string(kRecordGoneText)}));
  }
  HeldRow held{.table = "wxmx",
               .id = line.GetID(),
               .moved_message = std::string(kPartLineMovedText),
               .gone_message = std::string(kPartLineMovedText)};
  for (const char* column : kHeldLineColumns) held.shown.push_back({column, line.Get(column)});
  holds.push_back(HoldStatement(held));
  // After the line: a line another desk moved on tells so before the order it changed with it.
  if (order_id > 0 && !order_columns.empty()) {
    HeldRow written{.table = "wxsj", .id = order_id, .moved_message = std::string(kPartOrderChangedText)};
    for (const std::string& column : order_columns) written.shown.push_back({column, order.Get(column)});
    holds.push_back(HoldStatement(written));
  }
  return holds;
}

// The batch that deletes a line as read: what it moved goes back with it (ReverseStoredLine, by the
// options of the line's kind). Answers a failed read's error.
std::string LineDeleteBatch(DocumentService& documents, const Row& line, long long order_id, const Row& order,
                            const Row& source, bool charge_in_feedback, SaveBatch& batch) {
  // The order's money without the line, formed from the order as stored: its formed columns held as
  // shown, as the other steps hold them, and what they are formed from as read.
  OrderMoneyOfStep money;
  std::vector<std::string> order_columns;
  if (order_id > 0 && LeadingInteger(line.Get("DJID")) == order_id) {
    if (std::string error = FormOrderMoneyOfStep(documents, order_id, line.GetID(), Row(), charge_in_feedback,
                                                 kPartOrderChangedText, money);
        !error.empty())
      return error;
    order_columns = {"CLF", "YHHJ", "CJHJ", charge_in_feedback ? "JCF" : "HJJE"};
  }
  batch.Append(StepHolds(line, order_id, order, order_columns));
  batch.Append(money.holds);
  const std::string totals = money.update;
  std::vector<std::string> give_back;
  DocumentService::TakeBackTakenOver(line, give_back);
  // The source line's taken-over quantity as read before the question; a source line deleted before
  // takes nothing back.
  if (!give_back.empty() && source.GetID() > 0) {
    batch.AddHeld({.table = "wxmx",
                   .id = source.GetID(),
                   .shown = {{"TYSL", source.Get("TYSL")}},
                   .moved_message = std::string(kPartLineMovedText),
                   .gone_message = std::string(kPartLineMovedText)});
  } else if (!give_back.empty()) {
    batch.AddRefusal("select 1 from wxmx where ID = '" + std::to_string(LeadingInteger(line.Get("TYDID"))) +
                         "' for update",
                     true, kPartLineMovedText);
    give_back.clear();
  }
  const std::string id = std::to_string(line.GetID());
  // A line without a warehouse or part moved no stock.
  if (LeadingInteger(line.Get("KFID")) > 0 && LeadingInteger(line.Get("PJID")) > 0) {
    // The line's kind, or its order's for a line that names none.
    const std::string kind = LeadingInteger(line.Get("KID")) > 0 ? line.Get("KID") : order.Get("KID");
    DocumentTypeOptions options;
    if (std::string error = ReadKindOptions(documents, kind, options); !error.empty()) return error;
    std::vector<std::string> reversal;
    if (std::string error = ReverseStoredLine(documents, line, options, reversal); !error.empty())
      return error;
    batch.Append(reversal);
  }
  batch.Append(give_back);
  if (!totals.empty()) batch.Add(totals);
  batch.Add("delete from wxmx where ID = '" + id + "'");
  return {};
}

PartLineStepResult DeleteLine(std::string_view line_id, DocumentService& documents, const Row& line,
                              long long order_id, const Row& order, const Row& source) {
  PartLineStepResult result;
  if (ShowMessageBox(Q(kDeleteLineQuestion), 4 + 32) != 5) {
    result.message = std::string(kPartStepDeclinedText);
    return result;
  }
  if (LeadingNumber(line_id) <= kNumberTolerance) {
    ShowMessageBox(Q(kNoLineIdText));
    return result;
  }
  if (std::string refusal = PartStepRefusal(line, PartStep::kDelete, order.Get("SH") == "3",
                                            kPartLineMovedText, order.Get("FJPH"));
      !refusal.empty()) {
    ShowMessageBox(Q(refusal));
    return result;
  }
  const bool charge_in_feedback = Session().settings().GetShowChargeInFeedback() == "真";
  SaveBatch batch;
  std::string error = LineDeleteBatch(documents, line, order_id, order, source, charge_in_feedback, batch);
  if (error.empty()) error = documents.SendBatch(batch).error;
  if (error.empty()) {
    ShowMessageBox(Q(kLineDeletedText));
    result.deleted = true;
  } else {
    ShowMessageBox(Q(error));
  }
  return result;
}

PartLineStepResult AskNote(std::string_view line_id, const std::string& order, QWidget* owner) {
  JsonObject request;
  request.Init();
  request.SetText("WXMXID", std::string(line_id));
  request.SetText("KID", kNoteStep);
  PartLineStepResult result;
  if (const std::optional<std::string> answer = ConfirmGoodsProcess(request.ToJson(), order, owner)) {
    JsonObject parsed;
    parsed.Parse(*answer);
    result.note = parsed.GetValue("BZ");
  }
  return result;
}

}  // namespace

std::string PartLineMenu(bool exists, std::string_view state) {
  const std::string separator = "</br><hr></br>";
  const std::string unapplied = "<a event =wxmx_入库>申请</a>" + separator +
                                "<a event =wxmx_出库>员工借件</a>" + separator +
                                "<a event =wxmx_删除>删除</a>";
  std::string menu;
  if (state == "1") {
    menu = unapplied;
  } else if (state == "2") {
    menu = std::string(kAwaitingStockInText);
  } else if (state == "3") {
    menu = "<a event =wxmx_出库>员工出库</a>";
  } else if (state == "4") {
    menu = "<a event =wxmx_退旧>退旧</a>" + separator + "<a event =wxmx_退新>退新</a>" + separator +
           "<a event =wxmx_核销>核销</a>";
  } else if (state.empty()) {
    menu = exists ? unapplied : "<a event =wxmx_保存>保存</a>";
  }
  // A line no step starts from offers its note alone, with no rule above it.
  if (menu.find("保存") == std::string::npos)
    menu += (menu.empty() ? "" : separator) + "<a event =wxmx_备注>备注</a>";
  return menu;
}

std::string PartApplicationNote(std::string_view operator_name, std::string_view month_day,
                                std::string_view part_code, std::string_view part_name, double quantity,
                                std::string_view unit_price) {
  return std::string(operator_name) + std::string(month_day) + "申请 " + std::string(part_code) + "," +
         std::string(part_name) + "," + PlainDecimal(quantity) + "," + std::string(unit_price);
}

std::optional<PartLineStepResult> RunPartLineStep(std::string_view action, long long order_id,
                                                  std::string_view line_id, QWidget* owner) {
  static constexpr std::string_view kActions[] = {"入库", "出库", "退新", "退旧", "核销", "删除", "备注"};
  if (std::find(std::begin(kActions), std::end(kActions), action) == std::end(kActions)) return std::nullopt;
  PartLineStepResult result;
  if (!MayRun(action)) return result;

  DeskSession& session = Session();
  DataService& data = session.data_service();
  const std::string line = std::to_string(LeadingInteger(line_id));
  const Row stored = data.SelectRow("select * from wxmx where ID = '" + line + "' limit 1");
  if (std::string error = data.GetLastError(); !error.empty()) {
    result.message = std::move(error);
    return result;
  }
  const Row order_row =
      order_id > 0 ? data.SelectRow("select ID,SH,KID,HJJE,YHHJ,CJHJ,CLF,JCF,KF,FJPH from wxsj where ID = '" +
                                    std::to_string(order_id) + "' limit 1")
                   : Row();
  // The line a deletion gives the taken-over quantity back to.
  const long long source_id = LeadingInteger(stored.Get("TYDID"));
  const Row source =
      action == "删除" && source_id > 0
          ? data.SelectRow("select ID,TYSL from wxmx where ID = '" + std::to_string(source_id) + "' limit 1")
          : Row();
  if (std::string error = data.GetLastError(); !error.empty()) {
    result.message = std::move(error);
    return result;
  }
  // A line deleted meanwhile takes no step and no note.
  if (stored.GetID() <= 0) {
    result.message = std::string(kPartLineMovedText);
    return result;
  }
  // Whether the step may start from the line's stored state, on this order: the part line's rules. A
  // step that changes what the line adds is refused on an audited order, whose postings stand.
  if (const std::optional<PartStep> step = PartStepOfWord(action)) {
    // A delete asks first and then names the audit (DeleteLine).
    const bool audited = *step != PartStep::kDelete && order_row.Get("SH") == "3";
    std::string refusal = PartStepRefusal(stored, *step, audited, kPartLineMovedText, order_row.Get("FJPH"));
    if (!refusal.empty()) {
      result.message = std::move(refusal);
      return result;
    }
  }

  DocumentService documents(session.data_client());
  documents.SetOperator({session.staff_id, session.staff_name, session.store_id});
  const std::string order = std::to_string(order_id);
  if (action == "删除") return DeleteLine(line_id, documents, stored, order_id, order_row, source);
  // An application writes the order's KF note. A return of the new part, of the old part and a write-off
  // change what the line adds: the order's money is formed again, its formed columns held as shown. No step
  // writes the order's 机器外观 (JQWG), which stays the operator's text.
  const bool charge_in_feedback = Session().settings().GetShowChargeInFeedback() == "真";
  std::vector<std::string> order_columns;
  if (action == "入库") order_columns = {"KF"};
  if ((action == "退新" || action == "退旧" || action == "核销") &&
      LeadingInteger(stored.Get("DJID")) == order_id) {
    order_columns = {"CLF", "YHHJ", "CJHJ"};
    order_columns.push_back(charge_in_feedback ? "JCF" : "HJJE");
  }
  const std::vector<std::string> holds = StepHolds(stored, order_id, order_row, order_columns);
  if (action == "备注") return AskNote(line_id, order, owner);

  PartsStatus parts(
      documents, session.layouts(),
      [owner](const std::string& request, const std::string& id) {
        return ConfirmGoodsProcess(request, id, owner);
      },
      charge_in_feedback);
  // The step stamps its rows, its line and its note from one reading of the session's clock.
  const std::string now = SessionStampText();
  const std::string operator_name = EscapeSqlText(session.staff_name);
  const std::string where = "' where ID = '" + line + "'";
  if (action == "入库") {
    const Row part = data.SelectRow("select * from pjsj where ID = '" +
                                    std::to_string(LeadingInteger(stored.Get("PJID"))) + "' limit 1");
    const std::string note =
        PartApplicationNote(session.staff_name, MonthDay(now), part.Get("PJCB"), part.Get("MC"),
                            PartLineSignedQuantity(stored), stored.Get("DJ"));
    result.message = parts.MakeStockDocumentsFromLines(
        order_id, "2", line_id, "set TDWID = '2',S1='" + operator_name + "',S2 = '" + now + where, note,
        holds, now);
  } else if (action == "出库") {
    // The line table has no S6 column: the lending time is not written (an update naming S6 fails).
    result.message = parts.MakeStockDocumentsFromLines(
        order_id, "15", line_id, "set TDWID = '4',S5='" + operator_name + where, "", holds, now);
  } else if (action == "退新") {
    result.message = parts.MakeStockDocumentsFromLines(
        order_id, "16", line_id, "set TDWID = '5',TYGID='" + operator_name + "',TPPID = '" + now + where, "",
        holds, now);
  } else if (action == "退旧") {
    // For this kind the line is written by the step itself; the line's ID stands for the update.
    result.message = parts.MakeStockDocumentsFromLines(order_id, "37", line_id, line, "", holds, now);
  } else {
    result.message = parts.WriteOffPartLines(order_id, LeadingInteger(line_id), holds, now);
  }
  return result;
}

}  // namespace vz
