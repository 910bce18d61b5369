// The SMS verbs of a logged-in connection. `sendsms` records one `dxsj` row per number (waiting),
// raises the work order's SMS count and writes the operation log in one transaction on the caller's
// own MySQL connection, and only then sends each SMS: through the GSM modem while it is started,
// otherwise at once through the cloud SMS gateway, each message's outcome committed before the next
// goes out. `smsye` asks the gateway for an account's balance.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "server/messaging/local_date_time.h"
#include "server/messaging/sms_gateway.h"
#include "server/request/sms_request_handler.h"

namespace vz {

inline constexpr std::string_view kModemQueuedText = "add sms ok";

// How `sendsms` reaches the GSM modem: whether the device counts as started, and its send queue
// (phone, text, the `dxsj` row id as reference, the company database) answering kModemQueuedText or
// why not.
struct SmsModemRoad {
  std::function<bool()> started;
  std::function<std::string(std::string_view phone, std::string_view text, std::string_view reference,
                            std::string_view database)>
      queue;
};

// The program's GSM modem.
SmsModemRoad ProcessModemRoad();

class SmsVerbHandler : public SmsRequestHandler {
 public:
  // Without a `clock` the messages and the log are stamped with MariaDB's time (DatabaseNow).
  SmsVerbHandler(SmsGateway gateway, SmsModemRoad modem, LocalClock clock = {})
      : gateway_(std::move(gateway)), modem_(std::move(modem)), clock_(std::move(clock)) {}

  // Code 200 with an empty message, or code 300 with the reason. A refusal before the first message
  // goes out (no way to send, a value the database refuses) leaves nothing of the request stored.
  // A gateway's refusal leaves the messages sent before it stored as sent ("3") and the refused one
  // and those after it, not tried, as failed ("4"). Modem SMS are queued only once their rows are
  // committed, so a refusal of the modem's queue is answered with 300 while the rows stay.
  std::string SendSms(const ConnectionRecord& record, std::string_view request) override;
  // Code 200 with data [balance], or code 300 with the service's text.
  std::string GetBalance(std::string_view request) override;

 private:
  SmsGateway gateway_;
  SmsModemRoad modem_;
  LocalClock clock_;
};

}  // namespace vz
