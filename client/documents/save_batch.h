// SaveBatch: the statements of one save that must all happen or none, composed in order and sent as one
// `begin` request. Besides plain SQL it carries the forms that the host settles inside the
// transaction: id placeholders ("_invoiceid_ insert ..." registers, '_invoiceid_' refers), numbering
// directives ("clBH,...", "clbasebh,...") and stock lines ("_pjkc,..."). The client never computes
// ids, numbers or stock itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class QueryRunner;

// The id placeholders in use, each carrying the id of one newly inserted record.
inline constexpr std::string_view kInvoiceIdPlaceholder = "_invoiceid_";  // a new wxsj head
inline constexpr std::string_view kIntakeIdPlaceholder = "_jjdid_";     // a work order's old-part intake head
inline constexpr std::string_view kComplaintIdPlaceholder = "_tsdid_";  // a new ts record
inline constexpr std::string_view kContactCardIdPlaceholder = "_khlxid_";  // a new khlx card
inline constexpr std::string_view kCategoryIdPlaceholder = "_pjlbid_";     // a new category tree node
inline constexpr std::string_view kClockIdPlaceholder = "_kqdid_";         // a new kqdk record
inline constexpr std::string_view kBaseIdPlaceholder = "_baseid_";         // a new khsj partner

// The document number that asks the host for the kind's next number.
inline constexpr std::string_view kAutoNumberText = "[自动]";
inline constexpr std::string_view kNoStatementsText = "没有sql语句";
// Refusals of a batch that the request format cannot carry whole.
inline constexpr std::string_view kEmptyStatementText = "保存的语句中有空语句，不能保存！";
inline constexpr std::string_view kAmpersandText = "保存的内容中不能有字符“&”，请修改后再保存：";
// The outcome of a batch that got no reply at all (no link, a failed send).
inline constexpr std::string_view kNoReplyText = "服务器未连接！";
// A save of a stored record that another desk deleted meanwhile.
inline constexpr std::string_view kRecordGoneText = "此单据已被删除，不能保存！";
// A record the window picked into a document or that its save posts to (a line's part, the head's
// partner, warehouse, store or money account, a technician, a source line) that another desk deleted
// before the save; the kind and name follow, then "已被删除，不能" + the action refused + "！"
// (ReferenceGoneText).
inline constexpr std::string_view kReferenceGoneStart = "此单据所选的";
inline constexpr std::string_view kSaveAction = "保存";
inline constexpr std::string_view kUnauditAction = "反审核";
inline constexpr std::string_view kDeleteAction = "删除";
// The kinds of record such a refusal names.
inline constexpr std::string_view kPartnerKind = "往来单位";
inline constexpr std::string_view kMoneyAccountKind = "帐户";
inline constexpr std::string_view kSourceLineKind = "引用单据";

// The text of a stock line: "_pjkc," + warehouse, part, signed quantity, unit cost, cost mode and
// fallback cost, each followed by ",". The quantity is a plain decimal number (no exponent, no
// grouping); the other fields go as given (ids as the caller holds them, the cost mode is the kind's
// business nature, only "3" changes the stored cost).
std::string StockDeltaLineText(std::string_view warehouse_id, std::string_view part_id, double quantity,
                               std::string_view unit_cost, std::string_view cost_mode,
                               std::string_view fallback_cost);
// A quantity, cost or amount as a plain decimal number: "-5", "2.5", "0".
std::string PlainDecimal(double value);

// What a save holds of a stored row it was shown: that the row still exists, and that each named column
// still holds the value shown ("" stands for NULL too). Whatever differs ends the save's batch with the
// operator's message, so nothing of it is stored: a record deleted meanwhile is never saved again and
// another desk's change is never written over.
struct ShownValue {
  std::string column;
  std::string value;
};
struct HeldRow {
  std::string table;
  long long id = 0;
  std::vector<ShownValue> shown;  // none: only the row's existence is held
  std::string moved_message;      // a shown column holds another value now
  std::string gone_message = std::string(kRecordGoneText);
};

