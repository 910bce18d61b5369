// The tables of a company database, kept as data: every table with its columns, types and defaults.
// The host creates a company database from them, and the desk reads from them how many characters a
// text column holds, so that a field takes no more than its column; nothing else spells them out.
#pragma once

#include <span>
#include <string_view>

namespace vz {

struct ColumnDefinition {
  std::string_view name;           // as the system spells it (MariaDB matches column names in any case)
  std::string_view type;           // as the definition states it: "varchar(25)", "double", "INT", ...
  std::string_view default_value;  // the text after "default"; empty when the definition has none
};

struct IndexDefinition {
  std::string_view name;     // empty: the table has no index besides its primary key
  std::string_view columns;  // the indexed columns in order, joined by ","
  bool unique = false;       // no two rows share the columns' values
};

struct TableDefinition {
  std::string_view name;
  std::span<const ColumnDefinition> columns;  // the columns after the first column, ID
  IndexDefinition index{};
};

// Every table's first column: rows refer to each other by it.
inline constexpr std::string_view kIdColumnDefinition = "ID int auto_increment primary key";

// The 56 tables of a company database, in the order they are created.
std::span<const TableDefinition> CompanySchema();

// Company tables that a migration made after archives were first written (see company_migrations): an
// archive written before one of them lacks its file, and its restore empties the table, whose rows the
// migration then makes again from the archive's own (the archive's record of migrations lacks it).
inline constexpr std::string_view kTablesMadeByMigrations[] = {"wxhy"};
bool MadeByMigration(std::string_view table);

// How many characters the text column `table`.`column` of a company database holds (names in any
// case; MariaDB counts a varchar's characters, a Chinese character as one); 0 for a column that is no
// varchar or that the schema does not have.
int TextColumnSize(std::string_view table, std::string_view column);

}  // namespace vz
