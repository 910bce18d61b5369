#include "client/data/write_holds.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "common/text.h"

namespace vz {
namespace {

// The writes that need no hold, each with its reason. `columns` "*" is any column; otherwise an update
// passes only when every column it writes is listed (any other verb passes on its table alone).
struct UnheldWrite {
  std::string_view verb;     // "update", "delete", "truncate" or "*"
  std::string_view table;    // lower case, "*" for any table
  std::string_view columns;  // upper case, comma separated, or "*"
  std::string_view reason;
};

constexpr UnheldWrite kNeedsNoHold[] = {
    {"update", "klb", "NO,RQ",
     "a document kind's counter: raised by one under the kind's lock, never written from a shown value"},
    {"*", "rz", "*", "the operation log: lines are appended and cleared by age, never edited"},
    {"*", "tctx", "*",
     "reminders: derived from the record they remind of, replaced by its save; a desk only marks them read"},
    {"delete", "czjl", "*",
     "the operation records: lines are appended and purged by age or date range, never edited"},
    {"delete", "dxsj", "*",
     "the SMS log: messages are appended as they are sent or received and deleted by the operator's tick, "
     "never edited"},
    {"delete", "ldrz", "*",
     "the call log: lines are appended by the caller-ID box and deleted by the operator's tick"},
    {"update", "wxmx", "BH",
     "a line's copy of its document's number: given by the host in the save's own batch, never typed or "
     "shown on the line"},
    {"update", "ldrz", "LYWJ",
     "a call's recording file: written once, by the caller-ID box that logged the call, when it hangs up"},
    {"truncate", "*", "*",
     "the system rebuild and a restore empty whole tables by the administrator's choice; no row of them "
     "is written from a shown value"},
};

// The rows that belong to a record and go with it: a batch that deletes the record, held, deletes its
// lines, technicians, postings, cards and visits too, and clears the marks of the documents that name
// it. The record is named by its own table, so an ID of another table releases nothing.
struct GoesWithRecord {
  std::string_view verb;     // "delete", or "update" for a mark cleared
  std::string_view table;    // where the rows are
  std::string_view column;   // the column that names the record
  std::string_view record;   // the record's table
  std::string_view columns;  // an update's written columns, comma separated
};

constexpr GoesWithRecord kGoesWithRecord[] = {
    {"delete", "wxmx", "DJID", "wxsj", ""},
    {"delete", "wxyg", "DJID", "wxsj", ""},
    {"delete", "wxfwxm", "DJID", "wxsj", ""},
    {"delete", "sfkmx", "DJID", "wxsj", ""},
    {"delete", "djfygl", "DJID", "wxsj", ""},
    {"delete", "cg_sfkmx", "DJID", "wxsj", ""},
    {"delete", "cg_djfygl", "DJID", "wxsj", ""},
    {"delete", "gzmx", "DJID", "wxsj", ""},
    {"delete", "khlx", "DJID", "wxsj", ""},
    {"delete", "hfmx", "DJID", "wxsj", ""},
    {"delete", "ygjlcf", "DJID", "wxsj", ""},
    {"update", "wxsj", "JSID", "wxsj", "JSID"},
    {"update", "wxsj", "JSBH", "wxsj", "JSBH,JSLB,JSDWID"},
    {"delete", "ygjlcf", "DJID", "kqdk", ""},
};

// ---- Statement text, read as MariaDB reads it (sql_mode '': backslash escapes, "..." a text).

enum class Kind {
  kWord,    // an unquoted word, upper case: a keyword or a name
  kName,    // a `quoted` name, upper case
  kString,  // a quoted text, unescaped; adjacent texts are one
  kNumber,  // a plain decimal number
  kOther,   // a literal of another form (0x41, 0b1) or a name that starts with a digit
  kPunct,
};

struct Token {
  Kind kind;
  std::string text;
};
using Tokens = std::vector<Token>;

// A statement's tokens with, for each "(", the position of the ")" that closes it.
struct Text {
  Tokens tokens;
  std::vector<std::size_t> close;
};

// Past this nesting of functions and parentheses an expression is not read (no hold routine nests so
// deep), so a statement's reading stays short whatever it holds.
constexpr int kDeepest = 32;

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsWordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}
bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool IsBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isspace(u) || std::iscntrl(u);
}

char Unescaped(char c) {
  switch (c) {
    case '0': return '\0';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'b': return '\b';
    case 'Z': return '\x1a';
    default: return c;
  }
}

