#include "client/service/service_windows.h"

#include "client/service/follow_up_list_window.h"
#include "client/service/follow_up_questions_window.h"
#include "client/service/follow_up_visit_window.h"
#include "client/service/overdue_reminder_window.h"
#include "client/shell/module_registry.h"

namespace vz {

namespace {

template <typename T>
ui::Window* Make(const ModuleEntry&) {
  return new T();
}

}  // namespace

void RegisterServiceWindows() {
  RegisterModuleFactory("5152", &Make<FollowUpQuestionsWindow>);
  RegisterModuleFactory("2131", &Make<FollowUpListWindow>);
  RegisterModuleFactory("信息回访", &Make<FollowUpWindow>, true);
  RegisterModuleFactory("超期信息", &Make<OverdueReminderWindow>, true);
}

}  // namespace vz
