// The three query verbs of SqlHandler. Their data is composed as JSON text directly (the form the
// reply's JSON writer would give it), so a result is not parsed again on its way out.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base64.h"
#include "common/json_object.h"
#include "common/row.h"
#include "common/text.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/reply.h"
#include "server/request/sql_handler.h"

namespace vz {
namespace {

constexpr std::string_view kSeparator = "‥";

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Columns whose values the clients store escaped for their own script readers.
bool IsEscapedColumn(std::string_view name) {
  return name == "BZ" || name == "SZ" || name == "BBWB";
}

// Line breaks become the two characters backslash and "n". With `pair_as_one` a CR LF pair gives one
// such pair; otherwise the CR and the LF each give one.
std::string LineBreaksAsBackslashN(std::string_view value, bool pair_as_one) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\r' && c != '\n') {
      out.push_back(c);
      continue;
    }
    if (pair_as_one && c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    out += "\\n";
  }
  return out;
}

// True for a text that JsonQuote writes unchanged between its quotes: printable ASCII other than
// the quote and the backslash, and characters U+3000 to U+CFFF (CJK text), which are never escaped.
// Runs of plain ASCII are checked eight bytes at a time: a select answer checks every value it sends.
bool NeedsNoEscape(std::string_view value) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto has_zero_byte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  const auto* p = reinterpret_cast<const unsigned char*>(value.data());
  const auto* end = p + value.size();
  while (p < end) {
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      // No byte at or above 0x80, none below 0x20 (the subtraction sets the high bit of the lowest
      // such byte), none equal to 0x7F, the quote or the backslash.
      if ((word & kHighs) == 0 && ((word - kOnes * 0x20) & kHighs) == 0 && !has_zero_byte(word ^ (kOnes * 0x7F)) &&
          !has_zero_byte(word ^ (kOnes * '"')) && !has_zero_byte(word ^ (kOnes * '\\'))) {
        p += 8;
        continue;
      }
    }
    if (*p >= 0x20 && *p < 0x7F && *p != '"' && *p != '\\') {
      ++p;
    } else if (*p >= 0xE3 && *p <= 0xEC && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      p += 3;
    } else {
      return false;
    }
  }
  return true;
}

// Writes a reply text through a cursor: the text is sized once for the expected answer, grows
// seldom, and is cut to what was written at the end; a select answer appends thousands of pieces.
class ReplyWriter {
 public:
  ReplyWriter(std::string& out, std::size_t room) : out_(out), used_(out.size()) { out_.resize(used_ + room); }
  ~ReplyWriter() { out_.resize(used_); }
  ReplyWriter(const ReplyWriter&) = delete;
  ReplyWriter& operator=(const ReplyWriter&) = delete;

  void Append(std::string_view text) {
    char* at = Room(text.size());
    std::memcpy(at, text.data(), text.size());
  }
  void Append(char c) { *Room(1) = c; }
  // Room for `bytes` more bytes, counted as written.
  char* Room(std::size_t bytes) {
    if (used_ + bytes > out_.size()) out_.resize(std::max(out_.size() * 2, used_ + bytes));
    char* at = out_.data() + used_;
    used_ += bytes;
    return at;
  }

 private:
  std::string& out_;
  std::size_t used_;
};

// Appends the value as a JSON string, exactly as JsonQuote writes it; most values are copied
// straight into the answer without a temporary.
void AppendJsonString(std::string& out, std::string_view value) {
  if (!NeedsNoEscape(value)) {
    out += JsonQuote(value);
    return;
  }
  out += '"';
  out += value;
  out += '"';
}

// A member of a `select` row: `prefix` (the separator, the quoted name, the colon and the opening
// quote), then the value as a JSON string with its line breaks written as backslash-n. `raw` is the
// stored value, which ends at its first zero byte.
void AppendMember(ReplyWriter& out, std::string_view prefix, std::string_view raw) {
  if (NeedsNoEscape(raw)) {  // also true only for a value without zero bytes
    char* at = out.Room(prefix.size() + raw.size() + 1);
    std::memcpy(at, prefix.data(), prefix.size());
    std::memcpy(at + prefix.size(), raw.data(), raw.size());
    at[prefix.size() + raw.size()] = '"';
    return;
  }
  out.Append(prefix.substr(0, prefix.size() - 1));
  out.Append(JsonQuote(LineBreaksAsBackslashN(raw.substr(0, raw.find('\0')), true)));
}

// A backslash before each backslash and each single quote.
std::string EscapeBackslashesAndQuotes(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 8);
  for (char c : value) {
    if (c == '\\' || c == '\'') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// A result read as the verbs see it: each column has its name without blanks at both ends, and its
// value is that of the first column bearing the same name; NULL reads as the empty text and a value
// ends at its first zero byte.
class ResultColumns {
 public:
  explicit ResultColumns(const MysqlRowView& result) : result_(result) {
    names_.reserve(result.fields().size());
    for (const std::string& field : result.fields()) names_.push_back(Trim(field));
    for (std::size_t i = 0; i < names_.size(); ++i) {
      std::size_t first = 0;
      while (!SameNameIgnoringCase(names_[first], names_[i])) ++first;
      source_.push_back(first);
    }
  }

  std::size_t count() const { return names_.size(); }
  const std::string& name(std::size_t column) const { return names_[column]; }
  const std::string& raw_name(std::size_t column) const { return result_.fields()[column]; }
  std::string_view value(std::size_t row, std::size_t column) const {
    const std::string_view text = raw_value(row, column);
    return text.substr(0, text.find('\0'));
  }
  // The value as stored, zero bytes included.
  std::string_view raw_value(std::size_t row, std::size_t column) const {
    return result_.value(row, source_[column]).value_or(std::string_view());
  }

 private:
  const MysqlRowView& result_;
  std::vector<std::string> names_;
  std::vector<std::size_t> source_;
};

// The success reply is written in one text: this opening, the data's JSON list body, then "]}".
// `room` is what the body is expected to need, so the text grows at most once or twice.
std::string OpenDataReply(std::size_t room) {
  std::string reply;
  reply.reserve(room + 48);
  reply += R"({"code":"200","message":"","data":[)";
  return reply;
}

std::string CloseDataReply(std::string& reply) {
  reply += "]}";
  return std::move(reply);
}

std::string FailureReply(std::string_view message) {
  return BuildReply("300", message, "", true);
}

// Runs the statement for a query verb; nothing with the failure reply in `failure`.
std::optional<MysqlRowView> RunQuery(std::string_view sql, MysqlConnection* mysql, std::string& failure) {
  if (mysql == nullptr || !mysql->connected()) {
    failure = FailureReply(kNoMysqlConnectionMessage);
    return std::nullopt;
  }
  std::optional<MysqlRowView> result = mysql->QueryView(sql);
  if (!result) failure = FailureReply(mysql->error());
  return result;
}

}  // namespace

