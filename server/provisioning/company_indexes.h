// The steps that bring a company database of an older installation up to what new ones are made with:
// engines, columns, secondary indexes (CompanySecondaryIndexes) and the voucher lines' stores. Each is
// run once, as a named migration (company_migrations.h), and finds its work done when run again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/mysql/mysql_connection.h"

namespace vz {

using IndexLog = std::function<void(const std::string& line)>;

// Turns every table of the connection's current database whose engine has no transactions (MyISAM,
// Aria, ...) into an InnoDB table, each logged with the engine it had: a refused save takes back what
// its statements wrote only where the table can roll back. Answers the tables converted, or sets
// `error` to the first refusal and stops there.
std::vector<std::string> ConvertTablesToInnodb(MysqlConnection& connection, const IndexLog& log,
                                               std::string& error);

// Adds the secondary indexes that the connection's current database lacks, each logged as it is
// added; an index whose table the database does not have is left out. An older index that one of them
// now stands for (RetiredSecondaryIndexes) is then dropped, logged too. Answers the names of the
// indexes added, or sets `error` to the first refusal and stops there. Running it again, or while
// another host runs it on the same database, adds nothing twice.
std::vector<std::string> AddMissingCompanyIndexes(MysqlConnection& connection, const IndexLog& log,
                                                  std::string& error);

// Adds the columns of the company schema (CompanySchema) that the connection's current database lacks,
// each with its type and default as a new database has it, logged as it is added; a table the database
// does not have is left out. Answers the "table.column" added, or sets `error` to the first refusal and
// stops there. Rows stored before keep the column's default (NULL where the schema gives none), but the
// part lines' KCSL, which FillMovedStock fills as the column is added.
std::vector<std::string> AddMissingCompanyColumns(MysqlConnection& connection, const IndexLog& log,
                                                  std::string& error);

// The part lines stored before they said what they moved in stock (KCSL NULL) take it once, by the rule
// their saves moved it by: SL where the document's kind counts stock (KindCountsStock) and on an order's
// old-part intake, else 0. From then on KCSL alone says what a line moved, on the desk and on the host.
// Answers the lines filled; sets `error` on a refusal.
std::uint64_t FillMovedStock(MysqlConnection& connection, std::string& error);

// The IDs of the document kinds (klb) whose save moves stock (KindCountsStock, as the first layout that
// applies says); nothing when the kinds cannot be read, `error` then saying why.
std::optional<std::set<std::string>> KindsCountingStock(MysqlConnection& connection, std::string& error);

// Income and expense vouchers (kinds 7 and 21) saved before their lines carried the voucher's store:
// each line (djfygl, cg_djfygl, sfkmx) with an empty MDID takes its head's, so the store-bound lists
// find them. Answers the lines changed; sets `error` on a refusal. Running it again changes nothing.
std::uint64_t FillVoucherLineStores(MysqlConnection& connection, std::string& error);

}  // namespace vz
