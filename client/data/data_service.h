// DataService: the client's common data service. Windows reach the server through it for the login,
// selects (with or without an error window), paged list queries, single-value lookups, combo and
// category-tree contents, the document-number check, save batches, service verbs and blobs. It holds no connection of its own:
// each operation goes through DataClient, directly or through a fresh QueryRunner.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/data_service_controls.h"
#include "client/data/page_state.h"
#include "client/data/query_runner.h"
#include "common/pager.h"
#include "common/row.h"
#include "common/sql_value_builder.h"

namespace vz {

class DataClient;

// The version of the company database that this client is written for.
inline constexpr std::string_view kClientVersion = "2.30";
inline constexpr std::string_view kWrongLoginText = "您输入的操作员号或密码错误！";
inline constexpr std::string_view kVersionWarningTitle = "警告";
inline constexpr std::string_view kVersionWarningText =
    "系统版本错误！！\r\n\r\n  "
    "系统发现当前程序和数据库版本不同，只能用作查看，如果继续录入保存数据会使数据库发生错误。";
inline constexpr std::string_view kKindNotFoundText = "取库名称失败！";
inline constexpr std::string_view kNumberTakenText = "编号不能重复，请重新输入唯一的编号！";

// True when the staff row of a login comes from a database of another version: the login window then
// warns and goes on.
bool NeedsVersionWarning(const Row& staff);

// Turns a condition text into one that can follow a table name: a leading lower-case "and" or "or"
// becomes " where ", and a text that begins with neither "where" nor "order" gets " where " in front.
// The caller's variable receives the result, and a copy is returned.
std::string NormaliseSqlCondition(std::string& condition);

class DataService {
 public:
  explicit DataService(DataClient& client, QueryRunner::MessageShower show_message = {});

  // The operator's staff row, with the fields the host adds ("version"); an empty row when nothing
  // matched or the request failed (the last error then says why). The code and password are escaped.
  Row LogIn(std::string_view company_id, std::string_view staff_code, std::string_view password,
            std::string_view database);
  // The silent login after a lost link (DataClient::LogInAgain): the same company, database and
  // operator as the last accepted login, with his current password; the row as LogIn gives it.
  Row LogInAgain();

  // Whether the logged-in operator holds a right (the shell's permission check, asked silently).
  using PermissionCheck = std::function<bool(const std::string& code)>;
  void SetPermissionCheck(PermissionCheck check) { permission_check_ = std::move(check); }

  // The rows of "select ID," + column + " from " + table + condition as combo items. Rows of kfsj,
  // kjkm and sysinfo are listed only when the operator holds "911", "912" or "914" + the row's ID.
  // The add-extra flag 1 appends "--------" (-1) and "--增加--" (-2).
  ComboFill FillComboFromTable(std::string_view table, std::string_view column, std::string& condition,
                               std::optional<long long> select_id = std::nullopt, int add_extra = 0);
  // The roots, then the table's categories placed under their parents, ordered by PX among siblings.
  std::vector<CategoryNode> LoadCategoryTree(std::string_view table,
                                             const std::vector<std::string>& root_captions,
                                             const std::vector<long long>& root_ids,
                                             const std::vector<int>& icons, std::string_view condition,
                                             int caption_mode);
  // Inserts a category "分类" under the parent, last among its children; its id, or 0 when the insert
  // failed (the error is then shown and the tree gets no item).
  long long AddCategoryNode(std::string_view table, long long parent_id);

  // True when the number must not be used: another record of the kind holds it (its message is
  // shown), or the kind cannot be resolved. The caller gives its edit box the focus on true.
  bool CheckDocumentNumberTaken(std::string_view kind, std::string_view column, std::string_view number,
                                std::string_view current_id);
  // The column of the first row that the normalised condition selects; "" when there is none.
  std::string LookupValue(std::string_view table, std::string_view column, std::string& condition);
  // The BH of the table's row with the highest id.
  std::string GetLastCode(std::string_view table);

  // 1 when the last error is not empty and the flag is 1 (the error is then shown), else 0.
  int ReportLastError(int show = 0);
  std::string GetLastError() const;

  std::string ExecuteBatch(const std::vector<std::string>& statements);
  // A batch that changes the logged-in operator's own password (DataClient::ExecuteOwnPasswordChange).
  std::string ExecuteOwnPasswordChange(const std::vector<std::string>& statements,
                                       std::string_view staff_code, std::string_view new_password);
  // Empties the company tables named at one moment, through the host (`emptytables`, TRUNCATE on its own
  // login, which starts their ID counters again). "" when they were emptied, else the host's refusal;
  // `hosts_own` tells a refusal of a table that is the host's own, which no client empties or restores.
  std::string EmptyTables(const std::vector<std::string>& tables, bool* hosts_own = nullptr);
  // A restore of the company database through the host (`migratedb`, the operator's restore right asked
  // by the host too). HoldForRestore before its first table is emptied: from then on no host sharing
  // the server serves the database to anyone else, and every other link of the company is ended.
  // MigrateRestored once every table is back, with the migrations the archive's own record named (none when
  // it had no record): the host runs the steps that record lacks and serves the database again once they
  // succeed; before it, the save keys the archive holds go to the host, which answers every other key of
  // a save made before the hold that the restore took the save back. Each "" when the host did so, else
  // its message.
  std::string HoldForRestore();
  std::string MigrateRestored(const std::vector<std::string>& archive_record,
                              const std::vector<std::string>& archive_keys = {});
  // "sign=" + verb + "&" + fields; the raw reply whatever its code.
  std::string CallService(std::string_view verb, std::string_view fields);
  std::string PostServiceRequest(std::string_view verb, std::string_view fields);
  // The bytes into one column (DataClient::SaveBlob), `holds` holding what the sender showed of it.
  std::string SaveBlob(std::string_view table, std::string_view column, std::string_view bytes,
                       std::string_view where, const std::vector<std::string>& holds = {});
  // The first value of the first row, Base64-decoded; empty bytes on any failure.
  std::string ReadBlob(std::string_view sql);

  Row SelectRow(std::string_view sql, int show = 0);
  RowSet SelectRows(std::string_view sql, int show = 0);
  Pager QueryPage(PageState& state);

  SqlValueBuilder& value_builder() { return value_builder_; }

 private:
  QueryRunner Runner() const { return QueryRunner(client_, show_message_); }

  DataClient& client_;
  QueryRunner::MessageShower show_message_;
  QueryRunner batch_runner_{client_, show_message_};
  PermissionCheck permission_check_;
  SqlValueBuilder value_builder_;
};

}  // namespace vz
