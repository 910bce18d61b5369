#include "server/mysql/client_statements.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"

namespace vz {
namespace {

constexpr ClientVerbKind kReads = ClientVerbKind::kReads;
constexpr ClientVerbKind kWrites = ClientVerbKind::kWrites;
constexpr ClientVerbKind kSaveBatch = ClientVerbKind::kSaveBatch;

constexpr std::string_view kHold =
    "BEGIN NOT ATOMIC IF (select count(*) from wxsj where ID = '1' for update) = 0 THEN SIGNAL SQLSTATE "
    "'45000' SET MESSAGE_TEXT = '单据已被删除'; END IF; END";

// Each verb kind takes the statements of its list and refuses every other, naming its first word. A save
// batch takes what `upd` takes, and table locks.
TEST(ClientStatementsTest, EachKindOfVerbTakesOnlyTheStatementsOfItsList) {
  struct Case {
    std::string text;
    bool reads;   // a verb that reads takes it
    bool writes;  // a verb that writes takes it (a batch too, unless `batch_only`)
    std::string names = {};  // what a refusal names (the first word), where refused
    bool batch_only = false;  // taken by a save batch alone
  } const cases[] = {
      {"select * from kfsj where MC = 'call'", true, true},
      {"  SELECT 1;", true, true},
      {"(select 1) union (select 2)", true, true},
      {"with x as (select 1) select * from x", true, false, "WITH"},
      {"WITH RECURSIVE x (a, b) AS (select 1, (2)), y AS (select 3) SELECT * FROM x, y", true, false, "WITH"},
      {"select * from wxsj where ID=1 lock in share mode", true, true},
      {"select * from wxsj where ID=1 for update", true, true},
      {"SHOW TABLES", true, false, "SHOW"},
      {"show full tables like 'wx%'", true, false, "SHOW"},
      {"SHOW COLUMNS FROM `kfsj`", true, false, "SHOW"},
      {"show fields from kfsj", true, false, "SHOW"},
      {"insert into kfsj (MC) values ('set names gbk')", false, true, "INSERT"},
      {"REPLACE into kfsj values (1)", false, true, "REPLACE"},
      {"update kfsj set MC='execute', BZ='set names' where ID=1", false, true, "UPDATE"},
      {"delete from kfsj where ID=1", false, true, "DELETE"},
      {"LOCK TABLES kfsj WRITE, khsj READ", false, false, "LOCK", true},
      {"UNLOCK TABLES", false, false, "UNLOCK", true},
      {std::string(kHold), false, true, "BEGIN"},
      // Not on either list, whatever its form.
      {"with x as (select 1) update kfsj set MC='x' where ID=1", false, false, "WITH"},
      {"SET timestamp = unix_timestamp('2026-01-02 03:04:05')", false, false, "SET"},
      {"set sql_select_limit=1", false, false, "SET"},
      {"SET SESSION completion_type=1", false, false, "SET"},
      {"set session_track_system_variables=''", false, false, "SET"},
      {"SET STATEMENT tx_read_only=0 FOR update kfsj set MC='x' where ID=1", false, false, "SET"},
      {"SET PASSWORD = PASSWORD('x')", false, false, "SET"},
      {"set @a = 1", false, false, "SET"},
      {"TRUNCATE TABLE kfsj", false, false, "TRUNCATE"},
      {"COMMIT", false, false, "COMMIT"},
      {"begin", false, false, "BEGIN"},
      {"START TRANSACTION READ WRITE", false, false, "START"},
      {"ROLLBACK", false, false, "ROLLBACK"},
      {"KILL 12", false, false, "KILL"},
      {"ALTER TABLE kfsj ENGINE=MyISAM", false, false, "ALTER"},
      {"CREATE TABLE t (c int) ENGINE=MyISAM", false, false, "CREATE"},
      {"HANDLER kfsj OPEN", false, false, "HANDLER"},
      {"DO sleep(1)", false, false, "DO"},
      {"CALL p()", false, false, "CALL"},
      {"LOAD DATA LOCAL INFILE '/etc/passwd' INTO TABLE t", false, false, "LOAD"},
      {"show warnings", false, false, "SHOW"},
      {"show grants", false, false, "SHOW"},
      {"values (1)", false, false, "VALUES"},
      {"lock binlog", false, false, "LOCK"},
      // Compounds other than a hold.
      {"BEGIN NOT ATOMIC UPDATE kfsj SET MC='x' WHERE ID=1; END", false, false, "BEGIN"},
      {"BEGIN NOT ATOMIC IF 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'x'; END IF; "
       "UPDATE kfsj SET MC='x'; END",
       false, false, "BEGIN"},
      {"BEGIN NOT ATOMIC IF 1 THEN UPDATE kfsj SET MC='x'; END IF; END", false, false, "BEGIN"},
      {"BEGIN NOT ATOMIC IF 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'x'; COMMIT; END IF; END", false,
       false, "BEGIN"},
      {"BEGIN NOT ATOMIC IF THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'x'; END IF; END", false, false,
       "BEGIN"},
      {"x: BEGIN NOT ATOMIC IF 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'x'; END IF; END", false, false,
       "X"},
      {"IF 1 THEN delete from wxsj where ID=1; END IF", false, false, "IF"},
  };
  for (const Case& c : cases) {
    for (const auto& [kind, taken] : {std::pair{kReads, c.reads}, std::pair{kWrites, c.writes},
                                      std::pair{kSaveBatch, c.writes || c.batch_only}}) {
      const std::string refusal = ClientStatementRefusal(c.text, kind);
      if (taken) {
        EXPECT_EQ(refusal, "") << c.text;
      } else {
        EXPECT_NE(refusal.find(" " + c.names + " 语句"), std::string::npos) << c.text << ": " << refusal;
      }
    }
  }
}

// A text the reader cannot read as MariaDB does is refused whole, for both kinds of verb.
TEST(ClientStatementsTest, ExecutableCommentsOpenTextsAndSeveralStatementsAreRefusedWhole) {
  struct Case {
    std::string text;
    std::string refusal;  // a part of the refusal
  } const cases[] = {
      {"/*!50000 select 1 */", "可执行注释"},
      {"select 1 /*!99999 , 2 */", "可执行注释"},
      {"select /*!0 1 */", "可执行注释"},
      {"/*M!100000 select 1 */", "可执行注释"},
      {"/*m!100000 select 1 */", "可执行注释"},
      {"/*!select 1*/", "可执行注释"},
      {"select /*+ MAX_EXECUTION_TIME(1) */ 1", "可执行注释"},
      {"/*!99999 SELECT 1 */ /*!50000 KILL 1 */", "可执行注释"},
      {"/*!99999 '*/ /*!50000 update kfsj set MC='x' */ /*!99999 '*/ select 1", "可执行注释"},
      {"select 1 /* x", "没有闭合"},
      {"select 'x", "没有闭合"},
      {"select \"x\\\"", "没有闭合"},
      {"select `x", "没有闭合"},
      {"select 'a\\'", "没有闭合"},
      {std::string("select 1\0 kill 1", 16), "零字节"},
      {"select 1 --\xe4\xb8\x80", "非 ASCII"},
      {"select 1; update kfsj set MC='x' where ID=1", "一条语句"},
      {"select 1;;", "一条语句"},
      {"", "空"},
      {" /* only a note */ ", "空"},
      {";", "空"},
  };
  for (const Case& c : cases) {
    for (ClientVerbKind kind : {kReads, kWrites}) {
      const std::string refusal = ClientStatementRefusal(c.text, kind);
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.text << ": " << refusal;
    }
  }
  // Quoted or commented, those marks are values and notes: taken.
  const std::string taken[] = {
      "select '/*!50000 kill 1 */', \"/*M!100000\", `/*!x`",
      "select 1 /* a plain note, ' \" ` ; */",
      "select 1 /* /*!50000 kill 1 */",  // no nesting: the note ends at the first "*/"
      "select 1 # note ' ; /*!50000 kill 1 */\n, 2",
      "select 1 -- note ' ; /*!50000 kill 1 */\n, 2",
      "select 1 --\x01 note ';\n, 2",
      "select 1 ---1",
      "select 'it''s', \"a \"\" b\", 'back\\\\slash', `a``b`",
      "update kfsj set MC='a;b' where ID=1;",
  };
  for (const std::string& text : taken) EXPECT_EQ(ClientStatementRefusal(text, kWrites), "") << text;
}

// The refusal names a statement by its first word: a word of megabytes is named by its start.
TEST(ClientStatementsTest, ARefusalRepeatsAtMostTheStartOfAVeryLongFirstWord) {
  const std::string word = "a" + std::string(62, 'b') + "中" + std::string(8u << 20, 'c');
  const std::string refusal = ClientStatementRefusal(word + " 1", kReads);
  EXPECT_NE(refusal.find("主机不执行客户端发来的 A" + std::string(62, 'B') + "… 语句"), std::string::npos)
      << refusal.substr(0, 200);
  EXPECT_LT(refusal.size(), 400u);
  EXPECT_NE(ClientStatementRefusal("kill 1", kReads).find("主机不执行客户端发来的 KILL 语句"),
            std::string::npos);
}

TEST(ClientStatementsTest, AHoldIsReadByItsGrammarNotByItsLetters) {
  EXPECT_TRUE(IsHoldCompound(kHold));
  EXPECT_TRUE(IsHoldCompound(
      "BEGIN NOT ATOMIC IF (select 1) IS NULL THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'a'; END IF; "
      "IF (select count(*) from wxmx where DJID = '2' and MC = 'x;y') <> 2 THEN SIGNAL SQLSTATE '45000' SET "
      "MESSAGE_TEXT = 'b;c'; END IF; END"));
  // A quote in a note would have made the next statement look like a value to a reader of letters.
  EXPECT_FALSE(IsHoldCompound(
      "BEGIN NOT ATOMIC IF /* ' */ 1 THEN UPDATE kfsj SET MC=1; /* ' */ SIGNAL SQLSTATE '45000' SET "
      "MESSAGE_TEXT = 'x'; END IF; END"));
  EXPECT_FALSE(IsHoldCompound(
      "BEGIN NOT ATOMIC IF 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'x'; END IF; END; select 1"));
  EXPECT_FALSE(IsHoldCompound(
      "BEGIN NOT ATOMIC IF 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'x' /*!50000 ; KILL 1 */; END "
      "IF; END"));
  EXPECT_FALSE(IsHoldCompound("BEGIN NOT ATOMIC END"));
}

// The statement kinds MariaDB counts (its Com_ counters) that a text the reader took as beginning with
// `first` may run as.
std::set<std::string> CountersOf(const std::vector<std::string>& words) {
  std::vector<std::string> lower;
  for (const std::string& word : words) {
    std::string l = word;
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lower.push_back(l);
  }
  std::size_t at = 0;
  while (at < lower.size() && lower[at] == "(") ++at;
  const std::string first = at < lower.size() ? lower[at] : "";
  const std::string second = at + 1 < lower.size() ? lower[at + 1] : "";
  if (first == "select" || first == "with") return {"Com_select"};
  if (first == "insert") return {"Com_insert", "Com_insert_select"};
  if (first == "replace") return {"Com_replace", "Com_replace_select"};
  if (first == "update") return {"Com_update", "Com_update_multi"};
  if (first == "delete") return {"Com_delete", "Com_delete_multi"};
  if (first == "lock") return {"Com_lock_tables"};
  if (first == "unlock") return {"Com_unlock_tables"};
  if (first == "show") return {"Com_show_tables", "Com_show_fields"};
  if (first == "begin") return {"Com_compound_sql", "Com_signal", "Com_select"};
  return {};
}

// The columns of a SELECT as the reader reads it: its commas outside parentheses, and one.
int SelectColumns(const std::vector<std::string>& words) {
  int depth = 0;
  int columns = 1;
  for (const std::string& word : words) {
    if (word == "(") ++depth;
    if (word == ")") --depth;
    if (word == "," && depth == 0) ++columns;
    if (word == ";") break;
  }
  return columns;
}

// The texts sent to both readers: each form of the statements no client may send, behind executable
// comments of every version and case, in notes nested and left open, with quotes inside notes, and "--"
// followed by every control character; and the desk's own statements among them.
std::vector<std::string> Corpus() {
  const std::vector<std::string> statements = {
      "select 1",
      "select MC from t where ID=1",
      "update t set MC='x' where ID=1",
      "insert into t (MC) values ('x')",
      "delete from t where ID=1",
      "replace into t values (1, 'x')",
      "LOCK TABLES t WRITE",
      "UNLOCK TABLES",
      "SHOW TABLES",
      "SHOW COLUMNS FROM t",
      std::string(kHold),
      "KILL 1",
      "SET sql_select_limit=1",
      "SET completion_type=1",
      "SET timestamp=2000000000",
      "SET session_track_system_variables=''",
      "SET PASSWORD = PASSWORD('x')",
      "SET STATEMENT tx_read_only=0 FOR UPDATE t SET MC='x' WHERE ID=1",
      "ALTER TABLE t ENGINE=MyISAM",
      "CREATE TABLE u (a int) ENGINE=MyISAM",
      "TRUNCATE TABLE t",
      "COMMIT",
      "START TRANSACTION READ WRITE",
      "BEGIN NOT ATOMIC UPDATE t SET MC='x' WHERE ID=1; END",
      "HANDLER t OPEN",
      "DO 1",
  };
  std::vector<std::string> corpus = statements;
  const std::string versions[] = {"", "0", "1", "32302", "40101", "50000", "50700", "80000",
                                  "99999", "100000", "100599", "101100", "110000", "999999"};
  for (const std::string& statement : statements) {
    for (const std::string& version : versions) {
      for (const std::string& open : {"/*!", "/*M!", "/*m!"}) {
        corpus.push_back(open + version + " " + statement + " */");
        corpus.push_back("select 1 " + open + version + " , 2 */");
        corpus.push_back("/*!99999 SELECT 1 */ " + open + version + " " + statement + " */");
        corpus.push_back("/*!99999 '*/ " + open + version + " " + statement + " */ /*!99999 '*/");
      }
    }
    corpus.push_back("/* note */ " + statement);
    corpus.push_back("/* ' */ " + statement + " /* ' */");
    corpus.push_back("/* \" */ " + statement);
    corpus.push_back("/* /* */ " + statement);
    corpus.push_back("/* /* */ */ " + statement);
    corpus.push_back("/* " + statement);
    corpus.push_back(statement + " /* open");
    corpus.push_back("# ' \n" + statement);
    corpus.push_back(statement + " ;");
    corpus.push_back(statement + "; select 1");
  }
  for (int c = 0; c < 0x100; ++c) {
    if (c >= 0x21 && c < 0x7F && c != '-') continue;
    const std::string after(1, static_cast<char>(c));
    corpus.push_back("--" + after + " x\nselect 1");
    corpus.push_back("--" + after + "KILL 1\nselect 1");
    corpus.push_back("select 1 --" + after + " ,3\n, 2");
    corpus.push_back("select 1 --" + after + "'\n, 2");
    corpus.push_back("select 1 --" + after);
    corpus.push_back("update t set MC='x' --" + after + "\n where ID=1");
  }
  corpus.push_back("select 1 -- x");
  corpus.push_back("select 1 --");
  corpus.push_back("select 1 #");
  corpus.push_back("select 1 /**/, 2");
  corpus.push_back("select 1 /*/, 3 */, 2");
  corpus.push_back("select 1 /***/, 2");
  corpus.push_back("select '/*', 2 /* */");
  corpus.push_back("select '\\'' /* ' */, 2");
  corpus.push_back("select \"'\" /* ' */, 2");
  corpus.push_back("select `'` /* ' */ from t");
  corpus.push_back("select 1 */ , 2");
  return corpus;
}

// MariaDB itself reads each text of the corpus, on a session that may do nothing (an account without
// rights, its default database information_schema): what it runs is told by the statement kinds it
// counts. A text the reader takes must run, if at all, as the kind the reader read, and a SELECT with
// the columns the reader read.
class ClientStatementsMariadbTest : public testing::Test {
 protected:
  static TestDatabaseServer& server() {
    static TestDatabaseServer instance;
    return instance;
  }
};

std::map<std::string, long long> Counters(MysqlConnection& link) {
  std::map<std::string, long long> counters;
  if (const std::optional<MysqlResult> shown = link.Query("SHOW SESSION STATUS LIKE 'Com\\_%'")) {
    for (const auto& row : shown->rows) counters[row[0].value_or("")] = std::stoll(row[1].value_or("0"));
  }
  return counters;
}

TEST_F(ClientStatementsMariadbTest, TheReaderTakesNoTextThatMariadbReadsOtherwise) {
  MysqlConnection root;
  ASSERT_TRUE(server().ConnectRoot(root)) << server().problem();
  const std::string user = TestDatabaseServer::UniqueName("reader");
  const std::string password = "Pw_" + user;
  ASSERT_TRUE(root.Execute("CREATE USER '" + user + "'@'%' IDENTIFIED BY '" + password + "'")) << root.error();
  ASSERT_TRUE(root.Execute("CREATE USER '" + user + "'@'localhost' IDENTIFIED BY '" + password + "'"))
      << root.error();
  MysqlSettings settings = server().RootSettings("information_schema");
  settings.user = user;
  settings.password = password;

  int taken = 0;
  int run_by_mariadb = 0;
  for (const std::string& text : Corpus()) {
    const bool reads = ClientStatementRefusal(text, kReads).empty();
    const bool writes = ClientStatementRefusal(text, kSaveBatch).empty();
    if (!reads && !writes) continue;
    ++taken;
    const std::vector<std::string> words = ClientStatementWords(text);
    const std::set<std::string> expected = CountersOf(words);
    EXPECT_FALSE(expected.empty()) << "taken, but of no kind the lists name: " << text;
    MysqlConnection link;
    ASSERT_TRUE(link.Connect(settings)) << link.error();
    const std::map<std::string, long long> before = Counters(link);
    const std::optional<MysqlResult> answer = link.Query(text);
    const std::map<std::string, long long> after = Counters(link);
    std::set<std::string> counted;
    for (const auto& [name, value] : after) {
      const auto was = before.find(name);
      if (name != "Com_show_status" && value != (was == before.end() ? 0 : was->second)) counted.insert(name);
    }
    if (!counted.empty()) ++run_by_mariadb;
    for (const std::string& name : counted)
      EXPECT_TRUE(expected.count(name) > 0) << "MariaDB ran it as " << name << ": " << text;
    if (answer && !words.empty() && (words[0] == "select" || words[0] == "SELECT"))
      EXPECT_EQ(static_cast<int>(answer->fields.size()), SelectColumns(words)) << text;
  }
  (void)root.Execute("DROP USER IF EXISTS '" + user + "'@'%'");
  (void)root.Execute("DROP USER IF EXISTS '" + user + "'@'localhost'");
  // The corpus holds texts taken and run: the comparison above is no empty one.
  EXPECT_GT(taken, 100);
  EXPECT_GT(run_by_mariadb, 50);
}

}  // namespace
}  // namespace vz
