#include "server/request/stock_delta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/sql_handler.h"

namespace vz {
namespace {

using testing_support::CompanyDatabaseSuite;
using testing_support::TestCompanyDatabase;
using Number = std::optional<double>;  // nullopt: NULL

std::string SqlNumber(Number value) {
  return value ? "'" + FormatNumber(*value) + "'" : "NULL";
}

// Replaces {W} and {P} in a text by the warehouse and part of a case.
std::string WithIds(std::string text, const std::string& warehouse, const std::string& part) {
  for (const auto& [mark, id] : {std::pair{"{W}", warehouse}, std::pair{"{P}", part}}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
      text.replace(at, 3, id);
  }
  return text;
}

class StockDeltaTest : public CompanyDatabaseSuite<StockDeltaTest> {
 public:
  static constexpr const char* kDatabase = "stock";

 protected:
  // A warehouse for old parts (SX2 "1"); warehouse 1 of the default rows holds new parts.
  std::string AddOldPartWarehouse() {
    Run("insert into kfsj set MC='old parts',SX2='1'");
    return std::to_string(db_.last_insert_id());
  }
  void PutStock(const std::string& warehouse, const std::string& part, Number quantity, Number price,
                Number old_quantity = std::nullopt) {
    Run("delete from pjkc where KFID='" + warehouse + "' and PJID='" + part + "'");
    Run("insert into pjkc (KFID, PJID, Qty, Price, JJSL) values ('" + warehouse + "','" + part + "'," +
        SqlNumber(quantity) + "," + SqlNumber(price) + "," + SqlNumber(old_quantity) + ")");
  }

