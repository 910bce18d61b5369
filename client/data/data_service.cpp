#include "client/data/data_service.h"

#include <algorithm>

#include "client/data/data_client.h"
#include "common/base64.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

std::string WithoutBlanks(std::string_view text) {
  std::string out(text);
  out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
  return out;
}

// An id from outside, as the whole number it reads as.
std::string IdText(std::string_view text) {
  return FormatNumber(static_cast<double>(LeadingInteger(text)));
}

}  // namespace

bool NeedsVersionWarning(const Row& staff) {
  return staff.Get("version") != kClientVersion;
}

std::string NormaliseSqlCondition(std::string& condition) {
  // Only the lower-case words count: "AND x" is left as it stands and gets " where " in front.
  if (std::size_t d = condition.find('d'); d != std::string::npos) {
    if (WithoutBlanks(std::string_view(condition).substr(0, d + 1)) == "and")
      condition.replace(0, d + 1, " where ");
  }
  const std::string trimmed = Trim(condition);
  if (std::size_t blank = trimmed.find(' '); blank != std::string::npos) {
    const std::size_t length = std::min(blank + 1, condition.size());
    if (Trim(std::string_view(condition).substr(0, length)) == "or") condition.replace(0, length, " where ");
  }
  if (!condition.empty()) {
    const std::string head = WithoutBlanks(condition).substr(0, 5);
    if (head != "where" && head != "order") condition.insert(0, " where ");
  }
  return condition;
}

DataService::DataService(DataClient& client, QueryRunner::MessageShower show_message)
    : client_(client), show_message_(std::move(show_message)) {}

Row DataService::LogIn(std::string_view company_id, std::string_view staff_code, std::string_view password,
                       std::string_view database) {
  std::string request = LoginRequestText(company_id, staff_code, password, database);
  RowSet rows = client_.QueryRows(request);
  return rows.GetCount() > 0 ? rows.GetItem(1) : Row();
}

Row DataService::LogInAgain() {
  RowSet rows = client_.LogInAgain();
  return rows.GetCount() > 0 ? rows.GetItem(1) : Row();
}

std::string DataService::ExecuteOwnPasswordChange(const std::vector<std::string>& statements,
                                                  std::string_view staff_code,
                                                  std::string_view new_password) {
  return client_.ExecuteOwnPasswordChange(statements, staff_code, new_password);
}

bool DataService::CheckDocumentNumberTaken(std::string_view kind, std::string_view column,
                                           std::string_view number, std::string_view current_id) {
  const std::string kind_condition = LeadingNumber(kind) > kNumberTolerance
                                         ? " where ID='" + IdText(kind) + "'"
                                         : " where KMC='" + EscapeSqlText(kind) + "'";
  const Row kind_row = Runner().SelectRow("select  * from klb " + kind_condition);
  const std::string table_name = kind_row.Get("KMC");
  // A kind that cannot be resolved refuses the number: letting it through could save a duplicate.
  if (kind_row.Get("ID").empty() || table_name.empty()) {
    if (show_message_) show_message_(std::string(kKindNotFoundText));
    return true;
  }
  // Documents numbered in wxsj or ts are told apart by the kind's row id, however the caller named it.
  const std::string xt = kind_row.Get("XT");
  std::string table = table_name;
  std::string filter;
  if (xt == "1" || xt == "3") {
    table = xt == "1" ? "wxsj" : "ts";
    filter = "KID='" + IdText(kind_row.Get("ID")) + "'";
  }
  std::string condition = filter + " and " + std::string(column) + " ='" + EscapeSqlText(number) +
                          "' and ID <>'" + IdText(current_id) + "'";
  if (LeadingNumber(LookupValue(table, "ID", condition)) > kNumberTolerance) {
    if (show_message_) show_message_(std::string(kNumberTakenText));
    return true;
  }
  return false;
}

std::string DataService::LookupValue(std::string_view table, std::string_view column,
                                     std::string& condition) {
  NormaliseSqlCondition(condition);
  const Row row =
      SelectRow("select ID," + std::string(column) + " from " + std::string(table) + " " + condition);
  return row.Get(column);
}

std::string DataService::GetLastCode(std::string_view table) {
  return SelectRow(" select BH from " + std::string(table) + " order by id desc limit 0,1").Get("BH");
}

