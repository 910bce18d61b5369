#include "server/request/staff_table_wait.h"

#include "server/mysql/mysql_connection.h"
#include "server/request/request_context.h"

namespace vz {
namespace {

// MariaDB's answer to a statement that waited lock_wait_timeout for a table's lock (ER_LOCK_WAIT_TIMEOUT).
constexpr unsigned kLockWaitTimeout = 1205;

// One holder as the operator reads it: "本主机的连接 12（工号 000，操作员ID 1，地址 127.0.0.1）".
std::string HolderText(const RequestContext& context, const ConnectionRecord& record) {
  std::string text = "本主机的连接 " + std::to_string(record.connection_id) + "（工号 " + record.staff_code +
                     "，操作员ID " + record.user_id;
  const std::string address = context.peer_address ? context.peer_address(record.connection_id) : "";
  if (!address.empty()) text += "，地址 " + address;
  return text + "）";
}

}  // namespace

std::string BoundedStaffTableRead(std::string_view select) {
  return "SET STATEMENT lock_wait_timeout=" + std::to_string(kStaffTableWaitSeconds) + " FOR " +
         std::string(select);
}

bool StaffTableWaitRanOut(const MysqlConnection& mysql) {
  return mysql.error_number() == kLockWaitTimeout;
}

std::string StaffTableLockedRefusal(const RequestContext& context, std::string_view database,
                                    std::uint32_t own) {
  std::string holders;
  for (const ConnectionRecord& record : context.connections.Snapshot()) {
    if (record.connection_id == own || record.database_name != database || !record.mysql ||
        !record.mysql->tables_locked())
      continue;
    holders += (holders.empty() ? "" : "；") + HolderText(context, record);
  }
  std::string refusal = "员工表 ygsj 被本公司的另一个连接锁定（LOCK TABLES），等待 " +
                        std::to_string(kStaffTableWaitSeconds) + " 秒后仍未解锁，请稍后再试。";
  if (!holders.empty()) return refusal + "锁表的是" + holders;
  return refusal +
         "本主机上没有锁表的连接：锁表的是另一台主机的连接（MariaDB "
         "的进程列表中可见其连接号和主机），或它刚刚已解锁";
}

}  // namespace vz
