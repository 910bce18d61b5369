#include "platform/ui/input_idle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace vz::ui {

namespace {

class InputWatch : public QObject {
 public:
  InputWatch() { last_input_.start(); }
  std::int64_t Idle() const { return last_input_.elapsed(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
        last_input_.restart();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QElapsedTimer last_input_;
};

// Parented to the application, so that it ends with it.
QPointer<InputWatch> g_watch;

}  // namespace

void WatchInput() {
  if (g_watch || !QCoreApplication::instance()) return;
  g_watch = new InputWatch;
  g_watch->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(g_watch);
}

std::int64_t MillisecondsSinceInput() {
  WatchInput();
  return g_watch ? g_watch->Idle() : 0;
}

}  // namespace vz::ui
