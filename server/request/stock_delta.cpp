#include "server/request/stock_delta.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/text.h"

namespace vz {
namespace {

constexpr std::string_view kLineError = "error:参数错误";

// The seven parts of a line; the comma that closes the last part adds none.
std::vector<std::string> SplitLine(std::string_view line) {
  if (!line.empty() && line.back() == ',') line.remove_suffix(1);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    parts.emplace_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

// An id from the line as it goes into a statement: the parsed number, never the text as sent.
std::string IdText(double value) {
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
  }
  return FormatNumber(value);
}

bool IsAboveZero(double value) {
  return std::isfinite(value) && value > kNumberTolerance;
}

// What the line asks for, with every number parsed.
struct StockLine {
  std::string warehouse;  // KFID as it goes into statements
  std::string part;       // PJID as it goes into statements
  double quantity = 0;
  bool has_unit_cost = false;
  double unit_cost = 0;
  bool moving_average = false;
  double fallback_cost = 0;
};

// The pjkc row of the pair as read under its lock; NULL numbers read as 0.
struct StockRow {
  bool exists = false;
  double quantity = 0;
  double price = 0;
  bool quantity_null = false;      // Qty of some row of the pair is NULL
  bool old_quantity_null = false;  // JJSL of some row of the pair is NULL
};

// Unit cost after a movement in moving-average mode, as the text that is stored, or "0" when no
// average results: no value at all, or no stock left to spread it over.
std::string MovingAverage(const StockRow& row, const StockLine& line) {
  const double value = row.quantity * row.price + line.unit_cost * line.quantity;
  if (!std::isfinite(value) || IsZeroNumber(value)) return "0";
  const double quantity = row.quantity + line.quantity;
  // The stock comes to nothing: there is nothing to average over, so the stored cost stays.
  if (IsZeroNumber(quantity)) return "0";
  const double average = value / quantity;
  return std::isfinite(average) ? FormatFixed(average, 4) : "0";
}

std::optional<StockRow> ReadStockRow(MysqlConnection& conn, const StockLine& line) {
  auto result = conn.Query("select * from pjkc  where pjid ='" + line.part + "' AND KFID = '" +
                           line.warehouse + "' for update");
  if (!result) return std::nullopt;
  StockRow row;
  row.exists = !result->rows.empty();
  if (!row.exists) return row;
  row.quantity = LeadingNumber(result->Get(0, "Qty").value_or(""));
  row.price = LeadingNumber(result->Get(0, "Price").value_or(""));
  for (std::size_t i = 0; i < result->rows.size(); ++i) {
    row.quantity_null = row.quantity_null || !result->Get(i, "Qty");
    row.old_quantity_null = row.old_quantity_null || !result->Get(i, "JJSL");
  }
  if (!std::isfinite(row.quantity)) row.quantity = 0;
  if (!std::isfinite(row.price)) row.price = 0;
  return row;
}

}  // namespace

std::string ApplyStockLine(MysqlConnection& conn, std::string_view line_text) {
  const std::vector<std::string> parts = SplitLine(line_text);
  if (parts.size() != 7) return std::string(kLineError);

  StockLine line;
  line.quantity = LeadingNumber(parts[3]);
  line.unit_cost = LeadingNumber(parts[4]);
  line.fallback_cost = LeadingNumber(parts[6]);
  // A number too large for a double would reach the stock as inf.
  if (!std::isfinite(line.quantity) || !std::isfinite(line.unit_cost) || !std::isfinite(line.fallback_cost)) {
    return std::string(kLineError);
  }
  if (IsZeroNumber(line.quantity)) return "0";

  const double warehouse = LeadingNumber(parts[1]);
  const double part = LeadingNumber(parts[2]);
  if (!IsAboveZero(warehouse) || !IsAboveZero(part)) {
    return "error:获取参数错误！以下参数可能错误：[kfid:" + parts[1] + "_pjid:" + parts[2] + "]";
  }
  line.warehouse = IdText(warehouse);
  line.part = IdText(part);
  line.has_unit_cost = !Trim(parts[4]).empty();
  line.moving_average = Trim(parts[5]) == "3";

  const std::optional<StockRow> row = ReadStockRow(conn, line);
  if (!row) return "error:" + conn.error();
  auto warehouse_row = conn.Query("select * from kfsj  where ID  = '" + line.warehouse + "'");
  if (!warehouse_row) return "error:" + conn.error();
  const bool old_parts = warehouse_row->Get(0, "SX2").value_or("") == "1";

  std::string cost;
  std::string price_clause;
  if (!line.has_unit_cost) {
    cost.clear();
  } else if (!line.moving_average) {
    cost = row->exists ? FormatNumber(row->price) : std::string();
  } else {
    cost = MovingAverage(*row, line);
    if (LeadingNumber(cost) > kNumberTolerance) price_clause = ",Price = '" + cost + "'";
  }
  if (IsZeroNumber(LeadingNumber(cost))) {
    if (IsAboveZero(line.fallback_cost)) {
      cost = FormatNumber(line.fallback_cost);
    } else {
      cost = line.has_unit_cost ? FormatNumber(line.unit_cost) : std::string();
    }
  }

  const std::string quantity = FormatNumber(line.quantity);
  const std::string where = "where KFID ='" + line.warehouse + "' AND PJID ='" + line.part + "'";
  if (!row->exists) {
    return "insert into pjkc set PJID='" + line.part + "',KFID='" + line.warehouse + "'," +
           (old_parts ? "JJSL='" : "Qty='") + quantity + "',Price='" + cost + "';";
  }
  // A NULL quantity would swallow the movement (NULL + 5 is NULL); it counts as 0 instead.
  const std::string delta = (line.quantity > kNumberTolerance ? "+" : "") + quantity;
  if (old_parts) {
    const std::string column = row->old_quantity_null ? "IFNULL(JJSL,0)" : "JJSL";
    return "update pjkc set  JJSL= " + column + " " + delta + " " + where;
  }
  const std::string column = row->quantity_null ? "IFNULL(Qty,0)" : "Qty";
  return "update pjkc set  Qty= " + column + " " + delta + price_clause + "  " + where;
}

}  // namespace vz
