// The clipboard capture window "录制": while it is open, every text copied to the clipboard in any
// program goes into the next row of its mapping grid, each row naming a head field of the work order;
// "确定" stores the order of the fields for next time and writes the texts into the work order's head.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <string>

#include "client/workorders/clipboard_capture_controller.h"
#include "platform/ui/window.h"

namespace vz {

class WorkOrderWindow;

namespace ui {
class Button;
class Grid;
class Timer;
}  // namespace ui

class ClipboardCaptureWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit ClipboardCaptureWindow(WorkOrderWindow* target);

  // The work order whose head "确定" fills; it may close before the capture ends.
  void SetTarget(WorkOrderWindow* target) { target_ = target; }

  void OnConfirm();
  void OnMoveUp();
  void OnMoveDown();
  void OnAddRow();
  void OnDeleteRow();
  void OnFieldChosen(int row, const QString& caption);
  // The grid row the next captured text goes into.
  int CaptureRow() const { return capture_row_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnResize() override;

 private:
  void ApplyStoredPosition();
  void LoadMapping();
  void StartCapture();
  // One capture: the clipboard's text into the capture row, the clipboard emptied, the row advanced.
  void CaptureClipboard();
  void MoveCaptureRow(int row);
  int LastRow() const;
  void FillWorkOrder(const std::vector<std::pair<std::string, std::string>>& records);

  QPointer<WorkOrderWindow> target_;
  std::unique_ptr<ClipboardMappingStore> store_;
  std::vector<CaptureField> fields_;
  StoredMapping shown_mapping_;  // the stored mapping as loaded (no ID: none stored)
  int capture_row_ = 1;
  bool capture_running_ = false;

  ui::Grid* grid_;
  ui::Button* confirm_;
  ui::Button* up_;
  ui::Button* down_;
  ui::Button* add_row_;
  ui::Button* delete_row_;
  ui::Timer* poll_timer_;
};

// Opens "录制" for the work order, not modally, so that the operator can copy in other programs; an
// open capture window is raised and serves that order instead (two would take each other's copies).
ClipboardCaptureWindow* OpenClipboardCaptureWindow(WorkOrderWindow& target);

}  // namespace vz
