// The rows a new company database starts with (the administrator, the head warehouse and store, the
// first dictionary entries, the settings rows, the version row and the work-order statuses). Each
// table operation of the creator inserts its table's rows right after the CREATE TABLE, so they get the
// IDs 1, 2, 3 ... in the order of the data file default_rows/<table>.csv.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "server/mysql/mysql_connection.h"

namespace vz {

struct DefaultRowOptions {
  // The administrator's first password (`ygsj`.`MM` of code "000"). Empty: the data file's value,
  // "946". It is a setting so that an installation can start with a password of its own.
  std::string initial_password;
};

// The tables that receive default rows, in creation order.
std::span<const std::string_view> DefaultRowTables();

// Inserts the default rows of one table, one insert statement per row, values escaped. True when the
// table has none. On the first failing statement: false, `error` = the connection's error text.
[[nodiscard]] bool InsertDefaultRows(MysqlConnection& connection, std::string_view table,
                                     const DefaultRowOptions& options, std::string& error);

}  // namespace vz
