// "创建数据库": the console's window that creates the database of a company registered in the
// register database, with its tables, default rows, fixed data and own account.
#pragma once

#include "platform/ui/window.h"

namespace vz {

class ServerConsoleWindow;

class CreateDatabaseWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit CreateDatabaseWindow(ServerConsoleWindow& console);

 protected:
  // Refused while a creation runs.
  bool OnCanClose() override;

 private:
  void Create();

  ServerConsoleWindow& console_;
};

}  // namespace vz
