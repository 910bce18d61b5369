// SqlHandler's query, update and batch operations on a scratch database of the private MariaDB. The
// batch's numbering and stock statements are stood in for here, so that the runner's own rules show;
// the real ones run in the protocol tests.
#include "server/request/sql_handler.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/base64.h"
#include "common/json_object.h"
#include "common/row.h"
#include "common/text.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/query_rows.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/request/reply.h"
#include "server/request/reply_memory.h"
#include "server/request/save_keys.h"

namespace vz {
namespace {

using testing_support::Server;

// The JSON list body of a reply's "data" member.
std::string DataBody(const std::string& reply) {
  JsonObject parsed;
  if (!parsed.Parse(reply)) return "<not JSON>";
  std::string array = parsed.GetValue("data", true);
  return array.size() >= 2 ? array.substr(1, array.size() - 2) : "<no data>";
}

// A scratch database with the tables the cases use, dropped at the end of each test.
class SqlHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Server().ConnectRoot(db_)) << Server().problem();
    ASSERT_TRUE(db_.Execute("create database " + name_ + " default character set gbk")) << db_.error();
    ASSERT_TRUE(db_.Execute("use " + name_)) << db_.error();
    for (const char* table : {"t", "u"}) {
      ASSERT_TRUE(
          db_.Execute(std::string("create table ") + table +
                      " (ID int auto_increment primary key, MC varchar(60) default '', "
                      "BZ varchar(60) default '', a varchar(25) default '', b varchar(25) default '')"))
          << db_.error();
    }
    // The batch locks the kind rows of its numbering directives before it runs anything.
    ASSERT_TRUE(db_.Execute("create table klb (ID int auto_increment primary key)")) << db_.error();
  }
  void TearDown() override { (void)db_.Execute("drop database if exists " + name_); }

  std::string Value(const std::string& sql) { return testing_support::Value(db_, sql); }

  MysqlConnection db_;
  std::string name_ = TestDatabaseServer::UniqueName("sqlhandler");
};

// --- the three query verbs -------------------------------------------------------------------------

