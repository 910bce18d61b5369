// `login`: opens the client's own MySQL connection to its company database with that database's
// account, finds the operator in the staff table and records the connection.
//
// The client sends its staff query as SQL text. That text is never run: the host reads the staff
// code and the password out of the known query shape and runs its own query with the same
// conditions, the two values escaped. Any other text is answered as a wrong code or password.
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/json_object.h"
#include "common/login_refusals.h"
#include "common/text.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/company_readiness.h"
#include "server/request/reply.h"
#include "server/request/request_handler.h"
#include "server/request/sql_handler.h"
#include "server/request/staff_table_wait.h"

namespace vz {
namespace {

constexpr std::string_view kDefaultDatabase = "wx";
constexpr std::string_view kCompanyIdRefused = "Mysql主连接_useradmin_数据库失败！";
constexpr std::string_view kStaffQueryFailed = "查询员工数据库失败！";
constexpr std::string_view kWrongCodeOrPassword = "您输入的工号或密码错误！";
// The only value the clients' staff query compares `CZY` and `XS` with.
constexpr std::string_view kTrue = "真";

std::string ConnectFailedMessage(std::string_view database) {
  return "连接Mysql失败2 ！ [ 用户数据库：" + std::string(database) + "可能未安装]";
}

// MariaDB's refusals of a link that are no sign of a missing database: the account's connection cap
// (max_user_connections) or the server's are reached.
constexpr unsigned kAccountLinksFull = 1226;
constexpr unsigned kServerLinksFull = 1040;

// The client library's answers when no server took the link: nothing listens, the server went away
// or lost the link.
constexpr unsigned kNoServerOnSocket = 2002;
constexpr unsigned kNoServerOnPort = 2003;
constexpr unsigned kServerGone = 2006;
constexpr unsigned kServerLostLink = 2013;

bool ServerOutOfReach(unsigned error_number) {
  return error_number == kNoServerOnSocket || error_number == kNoServerOnPort ||
         error_number == kServerGone || error_number == kServerLostLink;
}

// The login's refusal when the database server could not be reached at all: no upgrade is running, and
// the administrator has a server to look at.
std::string ServerOutOfReachRefusal(const std::string& error) {
  return "连接不上数据库服务器（MariaDB），请检查它是否在运行：" + error;
}

// The login's refusal when the company connection could not be opened with MariaDB's `error_number`.
std::string CompanyConnectionRefusal(std::string_view database, unsigned error_number, unsigned cap) {
  if (error_number == kAccountLinksFull)
    return "数据库 " + std::string(database) + " 的连接数已达上限（" + std::to_string(cap) +
           " 个），请稍后再登录；上限可由管理员在 sys_gsgl.ini 的 [host] company_connections 调整";
  if (error_number == kServerLinksFull) return "数据库服务器的连接已满，请稍后再登录";
  return ConnectFailedMessage(database);
}

struct StaffCredentials {
  std::string code;
  std::string password;
};

// Reads the clients' staff query:
//   select * from ygsj where BH = '<code>' and MM = '<password>' and CZY = '真' and XS <>'真'
// Words in any case, blanks free between the parts (required between two words). The two values
// are string literals as MariaDB reads them: backslash escapes and doubled quotes.
class StaffQueryReader {
 public:
  explicit StaffQueryReader(std::string_view text) : text_(text) {}

