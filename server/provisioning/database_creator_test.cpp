#include "server/provisioning/database_creator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/mysql/company_account_file.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/company_account.h"
#include "server/provisioning/testing/creation.h"
#include "server/request/server_settings.h"

namespace vz {
namespace {

using testing_support::AccountExists;
using testing_support::Count;
using testing_support::DatabaseExists;
using testing_support::DropAtExit;
using testing_support::DropDatabaseAndAccount;
using testing_support::TempFolder;

using testing_support::Server;

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// The column as information_schema reports it when the definition was applied faithfully.
std::string ExpectedColumnType(std::string_view type) {
  const std::string lower = Lower(type);
  return lower == "int" ? "int(11)" : lower;
}

// One company database, made once for the tests that read it. The name arrives with blanks around it
// (a full-width one among them), as an operator may type it.
class CompanyDatabaseTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    name_ = new std::string(TestDatabaseServer::UniqueName("company"));
    hook_calls_ = new std::vector<std::string>;
    MysqlConnection root;
    if (!Server().ConnectRoot(root)) return;
    CompanyDatabaseSetup setup{
        .root = Server().RootSettings(), .account_file = folder_->File("company_accounts.ini"), .hooks = {}};
    setup.hooks.after_table = [](MysqlConnection& connection, const TableDefinition& table,
                                 std::string& error) {
      // The table must exist when its rows are due.
      if (!connection.Query("select count(*) from " + std::string(table.name))) error = connection.error();
      hook_calls_->push_back(std::string(table.name));
      return error.empty();
    };
    setup.hooks.after_tables = [](MysqlConnection&, std::string&) {
      hook_calls_->push_back("(fixed data)");
      return true;
    };
    SchemaCreator creator(setup);
    created_ = creator.CreateDatabase(" \u3000" + *name_ + "  ");
    error_ = new std::string(creator.LastError());
  }
  static void TearDownTestSuite() {
    MysqlConnection root;
    if (Server().ConnectRoot(root)) DropDatabaseAndAccount(root, *name_);
    delete folder_;
    delete name_;
    delete hook_calls_;
    delete error_;
  }

  void SetUp() override {
    ASSERT_TRUE(Server().ConnectRoot(root_)) << Server().problem();
    ASSERT_TRUE(created_) << *error_;
  }

  std::string SchemaQuery(const std::string& what, const std::string& from, const std::string& order) {
    return "select " + what + " from information_schema." + from + " where TABLE_SCHEMA='" + *name_ +
           "' order by " + order;
  }

  static TempFolder* folder_;
  static std::string* name_;
  static std::vector<std::string>* hook_calls_;
  static bool created_;
  static std::string* error_;
  MysqlConnection root_;
};
TempFolder* CompanyDatabaseTest::folder_ = nullptr;
std::string* CompanyDatabaseTest::name_ = nullptr;
std::vector<std::string>* CompanyDatabaseTest::hook_calls_ = nullptr;
bool CompanyDatabaseTest::created_ = false;
std::string* CompanyDatabaseTest::error_ = nullptr;

TEST_F(CompanyDatabaseTest, IsGbkWithExactlyTheSchemasInnoDbTablesAndTheSaveKeysUnderTheTrimmedName) {
  auto schema =
      root_.Query("select DEFAULT_CHARACTER_SET_NAME from information_schema.SCHEMATA where SCHEMA_NAME='" +
                  *name_ + "'");
  ASSERT_TRUE(schema) << root_.error();
  ASSERT_EQ(schema->rows.size(), 1u);
  EXPECT_EQ(schema->rows[0][0], "gbk");

  auto tables = root_.Query(SchemaQuery("TABLE_NAME, ENGINE, TABLE_COLLATION", "TABLES", "TABLE_NAME"));
  ASSERT_TRUE(tables) << root_.error();
  std::vector<std::string> expected;
  for (const TableDefinition& table : CompanySchema()) expected.emplace_back(table.name);
  expected.emplace_back("savekey");  // the host's own
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> actual;
  for (const auto& row : tables->rows) {
    actual.push_back(row[0].value_or("?"));
    EXPECT_EQ(row[1], "InnoDB") << *row[0];
    EXPECT_EQ(row[2], "gbk_chinese_ci") << *row[0];
  }
  std::sort(actual.begin(), actual.end());
  EXPECT_EQ(actual.size(), 57u);
  EXPECT_EQ(actual, expected);
}

