// The table of save keys brought to its current form, and the digest a key is kept with.
#include "server/request/save_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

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
      {"a field whose name ends in the key's", "sign=begin&sql1=insert into t set A='1'&xsavekey=k1&0xfe=1",
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyOfRequest(c.request).digest == key.digest, c.same) << c.what;
  }
  // The key of a bill document's member: the request's text whole.
  const std::string bill = R"(sign=billsave&sql={"savekey":"m","H":{}}&0xfe=1)";
  // A key with blanks is taken as sent, and refused: trimmed, it would pass for another key.
  EXPECT_FALSE(IsSaveKey(KeyOfRequest(bill, " m ").key));
  EXPECT_NE(KeyOfRequest(bill, "m").digest,
            KeyOfRequest(R"(sign=billsave&sql={"savekey":"m","H":{"A":1}}&0xfe=1)", "m").digest);
  EXPECT_TRUE(KeyOfRequest("sign=upd&sql=x&0xfe=1").empty());
}

// A database kept its key table from before: keys compared without letter case, no digest.
TEST(SaveKeyTableTest, AnOlderTableComparesKeysExactlyAfterwardsAndItsRowsAnswerAsBefore) {
  MysqlConnection db;
  ASSERT_TRUE(Server().ConnectRoot(db)) << Server().problem();
  const std::string name = TestDatabaseServer::UniqueName("savekeys");
  ASSERT_TRUE(db.Execute("create database " + name + " default character set gbk")) << db.error();
  ASSERT_TRUE(db.Execute("use " + name));
  ASSERT_TRUE(
      db.Execute("create table savekey (SKEY varchar(64) character set ascii not null primary key, "
                 "REPLY mediumtext character set utf8mb4, SJ datetime not null) engine=InnoDB"));
  const std::string stored = R"({"code":"200","message":"保存成功","data":[]})";
  ASSERT_TRUE(db.Execute("insert into savekey values ('Ab3', '" + db.Escape(stored) + "', now())"));

  ASSERT_TRUE(EnsureSaveKeyTable(db)) << db.error();
  EXPECT_EQ(Single(db, "select COLLATION_NAME from information_schema.COLUMNS where TABLE_SCHEMA = '" + name +
                           "' and TABLE_NAME = 'savekey' and COLUMN_NAME = 'SKEY'"),
            "ascii_bin");
  ASSERT_TRUE(EnsureSaveKeyTable(db)) << "a second start finds it current: " << db.error();
  for (const std::string& routine : SaveKeyRoutineStatements())
    ASSERT_TRUE(db.Execute(routine)) << db.error();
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
  // Numbered in the order keys are made, the kept one first.
  EXPECT_EQ(Single(db, "select group_concat(SKEY order by XH) from savekey"), "Ab3,ab3");
  (void)db.Execute("drop database if exists " + name);
}

// MariaDB's clock as `days` from now, as the host's link pins it.
std::string ClockIn(int days) {
  const std::time_t at = std::time(nullptr) + static_cast<std::time_t>(days) * 24 * 3600;
  std::tm local{};
  localtime_r(&at, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Company databases with the keys' table and routines, each dropped at the end; the upkeep runs once an
// hour per database, so each run of it gets a database of its own.
class SaveKeyUpkeepTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Server().ConnectRoot(root_)) << Server().problem(); }
  void TearDown() override {
    for (const std::string& name : names_) (void)root_.Execute("drop database if exists " + name);
  }
  std::string MakeDatabase() {
    const std::string name = TestDatabaseServer::UniqueName("keyupkeep");
    names_.push_back(name);
    EXPECT_TRUE(root_.Execute("create database " + name + " default character set gbk")) << root_.error();
    MysqlConnection db;
    EXPECT_TRUE(Server().ConnectRoot(db, name)) << Server().problem();
    EXPECT_TRUE(EnsureSaveKeyTable(db)) << db.error();
    for (const std::string& routine : SaveKeyRoutineStatements())
      EXPECT_TRUE(db.Execute(routine)) << db.error();
    return name;
  }
  // A link to the database with MariaDB's clock at `clock` ("" for its own).
  std::unique_ptr<MysqlConnection> Link(const std::string& name, const std::string& clock = "") {
    auto db = std::make_unique<MysqlConnection>();
    EXPECT_TRUE(Server().ConnectRoot(*db, name)) << Server().problem();
    EXPECT_TRUE(db->PinClock(clock)) << db->error();
    return db;
  }
  // A keyed save as the host stores one: its key claimed and its reply kept in its transaction.
  void StoreSave(MysqlConnection& db, const SaveKey& key, const std::string& reply) {
    ASSERT_TRUE(db.Begin());
    ASSERT_TRUE(db.Execute(ClaimSaveKeyStatement(db, key))) << db.error();
    ASSERT_TRUE(db.Execute(SaveReplyStatement(db, key, reply))) << db.error();
    ASSERT_TRUE(db.Commit());
  }

  MysqlConnection root_;
  std::vector<std::string> names_;
};

