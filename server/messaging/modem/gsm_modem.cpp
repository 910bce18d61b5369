#include "server/messaging/modem/gsm_modem.h"

#include <system_error>
#include <utility>

#include "common/text.h"

namespace vz {
namespace {

constexpr int kCommandChecks = 6;
constexpr int kListChecks = 20;
constexpr int kSendChecks = 20;
constexpr int kSendAttempts = 3;

constexpr std::string_view kPortOpenFailed = "ERROR/端口启动失败！com";
constexpr std::string_view kProbeFailed = "ERROR/端口已打开,但连接短信设备时不成功！";
constexpr std::string_view kReceiveThreadFailed = "接收短信线程创建失败！";
constexpr std::string_view kSendThreadFailed = "发送短信线程创建失败！";
constexpr std::string_view kNoPort = "短信模板还没有初始化。";
constexpr std::string_view kQueued = "add sms ok";
constexpr std::string_view kQueuedWithoutThread = "add sms error";

// Storage indexes go into "AT+CMGD=": only plain numbers may.
bool IsStorageIndex(std::string_view index) {
  if (index.empty() || index.size() > 6) return false;
  for (char c : index) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The modem speaks ASCII; anything else it sends is taken as GBK.
std::string AsUtf8(std::string text) {
  return IsValidUtf8(text) ? text : GbkToUtf8(text);
}

}  // namespace

GsmModem::GsmModem(GsmModemTimings timings) : timings_(timings), port_map_(DefaultModemPortMap()) {}

GsmModem::~GsmModem() {
  StopModem();
}

void GsmModem::SetPortMap(ModemPortMap map) {
  std::lock_guard lock(mutex_);
  port_map_ = std::move(map);
}

void GsmModem::SetListener(ModemListener listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

bool GsmModem::port_attached() const {
  std::lock_guard lock(mutex_);
  return attached_;
}

bool GsmModem::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

std::string GsmModem::smsc() const {
  std::lock_guard lock(mutex_);
  return smsc_;
}

std::string GsmModem::maker() const {
  std::lock_guard lock(mutex_);
  return maker_;
}

// ---- port, channel and answers ----

std::string GsmModem::StartSmsDevice(bool device_enabled) {
  if (!device_enabled) return {};
  for (int port = 1; port <= ModemPortMap::kPorts; ++port) {
    if (OpenModemPort(port, "9600") == "OK") return std::string(kSmsDeviceStarted);
  }
  return std::string(kSmsDeviceFailed);
}

std::string GsmModem::OpenModemPort(int port, std::string_view baud) {
  std::lock_guard lifecycle(lifecycle_mutex_);
  EndSession();
  const std::string result = ProbeModem(port, baud);
  ReleaseSendHold();
  if (result == "OK") {
    StartReceiveThread();
    // Messages that waited while the modem was stopped go out now.
    KickSendThread();
  }
  return result;
}

// Opens the port and asks the modem for its centre number, PDU mode and maker.
std::string GsmModem::ProbeModem(int port, std::string_view baud) {
  if (!OpenPortOfSession(port, static_cast<int>(LeadingInteger(baud)), 8, 1)) {
    return std::string(kPortOpenFailed) + std::to_string(port);
  }
  const std::string centre = SendAtCommand("AT+CSCA?");
  {
    std::lock_guard lock(mutex_);
    smsc_ = centre;
    // A busy channel is no answer from a modem either.
    if (centre.empty() || centre.find("ERROR") != std::string::npos || centre == kModemBusyText) {
      smsc_.clear();
      return std::string(kProbeFailed);
    }
  }
  WriteSerial("AT+CMGF=0");
  std::stop_token stop;
  {
    std::lock_guard lock(mutex_);
    stop = session_.get_token();
  }
  Pause(stop, timings_.after_pdu_mode);
  const std::string maker = SendAtCommand("AT+CGMI");
  {
    std::lock_guard lock(mutex_);
    maker_ = maker;
  }
  Pause(stop, timings_.after_maker);
  std::lock_guard lock(mutex_);
  started_ = true;
  return "OK";
}

bool GsmModem::OpenPort(int port, int baud, int data_bits, int stop_bits) {
  std::lock_guard lifecycle(lifecycle_mutex_);
  EndSession();
  const bool opened = OpenPortOfSession(port, baud, data_bits, stop_bits);
  ReleaseSendHold();
  return opened;
}

bool GsmModem::OpenPortOfSession(int port, int baud, int data_bits, int stop_bits) {
  auto serial = std::make_shared<SerialPort>();
  std::string path;
  {
    std::lock_guard lock(mutex_);
    attached_ = true;
    session_ = std::stop_source();
    sorter_ = ModemAnswerSorter();  // bytes of another device mean nothing here
    path = port_map_.PathOf(port);
  }
  if (!serial->Open(path, baud, data_bits, stop_bits,
                    [this](std::string_view bytes) { OnSerialData(bytes); })) {
    return false;
  }
  std::lock_guard lock(mutex_);
  port_ = std::move(serial);
  return true;
}

// Stops the threads and waits of the current port at their next wait, then closes the port. The
// channel is released, so a later start finds it free. New send threads stay held back until
// `ReleaseSendHold`.
void GsmModem::EndSession() {
  std::thread receive, send;
  std::shared_ptr<SerialPort> port;
  {
    std::lock_guard lock(mutex_);
    holding_back_send_ = true;
    session_.request_stop();
    receive = std::move(receive_thread_);
    send = std::move(send_thread_);
    port = std::move(port_);
  }
  changed_.notify_all();
  if (receive.joinable()) receive.join();
  if (send.joinable()) send.join();
  if (port) port->Close();
  std::lock_guard lock(mutex_);
  // A stopped modem is no road for SMS until a start finds it again.
  started_ = false;
  send_running_ = false;
  channel_ticket_ = 0;
  awaiting_send_ = awaiting_list_ = false;
  awaited_command_.clear();
  pending_pdu_.clear();
}

void GsmModem::ReleaseSendHold() {
  std::lock_guard lock(mutex_);
  holding_back_send_ = false;
}

void GsmModem::StopModem() {
  std::lock_guard lifecycle(lifecycle_mutex_);
  {
    std::lock_guard lock(mutex_);
    if (!attached_) return;
  }
  EndSession();
  std::lock_guard lock(mutex_);
  attached_ = false;
  holding_back_send_ = false;
}

bool GsmModem::WriteSerial(std::string_view bytes) {
  std::shared_ptr<SerialPort> port;
  {
    std::lock_guard lock(mutex_);
    port = port_;
  }
  return port && port->Write(std::string(bytes) + "\r\n");
}

bool GsmModem::Pause(std::stop_token stop, GsmModemTimings::Duration duration) {
  Lock lock(mutex_);
  changed_.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

std::uint64_t GsmModem::TryTakeChannel(const Lock&) {
  if (channel_ticket_ != 0) return 0;
  channel_ticket_ = ++last_ticket_;
  return channel_ticket_;
}

void GsmModem::ReleaseChannel(std::uint64_t ticket) {
  {
    std::lock_guard lock(mutex_);
    if (channel_ticket_ != ticket) return;
    channel_ticket_ = 0;
  }
  changed_.notify_all();
}

std::string GsmModem::SendAtCommand(std::string_view command) {
  std::stop_token stop;
  {
    std::lock_guard lock(mutex_);
    stop = session_.get_token();
  }
  Pause(stop, timings_.before_command);
  std::uint64_t ticket;
  {
    Lock lock(mutex_);
    ticket = TryTakeChannel(lock);
  }
  if (ticket == 0) return std::string(kModemBusyText);
  std::string answer = QueryWithChannelHeld(stop, command);
  ReleaseChannel(ticket);
  return answer;
}

// Writes a query and waits for its sorted answer; the caller holds the channel.
std::string GsmModem::QueryWithChannelHeld(std::stop_token stop, std::string_view command) {
  {
    std::lock_guard lock(mutex_);
    awaited_command_ = std::string(command);
    query_reply_.reset();
  }
  if (Pause(stop, timings_.before_write)) WriteSerial(command);
  Lock lock(mutex_);
  changed_.wait_for(lock, stop, timings_.reply_check * kCommandChecks,
                    [this] { return query_reply_.has_value(); });
  std::string answer = query_reply_ ? AsUtf8(std::move(*query_reply_)) : std::string(kModemTimeoutText);
  query_reply_.reset();
  awaited_command_.clear();
  return answer;
}

void GsmModem::OnSerialData(std::string_view bytes) {
  int signals = 0;
  bool filled = false;
  std::function<void()> on_signal;
  {
    std::lock_guard lock(mutex_);
    for (char byte : bytes) {
      SortedAnswer answer = sorter_.Feed(byte, pending_pdu_);
      if (answer.new_message_signal) ++signals;
      switch (answer.slot) {
        case SortedAnswer::Slot::kSend:
          if (awaiting_send_) {
            send_reply_ = std::move(answer.text);
            filled = true;
          }
          break;
        case SortedAnswer::Slot::kList:
          if (awaiting_list_) {
            list_reply_ = std::move(answer.text);
            filled = true;
          }
          break;
        case SortedAnswer::Slot::kQuery:
          // Only the awaited command's answer counts; a late one of an earlier command is dropped.
          if (!awaited_command_.empty() && answer.command == awaited_command_ && !query_reply_) {
            query_reply_ = std::move(answer.text);
            filled = true;
          }
          break;
        case SortedAnswer::Slot::kNone:
          break;
      }
    }
    on_signal = listener_.on_new_message_signal;
  }
  if (filled) changed_.notify_all();
  for (; signals > 0 && on_signal; --signals) on_signal();
}

void GsmModem::Alert(const std::string& text) {
  std::function<void(const std::string&)> on_alert;
  {
    std::lock_guard lock(mutex_);
    on_alert = listener_.on_alert;
  }
  if (on_alert) on_alert(text);
}

// ---- receiving ----

void GsmModem::StartReceiveThread() {
  bool made = true;
  {
    std::lock_guard lock(mutex_);
    try {
      receive_thread_ = std::thread([this, stop = session_.get_token()] { RunModemReceiveLoop(stop, 0); });
    } catch (const std::system_error&) {
      made = false;
    }
  }
  if (!made) Alert(std::string(kReceiveThreadFailed));
}

// Polls the message list while the send side is idle; after a poll, pauses until the next one or
// until the send thread has finished.
void GsmModem::RunModemReceiveLoop(std::stop_token stop, int status) {
  while (!stop.stop_requested()) {
    std::uint64_t ticket = 0;
    {
      Lock lock(mutex_);
      if (!send_running_) ticket = TryTakeChannel(lock);
    }
    const bool polled = ticket != 0;
    if (polled) {
      std::string answer;
      if (Pause(stop, timings_.before_list)) {
        {
          std::lock_guard lock(mutex_);
          list_reply_.clear();
          awaiting_list_ = true;
        }
        WriteSerial("AT+CMGL=" + std::to_string(status) + "\r\n");
        Lock lock(mutex_);
        changed_.wait_for(lock, stop, timings_.list_check * kListChecks,
                          [this] { return !list_reply_.empty(); });
        answer = std::move(list_reply_);
        list_reply_.clear();
        awaiting_list_ = false;
      }
      if (!answer.empty()) ReadMessages(stop, answer);
      Pause(stop, timings_.after_list);
      ReleaseChannel(ticket);
    }
    Lock lock(mutex_);
    // A list status asked for is served by one poll; one asked for while the channel was taken
    // waits for the next poll instead of being lost.
    if (polled && list_status_ == status) list_status_ = 0;
    changed_.wait_for(lock, stop, timings_.receive_pause, [this] { return receive_resume_; });
    receive_resume_ = false;
    status = list_status_;
  }
}

std::string GsmModem::ReadModemMessages(std::string_view answer) {
  std::stop_token stop;
  std::uint64_t ticket;
  {
    // Its deletions go over the channel like any command, never between another command's lines; a
    // poll of the receive thread is waited for as long as a command's answer would be.
    Lock lock(mutex_);
    stop = session_.get_token();
    changed_.wait_for(lock, stop, timings_.reply_check * kCommandChecks,
                      [this] { return channel_ticket_ == 0; });
    ticket = TryTakeChannel(lock);
  }
  if (ticket == 0) return std::string(kModemBusyText);
  ReadMessages(stop, answer);
  ReleaseChannel(ticket);
  return {};
}

// Every listed entry is deleted from a started modem; a stop skips the deletions still to come but
// keeps every decoded message, so that none is lost between the modem and the inbox.
void GsmModem::ReadMessages(std::stop_token stop, std::string_view answer) {
  bool deleting;
  {
    std::lock_guard lock(mutex_);
    deleting = started_;
  }
  std::vector<ModemSms> messages;
  for (const ModemListEntry& entry : ParseModemList(answer)) {
    if (deleting && Pause(stop, timings_.before_delete)) {
      if (IsStorageIndex(entry.index)) WriteSerial("AT+CMGD=" + entry.index + "\r\n");
      Pause(stop, timings_.after_delete);
    }
    ModemSms message = DecodeDeliverPdu(entry.pdu);
    message.Index = entry.index;
    message.Status = entry.status;
    messages.push_back(std::move(message));
  }
  AppendModemMessage(messages);
}

void GsmModem::AppendModemMessage(const std::vector<ModemSms>& messages) {
  std::vector<ModemSms> unread;
  std::function<void(const ModemSms&)> on_message;
  {
    std::lock_guard lock(mutex_);
    for (const ModemSms& message : messages) {
      if (message.Status != "0") continue;
      inbox_.push_back(message);
      unread.push_back(message);
    }
    on_message = listener_.on_message;
  }
  if (on_message) {
    for (const ModemSms& message : unread) on_message(message);
  }
}

void GsmModem::SetModemListStatus(int status) {
  if (status < 0) return;
  std::lock_guard lock(mutex_);
  list_status_ = status;
}

std::optional<ModemSms> GsmModem::TakeModemMessage() {
  std::lock_guard lock(mutex_);
  if (inbox_.empty()) return std::nullopt;
  ModemSms message = std::move(inbox_.front());
  inbox_.pop_front();
  return message;
}

void GsmModem::ReturnModemMessage(ModemSms message) {
  std::lock_guard lock(mutex_);
  inbox_.push_front(std::move(message));
}

// ---- sending ----

std::string GsmModem::QueueModemSms(std::string_view phone, std::string_view text, std::string_view reference,
                                    std::string_view database) {
  std::thread finished;
  std::string result;
  {
    Lock lock(mutex_);
    if (!attached_) return std::string(kNoPort);
    ModemSms sms;
    sms.Phone = std::string(phone);
    sms.Text = std::string(text);
    sms.Ref = std::string(reference);
    sms.Database = std::string(database);
    send_queue_.push_back(std::move(sms));
    result = kQueued;
    if (!send_running_ && !holding_back_send_) {
      finished = std::move(send_thread_);
      if (!StartSendThread(lock)) result = kQueuedWithoutThread;
    }
  }
  // A send thread that ended by itself has nothing left to do but return.
  if (finished.joinable()) finished.join();
  if (result == kQueuedWithoutThread) Alert(std::string(kSendThreadFailed));
  return result;
}

// Starts the send thread; the caller holds the lock and has cleared `send_thread_`.
bool GsmModem::StartSendThread(Lock&) {
  try {
    send_thread_ = std::thread([this, stop = session_.get_token()] { RunModemSendLoop(stop); });
  } catch (const std::system_error&) {
    return false;
  }
  send_running_ = true;
  return true;
}

void GsmModem::KickSendThread() {
  std::thread finished;
  bool failed = false;
  {
    Lock lock(mutex_);
    if (send_running_ || holding_back_send_ || (send_queue_.empty() && pdu_parts_.empty())) return;
    finished = std::move(send_thread_);
    failed = !StartSendThread(lock);
  }
  if (finished.joinable()) finished.join();
  if (failed) Alert(std::string(kSendThreadFailed));
}

// Sends until the queue and the parts in hand are empty. Whether to end is decided under the same
// lock under which `QueueModemSms` looks for a running thread, so no message is left behind.
void GsmModem::RunModemSendLoop(std::stop_token stop) {
  for (;;) {
    std::uint64_t ticket = 0;
    {
      Lock lock(mutex_);
      if (stop.stop_requested() || (send_queue_.empty() && pdu_parts_.empty())) {
        send_running_ = false;
        receive_resume_ = true;
        changed_.notify_all();
        return;
      }
      ticket = TryTakeChannel(lock);
    }
    if (ticket != 0) {
      SendFirstPart(stop);
      ReleaseChannel(ticket);
    }
    Pause(stop, timings_.send_pause);
  }
}

void GsmModem::SendFirstPart(std::stop_token stop) {
  bool empty;
  {
    std::lock_guard lock(mutex_);
    empty = pdu_parts_.empty();
  }
  if (empty) BuildSubmitPdu(stop);
  PduPart part;
  {
    std::lock_guard lock(mutex_);
    if (pdu_parts_.empty()) return;
    part = pdu_parts_.front();
  }
  if (!Pause(stop, timings_.before_length)) return;
  WriteSerial("AT+CMGS=" + part.CmgsLength + "\r\n");
  if (!Pause(stop, timings_.before_pdu)) return;
  {
    std::lock_guard lock(mutex_);
    pending_pdu_ = part.Pdu;
    send_reply_.clear();
    awaiting_send_ = true;
  }
  WriteSerial(part.Pdu + "\x1A");
  std::string reply;
  {
    Lock lock(mutex_);
    changed_.wait_for(lock, stop, timings_.send_check * kSendChecks, [this] { return !send_reply_.empty(); });
    reply = std::move(send_reply_);
    send_reply_.clear();
    pending_pdu_.clear();
    awaiting_send_ = false;
    // A stop while waiting leaves the part as it was: it is sent again after a restart.
    if (reply.empty() && stop.stop_requested()) return;
    if (reply.empty() && ++send_attempts_ < kSendAttempts) return;
    send_attempts_ = 0;
  }
  RecordModemSendResult(reply.empty() ? kModemSendFailed : kModemSendSucceeded);
}

void GsmModem::BuildSubmitPdu(std::stop_token stop) {
  std::string smsc, maker;
  {
    std::lock_guard lock(mutex_);
    if (send_queue_.empty()) return;
    const ModemSms& first = send_queue_.front();
    current_sms_ = ModemSms{};
    current_sms_.Phone = first.Phone;
    current_sms_.Text = first.Text;
    current_sms_.Ref = first.Ref;
    current_sms_.Database = first.Database;
    send_queue_.pop_front();
    smsc = smsc_;
    maker = maker_;
  }
  if (smsc.empty()) {
    const std::string answer = QueryWithChannelHeld(stop, "AT+CSCA?");
    if (!answer.empty() && answer.find("ERROR") == std::string::npos) {
      smsc = answer;
      std::lock_guard lock(mutex_);
      smsc_ = answer;
    }
  }
  SubmitPlan plan;
  {
    std::lock_guard lock(mutex_);
    plan = BuildSubmitParts(current_sms_.Phone, current_sms_.Text, smsc, maker);
    current_sms_.Phone = plan.phone;
    current_sms_.Split = plan.split;
    pdu_parts_.assign(plan.parts.begin(), plan.parts.end());
  }
}

void GsmModem::RecordModemSendResult(std::string_view result) {
  ModemSms entry;
  std::function<void(const ModemSms&)> on_result;
  {
    std::lock_guard lock(mutex_);
    current_sms_.Result = std::string(result);
    if (!pdu_parts_.empty()) pdu_parts_.pop_front();
    entry = current_sms_;
    send_results_.push_back(entry);
    on_result = listener_.on_send_result;
  }
  if (on_result) on_result(entry);
}

std::optional<ModemSms> GsmModem::TakeModemSendResult() {
  std::lock_guard lock(mutex_);
  if (send_results_.empty()) return std::nullopt;
  ModemSms result = std::move(send_results_.front());
  send_results_.pop_front();
  return result;
}

std::optional<ModemSms> GsmModem::TakeModemSendResult(std::string_view database) {
  std::lock_guard lock(mutex_);
  for (auto it = send_results_.begin(); it != send_results_.end(); ++it) {
    if (it->Database != database) continue;
    ModemSms result = std::move(*it);
    send_results_.erase(it);
    return result;
  }
  return std::nullopt;
}

void GsmModem::ReturnModemSendResult(ModemSms result) {
  std::lock_guard lock(mutex_);
  send_results_.push_front(std::move(result));
}

GsmModem& ProcessGsmModem() {
  static GsmModem modem;
  return modem;
}

}  // namespace vz