  struct Stock {
    std::size_t rows = 0;
    Number quantity, price, old_quantity;
  };
  Stock ReadStock(const std::string& warehouse, const std::string& part) {
    auto result =
        db_.Query("select Qty, Price, JJSL from pjkc where KFID='" + warehouse + "' and PJID='" + part + "'");
    EXPECT_TRUE(result) << db_.error();
    Stock stock;
    if (!result || result->rows.empty()) return stock;
    stock.rows = result->rows.size();
    const auto number = [&](int column) -> Number {
      const auto& value = result->rows[0][column];
      return value ? Number(LeadingNumber(*value)) : std::nullopt;
    };
    stock.quantity = number(0);
    stock.price = number(1);
    stock.old_quantity = number(2);
    return stock;
  }
};

// Compares a stored number, NULL included, within the tolerance of stored numbers.
void ExpectNumber(Number actual, Number expected, const std::string& what) {
  ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
  if (expected) {
    EXPECT_NEAR(*actual, *expected, 1e-9) << what;
  }
}

TEST_F(StockDeltaTest, MovesStockAndKeepsTheCostAsTheLineAsks) {
  const std::string old_parts = AddOldPartWarehouse();
  struct Case {
    const char* name;
    bool in_old_part_warehouse;
    bool row_exists;
    Number quantity, price, old_quantity;  // the row before
    const char* movement;                  // quantity, unit cost, cost mode, fallback cost
    const char* statement;
    Number quantity_after, price_after, old_quantity_after;
  };
  const Case cases[] = {
      {"moving average in", false, true, 10, 5, 0, "5,8,3,0",
       "update pjkc set  Qty= Qty +5,Price = '6.0000'  where KFID ='{W}' AND PJID ='{P}'", 15, 6, 0},
      {"moving average out", false, true, 10, 5, 0, "-3,7,3,0",
       "update pjkc set  Qty= Qty -3,Price = '4.1429'  where KFID ='{W}' AND PJID ='{P}'", 7, 4.1429, 0},
      {"other mode keeps the cost", false, true, 10, 5, 0, "2,9,1,0",
       "update pjkc set  Qty= Qty +2  where KFID ='{W}' AND PJID ='{P}'", 12, 5, 0},
      {"empty mode keeps the cost", false, true, 10, 5, 0, "1.5,9,,0",
       "update pjkc set  Qty= Qty +1.5  where KFID ='{W}' AND PJID ='{P}'", 11.5, 5, 0},
      {"old parts", true, true, 10, 5, 4, "3,8,3,0",
       "update pjkc set  JJSL= JJSL +3 where KFID ='{W}' AND PJID ='{P}'", 10, 5, 7},
      {"new row, moving average",
       false,
       false,
       {},
       {},
       {},
       "5,8,3,0",
       "insert into pjkc set PJID='{P}',KFID='{W}',Qty='5',Price='8.0000';",
       5,
       8,
       {}},
      {"new row, fallback cost",
       false,
       false,
       {},
       {},
       {},
       "5,8,1,6",
       "insert into pjkc set PJID='{P}',KFID='{W}',Qty='5',Price='6';",
       5,
       6,
       {}},
      {"new row, unit cost",
       false,
       false,
       {},
       {},
       {},
       "-5,8,1,0",
       "insert into pjkc set PJID='{P}',KFID='{W}',Qty='-5',Price='8';",
       -5,
       8,
       {}},
      {"new row of old parts",
       true,
       false,
       {},
       {},
       {},
       "2,3,1,0",
       "insert into pjkc set PJID='{P}',KFID='{W}',JJSL='2',Price='3';",
       {},
       3,
       2},
      // Nothing left to average over: no division, the stored cost stays.
      {"stock comes to zero", false, true, 5, 4, 0, "-5,6,3,0",
       "update pjkc set  Qty= Qty -5  where KFID ='{W}' AND PJID ='{P}'", 0, 4, 0},
      // A row made with its ids only holds NULLs; its stock counts as 0 and the movement is kept.
      {"NULL quantity",
       false,
       true,
       {},
       {},
       {},
       "3,2,3,0",
       "update pjkc set  Qty= IFNULL(Qty,0) +3,Price = '2.0000'  where KFID ='{W}' AND PJID ='{P}'",
       3,
       2,
       {}},
      {"NULL old quantity",
       true,
       true,
       1,
       1,
       {},
       "4,1,1,0",
       "update pjkc set  JJSL= IFNULL(JJSL,0) +4 where KFID ='{W}' AND PJID ='{P}'",
       1,
       1,
       4},
  };
  int part_number = 500;
  for (const Case& c : cases) {
    const std::string warehouse = c.in_old_part_warehouse ? old_parts : "1";
    const std::string part = std::to_string(++part_number);
    if (c.row_exists) PutStock(warehouse, part, c.quantity, c.price, c.old_quantity);

    const std::string statement =
        ApplyStockLine(db_, "_pjkc," + warehouse + "," + part + "," + c.movement + ",");
    EXPECT_EQ(statement, WithIds(c.statement, warehouse, part)) << c.name;
    if (statement.find("error:") != std::string::npos) continue;
    Run(statement);
    const Stock after = ReadStock(warehouse, part);
    EXPECT_EQ(after.rows, 1u) << c.name;
    ExpectNumber(after.quantity, c.quantity_after, std::string(c.name) + ": Qty");
    ExpectNumber(after.price, c.price_after, std::string(c.name) + ": Price");
    ExpectNumber(after.old_quantity, c.old_quantity_after, std::string(c.name) + ": JJSL");
  }
}

TEST_F(StockDeltaTest, LinesThatMoveNothingOrAreMalformedRunNothing) {
  PutStock("1", "35", 10, 5);
  const struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"_pjkc,1,35,0,8,3,0,", "0"},
      {"_pjkc,1,35,0.00000001,8,3,0,", "0"},
      {"_pjkc,1,35,0,8,3,0", "0"},  // the closing comma may be left out
      {"_pjkc,1,35,5,8,3,", "error:参数错误"},
      {"_pjkc,1,35,5,8,3,0,0,", "error:参数错误"},
      {"_pjkc,1,35,5,8,3,0,,", "error:参数错误"},
      {"_pjkc,1,35,1e999,8,3,0,", "error:参数错误"},  // would be inf
      {"_pjkc,1,35,5,1e999,3,0,", "error:参数错误"},
      {"_pjkc,1,35,5,8,3,-1e999,", "error:参数错误"},
      {"_pjkc,0,35,5,8,3,0,", "error:获取参数错误！以下参数可能错误：[kfid:0_pjid:35]"},
      {"_pjkc,1,abc,5,8,3,0,", "error:获取参数错误！以下参数可能错误：[kfid:1_pjid:abc]"},
      {"_pjkc,,35,5,8,3,0,", "error:获取参数错误！以下参数可能错误：[kfid:_pjid:35]"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyStockLine(db_, c.line), c.expected) << c.line;

  const Stock after = ReadStock("1", "35");
  ExpectNumber(after.quantity, 10, "Qty");
  ExpectNumber(after.price, 5, "Price");

