/*
 * Reads the help database for the viewer, unpacks a page's archive to disk and holds the date,
 * address and file name rules for downloading the help. Search, Tree and Article share the
 * connection that Open sets and Close clears; on a null connection Prepare returns no statement,
 * so they give empty results instead of failing. UnpackHelpPage takes archive bytes such as
 * Article returns. HelpDateText writes the date form that HelpDownloadDue later reads back.
 */
#include "client/admin/help_database.h"

#include "client/admin/confined_unzip.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

namespace vz {

namespace fs = std::filesystem;

namespace {

// Finalizes the statement on every way out of a function. No statement may outlive Close, since
// sqlite3_close refuses while one is left.
struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Null stands for a closed database as well as for SQL that does not compile, such as a missing
// column, so callers test the result before use.
Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return Statement(statement);
}

// The text is fetched before its size, so that the size is that of the UTF-8 form. It is copied
// because SQLite's pointer ends with the next step; NULL becomes an empty string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

bool HasNodesTable(sqlite3* db) {
  Statement statement = Prepare(db, "select 1 from sqlite_master where type = 'table' and name = 'nodes'");
  return statement && sqlite3_step(statement.get()) == SQLITE_ROW;
}

// The words as the inside of a LIKE pattern with "\" as escape: "%", "_" and "\" stand for themselves.
std::string LikeInside(std::string_view words) {
  // For example, 50%_a becomes 50\%\_a, which matches only those very characters.
  std::string escaped;
  for (const char c : words) {
    if (c == '%' || c == '_' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Days since 1970-01-01, so 1970-01-02 gives 1 and earlier dates are negative.
long long DaysFromCivil(int year, int month, int day) {
  return std::chrono::sys_days(std::chrono::year(year) / std::chrono::month(unsigned(month)) /
                               std::chrono::day(unsigned(day)))
      .time_since_epoch()
      .count();
}

// No time zone is applied; the value serves only for differences between two dates.
double Seconds(const DateTime& when) {
  return double(DaysFromCivil(when.year, when.month, when.day)) * 86400.0 + when.hour * 3600.0 +
         when.minute * 60.0 + when.second;
}

// Reads "2024年3月5日14时7分9秒": each round takes the digits up to the next mark, then moves past that
// mark. Leading zeros are accepted, and text after "秒" is ignored.
std::optional<DateTime> ParseHelpDate(std::string_view text) {
  DateTime when;
  int* parts[] = {&when.year, &when.month, &when.day, &when.hour, &when.minute, &when.second};
  const std::string_view marks[] = {"年", "月", "日", "时", "分", "秒"};
  std::size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    const std::size_t mark = text.find(marks[i], at);
    // A mark found right at the start position means that its number is missing.
    if (mark == std::string_view::npos || mark == at) return std::nullopt;
    int value = 0;
    for (std::size_t k = at; k < mark; ++k) {
      // The limit is tested before the multiplication, so the value cannot pass 1000009 and stays
      // within int.
      if (text[k] < '0' || text[k] > '9' || value > 100000) return std::nullopt;
      value = value * 10 + (text[k] - '0');
    }
    *parts[i] = value;
    // Moves by the mark's size in bytes, as one mark takes several in UTF-8.
    at = mark + marks[i].size();
  }
  const std::chrono::year_month_day date{std::chrono::year(when.year), std::chrono::month(unsigned(when.month)),
                                         std::chrono::day(unsigned(when.day))};
  // ok() refuses days the month does not have, such as 30 February.
  if (!date.ok() || when.hour > 23 || when.minute > 59 || when.second > 59) return std::nullopt;
  return when;
}

// "help.v2.hdb" gives "help"; a name without a dot is kept whole.
std::string UpToFirstDot(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

}  // namespace

bool HelpDatabase::Open(const fs::path& file) {
  // Closing first means that a failed Open leaves no database open, not even the earlier one.
  Close();
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return false;
  sqlite3* db = nullptr;
  // SQLite reads the content only when a statement runs, so a file that is no database usually
  // opens and is turned away by the table query.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK || !HasNodesTable(db)) {
    sqlite3_close(db);
    return false;
  }
  db_ = db;
  return true;
}

void HelpDatabase::Close() {
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
}

std::vector<HelpTopic> HelpDatabase::Search(std::string_view words) const {
  std::vector<HelpTopic> found;
  Statement statement = Prepare(db_,
                                "select nodeid, title from nodes where (title like ?1 escape '\\' or text like ?1 "
                                "escape '\\') and type = '1'");
  if (!statement) return found;
  // Empty words give "%%", which matches every page that has a title or a text.
  const std::string pattern = "%" + LikeInside(words) + "%";
  sqlite3_bind_text(statement.get(), 1, pattern.data(), int(pattern.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(statement.get()) == SQLITE_ROW)
    found.push_back({sqlite3_column_int64(statement.get(), 0), ColumnText(statement.get(), 1), 0, true});
  return found;
}

// Builds the tree in one pass, then flattens it so that each topic is followed by its children,
// with the depth in level. Topic 1 with child 2, then topic 3, come out as 1, 2, 3 with levels 0,
// 1, 0.
std::vector<HelpTopic> HelpDatabase::Tree() const {
  // Children in arrival order under each placed row; then the rows are laid out depth first.
  struct Node {
    HelpTopic topic;
    // Indexes rather than pointers, because nodes moves its elements as it grows.
    std::vector<std::size_t> children;
  };
  std::vector<Node> nodes;
  std::vector<std::size_t> top;
  std::map<long long, std::size_t> placed;
  // The sorting brings the top rows, whose parent is 0, ahead of rows with a positive parent, and
  // puts siblings in the order of pos.
  Statement statement = Prepare(
      db_, "select nodeid, parentid, type, title from nodes where nodeid > 0 and parentid <> -1 order by parentid, pos");
  if (!statement) return {};
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    const long long node_id = sqlite3_column_int64(statement.get(), 0);
    const long long parent_id = sqlite3_column_int64(statement.get(), 1);
    HelpTopic topic{node_id, ColumnText(statement.get(), 3), 0, ColumnText(statement.get(), 2) == "1"};
    if (parent_id == 0) {
      top.push_back(nodes.size());
    } else {
      const auto parent = placed.find(parent_id);
      // A row is attached only to a parent placed before it; otherwise it is left out. A child's
      // index is thus above its parent's, so there are no cycles and the recursion below ends.
      if (parent == placed.end()) continue;
      nodes[parent->second].children.push_back(nodes.size());
    }
    // emplace keeps the first row of a repeated number, so later children go under that one.
    placed.emplace(node_id, nodes.size());
    nodes.push_back({std::move(topic), {}});
  }
  std::vector<HelpTopic> items;
  // The lambda receives itself as self, because it cannot name itself while its type is still
  // being deduced.
  auto lay_out = [&](auto& self, std::size_t index, int level) -> void {
    items.push_back(nodes[index].topic);
    items.back().level = level;
    for (const std::size_t child : nodes[index].children) self(self, child, level + 1);
  };
  for (const std::size_t index : top) lay_out(lay_out, index, 0);
  return items;
}

// nullopt means no usable table or no such row; a row whose article is NULL or has no bytes gives
// an empty string.
std::optional<std::string> HelpDatabase::Article(long long node_id) const {
  Statement statement = Prepare(db_, "select article from nodes where nodeid = ?1");
  if (!statement) return std::nullopt;
  sqlite3_bind_int64(statement.get(), 1, node_id);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.get(), 0));
  return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0))) : std::string();
}