int DataService::ReportLastError(int show) {
  const std::string error = client_.GetLastError();
  if (error.empty() || show != 1) return 0;
  if (show_message_) show_message_(error);
  return 1;
}

std::string DataService::GetLastError() const {
  return client_.GetLastError();
}

std::string DataService::ExecuteBatch(const std::vector<std::string>& statements) {
  return batch_runner_.ExecuteBatch(statements);
}

std::string DataService::EmptyTables(const std::vector<std::string>& tables, bool* hosts_own) {
  if (hosts_own != nullptr) *hosts_own = false;
  std::string names;
  for (const std::string& table : tables) names += (names.empty() ? "" : ",") + table;
  const std::string reply = CallService("emptytables", "tables=" + names);
  JsonObject json;
  InitJsonObject(json);
  if (!json.Parse(reply)) return GetLastError().empty() ? "服务器没有回答清空表的请求！" : GetLastError();
  const std::string code = json.GetValue("code");
  if (code == "200") return {};
  // The host answers a table of its own with 300, any other refusal with 400.
  if (hosts_own != nullptr) *hosts_own = code == "300";
  const std::string message = json.GetValue("message");
  return message.empty() ? "清空表失败！" : message;
}

namespace {

// The message of a host's refusal of a restore step, "" when it answered 200.
std::string RestoreStepRefusal(const std::string& reply, const std::string& link_error) {
  JsonObject json;
  InitJsonObject(json);
  if (!json.Parse(reply)) return link_error.empty() ? "服务器没有回答恢复的请求！" : link_error;
  if (json.GetValue("code") == "200") return {};
  const std::string message = json.GetValue("message");
  return message.empty() ? "数据库升级失败！" : message;
}

}  // namespace

std::string DataService::HoldForRestore() {
  const std::string reply = CallService("migratedb", "stage=hold");
  return RestoreStepRefusal(reply, GetLastError());
}

std::string DataService::MigrateRestored(const std::vector<std::string>& archive_record,
                                         const std::vector<std::string>& archive_keys) {
  // A few thousand keys a request keeps each far below the host's bound of a request.
  constexpr std::size_t kKeysARequest = 5000;
  for (std::size_t from = 0; from < archive_keys.size(); from += kKeysARequest) {
    std::string keys;
    for (std::size_t i = from; i < std::min(archive_keys.size(), from + kKeysARequest); ++i)
      keys += (keys.empty() ? "" : ",") + archive_keys[i];
    const std::string reply = CallService("migratedb", "stage=keys&keys=" + keys);
    if (std::string refused = RestoreStepRefusal(reply, GetLastError()); !refused.empty()) return refused;
  }
  std::string names;
  for (const std::string& name : archive_record) names += (names.empty() ? "" : ",") + name;
  const std::string reply = CallService("migratedb", "stage=restored&record=" + names);
  return RestoreStepRefusal(reply, GetLastError());
}

std::string DataService::CallService(std::string_view verb, std::string_view fields) {
  std::string request = "sign=" + std::string(verb) + "&" + std::string(fields);
  return client_.RequestChecked(request);
}

std::string DataService::PostServiceRequest(std::string_view verb, std::string_view fields) {
  return CallService(verb, fields);
}

std::string DataService::SaveBlob(std::string_view table, std::string_view column, std::string_view bytes,
                                  std::string_view where, const std::vector<std::string>& holds) {
  return client_.SaveBlob(table, column, bytes, where, holds);
}

std::string DataService::ReadBlob(std::string_view sql) {
  std::string request = "sign=readblob&sql=" + std::string(sql);
  const std::string reply = client_.RequestChecked(request);
  JsonObject json;
  InitJsonObject(json);
  if (!json.Parse(reply) || json.GetValue("code") != "200") return {};
  const std::vector<std::string> names = json.GetMemberNames("data[0]");
  if (names.empty()) return {};
  std::string bytes;
  if (!TryDecodeBase64(json.GetValue("data[0]." + names.front()), bytes)) return {};
  return bytes;
}

Row DataService::SelectRow(std::string_view sql, int show) {
  Row row = Runner().SelectRow(sql);
  ReportLastError(show);
  return row;
}

RowSet DataService::SelectRows(std::string_view sql, int show) {
  RowSet rows = Runner().SelectRows(sql);
  ReportLastError(show);
  return rows;
}

Pager DataService::QueryPage(PageState& state) {
  return Runner().QueryPage(state);
}

}  // namespace vz
