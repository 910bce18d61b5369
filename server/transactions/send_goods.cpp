// billsendgoods: the parts still to be sent for a document have been sent: each line waiting for its
// shipment takes its pending quantity as its own, its stock moves by what it has not moved yet, and it
// records the cost its pieces left at unless it recorded one. The order's money stays as it is.
#include <cmath>

#include "common/part_line_rule.h"
#include "common/text.h"
#include "server/request/request_message.h"
#include "server/transactions/bill_sql_handler.h"
#include "server/transactions/bill_sql_text.h"
#include "server/transactions/head_columns.h"

namespace vz {

std::string BillSqlHandler::SendGoods(MysqlConnection& mysql, std::string_view request) {
  JsonObject root;
  DocumentHeader header;
  if (std::string failure = ReadBillDocument(request, root, header); !failure.empty()) return failure;
  if (!IsPositiveId(header.Get("ID"))) return "获取更新单据ID失败！";
  const std::string id = IdText(header.Get("ID"));

  HeadColumns columns;
  HeadColumns::Pairs pairs;
  if (std::string failure = columns.Read(mysql, "wxsj"); !failure.empty()) return failure;
  if (std::string failure = columns.Collect(header, {"pjlist", "B"}, id, pairs); !failure.empty())
    return failure;
  // The head is locked before its lines are read: a second send of the same document waits, then
  // finds the pending quantities already sent instead of moving the stock twice.
  if (std::string failure = LockStoredRow(mysql, "wxsj", id); !failure.empty()) return failure;

  std::vector<std::string> statements{"update wxsj set " + AssignmentList(mysql, pairs) + " where ID = '" +
                                      id + "'"};
  const RowSet lines = QueryRows(mysql, "select * from wxmx where DJID = '" + id + "'");
  if (!last_error_.empty()) return last_error_;
  // A work order's lines ship by the part line's rule; another document's as they always did.
  const bool work_order_head =
      IdText(QueryRow(mysql, "select KID from wxsj where ID = '" + id + "'").Get("KID")) == "1";
  if (!last_error_.empty()) return last_error_;
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    // A line the parts steps hold is theirs (waiting in the panel, or lent, returned or written off);
    // a line with nothing pending keeps its quantity and cost as they are.
    if (!ShipmentSendsLine(line) || IsZeroNumber(FiniteLeadingNumber(line.Get("XSL")))) continue;
    // A line waiting for its shipment takes its pending quantity as its own; one with a quantity of its
    // own keeps it. Its stock moves by what it has not moved yet, and what it adds to the order stands:
    // the head's money does not move.
    Row shipped = line;
    shipped.Set("SL", AmountText(PartLineSignedQuantity(line)));
    shipped.Set("XSL", "0");
    std::vector<PartLineStockMove> moves = StockMovesOfPartLine(line, shipped);
    const bool work_order = work_order_head || IdText(line.Get("KID")) == "1";
    if (!work_order) {
      // Another document's line (a sale's) sends the pieces it still has to send, besides what it moved.
      const double pending = FiniteLeadingNumber(line.Get("XSL"));
      shipped.Set("SL", AmountText(pending));
      moves.assign(1, {line.Get("KFID"), pending});
    }
    const double moved_after =
        work_order ? StockMovedInState(shipped) : MovedStock(line) + moves.front().quantity;
    // The cost its pieces left at is recorded once: a line that recorded one keeps it.
    std::string cost = line.Get("CBDJ");
    for (const PartLineStockMove& move : moves) {
      const Row stock = QueryRow(mysql, "select * from pjkc where PJID = '" + mysql.Escape(line.Get("PJID")) +
                                            "' and KFID = '" + mysql.Escape(move.warehouse) + "'");
      // Without its stock row read the line cannot be sent: its stock would not move.
      if (!last_error_.empty()) return last_error_;
      std::string price = stock.Get("Price");
      if (price.empty()) price = line.Get("DJ");
      if (!work_order || IsZeroNumber(FiniteLeadingNumber(cost))) cost = price;
      const StockStatement moved =
          UpdateStock(mysql, move.warehouse, line.Get("PJID"), move.quantity, line.Get("DJ"), "1", price);
      if (!moved.error.empty()) return moved.error;
      if (!moved.statement.empty()) statements.push_back(moved.statement);
    }
    statements.push_back("update wxmx set KCSL = '" + mysql.Escape(AmountText(moved_after)) + "',SL = '" +
                         mysql.Escape(shipped.Get("SL")) + "',XSL = '0',CBDJ = '" + mysql.Escape(cost) +
                         "' where ID = '" + IdText(line.Get("ID")) + "'");
  }
  if (std::string failure = RunStatements(mysql, statements); !failure.empty()) return failure;
  return "{\"id\":" + JsonQuote(id) + "}";
}

}  // namespace vz
