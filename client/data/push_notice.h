// Push notice handling: turns a notice that the host pushes ("tctx" + JSON) into an entry for the
// slide-in notice window, or into a change of the navigation tabs, the caller-ID window or the
// repair-order list, obeying the company's and the operator's notice switches. Notices arrive on the
// link thread and are handled on the UI thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class QObject;

namespace vz {

class DataClient;

// The leading part of a text whose GBK form fits max_bytes of display width, cut at whole characters:
// every character that starts within the first max_bytes bytes. Blank texts give "".
std::string CutToDisplayWidth(std::string_view text, std::size_t max_bytes);

inline constexpr std::string_view kNoticeSeparator = "\r\n<hr color=#C0C0C0>\r\n";
inline constexpr int kStoreDispatchTab = 13;
inline constexpr int kWeChatOrdersTab = 14;
inline constexpr int kMarkedTabPicture = 36;
inline constexpr int kNormalTabPicture = 35;

// The two texts of the slide-in notice window: entries not yet shown (newest first) and what the
// window shows since the operator last closed it. Its timer moves the pending text over.
class NoticeTexts {
 public:
  void AddPending(std::string_view entry);
  // The pending text, emptied.
  std::string TakePending();
  std::string Pending() const;
  // The pending text, moved to the end of the shown text in one step (the notice window's timer).
  std::string ShowPending();
  void AppendShown(std::string_view text);
  void ClearShown();
  // True when an entry with exactly this id waits or is on screen: a notice pushed twice before the
  // window's timer took the first is still shown once.
  bool Holds(std::string_view id) const;

 private:
  mutable std::mutex mutex_;
  std::string pending_;
  std::string shown_;
};

// How notices reach the repair-order list "维修检测", which lives in a library built after this one:
// the list sets these while it exists.
struct RepairListNoticeHooks {
  std::function<bool()> open;
  std::function<int(const std::string& caption, bool visible)> show_status_box;
};
RepairListNoticeHooks& RepairListHooks();

// What notices change outside the notice window: the main window's navigation tabs, the caller-ID
// window "来电显示" and the repair-order list "维修检测". Until those windows are built nothing is
// visible: every operation does nothing, except that the repair list's answers come from its hooks.
class PushNoticeTargets {
 public:
  virtual ~PushNoticeTargets() = default;
  virtual void SetTabPicture(int /*tab*/, int /*picture*/) {}
  virtual void SetTabNumber(int /*tab*/, int /*number*/) {}
  virtual bool IncomingCallWindowOpen() const { return false; }
  // The number the caller-ID window's timer picks up.
  virtual void SetPendingCaller(const std::string& /*number*/) {}
  virtual bool RepairListOpen() const { return RepairListHooks().open && RepairListHooks().open(); }
  // Shows or hides the status filter box with this caption; answers the number of status boxes.
  virtual int ShowRepairListStatusBox(const std::string& caption, bool visible) {
    const RepairListNoticeHooks& hooks = RepairListHooks();
    return hooks.show_status_box ? hooks.show_status_box(caption, visible) : 0;
  }
};

class PushNoticeHandler {
 public:
  // `reminders_off` answers the company switch "9997_11"; `habits_file` is the desk's sys.ini.
  PushNoticeHandler(std::function<std::string()> reminders_off, std::string habits_file, NoticeTexts& texts,
                    PushNoticeTargets& targets);
  ~PushNoticeHandler();
  PushNoticeHandler(const PushNoticeHandler&) = delete;
  PushNoticeHandler& operator=(const PushNoticeHandler&) = delete;

  // Makes the client hand every notice to this handler on the thread that calls Install (the UI
  // thread). Notices still queued when the handler goes are dropped.
  void Install(DataClient& client);
  // Handles one notice, "tctx" included. Runs on the UI thread.
  void DispatchPushNotice(std::string_view notice);
  // Where tab marks and the other window changes go from now on.
  void SetTargets(PushNoticeTargets& targets) { targets_ = &targets; }
  // The windows that notices change now; windows that take a mark off again go through them too.
  PushNoticeTargets& targets() const { return *targets_; }

 private:
  bool SwitchedOff(std::string_view key) const;

  std::function<std::string()> reminders_off_;
  std::string habits_file_;
  NoticeTexts& texts_;
  PushNoticeTargets* targets_;
  std::unique_ptr<QObject> receiver_;
  std::shared_ptr<struct PushRelay> relay_;
};

}  // namespace vz
