#include "server/provisioning/restore_hold.h"

#include <unistd.h>

#include <charconv>
#include <optional>

#include "common/host_own_tables.h"
#include "server/mysql/company_account_file.h"
#include "server/provisioning/company_migrations.h"

namespace vz {
namespace {

constexpr unsigned kUnknownDatabase = 1049;
constexpr unsigned kNoSuchTable = 1146;
constexpr unsigned kNoSuchThread = 1094;
// The hold's stages: the tables are being emptied and put back; they are back, and migrations run.
constexpr std::string_view kRestoring = "restoring";
constexpr std::string_view kMigrating = "migrating";
// How long a restore waits for a host that migrates the database before it is refused.
constexpr int kHoldLockWaitSeconds = 10;

using HoldFound = CompanyReadiness::HoldFound;

std::string ThisHost() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  return std::string(name) + ":" + std::to_string(getpid());
}

std::string HoldTable() {
  return "`" + std::string(kRestoreHoldTableName) + "`";
}

std::string Quoted(const MysqlConnection& connection, std::string_view text) {
  return "'" + connection.Escape(text) + "'";
}

// The host's own link to the database on the administrator login.
bool Open(MysqlConnection& connection, const MysqlSettings& administrator, const std::string& database) {
  MysqlSettings login = administrator;
  login.database = database;
  login.client_link = false;
  return connection.Connect(login);
}

// The server connections of the database's company account, but `kept`.
std::string AccountLinks(const MysqlConnection& connection, std::uint64_t kept) {
  return "select ID from information_schema.PROCESSLIST where USER = " +
         Quoted(connection, CompanyAccountName(connection.database())) + " and ID <> " + std::to_string(kept);
}

// A number the server gave (a connection ID); 0 for anything else.
std::uint64_t Number(const std::optional<std::string>& text) {
  std::uint64_t number = 0;
  if (text) std::from_chars(text->data(), text->data() + text->size(), number);
  return number;
}

struct HoldRow {
  std::string host;
  std::uint64_t desk = 0;
  std::uint64_t link = 0;
  std::string stage;
  bool live = false;  // its restoring link is still among the server's connections
};

// The hold on `connection`'s database; nothing inside when none is held (no hold was ever taken there
// when the table is missing), nothing at all when the server failed (its error kept on the connection).
std::optional<std::optional<HoldRow>> ReadRow(MysqlConnection& connection, bool for_update) {
  const auto rows = connection.Query(
      "select HOST, DESK, LINK, STAGE, (select count(*) from information_schema.PROCESSLIST p where p.ID = "
      "h.LINK) from " +
      HoldTable() + " h where ID = 1" + (for_update ? " for update" : ""));
  if (!rows)
    return connection.error_number() == kNoSuchTable ? std::optional(std::optional<HoldRow>()) : std::nullopt;
  if (rows->rows.empty()) return std::optional<HoldRow>();
  const auto& row = rows->rows[0];
  HoldRow hold;
  hold.host = row[0].value_or("");
  hold.desk = Number(row[1]);
  hold.link = Number(row[2]);
  hold.stage = row[3].value_or("");
  hold.live = row[4].value_or("0") != "0";
  return std::optional<HoldRow>(hold);
}

bool IsOwn(const HoldRow& hold, std::uint64_t desk) {
  return hold.host == ThisHost() && hold.desk == desk;
}

}  // namespace

