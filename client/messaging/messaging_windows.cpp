/*
 * Connects the messaging windows to the shell. RegisterMessagingWindows gives the module registry
 * a factory for each window and then installs the caller-ID hooks, through which the shell reaches
 * the caller-ID box and the incoming-call window. That window also gets a reopener, so opening its
 * module again reloads the existing one.
 */
#include "client/messaging/messaging_windows.h"

#include "client/messaging/call_log_window.h"
#include "client/messaging/caller_id_box.h"
#include "client/messaging/incoming_call_window.h"
#include "client/messaging/sms_centre_window.h"
#include "client/messaging/sms_send_window.h"
#include "client/messaging/staff_message_edit_window.h"
#include "client/messaging/staff_message_window.h"
#include "client/shell/caller_id_hooks.h"
#include "client/shell/module_registry.h"
#include "client/shell/module_reopener.h"

namespace vz {

namespace {

// Each instance is a plain function whose address serves as a factory; the module entry is not
// needed to build the window.
template <typename T>
ui::Window* Make(const ModuleEntry&) {
  return new T();
}

void ReopenIncomingCallWindow(ui::Window* open) {
  // The cast yields null for another type or a null pointer, and then nothing happens.
  if (auto* window = qobject_cast<IncomingCallWindow*>(open)) window->ShowTodayCallList();
}

// The lambdas capture nothing, so the hooks do not depend on the lifetime of a window.
void InstallCallerIdHooks() {
  CallerIdHooks hooks;
  hooks.start = [](CallerIdDisplay& display) { TheCallerIdBox().Init(display); };
  hooks.poll = [] { TheCallerIdBox().Poll(); };
  hooks.release = [] { TheCallerIdBox().Release(); };
  hooks.incoming_window_open = [] { return IncomingCallWindow::Exists(); };
  hooks.set_pending_caller = [](const std::string& number) { SetIncomingCallerNumber(number); };
  RegisterCallerIdHooks(hooks);
}

}  // namespace

void RegisterMessagingWindows() {
  RegisterModuleFactory("7002", &Make<SmsSendWindow>);
  RegisterModuleFactory("工单短信", &Make<SmsSendWindow>, true);
  RegisterModuleFactory("smssearch", &Make<SmsCentreWindow>);
  RegisterModuleFactory(kIncomingCallCode, &Make<IncomingCallWindow>);
  RegisterModuleReopener(kIncomingCallCode, &ReopenIncomingCallWindow);
  RegisterModuleFactory(kCallLogCode, &Make<CallLogWindow>);
  RegisterModuleFactory(kStaffMessageManagerItem, &Make<StaffMessageWindow>, true);
  RegisterModuleFactory(kStaffMessageEditItem, &Make<StaffMessageEditWindow>, true);
  InstallCallerIdHooks();
}

}  // namespace vz