bool IsHelpDatabase(const fs::path& file) {
  HelpDatabase database;
  return database.Open(file);
}

// The folder must exist already, since opening the stream does not create it. The inner block
// closes the archive file before it is read for extraction.
bool UnpackHelpPage(const std::string& archive, const fs::path& help_folder) {
  std::error_code error;
  const fs::path archive_file = help_folder / "article.zip";
  const fs::path page_folder = help_folder / "article";
  {
    std::ofstream out(archive_file, std::ios::binary | std::ios::trunc);
    out.write(archive.data(), std::streamsize(archive.size()));
    // Writes are buffered, so an error such as a full disk may show only at the flush.
    if (!out.flush()) return false;
  }
  // The percent signs are part of the folder's name; nothing is substituted. The call creates the
  // page folder above it too.
  fs::create_directories(page_folder / "%ResourceFilePath%", error);
  if (error) return false;
  return ExtractConfined(archive_file, page_folder) > 0;
}

// Numbers are not padded: "2024年3月5日9时7分0秒".
std::string HelpDateText(const DateTime& when) {
  return std::to_string(when.year) + "年" + std::to_string(when.month) + "月" + std::to_string(when.day) + "日" +
         std::to_string(when.hour) + "时" + std::to_string(when.minute) + "分" + std::to_string(when.second) + "秒";
}

bool HelpDownloadDue(std::string_view recorded, const DateTime& now) {
  const std::optional<DateTime> when = ParseHelpDate(recorded);
  // A missing or unreadable record counts as due.
  if (!when) return true;
  const double days = (Seconds(now) - Seconds(*when)) / 86400.0;
  // A negative age means the recorded date lies in the future, which also counts as due. The
  // margin of 1e-7 days, about 0.009 seconds, absorbs rounding: an age of exactly
  // kHelpDownloadDays is not due, one second more is.
  return days < 0 || days - kHelpDownloadDays > 1e-7;
}

// Site "S//" with file "help.hdb" gives "S/download/help.rar"; an empty site gives an empty
// address.
std::string HelpDownloadUrl(std::string_view site, std::string_view help_file) {
  if (site.empty()) return {};
  std::string base(site);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/download/" + UpToFirstDot(help_file) + ".rar";
}

// "help.hdb" gives "help.~sk".
std::string HelpWorkFileName(std::string_view help_file) { return UpToFirstDot(help_file) + ".~sk"; }

}  // namespace vz
