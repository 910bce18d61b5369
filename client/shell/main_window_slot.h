// The desk's main window while one exists. The login opens it, the busy indicator writes into its
// status bar, and the login window closes the link only when no main window remains.
#pragma once

#include "platform/ui/window.h"

namespace vz {

// The open main window, or nullptr.
ui::Window* CurrentMainWindow();
// Registers the main window; it is forgotten when it closes.
void SetCurrentMainWindow(ui::Window* window);

}  // namespace vz
