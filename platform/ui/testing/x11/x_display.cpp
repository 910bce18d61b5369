#include "platform/ui/testing/x11/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QStyleHints>
#include <QThread>
#include <QWidget>

// The input events a step waits for, named before Xlib's macros of the same names exist.
namespace {
constexpr QEvent::Type kButtonDown = QEvent::MouseButtonPress;
constexpr QEvent::Type kButtonUp = QEvent::MouseButtonRelease;
constexpr QEvent::Type kDoubleClick = QEvent::MouseButtonDblClick;
constexpr QEvent::Type kKeyDown = QEvent::KeyPress;
constexpr QEvent::Type kKeyUp = QEvent::KeyRelease;
}  // namespace

// After Qt: Xlib defines macros (Bool, Status, KeyRelease) that Qt's headers refuse.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vz::testing_support {

namespace {

constexpr const char kInstallHint[] = " (tools/install-deps.sh installs the xvfb package)";

// The display number Xvfb writes to the descriptor once it accepts connections; -1 when it ended or
// said nothing within the wait.
int ReadDisplayNumber(int fd) {
  std::string digits;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 30000) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 500) <= 0) continue;
    char c = 0;
    if (::read(fd, &c, 1) != 1) break;
    if (c == '\n') return digits.empty() ? -1 : std::stoi(digits);
    if (c >= '0' && c <= '9') digits += c;
  }
  return -1;
}

}  // namespace

XDisplay::XDisplay() {
  if (QCoreApplication::instance()) {
    problem_ = "the application already runs on the " + QGuiApplication::platformName().toStdString() +
               " platform; a real display must be set up before it";
    return;
  }
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) {
    problem_ = "no pipe for Xvfb";
    return;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    // The server goes with the test program, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    const std::string fd = std::to_string(pipe_fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  if (child < 0) {
    ::close(pipe_fds[0]);
    problem_ = "could not start Xvfb";
    return;
  }
  pid_ = child;
  const int number = ReadDisplayNumber(pipe_fds[0]);
  ::close(pipe_fds[0]);
  if (number < 0) {
    int status = 0;
    // A server that could not be started ends right after closing its end of the pipe.
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
      ended = ::waitpid(child, &status, WNOHANG) == child;
      if (!ended) QThread::msleep(20);
    }
    problem_ = ended && WIFEXITED(status) && WEXITSTATUS(status) == 127
                   ? std::string("Xvfb is not installed") + kInstallHint
                   : std::string("Xvfb started but offered no display") + kInstallHint;
    if (!ended) ::kill(child, SIGKILL);
    pid_ = 0;
    // The application still has to start for the test to fail with this message.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return;
  }
  const std::string name = ":" + std::to_string(number);
  qputenv("DISPLAY", QByteArray::fromStdString(name));
  qputenv("QT_QPA_PLATFORM", "xcb");
  display_ = XOpenDisplay(name.c_str());
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!display_) {
    problem_ = "cannot connect to Xvfb on " + name;
  } else if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
    problem_ = "Xvfb on " + name + " has no XTEST extension";
  }
  if (!problem_.empty()) qputenv("QT_QPA_PLATFORM", "offscreen");
}

XDisplay::~XDisplay() {
  if (display_) XCloseDisplay(display_);
}

// Counts the input events that came from the window system, so that a step waits until the program
// has received what the server sent for it, however busy the machine is.
class XDisplay::InputSeen : public QObject {
 public:
  int Count(QEvent::Type type) const { return counts_.value(type); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->spontaneous()) ++counts_[event->type()];
    return QObject::eventFilter(watched, event);
  }

 private:
  QHash<QEvent::Type, int> counts_;
};

void XDisplay::Settle(QEvent::Type awaited, const char* what) {
  XSync(display_, False);
  if (!seen_) {
    seen_ = new InputSeen;
    QCoreApplication::instance()->installEventFilter(seen_);
  }
  const int before = seen_->Count(awaited);
  if (!WaitUntil([&] { return seen_->Count(awaited) > before; })) {
    // Where the server sent it and where the program thinks the keyboard is, to tell a lost event from
    // one sent elsewhere.
    Window x_focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &x_focus, &revert);
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* active = QApplication::activeWindow();
    ADD_FAILURE() << "the program never received the input (event type " << int(awaited)
                  << (*what ? ", " : "") << what << "); the server's input focus is window " << x_focus
                  << ", the active window "
                  << (active ? std::to_string(active->winId()) + " " + active->objectName().toStdString()
                             : std::string("none"))
                  << ", the focus widget "
                  << (focus ? focus->objectName().toStdString() : std::string("none"));
  }
  // What the input sets off (focus, enter and leave, repaints) runs before the next step.
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
}

