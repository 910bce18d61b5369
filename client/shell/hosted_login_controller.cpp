/*
 * Finds a company's account at the hosting service over HTTP, then links and logs in to the data
 * server and database that account names. A login runs PrepareServerAddress, LookUpAccount,
 * Connect, LogIn and RecordLogin in that order, each taking up what the one before left in the
 * settings files or the session. Applying for an account is a second path: link to the application
 * server, request a code, check the fields, submit. Methods that return text give "" for success
 * and otherwise the message to show.
 */
#include "client/shell/hosted_login_controller.h"

#include <sys/stat.h>

#include <utility>

#include "client/data/data_service.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::string_view kTrue = "真";
constexpr std::string_view kApplicationAccount = "uAdmin";

// Accepts a JSON object alone: empty text, broken JSON, an array or a bare value all give false,
// so callers treat them alike as no answer.
bool ParseObject(std::string_view text, JsonObject& object) {
  return !text.empty() && object.Parse(text) && object.GetValueType() == kJsonTypeObject;
}

}  // namespace

// The text goes to GBK first, so "中" is the two bytes D6 D0. For D6 the high half 13 picks 'D' and
// the low half picks '6', giving "%D6". The byte is unsigned so that the shift cannot give a
// negative index.
std::string UrlEncodeText(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char byte : Utf8ToGbk(text)) {
    encoded += '%';
    encoded += kDigits[byte >> 4];
    encoded += kDigits[byte & 0x0F];
  }
  return encoded;
}

// The value is trimmed, so a host of spaces alone counts as unset.
bool HostedEditionOn(const DeskSession& session) {
  return !Trim(IniFile(session.connection_ini_path().string()).Read(kHostedSection, "host")).empty();
}

std::string PostToCloudUserAdmin(DeskSession& session, std::string_view body) {
  std::string host = Trim(IniFile(session.connection_ini_path().string()).Read(kHostedSection, "host"));
  if (host.empty()) return {};
  while (host.ends_with('/')) host.pop_back();
  return session.data_client().PostForm(body, host + std::string(kCloudUserAdminPath));
}

// An answer that is not an object or whose code is not "200" becomes "", which the callers' own
// ParseObject then refuses. They need no separate check for a failed request.
std::string LookupCompanyAccount(DeskSession& session, std::string_view account) {
  // The service runs the query as sent: the account is escaped where it is placed.
  const std::string sql = "select * from usercompany where companyid = '" + EscapeSqlText(account) + "'";
  const std::string answer = PostToCloudUserAdmin(session, "&sign=select&sql=" + UrlEncodeText(sql));
  JsonObject reply;
  if (!ParseObject(answer, reply) || reply.GetValue("code") != "200") return {};
  return reply.GetPathJson("data[0]");
}

HostedLoginController::HostedLoginController(DeskSession& session) : session_(session) {}

std::string HostedLoginController::Hosted(std::string_view key, std::string_view fallback) const {
  return IniFile(session_.connection_ini_path().string()).Read(kHostedSection, key, fallback);
}

std::string HostedLoginController::DemoAccount() const {
  return Hosted("demo_account", kDefaultDemoAccount);
}
std::string HostedLoginController::DemoPassword() const {
  return Hosted("demo_password", kDefaultDemoPassword);
}

std::string HostedLoginController::ServerAddress() const {
  return LoginController(session_).ConnectionValue("server");
}

bool HostedLoginController::SaveServerAddress(std::string_view address) {
  return LoginController(session_).SaveConnectionSettings({{"server", std::string(address)}});
}

// A server already in the link settings is kept, such as one LookUpAccount moved there; the hosted
// section's value only fills an empty one.
std::string HostedLoginController::PrepareServerAddress() {
  const std::string fixed = Trim(Hosted("server"));
  if (ServerAddress().empty() && !fixed.empty() && !SaveServerAddress(fixed))
    return NotSaved(session_.connection_ini_path());
  return {};
}

std::string HostedLoginController::NotSaved(const std::filesystem::path& file) const {
  return std::string(kSettingsNotSavedText) + file.string();
}

std::string HostedLoginController::TakeUnsavedNotice() {
  return std::exchange(unsaved_notice_, std::string());
}