  std::optional<StaffCredentials> Read() {
    StaffCredentials login;
    std::string czy, xs;
    const bool matches = Word("select") && Symbol("*") && Word("from") && Word("ygsj") && Word("where") &&
                         Word("BH") && Symbol("=") && Literal(login.code) && Word("and") && Word("MM") &&
                         Symbol("=") && Literal(login.password) && Word("and") && Word("CZY") &&
                         Symbol("=") && Literal(czy) && Word("and") && Word("XS") && Symbol("<>") &&
                         Literal(xs) && AtEnd();
    if (!matches || czy != kTrue || xs != kTrue) return std::nullopt;
    return login;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  static bool IsNameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
  }
  void SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }
  bool Word(std::string_view word) {
    SkipBlanks();
    if (text_.size() - at_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(text_[at_ + i])) !=
          std::tolower(static_cast<unsigned char>(word[i])))
        return false;
    }
    if (at_ + word.size() < text_.size() && IsNameCharacter(text_[at_ + word.size()])) return false;
    at_ += word.size();
    return true;
  }
  bool Symbol(std::string_view symbol) {
    SkipBlanks();
    if (!text_.substr(at_).starts_with(symbol)) return false;
    at_ += symbol.size();
    return true;
  }
  bool Literal(std::string& value) {
    SkipBlanks();
    if (at_ >= text_.size() || text_[at_] != '\'') return false;
    ++at_;
    value.clear();
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '\'') {
        if (at_ < text_.size() && text_[at_] == '\'') {
          value.push_back('\'');
          ++at_;
          continue;
        }
        return true;
      }
      if (c != '\\') {
        value.push_back(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      AppendEscaped(text_[at_++], value);
    }
    return false;  // no closing quote
  }
  // MariaDB's reading of a backslash followed by the character.
  static void AppendEscaped(char c, std::string& value) {
    switch (c) {
      case '0':
        value.push_back('\0');
        break;
      case 'b':
        value.push_back('\b');
        break;
      case 'n':
        value.push_back('\n');
        break;
      case 'r':
        value.push_back('\r');
        break;
      case 't':
        value.push_back('\t');
        break;
      case 'Z':
        value.push_back('\x1a');
        break;
      case '%':
      case '_':
        value.push_back('\\');
        value.push_back(c);
        break;
      default:
        value.push_back(c);
    }
  }
  bool AtEnd() {
    SkipBlanks();
    return at_ == text_.size();
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The staff query the host runs, with the clients' conditions.
// The password must match exactly: the column's own collation ignores case and trailing blanks. It is
// compared as the session's characters under a binary, non-padding collation, so a password outside
// ASCII still matches whatever character set the column is stored in.
std::string StaffQuery(const MysqlConnection& mysql, const StaffCredentials& login) {
  return "select * from ygsj where BH = '" + mysql.Escape(login.code) +
         "' and CONVERT(MM USING utf8mb4) COLLATE utf8mb4_nopad_bin = '" + mysql.Escape(login.password) +
         "' and CZY = '" + std::string(kTrue) + "' and XS <>'" + std::string(kTrue) + "'";
}

// How long a login waits for its database's upgrade before it is refused with kDatabaseUpgradingText, and
// how often it opens its link again meanwhile while a restore holds the database.
constexpr std::chrono::seconds kLoginWaitForUpgrade{10};
constexpr std::chrono::milliseconds kHoldReadAgain{500};

// The server's answer to a login whose password it does not take.
constexpr unsigned kAccessDenied = 1045;

// A connection to the company database as its own account; nothing when the database name is not a
// plain name, the account is unknown or MariaDB refuses. An account whose password the server no
// longer takes (changed behind the host's back) gets the file's back through root's login of the
// settings, and the login is tried once more.
// The link is the desk connection `desk`'s; MariaDB's or the admission's refusal is left in `error_number`
// and `error`.
std::unique_ptr<MysqlConnection> OpenCompanyConnection(const std::filesystem::path& program_folder,
                                                       const ServerSettings& server,
                                                       const std::string& database, std::uint32_t desk,
                                                       unsigned& error_number, std::string& error) {
  error_number = 0;
  if (!IsPlainIdentifier(database)) return nullptr;
  const CompanyAccountFile accounts((program_folder / std::string(kCompanyAccountFileName)).string());
  std::optional<CompanyAccount> account = accounts.Find(database);
  if (!account) return nullptr;
  MysqlSettings settings;
  settings.port = DefaultMysqlPort();
  settings.user = account->user;
  settings.password = account->password;
  settings.database = database;
  settings.connect_timeout_seconds = kClientMysqlConnectTimeoutSeconds;
  settings.read_timeout_seconds = kClientMysqlReadTimeoutSeconds;
  settings.write_timeout_seconds = kClientMysqlWriteTimeoutSeconds;
  settings.client_link = true;
  settings.statement_time_seconds = kClientMysqlReadTimeoutSeconds;
  settings.desk = desk;
  auto connection = std::make_unique<MysqlConnection>();
  if (!connection->Connect(settings)) {
    error_number = connection->error_number();
    error = connection->error();
    if (connection->error_number() != kAccessDenied) return nullptr;
    MysqlSettings root = settings;
    root.user = server.mysql_user;
    root.password = server.mysql_password;
    root.database.clear();
    root.client_link = false;  // the host's own link: it writes the account, and no client runs on it
    MysqlConnection administrator;
    if (!administrator.Connect(root) || !RestoreCompanyAccountPassword(administrator, *account, error) ||
        !connection->Connect(settings)) {
      error_number = connection->error_number();
      error = connection->error();
      return nullptr;
    }
  }
  // Whatever a client or peer has run on it stores what was sent or nothing.
  connection->set_check_stored_values(true);
  return connection;
}

std::string LoginFailure(std::string_view message, std::string_view data = {}) {
  return BuildReply("300", message, data, true);
}

}  // namespace

