// The console's notice pop-up "服务器管理信息": a borderless window parked below the bottom right
// corner of the screen that slides up when a notice is queued, the newest notice first, and goes back
// out of sight when "关闭" is clicked.
#pragma once

#include <QString>

#include "platform/ui/window.h"

namespace vz {

// Sets the pending notice (it replaces one that was not shown yet); the pop-up's next tick shows it.
void QueueNotice(const QString& text);
QString PendingNotice();

class NoticePopupWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit NoticePopupWindow(QWidget* owner);

  // The notices shown so far, the newest first.
  QString ShownText() const { return shown_; }
  // The top edge the slide ends at.
  int TargetTop() const;
  bool Sliding() const { return !slide_marker_.isEmpty(); }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void Park();
  void OnTick();

  QString shown_;
  QString slide_marker_;
  int taskbar_allowance_ = 0;
};

}  // namespace vz
