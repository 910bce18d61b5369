#include "server/mysql/mysql_connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "server/mysql/testing/query_rows.h"
#include "server/mysql/testing/test_database_server.h"

namespace vz {
namespace {

// One scratch database (gbk, like a company database) for the tests of this file.
class MysqlConnectionTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    database_ = new std::string(TestDatabaseServer::UniqueName("mysql"));
    MysqlConnection root;
    if (!server().ConnectRoot(root)) return;
    ASSERT_TRUE(root.Execute("create database " + *database_ + " default character set gbk")) << root.error();
  }
  static void TearDownTestSuite() {
    MysqlConnection root;
    if (server().ConnectRoot(root)) (void)root.Execute("drop database if exists " + *database_);
    delete database_;
  }
  static TestDatabaseServer& server() {
    static TestDatabaseServer instance;
    return instance;
  }

  void SetUp() override { ASSERT_TRUE(server().ConnectRoot(db_, *database_)) << server().problem(); }

  static std::string* database_;
  MysqlConnection db_;
};
std::string* MysqlConnectionTest::database_ = nullptr;

TEST_F(MysqlConnectionTest, SessionIsUtf8mb4WithEmptySqlMode) {
  auto result =
      db_.Query("select @@session.sql_mode as m, @@character_set_client as c, @@character_set_results");
  ASSERT_TRUE(result) << db_.error();
  EXPECT_EQ(result->Get(0, "m"), "");
  EXPECT_EQ(result->Get(0, "C"), "utf8mb4");
  EXPECT_EQ(result->rows[0][2], "utf8mb4");
  // The permissive mode is what lets the system write '' into number and date columns.
  ASSERT_TRUE(db_.Execute("create table loose (ID int auto_increment primary key, N int, D date)"));
  EXPECT_TRUE(db_.Execute("insert into loose set N='', D=''")) << db_.error();
}

TEST_F(MysqlConnectionTest, RowsKeepFieldNamesAndTellNullFromEmpty) {
  auto result = db_.Query("select 1 as One, NULL as Missing, '' as Blank union all select 2, 'x', 'y'");
  ASSERT_TRUE(result) << db_.error();
  EXPECT_EQ(result->fields, (std::vector<std::string>{"One", "Missing", "Blank"}));
  ASSERT_EQ(result->rows.size(), 2u);
  EXPECT_EQ(result->Get(0, "one"), "1");
  EXPECT_EQ(result->Get(0, "Missing"), std::nullopt);
  EXPECT_EQ(result->Get(0, "Blank"), std::optional<std::string>(""));
  EXPECT_EQ(result->Get(1, "missing"), "x");
  EXPECT_EQ(result->Get(0, "Nowhere"), std::nullopt);
  EXPECT_EQ(result->Get(5, "One"), std::nullopt);
  EXPECT_EQ(db_.affected_rows(), 2u);
}

TEST_F(MysqlConnectionTest, EscapedValuesComeBackUnchangedThroughAGbkColumn) {
  ASSERT_TRUE(
      db_.Execute("create table texts (ID int auto_increment primary key, T varchar(100) default '')"));
  const std::string cases[] = {"O'Brien",     "back\\slash", "quote\"d",   std::string("nul\0byte", 8),
                               "line\nbreak", "维修单",      "' or '1'='1"};
  for (const std::string& value : cases) {
    ASSERT_TRUE(db_.Execute("insert into texts set T='" + db_.Escape(value) + "'")) << db_.error();
    const auto id = db_.last_insert_id();
    auto result = db_.Query("select T from texts where ID=" + std::to_string(id));
    ASSERT_TRUE(result) << db_.error();
    ASSERT_EQ(result->rows.size(), 1u);
    EXPECT_EQ(result->rows[0][0], value);
  }
  auto count = db_.Query("select count(*) from texts");
  ASSERT_TRUE(count);
  EXPECT_EQ(count->rows[0][0], std::to_string(std::size(cases)));
}

TEST_F(MysqlConnectionTest, CountsChangedRowsAndInsertIds) {
  ASSERT_TRUE(db_.Execute("create table counted (ID int auto_increment primary key, V int)"));
  ASSERT_TRUE(db_.Execute("insert into counted (V) values (1),(2),(3)"));
  EXPECT_EQ(db_.affected_rows(), 3u);
  ASSERT_TRUE(db_.Execute("insert into counted (V) values (4)"));
  EXPECT_EQ(db_.last_insert_id(), 4u);
  ASSERT_TRUE(db_.Execute("update counted set V=0 where V>=2"));
  EXPECT_EQ(db_.affected_rows(), 3u);
}

TEST_F(MysqlConnectionTest, RollbackUndoesAndCommitKeeps) {
  ASSERT_TRUE(db_.Execute("create table booked (ID int auto_increment primary key, V int)engine=innodb"));
  ASSERT_TRUE(db_.Begin());
  ASSERT_TRUE(db_.Execute("insert into booked (V) values (1)"));
  ASSERT_TRUE(db_.Rollback());
  ASSERT_TRUE(db_.Begin());
  ASSERT_TRUE(db_.Execute("insert into booked (V) values (2)"));
  ASSERT_TRUE(db_.Commit());
  auto rows = db_.Query("select V from booked");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rows.size(), 1u);
  EXPECT_EQ(rows->rows[0][0], "2");
}

