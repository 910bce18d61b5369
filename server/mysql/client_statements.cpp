#include "server/mysql/client_statements.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace vz {
namespace {

enum class TokenKind { kWord, kQuoted, kName, kSymbol };

struct Token {
  TokenKind kind;
  std::string_view text;  // as written, quotes included
};

// Why a text could not be read into tokens.
enum class Unread { kNone, kExecutableComment, kOpen, kZeroByte, kDashesBeforeWideCharacter };

struct Tokens {
  std::vector<Token> tokens;
  Unread unread = Unread::kNone;
};

// The blanks of MariaDB's utf8mb4 character table.
bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// Letters, digits, "_" and "$", and every byte of a character beyond ASCII: the characters of an unquoted
// word (a keyword, a name or a number).
bool IsWordByte(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

// The end of a quoted value or name that starts at `at` (its opening quote), just past its closing quote;
// npos when it is left open. In '...' and "..." a backslash takes the next byte as it is; in all three a
// doubled quote stands for one.
std::size_t QuotedEnd(std::string_view text, std::size_t at) {
  const char quote = text[at];
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\' && quote != '`') {
      ++i;
    } else if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        ++i;
      } else {
        return i + 1;
      }
    }
  }
  return std::string_view::npos;
}

// Reads the text as MariaDB's lexer reads it on the host's sessions.
Tokens Read(std::string_view text) {
  Tokens read;
  const auto fail = [&read](Unread why) {
    read.tokens.clear();
    read.unread = why;
    return read;
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    const std::string_view rest = text.substr(at);
    // A zero byte ends the text for some of MariaDB's readers and not for others.
    if (c == 0) return fail(Unread::kZeroByte);
    if (IsBlank(c)) {
      ++at;
    } else if (c == '#' || rest.starts_with("--")) {
      if (c == '-') {
        // "--" starts a comment only before a blank or a control character (or at the end); before a
        // character beyond ASCII the character table decides, which this reader does not guess.
        if (rest.size() > 2) {
          const auto after = static_cast<unsigned char>(rest[2]);
          if (after >= 0x80) return fail(Unread::kDashesBeforeWideCharacter);
          if (!IsBlank(after) && !IsControl(after)) {
            read.tokens.push_back({TokenKind::kSymbol, rest.substr(0, 1)});
            ++at;
            continue;
          }
        }
      }
      const std::size_t end = text.find('\n', at);
      at = end == std::string_view::npos ? text.size() : end + 1;
    } else if (rest.starts_with("/*")) {
      // "/*!", "/*M!" (in any case) and "/*+" are read by MariaDB, or by some of its versions, as text
      // to run.
      if (rest.size() > 2 && (rest[2] == '!' || rest[2] == '+')) return fail(Unread::kExecutableComment);
      if (rest.size() > 3 && (rest[2] == 'M' || rest[2] == 'm') && rest[3] == '!')
        return fail(Unread::kExecutableComment);
      // A plain comment ends at the first "*/": MariaDB nests none in it.
      const std::size_t end = text.find("*/", at + 2);
      if (end == std::string_view::npos) return fail(Unread::kOpen);
      at = end + 2;
    } else if (c == '\'' || c == '"' || c == '`') {
      const std::size_t end = QuotedEnd(text, at);
      if (end == std::string_view::npos) return fail(Unread::kOpen);
      read.tokens.push_back({c == '`' ? TokenKind::kName : TokenKind::kQuoted, text.substr(at, end - at)});
      at = end;
    } else if (IsWordByte(c)) {
      std::size_t end = at;
      while (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end]))) ++end;
      read.tokens.push_back({TokenKind::kWord, text.substr(at, end - at)});
      at = end;
    } else {
      read.tokens.push_back({TokenKind::kSymbol, rest.substr(0, 1)});
      ++at;
    }
  }
  return read;
}

bool IsWord(const Token& token, std::string_view lower) {
  if (token.kind != TokenKind::kWord || token.text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(token.text[i])) != lower[i]) return false;
  }
  return true;
}

