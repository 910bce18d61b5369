// billsendgoods: the parts still to be sent for a document have been sent: each line the part line's
// rule says waits for its shipment takes its pending quantity as its own and keeps it as what it
// shipped, its stock moves by what it has not moved yet, and it records the cost its pieces left at
// unless it recorded one. A shipment moves stock, never the head's money: members of the head that a
// save, a posting or another verb owns are refused unless sent as stored (common/peer_members.h). A
// document audited before its shipment (a work order, a sale) posts the cost of the pieces that leave now,
// since its audit costed only the pieces that had left. A work order's freight state, carrier, way,
// vehicle and remark are its shipment row's.
#include <algorithm>
#include <cmath>
#include <optional>

#include "common/part_line_rule.h"
#include "common/peer_members.h"
#include "common/text.h"
#include "server/request/request_message.h"
#include "server/transactions/bill_sql_handler.h"
#include "server/transactions/bill_sql_text.h"
#include "server/transactions/head_columns.h"
#include "server/transactions/kind_options.h"
#include "server/transactions/money_members.h"
#include "server/transactions/peer_member_check.h"

namespace vz {
namespace {

std::string Upper(std::string_view column) {
  std::string text(column);
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

bool IsFreightFact(std::string_view column) {
  const std::string upper = Upper(column);
  return std::any_of(std::begin(kFreightFacts), std::end(kFreightFacts),
                     [&](const FreightFact& fact) { return fact.column == upper; });
}

}  // namespace

std::string BillSqlHandler::SendGoods(MysqlConnection& mysql, std::string_view request) {
  StartSave();
  JsonObject root;
  DocumentHeader header;
  if (std::string failure = ReadBillDocument(request, root, header); !failure.empty()) return failure;
  if (std::string failure = SpellAsDeclared("billsendgoods", "H", header); !failure.empty()) return failure;
  if (!IsPositiveId(header.Get("ID"))) return "获取更新单据ID失败！";
  const std::string id = IdText(header.Get("ID"));

  HeadColumns columns;
  HeadColumns::Pairs pairs;
  if (std::string failure = columns.Read(mysql, "wxsj"); !failure.empty()) return failure;
  if (std::string failure = columns.Collect(header, {"pjlist", "B"}, id, pairs); !failure.empty())
    return failure;
  // The head is locked before its lines are read: a second send of the same document waits, then
  // finds the pending quantities already sent instead of moving the stock twice.
  MysqlResult locked;
  if (std::string failure = LockStoredRow(mysql, "wxsj", id, "ID" + SaveTimeColumn(), &locked);
      !failure.empty())
    return failure;
  // The send's time comes with its head: no exchange of its own.
  TakeSaveTime(locked);
  // Only the freight members are the shipment's: every other member passes when it is sent as stored
  // and is written by no statement of the shipment.
  const Row stored = QueryRow(mysql, "select * from wxsj where ID = '" + id + "'");
  if (!last_error_.empty()) return last_error_;
  std::string others;
  HeadColumns::Pairs written;
  for (auto& [column, value] : pairs) {
    const std::optional<MemberClass> member_class =
        PeerMemberClass("billsendgoods", stored.Get("KID"), "H", column);
    if (member_class != MemberClass::kTyped) {
      if (!SameStoredValue(stored.Get(column), value)) others += (others.empty() ? "" : ",") + column;
      continue;
    }
    if (column == "ID") continue;
    written.emplace_back(std::move(column), std::move(value));
  }
  if (!others.empty()) return "发货只移动库存，不能更改单据的【" + others + "】！";
  pairs = std::move(written);
  // The shipment row is read under the head's lock, which every shipment takes before it writes one.
  const Row head =
      QueryRow(mysql, "select ID,KID,SH,FJPH,DWID,YGID,KFID,MDID,JSBH," + FreightFactsSql("wxsj") +
                          " from wxsj where ID = '" + id + "' lock in share mode");
  if (!last_error_.empty()) return last_error_;
  // A work order's freight members are its shipment row's (its head's columns of those names are its
  // visit's); a goods document's are its head's.
  const bool apart = ShipmentKeptApart(head);
  HeadColumns::Pairs freight;
  std::erase_if(pairs, [&](const auto& pair) {
    const bool fact = apart && IsFreightFact(pair.first);
    if (fact) freight.emplace_back(Upper(pair.first), pair.second);
    return fact;
  });
  std::string sent_state;
  bool state_sent = false;
  for (const auto& [column, value] : apart ? freight : pairs) {
    if (Upper(column) != "HFJG") continue;
    state_sent = true;
    sent_state = Trim(value);
  }
  // An order ships once: a shipped document, a work order or a sale, is not made to wait again (its lines
  // would ship a second time).
  if (state_sent && OrderShipped(head) && sent_state != "2" && sent_state != "3")
    return ShippedOrderReopenText(head.Get("FJPH"));

  std::vector<std::string> statements;
  if (!pairs.empty())
    statements.push_back("update wxsj set " + AssignmentList(mysql, pairs) + " where ID = '" + id + "'");
  const RowSet lines = QueryRows(mysql, "select * from wxmx where DJID = '" + id + "'");
  if (!last_error_.empty()) return last_error_;
  // A work order's lines ship by the part line's rule; another document's as they always did.
  const bool work_order_head = IdText(head.Get("KID")) == "1";
  double left_cost = 0;  // what the pieces that leave now cost, for a document audited before
  bool shipped_any = false;
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    // Only what waits for this shipment: a line the parts steps hold is theirs, a shipped line keeps
    // what it shipped, and a shipped order has nothing waiting.
    if (IsZeroNumber(PiecesAwaitingShipment(head, line))) continue;
    shipped_any = true;
    Row shipped = ShippedPartLine(line);
    std::vector<PartLineStockMove> moves = StockMovesOfPartLine(line, shipped);
    const bool work_order = work_order_head || IdText(line.Get("KID")) == "1";
    if (!work_order) {
      // Another document's line (a sale's) sends the pieces it still has to send, besides what it moved,
      // and keeps them as what it shipped, as the desk's shipment leaves it.
      const double pending = FiniteLeadingNumber(line.Get("XSL"));
      shipped.Set("SL", AmountText(pending));
      shipped.Set("XSL", AmountText(pending));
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
      if (IsZeroNumber(FiniteLeadingNumber(cost))) cost = price;
      const StockStatement moved =
          UpdateStock(mysql, move.warehouse, line.Get("PJID"), move.quantity, line.Get("DJ"), "1", price);
      if (!moved.error.empty()) return moved.error;
      if (!moved.statement.empty()) statements.push_back(moved.statement);
    }
    shipped.Set("CBDJ", cost);
    shipped.Set("KCSL", AmountText(moved_after));
    if (work_order)
      left_cost += PartLineCost(shipped) - PartLineCost(line);
    else  // a sale's audit costs its lines' own quantity (SL), which the pieces sent now join
      left_cost += std::fabs(FiniteLeadingNumber(cost) * FiniteLeadingNumber(line.Get("XSL")));
    statements.push_back("update wxmx set KCSL = '" + mysql.Escape(AmountText(moved_after)) + "',SL = '" +
                         mysql.Escape(shipped.Get("SL")) + "',XSL = '" + mysql.Escape(shipped.Get("XSL")) +
                         "',CBDJ = '" + mysql.Escape(cost) + "' where ID = '" + IdText(line.Get("ID")) + "'");
  }
  // The order has one freight state: what shipped its waiting lines marks it shipped, unless the peer
  // says which state it is in.
  if (shipped_any && !state_sent) {
    if (apart)
      freight.emplace_back("HFJG", "2");
    else
      statements.push_back("update wxsj set HFJG = '2' where ID = '" + id + "'");
  }
  if (apart && !freight.empty()) {
    const std::string record(kOrderShipmentTable);
    const Row stored = QueryRow(mysql, "select ID from " + record + " where DJID = '" + id + "' for update");
    if (!last_error_.empty()) return last_error_;
    if (stored.GetID() > 0) {
      statements.push_back("update " + record + " set " + AssignmentList(mysql, freight) + " where ID = '" +
                           std::to_string(stored.GetID()) + "'");
    } else {
      freight.emplace_back("DJID", id);
      statements.push_back("insert into " + record + " " + InsertList(mysql, freight));
    }
  }
  const double cents = RoundHalfAway(left_cost, 2);
  // Only an order audited by its own audit: one a manufacturer's settlement audited posts no stock of its
  // own.
  if (head.Get("SH") == "3" && !IsPositiveId(head.Get("JSBH")) && !IsZeroNumber(cents)) {
    JsonObject options;
    if (std::string failure = ReadKindOptions(*this, mysql, head.Get("KID"), options); !failure.empty())
      return failure;
    // Posted as the audit posts stock leaving an outgoing order, in a kind that posts to the books.
    if (options.GetValue("ip") == "1" && options.GetValue("S1.d") == "o,i")
      statements.push_back(
          "insert into djfygl (DJID,ZHID,DWID,YGID,KFID,KID,RQ,JE,MDID) values (" +
          QuotedList(mysql, {id, "39", head.Get("DWID"), head.Get("YGID"), head.Get("KFID"), head.Get("KID"),
                             SaveStamp(mysql), FormatFixed(-std::fabs(cents), 2), head.Get("MDID")}) +
          ")");
  }
  if (std::string failure = RunStatements(mysql, statements); !failure.empty()) return failure;
  return "{\"id\":" + JsonQuote(id) + "}";
}

}  // namespace vz