// The tokens of a statement, comments left out; nothing when the server would read the text otherwise
// than this reader can (an unclosed text or comment, a comment the server runs: "/*! ... */").
std::optional<Tokens> Tokenize(std::string_view sql) {
  Tokens tokens;
  const std::size_t n = sql.size();
  std::size_t i = 0;
  bool after_string = false;
  while (i < n) {
    const char c = sql[i];
    const bool line_comment = c == '#' || (c == '-' && i + 1 < n && sql[i + 1] == '-' && (i + 2 == n || IsBlank(sql[i + 2])));
    if (line_comment) {
      i = sql.find('\n', i);
      if (i == std::string_view::npos) i = n;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      if (i + 2 < n && (sql[i + 2] == '!' || (sql[i + 2] == 'M' && i + 3 < n && sql[i + 3] == '!')))
        return std::nullopt;
      const std::size_t end = sql.find("*/", i + 2);
      if (end == std::string_view::npos) return std::nullopt;
      i = end + 2;
      continue;
    }
    const bool string_before = after_string;
    after_string = false;
    if (c == '\'' || c == '"') {
      std::string text;
      bool closed = false;
      ++i;
      while (i < n && !closed) {
        if (sql[i] == '\\') {
          if (i + 1 >= n) break;
          const char escaped = sql[i + 1];
          if (escaped == '%' || escaped == '_') text += '\\';
          text += Unescaped(escaped);
          i += 2;
        } else if (sql[i] == c && i + 1 < n && sql[i + 1] == c) {
          text += c;
          i += 2;
        } else if (sql[i] == c) {
          closed = true;
          ++i;
        } else {
          text += sql[i++];
        }
      }
      if (!closed) return std::nullopt;
      if (string_before) {
        tokens.back().text += text;
      } else {
        tokens.push_back({Kind::kString, std::move(text)});
      }
      after_string = true;
      continue;
    }
    if (c == '`') {
      std::string text;
      bool closed = false;
      ++i;
      while (i < n && !closed) {
        if (sql[i] == '`' && i + 1 < n && sql[i + 1] == '`') {
          text += '`';
          i += 2;
        } else if (sql[i] == '`') {
          closed = true;
          ++i;
        } else {
          text += sql[i++];
        }
      }
      if (!closed) return std::nullopt;
      tokens.push_back({Kind::kName, Upper(text)});
      continue;
    }
    if (IsDigit(c)) {
      std::size_t end = i;
      while (end < n && IsDigit(sql[end])) ++end;
      if (end < n && sql[end] == '.') {
        ++end;
        while (end < n && IsDigit(sql[end])) ++end;
      }
      if (end + 1 < n && (sql[end] == 'e' || sql[end] == 'E') &&
          (IsDigit(sql[end + 1]) || (end + 2 < n && (sql[end + 1] == '+' || sql[end + 1] == '-') && IsDigit(sql[end + 2])))) {
        end += 2;
        while (end < n && IsDigit(sql[end])) ++end;
      }
      Kind kind = Kind::kNumber;
      if (end < n && IsWordByte(sql[end])) {
        kind = Kind::kOther;
        while (end < n && IsWordByte(sql[end])) ++end;
      }
      tokens.push_back({kind, std::string(sql.substr(i, end - i))});
      i = end;
      continue;
    }
    if (IsWordByte(c)) {
      std::size_t end = i;
      while (end < n && IsWordByte(sql[end])) ++end;
      tokens.push_back({Kind::kWord, Upper(sql.substr(i, end - i))});
      i = end;
      continue;
    }
    static constexpr std::string_view kLong[] = {"<=>", "<=", ">=", "<>", "!=", "||", "&&", ":=", "<<", ">>"};
    std::string text(1, c);
    for (std::string_view op : kLong) {
      if (sql.substr(i, op.size()) == op) {
        text = std::string(op);
        break;
      }
    }
    tokens.push_back({Kind::kPunct, text});
    i += text.size();
  }
  return tokens;
}

// A stretch of a statement's tokens, [begin, end).
struct Span {
  const Text* t;
  std::size_t begin;
  std::size_t end;

  std::size_t size() const { return end - begin; }
  bool empty() const { return begin >= end; }
  const Token& operator[](std::size_t i) const { return t->tokens[begin + i]; }
  Span Sub(std::size_t from, std::size_t to) const { return {t, begin + from, begin + to}; }
  Span From(std::size_t from) const { return Sub(from, size()); }
  bool Word(std::size_t i, std::string_view word) const {
    return i < size() && (*this)[i].kind == Kind::kWord && (*this)[i].text == word;
  }
  bool Punct(std::size_t i, std::string_view text) const {
    return i < size() && (*this)[i].kind == Kind::kPunct && (*this)[i].text == text;
  }
};

// The position of the ")" that closes the "(" at `open`, size() when none does inside the span.
std::size_t Close(const Span& s, std::size_t open) {
  if (!s.Punct(open, "(")) return s.size();
  const std::size_t close = s.t->close[s.begin + open];
  return close < s.end ? close - s.begin : s.size();
}

std::optional<Text> Read(std::string_view sql) {
  std::optional<Tokens> tokens = Tokenize(sql);
  if (!tokens) return std::nullopt;
  Text text{std::move(*tokens), {}};
  text.close.assign(text.tokens.size(), std::string::npos);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < text.tokens.size(); ++i) {
    const Token& t = text.tokens[i];
    if (t.kind != Kind::kPunct) continue;
    if (t.text == "(") open.push_back(i);
    if (t.text == ")") {
      if (open.empty()) return std::nullopt;
      text.close[open.back()] = i;
      open.pop_back();
    }
  }
  if (!open.empty()) return std::nullopt;
  return text;
}

// The parts of a span between the tokens, outside parentheses, for which `at` holds.
template <typename At>
std::vector<Span> SplitTop(const Span& s, At at) {
  std::vector<Span> parts;
  int depth = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.Punct(i, "(")) ++depth;
    if (s.Punct(i, ")")) --depth;
    if (depth == 0 && at(i)) {
      parts.push_back(s.Sub(from, i));
      from = i + 1;
    }
  }
  parts.push_back(s.Sub(from, s.size()));
  return parts;
}

// The first position outside parentheses for which `at` holds, size() when none.
template <typename At>
std::size_t FindTop(const Span& s, At at, std::size_t from = 0) {
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.Punct(i, "(")) ++depth;
    if (s.Punct(i, ")")) --depth;
    if (depth == 0 && i >= from && at(i)) return i;
  }
  return s.size();
}

// The span inside one pair of parentheses around the whole, or the span itself.
Span Unwrapped(Span s) {
  while (s.size() >= 2 && s.Punct(0, "(") && Close(s, 0) == s.size() - 1) s = s.Sub(1, s.size() - 1);
  return s;
}

// The arguments of `NAME(...)` when the span is just that call.
std::optional<std::vector<Span>> Call(const Span& s, std::string_view name) {
  if (!s.Word(0, name) || !s.Punct(1, "(") || Close(s, 1) != s.size() - 1) return std::nullopt;
  const Span inside = s.Sub(2, s.size() - 1);
  if (inside.empty()) return std::vector<Span>{};
  return SplitTop(inside, [&](std::size_t i) { return inside.Punct(i, ","); });
}

