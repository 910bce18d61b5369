// Reading one part's stock row in one warehouse under a lock that lasts to the end of the
// transaction, for the stock check and the stock statements of the bill savers.
#pragma once

#include <optional>
#include <string>

#include "server/mysql/mysql_connection.h"

namespace vz {

struct StockRow {
  bool exists = false;
  double quantity = 0;  // Qty; NULL reads as 0
  double price = 0;     // Price; NULL reads as 0
  std::string price_text;
  bool quantity_null = false;
  bool old_quantity_null = false;  // JJSL
};

// The `pjkc` row of the pair, read "for update": concurrent saves that move stock wait for each
// other, so none reads a quantity that another is about to change and none inserts a second row for
// the same pair. Both ids must already be number texts. nullopt when the read fails.
std::optional<StockRow> ReadStockRow(MysqlConnection& mysql, const std::string& warehouse_id,
                                     const std::string& part_id);

}  // namespace vz