// The create mode covers a file made by this write, and the chmod after it narrows one that was
// already there with wider rights. The file can hold the remembered password.
bool HostedLoginController::WriteLogin(std::string_view key, std::string_view value) const {
  IniFile file(session_.sys_ini_path().string());
  file.SetCreateMode(0600);
  const bool written = file.Write("login", key, value);
  ::chmod(session_.sys_ini_path().c_str(), 0600);
  return written;
}

std::string HostedLoginController::RememberedAccount() const {
  return IniFile(session_.sys_ini_path().string()).Read("login", "companyid");
}
std::string HostedLoginController::RememberedStaffCode() const {
  return IniFile(session_.sys_ini_path().string()).Read("login", "deptstaffBH");
}
std::string HostedLoginController::RememberedPassword() const {
  return IniFile(session_.sys_ini_path().string()).Read("login", "deptstaffpass");
}

// Both results are cleared first, so a refusal never leaves the company or database of an earlier
// account. The database name is recorded before approval is checked, so a refused account's row
// also replaces the recorded one; `database` itself is filled only at the very end.
std::string HostedLoginController::LookUpAccount(std::string_view account, std::string& database) {
  session_.company_name.clear();
  database.clear();
  JsonObject row;
  if (!ParseObject(LookupCompanyAccount(session_, account), row)) return std::string(kAccountUnknownText);
  const std::string found = row.GetValue("dbname");
  // The settings file keeps the account's database with the login.
  if (!WriteLogin("dbname", found) && unsaved_notice_.empty())
    unsaved_notice_ = NotSaved(session_.sys_ini_path());
  // Without a database of its own the server would log in to its default one: another company's.
  if (found.empty() || row.GetValue("pend") != kTrue) return std::string(kAccountUnknownText);
  const std::string server = row.GetValue("s1");
  if (!server.empty() && server != ServerAddress()) {
    if (!SaveServerAddress(server)) return NotSaved(session_.connection_ini_path());
    if (session_.server_connected()) session_.data_client().Disconnect();
  }
  session_.company_name = row.GetValue("companyname");
  database = found;
  return {};
}

bool HostedLoginController::Connect(std::string_view address) {
  const HostLink link = LinkToHost(session_.data_client(), address);
  // Set anew by each call, so HostDidNotAnswer speaks of the latest Connect only. A link that
  // failed in another way leaves it false.
  host_did_not_answer_ = link == HostLink::kNoAnswer;
  return link == HostLink::kAnswered;
}

HostedLoginController::Outcome HostedLoginController::LogIn(std::string_view account,
                                                            std::string_view staff_code,
                                                            std::string_view password,
                                                            std::string_view database) {
  // Kept before the request so that ForgetLogin can put them back. The company name at this point
  // is normally the one LookUpAccount found.
  company_before_login_ = session_.company_name;
  database_before_login_ = session_.login_database;
  DataService& service = session_.data_service();
  session_.current_staff = service.LogIn(account, staff_code, password, database);
  Outcome outcome;
  // The service's own error is told first. A reply without an error but with no positive staff ID
  // means that the staff number or password did not match.
  if (const std::string error = service.GetLastError(); !error.empty()) {
    outcome.message = error;
    return outcome;
  }
  const Row& staff = session_.current_staff;
  if (staff.GetID() <= 0) {
    outcome.message = std::string(kHostedWrongLoginText);
    return outcome;
  }
  outcome.logged_in = true;
  outcome.version_warning = NeedsVersionWarning(staff);
  session_.staff_name = staff.Get("MC");
  session_.staff_id = staff.Get("ID");
  session_.store_id = staff.Get("MDID");
  session_.login_password = std::string(password);
  // The name from the account lookup wins; the staff row's is used only when the lookup gave none.
  if (session_.company_name.empty()) session_.company_name = staff.Get("companyname");
  // A re-login after a lost link goes to the same company database.
  session_.login_database = std::string(database);
  return outcome;
}

// WriteLogin stands left of && in each step, so one failed write does not skip those after it, and
// the result is true only if all four succeeded. Without remember_password an empty value is
// written, which wipes a password remembered earlier. The "database" key comes from the staff row
// and is separate from the "dbname" that LookUpAccount records.
bool HostedLoginController::RecordLogin(std::string_view account, std::string_view staff_code,
                                        bool remember_password) {
  bool written = WriteLogin("companyid", account);
  written = WriteLogin("deptstaffBH", staff_code) && written;
  written = WriteLogin("database", session_.current_staff.Get("database")) && written;
  return WriteLogin("deptstaffpass", remember_password ? session_.login_password : "") && written;
}