bool IsKeyword(std::string_view word) {
  static const std::set<std::string, std::less<>> kWords = {
      "AND",      "OR",     "NOT",   "IN",       "IS",       "NULL",         "LIKE",         "BETWEEN",
      "SELECT",   "FROM",   "WHERE", "FOR",      "UPDATE",   "EXISTS",       "AS",           "ON",
      "JOIN",     "LEFT",   "INNER", "ORDER",    "BY",       "LIMIT",        "GROUP",        "HAVING",
      "DISTINCT", "CASE",   "WHEN",  "THEN",     "ELSE",     "END",          "ASC",          "DESC",
      "TRUE",     "FALSE",  "REGEXP", "BINARY",  "UNION",    "ALL",          "ANY",          "SOME",
      "ESCAPE",   "DIV",    "MOD",   "INTERVAL", "XOR",      "LOCK",         "SHARE",        "MODE",
      "DEFAULT",  "SET",    "USING", "RETURNING", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"};
  return kWords.contains(word);
}

// A column of `table` named alone or as `table.column`.
std::optional<std::string> ColumnRef(const Span& s, const std::string& table) {
  auto name = [&](std::size_t i) {
    return (s[i].kind == Kind::kWord && !IsKeyword(s[i].text)) || s[i].kind == Kind::kName;
  };
  if (s.size() == 1 && name(0)) return s[0].text;
  if (s.size() == 3 && name(0) && s.Punct(1, ".") && name(2) && Lower(s[0].text) == table) return s[2].text;
  return std::nullopt;
}

// A literal value: a text or a number, signed, or a text with its character set ("_utf8mb4 X'41'").
bool IsLiteral(const Span& s) {
  const auto literal = [](const Token& t) {
    return t.kind == Kind::kString || t.kind == Kind::kNumber || t.kind == Kind::kOther;
  };
  if (s.size() == 1) return literal(s[0]);
  if (s.size() == 2 && (s.Punct(0, "-") || s.Punct(0, "+")) && s[1].kind == Kind::kNumber) return true;
  if (s.size() == 2 && s[0].kind == Kind::kWord && s[1].kind == Kind::kString) return true;
  if (s.size() == 3 && s[0].kind == Kind::kWord && s[0].text.starts_with('_') && s[1].kind == Kind::kWord &&
      s[2].kind == Kind::kString)
    return true;
  return false;
}

// A value computed of literals alone: "-(5)", "'|1-@'", "+30".
bool IsConstant(const Span& s) {
  if (s.empty()) return false;
  if (IsLiteral(Unwrapped(s))) return true;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Token& t = s[i];
    const bool ok = t.kind == Kind::kString || t.kind == Kind::kNumber ||
                    (t.kind == Kind::kPunct && (t.text == "+" || t.text == "-" || t.text == "(" || t.text == ")"));
    if (!ok) return false;
  }
  return true;
}

// The one column whose stored value a held expression shows: the column itself, or what the hold
// routines make of it to compare a text (ifnull, hex, convert, replace, sha2).
std::optional<std::string> ShownColumn(Span s, const std::string& table, int depth = 0) {
  s = Unwrapped(s);
  if (s.empty() || depth > kDeepest) return std::nullopt;
  if (auto column = ColumnRef(s, table)) return column;
  if (s.Word(0, "BINARY")) return ShownColumn(s.From(1), table, depth + 1);
  if (auto args = Call(s, "IFNULL"); args && args->size() == 2 && IsLiteral((*args)[1]))
    return ShownColumn((*args)[0], table, depth + 1);
  if (auto args = Call(s, "HEX"); args && args->size() == 1) return ShownColumn((*args)[0], table, depth + 1);
  // A blob is held by the hash of the bytes shown: equal hashes mean the bytes are the ones shown.
  if (auto args = Call(s, "SHA2"); args && args->size() == 2 && IsLiteral((*args)[1]))
    return ShownColumn((*args)[0], table, depth + 1);
  if (auto args = Call(s, "REPLACE"); args && args->size() == 3 && IsLiteral((*args)[1]) && IsLiteral((*args)[2]))
    return ShownColumn((*args)[0], table, depth + 1);
  if (auto args = Call(s, "CONVERT"); args && args->size() == 1) {
    const Span arg = (*args)[0];
    const std::size_t using_at = FindTop(arg, [&](std::size_t i) { return arg.Word(i, "USING"); });
    if (using_at + 2 == arg.size() && arg[using_at + 1].kind == Kind::kWord)
      return ShownColumn(arg.Sub(0, using_at), table, depth + 1);
  }
  return std::nullopt;
}

// A column held at a value: the column, and the literal it is compared with as the check reads it.
struct Compared {
  std::string column;
  std::string value;
};

std::string PartText(const Span& s);

// The comparison "<shown column> = <literal>".
std::optional<Compared> EqualsShown(const Span& s, const std::string& table) {
  const std::vector<Span> sides = SplitTop(s, [&](std::size_t i) { return s.Punct(i, "="); });
  if (sides.size() != 2 || !IsLiteral(sides[1])) return std::nullopt;
  auto column = ShownColumn(sides[0], table);
  if (!column) return std::nullopt;
  const Span value = Unwrapped(sides[1]);
  return Compared{*column,
                  value.size() == 1 && value[0].kind == Kind::kString ? value[0].text : PartText(value)};
}

// What one conjunct of a hold holds: "ifnull(SL,'') = '2'", or a choice of such comparisons of one
// column with one value, in the forms a stored text may read back as ("(ifnull(BZ,'') = 'a' or <its
// read form> = 'a')"). A choice of two values ("= '1' or = '2'") holds neither.
std::optional<Compared> HeldComparison(const Span& conjunct, const std::string& table) {
  const Span s = Unwrapped(conjunct);
  if (auto compared = EqualsShown(s, table)) return compared;
  const std::vector<Span> choices = SplitTop(s, [&](std::size_t i) { return s.Word(i, "OR") || s.Punct(i, "||"); });
  if (choices.size() < 2) return std::nullopt;
  std::optional<Compared> held;
  for (const Span& choice : choices) {
    std::optional<Compared> one = EqualsShown(Unwrapped(choice), table);
    if (!one || (held && (held->column != one->column || held->value != one->value))) return std::nullopt;
    held = one;
  }
  return held;
}

// Whether a value reads no column but `column`, and nothing but literals, operators and plain functions:
// a test or a length the new value of the column is cut by.
bool OfItselfOnly(const Span& s, const std::string& column, const std::string& table) {
  static const std::set<std::string, std::less<>> kFunctions = {
      "CHAR_LENGTH", "LENGTH", "LOCATE", "RIGHT", "LEFT", "SUBSTRING", "CONCAT", "IFNULL", "ROUND", "ABS"};
  static const std::set<std::string, std::less<>> kWords = {"IS", "NOT", "NULL", "AND", "OR"};
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Token& t = s[i];
    if (t.kind == Kind::kString || t.kind == Kind::kNumber) continue;
    if (t.kind == Kind::kPunct) {
      if (t.text == ";" || t.text == "@" || t.text == ":=") return false;
      continue;
    }
    if (t.kind == Kind::kWord && s.Punct(i + 1, "(")) {
      if (!kFunctions.contains(t.text)) return false;
      continue;
    }
    if (t.kind == Kind::kWord && kWords.contains(t.text)) continue;
    if (ColumnRef(s.Sub(i, i + 1), table) == column) continue;
    return false;
  }
  return true;
}

