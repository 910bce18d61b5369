// Two saves of ready-made statement lists: a shipment, which takes out of stock what the shipping
// window sends for a document's lines, and the installation work orders generated at once from the
// sales that need installing, each numbered by the host.
#pragma once

#include <string>
#include <vector>

#include "client/documents/document_service.h"
#include "common/row.h"

namespace vz {

// Shipment rows: XSL (the quantity shipped now, the line's signed stock change), mxkfid (warehouse),
// pjid (part), mxid (the wxmx line), TYDID (the line it was taken over from, "" when none); the
// further statements follow in their order. `start` holds what goes before them (the state held).
// "" or the error text.
std::string SaveShipment(DocumentService& service, const RowSet& shipment,
                         const std::vector<std::string>& further, SaveBatch start = {});

// New wxsj Rows (kind, "[自动]" number, customer and appliance fields); their IDs are not handed back.
// The checks run first in the same batch (RefusalStatement), so a refusal saves no order.
std::string SaveGeneratedOrders(DocumentService& service, const RowSet& orders,
                                const std::vector<std::string>& checks = {});

}  // namespace vz
