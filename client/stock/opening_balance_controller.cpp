/*
 * Builds the opening balance list's queries and cells, and carries an item from the editor's first
 * read to the stored qc row. PartStep or MoneyStep checks for use and reads the stored opening
 * with its lines; the editor keeps that row and those lines and hands them back to Save. Save
 * turns the typed figures into plain numbers, checks and fills a copy of the row, and passes it to
 * the gateway together with the row as it was read. A partner's balance is one signed number,
 * receivable above zero and payable below, and both the reading and the writing side depend on
 * that.
 */
#include "client/stock/opening_balance_controller.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "client/data/data_service.h"
#include "client/documents/customer_fields.h"
#include "client/documents/table_gateway.h"
#include "common/text.h"

namespace vz {
namespace {

// Positive, NonZero and Negative share one tolerance: a number within kNumberTolerance of zero
// counts as zero in all three.
bool Positive(std::string_view text) {
  return LeadingNumber(text) > kNumberTolerance;
}

bool NonZero(std::string_view text) {
  return std::fabs(LeadingNumber(text)) > kNumberTolerance;
}

bool Negative(std::string_view text) {
  return LeadingNumber(text) < -kNumberTolerance;
}

// Going through an integer means that only digits, with a possible minus sign, reach the quoted
// SQL conditions, whatever text the ID held.
std::string IdText(std::string_view id) {
  return std::to_string(LeadingInteger(id));
}

std::string AbsoluteText(std::string_view number) {
  const double value = std::fabs(LeadingNumber(number));
  return FormatNumber(value == 0 ? 0.0 : value);
}

// A typed figure as the plain number it reads as ("" stays ""); nothing for a text that is not wholly
// a number.
std::optional<std::string> PlainNumber(std::string_view typed) {
  if (Trim(typed).empty()) return std::string();
  const std::optional<double> value = WholeTypedNumber(typed);
  if (!value) return std::nullopt;
  // Minus zero compares equal to 0, so "-0" becomes plain zero and no sign is left in the stored
  // text.
  return FormatNumber(*value == 0 ? 0.0 : *value);
}

// The refusal of the first figure of the mode that is not a number; "" when all are, each then made
// the plain number it reads as.
std::string NormaliseFigures(OpeningMode mode, OpeningEntry& entry) {
  // The pointers lead into the caller's entry, so writing through them changes the entry itself;
  // the captions are used in the refusal.
  std::vector<std::pair<std::string*, const char*>> figures;
  if (mode == OpeningMode::kPart) {
    figures = {{&entry.new_parts, "期初新件数量"},
               {&entry.old_parts, "期初旧件数量"},
               {&entry.cost, "期初成本单价"}};
  } else if (mode == OpeningMode::kPartner) {
    figures = {{&entry.receivable, "期初应收款"}, {&entry.payable, "期初应付款"}};
  } else {
    figures = {{&entry.amount, "期初金额"}};
  }
  // All figures are checked before the first one is rewritten, so a refusal here leaves the whole
  // entry as typed.
  for (const auto& [text, caption] : figures) {
    const std::optional<std::string> number = PlainNumber(*text);
    if (!number) return "［" + std::string(caption) + std::string(kNotNumberText);
  }
  for (const auto& [text, caption] : figures) *text = *PlainNumber(*text);
  // An opening sum of money is rounded once, to the cent, before it becomes the balance and its
  // posting line, as every other posting is; a part's cost is a unit price and keeps its digits.
  if (mode != OpeningMode::kPart) {
    for (const auto& [text, caption] : figures) {
      // A blank sum stays blank instead of turning into 0.
      if (text->empty()) continue;
      // For example 12.346 becomes 12.35; a tiny negative sum that rounds to minus zero is written
      // as plain zero.
      const double cents = RoundHalfAway(LeadingNumber(*text), 2);
      *text = FormatNumber(cents == 0 ? 0.0 : cents);
    }
  }
  return {};
}

// The item's key column in qc.
std::string KeyColumn(OpeningMode mode) {
  // The steps use this column both in their SQL conditions and as the key set in a new row, so it
  // must name a real column of the tables queried.
  if (mode == OpeningMode::kPartner) return "DWID";
  if (mode == OpeningMode::kAccount) return "ZHID";
  return "PJID";
}

}  // namespace

// The left join keeps items that have no opening yet, and gives a part with openings in two
// warehouses two rows. Column names without a table prefix must exist in only one of the joined
// tables, or the database rejects them as ambiguous. Sorting by item and then by qc.ID keeps an
// item's rows together and the order steady from page to page.
std::string OpeningBalanceListQuery(OpeningMode mode, std::string_view typed, long long own_store) {
  const std::string s = EscapeSqlLike(typed);
  auto like = [&s](const char* column) { return std::string(column) + " like '%" + s + "%'"; };
  if (mode == OpeningMode::kPart) {
    return "select * from pjsj left join qc ON pjsj.ID=qc.PJID where XS <>'真' and (" + like("pjsj.BH") +
           " or " + like("MC") + " or " + like("XH") + " or " + like("PJCB") + ") order by pjsj.ID,qc.ID";
  }
  if (mode == OpeningMode::kPartner) {
    std::string sql = "select * from khsj LEFT JOIN qc ON khsj.ID=qc.DWID where XS <>'真' and (" +
                      like("khsj.BH") + " or " + like("MC") + " or " + like("GDDH") + " or " + like("YDDH") +
                      " or " + like("LXR") + " or " + like("LXDZ") + ")";
    if (own_store > 0) sql += StoreOrSharedCondition("khsj.MDID", own_store);
    return sql + " order by khsj.ID,qc.ID";
  }
  return "select * from kjkm LEFT JOIN qc ON kjkm.ID=qc.ZHID where XS <>'真' and " + like("MC") +
         " and (kjkm.BH like '1002%' or kjkm.BH like '1001%') order by kjkm.ID,qc.ID";
}

std::string OpeningBalanceSearchScope(OpeningMode mode) {
  if (mode == OpeningMode::kPart) return "可搜索范围：编号，名称，型号，厂家编号";
  if (mode == OpeningMode::kPartner) return "可搜索范围：编号，名称，电话，移动电话，地址";
  return "可搜索范围：名称";
}

// Titles, widths and cells must agree in number and order for a mode. The ID comes last with width
// 0, and the window reads it from the last column to open the editor. OpeningListUpdateAfterSave
// counts on these positions too, so moving a column means changing all four functions.
const std::vector<std::string>& OpeningBalanceTitles(OpeningMode mode) {
  static const std::vector<std::string> parts = {"编号",     "厂家编号", "配件名称", "型号", "规格",
                                                 "计量单位", "期初数量", "单价",     "ID"};
  static const std::vector<std::string> partners = {"编号",       "单位名称",   "电话", "地址",
                                                    "期初应收款", "期初应付款", "ID"};
  static const std::vector<std::string> accounts = {"编号", "名称", "期初金额", "ID"};
  if (mode == OpeningMode::kPart) return parts;
  return mode == OpeningMode::kPartner ? partners : accounts;
}

const std::vector<int>& OpeningBalanceWidths(OpeningMode mode) {
  static const std::vector<int> parts = {90, 90, 130, 100, 100, 60, 70, 50, 0};
  static const std::vector<int> partners = {90, 180, 130, 130, 80, 80, 0};
  static const std::vector<int> accounts = {90, 200, 80, 0};
  if (mode == OpeningMode::kPart) return parts;
  return mode == OpeningMode::kPartner ? partners : accounts;
}

std::vector<std::string> OpeningBalanceCells(OpeningMode mode, const Row& row) {
  if (mode == OpeningMode::kPart) {
    return {row.Get("BH"),   row.Get("PJCB"), row.Get("MC"),  row.Get("XH"), row.Get("GG"),
            row.Get("JLDW"), row.Get("SL"),   row.Get("JHJ"), row.Get("ID")};
  }
  if (mode == OpeningMode::kPartner) {
    // The sign of SL picks the column: 250 shows as "250" under receivable, -250 as "250" under
    // payable, and the other cell stays blank. Zero goes to payable.
    const bool receivable = Positive(row.Get("SL"));
    const std::string amount = AbsoluteText(row.Get("SL"));
    return {row.Get("BH"),
            row.Get("MC"),
            row.Get("GDDH"),
            row.Get("LXDZ"),
            receivable ? amount : "",
            receivable ? "" : amount,
            row.Get("ID")};
  }
  // The window skips a row without cells. Only the exact code is left out; an account such as
  // 100201 still gets its cells.
  if (row.Get("BH") == "1002") return {};
  return {row.Get("BH"), row.Get("MC"), row.Get("SL"), row.Get("ID")};
}

// Both references are kept, not copied, so the service and the gateway must outlive the
// controller.
OpeningBalanceController::OpeningBalanceController(DataService& data, TableGateway& gateway)
    : data_(data), gateway_(gateway) {}

std::string OpeningBalanceController::ItemName(OpeningMode mode, std::string_view item_id) {
  const char* table = mode == OpeningMode::kPart ? "pjsj" : mode == OpeningMode::kPartner ? "khsj" : "kjkm";
  std::string condition = "ID = '" + IdText(item_id) + "'";
  return data_.LookupValue(table, "MC", condition);
}

// A use check that got no answer counts as use: an opening balance is never written beside lines it
// could not see.
bool OpeningBalanceController::Used(const std::string& sql, std::string& error) {
  const RowSet rows = data_.SelectRows(sql);
  // Tells the callers the two cases apart: with an error the query got no answer, and without one
  // a true result means that lines were found.
  error = data_.GetLastError();
  return !error.empty() || rows.GetCount() > 0;
}

OpeningEditorState OpeningBalanceController::PartStep(std::string_view part_id,
                                                      std::string_view warehouse_id) {
  OpeningEditorState state;
  // Returns before any query, since both the use check and the stored opening depend on the
  // warehouse.
  if (!Positive(warehouse_id)) {
    state.editable = false;
    state.notice = std::string(kChooseWarehouseFirstText);
    return state;
  }
  const std::string part = IdText(part_id);
  const std::string warehouse = IdText(warehouse_id);
  std::string error;
  // One matching line is enough to block the item. The step still goes on to read the stored
  // opening, so a read-only editor can show its figures.
  if (Used("select ID  from wxmx where PJID='" + part + "' and KFID='" + warehouse + "' limit 0,1", error)) {
    state.editable = false;
    state.notice = error.empty() ? std::string(kOpeningUsedText) : error;
  }
  const Row stored = gateway_.FindOpeningBalance(" where PJID ='" + part + "' and KFID ='" + warehouse + "'");
  if (stored.GetID() > 0) {
    state.found = true;
    state.row = stored;
    // For a part SL holds the new count, JE the old count and DJ the cost; SaveWith writes them
    // back to the same columns.
    state.new_parts = stored.Get("SL");
    state.old_parts = stored.Get("JE");
    state.cost = stored.Get("DJ");
  } else {
    // A new row holds only the part; SaveWith adds the warehouse when the operator confirms.
    state.row.Set("PJID", part);
  }
  Row item;
  item.Set("PJID", part);
  item.Set("KFID", warehouse);
  ReadLines(item, state);
  return state;
}

void OpeningBalanceController::ReadLines(const Row& item, OpeningEditorState& state) {
  // Runs last in both steps, so a failed read replaces an earlier notice and blocks editing even
  // for an unused item.
  if (std::string error = gateway_.ReadOpeningLines(item, state.lines); !error.empty()) {
    state.editable = false;
    state.notice = error;
  }
}

OpeningEditorState OpeningBalanceController::MoneyStep(OpeningMode mode, std::string_view item_id) {
  OpeningEditorState state;
  const std::string key = KeyColumn(mode);
  const std::string id = IdText(item_id);
  std::string error;
  // The second table is asked only when the first gave neither a line nor an error, so the error
  // kept belongs to the query that decided.
  const bool used = Used("select * from djfygl where " + key + " ='" + id + "' limit 0,1", error) ||
                    Used("select * from sfkmx where " + key + " ='" + id + "' limit 0,1", error);
  if (used) {
    state.editable = false;
    state.notice = error.empty() ? std::string(kOpeningUsedText) : error;
  }
  const Row stored = gateway_.FindOpeningBalance(" where  " + key + " ='" + id + "'");
  if (stored.GetID() > 0) {
    state.found = true;
    state.row = stored;
    // 300 fills receivable with "300" and -300 fills payable with "300"; zero counts as receivable
    // here. The account's amount below keeps its sign.
    const std::string amount = stored.Get("SL");
    (LeadingNumber(amount) >= -kNumberTolerance ? state.receivable : state.payable) = AbsoluteText(amount);
    state.amount = amount;
  } else {
    state.row.Set(key, id);
  }
  Row item;
  item.Set(key, id);
  ReadLines(item, state);
  return state;
}

std::string OpeningBalanceController::Save(OpeningMode mode, OpeningEntry& entry, Row& row,
                                           std::string_view staff_id, std::string_view store_id,
                                           std::string_view today, const RowSet* shown_lines) {
  // From here on the entry holds the plain numbers, even when a later check refuses the save.
  if (std::string refusal = NormaliseFigures(mode, entry); !refusal.empty()) return refusal;
  // The row as the editor read it stays as it is until the save is stored: a refused save can be
  // sent again against the same opening.
  const Row shown = row;
  Row saved = row;
  if (std::string answer = SaveWith(mode, entry, saved, shown, staff_id, store_id, today, shown_lines);
      !answer.empty())
    return answer;
  // Reached only after an empty answer, so the caller's row changes only once the save went
  // through.
  row = saved;
  return {};
}

std::string OpeningBalanceController::SaveWith(OpeningMode mode, const OpeningEntry& entry, Row& row,
                                               const Row& shown, std::string_view staff_id,
                                               std::string_view store_id, std::string_view today,
                                               const RowSet* shown_lines) {
  if (mode == OpeningMode::kPart) {
    if (Negative(entry.new_parts) || Negative(entry.old_parts)) return std::string(kNegativeStockText);
    if (!Positive(entry.warehouse_id)) return std::string(kChooseWarehouseNameText);
    row.Set("SL", entry.new_parts);
    row.Set("JE", entry.old_parts);
    row.Set("DJ", entry.cost);
    row.Set("KFID", IdText(entry.warehouse_id));
  } else if (mode == OpeningMode::kPartner) {
    if (Negative(entry.receivable) || Negative(entry.payable)) return std::string(kNegativeMoneyText);
    // One signed SL cannot hold both sums, so only one of them may differ from zero.
    if (NonZero(entry.receivable) && NonZero(entry.payable)) return std::string(kBothMoneyText);
    if (NonZero(entry.receivable)) {
      row.Set("SL", entry.receivable);
    } else {
      // A payable of 250 is stored as -250. With both sums blank or zero, the balance becomes
      // plain zero, which is accepted for a partner.
      const double payable = -LeadingNumber(entry.payable);
      row.Set("SL", FormatNumber(payable == 0 ? 0.0 : payable));
    }
  } else {
    // An account needs an amount other than zero, but it may be negative: -50 passes.
    if (!NonZero(entry.amount)) return std::string(kNoAmountText);
    row.Set("SL", entry.amount);
  }
  // Operator, store and day are set on every save, so a changed opening carries those of its
  // latest save.
  row.Set("RQ", today);
  row.Set("ZDYGID", staff_id);
  row.Set("MDID", store_id);
  return gateway_.SaveOpeningBalance(row, shown, shown_lines);
}

// Columns count from 0 in OpeningBalanceTitles. Call it after Save, with the same entry and the
// saved row: the entry then holds the plain numbers, and SL has the sign that picks a partner's
// column, so -250 gives column 5 and "250".
OpeningListUpdate OpeningListUpdateAfterSave(OpeningMode mode, const OpeningEntry& entry, const Row& saved) {
  if (mode == OpeningMode::kPart) return {6, entry.new_parts};
  if (mode == OpeningMode::kPartner) {
    return {Positive(saved.Get("SL")) ? 4 : 5, AbsoluteText(saved.Get("SL"))};
  }
  return {2, entry.amount};
}

}  // namespace vz
