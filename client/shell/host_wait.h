// The desk's one way of telling a wait for a host that does not answer (frozen, or its machine gone,
// while the link is not yet found dead): once a wait for the host has lasted kHostWaitShownAfter, a small
// window over the active one says so with the seconds waited and offers 不再等待, which ends the wait as
// a lost link would end it, only sooner. The login window and the main window's overlay both show it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

class QLabel;
class QTimer;
class QWidget;

namespace vz {

class DataClient;

inline constexpr std::string_view kHostSilentText = "服务器没有响应，正在等待…";
inline constexpr std::string_view kHostWaitWindowName = "等待服务器";
inline constexpr std::string_view kStopHostWaitButtonName = "停止等待服务器按钮";
inline constexpr std::chrono::milliseconds kHostWaitShownAfter = std::chrono::seconds(3);

class HostWait {
 public:
  // Takes the client's waits while it lives. `told_elsewhere`: true while another window already tells
  // of the wait (a save finishing after a lost reply has its own), which then holds this one back.
  explicit HostWait(DataClient& client, std::function<bool()> told_elsewhere = {});
  ~HostWait();
  HostWait(const HostWait&) = delete;
  HostWait& operator=(const HostWait&) = delete;

  // The window while it is shown, else nullptr.
  QWidget* Window() const;
  // How many waits the operator ended with 不再等待: a caller that must not go on as if answered
  // compares the count before and after its work.
  int Stops() const { return stops_; }

 private:
  void Waiting(bool waiting);
  void Build();
  void Show();

  DataClient& client_;
  std::function<bool()> told_elsewhere_;
  std::unique_ptr<QWidget> window_;
  QLabel* text_ = nullptr;
  QTimer* ticker_ = nullptr;
  std::chrono::steady_clock::time_point since_;
  bool waiting_ = false;
  int stops_ = 0;
};

}  // namespace vz
