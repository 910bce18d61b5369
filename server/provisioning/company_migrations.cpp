#include "server/provisioning/company_migrations.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <set>
#include <thread>

#include "server/mysql/company_account_file.h"
#include "server/provisioning/company_indexes.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_server_setup.h"
#include "server/provisioning/order_shipment_upgrade.h"
#include "server/provisioning/part_line_repair.h"
#include "server/provisioning/part_line_upgrade.h"
#include "server/provisioning/restore_hold.h"
#include "server/provisioning/template_print_forms.h"
#include "server/request/company_readiness.h"
#include "server/request/host_stop.h"
#include "server/request/reply.h"
#include "server/request/save_keys.h"

namespace vz {
namespace {

constexpr unsigned kAccessDenied = 1045;
constexpr unsigned kDeadlock = 1213;
constexpr unsigned kLockWaitTimeout = 1205;
constexpr unsigned kDuplicateKey = 1062;
constexpr unsigned kNoSuchTable = 1146;
constexpr unsigned kNoSuchDatabase = 1049;
// How often a step that lost a deadlock or a lock wait is run again before the database is given up.
constexpr int kStepRuns = 5;
// How many waits of kMigrationLockWaitSeconds a restored database's record waits for another host's run.
constexpr int kRestoredRecordLockWaits = 12;

struct StepContext {
  MysqlConnection& connection;
  const MigrationLog& log;
  const std::string& database;
};

struct Migration {
  std::string_view name;
  // Changes rows only: runs in a transaction that records it. Otherwise it changes the structure
  // (MariaDB commits each such statement by itself) and finds its change made when run again.
  bool rows_only;
  bool (*run)(const StepContext& step, std::string& error);
  // The tables the step reads; a database without one of them (no company database) has nothing for it.
  std::initializer_list<std::string_view> reads = {};
};

bool ConvertEngines(const StepContext& step, std::string& error) {
  (void)ConvertTablesToInnodb(step.connection, step.log, error);
  return error.empty();
}

bool MakeSaveKeyTable(const StepContext& step, std::string& error) {
  if (EnsureSaveKeyTable(step.connection)) return true;
  error = step.connection.error();
  return false;
}

bool AddColumns(const StepContext& step, std::string& error) {
  (void)AddMissingCompanyColumns(step.connection, step.log, error);
  return error.empty();
}

bool AddIndexes(const StepContext& step, std::string& error) {
  (void)AddMissingCompanyIndexes(step.connection, step.log, error);
  return error.empty();
}

bool BringPartLines(const StepContext& step, std::string& error) {
  const PartLineUpgrade lines = BringPartLinesUpToDate(step.connection, step.log, error);
  if (!error.empty()) return false;
  if (lines.intakes_made > 0)
    step.log("退旧件移入单独的旧件入库单：" + std::to_string(lines.intakes_made) + " 单");
  if (lines.returns_marked > 0)
    step.log("退旧明细补记出入库数量：" + std::to_string(lines.returns_marked) + " 行");
  return true;
}

// Lines that older steps left at odds with the part line's rules (a step word over the payer, an amount
// signed against its quantity, a parts total apart from its lines). Said as counts alone: an older
// database may hold thousands of such rows, and the host's output is no place to list them.
bool BringLinesUnderRules(const StepContext& step, std::string& error) {
  const PartLineRepair done = BringPartLinesUnderTheRules(step.connection, {}, error);
  if (!error.empty()) return false;
  if (done.payers_set + done.amounts_signed + done.heads_formed > 0)
    step.log("配件明细按现行规则改记：结算方 " + std::to_string(done.payers_set) + " 行，金额符号 " +
             std::to_string(done.amounts_signed) + " 行，材料费 " + std::to_string(done.heads_formed) +
             " 单");
  if (done.audited_left > 0)
    step.log("已审核工单中与配件规则不符之处未改：" + std::to_string(done.audited_left) + " 处");
  return true;
}

bool FormWaitingLinesHeads(const StepContext& step, std::string& error) {
  const PartLineRepair done = FormHeadsWithLinesWaitingForShipment(step.connection, {}, error);
  if (!error.empty()) return false;
  if (done.heads_formed > 0) step.log("待发货配件计入材料费：" + std::to_string(done.heads_formed) + " 单");
  if (done.audited_left > 0)
    step.log("材料费与配件合计不符而未改的工单：" + std::to_string(done.audited_left) + " 单");
  return true;
}

// Heads whose parts total part-line-rules-1 formed while their charged total, check fee and shares
// stayed as they were take the money their services, lines, fees and check fee form.
bool FormHeadsMoney(const StepContext& step, std::string& error) {
  const PartLineRepair done = FormHeadsMoneyWithTheirPartsTotal(step.connection, {}, error);
  if (!error.empty()) return false;
  if (done.heads_formed > 0) step.log("收费与分摊随材料费改记：" + std::to_string(done.heads_formed) + " 单");
  if (done.audited_left > 0)
    step.log("收费与分摊未随材料费改记而未改的已审核工单：" + std::to_string(done.audited_left) + " 单");
  return true;
}

// Typed lines lent before the loan gave their save's movement back took their pieces out of the company's
// warehouse twice: the save's movement goes back. Stock is a count, so audited orders are mended too;
// their postings stand as they were.
bool GiveBackLentLinesSaveMovement(const StepContext& step, std::string& error) {
  const PartLineRepair done = GiveBackSaveMovementOfLentLines(step.connection, {}, error);
  if (!error.empty()) return false;
  if (done.loans_given_back > 0)
    step.log("借出配件退回保存时的出库：" + std::to_string(done.loans_given_back) + " 行");
  if (done.audited_given_back > 0)
    step.log("其中已审核工单的配件：" + std::to_string(done.audited_given_back) +
             " 行，库存已退回，凭证未改");
  if (done.unplaced_left > 0)
    step.log("借出配件无仓库或配件可退回而未改：" + std::to_string(done.unplaced_left) + " 行");
  return true;
}

// Typed lines lent the old way and then written off in the company's warehouse took their piece from it
// three times (the save, the loan, the write-off) while the technician's kept the lent one: each warehouse
// gets back the difference from what the rule says the line moved, audited orders too, their postings as
// they stand.
bool MendWrittenOffLentLines(const StepContext& step, std::string& error) {
  const PartLineRepair done = MendWrittenOffLinesLentTheOldWay(step.connection, {}, error);
  if (!error.empty()) return false;
  if (done.write_offs_mended > 0)
    step.log("核销配件按借出员工仓库改记库存：" + std::to_string(done.write_offs_mended) + " 行");
  if (done.audited_given_back > 0)
    step.log("其中已审核工单的配件：" + std::to_string(done.audited_given_back) +
             " 行，库存已改记，凭证未改");
  if (done.unplaced_left > 0)
    step.log("核销配件找不到借出的员工仓库而未改：" + std::to_string(done.unplaced_left) + " 行");
  return true;
}

// Lines shipped before a shipment kept what it shipped beside their quantity take the form a shipment
// stores now, so that no save or delete moves their pieces again.
bool FormLinesShippedTheOldWay(const StepContext& step, std::string& error) {
  const PartLineRepair done = GiveShippedFormToLinesShippedTheOldWay(step.connection, {}, error);
  if (!error.empty()) return false;
  if (done.shipped_formed > 0)
    step.log("已发货配件记为已发货数量：" + std::to_string(done.shipped_formed) + " 行");
  return true;
}

// A goods document's lines a peer's shipment sent before it kept what it shipped, alike.
bool FormGoodsLinesShippedTheOldWay(const StepContext& step, std::string& error) {
  const PartLineRepair done = GiveShippedFormToGoodsLinesShippedTheOldWay(step.connection, {}, error);
  if (!error.empty()) return false;
  if (done.shipped_formed > 0)
    step.log("单据已发货配件记为已发货数量：" + std::to_string(done.shipped_formed) + " 行");
  return true;
}

bool ReplacePrintForms(const StepContext& step, std::string& error) {
  (void)ReplaceOutdatedPrintForms(step.connection, step.log, error);
  return error.empty();
}

bool FillVoucherStores(const StepContext& step, std::string& error) {
  const std::uint64_t filled = FillVoucherLineStores(step.connection, error);
  if (!error.empty()) return false;
  if (filled > 0) step.log("收支单明细补记门店：" + std::to_string(filled) + " 行");
  return true;
}

bool MakeSaveKeyRoutines(const StepContext& step, std::string& error) {
  for (const std::string& statement : SaveKeyRoutineStatements()) {
    if (!step.connection.Execute(statement)) {
      error = step.connection.error();
      return false;
    }
  }
  return true;
}

// The company account keeps only the rights on the company tables (GrantCompanyRights): an older
// one held every right on the database. Granting commits by itself; taken and granted again, it ends
// the same however often it runs.
bool SettleAccountRights(const StepContext& step, std::string& error) {
  MysqlConnection& connection = step.connection;
  const std::string user = CompanyAccountName(step.database);
  const auto found =
      connection.Query("select count(*) from mysql.user where User = '" + connection.Escape(user) +
                       "' and Host = '" + std::string(kCompanyAccountHost) + "'");
  if (!found || found->rows.empty()) {
    error = connection.error();
    return false;
  }
  if (found->rows[0][0].value_or("0") == "0") return true;
  const std::string who = "'" + connection.Escape(user) + "'@'" + std::string(kCompanyAccountHost) + "'";
  if (!TakeCompanyRights(connection, who) || !GrantCompanyRights(connection, step.database, who)) {
    error = connection.error();
    return false;
  }
  return true;
}

// A work order's shipment gets its table, which the company account may use as it uses every company
// table; a database whose account holds its rights already keeps them.
bool MakeShipmentTable(const StepContext& step, std::string& error) {
  error = MakeOrderShipmentTable(step.connection);
  return error.empty() && SettleAccountRights(step, error);
}

// Shipped work orders' state, carrier, way, vehicle and remark leave the visit's columns for the
// order's shipment row.
bool MoveShipments(const StepContext& step, std::string& error) {
  const OrderShipmentUpgrade done = MoveWorkOrderShipments(step.connection, error);
  if (!error.empty()) return false;
  if (done.moved > 0) step.log("工单发货信息移出回访栏：" + std::to_string(done.moved) + " 单");
  if (done.recovered > 0)
    step.log("回访已覆盖发货状态、按运单号与已发货配件补记为已发货的工单：" + std::to_string(done.recovered) +
             " 单");
  return true;
}

// In the order they run: the part lines need KCSL (the columns) and read by the indexes; a step added
// later goes at the end under a name of its own, and a new column of the schema comes with a new step.
constexpr Migration kMigrations[] = {
    {"innodb-engines-1", false, ConvertEngines},
    {"savekey-table-1", false, MakeSaveKeyTable},
    {"company-columns-1", false, AddColumns},
    {"secondary-indexes-1", false, AddIndexes},
    {"part-lines-1", true, BringPartLines, {"wxmx", "wxsj", "wxyg", "kfsj", "klb"}},
    {"print-forms-1", true, ReplacePrintForms, {"dylb"}},
    {"voucher-line-stores-1", true, FillVoucherStores, {"djfygl", "cg_djfygl", "sfkmx", "wxsj"}},
    {"savekey-routines-1", false, MakeSaveKeyRoutines},
    {"company-account-rights-1", false, SettleAccountRights},
    {"part-line-rules-1", true, BringLinesUnderRules, {"wxmx", "wxsj"}},
    {"part-line-rules-2", true, FormWaitingLinesHeads, {"wxmx", "wxsj", "sysinfo"}},
    {"part-line-rules-3", true, FormHeadsMoney, {"wxmx", "wxsj", "wxfwxm", "sysinfo"}},
    {"part-line-rules-4", true, GiveBackLentLinesSaveMovement, {"wxmx", "wxsj", "pjkc", "kfsj"}},
    // The keys' order (XH) and the indexes their upkeep reads by: a key's name goes by that order, not
    // by a clock.
    {"savekey-order-1", false, MakeSaveKeyTable},
    {"part-line-rules-5", true, MendWrittenOffLentLines, {"wxmx", "wxsj", "pjkc", "kfsj"}},
    {"shipped-lines-1", true, FormLinesShippedTheOldWay, {"wxmx", "wxsj", "klb", "sysinfo"}},
    {"work-order-shipments-1", false, MakeShipmentTable, {"wxsj"}},
    {"work-order-shipments-2", true, MoveShipments, {"wxsj", "wxmx", "wxhy"}},
    {"shipped-lines-2", true, FormGoodsLinesShippedTheOldWay, {"wxmx", "wxsj", "klb", "sysinfo"}},
};

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  return std::string(name) + ":" + std::to_string(getpid());
}

std::string Quoted(MysqlConnection& connection, std::string_view text) {
  return "'" + connection.Escape(text) + "'";
}

bool MakeRecordTable(MysqlConnection& connection) {
  return connection.Execute("create table if not exists `" + std::string(kMigrationTable) +
                            "` (NAME varchar(64) character set ascii not null primary key, SJ datetime not "
                            "null, HOST varchar(255) not null) engine=InnoDB");
}

std::optional<std::set<std::string>> RecordedMigrations(MysqlConnection& connection) {
  const auto rows = connection.Query("select NAME from `" + std::string(kMigrationTable) + "`");
  if (!rows) return std::nullopt;
  std::set<std::string> names;
  for (const auto& row : rows->rows) names.insert(row[0].value_or(""));
  return names;
}

std::string RecordStatement(MysqlConnection& connection, std::string_view name) {
  return "insert into `" + std::string(kMigrationTable) + "` (NAME, SJ, HOST) values (" +
         Quoted(connection, name) + ", now(), " + Quoted(connection, HostName()) + ")";
}

// Whether the database has every table the step reads.
std::optional<bool> HasTables(MysqlConnection& connection, const Migration& migration) {
  if (migration.reads.size() == 0) return true;
  std::string names;
  for (std::string_view table : migration.reads)
    names += (names.empty() ? "'" : ",'") + std::string(table) + "'";
  const auto found = connection.Query(
      "select count(*) from information_schema.TABLES where TABLE_SCHEMA = "
      "database() and TABLE_NAME in (" +
      names + ")");
  if (!found || found->rows.empty()) return std::nullopt;
  return found->rows[0][0].value_or("") == std::to_string(migration.reads.size());
}

// One run of a step with its record; false with `error` set, `again` when MariaDB gave it up to end a
// deadlock or a lock wait and it may run again.
bool RunStep(MysqlConnection& connection, const Migration& migration, const MigrationLog& say, bool& again,
             std::string& error) {
  again = false;
  // A step's lines are said once it is recorded: a step taken back changed nothing they could name.
  std::vector<std::string> said;
  const MigrationLog keep = [&said](const std::string& line) { said.push_back(line); };
  const StepContext step{connection, keep, connection.database()};
  const std::optional<bool> has_tables = HasTables(connection, migration);
  if (!has_tables) {
    error = connection.error();
    return false;
  }
  if (!*has_tables) return connection.Execute(RecordStatement(connection, migration.name));
  bool done = false;
  if (migration.rows_only) {
    done = connection.Begin() && migration.run(step, error) &&
           connection.Execute(RecordStatement(connection, migration.name)) && connection.Commit();
    if (!done) {
      if (error.empty()) error = connection.error();
      again = connection.error_number() == kDeadlock || connection.error_number() == kLockWaitTimeout;
      (void)connection.Rollback();
    }
  } else {
    done = migration.run(step, error) && connection.Execute(RecordStatement(connection, migration.name));
    if (!done) {
      if (error.empty()) error = connection.error();
      again = connection.error_number() == kDeadlock || connection.error_number() == kLockWaitTimeout;
    }
  }
  if (done)
    for (const std::string& line : said) say(line);
  return done;
}

// The record of migrations made the given steps' alone, in one transaction: a step recorded already
// keeps its row (when and by which host it ran), and a step this host does not know is no step of its
// own and is left out.
bool ReplaceRecord(MysqlConnection& connection, const std::vector<std::string>& names) {
  std::string kept;
  for (const Migration& migration : kMigrations) {
    if (std::find(names.begin(), names.end(), migration.name) != names.end())
      kept += (kept.empty() ? "" : ",") + Quoted(connection, migration.name);
  }
  if (!MakeRecordTable(connection) || !connection.Begin()) return false;
  bool done = connection.Execute("delete from `" + std::string(kMigrationTable) + "`" +
                                 (kept.empty() ? std::string() : " where NAME not in (" + kept + ")"));
  const std::optional<std::set<std::string>> recorded = done ? RecordedMigrations(connection) : std::nullopt;
  done = recorded.has_value();
  for (const Migration& migration : kMigrations) {
    if (!done || recorded->contains(std::string(migration.name))) continue;
    if (std::find(names.begin(), names.end(), migration.name) == names.end()) continue;
    done = connection.Execute(RecordStatement(connection, migration.name));
  }
  done = done && connection.Commit();
  if (!done) (void)connection.Rollback();
  return done;
}

// Progress to the standard output, unless the caller says where.
MigrationLog OrStandardOutput(const MigrationLog& log) {
  if (log) return log;
  return [](const std::string& line) { std::cout << line << std::endl; };
}

}  // namespace

