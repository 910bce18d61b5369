// The schema of the databases the host creates, kept as data: the tables of a company database
// (common/company_schema.h, shared with the desk), its secondary indexes, and the register database
// `useradmin`. The creator builds its statements from these tables and the tests compare a created
// database with them; nothing else spells the schema out.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/company_schema.h"
#include "server/mysql/mysql_connection.h"

namespace vz {

// A secondary index that a company database keeps beside its tables' own, so that the lists, searches,
// histories, statements and saves stay quick with a hundred thousand orders. Every one is an ordinary
// non-unique index: it changes no result and no stored value, and backups carry rows only.
struct SecondaryIndex {
  std::string_view table;
  IndexDefinition index;
};

// Every such index, in the order they are added.
std::span<const SecondaryIndex> CompanySecondaryIndexes();

// An index that older databases were given and that one of CompanySecondaryIndexes now stands for:
// the newer one begins with its columns, so it serves every look-up the older one served.
struct RetiredSecondaryIndex {
  std::string_view table;
  std::string_view name;
  std::string_view replaced_by;
};
std::span<const RetiredSecondaryIndex> RetiredSecondaryIndexes();

// The register of company accounts: the database `useradmin` with its table `usercompany`.
inline constexpr std::string_view kRegisterDatabase = "useradmin";
std::span<const TableDefinition> RegisterSchema();

// "BH varchar(25) default ''", or without the default clause when the column has none.
std::string ColumnDefinitionText(const ColumnDefinition& column);
// "create table " + name + "(" + the ID column and the column definitions joined by "," + ")engine=innodb;"
std::string CreateTableStatement(const TableDefinition& table);
// " ALTER TABLE name ADD INDEX index (columns)", or the empty text for a table without an index.
std::string CreateIndexStatement(const TableDefinition& table);
// "ALTER TABLE table ADD INDEX IF NOT EXISTS name (columns)": a second run, or another host adding the
// same index at the same time, leaves one index and no error.
std::string AddSecondaryIndexStatement(const SecondaryIndex& index);
// "ALTER TABLE table DROP INDEX IF EXISTS name": likewise safe to run twice or side by side.
std::string DropRetiredIndexStatement(const RetiredSecondaryIndex& index);

// The statement `ddl` (a CREATE or ALTER TABLE) with InnoDB's strict row size check off for it alone,
// "SET STATEMENT innodb_strict_mode=OFF FOR " + ddl: the widest table (wxsj) could in theory hold a row
// larger than half an InnoDB page, which the strict check refuses to create or rebuild, while real rows
// fit (long texts move off the page). The setting is written to the binary log with the statement, but a
// replica's applier runs it under the replica's own setting: replicas run with innodb_strict_mode=OFF.
std::string WideTableStatement(std::string_view ddl);

// The tables of `tables` that `database` lacks ("wxsj") and the columns its tables lack ("wxmx.KCSL"),
// as the server reports them; one entry naming the failure when they cannot be read.
std::vector<std::string> MissingSchemaParts(MysqlConnection& connection, std::string_view database,
                                            std::span<const TableDefinition> tables);
// The refusal naming what MissingSchemaParts found.
std::string MissingSchemaText(std::string_view database, const std::vector<std::string>& missing);

}  // namespace vz
