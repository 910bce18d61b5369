// Save keys over the wire, for every verb that keeps them: one key answers one request only, keys are
// compared exactly, every write form of `upd` is kept under its key, and an outcome the host cannot
// decide yet is answered as such and later with the stored reply.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/base64.h"
#include "server/request/save_keys.h"
#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using namespace testing_support;

// The request with the field `savekey` before its end marker.
std::string WithKeyField(std::string request, std::string_view key) {
  return request.insert(request.size() - std::string_view("&0xfe=1").size(), "&savekey=" + std::string(key));
}

// A bill document with the key as its member.
std::string WithKeyMember(std::string document, std::string_view key) {
  return document.insert(1, R"("savekey":")" + std::string(key) + R"(",)");
}

std::string Upd(std::string_view statement) {
  return "sign=upd&sql=" + std::string(statement) + "&0xfe=1";
}

std::string Upload(std::string_view djid, std::string_view bytes) {
  const std::string img = EncodeBase64(bytes);
  return "sign=upload&name=a.jpg&djid=" + std::string(djid) + "&type=1&length=" + std::to_string(img.size()) +
         "&img=" + img + "&0xfe=1";
}

class SaveKeyProtocolTest : public BillProtocolTest {
 protected:
  // One request of a keyed verb, what another request under its key is, and what shows whether the
  // other one stored anything.
  struct Case {
    std::string verb;
    std::string request;  // keyed
    std::string other;    // keyed with the same key, another body
    std::string state;    // a query whose value the other request must leave as the first left it
    std::string refusal_code;
  };

  // A logged-in client whose MariaDB session gives up waiting for a row lock after one second. New
  // sessions take the global value; the server's own comes back at once, whatever happens here.
  std::unique_ptr<WebSocketClient> LoggedInWithShortLockWait() {
    MysqlConnection root;
    EXPECT_TRUE(TestDatabaseServer().ConnectRoot(root));
    EXPECT_TRUE(root.Execute("set global innodb_lock_wait_timeout = 1"));
    struct Restore {
      MysqlConnection& root;
      ~Restore() { (void)root.Execute("set global innodb_lock_wait_timeout = default"); }
    } restore{root};
    return LoggedIn();
  }
  // Waits (10 s at the most) until a session waits for a row lock in this test's database: the server
  // is shared with the other suites, whose lock waits say nothing of this one's.
  void AwaitALockWait() {
    const std::string waits =
        "select count(*) from information_schema.INNODB_LOCK_WAITS w join information_schema.INNODB_LOCKS l "
        "on l.lock_id = w.requested_lock_id where l.lock_table like '`" + database_->name() + "`.%'";
    for (int i = 0; i < 400 && Value(waits) == "0"; ++i) std::this_thread::sleep_for(25ms);
  }

