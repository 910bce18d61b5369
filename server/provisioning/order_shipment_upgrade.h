// Work orders shipped before a work order's shipment had a row of its own: their freight state, carrier,
// way, vehicle and remark sat in the head's columns that the follow-up visit writes. The table is made,
// and each such order's shipment moves into it, leaving the visit's columns to the visit.
#pragma once

#include <cstdint>
#include <string>

#include "server/mysql/mysql_connection.h"

namespace vz {

// Makes the shipment table (kOrderShipmentTable) with its one row per order where the database lacks
// it; "" or MariaDB's text. Runs again without harm.
std::string MakeOrderShipmentTable(MysqlConnection& connection);

struct OrderShipmentUpgrade {
  std::uint64_t moved = 0;      // orders whose head said shipped or signed ("2"/"3"): moved whole
  std::uint64_t recovered = 0;  // orders with a waybill and lines in the shipped form whose state a
                                // visit had written over: recorded shipped, carrier and the rest unknown
};

// In the caller's transaction, on the current database: every work order (KID 1) whose head's HFJG is
// "2" or "3" gets a shipment row with that state and the head's BFHR, HFXS, HFNR and HFSM, which are then
// emptied in the head (no visit recorded: the visit's result was never stored); a work order with a
// waybill and a line in the shipped form (PartLineShipped) and no such state gets a row saying shipped.
// An order that has its row keeps it. On a failure `error` says why.
OrderShipmentUpgrade MoveWorkOrderShipments(MysqlConnection& connection, std::string& error);

}  // namespace vz
