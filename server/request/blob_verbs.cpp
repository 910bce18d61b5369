// The binary verbs of SqlHandler: `saveblob` writes Base64 bytes into one column, `readblob` answers
// every value as Base64, and `intofiles` answers a query's export file as Base64.
//
// The company accounts cannot write files on the database server (that would let one company read
// another's exports), so `intofiles` does not hand its statement to the server's INTO OUTFILE: the
// host runs the query itself on the caller's connection and writes the bytes that the server would
// have put into the file (tab-separated fields, backslash escapes, \N for NULL, or the FIELDS and
// LINES options the statement gives) straight into the reply. No file is made. Text columns keep each
// GBK character whole; binary columns (BLOB, VARBINARY) are bytes, escaped one by one, so a picture's
// byte 0x81 before a NUL, tab or line feed is not taken for the start of a character.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base64.h"
#include "common/json_object.h"
#include "common/text.h"
#include "server/mysql/client_statements.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/reply.h"
#include "server/request/reply_memory.h"
#include "server/request/request_message.h"
#include "server/request/sql_handler.h"

namespace vz {
namespace {

// A saveblob whose row another desk deleted meanwhile.
constexpr std::string_view kBlobRowGoneText = "此记录已被删除，不能保存！";

std::string NoMysqlConnectionReply() {
  return BuildReply("400", kNoMysqlConnectionMessage);
}

std::string HexLiteral(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "0x";
  out.reserve(2 + bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
  }
  return out;
}

// --- the INTO OUTFILE clause of an export statement

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// A reader of the statement's tokens that steps over quoted texts and comments.
class StatementScanner {
 public:
  explicit StatementScanner(std::string_view text) : text_(text) {}