// The statement that holds `row`: put first in a batch, it also locks the row to the batch's end, so a
// second desk's save of it waits for this one and then sees what it stored.
std::string HoldStatement(const HeldRow& row);
// The condition a list command puts into its own update or delete so that it acts only on a row still
// in the state it listed: "ID = '5' and ifnull(SH,'') = '0'".
std::string ShownCondition(const HeldRow& row);
// What a save holds of the child rows it replaces (a document's technicians, service items, lines):
// the parent has exactly the shown rows, none added or removed, and each still holds its shown values.
// Otherwise the save's batch ends with `moved_message`. Every check reads under lock, so a second
// desk's save of the same rows waits for this one.
struct HeldChildRows {
  std::string table;
  std::string parent_column;  // "DJID"
  long long parent_id = 0;
  std::vector<HeldRow> rows;  // each row's id and shown values; their table and messages are not read
  std::string moved_message;
};
std::string ChildRowsHoldStatement(const HeldChildRows& rows);
// The same routine for a condition that is not one row's columns: a statement that ends its batch with
// `message` when `select` finds a row, or, with `when_found` false, when it finds none. Batches that
// number a document lock the kind first, so a check that follows sees every save of that kind
// committed before it.
std::string RefusalStatement(std::string_view select, bool when_found, std::string_view message);

// "此单据所选的往来单位【X】已被删除，不能保存！": the record's name as the window showed it (or as the
// document stored it), its ID when there is none; the action refused in place of 保存 (反审核, 删除).
std::string ReferenceGoneText(std::string_view kind, std::string_view name, long long id,
                              std::string_view action = kSaveAction);
// What a save holds of a record it relies on without writing it (a partner, a money account, a
// warehouse): the row still exists when the batch runs, else the batch ends with `gone_message`. The
// share lock keeps a delete of it waiting until the save is stored, so the delete's guard then sees
// the use.
std::string ExistenceHoldStatement(std::string_view table, long long id, std::string_view gone_message);

// A write computed from a stored row's own value ("YE = YE + 30", "TYSL = TYSL - 2") loses no other
// desk's change, but on a row another desk deleted it matches nothing while the rest of the save is
// stored (a posting against no partner, a quantity taken over from no line). So it is only composed
// with the hold of its row's existence (HoldStatement, which also locks the row): appends that hold,
// unless `statements` already holds the row the same way, then "update <table> set <assignments>
// where ID ='<id>'". A row gone ends the batch with `gone_message`. Nothing is appended for an id not
// above 0.
void AppendRelativeUpdate(std::vector<std::string>& statements, std::string_view table, long long id,
                          std::string_view assignments, std::string_view gone_message);

// What a save holds of a set of rows it read (a document's lines, its postings): each row still exists
// with the named columns as read, and `set_condition` ("DJID = '5'") finds no row beyond them. Each
// statement ends the batch with `message`; they go first in the batch, like HoldStatement.
std::vector<std::string> HoldRowsAsRead(const std::string& table, const RowSet& rows,
                                        const std::vector<std::string>& columns,
                                        const std::string& set_condition, std::string_view message);

// A stored text of many entries (the company settings, a layout) that desks change an entry at a time.
// A save reads the text with its SHA-256 (the select's StoredTextSha256(column)), puts in the entries
// its window changed, each checked against what the window showed, and writes the text again behind
// StoredTextHold: another desk's save between the read and the write ends the batch with
// kStoredTextMovedText, and the save reads again (SaveWhileStoredTextMoves), so no entry is written over.
inline constexpr std::string_view kStoredTextMovedText = "设置已被他人同时保存，请重新保存！";
// An entry the window changed that another desk changed too since the window read it.
inline constexpr std::string_view kEntryChangedText = "已被他人更改，不能保存！";
std::string StoredTextSha256(std::string_view column);
std::string StoredTextHold(std::string_view table, long long id, std::string_view column,
                           std::string_view sha256, std::string_view message = kStoredTextMovedText);
// Runs `save` (a read, then its batch behind StoredTextHold) again while its refusal is
// kStoredTextMovedText, three runs at most; the last refusal, or "".
std::string SaveWhileStoredTextMoves(const std::function<std::string()>& save);