// Whether the new value of `column` is computed from its own stored value: "N + 1", "N -(2)",
// "if ( YE is null ,+30,ROUND(YE+30,4))", "concat(ifnull(YDBZ,''),'|1-@')".
bool ComputedFromItself(Span s, const std::string& column, const std::string& table, int depth = 0) {
  s = Unwrapped(s);
  if (s.empty() || depth > kDeepest) return false;
  if (const auto ref = ColumnRef(s, table)) return *ref == column;
  const std::size_t op = FindTop(
      s, [&](std::size_t i) { return s.Punct(i, "+") || s.Punct(i, "-"); }, 1);
  if (op < s.size()) return ComputedFromItself(s.Sub(0, op), column, table, depth + 1) && IsConstant(s.From(op + 1));
  if (auto args = Call(s, "IFNULL"); args && args->size() == 2)
    return ComputedFromItself((*args)[0], column, table, depth + 1) && IsConstant((*args)[1]);
  // Rounded to a number of decimals, never to tens or more ("ROUND(YE,-30)" is 0 whatever is stored).
  if (auto args = Call(s, "ROUND"); args && !args->empty() && args->size() <= 2)
    return ComputedFromItself((*args)[0], column, table, depth + 1) &&
           (args->size() == 1 || ((*args)[1].size() == 1 && (*args)[1][0].kind == Kind::kNumber));
  if (auto args = Call(s, "CONCAT"); args && !args->empty()) {
    return ComputedFromItself((*args)[0], column, table, depth + 1) &&
           std::all_of(args->begin() + 1, args->end(), [](const Span& a) { return IsConstant(a); });
  }
  if (auto args = Call(s, "REPLACE"); args && args->size() == 3)
    return ComputedFromItself((*args)[0], column, table, depth + 1) && IsConstant((*args)[1]) && IsConstant((*args)[2]);
  // The marks appended and cut to the column's width keep the newest: "right(N, 10)",
  // "substring(N, locate('|', N))". A length or position given as a number is a positive one: a cut to
  // nothing ("left(N, 0)") keeps nothing of what is stored.
  const auto positive = [](const Span& a) {
    return !IsConstant(a) || (a.size() == 1 && a[0].kind == Kind::kNumber &&
                              std::all_of(a[0].text.begin(), a[0].text.end(), IsDigit) &&
                              a[0].text.find_first_not_of('0') != std::string::npos);
  };
  for (const char* cut : {"RIGHT", "SUBSTRING"}) {
    if (auto args = Call(s, cut); args && args->size() >= 2 && args->size() <= 3) {
      return ComputedFromItself((*args)[0], column, table, depth + 1) &&
             std::all_of(args->begin() + 1, args->end(),
                         [&](const Span& a) { return OfItselfOnly(a, column, table) && positive(a); });
    }
  }
  // A choice between values computed from the column, on a test of the column alone; only the branch
  // of a column that is null ("if(N is null, 45, N + 45)") may be a constant.
  if (auto args = Call(s, "IF"); args && args->size() == 3) {
    const Span test = (*args)[0];
    const bool null_test = test.size() >= 3 && test.Word(test.size() - 2, "IS") && test.Word(test.size() - 1, "NULL") &&
                           ColumnRef(test.Sub(0, test.size() - 2), table) == column;
    const bool when_null = null_test ? IsConstant((*args)[1]) || ComputedFromItself((*args)[1], column, table, depth + 1)
                                     : OfItselfOnly(test, column, table) &&
                                           ComputedFromItself((*args)[1], column, table, depth + 1);
    return when_null && ComputedFromItself((*args)[2], column, table, depth + 1);
  }
  return false;
}

// An ID as MariaDB compares it with the integer column: "5", " 005" and 5 are row 5. A placeholder of
// a row the batch inserts keeps its name. Anything else pins no row.
std::optional<std::string> IdOf(const Span& s, const std::set<std::string>& registered) {
  if (s.size() != 1) return std::nullopt;
  const Token& t = s[0];
  if (t.kind == Kind::kString && registered.contains(t.text)) return t.text;
  if (t.kind != Kind::kString && t.kind != Kind::kNumber) return std::nullopt;
  const std::string& text = t.text;
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
  return std::to_string(std::stoll(text));
}

// A condition as the check reads it: the rows an "ID = 'n'" (or "ID in (...)") joined by "and" pins,
// and every joined part in a comparable form.
struct Condition {
  std::vector<std::string> ids;               // pinned rows; empty: the condition pins none
  std::vector<std::string> parts;             // each joined part's text, sorted
  // A hold's "KEY not in (...)": the rows it lets be, by their key column (ID, or another one).
  std::string not_in_column;
  std::vector<std::string> not_in;
  std::vector<std::pair<std::string, std::string>> equals;  // joined parts "COLUMN = 'n'", an ID
  std::vector<Span> conjuncts;
};

std::string PartText(const Span& s) {
  std::string text;
  for (std::size_t i = 0; i < s.size(); ++i) {
    text += static_cast<char>('0' + static_cast<int>(s[i].kind));
    text += s[i].text;
    text += '\x1f';
  }
  return text;
}

