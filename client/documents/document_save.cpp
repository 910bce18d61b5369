// The save of a wxsj document with its lines: one batch that rewrites the dependent rows, reverses and
// reapplies stock, numbers a new head, mirrors transfer lines and keeps a work order's old-part
// intake document in step.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/data/data_client.h"
#include "client/documents/document_service.h"
#include "client/documents/held_child_columns.h"
#include "client/documents/line_reversal.h"
#include "client/documents/posting_rows.h"
#include "client/documents/stamp_clock.h"
#include "common/document_dependents.h"
#include "common/json_object.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {
namespace {

constexpr std::string_view kTransferMirrorState = "DB";
// The kind of a work order, the one document whose lines the parts steps move.
constexpr long long kWorkOrderKind = 1;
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

// What a save holds of the child rows it replaces, besides their IDs: the columns the window shows of
// them, and a technician's acceptance mark.
void HoldChildRows(SaveBatch& batch, long long parent, const RowSet* rows, const char* table,
                   std::initializer_list<const char*> columns, std::string_view message) {
  if (rows == nullptr) return;
  HeldChildRows held{
      .table = table, .parent_column = "DJID", .parent_id = parent, .moved_message = std::string(message)};
  for (int i = 1; i <= rows->GetCount(); ++i) {
    const Row row = rows->GetItem(i);
    HeldRow shown{.id = row.GetID()};
    for (const char* column : columns) shown.shown.push_back({column, row.Get(column)});
    held.rows.push_back(std::move(shown));
  }
  batch.AddHeldChildRows(held);
}

// The records a save refers to that the window picked since it loaded: each must still exist when the
// batch runs, else the batch ends naming the one that is gone. The share lock keeps a delete of it
// waiting until the save is stored, so the delete's guard then sees the use.
class ReferenceHolds {
 public:
  void Add(const char* table, const char* kind, long long id, const Row& row,
           std::initializer_list<const char*> name_keys) {
    if (id <= 0 || !seen_.insert({table, id}).second) return;
    std::string name;
    for (const char* key : name_keys) {
      if (name.empty()) name = Trim(row.Get(key));
    }
    batch_.Add(ExistenceHoldStatement(table, id, ReferenceGoneText(kind, name, id)));
  }
  explicit ReferenceHolds(SaveBatch& batch) : batch_(batch) {}

