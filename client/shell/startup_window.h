// The start-up window "启动中.....": the first window of the desk and the one a logout returns to. Once
// shown it opens the login window (the company-account login when the hosted edition is on), which
// closes it. (The network layer is part of the program, so no library file needs writing first.)
#pragma once

#include "platform/ui/window.h"

namespace vz {

class DeskSession;

class StartupWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit StartupWindow(DeskSession& session);

  // Opens the login window.
  void OnFirstActivate();

 protected:
  void OnCreate() override;
  void OnResize() override;
  void showEvent(QShowEvent* event) override;

 private:
  DeskSession& session_;
  bool activated_ = false;
};

// Closes the start-up window when it is open.
void CloseStartupWindow();

}  // namespace vz
