#include "platform/ui/testing/x11/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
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
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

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
  instance_ = this;
}

XDisplay::~XDisplay() {
  if (instance_ == this) instance_ = nullptr;
  if (display_) XCloseDisplay(display_);
}

namespace {

// The program's own connection to the server: a question asked on it is answered after every request
// the program made before it, so the answer knows of the program's own focus changes and mappings.
xcb_connection_t* ProgramConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// A window a window manager would give the keyboard to: not a popup or tooltip (they take the keys by
// the program's grab, or none) nor one that declines it.
bool TakesKeyboard(const QWidget& window) {
  const Qt::WindowType type = window.windowType();
  return type != Qt::Popup && type != Qt::ToolTip &&
         !(window.windowFlags() & (Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint));
}

// The program drops input for a window that a modal window blocks.
bool BlockedByModal(const QWidget& window) {
  const QWidget* modal = QApplication::activeModalWidget();
  return modal && modal != &window && !modal->isAncestorOf(&window);
}

// The shown window of the program that has this X window; null for none.
QWidget* ProgramWindow(unsigned long id) {
  if (id == 0) return nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->internalWinId() == id) return window;
  return nullptr;
}

std::string Describe(const QWidget* window) {
  if (!window) return "none";
  return std::to_string(window->internalWinId()) + " " + window->metaObject()->className() + " \"" +
         window->objectName().toStdString() + "\"";
}

}  // namespace

// Counts the input events that came from the window system, so that a step waits until the program
// has received what the server sent for it, however busy the machine is. Every such event goes first
// to the program's window (the widget then gets it from there), so it is counted there once.
class XDisplay::InputSeen : public QObject {
 public:
  int Count(QEvent::Type type) const { return counts_.value(type); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A key that a shortcut takes also shows as the shortcut's event, sent to the shortcut's owner.
    if ((event->spontaneous() && watched->isWindowType()) || event->type() == QEvent::Shortcut)
      ++counts_[event->type()];
    return QObject::eventFilter(watched, event);
  }

 private:
  QHash<QEvent::Type, int> counts_;
};

