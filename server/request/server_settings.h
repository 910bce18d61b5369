// The host's settings file sys_gsgl.ini in the program folder and the part of it that the request
// service holds in memory. The file carries the MySQL password, so it is written with mode 0600.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini_file.h"

namespace vz {

inline constexpr std::uint16_t kListenerPort = 19735;
inline constexpr std::string_view kSettingsFileName = "sys_gsgl.ini";
// The time after which a silent link to a peer is taken for dead: the desk's own for its link.
inline constexpr std::chrono::milliseconds kPeerDeadLinkTimeout = std::chrono::seconds(30);

inline constexpr unsigned kDefaultCompanyConnections = 200;
// Links that have not logged in: on the whole host, from one peer address, how long one may stay
// unlogged, and what it may send before its login (a login or a relay peer's request is a few hundred
// bytes). Each such link holds a thread of its own, as a logged-in one does.
inline constexpr unsigned kDefaultUnloggedLinks = 256;
inline constexpr unsigned kDefaultUnloggedLinksPerAddress = 32;
inline constexpr std::chrono::milliseconds kDefaultLoginTime = std::chrono::seconds(60);
inline constexpr std::size_t kUnloggedRequestBytes = 64u << 10;
// Frames carrying no byte of a request (pings, pongs, empty messages) a link may send before its login:
// a desk pings every 15 s at most, a stranger's flood of them would cost a core.
inline constexpr std::size_t kUnloggedEmptyFrames = 32;
// The largest reply of a query verb, and what the replies of one company's links may hold at once:
// above the desk's largest reads at a realistic size (see the README's bounds).
inline constexpr std::size_t kDefaultMaxReplyBytes = 256u << 20;
inline constexpr std::size_t kDefaultCompanyReplyBytes = 512u << 20;
// What the requests of one company's links may hold at once as they come in: four requests of the
// largest size, or sixteen of the desk's largest batches (a restore's, 8 MB).
inline constexpr std::size_t kDefaultCompanyRequestBytes = 128u << 20;
// The longest a save batch (`begin`) may take, all its statements together, before it is ended and
// rolled back: above the desk's longest batches at a realistic size (the rebuild, a restore's batch).
inline constexpr std::chrono::milliseconds kDefaultBatchTime = std::chrono::seconds(120);

struct ServerSettings {
  std::string listener_address = "127.0.0.1";
  std::uint16_t listener_port = kListenerPort;
  std::string mysql_user = "root";
  std::string mysql_password = "907125kpQM";
  std::string company_database = "wx";
  // The port of the local MariaDB server (key `mysql_port` of section `host`, default 3306);
  // VIDAZURO_MYSQL_PORT overrides it, as it does for every MariaDB connection of the system.
  unsigned mysql_port = 3306;
  // Key `install_mysql` of section `host` ("真"): a host that finds no MariaDB server installs one of
  // its own below the program folder.
  bool install_mysql = false;
  // Peer addresses that may use the verbs of the picture relay and the backup download.
  std::vector<std::string> relay_peers{"127.0.0.1"};
  // The most one connection may have buffered of an unfinished request.
  std::size_t max_request_bytes = 32u << 20;
  // What the requests of one company's links may hold in memory at once, from each frame's header until
  // the request has been answered (key `company_request_bytes` of section `host`, at least
  // `max_request_bytes`); a request that finds it full waits, then is refused naming the bound.
  std::size_t company_request_bytes = kDefaultCompanyRequestBytes;
  // A link from which nothing has come for half this time is pinged, and ended when it stays silent
  // for the other half too, as the desk treats its link to the host (key `dead_link_seconds` of
  // section `host`, at least 1).
  std::chrono::milliseconds dead_link_timeout = kPeerDeadLinkTimeout;
  // The most links one company's account may hold open on MariaDB at once (key `company_connections`
  // of section `host`, at least 1): one company's logins never fill the server for the others.
  unsigned company_connections = kDefaultCompanyConnections;
  // The longest a save batch may take (key `batch_seconds` of section `host`, at least 1), so that no
  // client holds its table locks or rows longer.
  std::chrono::milliseconds batch_time = kDefaultBatchTime;
  // Links that have not logged in (company login or relay peer): at most `unlogged_links` on the host
  // (key `unlogged_links` of section `host`) and `unlogged_links_per_address` from one peer address
  // (key `unlogged_links_per_address`), a newcomer beyond either taking the place of the oldest link not
  // logged in of the address (or network) holding the most; one not logged in within `login_time` (key
  // `login_seconds`, at least 1) is ended. Before its login a link may send at most
  // kUnloggedRequestBytes and kUnloggedEmptyFrames.
  unsigned unlogged_links = kDefaultUnloggedLinks;
  unsigned unlogged_links_per_address = kDefaultUnloggedLinksPerAddress;
  std::chrono::milliseconds login_time = kDefaultLoginTime;
  // The largest reply of `select`, `selectpc` and `selectpcmap` (key `max_reply_bytes` of section
  // `host`, at least 1 MB), and what the replies of one company's links may hold in memory at once,
  // from the first row until sent (key `company_reply_bytes`, at least twice `max_reply_bytes`); a result
  // beyond either is refused naming the bound.
  std::size_t max_reply_bytes = kDefaultMaxReplyBytes;
  std::size_t company_reply_bytes = kDefaultCompanyReplyBytes;

  bool IsRelayPeer(std::string_view address) const;
};

std::filesystem::path SettingsFilePath(const std::filesystem::path& program_folder);

// Reads section `odbc` (and the host's own keys of section `host`) with their defaults; the listener
// address becomes "127.0.0.1" and the listener port 19735, whatever the file says.
ServerSettings LoadOdbcSettings(const IniFile& file);

// The MariaDB port: VIDAZURO_MYSQL_PORT when it holds a port number, else the key `mysql_port` of
// section `host` when it does, else 3306.
unsigned MysqlPortSetting(const IniFile& file);

// The attempts of the start-up: key `启动检测次数` of section `sz`; anything not above 1 counts as 2.
int StartupAttemptCount(const IniFile& file);

// Writes one key of the settings file and leaves the file readable by its owner only.
[[nodiscard]] bool WriteServerSetting(const std::filesystem::path& program_folder, std::string_view section,
                                      std::string_view key, std::string_view value);

// WriteServerSetting for callers with no one to answer: a failed write is appended to the error log
// and the output list, never passed over. False when it failed.
bool SaveServerSetting(const std::filesystem::path& program_folder, std::string_view section,
                       std::string_view key, std::string_view value);

}  // namespace vz
