// The console's settings window "设置": the daily automatic backup (clock time and folder), starting
// with the desktop session, starting hidden, the attempts of the start-up and the SMS device switch.
#pragma once

#include "platform/ui/window.h"

namespace vz {

class ServerConsoleWindow;

class SettingsWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit SettingsWindow(ServerConsoleWindow& console);

 protected:
  void OnCreate() override;

 private:
  void Browse();
  void Save();

  ServerConsoleWindow& console_;
};

}  // namespace vz
