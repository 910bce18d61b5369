/*
 * Fills the part lines of a document grid from picked records and prices them, and checks typed
 * part codes against the stored parts. A picked list of ids becomes one select; each row found
 * takes a grid line, with its unit price read through the price key in force. The grid's row 0 is
 * no part line, cell j + 1 belongs to column j, and the last cell holds the part's id, which marks
 * a line as taken. The side lists of references and line ids run one index below the rows, so they
 * have to shift together with them.
 */
#include "client/documents/part_lines.h"

#include <cmath>
#include <map>

#include "client/data/data_client.h"
#include "client/documents/customer_fields.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_defaults.h"
#include "client/documents/typed_numbers.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {
namespace {

// An id from outside as the whole number it reads as, for splicing into a condition.
std::string IdText(std::string_view text) {
  return std::to_string(LeadingInteger(text));
}

std::string FirstValue(DocumentService& service, std::string_view table, std::string_view column,
                       const std::string& condition) {
  const std::string sql =
      "select ID," + std::string(column) + " from " + std::string(table) + " where " + condition;
  return service.Query(sql).GetItem(1).Get(column);
}

// `filter` is spliced in directly after the part, so it brings its own leading " and ". Among
// lines of the same RQ the higher ID wins.
std::string LatestLinePrice(DocumentService& service, const std::string& part, const std::string& filter) {
  return FirstValue(service, "wxmx", "DJ",
                    "PJID= '" + part + "'" + filter + " order by RQ desc,ID desc limit 0,1");
}

// The condition of the records to read: every non-blank item of the list, read as a number.
std::string IdCondition(std::string_view ids, std::string_view prefix) {
  // With the prefix " pjsj." the list "3||5" gives " pjsj.ID ='3' or pjsj.ID ='5'"; the prefix's
  // leading space is what parts it from "or". The last item has no bar after it, so its end is
  // capped at the text's size and the next start ends the loop.
  std::string condition;
  std::size_t start = 0;
  while (start <= ids.size()) {
    const std::size_t bar = std::min(ids.find('|', start), ids.size());
    const std::string item = Trim(ids.substr(start, bar - start));
    start = bar + 1;
    if (item.empty()) continue;
    condition +=
        std::string(condition.empty() ? "" : " or") + std::string(prefix) + "ID ='" + IdText(item) + "'";
  }
  return condition;
}

// The number in a taken line's own SL cell; 0 on a free line.
double OwnQuantity(const LinesGrid& grid, int line) {
  // The check also ensures that the row exists and reaches the last column before its cells are
  // indexed.
  if (!grid.IsTaken(line)) return 0;
  for (std::size_t j = 0; j < grid.columns.size(); ++j)
    if (grid.columns[j] == "SL") return LeadingNumber(grid.rows[line][j + 1]);
  return 0;
}

}  // namespace

bool LinesGrid::IsTaken(int row) const {
  if (row < 1 || row > LastRow()) return false;
  const auto& cells = rows[row];
  const int last = LastColumn();
  return last < static_cast<int>(cells.size()) && LeadingNumber(cells[last]) > kNumberTolerance;
}

// Inserting after row 2 of 5 puts the new row at 3 and its reference at index 2. A side list too
// short to reach that index is left alone, since its missing entries already stand for nothing. A
// row beyond the end appends.
int LinesGrid::InsertRowAfter(int row) {
  const int position = std::min(row + 1, LastRow() + 1);
  rows.insert(rows.begin() + position, std::vector<std::string>(LastColumn() + 1));
  if (static_cast<int>(references.size()) >= position - 1)
    references.insert(references.begin() + (position - 1), std::string());
  if (static_cast<int>(line_ids.size()) >= position - 1)
    line_ids.insert(line_ids.begin() + (position - 1), std::string());
  return position;
}

