#include "client/documents/shipment_orders.h"

#include <cmath>
#include <utility>

#include "client/data/data_client.h"
#include "client/documents/line_reversal.h"
#include "client/documents/posting_rows.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {

std::string SaveShipment(DocumentService& service, const RowSet& shipment,
                         const std::vector<std::string>& further, SaveBatch start,
                         const ShipmentCost& cost_posting) {
  SaveBatch batch = std::move(start);
  // Every line as read: what the shipment moves and writes is what the dialog showed, or nothing is
  // stored. A source line's taken-over quantity is raised on what is stored, held only to exist.
  // What each line moved and the cost it recorded, as the dialog read them, or as read now for a caller
  // that did not.
  RowSet rows;
  for (int i = 1; i <= shipment.GetCount(); ++i) {
    Row row = shipment.GetItem(i);
    if (!row.Has("mxkcsl") || !row.Has("mxkid")) {
      const Row stored =
          service
              .Query(
                  "select ifnull(KCSL,'') as mxkcsl, ifnull(CBDJ,'') as mxcbdj, ifnull(KID,'') "
                  "as mxkid from wxmx where ID = '" +
                  IdNumber(row.Get("mxid")) + "'")
              .GetItem(1);
      if (std::string error = service.client().GetLastError(); !error.empty()) return error;
      for (const char* column : {"mxkcsl", "mxcbdj", "mxkid"}) row.Set(column, stored.Get(column));
    }
    rows.Append(row);
  }
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    HeldRow held{.table = "wxmx",
                 .id = LeadingInteger(IdNumber(row.Get("mxid"))),
                 .shown = {{"SL", row.Get("mxsl")},
                           {"XSL", row.Get("XSL")},
                           {"KFID", row.Get("mxkfid")},
                           {"PJID", row.Get("pjid")},
                           {"TYDID", row.Get("TYDID")},
                           {"KCSL", row.Get("mxkcsl")},
                           {"CBDJ", row.Get("mxcbdj")}},
                 .moved_message = std::string(kShipmentLinesMovedText),
                 .gone_message = std::string(kShipmentLinesMovedText)};
    // A line the parts steps took up since it was read (lent, say) already moved its stock: it is theirs.
    if (row.Has("mxtdwid")) held.shown.push_back({"TDWID", row.Get("mxtdwid")});
    batch.AddHeld(held);
  }
  double left_cost = 0;  // what the work order's pieces that leave now cost
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    // The line as stored, and as the shipment leaves it (the rule's shipped form): a line waiting for
    // its shipment takes its pending quantity as its own and keeps it as what it shipped. Its stock moves
    // by what it has not moved yet; what it adds to its order stands.
    Row line;
    line.Set("TDWID", row.Get("mxtdwid"));
    line.Set("SL", row.Get("mxsl"));
    line.Set("XSL", row.Get("XSL"));
    line.Set("KCSL", row.Get("mxkcsl"));
    line.Set("KFID", IdNumber(row.Get("mxkfid")));
    line.Set("CBDJ", row.Get("mxcbdj"));
    Row shipped = ShippedPartLine(line);
    shipped.Set("SL", PlainDecimal(PartLineSignedQuantity(line)));
    std::vector<PartLineStockMove> moves = StockMovesOfPartLine(line, shipped);
    if (LeadingInteger(row.Get("mxkid")) != 1) {
      // Another document's line (a sale's) ships the pieces it still has to send, besides what it moved.
      const double pending = FiniteLeadingNumber(row.Get("XSL"));
      shipped.Set("SL", PlainDecimal(pending));
      moves.clear();
      if (!IsZeroNumber(pending)) moves.push_back({line.Get("KFID"), pending});
      shipped.Set("KCSL", PlainDecimal(MovedStock(line) + pending));
    } else {
      shipped.Set("KCSL", PlainDecimal(StockMovedInState(shipped)));
    }
    for (const PartLineStockMove& move : moves)
      batch.Add(DocumentService::MakeStockDeltaLine(move.warehouse, row.Get("pjid"), move.quantity, "",
                                                    DocumentTypeOptions(), ""));
    // The cost its pieces left at is recorded once: a line that recorded one keeps it.
    std::string cost;
    if (IsZeroNumber(FiniteLeadingNumber(row.Get("mxcbdj"))) && !moves.empty()) {
      cost = service
                 .QueryStock("select * from pjkc where pjkc.KFID = '" + IdNumber(moves.front().warehouse) +
                             "' and pjkc.PJID = '" + IdNumber(row.Get("pjid")) + "'")
                 .GetItem(1)
                 .Get("Price");
      if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    }
    shipped.Set("CBDJ", cost.empty() ? row.Get("mxcbdj") : cost);
    if (LeadingInteger(row.Get("mxkid")) == 1) {
      left_cost += PartLineCost(shipped) - PartLineCost(line);
    } else {
      // A sale's audit costs its lines' own quantity (SL), which the pieces sent now join.
      left_cost += std::fabs(FiniteLeadingNumber(shipped.Get("CBDJ")) * FiniteLeadingNumber(row.Get("XSL")));
    }
    batch.Add("update wxmx set SL = '" + EscapeSqlText(shipped.Get("SL")) + "',KCSL = '" +
              EscapeSqlText(shipped.Get("KCSL")) + "'" +
              (cost.empty() ? std::string() : ",CBDJ = '" + EscapeSqlText(cost) + "'") + " where ID='" +
              IdNumber(row.Get("mxid")) + "'");
    if (!Trim(row.Get("TYDID")).empty()) {
      const std::string text = PlainDecimal(FiniteLeadingNumber(row.Get("XSL")));
      const long long source = LeadingInteger(IdNumber(row.Get("TYDID")));
      batch.AddRelativeUpdate("wxmx", source, "TYSL =TYSL+" + text, SourceLineGoneText(source));
    }
  }
  if (!cost_posting.document_id.empty() && !IsZeroNumber(RoundToCents(left_cost))) {
    const Row head = service
                         .Query("select ID,KID,SH,DWID,YGID,KFID,MDID,JSBH from wxsj where ID = '" +
                                IdNumber(cost_posting.document_id) + "'")
                         .GetItem(1);
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    bool posts = cost_posting.posts;
    if (LeadingInteger(head.Get("KID")) != 1) {
      // A sale posts what its pieces cost as its kind's audit does: in a kind that posts stock leaving.
      DocumentTypeOptions options;
      if (std::string error = ReadKindOptions(service, head.Get("KID"), options); !error.empty())
        return error;
      posts = options.GetPostFinance() == "1" && options.GetStep1Direction().starts_with("o");
    }
    // Only an order audited by its own audit: one audited after its shipment costs the shipped pieces at
    // its audit, and one a manufacturer's settlement audited posts no stock of its own.
    if (posts && head.Get("SH") == "3" && LeadingInteger(head.Get("JSBH")) <= 0) {
      const PostingRows postings(
          service,
          {IdNumber(head.Get("ID")), head.Get("KID"), head.Get("YGID"), head.Get("KFID"), head.Get("MDID")},
          PostingTime());
      batch.Add(
          postings.PostingLine(kStockGoodsAccount, head.Get("DWID"), -std::fabs(RoundToCents(left_cost))));
    }
  }
  batch.Append(further);
  // Nothing waits and nothing else is asked: the shipment has nothing to store.
  if (batch.empty()) return {};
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
