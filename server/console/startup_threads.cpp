#include "server/console/startup_threads.h"

namespace vz {

void RunStartupThread(int attempts, const StartupSteps& steps) {
  bool listening = false;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    if (!steps.console_connected()) steps.check_mysql();
    if (!listening) listening = steps.start_listener();
    if (steps.console_connected() && listening) break;
    if (!steps.wait(kStartupRetryInterval)) return;
  }
  steps.arm_sms_timer();
}

int ServerState(bool listener_started, bool mysql_answers) {
  if (!listener_started) return 0;
  return mysql_answers ? 2 : 1;
}

void MonitorRound(MonitorState& state, const MonitorSteps& steps) {
  const MonitorReading reading = steps.read();
  steps.show_connections(" " + std::to_string(reading.records) + "  ,  http数量：" +
                         std::to_string(reading.http_connections));
  const auto records = static_cast<std::int64_t>(reading.records);
  if (records > state.maximum_online) {
    steps.save_maximum(records);
    state.maximum_online = records;
    steps.log("全局最大在线数：" + std::to_string(state.maximum_online) + "/在线数：" +
              std::to_string(records));
  }
  const int server_state =
      ServerState(reading.listener_started, reading.listener_started && steps.mysql_answers());
  if (server_state != state.drawn_state) {
    steps.draw_badge(server_state);
    state.drawn_state = server_state;
  }
}

void RunMonitorThread(MonitorState& state, const MonitorSteps& steps) {
  do {
    MonitorRound(state, steps);
  } while (steps.wait(kMonitorInterval));
}

}  // namespace vz
