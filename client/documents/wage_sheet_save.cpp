#include "client/documents/wage_sheet_save.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>
#include <utility>
#include <vector>

#include "client/data/data_client.h"
#include "client/documents/text_sizes.h"
#include "common/sql_value_builder.h"
#include "common/stored_value_refusal.h"
#include "common/text.h"

namespace vz {
namespace {

using Table = DocumentService::Table;

// A date the period can be compared with: a real year-month-day, not the empty date.
bool IsRealDate(const std::string& text) {
  static const std::regex date(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})([ T]\d{1,2}:\d{2}(:\d{2})?)?\s*$)");
  std::smatch m;
  if (!std::regex_match(text, m, date)) return false;
  const int year = std::stoi(m[1]), month = std::stoi(m[2]), day = std::stoi(m[3]);
  return year > 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The counting-date column names a wxsj column; only a plain identifier may stand in the statement.
bool IsPlainIdentifier(const std::string& text) {
  static const std::regex identifier("^[A-Za-z_][A-Za-z0-9_]*$");
  return std::regex_match(text, identifier);
}

constexpr const char* kWageColumns[] = {"JBGZ", "TC", "QTTC", "KQKK", "GZBZ",
                                        "JL",   "KC", "BZ",   "HJ",   "WTCHJ"};

// Where an insert clause's values start: ") values (".
constexpr std::string_view kValuesOpen = ") values (";

// A refusal of a wage line's value names the line's employee beside its row: "【gzmx.BZ】第 2 行（张三），"
// and the reason. A sheet of one line is refused without a row by the database; it is that line.
std::string WithEmployeeOfLine(const std::string& error, const TextGrid& grid) {
  const std::optional<StoredValueRefusal> refusal = ParseStoredValueRefusal(error);
  constexpr std::string_view kLineTable = "gzmx";  // the database may name it in either case
  const auto same_letter = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
  if (!refusal || !std::equal(refusal->table.begin(), refusal->table.end(), kLineTable.begin(),
                              kLineTable.end(), same_letter))
    return error;
  const int row = refusal->row > 0 ? refusal->row : (grid.size() == 2 ? 1 : 0);
  if (row < 1 || static_cast<std::size_t>(row) >= grid.size()) return error;
  return StoredValueRefusalText(
      refusal->table, refusal->column,
      "第 " + std::to_string(row) + " 行（" + Trim(GridCell(grid, row, 1)) + "），" + refusal->reason);
}

}  // namespace

