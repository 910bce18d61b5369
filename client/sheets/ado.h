// AdoConnection and AdoRecordset: the connection-and-recordset calls that the spreadsheet transfer
// and the import make, answered by our own workbook readers instead of a database provider. A
// connection opens a workbook named after "data source=" in its connection text; a recordset gives
// the tables schema (each sheet's name with "$" appended) or the rows of one sheet for
// "Select * From [<sheet>$]", with the fields named F1, F2, ... and sheet row n as record n (the
// sheet has no header row), or its row count for "Select count(*) From [<sheet>$]". Nothing else
// opens. Failed calls answer the empty value of their type, as the callers expect.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

class Workbook;

// Connection and recordset states.
inline constexpr int kAdoStateClosed = 0;
inline constexpr int kAdoStateOpen = 1;
// The tables schema of OpenSchema.
inline constexpr int kAdoSchemaTables = 20;

// Why a recordset did not open (GetStatus; 0 once it opened).
inline constexpr int kAdoStatusOk = 0;
inline constexpr int kAdoStatusNoConnection = 1;          // no open connection given
inline constexpr int kAdoStatusUnsupportedStatement = 2;  // a statement other than the two above
inline constexpr int kAdoStatusNoSuchSheet = 3;           // the name is no sheet of the workbook + "$"
inline constexpr int kAdoStatusUnreadableSheet = 4;       // the sheet is broken or beyond the bounds

// What a connection shares with its copies and with the recordsets given it: the opened workbook.
struct AdoConnectionObject {
  std::string connection_string;
  std::shared_ptr<const Workbook> workbook;  // set while open
};
using AdoConnectionHandle = std::shared_ptr<AdoConnectionObject>;

class AdoRecordset;

class AdoConnection {
 public:
  AdoConnection();

  // A new closed connection in place of the held one (copies keep the old one).
  void Create();
  int GetState() const;
  std::string GetConnectionString() const;
  void SetConnectionString(const std::string& text);
  // Opens the workbook of the connection text; true when open. A connection that fails stays
  // usable for another attempt.
  [[nodiscard]] bool Open();
  // Sets the text and opens; answers the state. Mode and cursor location mean nothing to a reader.
  int OpenWith(const std::string& text, int mode, int cursor_location);
  void Close();
  // The shared connection, for a recordset's active connection.
  AdoConnectionHandle GetComObject() const { return object_; }
  // The tables schema (kAdoSchemaTables) as an open recordset with the field "TABLE_NAME" (and
  // "TABLE_TYPE", "TABLE"), one record per sheet in workbook order; any other kind does not open.
  AdoRecordset OpenSchema(int kind) const;

 private:
  AdoConnectionHandle object_;
};

class AdoRecordset {
 public:
  AdoRecordset() = default;

  int GetStatus() const { return status_; }
  void SetActiveConnection(AdoConnectionHandle connection) { connection_ = std::move(connection); }
  void SetSource(const std::string& source) { source_ = source; }
  // Runs the source on the active connection; true when open, at the first record.
  [[nodiscard]] bool Open();
  [[nodiscard]] bool OpenQuery(const std::string& source, AdoConnectionHandle connection);
  int GetFieldCount() const;
  // Field n from 0; "" beyond the fields.
  std::string GetFieldName(int n) const;
  void Move(int n);
  void MovePrevious() { Move(-1); }
  void MoveNext() { Move(1); }
  void MoveFirst();
  void MoveLast();
  void Close();
  // True past the last record, and for a recordset that is not open, so a loop over the records
  // always ends.
  bool IsEof() const;
  int GetRecordCount() const;
  // The value of the current record's field by name (letter case does not count) or by position.
  std::string GetText(std::string_view field_name) const;
  std::string GetTextAt(int n) const;

 private:
  friend class AdoConnection;
  void OpenWith(std::vector<std::string> fields, std::vector<std::vector<std::string>> records);

  AdoConnectionHandle connection_;
  std::string source_;
  int status_ = kAdoStatusOk;
  bool open_ = false;
  std::vector<std::string> fields_;
  std::vector<std::vector<std::string>> records_;
  long long position_ = 0;
};

}  // namespace vz