std::string SqlHandler::Select(std::string_view sql, MysqlConnection* mysql) {
  std::string failure;
  std::optional<MysqlRowView> result = RunQuery(sql, mysql, failure);
  if (!result) return failure;
  const ResultColumns columns(*result);
  // A name given twice makes one member, in the place of its first column.
  std::vector<std::size_t> members;
  // Each member's text before its value: the comma or brace before it, its name and `:"`.
  std::vector<std::string> prefixes;
  for (std::size_t i = 0; i < columns.count(); ++i) {
    bool repeated = false;
    for (std::size_t earlier : members) repeated = repeated || columns.name(earlier) == columns.name(i);
    if (repeated) continue;
    prefixes.push_back((members.empty() ? "{" : ",") + JsonQuote(columns.name(i)) + ":\"");
    members.push_back(i);
  }
  std::size_t prefix_bytes = 0;
  for (const std::string& prefix : prefixes) prefix_bytes += prefix.size() + 1;
  const std::size_t room = result->value_bytes() + result->row_count() * (prefix_bytes + 3);
  std::string reply = OpenDataReply(room);
  {
    ReplyWriter out(reply, room);
    for (std::size_t row = 0; row < result->row_count(); ++row) {
      if (row > 0) out.Append(',');
      for (std::size_t m = 0; m < members.size(); ++m) {
        AppendMember(out, prefixes[m], columns.raw_value(row, members[m]));
      }
      out.Append(members.empty() ? std::string_view("{}") : std::string_view("}"));
    }
  }
  return CloseDataReply(reply);
}

std::string SqlHandler::SelectCompact(std::string_view sql, MysqlConnection* mysql) {
  std::string failure;
  std::optional<MysqlRowView> result = RunQuery(sql, mysql, failure);
  if (!result) return failure;
  const ResultColumns columns(*result);
  std::string column_list;
  for (std::size_t i = 0; i < columns.count(); ++i) {
    column_list += kSeparator;
    column_list += columns.raw_name(i);
  }
  std::string reply =
      OpenDataReply(result->value_bytes() * 2 + result->row_count() * (columns.count() * 3 + 16));
  reply += "{" + JsonQuote("字段组") + ":" + JsonQuote(column_list);
  std::string text;
  for (std::size_t row = 0; row < result->row_count(); ++row) {
    text.clear();
    for (std::size_t i = 0; i < columns.count(); ++i) {
      text += kSeparator;
      // Quotes and backslashes travel as stored; only line breaks are written as backslash-n.
      text += LineBreaksAsBackslashN(columns.value(row, i), IsEscapedColumn(columns.name(i)));
    }
    reply += ",";
    reply += JsonQuote("第" + std::to_string(row + 1) + "条");
    reply += ":";
    AppendJsonString(reply, text);
  }
  reply += "}";
  return CloseDataReply(reply);
}

std::string SqlHandler::SelectMap(std::string_view sql, MysqlConnection* mysql) {
  std::string failure;
  std::optional<MysqlRowView> result = RunQuery(sql, mysql, failure);
  if (!result) return failure;
  const ResultColumns columns(*result);
  // Base64 makes four bytes of three; the index adds each name and six bytes per value.
  std::string reply =
      OpenDataReply(result->value_bytes() * 3 / 2 + result->row_count() * (columns.count() * 24 + 48));
  Row row;
  RowBuffers buffers;
  for (std::size_t n = 0; n < result->row_count(); ++n) {
    row.Clear();
    for (std::size_t i = 0; i < columns.count(); ++i) {
      std::string_view value = columns.value(n, i);
      if (IsEscapedColumn(columns.name(i))) {
        row.Set(columns.name(i), EscapeBackslashesAndQuotes(value));
      } else {
        row.Set(columns.name(i), value);
      }
    }
    // A value beyond the format's 16-bit offsets, or a name holding a comma, would be misread by
    // every reader.
    if (!row.ToBuffers(RowEncoding::kGbk, buffers)) {
      return FailureReply("第" + std::to_string(n + 1) + "行不能写成行缓冲格式：数据过长或字段名含逗号");
    }
    if (n > 0) reply += ',';
    reply += R"({"map)" + std::to_string(n + 1) + R"(":{"key":")";
    reply += EncodeBase64(buffers.index);
    reply += R"(","val":")";
    reply += EncodeBase64(buffers.data);
    reply += R"("}})";
  }
  return CloseDataReply(reply);
}

}  // namespace vz
