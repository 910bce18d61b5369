// The login window " 登录系统 —Vidazuro": a borderless window with its own title strip. Its login panel
// (operator number with the remembered numbers as options, masked password) logs the operator in; its
// connection panel shows the host settings of sys_gsgl.ini and stores a new server address. A timer
// connects 50 ms after creation and again after "连接"; the status line says how the connect went, the
// host counted as connected only once it answered. A wait for a host that does not answer shows the
// desk's 不再等待, which gives the connect or the login up.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/forms/field_panel.h"
#include "client/shell/host_wait.h"
#include "client/shell/login_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vz {

namespace ui {
class BalloonTip;
class Canvas;
class HypertextBox;
class Timer;
}  // namespace ui

class DeskSession;

inline constexpr const char* kLoginWindowCaption = " 登录系统 —Vidazuro";

class LoginWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit LoginWindow(DeskSession& session);
  ~LoginWindow() override;

  // "时钟1": connects and prepares the login panel.
  void OnTimer();
  // "登  录".
  void OnLogin();
  // "连接": stores the connection panel and connects again 200 ms later.
  void OnConnect();
  // A link of the help balloon: "默认密码" or "解锁".
  void OnHelpLink(const QString& command);
  // 1: the login panel and its controls; 0: the connection panel and its controls.
  void SwitchPanels(int login);
  // Connects and writes the status line; true when the link is up.
  bool ConnectAndShowStatus();

  FieldPanel& LoginPanel() { return login_panel_; }
  FieldPanel& ServerPanel() { return server_panel_; }

 protected:
  void OnCreate() override;
  void OnResize() override;
  void OnDestroy() override;

 private:
  void BuildPanels();
  void ShowStatus(const QString& middle);
  void WaitMilliseconds(int milliseconds);
  void OpenMainWindow();
  // The operator stopped waiting for a host that did not answer during the login: nothing of it stays.
  void GiveUpLogin();
  // What a login the host accepted still does before the main window opens; false when it does not.
  bool CompleteLogin(const std::string& code, const LoginController::Outcome& outcome);

  DeskSession& session_;
  LoginController controller_;
  // The wait for a host that does not answer, until the main window's overlay takes it over.
  HostWait host_wait_;
  FieldPanel login_panel_;
  FieldPanel server_panel_;

  ui::Canvas* background_;
  ui::Canvas* title_strip_;
  ui::Canvas* left_strip_;
  ui::Canvas* login_canvas_;
  ui::Canvas* server_canvas_;
  QLineEdit* login_edit_;
  QLineEdit* server_edit_;
  QPushButton* login_button_;
  QCheckBox* remember_box_;
  QCheckBox* auto_login_box_;
  QPushButton* settings_button_;
  QPushButton* connect_button_;
  QPushButton* cancel_button_;
  QPushButton* help_button_;
  QPushButton* minimise_button_;
  QPushButton* close_button_;
  ui::HypertextBox* status_line_;
  QLabel* loading_label_;
  ui::BalloonTip* help_balloon_;
  ui::Timer* timer_;
};

}  // namespace vz
