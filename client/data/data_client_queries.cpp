// The reading and writing operations of DataClient: replies become rows, ids, counts or texts.
#include <algorithm>
#include <cstdio>
#include <random>

#include "client/data/count_query.h"
#include "client/data/data_client.h"
#include "client/data/query_runner.h"
#include "client/data/write_holds.h"
#include "common/http_request.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower;
}

bool Contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

std::string RestoreLineBreaks(std::string value) {
  for (std::size_t at = 0; (at = value.find("\\n", at)) != std::string::npos; at += 2)
    value.replace(at, 2, "\r\n");
  return value;
}

// A statement that begins with "insert" or "replace" (any case): it adds a record.
bool IsInsertStatement(std::string_view statement) {
  const std::size_t begin = statement.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return false;
  const std::string start = Lower(statement.substr(begin, 7));
  return start.starts_with("insert") || start.starts_with("replace");
}

JsonObject ParseReply(const std::string& reply) {
  JsonObject json;
  InitJsonObject(json);
  if (!json.Parse(reply)) json.Clear();
  return json;
}

}  // namespace

bool IsMultiLineMember(std::string_view name) {
  // Without the remarks' old fixed list, an operator's second line in a progress, a complaint or a
  // card came back as a literal backslash-n, and the next save stored it so.
  for (std::string_view member : {"BZ", "wxsjBZ", "KF", "FYNR", "TZNR", "HFNR", "NR"})
    if (name == member) return true;
  return false;
}

void DataClient::SetLastError(std::string text) {
  std::lock_guard lock(error_mutex_);
  last_error_ = std::move(text);
}

std::string DataClient::GetLastError() const {
  std::lock_guard lock(error_mutex_);
  return last_error_;
}

bool DataClient::AcceptReply(const std::string& reply) {
  JsonObject json = ParseReply(reply);
  if (json.GetValue("code") == "200") return true;
  SetLastError(json.GetValue("message"));
  return false;
}

std::string DataClient::ExecuteUpdate(std::string_view statement) {
  SetLastError("");
  // The statement's leading word decides: a part named "Delete键" or a remark "delete later" in an
  // insert is no update without a condition.
  std::string lower = Lower(statement);
  if (!Contains(lower, "where") && IsUpdateOrDeleteStatement(statement)) {
    std::string refusal = "更新语句中没有where关键字\r\n\r\n  " + std::string(statement);
    SetLastError(refusal);
    return refusal;
  }
  if (std::string refusal = RefuseUnheldWrites({std::string(statement)}); !refusal.empty()) {
    SetLastError(refusal);
    return refusal;
  }
  std::string request = "sign=upd&sql=" + std::string(statement);
  // An insert is a save that a lost reply must not make twice. Another insert (another record, or
  // the same one typed again after a stored one) takes a key of its own.
  std::string key;
  std::string content;
  if (IsInsertStatement(statement)) {
    content = SaveContent({std::string(statement)});
    std::lock_guard lock(unknown_insert_mutex_);
    key = content == unknown_insert_content_ ? unknown_insert_key_ : NewSaveKey();
    unknown_insert_key_.clear();
    unknown_insert_content_.clear();
    request += "&savekey=" + key;
  }
  std::string reply = Request(request);
  if (!AcceptReply(reply)) {
    if (!key.empty() && GetLastError() == kResultUnknownText) {
      std::lock_guard lock(unknown_insert_mutex_);
      unknown_insert_key_ = std::move(key);
      unknown_insert_content_ = std::move(content);
    }
    return GetLastError();
  }
  return ParseReply(reply).GetValue("data[0].id");
}

bool DataClient::RepeatsStoredInsert(std::string_view statement) {
  if (!IsInsertStatement(statement)) return false;
  std::string key;
  {
    std::lock_guard lock(unknown_insert_mutex_);
    if (unknown_insert_key_.empty() || SaveContent({std::string(statement)}) != unknown_insert_content_)
      return false;
    key = unknown_insert_key_;
  }
  return SaveKeyStored(key);
}

bool DataClient::SaveKeyStored(std::string_view key) {
  // A key is letters and digits only (NewSaveKey); the host's table answers a stored save by its reply.
  return Select("select SKEY from " + std::string(kSaveKeyTableName) + " where SKEY = '" +
                EscapeSqlText(key) + "' and REPLY is not null")
             .GetCount() > 0;
}

RowSet DataClient::QueryRows(std::string& text) {
  SetLastError("");
  RowSet rows;
  std::string reply = Request(text);
  if (!AcceptReply(reply)) return rows;
  JsonObject json = ParseReply(reply);
  const int count = json.GetArrayLength("data");
  std::vector<std::string> names;
  for (int i = 0; i < count && names.empty(); ++i)
    names = json.GetMemberNames("data[" + std::to_string(i) + "]");
  Row row;
  for (int i = 0; i < count; ++i) {
    const std::string element = "data[" + std::to_string(i) + "].";
    for (const auto& name : names) {
      std::string value = json.GetValue(element + name);
      row.Set(name, IsMultiLineMember(name) ? RestoreLineBreaks(std::move(value)) : value);
    }
    rows.Append(row);
    row.Clear();
  }
  return rows;
}

std::string DataClient::RequestChecked(std::string& text) {
  SetLastError("");
  std::string reply = Request(text);
  AcceptReply(reply);
  return reply;
}

RowSet DataClient::Select(std::string_view sql) {
  std::string request = "sign=select&sql=" + std::string(sql);
  return QueryRows(request);
}

Row DataClient::SelectFirst(std::string_view sql) {
  RowSet rows = Select(sql);
  return rows.GetCount() > 0 ? rows.GetItem(1) : Row();
}

std::string NewSaveKey() {
  std::random_device random;
  std::string key;
  char digits[9];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
    key += digits;
  }
  return key;
}

std::string DataClient::ExecuteBatch(const std::vector<std::string>& statements, std::string_view save_key) {
  SetLastError("");
  std::string fields;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const std::string& statement = statements[i];
    if (!Contains(statement, "where") && IsUpdateOrDeleteStatement(statement)) {
      std::string refusal = "更新 或 删除 语句中没有【where】关键字。\r\n\r\n  " + statement;
      SetLastError(refusal);
      return refusal;
    }
    fields += "&sql" + std::to_string(i + 1) + "=" + statement;
  }
  if (fields.empty()) {
    SetLastError("没有sql语句");
    return "没有sql语句";
  }
  if (std::string refusal = RefuseUnheldWrites(statements); !refusal.empty()) {
    SetLastError(refusal);
    return refusal;
  }
  std::string request = "sign=begin" + fields;
  if (!save_key.empty()) request += "&savekey=" + std::string(save_key);
  std::string reply = Request(request);
  return AcceptReply(reply) ? reply : GetLastError();
}

long long DataClient::CountRows(std::string& statement) {
  statement = CountQueryFor(statement);
  return LeadingInteger(SelectFirst(statement).Get("count"));
}

std::string DataClient::PostForm(std::string_view body, std::string_view url) {
  HttpRequest post;
  post.Open("POST", url);
  post.SetRequestHeader("Accept", "*/*");
  post.SetRequestHeader("Accept-Language", "zh-CN");
  post.SetRequestHeader("User-Agent",
                        "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");
  post.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  post.SetRequestHeader("Accept-Encoding", "deflate");
  post.SetRequestHeader("Connection", "Keep-Alive");
  post.SetRequestHeader("Cache-Control", "no-cache");
  post.Send(body);
  return post.GetResponseBody();
}

}  // namespace vz
