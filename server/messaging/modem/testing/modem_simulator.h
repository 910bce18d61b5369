// For tests: a scriptable GSM modem on a pseudo-terminal. The modem module opens the terminal's
// device path as its serial port; the simulator answers AT commands as a modem in PDU mode does
// (echo, "+CMGS" prompt and answer, message list and deletion) and records what it was sent.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/messaging/modem/gsm_modem.h"

namespace vz::testing_support {

// Short waits for tests on the simulator; an answer still has 1.2 s to arrive, an SMS-SUBMIT 0.5 s.
inline GsmModemTimings FastModemTimings() {
  using namespace std::chrono_literals;
  GsmModemTimings t;
  t.before_command = t.before_write = 5ms;
  t.reply_check = 200ms;
  t.after_pdu_mode = t.after_maker = 5ms;
  t.before_list = t.after_list = 5ms;
  t.list_check = 100ms;
  t.receive_pause = 30ms;
  t.before_delete = t.after_delete = 2ms;
  t.before_length = t.before_pdu = 5ms;
  t.send_check = 25ms;
  t.send_pause = 10ms;
  return t;
}

class ModemSimulator {
 public:
  struct Submission {
    std::string length;
    std::string pdu;
  };
  struct StoredMessage {
    int index;
    int status;  // 0 unread, 1 read
    std::string pdu;
  };
  enum class SendMode { kAccept, kSilent, kError };