  // The cases with keys of their own: the database and its keys stay from one test to the next.
  std::vector<Case> KeyedVerbCases() {
    // Numbers are unique across kinds: each call's kind has a prefix of its own.
    static int calls = 0;
    const std::string kind = NewKind("SK" + std::to_string(++calls) + "-", "[0000]");
    const std::string k = "-" + kind;
    Insert("insert into klb (ID, MC, DM, BMFS, CD) values (35, '单', 'TS', '[0000]', '0') on duplicate key "
           "update DM='TS', BMFS='[0000]', CD='0'");
    const std::string order = Insert("insert into wxsj (KID, BH, HHZT, TPSL) values ('1', 'WX-skey', '待发', 0)");
    const std::string order_head = R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind + R"(","KFID":"1","BZ":")";
    const auto work_order = [&](std::string_view remark) {
      return order_head + std::string(remark) + R"("},)" + std::string(kOutgoingOptions) + "}";
    };
    const auto complaint = [&](std::string_view reason) {
      return R"({"H":{"ID":"0","BH":"[自动]","KID":"35","WXID":")" + order + R"(","CSYY":")" +
             std::string(reason) + R"("}})";
    };
    const auto sheet = [](std::string_view total) {
      return R"({"H":{"ID":"0","BH":"GZ-2033-01","KID":"39","JSFS":"SHRQ","ZDY1":"2033-01-01",)"
             R"("ZDY2":"2033-01-31","HJJE":")" +
             std::string(total) + R"(","ZHID":"7","DWID":"0","YGID":"2","KFID":"1","MDID":"1"},"gzlist":""})";
    };
    const auto goods = [&](std::string_view state) {
      return R"({"H":{"ID":")" + order + R"(","HHZT":")" + std::string(state) + R"("}})";
    };
    return {
        {"upd", WithKeyField(Upd("insert into kfsj (BH, MC) values ('SK-U', '一')"), "v-upd" + k),
         WithKeyField(Upd("insert into kfsj (BH, MC) values ('SK-U', '二')"), "v-upd" + k),
         "select group_concat(MC) from kfsj where BH = 'SK-U'", "400"},
        {"begin", WithKeyField("sign=begin&sql1=insert into kfsj (BH, MC) values ('SK-B', '一')&0xfe=1", "v-begin" + k),
         WithKeyField("sign=begin&sql1=insert into kfsj (BH, MC) values ('SK-B', '二')&0xfe=1", "v-begin" + k),
         "select group_concat(MC) from kfsj where BH = 'SK-B'", "400"},
        {"upload", WithKeyField(Upload(order, "first picture"), "v-upload" + k),
         WithKeyField(Upload(order, "other picture"), "v-upload" + k),
         "select concat(count(*), '/', (select TPSL from wxsj where ID = '" + order +
             "')) from pic where DJID = '" + order + "'",
         "300"},
        {"billsave", BillRequest("billsave", WithKeyMember(work_order("一"), "v-billsave" + k)),
         BillRequest("billsave", WithKeyMember(work_order("二"), "v-billsave" + k)),
         "select group_concat(BZ) from wxsj where KID = '" + kind + "'", "300"},
        {"billtssave", BillRequest("billtssave", WithKeyMember(complaint("一"), "v-billtssave" + k)),
         BillRequest("billtssave", WithKeyMember(complaint("二"), "v-billtssave" + k)),
         "select group_concat(CSYY) from ts where WXID = '" + order + "'", "300"},
        {"billgzsave", BillRequest("billgzsave", WithKeyMember(sheet("10"), "v-billgzsave" + k)),
         BillRequest("billgzsave", WithKeyMember(sheet("20"), "v-billgzsave" + k)),
         "select group_concat(HJJE) from wxsj where BH = 'GZ-2033-01'", "300"},
        {"billsendgoods", BillRequest("billsendgoods", WithKeyMember(goods("已发货"), "v-billsendgoods" + k)),
         BillRequest("billsendgoods", WithKeyMember(goods("已签收"), "v-billsendgoods" + k)),
         "select HHZT from wxsj where ID = '" + order + "'", "300"},
    };
  }

  // Where the value of the document member `savekey` lies in a bill request.
  static std::pair<std::size_t, std::size_t> KeyMemberOf(const std::string& request) {
    const std::size_t start = request.find(R"("savekey":")") + std::string_view(R"("savekey":")").size();
    return {start, request.find('"', start) - start};
  }

  static std::string KeyOfCase(const Case& c) {
    const auto [start, size] = KeyMemberOf(c.request);
    return c.request.substr(start, size);
  }

  static std::string CodeAndMessage(const std::string& reply) {
    const JsonObject json = Parsed(reply);
    return json.GetValue("code") + " " + json.GetValue("message");
  }

  // The key a case's request carries, as a document member or as the request field.
  static std::string KeyIn(const std::string& request) {
    if (request.find(R"("savekey":")") != std::string::npos) {
      const auto [start, size] = KeyMemberOf(request);
      return request.substr(start, size);
    }
    const std::size_t start = request.find("&savekey=") + std::string_view("&savekey=").size();
    return request.substr(start, request.find('&', start) - start);
  }

  // The cases of every keyed verb, with a call record besides the saves.
  std::vector<Case> EveryKeyedVerb() {
    std::vector<Case> cases = KeyedVerbCases();
    const std::string phone =
        "1390000" + KeyIn(cases[0].request).substr(KeyIn(cases[0].request).rfind('-') + 1);
    cases.push_back(
        {"callershow",
         "sign=callershow&phone=" + phone + "&line=2&fx=2&recordfile=&savekey=v-call-" + phone + "&0xfe=1",
         "", "select count(*) from ldrz where LDHM = '" + phone + "'", "300"});
    return cases;
  }

  // While it stands, MariaDB is out of the host's reach: its links into the database are cut and every
  // new one is refused, as while the server is down or restarting.
  class DatabaseOutOfReach {
   public:
    explicit DatabaseOutOfReach(const std::string& database) : account_(AccountText(database)) {
      EXPECT_TRUE(TestDatabaseServer().ConnectRoot(root_)) << root_.error();
      EXPECT_TRUE(root_.Execute("alter user " + account_ + " account lock")) << root_.error();
      const std::optional<MysqlResult> links =
          root_.Query("select ID from information_schema.PROCESSLIST where USER = '" +
                      CompanyAccountName(database) + "'");
      EXPECT_TRUE(links && !links->rows.empty()) << root_.error();
      for (std::size_t i = 0; links && i < links->rows.size(); ++i)
        (void)root_.Execute("kill " + links->rows[i][0].value_or("0"));
    }
    ~DatabaseOutOfReach() { EXPECT_TRUE(root_.Execute("alter user " + account_ + " account unlock")); }

   private:
    MysqlConnection root_;
    std::string account_;
  };
};

