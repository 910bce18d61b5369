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

// Statements of one transaction; the first failure rolls all of them back and is answered, with
// whether the database refused a value.
std::string RunInTransaction(MysqlConnection& connection, const std::vector<std::string>& statements,
                             bool& refused) {
  const auto failed = [&] {
    std::string error = connection.error();
    refused = connection.error_number() == MysqlConnection::kStoredValueRefused;
    (void)connection.Rollback();
    return error;
  };
  if (!connection.Begin()) return failed();
  for (const std::string& statement : statements) {
    if (!connection.Execute(statement)) return failed();
  }
  if (connection.Commit()) return {};
  return failed();
}

// The failure of recording a send result ("" when recorded), and whether the database refused its
// values: such a result can never be recorded as it is.
struct SendRecord {
  std::string failure;
  bool refused = false;
};

SendRecord RecordSendResult(MysqlConnection& connection, const ModemSms& result, const LocalDateTime& now) {
  const long long record = LeadingInteger(result.Ref);
  if (record <= 0) return {};
  const std::string id = std::to_string(record);
  const bool sent = result.Result == kModemSendSucceeded;
  const std::string status = sent ? "3" : "4";
  const std::string when = DateTimeText(now);
  const auto failed = [](std::string error, bool refused) {
    return SendRecord{"保存数据失败！\r\n" + std::move(error), refused};
  };

  const std::optional<MysqlResult> row =
      connection.Query("select ID,DQ,HM,S1,ZT from dxsj where ID ='" + id + "'");
  if (!row) return failed(connection.error(), false);
  std::string phone, staff;
  if (!row->rows.empty()) {
    // Recorded already, by a run whose commit was in doubt: a result is recorded once.
    if (row->Get(0, "ZT").value_or("") == status) return {};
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
  bool refused = false;
  const std::string error = RunInTransaction(connection, statements, refused);
  if (error.empty()) return {};
  return failed(error, refused);
}

// The failure of storing a received message ("" when stored), and whether the database refused its
// values: such a message can never be stored as received.
struct ReceivedStore {
  std::string failure;
  bool refused = false;
};

// Rolls the run back after `connection` failed with `failure`, telling a refused value.
ReceivedStore FailedStore(MysqlConnection& connection, std::string failure) {
  const bool refused = connection.error_number() == MysqlConnection::kStoredValueRefused;
  if (refused) failure += "\r\n" + connection.error();
  (void)connection.Rollback();
  return {std::move(failure), refused};
}

ReceivedStore StoreReceivedMessage(MysqlConnection& connection, const ModemSms& message,
                                   const LocalDateTime& now) {
  // A time stamp that could not be read would leave the reminder unselectable for good.
  const std::optional<LocalDateTime> stamp = ReadDateTime(message.Time);
  const std::string time = connection.Escape(stamp ? message.Time : DateTimeText(now));
  const std::string day = DateText(stamp.value_or(now));
  const std::string phone = connection.Escape(message.Phone);
  const std::string text = connection.Escape(message.Text);
  const std::string failed = "\r\n号码:" + message.Phone + "\r\n内容：" + message.Text;

  if (!connection.Begin()) return {"【短信接收保存错误】  " + failed};
  if (!connection.Execute("insert into dxsj set HM='" + phone + "',ZDRQ='" + time + "',NR='" + text +
                          "',ZT='5',RQ='" + time + "',SF='1',YDBZ='假';")) {
    return FailedStore(connection, "【短信接收保存错误】  " + failed);
  }
  const std::string id = std::to_string(connection.last_insert_id());
  const std::string notice = NoticeMembers({{"号码", message.Phone}, {"内容", message.Text}, {"单据ID", id}});
  if (!connection.Execute("insert into tctx set DJID ='" + id + "',KID ='收到短信',TXRQ ='" + time +
                          "',NR ='" + connection.Escape(notice) + "',TXSZ ='指定{" + day +
                          "}',LB ='指定',YDBZ ='',RQ ='" + time + "';") ||
      !connection.Commit()) {
    return FailedStore(connection, "【短信接收保存提示错误】  " + failed);
  }
  return {};
}

// Runs the bridge's statements under the net, whatever connection it was given: what a device sent
// is stored as sent or not at all. The connection's own setting comes back after the run.
class UnderTheNet {
 public:
  explicit UnderTheNet(MysqlConnection& connection)
      : connection_(connection), before_(connection.check_stored_values()) {
    connection_.set_check_stored_values(true);
  }
  ~UnderTheNet() { connection_.set_check_stored_values(before_); }
  UnderTheNet(const UnderTheNet&) = delete;
  UnderTheNet& operator=(const UnderTheNet&) = delete;

 private:
  MysqlConnection& connection_;
  bool before_;
};

}  // namespace

std::string SyncModemSms(MysqlConnection& connection, const std::string& database, GsmModem& modem,
                         const LocalDateTime& now) {
  if (!modem.started()) return {};
  const UnderTheNet net(connection);
  std::string failure;
  if (std::optional<ModemSms> result = modem.TakeModemSendResult(database)) {
    // A result not recorded (its row held past the lock wait, a lost link) waits in the modem for the
    // next run, as a received message does: only one the database refused would be refused at every run.
    SendRecord recorded = RecordSendResult(connection, *result, now);
    if (!recorded.failure.empty() && !recorded.refused) modem.ReturnModemSendResult(std::move(*result));
    failure = std::move(recorded.failure);
  }
  if (std::optional<ModemSms> message = modem.TakeModemMessage()) {
    ReceivedStore stored = StoreReceivedMessage(connection, *message, now);
    // A message the database refused would be refused at every run, and hold back every message
    // after it: only one that failed otherwise waits for the next run. The failure names the refused
    // one with its number and text, for the log.
    if (!stored.failure.empty()) {
      if (!stored.refused) modem.ReturnModemMessage(std::move(*message));
      failure = std::move(stored.failure);
    }
  }
  return failure;
}

}  // namespace vz