// An explicit key wins; an empty one falls back to the habit stored for the document kind, when
// habits are given. A key that matches no branch answers "", which the grid filler reads as price
// 0.
std::string GetSmartUnitPrice(DocumentService& service, std::string_view price_key,
                              const PriceContext& context, const IniFile* habits) {
  std::string key(price_key);
  if (key.empty() && habits) key = habits->Read("单价名称", context.kind_id);
  const std::string part = IdText(context.part_id);
  if (key == "p5" || key == "p6" || key == "p7")
    return LatestLinePrice(
        service, part,
        " and KID = '" + IdText(context.kind_id) + "' and DWID= '" + IdText(context.partner_id) + "'");
  if (key == "p8") return LatestLinePrice(service, part, " and KID = '2'");
  if (key == "p9") return LatestLinePrice(service, part, " and KID = '3'");
  if (key == "p10") return LatestLinePrice(service, part, " and KID = '1'");
  if (key == "p1") {
    std::string condition = "PJID= '" + part + "'";
    if (LeadingInteger(context.warehouse_id) > 0)
      condition += " and KFID= '" + IdText(context.warehouse_id) + "'";
    // Without a warehouse the part's first stock row: the oldest, whichever index the server reads.
    return FirstValue(service, "pjkc", "Price", condition + " order by ID limit 0,1");
  }
  if (key == "p2") return FirstValue(service, "pjsj", "JHJ", "ID= '" + part + "'");
  if (key == "p3") return FirstValue(service, "pjsj", "XSJ", "ID= '" + part + "'");
  if (key == "p4") return FirstValue(service, "pjsj", "WXJ", "ID= '" + part + "'");
  return "";
}

// The layout only decides which prices are offered, by v = 1; their captions come from the
// built-in catalogue. A layout that does not parse still gives a menu with the refresh link alone.
std::string BuildPriceMenuHtml(std::string_view layout_text, std::string_view current_key) {
  JsonObject catalogue;
  catalogue.Parse(BuiltInLayoutText(BuiltInLayout::kDocumentTypeLayoutGuide));
  JsonObject layout;
  std::string links;
  if (layout.Parse(layout_text)) {
    for (const std::string& key : layout.GetMemberNames("P")) {
      if (LeadingNumber(layout.GetValue("P." + key + ".v")) != 1) continue;
      const std::string caption = catalogue.GetValue("P." + key + ".c");
      links += "<a event=" + key + ">" + (key == current_key ? "√  " : "    ") + caption + "</a><br><br>";
    }
  }
  return "价格选择：<br><br><hr color=red><br>" + links +
         "<hr color=red><br><a event=刷新全部单价>   刷新全部单价</a><br>";
}

std::string SourceReferenceText(std::string_view line_id, std::string_view taken_shown) {
  return std::string(line_id) + "|" + std::string(taken_shown);
}

SourceReference ParseSourceReference(std::string_view text) {
  SourceReference reference;
  const std::size_t bar = text.find('|');
  reference.line_id = std::string(text.substr(0, bar));
  if (bar != std::string_view::npos) reference.taken_shown = std::string(text.substr(bar + 1));
  return reference;
}

