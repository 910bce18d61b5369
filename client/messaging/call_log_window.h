// The call log "来电管理", a tab of the main window: the call records of a date range (the last 30 days
// when it opens) whose number holds the typed part, each with its matching customers, in pages; the
// list printed or exported, a call's recording played and stopped, and (for staff ID 1 only, through
// the grid's menu) ticked records deleted and logged.
#pragma once

#include "client/messaging/call_log_controller.h"
#include "platform/ui/window.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;

namespace vz {

namespace ui {
class DateBox;
class Grid;
class HypertextBox;
class ToolBar;
}  // namespace ui

class CallLogWindow : public ui::Window {
  Q_OBJECT

 public:
  // The toolbar's buttons by position.
  enum Button { kSearch = 1, kPrint = 3, kExport = 4, kPlay = 6, kStop = 7 };

  CallLogWindow();

  void Search();
  void LoadCallLogPage(int page);
  void DeleteTicked();
  void PlayRecording();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void OnToolbarClicked(int button);

  CallLogController controller_;
  ui::ToolBar* toolbar_;
  QFrame* panel_;
  ui::DateBox* from_;
  ui::DateBox* to_;
  QLineEdit* number_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  QMenu* menu_;
  QAction* tick_all_;
};

}  // namespace vz
