#include "server/provisioning/restore_hold.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "common/host_own_tables.h"
#include "server/mysql/company_account_file.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/database_schema.h"
#include "server/request/save_keys.h"

namespace vz {
namespace {

constexpr unsigned kUnknownDatabase = 1049;
constexpr unsigned kNoSuchTable = 1146;
constexpr unsigned kNoSuchThread = 1094;
constexpr unsigned kLockWaitTimeout = 1205;
// The hold's stages: the tables are being emptied and put back; they are back, and migrations run.
constexpr std::string_view kRestoring = "restoring";
constexpr std::string_view kMigrating = "migrating";
// How long a restore waits for a host that migrates the database before it is refused.
constexpr int kHoldLockWaitSeconds = 10;
// How long a restore waits for the company's other links it ended to be gone (a long transaction takes
// its time to be taken back) before it is refused.
constexpr int kLinksEndWaitSeconds = 30;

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

// The restore's own link to the database on the administrator login: it works beside the hold it takes
// and reads the hold itself.
bool Open(MysqlConnection& connection, const MysqlSettings& administrator, const std::string& database) {
  MysqlSettings login = administrator;
  login.database = database;
  login.client_link = false;
  login.restore_own = true;
  return connection.Connect(login);
}

// The server connections at work in the company's database, but the restore's own (`kept`): the company
// account's, in whatever database, and any login's whose database is the company's. The process list
// names a connection by the rights it runs with at the moment: a company link inside a routine that runs
// with its maker's rights (the save keys' routines, a trigger) is listed under the maker's login, so the
// account alone misses it, and such a link would go on saving into the tables being restored.
std::string CompanyLinks(const MysqlConnection& connection, const std::vector<std::uint64_t>& kept) {
  std::string query = "select ID from information_schema.PROCESSLIST where (USER = " +
                      Quoted(connection, CompanyAccountName(connection.database())) +
                      " or DB = " + Quoted(connection, connection.database()) + ")";
  for (const std::uint64_t id : kept) query += " and ID <> " + std::to_string(id);
  return query;
}

// A number the server gave (a connection ID); 0 for anything else.
std::uint64_t Number(const std::optional<std::string>& text) {
  std::uint64_t number = 0;
  if (text) std::from_chars(text->data(), text->data() + text->size(), number);
  return number;
}

// The hold is two rows. Row kHoldRow, committed, says that a restore began (who, at which stage): it
// stays when the restorer goes, so that the database is checked before anyone is served again. Row
// kKeeperRow is inserted by the restorer's keeper link and never committed: it is there exactly while
// that link's transaction lives, and goes with the restorer's end, its host's end and the server's
// restart alike (nothing the server hands out again, such as a connection ID, tells it). Readers read
// uncommitted rows to see it.
constexpr int kHoldRow = 1;
constexpr int kKeeperRow = 2;

struct HoldRow {
  std::string host;
  std::uint64_t desk = 0;
  std::string stage;
  std::optional<std::string> keeper;  // the keeper's token while its restorer lives

  bool live() const { return keeper.has_value(); }
};

// The host's own link that reads holds, kept open for every read of this process (a login costs it one
// statement, no connection), on the administrator login.
class HoldReader {
 public:
  // The hold on the database: nothing inside when none is held (no hold was ever taken there when the
  // table is missing), nothing at all when the server failed (`failure` says why).
  std::optional<std::optional<HoldRow>> Read(const MysqlSettings& administrator, const std::string& database,
                                             std::string& failure) {
    if (!IsPlainIdentifier(database)) {
      failure = "数据库名无效：" + database;
      return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    // A link that broke (a server restart, a KILL) is opened again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!Ready(administrator)) break;
      const std::string table = "`" + database + "`." + HoldTable();
      const auto rows = link_.Query("select h.HOST, h.DESK, h.STAGE, k.HOST from " + table + " h left join " +
                                    table + " k on k.ID = " + std::to_string(kKeeperRow) +
                                    " where h.ID = " + std::to_string(kHoldRow));
      if (rows) {
        if (rows->rows.empty()) return std::optional<HoldRow>();
        const auto& row = rows->rows[0];
        HoldRow hold;
        hold.host = row[0].value_or("");
        hold.desk = Number(row[1]);
        hold.stage = row[2].value_or("");
        hold.keeper = row[3];
        return std::optional<HoldRow>(hold);
      }
      if (link_.error_number() == kNoSuchTable || link_.error_number() == kUnknownDatabase)
        return std::optional<HoldRow>();
      if (!link_.lost()) break;
    }
    failure = link_.error();
    return std::nullopt;
  }

