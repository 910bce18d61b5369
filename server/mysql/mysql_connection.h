// One connection to the MariaDB server through the MySQL C API: statements, rows read as texts,
// escaping and transactions. Every connection speaks utf8mb4 with an empty sql_mode, which the stored
// data and the statements of the system rely on. A connection is used by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct st_mysql;
struct st_mysql_res;

namespace vz {

// Where and as whom a connection logs in. The server always works with the local MariaDB.
struct MysqlSettings {
  std::string host = "127.0.0.1";
  unsigned port = 3306;
  std::string user = "root";
  std::string password;
  std::string database;  // empty: no default database
  unsigned connect_timeout_seconds = 10;
};

// The port of the local MariaDB: VIDAZURO_MYSQL_PORT when it holds a port number, else 3306.
unsigned DefaultMysqlPort();

// True for a name that may stand unquoted in a statement as a database, table or column name: 1 to 64
// ASCII letters, digits and underscores, not digits only.
bool IsPlainIdentifier(std::string_view name);

// A whole result set; a NULL value is std::nullopt, so it differs from the empty text.
struct MysqlResult {
  using Value = std::optional<std::string>;
  std::vector<std::string> fields;
  std::vector<std::vector<Value>> rows;

  // The position of a field by its name in any case, or -1.
  int FieldIndex(std::string_view name) const;
  // The value of a field in a row; nullopt for NULL, an unknown field or a row out of range.
  Value Get(std::size_t row, std::string_view field) const;
};

// A whole result set read where the client library keeps it, without copying a value: for answers
// that are written out at once. The values live as long as the object.
class MysqlRowView {
 public:
  MysqlRowView() = default;
  ~MysqlRowView();
  MysqlRowView(MysqlRowView&& other) noexcept;
  MysqlRowView& operator=(MysqlRowView&& other) noexcept;
  MysqlRowView(const MysqlRowView&) = delete;
  MysqlRowView& operator=(const MysqlRowView&) = delete;

  const std::vector<std::string>& fields() const { return fields_; }
  std::size_t row_count() const { return rows_.size(); }
  // The value of a column in a row; nullopt for NULL.
  std::optional<std::string_view> value(std::size_t row, std::size_t column) const {
    const char* text = rows_[row][column];
    if (text == nullptr) return std::nullopt;
    return std::string_view(text, lengths_[row * fields_.size() + column]);
  }
  // The bytes of all values together.
  std::size_t value_bytes() const { return value_bytes_; }

 private:
  friend class MysqlConnection;
  void Release();

  st_mysql_res* result_ = nullptr;
  std::vector<std::string> fields_;
  std::vector<char**> rows_;
  std::vector<unsigned long> lengths_;  // row after row, one per field
  std::size_t value_bytes_ = 0;
};

class MysqlConnection {
 public:
  MysqlConnection() = default;
  ~MysqlConnection();
  MysqlConnection(MysqlConnection&& other) noexcept;
  MysqlConnection& operator=(MysqlConnection&& other) noexcept;
  MysqlConnection(const MysqlConnection&) = delete;
  MysqlConnection& operator=(const MysqlConnection&) = delete;

  // Closes any earlier connection, then logs in and sets the session up. False with the error kept.
  [[nodiscard]] bool Connect(const MysqlSettings& settings);
  bool connected() const { return handle_ != nullptr; }
  void Close();

  // Runs one statement; a result set it produces is read and dropped.
  [[nodiscard]] bool Execute(std::string_view sql);
  // Runs one statement and reads its whole result set (empty for a statement without one).
  [[nodiscard]] std::optional<MysqlResult> Query(std::string_view sql);
  // The same as Query, with the values left in place.
  [[nodiscard]] std::optional<MysqlRowView> QueryView(std::string_view sql);

  [[nodiscard]] bool Begin() { return Execute("start transaction"); }
  [[nodiscard]] bool Commit() { return Execute("commit"); }
  [[nodiscard]] bool Rollback() { return Execute("rollback"); }

  // The text for a value between single quotes (mysql_real_escape_string). Without a connection it
  // escapes as the server's default character set would.
  std::string Escape(std::string_view value) const;

  // Rows changed, matched or read by the last statement, and the id its insert made.
  std::uint64_t affected_rows() const { return affected_rows_; }
  std::uint64_t last_insert_id() const { return last_insert_id_; }

  // The failure of the last operation; empty text and 0 after a success.
  const std::string& error() const { return error_; }
  unsigned error_number() const { return error_number_; }

 private:
  bool Run(std::string_view sql);
  void KeepError();
  void ClearError();

  st_mysql* handle_ = nullptr;
  std::string error_;
  unsigned error_number_ = 0;
  std::uint64_t affected_rows_ = 0;
  std::uint64_t last_insert_id_ = 0;
};

}  // namespace vz