 private:
  SaveBatch& batch_;
  std::set<std::pair<std::string, long long>> seen_;
};

bool SameId(const Row& a, const Row& b, std::string_view key) {
  return LeadingInteger(a.Get(key)) == LeadingInteger(b.Get(key));
}

bool SameNumber(const Row& a, const Row& b, std::string_view key) {
  return IsZeroNumber(LeadingNumber(a.Get(key)) - LeadingNumber(b.Get(key)));
}

// One line as a save writes it.
struct PlannedLine {
  Row row;                    // what is stored afterwards
  std::optional<Row> stored;  // the stored line it writes again; none for a new line
  bool moves_stock = false;   // its stock is applied (a stored line's was taken back first)
  bool takes_over = false;    // its taken-over quantity is added to its source (a stored line's given back)
};

struct LineWrite {
  std::vector<PlannedLine> lines;
  std::vector<Row> taken_back;  // stored lines whose stock goes back: deleted, moved, transfer mirrors
  std::vector<Row> given_back;  // stored lines whose taken-over quantity goes back to its source
  std::vector<long long> deleted;
  bool moves_stock = false;  // stock of a line moves, so a transfer's mirrors and the old parts follow
  bool old_parts_changed = false;
  // A stored line the save would drop that only the parts steps may take away: the save is refused.
  std::string refusal;
};

// The lines matched to the stored lines by ID: a stored line written again carries every stored
// column the line does not set; only a change of part, warehouse, quantity or price moves its stock.
// A stored line no line names goes; a transfer's mirror lines are written again when stock moves.
// On a goods document that shipped (`shipped`), a line in the shipped form keeps what left: its part,
// warehouse and quantity are not changed nor the line dropped (refused naming it and the waybill), and a
// save that changes only its price or notes keeps its quantities as stored, so that it neither waits
// again nor costs less at its next audit; no line waits anew for a shipment. (A work order's editor
// refuses the same before its save.)
LineWrite PlanLineWrite(const RowSet& stored, const RowSet& lines, const std::vector<std::string>& columns,
                        const std::string& number, bool counts_stock, bool order_lines,
                        std::string_view waybill, bool shipped = false) {
  // Only a work order's lines go through the parts steps; other kinds keep their own use of the state.
  const auto step_moved = [order_lines](const Row& line) { return order_lines && MovedByPartsStep(line); };
  LineWrite write;
  std::vector<Row> own;
  std::vector<Row> mirrors;
  for (int i = 1; i <= stored.GetCount(); ++i) {
    const Row line = stored.GetItem(i);
    (line.Get("ZT") == kTransferMirrorState ? mirrors : own).push_back(line);
  }
  const auto moving = [counts_stock](const Row& line) {
    return counts_stock && !IsZeroNumber(LeadingNumber(line.Get("SL")));
  };
  std::vector<bool> kept(own.size(), false);
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    PlannedLine planned;
    std::size_t match = own.size();
    for (std::size_t k = 0; line.GetID() > 0 && k < own.size(); ++k) {
      if (!kept[k] && own[k].GetID() == line.GetID()) match = k;
    }
    if (match < own.size()) {
      kept[match] = true;
      planned.stored = own[match];
      planned.row = own[match];
      for (const std::string& column : columns) {
        if (line.Has(column)) planned.row.Set(column, line.Get(column));
      }
    } else {
      planned.row = line;
      planned.row.SetID(0);
    }
    if (!number.empty() && planned.row.GetBH() == kAutoNumberText) planned.row.SetBH(number);
    if (planned.stored && order_lines) {
      // The steps wrote where this line's stock stands: the save keeps it, whatever the head says, and
      // whatever else the part line's rules keep of the line.
      for (const char* kept : {"PJID", "KFID", "SL", "XSL", "KCSL", "JJRK", "XHY"})
        if (!SaveMayChangeColumn(*planned.stored, kept)) planned.row.Set(kept, planned.stored->Get(kept));
    }
    const bool left_with_shipment = !order_lines && shipped && planned.stored && PartLineShipped(*planned.stored);
    // Nor does a line wait anew on it: its one shipment has left, and nothing ships it later.
    const bool waits = IsZeroNumber(FiniteLeadingNumber(planned.row.Get("SL"))) &&
                       !IsZeroNumber(FiniteLeadingNumber(planned.row.Get("XSL")));
    const bool waited_as_stored = planned.stored && SameNumber(*planned.stored, planned.row, "XSL") &&
                                  SameNumber(*planned.stored, planned.row, "SL");
    if (!order_lines && shipped && !left_with_shipment && waits && !waited_as_stored && write.refusal.empty())
      write.refusal = ShippedOrderLineWaitsText(planned.row, i, waybill);
    if (left_with_shipment) {
      const Row& before = *planned.stored;
      if (!SameId(before, planned.row, "PJID") || !SameId(before, planned.row, "KFID") ||
          !NumbersEqual(PartLineQuantity(before), PartLineQuantity(planned.row))) {
        if (write.refusal.empty()) write.refusal = ShippedLineChangedText(before, i, waybill);
      }
      for (const char* kept : {"SL", "XSL", "KCSL"}) planned.row.Set(kept, before.Get(kept));
    }
    if (planned.stored) {
      const Row& before = *planned.stored;
      const Row& after = planned.row;
      planned.moves_stock =
          !step_moved(before) && (!SameId(before, after, "PJID") || !SameId(before, after, "KFID") ||
                                  !SameNumber(before, after, "SL") || !SameNumber(before, after, "DJ"));
      planned.takes_over = !SameId(before, after, "TYDID") || !SameNumber(before, after, "TYSL");
      if (planned.moves_stock) write.taken_back.push_back(before);
      if (planned.takes_over) write.given_back.push_back(before);
      write.moves_stock = write.moves_stock || (planned.moves_stock && (moving(before) || moving(after)));
      write.old_parts_changed = write.old_parts_changed || before.Get("JJRK") != after.Get("JJRK");
    } else {
      planned.moves_stock = true;
      planned.takes_over = true;
      write.moves_stock = write.moves_stock || moving(planned.row);
    }
    write.lines.push_back(std::move(planned));
  }
  for (std::size_t k = 0; k < own.size(); ++k) {
    if (kept[k]) continue;
    if (((order_lines && !SaveMayDropLine(own[k])) || (!order_lines && shipped && PartLineShipped(own[k]))) &&
        write.refusal.empty())
      write.refusal = StepLineDroppedText(own[k], 0, waybill);
    write.taken_back.push_back(own[k]);
    write.given_back.push_back(own[k]);
    write.deleted.push_back(own[k].GetID());
    write.moves_stock = write.moves_stock || moving(own[k]);
  }
  if (write.moves_stock) {
    for (const Row& mirror : mirrors) {
      write.taken_back.push_back(mirror);
      write.deleted.push_back(mirror.GetID());
    }
  }
  return write;
}

}  // namespace

