// What a successful login opens until the desk's real main window is built: a titled window with the
// operator in its status bar "状态条1" (whose panel 3 the busy indicator writes).
#pragma once

#include "platform/ui/window.h"

namespace vz {

class DeskSession;

inline constexpr const char* kMainWindowCaption = "Vidazuro";

class MainWindowPlaceholder : public ui::Window {
  Q_OBJECT

 public:
  explicit MainWindowPlaceholder(DeskSession& session);

 protected:
  void OnResize() override;
  void OnDestroy() override;
};

}  // namespace vz