TEST_F(SaveKeyProtocolTest, EveryKeyedVerbAnswersItsRepeatAndRefusesAnotherRequestUnderItsKey) {
  auto client = LoggedIn();
  for (const Case& c : KeyedVerbCases()) {
    const std::string first = Ask(*client, c.request);
    ASSERT_EQ(Parsed(first).GetValue("code"), "200") << c.verb << ": " << first;
    const std::string stored = Value(c.state);
    // The same request again, on another connection: the first reply, nothing run again.
    auto again = LoggedIn();
    EXPECT_EQ(Ask(*again, c.request), first) << c.verb;
    EXPECT_EQ(Value(c.state), stored) << c.verb;
    // Another request under the key: refused, nothing run.
    EXPECT_EQ(CodeAndMessage(Ask(*again, c.other)), c.refusal_code + " " + std::string(kKeyOfAnotherSaveText))
        << c.verb;
    EXPECT_EQ(Value(c.state), stored) << c.verb;
  }
}

TEST_F(SaveKeyProtocolTest, AKeyOfOneVerbSentWithAnotherVerbIsAnotherRequest) {
  auto client = LoggedIn();
  const std::vector<Case> cases = KeyedVerbCases();
  const Case& order = cases[3];
  const Case& complaint = cases[4];
  ASSERT_EQ(order.verb, "billsave");
  const std::string stored = Ask(*client, order.request);
  ASSERT_EQ(Parsed(stored).GetValue("code"), "200") << stored;
  // The complaint's document under the order's key.
  std::string request = complaint.request;
  const auto [order_key, order_key_size] = KeyMemberOf(order.request);
  const auto [complaint_key, complaint_key_size] = KeyMemberOf(request);
  request.replace(complaint_key, complaint_key_size, order.request.substr(order_key, order_key_size));
  const std::string complaints = Value(complaint.state);
  EXPECT_EQ(CodeAndMessage(Ask(*client, request)), "300 " + std::string(kKeyOfAnotherSaveText));
  EXPECT_EQ(Value(complaint.state), complaints);
}

TEST_F(SaveKeyProtocolTest, KeysDifferingInLetterCaseAreTwoKeys) {
  auto client = LoggedIn();
  const std::string upper =
      Ask(*client, WithKeyField(Upd("insert into kfsj (BH, MC) values ('SK-CASE', '大')"), "Ab3"));
  const std::string lower =
      Ask(*client, WithKeyField(Upd("insert into kfsj (BH, MC) values ('SK-CASE', '小')"), "ab3"));
  ASSERT_EQ(Parsed(upper).GetValue("code"), "200") << upper;
  ASSERT_EQ(Parsed(lower).GetValue("code"), "200") << lower;
  EXPECT_NE(upper, lower);
  EXPECT_EQ(Value("select group_concat(MC order by ID) from kfsj where BH = 'SK-CASE'"), "大,小");
  // Each key answers its own request.
  EXPECT_EQ(Ask(*client, WithKeyField(Upd("insert into kfsj (BH, MC) values ('SK-CASE', '小')"), "ab3")), lower);
  EXPECT_EQ(Value("select count(*) from kfsj where BH = 'SK-CASE'"), "2");
}