TEST_F(SqlHandlerTest, ValuesComeBackAsStoredWithLineBreaksAsBackslashN) {
  ASSERT_TRUE(
      db_.Execute("insert into t (MC, BZ) values ('A01', 'x'), ('O''Br\"ien\\\\', 'a\\r\\nb'), ('c\\r\\nd', "
                  "'e\\nf\\rg'), "
                  "('维修', NULL)"));
  SqlHandler sql;
  const std::string query = "select ID, MC as ` name `, BZ from t order by ID";

  const std::string select = sql.Select(query, &db_);
  EXPECT_EQ(select,
            R"({"code":"200","message":"","data":[{"ID":"1","name":"A01","BZ":"x"},)"
            R"({"ID":"2","name":"O'Br\"ien\\","BZ":"a\\nb"},{"ID":"3","name":"c\\nd","BZ":"e\\nf\\ng"},)"
            R"({"ID":"4","name":"维修","BZ":""}]})");
  // The reply is exactly what the reply builder makes of the same data.
  EXPECT_EQ(select, BuildReply("200", "", DataBody(select), true));

  // In the compact form the column list keeps the alias as the server gives it (MariaDB drops
  // leading blanks itself, trailing ones stay); a CR LF pair of BZ gives one
  // backslash-n, of any other column two; quotes and backslashes stay as stored in every column.
  const std::string compact = sql.SelectCompact(query, &db_);
  EXPECT_EQ(compact,
            R"({"code":"200","message":"","data":[{"字段组":"‥ID‥name ‥BZ","第1条":"‥1‥A01‥x",)"
            R"("第2条":"‥2‥O'Br\"ien\\‥a\\nb","第3条":"‥3‥c\\n\\nd‥e\\nf\\ng","第4条":"‥4‥维修‥"}]})");
  EXPECT_EQ(compact, BuildReply("200", "", DataBody(compact), true));

  // The map form: GBK buffers; BZ alone gets its backslashes and quotes escaped, line breaks stay.
  JsonObject map;
  ASSERT_TRUE(map.Parse(sql.SelectMap(query, &db_)));
  EXPECT_EQ(map.GetValue("code"), "200");
  ASSERT_EQ(map.GetArrayLength("data"), 4);
  auto row = [&](int n) {
    const std::string member = "data[" + std::to_string(n - 1) + "].map" + std::to_string(n);
    return Row::FromBuffers(DecodeBase64(map.GetValue(member + ".key")),
                            DecodeBase64(map.GetValue(member + ".val")), RowEncoding::kGbk);
  };
  EXPECT_EQ(row(1).Get("ID"), "1");
  EXPECT_EQ(row(1).Get("name"), "A01");
  EXPECT_EQ(row(2).Get("name"), "O'Br\"ien\\");
  EXPECT_EQ(row(3).Get("name"), "c\r\nd");
  EXPECT_EQ(row(3).Get("BZ"), "e\nf\rg");
  EXPECT_EQ(row(4).Get("name"), "维修");
  EXPECT_EQ(DecodeBase64(map.GetValue("data[3].map4.val")), "4" + Utf8ToGbk("维修"));
  ASSERT_TRUE(db_.Execute("update t set BZ = 'it''s \\\\ ok' where ID = 1"));
  ASSERT_TRUE(map.Parse(sql.SelectMap("select BZ, MC from t where ID = 1", &db_)));
  const Row escaped = Row::FromBuffers(DecodeBase64(map.GetValue("data[0].map1.key")),
                                       DecodeBase64(map.GetValue("data[0].map1.val")), RowEncoding::kGbk);
  EXPECT_EQ(escaped.Get("BZ"), "it\\'s \\\\ ok");
}

TEST_F(SqlHandlerTest, QueriesWithoutRowsAnswer200AndAWriteIsOffTheirList) {
  SqlHandler sql;
  const std::string query = "select ID, MC from t";
  EXPECT_EQ(sql.Select(query, &db_), R"({"code":"200","message":"","data":[]})");
  EXPECT_EQ(sql.SelectMap(query, &db_), R"({"code":"200","message":"","data":[]})");
  EXPECT_EQ(sql.SelectCompact(query, &db_), R"({"code":"200","message":"","data":[{"字段组":"‥ID‥MC"}]})");
  // A write is not on the list of the verbs that read: refused unsent.
  ASSERT_TRUE(db_.Execute("insert into t (MC) values ('a'), ('b')"));
  EXPECT_EQ(
      sql.Select("update t set MC = 'z'", &db_),
      R"({"code":"300","message":"主机不执行客户端发来的 UPDATE 语句（查询命令只执行 SELECT（含 WITH … )"
      R"(SELECT）、SHOW TABLES 和 SHOW COLUMNS），没有执行！","data":[]})");
  EXPECT_EQ(Value("select count(*) from t where MC = 'z'"), "0");
}

