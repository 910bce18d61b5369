#include "client/data/query_runner.h"

#include "client/data/data_client.h"
#include "common/text.h"

#include <cctype>
#include <string>
#include <vector>

namespace vz {
namespace {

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

std::string SaveShape(const std::vector<std::string>& statements) {
  std::string numbered;
  std::string first_write;
  for (const std::string& statement : statements) {
    std::string_view text = statement;
    // A numbering directive: "clBH,_name_,[自动],<kind>,".
    if (text.starts_with("clBH,")) {
      const std::size_t kind_start = text.find(',', text.find(',', 5) + 1);
      const std::size_t kind_end = text.find(',', kind_start + 1);
      if (kind_start != std::string_view::npos)
        numbered += "number " + std::string(text.substr(kind_start + 1, kind_end - kind_start - 1)) + ";";
      continue;
    }
    if (text.starts_with("clbasebh,")) continue;
    if (text.starts_with("_pjkc,")) {
      if (first_write.empty()) first_write = "stock";
      continue;
    }
    // A registration "_name_ insert ...": the statement after the name.
    if (text.starts_with("_")) {
      const std::size_t close = text.find('_', 1);
      text.remove_prefix(close == std::string_view::npos ? text.size() : close + 1);
    }
    const std::vector<std::string> words = LeadingWords(text, 3);
    if (words.empty()) continue;
    const std::string& verb = words[0];
    if (verb == "select" || verb == "begin") continue;  // reads and holds
    std::string table;
    if (verb == "insert" || verb == "replace" || verb == "delete") {
      table = words.size() > 1 && (words[1] == "into" || words[1] == "from") ? (words.size() > 2 ? words[2] : "")
                                                                           : (words.size() > 1 ? words[1] : "");
    } else if (verb == "update") {
      table = words.size() > 1 ? words[1] : "";
    } else {
      return {};
    }
    if (first_write.empty()) first_write = verb + " " + table;
  }
  return numbered.empty() ? first_write : numbered;
}

std::string SaveContent(const std::vector<std::string>& statements) {
  // Stamps taken from the clock at each press ("2026-12-16 09:05:31") differ between two presses of
  // the same document; every typed value stays.
  const auto digits = [](std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return false;
    for (std::size_t i = at; i < at + count; ++i)
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
  };
  // A new document's records are registered under a name ("_invoiceid_ insert ..."): those say which
  // document it is, while its lines may take values the window works out at each press (a cost price).
  // "_invoiceid_ insert ...", not a directive such as "_pjkc,7001,603,...".
  const auto is_registration = [](std::string_view text) {
    if (!text.starts_with("_")) return false;
    const std::size_t close = text.find('_', 1);
    return close != std::string_view::npos && close + 1 < text.size() && text[close + 1] == ' ' &&
           text.substr(1, close - 1).find(',') == std::string_view::npos;
  };
  bool registered = false;
  for (const std::string& statement : statements) registered = registered || is_registration(statement);
  std::string content;
  for (const std::string& statement : statements) {
    if (registered && !is_registration(statement)) continue;
    const std::string_view text = statement;
    for (std::size_t at = 0; at < text.size();) {
      if (digits(text, at, 4) && at + 10 <= text.size() && text[at + 4] == '-' && digits(text, at + 5, 2) &&
          text[at + 7] == '-' && digits(text, at + 8, 2)) {
        at += 10;
        if (at + 6 <= text.size() && text[at] == ' ' && digits(text, at + 1, 2) && text[at + 3] == ':' &&
            digits(text, at + 4, 2)) {
          at += 6;
          if (at + 3 <= text.size() && text[at] == ':' && digits(text, at + 1, 2)) at += 3;
        }
        content += "<stamp>";
        continue;
      }
      content += text[at++];
    }
    content += '\n';
  }
  return content;
}


Row QueryRunner::SelectRow(std::string_view sql) {
  return client_.SelectFirst(sql);
}

RowSet QueryRunner::SelectRows(std::string_view sql) {
  return client_.Select(sql);
}

Pager QueryRunner::QueryPage(PageState& state) {
  const int offset = state.ComputeOffset();
  const int size = state.GetPageSize();
  std::string sql = state.GetSql();
  PageResult page;
  if (const PageState::PageQuery& query = state.GetPageQuery()) {
    // The page goes first and the count second, as in SelectPage; a page that counts its select as it
    // goes needs no second pass over the rows.
    const RowSet rows = SelectRows(query(offset, size));
    const std::string counted = rows.GetCount() > 0 ? rows.GetItem(1).Get(kPageTotalColumn) : std::string();
    page.SetRows(rows);
    page.SetTotal(counted.empty() ? CountRows(sql) : LeadingInteger(counted));
  } else {
    page = SelectPage(offset, size, sql);
  }
  Pager pager;
  pager.SetCurrentPage(state.GetPage());
  pager.SetRows(page.GetRows());
  pager.SetPageSize(state.GetPageSize());
  pager.SetTotal(page.GetTotal());
  return pager;
}

PageResult QueryRunner::SelectPage(int offset, int count, std::string& sql) {
  // The page goes first and the count second, so the last error is the count's.
  RowSet rows = SelectRowsLimit(offset, count, sql);
  long long total = CountRows(sql);
  PageResult result;
  result.SetRows(rows);
  result.SetTotal(total);
  return result;
}

RowSet QueryRunner::SelectRowsLimit(int offset, int count, std::string& sql) {
  return SelectRows(sql + " limit " + std::to_string(offset) + "," + std::to_string(count));
}

long long QueryRunner::CountRows(std::string& sql) {
  return client_.CountRows(sql);
}

std::string QueryRunner::ExecuteBatch(const std::vector<std::string>& statements) {
  const std::string shape = SaveShape(statements);
  // Only the same save sent again takes the lost one's key: another document of the same kind (typed
  // after 新增, or in another window sharing this runner) must be stored, not answered with the first.
  const std::string content = shape.empty() ? std::string() : SaveContent(statements);
  std::string key;
  if (!shape.empty())
    key = shape == unknown_shape_ && content == unknown_content_ ? unknown_key_ : NewSaveKey();
  unknown_key_.clear();
  unknown_shape_.clear();
  unknown_content_.clear();
  std::string reply = client_.ExecuteBatch(statements, key);
  if (!key.empty() && client_.GetLastError() == kResultUnknownText) {
    unknown_key_ = std::move(key);
    unknown_shape_ = shape;
    unknown_content_ = content;
  }
  return reply;
}

bool QueryRunner::RepeatsStoredSave(const std::vector<std::string>& statements) {
  if (unknown_key_.empty()) return false;
  const std::string shape = SaveShape(statements);
  if (shape != unknown_shape_ || SaveContent(statements) != unknown_content_) return false;
  return client_.SaveKeyStored(unknown_key_);
}

std::string QueryRunner::ReportLastError(int show) {
  std::string error = client_.GetLastError();
  if (show == 1 && !error.empty() && show_message_) show_message_(error);
  return error;
}

}  // namespace vz
