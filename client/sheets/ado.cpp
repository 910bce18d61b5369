/*
 * Answers a small set of connection and recordset calls from workbook files, with no database
 * behind them. A connection cuts the path out of its text and keeps the opened workbook in an
 * object that its copies and its recordsets share. A recordset needs that object and a source
 * before Open, which parses the statement, finds the sheet and takes its rows into the recordset's
 * own records, where a position then moves. Records already read therefore outlive a closed
 * connection, while a new Open on it fails with a status.
 */
#include "client/sheets/ado.h"

#include <algorithm>

#include "client/sheets/workbook.h"

namespace vz {

namespace {

// Changes ASCII letters only and ignores the locale, so the bytes of a UTF-8 sheet name such as
// "销售" pass through unchanged.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Gives the offset of the first match. The size check comes first because the loop relies on part
// fitting into text.
std::size_t FindIgnoringCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (EqualsIgnoringCase(text.substr(i, part.size()), part)) return i;
  }
  return std::string_view::npos;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads statement words one at a time; letter case does not count.
class StatementCursor {
 public:
  explicit StatementCursor(std::string_view text) : text_(text) {}

  // Text is consumed only on a match, apart from leading blanks, so a caller can try another word
  // at the same place. No blank is needed after a word: "select*from[Beta$]" parses too.
  bool Word(std::string_view word) {
    SkipBlanks();
    if (!EqualsIgnoringCase(text_.substr(0, word.size()), word)) return false;
    text_.remove_prefix(word.size());
    return true;
  }
  // "[name]" closing the statement: the name is everything up to the last "]".
  bool BracketedNameAtEnd(std::string& name) {
    SkipBlanks();
    while (!text_.empty() && IsBlank(text_.back())) text_.remove_suffix(1);
    // The size test comes first, since front() and back() need a non-empty view. "[]" passes with
    // an empty name, which then matches no sheet.
    if (text_.size() < 2 || text_.front() != '[' || text_.back() != ']') return false;
    name = std::string(text_.substr(1, text_.size() - 2));
    return true;
  }

 private:
  void SkipBlanks() {
    while (!text_.empty() && IsBlank(text_.front())) text_.remove_prefix(1);
  }

  std::string_view text_;
};

struct SheetStatement {
  bool count = false;
  std::string table;
};

// "Select * From [<table>]" and "Select count(*) From [<table>]".
bool ParseSheetStatement(std::string_view text, SheetStatement& statement) {
  StatementCursor cursor(text);
  if (!cursor.Word("select")) return false;
  // The count form is tried first; when it fails, the cursor still stands before the "*". A blank
  // inside, as in "count (*)", matches neither form.
  statement.count = cursor.Word("count(*)");
  if (!statement.count && !cursor.Word("*")) return false;
  return cursor.Word("from") && cursor.BracketedNameAtEnd(statement.table);
}

// The sheet that a table name "<sheet>$" names, -1 when none does.
int SheetOfTable(const Workbook& workbook, std::string_view table) {
  // "Beta$" goes on as "Beta", while "Beta$A1:B2" does not end in "$" and names no sheet.
  if (!table.ends_with('$')) return -1;
  table.remove_suffix(1);
  const std::vector<std::string>& names = workbook.SheetNames();
  // An exact match wins over one that ignores letter case, so of two names differing only in case
  // the one written is found.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == table) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (EqualsIgnoringCase(names[i], table)) return static_cast<int>(i);
  }
  return -1;
}

// The workbook path of a connection text: what follows "data source=". A text that asks for a
// header row is refused, since the fields are always named F1, F2, ...
std::string WorkbookPathOf(std::string_view text) {
  constexpr std::string_view kSource = "data source=";
  const std::size_t at = FindIgnoringCase(text, kSource);
  if (at == std::string_view::npos) return "";
  // Only the text before the path is searched, so a file whose own name contains "hdr=yes" still
  // opens.
  if (FindIgnoringCase(text.substr(0, at), "hdr=yes") != std::string_view::npos) return "";
  return std::string(text.substr(at + kSource.size()));
}

}  // namespace

AdoConnection::AdoConnection() {
  Create();
}

void AdoConnection::Create() {
  object_ = std::make_shared<AdoConnectionObject>();
}

// The workbook pointer is the state itself, so there is no separate flag to keep in step.
int AdoConnection::GetState() const {
  return object_->workbook ? kAdoStateOpen : kAdoStateClosed;
}

std::string AdoConnection::GetConnectionString() const {
  return object_->connection_string;
}

void AdoConnection::SetConnectionString(const std::string& text) {
  object_->connection_string = text;
}

bool AdoConnection::Open() {
  // Closing first means that a failed attempt leaves the connection closed, even if it was open
  // before.
  Close();
  const std::string path = WorkbookPathOf(object_->connection_string);
  if (path.empty()) return false;
  object_->workbook = OpenWorkbook(path);
  return GetState() == kAdoStateOpen;
}

int AdoConnection::OpenWith(const std::string& text, int /*mode*/, int /*cursor_location*/) {
  SetConnectionString(text);
  (void)Open();
  return GetState();
}

