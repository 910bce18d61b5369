/*
 * Gives one test a MariaDB server of its own by running tools/mariadb-local.sh through the shell.
 * The constructor only settles the folder, options and port; Start and Stop build a command each
 * and pass it to Run, which keeps the script's output in problem_ on failure. RootSettings borrows
 * the shared test server's login and swaps in this server's port.
 */
#include "server/mysql/testing/extra_database_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/testing/temp_folder.h"
#include "server/mysql/testing/test_database_server.h"

namespace vz::testing_support {
namespace {

// One word for the shell, whatever it holds (a wsrep option holds ';').
std::string ShellWord(std::string_view text) {
  std::string word = "'";
  // Single quotes keep all but a quote itself literal, so each one closes the word, adds an
  // escaped quote and reopens: a'b becomes 'a'\''b'.
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace

ExtraDatabaseServer::ExtraDatabaseServer(std::string_view name, std::vector<std::string> options)
    : folder_((std::filesystem::temp_directory_path() / UniqueTestName(name)).string()),
      options_(std::move(options)),
      port_(FreePort()) {}

ExtraDatabaseServer::~ExtraDatabaseServer() {
  (void)Stop();
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool ExtraDatabaseServer::Start() {
  std::string command = "start --dir " + ShellWord(folder_) + " --port " + std::to_string(port_);
  for (const std::string& option : options_) command += " --option " + ShellWord(option);
  // Set before the script runs, so a start that fails halfway is still stopped by Stop or the
  // destructor.
  started_ = true;
  return Run(command);
}

bool ExtraDatabaseServer::Stop() {
  if (!started_) return true;
  started_ = false;
  return Run("stop --dir " + ShellWord(folder_));
}

MysqlSettings ExtraDatabaseServer::RootSettings(std::string_view database) const {
  MysqlSettings settings = TestDatabaseServer().RootSettings(database);
  settings.port = port_;
  return settings;
}

unsigned ExtraDatabaseServer::FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed address leaves the port at 0, which makes bind pick a free one; getsockname then
  // reads it back. If a call fails, the result is 0.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  unsigned port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

bool ExtraDatabaseServer::Run(const std::string& command) {
  std::filesystem::create_directories(folder_);
  const std::string output = folder_ + "/script.log";
  // The script takes the test server's password from the environment, as the test server got it.
  const int status =
      std::system((ShellWord(VZ_MARIADB_LOCAL) + " " + command + " >" + ShellWord(output) + " 2>&1").c_str());
  if (status == 0) return true;
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  problem_ = "tools/mariadb-local.sh " + command + " failed: " + text.str();
  return false;
}

}  // namespace vz::testing_support