TEST_F(SaveKeyProtocolTest, EveryWriteFormOfAKeyedUpdIsStoredOnceWhenSentTwice) {
  const std::string updated = Insert("insert into kfsj (BH, MC) values ('SK-W', '')");
  const std::string deleted = Insert("insert into kfsj (BH, MC) values ('SK-D', '')");
  struct Form {
    std::string what, statement, state, after;
  } forms[] = {
      {"an insert behind a comment", "/* peer */ insert into kfsj (BH, MC) values ('SK-C', 'c')",
       "select count(*) from kfsj where BH = 'SK-C'", "1"},
      {"an insert from a select", "insert into kfsj (BH, MC) select 'SK-S', 's'",
       "select count(*) from kfsj where BH = 'SK-S'", "1"},
      {"an update", "update kfsj set MC = concat(MC, '+') where ID = " + updated,
       "select MC from kfsj where ID = " + updated, "+"},
      {"a replace", "replace into kfsj (BH, MC) values ('SK-R', 'r')", "select count(*) from kfsj where BH = 'SK-R'",
       "1"},
      {"a delete after a comment", "/* x */ delete from kfsj where ID = " + deleted + " and MC = ''",
       "select count(*) from kfsj where BH = 'SK-D'", "0"},
  };
  auto client = LoggedIn();
  int n = 0;
  for (const Form& form : forms) {
    const std::string request = WithKeyField(Upd(form.statement), "w-" + std::to_string(++n) + "-" + updated);
    const std::string first = Ask(*client, request);
    ASSERT_EQ(Parsed(first).GetValue("code"), "200") << form.what << ": " << first;
    EXPECT_EQ(Parsed(first).GetValue("message"), "") << form.what;
    // The delete's row comes back, so that a second run would take it again.
    if (form.what.starts_with("a delete")) Insert("insert into kfsj (BH, MC) values ('SK-D', '')");
    EXPECT_EQ(Ask(*client, request), first) << form.what;
    EXPECT_EQ(Value(form.state), form.what.starts_with("a delete") ? "1" : form.after) << form.what;
  }
}

// A sender opens no transaction of its own and holds no table lock past a batch (neither is on `upd`'s
// list), so a keyed `upd` always runs in a transaction of its own with its key: stored once.
TEST_F(SaveKeyProtocolTest, AKeyedUpdRunsWithItsKeySinceNoSenderHoldsATransactionOrLocks) {
  auto client = LoggedIn();
  EXPECT_EQ(Parsed(Ask(*client, Upd("start transaction"))).GetValue("code"), "400");
  EXPECT_EQ(Parsed(Ask(*client, Upd("LOCK TABLES kfsj WRITE"))).GetValue("code"), "400");
  ASSERT_EQ(Parsed(Ask(*client, "sign=begin&sql1=LOCK TABLES kfsj WRITE&0xfe=1")).GetValue("code"), "200");
  const std::string request = WithKeyField(Upd("insert into kfsj (BH, MC) values ('SK-T', 't')"), "t-1");
  const std::string first = Ask(*client, request);
  EXPECT_EQ(Parsed(first).GetValue("code"), "200") << first;
  EXPECT_EQ(Parsed(first).GetValue("message"), "");
  EXPECT_EQ(Ask(*client, request), first);
  EXPECT_EQ(Value("select count(*) from kfsj where BH = 'SK-T'"), "1");
  EXPECT_EQ(Value("select count(*) from savekey where SKEY = 't-1'"), "1");
}

TEST_F(SaveKeyProtocolTest, AKeyOnAVerbThatKeepsNoneIsRefusedUnrun) {
  const std::string order = Insert("insert into wxsj (KID, BH) values ('1', 'WX-nokey')");
  auto client = LoggedIn();
  EXPECT_EQ(CodeAndMessage(Ask(*client, WithKeyField(BillRequest("delbill", order), "n-1"))),
            "400 " + std::string(kKeyNotTakenText));
  EXPECT_EQ(Value("select count(*) from wxsj where ID = '" + order + "'"), "1");
}

TEST_F(SaveKeyProtocolTest, ABillVerbTakesItsKeyAsARequestFieldToo) {
  const std::vector<Case> cases = KeyedVerbCases();
  const Case& complaint = cases[4];
  // The complaint's document without its member, the key as a field.
  std::string request = complaint.request;
  const std::size_t member = request.find(R"("savekey":")");
  request.erase(member, request.find(',', member) + 1 - member);
  request = WithKeyField(request, "f-1" + KeyOfCase(complaint));
  auto client = LoggedIn();
  const std::string first = Ask(*client, request);
  ASSERT_EQ(Parsed(first).GetValue("code"), "200") << first;
  EXPECT_EQ(Ask(*client, request), first);
  EXPECT_EQ(Value(complaint.state), "一");
  // A member and a field that name two keys: no key could tell its repeats.
  EXPECT_EQ(CodeAndMessage(Ask(*client, WithKeyField(complaint.request, "f-2" + KeyOfCase(complaint)))),
            "300 " + std::string(kBadSaveKeyText));
  EXPECT_EQ(Value(complaint.state), "一");
}

