#include "server/provisioning/managed_mariadb.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "server/request/output_log.h"

extern char** environ;

namespace vz {
namespace fs = std::filesystem;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);
// How long a killed server may take to be gone.
constexpr auto kKillWait = std::chrono::seconds(10);

// A value of an option file: quoted when it holds anything the option parser would read otherwise.
std::string OptionValue(std::string_view value) {
  bool plain = !value.empty() && value.front() != ' ' && value.back() != ' ';
  for (char c : value) {
    if (c == '#' || c == ';' || c == '"' || c == '\'' || c == '\\') plain = false;
  }
  if (plain) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A text between single quotes in an SQL statement.
std::string SqlQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string TrimmedText(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// Where a child's standard streams go; empty paths mean /dev/null.
struct ChildStreams {
  fs::path input;
  fs::path output;  // standard output and standard error
  fs::path errors;  // standard error alone, when given
};

// Starts a program without a shell. Descriptors of the host (its listener, its database
// connections) are closed in the child, so a server started here never holds them.
pid_t Spawn(const std::vector<std::string>& arguments, const ChildStreams& streams, bool own_session,
            std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string input = streams.input.empty() ? "/dev/null" : streams.input.string();
  const std::string output = streams.output.empty() ? "/dev/null" : streams.output.string();
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  if (streams.errors.empty()) {
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, streams.errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The host blocks its stop signals and ignores SIGPIPE; a child starts with the defaults.
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal_number : {SIGPIPE, SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, signal_number);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (own_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);

  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    error = "无法运行 " + arguments[0] + "：" + std::strerror(failed);
    return -1;
  }
  return pid;
}

// The exit code of a child, or -1 when it ended by a signal.
int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process is there, no zombie, and runs a MariaDB server.
bool IsServerProcess(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  const std::size_t open = stat.find('(');
  const std::size_t close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size()) return false;
  const std::string name = stat.substr(open + 1, close - open - 1);
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X' && (name == "mariadbd" || name == "mysqld");
}

// Reaps the process when it is a child of the host, so that an ended server leaves no zombie.
void Reap(pid_t pid) {
  waitpid(pid, nullptr, WNOHANG);
}

// Whether the server process ended within the time.
bool WaitForEnd(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    Reap(pid);
    if (!IsServerProcess(pid)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// When the process started, in clock ticks after boot: with the pid, it names one process even after
// the pid was given to another.
std::optional<unsigned long long> ProcessStartTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // The fields after the name start with the third (the state); the start time is the 22nd.
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int number = 3; number < 22; ++number) {
    if (!(fields >> field)) return std::nullopt;
  }
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return std::nullopt;
  return ticks;
}

std::string ProcessMark(pid_t pid) {
  const std::optional<unsigned long long> started = ProcessStartTime(pid);
  return started ? std::to_string(pid) + " " + std::to_string(*started) : std::string();
}

// flock, tried again when a signal breaks the wait.
bool Flock(int fd, int operation) {
  while (flock(fd, operation) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// An exclusive lock on a file, held while it lives; the file is made when missing.
class ExclusiveFileLock {
 public:
  explicit ExclusiveFileLock(const fs::path& path) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0 && !Flock(fd_, LOCK_EX)) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~ExclusiveFileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

std::vector<std::string> RunAsRootOption() {
  // The server refuses to run as root unless it is told so.
  if (geteuid() == 0) return {"--user=root"};
  return {};
}

}  // namespace

fs::path FindMariadbProgram(std::string_view name) {
  std::vector<fs::path> folders;
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      if (!folder.empty()) folders.emplace_back(std::string(folder));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* folder : {"/usr/sbin", "/usr/local/sbin", "/sbin", "/usr/bin", "/usr/local/bin"}) {
    folders.emplace_back(folder);
  }
  for (const auto& folder : folders) {
    const fs::path candidate = folder / std::string(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

ManagedMariadb::ManagedMariadb(fs::path program_folder, unsigned port)
    : program_folder_(std::move(program_folder)), port_(port) {}

std::string ManagedMariadb::ConfigurationText() const {
  fs::path socket = SocketFile();
  // A socket path longer than the system allows would stop the server; the host itself uses TCP.
  if (socket.string().size() >= sizeof(sockaddr_un::sun_path)) {
    socket = fs::temp_directory_path() / ("vidazuro-mariadbd-" + std::to_string(port_) + ".sock");
  }
  std::string text =
      "# The MariaDB server of vidazuro-host. The host writes this file; changes are lost when it\n"
      "# rewrites the configuration.\n"
      "[client-server]\n";
  text += "port=" + std::to_string(port_) + "\n";
  text += "socket=" + OptionValue(socket.string()) + "\n\n";
  text += "[mariadbd]\n";
  text += "datadir=" + OptionValue(DataFolder().string()) + "\n";
  text += "pid-file=" + OptionValue(PidFile().string()) + "\n";
  text += "log-error=" + OptionValue(ErrorLog().string()) + "\n";
  text += "tmpdir=" + OptionValue(TemporaryFolder().string()) + "\n";
  text += "secure_file_priv=" + OptionValue(ExportFolder().string()) + "\n";
  // No LOAD DATA LOCAL: the server never asks a client for a file of the client's machine.
  text += "local_infile=0\n";
  // Only this machine: the host is the server's one client.
  text +=
      "bind-address=127.0.0.1\n"
      "skip-name-resolve\n"
      // Statements of the system spell table names in capitals too.
      "lower_case_table_names=1\n"
      "character-set-server=gbk\n"
      "collation-server=gbk_chinese_ci\n"
      "max_allowed_packet=64M\n"
      "max_connections=1000\n"
      "innodb_file_per_table=1\n"
      "innodb_buffer_pool_size=800M\n"
      "innodb_flush_log_at_trx_commit=2\n";
  return text;
}

bool ManagedMariadb::WriteConfiguration(std::string& error) const {
  std::error_code failed;
  for (const fs::path& folder :
       {ServerFolder(), PidFile().parent_path(), TemporaryFolder(), ExportFolder()}) {
    fs::create_directories(folder, failed);
    if (failed) {
      error = "目录创建失败！" + folder.string();
      return false;
    }
  }
  const fs::path partial = ConfigFile().string() + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << ConfigurationText();
    if (!out) {
      error = "无法写入文件：" + partial.string();
      return false;
    }
  }
  fs::rename(partial, ConfigFile(), failed);
  if (failed) {
    error = "无法写入文件：" + ConfigFile().string();
    return false;
  }
  return true;
}

bool ManagedMariadb::IsInstalled() const {
  std::error_code ignored;
  return fs::is_regular_file(ConfigFile(), ignored) && fs::is_directory(DataFolder() / "mysql", ignored);
}

bool ManagedMariadb::Install(std::string_view root_password, std::string& error) {
  const fs::path installer = FindMariadbProgram("mariadb-install-db");
  if (installer.empty() || FindMariadbProgram("mariadbd").empty()) {
    error = "安装文件【mariadbd】 不存在！";
    return false;
  }
  std::error_code ignored;
  if (fs::is_directory(DataFolder() / "mysql", ignored)) {
    error = "服务器已存在";
    return false;
  }
  if (!WriteConfiguration(error)) return false;
  const fs::path log = ServerFolder() / "install.log";
  std::vector<std::string> arguments = {installer.string(), "--defaults-file=" + ConfigFile().string(),
                                        "--auth-root-authentication-method=normal", "--skip-test-db"};
  for (auto& option : RunAsRootOption()) arguments.push_back(option);
  fs::remove(log, ignored);
  ChildStreams streams;
  streams.output = log;
  const pid_t pid = Spawn(arguments, streams, false, error);
  if (pid < 0) return false;
  if (WaitForExit(pid) != 0) {
    error = "mariadb-install-db: " + TrimmedText(ReadWholeFile(log));
    return false;
  }

  // The first start sets root's password before the server takes any connection; the statements
  // hold the password, so their file is private and goes as soon as the server has read it.
  const fs::path init_file = PidFile().parent_path() / "first-start.sql";
  {
    const int fd = ::open(init_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = "无法写入文件：" + init_file.string();
      return false;
    }
    const std::string password = SqlQuoted(root_password);
    const std::string statements =
        "ALTER USER 'root'@'localhost' IDENTIFIED BY " + password + ";\n" +
        "CREATE OR REPLACE USER 'root'@'127.0.0.1' IDENTIFIED BY " + password + ";\n" +
        "GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;\n"
        // Accounts bound to host names are of no use without name resolution; anonymous ones are a risk.
        "DELETE FROM mysql.global_priv WHERE Host NOT IN ('localhost', '127.0.0.1') OR User = '';\n"
        "FLUSH PRIVILEGES;\n";
    const bool written =
        ::write(fd, statements.data(), statements.size()) == static_cast<ssize_t>(statements.size());
    ::close(fd);
    if (!written) {
      fs::remove(init_file, ignored);
      error = "无法写入文件：" + init_file.string();
      return false;
    }
  }
  bool ready = Launch(init_file, error, std::chrono::seconds(120));
  // The server listens before it has run the file: the file stays until root's new login works.
  MysqlSettings root;
  root.port = port_;
  root.password = std::string(root_password);
  root.connect_timeout_seconds = 2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (ready) {
    MysqlConnection connection;
    if (connection.Connect(root)) break;
    if (!RunningPid() || std::chrono::steady_clock::now() > deadline) {
      error = "MariaDB 服务器没有完成首次启动：" + connection.error() + "\n" + ErrorLogTail();
      ready = false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  fs::remove(init_file, ignored);
  return ready;
}

std::optional<pid_t> ManagedMariadb::RunningPid() const {
  std::ifstream in(PidFile());
  long pid = 0;
  if (!(in >> pid) || pid <= 0) return std::nullopt;
  if (!IsServerProcess(static_cast<pid_t>(pid))) return std::nullopt;
  return static_cast<pid_t>(pid);
}

bool ManagedMariadb::RunsAsStartedByHost() const {
  const std::optional<pid_t> pid = RunningPid();
  if (!pid) return false;
  const std::string mark = ProcessMark(*pid);
  return !mark.empty() && TrimmedText(ReadWholeFile(HostStartRecord())) == mark;
}

bool ManagedMariadb::Answers() const {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

bool ManagedMariadb::Start(std::string& error, std::chrono::milliseconds timeout) {
  if (RunningPid()) return true;
  // Hosts of the folder that each saw the server end start it at once: the later start waits for the
  // earlier one and finds its server running. Without the lock both would launch, and the second
  // server would wait on the first one's data files.
  const ExclusiveFileLock starting(StartLockFile());
  if (!starting.held()) {
    error = "无法写入文件：" + StartLockFile().string();
    return false;
  }
  if (RunningPid()) return true;
  return Launch(std::nullopt, error, timeout);
}

bool ManagedMariadb::Launch(const std::optional<fs::path>& init_file, std::string& error,
                            std::chrono::milliseconds timeout) {
  const fs::path server = FindMariadbProgram("mariadbd");
  if (server.empty()) {
    error = "安装文件【mariadbd】 不存在！";
    return false;
  }
  if (Answers()) {
    error = "端口 " + std::to_string(port_) + " 已被其他程序占用，MariaDB 服务器无法启动。";
    return false;
  }
  // The folders may have gone since the configuration was written.
  if (!WriteConfiguration(error)) return false;
  std::vector<std::string> arguments = {server.string(), "--defaults-file=" + ConfigFile().string()};
  for (auto& option : RunAsRootOption()) arguments.push_back(option);
  if (init_file) arguments.push_back("--init-file=" + init_file->string());
  const pid_t pid = Spawn(arguments, {}, true, error);
  if (pid < 0) return false;
  // The hosts' stop at their end is for this server alone, also when its start fails here and it comes
  // up later: unrecorded, it would be left running.
  {
    const fs::path partial = HostStartRecord().string() + ".part";
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out << ProcessMark(pid) << "\n";
    }
    std::error_code failed;
    fs::rename(partial, HostStartRecord(), failed);
    if (failed) LogOutput("MariaDB: 无法写入文件：" + HostStartRecord().string());
  }

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      error = "MariaDB 服务器启动后退出了：" + ErrorLogTail();
      return false;
    }
    if (RunningPid() == pid && Answers()) return true;
    std::this_thread::sleep_for(kPollInterval);
  }
  error = "MariaDB 服务器在规定时间内没有启动：" + ErrorLogTail();
  return false;
}

bool ManagedMariadb::Stop(std::string& error, std::chrono::milliseconds timeout) {
  const std::optional<pid_t> pid = RunningPid();
  if (!pid) return true;
  if (kill(*pid, SIGTERM) != 0 && errno != ESRCH) {
    error = std::string("无法停止 MariaDB 服务器：") + std::strerror(errno);
    return false;
  }
  if (WaitForEnd(*pid, timeout)) return true;
  // A server hung in its own shutdown would keep the data folder locked for good; InnoDB recovers
  // from its redo log at the next start.
  LogOutput("MariaDB 服务器（进程 " + std::to_string(*pid) + "）在 " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
            " 秒内没有停止，已强制结束（SIGKILL）；下次启动时 InnoDB 将自行恢复");
  if (kill(*pid, SIGKILL) == 0 && WaitForEnd(*pid, kKillWait)) {
    // The process shows as ended while its threads still go down with the port and the data
    // folder's locks; the next start needs both free.
    const auto deadline = std::chrono::steady_clock::now() + kKillWait;
    while (Answers() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(kPollInterval);
    if (!Answers()) return true;
  }
  error = "MariaDB 服务器在规定时间内没有停止（进程 " + std::to_string(*pid) + "）";
  return false;
}

std::string ManagedMariadb::ErrorLogTail() const {
  const std::string log = ReadWholeFile(ErrorLog());
  std::size_t start = log.size();
  for (int lines = 0; start > 0 && lines < 6; ++lines) {
    start = log.rfind('\n', start - 1);
    if (start == std::string::npos) {
      start = 0;
      break;
    }
  }
  return TrimmedText(log.substr(start));
}

ManagedServerUse::~ManagedServerUse() {
  if (lock_ >= 0) ::close(lock_);
}

bool ManagedServerUse::Join(const ManagedMariadb& server) {
  std::lock_guard lock(mutex_);
  if (lock_ >= 0) return true;
  lock_ = ::open(server.HostsLockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_ < 0) return false;
  // Blocks only while a host that ends holds the lock alone to stop the server.
  if (!Flock(lock_, LOCK_SH)) {
    ::close(lock_);
    lock_ = -1;
    return false;
  }
  return true;
}

bool ManagedServerUse::Leave(ManagedMariadb server, std::string& error) {
  std::lock_guard lock(mutex_);
  if (lock_ < 0) return true;
  const int fd = std::exchange(lock_, -1);
  // Let go first, then ask for the lock alone: of two hosts that end at once, one gets it and stops
  // the server after both let go; a host that joins meanwhile keeps it running. The stop happens
  // under the lock, so a host joining waits for it and then starts a server of its own.
  Flock(fd, LOCK_UN);
  bool stopped = true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && server.RunsAsStartedByHost()) stopped = server.Stop(error);
  ::close(fd);
  return stopped;
}

bool LoadSqlDump(const MysqlSettings& login, const fs::path& dump, std::string_view database,
                 const fs::path& scratch_folder, std::string& error) {
  // The name is an argument of the client, where a leading "-" would make it an option.
  if (!IsPlainIdentifier(database)) {
    error = "数据库名称只能使用字母、数字和下划线：" + std::string(database);
    return false;
  }
  std::error_code ignored;
  if (!fs::is_regular_file(dump, ignored)) {
    error = "安装数据库文件丢失！";
    return false;
  }
  fs::path client = FindMariadbProgram("mariadb");
  if (client.empty()) client = FindMariadbProgram("mysql");
  if (client.empty()) {
    error = "没有找到 MariaDB 客户端程序（mariadb）";
    return false;
  }
  fs::create_directories(scratch_folder, ignored);
  std::string options_path = (scratch_folder / ".client-XXXXXX").string();
  const int fd = mkostemp(options_path.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    error = "无法写入文件：" + options_path;
    return false;
  }
  const std::string options =
      "[client]\nhost=" + OptionValue(login.host) + "\nport=" + std::to_string(login.port) +
      "\nprotocol=tcp\nuser=" + OptionValue(login.user) + "\npassword=" + OptionValue(login.password) +
      "\ndefault-character-set=utf8mb4\n";
  const bool written = ::write(fd, options.data(), options.size()) == static_cast<ssize_t>(options.size());
  ::close(fd);
  const fs::path errors = options_path + ".err";
  bool loaded = false;
  if (!written) {
    error = "无法写入文件：" + options_path;
  } else {
    ChildStreams streams;
    streams.input = dump;
    streams.errors = errors;
    const pid_t pid = Spawn({client.string(), "--defaults-file=" + options_path, std::string(database)},
                            streams, false, error);
    if (pid >= 0) {
      const int code = WaitForExit(pid);
      loaded = code == 0;
      if (!loaded) {
        error = TrimmedText(ReadWholeFile(errors));
        if (error.empty()) error = client.filename().string() + " 退出码 " + std::to_string(code);
      }
    }
  }
  fs::remove(options_path, ignored);
  fs::remove(errors, ignored);
  return loaded;
}

std::string FirewallRuleReport(unsigned listener_port) {
  return "防火墙：入站允许规则 nizztacb68172，TCP 端口 " + std::to_string(listener_port) +
         "。本程序不修改防火墙；本机启用了防火墙时，请手动添加这条规则。";
}

}  // namespace vz
