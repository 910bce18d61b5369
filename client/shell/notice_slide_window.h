// The slide-in notice window of the main window: a borderless window parked below the bottom right of
// the screen. Its timer takes the notices that push handling queued, shows them above what it already
// shows (newest first) and slides the window up until its bottom meets the work area's bottom; the
// close button parks it again and forgets what it showed. Links of the notices open their windows.
#pragma once

#include <string>

#include "platform/ui/window.h"

class QPushButton;

namespace vz {

namespace ui {
class HypertextBox;
class Timer;
}  // namespace ui

class NoticeTexts;

// What the links of a notice open. Until those windows are built nothing opens.
class NoticeLinkTargets {
 public:
  virtual ~NoticeLinkTargets() = default;
  // "号码:": the incoming-call window "来电显示", opened or refreshed.
  virtual void ShowTodayCalls() {}
  // "工单录入:": a new work order for the caller's number.
  virtual void NewWorkOrderForCaller(const std::string& /*number*/) {}
  // "投诉登记:": complaint registration.
  virtual void RegisterComplaint(const std::string& /*number*/) {}
  // "工单查看:": the work order of that id.
  virtual void OpenWorkOrder(const std::string& /*id*/) {}
  // "联系卡查看:": the contact card of that id.
  virtual void OpenContactCard(const std::string& /*id*/) {}
};

class NoticeSlideWindow : public ui::Window {
  Q_OBJECT

 public:
  // The texts and the link targets outlive the window.
  NoticeSlideWindow(NoticeTexts& texts, NoticeLinkTargets& links);

  // The timer "时钟弹出": pending notices go on top of the box, then the window rises one step.
  void OnSlideTimer();
  // The close button: parks the window below the screen and empties the shown text and the box.
  void Dismiss();
  // The window's top when it has fully slid in.
  int RestTop() const;
  // The window's top while parked.
  int ParkedTop() const;

 protected:
  void OnCreate() override;
  void OnResize() override;
  void OnDestroy() override;

 private:
  void OnLinkClicked(const QString& command);
  QRect Screen() const;
  QRect WorkArea() const;

  NoticeTexts& texts_;
  NoticeLinkTargets& links_;
  ui::HypertextBox* box_;
  QPushButton* close_;
  ui::Timer* timer_;
};

}  // namespace vz
