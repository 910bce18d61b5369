// The GSM modem of vidazuro-host: finds the modem on COM1..COM10, talks AT commands in PDU mode over
// one channel that a single command or cycle owns at a time, sends queued SMS on a send thread that
// runs while there is something to send, and lists, deletes and decodes received SMS on a receive
// thread. The rest of the server uses `QueueModemSms` and takes outcomes with `TakeModemSendResult`
// and `TakeModemMessage` (or hears of them through the listener).
//
// All state is guarded by one lock; threads stop cooperatively at their next wait. The modem's
// answers are sorted on the port's reader thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/messaging/modem/gsm_answer_sorter.h"
#include "server/messaging/modem/gsm_serial_port.h"
#include "server/messaging/modem/sms_pdu.h"

namespace vz {

inline constexpr std::string_view kSmsDeviceStarted = "启动成功";
inline constexpr std::string_view kSmsDeviceFailed = "启动失败";
inline constexpr std::string_view kModemBusyText = "设备忙，请稍候再试。";
inline constexpr std::string_view kModemTimeoutText = "ERROR/获取数据超时5";
inline constexpr std::string_view kModemSendSucceeded = "Succeed";
inline constexpr std::string_view kModemSendFailed = "Fail";

// Every wait of the modem; tests shorten them.
struct GsmModemTimings {
  using Duration = std::chrono::milliseconds;
  Duration before_command{500};  // a command waits this long before it looks at the channel
  Duration before_write{100};    // after taking the channel, before writing
  Duration reply_check{100};     // a command's answer is awaited for six of these
  Duration after_pdu_mode{500};
  Duration after_maker{500};
  Duration before_list{500};
  Duration list_check{500};  // the message list is awaited for twenty of these
  Duration after_list{2000};
  Duration receive_pause{5000};
  Duration before_delete{500};
  Duration after_delete{800};
  Duration before_length{1000};
  Duration before_pdu{1000};
  Duration send_check{500};  // the "+CMGS" answer is awaited for twenty of these
  Duration send_pause{5000};
};

// Called on the modem's own threads, never under its lock; they must not stop or reopen the modem.
struct ModemListener {
  std::function<void(const ModemSms&)> on_send_result;  // one per part: `Result`, `Ref`, `Database`
  std::function<void(const ModemSms&)> on_message;      // an unread message reached the inbox
  std::function<void()> on_new_message_signal;          // "+CMTI:" announced a message (a beep)
  std::function<void(const std::string&)> on_alert;     // a text for a message box
};

class GsmModem {
 public:
  explicit GsmModem(GsmModemTimings timings = {});
  ~GsmModem();
  GsmModem(const GsmModem&) = delete;
  GsmModem& operator=(const GsmModem&) = delete;

  void SetPortMap(ModemPortMap map);
  void SetListener(ModemListener listener);

  // The empty text when the device is not enabled; otherwise "启动成功" for the first of COM1..COM10
  // where a modem answers, "启动失败" when none does.
  std::string StartSmsDevice(bool device_enabled);
  // Opens COM<port> (ending what ran before), probes it with "AT+CSCA?", switches the modem to PDU
  // mode, reads its maker and starts receiving. "OK", or an error text beginning "ERROR/".
  std::string OpenModemPort(int port, std::string_view baud);
  // Opens a port by hand, without probing it or starting a thread (the SMS console).
  [[nodiscard]] bool OpenPort(int port, int baud, int data_bits, int stop_bits);
  // Sends one command and returns its sorted answer, the busy text when the channel is taken, or the
  // time-out text. An answer that comes too late is dropped, never given to a later command.
  std::string SendAtCommand(std::string_view command);
  // Writes the bytes and "\r\n" to the port.
  bool WriteSerial(std::string_view bytes);
  // Ends the threads, closes the port; the lists, the centre number and the maker stay. The modem no
  // longer counts as started.
  void StopModem();

  bool port_attached() const;
  bool started() const;
  std::string smsc() const;
  std::string maker() const;

