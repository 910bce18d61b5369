/*
 * Checks that a company database dump, fed to the mysql command-line client, gives back the same
 * database. The fixture opens a root connection and creates an empty target database, then each
 * round-trip test writes a dump file, loads it into that target and takes a snapshot of both
 * sides. A snapshot turns structure and rows into ordered text lines under named keys, so
 * comparing two databases comes down to comparing two maps. The last test covers names and
 * databases that the dump writer refuses.
 */
#include "server/provisioning/company_dump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "server/provisioning/testing/new_company.h"

namespace vz {
namespace {

using testing_support::NewCompanyTest;
using testing_support::SelectRows;
using testing_support::Server;
using testing_support::TempFolder;
using testing_support::Value;

using Snapshot = std::map<std::string, std::vector<std::string>>;

// Quotes values but leaves NULL bare, so a NULL, an empty string and the text NULL stay distinct:
// {"a", no value, ""} becomes 'a', NULL and '', each followed by the byte 0x1f.
std::string Joined(const std::vector<std::optional<std::string>>& row) {
  std::string line;
  for (const auto& value : row) line += (value ? "'" + *value + "'" : std::string("NULL")) + "\x1f";
  return line;
}

// Everything that makes two databases the same: tables, columns, indexes and every row.
Snapshot TakeSnapshot(MysqlConnection& root, const std::string& database) {
  Snapshot snapshot;
  const std::string schema = "TABLE_SCHEMA='" + root.Escape(database) + "'";
  // None of these queries selects the schema name, since the two databases compared are named
  // differently. Each is ordered because the lines are later compared by position.
  const std::pair<std::string, std::string> structure[] = {
      {"tables",
       "select TABLE_NAME, ENGINE, TABLE_COLLATION, AUTO_INCREMENT from information_schema.TABLES where " +
           schema + " order by TABLE_NAME"},
      {"columns",
       "select TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, IS_NULLABLE, "
       "CHARACTER_SET_NAME, COLLATION_NAME, EXTRA from information_schema.COLUMNS where " +
           schema + " order by TABLE_NAME, ORDINAL_POSITION"},
      {"indexes",
       "select TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, NON_UNIQUE from "
       "information_schema.STATISTICS where " +
           schema + " order by TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"},
  };
  for (const auto& [key, sql] : structure) {
    for (const auto& row : SelectRows(root, sql)) snapshot[key].push_back(Joined(row));
  }
  for (const auto& table :
       SelectRows(root, "select TABLE_NAME from information_schema.TABLES where " + schema)) {
    const std::string name = table[0].value_or("");
    // Taking the reference creates the key even for a table without rows, so an empty table
    // missing on the other side is still noticed.
    auto& rows = snapshot["rows of " + name];
    // The host's save keys have their key for an ID.
    const std::string order = name == "savekey" ? "SKEY" : "ID";
    for (const auto& row : SelectRows(root, "select * from `" + database + "`.`" + name + "` order by " + order)) {
      rows.push_back(Joined(row));
    }
  }
  return snapshot;
}

// Two empty snapshots would agree with each other, so an empty first one fails at once. The loop
// walks only the keys of `made`; a table that exists only in `loaded` shows up in the final size
// check.
void ExpectSameDatabase(const Snapshot& made, const Snapshot& loaded) {
  ASSERT_FALSE(made.empty());
  for (const auto& [key, lines] : made) {
    const auto it = loaded.find(key);
    if (it == loaded.end()) {
      ADD_FAILURE() << key << " missing after loading the dump";
      continue;
    }
    EXPECT_EQ(lines.size(), it->second.size()) << key;
    // Stops at the shorter list, because the size check above is not fatal and the lists may
    // differ in length here.
    for (std::size_t i = 0; i < std::min(lines.size(), it->second.size()); ++i) {
      EXPECT_EQ(lines[i], it->second[i]) << key << " line " << i;
    }
  }
  EXPECT_EQ(made.size(), loaded.size());
}

// Loads a dump as the installation does: the mysql command-line client reading the file.
std::string LoadWithClient(const std::filesystem::path& dump, const std::string& database) {
  const MysqlSettings root = Server().RootSettings();
  ::setenv("MYSQL_PWD", root.password.c_str(), 1);
  const auto errors = dump.parent_path() / "load.err";
  // Takes mariadb if it is on the path, else mysql. With neither, the part after && never runs, no
  // error file is written and the message below ends without details.
  const std::string command =
      "client=$(command -v mariadb || command -v mysql) && \"$client\" --protocol=tcp -h" + root.host +
      " -P" + std::to_string(root.port) + " -u" + root.user + " " + database + " < '" + dump.string() +
      "' 2> '" + errors.string() + "'";
  // An empty result means success, so callers compare with "".
  if (std::system(command.c_str()) == 0) return {};
  std::ifstream in(errors);
  return "the mysql client failed: " + std::string(std::istreambuf_iterator<char>(in), {});
}

class CompanyDumpTest : public NewCompanyTest {
 protected:
  void SetUp() override {
    NewCompanyTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be asked
    // for here.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Server().ConnectRoot(root_)) << Server().problem();
    // The client needs an existing database to load into, as the dump creates none.
    ASSERT_TRUE(root_.Execute("create database " + loaded_ + " default character set gbk")) << root_.error();
  }
  void TearDown() override { (void)root_.Execute("drop database if exists " + loaded_); }