std::string SaveWageSheet(DocumentService& service, Row& head, const TextGrid& grid,
                          const Confirmation& ask) {
  const std::string basis = Trim(head.Get("JSFS"));
  const std::string from = head.Get("ZDY1");
  const std::string to = head.Get("ZDY2");
  const bool marks_orders = IsRealDate(from) && IsRealDate(to);
  if (marks_orders && !IsPlainIdentifier(basis)) return "工资结算方式字段无效：" + basis;

  SaveBatch batch;
  // The account the sheet pays from: one another desk deleted meanwhile would carry money on none.
  if (const long long account = LeadingInteger(IdNumber(head.Get("ZHID"))); account > 0) {
    const RowSet named =
        service.QueryRows("select MC from kjkm where ID = '" + std::to_string(account) + "'");
    const std::string name = named.GetCount() > 0 ? named.GetItem(1).Get("MC") : std::string();
    batch.Add(ExistenceHoldStatement("kjkm", account, ReferenceGoneText(kMoneyAccountKind, name, account)));
  }
  std::string sheet;
  const Row found =
      service.GetHeadWhere(" where wxsj.BH ='" + EscapeSqlText(head.GetBH()) + "' and wxsj.KID ='39'");
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  const bool is_new = found.GetID() < 1;
  // The orders the period marks as they are before the question: a sheet another desk saved
  // meanwhile may have marked them.
  const std::string period_orders =
      marks_orders
          ? basis + ">='" + EscapeSqlText(from) + "' and " + basis + "<='" + EscapeSqlText(to) +
                "' AND KID = '1' and not exists (select 1 from wxsj wage_sheet where wage_sheet.ID = "
                "wxsj.JSID and wage_sheet.KID = '39' and wage_sheet.ID <> '" +
                (is_new ? std::string(kInvoiceIdPlaceholder) : std::to_string(found.GetID())) + "')"
          : std::string();
  RowSet to_mark;
  if (marks_orders) {
    // A new sheet's id is not known yet: no order carries it, so any mark of a stored sheet excludes.
    to_mark = service.QueryRows(
        "select ID, JSID from wxsj where " +
        (is_new ? basis + ">='" + EscapeSqlText(from) + "' and " + basis + "<='" + EscapeSqlText(to) +
                      "' AND KID = '1' and not exists (select 1 from wxsj wage_sheet where wage_sheet.ID = "
                      "wxsj.JSID and wage_sheet.KID = '39')"
                : period_orders));
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  }
  if (is_new) {
    head.SetID(0);
    batch.AddRegisteredInsert(kInvoiceIdPlaceholder,
                              "insert into wxsj " + service.BuildClause(Table::kWxsj, head));
    sheet = std::string(kInvoiceIdPlaceholder);
  } else {
    sheet = std::to_string(found.GetID());
    // What the recalculation replaces, read before the question: a sheet another desk recalculated or
    // deleted while it was open is not written over.
    const std::string own = "DJID = '" + sheet + "'";
    const std::string settled = "JSID = '" + sheet + "'";
    const RowSet lines = service.QueryRows("select ID from gzmx where " + own);
    const RowSet postings = service.QueryRows("select ID from djfygl where " + own);
    const RowSet money = service.QueryRows("select ID from sfkmx where " + own);
    const RowSet marked = service.QueryRows("select ID, JSID from wxsj where " + settled);
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    if (!(ask && ask(std::string(kRecalculateWagesQuestion)))) return std::string(kCancelledText);

    // Only the head's columns that differ from the stored sheet are written, each held as read.
    head.SetID(found.GetID());
    const SqlValueBuilder& builder = service.value_builder();
    std::vector<std::string> columns;
    HeldRow held{.table = "wxsj", .id = found.GetID(), .moved_message = std::string(kWageSheetMovedText)};
    for (const std::string& column : builder.ClauseColumns(&SqlValueBuilder::BuildWxsjClause)) {
      if (column == "ID" || !head.Has(column) || head.Get(column) == found.Get(column)) continue;
      columns.push_back(column);
      held.shown.push_back({column, found.Get(column)});
    }
    batch.AddHeld(held);
    const std::pair<const char*, const RowSet*> replaced[] = {
        {"gzmx", &lines}, {"djfygl", &postings}, {"sfkmx", &money}};
    for (const auto& [table, rows] : replaced)
      batch.Append(HoldRowsAsRead(table, *rows, {}, own, kWageSheetMovedText));
    batch.Append(HoldRowsAsRead("wxsj", marked, {"JSID"}, settled, kWageSheetMovedText));
    if (marks_orders)
      batch.Append(HoldRowsAsRead("wxsj", to_mark, {"JSID"}, period_orders, kWageSheetMovedText));
    for (const auto& [table, rows] : replaced)
      batch.Add("delete from " + std::string(table) + " where " + own);
    batch.Add("update wxsj set JSID = '' where " + settled);
    if (!columns.empty())
      batch.Add("update wxsj set " + builder.BuildChangedClause(head, found, columns) + " where ID = '" +
                sheet + "'");
  }

  // The lines go in one insert of several rows, so that a value the database cannot hold is refused
  // naming its row, and the operator learns whose line it is.
  std::string lines;
  for (std::size_t r = 1; r < grid.size(); ++r) {
    Row line;
    line.Set("DJID", sheet);
    line.Set("YF", head.GetBH());
    for (std::size_t c = 0; c < std::size(kWageColumns); ++c)
      line.Set(kWageColumns[c], GridCell(grid, r, c + 2));
    // The employee's name as the sheet showed it, so the line reads on its own after the staff record
    // changed or went; copied from the staff record, so cut to its column rather than refused.
    line.Set("XM", CutToColumn("gzmx", "XM", Trim(GridCell(grid, r, 1))));
    line.Set("YGID", GridLastCell(grid, r));
    line.Set("JSLX", basis);
    line.SetID(0);
    const std::string clause = service.BuildClause(Table::kGzmx, line);
    const std::size_t values = clause.find(kValuesOpen);
    if (lines.empty())
      lines = "insert into gzmx " + clause;
    else if (values != std::string::npos)
      lines += "," + clause.substr(values + kValuesOpen.size() - 1);
  }
  if (!lines.empty()) batch.Add(lines);
  if (marks_orders) {
    // An order another existing sheet settled stays that sheet's: it was paid there. The orders are
    // held as read (a stored sheet's before its question), so an order another desk marked, audited
    // into the period or deleted meanwhile refuses the save.
    if (is_new) batch.Append(HoldRowsAsRead("wxsj", to_mark, {"JSID"}, period_orders, kWageSheetMovedText));
    batch.Add("update wxsj set JSID = '" + sheet + "' where " + period_orders);
  }

  const double total = FiniteLeadingNumber(head.Get("HJJE"));
  const std::string account = head.Get("ZHID");
  const std::string partner = head.Get("DWID");
  PostingRows rows(service, {sheet, head.Get("KID"), head.Get("YGID"), "", service.GetOperator().store_id});
  // The account rows are written whatever the account is.
  batch.Add(rows.PostingLine(account, partner, -total));
  batch.Add(rows.PostingLine(kWagesAccount, partner, total));
  batch.Add(rows.MoneyLine(account, partner, sheet, head.Get("KID"), -total, "", "", "出"));

  const SaveBatchResult result = service.SendBatch(batch);
  if (!result.ok()) return WithEmployeeOfLine(result.error, grid);
  if (is_new) {
    const long long id = LeadingInteger(result.GetId(kInvoiceIdPlaceholder));
    if (id > 0) head.SetID(id);
  }
  return {};
}

}  // namespace vz
