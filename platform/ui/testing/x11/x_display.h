// A real X server for the tests that need what only a display gives (focus moves, the order in which
// a real mouse's press, release, enter and leave arrive): Xvfb on a display it picks itself, and the
// pointer and keys driven through the XTEST extension, as a person's mouse and keyboard.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QPoint>
#include <QString>

#include <functional>
#include <string>

class QWidget;
typedef struct _XDisplay Display;

namespace vz::testing_support {

class XDisplay {
 public:
  // Starts Xvfb, then points DISPLAY and Qt's platform (xcb) at it. Call before the application exists.
  XDisplay();
  // Ends Xvfb when the test program ends (the application keeps its connection until then).
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Empty when the display is ready, else why not.
  const std::string& problem() const { return problem_; }

  // Moves the pointer onto the point of the widget (its own coordinates), presses and releases the
  // left button, and lets the program handle what the server sent. A click is never the second half of
  // a double-click: it waits until the last press is older than the double-click interval.
  void Click(QWidget* widget, const QPoint& point);
  // A click in the middle of the widget; a missing widget fails the running test.
  void Click(QWidget* widget);
  // A click of the right button at the point, as the one that asks for a context menu.
  void RightClick(QWidget* widget, const QPoint& point);
  // A click at the point with two presses in quick succession, as a double-click.
  void DoubleClick(QWidget* widget, const QPoint& point);
  // Types ASCII text key by key ("\n" is Return, "\t" Tab, "\b" Backspace), shifted where the keyboard
  // needs it; a character the keyboard has no key for fails the running test.
  void Type(const std::string& text);
  // Presses and releases the key of that X name ("Down", "Up", "Escape", "F2"); an unknown name or a key
  // the keyboard lacks fails the running test.
  void PressKey(const char* name);
  // The same key pressed while Ctrl is held down ("a" for Ctrl+A).
  void PressKeyWithControl(const char* name);
  // The same key pressed while Shift is held down ("Tab" for Shift+Tab).
  void PressKeyWithShift(const char* name);
  // Puts the window at the screen's top left, shown, raised and holding the keyboard; false when it
  // never became the active window.
  static bool Present(QWidget& window);
  // Processes the program's events until the condition holds; false when it did not within seconds.
  static bool WaitUntil(const std::function<bool()>& condition, int seconds = 10);

 private:
  class InputSeen;

  // The key pressed and released while Shift (shifted) or the given modifier key (a keycode, 0 for none)
  // is held down.
  void PressAndRelease(unsigned keycode, bool shifted, unsigned modifier = 0);
  void WaitOutDoubleClick();
  // Waits until the program has received an input event of the type, then lets it handle what followed.
  // `what` names the input in the failure message (a key's name).
  void Settle(QEvent::Type awaited, const char* what = "");

  std::string problem_;
  int pid_ = 0;
  Display* display_ = nullptr;
  InputSeen* seen_ = nullptr;  // lives with the application
  QElapsedTimer last_press_;
};

}  // namespace vz::testing_support