 private:
  bool Ready(const MysqlSettings& administrator) {
    if (link_.connected() && !link_.lost() && administrator.user == login_.user &&
        administrator.password == login_.password && administrator.port == login_.port &&
        administrator.host == login_.host)
      return true;
    login_ = administrator;
    login_.database.clear();
    login_.client_link = false;
    login_.read_timeout_seconds = kReadWaitSeconds;
    login_.write_timeout_seconds = kReadWaitSeconds;
    return link_.Connect(login_) &&
           link_.ExecuteOwn("set session transaction isolation level read uncommitted");
  }

  // A stalled server fails a read after this time rather than holding every login behind it.
  static constexpr unsigned kReadWaitSeconds = 10;
  std::mutex mutex_;
  MysqlSettings login_;
  MysqlConnection link_;
};

HoldReader& Reader() {
  static HoldReader reader;
  return reader;
}

// The keeper links of the holds this process's restorers took, by database: a keeper's transaction
// holds its uncommitted row, and its token tells the restorer's own hold from another's.
struct Keeper {
  CompanyReadiness::Holder holder = 0;
  std::string token;
  std::unique_ptr<MysqlConnection> link;
  // The newest save key made before the hold (every other link ended), and the keys the restore's
  // archive holds as its desk named them.
  long long keys_made = 0;
  std::vector<std::string> archive_keys;
};

struct Keepers {
  std::mutex mutex;
  std::map<std::string, Keeper> by_database;
};

Keepers& TheKeepers() {
  static Keepers keepers;
  return keepers;
}

// The holder's own hold: this process keeps its keeper, and the row of the keeper the hold shows is it.
bool IsOwn(const std::string& database, const HoldRow& hold, CompanyReadiness::Holder holder) {
  if (!hold.keeper) return false;
  Keepers& keepers = TheKeepers();
  std::lock_guard lock(keepers.mutex);
  const auto found = keepers.by_database.find(DatabaseNameKey(database));
  return found != keepers.by_database.end() && found->second.holder == holder &&
         found->second.token == *hold.keeper;
}

// A token no other hold ever had: this process, and a random number.
std::string NewToken() {
  std::random_device device;
  std::uniform_int_distribution<std::uint64_t> draw;
  const std::uint64_t number = draw(device);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(number));
  return ThisHost() + "#" + text;
}

}  // namespace