// Empties the shared object, so every copy of this connection closes with it.
void AdoConnection::Close() {
  object_->workbook.reset();
}

AdoRecordset AdoConnection::OpenSchema(int kind) const {
  AdoRecordset schema;
  schema.SetActiveConnection(object_);
  if (kind != kAdoSchemaTables || !object_->workbook) {
    // A closed connection is reported ahead of an unsupported kind when both apply.
    schema.status_ = object_->workbook ? kAdoStatusUnsupportedStatement : kAdoStatusNoConnection;
    return schema;
  }
  std::vector<std::vector<std::string>> records;
  for (const std::string& name : object_->workbook->SheetNames()) records.push_back({name + "$", "TABLE"});
  // The schema has no source statement, so calling Open() on it would drop these records and fail.
  schema.OpenWith({"TABLE_NAME", "TABLE_TYPE"}, std::move(records));
  return schema;
}

void AdoRecordset::OpenWith(std::vector<std::string> fields, std::vector<std::vector<std::string>> records) {
  fields_ = std::move(fields);
  records_ = std::move(records);
  // Short rows are padded to the field count, so GetTextAt can check a column against the fields
  // alone: {"x"} under three fields becomes {"x", "", ""}.
  for (std::vector<std::string>& record : records_) record.resize(fields_.size());
  position_ = 0;
  status_ = kAdoStatusOk;
  open_ = true;
}

bool AdoRecordset::Open() {
  // Old records go before anything is checked, so a failed Open leaves none behind; the first
  // check that fails sets the status.
  Close();
  // This local pointer keeps the workbook alive until the rows are read.
  const std::shared_ptr<const Workbook> workbook = connection_ ? connection_->workbook : nullptr;
  SheetStatement statement;
  if (!workbook) {
    status_ = kAdoStatusNoConnection;
  } else if (!ParseSheetStatement(source_, statement)) {
    status_ = kAdoStatusUnsupportedStatement;
  } else if (const int sheet = SheetOfTable(*workbook, statement.table); sheet < 0) {
    status_ = kAdoStatusNoSuchSheet;
  } else if (SheetRows rows; !workbook->ReadSheet(sheet, rows)) {
    status_ = kAdoStatusUnreadableSheet;
  } else if (statement.count) {
    // The column name Jet gives an unnamed expression.
    OpenWith({"Expr1000"}, {{std::to_string(rows.size())}});
  } else {
    // The widest row sets the field count. A sheet without rows still opens, with no fields and
    // already at its end.
    std::size_t width = 0;
    for (const std::vector<std::string>& row : rows) width = std::max(width, row.size());
    std::vector<std::string> fields;
    for (std::size_t i = 1; i <= width; ++i) fields.push_back("F" + std::to_string(i));
    OpenWith(std::move(fields), std::move(rows));
  }
  return open_;
}

bool AdoRecordset::OpenQuery(const std::string& source, AdoConnectionHandle connection) {
  SetSource(source);
  SetActiveConnection(std::move(connection));
  return Open();
}

int AdoRecordset::GetFieldCount() const {
  return open_ ? static_cast<int>(fields_.size()) : 0;
}

std::string AdoRecordset::GetFieldName(int n) const {
  return open_ && n >= 0 && static_cast<std::size_t>(n) < fields_.size()
             ? fields_[static_cast<std::size_t>(n)]
             : "";
}

void AdoRecordset::Move(int n) {
  if (!open_) return;
  // Stops one before the first record and one past the last.
  position_ = std::clamp(position_ + n, -1LL, static_cast<long long>(records_.size()));
}

void AdoRecordset::MoveFirst() {
  if (open_) position_ = 0;
}

void AdoRecordset::MoveLast() {
  // With no records the position stays 0, which IsEof takes as the end; -1 would not count as one.
  if (open_) position_ = records_.empty() ? 0 : static_cast<long long>(records_.size()) - 1;
}

// Connection, source and status are kept, so the recordset can be opened again and a failure can
// still be read.
void AdoRecordset::Close() {
  open_ = false;
  fields_.clear();
  records_.clear();
  position_ = 0;
}

// The place before the first record is not the end, so a loop that steps backwards cannot stop on
// this.
bool AdoRecordset::IsEof() const {
  return !open_ || position_ >= static_cast<long long>(records_.size());
}

int AdoRecordset::GetRecordCount() const {
  return open_ ? static_cast<int>(records_.size()) : 0;
}

std::string AdoRecordset::GetText(std::string_view field_name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (EqualsIgnoringCase(fields_[i], field_name)) return GetTextAt(static_cast<int>(i));
  }
  return "";
}

std::string AdoRecordset::GetTextAt(int n) const {
  // Both indexes are checked while signed, because the casts below would turn -1 into a huge
  // index.
  if (!open_ || position_ < 0 || position_ >= static_cast<long long>(records_.size()) || n < 0 ||
      static_cast<std::size_t>(n) >= fields_.size()) {
    return "";
  }
  return records_[static_cast<std::size_t>(position_)][static_cast<std::size_t>(n)];
}

}  // namespace vz