bool IsSymbol(const Token& token, char symbol) {
  return token.kind == TokenKind::kSymbol && token.text.size() == 1 && token.text[0] == symbol;
}

// Reads tokens one after the other.
class Cursor {
 public:
  explicit Cursor(const std::vector<Token>& tokens) : tokens_(&tokens) {}
  bool AtEnd() const { return at_ >= tokens_->size(); }
  bool Word(std::string_view lower) {
    if (AtEnd() || !IsWord((*tokens_)[at_], lower)) return false;
    ++at_;
    return true;
  }
  bool Symbol(char symbol) {
    if (AtEnd() || !IsSymbol((*tokens_)[at_], symbol)) return false;
    ++at_;
    return true;
  }
  bool Quoted() {
    if (AtEnd() || (*tokens_)[at_].kind != TokenKind::kQuoted) return false;
    ++at_;
    return true;
  }
  // A name: a word or a name in backquotes.
  bool Name() {
    if (AtEnd() || ((*tokens_)[at_].kind != TokenKind::kWord && (*tokens_)[at_].kind != TokenKind::kName)) return false;
    ++at_;
    return true;
  }
  // Steps past a parenthesised group whose "(" was just read, up to its matching ")".
  bool SkipGroup() {
    for (int depth = 1; !AtEnd();) {
      const Token& token = (*tokens_)[at_++];
      if (IsSymbol(token, '(')) ++depth;
      if (IsSymbol(token, ')') && --depth == 0) return true;
    }
    return false;
  }
  std::size_t at() const { return at_; }
  void Next() { ++at_; }

 private:
  const std::vector<Token>* tokens_;
  std::size_t at_ = 0;
};

// "WITH [RECURSIVE] name [(columns)] AS (...) [, ...]" read; the cursor stands at the statement using them.
bool SkipCommonTables(Cursor& cursor) {
  (void)cursor.Word("recursive");
  do {
    if (!cursor.Name()) return false;
    if (cursor.Symbol('(') && !cursor.SkipGroup()) return false;
    if (!cursor.Word("as") || !cursor.Symbol('(') || !cursor.SkipGroup()) return false;
  } while (cursor.Symbol(','));
  return true;
}

// A SELECT, in parentheses or not.
bool StartsSelect(Cursor cursor) {
  while (cursor.Symbol('(')) {
  }
  return cursor.Word("select");
}

bool HoldShape(const std::vector<Token>& tokens) {
  Cursor cursor(tokens);
  if (!cursor.Word("begin") || !cursor.Word("not") || !cursor.Word("atomic")) return false;
  int checks = 0;
  while (cursor.Word("if")) {
    // The condition runs up to the ";" that ends the check; it must end with the signal and its message.
    const std::size_t condition = cursor.at();
    std::size_t semicolon = condition;
    while (semicolon < tokens.size() && !IsSymbol(tokens[semicolon], ';')) ++semicolon;
    // "THEN SIGNAL SQLSTATE '…' SET MESSAGE_TEXT = '…'" is eight tokens, after a condition of one or more.
    if (semicolon >= tokens.size() || semicolon < condition + 9) return false;
    const std::size_t then = semicolon - 8;
    Cursor tail(tokens);
    for (std::size_t i = 0; i < then; ++i) tail.Next();
    if (!tail.Word("then") || !tail.Word("signal") || !tail.Word("sqlstate") || !tail.Quoted() || !tail.Word("set") ||
        !tail.Word("message_text") || !tail.Symbol('=') || !tail.Quoted() || !tail.Symbol(';'))
      return false;
    cursor = tail;
    if (!cursor.Word("end") || !cursor.Word("if") || !cursor.Symbol(';')) return false;
    ++checks;
  }
  if (checks == 0 || !cursor.Word("end")) return false;
  return cursor.AtEnd();
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Whether a single statement (no ";" but one at its very end) is on the verb's list.
bool OnList(const std::vector<Token>& tokens, ClientVerbKind kind) {
  Cursor cursor(tokens);
  if (StartsSelect(cursor)) return true;
  if (kind == ClientVerbKind::kReads) {
    if (cursor.Word("with")) return SkipCommonTables(cursor) && StartsSelect(cursor);
    if (cursor.Word("show")) {
      (void)cursor.Word("full");
      return cursor.Word("tables") || cursor.Word("columns") || cursor.Word("fields");
    }
    return false;
  }
  if (cursor.Word("insert") || cursor.Word("replace") || cursor.Word("update") || cursor.Word("delete")) return true;
  if (kind == ClientVerbKind::kSaveBatch && (cursor.Word("lock") || cursor.Word("unlock")))
    return cursor.Word("tables") || cursor.Word("table");
  return false;
}

// The most bytes of a statement's first word that its refusal repeats.
constexpr std::size_t kNamedWordBytes = 64;

std::string_view ListText(ClientVerbKind kind) {
  switch (kind) {
    case ClientVerbKind::kReads:
      return "查询命令只执行 SELECT（含 WITH … SELECT）、SHOW TABLES 和 SHOW COLUMNS";
    case ClientVerbKind::kWrites:
      return "保存命令只执行 INSERT、REPLACE、UPDATE、DELETE、SELECT 和保存时的核对语句";
    case ClientVerbKind::kSaveBatch:
      break;
  }
  return "保存命令只执行 INSERT、REPLACE、UPDATE、DELETE、SELECT、LOCK TABLES、UNLOCK TABLES 和保存时的核对语句";
}

}  // namespace