// A result beyond the reply's bound, or beyond what its company may still hold, is refused naming the
// bound, for each of the three verbs; its room goes back, and the link serves the next query.
TEST_F(SqlHandlerTest, AResultBeyondItsReplyBoundIsRefusedNamingTheBound) {
  // 300 rows of 10 KB: about 3 MB of reply; a bound of 2 MB, a company's share of 4 MB.
  std::string insert = "insert into t (MC) values ('x')";
  for (int i = 1; i < 300; ++i) insert += ",('x')";
  ASSERT_TRUE(db_.Execute(insert)) << db_.error();
  const std::string large = "select ID, repeat('大', 3400) as C from t";
  ReplyMemory memory(2u << 20, 4u << 20, std::chrono::milliseconds(0));
  SqlHandler sql;
  using Verb = std::string (SqlHandler::*)(std::string_view, MysqlConnection*, ReplyClaim*);
  const std::pair<const char*, Verb> verbs[] = {{"select", &SqlHandler::Select},
                                                {"selectpc", &SqlHandler::SelectCompact},
                                                {"selectpcmap", &SqlHandler::SelectMap}};
  for (const auto& [name, verb] : verbs) {
    SCOPED_TRACE(name);
    {
      const auto claim = memory.Claim("Shop");
      const std::string reply = (sql.*verb)(large, &db_, claim.get());
      EXPECT_TRUE(reply.starts_with(R"({"code":"300","message":"查询结果超过主机一次答复的上限 2 MB)"))
          << reply.size() << " " << reply.substr(0, 300);
      EXPECT_EQ(claim->held(), 0u);
    }
    // The rest of the refused result was read and dropped: the link answers the next statement.
    EXPECT_EQ(sql.Select("select count(*) as n from t", &db_),
              R"({"code":"200","message":"","data":[{"n":"300"}]})");
    // Under the bound it is answered whole, and holds its room until the claim goes.
    const std::string some = large + " where ID <= 80";
    {
      const auto claim = memory.Claim("shop");
      const std::string reply = (sql.*verb)(some, &db_, claim.get());
      EXPECT_TRUE(reply.starts_with(R"({"code":"200")")) << reply.substr(0, 200);
      EXPECT_GE(claim->held(), reply.size());
      EXPECT_EQ(memory.Held("SHOP"), claim->held());
    }
    EXPECT_EQ(memory.Held("shop"), 0u);
    // While the company's other replies hold most of its share (and keep it past the wait), the same
    // result is refused to it, and answered to another company.
    const auto others = memory.Claim("shop"), more_others = memory.Claim("shop");
    ASSERT_TRUE(others->Hold(7u << 18) && more_others->Hold(7u << 18));
    const auto second = memory.Claim("shop");
    EXPECT_TRUE(
        (sql.*verb)(some, &db_, second.get())
            .starts_with(
                R"({"code":"300","message":"本公司正在返回的查询结果已达主机给每个公司的内存上限 4 MB)"));
    const auto other = memory.Claim("other");
    EXPECT_TRUE((sql.*verb)(some, &db_, other.get()).starts_with(R"({"code":"200")"));
  }
  EXPECT_EQ(memory.Held("shop"), 0u);
  EXPECT_EQ(memory.Held("other"), 0u);
}

TEST_F(SqlHandlerTest, AColumnNameGivenTwiceReadsTheFirstColumnsValue) {
  ASSERT_TRUE(db_.Execute("insert into t (MC, BZ) values ('first', 'second')"));
  SqlHandler sql;
  EXPECT_EQ(sql.Select("select MC, BZ as MC, ID from t", &db_),
            R"({"code":"200","message":"","data":[{"MC":"first","ID":"1"}]})");
  EXPECT_EQ(sql.SelectCompact("select MC, BZ as MC from t", &db_),
            R"({"code":"200","message":"","data":[{"字段组":"‥MC‥MC","第1条":"‥first‥first"}]})");
}

TEST_F(SqlHandlerTest, AValueEndsAtItsFirstZeroByte) {
  SqlHandler sql;
  EXPECT_EQ(
      sql.Select("select concat('ab', char(0), 'cd') as V, concat('x\\n', char(0)) as W, 'z' as Z", &db_),
      R"({"code":"200","message":"","data":[{"V":"ab","W":"x\\n","Z":"z"}]})");
}

// Values are copied into the answer many bytes at a time when nothing in them needs escaping, and
// their CJK characters are checked all at once; a character that needs escaping or is not CJK, at any
// place of a value of any length, must give what the JSON writer gives. Short values get the character
// at every place, longer ones (read in blocks of sixteen, beyond 48 bytes the other way) at the places
// around the ends of the blocks.
TEST_F(SqlHandlerTest, EveryValueIsWrittenAsTheJsonWriterWritesIt) {
  const std::vector<std::string> specials = {"",
                                             "\"",
                                             "\\",
                                             "\x01",
                                             "\x1f",
                                             "\x7f",
                                             "é",
                                             "维",
                                             "€",
                                             "\xe7\xbb",
                                             "😀",
                                             "\xff",
                                             "\xe3\x80\x80",
                                             "\xec\xbf\xbf",
                                             "\xed\x80\x80",
                                             "维修",
                                             "维\"",
                                             "\xe7\xbb维",
                                             "维\xbb",
                                             "\xbb\xbb\xbb"};
  const auto tried = [](std::size_t length, std::size_t at) {
    if (length <= 19) return true;
    for (std::size_t edge : {std::size_t{0}, std::size_t{8}, std::size_t{16}, std::size_t{24},
                             std::size_t{32}, std::size_t{40}, std::size_t{48}, length}) {
      if (at + 2 >= edge && at <= edge + 1) return true;
    }
    return false;
  };
  SqlHandler sql;
  for (const std::string& special : specials) {
    std::string query = "select ";
    std::string expected = R"({"code":"200","message":"","data":[{)";
    int column = 0;
    for (std::size_t length = 0; length <= 52; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        if (!tried(length, at)) continue;
        const std::string value = std::string(at, 'a') + special + std::string(length - at, 'b');
        std::string hex;
        for (unsigned char c : value) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
        const std::string name = "V" + std::to_string(++column);
        query += (column > 1 ? ", " : "") + (value.empty() ? "''" : "x'" + hex + "'") + " as " + name;
        expected += (column > 1 ? "," : "") + JsonQuote(name) + ":" + JsonQuote(value);
      }
    }
    expected += "}]}";
    EXPECT_EQ(sql.Select(query, &db_), expected) << "with " << JsonQuote(special);
  }
}

TEST_F(SqlHandlerTest, ARefusedStatementAnswers300WithTheServersMessageWithoutQuotes) {
  SqlHandler sql;
  const std::string expected =
      R"({"code":"300","message":"Table )" + name_ + R"(.nosuch doesnt exist","data":[]})";
  EXPECT_EQ(sql.Select("select * from nosuch", &db_), expected);
  EXPECT_EQ(sql.SelectCompact("select * from nosuch", &db_), expected);
  EXPECT_EQ(sql.SelectMap("select * from nosuch", &db_), expected);

  // Rows are written as they arrive; a statement that fails after its first row answers the
  // failure alone, and the connection runs the next statement.
  ASSERT_TRUE(db_.Execute("insert into t (MC) values ('2'), ('3')"));
  const std::string failing =
      "select MC, (select MC from t w where w.MC >= v.MC) as M from t v order by MC desc";
  const std::string more_than_one =
      R"({"code":"300","message":"Subquery returns more than 1 row","data":[]})";
  EXPECT_EQ(sql.Select(failing, &db_), more_than_one);
  EXPECT_EQ(sql.SelectCompact(failing, &db_), more_than_one);
  EXPECT_EQ(sql.SelectMap(failing, &db_), more_than_one);
  EXPECT_EQ(sql.Select("select count(*) as N from t", &db_),
            R"({"code":"200","message":"","data":[{"N":"2"}]})");
}

TEST_F(SqlHandlerTest, ARowTheCompactBufferCannotAddressIsRefusedNotSentWrong) {
  SqlHandler sql;
  const std::string reply = sql.SelectMap("select repeat('x', 70000) as a, 'after' as b", &db_);
  EXPECT_TRUE(reply.starts_with(R"({"code":"300","message":"第1行)")) << reply;
}

// --- the where guard and `upd` ----------------------------------------------------------------------

TEST(CheckWhereClauseTest, UpdatesAndDeletesNeedWhereSomewhere) {
  struct Case {
    std::string_view statement;
    bool refused;
  };
  const Case cases[] = {
      {"UPDATE t SET a=1", true},
      {"  delete from t", true},
      {"\u3000Delete from t", true},
      {"\tupdate t set a=1", true},
      {"\r\n delete from t", true},
      {"\n\tUPDATE t set a=1 where ID=2", false},
      {"update t set a='nowhere'", false},  // found inside the literal
      {"update t set a=1 WHERE ID=2", false},
      {"insert into t (a) values (1)", false},
      {"replace into t (a) values (1)", false},
      {"select 1", false},
  };
  for (const Case& c : cases) {
    const std::string answer = CheckWhereClause(c.statement);
    if (c.refused) {
      EXPECT_EQ(answer, "更新或删除语句中没有where关键字\r\n\r\n  " + std::string(c.statement))
          << c.statement;
    } else {
      EXPECT_EQ(answer, "") << c.statement;
    }
  }
}

TEST(IsPlainSelectTest, OnlyStatementsThatReadMayRunAgain) {
  struct Case {
    std::string_view statement;
    bool plain;
  };
  const Case cases[] = {
      {"select * from wxsj where ID=1", true},
      {"  SELECT count(*) from pjkc", true},
      {"(select 1) union (select 2)", true},
      {"select * from t where MC='intoxicated'", true},  // a word that only begins with "into"
      {"select * from t into outfile '/tmp/x'", false},
      {"select 1 INTO @x", false},
      {"update t set a=1 where ID=2", false},
      {"insert into t select * from u", false},
      {"selectx 1", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainSelect(c.statement), c.plain) << c.statement;
}

TEST_F(SqlHandlerTest, UpdAnswersTheNewIdOfAnInsertAndTheRowsOfAnUpdate) {
  SqlHandler sql;
  ASSERT_TRUE(db_.Execute("insert into t (MC) values ('a'), ('b'), ('c')"));
  EXPECT_EQ(sql.Update(&db_, "insert into t (MC) values ('d')"),
            R"({"code":"200","message":"","data":[{"id":"4","affrows":"1"}]})");
  EXPECT_EQ(sql.Update(&db_, "update t set MC = 'x' where ID < 3"),
            R"({"code":"200","message":"","data":[{"id":"","affrows":"2"}]})");
  EXPECT_EQ(sql.Update(&db_, "update t set MC = 1"),
            R"({"code":"400","message":"更新或删除语句中没有where关键字\r\n\r\n  update t set MC = 1"})");
  EXPECT_EQ(Value("select count(*) from t where MC = '1'"), "0");
  EXPECT_EQ(sql.Update(&db_, "insert into nosuch values (1)"),
            R"({"code":"400","message":"Table )" + name_ + R"(.nosuch doesnt exist"})");
  EXPECT_EQ(sql.Update(nullptr, "delete from t where ID=1"),
            R"({"code":"400","message":"没有连接到Mysql数据库！"})");
}

// --- save batches -----------------------------------------------------------------------------------

// Numbering and stock stand-ins: each answers what the case sets and records what it was given.
class ScriptedSql : public SqlHandler {
 public:
  std::string ApplyStockLine(MysqlConnection&, std::string_view line) override {
    seen.push_back(std::string(line));
    return stock_answer;
  }
  std::string AllocateDocumentNumber(MysqlConnection&, std::string_view directive) override {
    seen.push_back(std::string(directive));
    return number_answer;
  }
  std::string AllocateBaseNumber(MysqlConnection&, std::string_view directive) override {
    seen.push_back(std::string(directive));
    return number_answer;
  }
  std::string stock_answer = "0";
  std::string number_answer;
  std::vector<std::string> seen;
};

std::string Batch(const std::vector<std::string>& statements) {
  std::string request = "sign=begin";
  for (std::size_t i = 0; i < statements.size(); ++i) {
    request += "&sql" + std::to_string(i + 1) + "=" + statements[i];
  }
  return request + "&0xfe=1";
}

TEST_F(SqlHandlerTest, APlaceholderCarriesTheNewIdIntoLaterStatements) {
  ScriptedSql sql;
  ASSERT_TRUE(db_.Execute("insert into t (MC) values ('earlier')"));
  const std::string reply = sql.RunBatch(
      &db_, Batch({"  _a_ insert into t (MC, a) values ('head', '_b_')  ",
                   "insert into u (a, b, MC) values ('_a_', '_a_', 'line')",
                   "insert into u (a, b) values ('_a_', '_c_')", "update t set b = '_zz_' where ID = 1"}));
  EXPECT_EQ(reply, R"({"code":"200","message":"","data":[{"_a_":"2"}]})");
  EXPECT_EQ(Value("select a from t where ID = 2"), "_b_");  // a registration replaces nothing
  EXPECT_EQ(Value("select concat(a, '/', b) from u where MC = 'line'"), "2/2");
  EXPECT_EQ(Value("select concat(a, '/', b) from u where ID = 2"), "2/_c_");  // only the first name
  EXPECT_EQ(Value("select b from t where ID = 1"), "_zz_");                   // an unknown name stays
}

TEST_F(SqlHandlerTest, ABatchWithoutStatementsCommitsNothingAndAnswersAnEmptyObject) {
  ScriptedSql sql;
  EXPECT_EQ(sql.RunBatch(&db_, "sign=begin&sql2=insert into t (MC) values ('x')&0xfe=1"),
            R"({"code":"200","message":"","data":[{}]})");
  EXPECT_EQ(Value("select count(*) from t"), "0");
}

TEST_F(SqlHandlerTest, TheLatestRegistrationOfANameWins) {
  ScriptedSql sql;
  EXPECT_EQ(
      sql.RunBatch(&db_, Batch({"_a_ insert into t (MC) values ('1')", "_a_ insert into t (MC) values ('2')",
                                "insert into u (a) values ('_a_')"})),
      R"({"code":"200","message":"","data":[{"_a_":"2"}]})");
  EXPECT_EQ(Value("select a from u"), "2");
}

TEST_F(SqlHandlerTest, DirectivesAndStockLinesGetTheirStatementWithThePlaceholderInPlace) {
  ScriptedSql sql;
  sql.number_answer = "update t set MC = 'WX-0001' where ID = 1";
  sql.stock_answer = "insert into u (MC) values ('stock')";
  EXPECT_EQ(
      sql.RunBatch(&db_, Batch({"_jjdid_ insert into t (MC) values ('[自动]')", "clBH,_jjdid_,[自动],1,",
                                "_pjkc,1,35,2,,3,0,", "clbasebh,_jjdid_,t,DW"})),
      R"({"code":"200","message":"","data":[{"_jjdid_":"1"}]})");
  EXPECT_EQ(sql.seen,
            (std::vector<std::string>{"clBH,1,[自动],1,", "_pjkc,1,35,2,,3,0,", "clbasebh,1,t,DW"}));
  EXPECT_EQ(Value("select MC from t"), "WX-0001");
  EXPECT_EQ(Value("select count(*) from u where MC = 'stock'"), "1");
  // A stock line that moves nothing runs nothing, and the batch goes on.
  sql.stock_answer = "0";
  EXPECT_EQ(sql.RunBatch(&db_, Batch({"_pjkc,1,35,0,,3,0,", "insert into u (MC) values ('after')"})),
            R"({"code":"200","message":"","data":[{}]})");
  EXPECT_EQ(Value("select count(*) from u where MC = 'after'"), "1");
}

// Every failure rolls back what ran before it and answers 400 with its text.
TEST_F(SqlHandlerTest, AnyFailingStatementRollsTheWholeBatchBack) {
  struct Case {
    std::string what;
    std::vector<std::string> statements;
    std::string number_answer;
    std::string stock_answer;
    std::string message;  // as the reply carries it
  };
  const std::string head = "_a_ insert into t (MC) values ('head')";
  const std::string line = "insert into u (a) values ('_a_')";
  const Case cases[] = {
      {"a refused statement",
       {head, line, "insert into nosuch values (1)"},
       "",
       "0",
       "Table " + name_ + ".nosuch doesnt exist"},
      {"an update without where",
       {head, line, "update u set b = 1"},
       "",
       "0",
       "更新或删除语句中没有where关键字\r\n\r\n  update u set b = 1"},
      {"a stock line refused", {head, line, "_pjkc,1,35,2,,3"}, "", "error:参数错误", "error:参数错误"},
      {"a numbering directive refused",
       {head, line, "clBH,_a_,[自动],0,"},
       "error:处理编号参数错误2",
       "0",
       "error:处理编号参数错误2"},
      {"a number still automatic",
       {head, line, "clBH,_a_,[自动],1,"},
       "update t set BH = '[自动]' where ID = 1",
       "0",
       "编号处理中有[自动]，不能保存 update t set BH = [自动] where ID = 1"},
      {"a placeholder used before its id is known",
       {head, "_b_0", "insert into u (a) values ('_b_')"},
       "",
       "0",
       "没有获取_b_，可能SQL语句排列错误！"},
      {"the directive's refusal over the missing id",
       {head, "_b_0", "clbasebh,_b_,t,DW"},
       "error:处理编号参数错误2",
       "0",
       "error:处理编号参数错误2"},
  };
  for (const Case& c : cases) {
    ScriptedSql sql;
    sql.number_answer = c.number_answer;
    sql.stock_answer = c.stock_answer;
    const std::string reply = sql.RunBatch(&db_, Batch(c.statements));
    JsonObject parsed;
    ASSERT_TRUE(parsed.Parse(reply)) << c.what << ": " << reply;
    EXPECT_EQ(parsed.GetValue("code"), "400") << c.what;
    EXPECT_EQ(parsed.GetValue("message"), c.message) << c.what;
    EXPECT_EQ(Value("select count(*) from t"), "0") << c.what;
    EXPECT_EQ(Value("select count(*) from u"), "0") << c.what;
  }
  // The connection is usable afterwards and out of the transaction.
  EXPECT_EQ(ScriptedSql().RunBatch(&db_, Batch({"insert into t (MC) values ('kept')"})),
            R"({"code":"200","message":"","data":[{}]})");
  MysqlConnection other;
  ASSERT_TRUE(Server().ConnectRoot(other, name_));
  auto seen = other.Query("select MC from t");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->rows.size(), 1u);
}

// Statements are sent to the server several at a time; the answer, what is stored and what ran stay
// those of running them one by one.
TEST_F(SqlHandlerTest, AFailureAmongStatementsSentTogetherAnswersAsOneByOne) {
  // A table that no rollback empties shows whether a statement after the failing one ran.
  ASSERT_TRUE(
      db_.Execute("create table m (ID int auto_increment primary key, MC varchar(20)) engine=myisam"));
  ASSERT_TRUE(db_.Execute("insert into t (ID, MC) values (100, 'kept')"));
  for (const std::string failing : {"insert into nosuch values (1)", "insert into u (MC) valuez ('x')",
                                    "insert into t (ID, MC) values (100, 'again')"}) {
    const std::string reply = ScriptedSql().RunBatch(
        &db_, Batch({"_a_ insert into t (MC) values ('head')", "insert into u (a) values ('_a_')", failing,
                     "insert into m (MC) values ('after')"}));
    // The failing statement alone, outside the batch, gets the same message.
    ASSERT_FALSE(db_.Execute(failing));
    EXPECT_EQ(reply, BuildReply("400", db_.error())) << failing;
    EXPECT_EQ(Value("select group_concat(MC) from t"), "kept") << failing;
    EXPECT_EQ(Value("select count(*) from u"), "0") << failing;
    EXPECT_EQ(Value("select count(*) from m"), "0") << failing;
  }
  // Statements that a ';' would not end as one run alone, as they are.
  const std::string reply = ScriptedSql().RunBatch(
      &db_,
      Batch({"_a_ insert into t (MC) values ('x;y')", "insert into u (a, MC) values ('_a_', 'z') # note",
             "insert into u (a, MC) values ('_a_', 'w')"}));
  const std::string id = Value("select ID from t where MC = 'x;y'");
  EXPECT_EQ(reply, R"({"code":"200","message":"","data":[{"_a_":")" + id + R"("}]})");
  EXPECT_EQ(Value("select group_concat(concat(a, MC) order by ID) from u"), id + "z," + id + "w");
}

// A key costs the save no round trip to MariaDB: its claim goes with the transaction's start and the
// statements after it, its reply with the commit. Counted on a link set up as a login's is, for batches
// and single `upd` statements.
TEST_F(SqlHandlerTest, AKeyedSaveTakesAsManyExchangesAsTheSameSaveWithoutItsKey) {
  ASSERT_TRUE(EnsureSaveKeyTable(db_)) << db_.error();
  for (const std::string& routine : SaveKeyRoutineStatements())
    ASSERT_TRUE(db_.Execute(routine)) << db_.error();
  ASSERT_TRUE(db_.Execute("insert into t (ID, MC) values (1, 'shown')"));
  MysqlSettings settings = Server().RootSettings(name_);
  settings.client_link = true;
  MysqlConnection link;
  ASSERT_TRUE(link.Connect(settings)) << link.error();
  link.set_check_stored_values(true);
  ASSERT_TRUE(link.SetWriting(true)) << link.error();
  const std::string hold =
      "BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from t where ID = 1 and MC = 'shown') THEN SIGNAL SQLSTATE "
      "'45000' SET MESSAGE_TEXT = '此单据已被他人修改'; END IF; END";
  struct Case {
    std::string what;
    std::string verb;
    std::vector<std::string> statements;
  } cases[] = {
      {"a numbered new record",
       "begin",
       {"_a_ insert into t (MC) values ('head')", "clBH,_a_,[自动],1,",
        "insert into u (a, MC) values ('_a_', '1')", "insert into u (a, MC) values ('_a_', '2')",
        "update t set BZ = '2' where ID = '_a_'"}},
      {"a stored record under its hold",
       "begin",
       {hold, "update t set BZ = 'x' where ID = 1", "delete from u where a = '1'",
        "insert into u (a, MC) values ('1', '3')"}},
      {"a reply that a ';' would split", "begin", {"_a;b_ insert into u (MC) values ('4')"}},
      {"an upd insert", "upd", {"insert into u (MC) values ('5')"}},
      {"an upd update", "upd", {"update t set BZ = concat(BZ, 'y') where ID = 1"}},
      {"an upd statement a ';' would split", "upd", {"insert into u (MC) values ('6;7')"}},
  };
  ScriptedSql sql;
  sql.number_answer = "update t set b = 'WX-0001' where MC = 'head'";
  // The reply of the case's request, with the key when one is given; the exchanges it took.
  const auto send = [&](const Case& c, const std::string& key, std::uint64_t& exchanges) {
    std::string request =
        c.verb == "upd" ? "sign=upd&sql=" + c.statements.front() + "&0xfe=1" : Batch(c.statements);
    if (!key.empty()) request.insert(request.size() - std::string("&0xfe=1").size(), "&savekey=" + key);
    const std::uint64_t before = link.exchanges();
    const std::string reply = c.verb == "upd" ? sql.Update(&link, c.statements.front(), KeyOfRequest(request))
                                              : sql.RunBatch(&link, request);
    exchanges = link.exchanges() - before;
    return reply;
  };
  int key = 0;
  for (const Case& c : cases) {
    std::uint64_t unkeyed = 0;
    std::uint64_t keyed = 0;
    // Sent once before it is counted, so that both counted runs find the link in the mode the save leaves
    // it in (several statements to a text or one).
    ASSERT_EQ(send(c, "", unkeyed).substr(0, 13), R"({"code":"200")") << c.what;
    ASSERT_EQ(send(c, "", unkeyed).substr(0, 13), R"({"code":"200")") << c.what;
    const std::string save_key = "k" + std::to_string(++key);
    const std::string reply = send(c, save_key, keyed);
    EXPECT_EQ(keyed, unkeyed) << c.what << ": " << reply;
    EXPECT_EQ(reply.substr(0, 13), R"({"code":"200")") << c.what;
    EXPECT_EQ(Value("select REPLY from savekey where SKEY = '" + save_key + "'"), reply) << c.what;
  }
}

TEST_F(SqlHandlerTest, ABatchWithoutConnectionIsRefused) {
  EXPECT_EQ(ScriptedSql().RunBatch(nullptr, Batch({"insert into t (MC) values ('x')"})),
            R"({"code":"400","message":"没有连接到Mysql数据库！"})");
}

}  // namespace
}  // namespace vz
