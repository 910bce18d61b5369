#include "client/documents/shipment_orders.h"

#include <utility>

#include "client/data/write_holds.h"
#include "client/documents/posting_rows.h"
#include "common/text.h"

namespace vz {

std::string SaveShipment(DocumentService& service, const RowSet& shipment,
                         const std::vector<std::string>& further, SaveBatch start) {
  SaveBatch batch = std::move(start);
  for (int i = 1; i <= shipment.GetCount(); ++i) {
    const Row row = shipment.GetItem(i);
    const double quantity = FiniteLeadingNumber(row.Get("XSL"));
    const std::string text = PlainDecimal(quantity);
    batch.Add(DocumentService::MakeStockDeltaLine(row.Get("mxkfid"), row.Get("pjid"), quantity, "",
                                                  DocumentTypeOptions(), ""));
    batch.Add("update wxmx set SL ='" + text + "' where ID='" + IdNumber(row.Get("mxid")) + "'");
    if (!Trim(row.Get("TYDID")).empty())
      batch.Add("update wxmx set TYSL =TYSL+" + text + " where ID='" + IdNumber(row.Get("TYDID")) + "'");
  }
  batch.Append(further);
  const UnheldWritesForNow unheld(
      "shipping: the lines' shipped quantities and the head's shipping fields, held only by the caller's "
      "hold of the document's waiting state: not yet held column by column",
      "wxsj,wxmx");
  return service.SendBatch(batch).error;
}

std::string SaveGeneratedOrders(DocumentService& service, const RowSet& orders,
                                const std::vector<std::string>& checks) {
  SaveBatch batch;
  batch.Append(checks);
  for (int i = 1; i <= orders.GetCount(); ++i) {
    Row order = orders.GetItem(i);
    order.SetID(0);
    // Each registration replaces the one before, so each directive numbers the order just inserted.
    batch.AddRegisteredInsert(
        kInvoiceIdPlaceholder,
        "insert into wxsj " + service.BuildClause(DocumentService::Table::kWxsj, order));
    batch.AddDocumentNumbering(kInvoiceIdPlaceholder, order.GetBH(), IdNumber(order.Get("KID")));
  }
  return service.SendBatch(batch).error;
}

}  // namespace vz