TEST_F(MysqlConnectionTest, TellsAnOpenTransactionAndADeadlockThatRolledItAllBack) {
  ASSERT_TRUE(db_.Execute("create table crossed (ID int primary key, V int)engine=innodb"));
  ASSERT_TRUE(db_.Execute("insert into crossed values (1, 0), (2, 0)"));
  ASSERT_TRUE(db_.Query("select 1"));
  EXPECT_FALSE(db_.in_transaction());
  ASSERT_TRUE(db_.Begin());
  EXPECT_TRUE(db_.in_transaction());
  ASSERT_TRUE(db_.Execute("insert into crossed values (3, 0)"));
  EXPECT_TRUE(db_.in_transaction());
  ASSERT_TRUE(db_.Rollback());
  EXPECT_FALSE(db_.in_transaction());

  // `heavy` changes more rows than db_, so the server gives db_'s transaction up when the two cross.
  MysqlConnection heavy;
  ASSERT_TRUE(server().ConnectRoot(heavy, *database_)) << server().problem();
  const std::string heavy_id = testing_support::Value(heavy, "select connection_id()");
  ASSERT_TRUE(heavy.Begin());
  ASSERT_TRUE(heavy.Execute("update crossed set V = 1 where ID = 1"));
  ASSERT_TRUE(heavy.Execute("insert into crossed values (10, 1), (11, 1), (12, 1), (13, 1)"));
  ASSERT_TRUE(db_.Begin());
  ASSERT_TRUE(db_.Execute("insert into crossed values (20, 2)"));
  ASSERT_TRUE(db_.Execute("update crossed set V = 2 where ID = 2"));
  std::thread waiting([&heavy] {
    EXPECT_TRUE(heavy.Execute("update crossed set V = 1 where ID = 2")) << heavy.error();
    EXPECT_TRUE(heavy.Commit());
  });
  // The update waits once heavy's session still runs a statement a while after it was sent.
  MysqlConnection watcher;
  ASSERT_TRUE(server().ConnectRoot(watcher, *database_));
  const std::string heavy_running =
      "select count(*) from information_schema.PROCESSLIST where ID = " + heavy_id + " and COMMAND = 'Query'";
  for (int tries = 0; tries < 100; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (testing_support::Value(watcher, heavy_running) == "1") break;
  }
  EXPECT_EQ(testing_support::Value(watcher, heavy_running), "1") << "heavy did not wait";
  EXPECT_FALSE(db_.Execute("update crossed set V = 2 where ID = 1"));
  EXPECT_TRUE(db_.failed_by_deadlock()) << db_.error();
  waiting.join();
  // Before any rollback of ours, the row inserted earlier in the same transaction is gone: the server
  // undid the whole transaction, not only the refused statement.
  auto rows = db_.Query("select group_concat(ID, ':', V order by ID) from crossed");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->rows[0][0], "1:1,2:1,10:1,11:1,12:1,13:1");
  EXPECT_FALSE(db_.in_transaction());
  EXPECT_FALSE(db_.failed_by_deadlock());
  EXPECT_FALSE(db_.Execute("insert into crossed values (1, 0)"));
  EXPECT_FALSE(db_.failed_by_deadlock()) << "a duplicate key is no deadlock";
}

// The row stream gives what Query gives: the same fields, NULL apart from empty, every byte of a
// value (zero bytes too), a moved stream still readable, and failures and statements without rows
// alike; a failure after some rows shows, and a stream left halfway frees its connection.
TEST_F(MysqlConnectionTest, RowStreamReadsWhatQueryReads) {
  const std::string sql =
      "select 1 as One, NULL as Missing, '' as Blank, concat('a', char(0), '维修') as Zero "
      "union all select 22, 'x', 'y', 'z'";
  auto copied = db_.Query(sql);
  auto stream = db_.QueryStream(sql);
  ASSERT_TRUE(copied && stream) << db_.error();
  MysqlRowStream moved = std::move(*stream);
  EXPECT_EQ(moved.fields(), copied->fields);
  std::size_t row = 0;
  for (; moved.Next(); ++row) {
    ASSERT_LT(row, copied->rows.size());
    for (std::size_t column = 0; column < moved.fields().size(); ++column) {
      const auto value = moved.value(column);
      const auto& expected = copied->rows[row][column];
      ASSERT_EQ(value.has_value(), expected.has_value()) << row << "," << column;
      if (value) {
        EXPECT_EQ(*value, *expected) << row << "," << column;
      }
    }
    if (row == 0) {
      EXPECT_EQ(moved.value(3)->substr(0, 3), std::string_view("a\0\xE7", 3));
    }
  }
  EXPECT_EQ(row, copied->rows.size());
  EXPECT_FALSE(moved.failed());
  EXPECT_EQ(db_.affected_rows(), 2u);

  EXPECT_FALSE(db_.QueryStream("select * from no_such_table"));
  EXPECT_EQ(db_.error_number(), 1146u);
  ASSERT_TRUE(db_.Execute("create table viewed (ID int auto_increment primary key, N int)"));
  {
    auto insert = db_.QueryStream("insert into viewed set N = 1");
    ASSERT_TRUE(insert) << db_.error();
    EXPECT_TRUE(insert->fields().empty());
    EXPECT_FALSE(insert->Next());
    EXPECT_EQ(db_.last_insert_id(), 1u);
    EXPECT_EQ(db_.error(), "");
  }
  ASSERT_TRUE(db_.Execute("insert into viewed (N) values (2), (3)"));
  {
    auto halfway = db_.QueryStream("select N from viewed order by N");
    ASSERT_TRUE(halfway && halfway->Next());
    EXPECT_EQ(halfway->value(0), "1");
  }
  EXPECT_EQ(db_.Query("select count(*) from viewed")->rows[0][0], "3");

  // The subquery gives one row for N = 3, then two for N = 2: the server fails after the first row.
  auto failing = db_.QueryStream(
      "select N, (select N from viewed w where w.N >= v.N) as M from viewed v order by N desc");
  ASSERT_TRUE(failing) << db_.error();
  std::size_t rows = 0;
  while (failing->Next()) ++rows;
  EXPECT_TRUE(failing->failed());
  EXPECT_EQ(db_.error_number(), 1242u) << db_.error();
  EXPECT_LE(rows, 1u);
}

