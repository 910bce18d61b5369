#include "server/request/request_handler.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>

#include "common/login_refusals.h"
#include "common/text.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/company_readiness.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"
#include "server/request/request_message.h"
#include "server/request/save_keys.h"

namespace vz {

namespace {

enum class LoginState { kNotLoggedIn, kLoggedIn };
// Who may use a verb besides its login state.
enum class Access {
  kAnyone,
  kRelayPeers,       // peer addresses listed in the settings: relay and backup peers
  kMysqlConnection,  // a record that holds a MySQL connection (not a relay peer's)
};
// What an empty answer of the handler becomes.
enum class EmptyAnswer { kReply400, kPassed };

// One dispatch: the caller, its record copy and the handler objects, made when a verb needs them.
class Call {
 public:
  Call(RequestHandler& handler, RequestContext& context, std::uint32_t connection_id,
       const ConnectionRecord& record, std::string_view request)
      : handler(handler), context(context), connection_id(connection_id), record(record), request(request) {}

  RequestHandler& handler;
  RequestContext& context;
  const std::uint32_t connection_id;
  const ConnectionRecord& record;
  const std::string_view request;

  std::string Field(std::string_view name) const { return handler.GetField(request, name); }
  std::string PeerAddress() const { return context.peer_address ? context.peer_address(connection_id) : ""; }
  MysqlConnection* Mysql() const { return record.mysql.get(); }
  // The room of this reply in the company's share; a verb run again starts a new claim.
  ReplyClaim* ReplyRoom() { return handler.ClaimReply(record.database_name); }
  // Runs a verb given the reply's room, which also holds the rows its link keeps of the statements it
  // runs (a client's statement that answers rows through `upd` or a batch; SetRowRoom): a result beyond
  // the room fails its statement with the room's refusal, the rest dropped as it comes. Those rows are
  // gone once the verb has answered: the claim then keeps the room of the reply alone.
  template <class Run>
  std::string HoldingRows(Run run) {
    ReplyClaim* claim = ReplyRoom();
    struct Done {
      MysqlConnection* mysql;
      ~Done() {
        if (mysql != nullptr) mysql->SetRowRoom({});
      }
    } done{Mysql()};
    if (done.mysql != nullptr)
      done.mysql->SetRowRoom(
          [claim](std::size_t bytes) { return claim->Hold(bytes) ? std::string() : claim->refusal(); });
    std::string reply = run(claim);
    claim->Keep(reply.size());
    return reply;
  }
  SqlHandler& Sql() {
    if (!sql_) sql_ = context.handlers.make_sql_handler();
    return *sql_;
  }
  AttachmentHandler& Attachments() {
    if (!attachments_) attachments_ = context.handlers.make_attachment_handler();
    return *attachments_;
  }
  SmsRequestHandler& Sms() {
    if (!sms_) sms_ = context.handlers.make_sms_handler();
    return *sms_;
  }

