// The modal window "系统重建": the operator ticks the groups of business data to empty, confirms, and
// the rebuild runs with its progress shown; the window cannot be closed mid-run without a question.
#pragma once

#include <vector>

#include "client/admin/system_rebuild_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vz {

class DeskSession;
struct ModuleEntry;

class SystemRebuildWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit SystemRebuildWindow(DeskSession& session);

  // "确定": asks, runs the rebuild and, after a successful run, asks whether to start afresh.
  void OnOk();
  // 选择框2: gives its state to every option it governs.
  void OnSelectAll();
  bool Running() const { return running_; }

 protected:
  bool OnCanClose() override;

 private:
  // Runs the controller with the ticked boxes, stepping the bar; true on success.
  bool RunRebuild();
  void SetRunning(bool running);

  SystemRebuildController controller_;
  bool running_ = false;
  std::vector<QCheckBox*> options_;  // in the order of SystemRebuildOptions()
  QCheckBox* select_all_;
  QLabel* warning_;
  QProgressBar* progress_;
  QPushButton* ok_;
};

ui::Window* MakeSystemRebuildWindow(const ModuleEntry& entry);

}  // namespace vz
