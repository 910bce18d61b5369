// What the window "云短信设置" does without its controls: the company's cloud SMS account (signature ID,
// account, password, signature) read from and written to the company settings, with the checks before
// a save. The values are stored exactly as typed.
#pragma once

#include <string>
#include <string_view>

namespace vz {

class DeskSession;

inline constexpr std::string_view kCloudSmsSettingsCaption = "云短信设置";
inline constexpr std::string_view kCloudAccountRequiredText = "帐号不能为空";
inline constexpr std::string_view kConfirmCloudPasswordPrompt = "重新输入一次密码";
inline constexpr std::string_view kConfirmCloudPasswordTitle = "确认密码";
inline constexpr std::string_view kCloudPasswordMismatchText = "   确认密码错误！   ";
inline constexpr std::string_view kIncompleteCloudAccountText = "帐号或密码信息不完整，是否继续保存！";
// The ID, the account and the password travel bare in the SMS requests, where "&" ends a field.
inline constexpr std::string_view kAmpersandInCloudAccountText = "短信企业ID、帐号和密码中不能有“&”字符！";

struct CloudSmsValues {
  std::string company_id;
  std::string account;
  std::string password;
  std::string signature;
};

// True when the account or the password is blank.
bool IsCloudAccountIncomplete(const CloudSmsValues& values);
// The refusal of values that cannot travel in a request; "" when they can.
std::string CloudValuesRefusal(const CloudSmsValues& values);

class CloudSmsSettingsController {
 public:
  explicit CloudSmsSettingsController(DeskSession& session) : session_(session) {}

  // The values as stored now, which the session's settings then hold (they stay as they were when
  // the settings cannot be read).
  CloudSmsValues Current();
  // Puts the values into the session's settings, then writes the settings text as stored when the
  // save runs with the values that differ from `shown` (what the window showed) put in, each held at
  // its shown value: "" once written, the session then holding the stored settings. A value another
  // desk changed meanwhile refuses the save naming it, nothing stored, the session then holding the
  // stored settings; any other failure answers its text (the session keeps the new values).
  std::string Save(const CloudSmsValues& values, const CloudSmsValues& shown);

 private:
  DeskSession& session_;
};

}  // namespace vz
