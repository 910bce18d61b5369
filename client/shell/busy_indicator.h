// The busy overlay: a dim, borderless window "正努力加载中..." over the main window (or the given
// window) while a long operation runs, with the wait cursor. Hiding it writes the seconds the
// operation took in front of panel 3 of the main window's status bar.
#pragma once

class QWidget;

namespace vz {

// Opens the overlay over owner (the main window when none is given); nothing when it is already open.
void ShowBusyIndicator(QWidget* owner = nullptr);
// Closes the overlay when it is open and writes the seconds since it was last opened.
void HideBusyIndicator();
// The overlay while it is open, else nullptr.
QWidget* BusyIndicatorWindow();

}  // namespace vz