 private:
  std::unique_ptr<SqlHandler> sql_;
  std::unique_ptr<AttachmentHandler> attachments_;
  std::unique_ptr<SmsRequestHandler> sms_;
};

struct Verb {
  std::string_view name;
  LoginState state;
  Access access;
  EmptyAnswer empty;
  std::string (*run)(Call&);
};

using enum LoginState;
using enum Access;
using enum EmptyAnswer;

// Every verb the host understands, compared case-sensitively with the whole value of `sign`.
constexpr Verb kVerbs[] = {
    {"register", kNotLoggedIn, kAnyone, kReply400, [](Call& c) { return c.handler.Register(c.request); }},
    {"login", kNotLoggedIn, kAnyone, kReply400,
     [](Call& c) { return c.handler.Login(c.connection_id, c.request); }},
    {"yzcode", kNotLoggedIn, kAnyone, kReply400,
     [](Call& c) { return c.context.handlers.send_verification_code(c.request, c.PeerAddress()); }},
    {"downback", kNotLoggedIn, kRelayPeers, kReply400,
     [](Call& c) { return c.Attachments().DownloadBackup(c.request); }},
    {"diskspace", kNotLoggedIn, kAnyone, kReply400, [](Call& c) { return c.handler.DiskSpace(); }},
    {"loginpic", kNotLoggedIn, kRelayPeers, kReply400,
     [](Call& c) { return c.handler.LoginPictureRelay(c.connection_id); }},
    {"HeartBeat", kLoggedIn, kAnyone, kPassed, [](Call& c) { return c.handler.HeartBeat(); }},
    {"uploadpic", kLoggedIn, kRelayPeers, kReply400,
     [](Call& c) { return c.handler.UploadRelayedPictures(c.request); }},
    {"select", kLoggedIn, kMysqlConnection, kReply400,
     [](Call& c) { return c.Sql().Select(c.Field("sql"), c.Mysql(), c.ReplyRoom()); }},
    {"selectpc", kLoggedIn, kMysqlConnection, kReply400,
     [](Call& c) { return c.Sql().SelectCompact(c.Field("sql"), c.Mysql(), c.ReplyRoom()); }},
    {"selectpcmap", kLoggedIn, kMysqlConnection, kReply400,
     [](Call& c) { return c.Sql().SelectMap(c.Field("sql"), c.Mysql(), c.ReplyRoom()); }},
    // `upd` and `begin` answer a connection without MySQL connection themselves.
    {"upd", kLoggedIn, kAnyone, kReply400,
     [](Call& c) {
       return c.HoldingRows(
           [&](ReplyClaim*) { return c.Sql().Update(c.Mysql(), c.Field("sql"), KeyOfRequest(c.request)); });
     }},
    {"begin", kLoggedIn, kAnyone, kReply400,
     [](Call& c) {
       return c.HoldingRows([&](ReplyClaim*) {
         return c.Sql().RunBatch(c.Mysql(), c.request, c.context.settings.batch_time);
       });
     }},
    {"download", kLoggedIn, kAnyone, kReply400,
     [](Call& c) { return c.Attachments().Download(c.record, c.request); }},
    {"upload", kLoggedIn, kAnyone, kReply400,
     [](Call& c) { return c.Attachments().Upload(c.record, c.request); }},
    {"delpic", kLoggedIn, kAnyone, kReply400,
     [](Call& c) { return c.Attachments().DeletePicture(c.record, c.request); }},
    {"sendsms", kLoggedIn, kAnyone, kReply400, [](Call& c) { return c.Sms().SendSms(c.record, c.request); }},
    {"smsye", kLoggedIn, kAnyone, kReply400, [](Call& c) { return c.Sms().GetBalance(c.request); }},
    {"saveblob", kLoggedIn, kAnyone, kReply400,
     [](Call& c) { return c.Sql().SaveBlob(c.record, c.request); }},
    {kAskSaveKeyVerb, kLoggedIn, kMysqlConnection, kReply400,
     [](Call& c) { return AnswerSaveKeyQuestion(*c.Mysql(), c.Field("key")); }},
    {"readblob", kLoggedIn, kMysqlConnection, kReply400,
     [](Call& c) { return c.Sql().ReadBlob(c.Field("sql"), c.Mysql(), c.ReplyRoom()); }},
    {"dbbackup", kLoggedIn, kMysqlConnection, kReply400,
     [](Call& c) { return c.Attachments().BackUpOwnDatabase(c.record); }},
    {"migratedb", kLoggedIn, kMysqlConnection, kReply400,
     [](Call& c) { return c.Attachments().MigrateRestoredOwnDatabase(c.record, c.request); }},
    {"emptytables", kLoggedIn, kMysqlConnection, kReply400,
     [](Call& c) { return c.handler.EmptyTables(c.record, c.request); }},
    {"intofiles", kLoggedIn, kAnyone, kPassed,
     [](Call& c) {
       return c.HoldingRows(
           [&](ReplyClaim* claim) { return c.Sql().ExportIntoFile(c.record, c.request, claim); });
     }},
    {"callershow", kLoggedIn, kAnyone, kPassed,
     [](Call& c) { return c.handler.ReportIncomingCall(c.record, c.request); }},
    {"billsave", kLoggedIn, kAnyone, kPassed, [](Call& c) { return c.Sql().BillSave(c.record, c.request); }},
    {"billtssave", kLoggedIn, kAnyone, kPassed,
     [](Call& c) { return c.Sql().BillComplaintSave(c.record, c.request); }},
    {"billgzsave", kLoggedIn, kAnyone, kPassed,
     [](Call& c) { return c.Sql().BillWageSave(c.record, c.request); }},
    {"billsendgoods", kLoggedIn, kAnyone, kPassed,
     [](Call& c) { return c.Sql().BillSendGoods(c.record, c.request); }},
    {"cancelaudit", kLoggedIn, kAnyone, kPassed,
     [](Call& c) { return c.Sql().CancelAudit(c.record, c.request); }},
    {"delbill", kLoggedIn, kAnyone, kPassed, [](Call& c) { return c.Sql().DeleteBill(c.record, c.request); }},
    {"tuisong", kLoggedIn, kAnyone, kPassed,
     [](Call& c) { return c.handler.PushToStaff(c.record.database_name, c.request); }},
};

// The verbs that keep a save key (save_keys.h). Any other verb sent with one is refused: it would run
// again when sent again, which its sender, giving a key, means to rule out.
constexpr std::string_view kKeyedVerbs[] = {"upd",           "begin",      "upload",
                                            "billsave",      "billtssave", "billgzsave",
                                            "billsendgoods", "sendsms",    "callershow"};

bool CarriesKeyItDoesNotKeep(const Verb& verb, const Call& call) {
  if (std::find(std::begin(kKeyedVerbs), std::end(kKeyedVerbs), verb.name) != std::end(kKeyedVerbs))
    return false;
  return !call.Field("savekey").empty();
}

const Verb* FindVerb(std::string_view sign, LoginState state) {
  for (const Verb& verb : kVerbs) {
    if (verb.name == sign && verb.state == state) return &verb;
  }
  return nullptr;
}

// The verbs that only read through the client's link: MariaDB refuses any write they send. Every
// other verb that uses the link runs with it writing; the heartbeat leaves it as it is.
bool ReadsOnly(const Verb& verb) {
  return verb.name == "select" || verb.name == "selectpc" || verb.name == "selectpcmap" ||
         verb.name == "readblob" || verb.name == "intofiles";
}

// Sets the client's link to read or write for the verb; the failure reply when it cannot.
std::string SetLinkFor(const Verb& verb, const Call& call) {
  MysqlConnection* mysql = call.Mysql();
  if (mysql == nullptr || !mysql->connected() || verb.name == "HeartBeat") return {};
  if (mysql->SetWriting(!ReadsOnly(verb))) return {};
  // A verb that writes on a link that has just dropped answers as on any link lost during its run: a
  // keyed save "result unknown", so that its sender asks again once the database is back.
  if (!ReadsOnly(verb) && DatabaseOutOfReach(mysql)) return {};
  // As the verb answers its own failures: a query verb "300", any other "400".
  return ReadsOnly(verb) ? BuildReply("300", mysql->error(), "", true) : BuildReply("400", mysql->error());
}

// The refusal of a request while its company database is held or migrated: a keyed save is undecided
// (it may be a save sent again whose first sending ran, and may have run before the hold: "refused"
// could tell a stored save as not stored), so that its sender asks again once the database is served
// and the key then answers what became of it; anything else in the verb's own refusal form.
std::string UpgradingReply(const Verb& verb, const Call& call) {
  if (!call.Field("savekey").empty()) return BuildReply(kUndecidedCode, kUndecidedText);
  // A backup asked by the desk answers its refusals as a query does.
  if (ReadsOnly(verb) || verb.name == "dbbackup")
    return BuildReply("300", std::string(kDatabaseUpgradingText), "", true);
  return BuildReply("400", std::string(kDatabaseUpgradingText));
}

// While a restore of another connection holds the client's company database, or its migrations run,
// its tables are being emptied and put back or its rows are not yet under today's rules: the client's
// requests are refused before anything runs (a keyed save claims no key), as a login is. The heartbeat
// keeps the link up; the restoring desk's own requests go on.
std::string RefuseWhileUpgrading(const Verb& verb, const Call& call) {
  const std::string& database = call.record.database_name;
  if (verb.name == "HeartBeat" || database.empty() || Readiness().ServedTo(database, call.connection_id))
    return {};
  return UpgradingReply(verb, call);
}

// Opens a client's lost MySQL link again before its next request runs; a failure leaves it closed,
// so the request answers at once that there is no connection, and the next request tries again. A
// restore through any host ends every link of its company: the link opened again reads the restore's
// hold as it opens (the company link admission) and, while another holds it or until it is brought up to
// date, stays closed and the request is refused as upgrading.
std::string ReopenLostLink(const Verb& verb, const Call& call) {
  MysqlConnection* mysql = call.Mysql();
  if (mysql == nullptr || !mysql->lost()) return {};
  const std::string prefix = " > [#" + std::to_string(call.connection_id) + "] ";
  if (mysql->Reconnect()) {
    LogOutput(prefix + "MySQL连接已断开，已重新连接");
    return {};
  }
  if (mysql->error_number() == MysqlConnection::kLinkRefused) {
    LogOutput(prefix + "MySQL连接已断开，数据库正在恢复或升级，暂不重新连接");
    return UpgradingReply(verb, call);
  }
  LogOutput(prefix + "MySQL连接已断开，重新连接失败：" + mysql->error());
  return {};
}

// A query verb whose statement only reads, failed because its link broke, may run once more on the
// link opened again. Not after a read that ran into its timeout: that statement would only stall
// the client as long again. A link ended by a restore's hold, opened again, finds the hold: `held` is
// then the request's refusal.
bool MayRunAgain(const Verb& verb, const Call& call, std::chrono::steady_clock::duration took,
                 std::string& held) {
  const bool query_verb = verb.name == "select" || verb.name == "selectpc" || verb.name == "selectpcmap";
  MysqlConnection* mysql = call.Mysql();
  if (!query_verb || mysql == nullptr || !mysql->lost()) return false;
  if (took >= std::chrono::seconds(kClientMysqlReadTimeoutSeconds) - std::chrono::seconds(1)) return false;
  if (!IsPlainSelect(call.Field("sql"))) return false;
  held = ReopenLostLink(verb, call);
  return held.empty() && mysql->connected() && SetLinkFor(verb, call).empty();
}

// The reply of a verb whose memory ran out on the way (the host's memory is bounded from outside): its
// room goes back, a keyed save is undecided (its sender asks again, and the key tells what became of it),
// anything else refused in the verb's own form, naming nothing of the request.
std::string OutOfMemoryReply(const Verb& verb, Call& call) {
  call.handler.ClaimReply(call.record.database_name);
  LogOutput(" > [#" + std::to_string(call.connection_id) + "] " + std::string(verb.name) + ": " +
            std::string(kOutOfMemoryText));
  if (!call.Field("savekey").empty()) return BuildReply(kUndecidedCode, kUndecidedText);
  if (ReadsOnly(verb) || verb.name == "dbbackup") return BuildReply("300", kOutOfMemoryText, "", true);
  return BuildReply("400", kOutOfMemoryText);
}

bool MayUse(const Verb& verb, Call& call) {
  switch (verb.access) {
    case kAnyone:
      return true;
    case kRelayPeers:
      return call.context.peer_address &&
             call.context.settings.IsRelayPeer(call.context.peer_address(call.connection_id));
    case kMysqlConnection:
      return call.record.mysql != nullptr;
  }
  return false;
}

}  // namespace

void PinTestClock(const RequestContext& context, MysqlConnection& mysql) {
  if (context.test_clock_file.empty() || !mysql.connected()) return;
  std::ifstream in(context.test_clock_file);
  std::string at;
  std::getline(in, at);
  (void)mysql.PinClock(Trim(at));
}

std::string RequestHandler::Dispatch(std::uint32_t connection_id, std::string_view request) {
  std::optional<ConnectionRecord> record = context_.connections.Find(connection_id);
  static const ConnectionRecord kNoRecord;
  Call call(*this, context_, connection_id, record ? *record : kNoRecord, request);
  const Verb* verb = FindVerb(GetField(request, "sign"), record ? kLoggedIn : kNotLoggedIn);
  std::string answer;
  if (verb && MayUse(*verb, call)) {
    if (CarriesKeyItDoesNotKeep(*verb, call)) return BuildReply("400", kKeyNotTakenText);
    if (std::string refused = RefuseWhileUpgrading(*verb, call); !refused.empty()) return refused;
    if (std::string refused = ReopenLostLink(*verb, call); !refused.empty()) return refused;
    std::string refused = SetLinkFor(*verb, call);
    // A query verb whose link is found broken by the change of its mode goes on on the link opened
    // again (reading only, as every new link), as a query that finds it broken runs once more; a verb
    // that writes answers the failure, as it would have.
    if (!refused.empty() && ReadsOnly(*verb) && call.Mysql() != nullptr && call.Mysql()->lost()) {
      if (std::string held = ReopenLostLink(*verb, call); !held.empty()) return held;
      refused = SetLinkFor(*verb, call);
    }
    if (!refused.empty()) return refused;
    if (MysqlConnection* mysql = call.Mysql(); mysql != nullptr && mysql->connected()) {
      // The host's zone may have moved since the last request (summer time): the session follows it.
      (void)mysql->FollowHostZone();
      PinTestClock(call.context, *mysql);
    }
    const auto started = std::chrono::steady_clock::now();
    try {
      answer = verb->run(call);
    } catch (const std::bad_alloc&) {
      return OutOfMemoryReply(*verb, call);
    }
    // A rollback failed and the session was ended: whatever the verb answered, what it stored is not
    // known (the next request opens a fresh session).
    if (MysqlConnection* mysql = call.Mysql(); mysql != nullptr && mysql->outcome_unknown())
      return BuildReply(kUndecidedCode, kUndecidedText);
    if (std::string held; MayRunAgain(*verb, call, std::chrono::steady_clock::now() - started, held)) {
      try {
        answer = verb->run(call);
      } catch (const std::bad_alloc&) {
        return OutOfMemoryReply(*verb, call);
      }
    } else if (!held.empty()) {
      return held;
    }
    if (!answer.empty() || verb->empty == kPassed) return answer;
  }
  return NotAvailableReply(request);
}

ReplyClaim* RequestHandler::ClaimReply(std::string_view database_name) {
  reply_claim_ = context_.reply_memory.Claim(database_name);
  return reply_claim_.get();
}

std::string RequestHandler::Register(std::string_view) {
  return BuildReply("300", "", "", true);
}

std::string RequestHandler::GetField(std::string_view request, std::string_view name,
                                     std::string_view separator) const {
  return ExtractField(request, name, separator);
}

std::string RequestHandler::HeartBeat() const {
  return BuildReply("200", FormatDateText(std::chrono::system_clock::now(), 2));
}

std::string RequestHandler::DiskSpace() const {
  struct statvfs fs {};
  if (statvfs(context_.program_folder.c_str(), &fs) != 0) return "-1";
  unsigned long long available = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize / 1024u;
  return std::to_string(available);
}

std::string RequestHandler::LoginPictureRelay(std::uint32_t connection_id) {
  ConnectionRecord record;
  record.connection_id = connection_id;
  record.relay_peer = true;
  record.login_time = TickCountMs();
  record.app_flag = 0;
  record.update_date = "远程图片接入";
  context_.connections.Append(std::move(record));
  return "ok";
}

}  // namespace vz
