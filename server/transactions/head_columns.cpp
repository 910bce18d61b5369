/*
 * Turns a document's header members into column and value pairs, and those pairs into SQL. Read
 * has to run first: it loads the column names that Find and Collect check against and keeps the
 * table name that Insert writes to. Values are escaped as the SQL text is built, but column names
 * go in as they are, so they must come from the table's own list, as Collect's do.
 */
#include "server/transactions/head_columns.h"

#include <algorithm>

#include "server/request/sql_handler.h"
#include "server/transactions/bill_sql_text.h"
#include "server/transactions/money_members.h"

namespace vz {

bool SameColumnName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The sizes are compared first because std::equal gets no end for b and would read past a
  // shorter one.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string HeadColumns::Read(MysqlConnection& mysql, std::string_view table) {
  table_ = table;
  // Cleared before the query, so after a failed read Find matches nothing.
  columns_.clear();
  auto columns = mysql.Query("show columns from " + table_);
  if (!columns) return mysql.error();
  for (const auto& row : columns->rows) {
    if (!row.empty() && row[0]) columns_.push_back(*row[0]);
  }
  return {};
}

std::string HeadColumns::Find(std::string_view name) const {
  for (const std::string& column : columns_) {
    if (SameColumnName(column, name)) return column;
  }
  return {};
}

std::string HeadColumns::Collect(const DocumentHeader& header,
                                 std::initializer_list<std::string_view> skipped, std::string_view id,
                                 Pairs& pairs) const {
  pairs.clear();
  for (const auto& [name, value] : header.members()) {
    // Skipped names match in exact letter case, unlike Find, so they are listed as the header
    // spells them.
    if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) continue;
    std::string column = Find(name);
    // A refusal leaves the pairs collected so far in `pairs`; use them only after "".
    if (column.empty()) return table_ + " 表中没有字段：" + name;
    if (IsTextMoneyColumn(table_, column)) {
      if (std::string refusal = MoneyMemberRefusal(table_, name, value); !refusal.empty()) return refusal;
      pairs.emplace_back(std::move(column), MoneyMemberText(value));
      continue;
    }
    pairs.emplace_back(std::move(column), SameColumnName(name, "ID") ? std::string(id) : value);
  }
  return {};
}

std::string HeadColumns::Insert(MysqlConnection& mysql, const Pairs& pairs, std::string& id) const {
  if (!mysql.Execute("insert into " + table_ + " " + InsertList(mysql, pairs))) return mysql.error();
  const long long new_id = GetLastInsertId(mysql);
  // The insert has already run here, so only a rollback by the caller takes the row away again.
  if (new_id == 0) return "获取最新插入ID错误";
  id = std::to_string(new_id);
  return {};
}

std::string InsertList(const MysqlConnection& mysql, const HeadColumns::Pairs& pairs) {
  std::string names;
  std::vector<std::string> values;
  for (const auto& [column, value] : pairs) {
    names += (names.empty() ? "" : ",") + column;
    values.push_back(value);
  }
  return "(" + names + ") values (" + QuotedList(mysql, values) + ")";
}

std::string AssignmentList(const MysqlConnection& mysql, const HeadColumns::Pairs& pairs) {
  std::string assignments;
  for (const auto& [column, value] : pairs) {
    // No pairs give an empty text, which cannot stand after "set" in an update.
    assignments += (assignments.empty() ? "" : ",") + column + " = '" + mysql.Escape(value) + "'";
  }
  return assignments;
}

}  // namespace vz