std::string RequestHandler::Login(std::uint32_t connection_id, std::string_view request) {
  if (!Trim(GetField(request, "companyid")).empty()) return LoginFailure(kCompanyIdRefused);
  std::string database = GetField(request, "db");
  if (Trim(database).empty()) database = kDefaultDatabase;
  // MariaDB reads a database's name in any case as one database (lower_case_table_names=1): the host
  // keeps it in one spelling, so that the desks of `WX` and `wx` are one company to the pushes, the
  // reminders, the holds and the login lock.
  database = DatabaseNameKey(database);
  // A restore's hold is read by the company link as it opens (the company link admission), on the host's
  // kept link: a link opened before the hold is ended with the company's others, one opened after reads
  // it. While a hold stands, the login opens its link again now and then as long as it waits for an
  // upgrade.
  const bool served_here =
      IsPlainIdentifier(database) &&
      CompanyAccountFile((context_.program_folder / std::string(kCompanyAccountFileName)).string())
          .Find(database);
  const auto until = std::chrono::steady_clock::now() + kLoginWaitForUpgrade;
  // One login of a company at a time; a company whose staff table waits holds up no other's logins.
  std::unique_lock<std::mutex> login_lock;
  // Dropped at every failure below, which closes it.
  std::unique_ptr<MysqlConnection> mysql;
  bool awaited_upgrade = false;
  for (;;) {
    login_lock = context_.login_lock.Hold(database);
    unsigned refused_by = 0;
    std::string refusal;
    mysql = OpenCompanyConnection(context_.program_folder, context_.settings, database, connection_id,
                                  refused_by, refusal);
    if (mysql) break;
    if (ServerOutOfReach(refused_by)) {
      // A server restarting (the host's watch starts its own again) gets the login's wait; one still
      // out of reach then is said as it is, not as an upgrade.
      if (std::chrono::steady_clock::now() + kHoldReadAgain >= until)
        return LoginFailure(ServerOutOfReachRefusal(refusal));
      login_lock.unlock();
      std::this_thread::sleep_for(kHoldReadAgain);
      continue;
    }
    if (refused_by != MysqlConnection::kLinkRefused) {
      // A host starting brings its databases up to date, the company account's rights among them: a link
      // refused meanwhile waits for that, as a login did before it opened its link, and is tried once more.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (!served_here || awaited_upgrade || left <= std::chrono::milliseconds(0))
        return LoginFailure(
            CompanyConnectionRefusal(database, refused_by, context_.settings.company_connections));
      awaited_upgrade = true;
      login_lock.unlock();
      if (std::string refused = Readiness().AwaitServed(database, left); !refused.empty())
        return LoginFailure(refused);
      continue;
    }
    if (refusal != kDatabaseUpgradingText || std::chrono::steady_clock::now() + kHoldReadAgain >= until)
      return LoginFailure(refusal);
    login_lock.unlock();
    std::this_thread::sleep_for(kHoldReadAgain);
  }
  // Nobody works on a database before it is brought up to date: a save meanwhile would follow the
  // older rules the upgrade is about to change. Nothing has run on the link yet.
  if (served_here) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (std::string refusal =
            Readiness().AwaitUpToDate(database, std::max(left, std::chrono::milliseconds(0)));
        !refusal.empty())
      return LoginFailure(refusal);
  }

  std::optional<StaffCredentials> login = StaffQueryReader(GetField(request, "sql")).Read();
  if (!login) return LoginFailure(kWrongCodeOrPassword);
  // A client of the company holding the staff table locked keeps the login waiting a few seconds at most,
  // and the operator is told who holds it.
  const std::string staff_reply = SelectOwn(BoundedStaffTableRead(StaffQuery(*mysql, *login)), *mysql);
  JsonObject answer;
  InitJsonObject(answer);
  answer.Parse(staff_reply);
  if (answer.GetValue("code") != "200") {
    // The password could not be checked: only a login let in before is told who holds the table.
    if (StaffTableWaitRanOut(*mysql))
      return LoginFailure(context_.known_logins.Knows(database, login->code, login->password)
                              ? StaffTableLockedRefusal(context_, database, connection_id)
                              : StaffTableLockedText());
    return LoginFailure(kStaffQueryFailed, staff_reply);
  }
  const std::string user_id = answer.GetValue("data[0].ID");
  if (LeadingNumber(user_id) <= kNumberTolerance) return LoginFailure(kWrongCodeOrPassword);

  answer.SetJson("data[0].companyname", JsonQuote(""));
  answer.SetJson("data[0].version", JsonQuote(ReadDatabaseVersion(*mysql)));
  answer.SetJson("data[0].database", JsonQuote(database));
  answer.SetJson("data[0].newip", JsonQuote(""));

  ConnectionRecord record;
  record.connection_id = connection_id;
  record.mysql = std::move(mysql);
  record.login_time = TickCountMs();
  record.app_flag = GetField(request, "type") == "pc" ? 0 : 1;
  record.user_id = user_id;
  record.staff_code = login->code;
  record.database_name = database;
  record.update_date = GetField(request, "updatedate");
  context_.connections.Append(std::move(record));
  context_.known_logins.Remember(database, login->code, login->password);
  return answer.ToJson();
}

}  // namespace vz
