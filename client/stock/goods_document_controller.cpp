#include "client/stock/goods_document_controller.h"

#include <algorithm>
#include <cmath>

#include "client/data/data_client.h"
#include "client/documents/audit_posting.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/documents/unaudit_delete.h"
#include "client/shell/permission.h"
#include "client/stock/stock_take_controller.h"
#include "common/json_object.h"
#include "common/order_money.h"
#include "common/settlement_rule.h"
#include "common/text.h"

namespace vz {
namespace {

std::string IdText(long long id) {
  return std::to_string(id);
}

// The ID a text names, as a number text, or "" when it names none (IDs are spliced only as numbers).
std::string PositiveIdText(std::string_view text) {
  const long long id = LeadingInteger(Trim(text));
  return id > 0 ? IdText(id) : std::string();
}

int ColumnOf(const LinesGrid& grid, std::string_view key) {
  for (std::size_t i = 0; i < grid.columns.size(); ++i) {
    if (grid.columns[i] == key) return static_cast<int>(i) + 1;
  }
  return -1;
}

std::string CellOf(const LinesGrid& grid, int row, int column) {
  if (row < 0 || row >= static_cast<int>(grid.rows.size()) || column < 0) return {};
  const std::vector<std::string>& cells = grid.rows[static_cast<std::size_t>(row)];
  return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : std::string();
}

bool IsTickKey(std::string_view key) {
  return key == "JJRK" || key == "XHY" || key == "XAZ";
}

// A typed head amount as stored, in cents as its postings count it: goods in keep their amounts
// negated, goods out the value typed; an empty text of goods out stays empty.
std::string SignedAmount(std::string_view typed, bool incoming) {
  const double cents = RoundHalfAway(TypedAmountValue(typed), 2);
  if (!incoming && Trim(typed).empty()) return {};
  return PlainDecimal(incoming ? -cents : cents);
}

// The typed amounts of a save, head then lines: each a number as a whole or empty; a kind that posts
// money settles (with its discount) at most its total, and with the total's sign.
std::string RefusedTypedAmounts(const GoodsSaveInput& input) {
  if (std::string refused = FirstAmountNotANumber(
          {{"合计金额", input.payable}, {"本次结算", input.paid}, {"优惠", input.discount}});
      !refused.empty())
    return refused;
  const LinesGrid& grid = input.grid;
  const int quantity = ColumnOf(grid, "SL");
  const int price = ColumnOf(grid, "DJ");
  // Without both a quantity and a price the line's amount is the one typed.
  const int typed_amount = quantity > 0 && price > 0 ? -1 : ColumnOf(grid, "JE");
  for (int row = 1; row <= grid.LastRow(); ++row) {
    if (!grid.IsTaken(row)) continue;
    if (std::string refused =
            FirstAmountNotANumber({{CellFieldText(row, "数量"), CellOf(grid, row, quantity)},
                                   {CellFieldText(row, "单价"), CellOf(grid, row, price)},
                                   {CellFieldText(row, "金额"), CellOf(grid, row, typed_amount)}});
        !refused.empty())
      return refused;
  }
  if (input.options.GetPostFinance() == "1" &&
      SettledOutsideTotal(TypedAmountValue(input.paid) + TypedAmountValue(input.discount),
                          TypedAmountValue(input.payable)))
    return std::string(kSettledAboveTotalText);
  return {};
}

// The taken lines as the grid shows their parts' codes, ours and the maker's: with no code column,
// none to check.
std::vector<ShownPartLine> ShownPartLines(const LinesGrid& grid) {
  std::vector<ShownPartLine> lines;
  for (const auto& [key, title] : {std::pair{"BH", "编号"}, std::pair{"PJCB", "厂家编号"}}) {
    const int code = ColumnOf(grid, key);
    if (code < 0) continue;
    for (int row = 1; row <= grid.LastRow(); ++row) {
      if (grid.IsTaken(row))
        lines.push_back(
            {row, CellOf(grid, row, code), LeadingInteger(CellOf(grid, row, grid.LastColumn())), key, title});
    }
  }
  return lines;
}

}  // namespace

std::string AuditRightOf(std::string_view kind_id) {
  return KindRight(kind_id, KindAction::kAudit);
}

std::string DirectionOf(const DocumentTypeOptions& options) {
  return options.GetStep1Direction().substr(0, 1);
}

std::string GoodsNavigationCondition(std::string_view kind_id, bool own_store_only,
                                     std::string_view store_id) {
  std::string condition = " where KID='" + IdText(LeadingInteger(kind_id)) + "'";
  const std::string store = PositiveIdText(store_id);
  if (own_store_only && !store.empty()) condition += " and MDID ='" + store + "'";
  return condition;
}

std::string GoodsStepCondition(std::string_view navigation, std::string_view document_id, int direction) {
  const long long id = LeadingInteger(document_id);
  if (direction < 0) {
    const std::string bound = id > 0 ? " and wxsj.ID<'" + std::to_string(id) + "'" : std::string();
    return std::string(navigation) + bound + " ORDER BY wxsj.ID desc limit 0,1";
  }
  return std::string(navigation) + " and wxsj.ID>'" + std::to_string(id > 0 ? id : 0) +
         "' ORDER BY wxsj.ID limit 0,1";
}

std::string PrefillPartsCondition(std::string_view part_ids) {
  std::string condition;
  for (const std::string& piece : SplitAtCommas(part_ids)) {
    const std::string id = PositiveIdText(piece);
    if (id.empty()) continue;
    condition += (condition.empty() ? "ID = " : " or ID = ") + id;
  }
  return condition;
}

std::string ShownLineQuantity(const Row& line, std::string_view nature) {
  double quantity = FiniteLeadingNumber(line.Get("SL"));
  if (IsZeroNumber(quantity)) quantity = FiniteLeadingNumber(line.Get("XSL"));
  return PlainDecimal(nature == "11" ? quantity : std::fabs(quantity));
}

std::string ShownAmount(std::string_view stored) {
  return PlainDecimal(std::fabs(FiniteLeadingNumber(stored)));
}

std::optional<GoodsTotals> ComputeGoodsTotals(const LinesGrid& grid) {
  const int amount = ColumnOf(grid, "JE");
  if (amount < 0) return std::nullopt;
  const int quantity = ColumnOf(grid, "SL");
  const int price = ColumnOf(grid, "DJ");
  GoodsTotals totals;
  double total = 0;
  // A typed cell that is no number is read through the save's own check: it counts nothing, and the
  // window marks it, so no figure shows that was not typed.
  const auto read = [&](int row, int column, bool& unread) {
    const std::string cell = CellOf(grid, row, column);
    const bool number = Trim(cell).empty() || WholeTypedNumber(cell).has_value();
    if (!number) {
      unread = true;
      totals.not_numbers.emplace_back(row, column);
    }
    return TypedAmountValue(cell);
  };
  for (int row = 1; row <= grid.LastRow(); ++row) {
    bool unread = false;
    std::string je = CellOf(grid, row, amount);
    double value = 0;
    if (quantity > 0 && price > 0) {
      // The line's amount in cents, as its postings store it; the total is the sum of these, so the
      // head's total and its lines stay equal.
      const double product = RoundHalfAway(read(row, quantity, unread) * read(row, price, unread), 2);
      je = unread ? std::string() : PlainDecimal(product);
      value = unread ? 0 : product;
      totals.amounts.emplace_back(row, je);
    } else {
      // A typed amount is in cents too, read once here: the line shows and stores what the total counts.
      const double typed = read(row, amount, unread);
      value = RoundHalfAway(typed, 2);
      if (!unread && std::fabs(value - typed) > kNumberTolerance)
        totals.amounts.emplace_back(row, PlainDecimal(value));
    }
    if (grid.IsTaken(row)) total += value;
  }
  // The sum of amounts in cents, without the binary remainder of the additions.
  totals.total = PlainDecimal(RoundHalfAway(total, 2));
  return totals;
}

std::string GoodsLineRowText(const LinesGrid& grid, int row) {
  std::string text;
  if (row < 1 || row > grid.LastRow()) return text;
  const std::vector<std::string>& cells = grid.rows[static_cast<std::size_t>(row)];
  for (std::size_t column = 1; column < cells.size(); ++column) text += cells[column] + '\x1f';
  const std::size_t entry = static_cast<std::size_t>(row) - 1;
  if (entry < grid.references.size()) text += grid.references[entry];
  return text;
}

std::map<long long, std::string> GoodsLineRowTexts(const LinesGrid& grid) {
  std::map<long long, std::string> texts;
  for (int row = 1; row <= grid.LastRow(); ++row) {
    const std::size_t entry = static_cast<std::size_t>(row) - 1;
    const long long line = entry < grid.line_ids.size() ? LeadingInteger(grid.line_ids[entry]) : 0;
    if (line > 0 && grid.IsTaken(row)) texts[line] = GoodsLineRowText(grid, row);
  }
  return texts;
}

std::string GoodsFieldMovedText(std::string_view caption) {
  return "此单据的【" + std::string(caption) + "】已被他人更改，不能保存！";
}

Row GoodsDocumentController::KindRow(std::string_view kind_id) {
  return gateway_.GetDocumentKindById(IdText(LeadingInteger(kind_id)));
}

Row GoodsDocumentController::NewHead(std::string_view kind_id, std::string_view now,
                                     std::string_view store_id, const Row& operator_staff) {
  Row head;
  head.Set("BH", kAutoNumberText);
  head.Set("NO", "0");
  head.Set("RQ", now);
  head.Set("KID", kind_id);
  head.Set("MDID", store_id);
  if (operator_staff.Get("YWY") == "真") head.Set("YGID", IdText(operator_staff.GetID()));
  return head;
}

RowSet GoodsDocumentController::ApplyPrefill(std::string_view prefill, Row& head) {
  RowSet parts;
  JsonObject handed;
  if (prefill.empty() || !handed.Parse(prefill)) return parts;
  head.Set("GDID", handed.GetValue("GDID"));
  head.Set("GDBH", handed.GetValue("GDBH"));
  for (const char* key : {"KFID", "TOKFID", "YJYGID"}) {
    if (const std::string id = PositiveIdText(handed.GetValue(key)); !id.empty()) head.Set(key, id);
  }
  const std::string condition = PrefillPartsCondition(handed.GetValue("PJIDS"));
  if (condition.empty()) return parts;
  const RowSet found = documents_.QueryLines("select pjsj.* from pjsj   where " + condition);
  // A part row has no PJID: it carries its own ID there, so that the save keeps the line.
  for (int i = 1; i <= found.GetCount(); ++i) {
    Row part = found.GetItem(i);
    const std::string id = IdText(part.GetID());
    part.Set("PJID", id);
    for (const std::string_view key : {kAdjustmentQuantityKey, kAdjustmentPriceKey}) {
      const std::string handed_key = std::string(key) + id;
      if (handed.HasMember(handed_key)) part.Set(key.substr(0, 2), handed.GetValue(handed_key));
    }
    parts.Append(part);
  }
  return parts;
}

std::string GoodsDocumentController::PrefillForLaterDocuments(std::string_view prefill) {
  JsonObject handed;
  if (prefill.empty() || !handed.Parse(prefill)) return std::string(prefill);
  const std::vector<std::string> names = handed.GetMemberNames();
  const auto counted = [](std::string_view name) {
    return name.starts_with(kAdjustmentQuantityKey) || name.starts_with(kAdjustmentPriceKey) ||
           name == kCountedLinesKey;
  };
  if (std::none_of(names.begin(), names.end(), counted)) return std::string(prefill);
  JsonObject kept;
  kept.Init();
  for (const std::string& name : names) {
    if (name != "PJIDS" && !counted(name)) kept.SetJson(name, handed.GetMemberJson(name));
  }
  return kept.ToJson();
}

Row GoodsDocumentController::LoadHead(std::string_view id) {
  return documents_.GetHeadById(IdText(LeadingInteger(id)));
}

Row GoodsDocumentController::NeighbourHead(std::string_view navigation, std::string_view document_id,
                                           int direction) {
  return documents_.GetHeadWhere(GoodsStepCondition(navigation, document_id, direction));
}

RowSet GoodsDocumentController::LoadHeldLines(std::string_view id) {
  return documents_.QueryLines("select * from wxmx where DJID ='" + IdText(LeadingInteger(id)) + "'");
}

RowSet GoodsDocumentController::LoadLines(std::string_view id) {
  return documents_.QueryLines(
      "select pjsj.BH as BH,wxmx.*,pjsj.*,wxmx.ID as MXID from wxmx join pjsj ON wxmx.pjid=pjsj.id  where "
      "DJID ='" +
      IdText(LeadingInteger(id)) + "' and ZT <> 'DB'");
}

std::string GoodsDocumentController::WarehouseName(std::string_view id) {
  const std::string warehouse = PositiveIdText(id);
  return warehouse.empty() ? std::string() : gateway_.GetWarehouseById(warehouse).Get("MC");
}

std::string GoodsDocumentController::EmployeeName(std::string_view id) {
  const std::string employee = PositiveIdText(id);
  return employee.empty() ? std::string() : gateway_.GetEmployeeById(employee).Get("MC");
}

std::string GoodsDocumentController::PartnerName(std::string_view id) {
  const std::string partner = PositiveIdText(id);
  return partner.empty() ? std::string() : gateway_.GetPartnerById(partner).Get("MC");
}

RowSet GoodsDocumentController::PrintTemplates(std::string_view kind_id) {
  return gateway_.ListPrintTemplates(" where KID = '" + IdText(LeadingInteger(kind_id)) + "'");
}

Row GoodsDocumentController::FindPartByCode(std::string_view key, std::string_view code) {
  if (key != "BH" && key != "PJCB") return Row();
  return gateway_.FindPart(" where " + std::string(key) + " ='" + EscapeSqlText(code) + "'");
}

std::string GoodsDocumentController::BuildSave(const GoodsSaveInput& input, Row& head, RowSet& lines,
                                               RowSet* written) {
  lines.Clear();
  if (written != nullptr) written->Clear();
  if (std::string refused = RefusedTypedAmounts(input); !refused.empty()) return refused;
  if (std::string refused = RefusedPartCodes(documents_, ShownPartLines(input.grid)); !refused.empty())
    return refused;
  const bool incoming = DirectionOf(input.options) == "i";
  const bool outgoing = DirectionOf(input.options) == "o";
  const bool is_new = head.GetID() <= 0;
  head.Set("BH", Trim(input.number));
  // A stored document whose day did not change keeps the time it was stored with.
  const std::string day = Trim(input.date).substr(0, 10);
  if (is_new || input.shown.head == nullptr || input.shown.head->Get("RQ").substr(0, 10) != day)
    head.Set("RQ", day + " " + input.time);
  else
    head.Set("RQ", input.shown.head->Get("RQ"));
  head.Set("ZHID", PositiveIdText(input.account).empty() ? "0" : PositiveIdText(input.account));
  head.Set("HJJE", SignedAmount(input.payable, incoming));
  head.Set("BCJS", SignedAmount(input.paid, incoming));
  head.Set("BZ", input.remark);
  head.Set("YHJE", Trim(input.discount).empty()
                       ? std::string()
                       : PlainDecimal(RoundHalfAway(TypedAmountValue(input.discount), 2)));
  if (is_new) {
    head.Set("ZDYG", input.operator_name);
    head.Set("ZDRQ", input.now);
    head.Set("KID", input.kind_id);
  }

  const LinesGrid& grid = input.grid;
  const std::string warehouse = IdText(LeadingInteger(head.Get("KFID")));
  const std::string document_id = PositiveIdText(input.document_id);
  const bool counts_now = input.options.GetPostStockQuantity() == "1";
  const bool guard_stock = outgoing && input.options.GetNoNegativeStock() == "1";
  // The head columns the lines carry that changed since the document was shown: every line follows.
  std::vector<const char*> moved_head_keys;
  const Row* shown = is_new ? nullptr : input.shown.head;
  for (const char* key : {"YGID", "DWID", "ZHID", "KFID", "GDID", "YJYGID"}) {
    if (shown == nullptr || LeadingInteger(head.Get(key)) != LeadingInteger(shown->Get(key)))
      moved_head_keys.push_back(key);
  }
  if (shown == nullptr || head.Get("RQ").substr(0, 10) != shown->Get("RQ").substr(0, 10))
    moved_head_keys.push_back("RQ");
  if (shown == nullptr || head.Get("BH") != shown->Get("BH")) moved_head_keys.push_back("BH");
  const bool priced = ColumnOf(grid, "SL") > 0 && ColumnOf(grid, "DJ") > 0;
  double total = 0;
  for (int row = 1; row <= grid.LastRow(); ++row) {
    if (!grid.IsTaken(row)) continue;
    const std::string part = IdText(LeadingInteger(CellOf(grid, row, grid.LastColumn())));
    const std::size_t row_entry = static_cast<std::size_t>(row) - 1;
    const long long stored_line =
        is_new || row_entry >= grid.line_ids.size() ? 0 : LeadingInteger(grid.line_ids[row_entry]);
    Row line;
    for (std::size_t i = 0; i < grid.columns.size(); ++i) {
      const std::string& key = grid.columns[i];
      std::string cell = CellOf(grid, row, static_cast<int>(i) + 1);
      if (IsTickKey(key)) cell = cell == "1" || cell == "真" ? "真" : "假";
      if (key == "DJ") cell = TypedAmountText(cell);
      line.Set(key, cell);
      if (key != "SL") continue;
      const RowSet stock = documents_.QueryStock(" select * from pjkc where pjkc.KFID = '" + warehouse +
                                                 "' and pjkc.PJID ='" + part + "'");
      double in_stock = 0;
      std::string cost;
      if (stock.GetCount() > 0) {
        const Row first = stock.GetItem(1);
        cost = first.Get("Price");
        in_stock = FiniteLeadingNumber(first.Get(input.old_parts_warehouse ? "JJSL" : "Qty"));
      }
      line.Set("CBDJ", cost);
      const double typed = TypedAmountValue(cell);
      if (guard_stock) {
        // What this document issued of the part before is back in stock when it is saved again.
        double earlier = 0;
        for (int s = 1; s <= input.stored_lines.GetCount(); ++s) {
          const Row stored = input.stored_lines.GetItem(s);
          if (LeadingInteger(stored.Get("PJID")) == LeadingInteger(part)) {
            earlier = FiniteLeadingNumber(stored.Get("SL"));
            break;
          }
        }
        if (in_stock + std::fabs(earlier) - typed < -kNumberTolerance) {
          return "第 " + std::to_string(row) + " 行，库存不足！";
        }
      }
      line.Set("SL", PlainDecimal(outgoing ? -typed : typed));
    }
    if (!(counts_now && line.Get("XHY") != "真")) {
      line.Set("XSL", line.Get("SL"));
      line.Set("SL", "0");
    }
    // The line's amount in cents, as the totals counted it: the quantity times the price where the
    // layout has both, else the amount typed, with the sign a quantity of the document's direction gives.
    double amount = 0;
    if (priced) {
      const double quantity = FiniteLeadingNumber(line.Get("SL")) + FiniteLeadingNumber(line.Get("XSL"));
      amount = RoundHalfAway(quantity * TypedAmountValue(line.Get("DJ")), 2);
    } else {
      amount = RoundHalfAway((outgoing ? -1 : 1) * TypedAmountValue(line.Get("JE")), 2);
    }
    line.Set("JE", PlainDecimal(amount));
    total += amount;
    line.Set("PJID", part);
    const std::size_t entry = static_cast<std::size_t>(row) - 1;
    const SourceReference reference =
        entry < grid.references.size() ? ParseSourceReference(grid.references[entry]) : SourceReference();
    const std::string source = PositiveIdText(reference.line_id);
    if (!source.empty() && !IsZeroNumber(FiniteLeadingNumber(line.Get("SL")))) {
      line.Set("TYDID", source);
      line.Set("TYSL", line.Get("SL"));
      if (reference.taken_shown) line.Set(kSourceTakenShownKey, *reference.taken_shown);
    }
    // A stored line written again keeps what the layout does not show (the goods-process note, the
    // state, the steps' marks, what others took over from it); it carries its document's number (the
    // grid's BH is the part's code), its warehouse, and the head's columns that changed.
    Row write = line;
    write.Set("BH", head.Get("BH"));
    write.Set("KFID", head.Get("KFID"));
    for (const char* key : moved_head_keys)
      write.Set(std::string_view(key) == "YJYGID" ? "TYGID" : key, head.Get(key));
    line.Set("DJID", document_id);
    line.Set("KID", input.kind_id);
    line.Set("BH", head.Get("BH"));
    for (const char* key : {"YGID", "RQ", "DWID", "ZHID", "KFID", "GDID"}) line.Set(key, head.Get(key));
    line.Set("TYGID", head.Get("YJYGID"));
    lines.Append(line);
    const auto loaded = input.shown_rows.find(stored_line);
    if (stored_line <= 0) {
      write = line;
    } else if (moved_head_keys.empty() && loaded != input.shown_rows.end() &&
               loaded->second == GoodsLineRowText(grid, row)) {
      write = Row();
    }
    write.SetID(stored_line);
    if (written != nullptr) written->Append(write);
  }
  if (IsZeroNumber(total) && input.options.GetPostFinance() == "1") return std::string(kGoodsZeroTotalText);
  // The head's total is the sum of the lines it stores, with the head's sign: goods in negated, goods
  // out as the partner owes them (their lines store negative quantities).
  head.Set("HJJE", PlainDecimal(GoodsDocumentTotal(total, incoming || outgoing)));
  return {};
}

std::string GoodsDocumentController::Save(const GoodsSaveInput& input, Row& head, RowSet& lines,
                                          std::vector<long long>* line_ids) {
  RowSet written;
  if (std::string refused = BuildSave(input, head, lines, &written); !refused.empty()) return refused;
  ShownDocument shown = input.shown;
  if (shown.head != nullptr && !shown.lines_changed) {
    // The lines carry these head columns: a change to one writes them again. An ID counts by its
    // number (a stored NULL account reads "", the save writes "0"); the date by its day, the save
    // stamping the head with the clock time of each save.
    for (const char* key : {"BH", "KID"})
      shown.lines_changed = shown.lines_changed || head.Get(key) != shown.head->Get(key);
    for (const char* key : {"YGID", "DWID", "ZHID", "KFID", "TOKFID", "GDID", "YJYGID"}) {
      shown.lines_changed =
          shown.lines_changed || LeadingInteger(head.Get(key)) != LeadingInteger(shown.head->Get(key));
    }
    shown.lines_changed =
        shown.lines_changed || head.Get("RQ").substr(0, 10) != shown.head->Get("RQ").substr(0, 10);
  }
  if (shown.head != nullptr && head.GetID() > 0) {
    // Each head column the save writes is held at the value shown: another desk's change to it refuses
    // the save naming the field; the columns nobody else touched save as before.
    for (const std::string& column :
         documents_.value_builder().ClauseColumns(&SqlValueBuilder::BuildWxsjHeadUpdateClause)) {
      if (head.Get(column) == shown.head->Get(column)) continue;
      const auto caption = input.captions.find(column);
      shown.holds.push_back(HoldStatement({.table = "wxsj",
                                           .id = head.GetID(),
                                           .shown = {{column, shown.head->Get(column)}},
                                           .moved_message = GoodsFieldMovedText(
                                               caption != input.captions.end() ? caption->second : column)}));
    }
  }
  // A stock-take's adjustment records itself on the counted lines it adjusts, in its first save's batch.
  std::vector<std::string> adjusted;
  if (PositiveIdText(input.document_id).empty())
    AppendStockTakeAdjustment(input.handed, lines, shown.holds, adjusted);
  return documents_.SaveDocument(head, written, input.options, RowSet(), RowSet(), "", adjusted, shown,
                                 line_ids);
}

std::string GoodsDocumentController::SaveRemark(std::string_view document_id, std::string_view remark,
                                                const Row& shown) {
  // Held as every save of a stored document is: the remark of a document deleted, taken back or given
  // another remark meanwhile is not saved.
  SaveBatch batch;
  batch.AddHeld({.table = "wxsj",
                 .id = LeadingInteger(document_id),
                 .shown = {{"SH", shown.Get("SH")}},
                 .moved_message = std::string(kAuditStateMovedText)});
  batch.AddHeld({.table = "wxsj",
                 .id = LeadingInteger(document_id),
                 .shown = {{"BZ", shown.Get("BZ")}},
                 .moved_message = GoodsFieldMovedText("备注")});
  batch.Add("update wxsj set BZ='" + EscapeSqlText(remark) + "' where ID='" +
            IdText(LeadingInteger(document_id)) + "'");
  return documents_.SendBatch(batch).error;
}

std::string GoodsDocumentController::Audit(const GoodsAuditInput& input, std::string_view /*audit_time*/) {
  AuditArguments audit;
  // The lines cost what they recorded as stored, read now: pieces a shipment sent since the window read
  // its rows are the document's, and the rows the window sent with its save are a request.
  audit.lines = LoadHeldLines(input.document_id);
  if (std::string error = documents_.client().GetLastError(); !error.empty()) return error;
  audit.document_id = input.document_id;
  audit.kind = input.head.Get("KID");
  audit.partner = input.head.Get("DWID");
  audit.employee = input.head.Get("YGID");
  audit.account = PositiveIdText(input.account).empty() ? "-1" : PositiveIdText(input.account);
  audit.warehouse = input.head.Get("KFID");
  // The figures posted are the ones the save stored, turned back to the partner's side for goods in.
  const bool incoming = DirectionOf(input.options) == "i";
  const auto unsigned_amount = [&](const char* column) {
    const double stored = FiniteLeadingNumber(input.head.Get(column));
    return PlainDecimal(incoming ? -stored : stored);
  };
  audit.total = unsigned_amount("HJJE");
  audit.paid = unsigned_amount("BCJS");
  audit.discount = input.head.Get("YHJE");
  audit.options = input.options;
  audit.shown = &input.head;
  return AuditDocument(documents_, audit);
}

std::string GoodsDocumentController::Unaudit(std::string_view document_id, const Confirmation& ask) {
  return UnauditDocument(documents_, IdText(LeadingInteger(document_id)), false, ask);
}

}  // namespace vz
