// The window "操作员密码修改": the logged-in operator changes their own password, typing the old one
// and the new one twice. A host that does not answer the proof of the old password can be given up with
// the desk's 不再等待: the password then stays as it was.
#pragma once

#include "client/admin/password_controller.h"
#include "client/shell/host_wait.h"
#include "platform/ui/window.h"

class QLineEdit;

namespace vz {

class DeskSession;

class PasswordWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit PasswordWindow(DeskSession& session);

  // "确定": checks and stores the new password, then closes; a refusal leaves the entries as typed.
  void Confirm();

 private:
  PasswordController controller_;
  // The proof of the old password waits for the host on a link of its own, with the desk's 不再等待.
  HostWait proof_wait_;
  QLineEdit* old_password_;
  QLineEdit* new_password_;
  QLineEdit* confirmation_;
};

}  // namespace vz