std::string TakeRestoreHold(const MysqlSettings& administrator, const std::string& database,
                            std::uint64_t desk, std::uint64_t link) {
  // The lock is held on a link of its own: the hold's table and transaction must not let it go.
  MysqlConnection lock_link;
  MysqlConnection work;
  if (!Open(lock_link, administrator, database) || !Open(work, administrator, database))
    return "主机的管理员登录不能连接数据库，不能恢复：" + (lock_link.connected() ? work : lock_link).error();
  const MigrationLockHold lock(lock_link, database, kHoldLockWaitSeconds);
  if (!lock.taken())
    return lock.busy() ? "另一主机正在升级此数据库，暂不能恢复，请稍候再试！"
                       : "未能取得数据库的升级锁，不能恢复：" + lock_link.error();
  if (!work.Execute(
          "create table if not exists " + HoldTable() +
          " (ID int not null primary key, HOST varchar(255) not null, DESK bigint unsigned not null, "
          "LINK bigint unsigned not null, STAGE varchar(16) character set ascii not null, SJ datetime "
          "not null) engine=InnoDB") ||
      !work.Begin())
    return "未能写入恢复标记，不能恢复：" + work.error();
  const auto held = ReadRow(work, true);
  if (!held) {
    const std::string failure = work.error();
    (void)work.Rollback();
    return "未能读取恢复标记，不能恢复：" + failure;
  }
  if (*held && (*held)->live && !IsOwn(**held, desk)) {
    (void)work.Rollback();
    return "另一连接正在恢复此数据库（主机 " + (*held)->host + "），不能恢复！";
  }
  // Every host tells a hold's restoring link gone by the server's process list, and the links to end
  // are found there: the administrator login must see other accounts' connections, not its own alone.
  const auto seen =
      work.Query("select count(*) from information_schema.PROCESSLIST where ID = " + std::to_string(link));
  if (!seen || seen->rows.empty() || seen->rows[0][0].value_or("0") == "0") {
    const std::string failure = work.error();
    (void)work.Rollback();
    return "主机的管理员登录看不到恢复的连接（需要 PROCESS 权限），不能恢复！" + failure;
  }
  if (!work.Execute("replace into " + HoldTable() + " (ID, HOST, DESK, LINK, STAGE, SJ) values (1, " +
                    Quoted(work, ThisHost()) + ", " + std::to_string(desk) + ", " + std::to_string(link) +
                    ", " + Quoted(work, kRestoring) + ", now())") ||
      !work.Commit()) {
    const std::string failure = work.error();
    (void)work.Rollback();
    return "未能写入恢复标记，不能恢复：" + failure;
  }
  // Every other link of the company, on any host, is ended: a save under way is taken back (its sender
  // hears "result unknown" and sends it again once the database is served), and the link, opened
  // again, reads the hold.
  const auto others = work.Query(AccountLinks(work, link));
  if (!others) {
    const std::string failure = work.error();
    (void)work.Execute("delete from " + HoldTable() + " where ID = 1");
    return "未能结束此公司的其他连接，不能恢复：" + failure;
  }
  for (const auto& row : others->rows) {
    // A link that ended by itself meanwhile is no failure; a login that may not end it is.
    if (work.Execute("KILL CONNECTION " + std::to_string(Number(row[0]))) ||
        work.error_number() == kNoSuchThread)
      continue;
    const std::string failure = work.error();
    (void)work.Execute("delete from " + HoldTable() + " where ID = 1");
    return "未能结束此公司的其他连接，不能恢复：" + failure;
  }
  return {};
}

std::string MarkRestoreMigrating(const MysqlSettings& administrator, const std::string& database,
                                 std::uint64_t desk) {
  MysqlConnection work;
  if (!Open(work, administrator, database)) return "主机的管理员登录不能连接数据库：" + work.error();
  const auto held = ReadRow(work, false);
  if (!held) return "未能读取恢复标记：" + work.error();
  if (!*held || !IsOwn(**held, desk)) return "此连接没有开始恢复数据库，不能升级恢复的数据！";
  if (!work.Execute("update " + HoldTable() + " set STAGE = " + Quoted(work, kMigrating) + " where ID = 1"))
    return "未能写入恢复标记：" + work.error();
  return {};
}

HoldFound ReadRestoreHold(const MysqlSettings& administrator, const std::string& database,
                          CompanyReadiness::Holder holder, std::uint64_t link) {
  MysqlConnection connection;
  if (!Open(connection, administrator, database))
    return connection.error_number() == kUnknownDatabase ? HoldFound::kNone : HoldFound::kHeld;
  const auto held = ReadRow(connection, false);
  if (!held) return HoldFound::kHeld;
  if (!*held) return HoldFound::kNone;
  const HoldRow& hold = **held;
  if (IsOwn(hold, holder)) {
    // The restoring desk's link opened again: the hold names it, so that it is not taken as gone.
    if (link != 0 && link != hold.link &&
        !connection.Execute("update " + HoldTable() + " set LINK = " + std::to_string(link) +
                            " where ID = 1"))
      return HoldFound::kHeld;
    return HoldFound::kOwn;
  }
  return hold.live ? HoldFound::kHeld : HoldFound::kAbandoned;
}

std::string RestoreHoldRefusal(MysqlConnection& connection) {
  const auto held = ReadRow(connection, false);
  if (!held) return "未能读取恢复标记：" + connection.error();
  if (*held && (*held)->live && (*held)->stage != kMigrating) return "数据库正在恢复，恢复完成后再升级";
  return {};
}

bool EndRestoreHold(MysqlConnection& connection) {
  if (connection.Execute("delete from " + HoldTable() +
                         " where ID = 1 and (STAGE = " + Quoted(connection, kMigrating) +
                         " or LINK not in (select ID from information_schema.PROCESSLIST))"))
    return true;
  return connection.error_number() == kNoSuchTable;
}

void InstallRestoreHolds(const std::string& administrator_user, const std::string& administrator_password) {
  MysqlSettings administrator;
  administrator.port = DefaultMysqlPort();
  administrator.user = administrator_user;
  administrator.password = administrator_password;
  Readiness().SetReadHold(
      [administrator](const std::string& database, CompanyReadiness::Holder holder, std::uint64_t link) {
        return ReadRestoreHold(administrator, database, holder, link);
      });
}

}  // namespace vz