// A save stored while MariaDB's clock was far off, its reply lost; the clock moved and the upkeep ran:
// the resend is answered its first reply or "expired" (202, never run), and the question about its key
// is never answered "not stored".
TEST_F(SaveKeyUpkeepTest, AStoredSavesKeyOutlivesEveryClockCorrection) {
  const struct {
    const char* what;
    int stored_at, upkeep_at;
  } cases[] = {
      {"a clock 800 days behind, put right", -800, 0},
      {"a jump of 401 days forward", 0, 401},
      {"800 days behind, then 401 ahead", -800, 401},
      {"a clock 800 days ahead, put right", 800, 0},
  };
  const std::string request = "sign=begin&sql1=insert into t set A='1'&savekey=k-1&0xfe=1";
  const std::string first_reply = R"({"code":"200","message":"保存成功","data":[]})";
  const std::string expired = Reply(kUndecidedCode, kSaveKeyExpiredText);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = MakeDatabase();
    const SaveKey key = KeyOfRequest(request);
    StoreSave(*Link(name, ClockIn(c.stored_at)), key, first_reply);
    const auto upkeep = Link(name, ClockIn(c.upkeep_at));
    EXPECT_EQ(DropExpiredSaveKeys(*upkeep), "");

    const auto host = Link(name, ClockIn(c.upkeep_at));
    const std::optional<std::string> resent = AnswerOfStoredKey(*host, key, "400", Reply);
    ASSERT_TRUE(resent.has_value()) << "the resend would be stored again";
    EXPECT_TRUE(*resent == first_reply || *resent == expired) << *resent;
    const std::string asked = AnswerSaveKeyQuestion(*host, key.key);
    EXPECT_EQ(asked.find(kKeyNotStoredState), std::string::npos) << asked;
    EXPECT_EQ(Single(*host, "select count(*) from savekey"), "1");
  }
}

