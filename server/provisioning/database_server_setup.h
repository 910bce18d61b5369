// The MariaDB set-ups the host serves: one server on its own, or the primary of asynchronous replicas
// (the replicas read and stand by for failover; the host writes to the primary only). Every promise the
// host keeps rests on one server's locks, sessions and transactions: numbering's row lock, a restore's
// uncommitted hold, the migration lock, LOCK TABLES. A Galera node keeps them on itself alone, and a
// replica takes writes only from its primary, so the host refuses both before it writes anything there.
#pragma once

#include <string>
#include <string_view>

#include "server/mysql/mysql_connection.h"

namespace vz {

// Says which set-ups the host serves; ends every refusal below.
inline constexpr std::string_view kServedSetUps =
    "本主机服务的数据库服务器：单台 MariaDB 服务器，或异步复制的主服务器（从服务器只用于读取和故障切换，"
    "主机只连接主服务器）";

// Why the host must not serve companies on the server `administrator` is linked to, ending with
// kServedSetUps; "" when it is a set-up the host serves. Read from the server's own variables: a Galera
// node (wsrep_on), a read-only server (read_only), a server whose replication threads run (a replica).
// What the login may not read is taken as not set.
std::string RefusedServerSetUp(MysqlConnection& administrator);

}  // namespace vz
