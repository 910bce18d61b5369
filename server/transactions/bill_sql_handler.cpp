#include "server/transactions/bill_sql_handler.h"

#include "common/text.h"
#include "server/request/deadlock_rerun.h"
#include "server/request/document_numbering.h"
#include "server/request/reply.h"
#include "server/request/request_message.h"
#include "server/request/save_keys.h"

namespace vz {

BillSqlHandler::BillSqlHandler(Clock now) : now_(std::move(now)) {}

std::chrono::system_clock::time_point BillSqlHandler::SaveTime(MysqlConnection& mysql) {
  if (save_time_) return *save_time_;
  if (now_) return *(save_time_ = now_());
  const std::optional<MysqlResult> read = mysql.Query("select 1" + SaveTimeColumn());
  if (read) TakeSaveTime(*read);
  if (!save_time_) save_time_ = std::chrono::system_clock::now();
  return *save_time_;
}

void BillSqlHandler::StartSave() {
  save_time_.reset();
}

std::string BillSqlHandler::SaveStamp(MysqlConnection& mysql) {
  return FormatDateText(SaveTime(mysql), 3);
}

void BillSqlHandler::TakeSaveTime(const MysqlResult& row) {
  if (now_ || save_time_) return;
  const long long seconds = LeadingInteger(row.Get(0, kKindRowNow).value_or(""));
  if (seconds > 0) save_time_ = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

std::string BillSqlHandler::SaveTimeColumn() {
  return ", unix_timestamp() as " + std::string(kKindRowNow);
}

std::string BillSqlHandler::RunInTransaction(const ConnectionRecord& record, std::string_view no_data,
                                             const std::function<bool(MysqlConnection&, std::string&)>& work,
                                             const SaveKey& key) {
  MysqlConnection* mysql = record.mysql.get();
  const SaveReplyOf reply_of = [no_data](std::string_view code, std::string_view message) {
    return BuildReply(code, message, no_data, true);
  };
  // A failure while the database is out of reach leaves a keyed save's outcome to its repeat.
  const auto failed = [&](std::string_view message, bool out_of_reach) {
    return KeyedFailure(out_of_reach, key, BuildReply("300", message, no_data, true), reply_of);
  };
  if (!key.empty() && !IsSaveKey(key.key)) return BuildReply("300", kBadSaveKeyText, no_data, true);
  if (mysql == nullptr || !mysql->connected())
    return failed(kNoMysqlConnectionMessage, DatabaseOutOfReach(mysql));
  for (int run = 1;; ++run) {
    std::string answer;
    bool deadlock = false;
    bool out_of_reach = false;
    {
      DeadlockRerunTurn turn(*mysql, run);
      // Each run starts from nothing: the worker keeps its reads and statements to itself, and takes
      // the time of its own run.
      pending_stock_.clear();
      read_stock_.clear();
      old_part_warehouses_.clear();
      StartSave();
      // A key costs the save no exchange of its own: its claim goes with the transaction's start, its
      // reply with the commit. A save sent again with the key of one already stored fails at its claim
      // and is answered as that one was; another save under a stored key is refused.
      const std::optional<bool> opened = OpenSave(*mysql, key);
      if (!opened) return failed(mysql->error(), DatabaseOutOfReach(mysql));
      if (!*opened) {
        answer = mysql->error();
        // The same save, sent again while the first was still running or stored before; or the claim is
        // held elsewhere past the lock wait.
        if (std::optional<std::string> claimed = AnswerOfFailedClaim(*mysql, key, "300", reply_of))
          return *claimed;
      } else if (work(*mysql, answer)) {
        const std::string reply = BuildReply("200", "", answer, true);
        // A commit that fails has saved nothing and must not be answered as a success; one whose link
        // dropped on the way may have been made.
        if (CloseSave(*mysql, key, reply)) return reply;
        if (!key.empty() && CommitInDoubt(*mysql)) return UndecidedSaveReply(reply_of);
        answer = mysql->error();
      }
      // The worker stops at its first failure, so the connection's error is still that failure's own.
      deadlock = mysql->failed_by_deadlock();
      out_of_reach = DatabaseOutOfReach(mysql);
      (void)mysql->Rollback();
    }
    if (!RunAgainAfterDeadlock(deadlock, true, run, answer)) return failed(answer, out_of_reach);
  }
}

std::optional<bool> BillSqlHandler::OpenSave(MysqlConnection& mysql, const SaveKey& key) {
  if (key.empty()) return mysql.Begin() ? std::optional<bool>(true) : std::nullopt;
  const std::string opening[] = {"start transaction", ClaimSaveKeyStatement(mysql, key)};
  static constexpr bool kOwn[] = {false, true};
  const std::vector<MysqlResult> opened =
      mysql.QueryTogether(opening, MysqlConnection::Foresight::kLookAtEach, kOwn);
  if (opened.empty()) return std::nullopt;
  return opened.size() == std::size(opening);
}

bool BillSqlHandler::CloseSave(MysqlConnection& mysql, const SaveKey& key, std::string_view reply) {
  if (key.empty()) return mysql.Commit();
  const std::string closing[] = {SaveReplyStatement(mysql, key, reply),
                                 std::string(MysqlConnection::kCommit)};
  // A reply a ';' would split goes alone.
  if (!SplitsCleanly(closing[0])) return mysql.ExecuteOwn(closing[0]) && mysql.Commit();
  static constexpr bool kOwn[] = {true, false};
  return mysql.QueryTogether(closing, MysqlConnection::Foresight::kLookAtEach, kOwn).size() ==
         std::size(closing);
}

std::string BillSqlHandler::RunSaver(const ConnectionRecord& record, std::string_view request,
                                     std::string (BillSqlHandler::*worker)(MysqlConnection&,
                                                                           std::string_view)) {
  operator_id_ = record.user_id;
  // The key comes as the document's optional member `savekey` or as the request field `savekey`, as
  // sent; a request carrying two different keys is refused, as no key could tell its repeats.
  JsonObject document;
  const std::string member =
      document.Parse(ExtractField(request, "sql", "&")) ? document.GetValue("savekey") : std::string();
  const std::string field = ExtractField(request, "savekey");
  if (!member.empty() && !field.empty() && member != field)
    return BuildReply("300", kBadSaveKeyText, "null", true);
  const SaveKey key = KeyOfRequest(request, member.empty() ? field : member);
  return RunInTransaction(
      record, "null",
      [&](MysqlConnection& mysql, std::string& answer) {
        answer = (this->*worker)(mysql, request);
        JsonObject result;
        if (!result.Parse(answer) || result.GetValueType() != kJsonTypeObject) return false;
        answer = result.ToJson();
        return true;
      },
      key);
}

std::string BillSqlHandler::RunIdVerb(
    const ConnectionRecord& record, std::string_view request,
    const std::function<std::string(MysqlConnection&, std::string_view)>& worker) {
  return RunInTransaction(record, "", [&](MysqlConnection& mysql, std::string& answer) {
    answer = worker(mysql, ExtractField(request, "sql", "&"));
    return answer.empty();
  });
}

std::string BillSqlHandler::BillSave(const ConnectionRecord& record, std::string_view request) {
  return RunSaver(record, request, &BillSqlHandler::SaveWorkOrder);
}

std::string BillSqlHandler::BillComplaintSave(const ConnectionRecord& record, std::string_view request) {
  return RunSaver(record, request, &BillSqlHandler::SaveComplaint);
}

std::string BillSqlHandler::BillWageSave(const ConnectionRecord& record, std::string_view request) {
  return RunSaver(record, request, &BillSqlHandler::SaveWageSheet);
}

std::string BillSqlHandler::BillSendGoods(const ConnectionRecord& record, std::string_view request) {
  return RunSaver(record, request, &BillSqlHandler::SendGoods);
}

std::string BillSqlHandler::CancelAudit(const ConnectionRecord& record, std::string_view request) {
  return RunIdVerb(record, request, [this](MysqlConnection& mysql, std::string_view id) {
    return CancelWorkOrderAudit(id, mysql);
  });
}

std::string BillSqlHandler::DeleteBill(const ConnectionRecord& record, std::string_view request) {
  return RunIdVerb(record, request, [this](MysqlConnection& mysql, std::string_view id) {
    return DeleteWorkOrder(mysql, id);
  });
}

void InstallServerTransactions(RequestContext& context) {
  context.handlers.make_sql_handler = [] { return std::make_unique<BillSqlHandler>(); };
}

}  // namespace vz