  MysqlConnection root_;
  std::string loaded_ = TestDatabaseServer::UniqueName("loaded");
  TempFolder folder_{"dump"};
};

TEST_F(CompanyDumpTest, LoadingTheFreshDumpGivesTheCreatedDatabase) {
  const auto dump = folder_.path() / kCompanyDumpFileName;
  CompanyDataOptions options;
  options.program_folder = folder_.path();
  std::string error;
  // No source database is passed in: the dump is compared below with the fixture's own database(),
  // not with the one it was written from.
  ASSERT_TRUE(WriteFreshCompanyDump(Server().RootSettings(), options, dump, error)) << error;
  ASSERT_EQ(LoadWithClient(dump, loaded_), "");
  ExpectSameDatabase(TakeSnapshot(root_, database()), TakeSnapshot(root_, loaded_));
  EXPECT_EQ(
      Value(root_, "select count(*) from information_schema.TABLES where TABLE_SCHEMA='" + loaded_ + "'"),
      "57");  // the schema's 56 and the host's save keys

  // The dump names no database, so it loads into the one the client names; the scratch one is gone.
  std::ifstream in(dump);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("\nUSE "), std::string::npos);
  EXPECT_EQ(text.find("CREATE DATABASE"), std::string::npos);
  EXPECT_NE(text.find("-- Company database wx:"), std::string::npos);
  // An unescaped underscore in LIKE matches any character. The process ID keeps other test
  // processes' scratch databases out of the count.
  EXPECT_EQ(
      Value(root_, "select count(*) from information_schema.SCHEMATA where SCHEMA_NAME like 'vz\\_dump\\_" +
                       std::to_string(::getpid()) + "\\_%'"),
      "0");
  EXPECT_FALSE(std::filesystem::exists(dump.string() + ".part"));
}

TEST_F(CompanyDumpTest, QuotesBackslashesNullsAndBytesSurviveTheDump) {
  const std::string source = TestDatabaseServer::UniqueName("dump_source");
  ASSERT_TRUE(root_.Execute("create database " + source + " default character set gbk"));
  // The key column is called ID because TakeSnapshot sorts the rows by it.
  ASSERT_TRUE(
      root_.Execute("create table " + source +
                    ".t (ID int auto_increment primary key, S varchar(50) default '', T text, B mediumblob, "
                    "D double, R datetime)"));
  // After C++ and SQL unescaping, S holds a'b\c"d and T real newline, return and tab characters.
  // The blob's bytes are zero, quote, backslash, newline and 0x1A. The second row is all NULL and
  // the third has empty strings, which must not be confused.
  ASSERT_TRUE(
      root_.Execute("insert into " + source +
                    ".t (S, T, B, D, R) values ('a''b\\\\c\"d', '维修\\n┞\\r\\t', 0x00275C0A1A, 0.1, "
                    "'2018-02-26 10:11:12'), (NULL, NULL, NULL, NULL, NULL), ('', '', '', 1e300, NULL)"));
  const auto dump = folder_.path() / "one.sql";
  std::string error;
  // Not asserted fatally, since an early return would skip the drop of the source database at the
  // end; TearDown drops only the loaded one.
  const bool written = WriteCompanyDump(root_, source, "one", dump, error);
  EXPECT_TRUE(written) << error;
  if (written) {
    EXPECT_EQ(LoadWithClient(dump, loaded_), "");
    ExpectSameDatabase(TakeSnapshot(root_, source), TakeSnapshot(root_, loaded_));
  }
  (void)root_.Execute("drop database if exists " + source);
}

TEST_F(CompanyDumpTest, RefusesANameThatIsNoIdentifierAndAnEmptyDatabase) {
  std::string error;
  EXPECT_FALSE(WriteCompanyDump(root_, "x; drop database y", "x", folder_.path() / "x.sql", error));
  EXPECT_FALSE(error.empty());
  // The target database is still empty here, as nothing was loaded into it. `error` already holds
  // the first refusal's text, so only the search for the message shows that this call set its own.
  EXPECT_FALSE(WriteCompanyDump(root_, loaded_, "x", folder_.path() / "x.sql", error));
  EXPECT_NE(error.find("没有表"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "x.sql"));
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "x.sql.part"));
}

}  // namespace
}  // namespace vz
