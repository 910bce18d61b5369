// The server messaging of a running host, made once the request service exists: the GSM modem's
// device status, the reminder and push cycle with the modem-database bridge, and the headless run's
// own ticker. The console drives it from its timers and windows; a host without a display drives it
// with `HeadlessMessaging`.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "server/messaging/modem/gsm_modem.h"
#include "server/messaging/reminder_cycle.h"
#include "server/request/host_run.h"

namespace vz {

class HostMessaging {
 public:
  // The cycle's `after_reminders` runs after the bridge on each visited database.
  HostMessaging(RequestContext& context, GsmModem& modem, ReminderCycleOptions options);
  HostMessaging(const HostMessaging&) = delete;
  HostMessaging& operator=(const HostMessaging&) = delete;

  GsmModem& modem() { return modem_; }

  // Searches COM1..COM10 for the modem when the device is enabled; keeps and answers the status text
  // ("启动成功", "启动失败", or empty when not enabled).
  std::string StartSmsDevice(bool device_enabled);
  // Stops the modem and clears the status text, so that SMS go through the cloud services; then tells
  // the stop listener (the console closes the modem's window).
  void StopModem();
  // The status text; after a failed save of the bridge, its text for the operator (the modem keeps
  // running and the bridge keeps trying).
  std::string DeviceStatus() const;
  void SetStopListener(std::function<void()> on_stopped);

  // One tick of the one-second reminder timer with the push state.
  void OnReminderTimer(std::string_view push_state);
  ReminderPushCycle& cycle() { return cycle_; }

 private:
  // Answers the bridge's failure, or the caller's hook's.
  std::string SyncModem(MysqlConnection& connection, const std::string& database);

  GsmModem& modem_;
  std::function<std::string(MysqlConnection&, const std::string&)> after_bridge_;
  LocalClock clock_;
  ReminderPushCycle cycle_;

  mutable std::mutex mutex_;
  std::string device_status_;
  std::function<void()> on_stopped_;
};

// Makes the host's messaging for the request service of `context`: root's login from the server
// settings, the program's GSM modem with the ports of the settings file.
std::unique_ptr<HostMessaging> MakeHostMessaging(RequestContext& context, const IniFile& settings_file);

// A host without a console: starts the modem when the settings enable it and ticks the reminder
// timer once a second with the push state the settings give (`信息推送` "真": on), for the whole run:
// a failed step of the cycle is reported by the cycle and tried again later. The modem's start goes to
// `report`.
class HeadlessMessaging {
 public:
  struct Options {
    bool push_on = false;
    bool start_modem = false;
    std::chrono::milliseconds tick{1000};
    std::function<void(const std::string& line)> report;
  };

  HeadlessMessaging(HostMessaging& messaging, Options options);
  ~HeadlessMessaging();  // stops the ticker and the modem
  HeadlessMessaging(const HeadlessMessaging&) = delete;
  HeadlessMessaging& operator=(const HeadlessMessaging&) = delete;

  void Start();
  void Stop();
  std::string PushState() const;

 private:
  void Run();

  HostMessaging& messaging_;
  const Options options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string push_state_;
  std::thread thread_;
};

// Adds the messaging to a headless run: made with the request service, ticking once the host serves,
// stopped before the listener's end is reported.
void AddHeadlessMessaging(HostOptions& options);

}  // namespace vz
