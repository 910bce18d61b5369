// The SQL verbs of a logged-in connection, and the six bill verbs whose document workers the server
// transactions supply by deriving from this class. A fresh instance serves one dispatch; it keeps no
// state between its operations.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/request/connection_table.h"
#include "server/request/save_keys.h"
#include "server/request/server_settings.h"

namespace vz {

class MysqlConnection;
class ReplyClaim;

// The answer of `upd` and `begin` for a connection that has no MySQL connection.
inline constexpr std::string_view kNoMysqlConnectionMessage = "没有连接到Mysql数据库！";
// The answer of a query verb (`select`, `readblob`, ...) to a statement that would write: its session
// reads only, and MariaDB refused the write (1792).
inline constexpr std::string_view kQueryVerbWriteRefusal =
    "查询命令只能读取，写入请用保存命令发送，没有执行！";
// The failure text of a query verb's statement: the connection's error, a write MariaDB refused in
// the read-only session told as such.
std::string QueryVerbFailure(const MysqlConnection& mysql);

// A statement of the host's own on a client's link (one the client's verbs would not take, such as a read
// bounded by SET STATEMENT ... FOR), answered as the `select` verb answers.
std::string SelectOwn(std::string_view sql, MysqlConnection& mysql);

class SqlHandler {
 public:
  virtual ~SqlHandler() = default;

  // The three query verbs: the `sql` field run as one statement on the connection's own MySQL
  // connection, answered with one object per row (`select`), one object holding the column list and
  // each row as separator-joined text (`selectpc`), or each row as the two Base64 buffers of a Row in
  // GBK (`selectpcmap`). A statement off the list of the verbs that read (client_statements.h) is refused
  // unsent, and one MariaDB refuses answers its message; both with code 300.
  // With a claim, the reply holds its room in its company's share as it grows, and a result beyond the
  // claim's bounds is refused with code 300 naming the bound.
  virtual std::string Select(std::string_view sql, MysqlConnection* mysql, ReplyClaim* claim = nullptr);
  virtual std::string SelectCompact(std::string_view sql, MysqlConnection* mysql,
                                    ReplyClaim* claim = nullptr);
  virtual std::string SelectMap(std::string_view sql, MysqlConnection* mysql, ReplyClaim* claim = nullptr);
  // `upd`: one statement of the list of the verbs that write (client_statements.h; anything else is
  // refused unsent); answers the new row's id (for an insert) and the affected-row count. With a
  // save key (the optional field `savekey`) a statement that writes rows runs in a transaction of its
  // own with the key's claim and stored reply (save_keys.h). Inside the sender's own transaction or
  // table locks it runs without its key, and its reply says so (kKeyNotKeptText).
  virtual std::string Update(MysqlConnection* mysql, std::string_view sql, const SaveKey& save_key = {});
  // `readblob`: the `sql` field run as `select` runs it, each value answered as Base64; with a claim the
  // reply holds its room as `select` does, and a result beyond it is refused with code 300.
  virtual std::string ReadBlob(std::string_view sql, MysqlConnection* mysql, ReplyClaim* claim = nullptr);
  // `begin`: a save batch, the whole request with its fields sql1, sql2, ... run in one transaction, each
  // statement from a save batch's list (client_statements.h), or refused whole. LOCK TABLES may stand only
  // first and UNLOCK TABLES only last (MariaDB commits at each): under the batch's locks the transaction
  // runs with autocommit off and is committed before the tables are let go, which they are at the batch's
  // end, stored or refused. A batch that runs longer than `whole_time` is ended and rolled back.
  virtual std::string RunBatch(MysqlConnection* mysql, std::string_view request,
                               std::chrono::milliseconds whole_time = kDefaultBatchTime);

  // The batch statements that the server settles itself: each answers the statement to run, "0"
  // for nothing to run, or a text containing "error:" that ends the batch.
  virtual std::string ApplyStockLine(MysqlConnection& mysql, std::string_view line);
  virtual std::string AllocateDocumentNumber(MysqlConnection& mysql, std::string_view directive);
  virtual std::string AllocateBaseNumber(MysqlConnection& mysql, std::string_view directive);

  // Rows changed (or read) by the connection's last statement.
  static std::uint64_t GetAffectedRows(const MysqlConnection& mysql);

  virtual std::string SaveBlob(const ConnectionRecord& record, std::string_view request);
  // `intofiles`: the export file of a query's INTO OUTFILE as Base64; with a claim its reply holds its room
  // as `select` does.
  virtual std::string ExportIntoFile(const ConnectionRecord& record, std::string_view request,
                                     ReplyClaim* claim = nullptr);

  // Bill verbs: each answers a whole reply text, which is sent as it is.
  virtual std::string BillSave(const ConnectionRecord& record, std::string_view request);
  virtual std::string BillComplaintSave(const ConnectionRecord& record, std::string_view request);
  virtual std::string BillWageSave(const ConnectionRecord& record, std::string_view request);
  virtual std::string BillSendGoods(const ConnectionRecord& record, std::string_view request);
  virtual std::string CancelAudit(const ConnectionRecord& record, std::string_view request);
  virtual std::string DeleteBill(const ConnectionRecord& record, std::string_view request);

 private:
  // `upd` with a key, outside any transaction and table lock of the sender.
  std::string KeyedUpdate(MysqlConnection& mysql, std::string_view sql, const SaveKey& key, bool insert);
  // `begin` whose first statement is LOCK TABLES: its key claimed and committed before the lock, its
  // reply stored after the commit (save_batch.cpp).
  std::string RunLockedBatch(MysqlConnection& mysql, std::string_view request, const SaveKey& key,
                             std::chrono::steady_clock::time_point deadline,
                             std::chrono::milliseconds whole_time);
};

// The guard of `upd` and of every batch statement: empty when the statement may run, else the
// refusal message. An UPDATE or DELETE must contain "where" somewhere (any case).
std::string CheckWhereClause(std::string_view statement);

// True for a statement that only reads: it begins with the word "select" and holds no word "into"
// (which would write a file or variables). Such a statement may run a second time on a reopened link.
bool IsPlainSelect(std::string_view statement);

// A save's hold of what its window showed (the compound "BEGIN NOT ATOMIC IF ... THEN SIGNAL ...; END IF;
// END" that the desk's hold routines write): it reads rows and nothing else.
bool IsHoldStatement(std::string_view statement);
// The holds a single-write verb (`saveblob`, `delpic`) carries in its fields hold1, hold2, ..., run in
// the write's own transaction before it; nothing when a field holds anything but a hold.
std::optional<std::vector<std::string>> RequestHolds(std::string_view request);

// The id that "SELECT LAST_INSERT_ID()" gives on the connection; 0 when that query fails.
long long GetLastInsertId(MysqlConnection& mysql);

// The version text (`xt`.`XTBB` of row 1) of the connection's database; empty when there is none.
std::string ReadDatabaseVersion(MysqlConnection& mysql);

}  // namespace vz
