#include "server/messaging/sms_verbs.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/text.h"
#include "server/messaging/modem/gsm_modem.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/reply.h"
#include "server/request/request_message.h"
#include "server/request/save_keys.h"

namespace vz {

namespace {

constexpr std::string_view kNoMysqlText = "没有连接到Mysql数据库！";

// The items of a comma list; none for an empty text.
std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = std::min(text.find(',', start), text.size());
    items.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// Digits with at most one decimal point among them.
bool IsPlainDecimal(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

std::string WithoutSpace(std::string_view text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

struct SendSmsRequest {
  explicit SendSmsRequest(std::string_view request)
      : phone(ExtractField(request, "phone")),
        smsname(ExtractField(request, "smsname")),
        comid(ExtractField(request, "comid")),
        msg(ExtractField(request, "msg")),
        smsuid(ExtractField(request, "smsuid")),
        smspass(ExtractField(request, "smspass")),
        depname(ExtractField(request, "depname")),
        invoiceid(ExtractField(request, "invoiceid")),
        ip(ExtractField(request, "ip")),
        depid(ExtractField(request, "depid")) {}

  std::string phone, smsname, comid, msg, smsuid, smspass, depname, invoiceid, ip, depid;
};

}  // namespace

SmsModemRoad ProcessModemRoad() {
  return {[] { return ProcessGsmModem().started(); },
          [](std::string_view phone, std::string_view text, std::string_view reference,
             std::string_view database) {
            return ProcessGsmModem().QueueModemSms(phone, text, reference, database);
          }};
}

std::string SmsVerbHandler::SendSms(const ConnectionRecord& record, std::string_view request) {
  // A keyed request queues its messages once: sent again after its reply was lost, it is answered
  // with the first one's reply and nothing is sent or charged again.
  const SaveKey key = KeyOfRequest(request);
  const SaveReplyOf reply_of = [](std::string_view code, std::string_view message) {
    return BuildReply(code, message);
  };
  if (!key.empty() && !IsSaveKey(key.key)) return BuildReply("300", kBadSaveKeyText);
  MysqlConnection* mysql = record.mysql.get();
  if (!mysql || !mysql->connected())
    return KeyedFailure(DatabaseOutOfReach(mysql), key, BuildReply("300", kNoMysqlText), reply_of);
  // A request sent again is answered with what it got the first time, before anything that depends on
  // this run of the host (a modem no longer there): its messages may have gone out.
  if (!key.empty()) {
    if (std::optional<std::string> answer = AnswerOfStoredKey(*mysql, key, "300", reply_of)) return *answer;
  }
  const SendSmsRequest in(request);
  const std::vector<std::string> numbers = SplitList(in.phone);
  const std::vector<std::string> names = SplitList(in.smsname);
  // One stamp for the request's rows, on the clock of the company's documents.
  const std::string now = DateTimeText(clock_ ? clock_() : DatabaseNow(*mysql));
  const double invoice = LeadingNumber(in.invoiceid);
  auto q = [mysql](std::string_view value) { return mysql->Escape(value); };
  const bool by_modem = modem_.started && modem_.started();
  if (!numbers.empty() && !by_modem && (in.smsuid.empty() || in.smspass.empty()))
    return BuildReply("300", "没有发送功能！");

  // Every message is recorded as waiting (with the order's count and the operation log) before the
  // first one goes out: a value the database refuses stops the request while nothing is sent yet.
  std::string error;
  std::vector<std::string> ids;
  if (!mysql->Begin())
    return KeyedFailure(DatabaseOutOfReach(mysql), key, BuildReply("300", mysql->error()), reply_of);
  if (!key.empty() && !mysql->ExecuteOwn(ClaimSaveKeyStatement(*mysql, key))) {
    if (std::optional<std::string> answer = AnswerOfFailedClaim(*mysql, key, "300", reply_of)) return *answer;
    error = mysql->error();
  }
  for (std::size_t i = 0; i < numbers.size() && error.empty(); ++i) {
    const std::string name = i < names.size() ? names[i] : std::string();
    if (!mysql->Execute("insert into dxsj set HM ='" + q(numbers[i]) + "',ZDRQ='" + now + "',MC='" + q(name) +
                        "',NR='" + q(in.msg) + "',ZT='1',RQ='" + now + "',SF='2',ZDYG='" + q(in.depname) +
                        "',DQ='" + q(in.invoiceid) + "',S1='" + q(in.depid) + "';")) {
      error = mysql->error();
    } else if (mysql->last_insert_id() == 0) {
      error = "获取保存时的短信ID失败！";
    } else {
      ids.push_back(std::to_string(mysql->last_insert_id()));
    }
  }
  if (error.empty() && !numbers.empty() && invoice > kNumberTolerance &&
      !mysql->Execute("update wxsj set FDXCS =FDXCS+" + std::to_string(numbers.size()) + " where ID ='" +
                      FormatNumber(invoice) + "'")) {
    error = mysql->error();
  }
  if (error.empty() &&
      !mysql->Execute("insert into czjl set MC ='" + q(in.depname) + "(" + q(in.ip) + ")',RQ='" + now +
                      "',DJID='" + q(in.invoiceid) + "',SZ='【" + q(in.depname) + "】发送短信到【" +
                      q(in.phone) + "(" + q(in.smsname) + ")】';")) {
    error = mysql->error();
  }
  // The key is committed with the messages but without a reply: until the sending below has stored
  // the reply the request really got, a repeat is told that the outcome is not known yet.
  if (error.empty() && !mysql->Commit()) {
    // The messages may be queued or not: the sender asks again with the same key.
    if (!key.empty() && CommitInDoubt(*mysql)) return UndecidedSaveReply(reply_of);
    error = mysql->error();
  }
  if (!error.empty()) {
    const bool out_of_reach = DatabaseOutOfReach(mysql);
    (void)mysql->Rollback();
    return KeyedFailure(out_of_reach, key, BuildReply("300", error), reply_of);
  }
  const auto answered = [&](std::string reply) {
    // A repeat gets this reply, a refusal included. Should it not be stored, the repeat stays
    // undecided rather than told anything the request did not get.
    if (!key.empty()) (void)mysql->ExecuteOwn(SaveReplyStatement(*mysql, key, reply));
    return reply;
  };

  if (by_modem) {
    // The modem sends on its own thread and reports against the row, so the row must exist first.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      std::string answer =
          modem_.queue ? modem_.queue(numbers[i], in.msg, ids[i], record.database_name) : std::string();
      if (answer != kModemQueuedText && error.empty()) {
        error = "发送短信：" + numbers[i] + " 时失败！\n  " + answer;
      }
    }
    return answered(error.empty() ? BuildReply("200", "") : BuildReply("300", error));
  }
  // Each message's outcome is stored in a commit of its own before the next goes out, so a later
  // failure never takes back the record of a message already delivered and charged.
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    std::string answer = gateway_.Send(in.comid, in.smsuid, in.smspass, numbers[i], in.msg);
    if (!IsSmsAccepted(answer)) {
      // This message and the ones not tried after it are not sent: they show as failed, to send again.
      std::string unsent;
      for (std::size_t j = i; j < ids.size(); ++j) unsent += (unsent.empty() ? "'" : ",'") + ids[j] + "'";
      error = "发送短信：" + numbers[i] + " 时失败！\n  错误信息：" + answer;
      if (!mysql->Execute("update dxsj set ZT ='4' where ID in (" + unsent + ")"))
        error += "\n  " + mysql->error();
      break;
    }
    if (!mysql->Execute("update dxsj set ZT ='3' where ID ='" + ids[i] + "'")) {
      error = mysql->error();
      break;
    }
  }
  return answered(error.empty() ? BuildReply("200", "") : BuildReply("300", error));
}

std::string SmsVerbHandler::GetBalance(std::string_view request) {
  std::string answer = gateway_.GetBalance(ExtractField(request, "comid"), ExtractField(request, "smsuid"),
                                           ExtractField(request, "smspass"));
  std::string number = WithoutSpace(answer);
  if (IsPlainDecimal(number) && (number == "0" || LeadingNumber(number) > kNumberTolerance)) {
    return BuildReply("200", "", FormatNumber(LeadingNumber(number)), true);
  }
  return BuildReply("300", answer);
}

}  // namespace vz
