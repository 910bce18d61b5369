/*
 * Forms a work order's money again from its stored head, part lines and services, with one part
 * line swapped for its state after the step or left out. The three reads feed the shared
 * head-money rule, and only figures that differ from the stored ones go into the update text.
 * Nothing is written here: the caller gets the update and the holds, and the holds have to run
 * before the step's own writes.
 */
#include "client/documents/order_line_totals.h"

#include <cmath>

#include "client/data/data_client.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "common/order_money.h"
#include "common/text.h"

namespace vz {

std::string FormOrderMoneyOfStep(DocumentService& service, long long order_id, long long line_id,
                                 const Row& after, bool charge_in_feedback, std::string_view moved_message,
                                 OrderMoneyOfStep& out) {
  out = {};
  const std::string order = std::to_string(order_id);
  const Row head =
      service.Query("select ID,KID,CLF,HJJE,JCF,YHHJ,CJHJ,HJFXX,JCFJSLX from wxsj where ID = '" + order + "'")
          .GetItem(1);
  // An empty head alone cannot tell a failed read from an absent order, so the error is asked
  // first. An absent order then answers "" with `out` left empty.
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  if (head.GetID() <= 0) return {};
  const RowSet stored_lines =
      service.Query("select ID,SL,XSL,JE,ZT,TDWID from wxmx where DJID = '" + order + "' order by ID");
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  const RowSet stored_services =
      service.Query("select ID,FWJE,JSLX from wxfwxm where DJID = '" + order + "'");
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;

  // The step's line as the step leaves it, in its place; none when the step deletes it.
  std::vector<Row> lines;
  // A `line_id` found among no stored lines leaves the set as read, and `after` is not added.
  for (int i = 1; i <= stored_lines.GetCount(); ++i) {
    const Row line = stored_lines.GetItem(i);
    if (line.GetID() != line_id)
      lines.push_back(line);
    else if (after.GetID() > 0)
      lines.push_back(after);
  }
  std::vector<Row> services;
  for (int i = 1; i <= stored_services.GetCount(); ++i) services.push_back(stored_services.GetItem(i));

  std::string set;
  for (const auto& [column, value] :
       FormOrderHeadMoney(head, lines, TotalsOfServices(services), charge_in_feedback)) {
    const double formed = RoundHalfAway(value, 2);
    // Both sides are rounded to two decimals, so different figures lie at least 0.01 apart and
    // half of that separates them from floating-point noise: stored 12.304 against formed 12.3 is
    // no change.
    if (std::fabs(RoundHalfAway(FiniteLeadingNumber(head.Get(column)), 2) - formed) < 0.005) continue;
    set += std::string(set.empty() ? "" : ",") + column + " = '" + PlainDecimal(formed) + "'";
    out.written.push_back(column);
  }
  if (!set.empty()) out.update = "update wxsj set " + set + " where ID = '" + order + "'";

  // The head's members the money is formed from, and those the update writes, as read.
  const std::string message(moved_message);
  HeldRow held{.table = "wxsj", .id = order_id, .moved_message = message, .gone_message = message};
  // Of HJJE and JCF one is typed and the other formed, so only the typed one is held here as an
  // input.
  for (const char* column : {"KID", "HJFXX", "JCFJSLX", charge_in_feedback ? "HJJE" : "JCF"})
    held.shown.push_back({column, head.Get(column)});
  // The typed figure is never formed, so never among those written.
  for (const std::string& column : out.written) held.shown.push_back({column, head.Get(column)});
  out.holds.push_back(HoldStatement(held));
  const std::string of_order = "DJID = '" + order + "'";
  for (std::string& hold :
       HoldRowsAsRead("wxmx", stored_lines, {"SL", "XSL", "JE", "ZT", "TDWID"}, of_order, moved_message))
    out.holds.push_back(std::move(hold));
  for (std::string& hold :
       HoldRowsAsRead("wxfwxm", stored_services, {"FWJE", "JSLX"}, of_order, moved_message))
    out.holds.push_back(std::move(hold));
  return {};
}

}  // namespace vz