  ModemSimulator() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) std::abort();
    path_ = name;
    // Keeping the terminal side open ourselves spares the reader hang-ups while the modem module has
    // its port closed.
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (slave_ < 0 || tcgetattr(slave_, &raw) != 0) std::abort();
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    if (pipe2(wake_, O_CLOEXEC) != 0) std::abort();
    replies_ = {
        {"AT+CSCA?", "\r\n+CSCA: \"+8613800100500\",145\r\n\r\nOK\r\n"},
        {"AT+CGMI", "\r\nSIMCOM_Ltd\r\n\r\nOK\r\n"},
        {"AT+CGMM", "\r\nSIM800\r\n\r\nOK\r\n"},
        {"AT+CMGF=0", "\r\nOK\r\n"},
        {"AT+CMGF?", "\r\n+CMGF: 0\r\n\r\nOK\r\n"},
        {"AT+CSQ", "\r\n+CSQ: 17,99\r\n\r\nOK\r\n"},
        {"AT+CNMI?", "\r\n+CNMI: 2,1,0,0,0\r\n\r\nOK\r\n"},
    };
    thread_ = std::thread([this] { Run(); });
  }

  ~ModemSimulator() {
    const char wake = 1;
    (void)!::write(wake_[1], &wake, 1);
    thread_.join();
    for (int fd : {master_, slave_, wake_[0], wake_[1]}) ::close(fd);
  }

  ModemSimulator(const ModemSimulator&) = delete;
  ModemSimulator& operator=(const ModemSimulator&) = delete;

  const std::string& port_path() const { return path_; }

  void SetEcho(bool on) {
    std::lock_guard lock(mutex_);
    echo_ = on;
  }
  // The text that follows the echo of `command`; nothing at all when `reply` is empty.
  void SetReply(const std::string& command, std::optional<std::string> reply) {
    std::lock_guard lock(mutex_);
    replies_[command] = std::move(reply);
  }
  // The next answer to `command` waits until `ReleaseHeld`.
  void HoldReply(const std::string& command) {
    std::lock_guard lock(mutex_);
    hold_ = command;
  }
  void ReleaseHeld() {
    std::string held;
    {
      std::lock_guard lock(mutex_);
      held = std::move(held_);
      held_.clear();
    }
    WriteToModem(held);
  }
  // Bytes the modem sends unasked (an unsolicited indication).
  void Emit(std::string_view bytes) { WriteToModem(bytes); }

  // How the coming SMS-SUBMITs are answered, one mode each; after the list, `kAccept`.
  void SetSendModes(std::vector<SendMode> modes) {
    std::lock_guard lock(mutex_);
    send_modes_.assign(modes.begin(), modes.end());
  }
  void StoreMessage(int index, int status, std::string pdu) {
    std::lock_guard lock(mutex_);
    stored_.push_back({index, status, std::move(pdu)});
  }
  std::vector<StoredMessage> Stored() const {
    std::lock_guard lock(mutex_);
    return stored_;
  }
  std::vector<std::string> Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
  }
  std::vector<Submission> Submissions() const {
    std::lock_guard lock(mutex_);
    return submissions_;
  }

  // Waits (up to 20 s, so that a broken build cannot hang) until so many commands with the prefix,
  // SMS-SUBMITs or stored messages are there.
  bool WaitForCommand(std::string_view prefix, int count = 1) const {
    return WaitUntil([&] { return CountLocked(prefix) >= count; });
  }
  bool WaitForSubmissions(std::size_t count) const {
    return WaitUntil([&] { return submissions_.size() >= count; });
  }
  bool WaitForStoredCount(std::size_t count) const {
    return WaitUntil([&] { return stored_.size() == count; });
  }
  int CountCommands(std::string_view prefix) const {
    std::lock_guard lock(mutex_);
    return CountLocked(prefix);
  }

 private:
  bool WaitUntil(const std::function<bool()>& condition) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), condition);
  }

  int CountLocked(std::string_view prefix) const {
    int count = 0;
    for (const std::string& command : commands_) count += command.starts_with(prefix) ? 1 : 0;
    return count;
  }

  void WriteToModem(std::string_view bytes) {
    std::lock_guard lock(write_mutex_);
    while (!bytes.empty()) {
      const ssize_t written = ::write(master_, bytes.data(), bytes.size());
      if (written <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  void Run() {
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    char chunk[512];
    for (;;) {
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
      const ssize_t got = ::read(master_, chunk, sizeof chunk);
      if (got <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      std::string out;
      {
        std::lock_guard lock(mutex_);
        for (ssize_t i = 0; i < got; ++i) Take(chunk[i], out);
      }
      changed_.notify_all();
      WriteToModem(out);
    }
  }

  // One byte from the modem module; what the modem answers is appended to `out`.
  void Take(char byte, std::string& out) {
    if (in_pdu_) {
      if (byte == '\x1A') {
        in_pdu_ = false;
        submissions_.push_back({pdu_length_, line_});
        line_.clear();
        AnswerSubmission(out);
      } else if (byte == '\r') {
        if (line_.empty()) out += "\r\n> ";
      } else if (byte != '\n') {
        line_ += byte;
        if (echo_) out += byte;
      }
      return;
    }
    if (byte == '\n') return;
    if (byte != '\r') {
      line_ += byte;
      return;
    }
    std::string command = std::move(line_);
    line_.clear();
    if (command.empty()) return;
    commands_.push_back(command);
    if (echo_) out += command + "\r";
    Answer(command, out);
  }

  void Answer(const std::string& command, std::string& out) {
    std::string reply;
    if (command.starts_with("AT+CMGS=")) {
      in_pdu_ = true;
      pdu_length_ = command.substr(8);
      out += "\r\n> ";
      return;
    }
    if (command.starts_with("AT+CMGL=")) {
      reply = List(std::atoi(command.c_str() + 8));
    } else if (command.starts_with("AT+CMGD=")) {
      const int index = std::atoi(command.c_str() + 8);
      std::erase_if(stored_, [&](const StoredMessage& m) { return m.index == index; });
      reply = "\r\nOK\r\n";
    } else if (auto it = replies_.find(command); it != replies_.end()) {
      if (!it->second) return;
      reply = *it->second;
    } else {
      reply = "\r\nERROR\r\n";
    }
    if (hold_ == command) {
      hold_.clear();
      held_ = reply;
      return;
    }
    out += reply;
  }

  std::string List(int status) {
    std::string reply;
    for (StoredMessage& message : stored_) {
      if (status != 4 && message.status != status) continue;
      const std::size_t centre = std::strtoul(message.pdu.substr(0, 2).c_str(), nullptr, 16);
      const std::size_t length = message.pdu.size() / 2 - 1 - centre;
      reply += "\r\n+CMGL: " + std::to_string(message.index) + "," + std::to_string(message.status) + ",," +
               std::to_string(length) + "\r\n" + message.pdu;
      if (message.status == 0) message.status = 1;
    }
    return reply + "\r\n\r\nOK\r\n";
  }

  void AnswerSubmission(std::string& out) {
    SendMode mode = SendMode::kAccept;
    if (!send_modes_.empty()) {
      mode = send_modes_.front();
      send_modes_.pop_front();
    }
    if (mode == SendMode::kAccept) {
      out += "\r\n+CMGS: " + std::to_string(++message_reference_) + "\r\n\r\nOK\r\n";
    } else if (mode == SendMode::kError) {
      out += "\r\nERROR\r\n";
    }
  }

  int master_ = -1;
  int slave_ = -1;
  int wake_[2] = {-1, -1};
  std::string path_;
  std::thread thread_;
  std::mutex write_mutex_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool echo_ = true;
  std::map<std::string, std::optional<std::string>> replies_;
  std::string hold_, held_;
  std::deque<SendMode> send_modes_;
  std::vector<StoredMessage> stored_;
  std::vector<std::string> commands_;
  std::vector<Submission> submissions_;
  std::string line_;
  bool in_pdu_ = false;
  std::string pdu_length_;
  int message_reference_ = 0;
};

// COM1 is the simulator (COM2 another one when given); every other port a device that does not exist.
inline ModemPortMap SimulatorPorts(const ModemSimulator& first, const ModemSimulator* second = nullptr) {
  ModemPortMap map;
  for (std::string& path : map.paths) path = "/nonexistent/vidazuro-modem-port";
  map.paths[0] = first.port_path();
  if (second) map.paths[1] = second->port_path();
  return map;
}

// A DELIVER PDU from 13800138000, time stamp 2020-11-17 12:39:13, with UCS2 text (hex).
inline std::string DeliverUcs2Pdu(const std::string& ucs2) {
  char length[3];
  std::snprintf(length, sizeof length, "%02X", static_cast<unsigned>(ucs2.size() / 2));
  return "0891683108100005F0040B813108108300F0000802117121933123" + std::string(length) + ucs2;
}

}  // namespace vz::testing_support
