// The hosted edition's login window "登录  Vidazuro-Aurin版": the company account, staff number and
// password log in to the company's own database on the server the account service names; a second
// panel lays itself over the login frame to apply for a new account, proven by a code sent by SMS (a
// drawn picture code serves as well). Opened by the start-up window when the hosted edition is on. The
// host counts as connected only once it answered; a wait for a host that does not answer shows the desk's
// 不再等待, which gives the connect or the login up.
#pragma once

#include <string>
#include <string_view>

#include "client/shell/host_wait.h"
#include "client/shell/hosted_login_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vz {

namespace ui {
class HypertextBox;
class Timer;
}  // namespace ui

class DeskSession;

inline constexpr const char* kHostedLoginCaption = "登录  Vidazuro-Aurin版";

class HostedLoginWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit HostedLoginWindow(DeskSession& session);

  // "登  录" (and Enter in the password box).
  void OnLogin();
  // The demo link: the demo account's fields, then the login.
  void OnDemoLogin();
  // "超级按钮登录设置": asks for the server address and connects to it.
  void OnServerAddress();
  // "申请帐号": links to the application server and shows the application panel.
  void OnApply();
  // "获取验证码".
  void OnRequestCode();
  // "时钟1", once a second after a code was sent.
  void OnTimer();
  // Draws a new picture code.
  void DrawCodePicture();
  // "确定" of the application panel.
  void OnSubmitApplication();
  // "取消" of the application panel, or its "login" link.
  void OnCancelApplication();
  // Hides the error line, connects, and shows the error line when the link did not come up.
  bool ConnectToServer(const std::string& address);

  // The code the application expects ("" when none is valid).
  const std::string& verification_code() const { return verification_code_; }

 protected:
  void OnCreate() override;
  void OnResize() override;
  void OnDestroy() override;

 private:
  void UpdateDemoLink();
  void Wait(int milliseconds);
  void OpenMainWindow();
  // Shows the text on the error line under the login frame.
  void ShowError(std::string_view text);
  // The login the host accepted, recorded and checked; false when the main window is not to open.
  bool CompleteLogin(const std::string& account, const std::string& staff);
  // The operator stopped waiting for a host that did not answer during the login: nothing of it stays.
  void GiveUpLogin();

  DeskSession& session_;
  HostedLoginController controller_;
  // The wait for a host that does not answer, until the main window's overlay takes it over.
  HostWait host_wait_;
  std::string verification_code_;
  int seconds_since_code_ = 0;

  QFrame* login_frame_;
  QLineEdit* account_;
  QLineEdit* staff_;
  QLineEdit* password_;
  QCheckBox* remember_;
  QPushButton* login_;
  QPushButton* server_button_;
  QPushButton* apply_button_;
  ui::HypertextBox* demo_link_;
  QLabel* version_;
  QLabel* busy_;
  QFrame* apply_panel_;
  QLineEdit* apply_account_;
  QLineEdit* apply_company_;
  QLineEdit* apply_phone_;
  QLineEdit* apply_code_;
  QPushButton* code_button_;
  QLabel* code_picture_;
  QLabel* tick_;
  QPushButton* submit_;
  QPushButton* cancel_;
  ui::HypertextBox* apply_links_;
  ui::HypertextBox* error_line_;
  QLabel* status_;
  ui::Timer* timer_;
};

}  // namespace vz