std::vector<std::string_view> CompanyMigrationNames() {
  std::vector<std::string_view> names;
  for (const Migration& migration : kMigrations) names.push_back(migration.name);
  return names;
}

MigrationLockHold::MigrationLockHold(MysqlConnection& connection, std::string_view database, int wait_seconds,
                                     std::string_view work, const LockWaitLog& waiting)
    : key_(DatabaseNameKey(database)) {
  MysqlSettings login = connection.settings();
  login.database.clear();
  login.client_link = false;
  // A plain read on the lock's link sees the holder's row as the holder wrote it, before any commit (it
  // never commits); a row wait lasts one second at a time, so that the wait can end between two.
  if (!link_.Connect(login) || !link_.Execute("set session transaction isolation level read uncommitted") ||
      !link_.Execute("set session innodb_lock_wait_timeout = 1") ||
      !link_.Execute("set session lock_wait_timeout = 10")) {
    error_ = link_.error();
    return;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(wait_seconds, 0));
  for (bool said = false;;) {
    const Try result = TryOnce(wait_seconds > 0, work);
    if (result == Try::kTaken) {
      taken_ = true;
      return;
    }
    if (result == Try::kFailed) return;
    holder_ = ReadHolder();
    if (!said && waiting && wait_seconds > 0) waiting(holder_);
    said = true;
    if (HostStopping()) {
      error_ = "主机正在停止";
      return;
    }
    if (std::chrono::steady_clock::now() >= until) {
      busy_ = true;
      return;
    }
    // A try refused without waiting (a row another link inserts at the same moment) is not tried again
    // at once.
    (void)SleepUnlessStopping(std::chrono::milliseconds(100));
  }
}

