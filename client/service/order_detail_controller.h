// The reads of the read-only work-order view: the order's wxsj row with the names of its warehouse and
// salesperson, its part lines and its service items, and the texts its panels and grids show. No write.
#pragma once

#include <string>
#include <string_view>

#include "client/shell/order_detail_params.h"
#include "common/row.h"

namespace vz {

inline constexpr std::string_view kOrderDetailNoIdText = "没有能获取到工单的ID号！";

struct OrderDetailData {
  Row order;                   // empty when no order has that ID
  std::string warehouse_name;  // kfsj MC of KFID
  std::string staff_name;      // ygsj MC of YGID
  RowSet lines;                // wxmx joined with pjsj
  RowSet services;             // wxfwxm joined with fwxm
  std::string error;           // the order query's error; the rest is then empty
};

// The order of the ID (a whole number above 0; the caller refuses anything else).
OrderDetailData LoadOrderDetail(long long id);

// What a head field shows: the looked-up names of KFID and YGID, KHXM for DWID, the empty date of its
// type for a date field without a date, else the stored text.
std::string OrderDetailHeadText(const OrderDetailData& data, std::string_view key, std::string_view input_type);
// What a part line's cell shows: a negative quantity, price, amount or weight unsigned.
std::string OrderDetailLineText(std::string_view key, std::string_view stored);
// The part-line keys shown as tick cells.
bool IsOrderDetailTickKey(std::string_view key);

}  // namespace vz
