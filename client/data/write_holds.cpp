#include "client/data/write_holds.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

#include "common/text.h"

namespace vz {
namespace {

// The writes that need no hold, each with its reason. `columns` "*" is any column; otherwise a
// write passes only when every column it writes is listed (a delete passes on its table alone).
struct UnheldWrite {
  std::string_view verb;     // "update", "delete" or "*"
  std::string_view table;    // lower case, "*" for any table
  std::string_view columns;  // upper case, comma separated, or "*"
  std::string_view reason;
};

// (A column computed from its own stored value, as the print count's "DYCS = DYCS + 1" and a balance's
// posting, needs no hold either: it builds on what is stored, so no desk's change is lost.)
constexpr UnheldWrite kNeedsNoHold[] = {
    {"update", "klb", "NO,RQ",
     "a document kind's counter: raised by one under the kind's lock, never written from a shown value"},
    {"*", "sysinfo", "*",
     "settings and layout rows: texts of many entries that this check cannot read; the settings, layout, kind "
     "and assessment saves hold the text as read and each entry they change as shown in their own batch "
     "(the copy and clipboard mappings and the settlement fee ticks still write their one value whole)"},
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
    {"update", "ldrz", "LYWJ",
     "a call's recording file: written once, by the caller-ID box that logged the call, when it hangs up"},
};

enum class Kind { kWord, kString, kNumber, kPunct };

struct Token {
  Kind kind;
  std::string text;  // a word in upper case; a string's content unescaped
};

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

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

std::vector<Token> Tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '\'' || c == '"') {
      std::string text;
      ++i;
      while (i < sql.size()) {
        if (sql[i] == '\\' && i + 1 < sql.size()) {
          text += sql[i + 1];
          i += 2;
        } else if (sql[i] == c && i + 1 < sql.size() && sql[i + 1] == c) {
          text += c;
          i += 2;
        } else if (sql[i] == c) {
          ++i;
          break;
        } else {
          text += sql[i++];
        }
      }
      tokens.push_back({Kind::kString, std::move(text)});
    } else if (c == '`') {
      const std::size_t end = sql.find('`', i + 1);
      const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
      tokens.push_back({Kind::kWord, Upper(sql.substr(i + 1, stop - i - 1))});
      i = stop + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      std::size_t end = i;
      while (end < sql.size() && (IsWordChar(sql[end]) || sql[end] == '.')) ++end;
      tokens.push_back({Kind::kNumber, std::string(sql.substr(i, end - i))});
      i = end;
    } else if (IsWordChar(c)) {
      std::size_t end = i;
      while (end < sql.size() && IsWordChar(sql[end])) ++end;
      tokens.push_back({Kind::kWord, Upper(sql.substr(i, end - i))});
      i = end;
    } else {
      std::string text(1, c);
      if (i + 1 < sql.size() && (c == '<' || c == '>' || c == '!') &&
          (sql[i + 1] == '=' || sql[i + 1] == '>'))
        text += sql[++i];
      tokens.push_back({Kind::kPunct, std::move(text)});
      ++i;
    }
  }
  return tokens;
}

bool IsWord(const std::vector<Token>& t, std::size_t i, std::string_view word) {
  return i < t.size() && t[i].kind == Kind::kWord && t[i].text == word;
}
bool IsPunct(const std::vector<Token>& t, std::size_t i, std::string_view text) {
  return i < t.size() && t[i].kind == Kind::kPunct && t[i].text == text;
}
bool IsLiteral(const std::vector<Token>& t, std::size_t i) {
  return i < t.size() && (t[i].kind == Kind::kString || t[i].kind == Kind::kNumber);
}