TEST_F(CompanyDatabaseTest, ColumnsHaveTheNamesTypesDefaultsAndOrderOfTheDefinition) {
  auto columns =
      root_.Query(SchemaQuery("TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, IS_NULLABLE, "
                              "COLUMN_KEY, EXTRA, CHARACTER_SET_NAME, CHARACTER_MAXIMUM_LENGTH",
                              "COLUMNS", "TABLE_NAME, ORDINAL_POSITION"));
  ASSERT_TRUE(columns) << root_.error();
  std::map<std::string, std::vector<std::vector<MysqlResult::Value>>> by_table;
  for (auto& row : columns->rows) by_table[*row[0]].push_back(row);

  for (const TableDefinition& table : CompanySchema()) {
    const std::string name(table.name);
    const auto& actual = by_table[name];
    ASSERT_EQ(actual.size(), table.columns.size() + 1) << name;
    // Every first column: ID int auto_increment primary key.
    EXPECT_EQ(actual[0][1], "ID") << name;
    EXPECT_EQ(actual[0][2], "int(11)") << name;
    EXPECT_EQ(actual[0][4], "NO") << name;
    EXPECT_EQ(actual[0][5], "PRI") << name;
    EXPECT_EQ(actual[0][6], "auto_increment") << name;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      const ColumnDefinition& column = table.columns[i];
      const auto& row = actual[i + 1];
      const std::string where = name + "." + std::string(column.name);
      EXPECT_EQ(row[1], std::string(column.name)) << where;
      EXPECT_EQ(row[2], ExpectedColumnType(column.type)) << where;
      EXPECT_EQ(row[3], column.default_value.empty() ? "NULL" : std::string(column.default_value)) << where;
      EXPECT_EQ(row[4], "YES") << where;
      // The first column of an index is marked as a key column (a unique index's only column as unique);
      // no other column is.
      const bool unique = table.index.unique && table.index.columns == column.name;
      bool leads_index =
          !table.index.name.empty() && table.index.columns.starts_with(std::string(column.name) + ",");
      for (const SecondaryIndex& secondary : CompanySecondaryIndexes()) {
        const std::string_view columns = secondary.index.columns;
        leads_index = leads_index || (secondary.table == table.name &&
                                      columns.substr(0, columns.find(',')) == column.name);
      }
      EXPECT_EQ(row[5], unique ? "UNI" : leads_index ? "MUL" : "") << where;
      if (row[7]) {
        EXPECT_EQ(row[7], "gbk") << where;
      }
      // The desk limits a field by the characters the schema gives its column: those of the database.
      if (row[2] && row[2]->starts_with("varchar")) {
        EXPECT_EQ(std::to_string(TextColumnSize(table.name, column.name)), row[8]) << where;
      } else {
        EXPECT_EQ(TextColumnSize(table.name, column.name), 0) << where;
      }
    }
  }
}

TEST_F(CompanyDatabaseTest, SecondaryIndexesAreSfkdidOnSfkmxAndTheCompanyIndexes) {
  auto indexes = root_.Query(SchemaQuery("TABLE_NAME, INDEX_NAME, COLUMN_NAME", "STATISTICS",
                                         "TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"));
  ASSERT_TRUE(indexes) << root_.error();
  std::vector<std::string> secondary;
  long primary = 0;
  for (const auto& row : indexes->rows) {
    if (row[0] == "savekey") continue;  // the host's own, keyed by the save key
    if (row[1] == "PRIMARY") {
      ++primary;
      EXPECT_EQ(row[2], "ID") << *row[0];
    } else {
      secondary.push_back(*row[0] + "." + *row[1] + "." + *row[2]);
    }
  }
  EXPECT_EQ(primary, 56);
  // A work order's one shipment row is unique by its order.
  std::vector<std::string> expected = {"sfkmx.sfkdid.SFKDID", "sfkmx.sfkdid.DJID", "sfkmx.sfkdid.DWID",
                                       "sfkmx.sfkdid.ZHID", "wxhy.djid.DJID"};
  for (const SecondaryIndex& index : CompanySecondaryIndexes()) {
    const std::string columns(index.index.columns);
    for (std::size_t start = 0; start <= columns.size();) {
      const std::size_t comma = std::min(columns.find(',', start), columns.size());
      expected.push_back(std::string(index.table) + "." + std::string(index.index.name) + "." +
                         columns.substr(start, comma - start));
      start = comma + 1;
    }
  }
  std::sort(expected.begin(), expected.end());
  std::sort(secondary.begin(), secondary.end());
  EXPECT_EQ(secondary, expected);
}

