#include "server/messaging/modem_bridge.h"

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "common/json_object.h"
#include "common/text.h"

namespace vz {
namespace {

// A reminder's text: JSON members without the enclosing braces, as the clients read them.
std::string NoticeMembers(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
  JsonObject object;
  for (const auto& [name, value] : members) object.SetJson(name, JsonQuote(value));
  const std::string json = object.ToJson();
  return json.size() >= 2 ? json.substr(1, json.size() - 2) : std::string();
}

// Statements of one transaction; the first failure rolls all of them back and is answered.
std::string RunInTransaction(MysqlConnection& connection, const std::vector<std::string>& statements) {
  if (!connection.Begin()) return connection.error();
  for (const std::string& statement : statements) {
    if (connection.Execute(statement)) continue;
    std::string error = connection.error();
    (void)connection.Rollback();
    return error;
  }
  if (connection.Commit()) return {};
  std::string error = connection.error();
  (void)connection.Rollback();
  return error;
}

std::string RecordSendResult(MysqlConnection& connection, const ModemSms& result, const LocalDateTime& now) {
  const long long record = LeadingInteger(result.Ref);
  if (record <= 0) return {};
  const std::string id = std::to_string(record);
  const bool sent = result.Result == kModemSendSucceeded;
  const std::string status = sent ? "3" : "4";
  const std::string when = DateTimeText(now);

  std::string phone, staff;
  if (auto row = connection.Query("select ID,DQ,HM,S1 from dxsj where ID ='" + id + "'");
      row && !row->rows.empty()) {
    phone = row->Get(0, "HM").value_or("");
    staff = row->Get(0, "S1").value_or("");
  }
  std::vector<std::string> statements = {"update dxsj set ZT='" + status + "',RQ='" + when + "' where ID='" +
                                         id + "'"};
  if (!sent) {
    const std::string notice = NoticeMembers({{"手机号", phone}, {"短信内容", result.Text}});
    statements.push_back("insert into tctx set YDBZ ='" + status + "',DJID ='" + id +
                         "',KID ='发送短信失败',TXRQ = '" + when + "',NR ='" + connection.Escape(notice) +
                         "',TXSZ ='指定{" + DateText(now) + "}',LB ='指定',BH ='全局_操作员',RQ ='" + when +
                         "',S1 ='" + connection.Escape(staff) + "';");
  }
  const std::string error = RunInTransaction(connection, statements);
  return error.empty() ? std::string() : "保存数据失败！\r\n" + error;
}

std::string StoreReceivedMessage(MysqlConnection& connection, const ModemSms& message,
                                 const LocalDateTime& now) {
  // A time stamp that could not be read would leave the reminder unselectable for good.
  const std::optional<LocalDateTime> stamp = ReadDateTime(message.Time);
  const std::string time = connection.Escape(stamp ? message.Time : DateTimeText(now));
  const std::string day = DateText(stamp.value_or(now));
  const std::string phone = connection.Escape(message.Phone);
  const std::string text = connection.Escape(message.Text);
  const std::string failed = "\r\n号码:" + message.Phone + "\r\n内容：" + message.Text;

  if (!connection.Begin()) return "【短信接收保存错误】  " + failed;
  if (!connection.Execute("insert into dxsj set HM='" + phone + "',ZDRQ='" + time + "',NR='" + text +
                          "',ZT='5',RQ='" + time + "',SF='1',YDBZ='假';")) {
    (void)connection.Rollback();
    return "【短信接收保存错误】  " + failed;
  }
  const std::string id = std::to_string(connection.last_insert_id());
  const std::string notice = NoticeMembers({{"号码", message.Phone}, {"内容", message.Text}, {"单据ID", id}});
  if (!connection.Execute("insert into tctx set DJID ='" + id + "',KID ='收到短信',TXRQ ='" + time +
                          "',NR ='" + connection.Escape(notice) + "',TXSZ ='指定{" + day +
                          "}',LB ='指定',YDBZ ='',RQ ='" + time + "';") ||
      !connection.Commit()) {
    (void)connection.Rollback();
    return "【短信接收保存提示错误】  " + failed;
  }
  return {};
}

}  // namespace

std::string SyncModemSms(MysqlConnection& connection, const std::string& database, GsmModem& modem,
                         const LocalDateTime& now) {
  if (!modem.started()) return {};
  std::string failure;
  if (std::optional<ModemSms> result = modem.TakeModemSendResult(database)) {
    failure = RecordSendResult(connection, *result, now);
  }
  if (std::optional<ModemSms> message = modem.TakeModemMessage()) {
    std::string stored = StoreReceivedMessage(connection, *message, now);
    if (!stored.empty()) {
      modem.ReturnModemMessage(std::move(*message));
      failure = std::move(stored);
    }
  }
  return failure;
}

}  // namespace vz
