/*
 * Holds the catalog rules that need no window: cell texts, remembered sort orders, record saving
 * and the packing of parameter names. A sort order travels from a title click through
 * OrderForTitleClick into the ini file, and comes back through AcceptedSortOrder, which lets
 * through only orders built from the list's own titles. SortMarker and StatementOrder then turn
 * the accepted order into the title's arrow and the end of a statement. Orders are compared as
 * whole texts, so their exact blanks matter.
 */
#include "client/stock/catalog_pattern.h"

#include <chrono>
#include <utility>

#include "client/data/data_service.h"
#include "client/documents/record_numbering.h"
#include "client/documents/table_gateway.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace vz {

CatalogPages::CatalogPages(DataService& service, int page_size) : service_(service) {
  state_.SetPageSize(page_size);
}

Pager CatalogPages::Load(int page) {
  // The page is set before the query because the query reads it from the state; the page count is
  // computed from the pager that comes back.
  state_.SetPage(page);
  Pager pager = service_.QueryPage(state_);
  pager.ComputePageCount();
  return pager;
}

std::string CatalogCellText(const CatalogColumn& column, const Row& row) {
  if (column.key.empty()) return {};
  const std::string value = row.Get(column.key);
  // With tick value "真", a stored "真" shows "√" and any other value shows an empty cell.
  if (column.tick_value.empty()) return value;
  return value == column.tick_value ? "√" : "";
}

bool IsRecordId(std::string_view id) {
  return LeadingInteger(id) > 0;
}

std::string AscendingOrder(std::string_view column) {
  return "order by " + std::string(column);
}

std::string DescendingOrder(std::string_view column) {
  return "order by " + std::string(column) + " desc ";
}

// "order by BH desc " becomes "order by BH desc,ID". The order must not be empty, since the result
// would then be just ",ID".
std::string StatementOrder(std::string_view accepted_order) {
  return Trim(accepted_order) + ",ID";
}

std::string AcceptedSortOrder(std::string_view stored, std::span<const SortableTitle> titles) {
  // sys.ini gives its values back without their trailing blank.
  const std::string read = Trim(stored);
  // The order is rebuilt from the title's column instead of passing the stored text on. This also
  // restores the trailing blank of a descending order, which SortMarker needs for its exact
  // comparison.
  for (const SortableTitle& title : titles) {
    if (read == AscendingOrder(title.column)) return AscendingOrder(title.column);
    if (read == Trim(DescendingOrder(title.column))) return DescendingOrder(title.column);
  }
  return {};
}

std::string SortMarker(std::string_view order, std::span<const SortableTitle> titles) {
  for (const SortableTitle& title : titles) {
    if (order == AscendingOrder(title.column))
      return std::string(title.caption) + std::string(kAscendingMark);
    if (order == DescendingOrder(title.column))
      return std::string(title.caption) + std::string(kDescendingMark);
  }
  return {};
}

std::string OrderForTitleClick(std::string_view clicked_title, int flag_after,
                               std::span<const SortableTitle> titles) {
  std::string_view caption = clicked_title;
  // "编号▽" and "编号" both come down to "编号", so the arrow on the title has no say in the direction;
  // only the flag has.
  for (std::string_view mark : {kAscendingMark, kDescendingMark}) {
    if (caption.ends_with(mark)) caption.remove_suffix(mark.size());
  }
  for (const SortableTitle& title : titles) {
    if (title.caption == caption)
      return flag_after == 1 ? DescendingOrder(title.column) : AscendingOrder(title.column);
  }
  return {};
}

std::string ReadSortOrder(const std::string& ini_path, std::string_view key,
                          std::span<const SortableTitle> titles) {
  return AcceptedSortOrder(IniFile(ini_path).Read(kSortSection, key), titles);
}

void WriteSortOrder(const std::string& ini_path, std::string_view key, std::string_view order) {
  static_cast<void>(IniFile(ini_path).Write(kSortSection, key, order));
}

std::string ProposeRecordCode(TableGateway& gateway, std::string_view table, std::string_view prefix) {
  return NextRecordCode(gateway, table, prefix, LocalToday());
}

// On an error both records stay untouched, so the operator's input survives and a repeated save
// still compares against the same `shown`.
std::string UpdateStoredRecord(TableGateway& gateway, GatewayTable table, Row& record, Row& shown) {
  if (std::string error = gateway.UpdateChangedRow(table, record, shown); !error.empty()) return error;
  // A record gone meanwhile keeps what the operator saw rather than turning into an empty new one.
  if (Row stored = gateway.GetById(table, std::to_string(record.GetID())); stored.GetID() > 0)
    record = std::move(stored);
  shown = record;
  return {};
}

std::string TypedText(std::string_view text) {
  return WithFullWidthAmpersands(text);
}

// Drops only the ASCII blank; tabs and full-width spaces stay. Going byte by byte is sound for
// UTF-8, where no multi-byte character contains that byte.
std::string WithoutSpaces(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (c != ' ') kept.push_back(c);
  }
  return kept;
}

std::string JoinParameterNames(const std::vector<std::string>& cells) {
  std::string joined;
  bool first = true;
  for (const std::string& cell : cells) {
    if (WithoutSpaces(cell).empty()) continue;
    if (!first) joined += "|";
    joined += cell;
    first = false;
  }
  return joined;
}

// An empty text gives no parts, but empty parts inside a text are kept: "a||b" gives "a", "" and
// "b", and "a|" ends with an empty part.
std::vector<std::string> SplitParameterNames(std::string_view joined) {
  std::vector<std::string> parts;
  if (joined.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = joined.find('|', start);
    parts.emplace_back(
        joined.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return parts;
}

}  // namespace vz
