// billsendgoods: the parts still to be sent for a document have been sent: each line's pending
// quantity becomes its quantity, moves the stock and records the cost it left at.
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
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    // A line the parts steps hold is theirs: waiting in the panel, or lent, returned or written off.
    if (!ShipmentSendsLine(line)) continue;
    const std::string pending = line.Get("XSL");
    const double quantity = LeadingNumber(pending);
    // Lines with nothing pending keep their quantity and cost as they are.
    if (!std::isfinite(quantity) || IsZeroNumber(quantity)) continue;
    const Row stock = QueryRow(mysql, "select * from pjkc where PJID = '" + mysql.Escape(line.Get("PJID")) +
                                          "' and KFID = '" + mysql.Escape(line.Get("KFID")) + "'");
    // Without its stock row read the line cannot be sent: its stock would not move.
    if (!last_error_.empty()) return last_error_;
    std::string cost = stock.Get("Price");
    if (cost.empty()) cost = line.Get("DJ");
    const StockStatement moved =
        UpdateStock(mysql, line.Get("KFID"), line.Get("PJID"), quantity, line.Get("DJ"), "1", cost);
    if (!moved.error.empty()) return moved.error;
    if (!moved.statement.empty()) statements.push_back(moved.statement);
    // The line says what it moved: the sent pieces besides what it moved before (none when it never
    // said), as the desk's shipment writes it.
    statements.push_back("update wxmx set KCSL = ifnull(KCSL, 0) + (" + AmountText(quantity) +
                         "),SL = '" + mysql.Escape(pending) + "',XSL = '0',CBDJ = '" + mysql.Escape(cost) +
                         "' where ID = '" + IdText(line.Get("ID")) + "'");
  }
  if (std::string failure = RunStatements(mysql, statements); !failure.empty()) return failure;
  return "{\"id\":" + JsonQuote(id) + "}";
}

}  // namespace vz
