#include "platform/ui/after_handler.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace vz::ui {

void AfterHandler(const QObject* context, std::function<void()> routine) {
  QPointer<const QObject> guard(context);
  const bool guarded = context != nullptr;
  // Queued to the application, which outlives every window: the call never runs inside a window's own
  // event handling.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [guard, guarded, routine = std::move(routine)] {
        if (!guarded || guard) routine();
      },
      Qt::QueuedConnection);
}

}  // namespace vz::ui
