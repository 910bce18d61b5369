/*
 * Copies every row of an Access table into a SQLite table of the same name, inside one
 * transaction. OpenAccessHelpSource hands out a reader whose Rows loads the whole table into
 * memory; ConvertHelp then empties the target and inserts those rows through one prepared
 * statement. The two column arrays tie the halves together: index i names the source column, the
 * slot in a row's texts and, as i + 1, the SQL parameter. The last index is the page archive,
 * which travels as bytes.
 */
#include "client/admin/help_converter.h"

#include <mdbtools.h>
#include <sqlite3.h>

#include <cstdlib>
#include <system_error>

namespace vz {

namespace fs = std::filesystem;

const std::array<std::string_view, kHelpColumnCount> kHelpTargetColumns = {
    "nodeid", "parentid", "type", "pos", "datecreated", "datemodified", "dateaccessed", "unread",
    "hasattachment", "haspassword", "color", "bgcolor", "iconindex", "articlesize", "title", "owner",
    "filetype", "author", "keywords", "label1", "label2", "label3", "label4", "label5",
    "profilename", "saveitem", "url", "comments", "text", "article"};

// Values are paired with kHelpTargetColumns by index alone, so both lists must keep the same
// order: "ID" at index 0 lands in "nodeid". "article" must stay last, because reading and
// inserting treat the last index as bytes.
const std::array<std::string_view, kHelpColumnCount> kHelpSourceColumns = {
    "ID", "parentid", "type", "pos", "datecreated", "datemodified", "dateaccessed", "unread",
    "hasattachment", "haspassword", "color", "bgcolor", "iconindex", "articlesize", "title", "owner",
    "filetype", "author", "keywords", "label1", "label2", "label3", "label4", "label5",
    "profilename", "saveitem", "url", "comments", "text", "article"};

namespace {

bool Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Gives "insert into nodes ('nodeid','parentid',...) values (?,?,...)", with one mark per name, so
// that the mark for column i is parameter i + 1.
std::string InsertText() {
  std::string names;
  std::string marks;
  for (std::size_t i = 0; i < kHelpColumnCount; ++i) {
    names += (i ? ",'" : "'") + std::string(kHelpTargetColumns[i]) + "'";
    marks += i ? ",?" : "?";
  }
  return "insert into nodes (" + names + ") values (" + marks + ")";
}

// The longest text a column may bring: libmdb cuts a value at its bind size, whose default (16 KiB)
// would cut a long page's text, which the help's search reads.
constexpr std::size_t kBindSize = std::size_t(1) << 20;

// Owns the handle it is given; the destructor closes it.
class AccessHelpSource : public HelpSource {
 public:
  explicit AccessHelpSource(MdbHandle* mdb) : mdb_(mdb) {}
  ~AccessHelpSource() override { mdb_close(mdb_); }

  std::optional<std::vector<HelpSourceRow>> Rows() override {
    char table_name[] = "nodes";
    MdbTableDef* table = mdb_read_table_by_name(mdb_, table_name, MDB_TABLE);
    if (table == nullptr) return std::nullopt;
    mdb_read_columns(table);
    mdb_rewind_table(table);
    // Where each copied column sits in the table; a missing column fails the reading.
    std::array<int, kHelpColumnCount> position{};
    // libmdb keeps the raw pointers bound below and writes through them at each fetch, so neither
    // vector may be resized before the last row is read. A table of 30 columns takes 30 MiB here.
    std::vector<std::string> bound(table->num_cols, std::string(kBindSize, '\0'));
    std::vector<int> lengths(table->num_cols, 0);
    for (std::size_t i = 0; i < kHelpColumnCount; ++i) position[i] = -1;
    for (unsigned c = 0; c < table->num_cols; ++c) {
      auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
      // libmdb counts bound columns from 1, while the table's array counts from 0.
      mdb_bind_column(table, int(c + 1), bound[c].data(), &lengths[c]);
      for (std::size_t i = 0; i < kHelpColumnCount; ++i)
        if (g_ascii_strcasecmp(column->name, std::string(kHelpSourceColumns[i]).c_str()) == 0) position[i] = int(c);
    }
    for (const int p : position)
      if (p < 0) {
        mdb_free_tabledef(table);
        return std::nullopt;
      }
    std::vector<HelpSourceRow> rows;
    while (mdb_fetch_row(table)) {
      HelpSourceRow row;
      // The buffers are reused from row to row, so the length decides how much belongs to this
      // row; a length of 0 gives an empty text.
      for (std::size_t i = 0; i + 1 < kHelpColumnCount; ++i)
        row.texts[i].assign(bound[position[i]].data(), std::size_t(std::max(0, lengths[position[i]])));
      const int article = position[kHelpColumnCount - 1];
      auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, article));
      if (lengths[article] > 0) {
        std::size_t size = 0;
        // The bound value of an OLE column only refers to its content, so the content is read
        // here, before the next fetch overwrites the buffer. The returned memory is malloc'ed and
        // must be freed.
        if (void* bytes = mdb_ole_read_full(mdb_, column, &size)) {
          row.article.assign(static_cast<const char*>(bytes), size);
          std::free(bytes);
        }
      }
      rows.push_back(std::move(row));
    }
    mdb_free_tabledef(table);
    return rows;
  }

