// The header members of a bill document as columns of the table a saver writes: a member that
// names no column of the table is refused, so no name from outside reaches a statement unchecked.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/mysql/mysql_connection.h"
#include "server/transactions/document_header.h"

namespace vz {

class HeadColumns {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  // Reads the columns of `table` (a name of our own); "" or MariaDB's text.
  std::string Read(MysqlConnection& mysql, std::string_view table);
  // The column as the table spells it (names compare in any letter case); "" when there is none.
  std::string Find(std::string_view name) const;

  // The header's members in order, but the `skipped` ones, as (column, value); the "ID" member gets
  // the value `id`, a member of a text money column (money_members.h) the number it reads as. "" or
  // the refusal of the first member that names no column or is no number where one belongs.
  std::string Collect(const DocumentHeader& header, std::initializer_list<std::string_view> skipped,
                      std::string_view id, Pairs& pairs) const;
  // Inserts the pairs as a new row of the table and sets `id` to the row's id; "" or the failure.
  std::string Insert(MysqlConnection& mysql, const Pairs& pairs, std::string& id) const;

 private:
  std::string table_;
  std::vector<std::string> columns_;
};

// Whether two names name one column, as MariaDB matches column names (in any letter case).
bool SameColumnName(std::string_view a, std::string_view b);

// "(a,b) values ('x','y')" with the values escaped.
std::string InsertList(const MysqlConnection& mysql, const HeadColumns::Pairs& pairs);
// "a = 'x',b = 'y'" with the values escaped.
std::string AssignmentList(const MysqlConnection& mysql, const HeadColumns::Pairs& pairs);

}  // namespace vz