void LetGoRestoreHold(const std::string& database, CompanyReadiness::Holder holder) {
  std::unique_ptr<MysqlConnection> link;
  {
    Keepers& keepers = TheKeepers();
    std::lock_guard lock(keepers.mutex);
    const auto found = keepers.by_database.find(DatabaseNameKey(database));
    if (found == keepers.by_database.end() || found->second.holder != holder) return;
    link = std::move(found->second.link);
    keepers.by_database.erase(found);
  }
  // Taking the keeper's transaction back (closing its link does the same) takes its row away.
  if (link) (void)link->Rollback();
}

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
          "not null) engine=InnoDB"))
    return "未能写入恢复标记，不能恢复：" + work.error();
  std::string failure;
  const auto held = Reader().Read(administrator, database, failure);
  if (!held) return "未能读取恢复标记，不能恢复：" + failure;
  if (*held && (*held)->live() && !IsOwn(database, **held, desk))
    return "另一连接正在恢复此数据库（主机 " + (*held)->host + "），不能恢复！";
  // The company's other links are found, and ended, in the server's process list: the administrator login
  // must see other accounts' connections, not its own alone.
  const auto seen =
      work.Query("select count(*) from information_schema.PROCESSLIST where ID = " + std::to_string(link));
  if (!seen || seen->rows.empty() || seen->rows[0][0].value_or("0") == "0")
    return "主机的管理员登录看不到恢复的连接（需要 PROCESS 权限），不能恢复！" + work.error();
  // The desk's own earlier hold (a restore it takes again) gives way to this one.
  LetGoRestoreHold(database, desk);
  // The keeper's row goes in first: no reader ever finds the hold without it.
  Keeper keeper{desk, NewToken(), std::make_unique<MysqlConnection>(), 0, {}};
  if (!Open(*keeper.link, administrator, database) ||
      !keeper.link->ExecuteOwn("set session innodb_lock_wait_timeout = 1") || !keeper.link->Begin() ||
      !keeper.link->Execute("insert into " + HoldTable() + " (ID, HOST, DESK, LINK, STAGE, SJ) values (" +
                            std::to_string(kKeeperRow) + ", " + Quoted(*keeper.link, keeper.token) + ", " +
                            std::to_string(desk) + ", connection_id(), 'keeper', now())")) {
    // A keeper's row still there is another restorer's whose hold its migrations ended a moment ago.
    return keeper.link->error_number() == kLockWaitTimeout
               ? "另一连接正在恢复此数据库，不能恢复！"
               : "未能写入恢复标记，不能恢复：" + keeper.link->error();
  }
  if (!work.Execute("replace into " + HoldTable() + " (ID, HOST, DESK, LINK, STAGE, SJ) values (" +
                    std::to_string(kHoldRow) + ", " + Quoted(work, ThisHost()) + ", " + std::to_string(desk) +
                    ", " + std::to_string(link) + ", " + Quoted(work, kRestoring) + ", now())"))
    return "未能写入恢复标记，不能恢复：" + work.error();
  const std::uint64_t keeper_link = keeper.link->server_connection_id();
  {
    Keepers& keepers = TheKeepers();
    std::lock_guard lock_keepers(keepers.mutex);
    keepers.by_database[DatabaseNameKey(database)] = std::move(keeper);
  }
  const auto withdraw = [&](const std::string& why) {
    (void)work.Execute("delete from " + HoldTable() + " where ID = " + std::to_string(kHoldRow));
    LetGoRestoreHold(database, desk);
    return "未能结束此公司的其他连接，不能恢复：" + why;
  };
  // Every other link in the company's database, on any host, is ended: a save under way is taken back (its
  // sender hears "result unknown" and sends it again once the database is served), and the link, opened
  // again, reads the hold. A link that opens meanwhile reads the hold committed above.
  const auto others = work.Query(
      CompanyLinks(work, {link, work.server_connection_id(), lock_link.server_connection_id(), keeper_link}));
  if (!others) return withdraw(work.error());
  std::string ended;
  for (const auto& row : others->rows) {
    const std::string id = std::to_string(Number(row[0]));
    ended += (ended.empty() ? "" : ", ") + id;
    // A link that ended by itself meanwhile is no failure; a login that may not end it is.
    if (work.Execute("KILL CONNECTION " + id) || work.error_number() == kNoSuchThread) continue;
    return withdraw(work.error());
  }
  // A KILL only asks: a statement under way runs on until it sees it, and could still read a table the
  // restore has emptied meanwhile. The hold is answered once the server has ended them all.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kLinksEndWaitSeconds);
  while (!ended.empty()) {
    const auto left =
        work.Query("select count(*) from information_schema.PROCESSLIST where ID in (" + ended + ")");
    if (!left || left->rows.empty()) return withdraw(work.error());
    if (left->rows[0][0].value_or("0") == "0") break;
    if (std::chrono::steady_clock::now() >= until)
      return withdraw("它们在 " + std::to_string(kLinksEndWaitSeconds) + " 秒内没有结束，请稍候再试");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Every key of a save made before the restore is below this number; the restoring desk's own saves
  // during the restore come after it. A database without the keys' table has made none.
  const std::optional<long long> keys_made = NewestSaveKeyNumber(work);
  if (!keys_made && work.error_number() != kNoSuchTable) return withdraw(work.error());
  {
    Keepers& keepers = TheKeepers();
    std::lock_guard lock_keepers(keepers.mutex);
    const auto found = keepers.by_database.find(DatabaseNameKey(database));
    if (found == keepers.by_database.end() || found->second.holder != desk)
      return withdraw("恢复标记已被放开");
    found->second.keys_made = keys_made.value_or(0);
  }
  return {};
}

bool AddArchiveKeysToHold(const std::string& database, CompanyReadiness::Holder holder,
                          const std::vector<std::string>& keys) {
  Keepers& keepers = TheKeepers();
  std::lock_guard lock(keepers.mutex);
  const auto found = keepers.by_database.find(DatabaseNameKey(database));
  if (found == keepers.by_database.end() || found->second.holder != holder) return false;
  found->second.archive_keys.insert(found->second.archive_keys.end(), keys.begin(), keys.end());
  return true;
}