TEST_F(CompanyDatabaseTest, HooksRunAfterEachTableAndTheFixedDataAfterTheLast) {
  std::vector<std::string> expected;
  for (const TableDefinition& table : CompanySchema()) expected.emplace_back(table.name);
  expected.push_back("(fixed data)");
  EXPECT_EQ(*hook_calls_, expected);
}

// A row inserted with a few columns holds each other column's default: '' in text columns, NULL in
// numbers and dates without a default, 0 where the definition gives 0.
TEST_F(CompanyDatabaseTest, NewRowsTakeTheDefaultsOfTheirColumns) {
  ASSERT_TRUE(root_.Execute("use " + *name_));
  const struct {
    const char* insert;
    const char* select;
    std::vector<MysqlResult::Value> expected;
  } cases[] = {
      {"insert into wxsj set BH='A1', KID='1'",
       "select DWID, JCF, HJJE, BZ, DQCS, D1, NO, DYCS, TPSL, I4 from wxsj",
       {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "0", "0", "0", "0"}},
      {"insert into wxmx set DJID='1', RQ='2021-12-11 09:05:03'",
       "select RQ, SL, I1 from wxmx",
       {"2021-12-11", std::nullopt, "0"}},
      {"insert into pjkc set PJID='1', KFID='1'",
       "select Qty, JJSL, Price, Total from pjkc",
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"insert into ygpjkc set PJID='1', KFID='1'",
       "select Qty, JJSL, Price, Total from ygpjkc",
       {"0", "0", "0", "0"}},
      {"insert into sfkmx set JE='5'",
       "select DWID, DJID, SFKDID, ZHID, XJE from sfkmx",
       {"0", "0", "0", "0", "0"}},
      {"insert into cg_sfkmx set JE='5'", "select DWID, DJID, SFKDID, ZHID from cg_sfkmx", {"", "", "", "0"}},
      {"insert into ygjlcf set YGID='1'", "select WXID from ygjlcf", {"0"}},
      {"insert into yzmx set GH='1'", "select BZ, sm from yzmx", {std::nullopt, ""}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(root_.Execute(c.insert)) << c.insert << ": " << root_.error();
    auto result = root_.Query(c.select);
    ASSERT_TRUE(result) << c.select << ": " << root_.error();
    ASSERT_EQ(result->rows.size(), 1u) << c.select;
    EXPECT_EQ(result->rows[0], c.expected) << c.select;
  }
}

TEST_F(CompanyDatabaseTest, OwnAccountReachesItsDatabaseOnly) {
  const std::string file = folder_->File("company_accounts.ini");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto account = CompanyAccountFile(file).Find(*name_);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->user, CompanyAccountName(*name_));
  EXPECT_EQ(account->password.size(), 24u);

  // A neighbour whose name differs only where the company's name has "_": a GRANT pattern that was not
  // escaped would let the account in.
  std::string neighbour = *name_;
  std::replace(neighbour.begin(), neighbour.end(), '_', 'x');
  DropAtExit drop_neighbour(root_, neighbour);
  ASSERT_TRUE(root_.Execute("create database " + neighbour));
  ASSERT_TRUE(root_.Execute("create table " + neighbour + ".secrets (V int)"));

  MysqlSettings as_company = Server().RootSettings(*name_);
  as_company.user = account->user;
  as_company.password = account->password;
  MysqlConnection company;
  ASSERT_TRUE(company.Connect(as_company)) << company.error();
  const char* allowed[] = {"insert into kqsz set MC='早班'", "select * from kqsz", "update kqsz set LX='0'",
                           "delete from kqsz where MC='早班'"};
  for (const char* sql : allowed) EXPECT_TRUE(company.Execute(sql)) << sql << ": " << company.error();
  const std::string refused[] = {"select * from " + neighbour + ".secrets", "select * from mysql.user",
                                 "create database vzt_not_allowed",        "select * from mysql.db",
                                 "create table scratch (ID int)",          "truncate table kqsz",
                                 "drop table kqsz",                        "delete from savekey"};
  for (const std::string& sql : refused) {
    EXPECT_FALSE(company.Execute(sql)) << sql;
    EXPECT_TRUE(company.error_number() == 1142 || company.error_number() == 1044)
        << sql << ": " << company.error();
  }
  auto visible = company.Query("show databases");
  ASSERT_TRUE(visible);
  for (const auto& row : visible->rows)
    EXPECT_TRUE(row[0] == *name_ || row[0] == "information_schema") << *row[0];

  MysqlConnection into_neighbour;
  as_company.database = neighbour;
  EXPECT_FALSE(into_neighbour.Connect(as_company));
  EXPECT_EQ(into_neighbour.error_number(), 1044u) << into_neighbour.error();
}

