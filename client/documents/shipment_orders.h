// Two saves of ready-made statement lists: a shipment, which takes out of stock what the shipping
// window sends for a document's lines, and the installation work orders generated at once from the
// sales that need installing, each numbered by the host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/documents/document_service.h"
#include "common/row.h"

namespace vz {

// The refusal of a shipment whose lines another desk changed, deleted or added to after they were read.
inline constexpr std::string_view kShipmentLinesMovedText = "此单的发货明细已被他人更改，请核对后再发货！";

// Shipment rows, each a wxmx line as read: XSL (the quantity shipped now, the line's signed stock
// change), mxsl (its SL), mxkfid (warehouse), pjid (part), mxid (the line), TYDID (the line it was taken
// over from, "" when none). Each line is held as read: one another desk changed or deleted since refuses
// the shipment with kShipmentLinesMovedText, and nothing is stored, no stock moved. The further
// statements follow in their order; `start` holds what goes before them (the head's holds and writes).
// "" or the error text.
//
// A document audited before its shipment costed only the pieces that had left: with `cost` naming the
// document, the shipment posts what the pieces that leave now cost on the stock account, in the same
// batch, when the document is audited as read now, in a kind that posts stock leaving to the books (for a
// work order `posts`, which its layout says; for a sale its kind's options). Each line records the cost
// its pieces left at, once, so that a later audit costs them alike.
struct ShipmentCost {
  std::string document_id;
  bool posts = false;
};
std::string SaveShipment(DocumentService& service, const RowSet& shipment,
                         const std::vector<std::string>& further, SaveBatch start = {},
                         const ShipmentCost& cost = {});

// New wxsj Rows (kind, "[自动]" number, customer and appliance fields); their IDs are not handed back.
// The checks run first in the same batch (RefusalStatement), so a refusal saves no order.
std::string SaveGeneratedOrders(DocumentService& service, const RowSet& orders,
                                const std::vector<std::string>& checks = {});

}  // namespace vz