// What came back for a sent batch.
struct SaveBatchResult {
  // Empty on success; otherwise the message to show (a refusal before sending, the host's message).
  std::string error;
  // The host's whole reply when the batch ran.
  std::string reply;

  bool ok() const { return error.empty(); }
  // The id that the host gave a registered placeholder ("_invoiceid_"), "" when none.
  std::string GetId(std::string_view placeholder) const;
};

// The document a save's reply (a batch's, settled after the link lost it) says was stored: the shown
// one (`shown_id`) when it was stored before, else the new head's id; "" for a refusal.
std::string SettledDocumentId(const std::string& reply, std::string_view shown_id);

class SaveBatch {
 public:
  // A plain statement, run as it stands after its placeholder reference (if any) is resolved.
  void Add(std::string statement);
  // Several plain statements in order (a caller's extra statements).
  void Append(const std::vector<std::string>& statements);
  // The placeholder directly followed by the insert: the insert's new id is kept under the name.
  void AddRegisteredInsert(std::string_view placeholder, std::string_view insert_statement);
  // "clBH," placeholder "," number "," kind ",": the host numbers the head inserted under the
  // placeholder ("[自动]" for the kind's next number, else the typed number, which the host escapes).
  void AddDocumentNumbering(std::string_view placeholder, std::string_view number, std::string_view kind_id);
  // "clbasebh," placeholder "," table "," prefix: the host gives a new master record its code.
  void AddMasterNumbering(std::string_view placeholder, std::string_view table, std::string_view prefix);
  // A stock line as StockDeltaLineText makes it; a quantity of 0 still travels (the host skips it).
  void AddStockDelta(std::string_view warehouse_id, std::string_view part_id, double quantity,
                     std::string_view unit_cost, std::string_view cost_mode, std::string_view fallback_cost);

  // Holds what the window showed of a stored row (HoldStatement).
  void AddHeld(const HeldRow& row);
  // Holds the child rows a save replaces (ChildRowsHoldStatement).
  void AddHeldChildRows(const HeldChildRows& rows);
  // A write computed from the row's stored value, with the hold of the row (AppendRelativeUpdate).
  void AddRelativeUpdate(std::string_view table, long long id, std::string_view assignments,
                         std::string_view gone_message);
  // Holds a condition (RefusalStatement).
  void AddRefusal(std::string_view select, bool when_found, std::string_view message);
  // A save of a stored row that writes only what the operator changed: of `columns`, those whose value
  // in `row` differs from `shown` (the row as the window read it) are held at their shown value, with
  // the row's existence, and then written, in one update of just those columns. A column another desk
  // changed meanwhile ends the batch with `moved_message`, a row it deleted with `gone_message`.
  // Nothing is added when no column differs; answers whether anything was.
  bool AddHeldUpdate(std::string_view table, long long id, const Row& shown, const Row& row,
                     const std::vector<std::string>& columns, std::string_view moved_message,
                     std::string_view gone_message = kRecordGoneText);

  // A setting of one value (a sysinfo row's SZ) as the window showed it: `shown` is its row as read (ID
  // 0: there was none). The row is held at its shown SZ and written with `value`; with none shown, a
  // row of `key` is inserted unless another desk stored one meanwhile. Another desk's change or delete
  // ends the batch with a message naming the setting: `kind`【`name`】 (`name` also the MC of a row
  // inserted).
  void AddHeldSetting(const Row& shown, std::string_view key, std::string_view value, std::string_view name,
                      std::string_view kind = "设置");

  const std::vector<std::string>& statements() const { return statements_; }
  bool empty() const { return statements_.empty(); }
  std::size_t size() const { return statements_.size(); }

  // The refusal that keeps the batch from being sent, "" when it may go: no statement; an update or
  // delete without "where"; an empty statement (the host would stop reading there and commit only
  // the statements before it); a "&" (it ends a request field, so the rest of the statement would
  // be lost or read as another statement).
  [[nodiscard]] std::string CheckBeforeSending() const;
  // Checks, then sends the batch through the runner and waits for the reply.
  [[nodiscard]] SaveBatchResult Send(QueryRunner& runner) const;

 private:
  std::vector<std::string> statements_;
};

}  // namespace vz
