/*
 * Holds the registered main window in a QPointer, which turns null by itself when the window is
 * deleted.
 */
#include "client/shell/main_window_slot.h"

#include <QPointer>

namespace vz {

namespace {
QPointer<ui::Window> g_main_window;
}

ui::Window* CurrentMainWindow() {
  // A finished window can still exist as an object, yet it no longer counts as open.
  if (g_main_window && g_main_window->IsFinished()) return nullptr;
  return g_main_window.data();
}

void SetCurrentMainWindow(ui::Window* window) {
  g_main_window = window;
}

}  // namespace vz
