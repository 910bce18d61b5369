// How the caller-ID box, which lives in the messaging area above the shell, reaches the main window:
// the messaging area registers its routines once at start, and the main window calls them when it is
// created (start), on every tick of its timer "时钟短信来电" (poll) and when it is destroyed (release).
// The main window in turn shows the box's tab and status through CallerIdDisplay, and hands incoming
// callers to the incoming-call window through the same routines. Without a registration nothing runs.
#pragma once

#include <string>

namespace vz {

// Tab 11 "来电" of the main window's navigation strip and the status item of its menu "来电".
class CallerIdDisplay {
 public:
  virtual ~CallerIdDisplay() = default;
  virtual void ShowCallerIdTab(bool visible) = 0;
  // The code's sign chooses the tab's picture (above 0 good, else failure); the text is the status.
  virtual void ShowCallerIdStatus(int code, const std::string& text) = 0;
  // The period of the timer "时钟短信来电" in milliseconds.
  virtual void SetCallerIdTimerPeriod(int milliseconds) = 0;
};

struct CallerIdHooks {
  void (*start)(CallerIdDisplay& display) = nullptr;
  void (*poll)() = nullptr;
  void (*release)() = nullptr;
  // Whether the incoming-call window "来电显示" exists (shown or hidden).
  bool (*incoming_window_open)() = nullptr;
  // Hands the window the number of a new incoming call; its timer picks it up.
  void (*set_pending_caller)(const std::string& number) = nullptr;
};

void RegisterCallerIdHooks(const CallerIdHooks& hooks);
const CallerIdHooks& CallerIdRoutines();

}  // namespace vz
