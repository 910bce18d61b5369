// Work handed on from an event handler to the event loop, for handlers whose window closes itself.
#pragma once

#include <functional>

class QObject;

namespace vz::ui {

// Runs routine once control is back in the event loop, after the handler that calls this has returned;
// nothing when context is given and gone by then. A handler that closes its own window hands on with
// this whatever may run events (a request's wait, a box), so that no window is freed while one of its
// own handlers is still running.
void AfterHandler(const QObject* context, std::function<void()> routine);

}  // namespace vz::ui