Condition ReadCondition(const Span& s, const std::string& table, const std::set<std::string>& registered) {
  Condition condition;
  // The "and"s that join the whole: not the one of a "between ... and", nor those inside "case ...
  // end". An "or" or "xor" at the top binds looser than them all: the condition is then one part,
  // pinning nothing.
  bool joined_by_and = true;
  int cases = 0;
  bool between = false;
  std::vector<std::size_t> joins;
  FindTop(s, [&](std::size_t i) {
    if (s.Word(i, "CASE")) ++cases;
    if (s.Word(i, "END") && cases > 0) --cases;
    if (cases > 0) return false;
    if (s.Word(i, "OR") || s.Punct(i, "||") || s.Word(i, "XOR")) joined_by_and = false;
    if (s.Word(i, "BETWEEN")) between = true;
    if (s.Word(i, "AND") || s.Punct(i, "&&")) {
      if (between) {
        between = false;
      } else {
        joins.push_back(i);
      }
    }
    return false;
  });
  if (joined_by_and) {
    std::size_t from = 0;
    for (std::size_t at : joins) {
      condition.conjuncts.push_back(s.Sub(from, at));
      from = at + 1;
    }
    condition.conjuncts.push_back(s.Sub(from, s.size()));
  } else {
    condition.conjuncts = {s};
  }
  std::set<std::string> pinned;
  bool pins = false;
  for (const Span& raw : condition.conjuncts) {
    const Span part = Unwrapped(raw);
    const std::optional<std::string> first = part.empty() ? std::nullopt : ColumnRef(part.Sub(0, 1), table);
    if (joined_by_and && first && part.size() == 3 && part.Punct(1, "=")) {
      if (auto id = IdOf(part.From(2), registered)) condition.equals.emplace_back(*first, *id);
    }
    const bool id_column = first == "ID";
    // "KEY not in (...)": the rows a set hold lets be.
    if (joined_by_and && first && part.Word(1, "NOT") && part.Word(2, "IN") && part.Punct(3, "(") &&
        Close(part, 3) == part.size() - 1 && condition.not_in_column.empty()) {
      const Span list = part.Sub(4, part.size() - 1);
      std::vector<std::string> values;
      bool all = true;
      for (const Span& item : SplitTop(list, [&](std::size_t i) { return list.Punct(i, ","); })) {
        auto id = IdOf(item, registered);
        if (!id) all = false;
        else values.push_back(*id);
      }
      if (all) {
        condition.not_in_column = *first;
        condition.not_in = std::move(values);
        continue;
      }
    }
    if (joined_by_and && id_column && part.size() >= 3) {
      std::vector<std::string> ids;
      bool all = false;
      if (part.Punct(1, "=")) {
        if (auto id = IdOf(part.From(2), registered)) {
          ids.push_back(*id);
          all = true;
        }
      } else if (part.Word(1, "IN") && part.Punct(2, "(") && Close(part, 2) == part.size() - 1) {
        const Span list = part.Sub(3, part.size() - 1);
        all = true;
        for (const Span& item : SplitTop(list, [&](std::size_t i) { return list.Punct(i, ","); })) {
          auto id = IdOf(item, registered);
          if (!id) all = false;
          else ids.push_back(*id);
        }
      }
      if (all && !ids.empty()) {
        std::set<std::string> these(ids.begin(), ids.end());
        if (!pins) {
          pinned = these;
        } else {
          std::set<std::string> both;
          std::set_intersection(pinned.begin(), pinned.end(), these.begin(), these.end(),
                                std::inserter(both, both.end()));
          pinned = both;
        }
        pins = true;
      }
    }
    condition.parts.push_back(PartText(part));
  }
  condition.ids.assign(pinned.begin(), pinned.end());
  std::sort(condition.parts.begin(), condition.parts.end());
  return condition;
}

// ---- What a batch holds

struct Holds {
  // (table, id): the row's existence is held, with the shown value of these columns.
  std::map<std::pair<std::string, std::string>, std::set<std::string>> rows;
  // (table, id): the value each held column was shown with.
  std::map<std::pair<std::string, std::string>, std::map<std::string, std::string>> shown;
  // A check that a row meeting `parts` exists (one without an ID), with these columns as shown.
  struct Found {
    std::string table;
    std::vector<std::string> parts;
    std::vector<std::pair<std::string, std::string>> equals;
    std::set<std::string> columns;
  };
  std::vector<Found> found;
  // A set of rows held whole: no row of `table` meets `parts` but the members, named by `key`.
  struct RowSet {
    std::string table;
    std::vector<std::string> parts;
    std::string key;
    std::vector<std::string> members;
  };
  std::vector<RowSet> sets;
  std::set<std::string> locked;  // tables the batch locks for writing
  // A held row's column the batch writes: (table, column, the value held as shown, the value written).
  std::set<std::tuple<std::string, std::string, std::string, std::string>> renamed;
};

// One check of a hold: "IF [NOT] EXISTS (select 1 from T where ... [for update]) THEN SIGNAL SQLSTATE
// '45000' SET MESSAGE_TEXT = '...'; END IF;". A check of another shape holds nothing.
void ReadCheck(const Span& select, bool not_exists, const std::set<std::string>& registered, Holds& holds) {
  if (!select.Word(0, "SELECT") || select.size() < 6 || select[1].kind != Kind::kNumber || select[1].text != "1" ||
      !select.Word(2, "FROM") || (select[3].kind != Kind::kWord && select[3].kind != Kind::kName) ||
      IsKeyword(select[3].text) || !select.Word(4, "WHERE"))
    return;
  const std::string table = Lower(select[3].text);
  Span condition = select.From(5);
  // A check holds only what it reads under lock: a plain read sees the batch's snapshot, so a change
  // another desk committed after it goes unseen, and nothing keeps the row as read until the write.
  if (condition.size() >= 2 && condition.Word(condition.size() - 2, "FOR") && condition.Word(condition.size() - 1, "UPDATE"))
    condition = condition.Sub(0, condition.size() - 2);
  else if (condition.size() >= 4 && condition.Word(condition.size() - 4, "LOCK") &&
           condition.Word(condition.size() - 3, "IN") && condition.Word(condition.size() - 2, "SHARE") &&
           condition.Word(condition.size() - 1, "MODE"))
    condition = condition.Sub(0, condition.size() - 4);
  else
    return;
  if (condition.empty() ||
      FindTop(condition, [&](std::size_t i) {
        return condition.Word(i, "FOR") || condition.Word(i, "LOCK") || condition.Word(i, "GROUP") ||
               condition.Word(i, "HAVING") || condition.Word(i, "LIMIT") || condition.Word(i, "ORDER") ||
               condition.Word(i, "UNION") || condition.Word(i, "INTO") || condition.Punct(i, ";");
      }) != condition.size())
    return;
  Condition read = ReadCondition(condition, table, registered);
  if (not_exists) {
    // Refused unless the row is found: its existence, and each column compared with its shown value.
    if (!read.not_in_column.empty() || read.ids.size() > 1) return;
    std::set<std::string> columns;
    std::map<std::string, std::string> values;
    for (const Span& part : read.conjuncts) {
      if (auto held = HeldComparison(part, table)) {
        columns.insert(held->column);
        values[held->column] = held->value;
      }
    }
    if (read.ids.size() == 1) {
      holds.rows[{table, read.ids[0]}].insert(columns.begin(), columns.end());
      holds.shown[{table, read.ids[0]}].insert(values.begin(), values.end());
    } else {
      holds.found.push_back({table, std::move(read.parts), std::move(read.equals), std::move(columns)});
    }
    return;
  }
  // Refused when a row beyond the shown ones is found: the set is held whole.
  if (read.ids.empty()) {
    holds.sets.push_back({table, std::move(read.parts), read.not_in_column.empty() ? "ID" : read.not_in_column,
                          std::move(read.not_in)});
  }
}