// The words of a condition that are SQL's own, not column names.
bool IsKeyword(std::string_view word) {
  static const std::set<std::string, std::less<>> kWords = {
      "AND",    "OR",    "NOT",    "IN",       "IS",       "NULL",   "LIKE",  "BETWEEN", "SELECT", "FROM",
      "WHERE",  "FOR",   "UPDATE", "EXISTS",   "AS",       "ON",     "JOIN",  "LEFT",    "INNER",  "ORDER",
      "BY",     "LIMIT", "GROUP",  "HAVING",   "DISTINCT", "CASE",   "WHEN",  "THEN",    "ELSE",   "END",
      "ASC",    "DESC",  "TRUE",   "FALSE",    "REGEXP",   "BINARY", "UNION", "ALL",     "ANY",    "SOME",
      "ESCAPE", "DIV",   "MOD",    "INTERVAL", "XOR",      "LOCK",   "SHARE", "MODE"};
  return kWords.contains(word);
}

// A placeholder of a row the batch itself inserts: "_invoiceid_".
bool IsPlaceholder(const Token& token) {
  const std::string& s = token.text;
  return token.kind == Kind::kString && s.size() > 2 && s.front() == '_' && s.back() == '_' &&
         std::all_of(s.begin() + 1, s.end() - 1,
                     [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; });
}

std::string IdOf(const Token& token) {
  if (IsPlaceholder(token)) return token.text;
  return std::to_string(LeadingInteger(token.text));
}

// What a condition pins and names.
struct Condition {
  std::vector<std::string> ids;                              // ID = 'n', ID in (...)
  std::vector<std::pair<std::string, std::string>> parents;  // DJID = 'n'
  std::vector<std::string> values;                           // what any column equals: JSBH = 'n'
  std::set<std::string> named;                               // every column it names
  bool placeholder = false;                                  // refers to a row the batch inserts
};

Condition ReadCondition(const std::vector<Token>& t, std::size_t begin, std::size_t end) {
  Condition condition;
  bool any_or = false;
  int depth = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (IsPunct(t, i, "(")) ++depth;
    if (IsPunct(t, i, ")")) --depth;
    if (IsPlaceholder(t[i])) condition.placeholder = true;
    if (depth == 0 && IsWord(t, i, "OR")) any_or = true;
    if (t[i].kind != Kind::kWord || IsKeyword(t[i].text)) continue;
    if (IsPunct(t, i + 1, "(") || IsPunct(t, i + 1, ".")) continue;  // a function or a table's alias
    condition.named.insert(t[i].text);
    if (depth != 0) continue;
    const bool equals = IsPunct(t, i + 1, "=") && IsLiteral(t, i + 2) && i + 2 < end;
    if (equals) condition.values.push_back(IdOf(t[i + 2]));
    if (t[i].text == "ID") {
      if (equals) condition.ids.push_back(IdOf(t[i + 2]));
      if (IsWord(t, i + 1, "IN") && IsPunct(t, i + 2, "(")) {
        std::size_t j = i + 3;
        std::vector<std::string> ids;
        while (j < end && IsLiteral(t, j)) {
          ids.push_back(IdOf(t[j]));
          j += IsPunct(t, j + 1, ",") ? 2 : 1;
        }
        if (IsPunct(t, j, ")")) condition.ids.insert(condition.ids.end(), ids.begin(), ids.end());
      }
    } else if (equals && t[i].text.size() > 2 && t[i].text.ends_with("ID")) {
      condition.parents.emplace_back(t[i].text, IdOf(t[i + 2]));
    }
  }
  if (any_or) {
    condition.ids.clear();
    condition.parents.clear();
    condition.values.clear();
  }
  return condition;
}

// Where a condition ends: its own end, or a trailing "for update", "order by", "limit".
std::size_t ConditionEnd(const std::vector<Token>& t, std::size_t begin, std::size_t end) {
  int depth = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (IsPunct(t, i, "(")) ++depth;
    if (IsPunct(t, i, ")")) --depth;
    if (depth == 0 && (IsWord(t, i, "FOR") || IsWord(t, i, "LOCK") || IsWord(t, i, "ORDER") ||
                       IsWord(t, i, "LIMIT") || IsWord(t, i, "GROUP")))
      return i;
  }
  return end;
}

// What the batch's hold statements hold.
struct Holds {
  struct RowHold {
    bool exists = false;
    std::set<std::string> columns;
  };
  std::map<std::pair<std::string, std::string>, RowHold> rows;       // (table, id)
  std::set<std::tuple<std::string, std::string, std::string>> sets;  // (table, parent column, id)
  std::map<std::string, std::set<std::string>> table_columns;        // every column a hold of the table names
};