  // Queues one SMS for the company database `database`: "add sms ok", "add sms error" when no send
  // thread could be made (the message stays queued), or "短信模板还没有初始化。" when no port was
  // ever opened.
  std::string QueueModemSms(std::string_view phone, std::string_view text, std::string_view reference,
                            std::string_view database = {});
  // The oldest send result (of any database, or of the one given); nothing when there is none.
  std::optional<ModemSms> TakeModemSendResult();
  std::optional<ModemSms> TakeModemSendResult(std::string_view database);
  // Puts a send result taken with `TakeModemSendResult` back in front, for one that could not be recorded.
  void ReturnModemSendResult(ModemSms result);

  // Reads one "AT+CMGL=" answer: deletes its entries from the modem once started, and keeps the
  // unread ones in the inbox. Takes the AT channel for it, waiting for it as long as a command waits
  // for its answer: the empty text, or the busy text when it stayed taken (nothing is read then).
  std::string ReadModemMessages(std::string_view answer);
  // The list status of the next poll (4: all messages, once); values below 0 are ignored.
  void SetModemListStatus(int status);
  // The oldest received message; nothing when there is none (storage index 0 is a real message).
  std::optional<ModemSms> TakeModemMessage();
  // Puts a message taken with `TakeModemMessage` back in front, for one that could not be stored.
  void ReturnModemMessage(ModemSms message);

 private:
  using Lock = std::unique_lock<std::mutex>;

  void OnSerialData(std::string_view bytes);
  bool Pause(std::stop_token stop, GsmModemTimings::Duration duration);
  std::uint64_t TryTakeChannel(const Lock& lock);
  void ReleaseChannel(std::uint64_t ticket);
  std::string QueryWithChannelHeld(std::stop_token stop, std::string_view command);

  std::string ProbeModem(int port, std::string_view baud);
  bool OpenPortOfSession(int port, int baud, int data_bits, int stop_bits);
  void EndSession();
  void ReleaseSendHold();
  void StartReceiveThread();
  bool StartSendThread(Lock& lock);
  void KickSendThread();

  void RunModemReceiveLoop(std::stop_token stop, int status);
  void ReadMessages(std::stop_token stop, std::string_view answer);
  void AppendModemMessage(const std::vector<ModemSms>& messages);

  void RunModemSendLoop(std::stop_token stop);
  void SendFirstPart(std::stop_token stop);
  void BuildSubmitPdu(std::stop_token stop);
  void RecordModemSendResult(std::string_view result);

  void Alert(const std::string& text);

  const GsmModemTimings timings_;
  std::mutex lifecycle_mutex_;  // one start or stop at a time

  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  ModemPortMap port_map_;
  ModemListener listener_;
  std::shared_ptr<SerialPort> port_;
  bool attached_ = false;           // a port was opened and not stopped since
  std::stop_source session_;        // stops the threads and waits of the current port
  bool holding_back_send_ = false;  // a start or stop is under way: no new send thread now
  std::thread receive_thread_;
  std::thread send_thread_;
  bool send_running_ = false;
  bool receive_resume_ = false;  // the send side finished: poll at once

  std::uint64_t channel_ticket_ = 0;  // 0 while the AT channel is free
  std::uint64_t last_ticket_ = 0;

  ModemAnswerSorter sorter_;
  std::string awaited_command_;  // the query whose answer the query slot takes
  std::optional<std::string> query_reply_;
  bool awaiting_send_ = false;
  std::string send_reply_;
  bool awaiting_list_ = false;
  std::string list_reply_;
  std::string pending_pdu_;
  std::string smsc_;
  std::string maker_;
  bool started_ = false;

  std::deque<ModemSms> send_queue_;
  ModemSms current_sms_;
  std::deque<PduPart> pdu_parts_;
  int send_attempts_ = 0;
  std::deque<ModemSms> send_results_;

  std::deque<ModemSms> inbox_;
  int list_status_ = 0;
};

// The program's one GSM modem.
GsmModem& ProcessGsmModem();

}  // namespace vz