// Another connection's run of the key holds its claim past the lock wait: the outcome is not known
// yet. Once that run commits, the same request is answered with its reply.
TEST_F(SaveKeyProtocolTest, AClaimHeldPastTheLockWaitIsUndecidedAndLaterAnsweredWithTheStoredReply) {
  const std::string row = Insert("insert into kfsj (BH, MC) values ('SK-L', '')");
  auto first_sender = LoggedIn();
  // Root holds the row the request writes, so the first run waits inside its transaction, its claim made.
  MysqlConnection holder;
  ASSERT_TRUE(TestDatabaseServer().ConnectRoot(holder, database_->name()));
  ASSERT_TRUE(holder.Begin());
  ASSERT_TRUE(holder.Execute("select ID from kfsj where ID = " + row + " for update"));
  const std::string request = "sign=begin&sql1=update kfsj set MC = concat(MC, '+') where ID = " + row +
                              "&savekey=l-" + row + "&0xfe=1";
  std::string first;
  std::thread running([&] { first = Ask(*first_sender, request); });
  // The second sender's connection waits one second for a lock.
  auto second_sender = LoggedInWithShortLockWait();
  AwaitALockWait();
  EXPECT_EQ(CodeAndMessage(Ask(*second_sender, request)),
            std::string(kUndecidedCode) + " " + std::string(kUndecidedText));
  ASSERT_TRUE(holder.Commit());
  running.join();
  ASSERT_EQ(Parsed(first).GetValue("code"), "200") << first;
  EXPECT_EQ(Ask(*second_sender, request), first);
  EXPECT_EQ(Value("select MC from kfsj where ID = " + row), "+");
}

// While the database is out of reach, a keyed request of any verb cannot read or claim its key: it is
// answered "result unknown", never a failure the sender would take as final, both on the link that broke
// under it and while the link cannot be opened again. Once the database is back, each runs once.
TEST_F(SaveKeyProtocolTest, EveryKeyedVerbIsUndecidedWhileTheDatabaseIsOutOfReachAndRunsOnceItIsBack) {
  const std::vector<Case> cases = EveryKeyedVerb();
  std::vector<std::unique_ptr<WebSocketClient>> senders;
  std::vector<std::string> before;
  for (const Case& c : cases) {
    senders.push_back(LoggedIn());
    before.push_back(Value(c.state));
  }
  const std::string undecided = std::string(kUndecidedCode) + " " + std::string(kUndecidedText);
  {
    DatabaseOutOfReach down(database_->name());
    // First on the link cut under it, then with the link refused.
    for (const char* when : {"on the cut link", "with the link refused"}) {
      for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(CodeAndMessage(Ask(*senders[i], cases[i].request)), undecided)
            << cases[i].verb << " " << when;
    }
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Value(cases[i].state), before[i]) << cases[i].verb;
    // A success under a key never stored before: the request ran now.
    const std::string reply = Ask(*senders[i], cases[i].request);
    EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << cases[i].verb << ": " << reply;
    const std::string stored = Value(cases[i].state);
    EXPECT_EQ(Ask(*senders[i], cases[i].request), reply) << cases[i].verb;
    EXPECT_EQ(Value(cases[i].state), stored) << cases[i].verb;
  }
}

// The sender's sequence: a save answered "result unknown" while its first run waits on a lock, that run
// then commits, and MariaDB goes away. The repeats while it is away are still "result unknown", and the
// first repeat once it is back gets the stored reply: the order is stored once.
TEST_F(SaveKeyProtocolTest, ARepeatWhileTheDatabaseIsAwayAfterAnUndecidedAnswerIsUndecidedUntilItIsBack) {
  const std::string kind = NewKind("SKD-", "[0000]");
  const std::string request = BillRequest(
      "billsave", WithKeyMember(R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind +
                                    R"(","KFID":"1","BZ":"远"},)" + std::string(kOutgoingOptions) + "}",
                                "away-" + kind));
  auto first_sender = LoggedIn();
  // Root holds the kind the new order takes its number from: the first run waits inside its
  // transaction, its claim made.
  MysqlConnection holder;
  ASSERT_TRUE(TestDatabaseServer().ConnectRoot(holder, database_->name()));
  ASSERT_TRUE(holder.Begin());
  ASSERT_TRUE(holder.Execute("select ID from klb where ID = " + kind + " for update"));
  std::string first;
  std::thread running([&] { first = Ask(*first_sender, request); });
  auto second_sender = LoggedInWithShortLockWait();
  AwaitALockWait();
  const std::string undecided = std::string(kUndecidedCode) + " " + std::string(kUndecidedText);
  EXPECT_EQ(CodeAndMessage(Ask(*second_sender, request)), undecided);
  ASSERT_TRUE(holder.Commit());
  running.join();
  ASSERT_EQ(Parsed(first).GetValue("code"), "200") << first;
  {
    DatabaseOutOfReach down(database_->name());
    EXPECT_EQ(CodeAndMessage(Ask(*second_sender, request)), undecided) << "on the cut link";
    EXPECT_EQ(CodeAndMessage(Ask(*second_sender, request)), undecided) << "with the link refused";
  }
  EXPECT_EQ(Ask(*second_sender, request), first);
  EXPECT_EQ(Value("select count(*) from wxsj where KID = '" + kind + "'"), "1");
}

