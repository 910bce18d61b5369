// The notice window of the main window: a small borderless window at the bottom right of the screen,
// hidden while it has nothing to show. Its timer takes the notices that push handling queued, shows them
// above what it already shows (newest first) and lets the window rise out of the work area's bottom edge
// until it stands at full height, inside the screen at every step; the close button hides it again and
// forgets what it showed. Links of the notices open their windows.
#pragma once

#include "platform/ui/window.h"

class QFrame;
class QLabel;
class QPushButton;

namespace vz {

namespace ui {
class HypertextBox;
class Timer;
}  // namespace ui

class NoticeTexts;

class NoticeWindow : public ui::Window {
  Q_OBJECT

 public:
  // The texts outlive the window.
  explicit NoticeWindow(NoticeTexts& texts);

  // The timer "时钟弹出": pending notices go on top of the box, then the window rises one step.
  void OnSlideTimer();
  // The close button: parks the window below the screen and empties the shown text and the box.
  void Dismiss();
  // The settings button: the reminder page of the settings window, for operators with right 1121.
  void OnSettingsButton();
  // A link of a notice (its command text).
  void OnLinkClicked(const QString& command);
  // The window's top when it has fully slid in.
  int RestTop() const;
  // Stays hidden while nothing is shown.
  void setVisible(bool visible) override;

 protected:
  void OnCreate() override;
  void OnResize() override;
  void OnDestroy() override;

 private:
  // Hidden, at its full size and rest place.
  void Park();
  // A left button on the title line moves the window.
  void OnTitlePressed();
  QRect Screen() const;
  QRect WorkArea() const;

  NoticeTexts& texts_;
  QLabel* title_;
  QPushButton* settings_;
  QPushButton* close_;
  QFrame* outer_frame_;
  QFrame* viewport_;
  ui::HypertextBox* box_;
  ui::Timer* timer_;
};

}  // namespace vz