// A desk's save stored (its reply lost) and a key another desk asked about and did not hold (a fence),
// then a flood of one kind and a clock moved, then the upkeep with the kept count a parameter (1,000 here,
// the flood 1,050): the save's resend is answered its first reply and the fence keeps its save from ever
// running, unless both the clock says the keys are old and as many stored saves followed them.
TEST_F(SaveKeyUpkeepTest, AKeysNameGoesOnlyWhenBothOldAndFollowedByStoredSaves) {
  constexpr long long kKept = 1000;
  constexpr int kFlood = 1050;
  enum class Flood { kNone, kQuestions, kRepeats, kStoredSaves };
  const struct {
    const char* what;
    Flood flood;
    int stored_at, upkeep_at;
    bool kept;
  } cases[] = {
      {"questions about new keys, no clock move", Flood::kQuestions, 0, 0, true},
      {"repeats of a held key, the clock 401 days ahead", Flood::kRepeats, 0, 401, true},
      {"stored saves within the days", Flood::kStoredSaves, 0, 0, true},
      {"the clock 401 days ahead alone", Flood::kNone, 0, 401, true},
      {"questions, the clock 401 days ahead", Flood::kQuestions, 0, 401, true},
      {"stored saves, a clock 800 days behind put right", Flood::kStoredSaves, -800, 0, false},
  };
  const std::string request = "sign=begin&sql1=insert into t set A='1'&savekey=desk-a&0xfe=1";
  const std::string first_reply = R"({"code":"200","message":"保存成功","data":[{"ID":"5246"}]})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = MakeDatabase();
    const SaveKey key = KeyOfRequest(request);
    const SaveKey fenced = KeyOfRequest("sign=begin&sql1=insert into t set A='2'&savekey=desk-b&0xfe=1");
    {
      const auto before = Link(name, ClockIn(c.stored_at));
      StoreSave(*before, key, first_reply);
      ASSERT_NE(AnswerSaveKeyQuestion(*before, fenced.key).find(kKeyNotStoredState), std::string::npos);
    }
    std::unique_ptr<MysqlConnection> peer;
    for (int i = 0; i < kFlood; ++i) {
      // A fresh link now and then: one link's questions are bounded.
      if (i % 250 == 0) peer = Link(name, ClockIn(c.stored_at));
      const std::string n = std::to_string(i);
      if (c.flood == Flood::kQuestions) {
        ASSERT_NE(AnswerSaveKeyQuestion(*peer, "q-" + n).find(kKeyNotStoredState), std::string::npos);
      } else if (c.flood == Flood::kRepeats) {
        // A second claim of a held key is refused, and spends a number of XH all the same.
        ASSERT_FALSE(peer->ExecuteOwn(ClaimSaveKeyStatement(*peer, key)));
      } else if (c.flood == Flood::kStoredSaves) {
        StoreSave(*peer, SaveKey{"s-" + n, std::string(64, 'e')}, "r");
      }
    }
    EXPECT_EQ(DropExpiredSaveKeys(*Link(name, ClockIn(c.upkeep_at)), kKept), "");

    const auto host = Link(name, ClockIn(c.upkeep_at));
    const std::optional<std::string> resent = AnswerOfStoredKey(*host, key, "400", Reply);
    const std::optional<std::string> late = AnswerOfStoredKey(*host, fenced, "400", Reply);
    if (c.kept) {
      // Within the reply's days (7) the first reply, past them "expired": never run again.
      EXPECT_EQ(resent.value_or("would run again"), c.upkeep_at - c.stored_at > kSaveKeyDays
                                                        ? Reply(kUndecidedCode, kSaveKeyExpiredText)
                                                        : first_reply);
      EXPECT_NE(late.value_or("would run").find(kSaveNotStoredText), std::string::npos);
    } else {
      EXPECT_EQ(resent, std::nullopt) << "old and followed by as many stored saves: the name went";
      EXPECT_EQ(late, std::nullopt);
    }
  }
}

// One link may ask about keys a burst, then so many a second: past it a question and a desk's resend are
// answered undecided (so the desk sends again) with the reason; another link is answered meanwhile, and
// the link is answered again a moment later.
TEST_F(SaveKeyUpkeepTest, OneLinksQuestionsAboutKeysAreBoundedAndAResendIsAnsweredAMomentLater) {
  const std::string name = MakeDatabase();
  const SaveKey key{"resent", std::string(64, 'f')};
  const std::string first_reply = R"({"code":"200","message":"","data":[]})";
  StoreSave(*Link(name), key, first_reply);
  const auto peer = Link(name);
  const auto start = std::chrono::steady_clock::now();
  int answered = 0;
  std::string refused;
  while (answered <= 2 * kKeyQuestionBurst) {
    const std::string answer = AnswerSaveKeyQuestion(*peer, "k-" + std::to_string(answered));
    if (answer.find(kKeyNotStoredState) == std::string::npos) {
      refused = answer;
      break;
    }
    ++answered;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(answered, kKeyQuestionBurst);
  EXPECT_LE(answered, kKeyQuestionBurst + kKeyQuestionsPerSecond * seconds + 1);
  EXPECT_EQ(refused, BuildReply(kUndecidedCode, kTooManyKeyQuestionsText));
  EXPECT_EQ(AnswerOfStoredKey(*peer, key, "400", Reply).value_or("ran"),
            Reply(kUndecidedCode, kTooManyKeyQuestionsText));
  EXPECT_EQ(AnswerOfStoredKey(*Link(name), key, "400", Reply).value_or("ran"), first_reply);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000 / kKeyQuestionsPerSecond + 50));
  EXPECT_EQ(AnswerOfStoredKey(*peer, key, "400", Reply).value_or("ran"), first_reply);
  EXPECT_EQ(Single(*peer, "select count(*) from savekey where SKEY like 'k-%'"), std::to_string(answered));
}