// Answers "" or a notice of how many picked rows were skipped because their part already stands in
// the grid; the other rows are added either way.
std::string AddPartLinesToGrid(DocumentService& service, const PartLinesRequest& request, LinesGrid& grid,
                               const IniFile* habits) {
  const bool parts = request.base_select.empty();
  // Without a base select the ids name parts; with one they name wxmx lines, and the select has to
  // expose that table under its own name.
  const std::string condition = IdCondition(request.ids, parts ? " pjsj." : " wxmx.");
  if (condition.empty()) return "";
  const std::string select = parts ? std::string(" select * from pjsj ") : request.base_select;
  const RowSet found = service.Query(select + " where (" + condition + ")");
  if (grid.rows.empty()) grid.rows.emplace_back(grid.LastColumn() + 1);
  // No current row means the last line is used, and a grid holding only row 0 gets its first line
  // here.
  if (grid.current_row < 1) {
    if (grid.LastRow() < 1) grid.InsertRowAfter(0);
    grid.current_row = grid.LastRow();
  }
  int line = grid.current_row;
  int duplicates = 0;
  const int last_column = grid.LastColumn();
  for (int i = 1; i <= found.GetCount(); ++i) {
    const Row row = found.GetItem(i);
    const std::string id = row.Get("ID");
    bool held = false;
    // Lines filled earlier in this same loop are compared too, so a part that the select returns
    // twice is added once and counted as one duplicate.
    for (int r = 1; r <= grid.LastRow() && !held; ++r)
      held = grid.rows[r].size() > static_cast<std::size_t>(last_column) && grid.rows[r][last_column] == id;
    if (held) {
      ++duplicates;
      continue;
    }
    // Each insertion moves `line` down, so added parts keep the order of the select. The reference
    // to the cells is taken only afterwards, because inserting can reallocate the rows.
    if (grid.IsTaken(line) && !request.overwrite) line = grid.InsertRowAfter(line);
    auto& cells = grid.rows[line];
    cells.resize(last_column + 1);
    // A row without a moved quantity adds one to what the line holds: a free line becomes 1, an
    // overwritten line of 3 becomes 4. Otherwise the rest not yet taken is offered, signs ignored:
    // XSL -5 with TYSL 2 gives 3. This has to be read before the loop below overwrites the SL
    // cell.
    const double moved = LeadingNumber(row.Get("XSL"));
    const double quantity = IsZeroNumber(moved)
                                ? OwnQuantity(grid, line) + 1
                                : std::fabs(moved) - std::fabs(LeadingNumber(row.Get("TYSL")));
    double unit_price = 0;
    for (std::size_t j = 0; j < grid.columns.size(); ++j) {
      const std::string& key = grid.columns[j];
      std::string value;
      if (key == "ZT" && request.settlement) {
        value = std::string(SettlementOfNewLine(request.warranty_state));
      } else if (key == "SL") {
        value = FormatNumber(quantity);
      } else if (key == "DJ") {
        value = GetSmartUnitPrice(service, "",
                                  {request.partner_id, id, request.kind_id, request.warehouse_id}, habits);
        unit_price = LeadingNumber(value);
      } else if (key == "JE") {
        continue;  // written below, once the price is known
      } else {
        value = row.Get(key);
      }
      cells[j + 1] = value;
    }
    // A second pass, because the DJ column may stand to the right of JE. Quantity 3 at 2.5 gives
    // 7.5; a grid without a DJ column gets 0.
    for (std::size_t j = 0; j < grid.columns.size(); ++j)
      if (grid.columns[j] == "JE") cells[j + 1] = FormatNumber(quantity * unit_price);
    if (LeadingNumber(row.Get("wxmxid")) > kNumberTolerance) {
      if (grid.references.size() < static_cast<std::size_t>(line)) grid.references.resize(line);
      grid.references[line - 1] = SourceReferenceText(row.Get("wxmxid"), row.Get("TYSL"));
    }
    cells[last_column] = id;
  }
  // Keeps a free line at the end of the grid for the next entry.
  if (grid.IsTaken(grid.LastRow())) grid.InsertRowAfter(grid.LastRow());
  if (duplicates == 0) return "";
  return std::string(kDuplicateLinesText) + std::to_string(duplicates) + " 条";
}

// Reads all the parts in one query and answers the message for the first line whose shown code
// differs from its part's stored one, or "" when none does.
std::string RefusedPartCodes(DocumentService& service, const std::vector<ShownPartLine>& lines) {
  std::string ids;
  for (const ShownPartLine& line : lines)
    if (line.part_id > 0) ids += (ids.empty() ? "" : ",") + std::to_string(line.part_id);
  std::map<long long, Row> parts;
  if (!ids.empty()) {
    const RowSet found = service.QueryLines("select ID,BH,PJCB from pjsj where ID in (" + ids + ")");
    for (int i = 1; i <= found.GetCount(); ++i) parts[found.GetItem(i).GetID()] = found.GetItem(i);
  }
  for (const ShownPartLine& line : lines) {
    // Lines without a part id were never queried, so they are not found here and pass like deleted
    // parts.
    const auto part = parts.find(line.part_id);
    const std::string shown = Trim(line.code);
    const std::string_view column = line.column == "PJCB" ? "PJCB" : "BH";
    // A part deleted since is named by the save's own hold on it.
    if (part == parts.end() || Trim(part->second.Get(column)) == shown) continue;
    return CellFieldText(line.row, line.title) + " “" + shown + "” 不是该行货品的" + line.title + "，" +
           std::string(kPickFromListText);
  }
  return "";
}

}  // namespace vz