// One check of a hold: IF [NOT] EXISTS (select ... from T where ...).
void ReadHoldClause(const std::vector<Token>& t, std::size_t open, std::size_t close, bool not_exists,
                    Holds& holds) {
  int depth = 0;
  std::size_t from = close;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (IsPunct(t, i, "(")) ++depth;
    if (IsPunct(t, i, ")")) --depth;
    if (depth == 0 && IsWord(t, i, "FROM")) {
      from = i;
      break;
    }
  }
  if (from + 1 >= close || t[from + 1].kind != Kind::kWord) return;
  const std::string table = t[from + 1].text;
  std::size_t where = from + 2;
  while (where < close && !IsWord(t, where, "WHERE")) ++where;
  if (where >= close) return;
  const Condition condition = ReadCondition(t, where + 1, ConditionEnd(t, where + 1, close));
  holds.table_columns[table].insert(condition.named.begin(), condition.named.end());
  for (const std::string& id : condition.ids) {
    Holds::RowHold& row = holds.rows[{table, id}];
    row.exists = row.exists || not_exists;
    row.columns.insert(condition.named.begin(), condition.named.end());
  }
  if (condition.ids.empty()) {
    for (const auto& [column, id] : condition.parents) holds.sets.insert({table, column, id});
  }
}

void ReadHolds(const std::vector<Token>& t, Holds& holds) {
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (!IsWord(t, i, "EXISTS") || !IsPunct(t, i + 1, "(")) continue;
    int depth = 0;
    std::size_t close = i + 1;
    for (; close < t.size(); ++close) {
      if (IsPunct(t, close, "(")) ++depth;
      if (IsPunct(t, close, ")") && --depth == 0) break;
    }
    ReadHoldClause(t, i + 1, close, i > 0 && IsWord(t, i - 1, "NOT"), holds);
  }
}

// An update or delete as the check reads it.
struct Write {
  std::string verb;  // "update" or "delete"
  std::string table;
  bool plain = false;              // one table, its columns and condition read
  std::set<std::string> columns;   // written from a value
  std::set<std::string> relative;  // raised or lowered: "N = N + 1"
  Condition condition;
};

bool ReadWrite(const std::vector<Token>& t, Write& write) {
  if (IsWord(t, 0, "UPDATE")) {
    write.verb = "update";
    if (t.size() < 2 || t[1].kind != Kind::kWord) return true;
    write.table = Lower(t[1].text);
    if (!IsWord(t, 2, "SET")) return true;
    std::size_t i = 3;
    int depth = 0;
    std::size_t part = i;
    auto read_part = [&](std::size_t from, std::size_t to) {
      std::size_t eq = from;
      while (eq < to && !IsPunct(t, eq, "=")) ++eq;
      if (eq == from || eq >= to || t[eq - 1].kind != Kind::kWord) return false;
      const std::string& column = t[eq - 1].text;
      // A value computed from the column's own stored value ("N = N + 1", "YE = round(YE + 5, 4)").
      bool relative = false;
      for (std::size_t j = eq + 1; j < to && !relative; ++j) relative = IsWord(t, j, column);
      (relative ? write.relative : write.columns).insert(column);
      return true;
    };
    for (; i < t.size(); ++i) {
      if (IsPunct(t, i, "(")) ++depth;
      if (IsPunct(t, i, ")")) --depth;
      if (depth != 0) continue;
      if (IsPunct(t, i, ",") || IsWord(t, i, "WHERE")) {
        if (!read_part(part, i)) return true;
        part = i + 1;
        if (IsWord(t, i, "WHERE")) break;
      }
    }
    if (i >= t.size()) return true;
    for (const std::string& column : write.relative) write.columns.erase(column);
    write.condition = ReadCondition(t, i + 1, t.size());
    write.plain = true;
    return true;
  }
  if (IsWord(t, 0, "DELETE")) {
    write.verb = "delete";
    if (!IsWord(t, 1, "FROM") || t.size() < 3 || t[2].kind != Kind::kWord) return true;
    write.table = Lower(t[2].text);
    if (!IsWord(t, 3, "WHERE")) return true;
    write.condition = ReadCondition(t, 4, t.size());
    write.plain = true;
    return true;
  }
  return false;
}

