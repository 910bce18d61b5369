// The save of a wxsj document with its lines: one batch that rewrites the dependent rows, reverses and
// reapplies stock, numbers a new head, mirrors transfer lines and keeps a work order's old-part
// intake document in step.
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>

#include "client/data/data_client.h"
#include "client/documents/document_service.h"
#include "client/documents/posting_rows.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {
namespace {

constexpr std::string_view kIntakeKind = "37";
constexpr std::string_view kTransferMirrorState = "DB";
// The reminder kind of an order's appointment: the one reminder its save writes.
constexpr std::string_view kAppointmentKind = "预约";

std::string IdText(long long id) {
  return std::to_string(id);
}

// A cost or price for a stock line: empty stays empty, anything else as the number it reads as, so
// that no text can shift the line's comma-separated fields.
std::string CostText(std::string_view text) {
  const std::string trimmed = Trim(text);
  return trimmed.empty() ? std::string() : PlainDecimal(LeadingNumber(trimmed));
}

// "YYYY-MM-DD HH:MM" (seconds, if any, ignored) as a local time; nothing when the text is no date-time.
std::optional<std::chrono::system_clock::time_point> ParseDateTime(std::string_view text) {
  std::tm tm{};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  const std::string trimmed = Trim(text);
  if (std::sscanf(trimmed.c_str(), "%4d-%2d-%2d %2d:%2d", &year, &month, &day, &hour, &minute) != 5)
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
    return std::nullopt;
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = 59;
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  if (when == static_cast<std::time_t>(-1)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(when);
}

bool IsOpenOrderState(std::string_view state) {
  return state == "待修" || state == "在修";
}

// The appointment reminder of the head saved under `reference`, read from the head as the batch stored
// it: a new order's reminder names the number and id the host gave it. Its NR holds four JSON members
// without the enclosing braces.
std::string AppointmentInsert(const Row& head, const std::string& reference) {
  const std::string appointment = EscapeSqlText(head.Get("YYRQ"));
  const std::string members =
      EscapeSqlText("\"名称\":" + JsonQuote(head.Get("KHXM")) + ",\"预约\":" + JsonQuote(head.Get("YYRQ")));
  return "insert into tctx (DJID,KID,RQ,TXRQ,NR,TXSZ,YDBZ,LB) select ID,'" + std::string(kAppointmentKind) +
         "','" + appointment + "','" + appointment + "',concat('" + members +
         ",\"单据编号\":',JSON_QUOTE(BH),',\"单据ID\":\"',ID,'\"'),'指定{" +
         EscapeSqlText(Trim(head.Get("YYRQ")).substr(0, 10)) + "}','','指定' from wxsj where ID ='" +
         reference + "'";
}

}  // namespace

std::string DocumentService::TakeBackTakenOver(const Row& line) {
  const long long source = LeadingInteger(line.Get("TYDID"));
  const double taken = LeadingNumber(line.Get("TYSL"));
  if (source <= 0 || IsZeroNumber(taken) || line.Get("ZT") == kTransferMirrorState) return {};
  return "update wxmx set TYSL = TYSL -(" + PlainDecimal(taken) + ") where ID ='" + IdText(source) + "'";
}

std::string TakeMovedAuditState(const Row& stored, Row& head, Row& shown) {
  if (stored.GetID() <= 0 || stored.Get("SH") == shown.Get("SH")) return {};
  for (const char* key : {"SH", "SHYG", "SHRQ"}) {
    head.Set(key, stored.Get(key));
    shown.Set(key, stored.Get(key));
  }
  return std::string(stored.Get("SH") == "3" ? kAuditedElsewhereText : kAuditStateMovedText);
}

std::string DocumentService::SaveDocument(Row& head, const RowSet& lines, const DocumentTypeOptions& options,
                                          const RowSet& staff, const RowSet& service_items,
                                          std::string_view /*note*/,
                                          const std::vector<std::string>& extra_statements,
                                          const ShownDocument& shown) {
  const long long id = std::max(head.GetID(), 0LL);
  // A stored head still holding the placeholder (a window that saved and never reloaded) keeps the
  // number the host gave it, on the head and on its lines.
  if (id > 0 && head.GetBH() == kAutoNumberText) {
    TakeHostNumber(*this, head);
    if (std::string error = client_.GetLastError(); !error.empty()) return error;
  }
  const std::string number = head.Get("BH");
  const RowSet holders = runner_.SelectRows("select ID from wxsj where  id <>'" + IdText(id) +
                                            "' and  BH = '" + EscapeSqlText(number) + "'");
  if (std::string error = client_.GetLastError(); !error.empty()) return error;
  if (holders.GetCount() > 0) return std::string(kNumberTakenOverallText);

  const bool has_kind = LeadingInteger(head.Get("KID")) > 0;
  const bool counts_stock = options.GetPostStockQuantity() == "1";
  const std::string reference = id > 0 ? IdText(id) : std::string(kInvoiceIdPlaceholder);
  const std::string now_text = FormatDateText(std::chrono::system_clock::now(), 2);
  const DocumentTypeOptions no_options;
  SaveBatch batch;
  batch.Append(shown.holds);
  long long intake_id = 0;

  // Undoes what a stored line moved: its stock, and the quantity it took over from its source line.
  // False when the stored lines could not be read: saving without their reversal would corrupt stock.
  auto take_back_stored_lines = [&](long long document_id, bool reverse_stock, bool take_back_taken_over) {
    const RowSet stored = runner_.SelectRows("select * from wxmx where DJID = '" + IdText(document_id) + "'");
    if (!client_.GetLastError().empty()) return false;
    for (int i = 1; i <= stored.GetCount(); ++i) {
      const Row line = stored.GetItem(i);
      const double sl = LeadingNumber(line.Get("SL"));
      if (reverse_stock && !IsZeroNumber(sl)) {
        batch.Add(MakeStockDeltaLine(IdText(LeadingInteger(line.Get("KFID"))),
                                     IdText(LeadingInteger(line.Get("PJID"))), -sl, "", no_options, ""));
      }
      if (take_back_taken_over) {
        if (std::string give_back = TakeBackTakenOver(line); !give_back.empty()) batch.Add(give_back);
      }
      batch.Add("delete from wxmx where ID ='" + IdText(line.GetID()) + "'");
    }
    return true;
  };

  const bool held = id > 0 && shown.head != nullptr;
  const bool writes_staff = !held || shown.staff_changed;
  const bool writes_service_items = !held || shown.service_items_changed;
  bool writes_lines = has_kind && (!held || shown.lines_changed);
  if (has_kind && !writes_lines) {
    // The host numbers only the head of a new document: its lines keep the placeholder until a later
    // save writes them with the number, whatever else changed.
    const Row unnumbered = runner_.SelectRow("select ID from wxmx where DJID ='" + reference + "' and BH ='" +
                                             std::string(kAutoNumberText) + "' limit 0,1");
    if (!client_.GetLastError().empty()) return client_.GetLastError();
    writes_lines = unnumbered.GetID() > 0;
  }
  if (id > 0) {
    // First, so that it locks the head before anything of the save happens. Every save of a stored
    // head holds at least that it still exists: lines saved under a head another desk deleted would
    // take stock for a document nobody sees.
    HeldRow head_held{.table = "wxsj", .id = id};
    if (held) {
      head_held.shown = {{"SH", shown.head->Get("SH")}};
      head_held.moved_message = std::string(kAuditStateMovedText);
    }
    batch.AddHeld(head_held);
    if (writes_staff) batch.Add("delete from wxyg where DJID ='" + reference + "'");
    if (writes_service_items) batch.Add("delete from wxfwxm where DJID ='" + reference + "'");
    // Only the order's own appointment reminder is the save's to replace: a store's dispatch reminder
    // stays until the store accepts, and other records' reminders share the DJID column.
    batch.Add("delete from tctx where DJID ='" + reference + "' and KID ='" + std::string(kAppointmentKind) +
              "'");
    if (writes_lines) {
      // Stored lines moved stock only when the kind counts it; the intake lines always did.
      if (!take_back_stored_lines(id, counts_stock, true)) return client_.GetLastError();
      const Row intake =
          runner_.SelectRow("select ID from wxsj where ZDYGID ='" + reference + "' and KID ='37' limit 0,1");
      if (!client_.GetLastError().empty()) return client_.GetLastError();
      intake_id = intake.GetID();
      if (intake_id > 0 && !take_back_stored_lines(intake_id, true, false)) return client_.GetLastError();
    }
    const std::string assignments =
        held ? value_builder_.BuildChangedClause(
                   head, *shown.head,
                   value_builder_.ClauseColumns(&SqlValueBuilder::BuildWxsjHeadUpdateClause))
             : value_builder_.BuildWxsjHeadUpdateClause(head);
    if (!assignments.empty()) batch.Add(" update wxsj set " + assignments + " where ID ='" + reference + "'");
  } else {
    head.Set("NO", "0");
    head.SetID(0);
    batch.AddRegisteredInsert(kInvoiceIdPlaceholder,
                              "insert into wxsj " + value_builder_.BuildWxsjClause(head));
    batch.AddDocumentNumbering(kInvoiceIdPlaceholder, number, IdText(LeadingInteger(head.Get("KID"))));
  }

  for (int i = 1; writes_staff && i <= staff.GetCount(); ++i) {
    Row row = staff.GetItem(i);
    row.Set("DJID", reference);
    row.SetID(0);
    batch.Add(" insert into wxyg " + value_builder_.BuildWxygClause(row));
  }
  for (int i = 1; writes_service_items && i <= service_items.GetCount(); ++i) {
    Row row = service_items.GetItem(i);
    row.Set("DJID", reference);
    row.SetID(0);
    batch.Add(" insert into wxfwxm " + value_builder_.BuildWxfwxmClause(row));
  }

  const std::string appointment = head.Get("YYRQ");
  const auto appointment_time = ParseDateTime(appointment);
  if (IsOpenOrderState(head.Get("HHZT")) && appointment_time &&
      *appointment_time >= std::chrono::system_clock::now()) {
    batch.Add(AppointmentInsert(head, reference));
  }

  std::vector<Row> old_parts;
  if (writes_lines) {
    const std::string warehouse = IdText(LeadingInteger(head.Get("KFID")));
    const long long target = LeadingInteger(head.Get("TOKFID"));
    for (int i = 1; i <= lines.GetCount(); ++i) {
      Row line = lines.GetItem(i);
      line.Set("DJID", reference);
      if (id > 0 && line.GetBH() == kAutoNumberText) line.SetBH(number);
      const double sl = LeadingNumber(line.Get("SL"));
      const std::string part = IdText(LeadingInteger(line.Get("PJID")));
      if (counts_stock && !IsZeroNumber(sl)) {
        batch.Add(MakeStockDeltaLine(warehouse, part, sl, CostText(line.Get("DJ")), options,
                                     CostText(line.Get("CBDJ"))));
        if (target > 0) {
          Row mirror = line;
          mirror.Set("ZT", kTransferMirrorState);
          mirror.Set("KFID", IdText(target));
          mirror.Set("SL", PlainDecimal(-sl));
          mirror.Set("JE", PlainDecimal(-LeadingNumber(line.Get("JE"))));
          mirror.SetID(0);
          batch.Add(" insert into wxmx " + value_builder_.BuildWxmxClause(mirror));
          batch.Add(MakeStockDeltaLine(IdText(target), part, -sl, CostText(line.Get("DJ")), no_options,
                                       CostText(line.Get("CBDJ"))));
        }
        if (line.Get("JJRK") == "真") old_parts.push_back(line);
      }
      const long long source = LeadingInteger(line.Get("TYDID"));
      const double taken = LeadingNumber(line.Get("TYSL"));
      if (source > 0 && !IsZeroNumber(taken)) {
        batch.Add("update wxmx set TYSL = TYSL +(" + PlainDecimal(taken) + ") where ID ='" + IdText(source) +
                  "'");
      }
      line.SetID(0);
      batch.Add(" insert into wxmx " + value_builder_.BuildWxmxClause(line));
    }
  }

  if (!old_parts.empty()) {
    if (id <= 0) return std::string(kNewOrderOldPartText);
    const std::string old_parts_warehouse = IdText(LeadingInteger(head.Get("FPKFID")));
    std::string intake_number;
    std::string intake_reference = IdText(intake_id);
    // The intake and its lines name the order they come from and stand as made and audited now.
    auto mark_from_order = [&](Row& row) {
      row.Set("GDID", reference);
      row.Set("GDBH", number);
      row.Set("ZDYG", operator_.name);
      row.Set("SHYG", operator_.name);
      row.Set("ZDRQ", now_text);
      row.Set("SHRQ", now_text);
      row.Set("SH", "3");
    };
    if (intake_id <= 0) {
      Row intake;
      intake.Set("BH", kAutoNumberText);
      intake.Set("NO", "0");
      intake.Set("KID", kIntakeKind);
      intake.Set("ZDYGID", reference);
      intake.Set("KFID", old_parts_warehouse);
      intake.Set("DWID", "");
      intake.Set("RQ", head.Get("RQ"));
      intake.Set("YGID", operator_.staff_id);
      intake.Set("BZ", "维修单自动建旧件入库单");
      mark_from_order(intake);
      intake.Set("HHZT", "");
      intake.SetID(0);
      batch.AddRegisteredInsert(kIntakeIdPlaceholder,
                                "insert into wxsj " + value_builder_.BuildWxsjClause(intake));
      batch.AddDocumentNumbering(kIntakeIdPlaceholder, kAutoNumberText, kIntakeKind);
      intake_number = kAutoNumberText;
      intake_reference = kIntakeIdPlaceholder;
    }
    for (Row line : old_parts) {
      const double quantity = std::fabs(LeadingNumber(line.Get("SL")));
      line.Set("BH", intake_number);
      line.Set("KID", kIntakeKind);
      line.Set("DJID", intake_reference);
      line.Set("KFID", old_parts_warehouse);
      mark_from_order(line);
      line.Set("ZT", "旧件");
      line.Set("SL", PlainDecimal(quantity));
      line.Set("JE", PlainDecimal(std::fabs(LeadingNumber(line.Get("JE")))));
      line.SetID(0);
      batch.Add("insert into wxmx " + value_builder_.BuildWxmxClause(line));
      batch.AddStockDelta(old_parts_warehouse, IdText(LeadingInteger(line.Get("PJID"))), quantity, "", "",
                          "");
    }
  }

  batch.Append(extra_statements);
  const SaveBatchResult result = batch.Send(runner_);
  if (!result.ok()) return result.error;
  const long long new_id = LeadingInteger(result.GetId(kInvoiceIdPlaceholder));
  if (id <= 0 && new_id > 0) head.SetID(new_id);
  return {};
}

}  // namespace vz