std::string ClientStatementRefusal(std::string_view text, ClientVerbKind kind) {
  const Tokens read = Read(text);
  switch (read.unread) {
    case Unread::kNone:
      break;
    case Unread::kExecutableComment:
      return std::string(kExecutableCommentRefusal);
    case Unread::kOpen:
      return "语句中有没有闭合的引号、反引号或注释，读不到结尾，没有执行！";
    case Unread::kZeroByte:
      return "语句中有零字节，没有执行！";
    case Unread::kDashesBeforeWideCharacter:
      return "语句中“--”后紧跟非 ASCII 字符，读不清是否注释，没有执行！";
  }
  const std::vector<Token>& tokens = read.tokens;
  if (tokens.empty()) return "语句是空的，没有执行！";
  // The refusal names the statement by its first word, or the start of a word too long to repeat.
  const std::string_view first_text = tokens.front().text;
  std::size_t shown = std::min(first_text.size(), kNamedWordBytes);
  while (shown < first_text.size() && shown > 0 &&
         (static_cast<unsigned char>(first_text[shown]) & 0xC0) == 0x80)
    --shown;
  std::string first = tokens.front().kind == TokenKind::kWord ? Upper(first_text.substr(0, shown))
                                                              : std::string(first_text.substr(0, shown));
  if (shown < first_text.size()) first += "…";
  const std::string refused =
      "主机不执行客户端发来的 " + first + " 语句（" + std::string(ListText(kind)) + "），没有执行！";
  // A compound: only a save's hold, where a verb writes.
  if (IsWord(tokens.front(), "begin") && tokens.size() > 1 && IsWord(tokens[1], "not")) {
    return kind != ClientVerbKind::kReads && HoldShape(tokens) ? std::string() : refused;
  }
  // One statement of the list: a ";" may only end it.
  std::vector<Token> statement = tokens;
  if (IsSymbol(statement.back(), ';')) statement.pop_back();
  if (statement.empty()) return "语句是空的，没有执行！";
  if (!OnList(statement, kind)) return refused;
  for (const Token& token : statement) {
    if (IsSymbol(token, ';')) return "一次只能发送一条语句，没有执行！";
  }
  return {};
}

bool IsHoldCompound(std::string_view text) {
  const Tokens read = Read(text);
  return read.unread == Unread::kNone && HoldShape(read.tokens);
}

std::vector<std::string> ClientStatementWords(std::string_view text) {
  std::vector<std::string> words;
  for (const Token& token : Read(text).tokens) words.emplace_back(token.text);
  return words;
}

}  // namespace vz