// A restore: keys of saves made before it began, some held by the archive and some not (one past the
// reply's days), a fence, and a key the restoring desk made during the restore. The keys the archive does not
// hold answer, for good and whatever the request, that the restore took their saves back; the others answer
// as before, and the upkeep lets the outcome stand.
TEST_F(SaveKeyUpkeepTest, ARestoreTakesBackTheKeysOfSavesItsArchiveDoesNotHold) {
  const std::string name = MakeDatabase();
  const auto db = Link(name);
  const SaveKey in_archive{"in-archive", std::string(64, 'a')};
  const SaveKey after_archive{"after-archive", std::string(64, 'b')};
  const SaveKey old_after{"old-after", std::string(64, 'c')};
  const SaveKey during{"during-restore", std::string(64, 'd')};
  const std::string first = R"({"code":"200","message":"","data":[{"id":"5246","BH":"WX261218-005246"}]})";
  StoreSave(*db, in_archive, "archived reply");
  StoreSave(*db, after_archive, first);
  StoreSave(*Link(name, ClockIn(-8)), old_after, "old reply");
  ASSERT_NE(AnswerSaveKeyQuestion(*db, "fenced").find(kKeyNotStoredState), std::string::npos);
  const std::optional<long long> made = NewestSaveKeyNumber(*db);
  ASSERT_TRUE(made) << db->error();
  StoreSave(*db, during, "restore batch");

  ASSERT_TRUE(MakeArchiveKeyTable(*db, "archive_keys")) << db->error();
  ASSERT_TRUE(AddArchiveKeys(*db, "archive_keys", {in_archive.key, "not-a-key!"})) << db->error();
  EXPECT_EQ(RevokeKeysAfterArchive(*db, "archive_keys", *made), "");
  // Past the reply's days an outcome is let go of; a save taken back keeps saying so.
  EXPECT_EQ(DropExpiredSaveKeys(*Link(name)), "");

  const std::string revoked = R"({"code":"400","message":")" + std::string(kSaveRevokedText) + R"("})";
  const struct {
    SaveKey key;
    std::string resend;
    std::string state;
  } cases[] = {
      {in_archive, "archived reply", std::string(kKeyStoredState)},
      {after_archive, revoked, std::string(kKeyRevokedState)},
      {old_after, revoked, std::string(kKeyRevokedState)},
      {SaveKey{"fenced", ""}, R"({"code":"400","message":")" + std::string(kSaveNotStoredText) + R"("})",
       std::string(kKeyNotStoredState)},
      {during, "restore batch", std::string(kKeyStoredState)},
  };
  const auto host = Link(name);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.key);
    EXPECT_EQ(AnswerOfStoredKey(*host, c.key, "400", Reply).value_or("ran"), c.resend);
    // Another request under the key is no other save for a key whose save was taken back.
    const SaveKey other{c.key.key, std::string(64, '9')};
    if (c.state == kKeyRevokedState) EXPECT_EQ(AnswerOfStoredKey(*host, other, "400", Reply), c.resend);
    EXPECT_NE(AnswerSaveKeyQuestion(*host, c.key.key).find("\"STATE\":\"" + c.state + "\""),
              std::string::npos);
  }
}

// A keyed save is open at the upkeep: its new key not committed, an old key it sent again held by its
// claim. The upkeep neither waits nor fails (it passes over what a save holds), and expires the rest.
TEST_F(SaveKeyUpkeepTest, TheUpkeepPassesOverWhatAnOpenSaveHolds) {
  const std::string name = MakeDatabase();
  const SaveKey held{"held-old", std::string(64, 'b')};
  const SaveKey free{"free-old", std::string(64, 'c')};
  StoreSave(*Link(name, ClockIn(-8)), held, "held reply");
  StoreSave(*Link(name, ClockIn(-8)), free, "free reply");
  const auto save = Link(name);
  ASSERT_TRUE(save->Begin());
  ASSERT_TRUE(save->Execute(ClaimSaveKeyStatement(*save, SaveKey{"new-one", std::string(64, 'd')})));
  ASSERT_TRUE(save->Query("select SKEY from savekey where SKEY = 'held-old' for update"));

  const auto upkeep = Link(name);
  ASSERT_TRUE(upkeep->Execute("set session innodb_lock_wait_timeout=1"));
  EXPECT_EQ(DropExpiredSaveKeys(*upkeep), "");
  ASSERT_TRUE(save->Commit());
  EXPECT_EQ(
      Single(root_, "select group_concat(SKEY, ':', coalesce(REPLY, '-') order by SKEY separator ' ') from " +
                        name + ".savekey where SKEY <> 'new-one'"),
      "free-old:- held-old:held reply");
}

}  // namespace
}  // namespace vz