void DocumentService::TakeBackTakenOver(const Row& line, std::vector<std::string>& statements) {
  const long long source = LeadingInteger(line.Get("TYDID"));
  const double taken = LeadingNumber(line.Get("TYSL"));
  if (source <= 0 || IsZeroNumber(taken) || line.Get("ZT") == kTransferMirrorState) return;
  AppendRelativeUpdate(statements, "wxmx", source, "TYSL = TYSL -(" + PlainDecimal(taken) + ")",
                       SourceLineGoneText(source));
}

std::string SourceLineGoneText(long long source_line) {
  return ReferenceGoneText(kSourceLineKind, {}, source_line);
}

std::string ColumnMovedText(std::string_view caption) {
  return "此单据的【" + std::string(caption) + "】已被他人修改，不能保存！";
}

bool IsColumnMovedText(std::string_view text) {
  const std::string before = ColumnMovedText("");
  const std::size_t open = before.find("】");
  return text.size() > before.size() && text.starts_with(before.substr(0, open)) &&
         text.ends_with(before.substr(open));
}

std::string TakeMovedAuditState(const Row& stored, Row& head, Row& shown) {
  if (stored.GetID() <= 0 || stored.Get("SH") == shown.Get("SH")) return {};
  for (const char* key : {"SH", "SHYG", "SHRQ"}) {
    head.Set(key, stored.Get(key));
    shown.Set(key, stored.Get(key));
  }
  return std::string(stored.Get("SH") == "3" ? kAuditedElsewhereText : kAuditStateMovedText);
}

std::string DocumentService::TakeBackStockLine(const Row& line, const DocumentTypeOptions& options) {
  const bool averages = options.GetStep1Nature() == "3";
  return MakeStockDeltaLine(
      IdText(LeadingInteger(line.Get("KFID"))), IdText(LeadingInteger(line.Get("PJID"))), -MovedStock(line),
      averages ? CostText(line.Get("DJ")) : std::string(), averages ? options : DocumentTypeOptions(), "");
}

