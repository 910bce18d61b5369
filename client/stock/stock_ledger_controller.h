// The stock ledger's work without widgets: the movements of one part over a date range in one
// warehouse or in every warehouse of a kind, the caption and the description of the query, the
// rows of a page with increases and decreases apart and the page total in the footer, and the link
// from a row to its source document.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/data/page_state.h"

namespace vz {

class DataService;
class TableGateway;

// What the opener hands the ledger (window parameters of the same names).
inline constexpr std::string_view kLedgerPartParam = "g_ledgerPartId";
inline constexpr std::string_view kLedgerWarehouseParam = "g_ledgerWarehouseId";
inline constexpr std::string_view kLedgerStockKindParam = "g_ledgerStockKind";
inline constexpr std::string_view kNoDocumentLinkText = "无联接单据信息！";
inline constexpr std::string_view kLedgerCaption = "库存流水帐";

// Warehouse kinds of the ledger: the company's new-part warehouses, the staff warehouses; any other
// number means the old-part warehouses.
inline constexpr int kLedgerCompanyNewParts = 0;
inline constexpr int kLedgerStaffNewParts = 1;
inline constexpr int kLedgerOldParts = 3;

struct StockLedgerInputs {
  std::string part_id;
  std::string warehouse_id;  // empty or not above 0: every warehouse of the kind
  int stock_kind = kLedgerCompanyNewParts;
  std::string start;  // YYYY-MM-DD
  std::string end;    // YYYY-MM-DD 23:59
};

// The ledger's select: the part's lines (quantity not 0) within the range, in the warehouse and of
// the kind, by ascending date and within one date the newest line first.
// In the books' terms: each row is a stored line's stock movement (LineStockMovementSql: what the line
// recorded it moved, into the warehouse above 0), so a part's rows in a warehouse over a range sum to what
// its stock row (pjkc.Qty) moved in it; a lent work-order line moved nothing of its own (its loan did).
std::string BuildStockLedgerQuery(const StockLedgerInputs& inputs);

// The source document a row's link cell names: the kind and the document ID; nothing unless the cell
// holds exactly two parts around "|".
std::optional<std::pair<std::string, std::string>> LedgerDocumentLink(std::string_view cell);

class StockLedgerController {
 public:
  StockLedgerController(DataService& data, TableGateway& gateway);

  // Reads the part and the warehouse for the caption and the description, and fixes the query.
  void Open(const StockLedgerInputs& inputs, int page_size);

  struct Page {
    std::vector<std::vector<std::string>> rows;
    std::string footer_html;
  };
  Page LoadPage(int page);

  const std::string& caption() const { return caption_; }
  const std::string& description() const { return description_; }
  const PageState& page_state() const { return page_; }

 private:
  DataService& data_;
  TableGateway& gateway_;
  std::string caption_;
  std::string description_;
  PageState page_;
};

}  // namespace vz