int XDisplay::Seen(QEvent::Type type) {
  if (!seen_) {
    seen_ = new InputSeen;
    QCoreApplication::instance()->installEventFilter(seen_);
    // A window gone between a question and a request (a focus given to a window that just closed) is
    // no error of the test's: the step asks again.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  return seen_->Count(type);
}

bool XDisplay::WaitSeen(QEvent::Type type, int before, int seconds) {
  return WaitUntil([&] { return Seen(type) > before; }, seconds);
}

unsigned long XDisplay::ServerFocus() const {
  if (xcb_connection_t* connection = ProgramConnection()) {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const unsigned long focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
  }
  if (!display_) return 0;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

unsigned long XDisplay::WindowUnderPointer() const {
  xcb_connection_t* connection = ProgramConnection();
  if (!connection || !display_) return 0;
  xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
      connection, xcb_query_pointer(connection, DefaultRootWindow(display_)), nullptr);
  const unsigned long under = reply ? reply->child : 0;
  std::free(reply);
  return under;
}

std::string XDisplay::Whereabouts() const {
  const QWidget* focus = QApplication::focusWidget();
  std::string text = "the server's input focus is window " + std::to_string(ServerFocus()) +
                     ", the pointer over window " + std::to_string(WindowUnderPointer()) +
                     ", the active window " + Describe(QApplication::activeWindow()) + ", the focus widget " +
                     (focus ? focus->objectName().toStdString() : std::string("none"));
  if (const QWidget* popup = QApplication::activePopupWidget()) text += ", the open popup " + Describe(popup);
  if (const QWidget* modal = QApplication::activeModalWidget())
    text += ", the modal window " + Describe(modal);
  return text;
}

void XDisplay::NoteActiveWindow() {
  QWidget* active = QApplication::activeWindow();
  std::erase_if(keyboard_windows_,
                [active](const QPointer<QWidget>& window) { return !window || window == active; });
  if (active) keyboard_windows_.emplace_back(active);
}

QWidget* XDisplay::KeyboardWindow() {
  if (QApplication::activePopupWidget()) return nullptr;
  NoteActiveWindow();
  // The program moved the keyboard there itself; its own activation of that window follows.
  if (QWidget* window = ProgramWindow(ServerFocus()); window && TakesKeyboard(*window)) return window;
  if (QWidget* active = QApplication::activeWindow()) return active;
  // Nothing holds the keyboard (a window that held it closed, and no window manager hands it on): it goes
  // back to the window that held it before, as a window manager gives it.
  for (auto it = keyboard_windows_.rbegin(); it != keyboard_windows_.rend(); ++it)
    if (*it && (*it)->isVisible() && TakesKeyboard(**it)) return *it;
  return nullptr;
}

bool XDisplay::GiveFocus(QWidget& window, std::string& why) {
  const unsigned long id = window.internalWinId();
  QElapsedTimer waited;
  waited.start();
  QElapsedTimer asked;
  for (;;) {
    const unsigned long focus = ServerFocus();
    if (id != 0 && focus == id && QApplication::activeWindow() == &window) {
      NoteActiveWindow();
      return true;
    }
    if (waited.elapsed() > 10000) {
      why = "the window " + Describe(&window) + " never held the keyboard";
      return false;
    }
    // A window takes the focus once the server shows it; the request goes again while the program has
    // not taken it up (its own activation of another window may have come in between).
    XWindowAttributes attributes{};
    if (id != 0 && focus != id && (!asked.isValid() || asked.elapsed() > 1000) &&
        XGetWindowAttributes(display_, id, &attributes) && attributes.map_state == IsViewable) {
      XSetInputFocus(display_, id, RevertToParent, CurrentTime);
      XSync(display_, False);
      asked.start();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
}

bool XDisplay::PointAt(QWidget& widget, const QPoint& point, std::string& why) {
  QWidget* window = widget.window();
  const QPoint local = widget.mapTo(window, point) * window->devicePixelRatio();
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    // The point where the server has the window, which the program learns of only later.
    const unsigned long id = window->internalWinId();
    QPoint global = widget.mapToGlobal(point);
    Window child = 0;
    int x = 0, y = 0;
    if (id != 0 && XTranslateCoordinates(display_, id, DefaultRootWindow(display_), local.x(), local.y(), &x,
                                         &y, &child))
      global = QPoint(x, y);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), global.x(), global.y(), CurrentTime);
    XSync(display_, False);
    const unsigned long under = WindowUnderPointer();
    if (id != 0 && under == id) return true;
    if (waited.elapsed() > 10000) {
      why = "the point " + std::to_string(global.x()) + "," + std::to_string(global.y()) + " of the window " +
            Describe(window) + " lies under window " + std::to_string(under);
      return false;
    }
    // Another window covers the point (or the window is not on the screen yet): it comes to the front.
    if (under != 0 && under != id) window->raise();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(20);
  }
}

