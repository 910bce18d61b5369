// The host's SQL service with the bill verbs served: a peer sends one whole document as JSON and the
// server turns it into statements of its own, all inside one transaction on the caller's MySQL
// connection, committed when the document's worker succeeds and rolled back otherwise.
//
// An instance serves one request (the dispatcher makes one per request): it remembers, for the
// transaction it runs, the stock rows that its queued statements create or move.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_object.h"
#include "common/reversal_refusal.h"
#include "common/row.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/request_context.h"
#include "server/request/sql_handler.h"
#include "server/transactions/document_header.h"
#include "server/transactions/stock_row.h"

namespace vz {

class BillSqlHandler : public SqlHandler {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  // `now` gives the date and time written into the rows and used for numbering periods, read once per
  // save (tests). Without it a save takes MariaDB's time (SaveTime), the clock of now() in its statements.
  explicit BillSqlHandler(Clock now = nullptr);

  // billsave: the work-order save in its own transaction; the reply carries {"id","BH","DWID"}.
  std::string BillSave(const ConnectionRecord& record, std::string_view request) override;

  // The worker of billsave: answers the result object's JSON text, or the failure message. Runs
  // inside the caller's transaction and never ends it.
  std::string SaveWorkOrder(MysqlConnection& mysql, std::string_view request);

  // billtssave, billgzsave and billsendgoods: the complaint, wage-sheet and send-goods savers, each
  // in its own transaction like billsave; their replies carry the worker's result object.
  std::string BillComplaintSave(const ConnectionRecord& record, std::string_view request) override;
  std::string BillWageSave(const ConnectionRecord& record, std::string_view request) override;
  std::string BillSendGoods(const ConnectionRecord& record, std::string_view request) override;
  // cancelaudit and delbill: field `sql` holds the document's record id; the reply has empty data.
  std::string CancelAudit(const ConnectionRecord& record, std::string_view request) override;
  std::string DeleteBill(const ConnectionRecord& record, std::string_view request) override;

  // The savers' workers, run inside the caller's transaction: the result object's JSON text
  // ({"id","BH"}, or {"id"} for send goods) or the failure message.
  std::string SaveComplaint(MysqlConnection& mysql, std::string_view request);
  std::string SaveWageSheet(MysqlConnection& mysql, std::string_view request);
  std::string SendGoods(MysqlConnection& mysql, std::string_view request);

  // Sets an audited document back to not audited: its posting and money lines go (back to drafts
  // for the kinds that keep drafts), its partners' balances move back. Refuses a document that a
  // manufacturer settlement audited, that another document settled, or whose work order a wage
  // sheet counted by audit date. "" on success, else the refusal or MariaDB's text. Runs its
  // statements inside the caller's transaction.
  // A carrier's charge booked on the document (FYLX "7", the logistics cost posting's own line) stays
  // unless `with_charges` (a delete takes it too).
  std::string CancelWorkOrderAudit(std::string_view document_id, MysqlConnection& mysql,
                                   bool with_charges = false);
  // Deletes a document with its lines, staff, services, drafts and wage lines, cancelling its audit
  // first and giving back the stock its lines moved (with their price, when the kind's layout keeps a
  // moving average cost); the documents it settled are released. The
  // records that name it go with it or keep it as DocumentKeepers and DependentDeleteStatements say.
  std::string DeleteWorkOrder(MysqlConnection& mysql, std::string_view document_id);
  // Whether the stored document `head` may be taken back as `asked` (ReversalRefusal): "" when it
  // may, else the refusal or MariaDB's text. Every verb that takes back an audit asks it.
  std::string RefuseReversal(MysqlConnection& mysql, const Row& head, ReversalAsked asked);
  // The balance changes that take back what a posted document's partner lines (accounts 19 and
  // 101) moved, appended to `statements`. "" or MariaDB's text.
  std::string ReversePartnerBalances(MysqlConnection& mysql, std::string_view document_id,
                                     std::vector<std::string>& statements, bool with_charges = false);
  // The condition that leaves a carrier's charge out of a document's own posting lines.
  static constexpr std::string_view kOwnPostings = " and (FYLX is null or FYLX<>'7')";

