// "服务器安装": installs the host's MariaDB server below the program folder, starts it and loads the
// company database from qv.sql, showing each step.
#pragma once

#include "platform/ui/window.h"

namespace vz {

class ServerConsoleWindow;

class MySqlInstallWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit MySqlInstallWindow(ServerConsoleWindow& console);

  // 0 idle, 2 installing, 1 installed.
  int InstallState() const { return install_state_; }

 protected:
  void OnCreate() override;
  bool OnCanClose() override;

 private:
  void BeginInstall();
  void ShowStep(const std::string& step);

  ServerConsoleWindow& console_;
  int install_state_ = 0;
};

}  // namespace vz
