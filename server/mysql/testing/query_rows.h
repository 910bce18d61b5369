// Reading the database in tests: the rows of a query and its first value. A failed query fails the
// test that asked.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/mysql/mysql_connection.h"

namespace vz::testing_support {

// Rows of values; NULL is std::nullopt.
using Rows = std::vector<std::vector<std::optional<std::string>>>;

// A test's reading link that a restore's hold ended (the hold ends every link in the company's
// database, the test's own too) is opened again once.
inline Rows SelectRows(MysqlConnection& connection, const std::string& sql) {
  auto result = connection.Query(sql);
  if (!result && connection.lost() && connection.Reconnect()) result = connection.Query(sql);
  EXPECT_TRUE(result) << sql << ": " << connection.error();
  return result ? result->rows : Rows{};
}

// Rows of texts; NULL is "".
using TextRows = std::vector<std::vector<std::string>>;

// The rows of SelectRows with NULL read as "", for comparing with plain texts.
inline TextRows SelectTexts(MysqlConnection& connection, const std::string& sql) {
  TextRows texts;
  for (const auto& row : SelectRows(connection, sql)) {
    std::vector<std::string>& line = texts.emplace_back();
    for (const auto& value : row) line.push_back(value.value_or(""));
  }
  return texts;
}

// The first value of the first row; "" for NULL and when no row came.
inline std::string Value(MysqlConnection& connection, const std::string& sql) {
  const Rows rows = SelectRows(connection, sql);
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0].value_or("");
}

}  // namespace vz::testing_support
