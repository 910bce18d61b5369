#include "client/documents/shipment_orders.h"

#include <utility>

#include "client/documents/posting_rows.h"
#include "common/text.h"

namespace vz {

std::string SaveShipment(DocumentService& service, const RowSet& shipment,
                         const std::vector<std::string>& further, SaveBatch start) {
  SaveBatch batch = std::move(start);
  // Every line as read: what the shipment moves and writes is what the dialog showed, or nothing is
  // stored. A source line's taken-over quantity is raised on what is stored, held only to exist.
  for (int i = 1; i <= shipment.GetCount(); ++i) {
    const Row row = shipment.GetItem(i);
    HeldRow held{.table = "wxmx",
                 .id = LeadingInteger(IdNumber(row.Get("mxid"))),
                 .shown = {{"SL", row.Get("mxsl")},
                           {"XSL", row.Get("XSL")},
                           {"KFID", row.Get("mxkfid")},
                           {"PJID", row.Get("pjid")},
                           {"TYDID", row.Get("TYDID")}},
                 .moved_message = std::string(kShipmentLinesMovedText),
                 .gone_message = std::string(kShipmentLinesMovedText)};
    // A line the parts steps took up since it was read (lent, say) already moved its stock: it is theirs.
    if (row.Has("mxtdwid")) held.shown.push_back({"TDWID", row.Get("mxtdwid")});
    batch.AddHeld(held);
  }
  for (int i = 1; i <= shipment.GetCount(); ++i) {
    const Row row = shipment.GetItem(i);
    const double quantity = FiniteLeadingNumber(row.Get("XSL"));
    const std::string text = PlainDecimal(quantity);
    batch.Add(DocumentService::MakeStockDeltaLine(row.Get("mxkfid"), row.Get("pjid"), quantity, "",
                                                  DocumentTypeOptions(), ""));
    // The line says what moved its stock: the shipment's pieces besides anything its save moved.
    batch.Add("update wxmx set SL ='" + text + "',KCSL = ifnull(KCSL,0)+(" + text + ") where ID='" +
              IdNumber(row.Get("mxid")) + "'");
    if (!Trim(row.Get("TYDID")).empty()) {
      const long long source = LeadingInteger(IdNumber(row.Get("TYDID")));
      batch.AddRelativeUpdate("wxmx", source, "TYSL =TYSL+" + text, SourceLineGoneText(source));
    }
  }
  batch.Append(further);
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