// The account holds the company tables' rights and no more, as SHOW GRANTS gives them: made so, and
// given so again to a database that exists.
TEST_F(CompanyDatabaseTest, TheAccountHoldsTheCompanyTablesRightsMadeOrReset) {
  const std::vector<std::string> expected = testing_support::CompanyAccountGrants(*name_);
  EXPECT_EQ(testing_support::AccountGrants(root_, *name_), expected);
  std::string error;
  ASSERT_TRUE(ResetCompanyAccount(root_, *name_, folder_->File("company_accounts.ini"), error)) << error;
  EXPECT_EQ(testing_support::AccountGrants(root_, *name_), expected);
}

// At start an account holding only its database's rights keeps them untouched (its desks may log in
// meanwhile); its password is set back to the file's, and an account holding more is brought back.
TEST_F(CompanyDatabaseTest, StartUpSetsThePasswordBackAndTakesOnlyRightsBeyondTheDatabases) {
  const std::string file = folder_->File("company_accounts.ini");
  const std::string account =
      "'" + CompanyAccountName(*name_) + "'@'" + std::string(kCompanyAccountHost) + "'";
  // Sorted: MariaDB lists table grants in no fixed order once some were taken and given again.
  const auto grants = [&] {
    std::vector<std::string> lines;
    if (std::optional<MysqlResult> shown = root_.Query("show grants for " + account))
      for (const auto& row : shown->rows) lines.push_back(row[0].value_or(""));
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  };
  std::vector<std::string> log;
  const auto settle = [&] {
    log.clear();
    SettleCompanyAccounts(Server().RootSettings(), file, [&](const std::string& line) { log.push_back(line); },
                          kDefaultCompanyConnections);
  };
  settle();
  EXPECT_EQ(log, std::vector<std::string>{});
  const std::string made = grants();
  ASSERT_NE(made.find("SELECT, INSERT"), std::string::npos) << made;
  EXPECT_NE(made.find("WITH MAX_USER_CONNECTIONS " + std::to_string(kDefaultCompanyConnections)), std::string::npos)
      << made;
  settle();
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_EQ(grants(), made);

  // The grants show the password's hash: set back, they read as made.
  ASSERT_TRUE(root_.Execute("set password for " + account + " = password('set by a client')")) << root_.error();
  ASSERT_NE(grants(), made);
  settle();
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_EQ(grants(), made);

  for (const std::string& extra :
       {"grant process, file on *.* to " + account, "grant select on mysql.* to " + account,
        "grant select on `" + *name_ + "`.* to " + account + " with grant option",
        "grant alter, drop on `" + *name_ + "`.`kqsz` to " + account,
        "grant select on `" + *name_ + "`.`savekey` to " + account}) {
    ASSERT_TRUE(root_.Execute(extra)) << root_.error();
    settle();
    EXPECT_EQ(log, std::vector<std::string>{"数据库 " + *name_ + "：帐号持有公司表的增删改查以外的权限，收回后重新授权"})
        << extra;
    EXPECT_EQ(grants(), made) << extra;
  }
}