  // The next sequence number (NO) of a document kind and its number (BH): built from the kind's
  // pattern when `number` is "[自动]", else `number` as given. Locks the kind's `klb` row until the
  // transaction ends, so saves of one kind take their numbers in turn. `error` is empty on success.
  struct DocumentNumber {
    std::string error;
    long long sequence = 0;
    std::string number;
    std::string stamp;  // the save's time (SaveTime) the period was read by, as ZDRQ holds it
  };
  DocumentNumber NextDocumentNumber(MysqlConnection& mysql, std::string_view number,
                                    std::string_view kind_id);
  // Numbers a new document from its header's "BH" and "KID": sets the header's "NO" and "BH" to
  // the next sequence number and number, and its "ZDRQ" to the time whose period they were counted
  // in. "" or the failure.
  std::string NumberNewDocument(MysqlConnection& mysql, DocumentHeader& header);

  // The pair's stock row (both ids number texts) as this run first read it "for update"; later asks in
  // the same run take that reading, which the statements handed out meanwhile have not changed.
  std::optional<StockRow> LockedStockRow(MysqlConnection& mysql, const std::string& warehouse,
                                         const std::string& part);

  // The statement that moves `quantity` (signed; positive into the warehouse) of a part in a
  // warehouse: an update or insert of its `pjkc` row, or no statement for a zero quantity. Reads the
  // stock row under a lock that lasts to the end of the transaction; counts the statements that
  // this instance handed out before for the same row as already run. Cost mode "3" keeps a moving
  // average cost. `error` (which contains "error") is empty on success.
  struct StockStatement {
    std::string error;
    std::string statement;
  };
  StockStatement UpdateStock(MysqlConnection& mysql, std::string_view warehouse_id, std::string_view part_id,
                             double quantity, std::string_view unit_price, std::string_view cost_mode,
                             std::string_view fallback_cost);

  // The posting of an audited document's money: money lines (sfkmx), posting lines (djfygl) and the
  // partners' balance changes, appended to `statements` (emptied first). Answers "" or the failure
  // message. PostSettlement serves work orders, goods documents and the daily income and expense
  // vouchers (kinds 7 and 21, posted as the desk posts them, each row with the sign of the money it
  // moves), PostSettlementLines the receivable and payable documents (kinds 4 and 5). Nothing is sent
  // on the connection but the reading of the save's time when the save has none yet (SaveTime).
  std::string PostSettlement(MysqlConnection& mysql, std::string_view document_id,
                             const DocumentHeader& header, const JsonObject& options, double parts_cost,
                             std::vector<std::string>& statements);
  std::string PostSettlementLines(MysqlConnection& mysql, std::string_view document_id,
                                  const DocumentHeader& header, const JsonObject& options,
                                  std::vector<std::string>& statements);

  // The time a save stamps its rows with (its number's date and ZDRQ, the dates of its lines, postings
  // and log), whatever the host machine's clock reads: the clock given, else MariaDB's, read once per run
  // of the save's transaction (each worker starts a save: StartSave), so that one save has one time. A save
  // that reads a row first takes the time with it (TakeSaveTime: the kind's row it numbers by, the stored row
  // it locks); else it is read on its own. The host's clock only when MariaDB's cannot be read (the save then
  // fails on its link).
  std::chrono::system_clock::time_point SaveTime(MysqlConnection& mysql);
  // SaveTime as the rows hold it: "YYYY-MM-DD HH:MM".
  std::string SaveStamp(MysqlConnection& mysql);
  // A new save: the next SaveTime reads the clock again.
  void StartSave();
  // Takes MariaDB's time read with a row (its column kKindRowNow, document_numbering.h) as the save's,
  // when the save has none yet.
  void TakeSaveTime(const MysqlResult& row);
  // The column that reads MariaDB's time with a row for TakeSaveTime: ", unix_timestamp() as ...".
  static std::string SaveTimeColumn();

  // The audit's stamps of a document that becomes audited (SH 3) with `header`, where the header carries
  // none (absent or blank, its name in any case): SHYG the name of the link's operator, SHRQ MariaDB's
  // time of the save (SaveStamp; its date alone when `date_only`), as the desk stamps an audit. A receipt
  // settles only a document audited with its auditor. "" or MariaDB's text.
  std::string FormAuditStamps(MysqlConnection& mysql, DocumentHeader& header, bool date_only);

  // The next code of a master-record table after its newest record's (prefix + "-0001" for the
  // first); locks that record until the transaction ends. A text beginning "error" on failure.
  std::string AssignBaseNumber(MysqlConnection& mysql, std::string_view table, std::string_view prefix);