// A compound made only of checks; false when it holds anything else (it is then no hold, and is
// refused as a statement the check cannot read).
bool ReadHoldCompound(const Span& s, const std::set<std::string>& registered, Holds& holds) {
  if (!s.Word(0, "BEGIN") || !s.Word(1, "NOT") || !s.Word(2, "ATOMIC")) return false;
  std::size_t i = 3;
  Holds read;
  bool any = false;
  while (i < s.size() && s.Word(i, "IF")) {
    std::size_t at = i + 1;
    const bool not_exists = s.Word(at, "NOT");
    if (not_exists) ++at;
    if (!s.Word(at, "EXISTS") || !s.Punct(at + 1, "(")) return false;
    const std::size_t close = Close(s, at + 1);
    if (close >= s.size()) return false;
    const Span select = s.Sub(at + 2, close);
    at = close + 1;
    // THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '...' ; END IF ;
    if (!s.Word(at, "THEN") || !s.Word(at + 1, "SIGNAL") || !s.Word(at + 2, "SQLSTATE") || at + 3 >= s.size() ||
        s[at + 3].kind != Kind::kString || s[at + 3].text != "45000" || !s.Word(at + 4, "SET") ||
        !s.Word(at + 5, "MESSAGE_TEXT") || !s.Punct(at + 6, "=") || at + 7 >= s.size() ||
        s[at + 7].kind != Kind::kString || !s.Punct(at + 8, ";") || !s.Word(at + 9, "END") ||
        !s.Word(at + 10, "IF") || !s.Punct(at + 11, ";"))
      return false;
    ReadCheck(select, not_exists, registered, read);
    any = true;
    i = at + 12;
  }
  if (!any || !s.Word(i, "END")) return false;
  ++i;
  if (s.Punct(i, ";")) ++i;
  if (i != s.size()) return false;
  for (auto& [row, columns] : read.rows) holds.rows[row].insert(columns.begin(), columns.end());
  for (auto& [row, values] : read.shown) holds.shown[row].insert(values.begin(), values.end());
  holds.found.insert(holds.found.end(), read.found.begin(), read.found.end());
  holds.sets.insert(holds.sets.end(), read.sets.begin(), read.sets.end());
  return true;
}

// ---- What a batch writes

struct Write {
  std::string verb;  // "update", "delete", "replace", "truncate"
  std::string table;
  bool read = false;               // its columns and condition read
  std::set<std::string> columns;   // written from a value
  std::set<std::string> relative;  // computed from their own stored value
  std::map<std::string, std::string> values;  // the columns written with a plain text, and that text
  Condition condition;
};

bool IsNameToken(const Span& s, std::size_t i) {
  return i < s.size() && ((s[i].kind == Kind::kWord && !IsKeyword(s[i].text)) || s[i].kind == Kind::kName);
}

// Where a write's condition ends: a trailing "order by", "limit" or "returning".
Span ConditionOf(const Span& s) {
  const std::size_t end = FindTop(s, [&](std::size_t i) {
    return s.Word(i, "ORDER") || s.Word(i, "LIMIT") || s.Word(i, "RETURNING");
  });
  return s.Sub(0, end);
}

void ReadUpdate(const Span& s, const std::set<std::string>& registered, Write& write) {
  write.verb = "update";
  std::size_t i = 1;
  while (s.Word(i, "LOW_PRIORITY") || s.Word(i, "IGNORE")) ++i;
  if (!IsNameToken(s, i)) return;
  write.table = Lower(s[i].text);
  if (!s.Word(i + 1, "SET")) return;
  const Span rest = s.From(i + 2);
  const std::size_t where = FindTop(rest, [&](std::size_t k) { return rest.Word(k, "WHERE"); });
  const Span assignments = rest.Sub(0, where);
  for (const Span& assignment : SplitTop(assignments, [&](std::size_t k) { return assignments.Punct(k, ","); })) {
    const std::size_t eq = FindTop(assignment, [&](std::size_t k) { return assignment.Punct(k, "="); });
    if (eq == 0 || eq >= assignment.size()) return;
    const auto column = ColumnRef(assignment.Sub(0, eq), write.table);
    if (!column) return;
    const Span value = Unwrapped(assignment.From(eq + 1));
    if (ComputedFromItself(value, *column, write.table)) {
      write.relative.insert(*column);
    } else {
      write.columns.insert(*column);
      if (value.size() == 1 && value[0].kind == Kind::kString) write.values[*column] = value[0].text;
    }
  }
  for (const std::string& column : write.columns) write.relative.erase(column);
  if (where < rest.size()) write.condition = ReadCondition(ConditionOf(rest.From(where + 1)), write.table, registered);
  write.read = true;
}

void ReadDelete(const Span& s, const std::set<std::string>& registered, Write& write) {
  write.verb = "delete";
  std::size_t i = 1;
  while (s.Word(i, "LOW_PRIORITY") || s.Word(i, "QUICK") || s.Word(i, "IGNORE")) ++i;
  if (!s.Word(i, "FROM") || !IsNameToken(s, i + 1)) return;
  write.table = Lower(s[i + 1].text);
  const Span rest = s.From(i + 2);
  if (rest.Word(0, "WHERE")) {
    write.condition = ReadCondition(ConditionOf(rest.From(1)), write.table, registered);
  } else if (!ConditionOf(rest).empty()) {
    return;  // an alias, "using" or another table: not a plain delete
  }
  write.read = true;
}

