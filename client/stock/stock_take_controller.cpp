/*
 * Carries a warehouse's stock-take from its open head through its counted lines to the adjustment
 * document that books the differences. Reads go through `data_` and writes through `documents_`;
 * the controller remembers nothing between calls, so a caller hands back the head, lines or count
 * it showed, and Restart and Uncount refuse when the stored rows no longer match.
 * AdjustmentPrefill packs the unadjusted lines into JSON, and AppendStockTakeAdjustment later
 * unpacks that same JSON when the document is saved. Two columns carry the progress: ZDYGID '0'
 * means still open, and a line's DJID names the document that adjusted it.
 */
#include "client/stock/stock_take_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/typed_numbers.h"
#include "client/stock/goods_document_controller.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {
namespace {

// An ID from a cell or a combo as the whole number it is; "0" for anything else.
std::string IdOf(std::string_view text) {
  // Negative numbers are clamped to 0, so the result is digits only; the statements below rely on
  // that when they put it between quotes without escaping.
  return std::to_string(std::max(0LL, LeadingInteger(text)));
}

std::string Quoted(std::string_view text) {
  return "'" + EscapeSqlText(text) + "'";
}

}  // namespace

std::string StockTakeNumber(const DateTime& now) {
  return FormatDateText(now, 3) + ":" + std::to_string(now.second);
}

std::string StockTakeDifference(std::string_view counted, std::string_view book) {
  const std::optional<double> count = WholeTypedNumber(counted);
  // Empty text keeps "no number" apart from a real difference of "0". A count of "10" against a
  // book of "11" gives "-1".
  if (!count) return {};
  return PlainDecimal(*count - FiniteLeadingNumber(book));
}

std::string StockTakePrice(const Row& part) {
  for (const char* column : {"XSJ", "JHJ"}) {
    // A price within the tolerance of zero counts as not set and the next column is tried. The
    // stored text is returned as it is, not reformatted.
    if (std::fabs(FiniteLeadingNumber(part.Get(column))) > kNumberTolerance) return part.Get(column);
  }
  return "1";
}

std::optional<Row> StockTakeController::OpenHead(std::string_view warehouse_id) {
  const RowSet heads =
      data_.SelectRows("select * from kctz where ZDYGID ='0' and KFID ='" + IdOf(warehouse_id) + "'");
  // Without an order clause, any one of several open heads may come back. Row sets count from 1.
  if (heads.GetCount() < 1) return std::nullopt;
  return heads.GetItem(1);
}

long long StockTakeController::NewestWarehouse() {
  std::string condition = " order by ID desc ";
  // The highest ID decides, whatever the head's ZDYGID, so a closed stock-take can supply the
  // warehouse too.
  return LeadingInteger(data_.LookupValue("kctz", "KFID", condition));
}

std::optional<Row> StockTakeController::NewestHeadOn(std::string_view warehouse_id, std::string_view date) {
  const Row head = data_.SelectRow("select * from kctz where KFID = '" + IdOf(warehouse_id) + "' and RQ = " +
                                   Quoted(date) + " order by ID desc limit 0,1");
  if (!data_.GetLastError().empty()) return std::nullopt;
  return head;
}

std::string StockTakeController::Begin(std::string_view number, std::string_view warehouse_id,
                                       std::string_view date, const StockTakeOperator& who,
                                       std::string_view now) {
  Row head;
  head.Set("BH", number);
  head.Set("RQ", date);
  head.Set("KFID", IdOf(warehouse_id));
  head.Set("PJID", "");
  head.Set("SL", "0");
  head.Set("MDID", who.store_id);
  head.Set("ZDYG", who.name);
  head.Set("ZDRQ", now);
  // '0' is the value OpenHead searches for and Restart requires before it closes the head with
  // '3'.
  head.Set("ZDYGID", "0");
  return documents_.InsertStockTake(head);
}