// A press within the double-click interval of the last one, at the same place, would be taken for the
// second press of a double-click; the wait does not ask whether the place is the same.
void XDisplay::WaitOutDoubleClick() {
  if (!last_press_.isValid()) return;
  const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50;
  while (last_press_.elapsed() < interval) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
}

void XDisplay::Click(QWidget* widget, const QPoint& point) {
  if (!display_ || !widget) return;
  WaitOutDoubleClick();
  const QPoint global = widget->mapToGlobal(point);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), global.x(), global.y(), CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  last_press_.start();
  Settle(kButtonDown);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  Settle(kButtonUp);
}

void XDisplay::RightClick(QWidget* widget, const QPoint& point) {
  if (!display_ || !widget) return;
  WaitOutDoubleClick();
  const QPoint global = widget->mapToGlobal(point);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), global.x(), global.y(), CurrentTime);
  XTestFakeButtonEvent(display_, 3, True, CurrentTime);
  last_press_.start();
  Settle(kButtonDown);
  XTestFakeButtonEvent(display_, 3, False, CurrentTime);
  Settle(kButtonUp);
}

void XDisplay::Click(QWidget* widget) {
  if (!widget) {
    ADD_FAILURE() << "no widget to click";
    return;
  }
  Click(widget, widget->rect().center());
}

void XDisplay::DoubleClick(QWidget* widget, const QPoint& point) {
  if (!display_ || !widget) return;
  WaitOutDoubleClick();
  const QPoint global = widget->mapToGlobal(point);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), global.x(), global.y(), CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  last_press_.start();
  Settle(kDoubleClick);
}

void XDisplay::PressAndRelease(unsigned keycode, bool shifted, unsigned modifier) {
  const unsigned shift = XKeysymToKeycode(display_, XK_Shift_L);
  if (modifier != 0) XTestFakeKeyEvent(display_, modifier, True, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
  XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
  XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
  if (modifier != 0) XTestFakeKeyEvent(display_, modifier, False, CurrentTime);
  // The press always reaches the program. The release goes to the window that has the focus by then: a
  // press that closes that window (Return in a drop-down) can, on a busy machine, leave the release to
  // no window of the program. So the press is required and the release is waited for while it comes.
  const int releases = seen_ ? seen_->Count(kKeyUp) : 0;
  const char* name = XKeysymToString(XkbKeycodeToKeysym(display_, keycode, 0, shifted ? 1 : 0));
  Settle(kKeyDown, name ? name : "");
  WaitUntil([&] { return seen_->Count(kKeyUp) > releases; }, 2);
}

void XDisplay::Type(const std::string& text) {
  if (!display_) return;
  for (const char c : text) {
    const KeySym symbol = c == '\n'   ? XK_Return
                          : c == '\t' ? XK_Tab
                          : c == '\b' ? XK_BackSpace
                                      : KeySym(static_cast<unsigned char>(c));
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    if (code == 0) {
      ADD_FAILURE() << "the display's keyboard has no key for '" << c << "'";
      continue;
    }
    PressAndRelease(code, XkbKeycodeToKeysym(display_, code, 0, 0) != symbol);
  }
}

void XDisplay::PressKey(const char* name) {
  if (!display_) return;
  const KeySym symbol = XStringToKeysym(name);
  const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
  if (code == 0) {
    ADD_FAILURE() << "the display's keyboard has no key named " << name;
    return;
  }
  PressAndRelease(code, false);
}

void XDisplay::PressKeyWithControl(const char* name) {
  if (!display_) return;
  const KeySym symbol = XStringToKeysym(name);
  const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
  const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
  if (code == 0 || control == 0) {
    ADD_FAILURE() << "the display's keyboard has no key named " << name << " or no Ctrl";
    return;
  }
  PressAndRelease(code, false, control);
}

void XDisplay::PressKeyWithShift(const char* name) {
  if (!display_) return;
  const KeySym symbol = XStringToKeysym(name);
  const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
  if (code == 0) {
    ADD_FAILURE() << "the display's keyboard has no key named " << name;
    return;
  }
  PressAndRelease(code, true);
}

bool XDisplay::Present(QWidget& window) {
  window.move(0, 0);
  window.show();
  window.raise();
  window.activateWindow();
  return WaitUntil([&] { return QApplication::activeWindow() == &window; });
}

bool XDisplay::WaitUntil(const std::function<bool()>& condition, int seconds) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

}  // namespace vz::testing_support
