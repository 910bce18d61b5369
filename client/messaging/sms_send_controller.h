// What the SMS window "短信收发" does without its controls: which numbers an SMS may go to, the length
// counter, the recipients of a work order and of picked partners, the stored message that is read or
// sent again, the request `sendsms` with its checks, and the balance of the cloud account (`smsye`)
// turned into the window's caption, notice and send state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

class DeskSession;
class RowSet;

inline constexpr std::string_view kSmsWindowCaption = "短信收发";
// The window parameters its openers set: the work order it writes to and the stored message it shows.
inline constexpr std::string_view kSmsOrderParam = "g_smsOrderParam";
inline constexpr std::string_view kSmsRecordParam = "g_smsRecordParam";
// Its modes, from the window's tag.
inline constexpr std::string_view kSmsNewMode = "新增";
inline constexpr std::string_view kSmsViewMode = "查看";
inline constexpr std::string_view kSmsResendMode = "重发";

inline constexpr std::string_view kSmsReadyText = "短信发送准备就绪";
inline constexpr std::string_view kBadTypedNumberText = "手机号码错误！";
inline constexpr std::string_view kBadTickedNumberText = "您选择的电话号码有错误，不能发短信";
inline constexpr std::string_view kNoSmsContentText = "请输入短信内容！";
inline constexpr std::string_view kNoSmsNumberText = "无手机号可发送！";
inline constexpr std::string_view kSmsQueuedText = "短信已加入发送队列中！";
// The host pairs numbers and names at ",": a comma inside one would shift every later pair.
inline constexpr std::string_view kCommaInRecipientText = "收件人的号码或名称中不能有逗号：";
inline constexpr std::string_view kReceivedPageCaption = "短信接收";
inline constexpr std::string_view kRechargeCaption = "充值";

// An 11-character number must be a mobile number (1, then 3 to 9, then nine digits); any other must
// be five digits. Nothing is trimmed.
bool IsValidSmsNumber(std::string_view number);

// " n个字符   m条短信": characters counted as the modem counts them, 70 to a message.
std::string SmsLengthText(std::string_view content);

struct SmsRecipient {
  std::string number;
  std::string name;
  bool ticked = false;
};

// What the cloud account's balance makes of the window.
struct SmsBalanceView {
  std::string caption_tail;  // appended to the caption
  std::string notice;        // hypertext of the notice box; "" for none
  bool send_enabled = true;
};
// The balance reply read: code 200 with data [b] gives the notice by b (10 and more, fewer, none);
// anything else the reply's message and "发送" off. The recharge link goes to `recharge_address`;
// without one "充值" is plain text.
SmsBalanceView ReadSmsBalance(std::string_view reply, std::string_view recharge_address);

// A stored message as the modes "查看" and "重发" show it.
struct StoredSms {
  std::vector<std::string> numbers;
  std::string content;
  bool found = false;
  bool received = false;
};

class SmsSendController {
 public:
  explicit SmsSendController(DeskSession& session) : session_(session) {}

  // The customer's numbers (first row only) and each technician's, longer than 10 characters,
  // unticked; none when the order ID is not a number above 0 or the order is not found.
  std::vector<SmsRecipient> RecipientsOfOrder(std::string_view order_id);
  // The partners of a picker answer ("|3||5|"), their fixed and mobile numbers over 10 characters,
  // ticked, in the order the partners come back.
  std::vector<SmsRecipient> RecipientsOfPartners(std::string_view picked);
  StoredSms ReadStored(std::string_view record_id);

  // Checks the content and the ticked recipients, then sends `sendsms`: the message for the
  // operator, kSmsQueuedText once the host took it.
  std::string Send(const std::vector<SmsRecipient>& recipients, std::string_view content,
                   std::string_view order_id);
  // Asks `smsye` when the account and the password are set; nothing otherwise.
  std::optional<SmsBalanceView> AskBalance();

 private:
  DeskSession& session_;
};

}  // namespace vz
