// The window "设置": this workstation switches off kinds of pop-up reminder. Each tick box is written
// to sys.ini (section 提醒设置) the moment it is clicked; the page shown comes from the opener.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/window.h"

class QCheckBox;
class QTabWidget;

namespace vz {

class DeskSession;

// The page the window opens at ("1" the reminder switches); set by its openers, "0" again on closing.
inline constexpr std::string_view kReminderSettingsPageParam = "g_settingsPageParam";
// The work-order lists hand their kind here; when set it is the page to show.
inline constexpr std::string_view kReminderSettingsKindParam = "g_settingsKindParam";

class ReminderSettingsWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit ReminderSettingsWindow(DeskSession& session);

  // The tick box's state goes to its key at once: "真" ticked, "假" not.
  void OnSwitchClicked(int index);

 protected:
  void OnDestroy() override;

 private:
  DeskSession& session_;
  QTabWidget* pages_;
  std::vector<QCheckBox*> boxes_;
};

}  // namespace vz