MigrationLockHold::~MigrationLockHold() {
  // Taking the transaction back lets the row go and takes back what the holder wrote in it.
  if (taken_) (void)link_.Rollback();
}

MigrationLockHold::Try MigrationLockHold::TryOnce(bool wait, std::string_view work) {
  const std::string table = "`" + std::string(kHostLockDatabase) + "`.`" + std::string(kHostLockTable) + "`";
  const std::string key = Quoted(link_, key_);
  for (bool made = false;;) {
    if (!link_.Begin()) break;
    const auto found = link_.Query("select DB from " + table + " where DB = " + key + " for update" +
                                   (wait ? "" : " nowait"));
    // A row no host holds is not there: the holder writes it in its transaction and takes it back.
    const bool written =
        found && link_.Execute((found->rows.empty()
                                    ? "insert into " + table + " (DB, HOST, WORK, SINCE, LINK) values (" +
                                          key + ", " + Quoted(link_, HostName()) + ", " +
                                          Quoted(link_, work) + ", now(), connection_id())"
                                    : "update " + table + " set HOST = " + Quoted(link_, HostName()) +
                                          ", WORK = " + Quoted(link_, work) +
                                          ", SINCE = now(), LINK = connection_id() where DB = " + key));
    if (written) return Try::kTaken;
    const unsigned failure = link_.error_number();
    const std::string text = link_.error();
    (void)link_.Rollback();
    if (failure == kLockWaitTimeout || failure == kDuplicateKey) return Try::kHeld;
    if ((failure != kNoSuchTable && failure != kNoSuchDatabase) || made) {
      error_ = text;
      return Try::kFailed;
    }
    made = true;
    if (!link_.Execute("create database if not exists `" + std::string(kHostLockDatabase) +
                       "` default character set utf8mb4") ||
        !link_.Execute(
            "create table if not exists " + table +
            " (DB varchar(255) not null primary key, HOST varchar(255) not null, WORK varchar(32) not "
            "null, SINCE datetime not null, LINK bigint unsigned not null) engine=InnoDB default "
            "character set utf8mb4 collate utf8mb4_general_ci"))
      break;
  }
  error_ = link_.error();
  return Try::kFailed;
}

