// The window "考勤设置": edits the shifts staff clock against and the deduction rules for lateness,
// early leave and the attendance sheet's marks. Every change reloads its list and the clock-in
// window's shifts.
#pragma once

#include <functional>
#include <memory>

#include "client/documents/document_service.h"
#include "client/staff/attendance_settings_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTabBar;

namespace vz {

namespace ui {
class ListView;
class ToolBar;
}  // namespace ui

class AttendanceSettingsWindow : public ui::Window {
  Q_OBJECT

 public:
  // shifts_changed runs after every change (the clock-in window reloads its shifts).
  explicit AttendanceSettingsWindow(std::function<void()> shifts_changed = {});
  ~AttendanceSettingsWindow() override;

  void OnTabChanged();
  // 1 new, 2 save, 3 delete, 5 close.
  void OnToolbarClicked(int index);
  void LoadList();
  void OnListItemSelected();
  void OnNameSelected();
  // The key filter of the two time boxes; true when the key is refused.
  bool OnTimeKeyPressed(QLineEdit& box, const QKeyEvent& key);

 protected:
  void OnCreate() override;

 private:
  int Tab() const;
  void New();
  void Reload();

  std::unique_ptr<DocumentService> documents_;
  std::unique_ptr<AttendanceSettingsController> controller_;
  std::function<void()> shifts_changed_;
  // The selected row as the edit row read it: a save writes only what differs from it.
  AttendanceSetting shown_;
  ui::ToolBar* toolbar_;
  QTabBar* tabs_;
  ui::ListView* list_;
  QComboBox* name_;
  QLineEdit* from_;
  QLineEdit* to_;
  QLineEdit* value_;
  QLabel* value_label_;
  QGroupBox* frame_;
};

}  // namespace vz
