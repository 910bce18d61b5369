// The host's record of each logged-in connection, the table of those records, and the two locks of
// the request service. Lock order: the login lock first, the connection lock inside it, never the
// other way round; each is held only for a table operation or one login.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vz {

class MysqlConnection;

// Limits of a client's own MySQL connection: a server that is down or stalled fails a request after
// these times instead of holding it and the client's connection.
inline constexpr unsigned kClientMysqlConnectTimeoutSeconds = 5;
inline constexpr unsigned kClientMysqlReadTimeoutSeconds = 60;
inline constexpr unsigned kClientMysqlWriteTimeoutSeconds = 60;

// Milliseconds since the system started, as a wrapping 32-bit count.
std::uint32_t TickCountMs();

struct ConnectionRecord {
  std::uint32_t connection_id = 0;
  // The client's own MySQL connection, opened by its login; closed when the last copy of the record
  // goes away, which is when the connection's close removes it from the table. Only the connection's
  // own requests use it, one at a time; a lost link is opened again in place before the next one.
  std::shared_ptr<MysqlConnection> mysql;
  // A picture relay peer (`loginpic`): logged in without a MySQL connection.
  bool relay_peer = false;
  std::uint32_t login_time = 0;  // TickCountMs at the login
  int app_flag = 0;              // 0 for a login of type "pc", 1 for any other type
  std::string user_id;
  // The staff code (BH) the operator logged in with.
  std::string staff_code;
  std::string database_name;
  std::string address;
  std::string update_date;

  // The MySQL connection handle as the protocol's rules count it: greater than 0 for a client's own
  // MySQL connection, -1 for a relay peer.
  int MysqlHandle() const { return mysql ? 1 : relay_peer ? -1 : 0; }
};

// Guards the connection table and the message buffers.
class ConnectionLock {
 public:
  void Enter();
  void Leave();
  // For std::lock_guard.
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::mutex mutex_;
};

// Lets one login of a company database run at a time (its name in any case, as MariaDB reads it); logins
// of other companies go on beside it. Taking
// it while this thread holds the connection lock is a lock-order fault and is caught in debug builds.
class LoginLock {
 public:
  // Held until the lock returned is let go.
  [[nodiscard]] std::unique_lock<std::mutex> Hold(std::string_view database);

 private:
  std::mutex mutex_;  // guards the map
  // One lock per database name, made at its first login and kept (a host serves few companies).
  std::map<std::string, std::unique_ptr<std::mutex>, std::less<>> companies_;
};

// The process-wide list of records in the order of login. Every operation takes the connection lock.
// Every request finds its record, so finding one does not walk the list: with thousands of
// connections that walk, under the one lock all requests share, would cost each request more than its
// own work.
class ConnectionTable {
 public:
  explicit ConnectionTable(ConnectionLock& lock) : lock_(lock) {}
  ConnectionTable(const ConnectionTable&) = delete;
  ConnectionTable& operator=(const ConnectionTable&) = delete;

  void Append(ConnectionRecord record);
  // A copy of the first record of the connection.
  std::optional<ConnectionRecord> Find(std::uint32_t connection_id) const;
  // Takes the first record of the connection out of the table. The caller drops it outside the lock,
  // which closes its MySQL connection.
  std::optional<ConnectionRecord> Remove(std::uint32_t connection_id);
  std::size_t Count() const;
  std::vector<ConnectionRecord> Snapshot() const;

 private:
  ConnectionLock& lock_;
  std::vector<ConnectionRecord> records_;
  std::unordered_map<std::uint32_t, std::size_t> first_;  // where each connection's first record is
};

}  // namespace vz