namespace {

// The counted lines of the warehouse.
std::string CountedLinesCondition(const std::string& warehouse) {
  // ReadCountedLines and Restart share this condition, so the lines read, held and deleted are
  // picked the same way. It does not look at ZDYGID.
  return "KFID = '" + warehouse + "' and PJID <> ''";
}

}  // namespace

std::string StockTakeController::ReadCountedLines(std::string_view warehouse_id, RowSet& lines) {
  lines = data_.SelectRows("select ID, SL from kctzmx where " + CountedLinesCondition(IdOf(warehouse_id)));
  // Check this before using `lines`: an empty set after a failed read does not mean that nothing
  // was counted.
  return data_.GetLastError();
}

std::string StockTakeController::Restart(std::string_view warehouse_id, long long shown_head,
                                         const RowSet& shown_lines) {
  const std::string warehouse = IdOf(warehouse_id);
  const std::string lines = CountedLinesCondition(warehouse);
  SaveBatch batch;
  batch.AddHeld({.table = "kctz",
                 .id = shown_head,
                 .shown = {{"ZDYGID", "0"}},
                 .moved_message = std::string(kStockTakeMovedText),
                 .gone_message = std::string(kStockTakeMovedText)});
  // The holds go into the batch before the update and the delete. The delete below names no IDs,
  // so it is this comparison with the lines as read that keeps it from dropping a count the
  // operator never saw.
  batch.Append(HoldRowsAsRead("kctzmx", shown_lines, {"SL"}, lines, kStockTakeMovedText));
  // The open head it shows, held above, is the one it closes.
  batch.Add("update kctz set ZDYGID='3' where ID = '" + std::to_string(shown_head) + "' and ZDYGID='0' and KFID = '" +
            warehouse + "'");
  batch.Add("delete from kctzmx where " + lines + " order by ID desc ");
  return documents_.SendBatch(batch).error;
}

std::string StockTakeController::Count(const CountedLine& line, std::string_view number,
                                       std::string_view warehouse_id, std::string_view date,
                                       const StockTakeOperator& who) {
  Row row;
  // The line keeps the number read as a number: its leading year.
  row.Set("BH", std::to_string(std::llabs(LeadingInteger(number))));
  row.Set("RQ", date);
  row.Set("KFID", IdOf(warehouse_id));
  // DJ holds the book quantity here, not a price: CountedQuery returns it as Qty and
  // AdjustmentPrefill subtracts it from SL. A book of 11 counted as 10 is stored as DJ 11, SL 10,
  // JE -1.
  row.Set("DJ", PlainDecimal(FiniteLeadingNumber(line.book)));
  // The count as its check read it, and the difference from it, not from what the grid shows.
  const double counted = TypedAmountValue(line.counted);
  row.Set("SL", PlainDecimal(counted));
  row.Set("JE", PlainDecimal(counted - FiniteLeadingNumber(line.book)));
  row.Set("MDID", who.store_id);
  row.Set("PJID", IdOf(line.part_id));
  row.Set("ZDYGID", "0");
  row.Set("DWID", IdOf(line.part_id));
  return documents_.InsertStockTakeLine(row);
}

std::string StockTakeController::Uncount(std::string_view part_id, std::string_view warehouse_id,
                                         std::string_view shown_count) {
  const std::string line =
      "PJID = '" + IdOf(part_id) + "' and KFID = '" + IdOf(warehouse_id) + "' and ZDYGID = '0'";
  // The lines it takes out are those that show the count, each held by its ID as read, with no other
  // line of the part beside them.
  const RowSet lines = data_.SelectRows("select ID, SL from kctzmx where " + line);
  // Tested before the row count, otherwise a failed read would be reported as another desk's
  // change.
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  const double shown = FiniteLeadingNumber(shown_count);
  if (lines.GetCount() == 0) return std::string(kStockTakeMovedText);
  for (int i = 1; i <= lines.GetCount(); ++i) {
    // Compared as numbers, so "10" matches a stored "10.00". One line with a different count
    // refuses the whole removal, even if others match.
    if (std::fabs(FiniteLeadingNumber(lines.GetItem(i).Get("SL")) - shown) >= 0.000001)
      return std::string(kStockTakeMovedText);
  }
  SaveBatch batch;
  // The loop above only proves the lines matched when they were read; the hold covers the time
  // between that read and the delete.
  batch.Append(HoldRowsAsRead("kctzmx", lines, {"SL"}, line, kStockTakeMovedText));
  batch.Add("delete from kctzmx where " + line);
  return documents_.SendBatch(batch).error;
}

