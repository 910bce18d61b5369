#include <algorithm>
#include <optional>
#include <vector>

#include "common/json_object.h"
#include "common/row.h"
#include "common/text.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"
#include "server/request/request_handler.h"
#include "server/request/save_keys.h"

namespace vz {

namespace {

// The form of a `tuisong` request: fields split at every "&", each at every "="; the first part is
// the name, the second the value (so a value ends at the next "=" as well).
Row ParseForm(std::string_view text) {
  Row form;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = std::min(text.find('&', start), text.size());
    std::string_view pair = text.substr(start, end - start);
    std::size_t eq = pair.find('=');
    std::string_view name = pair.substr(0, eq);
    std::string_view value;
    if (eq != std::string_view::npos) {
      value = pair.substr(eq + 1);
      value = value.substr(0, value.find('='));
    }
    if (!name.empty()) form.Set(name, value);
    start = end + 1;
  }
  return form;
}

std::vector<std::string_view> SplitIds(std::string_view list) {
  std::vector<std::string_view> ids;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = std::min(list.find(',', start), list.size());
    ids.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return ids;
}

}  // namespace

std::string RequestHandler::ReportIncomingCall(const ConnectionRecord& record, std::string_view request) {
  const std::string phone = GetField(request, "phone");
  const std::string line = GetField(request, "line");
  const std::string fx = GetField(request, "fx");
  const std::string recordfile = GetField(request, "recordfile");
  LogOutput(" > [" + phone + "_LINE:" + line + "_FX:" + fx);
  if (Trim(phone).empty() || Trim(line).empty() || Trim(fx).empty())
    return BuildReply("300", "获取参数错误", "{}", true);
  // A keyed record is stored once: sent again after its reply was lost, it is answered with the first
  // reply, and the other desks are not told of the call twice.
  const SaveKey key = KeyOfRequest(request);
  const SaveReplyOf reply_of = [](std::string_view code, std::string_view message) {
    return BuildReply(code, message, "{}", true);
  };
  if (!key.empty() && !IsSaveKey(key.key)) return BuildReply("300", kBadSaveKeyText, "{}", true);
  if (!record.mysql)
    return KeyedFailure(false, key, BuildReply("300", kNoMysqlConnectionMessage, "{}", true), reply_of);

  MysqlConnection& mysql = *record.mysql;
  const auto failed = [&] {
    const std::string error = mysql.error();
    const bool out_of_reach = DatabaseOutOfReach(&mysql);
    if (!key.empty()) (void)mysql.Rollback();
    return KeyedFailure(out_of_reach, key, BuildReply("300", error, "{}", true), reply_of);
  };
  if (!key.empty()) {
    if (std::optional<std::string> answer = AnswerOfStoredKey(mysql, key, "300", reply_of)) return *answer;
    if (!mysql.Begin()) return failed();
    if (!mysql.ExecuteOwn(ClaimSaveKeyStatement(mysql, key))) {
      if (std::optional<std::string> answer = AnswerOfFailedClaim(mysql, key, "300", reply_of))
        return *answer;
      return failed();
    }
  }
  // Stamped by MariaDB's clock, as the company's documents are, whatever the host machine's reads; one
  // statement reads it once.
  if (!mysql.Execute("insert into ldrz set LDHM = '" + mysql.Escape(phone) + "',XL = '" + mysql.Escape(line) +
                     "',FX = '" + mysql.Escape(fx) + "',YDBZ = '',LYWJ = '" + mysql.Escape(recordfile) +
                     "',RQ = date_format(now(), '%Y-%m-%d %H:%i'),SJ = date_format(now(), '%H:%i')")) {
    return failed();
  }
  const std::string id = std::to_string(mysql.last_insert_id());
  JsonObject answer;
  answer.SetText("id", id);
  const std::string reply = BuildReply("200", "", answer.ToJson(), true);
  if (!key.empty()) {
    if (!mysql.ExecuteOwn(SaveReplyStatement(mysql, key, reply))) return failed();
    if (!mysql.Commit()) {
      if (CommitInDoubt(mysql)) return UndecidedSaveReply(reply_of);
      return failed();
    }
  }
  if (fx == "1") {
    JsonObject notice;
    notice.SetText("ID", id);
    notice.SetText("KID", "来电");
    notice.SetText("NR", "线路" + line + ",号码:" + phone);
    const std::string text = "tctx" + notice.ToJson();
    std::vector<std::uint32_t> targets;
    for (const ConnectionRecord& other : context_.connections.Snapshot()) {
      if (other.database_name == record.database_name) targets.push_back(other.connection_id);
    }
    for (std::uint32_t target : targets) {
      if (SendText(target, text) != 0) {
        LogOutput("$ (" + std::to_string(target) + ") Send Fail --> 连接已关闭");
      }
    }
  }
  return reply;
}

std::string RequestHandler::PushToStaff(std::string_view database_name, std::string_view request) {
  Row form = ParseForm(request);
  PushNoticeToStaff(database_name, form.Get("dep"), form.Get("type"), form.Get("content"));
  return BuildReply("200", "");
}

std::vector<std::uint32_t> RequestHandler::PushNoticeToStaff(std::string_view database_name,
                                                             std::string_view dep, std::string_view type,
                                                             std::string_view content) {
  LogOutput(" > [推送到:" + std::string(database_name) + "员工:" + std::string(dep) +
            "_类型:" + std::string(type) + "_推送内容:" + std::string(content));
  const std::vector<std::string_view> ids = SplitIds(dep);
  std::vector<std::uint32_t> targets;
  for (const ConnectionRecord& record : context_.connections.Snapshot()) {
    if (record.database_name != database_name || !(LeadingNumber(record.user_id) > kNumberTolerance))
      continue;
    bool wanted = false;
    if (!dep.empty()) {
      wanted = std::find(ids.begin(), ids.end(), record.user_id) != ids.end();
    } else {
      wanted =
          type.empty() || (type == "app" && record.app_flag == 1) || (type == "pc" && record.app_flag == 0);
    }
    if (wanted && std::find(targets.begin(), targets.end(), record.connection_id) == targets.end()) {
      targets.push_back(record.connection_id);
    }
  }
  // Sent after the walk: a connection that closed meanwhile just does not take its copy.
  const std::string notice = "tctx" + std::string(content);
  std::vector<std::uint32_t> took;
  for (std::uint32_t id : targets) {
    if (SendText(id, notice) == 0) took.push_back(id);
  }
  return took;
}

int RequestHandler::SendText(std::uint32_t connection_id, std::string_view text) {
  if (!context_.send_text) return 1;
  return context_.send_text(connection_id, std::string(text)) ? 0 : 1;
}

}  // namespace vz
