// "Mysql管理": the MariaDB login of the console's connections, a test connection, the server's
// accounts and its active connections, and the link that opens the server installation.
#pragma once

#include "platform/ui/window.h"

namespace vz {

class ServerConsoleWindow;

class MySqlAdminWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit MySqlAdminWindow(ServerConsoleWindow& console);

  void ListMySqlAccounts();
  void ListMySqlProcesses();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void TestConnection();
  void Save();
  void OnPageChanged(int page);

  ServerConsoleWindow& console_;
};

}  // namespace vz
