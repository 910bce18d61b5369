#include "server/request/staff_table_wait.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "server/mysql/mysql_connection.h"
#include "server/request/request_context.h"

namespace vz {
namespace {

// MariaDB's answer to a statement that waited lock_wait_timeout for a table's lock (ER_LOCK_WAIT_TIMEOUT).
constexpr unsigned kLockWaitTimeout = 1205;
// The known logins kept at most; when full they are forgotten and learnt again from the next logins.
constexpr std::size_t kMostKnownLogins = 100000;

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

std::string StaffTableLockedText() {
  return "员工表 ygsj 被本公司的另一个连接锁定（LOCK TABLES），等待 " +
         std::to_string(kStaffTableWaitSeconds) + " 秒后仍未解锁，请稍后再试。";
}

std::string StaffTableLockedRefusal(const RequestContext& context, std::string_view database,
                                    std::uint32_t own) {
  const std::string refusal = StaffTableLockedText();
  std::string holders;
  for (const ConnectionRecord& record : context.connections.Snapshot()) {
    if (record.connection_id == own || record.database_name != database || !record.mysql ||
        !record.mysql->tables_locked())
      continue;
    holders += (holders.empty() ? "" : "；") + HolderText(context, record);
  }
  if (!holders.empty()) return refusal + "锁表的是" + holders;
  return refusal +
         "本主机上没有锁表的连接：锁表的是另一台主机的连接（MariaDB "
         "的进程列表中可见其连接号和主机），或它刚刚已解锁";
}

KnownLogins::KnownLogins() : salt_(32, '\0') {
  RAND_bytes(reinterpret_cast<unsigned char*>(salt_.data()), static_cast<int>(salt_.size()));
}

std::string KnownLogins::Digest(std::string_view database, std::string_view code,
                                std::string_view password) const {
  // Each part with its length, so that no two logins read as one text.
  std::string text = salt_;
  for (std::string_view part : {database, code, password})
    text += std::to_string(part.size()) + ":" + std::string(part);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  return std::string(reinterpret_cast<const char*>(digest), length);
}

void KnownLogins::Remember(std::string_view database, std::string_view code, std::string_view password) {
  std::string digest = Digest(database, code, password);
  if (digest.empty()) return;
  std::lock_guard lock(mutex_);
  if (digests_.size() >= kMostKnownLogins) digests_.clear();
  digests_.insert(std::move(digest));
}

bool KnownLogins::Knows(std::string_view database, std::string_view code, std::string_view password) const {
  const std::string digest = Digest(database, code, password);
  std::lock_guard lock(mutex_);
  return !digest.empty() && digests_.count(digest) > 0;
}

}  // namespace vz