  std::size_t position() const { return pos_; }
  void SkipBlanks() {
    while (pos_ < text_.size()) {
      if (std::isspace(static_cast<unsigned char>(text_[pos_]))) {
        ++pos_;
      } else if (text_.substr(pos_, 2) == "/*") {
        const std::size_t end = text_.find("*/", pos_ + 2);
        pos_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else {
        return;
      }
    }
  }
  // The keyword (any case) as a whole word at the position; steps over it.
  bool Word(std::string_view word) {
    SkipBlanks();
    if (text_.size() - pos_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (std::toupper(static_cast<unsigned char>(text_[pos_ + i])) != word[i]) return false;
    }
    if (pos_ + word.size() < text_.size() && IsWordChar(text_[pos_ + word.size()])) return false;
    pos_ += word.size();
    return true;
  }
  // A quoted SQL text ('...' or "...", with doubled quotes and backslash escapes); its value.
  std::optional<std::string> Quoted() {
    SkipBlanks();
    if (pos_ >= text_.size() || (text_[pos_] != '\'' && text_[pos_] != '"')) return std::nullopt;
    const char quote = text_[pos_];
    std::string value;
    for (std::size_t i = pos_ + 1; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '\\' && i + 1 < text_.size()) {
        value += MariadbUnescaped(text_[++i]);
      } else if (c == quote && i + 1 < text_.size() && text_[i + 1] == quote) {
        value += quote;
        ++i;
      } else if (c == quote) {
        pos_ = i + 1;
        return value;
      } else {
        value += c;
      }
    }
    return std::nullopt;
  }
  // A plain name (a character set).
  std::string Name() {
    SkipBlanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsWordChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }
  // Moves to the start of the next "INTO OUTFILE" outside quoted texts, identifiers and comments.
  bool FindIntoOutfile() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\'' || c == '"') {
        if (!Quoted()) return false;
      } else if (c == '`') {
        const std::size_t end = text_.find('`', pos_ + 1);
        if (end == std::string_view::npos) return false;
        pos_ = end + 1;
      } else if (text_.substr(pos_, 2) == "/*" || std::isspace(static_cast<unsigned char>(c))) {
        SkipBlanks();
      } else if (IsWordChar(c)) {
        const std::size_t start = pos_;
        if (Word("INTO") && Word("OUTFILE")) {
          pos_ = start;
          return true;
        }
        pos_ = start;
        while (pos_ < text_.size() && IsWordChar(text_[pos_])) ++pos_;
      } else {
        ++pos_;
      }
    }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The export options of INTO OUTFILE, with the server's defaults.
struct ExportFormat {
  std::string character_set;  // empty: the values' own bytes
  std::string field_end = "\t";
  std::string enclosure;
  std::string escape = "\\";
  std::string line_start;
  std::string line_end = "\n";
};

struct ExportStatement {
  std::string query;  // the statement without its INTO OUTFILE clause
  ExportFormat format;
};

// Takes the INTO OUTFILE clause with its options out of the statement. Nothing when the statement
// has no such clause; the failure text when the clause cannot be read.
std::optional<ExportStatement> SplitExport(std::string_view sql, std::string& failure) {
  StatementScanner scan(sql);
  if (!scan.FindIntoOutfile()) return std::nullopt;
  const std::size_t clause_start = scan.position();
  ExportStatement out;
  auto bad = [&](std::string_view what) {
    failure = "导出语句错误：" + std::string(what);
    return std::nullopt;
  };
  if (!scan.Word("INTO") || !scan.Word("OUTFILE") || !scan.Quoted()) return bad("INTO OUTFILE");
  ExportFormat& format = out.format;
  if (scan.Word("CHARACTER")) {
    if (!scan.Word("SET")) return bad("CHARACTER SET");
    format.character_set = scan.Name();
  } else if (scan.Word("CHARSET")) {
    format.character_set = scan.Name();
  }
  if (!format.character_set.empty() && !IsPlainIdentifier(format.character_set)) return bad("CHARACTER SET");
  if (scan.Word("FIELDS") || scan.Word("COLUMNS")) {
    bool any = false;
    while (true) {
      std::string* target = nullptr;
      if (scan.Word("TERMINATED")) {
        target = &format.field_end;
      } else if (scan.Word("ENCLOSED")) {
        target = &format.enclosure;
      } else if (scan.Word("ESCAPED")) {
        target = &format.escape;
      } else if (scan.Word("OPTIONALLY")) {
        // Enclosing only the text columns needs the column types, which the rows do not carry.
        return bad("OPTIONALLY ENCLOSED BY");
      } else {
        break;
      }
      std::optional<std::string> value;
      if (!scan.Word("BY") || !(value = scan.Quoted())) return bad("FIELDS");
      *target = *value;
      any = true;
    }
    if (!any || format.escape.size() > 1 || format.enclosure.size() > 1) return bad("FIELDS");
  }
  if (scan.Word("LINES")) {
    bool any = false;
    while (true) {
      std::string* target = nullptr;
      if (scan.Word("STARTING")) {
        target = &format.line_start;
      } else if (scan.Word("TERMINATED")) {
        target = &format.line_end;
      } else {
        break;
      }
      std::optional<std::string> value;
      if (!scan.Word("BY") || !(value = scan.Quoted())) return bad("LINES");
      *target = *value;
      any = true;
    }
    if (!any) return bad("LINES");
  }
  out.query = std::string(sql.substr(0, clause_start)) + " " + std::string(sql.substr(scan.position()));
  return out;
}

// The export runs a query only: the verb must not become a way around the checks of `upd`.
bool IsQuery(std::string_view statement) {
  StatementScanner scan(statement);
  scan.SkipBlanks();
  if (scan.position() < statement.size() && statement[scan.position()] == '(') return true;
  return scan.Word("SELECT") || scan.Word("WITH");
}

bool IsGbkFamily(std::string_view character_set) {
  std::string lower;
  for (char c : character_set) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "gbk" || lower == "gb2312" || lower == "gb18030";
}

// One value as the server writes it into an export file.
void AppendExportValue(std::string& out, std::optional<std::string_view> value, const ExportFormat& format,
                       bool gbk) {
  if (!value) {
    out += format.escape.empty() ? "NULL" : format.escape + "N";
    return;
  }
  out += format.enclosure;
  const std::string_view bytes = *value;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // The second byte of a GBK character in a text may look like a backslash; it is never escaped.
    if (gbk && static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) <= 0xFE &&
        i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0x40 &&
        static_cast<unsigned char>(bytes[i + 1]) != 0x7F &&
        static_cast<unsigned char>(bytes[i + 1]) != 0xFF) {
      out += c;
      out += bytes[++i];
      continue;
    }
    if (!format.escape.empty()) {
      const bool special =
          c == format.escape[0] || c == '\0' || (!format.enclosure.empty() && c == format.enclosure[0]) ||
          (format.enclosure.empty() && !format.field_end.empty() && c == format.field_end[0]) ||
          (format.enclosure.empty() && !format.line_end.empty() && c == format.line_end[0]);
      if (special) {
        out += format.escape;
        out += c == '\0' ? '0' : c;
        continue;
      }
    }
    out += c;
  }
  out += format.enclosure;
}