  // A read as Rows (NULL reads as ""). Both reset the last error and keep MariaDB's text on failure;
  // QueryRow answers the first row, or every column empty when there is none.
  RowSet QueryRows(MysqlConnection& mysql, std::string_view sql);
  Row QueryRow(MysqlConnection& mysql, std::string_view sql);
  const std::string& last_error() const { return last_error_; }

  static bool ContainsText(const std::vector<std::string>& list, std::string_view text);

  // The spreadsheet import, reached by no verb yet: field `sql` holds {"KMC": kind code, "excel":
  // [row objects]}. The wrapper runs the worker in its own transaction and answers 200 with empty
  // data, or 300 with the worker's message. The worker only reads the rows (the first row's names,
  // with "HHZT" and "RQ" added when missing, and each row's values) and writes nothing; it answers
  // "" or "参数解析错误！" / "解析JS excel 失败" for a text that does not parse.
  std::string ImportBills(const ConnectionRecord& record, std::string_view request);
  std::string ImportSpreadsheetBills(MysqlConnection& mysql, std::string_view text);

 private:
  // What the statements handed out by UpdateStock will have done to one stock row by the time they
  // run: later movements of the same row build on it.
  struct PendingStock {
    bool created = false;  // an insert was handed out for the row
    double quantity = 0;   // the quantity moved so far
    bool price_set = false;
    double price = 0;
  };

  // Starts a save's transaction, with the claim of its key when it has one, in one exchange: true when
  // both are made, false when the claim failed (the transaction still to be rolled back), nothing when
  // the start failed.
  static std::optional<bool> OpenSave(MysqlConnection& mysql, const SaveKey& key);
  // Ends a save's transaction with its commit, the reply stored under its key before it in the same
  // exchange. False with the connection's error.
  static bool CloseSave(MysqlConnection& mysql, const SaveKey& key, std::string_view reply);

  // Runs `work` in a transaction of its own, again while MariaDB gives it up to end a deadlock. `work`
  // answers true with the reply's data in `answer`, or false with the failure there; 200 commits,
  // 300 (with `no_data` as data) rolls back. With a save `key` (save_keys.h) the reply is stored with
  // the key, and a save whose key is stored is answered with its first reply instead of running.
  std::string RunInTransaction(const ConnectionRecord& record, std::string_view no_data,
                               const std::function<bool(MysqlConnection&, std::string&)>& work,
                               const SaveKey& key = {});
  // The frame of the document savers and of the two id verbs: begin, run the worker, commit on
  // success or roll back and answer 300 with the worker's text.
  std::string RunSaver(const ConnectionRecord& record, std::string_view request,
                       std::string (BillSqlHandler::*worker)(MysqlConnection&, std::string_view));
  std::string RunIdVerb(const ConnectionRecord& record, std::string_view request,
                        const std::function<std::string(MysqlConnection&, std::string_view)>& worker);

  // Whether the warehouse keeps old parts (its stock moves JJSL, not Qty), read once per run.
  std::optional<bool> KeepsOldParts(MysqlConnection& mysql, const std::string& warehouse);

  Clock now_;
  // The staff ID the link the request came on logged in as (RunSaver); "" for a worker run directly.
  std::string operator_id_;
  // The stock rows and warehouses this run has read; the statements it hands out run only at its end, so
  // a row read again would read the same.
  std::map<std::pair<std::string, std::string>, StockRow> read_stock_;
  std::map<std::string, bool> old_part_warehouses_;
  // MariaDB's time of the save running (SaveTime); none before its first reading.
  std::optional<std::chrono::system_clock::time_point> save_time_;
  std::string last_error_;
  std::map<std::pair<std::string, std::string>, PendingStock> pending_stock_;
};

// Appends the partner-balance change of `khsj`.`YE` by a signed amount after the hold of the partner's
// row (AppendRelativeUpdate): a partner deleted meanwhile ends the transaction naming it. False, with
// nothing appended, when the partner id is not a positive number.
bool AppendPartnerBalanceUpdate(std::vector<std::string>& statements, std::string_view partner_id,
                                double amount);

// Puts the bill verbs into the host: every request's SQL service becomes a BillSqlHandler.
void InstallServerTransactions(RequestContext& context);

}  // namespace vz