// The tables of the paths on this thread that are allowed their unheld writes for now.
thread_local std::vector<std::string_view> g_unheld_for_now;

bool Listed(const UnheldWrite& entry, const Write& write) {
  if (entry.table.empty()) return false;
  if (entry.verb != "*" && entry.verb != write.verb) return false;
  if (entry.table != "*" && entry.table != write.table) return false;
  if (entry.columns == "*" || write.verb == "delete") return true;
  if (!write.plain) return false;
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

bool IsHeld(const Write& write, const Holds& holds, const std::set<std::string>& deleted_records) {
  for (const UnheldWrite& entry : kNeedsNoHold)
    if (Listed(entry, write)) return true;
  for (std::string_view tables : g_unheld_for_now) {
    if (tables == "*") return true;
    for (const std::string& table : SplitAtCommas(tables))
      if (table == write.table) return true;
  }
  if (!write.plain) return false;
  const Condition& condition = write.condition;
  if (condition.placeholder) return true;
  const std::string table = Upper(write.table);
  // Columns computed from their own stored value lose no other desk's change.
  if (write.verb == "update" && write.columns.empty() && !write.relative.empty()) return true;
  // The rows of a record the batch deletes, held, go with it, and rows marked with it are released.
  if (condition.ids.empty() &&
      std::any_of(condition.values.begin(), condition.values.end(),
                  [&](const std::string& id) { return deleted_records.contains(id); }))
    return true;
  // The statement's own condition holds what it writes.
  if (write.verb == "update" && !write.columns.empty() && Includes(condition.named, write.columns))
    return true;
  if (write.verb == "delete" && !condition.ids.empty() &&
      std::any_of(condition.named.begin(), condition.named.end(), [&](const std::string& column) {
        return column != "ID" && std::none_of(condition.parents.begin(), condition.parents.end(),
                                              [&](const auto& p) { return p.first == column; });
      }))
    return true;
  if (!condition.ids.empty()) {
    return std::all_of(condition.ids.begin(), condition.ids.end(), [&](const std::string& id) {
      const auto found = holds.rows.find({table, id});
      return found != holds.rows.end() && found->second.exists &&
             Includes(found->second.columns, write.columns);
    });
  }
  for (const auto& [column, id] : condition.parents) {
    if (!holds.sets.contains({table, column, id})) continue;
    const auto named = holds.table_columns.find(table);
    if (write.columns.empty() ||
        (named != holds.table_columns.end() && Includes(named->second, write.columns)))
      return true;
  }
  return false;
}

std::mutex g_hook_mutex;
UnheldWriteHook g_hook;

}  // namespace

std::string UnheldWriteRefusal(const std::vector<std::string>& statements) {
  Holds holds;
  std::vector<std::pair<const std::string*, Write>> writes;
  for (const std::string& statement : statements) {
    const std::vector<Token> tokens = Tokenize(statement);
    if (IsWord(tokens, 0, "BEGIN")) {
      ReadHolds(tokens, holds);
      continue;
    }
    Write write;
    if (ReadWrite(tokens, write)) writes.emplace_back(&statement, std::move(write));
  }
  // The records the batch deletes whole, each held.
  std::set<std::string> deleted_records;
  for (const auto& [statement, write] : writes) {
    if (write.verb != "delete" || !write.plain) continue;
    for (const std::string& id : write.condition.ids) {
      const auto found = holds.rows.find({Upper(write.table), id});
      if (found != holds.rows.end() && found->second.exists) deleted_records.insert(id);
    }
  }
  for (const auto& [statement, write] : writes) {
    if (!IsHeld(write, holds, deleted_records))
      return std::string(kUnheldWriteText) + "\r\n\r\n  " + *statement;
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