// The export's reply: the file's bytes as Base64 in the data member "img". The rows are read as they
// come; each row's line is written into the file's bytes and every whole three of them into the reply,
// which holds its room in the claim first. Nothing, with the refusal or the failure in `failure`, when
// the claim refuses or the query fails.
std::optional<std::string> ExportReply(MysqlConnection& mysql, const std::string& query,
                                       const ExportFormat& format, ReplyClaim* claim, std::string& failure) {
  std::optional<MysqlRowStream> result = mysql.QueryStream(query);
  if (!result) {
    failure = mysql.error();
    return std::nullopt;
  }
  // Without a conversion the server keeps each value in its column's character set, which is GBK in
  // a company database, and never splits its characters when escaping.
  const bool gbk =
      format.character_set.empty() || format.character_set == "binary" || IsGbkFamily(format.character_set);
  const std::vector<bool>& binary = result->binary();
  ClaimedText reply(claim);
  const auto refused = [&] {
    failure = claim->refusal();
    reply = ClaimedText(nullptr);
    claim->Release();
    while (result->Next()) {
    }
    return std::nullopt;
  };
  // The bytes of the file not yet encoded: fewer than three after each row.
  std::string bytes;
  const auto encode = [&](std::size_t whole) {
    if (!reply.Reserve(whole / 3 * 4)) return false;
    const bool appended = reply.Append(EncodeBase64(std::string_view(bytes).substr(0, whole)));
    bytes.erase(0, whole);
    return appended;
  };
  if (!reply.Append(R"({"code":"200","message":"","data":[{"img":")")) return refused();
  while (result->Next()) {
    bytes += format.line_start;
    for (std::size_t i = 0; i < result->fields().size(); ++i) {
      if (i > 0) bytes += format.field_end;
      AppendExportValue(bytes, result->value(i), format, gbk && !(i < binary.size() && binary[i]));
    }
    bytes += format.line_end;
    if (!encode(bytes.size() / 3 * 3)) return refused();
  }
  if (result->failed()) {
    failure = mysql.error();
    return std::nullopt;
  }
  if (!encode(bytes.size()) || !reply.Append(R"("}]})")) return refused();
  return reply.Take();
}

}  // namespace

std::string SqlHandler::SaveBlob(const ConnectionRecord& record, std::string_view request) {
  const std::string table = ExtractField(request, "table");
  const std::string column = ExtractField(request, "columns");
  const std::string where = ExtractField(request, "where");
  const std::string values = ExtractField(request, "values");
  // Table and column are names from outside: only plain identifiers stand in the statement.
  if (where.empty() || !IsPlainIdentifier(table) || !IsPlainIdentifier(column))
    return BuildReply("300", "获取接收信息失败！");
  std::string bytes;
  // Text that does not decode writes nothing rather than emptying the column.
  if (!TryDecodeBase64(values, bytes)) return BuildReply("300", "获取接收信息失败！");
  // The holds of what the sender showed, each a hold and nothing else.
  const std::optional<std::vector<std::string>> holds = RequestHolds(request);
  if (!holds) return BuildReply("300", "获取接收信息失败！");
  if (!record.mysql) return NoMysqlConnectionReply();
  MysqlConnection& mysql = *record.mysql;
  const std::string value = bytes.empty() ? std::string("''") : HexLiteral(bytes);
  const std::string statement = "update " + table + " set " + column + "=" + value + " where " + where;
  // The condition is the sender's text: the whole statement is one a verb that writes may send.
  if (std::string refusal = ClientStatementRefusal(statement, ClientVerbKind::kWrites); !refusal.empty())
    return BuildReply("300", refusal);
  // Where stored values are looked at or holds go first, the update is a transaction of its own: a
  // refused one leaves the column as it was, and a hold's lock lasts until the bytes are written.
  const bool own_transaction = (mysql.check_stored_values() || !holds->empty()) && !mysql.in_transaction();
  if (own_transaction && !mysql.Begin()) return BuildReply("300", mysql.error());
  const auto held = [&] {
    return std::all_of(holds->begin(), holds->end(),
                       [&](const std::string& hold) { return mysql.Execute(hold); });
  };
  if (!held() || !mysql.Execute(statement)) {
    const std::string failure = mysql.error();
    if (own_transaction || mysql.error_number() == MysqlConnection::kStoredValueRefused)
      (void)mysql.Rollback();
    return BuildReply("300", failure);
  }
  // No row changed: the same bytes again, or no row left to hold them (deleted at another desk
  // meanwhile), which is no save.
  if (mysql.affected_rows() == 0) {
    const std::optional<MysqlResult> found =
        mysql.Query("select 1 from " + table + " where " + where + " limit 1");
    if (!found || found->rows.empty()) {
      const std::string failure = found ? std::string(kBlobRowGoneText) : mysql.error();
      if (own_transaction) (void)mysql.Rollback();
      return BuildReply("300", failure);
    }
  }
  if (own_transaction && !mysql.Commit()) {
    const std::string failure = mysql.error();
    (void)mysql.Rollback();
    return BuildReply("300", failure);
  }
  return BuildReply("200", "");
}

