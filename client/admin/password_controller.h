// The work of the password window without its controls: the heading, and the change of the logged-in
// operator's own password. The old password is proved by logging in with it on a second link to the
// host (the host compares it; the desk never reads a stored password), and exactly the new password
// that was typed twice is stored.
#pragma once

#include <string>
#include <string_view>

#include "client/data/data_client.h"

namespace vz {

class DeskSession;

inline constexpr std::string_view kConfirmationMismatchText = "确认密码错误";
inline constexpr std::string_view kWrongOldPasswordText = "旧密码错误";
inline constexpr std::string_view kPasswordSavedText = "保存成功";
// The old password could not be proven: the host took the link but answered nothing (frozen, or the
// operator stopped waiting for it).
inline constexpr std::string_view kHostSilentNoChangeText = "服务器没有响应，密码未修改。";
// A change refused because the password was changed at another desk since the old one was proven.
inline constexpr std::string_view kPasswordMovedText = "密码已在别处修改，请重新登录后再修改！";

// "当前将修改< " + name + " >的密码".
std::string PasswordHeading(std::string_view staff_name);

class PasswordController {
 public:
  explicit PasswordController(DeskSession& session);

  // "" when the new password is stored (the sender's relinks and the silent re-login after a lost link
  // log in with it from then on, and the idle lock opens with it); otherwise the message for the
  // operator: the confirmation differs, the old password is wrong, or the data link's error.
  std::string ChangePassword(std::string_view old_password, std::string_view new_password,
                             std::string_view confirmation);
  // The link the old password is proven on, for the window that shows its waits.
  DataClient& ProofLink() { return proof_; }

 private:
  // Whether the operator's staff code logs in with this password. When the host cannot be reached
  // the link's error comes back in `error`.
  bool OldPasswordLogsIn(std::string_view password, std::string& error);

  DeskSession& session_;
  // A logged-in link cannot log in again: the proof goes over a link of its own, closed after each proof.
  DataClient proof_;
};

}  // namespace vz
