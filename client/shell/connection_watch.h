// ConnectionWatch guards the operator's place and the link while the main window is open. Driven by
// the main window's 100 ms status clock, it checks on every 11th tick whether the program has been
// left alone for the idle minutes (then it locks the desk behind the lock window), and whether the link
// to the host stands with the operator logged in on it; a dropped link (or one the operator's login was
// refused on) is counted down from 30 checks in the status bar, then connected again and the same
// operator logged in again without asking.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/row.h"

namespace vz {

class DeskSession;

inline constexpr std::string_view kLinkLostNotice = "服务器已断开连接，正在重新连接...";
inline constexpr std::string_view kCountdownText = "秒后自动重新登录...";
inline constexpr std::string_view kReloginSucceededText = "登录成功！";
inline constexpr std::string_view kWrongLockPasswordText = "您输入的密码有误，请修改！";
// The checks that a dropped link waits before each reconnect.
inline constexpr int kReconnectCountdown = 30;
// The checks run on one clock tick out of this many.
inline constexpr int kTicksPerCheck = 11;

// True when the typed password unlocks the desk of this operator: the staff row's password, letter
// case included. An empty password never unlocks, nor does a desk without a logged-in operator.
bool LockPasswordAccepted(std::string_view typed, const Row& staff);

// What the watch shows and opens; the main window.
class ConnectionWatchView {
 public:
  virtual ~ConnectionWatchView() = default;
  // While the busy window is open nothing is checked or counted.
  virtual bool Busy() const = 0;
  // Status panel 3: the link picture and the text beside it.
  virtual void ShowLinkPicture(bool link_up) = 0;
  virtual void ShowLinkText(const std::string& text) = 0;
  // The balloon beside the status bar.
  virtual void ShowLinkNotice(const std::string& text) = 0;
  virtual bool LockWindowOpen() const = 0;
  // Opens the lock window modally; true when the operator unlocked the desk.
  virtual bool Lock() = 0;
  // The desk stayed locked: the main window ends.
  virtual void EndWork() = 0;
  virtual void ShowMessage(const std::string& text) = 0;
};

class ConnectionWatch {
 public:
  // Milliseconds since the operator last used the program.
  using IdleClock = std::function<std::int64_t()>;

  ConnectionWatch(DeskSession& session, ConnectionWatchView& view, IdleClock idle_clock);

  // One tick of the status clock. Entered again from the modal windows and waits it opens.
  void Tick();

  void SetIdleClock(IdleClock idle_clock) { idle_clock_ = std::move(idle_clock); }
  // The number the status bar counts down while the link is down; 0 or less when none runs.
  int Countdown() const { return countdown_; }

 private:
  // False when the desk stayed locked and the main window ended.
  bool CheckIdle();
  void CheckLink();
  void Reconnect();
  // The refusal to show (once, not at every attempt), or "".
  std::string LogInAgain();

  DeskSession& session_;
  ConnectionWatchView& view_;
  IdleClock idle_clock_;
  int calls_ = 0;
  int countdown_ = 0;
  bool reconnecting_ = false;
  // The refusal of the last silent login, until one is accepted.
  std::string last_refusal_;
};

}  // namespace vz
