// A real X server for the tests that need what only a display gives (focus moves, the order in which
// a real mouse's press, release, enter and leave arrive): Xvfb on a display it picks itself, and the
// pointer and keys driven through the XTEST extension, as a person's mouse and keyboard.
//
// Every input is delivered for certain, however busy the machine: before it is sent, the window it is
// meant for holds the keyboard (given it, as a window manager would, when no window of the program
// does or when a click goes to another window) as both the X server and the program report, and a
// click's point lies on that window on the server's screen; after it is sent, the step waits until the
// program has received it, and sends again what never arrived.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QPoint>
#include <QString>

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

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
  // A quick click in the middle of the widget: the release follows the press at once, as a finger's
  // that lets go while the program is still handling the press (a press whose handling waits for the
  // host), so that the release is already on its way when the press is handled.
  void QuickClick(QWidget* widget);
  // A click of the right button at the point, as the one that asks for a context menu.
  void RightClick(QWidget* widget, const QPoint& point);
  // A click at the point with two presses in quick succession, as a double-click.
  void DoubleClick(QWidget* widget, const QPoint& point);
  // Types UTF-8 text key by key ("\n" is Return, "\t" Tab, "\b" Backspace), shifted where the keyboard
  // needs it; a character beyond ASCII on a key of its own given to it for the moment.
  void Type(const std::string& text);
  // Presses and releases the key of that X name ("Down", "Up", "Escape", "F2"); an unknown name or a key
  // the keyboard lacks fails the running test.
  void PressKey(const char* name);
  // The same key pressed while Ctrl is held down ("a" for Ctrl+A).
  void PressKeyWithControl(const char* name);
  // The same key pressed while Shift is held down ("Tab" for Shift+Tab).
  void PressKeyWithShift(const char* name);
  // Asks the window to close as a window manager's close button on its title bar does (the
  // WM_DELETE_WINDOW message), and lets the program handle it; a close that never arrived fails the
  // running test.
  void CloseFromTitleBar(QWidget& window);
  // Puts the window at the screen's top left, shown, raised and holding the keyboard; false when it
  // never became the active window.
  static bool Present(QWidget& window);
  // The window the X server gives the keyboard to, as the program's own connection sees it after every
  // request the program made so far; 0 for none.
  unsigned long ServerFocus() const;
  // Processes the program's events until the condition holds; false when it did not within seconds.
  static bool WaitUntil(const std::function<bool()>& condition, int seconds = 10);

 private:
  class InputSeen;

  void TypeUnlisted(unsigned point);

  // The key pressed and released while Shift (shifted) or the given modifier key (a keycode, 0 for none)
  // is held down.
  void PressAndRelease(unsigned keycode, bool shifted, unsigned modifier = 0);
  // How a click's presses and releases are sent: each release once the program has the press, both in
  // one batch, or two presses and releases in one batch as a double-click.
  enum class Stroke { kClick, kQuickClick, kDoubleClick };
  // A press and release of the button at the widget's point, sent as the stroke says.
  void ClickButton(QWidget* widget, const QPoint& point, unsigned button, Stroke stroke);
  void WaitOutDoubleClick();

  // The window that should hold the keyboard for the next key: the program's own choice (the window the
  // server gives the keys to, or the program's active window), else the window that last held it and is
  // still shown. Null while a popup holds the keyboard by its grab, or when no window is shown.
  QWidget* KeyboardWindow();
  // Gives the window the keyboard unless it holds it, and waits until the server and the program both
  // say it does; false (and why) when that did not happen within the wait.
  bool GiveFocus(QWidget& window, std::string& why);
  // The pointer moved onto the widget's point, the point on the widget's window as the server has it
  // (the window raised when another covers the point); false (and why) when it could not be.
  bool PointAt(QWidget& widget, const QPoint& point, std::string& why);
  // The window of the program under the pointer on the server; 0 for none.
  unsigned long WindowUnderPointer() const;
  // Remembers the program's active window, the one the keys go back to when no window holds them.
  void NoteActiveWindow();
  // The number of input events of the type the program has received from the server.
  int Seen(QEvent::Type type);
  // Waits until more than `before` events of the type have been received (at most `seconds`).
  bool WaitSeen(QEvent::Type type, int before, int seconds);
  // Where the server sent input and where the program thinks the keyboard is, for a failure message.
  std::string Whereabouts() const;
  // Lets the program handle what the input set off (focus, enter and leave, repaints) before the next step.
  static void LetSettle();

  std::string problem_;
  int pid_ = 0;
  Display* display_ = nullptr;
  unsigned spare_keycode_ = 0;  // a key with no symbol, lent to characters the keyboard lacks
  InputSeen* seen_ = nullptr;   // lives with the application
  QElapsedTimer last_press_;
  // The windows that held the keyboard, the latest last.
  std::vector<QPointer<QWidget>> keyboard_windows_;

  static inline XDisplay* instance_ = nullptr;
};

}  // namespace vz::testing_support