TEST_F(MysqlConnectionTest, FailuresKeepTheServerErrorUntilTheNextSuccess) {
  EXPECT_FALSE(db_.Execute("selec 1"));
  EXPECT_EQ(db_.error_number(), 1064u);
  EXPECT_NE(db_.error().find("SQL syntax"), std::string::npos) << db_.error();
  EXPECT_FALSE(db_.Query("select * from no_such_table"));
  EXPECT_EQ(db_.error_number(), 1146u);
  EXPECT_TRUE(db_.Query("select 1"));
  EXPECT_EQ(db_.error(), "");
  EXPECT_EQ(db_.error_number(), 0u);
}

TEST_F(MysqlConnectionTest, MovedConnectionKeepsWorkingAndTheSourceIsClosed) {
  MysqlConnection moved(std::move(db_));
  EXPECT_FALSE(db_.connected());
  EXPECT_FALSE(db_.Execute("select 1"));
  EXPECT_NE(db_.error(), "");
  ASSERT_TRUE(moved.connected());
  EXPECT_TRUE(moved.Query("select 1"));
  MysqlConnection assigned;
  assigned = std::move(moved);
  EXPECT_FALSE(moved.connected());
  EXPECT_TRUE(assigned.Query("select database()"));
}

TEST_F(MysqlConnectionTest, AKilledLinkIsLostAndReconnectRestoresTheSession) {
  // A statement that fails on a live link does not count as a lost link.
  EXPECT_FALSE(db_.Execute("selec 1"));
  EXPECT_FALSE(db_.lost());
  ASSERT_TRUE(db_.Execute("SET SESSION sql_mode='STRICT_ALL_TABLES'"));
  ASSERT_TRUE(db_.Execute("SET NAMES latin1"));
  const auto id = db_.Query("select connection_id()");
  ASSERT_TRUE(id) << db_.error();
  MysqlConnection admin;
  ASSERT_TRUE(server().ConnectRoot(admin)) << server().problem();
  ASSERT_TRUE(admin.Execute("KILL " + id->rows[0][0].value_or("0"))) << admin.error();

  EXPECT_FALSE(db_.Query("select 1"));
  EXPECT_TRUE(db_.lost()) << db_.error_number() << " " << db_.error();
  ASSERT_TRUE(db_.Reconnect()) << db_.error();
  EXPECT_FALSE(db_.lost());
  const auto session = db_.Query("select @@session.sql_mode, @@character_set_client, database()");
  ASSERT_TRUE(session) << db_.error();
  EXPECT_EQ(session->rows[0][0], "");
  EXPECT_EQ(session->rows[0][1], "utf8mb4");
  EXPECT_EQ(session->rows[0][2], *database_);
}

TEST_F(MysqlConnectionTest, AReadThatOutlastsItsTimeoutLosesTheLink) {
  MysqlSettings settings = server().RootSettings(*database_);
  settings.read_timeout_seconds = 1;
  MysqlConnection connection;
  ASSERT_TRUE(connection.Connect(settings)) << connection.error();
  EXPECT_FALSE(connection.Query("select sleep(5)"));
  EXPECT_TRUE(connection.lost()) << connection.error_number() << " " << connection.error();
  ASSERT_TRUE(connection.Reconnect()) << connection.error();
  EXPECT_TRUE(connection.Query("select 1"));
}

TEST_F(MysqlConnectionTest, RefusedLoginsReportTheServerError) {
  MysqlConnection connection;
  MysqlSettings wrong = server().RootSettings();
  wrong.password += "x";
  EXPECT_FALSE(connection.Connect(wrong));
  EXPECT_FALSE(connection.connected());
  EXPECT_EQ(connection.error_number(), 1045u) << connection.error();

  MysqlSettings missing = server().RootSettings("vzt_no_such_database");
  EXPECT_FALSE(connection.Connect(missing));
  EXPECT_EQ(connection.error_number(), 1049u) << connection.error();
}

// The failure a statement gets when it is sent alone on a connection of its own.
std::string AloneFailure(MysqlConnection& alone, const std::string& statement) {
  EXPECT_FALSE(alone.Execute(statement)) << statement;
  return alone.error();
}

