// The company of the benchmarks: one routine fills an empty company database (made by the creation
// path) with a repair company's data at a realistic size: stores, staff with their own warehouses,
// company new-part and old-part warehouses, brands, part categories and parts, customers and
// suppliers, bank accounts (the document kinds and the chart of accounts come with every new
// database), work orders with their part and service lines, technicians' commission rows and some
// reward or penalty entries, goods documents (purchases, sales, staff loans and returns, stock
// adjustments) with their lines and the sales' freight, the stock rows those lines leave, the money
// lines and postings of both, the partners' and accounts' balances they add up to, and the
// technicians' clock records under one shift. Every benchmark that needs a company of that size seeds
// it here, and extends it here for tables of its own.
#pragma once

#include <map>
#include <string>

namespace vz {
class MysqlConnection;
}

namespace vz::bench {

struct SeedPlan {
  long long work_orders = 100000;  // every other count follows from it (company_seed.cpp)
  unsigned random_seed = 20240501;
  int last_year = 2024;  // documents are dated over this year and the one before
};

// What was written, and landmarks the benchmarks query by.
struct SeedResult {
  std::map<std::string, long long> rows;  // table -> rows written
  double seconds = 0;
  long long busiest_part = 0;  // the part with the most stock lines
  long long busiest_part_lines = 0;
};

// Fills the database the connection uses. "" when done, else the failing statement's error.
std::string SeedCompany(MysqlConnection& db, const SeedPlan& plan, SeedResult& result);

}  // namespace vz::bench
