#include "server/mysql/stored_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <optional>

#include "common/stored_value_refusal.h"

namespace vz {
namespace {

// MariaDB's numbers for the warnings read here.
constexpr unsigned kDataTruncated = 1265;   // "Data truncated for column 'C' at row N"
constexpr unsigned kOutOfRange = 1264;      // "Out of range value for column 'C' at row N"
constexpr unsigned kIncorrectValue = 1366;  // "Incorrect T value: 'V' for column `db`.`t`.`C` at row N"
constexpr unsigned kDataTooLong = 1406;     // "Data too long for column 'C' at row N"
constexpr unsigned kIncorrectDate = 1292;   // "Incorrect datetime value: 'V'" of a function or a cast; a
                                            // comparison's begins "Truncated", a column read's names it
constexpr unsigned kWrongValueForFunction = 1411;  // "Incorrect datetime value: 'V' for function F"

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Reads statements word by word: names (plain or in backquotes, dotted) and single characters.
class Words {
 public:
  // The host reads only texts without a comment MariaDB runs (client_statements.h): every comment is
  // a blank here.
  explicit Words(std::string_view text) : text_(text) {}

  // The next word; empty at the end. A quoted value is skipped as one word "'", its text kept as
  // quoted_text().
  std::string Next() {
    SkipBlanksAndComments();
    quoted_ = false;
    if (at_ >= text_.size()) return {};
    std::string word;
    for (;;) {
      const char c = at_ < text_.size() ? text_[at_] : '\0';
      if (c == '`') {
        quoted_ = true;
        const std::size_t close = text_.find('`', at_ + 1);
        const std::size_t end = close == std::string_view::npos ? text_.size() : close;
        word.append(text_.substr(at_ + 1, end - at_ - 1));
        at_ = std::min(end + 1, text_.size());  // an unclosed name runs to the end
      } else if (c != '\0' && IsWordChar(c)) {
        while (at_ < text_.size() && IsWordChar(text_[at_])) word += text_[at_++];
      } else if (word.empty() && (c == '\'' || c == '"')) {
        const std::size_t start = at_ + 1;
        SkipQuoted(c);
        quoted_text_ = text_.substr(start, std::min(at_, text_.size()) - start);
        if (!quoted_text_.empty() && quoted_text_.back() == c) quoted_text_.remove_suffix(1);
        return "'";
      } else if (word.empty()) {
        ++at_;
        return std::string(1, c);
      } else {
        return word;
      }
      // A dot continues the name: db.table.
      if (at_ < text_.size() && text_[at_] == '.') {
        word += '.';
        ++at_;
      } else {
        return word;
      }
    }
  }

  // The last word was (or began as) a name in backquotes: never a keyword.
  bool quoted() const { return quoted_; }
  // The text between the quotes of the last quoted value, as written (escapes not undone).
  std::string_view quoted_text() const { return quoted_text_; }