// The warehouse tests sit in the join conditions, so a part without a counted line or a stock row
// here still comes through with nulls. The final "KFID is null" then keeps just the parts not
// counted in this warehouse. Moving those tests into the where clause would lose these parts.
std::string StockTakeController::NotCountedQuery(std::string_view warehouse_id, std::string_view search) {
  const std::string warehouse = IdOf(warehouse_id);
  const std::string like = "'%" + EscapeSqlLike(search) + "%'";
  // Of two columns of one name a row keeps the first: pjsj.ID comes before the stock row's own ID.
  return " select pjsj.ID,pjkc.*,pjsj.BH,pjsj.PJCB,pjsj.MC,pjsj.XH from ((pjsj left join kctzmx on "
         "pjsj.id=kctzmx.pjid AND kctzmx.KFID = '" +
         warehouse + "') left join pjkc on pjsj.ID=pjkc.PJID and pjkc.KFID='" + warehouse +
         "')  where (pjsj.BH like " + like + " or MC like " + like + " or PJCB like " + like +
         " or XH like " + like + ") AND kctzmx.KFID is null order by pjsj.ID,pjkc.ID";
}

std::string StockTakeController::CountedQuery(std::string_view warehouse_id) {
  // The inner join gives one row per counted line, so a part with two lines shows twice, in the
  // order the lines were inserted.
  return " select pjsj.*,kctzmx.DJ AS Qty,kctzmx.SL ,kctzmx.JE  from (pjsj join kctzmx on "
         "pjsj.id=kctzmx.pjid)  WHERE ZDYGID ='0' and kctzmx.KFID = '" +
         IdOf(warehouse_id) + "' order by kctzmx.ID";
}

std::string StockTakeController::AdjustmentPrefill(const std::vector<std::string>& part_ids,
                                                   std::string_view warehouse_id, std::string& prefill) {
  const std::string warehouse = IdOf(warehouse_id);
  JsonObject handed;
  handed.Init();
  handed.SetText("KFID", warehouse);
  // Set early so that the returns before the end leave a hand-over with just the warehouse. When
  // no usable part ID was passed, that is the successful result.
  prefill = handed.ToJson();
  std::string in_list;
  for (const std::string& part : part_ids) {
    const std::string id = IdOf(part);
    if (id != "0") in_list += (in_list.empty() ? "'" : ",'") + id + "'";
  }
  if (in_list.empty()) return {};
  // The counted lines of the parts in view, as stored, that no adjustment took yet.
  const RowSet lines = data_.SelectRows(
      "select kctzmx.ID, kctzmx.PJID, kctzmx.DJID, kctzmx.SL, kctzmx.DJ from kctzmx where "
      "kctzmx.ZDYGID = '0' and kctzmx.KFID = '" +
      warehouse + "' and kctzmx.PJID in (" + in_list + ") and not (" + StockTakeAdjustedCondition() +
      ") order by kctzmx.ID");
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  if (lines.GetCount() == 0) return std::string(kStockTakeAllAdjustedText);
  const RowSet parts = data_.SelectRows(" SELECT * FROM pjsj where ID in (" + in_list + ")");
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  std::string ids;
  std::set<std::string> handed_parts;
  handed.SetJson(kCountedLinesKey, "[]");
  for (const std::string& part_id : part_ids) {
    const std::string id = IdOf(part_id);
    // The grid may name a part twice; the repeat is skipped so that its ID and counted lines are
    // handed over once.
    if (!handed_parts.insert(id).second) continue;
    std::vector<Row> of_part;
    for (int i = 1; i <= lines.GetCount(); ++i) {
      if (IdOf(lines.GetItem(i).Get("PJID")) == id) of_part.push_back(lines.GetItem(i));
    }
    std::optional<Row> part;
    for (int i = 1; i <= parts.GetCount() && !part; ++i) {
      if (IdOf(parts.GetItem(i).Get("ID")) == id) part = parts.GetItem(i);
    }
    // Skips a part whose lines were all adjusted already, or that the parts table no longer has.
    if (of_part.empty() || !part) continue;
    ids += "," + id;
    // The first counted line of the part gives its difference; every line of the part goes into the
    // document with it.
    const Row& first = of_part.front();
    // For part 650 with SL 10, DJ 11 and XSJ 15, the quantity is "-1", the price "15" and PJIDS
    // becomes ",650", with the leading comma kept.
    handed.SetText(std::string(kAdjustmentQuantityKey) + id,
                   StockTakeDifference(first.Get("SL"), first.Get("DJ")));
    handed.SetText(std::string(kAdjustmentPriceKey) + id, StockTakePrice(*part));
    for (const Row& line : of_part) {
      JsonObject counted;
      counted.Init();
      counted.SetText("ID", IdOf(line.Get("ID")));
      counted.SetText("PJID", id);
      // Kept as read even when not empty: a line given back by a deleted adjustment still carries
      // the old document's ID, and the hold at save time compares against exactly this text.
      counted.SetText("DJID", line.Get("DJID"));
      handed.PushValue(counted.ToJson(), kCountedLinesKey, true);
    }
  }
  if (ids.empty()) return std::string(kStockTakeAllAdjustedText);
  handed.SetText("PJIDS", ids);
  prefill = handed.ToJson();
  return {};
}