void XDisplay::LetSettle() {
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

void XDisplay::ClickButton(QWidget* widget, const QPoint& point, unsigned button, Stroke stroke) {
  const bool twice = stroke == Stroke::kDoubleClick;
  if (!display_ || !widget) return;
  const QPointer<QWidget> target(widget);
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    if (!target) {
      ADD_FAILURE() << "the widget to click went away";
      return;
    }
    WaitOutDoubleClick();
    std::string why;
    bool aimed = true;
    // A click gives its window the keyboard first, as a window manager does on a press; a popup takes
    // the press by the program's grab, and a window a modal one blocks takes none.
    QWidget* window = target->window();
    if (!QApplication::activePopupWidget() && TakesKeyboard(*window) && !BlockedByModal(*window))
      aimed = GiveFocus(*window, why);
    aimed = PointAt(*target, point, why) && aimed;
    const int presses = Seen(kButtonDown);
    const int releases = Seen(kButtonUp);
    const int doubles = Seen(kDoubleClick);
    const int wait = aimed ? 10 : 2;
    bool arrived = false;
    if (twice) {
      // The two presses go in one batch: the program tells a double-click by the server's times.
      XTestFakeButtonEvent(display_, button, True, CurrentTime);
      XTestFakeButtonEvent(display_, button, False, CurrentTime);
      XTestFakeButtonEvent(display_, button, True, CurrentTime);
      XTestFakeButtonEvent(display_, button, False, CurrentTime);
      last_press_.start();
      XSync(display_, False);
      WaitUntil(
          [&] {
            return Seen(kDoubleClick) > doubles ||
                   (Seen(kButtonDown) >= presses + 2 && Seen(kButtonUp) >= releases + 2);
          },
          wait);
      // Two presses the server stamped further apart than the interval (a busy machine) are two clicks:
      // the double-click is made again, as a person would.
      arrived = Seen(kDoubleClick) > doubles;
    } else if (stroke == Stroke::kQuickClick) {
      XTestFakeButtonEvent(display_, button, True, CurrentTime);
      XTestFakeButtonEvent(display_, button, False, CurrentTime);
      last_press_.start();
      XSync(display_, False);
      arrived = WaitSeen(kButtonDown, presses, wait);
      if (arrived && !WaitSeen(kButtonUp, releases, 10))
        ADD_FAILURE() << "the program never received the button's release; " << Whereabouts();
    } else {
      XTestFakeButtonEvent(display_, button, True, CurrentTime);
      last_press_.start();
      XSync(display_, False);
      arrived = WaitSeen(kButtonDown, presses, wait);
      // The release goes to the window that took the press (or to the popup the press opened) once the
      // program has handled the press. A press that never arrived is released before it is sent again.
      const int released = Seen(kButtonUp);
      XTestFakeButtonEvent(display_, button, False, CurrentTime);
      XSync(display_, False);
      if (arrived && !WaitSeen(kButtonUp, released, 10))
        ADD_FAILURE() << "the program never received the button's release; " << Whereabouts();
    }
    LetSettle();
    if (arrived) return;
    if (attempt == kAttempts) {
      ADD_FAILURE() << "the program never received the " << (twice ? "double-click" : "click") << " (sent "
                    << kAttempts << " times" << (why.empty() ? "" : "; " + why) << "); " << Whereabouts();
      return;
    }
  }
}

void XDisplay::Click(QWidget* widget, const QPoint& point) {
  ClickButton(widget, point, 1, Stroke::kClick);
}

void XDisplay::CloseFromTitleBar(QWidget& window) {
  const unsigned long id = window.window()->internalWinId();
  if (!display_ || id == 0) {
    ADD_FAILURE() << "no window to close";
    return;
  }
  const int closes = Seen(QEvent::Close);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = id;
  message.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, id, False, NoEventMask, &message);
  XSync(display_, False);
  if (!WaitSeen(QEvent::Close, closes, 10))
    ADD_FAILURE() << "the program never received the close; " << Whereabouts();
  LetSettle();
}

void XDisplay::RightClick(QWidget* widget, const QPoint& point) {
  ClickButton(widget, point, 3, Stroke::kClick);
}

void XDisplay::Click(QWidget* widget) {
  if (!widget) {
    ADD_FAILURE() << "no widget to click";
    return;
  }
  Click(widget, widget->rect().center());
}

void XDisplay::QuickClick(QWidget* widget) {
  if (!widget) {
    ADD_FAILURE() << "no widget to click";
    return;
  }
  ClickButton(widget, widget->rect().center(), 1, Stroke::kQuickClick);
}

void XDisplay::DoubleClick(QWidget* widget, const QPoint& point) {
  ClickButton(widget, point, 1, Stroke::kDoubleClick);
}