std::string DocumentService::SaveDocument(Row& head, const RowSet& lines, const DocumentTypeOptions& options,
                                          const RowSet& staff, const RowSet& service_items,
                                          std::string_view /*note*/,
                                          const std::vector<std::string>& extra_statements,
                                          const ShownDocument& shown, std::vector<long long>* line_ids) {
  const long long id = std::max(head.GetID(), 0LL);
  // A stored head still holding the placeholder (a window that saved and never reloaded) keeps the
  // number the host gave it, on the head and on its lines.
  if (id > 0 && head.GetBH() == kAutoNumberText) {
    TakeHostNumber(*this, head);
    if (std::string error = client_.GetLastError(); !error.empty()) return error;
  }
  const std::string number = head.Get("BH");
  // A typed number another document holds is refused before anything is sent. The placeholder of a new
  // document is no number to look for: the host numbers the document inside the save.
  if (id > 0 || number != kAutoNumberText) {
    const RowSet holders = runner_.SelectRows("select ID from wxsj where  id <>'" + IdText(id) +
                                              "' and  BH = '" + EscapeSqlText(number) + "'");
    if (std::string error = client_.GetLastError(); !error.empty()) return error;
    if (holders.GetCount() > 0) return std::string(kNumberTakenOverallText);
  }

  const bool has_kind = LeadingInteger(head.Get("KID")) > 0;
  const bool counts_stock = options.GetPostStockQuantity() == "1";
  const std::string reference = id > 0 ? IdText(id) : std::string(kInvoiceIdPlaceholder);
  const DocumentTypeOptions no_options;
  SaveBatch batch;
  // Holds of other rows the save relies on (the parts-status steps'), before anything is written.
  batch.Append(shown.holds);
  batch.Append(shown.new_records);

  const bool held = id > 0 && shown.head != nullptr;
  // A stored document's technicians and service items are replaced only by a caller that holds them as
  // it showed them; one that passes none (a goods document, a parts-status step) leaves them as stored.
  const bool writes_staff = id <= 0 || (held && shown.staff_changed && shown.staff_rows != nullptr);
  const bool writes_service_items =
      id <= 0 || (held && shown.service_items_changed && shown.service_item_rows != nullptr);
  bool writes_lines = has_kind && (!held || shown.lines_changed);
  if (has_kind && !writes_lines) {
    // The host numbers only the head of a new document: its lines keep the placeholder until a later
    // save writes them with the number, whatever else changed.
    const Row unnumbered = runner_.SelectRow("select ID from wxmx where DJID ='" + reference + "' and BH ='" +
                                             std::string(kAutoNumberText) + "' limit 0,1");
    if (!client_.GetLastError().empty()) return client_.GetLastError();
    writes_lines = unnumbered.GetID() > 0;
  }

  // The lines as the save writes them, against the stored lines of the document.
  LineWrite write;
  RowSet stored;  // the stored lines as this save read them
  if (writes_lines) {
    if (id > 0) {
      stored = runner_.SelectRows("select * from wxmx where DJID = '" + IdText(id) + "'");
      if (!client_.GetLastError().empty()) return client_.GetLastError();
    }
    if (id > 0 && held && shown.line_rows != nullptr) {
      // A stored line the window did not show (another desk added it) refuses the save, as the hold of
      // the lines would.
      std::set<long long> shown_ids;
      for (int i = 1; i <= shown.line_rows->GetCount(); ++i)
        shown_ids.insert(shown.line_rows->GetItem(i).GetID());
      for (int i = 1; i <= stored.GetCount(); ++i) {
        if (!shown_ids.contains(stored.GetItem(i).GetID())) return std::string(kPartLinesMovedText);
      }
    }
    // A goods document's shipment is its head's, read as stored: the lines above are held as read, so a
    // shipment another desk makes meanwhile ends the batch.
    const bool order_lines = LeadingInteger(head.Get("KID")) == kWorkOrderKind;
    Row freight;
    if (id > 0 && !order_lines) {
      freight = runner_.SelectRow("select FJPH," + FreightFactSql("wxsj", "HFJG") + " as " +
                                  std::string(kFreightStateAlias) + " from wxsj where ID = '" + IdText(id) + "'");
      if (!client_.GetLastError().empty()) return client_.GetLastError();
    }
    write = PlanLineWrite(stored, lines, value_builder_.ClauseColumns(&SqlValueBuilder::BuildWxmxClause),
                          id > 0 ? number : std::string(), counts_stock, order_lines,
                          order_lines ? (shown.stored_head != nullptr ? shown.stored_head->Get("FJPH")
                                                                      : head.Get("FJPH"))
                                      : freight.Get("FJPH"),
                          OrderShipped(freight));
    if (!write.refusal.empty()) return write.refusal;
  }
  // The old parts go to the intake again when anything of the lines moved, or their warehouse changed.
  const bool writes_old_parts =
      writes_lines && (!held || write.moves_stock || write.old_parts_changed ||
                       LeadingInteger(head.Get("FPKFID")) != LeadingInteger(shown.head->Get("FPKFID")));

  Row intake;  // the order's old-parts intake as read, when it has one
  long long intake_id = 0;
  std::string intake_number;
  const std::vector<std::string> head_columns =
      value_builder_.ClauseColumns(&SqlValueBuilder::BuildWxsjHeadUpdateClause);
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
    if (held && shown.stored_head != nullptr) {
      // Each column the update writes, at the value this desk read: one hold each, so the refusal names
      // the column that moved.
      for (const std::string& column : head_columns) {
        if (head.Get(column) == shown.head->Get(column)) continue;
        const std::string caption = shown.caption ? shown.caption(column) : std::string();
        batch.AddHeld({.table = "wxsj",
                       .id = id,
                       .shown = {{column, shown.stored_head->Get(column)}},
                       .moved_message = ColumnMovedText(caption.empty() ? column : caption)});
      }
    }
    if (held) {
      HoldChildRows(batch, id, writes_staff ? shown.staff_rows : nullptr, "wxyg", kHeldStaffColumns,
                    kStaffMovedText);
      HoldChildRows(batch, id,
                    writes_service_items || shown.service_totals_changed ? shown.service_item_rows : nullptr,
                    "wxfwxm", kHeldServiceColumns, kServiceItemsMovedText);
      HoldChildRows(batch, id, writes_lines || shown.line_totals_changed ? shown.line_rows : nullptr, "wxmx",
                    kHeldLineColumns, kPartLinesMovedText);
    }
    if (writes_lines && (!held || shown.line_rows == nullptr)) {
      // A caller that showed no lines replaces them as this save read them.
      HoldChildRows(batch, id, &stored, "wxmx", kHeldLineColumns, kPartLinesMovedText);
    }
    if (writes_staff) batch.Add("delete from wxyg where DJID ='" + reference + "'");
    if (writes_service_items) batch.Add("delete from wxfwxm where DJID ='" + reference + "'");
    // Only the order's own appointment reminder is the save's to replace: a store's dispatch reminder
    // stays until the store accepts, and other records' reminders share the DJID column.
    batch.Add("delete from tctx where DJID ='" + reference + "' and KID ='" + std::string(kAppointmentKind) +
              "'");
    if (writes_lines) {
      // A dropped line gives back what it moved, as every delete of a line does (its old part comes
      // out of the intake below, which is written again from the lines that stay). A line written again
      // gives back its stock only where the kind counts stock: elsewhere the save moved none of it, and
      // what a shipment moved stays with the line. A transfer's mirror lines moved stock without a cost.
      const std::set<long long> dropped(write.deleted.begin(), write.deleted.end());
      std::vector<std::string> taken_back;
      for (const Row& line : write.taken_back) {
        if (dropped.contains(line.GetID())) {
          if (std::string error = ReverseStoredLine(*this, line, options, taken_back, false); !error.empty())
            return error;
        } else if (counts_stock && !IsZeroNumber(MovedStock(line))) {
          const bool mirror = line.Get("ZT") == kTransferMirrorState;
          taken_back.push_back(TakeBackStockLine(line, mirror ? no_options : options));
        }
      }
      batch.Append(taken_back);
      std::vector<std::string> given_back;
      for (const Row& line : write.given_back) TakeBackTakenOver(line, given_back);
      batch.Append(given_back);
      for (long long gone : write.deleted) batch.Add("delete from wxmx where ID ='" + IdText(gone) + "'");
    }
    if (writes_old_parts) {
      intake = runner_.SelectRow("select ID,BH,KFID from wxsj where ZDYGID ='" + reference +
                                 "' and KID ='37' limit 0,1");
      if (!client_.GetLastError().empty()) return client_.GetLastError();
      intake_id = intake.GetID();
      intake_number = intake.GetBH();
      if (intake_id > 0) {
        // The intake's lines moved old parts without a cost.
        const RowSet intake_lines =
            runner_.SelectRows("select * from wxmx where DJID = '" + IdText(intake_id) + "'");
        if (!client_.GetLastError().empty()) return client_.GetLastError();
        // The intake's lines are replaced as read here: one another save changed meanwhile ends the batch.
        batch.Append(HoldRowsAsRead("wxmx", intake_lines, {"PJID", "KFID", "SL"},
                                    "DJID = '" + IdText(intake_id) + "'", kPartLinesMovedText));
        for (int i = 1; i <= intake_lines.GetCount(); ++i) {
          const Row line = intake_lines.GetItem(i);
          if (!IsZeroNumber(MovedStock(line))) batch.Add(TakeBackStockLine(line, no_options));
          batch.Add("delete from wxmx where ID ='" + IdText(line.GetID()) + "'");
        }
      }
    }
    const std::string assignments = held ? value_builder_.BuildChangedClause(head, *shown.head, head_columns)
                                         : value_builder_.BuildWxsjHeadUpdateClause(head);
    if (!assignments.empty()) batch.Add(" update wxsj set " + assignments + " where ID ='" + reference + "'");
  } else {
    head.Set("NO", "0");
    head.SetID(0);
    // A registered insert runs as it stands: a partner the batch creates is named by the update after it.
    const bool new_partner = head.Get("DWID") == kBaseIdPlaceholder;
    Row inserted = head;
    if (new_partner) inserted.Set("DWID", "");
    batch.AddRegisteredInsert(kInvoiceIdPlaceholder,
                              "insert into wxsj " + value_builder_.BuildWxsjClause(inserted));
    batch.AddDocumentNumbering(kInvoiceIdPlaceholder, number, IdText(LeadingInteger(head.Get("KID"))));
    if (new_partner) {
      batch.Add("update wxsj set DWID = '" + std::string(kBaseIdPlaceholder) + "' where ID = '" +
                std::string(kInvoiceIdPlaceholder) + "'");
    }
  }

  // What the window picked since it loaded must still exist: the head's partner, warehouses and store,
  // new technicians and the parts of new or changed lines.
  ReferenceHolds references(batch);
  const Row* shown_head = held ? shown.head : nullptr;
  const auto picked = [&](const char* key) {
    const long long value = LeadingInteger(head.Get(key));
    return shown_head == nullptr || value != LeadingInteger(shown_head->Get(key)) ? value : 0;
  };
  references.Add("khsj", kPartnerKind.data(), picked("DWID"), head, {"KHXM", "DWMC"});
  for (const char* key : {"KFID", "TOKFID"}) references.Add("kfsj", "仓库", picked(key), Row(), {});
  references.Add("mdxx", "门店", picked("MDID"), Row(), {});
  if (writes_staff) {
    std::set<long long> loaded;
    for (int i = 1; held && shown.staff_rows != nullptr && i <= shown.staff_rows->GetCount(); ++i)
      loaded.insert(LeadingInteger(shown.staff_rows->GetItem(i).Get("YGID")));
    for (int i = 1; i <= staff.GetCount(); ++i) {
      const Row row = staff.GetItem(i);
      if (!loaded.contains(LeadingInteger(row.Get("YGID"))))
        references.Add("ygsj", "员工", LeadingInteger(row.Get("YGID")), row, {"YGXM", "MC", "XM"});
    }
  }
  for (const PlannedLine& planned : write.lines) {
    const long long part = LeadingInteger(planned.row.Get("PJID"));
    if (!planned.stored || LeadingInteger(planned.stored->Get("PJID")) != part)
      references.Add("pjsj", "配件", part, planned.row, {"PJMC", "MC", "PJBH"});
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

  // The order lines whose old part the intake takes in, each with what names it to its intake line: its
  // ID, or the placeholder of its insert.
  std::vector<std::pair<Row, std::string>> old_parts;
  const std::vector<std::string> line_columns =
      value_builder_.ClauseColumns(&SqlValueBuilder::BuildWxmxClause);
  // A line's insert with what it moved in stock (KCSL), and an intake line's with its order line.
  std::vector<std::string> moved_columns = line_columns;
  moved_columns.emplace_back("KCSL");
  std::vector<std::string> intake_columns = moved_columns;
  intake_columns.emplace_back("GDMXID");
  if (writes_lines) {
    const std::string head_warehouse = IdText(LeadingInteger(head.Get("KFID")));
    const long long target = LeadingInteger(head.Get("TOKFID"));
    for (std::size_t i = 0; i < write.lines.size(); ++i) {
      PlannedLine& planned = write.lines[i];
      Row& line = planned.row;
      line.Set("DJID", reference);
      const double sl = LeadingNumber(line.Get("SL"));
      const std::string part = IdText(LeadingInteger(line.Get("PJID")));
      // The name a new line's insert keeps its ID under when its intake line must name it.
      const std::string new_line_name = "_gdmx" + std::to_string(i + 1) + "_";
      bool named_by_intake = false;
      const std::string warehouse =
          LeadingInteger(line.Get("KFID")) > 0 ? IdText(LeadingInteger(line.Get("KFID"))) : head_warehouse;
      // What the line moves now, where the save moves its stock; a line of a kind that does not count
      // stock moves none here (a new one says so; a stored one keeps what its shipment moved).
      const bool moves_now = counts_stock && !IsZeroNumber(sl) && planned.moves_stock;
      if (planned.moves_stock && (counts_stock || !planned.stored))
        line.Set("KCSL", MovedStockText(moves_now ? sl : 0));
      if (!counts_stock && planned.moves_stock && planned.stored &&
          LeadingInteger(head.Get("KID")) == kWorkOrderKind) {
        // A kind that moves stock at the shipment: a changed line that shipped moves by the part line's
        // rule from what its shipment moved to what it holds now; one waiting for its shipment again gives
        // back what it shipped, so that its shipment moves its pieces once.
        const double moved = MovedStock(*planned.stored);
        for (const PartLineStockMove& move : StockMovesOfPartLine(*planned.stored, line)) {
          if (!IsZeroNumber(moved) && (move.quantity < 0) != (moved < 0)) {
            Row given_back = *planned.stored;
            given_back.Set("KFID", move.warehouse);
            given_back.Set("KCSL", PlainDecimal(-move.quantity));
            batch.Add(TakeBackStockLine(given_back, options));
          } else {
            batch.Add(MakeStockDeltaLine(move.warehouse, part, move.quantity, CostText(line.Get("DJ")),
                                         options, CostText(line.Get("CBDJ"))));
          }
        }
        line.Set("KCSL", MovedStockText(StockMovedInState(line)));
      }
      if (counts_stock && !IsZeroNumber(sl)) {
        if (planned.moves_stock) {
          batch.Add(MakeStockDeltaLine(warehouse, part, sl, CostText(line.Get("DJ")), options,
                                       CostText(line.Get("CBDJ"))));
        }
        if (target > 0 && write.moves_stock) {
          Row mirror = line;
          mirror.Set("ZT", kTransferMirrorState);
          mirror.Set("KFID", IdText(target));
          mirror.Set("SL", PlainDecimal(-sl));
          mirror.Set("JE", PlainDecimal(-LeadingNumber(line.Get("JE"))));
          mirror.Set("KCSL", MovedStockText(-sl));
          mirror.SetID(0);
          batch.Add(" insert into wxmx " + value_builder_.BuildClause(mirror, moved_columns));
          batch.Add(MakeStockDeltaLine(IdText(target), part, -sl, CostText(line.Get("DJ")), no_options,
                                       CostText(line.Get("CBDJ"))));
        }
        // A line whose 退旧 took its old part in is not taken in again.
        if (line.Get("JJRK") == "真" && (!planned.stored || OrderIntakeTakesOldPart(*planned.stored))) {
          old_parts.emplace_back(line, planned.stored ? IdText(planned.stored->GetID()) : new_line_name);
          named_by_intake = !planned.stored;
        }
      }
      if (planned.takes_over) {
        const long long source = LeadingInteger(line.Get("TYDID"));
        const double taken = LeadingNumber(line.Get("TYSL"));
        if (source > 0 && !IsZeroNumber(taken)) {
          // Taken as picked: the source line's taken quantity held at what the pick read of it.
          if (line.Has(kSourceTakenShownKey))
            batch.AddHeld({.table = "wxmx",
                           .id = source,
                           .shown = {{"TYSL", line.Get(kSourceTakenShownKey)}},
                           .moved_message = std::string(kSourceLineTakenText),
                           .gone_message = SourceLineGoneText(source)});
          batch.AddRelativeUpdate("wxmx", source, "TYSL = TYSL +(" + PlainDecimal(taken) + ")",
                                  SourceLineGoneText(source));
        }
      }
      const bool writes_moved =
          Trim(line.Get("KCSL")) != Trim(planned.stored ? planned.stored->Get("KCSL") : "");
      if (planned.stored) {
        std::string changed = value_builder_.BuildChangedClause(line, *planned.stored, line_columns);
        if (!changed.empty() && writes_moved) changed += ",KCSL = '" + EscapeSqlText(line.Get("KCSL")) + "'";
        if (!changed.empty()) {
          // Each column written again is held at the value the window showed (as read now when it
          // showed none of the line): another desk's change to it refuses the save.
          std::optional<Row> shown_line;
          for (int k = 1; held && shown.line_rows != nullptr && k <= shown.line_rows->GetCount(); ++k) {
            if (shown.line_rows->GetItem(k).GetID() == planned.stored->GetID())
              shown_line = shown.line_rows->GetItem(k);
          }
          HeldRow written_line{.table = "wxmx",
                               .id = planned.stored->GetID(),
                               .moved_message = std::string(kPartLinesMovedText),
                               .gone_message = std::string(kPartLinesMovedText)};
          for (const std::string& column : line_columns) {
            if (line.Get(column) == planned.stored->Get(column)) continue;
            const Row& before = shown_line && shown_line->Has(column) ? *shown_line : *planned.stored;
            written_line.shown.push_back({column, before.Get(column)});
          }
          if (writes_moved) written_line.shown.push_back({"KCSL", planned.stored->Get("KCSL")});
          batch.AddHeld(written_line);
          batch.Add("update wxmx set " + changed + " where ID ='" + IdText(planned.stored->GetID()) + "'");
        }
      } else {
        line.SetID(0);
        const std::string insert = " insert into wxmx " + value_builder_.BuildClause(line, moved_columns);
        // A new line that takes its old part in is named by its intake line: its new ID is kept.
        if (named_by_intake)
          batch.AddRegisteredInsert(new_line_name, insert);
        else
          batch.Add(insert);
      }
    }
    // A transfer's mirror lines that stay take the number too.
    if (id > 0) {
      batch.Add("update wxmx set BH = '" + EscapeSqlText(number) + "' where DJID ='" + reference +
                "' and BH ='" + std::string(kAutoNumberText) + "'");
    }
  }

  // The intake whose lines went above goes with them when no line gives an old part back now: no intake
  // stays behind as an empty head.
  if (writes_old_parts && old_parts.empty() && intake_id > 0) {
    batch.AddHeld({.table = "wxsj", .id = intake_id, .gone_message = std::string(kPartLinesMovedText)});
    batch.Add("delete from wxsj where ID ='" + IdText(intake_id) + "'");
  }
  if (writes_old_parts && !old_parts.empty()) {
    if (id <= 0) return std::string(kNewOrderOldPartText);
    const std::string old_parts_warehouse = IdText(LeadingInteger(head.Get("FPKFID")));
    std::string intake_reference = IdText(intake_id);
    const std::string now_text = shown.stamp.empty() ? StampNow() : shown.stamp;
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
      intake.Set("KID", kOldPartIntakeKind);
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
      batch.AddDocumentNumbering(kIntakeIdPlaceholder, kAutoNumberText, kOldPartIntakeKind);
      intake_number = kAutoNumberText;
      intake_reference = kIntakeIdPlaceholder;
    } else {
      // The intake that stays still exists and follows the order's old-parts warehouse, held at the
      // warehouse read with its lines.
      batch.AddHeld({.table = "wxsj", .id = intake_id, .gone_message = std::string(kPartLinesMovedText)});
      Row moved = intake;
      moved.Set("KFID", old_parts_warehouse);
      batch.AddHeldUpdate("wxsj", intake_id, intake, moved, {"KFID"}, kPartLinesMovedText);
    }
    for (auto [line, order_line] : old_parts) {
      const double quantity = std::fabs(LeadingNumber(line.Get("SL")));
      line.Set("BH", intake_number);
      line.Set("KID", kOldPartIntakeKind);
      line.Set("DJID", intake_reference);
      line.Set("KFID", old_parts_warehouse);
      mark_from_order(line);
      line.Set("ZT", "旧件");
      line.Set("SL", PlainDecimal(quantity));
      line.Set("JE", PlainDecimal(std::fabs(LeadingNumber(line.Get("JE")))));
      // The intake line takes nothing over: what the order's line took stays with that line.
      line.Set("TYDID", "");
      line.Set("TYSL", "");
      line.Set("KCSL", MovedStockText(quantity));
      line.Set("GDMXID", order_line);
      line.SetID(0);
      batch.Add("insert into wxmx " + value_builder_.BuildClause(line, intake_columns));
      batch.AddStockDelta(old_parts_warehouse, IdText(LeadingInteger(line.Get("PJID"))), quantity, "", "",
                          "");
    }
  }

  batch.Append(extra_statements);
  const SaveBatchResult result = batch.Send(runner_);
  if (!result.ok()) return result.error;
  const long long new_id = LeadingInteger(result.GetId(kInvoiceIdPlaceholder));
  if (id <= 0 && new_id > 0) head.SetID(new_id);
  if (line_ids != nullptr) {
    line_ids->clear();
    for (int i = 1; i <= lines.GetCount(); ++i) line_ids->push_back(std::max(lines.GetItem(i).GetID(), 0LL));
    if (writes_lines) {
      // The new lines are the document's lines that no written line named, in the order inserted.
      std::vector<long long> named;
      for (const PlannedLine& planned : write.lines) {
        if (planned.stored) named.push_back(planned.stored->GetID());
      }
      const RowSet stored = runner_.SelectRows("select ID from wxmx where DJID = '" + IdText(head.GetID()) +
                                               "' and ifnull(ZT,'') <> '" +
                                               std::string(kTransferMirrorState) + "' order by ID");
      std::vector<long long> inserted;
      for (int i = 1; i <= stored.GetCount(); ++i) {
        const long long line = stored.GetItem(i).GetID();
        if (std::find(named.begin(), named.end(), line) == named.end()) inserted.push_back(line);
      }
      std::size_t next = 0;
      for (std::size_t i = 0; i < write.lines.size() && i < line_ids->size(); ++i) {
        const PlannedLine& planned = write.lines[i];
        (*line_ids)[i] = planned.stored           ? planned.stored->GetID()
                         : next < inserted.size() ? inserted[next++]
                                                  : 0;
      }
    }
  }
  return {};
}

}  // namespace vz