// A creation that fails part-way drops the database and the account it made and keeps no password.
// Every host settles the accounts at its start, outside the database's lock: hosts started together that
// find an account holding more than its own take and grant its rights at the same time, and it ends with
// exactly its own rights whatever order their statements ran in (the last to take them grants after).
TEST_F(CompanyDatabaseTest, HostsSettlingAnAccountAtOnceLeaveItWithExactlyItsOwnRights) {
  const std::string file = folder_->File("company_accounts.ini");
  const std::string account =
      "'" + CompanyAccountName(*name_) + "'@'" + std::string(kCompanyAccountHost) + "'";
  const std::vector<std::string> expected = testing_support::CompanyAccountGrants(*name_);
  for (int round = 0; round < 4; ++round) {
    ASSERT_TRUE(root_.Execute("grant alter, drop on `" + *name_ + "`.`kqsz` to " + account)) << root_.error();
    std::vector<std::thread> hosts;
    for (int host = 0; host < 4; ++host)
      hosts.emplace_back(
          [&] { SettleCompanyAccounts(Server().RootSettings(), file, {}, kDefaultCompanyConnections); });
    for (std::thread& host : hosts) host.join();
    EXPECT_EQ(testing_support::AccountGrants(root_, *name_), expected) << "round " << round;
  }
}

TEST(DatabaseCreatorTest, FailurePartWayLeavesNothingBehind) {
  MysqlConnection root;
  ASSERT_TRUE(Server().ConnectRoot(root)) << Server().problem();
  TempFolder folder;
  const std::string account_file = folder.File("accounts.ini");

  // The company tables with one that cannot be made in the 30th place.
  constexpr ColumnDefinition kBroken[] = {{"X", "nonsense(3)", ""}};
  std::vector<TableDefinition> broken_at_30(CompanySchema().begin(), CompanySchema().end());
  broken_at_30.insert(broken_at_30.begin() + 29, TableDefinition{"broken", kBroken});

  const auto failing_rows = [](MysqlConnection&, const TableDefinition& table, std::string& error) {
    if (table.name != "sysinfo") return true;
    error = "sysinfo rows failed";
    return false;
  };
  const auto failing_fixed_data = [](MysqlConnection&, std::string& error) {
    error = "fixed data failed";
    return false;
  };
  // A server that answered every statement and still lacks a table and a column afterwards.
  const auto losing_parts = [](MysqlConnection& connection, std::string& error) {
    if (connection.Execute("drop table wxsj") && connection.Execute("alter table wxmx drop column KCSL"))
      return true;
    error = connection.error();
    return false;
  };
  const struct {
    const char* what;
    std::span<const TableDefinition> tables;
    CreationHooks hooks;
    std::string account_file;
    std::string error;  // the expected reason; empty: any text naming the broken column type
    std::vector<std::string> missing = {};  // or the parts the reason names as missing
  } cases[] = {
      {"a table and a column missing once made",
       CompanySchema(),
       {{}, losing_parts},
       account_file,
       "",
       {"wxmx.KCSL", "wxsj"}},
      {"a table that cannot be created", broken_at_30, {}, account_file, ""},
      {"default rows that fail", CompanySchema(), {failing_rows, {}}, account_file, "sysinfo rows failed"},
      {"fixed data that fail", CompanySchema(), {{}, failing_fixed_data}, account_file, "fixed data failed"},
      {"a password that cannot be kept",
       RegisterSchema(),
       {},
       folder.File("missing/accounts.ini"),
       "无法保存数据库帐号：" + folder.File("missing/accounts.ini")},
  };
  for (const auto& c : cases) {
    const std::string name = TestDatabaseServer::UniqueName("partway");
    DropAtExit drop(root, name);
    DatabaseCreator creator(Server().RootSettings(), c.tables, c.hooks);
    creator.MakeOwnAccount(c.account_file);
    EXPECT_FALSE(creator.Create(name)) << c.what;
    if (!c.missing.empty()) {
      EXPECT_EQ(creator.LastError(), MissingSchemaText(name, c.missing)) << c.what;
    } else if (c.error.empty()) {
      EXPECT_NE(creator.LastError().find("nonsense"), std::string::npos)
          << c.what << ": " << creator.LastError();
    } else {
      EXPECT_EQ(creator.LastError(), c.error) << c.what;
    }
    EXPECT_FALSE(DatabaseExists(root, name)) << c.what;
    EXPECT_FALSE(AccountExists(root, name)) << c.what;
    EXPECT_FALSE(CompanyAccountFile(account_file).Find(name)) << c.what;
  }
}

