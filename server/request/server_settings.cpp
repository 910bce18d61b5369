/*
 * Turns the settings file into a ServerSettings and writes single keys back to it. Loading starts
 * from the struct's defaults and replaces a number only when the file's value passes its range
 * check, so a bad number leaves the default in force instead of failing the start. Order matters
 * in the load: each per-request or per-reply bound is settled before the company share that must
 * hold it. Loading keeps no link to the file, so a later write does not change a ServerSettings
 * already in memory.
 */
#include "server/request/server_settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "common/text.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"

namespace vz {

namespace {
// Below this a request cap would refuse ordinary requests; a setting under it is taken as a typo.
constexpr long long kSmallestRequestCap = 64 * 1024;
}  // namespace

bool ServerSettings::IsRelayPeer(std::string_view address) const {
  if (address.empty()) return false;
  for (const auto& peer : relay_peers) {
    if (peer == address) return true;
  }
  return false;
}

std::filesystem::path SettingsFilePath(const std::filesystem::path& program_folder) {
  return program_folder / std::string(kSettingsFileName);
}

ServerSettings LoadOdbcSettings(const IniFile& file) {
  ServerSettings settings;
  settings.mysql_user = file.Read("odbc", "name", settings.mysql_user);
  settings.mysql_password = file.Read("odbc", "password", settings.mysql_password);
  settings.company_database = file.Read("odbc", "database", settings.company_database);
  // The server always works with its own machine, whatever `server` holds.
  settings.listener_address = "127.0.0.1";
  settings.listener_port = kListenerPort;

  std::string peers = file.Read("host", "relay_peers", "127.0.0.1");
  // The list already holds the struct's default, which would otherwise stay allowed beside the
  // peers the file names.
  settings.relay_peers.clear();
  std::size_t start = 0;
  while (start <= peers.size()) {
    std::size_t comma = peers.find(',', start);
    if (comma == std::string::npos) comma = peers.size();
    std::string peer = Trim(std::string_view(peers).substr(start, comma - start));
    if (!peer.empty()) settings.relay_peers.push_back(peer);
    start = comma + 1;
  }
  long long cap = LeadingInteger(file.Read("host", "max_request_bytes"));
  if (cap >= kSmallestRequestCap) settings.max_request_bytes = static_cast<std::size_t>(cap);
  // One request of the largest size always fits in a company's share.
  settings.company_request_bytes = std::max(settings.company_request_bytes, settings.max_request_bytes);
  // The bound is cast to signed for the comparison; compared as unsigned, a setting of -1 would
  // become a huge number and pass. With a request cap of 200 MB the share is already 200 MB here,
  // and a key asking for 150 MB is ignored.
  if (const long long bytes = LeadingInteger(file.Read("host", "company_request_bytes"));
      bytes >= static_cast<long long>(settings.max_request_bytes))
    settings.company_request_bytes = static_cast<std::size_t>(bytes);
  settings.mysql_port = MysqlPortSetting(file);
  settings.install_mysql = file.Read("host", "install_mysql") == "真";
  // The range is checked before the cast to unsigned, so a negative or oversized number cannot
  // wrap into a plausible one: 0 or 100001 keeps the default of 200.
  if (const long long links = LeadingInteger(file.Read("host", "company_connections")); links >= 1 && links <= 100000)
    settings.company_connections = static_cast<unsigned>(links);
  if (const long long seconds = LeadingInteger(file.Read("host", "dead_link_seconds")); seconds >= 1)
    settings.dead_link_timeout = std::chrono::seconds(seconds);
  if (const long long seconds = LeadingInteger(file.Read("host", "batch_seconds"));
      seconds >= 1 && seconds <= 86400)
    settings.batch_time = std::chrono::seconds(seconds);
  if (const long long links = LeadingInteger(file.Read("host", "unlogged_links"));
      links >= 1 && links <= 100000)
    settings.unlogged_links = static_cast<unsigned>(links);
  if (const long long links = LeadingInteger(file.Read("host", "unlogged_links_per_address"));
      links >= 1 && links <= 100000)
    settings.unlogged_links_per_address = static_cast<unsigned>(links);
  if (const long long seconds = LeadingInteger(file.Read("host", "login_seconds"));
      seconds >= 1 && seconds <= 86400)
    settings.login_time = std::chrono::seconds(seconds);
  if (const long long bytes = LeadingInteger(file.Read("host", "max_reply_bytes")); bytes >= (1ll << 20))
    settings.max_reply_bytes = static_cast<std::size_t>(bytes);
  // A reply that grows holds its old room beside its new one for a moment: a company's share is at least
  // two replies' bound, so that one reply of the bound always fits in it.
  settings.company_reply_bytes = std::max(settings.company_reply_bytes, 2 * settings.max_reply_bytes);
  // With `max_reply_bytes` at 400 MB the share has been raised to 800 MB, so a key asking for 600
  // MB changes nothing.
  if (const long long bytes = LeadingInteger(file.Read("host", "company_reply_bytes"));
      bytes >= static_cast<long long>(2 * settings.max_reply_bytes))
    settings.company_reply_bytes = static_cast<std::size_t>(bytes);
  return settings;
}

unsigned MysqlPortSetting(const IniFile& file) {
  // Returns 0 for "no usable port", which lets the callers below fall through to the next source.
  // The whole text must be digits: "3307x" stops early and "70000" is out of range, so both give
  // 0.
  const auto port_of = [](std::string_view text) -> unsigned {
    unsigned port = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port > 0 && port <= 65535 ? port : 0;
  };
  if (const char* environment = std::getenv("VIDAZURO_MYSQL_PORT")) {
    if (unsigned port = port_of(environment)) return port;
  }
  if (unsigned port = port_of(Trim(file.Read("host", "mysql_port")))) return port;
  return 3306;
}

// The count is capped at 1000 before it is narrowed to int: "1" gives 2, "5" gives 5 and "5000"
// gives 1000.
int StartupAttemptCount(const IniFile& file) {
  long long count = LeadingInteger(file.Read("sz", "启动检测次数", "2"));
  return count <= 1 ? 2 : static_cast<int>(std::min<long long>(count, 1000));
}

bool WriteServerSetting(const std::filesystem::path& program_folder, std::string_view section,
                        std::string_view key, std::string_view value) {
  IniFile file(SettingsFilePath(program_folder).string());
  file.SetCreateMode(0600);
  if (!file.Write(section, key, value)) return false;
  // The create mode does not cover a file that already existed with wider rights, so the mode is
  // set again after the write. A failure here returns false although the value has been written.
  return chmod(file.path().c_str(), 0600) == 0;
}

bool SaveServerSetting(const std::filesystem::path& program_folder, std::string_view section,
                       std::string_view key, std::string_view value) {
  if (WriteServerSetting(program_folder, section, key, value)) return true;
  // The line names the file, section and key but not the value, so a password being saved does not
  // end up in the logs.
  const std::string line = "设置保存失败！" + SettingsFilePath(program_folder).string() + " [" +
                           std::string(section) + "] " + std::string(key);
  AppendErrorLog(line);
  LogOutput(line);
  return false;
}

}  // namespace vz