  MysqlConnection no_database;
  ASSERT_TRUE(TestDatabaseServer().ConnectRoot(no_database));
  EXPECT_EQ(ApplyStockLine(no_database, "_pjkc,1,35,5,8,3,0,"), "error:No database selected");
}

TEST_F(StockDeltaTest, IdsReachTheStatementOnlyAsNumbers) {
  PutStock("1", "36", 10, 5);
  PutStock("1", "37", 10, 5);
  const std::string statement = ApplyStockLine(db_, "_pjkc,1' or '1'='1,36' or PJID>'0,2,5,1,0,");
  EXPECT_EQ(statement, "update pjkc set  Qty= Qty +2  where KFID ='1' AND PJID ='36'");
  Run(statement);
  ExpectNumber(ReadStock("1", "36").quantity, 12, "moved part");
  ExpectNumber(ReadStock("1", "37").quantity, 10, "other part");
}

TEST_F(StockDeltaTest, StockRowStaysLockedUntilTheBatchEnds) {
  PutStock("1", "40", 10, 5);
  PutStock("1", "43", 3, 2);
  PutStock("2", "40", 6, 5);
  ASSERT_TRUE(db_.Begin());
  const std::string first = ApplyStockLine(db_, "_pjkc,1,40,10,8,3,0,");
  ASSERT_EQ(first.find("error:"), std::string::npos) << first;

  MysqlConnection other;
  ASSERT_TRUE(database_->Connect(other));
  ASSERT_TRUE(other.Execute("set session innodb_lock_wait_timeout=1"));
  ASSERT_TRUE(other.Begin());
  // Only that part's row in that warehouse waits: another desk's save moves the stock of another part,
  // or of the same part in another warehouse, meanwhile.
  for (const char* line : {"_pjkc,1,43,-1,,1,0,", "_pjkc,2,40,-2,,1,0,"}) {
    const std::string statement = ApplyStockLine(other, line);
    ASSERT_EQ(statement.find("error:"), std::string::npos) << line << ": " << statement;
    EXPECT_TRUE(other.Execute(statement)) << line << ": " << other.error();
  }
  EXPECT_NE(ApplyStockLine(other, "_pjkc,1,40,-4,,1,0,").find("error:Lock wait timeout"), std::string::npos);

  Run(first);
  ASSERT_TRUE(db_.Commit());
  // The second batch now reads what the first one left: 20 at 6.5.
  EXPECT_EQ(ApplyStockLine(other, "_pjkc,1,40,20,9.5,3,0,"),
            "update pjkc set  Qty= Qty +20,Price = '8.0000'  where KFID ='1' AND PJID ='40'");
  ASSERT_TRUE(other.Rollback());
}

TEST_F(StockDeltaTest, ConcurrentMovementsOfOnePartLoseNothing) {
  // Another pair's row keeps the table from being empty; the moved pair starts without a row.
  PutStock("1", "41", 1, 1);
  Run("delete from pjkc where KFID='1' and PJID='42'");
  constexpr int kThreads = 16;
  constexpr int kMovesEach = 4;
  std::mutex failures_lock;
  std::vector<std::string> failures;
  std::latch start(kThreads);
  // Client i moves i + 1 parts in at unit cost 2 + i, kMovesEach times, each movement a save of its own
  // as the host runs it. Saves that find no row for the pair yet lock the same gap of the stock index
  // and then each insert into it: the server gives all but one up, and the host runs those again.
  const auto move_stock = [&](int client) {
    MysqlConnection conn;
    const bool connected = database_->Connect(conn);
    start.arrive_and_wait();
    std::string failure = connected ? "" : database_->problem();
    const std::string save = "sign=begin&sql1=_pjkc,1,42," + std::to_string(client + 1) + "," +
                             std::to_string(client + 2) + ",3,0,&0xfe=1";
    SqlHandler host;
    for (int move = 0; move < kMovesEach && failure.empty(); ++move) {
      const std::string reply = host.RunBatch(&conn, save);
      if (!reply.starts_with(R"({"code":"200")")) failure = reply;
    }
    if (failure.empty()) return;
    (void)conn.Rollback();
    std::lock_guard guard(failures_lock);
    failures.push_back(failure);
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(move_stock, i);
  for (std::thread& thread : threads) thread.join();
  ASSERT_TRUE(failures.empty()) << failures.size() << " clients failed, first: " << failures.front();

  double quantity = 0;
  double value = 0;
  for (int i = 0; i < kThreads; ++i) {
    quantity += kMovesEach * (i + 1);
    value += kMovesEach * (i + 1) * (i + 2);
  }
  const Stock after = ReadStock("1", "42");
  EXPECT_EQ(after.rows, 1u);
  ASSERT_TRUE(after.quantity && after.price);
  EXPECT_DOUBLE_EQ(*after.quantity, quantity);
  // Each step rounds the cost to four decimals; the sum of those roundings stays far below 0.01.
  EXPECT_NEAR(*after.price, value / quantity, 0.01);
}

}  // namespace
}  // namespace vz