// The tables after "LOCK TABLES" that are locked for writing.
void ReadLock(const Span& s, Holds& holds) {
  const Span list = s.From(2);
  for (const Span& item : SplitTop(list, [&](std::size_t i) { return list.Punct(i, ","); })) {
    if (IsNameToken(item, 0) && item.Word(item.size() - 1, "WRITE")) holds.locked.insert(Lower(item[0].text));
  }
}

// What one statement (no ";" inside) does. False when the check cannot read it.
bool ReadStatement(const Span& s, const std::set<std::string>& registered, Holds& holds, std::vector<Write>& writes) {
  if (s.empty()) return true;
  if (s.Word(0, "SELECT") || s.Punct(0, "(")) return true;
  if (s.Word(0, "UNLOCK") && s.Word(1, "TABLES")) return true;
  if (s.Word(0, "LOCK") && (s.Word(1, "TABLES") || s.Word(1, "TABLE"))) {
    ReadLock(s, holds);
    return true;
  }
  if (s.Word(0, "INSERT")) {
    // An insert that updates the row it meets is an update of that row.
    const std::size_t on = FindTop(s, [&](std::size_t i) { return s.Word(i, "ON") && s.Word(i + 1, "DUPLICATE"); });
    if (on == s.size()) return true;
    std::size_t i = 1;
    while (s.Word(i, "LOW_PRIORITY") || s.Word(i, "DELAYED") || s.Word(i, "HIGH_PRIORITY") || s.Word(i, "IGNORE") ||
           s.Word(i, "INTO"))
      ++i;
    writes.push_back({.verb = "update", .table = IsNameToken(s, i) ? Lower(s[i].text) : ""});
    return true;
  }
  if (s.Word(0, "REPLACE")) {
    std::size_t i = 1;
    while (s.Word(i, "LOW_PRIORITY") || s.Word(i, "DELAYED") || s.Word(i, "INTO")) ++i;
    writes.push_back({.verb = "replace", .table = IsNameToken(s, i) ? Lower(s[i].text) : ""});
    return true;
  }
  if (s.Word(0, "TRUNCATE")) {
    const std::size_t i = s.Word(1, "TABLE") ? 2 : 1;
    writes.push_back({.verb = "truncate", .table = IsNameToken(s, i) ? Lower(s[i].text) : ""});
    return true;
  }
  if (s.Word(0, "UPDATE") || s.Word(0, "DELETE")) {
    Write write;
    if (s.Word(0, "UPDATE")) {
      ReadUpdate(s, registered, write);
    } else {
      ReadDelete(s, registered, write);
    }
    writes.push_back(std::move(write));
    return true;
  }
  return false;
}

// The tables of the paths on this thread that are allowed their unheld writes for now.
thread_local std::vector<std::string_view> g_unheld_for_now;

bool Listed(const UnheldWrite& entry, const Write& write) {
  if (entry.verb != "*" && entry.verb != write.verb) return false;
  if (entry.table != "*" && entry.table != write.table) return false;
  if (entry.columns == "*" || write.verb != "update") return true;
  if (!write.read) return false;
  const std::vector<std::string> listed = SplitAtCommas(entry.columns);
  auto in_list = [&](const std::string& column) {
    return std::find(listed.begin(), listed.end(), column) != listed.end();
  };
  return std::all_of(write.columns.begin(), write.columns.end(), in_list) &&
         std::all_of(write.relative.begin(), write.relative.end(), in_list);
}

// Columns written only together with another as its stamp: who audited and when go with the audit
// state, so a save that holds the state it changes holds its stamp too.
constexpr std::pair<std::string_view, std::string_view> kStamps[] = {{"SHYG", "SH"}, {"SHRQ", "SH"}};

bool Includes(std::set<std::string> held, const std::set<std::string>& columns) {
  for (const auto& [stamp, state] : kStamps)
    if (held.contains(std::string(state))) held.insert(std::string(stamp));
  return std::includes(held.begin(), held.end(), columns.begin(), columns.end());
}

using Records = std::set<std::pair<std::string, std::string>>;  // (table, id)

// A name another record carries follows that record's rename: the orders in a status take the
// status's new name when the batch renames the status, held as shown ("... where HHZT = 'old'").
struct FollowsRenameOf {
  std::string_view table;
  std::string_view column;
  std::string_view record;
  std::string_view name;
};
constexpr FollowsRenameOf kFollowsRename[] = {{"wxsj", "HHZT", "ztk", "MC"}};

// Only the names the held rename changes follow it: the condition names the value the record was held
// at, and the write gives the value the record takes.
bool FollowsRename(const Write& write, const Holds& holds) {
  for (const FollowsRenameOf& entry : kFollowsRename) {
    const std::string column(entry.column);
    if (write.verb != "update" || write.table != entry.table || !write.relative.empty() ||
        write.columns != std::set<std::string>{column} || !write.values.contains(column))
      continue;
    for (const Span& part : write.condition.conjuncts) {
      const Span inner = Unwrapped(part);
      if (inner.size() == 3 && ColumnRef(inner.Sub(0, 1), write.table) == column && inner.Punct(1, "=") &&
          inner[2].kind == Kind::kString &&
          holds.renamed.contains(
              {std::string(entry.record), std::string(entry.name), inner[2].text, write.values.at(column)}))
        return true;
    }
  }
  return false;
}

bool GoesWithDeleted(const Write& write, const Records& deleted) {
  for (const GoesWithRecord& entry : kGoesWithRecord) {
    if (entry.verb != write.verb || entry.table != write.table) continue;
    const std::vector<std::string> listed = SplitAtCommas(entry.columns);
    auto in_list = [&](const std::string& column) {
      return std::find(listed.begin(), listed.end(), column) != listed.end();
    };
    if (!std::all_of(write.columns.begin(), write.columns.end(), in_list) ||
        !std::all_of(write.relative.begin(), write.relative.end(), in_list))
      continue;
    for (const auto& [column, id] : write.condition.equals) {
      if (column == entry.column && deleted.contains({std::string(entry.record), id})) return true;
    }
  }
  return false;
}

// The placeholders of the batch's inserts, each with the table it inserted into.
using Inserted = std::map<std::string, std::string>;

