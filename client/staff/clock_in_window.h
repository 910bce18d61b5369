// The window "员工打卡": staff clock in and out against a shift under a live seven-segment clock;
// lateness and early leave become deductions by the attendance settings' rules.
#pragma once

#include <QImage>

#include <memory>
#include <vector>

#include "client/documents/document_service.h"
#include "client/staff/clock_in_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vz {

namespace ui {
class ListView;
class Timer;
}  // namespace ui

class ClockInWindow : public ui::Window {
  Q_OBJECT

 public:
  // With no clock the session's current date-time is used.
  explicit ClockInWindow(ClockInController::Clock clock = {});
  ~ClockInWindow() override;

  void OnInputModeClicked();
  // Reloads the shifts and chooses shift and type for the time of day (also after every settings change).
  void LoadShifts();
  void OnMakeUpClicked();
  // "确定" or Enter in the staff box.
  void OnConfirmClicked();
  // "" on success, else the text to show.
  std::string ClockIn(const std::string& staff_id);
  void RefreshTodayList();
  // Redraws the clock with the look the panel holds.
  void OnTimer();
  void OnSettingsClicked();

  // The clock as last drawn.
  const QImage& ClockImage() const { return clock_image_; }

 protected:
  void OnCreate() override;

 private:
  bool StaffLocked() const;

  std::unique_ptr<DocumentService> documents_;
  std::unique_ptr<ClockInController> controller_;
  // The face's time, asked of the controller when the tab opens and then every ten minutes.
  std::unique_ptr<CountedClock> face_clock_;
  std::vector<ClockShift> shifts_;
  QImage clock_image_;
  QComboBox* staff_;
  QCheckBox* number_mode_;
  QCheckBox* make_up_;
  QComboBox* type_;
  QComboBox* shift_;
  QLabel* date_;
  QLabel* clock_view_;
  QLineEdit* digit_width_;
  QLineEdit* digit_spacing_;
  QLineEdit* thickness_;
  QLineEdit* gap_;
  QLineEdit* left_margin_;
  QLineEdit* top_margin_;
  QPushButton* foreground_;
  QColor foreground_colour_{0, 255, 0};
  ui::Timer* timer_;
  ui::ListView* today_;
  ui::ListView* shift_list_;
};

}  // namespace vz