TEST(DatabaseCreatorTest, ExistingDatabaseIsRefusedAndKeepsItsData) {
  MysqlConnection root;
  ASSERT_TRUE(Server().ConnectRoot(root)) << Server().problem();
  TempFolder folder;
  const std::string name = TestDatabaseServer::UniqueName("existing");
  DropAtExit drop(root, name);
  ASSERT_TRUE(root.Execute("create database " + name));
  ASSERT_TRUE(root.Execute("create table " + name + ".wxsj (ID int, BH varchar(25))"));
  ASSERT_TRUE(root.Execute("insert into " + name + ".wxsj values (1, 'kept')"));

  SchemaCreator creator(
      {.root = Server().RootSettings(), .account_file = folder.File("accounts.ini"), .hooks = {}});
  EXPECT_FALSE(creator.CreateDatabase(name));
  EXPECT_NE(creator.LastError().find("database exists"), std::string::npos) << creator.LastError();
  EXPECT_EQ(Count(root, "select count(*) from " + name + ".wxsj where BH='kept'"), 1);
  EXPECT_FALSE(AccountExists(root, name));
}

TEST(DatabaseCreatorTest, NamesThatAreNotPlainIdentifiersAreRefused) {
  const char* names[] = {"", "   ", "a;drop database mysql", "x`y", "123", "a b", "wx/../x", "维修"};
  for (const char* name : names) {
    DatabaseCreator creator(Server().RootSettings(), RegisterSchema());
    EXPECT_FALSE(creator.Create(name)) << name;
    EXPECT_TRUE(creator.LastError().starts_with("数据库名称只能使用字母、数字和下划线："))
        << creator.LastError();
  }
}

// The account name grows by 3 characters and the GRANT pattern by one per "_" of the database name;
// both must still fit the server's limits, or the name is refused before anything is made.
TEST(DatabaseCreatorTest, LongNamesGetTheirAccountOrAreRefusedCleanly) {
  MysqlConnection root;
  ASSERT_TRUE(Server().ConnectRoot(root)) << Server().problem();
  TempFolder folder;
  std::string longest = "vztlong" + std::to_string(::getpid());
  longest.append(64 - longest.size(), 'z');
  std::string underscored = TestDatabaseServer::UniqueName("long");
  underscored.append(64 - underscored.size(), 'z');
  const struct {
    std::string name;
    bool created;
  } cases[] = {{longest, true}, {underscored, false}};
  for (const auto& c : cases) {
    DropAtExit drop(root, c.name);
    DatabaseCreator creator(Server().RootSettings(), RegisterSchema());
    creator.MakeOwnAccount(folder.File("accounts.ini"));
    EXPECT_EQ(creator.Create(c.name), c.created) << c.name << ": " << creator.LastError();
    if (!c.created) {
      EXPECT_EQ(creator.LastError(), "数据库名称过长：" + c.name);
    }
    EXPECT_EQ(DatabaseExists(root, c.name), c.created) << c.name;
    EXPECT_EQ(AccountExists(root, c.name), c.created) << c.name;
  }
}

}  // namespace
}  // namespace vz
