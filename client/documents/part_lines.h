// Part lines of a document: picked parts (or lines taken over from another document) turned into
// lines of the lines grid, skipping parts the grid already holds, each priced by the document kind's
// unit-price kind ("单价智能提示"); and the price menu that offers those kinds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class DocumentService;
class IniFile;

inline constexpr std::string_view kDuplicateLinesText = "数据不能重复加入，已过滤重复信息：";

// The lines grid as the document window holds it: rows[0] is the title row; in every row, column j
// (1 to the count of column keys) belongs to columns[j-1], and the last column holds the part's ID.
// references has one entry per grid row (entry n-1 for row n), the source line of a taken-over line.
struct LinesGrid {
  std::vector<std::string> columns;  // the LM keys of the grid's column layout, in order
  std::vector<std::vector<std::string>> rows;
  int current_row = 0;
  std::vector<std::string> references;
  // One entry per grid row like references: the stored line (wxmx ID) the row stands for, "" for a
  // row that is no stored line.
  std::vector<std::string> line_ids;

  int LastColumn() const { return static_cast<int>(columns.size()) + 1; }
  int LastRow() const { return static_cast<int>(rows.size()) - 1; }
  // Taken: the last column holds a number above 1e-7.
  bool IsTaken(int row) const;
  // An empty row after the given one; the reference and line lists gain an empty entry at its place.
  int InsertRowAfter(int row);
};

// A taken-over row's entry in LinesGrid::references: the source line's ID, and where the row was filled
// from the source line now, the quantity others had taken from it (its TYSL) as read then ("8801|0").
// A row shown from a stored line names its source alone ("8801").
struct SourceReference {
  std::string line_id;
  std::optional<std::string> taken_shown;
};
std::string SourceReferenceText(std::string_view line_id, std::string_view taken_shown);
SourceReference ParseSourceReference(std::string_view text);

// What a unit price is proposed for.
struct PriceContext {
  std::string partner_id;
  std::string part_id;
  std::string kind_id;
  std::string warehouse_id;
};

// The proposed unit price of a part by price key ("p1".."p10"); an empty key is the kind's
// remembered one (sys.ini, section "单价名称", key = the kind's ID, when habits are given). "" when
// none can be found or the key is unknown.
std::string GetSmartUnitPrice(DocumentService& service, std::string_view price_key,
                              const PriceContext& context, const IniFile* habits);

// The HTML of the price menu: the keys that the kind's layout text enables in its P block, the
// current one marked, then "刷新全部单价".
std::string BuildPriceMenuHtml(std::string_view layout_text, std::string_view current_key);

struct PartLinesRequest {
  std::string ids;             // IDs separated by "|"
  std::string warranty_state;  // the document's BX
  bool settlement = false;     // fill ZT from the warranty state
  // Empty for part IDs; otherwise a select over document lines joined with pjsj whose IDs are
  // wxmx IDs and whose rows carry wxmxid, XSL and TYSL.
  std::string base_select;
  std::string partner_id;
  std::string warehouse_id;
  std::string kind_id;
  bool overwrite = false;  // write into the current line even when it is taken
};

// Adds the chosen records to the grid. Returns the message to show about duplicates ("" when none
// was skipped); a failing read adds nothing and says nothing.
std::string AddPartLinesToGrid(DocumentService& service, const PartLinesRequest& request, LinesGrid& grid,
                               const IniFile* habits);

// A line as a document's grid shows it: its row, a part code it shows (our code BH, or the maker's
// PJCB, with the column's title) and the part ID it holds.
struct ShownPartLine {
  int row = 0;
  std::string code;
  long long part_id = 0;
  std::string column = "BH";
  std::string title = "编号";
};

// A line stands for the part whose ID it holds only while it shows that part's codes: a code typed over
// it that found no part would otherwise store and move the part shown before. "" when every line
// shows its part's codes (or holds a part deleted since, which the save's hold names), else the
// refusal naming the first line and column that do not.
std::string RefusedPartCodes(DocumentService& service, const std::vector<ShownPartLine>& lines);

}  // namespace vz
