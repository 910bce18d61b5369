// The work of the hosted edition's login window without its controls. The company account is looked up
// at the hosting service's account endpoint, which names the company's database and data server; the
// login then goes to that server and that database (never the server's default one). A new company
// applies for an account on the application server the service names, proven by an SMS code.
//
// Settings (section "hosted" of sys_gsgl.ini): `host`, the account service's base address ("" turns the
// hosted edition off); `server`, the data server written into [odbc] server when that is empty;
// `demo_account` and `demo_password`, the demo link's account.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vz {

class DeskSession;

inline constexpr std::string_view kHostedSection = "hosted";
inline constexpr std::string_view kCloudUserAdminPath = "/ajax/userAdminLogin.php";
inline constexpr std::string_view kDefaultDemoAccount = "ih55";
inline constexpr std::string_view kDefaultDemoPassword = "946";

inline constexpr std::string_view kHostedIncompleteText = "您填写登录信息不完整，请填写完整！";
inline constexpr std::string_view kAccountUnknownText = "您输入的企业帐号信息不存在 或 还没有审核通过！";
inline constexpr std::string_view kHostedWrongLoginText = "您输入的工号或密码有误，请修改！";
inline constexpr std::string_view kLoginTimeoutText = "登录超时，请检查您的网络或者本机防火墙设置。";
inline constexpr std::string_view kPhoneWrongText = "您填写的手机号有误，请修正！";
inline constexpr std::string_view kAccountHasChineseText = "企业帐号 不能包含汉字或全角字符，请重新输入！";
inline constexpr std::string_view kApplicationIncompleteText = "您填写信息不完整，请填写完整再提交！";
inline constexpr std::string_view kCodeMissingText = "请填写验证码！";
inline constexpr std::string_view kCodeWrongText = "你输入的验证码有误或验证码已超时，请重新输入。";
inline constexpr std::string_view kApplicationRefusedText = "帐号申请失败！";
inline constexpr std::string_view kApplicationSentText = "您的帐号已申请成功，请等待审核！";

// Every byte of the text's GBK form as "%" and two upper-case hexadecimal digits ("abc": "%61%62%63").
std::string UrlEncodeText(std::string_view text);

// True when the account service's host is set: the start-up then opens the hosted login.
bool HostedEditionOn(const DeskSession& session);
// Posts the form body to the account service; its answer, "" when it failed or no host is set.
std::string PostToCloudUserAdmin(DeskSession& session, std::string_view body);
// The JSON text of the account's row at the account service; "" when there is none or no answer.
std::string LookupCompanyAccount(DeskSession& session, std::string_view account);

class HostedLoginController {
 public:
  explicit HostedLoginController(DeskSession& session);

  std::string DemoAccount() const;
  std::string DemoPassword() const;
  // Names the hosting service's data server in [odbc] server when that is empty; "" or the message
  // that the settings file could not be written.
  std::string PrepareServerAddress();
  std::string ServerAddress() const;
  [[nodiscard]] bool SaveServerAddress(std::string_view address);

  // The remembered choices of section "login" of sys.ini.
  std::string RememberedAccount() const;
  std::string RememberedStaffCode() const;
  std::string RememberedPassword() const;

  // Looks the account up: "" with the company's database (recorded as dbname) when the account is
  // approved, else the message. An account of another data server moves the link setting there and
  // closes a link to the old one; when that setting cannot be written the message says so, as the
  // link would go to the old server. A database name that cannot be recorded is noted for
  // TakeUnsavedNotice.
  std::string LookUpAccount(std::string_view account, std::string& database);
  // The message of the first settings file that could not be written since the last call ("" when
  // none), so that the operator hears of it once.
  std::string TakeUnsavedNotice();
  // Opens the link to the address ("" : [odbc] server) and waits for the host's first answer on it; false
  // without a link or that answer.
  bool Connect(std::string_view address);
  // After a failed Connect: the host's machine took the connection but the host answered nothing (it is
  // frozen, or the operator stopped waiting for it).
  bool HostDidNotAnswer() const { return host_did_not_answer_; }

  struct Outcome {
    bool logged_in = false;
    std::string message;
    bool version_warning = false;
  };
  // Logs the operator in to the company's database on the linked server; only a successful login
  // sets the session's operator, company name and login database.
  Outcome LogIn(std::string_view account, std::string_view staff_code, std::string_view password,
                std::string_view database);
  // After a successful login: the account, staff number, database and (when remembered) password.
  [[nodiscard]] bool RecordLogin(std::string_view account, std::string_view staff_code,
                                 bool remember_password);
  void LoadCompanySettings();
  bool CheckSingleClientInstance();
  // Takes back what the last LogIn left in the session, for a login given up before its end.
  void ForgetLogin();

  // The account application: "" once linked to the application server, else the message.
  std::string ConnectToApplicationServer();
  // Asks the application server to send a code to the phone; "" with the code, else the message.
  std::string RequestVerificationCode(std::string_view phone, std::string& code);
  // The first refusal of an application's fields, "" when they pass.
  static std::string CheckApplication(std::string_view account, std::string_view company,
                                      std::string_view phone, std::string_view typed_code,
                                      std::string_view expected_code);
  // Sends the application; "" when it was accepted, else the message.
  std::string SubmitApplication(std::string_view account, std::string_view phone, std::string_view company);
  // True when the trimmed phone number is 11 bytes long.
  static bool PhoneLengthRight(std::string_view phone);

 private:
  std::string Hosted(std::string_view key, std::string_view fallback = {}) const;
  [[nodiscard]] bool WriteLogin(std::string_view key, std::string_view value) const;
  std::string NotSaved(const std::filesystem::path& file) const;

  DeskSession& session_;
  std::string unsaved_notice_;
  bool host_did_not_answer_ = false;
  // The session's company name and login database as they were before the last LogIn.
  std::string company_before_login_;
  std::string database_before_login_;
};

}  // namespace vz