std::string SqlHandler::ReadBlob(std::string_view sql, MysqlConnection* mysql, ReplyClaim* claim) {
  if (!mysql) return NoMysqlConnectionReply();
  if (std::string refusal = ClientStatementRefusal(sql, ClientVerbKind::kReads); !refusal.empty())
    return BuildReply("300", refusal, "", true);
  // The rows are read as they come and written into the reply, which holds its room in the claim
  // before each row is added: a result beyond the bound is refused before it is held.
  std::optional<MysqlRowStream> result = mysql->QueryStream(sql);
  if (!result) return BuildReply("300", QueryVerbFailure(*mysql), "", true);
  std::vector<std::string> names;
  for (const std::string& field : result->fields()) names.push_back(Trim(field));
  ClaimedText reply(claim);
  // The rest of a refused result is read and dropped, so that the statement ends as every other does.
  const auto refused = [&] {
    const std::string message = claim->refusal();
    reply = ClaimedText(nullptr);
    claim->Release();
    while (result->Next()) {
    }
    return BuildReply("300", message, "", true);
  };
  if (!reply.Append(R"({"code":"200","message":"","data":[)")) return refused();
  for (bool first = true; result->Next(); first = false) {
    // The row's room first: each value's Base64 with its name, before the row is encoded.
    std::size_t size = 2;
    for (std::size_t i = 0; i < names.size(); ++i)
      size += names[i].size() + 8 + (result->value(i).value_or("").size() + 2) / 3 * 4;
    if (!reply.Reserve(size)) return refused();
    JsonObject object;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::optional<std::string_view> value = result->value(i);
      object.SetText(names[i], value ? EncodeBase64(*value) : std::string());
    }
    if ((!first && !reply.Append(",")) || !reply.Append(object.ToJson())) return refused();
  }
  if (result->failed()) return BuildReply("300", QueryVerbFailure(*mysql), "", true);
  if (!reply.Append("]}")) return refused();
  return reply.Take();
}

std::string SqlHandler::ExportIntoFile(const ConnectionRecord& record, std::string_view request,
                                       ReplyClaim* claim) {
  if (!record.mysql) return NoMysqlConnectionReply();
  MysqlConnection& mysql = *record.mysql;
  const std::string sql = ExtractField(request, "sql");
  std::string failure;
  const std::optional<ExportStatement> export_statement = SplitExport(sql, failure);
  if (!failure.empty()) return BuildReply("300", failure);
  if (!IsQuery(export_statement ? export_statement->query : sql))
    return BuildReply("300", "导出语句错误：只能导出查询");
  if (std::string refusal =
          ClientStatementRefusal(export_statement ? export_statement->query : sql, ClientVerbKind::kReads);
      !refusal.empty())
    return BuildReply("300", refusal);
  JsonObject data;
  if (!export_statement) {
    // Without an export clause nothing is written: the statement runs, and the file stays empty.
    if (!mysql.Execute(sql)) return BuildReply("300", mysql.error());
    data.SetText("img", "");
    return BuildReply("200", "", data.ToJson(), true);
  }
  // The export holds the values in the clause's character set, or their stored bytes without one,
  // so the results are read unconverted for the time of the query. NULL rather than binary leaves
  // each field described with its column's character set, which tells text from binary columns.
  const ExportFormat& format = export_statement->format;
  const std::string results_set =
      format.character_set.empty() || format.character_set == "binary" ? "NULL" : format.character_set;
  if (!mysql.ExecuteOwn("set character_set_results = " + results_set))
    return BuildReply("300", mysql.error());
  std::string failure_text;
  std::optional<std::string> reply = ExportReply(mysql, export_statement->query, format, claim, failure_text);
  (void)mysql.ExecuteOwn("set character_set_results = utf8mb4");
  if (!reply) return BuildReply("300", failure_text);
  return std::move(*reply);
}

}  // namespace vz