 private:
  // Comments are no words: "/* ... */" up to its first "*/", "#" and "--" before a blank or any control
  // character up to the line's end.
  void SkipBlanksAndComments() {
    // A backslash that ends the text inside a quoted value steps past its end.
    at_ = std::min(at_, text_.size());
    for (;;) {
      while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
      const std::string_view rest = text_.substr(at_);
      if (rest.starts_with("/*")) {
        const std::size_t end = text_.find("*/", at_ + 2);
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else if (rest.starts_with("#") ||
                 (rest.starts_with("--") &&
                  (rest.size() == 2 || std::isspace(static_cast<unsigned char>(rest[2])) ||
                   std::iscntrl(static_cast<unsigned char>(rest[2]))))) {
        const std::size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
      } else {
        return;
      }
    }
  }

  void SkipQuoted(char quote) {
    ++at_;
    while (at_ < text_.size()) {
      if (text_[at_] == '\\') {
        at_ += 2;
      } else if (text_[at_] == quote) {
        ++at_;
        if (at_ < text_.size() && text_[at_] == quote) {
          ++at_;
        } else {
          return;
        }
      } else {
        ++at_;
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool quoted_ = false;
  std::string_view quoted_text_;
};

// The word after the common table expressions of "WITH [RECURSIVE] name [(columns)] AS (...), ...",
// in lower case: the statement that uses them (a select, or on newer servers an update or delete).
// "with" when the text does not read so.
std::string AfterCommonTables(Words& words) {
  Words ahead = words;
  std::string word = Lower(ahead.Next());
  if (word == "recursive" && !ahead.quoted()) word = Lower(ahead.Next());
  for (;;) {
    if (word.empty() || word == "(") return "with";  // the name
    word = Lower(ahead.Next());
    if (word == "(") {  // the column names
      for (word = ahead.Next(); !word.empty() && word != ")"; word = ahead.Next()) {
      }
      word = Lower(ahead.Next());
    }
    if (word != "as" || ahead.Next() != "(") return "with";
    for (int depth = 1; depth > 0;) {
      word = ahead.Next();
      if (word.empty()) return "with";
      if (word == "(") ++depth;
      if (word == ")") --depth;
    }
    word = Lower(ahead.Next());
    if (word != ",") break;
    word = Lower(ahead.Next());
  }
  words = ahead;
  return word;
}

// The first word of the statement a text runs, in lower case: after "SET STATEMENT var=value, ...
// FOR", which runs the statement behind it with those settings, and after the common table
// expressions of a WITH. `words` stands after that word.
std::string FirstWord(Words& words) {
  std::string first = Lower(words.Next());
  while (first == "set") {
    Words ahead = words;
    if (Lower(ahead.Next()) != "statement") return first;
    int depth = 0;
    for (std::string word = Lower(ahead.Next());; word = Lower(ahead.Next())) {
      if (word.empty()) return first;
      if (word == "(") ++depth;
      if (word == ")") --depth;
      if (depth == 0 && word == "for") break;
    }
    words = ahead;
    first = Lower(words.Next());
  }
  if (first == "with") return AfterCommonTables(words);
  return first;
}

// The words of the statement a text runs; `first` is its first word (FirstWord), the words stand after it.
Words StatementWords(std::string_view statement, std::string& first) {
  Words words(statement);
  first = FirstWord(words);
  return words;
}

// A table or column name as the statements of the system write it: letters, digits and underscores.
bool IsPlainName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// The table's own name of a possibly database-qualified name.
std::string TableName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

// The column a warning names between single quotes after "column ": "Data truncated for column 'C'".
std::string QuotedColumn(std::string_view message) {
  constexpr std::string_view kColumn = "column '";
  const std::size_t at = message.find(kColumn);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + kColumn.size();
  const std::size_t end = message.find('\'', start);
  return end == std::string_view::npos ? std::string() : std::string(message.substr(start, end - start));
}

// The parts of a 1366 warning: the kind of value ("string", "integer", "double", "decimal"), the value
// as quoted, and the table and column from "`db`.`t`.`C`".
struct IncorrectValue {
  std::string kind;
  std::string value;
  std::string table;
  std::string column;
};

std::optional<IncorrectValue> ReadIncorrectValue(std::string_view message) {
  constexpr std::string_view kIncorrect = "Incorrect ";
  constexpr std::string_view kValue = " value: '";
  constexpr std::string_view kForColumn = "' for column ";
  if (!message.starts_with(kIncorrect)) return std::nullopt;
  const std::size_t value_at = message.find(kValue);
  // The value may itself hold the words after it: the last of them closes it.
  const std::size_t for_at = message.rfind(kForColumn);
  if (value_at == std::string_view::npos || for_at == std::string_view::npos ||
      for_at < value_at + kValue.size())
    return std::nullopt;
  IncorrectValue read;
  read.kind = Lower(message.substr(kIncorrect.size(), value_at - kIncorrect.size()));
  read.value = std::string(message.substr(value_at + kValue.size(), for_at - value_at - kValue.size()));
  std::vector<std::string> names;
  std::string_view rest = message.substr(for_at + kForColumn.size());
  while (rest.starts_with('`')) {
    const std::size_t close = rest.find('`', 1);
    if (close == std::string_view::npos) break;
    names.emplace_back(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    if (!rest.starts_with('.')) break;
    rest.remove_prefix(1);
  }
  if (names.empty()) return std::nullopt;
  read.column = names.back();
  if (names.size() >= 2) read.table = names[names.size() - 2];
  return read;
}

bool IsBlank(std::string_view value) {
  return std::all_of(value.begin(), value.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The row a warning names at its end: "... at row 3"; 0 when it names none.
int WarnedRow(std::string_view message) {
  constexpr std::string_view kAtRow = " at row ";
  const std::size_t at = message.rfind(kAtRow);
  if (at == std::string_view::npos) return 0;
  const std::string_view digits = message.substr(at + kAtRow.size());
  int row = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), row);
  return error == std::errc() && end == digits.data() + digits.size() ? row : 0;
}

// An insert of several rows in one statement ("values (...),(...)"): only there does the row a
// warning names tell the operator which of the rows he sent was refused.
bool InsertsSeveralRows(std::string_view statement) {
  std::string first;
  Words words = StatementWords(statement, first);
  if (first != "insert" && first != "replace") return false;
  std::string word = Lower(words.Next());
  while (!word.empty() && word != "values" && word != "value") word = Lower(words.Next());
  int depth = 0;
  int rows = 0;
  for (word = words.Next(); !word.empty(); word = words.Next()) {
    if (word == "(") {
      if (depth++ == 0) ++rows;
    } else if (word == ")") {
      --depth;
    } else if (depth == 0 && word != ",") {
      break;  // "on duplicate key update ..."
    }
  }
  return rows > 1;
}

enum class ColumnKind { kUnknown, kText, kNumber, kDate };

ColumnKind KindOf(std::string_view type) {
  const std::string lower = Lower(type);
  for (std::string_view date : {"date", "time", "year"}) {
    if (lower.find(date) != std::string::npos) return ColumnKind::kDate;
  }
  for (std::string_view text : {"char", "text", "enum", "set"}) {
    if (lower.find(text) != std::string::npos) return ColumnKind::kText;
  }
  for (std::string_view number : {"int", "double", "float", "decimal", "numeric", "real", "bit"}) {
    if (lower.find(number) != std::string::npos) return ColumnKind::kNumber;
  }
  return ColumnKind::kUnknown;
}

// The characters a "varchar(150)" or "char(20)" holds; 0 for any other type.
int TextLength(std::string_view type) {
  const std::string lower = Lower(type);
  if (!lower.starts_with("varchar(") && !lower.starts_with("char(")) return 0;
  const std::size_t open = lower.find('(');
  int length = 0;
  std::from_chars(lower.data() + open + 1, lower.data() + lower.size(), length);
  return length;
}

// The table of a column a warning names by its column alone: of the tables the statement writes, the
// one that has it (the first when none is known to).
std::string TableOfColumn(const std::vector<std::string>& tables, std::string_view column,
                          const ColumnTypeOf& column_type, std::string& type) {
  for (const std::string& table : tables) {
    type = column_type(table, column);
    if (!type.empty()) return table;
  }
  type.clear();
  return tables.empty() ? std::string() : tables.front();
}

// A column a storing statement writes, as its text names it: the table it qualifies the column with
// (an alias read as its table; "" when unqualified) and, per row it sends, the text of the value when
// that is one quoted text (nothing for any other expression).
struct WrittenColumn {
  std::string table;
  std::string column;
  std::vector<std::optional<std::string>> values;
};

struct WrittenColumns {
  std::vector<std::string> tables;  // the tables written, aliases resolved
  std::vector<WrittenColumn> columns;
  bool insert = false;
  bool every_column = false;  // an insert without a column list: every column of its table
};

bool SameName(std::string_view a, std::string_view b) {
  return Lower(a) == Lower(b);
}

// Words that end a table's name in an update's list of tables, never its alias.
constexpr std::string_view kAfterTableName[] = {
    "set",           "join",  "inner", "left", "right", "cross",     "natural", "on",  "using",
    "straight_join", "outer", ",",     "(",    ")",     "partition", "force",   "use", "ignore"};

bool EndsTableName(const std::string& lower) {
  return std::find(std::begin(kAfterTableName), std::end(kAfterTableName), lower) !=
         std::end(kAfterTableName);
}

// The value of one expression, read up to the "," or ")" that ends it at its own depth, or a word
// in `ends` at depth 0; the text when it is one quoted text. `word` is left at the word that ended it.
std::optional<std::string> ReadValue(Words& words, std::string& word,
                                     std::initializer_list<std::string_view> ends) {
  int depth = 0;
  int parts = 0;
  std::optional<std::string> text;
  for (word = Lower(words.Next()); !word.empty(); word = Lower(words.Next())) {
    if (depth == 0 && (word == "," || word == ")" ||
                       (!words.quoted() && std::find(ends.begin(), ends.end(), word) != ends.end())))
      break;
    if (word == "(") ++depth;
    if (word == ")") --depth;
    if (++parts == 1 && word == "'") text = std::string(words.quoted_text());
  }
  if (parts != 1) text.reset();
  return text;
}

// "col = value, ..." of an update's SET or an insert's ON DUPLICATE KEY UPDATE, up to its end.
void ReadAssignments(Words& words, WrittenColumns& written,
                     const std::vector<std::pair<std::string, std::string>>& aliases) {
  for (;;) {
    std::string target = words.Next();
    if (target.empty() || target == "(" || target == "'") return;
    std::string eq = words.Next();
    if (eq == ":") eq = words.Next();  // ":="
    if (eq != "=") return;
    WrittenColumn column;
    const std::size_t dot = target.rfind('.');
    column.column = dot == std::string::npos ? target : target.substr(dot + 1);
    if (dot != std::string::npos) {
      const std::string qualifier = target.substr(0, dot);
      column.table = TableName(qualifier);
      for (const auto& [alias, table] : aliases) {
        if (SameName(alias, qualifier)) column.table = table;
      }
    }
    std::string end;
    column.values.push_back(ReadValue(words, end, {"where", "order", "limit", "returning"}));
    written.columns.push_back(std::move(column));
    if (end != ",") return;
  }
}

// The tables and columns a storing statement writes, read from its text.
WrittenColumns WrittenColumnsOf(std::string_view statement) {
  WrittenColumns written;
  std::string first;
  Words words = StatementWords(statement, first);
  std::string word = Lower(words.Next());
  while (word == "low_priority" || word == "delayed" || word == "high_priority" || word == "ignore" ||
         word == "into")
    word = Lower(words.Next());
  if (first == "insert" || first == "replace") {
    written.insert = true;
    if (word.empty()) return written;
    const std::string table = TableName(word);
    written.tables.push_back(table);
    word = Lower(words.Next());
    if (word == "partition") {
      while (!word.empty() && word != ")") word = Lower(words.Next());
      word = Lower(words.Next());
    }
    if (word == "set") {
      ReadAssignments(words, written, {});
    } else if (word == "(") {
      std::vector<std::string> names;
      for (word = words.Next(); !word.empty() && word != ")"; word = words.Next()) {
        if (word != ",") names.push_back(TableName(word));
      }
      for (const std::string& name : names) written.columns.push_back({table, name, {}});
      word = Lower(words.Next());
      if (word == "values" || word == "value") {
        // Each row's values in the order of the column list.
        for (word = Lower(words.Next()); word == "("; word = Lower(words.Next())) {
          for (std::size_t at = 0;; ++at) {
            std::string end;
            std::optional<std::string> value = ReadValue(words, end, {});
            if (at < written.columns.size()) written.columns[at].values.push_back(std::move(value));
            if (end != ",") break;
          }
          word = Lower(words.Next());
          if (word != ",") break;
        }
      }
    } else {
      written.every_column = true;
    }
    // "... on duplicate key update col = value, ..."
    while (!word.empty() && word != "duplicate") word = Lower(words.Next());
    if (word == "duplicate" && Lower(words.Next()) == "key" && Lower(words.Next()) == "update") {
      const std::size_t before = written.columns.size();
      ReadAssignments(words, written, {});
      for (std::size_t i = before; i < written.columns.size(); ++i) written.columns[i].table = table;
    }
    return written;
  }
  if (first != "update") return written;
  // update t1 [[as] a1] [, t2 [[as] a2]] [join t3 [[as] a3] on ...] set ...
  std::vector<std::pair<std::string, std::string>> aliases;
  bool name_next = true;
  for (; !word.empty() && !(word == "set" && !words.quoted()); word = Lower(words.Next())) {
    if (word == "," || word == "join" || word == "straight_join") {
      name_next = true;
      continue;
    }
    if (!name_next || word == "(" || word == ")" || word == "'") continue;
    name_next = false;
    const std::string table = TableName(word);
    written.tables.push_back(table);
    word = Lower(words.Next());
    if (word == "as") word = Lower(words.Next());
    if (word.empty() || (EndsTableName(word) && !words.quoted())) {
      if (word == "," || word == "join" || word == "straight_join") name_next = true;
      if (word == "set") break;
      continue;
    }
    aliases.emplace_back(word, table);
  }
  if (word == "set") ReadAssignments(words, written, aliases);
  return written;
}

// The one column a warning about column `column` (row `row`, from 1; 0 when it names none) can be
// on, among those the statement writes; nothing when it is none or more than one. An unqualified
// column of an update of several tables is on the one of them that has it.
struct PlacedColumn {
  std::string table;
  std::optional<std::string> value;  // the text sent for that row, when one quoted text
};

std::optional<PlacedColumn> PlaceWarning(const WrittenColumns& written, std::string_view column, int row,
                                         const ColumnTypeOf& column_type) {
  if (written.insert && written.every_column)
    return written.tables.empty() ? std::nullopt : std::optional<PlacedColumn>({written.tables.front(), {}});
  std::optional<PlacedColumn> placed;
  int found = 0;
  for (const WrittenColumn& candidate : written.columns) {
    if (!SameName(candidate.column, column)) continue;
    std::string table = candidate.table;
    if (table.empty()) {
      int having = 0;
      for (const std::string& written_table : written.tables) {
        if (written.tables.size() == 1 || !column_type(written_table, column).empty()) {
          table = written_table;
          ++having;
        }
      }
      if (having != 1) return std::nullopt;
    }
    std::optional<std::string> value;
    const std::size_t at = candidate.values.size() == 1 ? 0 : static_cast<std::size_t>(row - 1);
    if (row >= 0 && at < candidate.values.size()) value = candidate.values[at];
    if (found++ > 0) {
      // The same column twice: placed only when both are on one table, its value then unknown.
      if (!SameName(placed->table, table)) return std::nullopt;
      placed->value.reset();
      continue;
    }
    placed = PlacedColumn{table, std::move(value)};
  }
  return placed;
}

// The text a function or a cast was handed as a date and could not read as one ("str_to_date",
// "date(...)", "cast(... as date)"): MariaDB gives NULL in its place, and with the writing session's
// NO_ZERO_IN_DATE a date with a zero month or day is such a text too. Nothing when the warning is
// another: a comparison's ("Truncated incorrect ...") or one naming the column it read.
std::optional<std::string> TextThatIsNoDate(const StatementWarning& warning) {
  constexpr std::string_view kIncorrect = "Incorrect ";
  constexpr std::string_view kValue = " value: '";
  std::string_view message = warning.message;
  if (!message.starts_with(kIncorrect)) return std::nullopt;
  const std::size_t value_at = message.find(kValue);
  if (value_at == std::string_view::npos) return std::nullopt;
  if (KindOf(message.substr(kIncorrect.size(), value_at - kIncorrect.size())) != ColumnKind::kDate)
    return std::nullopt;
  std::string_view rest = message.substr(value_at + kValue.size());
  if (warning.code == kWrongValueForFunction) {
    const std::size_t close = rest.rfind("' for function ");
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(rest.substr(0, close));
  }
  if (!rest.ends_with('\'') || rest.find("' for column ") != std::string_view::npos) return std::nullopt;
  rest.remove_suffix(1);
  return std::string(rest);
}

constexpr std::string_view kNoDateUnplacedRefusal = "语句中的一个值不是日期，读不出是哪一列，不能保存！";

// The refusal of a statement that stores values where a function made no date of a text: the NULL it
// gave may be what was stored. It names the one column of a date kind the statement writes, if one.
std::string NoDateRefusal(const WrittenColumns& written, const ColumnTypeOf& column_type) {
  if (written.every_column) return std::string(kNoDateUnplacedRefusal);
  std::optional<std::pair<std::string, std::string>> named;
  for (const WrittenColumn& candidate : written.columns) {
    std::string type;
    std::string table = candidate.table;
    if (table.empty()) {
      table = TableOfColumn(written.tables, candidate.column, column_type, type);
    } else {
      type = column_type(table, candidate.column);
    }
    if (KindOf(type) != ColumnKind::kDate) continue;
    if (named && !(SameName(named->first, table) && SameName(named->second, candidate.column)))
      return std::string(kNoDateUnplacedRefusal);
    named.emplace(table, candidate.column);
  }
  if (!named) return std::string(kNoDateUnplacedRefusal);
  return StoredValueRefusalText(named->first, named->second, kNotADateReason);
}

constexpr std::string_view kUnreadColumnRefusal = "数据库改动了一个值，读不出是哪一列，不能保存！";

// The refusal of a value changed in a column whose table and type the statement could not be read for.
std::string UnplacedColumnRefusal(std::string_view table, std::string_view column, int row) {
  constexpr std::string_view kReason = "读不出这个值是否照原样保存，不能保存！";
  if (IsPlainName(table)) return StoredValueRefusalText(table, column, kReason, row);
  return "数据库改动了列 " + std::string(column) + " 的值，读不出这条语句写的是哪张表，不能保存！";
}

std::string CutRefusal(std::string_view table, std::string_view column, std::string_view type, int row) {
  const int length = TextLength(type);
  if (length > 0) return StoredValueRefusalText(table, column, TextTooLongReason(length), row);
  return StoredValueRefusalText(table, column, "内容太长，不能保存！", row);
}

// The first words of the statements known to store no value in a row: reads, transaction and session
// control, and the deletes and drops that take rows away. Any other statement may store one.
constexpr std::string_view kStoresNoValue[] = {
    "select",  "show",    "describe",   "desc",   "explain",  "help",      "values",  "table",
    "(",       "begin",   "start",      "commit", "rollback", "savepoint", "release", "xa",
    "set",     "use",     "lock",       "unlock", "delete",   "truncate",  "drop",    "do",
    "handler", "prepare", "deallocate", "kill",   "signal",   "resignal",  "get",     ""};

// Whether the text opens a compound statement (BEGIN NOT ATOMIC, IF, CASE, a loop; after a label);
// `next` is then the word after its opening word, and `words` stands after that.
bool OpensCompound(Words& words, std::string& next) {
  std::string word = Lower(words.Next());
  if (word.empty()) return false;
  next = Lower(words.Next());
  // A label before the compound: "name: BEGIN NOT ATOMIC ...".
  if (next == ":") {
    word = Lower(words.Next());
    next = Lower(words.Next());
  }
  return (word == "begin" && next == "not") || word == "if" || word == "case" || word == "loop" ||
         word == "repeat" || word == "while" || word == "for";
}

bool IsCompound(std::string_view statement) {
  Words words(statement);
  std::string next;
  return OpensCompound(words, next);
}

}  // namespace

bool StoresValues(std::string_view statement) {
  // A compound reaches the server only when it writes nothing (IsCompoundThatWrites).
  if (IsCompound(statement)) return false;
  Words words(statement);
  const std::string first = FirstWord(words);
  return std::find(std::begin(kStoresNoValue), std::end(kStoresNoValue), first) == std::end(kStoresNoValue);
}

SessionStep SessionStepOf(std::string_view statement) {
  if (IsCompound(statement)) return SessionStep::kNone;
  Words words(statement);
  const std::string first = Lower(words.Next());
  const std::string second = Lower(words.Next());
  if (first == "begin" || (first == "start" && second == "transaction"))
    return SessionStep::kBeginsTransaction;
  // "rollback to savepoint" keeps the transaction open.
  if (first == "commit" || (first == "rollback" && second != "to")) return SessionStep::kEndsTransaction;
  if (first == "lock" && (second == "tables" || second == "table")) return SessionStep::kLocksTables;
  if (first == "unlock" && (second == "tables" || second == "table")) return SessionStep::kUnlocksTables;
  return SessionStep::kNone;
}

std::string UnreadWarningsRefusal(unsigned made, std::size_t read) {
  return "数据库对这条语句给出了 " + std::to_string(made) + " 条警告，只读到 " + std::to_string(read) +
         " 条，不能确认每个值都照原样保存，没有保存！请把这些行分成几条语句，每条少发一些行。";
}

std::vector<std::string> StatementTables(std::string_view statement) {
  std::vector<std::string> tables;
  std::string first;
  Words words = StatementWords(statement, first);
  const auto skip_modifiers = [&words](std::string word) {
    for (;;) {
      const std::string lower = Lower(word);
      if (lower != "low_priority" && lower != "delayed" && lower != "high_priority" && lower != "ignore" &&
          lower != "into")
        return word;
      word = words.Next();
    }
  };
  if (first == "insert" || first == "replace") {
    const std::string table = skip_modifiers(words.Next());
    if (!table.empty()) tables.push_back(TableName(table));
    return tables;
  }
  if (first != "update") return tables;
  // update t1 [alias] [, t2 [alias]] [join t3 [alias] on ...] set ...
  bool name_next = true;
  std::string word = skip_modifiers(words.Next());
  while (!word.empty()) {
    const std::string lower = Lower(word);
    if (lower == "set") break;
    if (lower == "," || lower == "join") {
      name_next = true;
    } else if (name_next && word != "(" && word != "'") {
      tables.push_back(TableName(word));
      name_next = false;
    }
    word = words.Next();
  }
  return tables;
}

std::string StoredValueRefusalOf(std::string_view statement, const std::vector<StatementWarning>& warnings,
                                 const ColumnTypeOf& column_type) {
  std::optional<std::vector<std::string>> tables;
  const auto statement_tables = [&]() -> const std::vector<std::string>& {
    if (!tables) tables = StatementTables(statement);
    return *tables;
  };
  std::optional<WrittenColumns> written;
  const auto statement_written = [&]() -> const WrittenColumns& {
    if (!written) written = WrittenColumnsOf(statement);
    return *written;
  };
  std::optional<bool> several;
  const auto several_rows = [&]() {
    if (!several) several = InsertsSeveralRows(statement);
    return *several;
  };
  for (const StatementWarning& warning : warnings) {
    if (Lower(warning.level) == "note") continue;
    // The row only names a refusal: most warnings are the blanks the system relies on, and the
    // statement is read for its rows only when one is refused.
    const auto row_of = [&] { return several_rows() ? WarnedRow(warning.message) : 0; };
    switch (warning.code) {
      case kDataTooLong:
      case kDataTruncated:
      case kOutOfRange: {
        const std::string column = QuotedColumn(warning.message);
        // A value was changed in a column whose name cannot be read from the message.
        if (column.empty()) return std::string(kUnreadColumnRefusal);
        const std::optional<PlacedColumn> placed =
            PlaceWarning(statement_written(), column, WarnedRow(warning.message), column_type);
        const std::string type = placed ? column_type(placed->table, column) : std::string();
        if (!placed || type.empty()) {
          // Not on exactly one column the statement is read to write: what was changed cannot be told.
          std::string named_type;
          return UnplacedColumnRefusal(
              TableOfColumn(statement_written().tables, column, column_type, named_type), column, row_of());
        }
        const std::string& table = placed->table;
        const ColumnKind kind = KindOf(type);
        if (warning.code == kOutOfRange)
          return StoredValueRefusalText(table, column, kOutOfRangeReason, row_of());
        if (kind == ColumnKind::kText) return CutRefusal(table, column, type, row_of());
        if (kind == ColumnKind::kNumber && warning.code != kDataTooLong)
          return StoredValueRefusalText(table, column, kNotANumberReason, row_of());
        // '' into a date column is the zero date the system relies on; any other text that is no
        // date would be stored as that zero date too.
        if (kind == ColumnKind::kDate && warning.code == kDataTruncated) {
          if (placed->value && IsBlank(*placed->value)) break;
          return StoredValueRefusalText(table, column, kNotADateReason, row_of());
        }
        // A column of a kind the net does not know (blob, binary, ...): changed is not as sent.
        return StoredValueRefusalText(table, column, kValueChangedReason, row_of());
      }
      case kIncorrectValue: {
        const std::optional<IncorrectValue> value = ReadIncorrectValue(warning.message);
        if (!value) break;
        std::string table = value->table;
        if (table.empty()) {
          std::string type;
          table = TableOfColumn(statement_tables(), value->column, column_type, type);
        }
        if (value->kind == "string")
          return StoredValueRefusalText(table, value->column, kCharacterNotStoredReason, row_of());
        // '' and blanks into a number column are the 0 the system relies on, into a date column the
        // zero date.
        if (!IsBlank(value->value)) {
          const bool date =
              value->kind.find("date") != std::string::npos || value->kind.find("time") != std::string::npos;
          return StoredValueRefusalText(table, value->column, date ? kNotADateReason : kNotANumberReason,
                                        row_of());
        }
        break;
      }
      case kIncorrectDate:
      case kWrongValueForFunction: {
        // Only where the statement stores: a comparison that met such a text stores nothing.
        const std::optional<std::string> text = TextThatIsNoDate(warning);
        if (!text || IsBlank(*text) || !StoresValues(statement)) break;
        return NoDateRefusal(statement_written(), column_type);
      }
      default:
        break;
    }
  }
  return {};
}

}  // namespace vz