std::string MigrationLockHold::ReadHolder() {
  const auto row = link_.Query("select HOST, WORK, SINCE from `" + std::string(kHostLockDatabase) + "`.`" +
                               std::string(kHostLockTable) + "` where DB = " + Quoted(link_, key_));
  if (!row || row->rows.empty()) return "另一会话";
  const auto& values = row->rows[0];
  return values[0].value_or("") + "（" + values[1].value_or("") + "，自 " + values[2].value_or("") + " 起）";
}

bool MigrationLockHold::Held() {
  if (!taken_) return false;
  const auto held = link_.Query("select LINK = connection_id() from `" + std::string(kHostLockDatabase) +
                                "`.`" + std::string(kHostLockTable) + "` where DB = " + Quoted(link_, key_));
  return held && !held->rows.empty() && held->rows[0][0].value_or("") == "1";
}

std::string MigrateCompanyDatabase(const MysqlSettings& administrator, const std::string& database,
                                   const MigrationLog& log, int lock_wait_seconds) {
  const auto say = [&](const std::string& line) {
    if (log) log("数据库 " + database + "：" + line);
  };
  const auto refuse = [&](std::string reason) {
    say(reason);
    return "数据库 " + database + " 未能升级，暂不能使用：" + reason;
  };
  MysqlSettings login = administrator;
  login.database = database;
  login.client_link = false;
  // The run judges a restore's hold itself, under the migration lock, and ends it.
  login.restore_own = true;
  MysqlConnection connection;
  if (!connection.Connect(login)) {
    if (connection.error_number() == kAccessDenied)
      return refuse("设置中的管理员帐号 " + administrator.user +
                    " 登录被拒绝，数据库未能检查和升级，暂不服务；请在 sys_gsgl.ini 的 [odbc] 中设置 name 和 "
                    "password 为 MariaDB 的管理员帐号：" +
                    connection.error());
    return refuse("未能连接：" + connection.error());
  }
  // Before anything is written: on a set-up the host does not serve, no company is served at all.
  if (std::string refused = RefusedServerSetUp(connection); !refused.empty()) {
    say(refused);
    return "数据库 " + database + " 暂不能使用：" + refused;
  }
  MigrationLockHold lock(connection, database, lock_wait_seconds, "升级", [&](const std::string& holder) {
    say("数据库锁由 " + holder + " 持有，等待它放开…");
  });
  if (lock.busy()) {
    say("数据库锁由 " + lock.holder() + " 持有，等待 " + std::to_string(lock_wait_seconds) +
        " 秒未放开：暂不服务，稍后再试");
    return std::string(kDatabaseUpgradingText);
  }
  if (!lock.taken()) return refuse("未能取得升级锁：" + lock.error());
  if (!MakeRecordTable(connection)) return refuse("未能建立升级记录表：" + connection.error());
  // Tables a restore is putting back are migrated only once they are all back.
  if (std::string held = RestoreHoldRefusal(connection); !held.empty()) return refuse(held);
  const std::optional<std::set<std::string>> recorded = RecordedMigrations(connection);
  if (!recorded) return refuse("未能读取升级记录：" + connection.error());
  std::vector<const Migration*> pending;
  for (const Migration& migration : kMigrations)
    if (!recorded->contains(std::string(migration.name))) pending.push_back(&migration);
  for (std::size_t n = 0; n < pending.size(); ++n) {
    const Migration& migration = *pending[n];
    say("升级 " + std::to_string(n + 1) + "/" + std::to_string(pending.size()) + "：" +
        std::string(migration.name));
    std::string error;
    bool done = false;
    for (int run = 1; !done && run <= kStepRuns; ++run) {
      // Another host takes the lock when its link lost it; its steps must not run beside these.
      if (!lock.Held()) return refuse("升级锁已失去（连接中断），升级停止");
      bool again = false;
      error.clear();
      done = RunStep(connection, migration, say, again, error);
      if (!done && !again) break;
    }
    if (!done) return refuse("升级步骤 " + std::string(migration.name) + " 失败：" + error);
  }
  if (!EndRestoreHold(connection)) return refuse("未能结束恢复标记：" + connection.error());
  if (!pending.empty()) say("升级完成");
  return {};
}