void XDisplay::PressAndRelease(unsigned keycode, bool shifted, unsigned modifier) {
  const unsigned shift = XKeysymToKeycode(display_, XK_Shift_L);
  const char* name = XKeysymToString(XkbKeycodeToKeysym(display_, keycode, 0, shifted ? 1 : 0));
  // A key that a shortcut takes reaches the program as the shortcut's override question and the
  // shortcut, not as a key press.
  const auto presses = [this] {
    return Seen(kKeyDown) + Seen(QEvent::ShortcutOverride) + Seen(QEvent::Shortcut);
  };
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    std::string why;
    bool aimed = true;
    if (QWidget* window = KeyboardWindow()) {
      aimed = GiveFocus(*window, why);
    } else if (!QApplication::activePopupWidget()) {
      aimed = false;
      why = "no window of the program is shown to take the keys";
    }
    const int pressed = presses();
    const int releases = Seen(kKeyUp);
    if (modifier != 0) XTestFakeKeyEvent(display_, modifier, True, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    if (modifier != 0) XTestFakeKeyEvent(display_, modifier, False, CurrentTime);
    XSync(display_, False);
    if (WaitUntil([&] { return presses() > pressed; }, aimed ? 10 : 2)) {
      // The release goes to the window that has the focus by then: a press that closes that window
      // (Return in a drop-down) can leave the release to no window of the program. So the press is
      // required and the release is waited for while it comes.
      WaitUntil([&] { return Seen(kKeyUp) > releases; }, 2);
      LetSettle();
      return;
    }
    if (attempt == kAttempts) {
      ADD_FAILURE() << "the program never received the key " << (name ? name : "") << " (sent " << kAttempts
                    << " times" << (why.empty() ? "" : "; " + why) << "); " << Whereabouts();
      LetSettle();
      return;
    }
  }
}

namespace {

// The code points of a UTF-8 text (a byte that starts no sequence stands for itself).
std::vector<unsigned> CodePoints(const std::string& text) {
  std::vector<unsigned> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    unsigned point = length == 1 ? byte : byte & (0x7Fu >> length);
    for (int k = 1; k < length && i + std::size_t(k) < text.size(); ++k)
      point = (point << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3Fu);
    points.push_back(point);
    i += std::size_t(length);
  }
  return points;
}

}  // namespace

void XDisplay::Type(const std::string& text) {
  if (!display_) return;
  for (const unsigned point : CodePoints(text)) {
    if (point >= 0x80) {
      TypeUnlisted(point);
      continue;
    }
    const char c = static_cast<char>(point);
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

// A character the keyboard has no key for (赵) is given a free key for the moment, as a keyboard of
// that script has one: the key's symbol is the character's, and the program reads it as typed.
void XDisplay::TypeUnlisted(unsigned point) {
  int lowest = 0;
  int highest = 0;
  XDisplayKeycodes(display_, &lowest, &highest);
  if (spare_keycode_ == 0) {
    int per_key = 0;
    KeySym* map = XGetKeyboardMapping(display_, KeyCode(lowest), highest - lowest + 1, &per_key);
    for (int code = highest; code >= lowest && spare_keycode_ == 0 && map; --code) {
      bool free = true;
      for (int k = 0; k < per_key; ++k) free = free && map[(code - lowest) * per_key + k] == NoSymbol;
      if (free) spare_keycode_ = unsigned(code);
    }
    if (map) XFree(map);
  }
  if (spare_keycode_ == 0) {
    ADD_FAILURE() << "the display's keyboard has no free key for U+" << std::hex << point;
    return;
  }
  KeySym symbol = point < 0x100 ? KeySym(point) : KeySym(0x01000000 | point);
  KeySym both[2] = {symbol, symbol};
  XChangeKeyboardMapping(display_, int(spare_keycode_), 2, both, 1);
  XSync(display_, False);
  LetSettle();
  PressAndRelease(spare_keycode_, false);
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
  if (!instance_ || !instance_->display_)
    return WaitUntil([&] { return QApplication::activeWindow() == &window; });
  std::string why;
  return instance_->GiveFocus(window, why);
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
