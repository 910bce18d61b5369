// cancelaudit and delbill: a document's audit taken back, or the document deleted with the stock its
// lines moved given back; both refuse a document that another document already depends on.
#include <cmath>

#include "common/document_dependents.h"
#include "common/kind_cost_rule.h"
#include "common/text.h"
#include "server/transactions/bill_sql_handler.h"
#include "server/transactions/bill_sql_text.h"
#include "server/transactions/kind_options.h"

namespace vz {
namespace {

constexpr std::string_view kHeadMissing = "获取主单数据失败！";

// The record id that the peer sent: a positive whole number written in digits, else "". Nothing
// else of the text can reach a statement.
std::string GivenId(std::string_view text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty() || trimmed.size() > 18) return {};
  for (char c : trimmed) {
    if (c < '0' || c > '9') return {};
  }
  const long long value = std::stoll(trimmed);
  return value > 0 ? std::to_string(value) : std::string();
}

// Kinds that keep their posting and money lines as drafts while they are not audited: daily income,
// daily expense and transfer.
bool KeepsDrafts(std::string_view kind) {
  return kind == "7" || kind == "21" || kind == "38";
}

// The document's head, locked to the end of the transaction. "" or the refusal or MariaDB's text.
std::string LockHead(BillSqlHandler& handler, MysqlConnection& mysql, std::string_view document_id,
                     Row& head) {
  const std::string given = GivenId(document_id);
  if (given.empty()) return std::string(kHeadMissing);
  head = handler.QueryRow(mysql, "select * from wxsj where  ID = '" + given + "' limit 1 for update");
  if (!handler.last_error().empty()) return handler.last_error();
  if (head.GetID() < 1) return std::string(kHeadMissing);
  return {};
}

// Whether the kind's lines keep a moving average cost, from the kind's options as its saves read them.
// "" or MariaDB's text.
std::string ReadKindAverages(BillSqlHandler& handler, MysqlConnection& mysql, std::string_view kind_id,
                             bool& averages) {
  JsonObject options;
  const std::string failure = ReadKindOptions(handler, mysql, kind_id, options);
  averages = failure.empty() && options.GetValue("S1.a") == kAveragingCostMode;
  return failure;
}

}  // namespace

std::string BillSqlHandler::RefuseReversal(MysqlConnection& mysql, const Row& head, ReversalAsked asked) {
  const std::optional<std::string> refusal =
      ReversalRefusal(head, asked, [&](const std::string& sql) -> std::optional<Row> {
        // Read as committed now, whatever this transaction read before, and kept so to its end: a
        // receipt that settles the document meanwhile waits for the reversal, or is seen.
        Row row = QueryRow(mysql, sql + " lock in share mode");
        if (!last_error_.empty()) return std::nullopt;
        return row;
      });
  return refusal ? *refusal : last_error_;
}

std::string BillSqlHandler::ReversePartnerBalances(MysqlConnection& mysql, std::string_view document_id,
                                                   std::vector<std::string>& statements, bool with_charges) {
  const RowSet lines = QueryRows(mysql, " select * from djfygl where DJID ='" + IdText(document_id) +
                                            "' and (ZHID ='19' or ZHID ='101')" +
                                            (with_charges ? std::string() : std::string(kOwnPostings)));
  if (!last_error_.empty()) return last_error_;
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    const double amount = FiniteLeadingNumber(line.Get("JE"));
    if (!IsPositiveId(line.Get("DWID")) || IsZeroNumber(amount)) continue;
    AppendPartnerBalanceUpdate(statements, line.Get("DWID"), line.Get("ZHID") == "19" ? -amount : amount);
  }
  return {};
}

std::string BillSqlHandler::CancelWorkOrderAudit(std::string_view document_id, MysqlConnection& mysql,
                                                 bool with_charges) {
  // The head is locked before any plain read: a second cancel of the same document waits, then finds
  // it no longer audited, and never moves the balances back twice.
  Row head;
  if (std::string failure = LockHead(*this, mysql, document_id, head); !failure.empty()) return failure;
  const std::string id = std::to_string(head.GetID());
  const std::string kind = head.Get("KID");
  if (head.Get("SH") != "3") return "未审核单据，不需反审核！";

  if (std::string refusal = RefuseReversal(mysql, head, ReversalAsked::kCancelAudit); !refusal.empty())
    return refusal;

  std::vector<std::string> statements;
  // A failed read would leave balances where the posting moved them while its lines are deleted.
  if (std::string failure = ReversePartnerBalances(mysql, id, statements, with_charges); !failure.empty())
    return failure;
  const std::string own = with_charges ? std::string() : std::string(kOwnPostings);

  RowSet money_rows;
  RowSet posting_rows;
  if (KeepsDrafts(kind)) {
    money_rows = QueryRows(mysql, " select * from sfkmx where DJID ='" + id + "'");
    if (!last_error_.empty()) return last_error_;
    posting_rows = QueryRows(mysql, " select * from djfygl where DJID ='" + id + "'" + own);
    if (!last_error_.empty()) return last_error_;
  }
  statements.push_back("delete from sfkmx where DJID ='" + id + "'");
  statements.push_back("delete from djfygl where DJID ='" + id + "'" + own);
  statements.push_back("update wxsj set SHYG='',SHRQ='',SH='1' where ID='" + id + "'");
  if (KeepsDrafts(kind)) {
    // Each stored row goes back as a draft row, column for column.
    auto copy_as_drafts = [&](std::string_view table, const RowSet& rows,
                              std::initializer_list<const char*> columns) {
      std::string names;
      for (const char* column : columns) names += (names.empty() ? "" : ",") + std::string(column);
      for (int i = 1; i <= rows.GetCount(); ++i) {
        std::vector<std::string> values;
        for (const char* column : columns) values.push_back(rows.GetItem(i).Get(column));
        statements.push_back("insert into " + std::string(table) + " (" + names + ") values (" +
                             QuotedList(mysql, values) + ")");
      }
    };
    copy_as_drafts("cg_djfygl", posting_rows,
                   {"DJID", "ZHID", "DWID", "YGID", "KFID", "RQ", "JE", "KID", "MDID", "BZ", "FYLX"});
    copy_as_drafts("cg_sfkmx", money_rows,
                   {"DWID", "DJID", "RQ", "SFKDID", "SFKDKID", "JE", "BZ", "MDID", "TYPE", "KID", "ZHID"});
  } else if (kind == "8") {
    // The orders that the manufacturer settlement audited are not audited any more either.
    statements.push_back("update wxsj set SHYG='',SHRQ='',SH='1' where JSBH='" + id + "'");
  }
  return RunStatements(mysql, statements);
}