std::string MigrateRestoredDatabase(const MysqlSettings& administrator, const std::string& database,
                                    const std::optional<std::vector<std::string>>& archive_record,
                                    const MigrationLog& log) {
  const auto migrate = [&](const std::string&, const CompanyReadiness::Log& say) {
    std::string reason;
    if (archive_record) {
      MysqlSettings login = administrator;
      login.database = database;
      login.client_link = false;
      login.restore_own = true;  // under the restore's own hold
      // The record is replaced under the migration lock, on a link of the lock's own: no host's run
      // reads it half replaced.
      MysqlConnection lock_link;
      MysqlConnection connection;
      std::optional<MigrationLockHold> lock;
      if (lock_link.Connect(login) && connection.Connect(login)) {
        for (int wait = 0; wait < kRestoredRecordLockWaits && (!lock || lock->busy()); ++wait)
          lock.emplace(lock_link, database, kMigrationLockWaitSeconds);
      }
      if (!lock || !lock->taken())
        reason = "数据库 " + database + " 未能升级，暂不能使用：未能取得升级锁：" +
                 (lock && lock->busy() ? std::string("另一主机正在升级此数据库")
                                       : lock_link.error() + connection.error());
      else if (!ReplaceRecord(connection, *archive_record))
        reason =
            "数据库 " + database + " 未能升级，暂不能使用：未能写入恢复的升级记录：" + connection.error();
    }
    if (reason.empty()) reason = MigrateCompanyDatabase(administrator, database, OrStandardOutput(say));
    if (!reason.empty()) AppendErrorLog(reason);
    return reason;
  };
  return Readiness().RunAgain(database, migrate, log);
}

