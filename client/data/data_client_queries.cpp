// The reading and writing operations of DataClient: replies become rows, ids, counts or texts.
#include <algorithm>
#include <cstdio>
#include <random>

#include "client/data/count_query.h"
#include "client/data/data_client.h"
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

JsonObject ParseReply(const std::string& reply) {
  JsonObject json;
  InitJsonObject(json);
  if (!json.Parse(reply)) json.Clear();
  return json;
}

std::string LowerWord(std::string_view text) {
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == '`') break;
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return word;
}

// The words of a statement after its leading blanks, lower case: "insert", "into", "wxsj".
std::vector<std::string> LeadingWords(std::string_view statement, std::size_t count) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (words.size() < count) {
    at = statement.find_first_not_of(" \t\r\n", at);
    if (at == std::string_view::npos) break;
    std::string word = LowerWord(statement.substr(at));
    if (word.empty()) break;
    at += word.size();
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace

bool BatchTakesSaveKey(const std::vector<std::string>& statements) {
  bool writes = false;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    std::string_view text = statements[i];
    // The host's directives (numbering, stock moves) write within the batch's transaction.
    if (text.starts_with("clBH,") || text.starts_with("clbasebh,") || text.starts_with("_pjkc,")) {
      writes = true;
      continue;
    }
    // A registration "_name_ insert ...": the statement after the name.
    if (text.starts_with("_")) {
      const std::size_t close = text.find('_', 1);
      text.remove_prefix(close == std::string_view::npos ? text.size() : close + 1);
    }
    const std::vector<std::string> words = LeadingWords(text, 1);
    if (words.empty()) continue;
    const std::string& verb = words[0];
    if (verb == "select" || verb == "begin") continue;  // reads and holds
    // The batch's table lock, first, and its unlock, last (the host takes them nowhere else).
    if ((verb == "lock" && i == 0) || (verb == "unlock" && i + 1 == statements.size())) continue;
    if (verb != "insert" && verb != "replace" && verb != "delete" && verb != "update") return false;
    writes = true;
  }
  return writes;
}

bool IsMultiLineMember(std::string_view name) {
  // Any text an operator types may hold a second line (a fault reported, a result, a remark): read as a
  // literal backslash-n it would be stored so by the next save. Only texts the programs store for
  // themselves keep a backslash-n as it stands: layouts and settings (SZ), print templates (BBWB) and
  // picture paths (LJ), where it is part of a JSON escape or a path.
  for (std::string_view member : {"SZ", "BBWB", "LJ"})
    if (name == member) return false;
  return true;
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
  // Every statement through `upd` writes: it goes with a key of its own, so that the sender can send it
  // again after a lost reply and the host answers it once.
  std::string request = "sign=upd&sql=" + std::string(statement) + "&savekey=" + NewSaveKey();
  std::string reply = Request(request);
  if (!AcceptReply(reply)) return GetLastError();
  return ParseReply(reply).GetValue("data[0].id");
}

RowSet DataClient::QueryRows(std::string& text) {
  SetLastError("");
  return RowsOfReply(Request(text));
}

RowSet DataClient::RowsOfReply(const std::string& reply) {
  RowSet rows;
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

std::string DataClient::ExecuteBatch(const std::vector<std::string>& statements) {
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
  if (BatchTakesSaveKey(statements)) request += "&savekey=" + NewSaveKey();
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
