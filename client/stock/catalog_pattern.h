// What the catalog windows (appliances, service items, repair phrases, stores, the data dictionary)
// share as plain data and rules: the columns a list shows and the row key each one reads, the toolbar
// positions, the code a new record is offered, and the sort order a title click remembers per list in
// sys.ini. Nothing here touches a widget.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"
#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;
enum class GatewayTable;

// The pages of a paged catalog list: its select and the page size, and one page of it at a time.
class CatalogPages {
 public:
  CatalogPages(DataService& service, int page_size);
  void SetSql(std::string_view sql) { state_.SetSql(sql); }
  // One page (0 reads as 1) with its page count.
  Pager Load(int page);
  const PageState& state() const { return state_; }

 private:
  DataService& service_;
  PageState state_;
};

// One column of a catalog list: title, width in pixels and the Row key it shows (empty: the cell stays
// empty). A column with a tick value shows "√" when the key holds that value, else nothing.
struct CatalogColumn {
  std::string_view caption;
  int width = 0;
  std::string_view key;
  std::string_view tick_value{};
};
// The columns in order; the last is the hidden ID column.
using CatalogColumnSet = std::span<const CatalogColumn>;

// Toolbar positions of every catalog list (separators count): new, edit, delete, export, print, close.
inline constexpr int kCatalogNewButton = 1;
inline constexpr int kCatalogEditButton = 2;
inline constexpr int kCatalogDeleteButton = 3;
inline constexpr int kCatalogExportButton = 5;
inline constexpr int kCatalogPrintButton = 6;
inline constexpr int kCatalogCloseButton = 8;

inline constexpr std::string_view kSortSection = "排序";
inline constexpr std::string_view kAscendingMark = "△";
inline constexpr std::string_view kDescendingMark = "▽";
inline constexpr std::string_view kOutOfUse = "真";
inline constexpr std::string_view kInUse = "假";
// The two delete questions: OK/Cancel in the appliance and repair lists, Yes/No in the others.
inline constexpr std::string_view kCatalogDeleteQuestion = "确定删除吗?";
inline constexpr std::string_view kDeleteDataQuestion = "是否确认删除数据？";

// The text a cell of the column shows for the row.
std::string CatalogCellText(const CatalogColumn& column, const Row& row);

// True when the text names a record: its leading number is above 0.
bool IsRecordId(std::string_view id);

// A column title that a click may remember as the list's order, and the table column it sorts by.
struct SortableTitle {
  std::string_view caption;
  std::string_view column;
};

// The orders a title click writes: "order by " + column, or "order by " + column + " desc ".
std::string AscendingOrder(std::string_view column);
std::string DescendingOrder(std::string_view column);

// The remembered order when it is one a title click of this list writes (as written, whatever blanks
// the ini file dropped around it); any other text (edited by hand, or of another list) counts as none,
// so that nothing but these reaches a statement.
std::string AcceptedSortOrder(std::string_view stored, std::span<const SortableTitle> titles);

// The title with its arrow ("编号▽") that an accepted order marks; empty for none.
std::string SortMarker(std::string_view order, std::span<const SortableTitle> titles);

// The order a click on a title (with or without its arrow) stores, given the direction flag after the
// click's toggle (1: descending); empty when the title sorts by no table column.
std::string OrderForTitleClick(std::string_view clicked_title, int flag_after,
                               std::span<const SortableTitle> titles);

// An accepted order as a list's statement ends with it: the ID as its last key, so that records of one
// code, name or mark come in the order they were entered and a page neither repeats nor skips one.
std::string StatementOrder(std::string_view accepted_order);

// The remembered order of a list in sys.ini [排序], accepted as above.
std::string ReadSortOrder(const std::string& ini_path, std::string_view key,
                          std::span<const SortableTitle> titles);
// Stores it; a sys.ini that cannot be written costs only the habit.
void WriteSortOrder(const std::string& ini_path, std::string_view key, std::string_view order);

// The code offered for a new record of the table: the last code plus one, with the prefix.
std::string ProposeRecordCode(TableGateway& gateway, std::string_view table, std::string_view prefix);

// An editor's save of its stored record (ID above 0): only the columns the operator changed from
// `shown`, the record as the editor read it, are written, so that another desk's change to any other
// column stays. Then the stored record, that change included, becomes both the edited and the shown
// record: the window shows what is stored and a next save starts from it. "" or the error text.
std::string UpdateStoredRecord(TableGateway& gateway, GatewayTable table, Row& record, Row& shown);

// A category's parameter names: the cells that are not blank once spaces are removed, as they are,
// joined by "|" in order; and the list split back at "|".
std::string JoinParameterNames(const std::vector<std::string>& cells);
std::vector<std::string> SplitParameterNames(std::string_view joined);

// What an operator typed, as it is saved and searched: an ASCII "&", which would end a request field,
// becomes the full-width "＆".
std::string TypedText(std::string_view text);

// The text without its spaces.
std::string WithoutSpaces(std::string_view text);

}  // namespace vz