TEST_F(MysqlConnectionTest, StatementsSentTogetherRunInOrderUntilTheFirstFailure) {
  // A table that no rollback empties shows which statements ran.
  ASSERT_TRUE(
      db_.Execute("create table together (ID int auto_increment primary key, MC varchar(20)) "
                  "engine=myisam"))
      << db_.error();
  MysqlConnection alone;
  ASSERT_TRUE(server().ConnectRoot(alone, *database_));
  const struct {
    const char* what;
    std::string failing;  // empty: every statement runs
  } cases[] = {
      {"all run", ""},
      {"a missing table", "insert into nosuch values (1)"},
      {"a duplicate key", "insert into together (ID, MC) values (1, 'again')"},
      // The server quotes the unreadable rest of the text, which the statements after it would lengthen.
      {"an unreadable statement", "insert into together (MC) valuez ('bad')"},
      {"an unreadable statement over two lines", "insert into together (MC)\nvaluez ('bad')"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(db_.Execute("truncate table together")) << db_.error();
    std::vector<std::string> statements{"insert into together (MC) values ('first'' \\\\')",
                                        "SELECT LAST_INSERT_ID() as id"};
    if (!c.failing.empty()) statements.push_back(c.failing);
    statements.push_back("insert into together (MC) values ('last')");
    const std::vector<MysqlResult> results = db_.QueryTogether(statements);
    ASSERT_EQ(results.size(), c.failing.empty() ? statements.size() : 2u) << c.what << ": " << db_.error();
    const std::string error = db_.error();
    EXPECT_EQ(results[1].Get(0, "id"), "1") << c.what;
    EXPECT_EQ(testing_support::Value(db_, "select group_concat(MC order by ID separator '|') from together"),
              c.failing.empty() ? "first' \\|last" : "first' \\")
        << c.what;
    EXPECT_EQ(error, c.failing.empty() ? "" : AloneFailure(alone, c.failing)) << c.what;
  }
}

// Each statement that stores values is looked at in the exchange that ran it, wherever it stands
// among statements sent together; outside a transaction it runs in one of its own, so a refused value
// is never stored and an accepted one is committed.
TEST_F(MysqlConnectionTest, StoredValuesAreLookedAtWhereTheyWereStored) {
  ASSERT_TRUE(
      db_.Execute("create table looked (ID int auto_increment primary key, MC varchar(5), N double) "
                  "engine=innodb"))
      << db_.error();
  MysqlConnection other;
  ASSERT_TRUE(server().ConnectRoot(other, *database_));
  const auto stored = [&other] {
    return testing_support::Value(other,
                                  "select ifnull(group_concat(concat(MC, '=', N) order by ID), '') "
                                  "from looked");
  };
  db_.set_check_stored_values(true);
  const std::string refusal = "【looked.MC】最多 5 个字符，不能保存！";
  // '' into a number column is the 0 it stands for; a cut text two statements later refuses there.
  const std::vector<std::string> statements{
      "start transaction", "insert into looked (MC, N) values ('a', '')", "SELECT LAST_INSERT_ID() as id",
      "insert into looked (MC, N) values ('toolong', 1)", "insert into looked (MC, N) values ('z', 2)"};
  std::vector<MysqlResult> results = db_.QueryTogether(statements);
  EXPECT_EQ(results.size(), 3u);
  EXPECT_EQ(db_.error(), refusal);
  EXPECT_EQ(db_.error_number(), MysqlConnection::kStoredValueRefused);
  // The refusal ended the transaction: the statements before and after it are gone.
  EXPECT_FALSE(db_.in_transaction());
  EXPECT_EQ(stored(), "");
  // Without the refused statement every one answers, and the last insert's id and count are its own.
  std::vector<std::string> accepted = statements;
  accepted[3] = "insert into looked (MC, N) values ('b', '')";
  results = db_.QueryTogether(accepted);
  ASSERT_EQ(results.size(), accepted.size()) << db_.error();
  EXPECT_EQ(std::stoll(*results[2].Get(0, "id")) + 2, static_cast<long long>(db_.last_insert_id()));
  EXPECT_EQ(db_.affected_rows(), 1u);
  ASSERT_TRUE(db_.Commit());
  EXPECT_EQ(stored(), "a=0,b=0,z=2");

  // Outside a transaction: each way of running a statement.
  ASSERT_TRUE(db_.Execute("delete from looked"));
  EXPECT_FALSE(db_.Execute("insert into looked (MC) values ('execute')"));
  EXPECT_EQ(db_.error(), refusal);
  EXPECT_FALSE(db_.Query("replace into looked (MC) values ('queried')"));
  EXPECT_FALSE(db_.QueryStream("/* x */ insert into looked (MC) values ('streamed')"));
  EXPECT_EQ(db_.error(), refusal);
  EXPECT_FALSE(db_.in_transaction());
  EXPECT_EQ(stored(), "");
  ASSERT_TRUE(db_.Execute("insert into looked (MC, N) values ('e', '')")) << db_.error();
  const std::uint64_t id = db_.last_insert_id();
  EXPECT_NE(id, 0u);
  EXPECT_FALSE(db_.in_transaction());
  ASSERT_TRUE(db_.QueryStream("insert into looked (MC, N) values ('s', 3)")) << db_.error();
  EXPECT_EQ(db_.last_insert_id(), id + 1);
  EXPECT_EQ(stored(), "e=0,s=3");
}

// With kForeseen only statements with a blank value, which MariaDB warns about, are followed by SHOW
// WARNINGS; any other that warns takes its transaction back, and from then on the connection looks at
// every statement, so the caller's second run reads the warning and refuses or takes the value.
TEST_F(MysqlConnectionTest, OnlyStatementsLikelyToWarnAreLookedAtAndAnUnforeseenWarningTakesTheRunBack) {
  ASSERT_TRUE(
      db_.Execute("create table foreseen (ID int auto_increment primary key, MC varchar(5), N double) "
                  "engine=innodb"))
      << db_.error();
  db_.set_check_stored_values(true);
  const auto shown = [this] {
    return std::stoi(testing_support::Value(db_,
                                            "select VARIABLE_VALUE from information_schema.SESSION_STATUS "
                                            "where VARIABLE_NAME='COM_SHOW_WARNINGS'"));
  };
  const auto stored = [this] {
    return testing_support::Value(
        db_, "select ifnull(group_concat(concat(MC, '=', N) order by ID), '') from foreseen");
  };
  constexpr auto kForeseen = MysqlConnection::Foresight::kForeseen;
  const int before = shown();
  // A plain value and one holding a doubled quote go unlooked at; '' and blanks into a number column
  // and "" in double quotes are each followed by SHOW WARNINGS.
  const std::vector<std::string> clean{"start transaction",
                                       "insert into foreseen (MC, N) values ('a', 1)",
                                       "insert into foreseen (MC, N) values ('b''c', '2')",
                                       "insert into foreseen (MC, N) values ('d', '')",
                                       "insert into foreseen (MC, N) values ('e', '  ')",
                                       "update foreseen set N=\"\" where MC='a'"};
  ASSERT_EQ(db_.QueryTogether(clean, kForeseen).size(), clean.size()) << db_.error();
  ASSERT_TRUE(db_.Commit());
  EXPECT_EQ(shown() - before, 3);
  EXPECT_EQ(stored(), "a=0,b'c=2,d=0,e=0");

  // A text cut to its column warns without a blank value: nothing of the run stays.
  const std::vector<std::string> cut{"start transaction", "insert into foreseen (MC, N) values ('f', 3)",
                                     "insert into foreseen (MC, N) values ('toolong', 4)",
                                     "insert into foreseen (MC, N) values ('g', 5)"};
  EXPECT_EQ(db_.QueryTogether(cut, kForeseen).size(), 2u);
  EXPECT_EQ(db_.error_number(), MysqlConnection::kUnforeseenWarnings);
  EXPECT_EQ(db_.error(), MysqlConnection::kUnforeseenWarningsText);
  EXPECT_FALSE(db_.in_transaction());
  EXPECT_EQ(stored(), "a=0,b'c=2,d=0,e=0");
  // Run again: every statement is looked at now, and the cut value is refused by name.
  const int again = shown();
  EXPECT_EQ(db_.QueryTogether(cut, kForeseen).size(), 2u);
  EXPECT_EQ(db_.error(), "【foreseen.MC】最多 5 个字符，不能保存！");
  EXPECT_EQ(db_.error_number(), MysqlConnection::kStoredValueRefused);
  EXPECT_EQ(shown() - again, 3);
  EXPECT_EQ(stored(), "a=0,b'c=2,d=0,e=0");
}

// An insert of a sheet makes a warning for each '' in a date or number column, hundreds of them: the
// one about a value cut after the 64th is read too, on each way of running the statement, and a
// statement whose warnings did not all come back stores nothing.
TEST_F(MysqlConnectionTest, EveryWarningOfAStatementIsReadHoweverMany) {
  ASSERT_TRUE(
      db_.Execute("create table sheet (ID int auto_increment primary key, DH varchar(25), RQ datetime, "
                  "JE double) engine=innodb"))
      << db_.error();
  EXPECT_EQ(testing_support::Value(db_, "select @@session.max_error_count"), "65535");
  db_.set_check_stored_values(true);
  std::string insert = "insert into sheet (DH, RQ, JE) values ";
  for (int row = 1; row <= 100; ++row) {
    insert +=
        std::string(row > 1 ? "," : "") + "('" + (row == 70 ? std::string(26, '9') : "1380000") + "','','')";
  }
  const std::string refusal = "【sheet.DH】第 70 行，最多 25 个字符，不能保存！";
  EXPECT_FALSE(db_.Execute(insert));
  EXPECT_EQ(db_.error(), refusal);
  EXPECT_FALSE(db_.Query(insert));
  EXPECT_EQ(db_.error(), refusal);
  const std::vector<std::string> together{"start transaction", insert};
  EXPECT_EQ(db_.QueryTogether(together).size(), 1u);
  EXPECT_EQ(db_.error(), refusal);
  EXPECT_EQ(testing_support::Value(db_, "select count(*) from sheet"), "0");

  // The same count with no value cut stores every row: the blanks are the zeros they stand for.
  std::string blanks = insert;
  blanks.replace(blanks.find(std::string(26, '9')), 26, "1380000");
  ASSERT_TRUE(db_.Execute(blanks)) << db_.error();
  EXPECT_EQ(testing_support::Value(db_, "select count(*) from sheet where JE = 0"), "100");

  // Fewer warnings read than made: refused, whatever the ones read say.
  ASSERT_TRUE(db_.ExecuteOwn("SET SESSION max_error_count=10"));
  const std::string short_read =
      "只读到 10 条，不能确认每个值都照原样保存，没有保存！请把这些行分成几条语句，每条少发一些行。";
  EXPECT_FALSE(db_.Execute(blanks));
  EXPECT_TRUE(db_.error().ends_with(short_read)) << db_.error();
  EXPECT_EQ(db_.error_number(), MysqlConnection::kStoredValueRefused);
  EXPECT_EQ(db_.QueryTogether(std::vector<std::string>{"start transaction", blanks}).size(), 1u);
  EXPECT_TRUE(db_.error().ends_with(short_read)) << db_.error();
  EXPECT_EQ(testing_support::Value(db_, "select count(*) from sheet"), "100");
}

// A transaction the net cannot take back ends the session, so that nothing of it is committed later,
// and says that the outcome is unknown.
TEST_F(MysqlConnectionTest, ARollbackThatFailsEndsTheSession) {
  ASSERT_TRUE(
      db_.Execute("create table undone (ID int auto_increment primary key, MC varchar(5)) engine=innodb"))
      << db_.error();

  // A session in an XA transaction (begun past the net here) refuses the net's rollback of a cut
  // value: the session ends, and its transaction with it.
  db_.set_check_stored_values(false);
  ASSERT_TRUE(db_.Execute("XA START 'peer'")) << db_.error();
  ASSERT_TRUE(db_.Execute("insert into undone (MC) values ('c')")) << db_.error();
  db_.set_check_stored_values(true);
  EXPECT_FALSE(db_.Execute("insert into undone (MC) values ('toolong')"));
  EXPECT_EQ(db_.error_number(), MysqlConnection::kOutcomeUnknown);
  EXPECT_EQ(db_.error(), MysqlConnection::kOutcomeUnknownText);
  EXPECT_TRUE(db_.outcome_unknown());
  EXPECT_FALSE(db_.connected());
  EXPECT_TRUE(db_.lost());
  MysqlConnection other;
  ASSERT_TRUE(server().ConnectRoot(other, *database_));
  EXPECT_EQ(testing_support::Value(other, "select count(*) from undone"), "0");
  EXPECT_EQ(testing_support::Value(
                other, "select count(*) from information_schema.PROCESSLIST where INFO like 'XA%'"),
            "0");
  // Opened again, the session is a fresh one.
  ASSERT_TRUE(db_.Reconnect()) << db_.error();
  EXPECT_FALSE(db_.outcome_unknown());
  EXPECT_TRUE(db_.Execute("insert into undone (MC) values ('d')")) << db_.error();
  EXPECT_EQ(testing_support::Value(other, "select group_concat(MC) from undone"), "d");
}

// The net's own transaction of a statement under LOCK TABLES keeps the tables locked: another session
// waits for the unlock, a refused value is still taken back, and autocommit is on again after it.
TEST_F(MysqlConnectionTest, StatementsUnderLockTablesKeepTheLockAndStoreWhatWasSentOrNothing) {
  ASSERT_TRUE(
      db_.Execute("create table locked (ID int auto_increment primary key, MC varchar(5)) engine=innodb"))
      << db_.error();
  MysqlConnection other;
  ASSERT_TRUE(server().ConnectRoot(other, *database_));
  ASSERT_TRUE(other.Execute("SET SESSION lock_wait_timeout=1"));
  db_.set_check_stored_values(true);
  ASSERT_TRUE(db_.Execute("LOCK TABLES locked WRITE"));
  EXPECT_TRUE(db_.Execute("insert into locked (MC) values ('a');")) << db_.error();
  EXPECT_FALSE(db_.Execute("insert into locked (MC) values ('toolong')"));
  EXPECT_EQ(db_.error(), "【locked.MC】最多 5 个字符，不能保存！");
  const std::vector<std::string> together{"update locked set MC='b' where ID > 0",
                                          "insert into locked (MC) values ('cutcut')"};
  EXPECT_EQ(db_.QueryTogether(together).size(), 1u);
  EXPECT_EQ(db_.error(), "【locked.MC】最多 5 个字符，不能保存！");
  EXPECT_EQ(testing_support::Value(db_, "select concat(@@autocommit, '/', group_concat(MC)) from locked"),
            "ON/b");
  EXPECT_FALSE(other.Execute("insert into locked (MC) values ('other')")) << "the lock was let go";
  ASSERT_TRUE(db_.Execute("UNLOCK TABLES"));
  EXPECT_TRUE(other.Execute("insert into locked (MC) values ('other')")) << other.error();
  EXPECT_EQ(testing_support::Value(db_, "select group_concat(MC order by ID) from locked"), "b,other");
}

TEST_F(MysqlConnectionTest, AStatementAfterStatementsSentTogetherStillRunsAsOne) {
  MysqlConnection alone;
  ASSERT_TRUE(server().ConnectRoot(alone, *database_));
  for (const std::string text : {"select 1;select 2", "select 1; insert into nosuch values (1)",
                                 "select 1 -- ;", "select 'a;b' as x", "select 1 # x", "select 1"}) {
    ASSERT_EQ(db_.QueryTogether(std::vector<std::string>{"select 4", "select 5"}).size(), 2u) << db_.error();
    const std::optional<MysqlResult> expected = alone.Query(text);
    const std::optional<MysqlResult> got = db_.Query(text);
    ASSERT_EQ(got.has_value(), expected.has_value()) << text << ": " << db_.error();
    EXPECT_EQ(db_.error(), alone.error()) << text;
    if (got) EXPECT_EQ(got->rows, expected->rows) << text;
    // Answered in full: nothing is left waiting on the link.
    auto next = db_.Query("select 3");
    ASSERT_TRUE(next) << text << ": " << db_.error();
    EXPECT_EQ(next->rows[0][0], "3");
  }
}

// A client link reads only until a verb lifts that: MariaDB refuses its writes, a transaction open
// that could write keeps it writing, and every login and reconnect starts it reading only again. A
// change of a setting the host relies on that got past the reading of the text is seen in MariaDB's
// report of the statement: the session ends, and the next one has the host's settings.
TEST_F(MysqlConnectionTest, AClientLinkReadsOnlyUntilItWritesAndKeepsTheHostsSettings) {
  ASSERT_TRUE(
      db_.Execute("create table linked (ID int auto_increment primary key, MC varchar(5)) engine=innodb"))
      << db_.error();
  MysqlSettings settings = server().RootSettings(*database_);
  settings.client_link = true;
  MysqlConnection link;
  ASSERT_TRUE(link.Connect(settings)) << link.error();
  constexpr unsigned kReadOnly = 1792;
  EXPECT_FALSE(link.Execute("insert into linked (MC) values ('ro')"));
  EXPECT_EQ(link.error_number(), kReadOnly) << link.error();
  EXPECT_FALSE(link.Execute("truncate table linked"));
  EXPECT_EQ(link.error_number(), kReadOnly) << link.error();
  ASSERT_TRUE(link.SetWriting(true)) << link.error();
  EXPECT_TRUE(link.Execute("insert into linked (MC) values ('rw')")) << link.error();
  // Not back to reading inside a transaction that may write.
  ASSERT_TRUE(link.Begin());
  EXPECT_FALSE(link.SetWriting(false));
  EXPECT_EQ(link.error(), MysqlConnection::kOpenTransactionText);
  ASSERT_TRUE(link.Rollback());
  ASSERT_TRUE(link.SetWriting(false)) << link.error();
  EXPECT_FALSE(link.Execute("update linked set MC='ro2'"));
  EXPECT_EQ(link.error_number(), kReadOnly);

  // A setting changed by a statement no reading refused (the net's check is off here).
  ASSERT_TRUE(link.SetWriting(true));
  EXPECT_FALSE(link.Execute("SET SESSION sql_mode='NO_BACKSLASH_ESCAPES'"));
  EXPECT_EQ(link.error(), "会话设置 sql_mode 由主机管理，客户端不能修改，没有执行！");
  EXPECT_FALSE(link.Execute("set autocommit=0"));
  EXPECT_EQ(link.error(), "会话设置 autocommit 由主机管理，客户端不能修改，没有执行！");
  const std::optional<MysqlResult> session =
      link.Query("select concat(@@sql_mode, '/', @@autocommit + 0, '/', @@tx_read_only + 0) as s");
  ASSERT_TRUE(session) << link.error();
  EXPECT_EQ(session->Get(0, "s"), "/1/1");
  EXPECT_FALSE(link.writing());
  EXPECT_EQ(testing_support::Value(db_, "select group_concat(MC) from linked"), "rw");
  // A link of the host's own keeps its session as it sets it.
  EXPECT_TRUE(db_.Execute("set autocommit=1")) << db_.error();

  // Every setting is tracked, and a change reported without a name (the tracking itself switched off)
  // is a change all the same; the next statement runs on a fresh session with the host's settings.
  const auto settings_of = [&link] {
    const std::optional<MysqlResult> read = link.Query(
        "select concat_ws('/', @@sql_select_limit, @@completion_type, @@timestamp > 1e9 and @@timestamp < "
        "unix_timestamp(sysdate()) + 60, @@session_track_system_variables) as s");
    return read ? read->Get(0, "s").value_or("") : "failed: " + link.error();
  };
  const std::string host_settings = settings_of();
  EXPECT_EQ(host_settings, "18446744073709551615/NO_CHAIN/1/*");
  for (const std::string set : {"SET SESSION sql_select_limit=1", "SET completion_type=1",
                                "SET timestamp=2000000000", "SET session_track_system_variables=''"}) {
    EXPECT_FALSE(link.Execute(set)) << set;
    EXPECT_EQ(link.error_number(), MysqlConnection::kStatementRefused) << set << ": " << link.error();
    EXPECT_EQ(settings_of(), host_settings) << set;
  }

  // The status is read after the rows too: a statement answering rows that changed the session's state is
  // refused once its rows are read, its session ended.
  ASSERT_TRUE(link.SetWriting(false));
  {
    std::optional<MysqlRowStream> rows =
        link.QueryStream("BEGIN NOT ATOMIC SET SESSION sql_select_limit=5; SELECT 1 as one; END");
    ASSERT_TRUE(rows) << link.error();
    EXPECT_TRUE(rows->Next());
    EXPECT_FALSE(rows->Next());
    EXPECT_TRUE(rows->failed());
    EXPECT_EQ(link.error_number(), MysqlConnection::kStatementRefused) << link.error();
  }
  EXPECT_EQ(settings_of(), host_settings);

  // A verb that reads and leaves a transaction open ends its session.
  ASSERT_TRUE(link.SetWriting(false));
  EXPECT_FALSE(link.Execute("start transaction read only"));
  EXPECT_EQ(link.error(), MysqlConnection::kReadLeftTransactionText);
  EXPECT_FALSE(link.in_transaction());
  EXPECT_EQ(settings_of(), host_settings);

  // The host's own commit and rollback chain no new transaction, whatever completion_type says.
  ASSERT_TRUE(link.SetWriting(true));
  ASSERT_TRUE(link.ExecuteOwn("SET completion_type=1"));
  for (const bool commit : {true, false}) {
    ASSERT_TRUE(link.Begin());
    ASSERT_TRUE(link.Execute("insert into linked (MC) values ('nc')")) << link.error();
    ASSERT_TRUE(commit ? link.Commit() : link.Rollback()) << link.error();
    EXPECT_FALSE(link.in_transaction()) << (commit ? "commit" : "rollback");
  }
  EXPECT_EQ(testing_support::Value(db_, "select count(*) from linked where MC='nc'"), "1");
}

// A client's statement runs and waits for a table lock no longer than the host waits for its answer.
TEST_F(MysqlConnectionTest, AClientLinksStatementsEndWithinTheHostsTime) {
  MysqlSettings settings = server().RootSettings(*database_);
  settings.client_link = true;
  settings.statement_time_seconds = 1;
  MysqlConnection link;
  ASSERT_TRUE(link.Connect(settings)) << link.error();
  EXPECT_EQ(testing_support::Value(link, "select concat(@@lock_wait_timeout, '/', @@max_statement_time)"),
            "1/1.000000");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(link.Query("select sleep(30) as s, benchmark(1000000000, md5('x')) as b"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_TRUE(link.connected());
}

TEST(SplitsCleanlyTest, OnlyATextThatASemicolonEndsAsOneStatement) {
  const struct {
    const char* text;
    bool clean;
  } cases[] = {
      {"insert into t set MC='a', BZ=\"b\"", true},
      {"insert into `odd``name` set MC='it''s \\'", false},  // the escaped quote leaves it open
      {"insert into `odd``name` set MC='it''s \\\\'", true},
      {"insert into t set MC='\\'', BZ='x'", true},
      {"insert into t set MC=\"say \\\"hi\\\" \"\"\"", true},
      {"update t set MC='#1 -- /*' where ID=1", true},
      {"insert into t set MC='a;b'", false},
      {"select 1; select 2", false},
      {"select 1 # note", false},
      {"select 1 -- note", false},
      {"select 1 /* note */", false},
      {"select /*!1*/ 2", false},
      {"insert into t set MC='open", false},
      {"insert into `t set MC='x'", false},
      {"select 1", true},
      {"insert into t set MC='\xe7\xbb\xb4\xe4\xbf\xae'", true},
      // Closed as utf8mb4 reads it; in gbk 0xe4 0x5c is one character and the last quote escaped.
      {"insert into t set MC='\xe4\\\\'", false},
      {"select `\xe7\xbb\xb4\xe4` from t", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitsCleanly(c.text), c.clean) << c.text;
  EXPECT_FALSE(SplitsCleanly(std::string("select '\0'", 11)));
}

TEST(PlainIdentifierTest, AcceptsOnlyNamesThatCannotChangeAStatement) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {
      {"wx", true},   {"rire_001", true}, {"2024shop", true}, {"_x", true},    {"", false},
      {"123", false}, {"a b", false},     {"a;drop", false},  {"a`b", false},  {"a-b", false},
      {"a.b", false}, {"维修", false},    {"x'", false},      {"a\nb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainIdentifier(c.name), c.plain) << c.name;
  EXPECT_TRUE(IsPlainIdentifier(std::string(64, 'a')));
  EXPECT_FALSE(IsPlainIdentifier(std::string(65, 'a')));
}

TEST(DefaultMysqlPortTest, TakesTheEnvironmentOnlyWhenItIsAPort) {
  const char* saved = std::getenv("VIDAZURO_MYSQL_PORT");
  const std::string keep = saved != nullptr ? saved : "";
  const struct {
    const char* value;
    unsigned port;
  } cases[] = {{"34101", 34101}, {"abc", 3306}, {"0", 3306}, {"70000", 3306}, {"3307x", 3306}, {"", 3306}};
  for (const auto& c : cases) {
    setenv("VIDAZURO_MYSQL_PORT", c.value, 1);
    EXPECT_EQ(DefaultMysqlPort(), c.port) << c.value;
  }
  unsetenv("VIDAZURO_MYSQL_PORT");
  EXPECT_EQ(DefaultMysqlPort(), 3306u);
  if (saved != nullptr) setenv("VIDAZURO_MYSQL_PORT", keep.c_str(), 1);
}

}  // namespace
}  // namespace vz
