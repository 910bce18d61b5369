#include "client/messaging/messaging_windows.h"

#include "client/messaging/sms_centre_window.h"
#include "client/messaging/sms_send_window.h"
#include "client/shell/module_registry.h"

namespace vz {

namespace {

template <typename T>
ui::Window* Make(const ModuleEntry&) {
  return new T();
}

}  // namespace

void RegisterMessagingWindows() {
  RegisterModuleFactory("7002", &Make<SmsSendWindow>);
  RegisterModuleFactory("工单短信", &Make<SmsSendWindow>, true);
  RegisterModuleFactory("smssearch", &Make<SmsCentreWindow>);
}

}  // namespace vz