void InstallCompanyMigrations(const std::string& administrator_user,
                              const std::string& administrator_password) {
  MysqlSettings administrator;
  administrator.port = DefaultMysqlPort();
  administrator.user = administrator_user;
  administrator.password = administrator_password;
  Readiness().SetMigrate([administrator](const std::string& database, const CompanyReadiness::Log& log) {
    const std::string reason = MigrateCompanyDatabase(administrator, database, OrStandardOutput(log));
    // A lock another holds is no failure: the run said who holds it, and is tried again.
    if (!reason.empty() && reason != kDatabaseUpgradingText) AppendErrorLog(reason);
    return reason;
  });
}

void UpgradeCompanyDatabases(const std::filesystem::path& program_folder, const MigrationLog& log) {
  const CompanyAccountFile accounts((program_folder / std::string(kCompanyAccountFileName)).string());
  std::vector<std::string> waiting = accounts.Databases();
  while (!waiting.empty() && !HostStopping()) {
    std::vector<std::string> held;
    for (const std::string& database : waiting)
      if (Readiness().BringUpToDate(database, log) == kDatabaseUpgradingText) held.push_back(database);
    waiting.swap(held);
    // Each run waited its while for the lock; a pause keeps a lock that fails at once from a busy loop.
    if (!waiting.empty() && SleepUnlessStopping(std::chrono::seconds(1))) break;
  }
}

}  // namespace vz