std::string StockTakeAdjustedCondition() {
  // A filled DJID alone is not enough; the document line must still exist. The text names kctzmx
  // directly, so a query using it must select from that table without an alias.
  return "kctzmx.DJID <> '' and exists (select 1 from wxmx where wxmx.DJID = kctzmx.DJID and wxmx.PJID = "
         "kctzmx.PJID and wxmx.KFID = kctzmx.KFID)";
}

void AppendStockTakeAdjustment(std::string_view prefill, const RowSet& lines, std::vector<std::string>& holds,
                               std::vector<std::string>& records) {
  JsonObject handed;
  if (prefill.empty() || !handed.Parse(prefill) || !handed.HasMember(kCountedLinesKey)) return;
  const std::string warehouse = IdOf(handed.GetValue("KFID"));
  std::set<std::string> stored_parts;
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    // Only lines still in the stock-take's warehouse count. If the document was switched to
    // another one, the set stays empty and nothing is recorded.
    if (IdOf(line.Get("KFID")) == warehouse) stored_parts.insert(IdOf(line.Get("PJID")));
  }
  const int count = handed.GetArrayLength(kCountedLinesKey);
  for (int i = 0; i < count; ++i) {
    const JsonObject counted = handed.GetElementObject(i, kCountedLinesKey);
    const long long id = LeadingInteger(counted.GetValue("ID"));
    // A part removed from the document before saving is passed over, so its counted lines stay
    // open for a later adjustment.
    if (id <= 0 || !stored_parts.contains(IdOf(counted.GetValue("PJID")))) continue;
    // If two adjustments were generated from the same line, the first save changes its DJID, and
    // the second save's hold then finds a different value and refuses.
    holds.push_back(HoldStatement({.table = "kctzmx",
                                   .id = id,
                                   .shown = {{"DJID", counted.GetValue("DJID")}},
                                   .moved_message = std::string(kStockTakeLineAdjustedText),
                                   .gone_message = std::string(kStockTakeLineGoneText)}));
    // The new document has no ID yet when this is built, so the placeholder stands in for it.
    records.push_back("update kctzmx set DJID = '" + std::string(kInvoiceIdPlaceholder) + "' where ID = '" +
                      std::to_string(id) + "'");
  }
}

}  // namespace vz
