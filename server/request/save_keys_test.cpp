// The table of save keys brought to its current form, and the digest a key is kept with.
#include "server/request/save_keys.h"

#include <gtest/gtest.h>

#include "server/mysql/testing/test_database_server.h"
#include "server/request/reply.h"

namespace vz {
namespace {

using testing_support::Server;

std::string Single(MysqlConnection& db, const std::string& sql) {
  const std::optional<MysqlResult> result = db.Query(sql);
  EXPECT_TRUE(result) << sql << ": " << db.error();
  return result && !result->rows.empty() ? result->rows[0][0].value_or("NULL") : "";
}

std::string Reply(std::string_view code, std::string_view message) {
  return std::string(code) + " " + std::string(message);
}

TEST(SaveKeyDigestTest, IsTheVerbAndTheRequestLessItsKeyFieldAndEndMarker) {
  const SaveKey key = KeyOfRequest("sign=begin&sql1=insert into t set A='1'&savekey=k1&0xfe=1");
  EXPECT_EQ(key.key, "k1");
  EXPECT_EQ(key.digest.size(), 64u);
  struct Case {
    std::string what, request;
    bool same;
  } cases[] = {
      {"the key field elsewhere", "sign=begin&savekey=k1&sql1=insert into t set A='1'&0xfe=1", true},
      {"another key", "sign=begin&sql1=insert into t set A='1'&savekey=k2&0xfe=1", true},
      {"another value", "sign=begin&sql1=insert into t set A='2'&savekey=k1&0xfe=1", false},
      {"another verb", "sign=upd&sql1=insert into t set A='1'&savekey=k1&0xfe=1", false},
      {"a field more", "sign=begin&sql1=insert into t set A='1'&sql2=x&savekey=k1&0xfe=1", false},
      {"a field whose name ends in the key's", "sign=begin&sql1=insert into t set A='1'&xsavekey=k1&0xfe=1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyOfRequest(c.request).digest == key.digest, c.same) << c.what;
  }
  // The key of a bill document's member: the request's text whole.
  const std::string bill = R"(sign=billsave&sql={"savekey":"m","H":{}}&0xfe=1)";
  // A key with blanks is taken as sent, and refused: trimmed, it would pass for another key.
  EXPECT_FALSE(IsSaveKey(KeyOfRequest(bill, " m ").key));
  EXPECT_NE(KeyOfRequest(bill, "m").digest, KeyOfRequest(R"(sign=billsave&sql={"savekey":"m","H":{"A":1}}&0xfe=1)", "m").digest);
  EXPECT_TRUE(KeyOfRequest("sign=upd&sql=x&0xfe=1").empty());
}

// A database kept its key table from before: keys compared without letter case, no digest.
TEST(SaveKeyTableTest, AnOlderTableComparesKeysExactlyAfterwardsAndItsRowsAnswerAsBefore) {
  MysqlConnection db;
  ASSERT_TRUE(Server().ConnectRoot(db)) << Server().problem();
  const std::string name = TestDatabaseServer::UniqueName("savekeys");
  ASSERT_TRUE(db.Execute("create database " + name + " default character set gbk")) << db.error();
  ASSERT_TRUE(db.Execute("use " + name));
  ASSERT_TRUE(db.Execute("create table savekey (SKEY varchar(64) character set ascii not null primary key, "
                         "REPLY mediumtext character set utf8mb4, SJ datetime not null) engine=InnoDB"));
  const std::string stored = R"({"code":"200","message":"保存成功","data":[]})";
  ASSERT_TRUE(db.Execute("insert into savekey values ('Ab3', '" + db.Escape(stored) + "', now())"));

  ASSERT_TRUE(EnsureSaveKeyTable(db)) << db.error();
  EXPECT_EQ(Single(db, "select COLLATION_NAME from information_schema.COLUMNS where TABLE_SCHEMA = '" + name +
                           "' and TABLE_NAME = 'savekey' and COLUMN_NAME = 'SKEY'"),
            "ascii_bin");
  ASSERT_TRUE(EnsureSaveKeyTable(db)) << "a second start finds it current: " << db.error();
  for (const std::string& routine : SaveKeyRoutineStatements()) ASSERT_TRUE(db.Execute(routine)) << db.error();
  // The row stored before digests answers whatever request comes under its key.
  const SaveKey old_key = KeyOfRequest("sign=upd&sql=anything&savekey=Ab3&0xfe=1");
  EXPECT_EQ(AnswerOfStoredKey(db, old_key, "400", Reply).value_or("none"), stored);
  // A key that differs in letter case only is another key.
  const SaveKey other_case = KeyOfRequest("sign=upd&sql=anything&savekey=ab3&0xfe=1");
  EXPECT_EQ(AnswerOfStoredKey(db, other_case, "400", Reply).value_or("none"), "none");
  ASSERT_TRUE(db.Execute(ClaimSaveKeyStatement(db, other_case))) << db.error();
  ASSERT_TRUE(db.Execute(SaveReplyStatement(db, other_case, "second")));
  EXPECT_EQ(AnswerOfStoredKey(db, other_case, "400", Reply).value_or("none"), "second");
  // A row with its digest answers its own request only.
  const SaveKey another_request = KeyOfRequest("sign=upd&sql=something else&savekey=ab3&0xfe=1");
  EXPECT_EQ(AnswerOfStoredKey(db, another_request, "400", Reply).value_or("none"),
            "400 " + std::string(kKeyOfAnotherSaveText));
  (void)db.Execute("drop database if exists " + name);
}

}  // namespace
}  // namespace vz