std::string RevokeSavesAfterArchive(MysqlConnection& connection, CompanyReadiness::Holder holder,
                                    const std::string& archive_keys) {
  long long keys_made = 0;
  std::vector<std::string> named;
  {
    Keepers& keepers = TheKeepers();
    std::lock_guard lock(keepers.mutex);
    const auto found = keepers.by_database.find(DatabaseNameKey(connection.database()));
    if (found == keepers.by_database.end() || found->second.holder != holder)
      return "此连接没有开始恢复数据库，不能撤销恢复前的保存！";
    keys_made = found->second.keys_made;
    if (archive_keys.empty()) named = found->second.archive_keys;
  }
  if (keys_made == 0) return {};
  constexpr std::string_view kNamedKeys = "vz_archive_keys";
  std::string table = archive_keys;
  if (table.empty()) {
    table = kNamedKeys;
    if (!MakeArchiveKeyTable(connection, table) || !AddArchiveKeys(connection, table, named))
      return "未能读取备份中的保存标识：" + connection.error();
  }
  if (std::string failure = RevokeKeysAfterArchive(connection, table, keys_made); !failure.empty())
    return "未能撤销备份之后的保存：" + failure;
  return {};
}

std::string MarkRestoreMigrating(const MysqlSettings& administrator, const std::string& database,
                                 std::uint64_t desk) {
  MysqlConnection work;
  if (!Open(work, administrator, database)) return "主机的管理员登录不能连接数据库：" + work.error();
  std::string failure;
  const auto held = Reader().Read(administrator, database, failure);
  if (!held) return "未能读取恢复标记：" + failure;
  if (!*held || !IsOwn(database, **held, desk)) return "此连接没有开始恢复数据库，不能升级恢复的数据！";
  if (!work.Execute("update " + HoldTable() + " set STAGE = " + Quoted(work, kMigrating) +
                    " where ID = " + std::to_string(kHoldRow)))
    return "未能写入恢复标记：" + work.error();
  return {};
}

HoldFound ReadRestoreHold(const MysqlSettings& administrator, const std::string& database,
                          CompanyReadiness::Holder holder) {
  std::string failure;
  const auto held = Reader().Read(administrator, database, failure);
  if (!held) return HoldFound::kHeld;
  if (!*held) return HoldFound::kNone;
  if (IsOwn(database, **held, holder)) return HoldFound::kOwn;
  return (*held)->live() ? HoldFound::kHeld : HoldFound::kAbandoned;
}

std::string RestoreHoldRefusal(MysqlConnection& connection) {
  std::string failure;
  const auto held = Reader().Read(connection.settings(), connection.database(), failure);
  if (!held) return "未能读取恢复标记：" + failure;
  if (*held && (*held)->live() && (*held)->stage != kMigrating) return "数据库正在恢复，恢复完成后再升级";
  return {};
}

bool EndRestoreHold(MysqlConnection& connection) {
  std::string failure;
  const auto held = Reader().Read(connection.settings(), connection.database(), failure);
  if (!held) return false;
  // A hold whose tables are back, or whose restorer went, ends; one being restored stays. A new hold is
  // taken only under the migration lock this run holds, so the row read is the row deleted.
  if (!*held || ((*held)->live() && (*held)->stage != kMigrating)) return true;
  return connection.Execute("delete from " + HoldTable() + " where ID = " + std::to_string(kHoldRow));
}

void InstallRestoreHolds(const std::string& administrator_user, const std::string& administrator_password) {
  MysqlSettings administrator;
  administrator.port = DefaultMysqlPort();
  administrator.user = administrator_user;
  administrator.password = administrator_password;
  Readiness().SetReadHold([administrator](const std::string& database, CompanyReadiness::Holder holder) {
    return ReadRestoreHold(administrator, database, holder);
  });
  Readiness().SetLetGoHold(LetGoRestoreHold);
  // Every link into a company database, however it is opened and for whom (a client, the host's timed
  // work, a backup), reads the hold before it runs anything; the host's own links hold for no desk.
  SetCompanyLinkAdmission([](const MysqlSettings& link) {
    // The register database is no company's: no restore holds it.
    if (DatabaseNameKey(link.database) == kRegisterDatabase) return std::string();
    return Readiness().Readmit(link.database, link.client_link ? link.desk : CompanyReadiness::kNoHolder);
  });
}

}  // namespace vz
