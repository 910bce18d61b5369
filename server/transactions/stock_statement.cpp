// The stock statements of the bill savers: one part moved into or out of one warehouse.
#include <cmath>

#include "common/text.h"
#include "server/transactions/bill_sql_handler.h"
#include "server/transactions/bill_sql_text.h"
#include "server/transactions/stock_row.h"

namespace vz {
namespace {}  // namespace

std::optional<StockRow> ReadStockRow(MysqlConnection& mysql, const std::string& warehouse_id,
                                     const std::string& part_id) {
  auto result = mysql.Query("select * from pjkc  where pjid ='" + part_id + "' AND KFID = '" + warehouse_id +
                            "' for update");
  if (!result) return std::nullopt;
  StockRow row;
  row.exists = !result->rows.empty();
  if (!row.exists) return row;
  row.quantity = FiniteLeadingNumber(result->Get(0, "Qty").value_or(""));
  row.price_text = result->Get(0, "Price").value_or("");
  row.price = FiniteLeadingNumber(row.price_text);
  row.quantity_null = !result->Get(0, "Qty");
  row.old_quantity_null = !result->Get(0, "JJSL");
  return row;
}

std::optional<StockRow> BillSqlHandler::LockedStockRow(MysqlConnection& mysql, const std::string& warehouse,
                                                      const std::string& part) {
  const auto read = read_stock_.find({warehouse, part});
  if (read != read_stock_.end()) return read->second;
  std::optional<StockRow> row = ReadStockRow(mysql, warehouse, part);
  if (row) read_stock_.emplace(std::make_pair(warehouse, part), *row);
  return row;
}

std::optional<bool> BillSqlHandler::KeepsOldParts(MysqlConnection& mysql, const std::string& warehouse) {
  const auto read = old_part_warehouses_.find(warehouse);
  if (read != old_part_warehouses_.end()) return read->second;
  auto warehouse_row = mysql.Query("select SX2 from kfsj  where ID  = '" + warehouse + "'");
  if (!warehouse_row) return std::nullopt;
  const bool old_parts = warehouse_row->Get(0, "SX2").value_or("") == "1";
  old_part_warehouses_.emplace(warehouse, old_parts);
  return old_parts;
}

BillSqlHandler::StockStatement BillSqlHandler::UpdateStock(
    MysqlConnection& mysql, std::string_view warehouse_id, std::string_view part_id, double quantity,
    std::string_view unit_price, std::string_view cost_mode, std::string_view fallback_cost) {
  StockStatement result;
  if (!std::isfinite(quantity) || IsZeroNumber(quantity)) return result;
  if (!IsPositiveId(warehouse_id) || !IsPositiveId(part_id)) {
    result.error = "error:获取参数错误！以下参数可能错误：[kfid:" + std::string(warehouse_id) +
                   "_pjid:" + std::string(part_id) + "]";
    return result;
  }
  const std::string warehouse = IdText(warehouse_id);
  const std::string part = IdText(part_id);

  const std::optional<StockRow> row = LockedStockRow(mysql, warehouse, part);
  const std::optional<bool> keeps_old_parts = row ? KeepsOldParts(mysql, warehouse) : std::nullopt;
  if (!row || !keeps_old_parts) {
    result.error = "error:" + mysql.error();
    return result;
  }
  const bool old_parts = *keeps_old_parts;

  // Statements handed out earlier in this transaction have not run yet; the row is as they leave it.
  PendingStock& pending = pending_stock_[{warehouse, part}];
  const bool exists = row->exists || pending.created;
  const double stock = row->quantity + pending.quantity;
  const double price = pending.price_set ? pending.price : row->price;
  const std::string price_text = pending.price_set ? AmountText(pending.price) : row->price_text;

  std::string cost;
  std::string price_assignment;
  double new_price = 0;
  if (unit_price.empty()) {
    cost.clear();
  } else if (cost_mode != "3") {
    cost = price_text;
  } else {
    const double unit = FiniteLeadingNumber(unit_price);
    const double value = unit * quantity + stock * price;
    const double divisor = quantity + stock;
    if (IsZeroNumber(value)) {
      cost = "0";
    } else if (IsZeroNumber(divisor)) {
      // The movement empties the stock: there is nothing left to average over, the cost stays.
      cost = price_text;
    } else {
      new_price = RoundHalfAway(value / divisor, 4);
      cost = FormatFixed(new_price, 4);
      if (new_price > kNumberTolerance) price_assignment = ",Price = '" + cost + "'";
    }
  }
  if (IsZeroNumber(FiniteLeadingNumber(cost))) {
    cost = FiniteLeadingNumber(fallback_cost) > kNumberTolerance ? std::string(fallback_cost)
                                                                 : std::string(unit_price);
  }
  // The cost goes into the statement as the number it reads as; an empty cost stays empty.
  if (!Trim(cost).empty()) cost = AmountText(FiniteLeadingNumber(cost));

  const std::string amount = AmountText(quantity);
  const std::string where = "where KFID ='" + warehouse + "' AND PJID ='" + part + "'";
  if (!exists) {
    result.statement = "insert into pjkc set PJID='" + part + "',KFID='" + warehouse + "'," +
                       (old_parts ? "JJSL='" : "Qty='") + amount + "',Price='" + cost + "';";
    pending.created = true;
    if (!old_parts) {
      pending.price_set = true;
      pending.price = FiniteLeadingNumber(cost);
    }
  } else {
    const std::string change = (quantity > 0 ? "+" : "") + amount;
    // A NULL quantity would swallow the movement (NULL + 2 is NULL): it counts as 0.
    if (old_parts) {
      result.statement =
          "update pjkc set  JJSL= " + std::string(row->old_quantity_null ? "IFNULL(JJSL,0)" : "JJSL") + " " +
          change + " " + where;
    } else {
      result.statement =
          "update pjkc set  Qty= " + std::string(row->quantity_null ? "IFNULL(Qty,0)" : "Qty") + " " +
          change + price_assignment + "  " + where;
      if (!price_assignment.empty()) {
        pending.price_set = true;
        pending.price = new_price;
      }
    }
  }
  if (!old_parts) pending.quantity += quantity;
  return result;
}

}  // namespace vz