void HostedLoginController::LoadCompanySettings() {
  LoginController(session_).LoadCompanySettings();
}

bool HostedLoginController::CheckSingleClientInstance() {
  return LoginController(session_).CheckSingleClientInstance();
}

// The restored company name is the one held when LogIn began, so the account just looked up stays
// named. Call this only after a LogIn: before one, both kept values are empty and would blank the
// session's.
void HostedLoginController::ForgetLogin() {
  LoginController(session_).ForgetLogin();
  session_.company_name = company_before_login_;
  session_.login_database = database_before_login_;
}

// The application server's address is the s1 of a fixed account. Unlike LookUpAccount, this
// neither asks for approval nor writes the address to the settings, so the company's own server
// setting stays as it was.
std::string HostedLoginController::ConnectToApplicationServer() {
  const std::string answer = LookupCompanyAccount(session_, kApplicationAccount);
  JsonObject row;
  if (!ParseObject(answer, row)) return "连接服务器失败！\r\n" + answer;
  const std::string server = row.GetValue("s1");
  if (server.empty()) return "没有获取到服务器IP！IP:";
  if (session_.server_connected()) session_.data_client().Disconnect();
  if (!Connect(server)) return "连接短信服务器失败！IP:" + server;
  return {};
}

// Counts GBK bytes, not characters: a full-width digit takes two, so eleven of those make 22 and
// are refused.
bool HostedLoginController::PhoneLengthRight(std::string_view phone) {
  return GbkByteLength(Trim(phone)) == 11;
}

// `code` is written only on success; after a refusal the caller still holds what it had before. A
// reply that is not a JSON object is shown as the message itself, and an empty one as not
// connected.
std::string HostedLoginController::RequestVerificationCode(std::string_view phone, std::string& code) {
  if (!PhoneLengthRight(phone)) return std::string(kPhoneWrongText);
  DataService& service = session_.data_service();
  const std::string reply = service.CallService("yzcode", "mobile=" + AsRequestFieldValue(phone));
  if (std::string error = service.GetLastError(); !error.empty()) return error;
  JsonObject answer;
  if (!ParseObject(reply, answer)) return reply.empty() ? std::string("服务器未连接！") : reply;
  code = answer.GetValue("data[0].yzcode");
  return {};
}

// The order decides which message is shown. The account's bytes come first, so a Chinese account
// with all else empty is told of its characters, not of the missing fields. The typed code is
// trimmed and compared with case, and an empty expected code, as before any was requested, refuses
// whatever was typed.
std::string HostedLoginController::CheckApplication(std::string_view account, std::string_view company,
                                                    std::string_view phone, std::string_view typed_code,
                                                    std::string_view expected_code) {
  for (const unsigned char byte : account)
    if (byte >= 128) return std::string(kAccountHasChineseText);
  if (Trim(phone).empty() || Trim(account).empty() || Trim(company).empty())
    return std::string(kApplicationIncompleteText);
  if (!PhoneLengthRight(phone)) return std::string(kPhoneWrongText);
  const std::string typed = Trim(typed_code);
  if (typed.empty()) return std::string(kCodeMissingText);
  if (expected_code.empty() || typed != expected_code) return std::string(kCodeWrongText);
  return {};
}

std::string HostedLoginController::SubmitApplication(std::string_view account, std::string_view phone,
                                                     std::string_view company) {
  DataService& service = session_.data_service();
  // AsRequestFieldValue turns "&" and "=" into their full-width forms, so a company "A&B" stays
  // one field instead of starting a new one at "B".
  const std::string reply = service.CallService(
      "register", "companyid=" + AsRequestFieldValue(account) + "&phone=" + AsRequestFieldValue(phone) +
                      "&companyname=" + AsRequestFieldValue(company));
  if (std::string error = service.GetLastError(); !error.empty()) return error;
  // A refusal without a message is still a refusal, not an application made.
  JsonObject answer;
  if (!ParseObject(reply, answer) || answer.GetValue("code") != "200")
    return std::string(kApplicationRefusedText);
  return {};
}

}  // namespace vz