std::string BillSqlHandler::DeleteWorkOrder(MysqlConnection& mysql, std::string_view document_id) {
  Row head;
  if (std::string failure = LockHead(*this, mysql, document_id, head); !failure.empty()) return failure;
  const std::string id = std::to_string(head.GetID());

  if (std::string refusal = RefuseReversal(mysql, head, ReversalAsked::kDelete); !refusal.empty())
    return refusal;
  for (const DocumentKeeper& keeper : DocumentKeepers(id)) {
    const Row kept = QueryRow(mysql, keeper.select + " limit 1");
    if (!last_error_.empty()) return last_error_;
    if (kept.GetID() > 0) return keeper.message;
  }
  if (head.Get("SH") == "3") {
    if (std::string failure = CancelWorkOrderAudit(id, mysql, true); !failure.empty())
      return "反审核失败！\r\n\r\n   " + failure;
  }

  // Its reminders, follow-up answers and rewards and its contact cards go with it.
  std::vector<std::string> statements = DependentDeleteStatements(id);
  if (head.Get("SH") != "3") {
    // What a document posted without an audit goes too: a wage sheet's payment, or a carrier's charge
    // kept through an earlier un-audit, whose balance moves back as an audited document's does.
    if (std::string failure = ReversePartnerBalances(mysql, id, statements, true); !failure.empty())
      return failure;
    statements.push_back("delete from djfygl where DJID ='" + id + "'");
    statements.push_back("delete from sfkmx where DJID ='" + id + "'");
  }
  // A failed read would delete lines whose stock was never given back.
  const RowSet lines =
      QueryRows(mysql, " select wxmx.* from wxsj join wxmx on wxsj.ID=wxmx.DJID where wxsj.ID='" + id + "'");
  if (!last_error_.empty()) return last_error_;
  // Each line gives back what it moved, as it says (MovedStock): a line of a kind that does not count
  // stock gives back what its shipment moved and nothing else. A purchase's pieces leave the moving
  // average as they entered it; a transfer's mirror lines moved stock without a cost.
  bool averages = false;
  if (std::string failure = ReadKindAverages(*this, mysql, head.Get("KID"), averages); !failure.empty())
    return failure;
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    const bool with_cost = averages && Trim(line.Get("ZT")) != "DB" && !Trim(line.Get("DJ")).empty();
    const StockStatement stock =
        UpdateStock(mysql, line.Get("KFID"), line.Get("PJID"), -MovedStock(line),
                    with_cost ? AmountText(FiniteLeadingNumber(line.Get("DJ"))) : std::string(),
                    with_cost ? kAveragingCostMode : std::string_view(), "");
    if (!stock.error.empty()) return stock.error;
    if (!stock.statement.empty()) statements.push_back(stock.statement);
    TakeBackTakenOver(line, statements);
  }
  // The old-part intake the order's save made goes with the order, and the old parts it counted leave
  // stock as they came in, without a cost.
  const RowSet intakes = QueryRows(mysql, "select ID from wxsj where ZDYGID ='" + id + "' and KID ='" +
                                              std::string(kOldPartIntakeKind) + "' for update");
  if (!last_error_.empty()) return last_error_;
  for (int i = 1; i <= intakes.GetCount(); ++i) {
    const std::string intake = std::to_string(intakes.GetItem(i).GetID());
    const RowSet intake_lines =
        QueryRows(mysql, "select * from wxmx where DJID ='" + intake + "' for update");
    if (!last_error_.empty()) return last_error_;
    for (int j = 1; j <= intake_lines.GetCount(); ++j) {
      const Row line = intake_lines.GetItem(j);
      const StockStatement stock =
          UpdateStock(mysql, line.Get("KFID"), line.Get("PJID"), -MovedStock(line), "", "", "");
      if (!stock.error.empty()) return stock.error;
      if (!stock.statement.empty()) statements.push_back(stock.statement);
    }
    statements.push_back("delete from wxmx where DJID ='" + intake + "'");
    statements.push_back("delete from wxsj where ID ='" + intake + "'");
  }
  // The orders a deleted wage sheet settled are free again (an un-audit keeps the sheet and its marks).
  for (const char* start : {"delete from wxmx where DJID ='", "delete from wxyg where DJID ='",
                            "delete from wxfwxm where DJID ='", "delete from cg_sfkmx where DJID ='",
                            "delete from gzmx where DJID ='", "delete from cg_djfygl where DJID ='",
                            "delete from wxsj where ID ='", "update wxsj set JSID='' where JSID='",
                            "update wxsj set JSBH='',JSLB='',JSDWID='' where JSBH='"}) {
    statements.push_back(start + id + "'");
  }
  return RunStatements(mysql, statements);
}

}  // namespace vz
