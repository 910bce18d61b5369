// `emptytables`: named company tables emptied with TRUNCATE (which also starts their ID counters again),
// run on the host's own administrator login of the settings, since a company account may not drop or
// truncate. Only for a desk whose restore holds the database (its own hold read from the database), or
// whose operator may rebuild the system. A logged-in client names the tables; the host takes only plain names
// of tables that exist in that client's company database and are not the host's own, locks them all for
// writing on its link and empties them at one moment. A client holding table locks on its own link is refused
// at once: the host's lock would wait for those locks, or for a save that waits for them, while the client
// waits for the answer.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/host_own_tables.h"
#include "common/staff_rights.h"
#include "common/text.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/company_readiness.h"
#include "server/request/reply.h"
#include "server/request/request_handler.h"

namespace vz {
namespace {

// The names of the field `tables`, a comma list; nothing when one is no plain name.
std::optional<std::vector<std::string>> TableNames(std::string_view field) {
  std::vector<std::string> tables;
  std::size_t start = 0;
  while (start <= field.size()) {
    std::size_t comma = field.find(',', start);
    if (comma == std::string_view::npos) comma = field.size();
    const std::string name = Trim(field.substr(start, comma - start));
    if (!IsPlainIdentifier(name)) return std::nullopt;
    if (std::find(tables.begin(), tables.end(), name) == tables.end()) tables.push_back(name);
    start = comma + 1;
  }
  return tables;
}

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A desk that neither restores (its hold taken with migratedb stage=hold) nor rebuilds asks to empty
// tables.
constexpr std::string_view kEmptyTablesRefusedText =
    "此连接没有开始恢复数据库，操作员也没有系统重建的权限，不能清空表！";

// Whether the logged-in operator holds the system rebuild's right, read from the staff row on the desk's
// own link as the desk reads it; nothing when the row cannot be read.
std::optional<bool> MayRebuild(MysqlConnection& link, const std::string& staff_id) {
  const auto staff = link.Query("select ID, QX from ygsj where ID = '" + link.Escape(staff_id) + "'");
  if (!staff) return std::nullopt;
  if (staff->rows.empty()) return false;
  const long long id = std::atoll(staff->rows[0][0].value_or("0").c_str());
  return RightsGrant(kRebuildRight, RightsOfStaff(id, staff->rows[0][1].value_or("")));
}

std::string Refused(std::string_view message) {
  return BuildReply("400", message);
}

}  // namespace

std::string RequestHandler::EmptyTables(const ConnectionRecord& record, std::string_view request) {
  if (record.mysql == nullptr || !IsPlainIdentifier(record.database_name))
    return Refused("没有登录公司数据库！");
  const std::optional<std::vector<std::string>> tables = TableNames(GetField(request, "tables"));
  if (!tables || tables->empty()) return Refused("要清空的表名无效（只能是字母、数字和下划线），没有清空！");
  for (const std::string& table : *tables) {
    if (IsHostOwnTable(table))
      return BuildReply(std::string(kHostOwnTableCode), "表 " + table + " 是主机自己的表，客户端不能清空！");
  }
  if (record.mysql->tables_locked() || record.mysql->in_transaction())
    return Refused("连接上还锁着表或有没有结束的事务，请先解锁或结束，再清空表！");
  // Tables are emptied for a restore, whose desk holds the database (no other link of any host works in
  // them, and the archive puts them back), or for the system rebuild, by an operator with its right.
  const bool restoring =
      Readiness().FindHold(record.database_name, record.connection_id) == CompanyReadiness::HoldFound::kOwn;
  if (!restoring) {
    const std::optional<bool> may = MayRebuild(*record.mysql, record.user_id);
    if (!may) return Refused(record.mysql->error());
    if (!*may) return Refused(kEmptyTablesRefusedText);
  }

  MysqlSettings settings;
  settings.port = DefaultMysqlPort();
  settings.user = context().settings.mysql_user;
  settings.password = context().settings.mysql_password;
  settings.database = record.database_name;
  settings.connect_timeout_seconds = kClientMysqlConnectTimeoutSeconds;
  settings.read_timeout_seconds = kClientMysqlReadTimeoutSeconds;
  settings.write_timeout_seconds = kClientMysqlWriteTimeoutSeconds;
  // The restore's own work goes on beside its hold; a rebuild's link reads the hold as every link does.
  settings.restore_own = restoring;
  MysqlConnection host;
  if (!host.Connect(settings))
    return Refused("主机的管理员登录（设置中的数据库密码）不能连接数据库，没有清空：" + host.error());
  // Waits for the saves under way no longer than a request may take.
  if (!host.ExecuteOwn("SET SESSION lock_wait_timeout=" + std::to_string(kClientMysqlReadTimeoutSeconds)))
    return Refused(host.error());

  std::string names;
  for (const std::string& table : *tables) names += (names.empty() ? "'" : ",'") + table + "'";
  const std::optional<MysqlResult> found = host.Query(
      "select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA = database() and "
      "TABLE_TYPE = 'BASE TABLE' and TABLE_NAME in (" +
      names + ")");
  if (!found) return Refused(host.error());
  // Compared without regard to case, as the server may be set up to (lower_case_table_names).
  std::set<std::string> existing;
  for (const auto& row : found->rows) existing.insert(Lower(row[0].value_or("")));
  for (const std::string& table : *tables) {
    if (existing.count(Lower(table)) == 0) return Refused("表 " + table + " 不存在，没有清空！");
  }

  std::string lock = "LOCK TABLES ";
  for (const std::string& table : *tables) lock += (lock.size() > 12 ? ", `" : "`") + table + "` WRITE";
  if (!host.ExecuteOwn(lock)) return Refused(host.error());
  for (const std::string& table : *tables) {
    if (!host.ExecuteOwn("TRUNCATE TABLE `" + table + "`")) {
      const std::string failure = host.error();
      (void)host.ExecuteOwn("UNLOCK TABLES");
      return Refused("表 " + table + " 没有清空：" + failure);
    }
  }
  (void)host.ExecuteOwn("UNLOCK TABLES");
  return BuildReply("200", "");
}

}  // namespace vz
