#include "server/provisioning/database_server_setup.h"

#include <map>
#include <optional>

namespace vz {
namespace {

// The server's global values of the variables named, by name in capitals; a variable the server does
// not have (a build without Galera has no wsrep_on) is missing.
std::map<std::string, std::string> GlobalVariables(MysqlConnection& connection) {
  std::map<std::string, std::string> values;
  const std::optional<MysqlResult> found = connection.Query(
      "select upper(VARIABLE_NAME), upper(VARIABLE_VALUE) from information_schema.GLOBAL_VARIABLES where "
      "VARIABLE_NAME in ('WSREP_ON', 'READ_ONLY')");
  if (!found) return values;
  for (const auto& row : found->rows) values[row[0].value_or("")] = row[1].value_or("");
  return values;
}

// The replication connections of the server whose threads run ("" for the default one); none when the
// login may not read them.
std::optional<std::string> RunningReplication(MysqlConnection& connection) {
  const std::optional<MysqlResult> status = connection.Query("show all slaves status");
  if (!status) return std::nullopt;
  for (std::size_t row = 0; row < status->rows.size(); ++row) {
    if (status->Get(row, "Slave_IO_Running").value_or("") == "Yes" ||
        status->Get(row, "Slave_SQL_Running").value_or("") == "Yes")
      return status->Get(row, "Connection_name").value_or("");
  }
  return std::nullopt;
}

std::string Refusal(std::string_view why) {
  return std::string(why) + "。" + std::string(kServedSetUps);
}

}  // namespace

std::string RefusedServerSetUp(MysqlConnection& administrator) {
  const std::map<std::string, std::string> variables = GlobalVariables(administrator);
  const auto is_on = [&](const char* name) {
    const auto found = variables.find(name);
    return found != variables.end() && (found->second == "ON" || found->second == "1");
  };
  if (is_on("WSREP_ON"))
    return Refusal(
        "数据库服务器是 Galera "
        "集群的节点（wsrep_on=ON），本主机不在集群上服务公司：编号的行锁、恢复数据时的保持、"
        "升级锁和锁表都只在一个节点上成立，另一节点上的保存会重号、丢失或被挡住");
  if (is_on("READ_ONLY"))
    return Refusal(
        "数据库服务器是只读的（read_only="
        "ON），是复制的从服务器，本主机不在它上面服务公司：主机只写入主服务器。"
        "主服务器坏了要切换时，先把从服务器提升为主服务器（STOP SLAVE; RESET SLAVE ALL; SET GLOBAL "
        "read_only=OFF），再把主机指向它");
  if (const std::optional<std::string> replication = RunningReplication(administrator))
    return Refusal("数据库服务器正在从另一台服务器复制（复制连接" +
                   (replication->empty() ? std::string() : " " + *replication) +
                   " 在运行），是从服务器，本主机不在它上面服务公司：写入从服务器的数据与主服务器不一致。"
                   "切换时先把它提升为主服务器（STOP SLAVE; RESET SLAVE ALL; SET GLOBAL read_only=OFF）");
  return {};
}

}  // namespace vz
