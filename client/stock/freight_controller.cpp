#include "client/stock/freight_controller.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/shipment_orders.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {
namespace {

std::string IdOf(std::string_view text) {
  return std::to_string(std::max(0LL, LeadingInteger(text)));
}

std::string Like(std::string_view text) {
  return "'%" + EscapeSqlLike(text) + "%'";
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Seconds since 1970 of a date-time, to tell whole hours apart.
long long SecondsOf(const DateTime& t) {
  namespace chrono = std::chrono;
  const chrono::sys_days date = chrono::year{t.year} / chrono::month{static_cast<unsigned>(t.month)} /
                                chrono::day{static_cast<unsigned>(t.day)};
  return chrono::duration_cast<chrono::seconds>(date.time_since_epoch()).count() + t.hour * 3600LL +
         t.minute * 60LL + t.second;
}

// A stored date that is missing or is the empty date (year 100 or before, "0000-00-00").
std::optional<DateTime> StoredDate(std::string_view text) {
  const std::optional<DateTime> value = ParseDateTime(text.substr(0, std::min<std::size_t>(text.size(), 19)));
  if (!value || value->year <= 100) return std::nullopt;
  return value;
}

}  // namespace

std::string FreightListQuery(const FreightSearch& search) {
  // A document waits while a line of it waits for its shipment, by the part line's rule; a search over
  // every state takes too the documents whose lines shipped or are ticked 需货运.
  const std::string waiting = AwaitsShipmentSql("wxsj", "wxmx");
  const std::string freight_lines =
      search.state == 0 ? waiting
                        : "(" + waiting + " or " + PartLineShippedSql("wxmx") + " or wxmx.XHY='真')";
  std::string condition = " where " + freight_lines + " and wxsj.RQ>='" + EscapeSqlText(search.start) +
                          "' and wxsj.RQ<='" + EscapeSqlText(search.end) + " 23:59' and wxsj.SH ='3'";
  // The shipment's facts come from their home: a work order's shipment row, a goods document's head.
  // Compared as a number, so the waiting state 0 also matches the empty state.
  if (search.state == 0 || search.state == 2 || search.state == 3) {
    condition += " and " + FreightFactSql("wxsj", "HFJG") + " =" + std::to_string(search.state);
  }
  if (search.partner_id > 0) condition += " and wxsj.DWID = '" + std::to_string(search.partner_id) + "'";
  if (search.carrier_id > 0)
    condition += " and " + FreightFactSql("wxsj", "BFHR") + " = '" + std::to_string(search.carrier_id) + "'";
  condition += " and wxsj.FJPH like " + Like(search.waybill) + " and " + FreightFactSql("wxsj", "HFNR") +
               " like " + Like(search.plate) + " and " + FreightFactSql("wxsj", "HFSM") + " like " +
               Like(search.remark);
  // Of two columns of one name a row keeps the first: the head's, so a row shows the document; the
  // shipment's facts follow under names of their own (FreightFactsSql).
  return " select *," + FreightFactsSql("wxsj") + " from wxsj join wxmx on wxsj.id=wxmx.djid " + condition +
         " group by wxsj.ID ";
}

std::string FreightStateWord(std::string_view state) {
  if (state == "2") return "已发货";
  if (state == "3") return "已签收";
  return "等待发货";
}

std::string HandlingHours(std::string_view date, std::string_view signed_off, const DateTime& now) {
  const std::optional<DateTime> from = StoredDate(date);
  if (!from) return "小时";
  const std::optional<DateTime> to = StoredDate(signed_off);
  const long long seconds = SecondsOf(to ? *to : now) - SecondsOf(*from);
  return std::to_string(seconds / 3600) + "小时";
}

FreightCommands FreightCommandsOf(const Row& head) {
  FreightCommands commands;
  if (head.GetID() <= 0) return commands;
  const std::string state = head.Get(kFreightStateAlias);
  if (state == "2" && head.Get("KID") == "3") {
    commands.caption = "回单签收";
    commands.ship_or_sign = true;
  } else if (state.empty()) {
    commands.ship_or_sign = true;
    commands.book = true;
  }
  return commands;
}

RowSet FreightController::ShippingLines(std::string_view document_id) {
  return data_.SelectRows(
      "select pjsj.*,pjsj.ID as pjid,wxmx.XSL,wxmx.SL as mxsl,wxmx.TYDID,wxmx.KFID AS mxkfid,wxmx.ID as mxid,"
      "wxmx.TDWID as mxtdwid,ifnull(wxmx.KCSL,'') as mxkcsl,ifnull(wxmx.CBDJ,'') as mxcbdj,"
      "ifnull(wxmx.KID,'') as mxkid "
      "from wxmx join pjsj on wxmx.PJID=pjsj.ID join wxsj on wxsj.ID=wxmx.DJID where wxmx.djid ='" +
      IdOf(document_id) + "' and " + AwaitsShipmentSql("wxsj", "wxmx"));
}

RowSet FreightController::SignOffLines(std::string_view document_id) {
  return data_.SelectRows(
      " select wxmx.ID as ID,pjsj.BH as BH,pjsj.MC as MC,pjsj.XH as XH,pjsj.jldw as JLDW,wxmx.XSL as "
      "XSL,wxmx.SL as SL "
      "from wxmx "
      "join pjsj on pjsj.id = wxmx.pjid where wxmx.djid ='" +
      IdOf(document_id) + "' and (wxmx.XHY ='真' or " + PartLineShippedSql("wxmx") + ")");
}

Row FreightController::Customer(std::string_view document_id) {
  return data_.SelectRow(" select khsj.* from wxsj join khsj on khsj.id = wxsj.dwid where wxsj.id ='" +
                         IdOf(document_id) + "'");
}

std::string FreightController::FreightState(std::string_view document_id) {
  return data_
      .SelectRow("select " + FreightFactSql("wxsj", "HFJG") + " as " + std::string(kFreightStateAlias) +
                 " from wxsj where ID = '" + IdOf(document_id) + "'")
      .Get(kFreightStateAlias);
}

std::string FreightController::Ship(const RowSet& lines, const ShipInput& input, const Row& shown) {
  if (Trimmed(input.waybill).empty()) return std::string(kShipNoWaybillText);
  // The freight list offers only audited documents; a dialog that read its document back un-audited
  // (after a refusal) does not ship it.
  if (shown.GetID() > 0 && shown.Get("SH") != "3") return std::string(kShipUnauditedText);
  const std::string document = IdOf(input.document_id);
  const long long id = LeadingInteger(document);
  const std::string carrier = std::to_string(input.carrier_id > 0 ? input.carrier_id : -1);
  // A work order's shipment is a row of its own; a goods document's is its head's.
  const bool apart = ShipmentKeptApart(shown);
  Row head;
  head.Set("FJPH", input.waybill);
  head.Set("FJRQ", input.shipped_at);
  if (!apart) {
    head.Set("HFXS", input.way);
    head.Set("HFSM", input.remark);
    head.Set("BFHR", carrier);
    head.Set("HFJG", "2");
    head.Set("HFNR", input.plate);
  }
  // Only a waiting document is shipped: one that another desk shipped (or signed) meanwhile keeps
  // its stock and state. The shipping fields are written where they differ from what the dialog read,
  // each held at that value.
  SaveBatch batch;
  if (apart) {
    batch.AddHeld({.table = "wxsj", .id = id, .moved_message = std::string(kShipStateMovedText)});
    batch.AddRefusal(RecordedShipmentLockSql(document), true, kShipStateMovedText);
  } else {
    batch.AddHeld({.table = "wxsj",
                   .id = id,
                   .shown = {{"HFJG", ""}},
                   .moved_message = std::string(kShipStateMovedText)});
  }
  // Only the audit the dialog was opened on ships: an un-audit at another desk has taken the
  // document's postings back, and its lines may be changed again.
  batch.AddHeld({.table = "wxsj",
                 .id = id,
                 .shown = {{"SH", shown.Get("SH")}},
                 .moved_message = std::string(kShipUnauditedText)});
  // The freight lines are those the dialog listed: a line another desk added since is not left behind.
  // Read before the head is marked shipped, while the document's lines still wait by the rule.
  std::string listed;
  for (int i = 1; i <= lines.GetCount(); ++i)
    listed += (listed.empty() ? "'" : ",'") + IdOf(lines.GetItem(i).Get("mxid")) + "'";
  batch.AddRefusal("select 1 from wxmx join wxsj on wxsj.ID = wxmx.DJID where wxmx.DJID = '" + document +
                       "' and " + AwaitsShipmentSql("wxsj", "wxmx") +
                       (listed.empty() ? std::string() : " and wxmx.ID not in (" + listed + ")") +
                       " for update",
                   true, kShipmentLinesMovedText);
  batch.AddHeldUpdate("wxsj", id, shown, head,
                      apart
                          ? std::vector<std::string>{"FJPH", "FJRQ"}
                          : std::vector<std::string>{"HFXS", "HFSM", "FJPH", "BFHR", "HFJG", "FJRQ", "HFNR"},
                      kShipStateMovedText);
  if (apart)
    batch.Add("insert into " + std::string(kOrderShipmentTable) +
              " (DJID,HFJG,BFHR,HFXS,HFNR,HFSM) values ('" + document + "','2','" + carrier + "','" +
              EscapeSqlText(input.way) + "','" + EscapeSqlText(input.plate) + "','" +
              EscapeSqlText(input.remark) + "')");
  std::string error = SaveShipment(documents_, lines, {}, std::move(batch),
                                   {.document_id = document, .posts = work_order_posts_cost_});
  if (error.empty()) return error;
  const std::string state = FreightState(input.document_id);
  if (data_.GetLastError().empty() && !state.empty()) {
    return std::string(kShipMovedOnText) + FreightStateWord(state) + "】，不能再发货！";
  }
  return error;
}

Row FreightController::FreightHead(std::string_view document_id) {
  return data_.SelectRow("select ID,SH,KID,HFJG,HFRY,WGRQ,YYRQ,HFXS,HFSM,FJPH,BFHR,FJRQ,HFNR," +
                         FreightFactsSql("wxsj") + " from wxsj where ID ='" + IdOf(document_id) + "'");
}

namespace {

// The batch that writes the columns of `values` that differ from `shown`, holding each as shown, and the
// `guards` as shown too, and refused when `refusal_select` finds a row. The document's existence is held even
// when nothing differs, so a deleted one is never reported done.
std::string WriteFreightColumns(DocumentService& documents, std::string_view document_id, const Row& shown,
                                const std::vector<std::string>& guards,
                                const std::vector<std::pair<std::string, std::string>>& values,
                                std::string_view moved_message, std::string_view refusal_select = {}) {
  HeldRow held{
      .table = "wxsj", .id = LeadingInteger(IdOf(document_id)), .moved_message = std::string(moved_message)};
  for (const std::string& column : guards) held.shown.push_back({column, shown.Get(column)});
  std::string assignments;
  for (const auto& [column, value] : values) {
    if (value == shown.Get(column)) continue;
    held.shown.push_back({column, shown.Get(column)});
    assignments += (assignments.empty() ? "" : ",") + column + " = '" + EscapeSqlText(value) + "'";
  }
  SaveBatch batch;
  batch.AddHeld(held);
  if (!refusal_select.empty()) batch.AddRefusal(refusal_select, true, moved_message);
  if (!assignments.empty())
    batch.Add("update wxsj set " + assignments + " where ID = '" + IdOf(document_id) + "'");
  return documents.SendBatch(batch).error;
}

}  // namespace

std::string FreightController::Book(std::string_view document_id, const Row& shown, const DateTime& date,
                                    const DateTime& now) {
  // The date box holds a day: a day before today is past, today is not.
  const DateTime day{date.year, date.month, date.day};
  const DateTime today{now.year, now.month, now.day};
  if (SecondsOf(day) < SecondsOf(today)) return std::string(kShipPastBookingText) + FormatDateText(now, 0);
  // Only a document still waiting is booked: its state is held as the dialog read it.
  const std::string stored_day = shown.Get("YYRQ").substr(0, 10);
  const std::string booked = FormatDateText(date, 0);
  const std::vector<std::pair<std::string, std::string>> values = {
      {"YYRQ", booked == stored_day ? shown.Get("YYRQ") : booked}};
  if (!ShipmentKeptApart(shown))
    return WriteFreightColumns(documents_, document_id, shown, {"HFJG"}, values, kBookMovedText);
  // A work order's state is its shipment row's: one shipped meanwhile is booked no more.
  return WriteFreightColumns(documents_, document_id, shown, {}, values, kBookMovedText,
                             RecordedShipmentLockSql(IdOf(document_id)));
}

std::string FreightController::SignOff(std::string_view document_id, const Row& shown, long long signer_id,
                                       std::string_view signer_name, std::string_view entered,
                                       std::string_view clock) {
  if (signer_id <= 0) return std::string(kSignNoSignerText);
  const std::optional<DateTime> when = StoredDate(Trimmed(entered));
  if (!when) return std::string(kSignBadTimeText);
  return WriteFreightColumns(documents_, document_id, shown, {},
                             {{"HFRY", std::string(signer_name)},
                              {"WGRQ", FormatDateText(*when, 0) + " " + std::string(clock)},
                              {"HFJG", "3"}},
                             kSignMovedText);
}

}  // namespace vz