bool IsHeld(const Write& write, const Holds& holds, const Inserted& inserted, const Records& deleted) {
  for (const UnheldWrite& entry : kNeedsNoHold)
    if (Listed(entry, write)) return true;
  for (std::string_view tables : g_unheld_for_now) {
    if (tables == "*") return true;
    for (const std::string& table : SplitAtCommas(tables))
      if (table == write.table) return true;
  }
  if (!write.read || write.table.empty()) return false;
  // A table the batch locks whole for writing (the system rebuild's resets): no desk reads or writes
  // it until the batch ends, and the batch writes its rows by the administrator's choice, not from
  // what a window showed.
  if (holds.locked.contains(write.table) && write.condition.ids.empty()) return true;
  const auto row_held = [&](const std::string& id) {
    if (const auto found = inserted.find(id); found != inserted.end()) return found->second == write.table;
    const auto found = holds.rows.find({write.table, id});
    return found != holds.rows.end() && Includes(found->second, write.columns);
  };
  const Condition& condition = write.condition;
  if (!condition.ids.empty()) return std::all_of(condition.ids.begin(), condition.ids.end(), row_held);
  if (GoesWithDeleted(write, deleted) || FollowsRename(write, holds)) return true;
  // A set held whole: each member held with the columns written, by ID or by the set's key.
  for (const Holds::RowSet& set : holds.sets) {
    if (set.table != write.table || set.parts != condition.parts) continue;
    const auto member_held = [&](const std::string& value) {
      if (set.key == "ID") return row_held(value);
      return std::any_of(holds.found.begin(), holds.found.end(), [&](const Holds::Found& found) {
        return found.table == set.table &&
               std::find(found.equals.begin(), found.equals.end(), std::pair(set.key, value)) != found.equals.end() &&
               std::includes(found.parts.begin(), found.parts.end(), set.parts.begin(), set.parts.end()) &&
               Includes(found.columns, write.columns);
      });
    };
    if (std::all_of(set.members.begin(), set.members.end(), member_held)) return true;
  }
  return false;
}

std::mutex g_hook_mutex;
UnheldWriteHook g_hook;

std::string Refusal(const std::string& statement) {
  return std::string(kUnheldWriteText) + "\r\n\r\n  " + statement;
}

}  // namespace

std::string UnheldWriteRefusal(const std::vector<std::string>& statements) {
  Holds holds;
  std::set<std::string> registered;
  Inserted inserted;
  std::deque<Text> texts;
  std::vector<std::pair<const std::string*, Write>> writes;
  for (const std::string& statement : statements) {
    // The batch's own forms that the host settles: stock lines and numbering directives.
    if (statement.starts_with("_pjkc") || statement.starts_with("clBH") || statement.starts_with("clbasebh"))
      continue;
    std::string_view text = statement;
    // "_name_ insert ...": the host keeps the new row's id under the name and runs the rest.
    std::string name;
    if (text.starts_with('_')) {
      const std::size_t close = text.find('_', 1);
      if (close == std::string_view::npos) return Refusal(statement);
      name = std::string(text.substr(0, close + 1));
      text.remove_prefix(close + 1);
    }
    std::optional<Text> read = Read(text);
    if (!read) return Refusal(statement);
    // Kept to the end: the writes read below point into it.
    const Text& kept = texts.emplace_back(std::move(*read));
    const Span all{&kept, 0, kept.tokens.size()};
    std::vector<Write> found;
    if (all.Word(0, "BEGIN")) {
      if (!ReadHoldCompound(all, registered, holds)) return Refusal(statement);
    } else {
      for (const Span& part : SplitTop(all, [&](std::size_t i) { return all.Punct(i, ";"); })) {
        if (!ReadStatement(part, registered, holds, found)) return Refusal(statement);
      }
    }
    for (Write& write : found) writes.emplace_back(&statement, std::move(write));
    if (!name.empty() && all.Word(0, "INSERT")) {
      registered.insert(name);
      std::size_t at = 1;
      while (all.Word(at, "LOW_PRIORITY") || all.Word(at, "DELAYED") || all.Word(at, "HIGH_PRIORITY") ||
             all.Word(at, "IGNORE") || all.Word(at, "INTO"))
        ++at;
      inserted[name] = IsNameToken(all, at) ? Lower(all[at].text) : std::string();
    }
  }
  // The records the batch deletes, each held: a delete by the record's ID alone, since any other part
  // of its condition ("and 1=0") may leave the record, and its lines would go without it.
  Records deleted;
  for (const auto& [statement, write] : writes) {
    if (write.verb != "delete" || !write.read || write.condition.ids.size() != 1 ||
        write.condition.conjuncts.size() != 1)
      continue;
    const std::string& id = write.condition.ids[0];
    if (holds.rows.contains({write.table, id})) deleted.insert({write.table, id});
  }
  // The columns of held rows the batch renames.
  for (const auto& [statement, write] : writes) {
    if (write.verb != "update" || !write.read || write.condition.ids.size() != 1) continue;
    const auto held = holds.shown.find({write.table, write.condition.ids[0]});
    if (held == holds.shown.end()) continue;
    for (const auto& [column, value] : write.values) {
      if (const auto shown = held->second.find(column); shown != held->second.end())
        holds.renamed.insert({write.table, column, shown->second, value});
    }
  }
  for (const auto& [statement, write] : writes) {
    if (!IsHeld(write, holds, inserted, deleted)) return Refusal(*statement);
  }
  return {};
}

UnheldSeedWrites::UnheldSeedWrites(std::string_view /*path*/, std::string_view tables) : tables_(tables) {
  g_unheld_for_now.push_back(tables_);
}

UnheldSeedWrites::~UnheldSeedWrites() {
  const auto found = std::find(g_unheld_for_now.rbegin(), g_unheld_for_now.rend(), tables_);
  if (found != g_unheld_for_now.rend()) g_unheld_for_now.erase(std::next(found).base());
}

void SetUnheldWriteHook(UnheldWriteHook hook) {
  std::lock_guard lock(g_hook_mutex);
  g_hook = std::move(hook);
}

std::string RefuseUnheldWrites(const std::vector<std::string>& statements) {
  std::string refusal = UnheldWriteRefusal(statements);
  if (!refusal.empty()) {
    UnheldWriteHook hook;
    {
      std::lock_guard lock(g_hook_mutex);
      hook = g_hook;
    }
    if (hook) hook(refusal);
  }
  return refusal;
}

}  // namespace vz