 private:
  MdbHandle* mdb_;
};

}  // namespace

std::unique_ptr<HelpSource> OpenAccessHelpSource(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return nullptr;
  MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
  if (mdb == nullptr) return nullptr;
  // Must equal the size of the buffers in Rows: with a larger value libmdb could write past their
  // end.
  mdb_set_bind_size(mdb, kBindSize);
  // Dates as full, locale-free text: libmdb's default ("%x %X") gives two-digit years.
  mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
  return std::make_unique<AccessHelpSource>(mdb);
}

HelpConvertResult ConvertHelp(HelpSource& source, const fs::path& target) {
  std::error_code error;
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing target is never created.
  if (!fs::is_regular_file(target, error) ||
      sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, and closing a null one does nothing.
    sqlite3_close(db);
    return {HelpConvertOutcome::kTargetNotOpened, {}};
  }
  HelpConvertResult result;
  // Read before the transaction begins, so an unreadable source leaves the target's rows in place.
  const std::optional<std::vector<HelpSourceRow>> rows = source.Rows();
  if (!rows) {
    sqlite3_close(db);
    return {HelpConvertOutcome::kSourceUnread, {}};
  }
  Execute(db, "BEGIN TRANSACTION");
  if (!Execute(db, "delete from nodes")) {
    Execute(db, "ROLLBACK");
    sqlite3_close(db);
    return {HelpConvertOutcome::kTargetUnusable, {}};
  }
  sqlite3_stmt* insert = nullptr;
  const std::string sql = InsertText();
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK) {
    // The message is copied now, because the later ROLLBACK replaces the connection's error text.
    result = {HelpConvertOutcome::kInsertFailed, sqlite3_errmsg(db)};
  } else {
    for (const HelpSourceRow& row : *rows) {
      // A statement that has been stepped must be reset before it accepts new values.
      sqlite3_reset(insert);
      sqlite3_clear_bindings(insert);
      // Parameters count from 1: texts 0 to 28 become 1 to 29 and the archive 30. SQLITE_STATIC
      // makes no copy, which works because the row outlives the step.
      for (std::size_t i = 0; i < row.texts.size(); ++i)
        sqlite3_bind_text(insert, int(i + 1), row.texts[i].data(), int(row.texts[i].size()), SQLITE_STATIC);
      sqlite3_bind_blob(insert, int(kHelpColumnCount), row.article.data(), int(row.article.size()), SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) {
        result = {HelpConvertOutcome::kInsertFailed, sqlite3_errmsg(db)};
        break;
      }
    }
  }
  // Must come before sqlite3_close, which refuses to close a connection that still has statements;
  // a null statement is fine.
  sqlite3_finalize(insert);
  // A failed COMMIT can leave the transaction open, so it is turned into a failure here and the
  // next line rolls back.
  if (result.outcome == HelpConvertOutcome::kDone && !Execute(db, "COMMIT"))
    result = {HelpConvertOutcome::kInsertFailed, sqlite3_errmsg(db)};
  if (result.outcome != HelpConvertOutcome::kDone) Execute(db, "ROLLBACK");
  sqlite3_close(db);
  return result;
}

}  // namespace vz
