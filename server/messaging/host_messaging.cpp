#include "server/messaging/host_messaging.h"

#include <iostream>
#include <utility>

#include "common/ini_file.h"
#include "server/messaging/modem/gsm_serial_port.h"
#include "server/messaging/modem_bridge.h"
#include "server/messaging/server_messaging.h"
#include "server/request/output_log.h"

namespace vz {

HostMessaging::HostMessaging(RequestContext& context, GsmModem& modem, ReminderCycleOptions options)
    : modem_(modem),
      after_bridge_(std::move(options.after_reminders)),
      clock_(options.clock),
      cycle_(context, [&] {
        // The bridge runs first on each visited database; what the caller gave runs after it.
        options.after_reminders = [this](MysqlConnection& connection, const std::string& database) {
          return SyncModem(connection, database);
        };
        return std::move(options);
      }()) {}

std::string HostMessaging::StartSmsDevice(bool device_enabled) {
  std::string status = modem_.StartSmsDevice(device_enabled);
  std::lock_guard lock(mutex_);
  device_status_ = status;
  return status;
}

void HostMessaging::StopModem() {
  modem_.StopModem();
  std::function<void()> on_stopped;
  {
    std::lock_guard lock(mutex_);
    device_status_.clear();
    on_stopped = on_stopped_;
  }
  if (on_stopped) on_stopped();
}

std::string HostMessaging::DeviceStatus() const {
  std::lock_guard lock(mutex_);
  return device_status_;
}

void HostMessaging::SetStopListener(std::function<void()> on_stopped) {
  std::lock_guard lock(mutex_);
  on_stopped_ = std::move(on_stopped);
}

void HostMessaging::OnReminderTimer(std::string_view push_state) {
  cycle_.OnReminderTimer(push_state);
}

std::string HostMessaging::SyncModem(MysqlConnection& connection, const std::string& database) {
  // Read only when the modem may hand over something to stamp.
  const LocalDateTime now = !modem_.started() ? LocalDateTime{} : clock_ ? clock_() : DatabaseNow(connection);
  std::string failure = SyncModemSms(connection, database, modem_, now);
  if (!failure.empty()) {
    std::lock_guard lock(mutex_);
    device_status_ = failure;
  }
  std::string after = after_bridge_ ? after_bridge_(connection, database) : std::string();
  return failure.empty() ? after : failure;
}

std::unique_ptr<HostMessaging> MakeHostMessaging(RequestContext& context, const IniFile& settings_file) {
  ProcessGsmModem().SetPortMap(LoadModemPortMap(settings_file));
  ReminderCycleOptions options;
  options.mysql = LocalMysqlLogin(context.settings, "");
  return std::make_unique<HostMessaging>(context, ProcessGsmModem(), std::move(options));
}

// ---- headless ----

HeadlessMessaging::HeadlessMessaging(HostMessaging& messaging, Options options)
    : messaging_(messaging),
      options_(std::move(options)),
      push_state_(options_.push_on ? kPushRunning : kPushStopped) {}

HeadlessMessaging::~HeadlessMessaging() {
  Stop();
}

void HeadlessMessaging::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void HeadlessMessaging::Stop() {
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    thread = std::move(thread_);
  }
  wake_.notify_all();
  if (!thread.joinable()) return;
  thread.join();
  if (options_.start_modem) messaging_.StopModem();
}

std::string HeadlessMessaging::PushState() const {
  std::lock_guard lock(mutex_);
  return push_state_;
}

void HeadlessMessaging::Run() {
  if (options_.start_modem) {
    const std::string status = messaging_.StartSmsDevice(true);
    if (options_.report) options_.report("短信设备: " + status);
  }
  for (;;) {
    std::string state;
    {
      std::unique_lock lock(mutex_);
      if (stopping_) return;
      state = push_state_;
    }
    messaging_.OnReminderTimer(state);
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, options_.tick, [this] { return stopping_; });
  }
}

void AddHeadlessMessaging(HostOptions& options) {
  struct Run {
    std::unique_ptr<HostMessaging> messaging;
    std::unique_ptr<HeadlessMessaging> ticker;
  };
  auto run = std::make_shared<Run>();
  auto prepare = std::move(options.prepare_context);
  options.prepare_context = [run, prepare](RequestContext& context, const IniFile& settings_file) {
    if (prepare) prepare(context, settings_file);
    run->messaging = MakeHostMessaging(context, settings_file);
    HeadlessMessaging::Options ticking;
    ticking.push_on = settings_file.Read("odbc", "信息推送") == "真";
    ticking.start_modem = SmsDeviceEnabled(settings_file);
    ticking.report = [](const std::string& line) {
      LogOutput(line);
      std::cerr << line << std::endl;
    };
    run->ticker = std::make_unique<HeadlessMessaging>(*run->messaging, std::move(ticking));
  };
  auto serving = std::move(options.on_serving);
  options.on_serving = [run, serving] {
    if (serving) serving();
    if (run->ticker) run->ticker->Start();
  };
  auto stopping = std::move(options.on_stopping);
  options.on_stopping = [run, stopping] {
    if (run->ticker) run->ticker->Stop();
    if (stopping) stopping();
  };
}

}  // namespace vz