// A key of blanks is no key: the request is refused, whatever its verb, and nothing of it runs (run
// without its key, a repeat would store it twice).
TEST_F(SaveKeyProtocolTest, AKeyOfBlanksIsRefusedAndNothingRuns) {
  auto client = LoggedIn();
  for (const Case& c : EveryKeyedVerb()) {
    std::string request = c.request;
    const std::string key = KeyIn(request);
    request.replace(request.find(key), key.size(), "  ");
    const std::string before = Value(c.state);
    EXPECT_EQ(CodeAndMessage(Ask(*client, request)), c.refusal_code + " " + std::string(kBadSaveKeyText))
        << c.verb;
    EXPECT_EQ(Value(c.state), before) << c.verb;
  }
}

// A run that committed its key but no reply with it (a batch that ended the host's transaction itself
// and failed after) leaves the outcome of the key unknown: every repeat is "result unknown", never the
// database's refusal of a second claim, and nothing runs again.
TEST_F(SaveKeyProtocolTest, AKeyStoredWithoutAReplyIsUndecidedAndNothingRuns) {
  auto client = LoggedIn();
  for (const Case& c : EveryKeyedVerb()) {
    const std::string key = KeyIn(c.request);
    Insert("insert into savekey (SKEY, DIGEST, SJ) values ('" + key + "', '" +
           KeyOfRequest(c.request, key).digest + "', now())");
    const std::string before = Value(c.state);
    EXPECT_EQ(CodeAndMessage(Ask(*client, c.request)),
              std::string(kUndecidedCode) + " " + std::string(kUndecidedText))
        << c.verb;
    EXPECT_EQ(Value(c.state), before) << c.verb;
  }
}

// The keys' table is the host's own: a client's read of it, plain or in share mode, is refused by
// MariaDB while a run holds its claim and after it stored its reply, and the keyed save itself is not
// disturbed by the attempts.
TEST_F(SaveKeyProtocolTest, AClientCannotReadTheKeysTableWhileAClaimIsHeldOrAfter) {
  const std::string row = Insert("insert into kfsj (BH, MC) values ('SK-A', '')");
  const std::string key = "ask-" + row;
  auto first_sender = LoggedIn();
  MysqlConnection holder;
  ASSERT_TRUE(TestDatabaseServer().ConnectRoot(holder, database_->name()));
  ASSERT_TRUE(holder.Begin());
  ASSERT_TRUE(holder.Execute("select ID from kfsj where ID = " + row + " for update"));
  const std::string request = "sign=begin&sql1=update kfsj set MC = concat(MC, '+') where ID = " + row +
                              "&savekey=" + key + "&0xfe=1";
  std::string first;
  std::thread running([&] { first = Ask(*first_sender, request); });
  auto asker = LoggedInWithShortLockWait();
  AwaitALockWait();
  const auto ask = [&](std::string_view how) {
    return Parsed(Ask(*asker, "sign=select&sql=select REPLY from savekey where SKEY = '" + key + "'" +
                                  std::string(how) + "&0xfe=1"));
  };
  for (const char* how : {"", " lock in share mode"}) {
    const JsonObject refused = ask(how);
    EXPECT_EQ(refused.GetValue("code"), "300") << how;
    EXPECT_NE(refused.GetValue("message").find("SELECT command denied"), std::string::npos)
        << how << ": " << refused.ToJson();
  }
  ASSERT_TRUE(holder.Commit());
  running.join();
  ASSERT_EQ(Parsed(first).GetValue("code"), "200") << first;
  EXPECT_EQ(Value("select REPLY from savekey where SKEY = '" + key + "'"), first);
  EXPECT_NE(ask("").GetValue("message").find("SELECT command denied"), std::string::npos);
}

}  // namespace
}  // namespace vz
