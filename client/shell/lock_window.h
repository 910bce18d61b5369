// The lock window "登录" that covers the desk after the idle minutes: the operator's number and a
// password box; the logged-in operator's password unlocks the desk, "取消" (or closing the window)
// leaves it locked, and the main window then ends.
#pragma once

#include "platform/ui/window.h"

class QLineEdit;
class QPushButton;

namespace vz {

class DeskSession;

class LockWindow : public ui::Window {
  Q_OBJECT

 public:
  // unlocked becomes true when the right password is given; it outlives the window.
  LockWindow(DeskSession& session, bool& unlocked);

  // "登录", or Enter in the password box.
  void OnUnlock();

 protected:
  void OnCreate() override;

 private:
  DeskSession& session_;
  bool& unlocked_;
  QLineEdit* staff_code_;
  QLineEdit* password_;
  QPushButton* show_password_;
};

}  // namespace vz
