// Protocol tests of the login and the SQL verbs: the built vidazuro-host serves a company database
// made through the creation path (with its own MariaDB account) on the private test server.
#include <gtest/gtest.h>
#include <algorithm>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/base64.h"
#include "common/json_object.h"
#include "common/row.h"
#include "common/text.h"
#include "platform/net/websocket_client.h"
#include "server/mysql/client_statements.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_schema.h"
#include "server/provisioning/template_hooks.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"
#include "server/request/save_keys.h"
#include "server/request/sql_handler.h"
#include "server/request/testing/host_process.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using net::WebSocketClient;
using testing_support::Ask;
using testing_support::HostProcess;
using testing_support::Parsed;

using testing_support::Server;

// The login request with the code and password first, as the login cases read.
std::string LoginRequest(std::string_view code, std::string_view password, std::string_view database,
                         std::string_view company_id = "") {
  return testing_support::LoginRequest(database, code, password, "pc", company_id);
}

std::string Batch(const std::vector<std::string>& statements) {
  std::string request = "sign=begin";
  for (std::size_t i = 0; i < statements.size(); ++i) {
    request += "&sql" + std::to_string(i + 1) + "=" + statements[i];
  }
  return request + "&0xfe=1";
}

// A client statement as each verb sends it, with the code its refusal answers: alone through `select`
// and `upd`, and second in a batch whose first statement writes the order's remark.
struct VerbRequest {
  std::string verb, request, code;
};
std::vector<VerbRequest> ThroughEachVerb(const std::string& statement, const std::string& order,
                                         const std::string& remark) {
  return {
      {"select", "sign=select&sql=" + statement + "&0xfe=1", "300"},
      {"upd", "sign=upd&sql=" + statement + "&0xfe=1", "400"},
      {"a batch", Batch({"update wxsj set BZ='" + remark + "' where ID='" + order + "'", statement}), "400"}};
}

// The refusal of a statement not on the list of the verbs that read, naming its first word.
std::string NotOnTheReadList(std::string_view first) {
  return "主机不执行客户端发来的 " + std::string(first) +
         " 语句（查询命令只执行 SELECT（含 WITH … SELECT）、SHOW TABLES 和 SHOW COLUMNS），没有执行！";
}

// The refusal of a statement not on the list of `upd`, naming its first word.
std::string NotOnTheUpdList(std::string_view first) {
  return "主机不执行客户端发来的 " + std::string(first) +
         " 语句（保存命令只执行 INSERT、REPLACE、UPDATE、DELETE、SELECT 和保存时的核对语句），没有执行！";
}

// The refusal of a statement not on the list of a save batch, naming its first word.
std::string NotOnTheBatchList(std::string_view first) {
  return "主机不执行客户端发来的 " + std::string(first) +
         " 语句（保存命令只执行 INSERT、REPLACE、UPDATE、DELETE、SELECT、LOCK TABLES、UNLOCK TABLES "
         "和保存时的"
         "核对语句），没有执行！";
}

// One company database (schema, default rows, fixed data, its own account) for the whole suite, a
// second one with the account but without tables, and a fresh host for each test whose program
// folder holds the accounts of both.
class SqlVerbsProtocolTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_ = new Shared;
    shared_->problem = testing_support::MakeTestCompanyDatabase(Server(), shared_->database, shared_->folder,
                                                                shared_->accounts);
    DatabaseCreator bare(Server().RootSettings(), {});
    bare.MakeOwnAccount(shared_->accounts.string());
    if (shared_->problem.empty() && !bare.Create(shared_->bare_database)) {
      shared_->problem = "bare database not created: " + bare.LastError();
    }
  }
  static void TearDownTestSuite() {
    MysqlConnection root;
    if (Server().ConnectRoot(root)) {
      for (const std::string& name : {shared_->database, shared_->bare_database})
        testing_support::DropDatabaseAndAccount(root, name);
    }
    std::error_code ignored;
    std::filesystem::remove_all(shared_->folder, ignored);
    delete shared_;
  }

  void SetUp() override {
    ASSERT_EQ(shared_->problem, "");
    ASSERT_TRUE(Server().ConnectRoot(root_, database())) << Server().problem();
    host_ = std::make_unique<HostProcess>(testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_NE(host_->port(), 0) << "the host did not start";
    std::filesystem::copy_file(shared_->accounts, host_->folder() / std::string(kCompanyAccountFileName));
  }
  void TearDown() override {
    if (host_) {
      EXPECT_EQ(host_->Stop(), 0);
    }
  }

  static const std::string& database() { return shared_->database; }
  static const std::string& bare_database() { return shared_->bare_database; }

  std::unique_ptr<WebSocketClient> Connect() { return testing_support::ConnectTo(host_->port()); }
  // A client logged in as the default administrator.
  std::unique_ptr<WebSocketClient> LoggedIn() {
    return testing_support::LoggedIn(host_->port(), testing_support::LoginRequest(database()));
  }

  std::string Value(const std::string& sql) { return testing_support::Value(root_, sql); }
  // MariaDB sessions of the company account (the host's connections to the database).
  int AccountSessions() {
    return std::stoi(Value("select count(*) from information_schema.PROCESSLIST where USER = '" +
                           CompanyAccountName(database()) + "'"));
  }
  // Waits until the account has `count` sessions; a closed connection may take a moment to end.
  bool AccountSessionsBecome(int count, std::chrono::seconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (AccountSessions() != count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
  // Whether the account's batch comes to stand inside its `select sleep` (the statements before it run)
  // within 20 s.
  bool BatchReachesItsSleep() {
    const auto end = std::chrono::steady_clock::now() + 20s;
    const std::string sleeping = "select count(*) from information_schema.PROCESSLIST where USER = '" +
                                 CompanyAccountName(database()) + "' and INFO like 'select sleep%'";
    while (Value(sleeping) != "1") {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  // A document kind of its own for a test: never reset, pattern "[0000]" behind the prefix.
  std::string NewDocumentKind(std::string_view prefix) {
    EXPECT_TRUE(root_.Execute("insert into klb (MC, KMC, DM, BMFS, CD, XT) values ('测试单', 'wxsj', '" +
                              std::string(prefix) + "', '[0000]', '0', '1')"))
        << root_.error();
    return std::to_string(root_.last_insert_id());
  }
  // A part with stock in warehouse 1.
  std::string NewStockedPart(double quantity, double price) {
    EXPECT_TRUE(root_.Execute("insert into pjsj (MC) values ('测试配件')")) << root_.error();
    const std::string part = std::to_string(root_.last_insert_id());
    EXPECT_TRUE(root_.Execute("insert into pjkc (PJID, KFID, Qty, Price) values ('" + part + "', '1', " +
                              FormatNumber(quantity) + ", " + FormatNumber(price) + ")"))
        << root_.error();
    return part;
  }

  // Runs `request` on `client` while a heavier transaction of root's crosses it: `take` runs in that
  // transaction first (after it inserted six other rows, which makes it the heavier one), and `close`
  // once the request waits for it, closing the circle. The server gives the lighter transaction up, the
  // request's, so `close` goes through; then the heavier transaction commits. Answers the request's
  // reply.
  std::string CrossedByHeavierTransaction(WebSocketClient& client, const std::string& request,
                                          const std::string& take, const std::string& close) {
    MysqlConnection heavier;
    EXPECT_TRUE(Server().ConnectRoot(heavier, database())) << Server().problem();
    EXPECT_TRUE(heavier.Begin());
    EXPECT_TRUE(
        heavier.Execute("insert into wxfwxm (DJID) values ('zz-heavy'),('zz-heavy'),('zz-heavy'),"
                        "('zz-heavy'),('zz-heavy'),('zz-heavy')"))
        << heavier.error();
    EXPECT_TRUE(heavier.Execute(take)) << heavier.error();
    std::string reply;
    std::thread asking([&] { reply = Ask(client, request); });
    // The request's statements before its blocked one take no time, so once its session still runs a
    // statement a while after it was sent, that statement waits for the heavier transaction.
    const std::string waiting = "select count(*) from information_schema.PROCESSLIST where USER = '" +
                                CompanyAccountName(database()) + "' and COMMAND = 'Query'";
    const auto end = std::chrono::steady_clock::now() + 20s;
    do {
      std::this_thread::sleep_for(150ms);
    } while (Value(waiting) != "1" && std::chrono::steady_clock::now() < end);
    EXPECT_EQ(Value(waiting), "1") << "the request did not wait for the heavier transaction";
    EXPECT_TRUE(heavier.Execute(close)) << "the request was not the one given up: " << heavier.error();
    EXPECT_TRUE(heavier.Commit());
    asking.join();
    return reply;
  }

  // A host of its own beside the test's (its settings `settings`), serving the suite's company database.
  static std::unique_ptr<HostProcess> AnotherHost(const std::string& name, const std::string& settings) {
    auto host = std::make_unique<HostProcess>(name, settings);
    if (host->port() != 0)
      std::filesystem::copy_file(shared_->accounts, host->folder() / std::string(kCompanyAccountFileName));
    return host;
  }

  MysqlConnection root_;
  std::unique_ptr<HostProcess> host_;

 private:
  struct Shared {
    std::string database = TestDatabaseServer::UniqueName("verbs");
    std::string bare_database = TestDatabaseServer::UniqueName("bare");
    std::filesystem::path folder = std::filesystem::temp_directory_path() / database;
    std::filesystem::path accounts = folder / "accounts.ini";
    std::string problem;
  };
  static inline Shared* shared_ = nullptr;
};

// --- login ------------------------------------------------------------------------------------------

TEST_F(SqlVerbsProtocolTest, TheDefaultAdministratorLogsInOnTheCompanysOwnAccount) {
  auto client = Connect();
  const std::string reply = Ask(*client, LoginRequest("000", "946", database(), " \u3000 "));
  JsonObject login = Parsed(reply);
  EXPECT_EQ(login.GetValue("code"), "200") << reply;
  EXPECT_EQ(login.GetValue("message"), "");
  ASSERT_EQ(login.GetArrayLength("data"), 1) << reply;
  EXPECT_EQ(login.GetValue("data[0].ID"), "1");
  EXPECT_EQ(login.GetValue("data[0].BH"), "000");
  EXPECT_EQ(login.GetValue("data[0].MC"), "系统管理员");
  // The staff row's columns, then the four members the host adds, in this order.
  std::vector<std::string> members = login.GetMemberNames("data[0]");
  ASSERT_GE(members.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(members.end() - 4, members.end()),
            (std::vector<std::string>{"companyname", "version", "database", "newip"}));
  EXPECT_EQ(login.GetValue("data[0].version"), "2.30");
  EXPECT_EQ(login.GetValue("data[0].database"), database());
  EXPECT_EQ(login.GetValue("data[0].companyname"), "");
  EXPECT_EQ(login.GetValue("data[0].newip"), "");

  // Every later request runs on that connection, which is the company's account, not root.
  EXPECT_EQ(Ask(*client, "sign=select&sql=select current_user() as u, database() as d&0xfe=1"),
            R"({"code":"200","message":"","data":[{"u":")" + CompanyAccountName(database()) +
                R"(@127.0.0.1","d":")" + database() + R"("}]})");
  // A second login on a logged-in connection is a verb in the wrong state.
  const std::string again = Ask(*client, LoginRequest("000", "946", database()));
  EXPECT_TRUE(again.starts_with(R"({"code":"400","message":"此功能开发中。sign=login&)")) << again;
  // The echo never carries the password the query holds.
  EXPECT_NE(again.find("MM = ***"), std::string::npos) << again;
  EXPECT_EQ(again.find("MM = 946"), std::string::npos) << again;
  // Closing the connection ends its MariaDB session.
  ASSERT_TRUE(AccountSessionsBecome(1));
  client->Close();
  EXPECT_TRUE(AccountSessionsBecome(0));
}

// With its output recorded the host logs every request and reply: a login's password, a password
// change and a staff row's password never reach the log.
TEST_F(SqlVerbsProtocolTest, TheRecordedOutputHoldsNoPassword) {
  ASSERT_EQ(host_->Stop(), 0);
  ASSERT_TRUE(host_->StartAgain(true));
  auto client = Connect();
  ASSERT_NE(Ask(*client, LoginRequest("000", "Se7ret946", database())).find(R"("code":"300")"),
            std::string::npos);
  client = LoggedIn();
  EXPECT_NE(Ask(*client, LoginRequest("000", "Se7ret946", database())).find("MM = ***"), std::string::npos);
  EXPECT_NE(Ask(*client, Batch({"update ygsj set MM = 'Ch4nged946' where BH = 'nobody'"})).find("\"200\""),
            std::string::npos);
  EXPECT_NE(Ask(*client, "sign=select&sql=select MM, BH from ygsj where BH = '000'&0xfe=1").find("\"BH\""),
            std::string::npos);
  ASSERT_EQ(host_->Stop(), 0);

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::ifstream in(host_->folder() / MonthlyLogFileName(local), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string log = GbkToUtf8(bytes.str());
  EXPECT_NE(log.find("select MM, BH from ygsj"), std::string::npos) << "nothing was recorded: " << log;
  EXPECT_NE(log.find(R"("MM":"***")"), std::string::npos) << log;
  for (const char* secret : {"Se7ret946", "Ch4nged946", R"("MM":"946")"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in " << log;
  ASSERT_TRUE(host_->StartAgain());
}

TEST_F(SqlVerbsProtocolTest, FailedLoginsAnswerTheirTextsAndLeaveNoSessionBehind) {
  struct Case {
    std::string what;
    std::string request;
    std::string reply;
  };
  const std::string wrong = R"({"code":"300","message":"您输入的工号或密码错误！","data":[]})";
  auto shaped = [&](std::string_view staff_query) {
    return "sign=login&companyid=&type=pc&db=" + database() + "&sql=" + std::string(staff_query) + "&0xfe=1";
  };
  const Case cases[] = {
      {"a company id", LoginRequest("000", "946", database(), "c1"),
       R"({"code":"300","message":"Mysql主连接_useradmin_数据库失败！","data":[]})"},
      {"an unknown database", LoginRequest("000", "946", "vzt_nosuch"),
       R"({"code":"300","message":"连接Mysql失败2 ！ [ 用户数据库：vzt_nosuch可能未安装]","data":[]})"},
      {"no database: wx, which has no account here", LoginRequest("000", "946", "  "),
       R"({"code":"300","message":"连接Mysql失败2 ！ [ 用户数据库：wx可能未安装]","data":[]})"},
      {"a database name that is not a plain name", LoginRequest("000", "946", database() + "`;"),
       R"({"code":"300","message":"连接Mysql失败2 ！ [ 用户数据库：)" + database() +
           R"(`;可能未安装]","data":[]})"},
      {"a wrong password", LoginRequest("000", "947", database()), wrong},
      {"an unknown code", LoginRequest("999", "946", database()), wrong},
      {"quotes that would widen the query", LoginRequest("000' or '1'='1", "x' or '1'='1", database()),
       wrong},
      {"another query", shaped("select * from ygsj where ID=1"), wrong},
      {"the staff query with more after it",
       shaped("select * from ygsj  where  BH = '000' and  MM = '946' and  CZY = '真' and XS <>'真' or ID=1"),
       wrong},
      {"the staff query on other conditions",
       shaped("select * from ygsj  where  BH = '000' and  MM = '946' and  CZY = '假' and XS <>'真'"), wrong},
      {"a second statement",
       shaped("select * from ygsj  where  BH = '000' and  MM = '946' and  CZY = '真' and XS <>'真';delete "
              "from ygsj"),
       wrong},
      // The account holds rights table by table: a table it does not know reads as one it may not read.
      {"no staff table", LoginRequest("000", "946", bare_database()),
       R"({"code":"300","message":"查询员工数据库失败！","data":[{"code":"300","message":"SELECT command denied to user )" +
           CompanyAccountName(bare_database()) + "@127.0.0.1 for table `" + bare_database() +
           R"(`.`ygsj`","data":[]}]})"},
  };
  auto client = Connect();
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(*client, c.request), c.reply) << c.what;
    // Still not logged in.
    EXPECT_EQ(Parsed(Ask(*client, "sign=HeartBeat&0xfe=1")).GetValue("code"), "400") << c.what;
  }
  EXPECT_TRUE(AccountSessionsBecome(0)) << "a failed login left its MariaDB connection open";
  EXPECT_EQ(Value("select count(*) from ygsj"), "1");
  // The same connection may still log in.
  EXPECT_EQ(Parsed(Ask(*client, LoginRequest("000", "946", database()))).GetValue("code"), "200");
  EXPECT_TRUE(host_->ErrorLog().find("您输入的工号或密码错误！") != std::string::npos);
}

TEST_F(SqlVerbsProtocolTest, CodesAndPasswordsAreReadAsTheServerReadsTheirLiterals) {
  ASSERT_TRUE(root_.Execute(
      "insert into ygsj (BH, MC, MM, CZY, XS) values ('o''k\\\\x', 'quoted', 'p\"w''%', '真', '假'), "
      "('twin', 'first', 'pw', '真', ''), ('twin', 'second', 'pw', '真', ''), ('gone', 'g', 'pw', '真', "
      "'真'), ('case', 'cased', 'abc', '真', ''), ('han', 'hanzi', '密码a', '真', '')"));
  struct Case {
    std::string code, password;
    std::string name;  // of the staff row found; empty: refused
  };
  const Case cases[] = {
      {EscapeSqlText("o'k\\x"), EscapeSqlText("p\"w'%"), "quoted"},  // the client's escaping
      {"o''k\\\\x", "p\"w''%", "quoted"},                            // doubled quotes
      {"o''k\\x", "p\"w''%", ""},                                    // "\x" reads as "x": another code
      {"gone", "pw", ""},                                            // out of use
      // The password matches byte for byte, not as the column's case-blind, blank-padding collation.
      {"case", "abc", "cased"},
      {"case", "ABC", ""},
      {"case", "abc ", ""},
      {"case", "Abc  ", ""},
      {"han", "密码a", "hanzi"},
      {"han", "密码A", ""},
      {"han", "密码a ", ""},
  };
  for (const Case& c : cases) {
    auto client = Connect();
    JsonObject login = Parsed(Ask(*client, LoginRequest(c.code, c.password, database())));
    EXPECT_EQ(login.GetValue("code"), c.name.empty() ? "300" : "200") << c.code << " / " << c.password;
    EXPECT_EQ(login.GetValue("data[0].MC"), c.name) << c.code << " / " << c.password;
  }
  // Two rows match: both come back, the first one with the added members.
  auto client = Connect();
  JsonObject twins = Parsed(Ask(*client, LoginRequest("twin", "pw", database())));
  ASSERT_EQ(twins.GetArrayLength("data"), 2);
  EXPECT_EQ(twins.GetValue("data[0].MC"), "first");
  EXPECT_EQ(twins.GetValue("data[0].version"), "2.30");
  EXPECT_FALSE(twins.HasMember("data[1].version"));
  EXPECT_EQ(twins.GetValue("data[1].MC"), "second");
  ASSERT_TRUE(root_.Execute("delete from ygsj where ID > 1"));
}

TEST_F(SqlVerbsProtocolTest, SqlVerbsBeforeTheLoginGetThe400Reply) {
  auto client = Connect();
  for (std::string_view request :
       {"sign=select&sql=select * from ygsj&0xfe=1", "sign=selectpc&sql=select * from ygsj&0xfe=1",
        "sign=selectpcmap&sql=select * from ygsj&0xfe=1", "sign=upd&sql=delete from ygsj where ID>0&0xfe=1",
        "sign=begin&sql1=delete from ygsj where ID>0&0xfe=1"}) {
    EXPECT_EQ(Ask(*client, request),
              R"({"code":"400","message":"此功能开发中。)" + std::string(request) + "\"}");
  }
  EXPECT_EQ(Value("select count(*) from ygsj"), "1");
}

// --- select, selectpc, selectpcmap, upd --------------------------------------------------------------

TEST_F(SqlVerbsProtocolTest, TheThreeSelectFormsAnswerTheSameQuery) {
  auto client = LoggedIn();
  const std::string query = "select ID, BH, MC as ` 名称 ` from kfsj where ID = 1";
  EXPECT_EQ(Ask(*client, "sign=select&sql=" + query + "&0xfe=1"),
            R"({"code":"200","message":"","data":[{"ID":"1","BH":"0001","名称":"总仓库"}]})");
  EXPECT_EQ(Ask(*client, "sign=selectpc&sql=" + query + "&0xfe=1"),
            R"({"code":"200","message":"","data":[{"字段组":"‥ID‥BH‥名称 ","第1条":"‥1‥0001‥总仓库"}]})");
  JsonObject map = Parsed(Ask(*client, "sign=selectpcmap&sql=" + query + "&0xfe=1"));
  EXPECT_EQ(map.GetValue("code"), "200");
  ASSERT_EQ(map.GetArrayLength("data"), 1);
  const Row row = Row::FromBuffers(DecodeBase64(map.GetValue("data[0].map1.key")),
                                   DecodeBase64(map.GetValue("data[0].map1.val")), RowEncoding::kGbk);
  EXPECT_EQ(row.Get("名称"), "总仓库");
  EXPECT_EQ(row.Get("BH"), "0001");
  // The buffers carry GBK bytes.
  EXPECT_EQ(DecodeBase64(map.GetValue("data[0].map1.val")), "10001" + Utf8ToGbk("总仓库"));

  for (std::string_view verb : {"select", "selectpc", "selectpcmap"}) {
    // The account holds rights table by table: MariaDB answers a table it does not know as one it may not
    // read.
    EXPECT_EQ(Ask(*client, "sign=" + std::string(verb) + "&sql=select * from nosuch&0xfe=1"),
              R"({"code":"300","message":"SELECT command denied to user )" + CompanyAccountName(database()) +
                  R"(@127.0.0.1 for table `)" + database() + R"(`.`nosuch`","data":[]})")
        << verb;
  }
}

TEST_F(SqlVerbsProtocolTest, UpdRefusesAnUnguardedChangeAndAnswersTheIdOfAnInsert) {
  auto client = LoggedIn();
  EXPECT_EQ(Ask(*client, "sign=upd&sql=update kfsj set MC = 'x'&0xfe=1"),
            R"({"code":"400","message":"更新或删除语句中没有where关键字\r\n\r\n  update kfsj set MC = x"})");
  EXPECT_EQ(Ask(*client, "sign=upd&sql= DELETE FROM kfsj&0xfe=1"),
            R"({"code":"400","message":"更新或删除语句中没有where关键字\r\n\r\n   DELETE FROM kfsj"})");
  EXPECT_EQ(Value("select count(*) from kfsj where MC = '总仓库'"), "1");
  JsonObject insert =
      Parsed(Ask(*client, "sign=upd&sql=insert into kfsj (BH, MC) values ('0009', '新仓库')&0xfe=1"));
  EXPECT_EQ(insert.GetValue("code"), "200");
  const std::string id = Value("select ID from kfsj where BH = '0009'");
  EXPECT_EQ(insert.GetValue("data[0].id"), id);
  EXPECT_EQ(insert.GetValue("data[0].affrows"), "1");
  EXPECT_EQ(Ask(*client, "sign=upd&sql=delete from kfsj where ID = '" + id + "'&0xfe=1"),
            R"({"code":"200","message":"","data":[{"id":"","affrows":"1"}]})");
}

// --- save batches ------------------------------------------------------------------------------------

// A new document with one line and its stock movement, as the document services save it.
std::vector<std::string> DocumentBatch(const std::string& kind, const std::string& part,
                                       std::string_view marker, std::string_view quantity) {
  return {"_jjdid_ insert into wxsj set KID='" + kind + "', BH='[自动]', NO='0', ZDRQ='" +
              FormatDateText(std::chrono::system_clock::now(), 0) + "', KHXM='" + std::string(marker) + "'",
          "clBH,_jjdid_,[自动]," + kind + ",",
          "insert into wxmx set DJID='_jjdid_', PJID='" + part + "', BH='" + std::string(marker) + "'",
          "_pjkc,1," + part + "," + std::string(quantity) + ",8,3,0,", "_pjkc,1," + part + ",0,,3,0,"};
}

TEST_F(SqlVerbsProtocolTest, ABatchWithPlaceholdersNumberingAndStockCommitsAsAWhole) {
  const std::string kind = NewDocumentKind("WB");
  const std::string part = NewStockedPart(10, 5);
  auto client = LoggedIn();
  JsonObject saved = Parsed(Ask(*client, Batch(DocumentBatch(kind, part, "whole", "5"))));
  ASSERT_EQ(saved.GetValue("code"), "200") << saved.ToJson();
  const std::string id = saved.GetValue("data[0]._jjdid_");
  EXPECT_EQ(Value("select ID from wxsj where KHXM = 'whole'"), id);
  EXPECT_EQ(Value("select concat(NO, ' ', BH) from wxsj where ID = '" + id + "'"), "1 WB0001");
  EXPECT_EQ(Value("select DJID from wxmx where BH = 'whole'"), id);
  // Moving average: (10 x 5 + 5 x 8) / 15.
  EXPECT_EQ(Value("select concat(Qty, ' ', Price) from pjkc where PJID = '" + part + "'"), "15 6");
}

TEST_F(SqlVerbsProtocolTest,
       HoldsOneAfterAnotherRefuseWithTheFirstFailingOnesMessageAfterTheStatementsBeforeThem) {
  auto client = LoggedIn();
  const auto hold = [](const std::string& condition, const std::string& message) {
    return "BEGIN NOT ATOMIC IF " + condition + " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '" +
           message + "'; END IF; END";
  };
  struct Case {
    std::string tag;
    bool second_fails, third_fails;
    std::string message;  // empty: stored
  };
  for (const Case& c : std::vector<Case>{{"zz-none", false, false, ""},
                                         {"zz-second", true, false, "second"},
                                         {"zz-both", true, true, "second"},
                                         {"zz-third", false, true, "third"}}) {
    // The first hold sees the line the batch wrote before it; the line after the holds is written only
    // when every hold passed.
    const JsonObject reply = Parsed(
        Ask(*client, Batch({"insert into wxyg set DJID ='" + c.tag + "', S1 = 'before'",
                            hold("(select count(*) from wxyg where DJID = '" + c.tag + "') = 0", "first"),
                            hold(c.second_fails ? "1 = 1" : "1 = 0", "second"),
                            hold(c.third_fails ? "1 = 1" : "1 = 0", "third"),
                            "insert into wxyg set DJID ='" + c.tag + "', S1 = 'after'"})));
    if (c.message.empty()) {
      EXPECT_EQ(reply.GetValue("code"), "200") << c.tag << " " << reply.ToJson();
      EXPECT_EQ(Value("select group_concat(S1 order by ID) from wxyg where DJID = '" + c.tag + "'"),
                "before,after")
          << c.tag;
    } else {
      EXPECT_EQ(reply.GetValue("code"), "400") << c.tag;
      EXPECT_EQ(reply.GetValue("message"), c.message) << c.tag;
      EXPECT_EQ(Value("select count(*) from wxyg where DJID = '" + c.tag + "'"), "0") << c.tag;
    }
  }
}

// --- save keys: a save whose reply was lost, sent again -------------------------------------------

std::string KeyedBatch(const std::vector<std::string>& statements, std::string_view key) {
  std::string request = Batch(statements);
  return request.insert(request.size() - std::string_view("&0xfe=1").size(), "&savekey=" + std::string(key));
}

TEST_F(SqlVerbsProtocolTest, ABatchSentAgainWithItsKeyIsAnsweredAsFirstStoredAndRunsOnce) {
  const std::string kind = NewDocumentKind("SK");
  const std::string part = NewStockedPart(10, 5);
  auto client = LoggedIn();
  const std::string first = Ask(*client, KeyedBatch(DocumentBatch(kind, part, "keyed", "5"), "k-1"));
  ASSERT_EQ(Parsed(first).GetValue("code"), "200") << first;
  // Sent again, also on another connection after a new login: the first reply, and nothing stored or
  // moved again.
  auto again = LoggedIn();
  EXPECT_EQ(Ask(*again, KeyedBatch(DocumentBatch(kind, part, "keyed", "5"), "k-1")), first);
  EXPECT_EQ(Value("select count(*) from wxsj where KID = '" + kind + "'"), "1");
  EXPECT_EQ(Value("select Qty from pjkc where PJID = '" + part + "'"), "15");
  // Another body under the key is another save: refused, nothing stored or moved.
  const JsonObject refused =
      Parsed(Ask(*again, KeyedBatch(DocumentBatch(kind, part, "keyed-again", "5"), "k-1")));
  EXPECT_EQ(refused.GetValue("code"), "400");
  EXPECT_EQ(refused.GetValue("message"), "保存标识已用于另一次保存，未保存！");
  EXPECT_EQ(Value("select count(*) from wxsj where KID = '" + kind + "'"), "1");
  EXPECT_EQ(Value("select Qty from pjkc where PJID = '" + part + "'"), "15");
  // Another key is another save.
  EXPECT_EQ(Parsed(Ask(*client, KeyedBatch(DocumentBatch(kind, part, "other", "5"), "k-2"))).GetValue("code"),
            "200");
  EXPECT_EQ(Value("select count(*) from wxsj where KID = '" + kind + "'"), "2");
}

// A desk asks what became of a save whose reply it lost. A key the host does not hold is kept as "not
// stored", so that the save still on its way under it (the link cut before the host read it) never
// runs; a stored key answers its reply; a key a run still holds is answered once that run ends.
TEST_F(SqlVerbsProtocolTest, TheAskOfAnAbsentKeyFencesItSoTheSaveSentLaterUnderItNeverRuns) {
  const std::string kind = NewDocumentKind("SQ");
  const std::string part = NewStockedPart(10, 5);
  auto client = LoggedIn();
  const auto ask = [&](std::string_view key) {
    return Parsed(Ask(*client, "sign=savekeystate&key=" + std::string(key) + "&0xfe=1"));
  };
  JsonObject answer = ask("k-fenced");
  ASSERT_EQ(answer.GetValue("code"), "200") << answer.ToJson();
  EXPECT_EQ(answer.GetValue("data[0].STATE"), "notstored");

  const JsonObject late =
      Parsed(Ask(*client, KeyedBatch(DocumentBatch(kind, part, "late", "5"), "k-fenced")));
  EXPECT_EQ(late.GetValue("code"), "400");
  EXPECT_EQ(late.GetValue("message"), "连接中断时的这次保存没有完成，数据未保存，不会再执行。");
  EXPECT_EQ(Value("select count(*) from wxsj where KID = '" + kind + "'"), "0") << "the fenced save ran";
  EXPECT_EQ(Value("select Qty from pjkc where PJID = '" + part + "'"), "10");
  EXPECT_EQ(ask("k-fenced").GetValue("data[0].STATE"), "notstored") << "asked again";

  const std::string stored = Ask(*client, KeyedBatch(DocumentBatch(kind, part, "stored", "5"), "k-stored"));
  ASSERT_EQ(Parsed(stored).GetValue("code"), "200") << stored;
  answer = ask("k-stored");
  EXPECT_EQ(answer.GetValue("data[0].STATE"), "stored");
  EXPECT_EQ(answer.GetValue("data[0].REPLY"), stored);

  // A run of the key still under way: the question waits for it, and is told what it stored.
  MysqlConnection run;
  ASSERT_TRUE(Server().ConnectRoot(run, database())) << Server().problem();
  ASSERT_TRUE(run.Begin());
  ASSERT_TRUE(
      run.Execute("insert into savekey (SKEY, DIGEST, SJ, REPLY) values ('k-running', 'd', now(), "
                  "'{\"code\":\"200\",\"message\":\"\"}')"))
      << run.error();
  std::string while_running;
  std::thread asking([&] { while_running = Ask(*client, "sign=savekeystate&key=k-running&0xfe=1"); });
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(run.Commit());
  asking.join();
  EXPECT_EQ(Parsed(while_running).GetValue("data[0].STATE"), "stored") << while_running;
  EXPECT_EQ(Parsed(while_running).GetValue("data[0].REPLY"), R"({"code":"200","message":""})");

  EXPECT_EQ(ask("k' or '1").GetValue("message"), "保存标识无效");
}

// The host's clock set forward a week while saves are in doubt, then the host started again with it: its
// key upkeep (on its own administrator link, at its first cycle that finds the database) lets the keys
// go, and a key let go is never told "not stored" nor run again, whatever the clocks did.
TEST_F(SqlVerbsProtocolTest, KeysOfStoredSavesAreNeverToldNotStoredAfterTheClockJumpsAWeek) {
  const std::string kind = NewDocumentKind("KJ");
  const std::string part = NewStockedPart(10, 5);
  // Push on: the cycle that runs the keys' upkeep, on root's login.
  const std::unique_ptr<HostProcess> jumping = AnotherHost(
      "clock_jump", "[odbc]\nname=root\npassword=" + Server().RootSettings().password + "\n信息推送=真\n");
  HostProcess& host = *jumping;
  ASSERT_NE(host.port(), 0);
  const auto logged_in = [&] {
    return testing_support::LoggedIn(host.port(), testing_support::LoginRequest(database()));
  };
  const auto pin = [&](std::string_view at) {
    std::ofstream(host.TestClockFile(), std::ios::trunc) << at << "\n";
  };
  const auto save = [&](int n) {
    return KeyedBatch(DocumentBatch(kind, part, "jump-" + std::to_string(n), "1"),
                      "k-jump-" + std::to_string(n));
  };
  const auto ask = [](WebSocketClient& client, int n) {
    return Parsed(Ask(client, "sign=savekeystate&key=k-jump-" + std::to_string(n) + "&0xfe=1"));
  };
  const auto stored = [&](int n) {
    return Value("select count(*) from wxsj where KID = '" + kind + "' and KHXM = 'jump-" +
                 std::to_string(n) + "'");
  };
  pin("2031-03-01 15:41:00");
  auto client = logged_in();
  std::map<int, std::string> first;
  for (int n = 1; n <= 3; ++n) {
    first[n] = Ask(*client, save(n));
    ASSERT_EQ(Parsed(first[n]).GetValue("code"), "200") << first[n];
  }
  EXPECT_EQ(Value("select min(SJ) from savekey where SKEY like 'k-jump-%'"), "2031-03-01 15:41:00");

  // A week and a day later on the same host: the keys answer as stored (the upkeep runs once an hour).
  pin("2031-03-09 16:00:00");
  JsonObject answer = ask(*client, 1);
  EXPECT_EQ(answer.GetValue("data[0].STATE"), "stored") << answer.ToJson();
  EXPECT_EQ(Ask(*client, save(2)), first[2]);

  // Started again on that clock: its first cycle that finds the database logged in lets the keys go.
  ASSERT_EQ(host.Stop(), 0);
  ASSERT_TRUE(host.StartAgain());
  client = logged_in();
  const auto end = std::chrono::steady_clock::now() + 90s;
  // The cycle visits the databases a client is logged in to: the client keeps its link alive meanwhile.
  const std::string replies_kept =
      "select count(*) from savekey where SKEY like 'k-jump-%' and REPLY is not null";
  while (Value(replies_kept) != "0" && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(500ms);
    (void)Ask(*client, "sign=select&sql=select 1 as n&0xfe=1");
  }
  ASSERT_EQ(Value(replies_kept), "0") << "the upkeep did not let the keys go: " << host.ErrorLog();
  EXPECT_EQ(Value("select count(*) from savekey where SKEY like 'k-jump-%' and DIGEST = 'expired'"), "3")
      << "the names of the keys let go were not kept";
  // The first key asked before its save is sent again, the others sent again first.
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("key " + std::to_string(n));
    const auto asked = [&] {
      answer = ask(*client, n);
      EXPECT_NE(answer.GetValue("data[0].STATE"), "notstored") << "a stored save told not stored";
      EXPECT_EQ(answer.GetValue("code"), "202") << answer.ToJson();
      EXPECT_EQ(answer.GetValue("message"), kSaveKeyExpiredText);
    };
    if (n == 1) asked();
    // Sent again byte for byte: never run a second time.
    const JsonObject again = Parsed(Ask(*client, save(n)));
    EXPECT_EQ(again.GetValue("code"), "202") << again.ToJson();
    EXPECT_EQ(again.GetValue("message"), kSaveKeyExpiredText);
    EXPECT_EQ(stored(n), "1") << "stored twice";
    asked();
  }
  EXPECT_EQ(Value("select Qty from pjkc where PJID = '" + part + "'"), "13");
  // A key asked about and never held stays "not stored" through the upkeep, and a fresh key still saves.
  EXPECT_EQ(Parsed(Ask(*client, "sign=savekeystate&key=k-jump-never&0xfe=1")).GetValue("data[0].STATE"),
            "notstored");
  EXPECT_EQ(
      Parsed(Ask(*client, KeyedBatch(DocumentBatch(kind, part, "jump-4", "1"), "k-jump-4"))).GetValue("code"),
      "200");
  EXPECT_EQ(stored(4), "1");
  EXPECT_EQ(host.Stop(), 0);
}

// The clock of a machine that lost it, 800 days behind, then put right; later a jump of 401 days
// forward. After each, the host started again on that clock runs its key upkeep: a stored save's key
// keeps its name (its reply may go with its days), so its resend answers its first reply or "expired"
// (202) and never runs again, and it is never told "not stored".
TEST_F(SqlVerbsProtocolTest, KeysOfStoredSavesOutliveAClockPutRightAfterYearsAndAJumpForward) {
  const std::string kind = NewDocumentKind("KY");
  const std::string part = NewStockedPart(10, 5);
  const std::unique_ptr<HostProcess> moving = AnotherHost(
      "clock_years", "[odbc]\nname=root\npassword=" + Server().RootSettings().password + "\n信息推送=真\n");
  HostProcess& host = *moving;
  ASSERT_NE(host.port(), 0);
  const auto days_from_now = [](int days) {
    const std::time_t at = std::time(nullptr) + static_cast<std::time_t>(days) * 24 * 3600;
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text);
  };
  const auto pin = [&](int days) {
    std::ofstream(host.TestClockFile(), std::ios::trunc) << days_from_now(days) << "\n";
  };
  const auto save = [&](int n) {
    return KeyedBatch(DocumentBatch(kind, part, "years-" + std::to_string(n), "1"),
                      "k-years-" + std::to_string(n));
  };
  const auto stored = [&](int n) {
    return Value("select count(*) from wxsj where KID = '" + kind + "' and KHXM = 'years-" +
                 std::to_string(n) + "'");
  };
  std::map<int, std::string> first;
  // Started again on the clock now pinned: the upkeep runs at the first cycle that finds the database.
  const auto restarted_until_upkept = [&](int n) {
    EXPECT_EQ(host.Stop(), 0);
    EXPECT_TRUE(host.StartAgain());
    auto client = testing_support::LoggedIn(host.port(), testing_support::LoginRequest(database()));
    const std::string row =
        "select count(*) from savekey where SKEY = 'k-years-" + std::to_string(n) + "' and REPLY is not null";
    for (auto end = std::chrono::steady_clock::now() + 90s;
         Value(row) != "0" && std::chrono::steady_clock::now() < end;) {
      std::this_thread::sleep_for(500ms);
      (void)Ask(*client, "sign=select&sql=select 1 as n&0xfe=1");
    }
    EXPECT_EQ(Value(row), "0") << "the upkeep never ran: " << host.ErrorLog();
    return client;
  };
  const auto answers_as_stored = [&](WebSocketClient& client, int n) {
    SCOPED_TRACE("key " + std::to_string(n));
    const JsonObject asked =
        Parsed(Ask(client, "sign=savekeystate&key=k-years-" + std::to_string(n) + "&0xfe=1"));
    EXPECT_NE(asked.GetValue("data[0].STATE"), "notstored") << "a stored save told not stored";
    const std::string again = Ask(client, save(n));
    EXPECT_TRUE(again == first[n] || (Parsed(again).GetValue("code") == "202" &&
                                      Parsed(again).GetValue("message") == kSaveKeyExpiredText))
        << again;
    EXPECT_EQ(stored(n), "1") << "stored twice";
    EXPECT_EQ(Value("select count(*) from savekey where SKEY = 'k-years-" + std::to_string(n) + "'"), "1");
  };

  pin(-800);
  {
    auto client = testing_support::LoggedIn(host.port(), testing_support::LoginRequest(database()));
    first[1] = Ask(*client, save(1));
    ASSERT_EQ(Parsed(first[1]).GetValue("code"), "200") << first[1];
  }
  pin(0);
  {
    auto client = restarted_until_upkept(1);
    answers_as_stored(*client, 1);
    first[2] = Ask(*client, save(2));
    ASSERT_EQ(Parsed(first[2]).GetValue("code"), "200") << first[2];
  }
  pin(401);
  {
    auto client = restarted_until_upkept(2);
    answers_as_stored(*client, 1);
    answers_as_stored(*client, 2);
  }
  EXPECT_EQ(host.Stop(), 0);
}

TEST_F(SqlVerbsProtocolTest, AKeyedBatchThatFailedKeepsNoKeySoItsRepeatRuns) {
  const std::string kind = NewDocumentKind("SF");
  const std::string part = NewStockedPart(10, 5);
  auto client = LoggedIn();
  std::vector<std::string> failing = DocumentBatch(kind, part, "failing", "5");
  failing.push_back("insert into no_such_table set ID = 1");
  EXPECT_EQ(Parsed(Ask(*client, KeyedBatch(failing, "k-fail"))).GetValue("code"), "400");
  EXPECT_EQ(Value("select count(*) from savekey where SKEY = 'k-fail'"), "0");
  EXPECT_EQ(
      Parsed(Ask(*client, KeyedBatch(DocumentBatch(kind, part, "fixed", "5"), "k-fail"))).GetValue("code"),
      "200");
  EXPECT_EQ(Value("select KHXM from wxsj where KID = '" + kind + "'"), "fixed");
  // A key that is no plain word is refused before anything runs.
  const JsonObject refused =
      Parsed(Ask(*client, KeyedBatch(DocumentBatch(kind, part, "bad", "5"), "k' or '1")));
  EXPECT_EQ(refused.GetValue("message"), "保存标识无效");
  EXPECT_EQ(Value("select count(*) from wxsj where KID = '" + kind + "'"), "1");
}

TEST_F(SqlVerbsProtocolTest, OneKeySentOnTwoConnectionsAtOnceStoresOnceAndAnswersBothAlike) {
  const std::string kind = NewDocumentKind("SC");
  const std::string part = NewStockedPart(0, 0);
  auto one = LoggedIn();
  auto two = LoggedIn();
  // Root holds the kind's row, so both requests are inside their transactions when it lets go.
  MysqlConnection holder;
  ASSERT_TRUE(Server().ConnectRoot(holder, database())) << Server().problem();
  ASSERT_TRUE(holder.Begin());
  ASSERT_TRUE(holder.Execute("select ID from klb where ID = '" + kind + "' for update"));
  const std::string request = KeyedBatch(DocumentBatch(kind, part, "twice", "1"), "k-race");
  std::string first, second;
  std::thread asking_one([&] { first = Ask(*one, request); });
  std::thread asking_two([&] { second = Ask(*two, request); });
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(holder.Commit());
  asking_one.join();
  asking_two.join();
  EXPECT_EQ(Parsed(first).GetValue("code"), "200") << first;
  EXPECT_EQ(first, second);
  EXPECT_EQ(Value("select count(*) from wxsj where KID = '" + kind + "'"), "1");
  EXPECT_EQ(Value("select Qty from pjkc where PJID = '" + part + "'"), "1");
}

std::string KeyedUpd(std::string_view statement, std::string_view key) {
  return "sign=upd&sql=" + std::string(statement) + "&savekey=" + std::string(key) + "&0xfe=1";
}

TEST_F(SqlVerbsProtocolTest, AnUpdInsertSentAgainWithItsKeyIsAnsweredWithTheFirstIdAndStoredOnce) {
  auto client = LoggedIn();
  const std::string insert = "insert into kfsj (BH, MC) values ('0071', '键仓库')";
  const std::string first = Ask(*client, KeyedUpd(insert, "u-1"));
  const JsonObject stored = Parsed(first);
  ASSERT_EQ(stored.GetValue("code"), "200") << first;
  const std::string id = Value("select ID from kfsj where BH = '0071'");
  EXPECT_EQ(stored.GetValue("data[0].id"), id);
  EXPECT_EQ(stored.GetValue("data[0].affrows"), "1");
  // Sent again after a new login on another connection: the first reply, with the first record's id.
  auto again = LoggedIn();
  EXPECT_EQ(Ask(*again, KeyedUpd(insert, "u-1")), first);
  EXPECT_EQ(Value("select count(*) from kfsj where BH = '0071'"), "1");
  // Another key is another insert, and so is one without a key, as before keys.
  EXPECT_EQ(Parsed(Ask(*client, KeyedUpd(insert, "u-2"))).GetValue("code"), "200");
  EXPECT_EQ(Parsed(Ask(*client, "sign=upd&sql=" + insert + "&0xfe=1")).GetValue("code"), "200");
  EXPECT_EQ(Value("select count(*) from kfsj where BH = '0071'"), "3");
}

TEST_F(SqlVerbsProtocolTest, AKeyedUpdThatFailedKeepsNoKeyAndABadKeyRunsNothing) {
  auto client = LoggedIn();
  // A column the table does not have: the insert fails, and its repeat, mended, runs.
  EXPECT_EQ(Parsed(Ask(*client, KeyedUpd("insert into kfsj (BH, NOSUCH) values ('0072', 1)", "u-fail")))
                .GetValue("code"),
            "400");
  EXPECT_EQ(Value("select count(*) from savekey where SKEY = 'u-fail'"), "0");
  EXPECT_EQ(Parsed(Ask(*client, KeyedUpd("insert into kfsj (BH, MC) values ('0072', '补仓库')", "u-fail")))
                .GetValue("code"),
            "200");
  EXPECT_EQ(Value("select MC from kfsj where BH = '0072'"), "补仓库");
  const JsonObject refused =
      Parsed(Ask(*client, KeyedUpd("insert into kfsj (BH, MC) values ('0073', '坏键')", "u' or '1")));
  EXPECT_EQ(refused.GetValue("message"), "保存标识无效");
  EXPECT_EQ(Value("select count(*) from kfsj where BH = '0073'"), "0");
}

// The keys' table is made by the migrations on the administrator's link, never in a save's path: a keyed
// batch on a database that lost it (an older backup put back) is refused whole and stores nothing.
TEST_F(SqlVerbsProtocolTest, AKeyedBatchOnADatabaseWithoutTheKeyTableIsRefusedAndStoresNothing) {
  const std::string kind = NewDocumentKind("SR");
  const std::string part = NewStockedPart(0, 0);
  auto client = LoggedIn();
  ASSERT_TRUE(root_.Execute("drop table savekey"));
  const JsonObject refused =
      Parsed(Ask(*client, KeyedBatch(DocumentBatch(kind, part, "restored", "1"), "k-restore")));
  EXPECT_EQ(refused.GetValue("code") + " " + refused.GetValue("message"),
            "400 " + std::string(kSaveKeysMissingText));
  EXPECT_EQ(Value("select count(*) from wxsj where KID = '" + kind + "'"), "0");
  EXPECT_EQ(Value("select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() and "
                  "TABLE_NAME = 'savekey'"),
            "0")
      << "made on the client's link";
  // The suite's later tests keep their keys.
  ASSERT_TRUE(EnsureSaveKeyTable(root_)) << root_.error();
}

TEST_F(SqlVerbsProtocolTest, OnlyAWholeQuotedRegisteredNameIsTakenForTheNewId) {
  const std::string kind = NewDocumentKind("WT");
  const std::string part = NewStockedPart(10, 5);
  auto client = LoggedIn();
  struct Case {
    std::string what;
    std::string remark;  // the text of the remark as it stands between its quotes in the statement
    std::string stored;  // what the remark must read afterwards
  };
  const Case cases[] = {
      {"a typed value shaped like a name, before the reference", "_note_ bring the ladder",
       "_note_ bring the ladder"},
      {"a typed text that holds the registered name", "see _jjdid_ here", "see _jjdid_ here"},
      {"a typed value that is exactly a name nobody registered", "_tsdid_", "_tsdid_"},
      {"quotes and backslashes around the name", R"(it\'s \'_jjdid_\' or ''_jjdid_'' \\)",
       R"(it's '_jjdid_' or '_jjdid_' \)"},
      {"an escaped backslash that ends the value", R"(C:\\_jjdid_\\)", R"(C:\_jjdid_\)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> batch = DocumentBatch(kind, part, c.what, "1");
    // The remark comes before the reference, so a reader that stops at the first quoted underscore
    // would take it for the name.
    batch[2] = "insert into wxmx set SM='" + c.remark + "', DJID='_jjdid_', PJID='" + part + "', BH='" +
               c.what + "', S4=\"_jjdid_\"";
    JsonObject saved = Parsed(Ask(*client, Batch(batch)));
    ASSERT_EQ(saved.GetValue("code"), "200") << c.what << ": " << saved.ToJson();
    const std::string id = saved.GetValue("data[0]._jjdid_");
    EXPECT_EQ(Value("select concat(DJID, '|', S4) from wxmx where BH = '" + c.what + "'"), id + "|" + id)
        << c.what;
    EXPECT_EQ(Value("select SM from wxmx where BH = '" + c.what + "'"), c.stored) << c.what;
  }
  // A directive's record id is resolved as before, while a typed number holding a name is kept.
  std::vector<std::string> typed = DocumentBatch(kind, part, "typed number", "1");
  typed[1] = "clBH,_jjdid_,T_jjdid_1," + kind + ",";
  JsonObject saved = Parsed(Ask(*client, Batch(typed)));
  ASSERT_EQ(saved.GetValue("code"), "200") << saved.ToJson();
  EXPECT_EQ(Value("select BH from wxsj where ID = '" + saved.GetValue("data[0]._jjdid_") + "'"), "T_jjdid_1");
}

TEST_F(SqlVerbsProtocolTest, AFailureAtAnyStatementOfABatchLeavesNothingBehind) {
  const std::string kind = NewDocumentKind("WF");
  const std::string part = NewStockedPart(10, 5);
  auto client = LoggedIn();
  struct Case {
    std::string what;
    std::size_t at;           // the statement replaced, counted from 0
    std::string replacement;  // appended instead when `at` is past the end
  };
  const Case cases[] = {
      {"a refused first statement", 0, "insert into wxsj set NOSUCH='1'"},
      {"a numbering directive for a kind of 0", 1, "clBH,_jjdid_,[自动],0,"},
      {"a line that MariaDB refuses", 2, "insert into wxmx set NOSUCH='_jjdid_'"},
      {"a stock line with six parts", 3, "_pjkc,1," + part + ",5,8,3"},
      {"an unguarded update after the stock moved", 5, "update pjkc set Qty = 0"},
      {"a failing statement at the end", 5, "insert into nosuch values (1)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> batch = DocumentBatch(kind, part, "failed", "5");
    if (c.at < batch.size()) {
      batch[c.at] = c.replacement;
    } else {
      batch.push_back(c.replacement);
    }
    const std::string reply = Ask(*client, Batch(batch));
    EXPECT_EQ(Parsed(reply).GetValue("code"), "400") << c.what << ": " << reply;
    EXPECT_EQ(Value("select count(*) from wxsj where KHXM = 'failed'"), "0") << c.what;
    EXPECT_EQ(Value("select count(*) from wxmx where BH = 'failed'"), "0") << c.what;
    EXPECT_EQ(Value("select concat(Qty, ' ', Price) from pjkc where PJID = '" + part + "'"), "10 5")
        << c.what;
  }
  // The next save numbers from where the committed ones stopped.
  ASSERT_EQ(Parsed(Ask(*client, Batch(DocumentBatch(kind, part, "after", "1")))).GetValue("code"), "200");
  EXPECT_EQ(Value("select BH from wxsj where KHXM = 'after'"), "WF0001");
}

// A value that MariaDB would cut, read as a number though it is none, or not hold in gbk ends the save,
// wherever its statement stands in the batch (alone, or among statements sent together), and the reply
// names table and column; the conversions the system relies on are stored as before.
TEST_F(SqlVerbsProtocolTest, AValueTheDatabaseWouldChangeEndsTheSaveNamingItsColumn) {
  auto client = LoggedIn();
  std::string too_long;
  for (int i = 0; i < 151; ++i) too_long += "说";
  struct Refused {
    std::string what, table, assignment, message;
  } const refused[] = {
      {"a text one character longer than its column", "wxsj", "JFSM='" + too_long + "'",
       "【wxsj.JFSM】最多 150 个字符，不能保存！"},
      {"letters before digits in a number column", "wxsj", "JCF='abc12'", "【wxsj.JCF】不是数字，不能保存！"},
      {"digits before letters in a number column", "wxmx", "JE='12abc'", "【wxmx.JE】不是数字，不能保存！"},
      {"a full-width blank before digits", "wxmx", "SL='\u30005'", "【wxmx.SL】不是数字，不能保存！"},
      {"a number out of its column's range", "wxsj", "DYCS='99999999999'",
       "【wxsj.DYCS】超出了能保存的范围，不能保存！"},
      {"a character outside gbk", "wxmx", "S2='refused \U0001F600'",
       "【wxmx.S2】有数据库不能保存的字符（如表情符号），不能保存！"},
  };
  // Where the statement stands: 0 the head (followed by its id query), 1 a line among lines, 3 the last.
  for (const Refused& r : refused) {
    for (int at : {0, 1, 3}) {
      const std::string where = r.what + " at statement " + std::to_string(at);
      std::vector<std::string> batch{"_jjdid_ insert into wxsj set KHXM='refused'",
                                     "insert into wxmx set DJID='_jjdid_', BH='refused'",
                                     "insert into wxmx set DJID='_jjdid_', BH='refused'",
                                     "update wxsj set BZ='refused' where ID='_jjdid_'"};
      if (r.table == "wxmx" && at != 1) continue;
      if (r.table == "wxsj" && at == 1) continue;
      if (at == 0) batch[0] += ", " + r.assignment;
      if (at == 1) batch[1] += ", " + r.assignment;
      if (at == 3) batch[3] = "update wxsj set BZ='refused', " + r.assignment + " where ID='_jjdid_'";
      EXPECT_EQ(Ask(*client, Batch(batch)), BuildReply("400", r.message)) << where;
      EXPECT_EQ(Value("select count(*) from wxsj where KHXM='refused'"), "0") << where;
      EXPECT_EQ(Value("select count(*) from wxmx where BH like 'refused%'"), "0") << where;
    }
    // The same statement as `upd`: refused, and nothing of it stays.
    const std::string mark = r.table == "wxmx" ? "SM" : "BZ";
    EXPECT_EQ(Ask(*client, "sign=upd&sql=insert into " + r.table + " set " + mark + "='upd refused', " +
                               r.assignment + "&0xfe=1"),
              BuildReply("400", r.message))
        << r.what;
    EXPECT_EQ(Value("select count(*) from " + r.table + " where " + mark + "='upd refused'"), "0") << r.what;
  }
  // An update of a stored row through `upd`: refused, the row as it was.
  const std::string order = Value("select max(ID) from wxsj");
  ASSERT_TRUE(root_.Execute("update wxsj set JCF='7' where ID='" + order + "'")) << root_.error();
  EXPECT_EQ(Ask(*client, "sign=upd&sql=update wxsj set JCF='12abc' where ID='" + order + "'&0xfe=1"),
            BuildReply("400", "【wxsj.JCF】不是数字，不能保存！"));
  EXPECT_EQ(Value("select JCF from wxsj where ID='" + order + "'"), "7");

  // '' and a blank into a number column read as 0, '' into a date column as the zero date, and a date
  // with its time into a date column as its date: stored as before, in a batch and through `upd`.
  const JsonObject saved = Parsed(Ask(
      *client, Batch({"_jjdid_ insert into wxsj set KHXM='accepted', JCF='', D1=''",
                      "insert into wxmx set DJID='_jjdid_', BH='accepted', JE=' ', RQ='2031-05-06 10:11:12'",
                      "insert into wxmx set DJID='_jjdid_', BH='accepted', JE='', SL='3', RQ=''",
                      "update wxsj set WXF='', BZ='accepted' where ID='_jjdid_'"})));
  ASSERT_EQ(saved.GetValue("code"), "200") << saved.ToJson();
  EXPECT_EQ(Value("select concat_ws('/', JCF, WXF, D1, BZ) from wxsj where ID='" +
                  saved.GetValue("data[0]._jjdid_") + "'"),
            "0/0/0000-00-00 00:00:00/accepted");
  EXPECT_EQ(Value("select group_concat(concat_ws('/', JE, RQ, SL) order by ID separator ' ') from wxmx "
                  "where BH='accepted'"),
            "0/2031-05-06 0/0000-00-00/3");
  const JsonObject inserted =
      Parsed(Ask(*client, "sign=upd&sql=insert into wxsj set KHXM='upd accepted', JCF=' ', D1='', JFSM='" +
                              too_long.substr(3) + "'&0xfe=1"));
  ASSERT_EQ(inserted.GetValue("code"), "200") << inserted.ToJson();
  EXPECT_EQ(Value("select concat_ws('/', JCF, D1, char_length(JFSM)) from wxsj where ID='" +
                  inserted.GetValue("data[0].id") + "'"),
            "0/0000-00-00 00:00:00/150");
}

// '' into a number column (which nearly every new record carries) is read with the statement that
// stored it, in the same exchange: the save runs once, so two saves in a row take consecutive ids.
TEST_F(SqlVerbsProtocolTest, ASaveWithBlankNumbersRunsOnceSoItsIdsFollowEachOther) {
  auto client = LoggedIn();
  std::vector<std::string> heads;
  for (int save = 0; save < 2; ++save) {
    const JsonObject saved = Parsed(
        Ask(*client, Batch({"_jjdid_ insert into wxsj set KHXM='blank numbers', JCF='', WXF='', D1=''",
                            "insert into wxmx set DJID='_jjdid_', BH='blank numbers', JE='', SL='', RQ=''",
                            "insert into wxmx set DJID='_jjdid_', BH='blank numbers', JE='', SL='2'",
                            "update wxsj set BZ='blank numbers', YHHJ='' where ID='_jjdid_'"})));
    ASSERT_EQ(saved.GetValue("code"), "200") << saved.ToJson();
    heads.push_back(saved.GetValue("data[0]._jjdid_"));
  }
  EXPECT_EQ(std::stoll(heads[1]), std::stoll(heads[0]) + 1);
  // The lines too: a run taken back would have burnt one id per line.
  EXPECT_EQ(Value("select group_concat(ID - (select min(ID) from wxmx where BH='blank numbers') order by ID) "
                  "from wxmx "
                  "where BH='blank numbers'"),
            "0,1,2,3");
  EXPECT_EQ(
      Value(
          "select count(*) from wxsj where KHXM='blank numbers' and BZ='blank numbers' and JCF=0 and YHHJ=0"),
      "2");
  // A single upd of the same kind takes the next id as well.
  const JsonObject inserted =
      Parsed(Ask(*client, "sign=upd&sql=insert into wxsj set KHXM='blank numbers', JCF='', WXF=''&0xfe=1"));
  ASSERT_EQ(inserted.GetValue("code"), "200") << inserted.ToJson();
  EXPECT_EQ(std::stoll(inserted.GetValue("data[0].id")), std::stoll(heads[1]) + 1);
}

// A value that warns though nothing in its statement is blank (a date with its time into a date
// column): the save runs once more, reads the warning, takes the value and answers the row it stored;
// the connection then reads every statement's warnings, so its next save runs once.
TEST_F(SqlVerbsProtocolTest, ASaveWhoseWarningWasNotForeseenRunsAgainOnceAndIsStoredOnce) {
  auto client = LoggedIn();
  const std::vector<std::string> save{
      "_jjdid_ insert into wxsj set KHXM='unforeseen'",
      "insert into wxmx set DJID='_jjdid_', BH='unforeseen', RQ='2031-05-06 10:11:12'",
      "update wxsj set BZ='unforeseen' where ID='_jjdid_'"};
  std::vector<long long> heads;
  for (int round = 0; round < 2; ++round) {
    const JsonObject saved = Parsed(Ask(*client, Batch(save)));
    ASSERT_EQ(saved.GetValue("code"), "200") << saved.ToJson();
    heads.push_back(std::stoll(saved.GetValue("data[0]._jjdid_")));
    EXPECT_EQ(Value("select concat_ws('/', w.BZ, m.RQ) from wxsj w join wxmx m on m.DJID=w.ID where w.ID='" +
                    std::to_string(heads.back()) + "'"),
              "unforeseen/2031-05-06")
        << round;
  }
  EXPECT_EQ(heads[1], heads[0] + 1);
  EXPECT_EQ(Value("select count(*) from wxsj where KHXM='unforeseen'"), "2");
  EXPECT_EQ(Value("select count(*) from wxmx where BH='unforeseen'"), "2");
}

// Every verb that runs a client's or a peer's statement stores what was sent or nothing: a write
// through a query verb, `readblob`, a statement that opens with a comment, a compound statement and
// `callershow` pass the same look at their values, in a transaction that the refusal takes back.
TEST_F(SqlVerbsProtocolTest, EveryVerbThatRunsAStatementStoresWhatWasSentOrNothing) {
  auto client = LoggedIn();
  ASSERT_TRUE(root_.Execute("insert into wxsj set KHXM='every verb', JFSM='as stored'")) << root_.error();
  const std::string order = std::to_string(root_.last_insert_id());
  std::string too_long;
  for (int i = 0; i < 151; ++i) too_long += "说";
  const std::string cut = "update wxsj set JFSM='" + too_long + "' where ID='" + order + "'";
  const std::string refusal = "【wxsj.JFSM】最多 150 个字符，不能保存！";
  // The query verbs read only: MariaDB refuses their writes, whatever their form.
  const std::string read_only = std::string(kQueryVerbWriteRefusal);
  struct Case {
    std::string what, request, code, message;
  } const cases[] = {
      {"select", "sign=select&sql=" + cut + "&0xfe=1", "300", NotOnTheReadList("UPDATE")},
      {"selectpc", "sign=selectpc&sql=" + cut + "&0xfe=1", "300", NotOnTheReadList("UPDATE")},
      {"selectpcmap", "sign=selectpcmap&sql=" + cut + "&0xfe=1", "300", NotOnTheReadList("UPDATE")},
      {"readblob", "sign=readblob&sql=" + cut + "&0xfe=1", "300", NotOnTheReadList("UPDATE")},
      {"select, insert", "sign=select&sql=insert into wxsj set KHXM='every verb', JCF='abc12'&0xfe=1", "300",
       NotOnTheReadList("INSERT")},
      {"upd after a comment", "sign=upd&sql=/* note */ " + cut + "&0xfe=1", "400", refusal},
      {"select after a comment", "sign=select&sql=-- note\n" + cut + "&0xfe=1", "300",
       NotOnTheReadList("UPDATE")},
      {"select in a versioned comment", "sign=select&sql=/*!100000 " + cut + " */&0xfe=1", "300",
       std::string(kExecutableCommentRefusal)},
      // On the list, a locking read: MariaDB's read-only session refuses it, the second net behind the list.
      {"select, a locking read",
       "sign=select&sql=select * from wxsj where ID='" + order + "' for update&0xfe=1", "300", read_only},
      {"upd, a compound that writes",
       "sign=upd&sql=BEGIN NOT ATOMIC update wxsj set JFSM='short' where ID='" + order + "'; END&0xfe=1",
       "400", NotOnTheUpdList("BEGIN")},
      {"a batch, a compound that writes",
       Batch(
           {"update wxsj set BZ='every verb' where ID='" + order + "'",
            "BEGIN NOT ATOMIC IF 1 THEN update wxsj set JFSM='short' where ID='" + order + "'; END IF; END"}),
       "400", NotOnTheBatchList("BEGIN")},
  };
  for (const Case& c : cases) {
    const JsonObject reply = Parsed(Ask(*client, c.request));
    EXPECT_EQ(reply.GetValue("code"), c.code) << c.what << ": " << reply.ToJson();
    EXPECT_EQ(reply.GetValue("message"), c.message) << c.what;
    EXPECT_EQ(Value("select concat(JFSM, '/', ifnull(BZ, '')) from wxsj where ID='" + order + "'"),
              "as stored/")
        << c.what;
    EXPECT_EQ(Value("select count(*) from wxsj where KHXM='every verb'"), "1") << c.what;
  }
  // A peer opens no transaction of its own: each statement of `upd` is its own, each batch the host's.
  EXPECT_EQ(Parsed(Ask(*client, "sign=upd&sql=start transaction&0xfe=1")).GetValue("message"),
            NotOnTheUpdList("START"));
  EXPECT_EQ(Parsed(Ask(*client, "sign=upd&sql=" + cut + "&0xfe=1")).GetValue("message"), refusal);
  EXPECT_EQ(Parsed(Ask(*client, "sign=upd&sql=commit&0xfe=1")).GetValue("message"),
            NotOnTheUpdList("COMMIT"));
  EXPECT_EQ(Value("select concat(JFSM, '/', ifnull(BZ, '')) from wxsj where ID='" + order + "'"),
            "as stored/");

  // The caller-ID box's report of a call whose recording path is longer than its column: no call row
  // stays for a popup that has no id.
  const JsonObject call = Parsed(Ask(*client, "sign=callershow&phone=13800000077&line=1&fx=0&recordfile=/" +
                                                  std::string(250, 'r') + "&0xfe=1"));
  EXPECT_EQ(call.GetValue("code"), "300") << call.ToJson();
  EXPECT_EQ(call.GetValue("message"), "【ldrz.LYWJ】最多 250 个字符，不能保存！");
  EXPECT_EQ(Value("select count(*) from ldrz where LDHM='13800000077'"), "0");

  // What fits is stored and committed through the verbs that write, and the desk's holds still run.
  EXPECT_EQ(Parsed(Ask(*client, "sign=upd&sql=/* a note */ update wxsj set JFSM='through upd' where ID='" +
                                    order + "'&0xfe=1"))
                .GetValue("code"),
            "200");
  EXPECT_EQ(Value("select JFSM from wxsj where ID='" + order + "'"), "through upd");
  const JsonObject held = Parsed(Ask(
      *client,
      Batch({"BEGIN NOT ATOMIC IF (select count(*) from wxsj where ID='" + order +
                 "' and replace(ifnull(BZ,''),'\\r','') = '' for update) = 0 THEN SIGNAL SQLSTATE '45000' "
                 "SET MESSAGE_TEXT = 'gone'; END IF; END",
             "/* after a hold */ update wxsj set BZ='held' where ID='" + order + "'"})));
  EXPECT_EQ(held.GetValue("code"), "200") << held.ToJson();
  EXPECT_EQ(Value("select BZ from wxsj where ID='" + order + "'"), "held");
  const JsonObject called =
      Parsed(Ask(*client, "sign=callershow&phone=13800000077&line=1&fx=0&recordfile=/r.wav&0xfe=1"));
  EXPECT_EQ(called.GetValue("code"), "200") << called.ToJson();
  EXPECT_EQ(Value("select LYWJ from ldrz where LDHM='13800000077'"), "/r.wav");
}

// A write passes the net in whatever form of the list it comes (a parenthesised table, an insert from a
// select or answering rows), and an insert of a sheet whose warnings outnumber what SHOW WARNINGS shows by
// default is read to its last warning; the forms off the list (SET STATEMENT, a versioned comment, a
// compound that writes) are refused unread. Each is refused on every verb, and nothing stays.
TEST_F(SqlVerbsProtocolTest, EveryFormOfAWriteRefusesACutValueAndStoresNothing) {
  auto client = LoggedIn();
  ASSERT_TRUE(root_.Execute("insert into wxsj set KHXM='net form', JFSM='as stored'")) << root_.error();
  const std::string order = std::to_string(root_.last_insert_id());
  std::string too_long;
  for (int i = 0; i < 151; ++i) too_long += "说";
  const std::string cut = "JFSM='" + too_long + "'";
  const std::string refusal = "【wxsj.JFSM】最多 150 个字符，不能保存！";
  // 100 orders with '' in a date and a number column (two warnings each) and a phone one character
  // over its column at row 70, after the 64 warnings a session shows by default.
  const std::string phone_length = Value(
      "select CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS where TABLE_SCHEMA = database() "
      "and TABLE_NAME = 'wxsj' and COLUMN_NAME = 'GDDH'");
  std::string sheet = "insert into wxsj (KHXM, GDDH, D1, JCF) values ";
  for (int row = 1; row <= 100; ++row) {
    sheet += std::string(row > 1 ? "," : "") + "('net sheet','" +
             (row == 70 ? std::string(std::stoul(phone_length) + 1, '9') : std::string("13800000000")) +
             "','','')";
  }
  const std::string sheet_refusal = "【wxsj.GDDH】第 70 行，最多 " + phone_length + " 个字符，不能保存！";
  struct Form {
    std::string what, statement, message;
    bool refused_unread = false;  // refused by the reader before it runs, whatever the verb
  } const forms[] = {
      {"an UPDATE of a parenthesised table", "UPDATE (wxsj) SET " + cut + " where ID='" + order + "'",
       refusal},
      {"INSERT ... SELECT", "insert into wxsj (KHXM, JFSM) select 'net form', '" + too_long + "'", refusal},
      {"INSERT ... RETURNING", "insert into wxsj set KHXM='net form', " + cut + " returning ID", refusal},
      {"SET STATEMENT ... FOR UPDATE",
       "SET STATEMENT max_statement_time=10 FOR UPDATE wxsj SET " + cut + " where ID='" + order + "'",
       "主机不执行客户端发来的 SET 语句", true},
      {"a versioned comment this server skips",
       "/*!999999 select 1 */ update wxsj set " + cut + " where ID='" + order + "'",
       std::string(kExecutableCommentRefusal), true},
      {"UPDATE (t) in a compound",
       "BEGIN NOT ATOMIC UPDATE (wxsj) SET " + cut + " WHERE ID='" + order + "'; END",
       "主机不执行客户端发来的 BEGIN 语句", true},
      {"a sheet of 100 rows", sheet, sheet_refusal},
  };
  for (const Form& form : forms) {
    for (const VerbRequest& verb : ThroughEachVerb(form.statement, order, "net form")) {
      const std::string where = form.what + " through " + verb.verb;
      const JsonObject reply = Parsed(Ask(*client, verb.request));
      EXPECT_EQ(reply.GetValue("code"), verb.code) << where << ": " << reply.ToJson();
      // A write is off the list of `select`; a form off every list is refused unsent.
      const std::string message = !form.refused_unread && verb.verb == "select"
                                      ? std::string("主机不执行客户端发来的 ")
                                      : form.message;
      EXPECT_NE(reply.GetValue("message").find(message), std::string::npos)
          << where << ": " << reply.ToJson();
      EXPECT_EQ(Value("select concat(JFSM, '/', ifnull(BZ, '')) from wxsj where ID='" + order + "'"),
                "as stored/")
          << where;
      EXPECT_EQ(Value("select count(*) from wxsj where KHXM in ('net form', 'net sheet')"), "1") << where;
    }
  }
}

// A client's text is taken only as MariaDB reads it and only from its verb's list: an executable comment of
// any version hides nothing (the whole text is refused), and a statement not on the list (SET of any kind,
// transaction control, structure, sessions, accounts, files, compounds but the hold) is refused naming its
// first word. Each form through `select`, `upd` and a batch: refused, nothing stored (nor the batch's
// statement before it), the table's engine unchanged, the other desk's session still there, and the session
// settings the same at the next request.
TEST_F(SqlVerbsProtocolTest, EveryFormNotOnTheListIsRefusedThroughEachVerbAndChangesNothing) {
  auto client = LoggedIn();
  auto other = LoggedIn();
  ASSERT_TRUE(root_.Execute("insert into wxsj set KHXM='not on the list', JFSM='as stored'"))
      << root_.error();
  const std::string order = std::to_string(root_.last_insert_id());
  ASSERT_TRUE(root_.Execute("create or replace table peer_lines (line longblob) engine=InnoDB"))
      << root_.error();
  ASSERT_TRUE(
      root_.Execute("create or replace procedure net_cut(id int) begin update wxsj set JFSM=repeat('长', "
                    "300) where ID = id; do 1; end"))
      << root_.error();
  std::string too_long;
  for (int i = 0; i < 300; ++i) too_long += "长";
  const std::string cut = "UPDATE wxsj SET JFSM='" + too_long + "' WHERE ID='" + order + "'";
  const std::string other_session =
      Parsed(Ask(*other, "sign=select&sql=select connection_id() as id&0xfe=1")).GetValue("data[0].id");
  ASSERT_FALSE(other_session.empty());
  const std::string accounts = "'" + (host_->folder() / std::string(kCompanyAccountFileName)).string() + "'";
  const std::string settings_query =
      "sign=select&sql=select concat_ws('/', @@sql_select_limit, @@completion_type, @@tx_read_only + 0, "
      "@@autocommit + 0, @@sql_mode, @@character_set_client, @@max_error_count, "
      "@@session_track_system_variables, @@timestamp between unix_timestamp(sysdate()) - 60 and "
      "unix_timestamp(sysdate()) + 60) as s&0xfe=1";
  const std::string settings = Parsed(Ask(*client, settings_query)).GetValue("data[0].s");
  ASSERT_EQ(settings, "18446744073709551615/NO_CHAIN/1/1//utf8mb4/65535/*/1");
  const std::string executable = "可执行注释";
  struct Form {
    std::string what, statement, names;  // `names`: what the refusal names (its first word, or the comment)
  } const forms[] = {
      // Executable comments of every kind and version, whatever they hold.
      {"a skipped and a run versioned comment", "/*!99999 SELECT 1 */ /*!50000 " + cut + " */", executable},
      {"quotes inside skipped versioned comments", "/*!99999 '*/ /*!50000 " + cut + " */ /*!99999 '*/",
       executable},
      {"START TRANSACTION in a versioned comment", "select 1 /*!50000 ; START TRANSACTION READ WRITE */",
       executable},
      {"ALTER TABLE in a versioned comment", "/*!50000 ALTER TABLE kfsj ENGINE=MyISAM */", executable},
      {"KILL in a MariaDB comment", "/*M!100000 KILL " + other_session + " */", executable},
      {"a versioned comment without a version", "/*!UPDATE*/ wxsj SET JFSM='x' WHERE ID='" + order + "'",
       executable},
      {"SET STATEMENT hidden in versioned comments",
       "/*!99999 '*/ /*!50000 SET STATEMENT tx_read_only=0 FOR */ " + cut + " /*!99999 '*/", executable},
      {"a compound's write in versioned comments",
       "BEGIN NOT ATOMIC /*!99999 '*/ /*!50000 " + cut +
           "; */ /*!99999 '*/ DO (SELECT count(*) FROM kfsj); END",
       executable},
      // Not on the list.
      {"KILL", "KILL " + other_session, "KILL"},
      {"CREATE TABLE", "CREATE TABLE peer_made (line longblob) ENGINE=MyISAM", "CREATE"},
      {"ALTER TABLE", "ALTER TABLE kfsj ENGINE=MyISAM", "ALTER"},
      {"COMMIT", "COMMIT", "COMMIT"},
      {"START TRANSACTION", "START TRANSACTION READ WRITE", "START"},
      {"SET PASSWORD", "SET PASSWORD = PASSWORD('peer')", "SET"},
      {"SET session_track_system_variables", "SET session_track_system_variables=''", "SET"},
      {"SET sql_mode and max_error_count", "SET sql_mode='NO_BACKSLASH_ESCAPES', max_error_count=0", "SET"},
      {"SET completion_type", "SET completion_type=1", "SET"},
      {"SET SESSION sql_select_limit", "SET SESSION sql_select_limit=1", "SET"},
      {"SET timestamp", "SET timestamp=2000000000", "SET"},
      {"SET STATEMENT ... FOR UPDATE", "SET STATEMENT tx_read_only=0 FOR " + cut, "SET"},
      {"a compound that writes", "BEGIN NOT ATOMIC " + cut + "; DO (SELECT count(*) FROM kfsj); END",
       "BEGIN"},
      {"a compound answering rows", "BEGIN NOT ATOMIC SELECT 1; END", "BEGIN"},
      {"TRUNCATE", "TRUNCATE TABLE savekey", "TRUNCATE"},
      {"HANDLER", "HANDLER kfsj OPEN", "HANDLER"},
      {"LOAD DATA LOCAL", "LOAD DATA LOCAL INFILE " + accounts + " INTO TABLE peer_lines", "LOAD"},
      {"CALL", "CALL net_cut(" + order + ")", "CALL"},
      {"GRANT", "GRANT SELECT ON mysql.* TO CURRENT_USER()", "GRANT"},
      {"two statements", "select 1; " + cut, "一条语句"},
      {"a comment left open", "select 1 /* " + cut, "没有闭合"},
  };
  for (const Form& form : forms) {
    for (const VerbRequest& verb : ThroughEachVerb(form.statement, order, "changed")) {
      const std::string what = form.what + " through " + verb.verb;
      const JsonObject reply = Parsed(Ask(*client, verb.request));
      EXPECT_EQ(reply.GetValue("code"), verb.code) << what << ": " << reply.ToJson();
      const bool first_word = std::isupper(static_cast<unsigned char>(form.names[0]));
      const std::string expected = first_word ? "主机不执行客户端发来的 " + form.names + " 语句" : form.names;
      EXPECT_NE(reply.GetValue("message").find(expected), std::string::npos)
          << what << ": " << reply.ToJson();
      EXPECT_EQ(Value("select concat(JFSM, '/', ifnull(BZ, '')) from wxsj where ID='" + order + "'"),
                "as stored/")
          << what;
      EXPECT_EQ(Value("select count(*) from peer_lines"), "0") << what;
      EXPECT_EQ(Value("select group_concat(ENGINE) from information_schema.TABLES where TABLE_SCHEMA = "
                      "database() and TABLE_NAME in ('kfsj', 'peer_made')"),
                "InnoDB")
          << what;
      EXPECT_EQ(Parsed(Ask(*client, settings_query)).GetValue("data[0].s"), settings) << what;
    }
  }
  // The other desk's session still runs, and this one's saves are stored and committed.
  EXPECT_EQ(Parsed(Ask(*other, "sign=select&sql=select connection_id() as id&0xfe=1")).GetValue("data[0].id"),
            other_session);
  EXPECT_EQ(Parsed(Ask(*client, "sign=upd&sql=insert into wxsj set KHXM='after the list refusals'&0xfe=1"))
                .GetValue("code"),
            "200");
  EXPECT_EQ(Value("select count(*) from wxsj where KHXM='after the list refusals'"), "1");
  ASSERT_TRUE(root_.Execute("drop procedure net_cut")) << root_.error();
  ASSERT_TRUE(root_.Execute("drop table peer_lines")) << root_.error();
}

// Tables are emptied by the host on its own login, at one moment, and start their ID counters again; only
// plain names of the client's company tables that exist, never the host's own, and never while the client
// holds table locks on its own link (the host's lock would wait on them while the client waits). Only for
// the system rebuild's right (the built-in administrator here) or a desk whose restore holds the database:
// an operator with neither empties nothing until the desk takes its restore's hold.
TEST_F(SqlVerbsProtocolTest, TheHostEmptiesNamedCompanyTablesButNotItsOwn) {
  ASSERT_TRUE(
      root_.Execute("create or replace table peer_empty (ID int auto_increment primary key, MC varchar(5)) "
                    "engine=InnoDB"))
      << root_.error();
  ASSERT_TRUE(root_.Execute("create or replace table peer_empty2 like peer_empty")) << root_.error();
  // Company tables, as a migration that adds one grants it to the company account.
  ASSERT_TRUE(root_.Execute("grant select, insert, update, delete on peer_empty to " +
                            testing_support::AccountText(database())))
      << root_.error();
  ASSERT_TRUE(root_.Execute("grant select, insert, update, delete on peer_empty2 to " +
                            testing_support::AccountText(database())))
      << root_.error();
  const auto fill = [&] {
    ASSERT_TRUE(root_.Execute("insert into peer_empty (MC) values ('a'), ('b'), ('c')")) << root_.error();
    ASSERT_TRUE(root_.Execute("insert into peer_empty2 (MC) values ('a')")) << root_.error();
  };
  fill();
  ASSERT_TRUE(root_.Execute("insert into savekey (SKEY, DIGEST, SJ) values ('k-empty', '', now())"))
      << root_.error();
  auto before_login = Connect();
  EXPECT_EQ(Parsed(Ask(*before_login, "sign=emptytables&tables=peer_empty&0xfe=1")).GetValue("code"), "400");
  auto client = LoggedIn();
  const auto rows = [&] {
    return Value(
        "select concat((select count(*) from peer_empty), '/', (select count(*) from peer_empty2), '/', "
        "(select count(*) from savekey where SKEY='k-empty'))");
  };
  const struct {
    std::string what, tables, code, message;  // `message`: a part of the refusal
  } refusals[] = {
      {"the host's own table", "peer_empty,savekey", "300", "主机自己的表"},
      {"a table in any case of the host's own", "SaveKey", "300", "主机自己的表"},
      {"a table that is not there", "peer_empty,peer_none", "400", "peer_none 不存在"},
      {"a name that is no plain name", "peer_empty;drop table kfsj", "400", "表名无效"},
      {"a name of another database", "mysql.user", "400", "表名无效"},
      {"no name", "", "400", "表名无效"},
  };
  for (const auto& r : refusals) {
    const JsonObject reply = Parsed(Ask(*client, "sign=emptytables&tables=" + r.tables + "&0xfe=1"));
    EXPECT_EQ(reply.GetValue("code"), r.code) << r.what << ": " << reply.ToJson();
    EXPECT_NE(reply.GetValue("message").find(r.message), std::string::npos)
        << r.what << ": " << reply.ToJson();
    EXPECT_EQ(rows(), "3/1/1") << r.what;
  }
  // The client's own link holds no table lock past its batch, so nothing of it stands in the way.
  EXPECT_EQ(Parsed(Ask(*client, "sign=upd&sql=LOCK TABLES peer_empty WRITE&0xfe=1")).GetValue("code"), "400");
  ASSERT_EQ(Parsed(Ask(*client, Batch({"LOCK TABLES peer_empty WRITE", "select 1 from peer_empty"})))
                .GetValue("code"),
            "200");

  const JsonObject emptied = Parsed(Ask(*client, "sign=emptytables&tables=peer_empty, peer_empty2&0xfe=1"));
  EXPECT_EQ(emptied.GetValue("code"), "200") << emptied.ToJson();
  EXPECT_EQ(rows(), "0/0/1");
  // The ID counter starts again.
  ASSERT_EQ(Parsed(Ask(*client, "sign=upd&sql=insert into peer_empty (MC) values ('new')&0xfe=1"))
                .GetValue("data[0].id"),
            "1");
  ASSERT_TRUE(root_.Execute("delete from savekey where SKEY='k-empty'")) << root_.error();

  ASSERT_TRUE(root_.Execute("delete from peer_empty")) << root_.error();
  fill();
  ASSERT_TRUE(
      root_.Execute("insert into ygsj (BH, MC, MM, CZY, XS, QX) values ('et1', 'E1', '1', '真', '', "
                    "'#0000=1#1131=0')"))
      << root_.error();
  auto restorer =
      testing_support::LoggedIn(host_->port(), testing_support::LoginRequest(database(), "et1", "1"));
  const std::string both = "sign=emptytables&tables=peer_empty, peer_empty2&0xfe=1";
  const JsonObject unheld = Parsed(Ask(*restorer, both));
  EXPECT_EQ(unheld.GetValue("code"), "400") << unheld.ToJson();
  EXPECT_EQ(unheld.GetValue("message"), "此连接没有开始恢复数据库，操作员也没有系统重建的权限，不能清空表！");
  EXPECT_EQ(rows(), "3/1/0");
  // The desk's restore takes its hold, which ends every other link in the database (the test's own too).
  const JsonObject held = Parsed(Ask(*restorer, "sign=migratedb&stage=hold&0xfe=1"));
  ASSERT_EQ(held.GetValue("code"), "200") << held.ToJson();
  (void)root_.Query("select 1");
  if (root_.lost()) ASSERT_TRUE(root_.Reconnect()) << root_.error();
  const JsonObject restoring = Parsed(Ask(*restorer, both));
  EXPECT_EQ(restoring.GetValue("code"), "200") << restoring.ToJson();
  EXPECT_EQ(rows(), "0/0/0");
  std::string record;
  for (std::string_view name : CompanyMigrationNames())
    record += (record.empty() ? "" : ",") + std::string(name);
  const JsonObject restored = Parsed(Ask(
      *restorer, "sign=migratedb&stage=restored&record=" + record + "&0xfe=1", std::chrono::seconds(120)));
  ASSERT_EQ(restored.GetValue("code"), "200") << restored.ToJson();
  ASSERT_TRUE(root_.Execute("delete from ygsj where BH = 'et1'")) << root_.error();
  // A dropped table keeps its grants: taken back, so that the account holds only its company's rights.
  for (const char* table : {"peer_empty", "peer_empty2"}) {
    ASSERT_TRUE(root_.Execute("revoke all privileges on " + std::string(table) + " from " +
                              testing_support::AccountText(database())))
        << root_.error();
  }
  ASSERT_TRUE(root_.Execute("drop table peer_empty, peer_empty2")) << root_.error();
}

// A test names the now() of every client's session in the file the test host reads before each request;
// no client can set it.
TEST_F(SqlVerbsProtocolTest, ATestPinsTheClockOfTheSessionsThroughTheHostsFile) {
  auto client = LoggedIn();
  const std::string now = "sign=select&sql=select now() as n&0xfe=1";
  std::ofstream(host_->TestClockFile()) << "2031-06-15 23:55:07\n";
  EXPECT_EQ(Parsed(Ask(*client, now)).GetValue("data[0].n"), "2031-06-15 23:55:07");
  // A text that is no date-time leaves the clock as it was set.
  std::ofstream(host_->TestClockFile()) << "2031-06-15'; kill 1\n";
  EXPECT_EQ(Parsed(Ask(*client, now)).GetValue("data[0].n"), "2031-06-15 23:55:07");
  std::filesystem::remove(host_->TestClockFile());
  EXPECT_NE(Parsed(Ask(*client, now)).GetValue("data[0].n").substr(0, 4), "2031");
}

// The host in a zone other than its MariaDB's: every session of the host runs in the host's zone, so a
// numbered save's number and stamp (the host's clock) and a row stamped with now() in the same save
// (MariaDB's) fall on one day, the host's. The host's offset is chosen so that its day now is not UTC's.
TEST_F(SqlVerbsProtocolTest, ANumberedSavesNumberStampAndNowFallOnTheHostsDayWhateverTheServersZone) {
  const auto utc_now = std::chrono::system_clock::now();
  const std::time_t utc_seconds = std::chrono::system_clock::to_time_t(utc_now);
  std::tm utc{};
  gmtime_r(&utc_seconds, &utc);
  // 12:00 UTC and after: thirteen hours ahead is the next day; before: twelve behind is the day before.
  const int offset_hours = utc.tm_hour >= 12 ? 13 : -12;
  std::string zone_text = utc.tm_hour >= 12 ? "XST-13" : "XST+12";
  const std::time_t host_seconds = utc_seconds + offset_hours * 3600;
  std::tm host_day{};
  gmtime_r(&host_seconds, &host_day);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &host_day);
  char number_day[16];
  std::strftime(number_day, sizeof number_day, "%y%m%d", &host_day);
  ASSERT_NE(std::string(day).substr(8), std::to_string(100 + utc.tm_mday).substr(1))
      << "the test's own assumption";

  const char* before = std::getenv("TZ");
  const std::string kept = before ? before : "";
  setenv("TZ", zone_text.c_str(), 1);
  const std::unique_ptr<HostProcess> zoned = AnotherHost("zone", "[odbc]\nname=root\n");
  HostProcess& host = *zoned;
  if (before) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  ASSERT_NE(host.port(), 0);
  auto client = testing_support::LoggedIn(host.port(), testing_support::LoginRequest(database()));

  ASSERT_TRUE(
      root_.Execute("insert into klb (MC, KMC, DM, BMFS, CD, XT) values ('测试单', 'wxsj', 'TZ', "
                    "'YYMMDD-[0000]', '0', '1')"))
      << root_.error();
  const std::string kind = std::to_string(root_.last_insert_id());
  const std::string part = NewStockedPart(10, 5);
  std::vector<std::string> batch = DocumentBatch(kind, part, "zone", "1");
  batch.push_back("update wxsj set BZ = now() where ID = '_jjdid_'");
  const JsonObject saved = Parsed(Ask(*client, Batch(batch)));
  ASSERT_EQ(saved.GetValue("code"), "200") << saved.ToJson();
  const std::string row = "from wxsj where KID = '" + kind + "'";
  EXPECT_EQ(Value("select BH " + row), "TZ" + std::string(number_day) + "-0001");
  EXPECT_EQ(Value("select date(ZDRQ) " + row), day) << "the stamp";
  EXPECT_EQ(Value("select left(BZ, 10) " + row), day) << "now() in the save";
  EXPECT_EQ(Parsed(Ask(*client, "sign=select&sql=select date(now()) as d&0xfe=1")).GetValue("data[0].d"), day)
      << "now() on the client's session";
  EXPECT_EQ(host.Stop(), 0);
}

// The desk's own forms: on the lists of their verbs and run (a note before a statement is a blank).
TEST_F(SqlVerbsProtocolTest, TheListsTakeReadsWritesTablesAndHolds) {
  auto client = LoggedIn();
  const struct {
    std::string request, code;
  } cases[] = {
      {"sign=select&sql=/* a note */ select count(*) as n from kfsj&0xfe=1", "200"},
      {"sign=select&sql=with k as (select ID from kfsj) select count(*) as n from k&0xfe=1", "200"},
      {"sign=select&sql=select * from kfsj where ID=1 lock in share mode&0xfe=1", "200"},
      {"sign=select&sql=SHOW TABLES&0xfe=1", "200"},
      {"sign=selectpc&sql=SHOW COLUMNS FROM `kfsj`&0xfe=1", "200"},
      {Batch({"LOCK TABLES kfsj WRITE", "update kfsj set BZ=BZ where ID=1", "UNLOCK TABLES"}), "200"},
      {"sign=upd&sql=update kfsj set BZ=BZ where ID=1&0xfe=1", "200"},
      {"sign=upd&sql=select 1 as one&0xfe=1", "200"},
      // Table locks only inside a save batch.
      {"sign=upd&sql=LOCK TABLES kfsj WRITE&0xfe=1", "400"},
      // Read by the read verbs' list: a write goes through a verb that writes.
      {"sign=select&sql=LOCK TABLES kfsj READ&0xfe=1", "300"},
      {"sign=readblob&sql=update kfsj set BZ=BZ where ID=1&0xfe=1", "300"},
      {"sign=upd&sql=SHOW TABLES&0xfe=1", "400"},
  };
  for (const auto& c : cases) {
    const JsonObject reply = Parsed(Ask(*client, c.request));
    EXPECT_EQ(reply.GetValue("code"), c.code) << c.request << ": " << reply.ToJson();
  }
  // A batch's table locks end with it, stored or refused: another session writes the table at once.
  MysqlConnection other;
  ASSERT_TRUE(Server().ConnectRoot(other, database())) << Server().problem();
  ASSERT_TRUE(other.Execute("SET SESSION lock_wait_timeout=5"));
  for (const std::string& request :
       {Batch({"LOCK TABLES kfsj WRITE", "update kfsj set BZ=BZ where ID=1"}),
        Batch({"LOCK TABLES kfsj WRITE", "update kfsj set NOSUCH=1 where ID=1"})}) {
    (void)Ask(*client, request);
    EXPECT_TRUE(other.Execute("update kfsj set BZ=BZ where ID=1")) << request << ": " << other.error();
  }
}

// MariaDB, not the reading of a statement's text, decides what a client's statement did: a write behind a
// note (one holding a quote, or a "--" ended by a control character) is refused through `select` by the
// read-only session and has its warnings read on the verbs that write; a warning goes to the column the
// statement writes (through an alias), a value changed in a column of a kind the net does not know and a
// text that is no date are refused, and so is a date with a zero month or day, which MariaDB stores
// without a warning. Nothing of any of them is stored.
TEST_F(SqlVerbsProtocolTest, WhatMariaDbReportsDecidesWhatAStatementStoredInEveryForm) {
  auto client = LoggedIn();
  ASSERT_TRUE(root_.Execute("insert into wxsj set KHXM='told form', JFSM='as stored', D1='2026-01-02'"))
      << root_.error();
  const std::string order = std::to_string(root_.last_insert_id());
  ASSERT_TRUE(root_.Execute("insert into wxmx (DJID, RQ) values ('told form', '2026-01-02')"))
      << root_.error();
  const std::string line = std::to_string(root_.last_insert_id());
  ASSERT_TRUE(root_.Execute("insert into djfygl (DJID, RQ) values ('told form', '2026-01-02')"))
      << root_.error();
  const std::string posting = std::to_string(root_.last_insert_id());
  ASSERT_TRUE(root_.Execute("insert into xt (BZ) values ('as stored')")) << root_.error();
  const std::string setting_row = std::to_string(root_.last_insert_id());
  ASSERT_TRUE(root_.Execute("insert into dygxb (DJID, RQ) values ('told form', '2026-01-02 03:04:05')"))
      << root_.error();
  const std::string printed = std::to_string(root_.last_insert_id());
  const auto stored = [&] {
    return Value(
        "select concat_ws('/', (select concat(JFSM, ',', ifnull(BZ, ''), ',', D1) from wxsj where ID=" +
        order + "), (select RQ from wxmx where ID=" + line + "), (select RQ from djfygl where ID=" + posting +
        "), (select length(BZ) from xt where ID=" + setting_row +
        "), (select RQ from dygxb where ID=" + printed + "))");
  };
  const std::string as_stored = stored();
  ASSERT_EQ(as_stored, "as stored,,2026-01-02 00:00:00/2026-01-02/2026-01-02/9/2026-01-02 03:04:05");
  std::string too_long;
  for (int i = 0; i < 151; ++i) too_long += "说";
  const std::string cut = "JFSM='" + too_long + "' WHERE ID='" + order + "'";
  const std::string refusal = "【wxsj.JFSM】最多 150 个字符，不能保存！";
  struct Form {
    std::string what, statement, message;
    bool writes;  // a write: `select` answers that it reads only
  } const forms[] = {
      {"a write behind \"--\" and a control character", "UPDATE wxsj --\x01 '\nSET " + cut, refusal, true},
      {"a write behind a note holding a quote", "/* ' */ UPDATE wxsj SET " + cut + " /* ' */", refusal, true},
      {"a warning on the written column of the second table",
       "UPDATE wxmx a, djfygl b SET b.RQ='2026-01-02 through an alias ok' WHERE a.ID=" + line +
           " and b.ID=" + posting,
       "【djfygl.RQ】最多 25 个字符，不能保存！", true},
      {"70,000 bytes into a blob", "update xt set BZ=repeat('a', 70000) where ID=" + setting_row,
       "【xt.BZ】数据库没有照原样保存这个值，不能保存！", true},
      {"a text that is no date", "UPDATE dygxb SET RQ='2026-02-30' WHERE ID=" + printed,
       "【dygxb.RQ】不是日期，不能保存！", true},
      {"month 0", "UPDATE wxsj SET D1='2026-00-10' WHERE ID=" + order, "【wxsj.D1】不是日期，不能保存！",
       true},
      {"day 0", "UPDATE wxsj SET D1='2026-12-00' WHERE ID=" + order, "【wxsj.D1】不是日期，不能保存！", true},
      {"month 0 of a line", "UPDATE wxmx SET RQ='2026-00-10' WHERE ID=" + line,
       "【wxmx.RQ】不是日期，不能保存！", true},
      {"day 0 of a line", "UPDATE wxmx SET RQ='2026-12-00' WHERE ID=" + line,
       "【wxmx.RQ】不是日期，不能保存！", true},
      {"day 0 with a time", "UPDATE dygxb SET RQ='2026-01-00 03:04:05' WHERE ID=" + printed,
       "【dygxb.RQ】不是日期，不能保存！", true},
      {"month 0 in one digit", "UPDATE wxmx SET RQ='2026-0-10' WHERE ID=" + line,
       "【wxmx.RQ】不是日期，不能保存！", true},
      {"month 0 between slashes", "UPDATE wxsj SET D1='2026/00/10' WHERE ID=" + order,
       "【wxsj.D1】不是日期，不能保存！", true},
      {"month 0 in digits alone", "UPDATE wxsj SET D1='20260010' WHERE ID=" + order,
       "【wxsj.D1】不是日期，不能保存！", true},
  };
  for (const Form& form : forms) {
    for (const VerbRequest& verb : ThroughEachVerb(form.statement, order, "told form")) {
      const std::string what = form.what + " through " + verb.verb;
      const JsonObject reply = Parsed(Ask(*client, verb.request));
      EXPECT_EQ(reply.GetValue("code"), verb.code) << what << ": " << reply.ToJson();
      // Every form is an UPDATE, off the list of `select`.
      const std::string expected =
          verb.verb == "select" && form.writes ? NotOnTheReadList("UPDATE") : form.message;
      EXPECT_EQ(reply.GetValue("message"), expected) << what;
      EXPECT_EQ(stored(), as_stored) << what;
    }
  }
  // The session is still the host's: it reads only between the verbs that write.
  const JsonObject session = Parsed(Ask(*client,
                                        "sign=select&sql=select concat(@@tx_read_only + 0, '/', @@autocommit "
                                        "+ 0, '/', @@sql_mode) as s&0xfe=1"));
  EXPECT_EQ(session.GetValue("data[0].s"), "1/1/") << session.ToJson();

  // '' stays the zero date, through `upd` and a batch alike; the rest of the row is stored whole.
  for (const std::string& request :
       {"sign=upd&sql=UPDATE dygxb SET RQ='', S1='upd' WHERE ID=" + printed + "&0xfe=1",
        Batch({"UPDATE dygxb SET RQ='', S1='batch' WHERE ID=" + printed})}) {
    ASSERT_TRUE(root_.Execute("update dygxb set RQ='2026-01-02 03:04:05' where ID=" + printed))
        << root_.error();
    const JsonObject reply = Parsed(Ask(*client, request));
    EXPECT_EQ(reply.GetValue("code"), "200") << request << ": " << reply.ToJson();
    EXPECT_EQ(Value("select concat(RQ, '/', S1) from dygxb where ID=" + printed),
              std::string("0000-00-00 00:00:00/") + (request.starts_with("sign=upd") ? "upd" : "batch"));
  }

  // The empty date, '' and a whole date are stored, and a zero month compared in a WHERE stores nothing.
  const struct {
    std::string statement, read, stored;
  } dates[] = {
      {"UPDATE wxsj SET D1='0000-00-00' WHERE ID=" + order, "select D1 from wxsj where ID=" + order,
       "0000-00-00 00:00:00"},
      {"UPDATE wxsj SET D1='' WHERE ID=" + order, "select D1 from wxsj where ID=" + order,
       "0000-00-00 00:00:00"},
      {"UPDATE wxsj SET D1='2026-12-10' WHERE ID=" + order, "select D1 from wxsj where ID=" + order,
       "2026-12-10 00:00:00"},
      {"UPDATE wxmx SET RQ='2026-12-10' WHERE ID=" + line, "select RQ from wxmx where ID=" + line,
       "2026-12-10"},
      {"UPDATE wxsj SET BZ='compared' WHERE ID=" + order + " and D1 <> '2026-00-10'",
       "select BZ from wxsj where ID=" + order, "compared"},
  };
  for (const auto& date : dates) {
    for (const std::string& request :
         {"sign=upd&sql=" + date.statement + "&0xfe=1", Batch({date.statement})}) {
      ASSERT_TRUE(root_.Execute("update wxsj set D1='2026-01-02', BZ=null where ID=" + order))
          << root_.error();
      ASSERT_TRUE(root_.Execute("update wxmx set RQ='2026-01-02' where ID=" + line)) << root_.error();
      const JsonObject reply = Parsed(Ask(*client, request));
      EXPECT_EQ(reply.GetValue("code"), "200") << request << ": " << reply.ToJson();
      EXPECT_EQ(Value(date.read), date.stored) << request;
    }
  }

  // A keyed `upd` whose insert comes behind a note is keyed all the same: stored once.
  const std::string hidden_insert = "/* SELECT */ INSERT INTO wxsj SET KHXM='told keyed'";
  const std::string first = Ask(*client, KeyedUpd(hidden_insert, "told-1"));
  EXPECT_EQ(Parsed(first).GetValue("code"), "200") << first;
  EXPECT_EQ(Ask(*client, KeyedUpd(hidden_insert, "told-1")), first);
  EXPECT_EQ(Value("select count(*) from wxsj where KHXM='told keyed'"), "1");
}

// A date with a zero month or day falls in no month: no statement a client sends stores one into a date or
// datetime column, whatever makes it (MariaDB decides, in the writing session's mode), while the empty
// date, '', NULL and whole dates are stored as before, and reads see such a date as they did.
TEST_F(SqlVerbsProtocolTest, ADateWithAZeroMonthOrDayIsStoredByNoFormOfAStatement) {
  auto client = LoggedIn();
  ASSERT_TRUE(root_.Execute("insert into wxsj set KHXM='zero form', D1='2026-01-02'")) << root_.error();
  const std::string order = std::to_string(root_.last_insert_id());
  const auto stored = [&] {
    return Value(
        "select concat(ifnull(D1, 'NULL'), '/', (select count(*) from wxmx where DJID='zero form')) "
        "from wxsj where ID=" +
        order);
  };
  ASSERT_EQ(stored(), "2026-01-02 00:00:00/0");
  struct Zero {
    std::string what, text, digits, hex, year_00;
  } const zeros[] = {
      {"month 0", "2026-00-10", "20260010", "323032362D30302D3130", "00-00-10"},
      {"day 0", "2026-12-00", "20261200", "323032362D31322D3030", "00-12-00"},
  };
  for (const Zero& zero : zeros) {
    // A text column of another row holds the date as text, for insert ... select and a joined update.
    ASSERT_TRUE(root_.Execute("insert into wxsj set KHXM='zero source', JFSM='" + zero.text + "'"))
        << root_.error();
    const std::string source = std::to_string(root_.last_insert_id());
    const struct {
      std::string form, value;
    } values[] = {
        {"a quoted text", "'" + zero.text + "'"},
        {"a number", zero.digits},
        {"str_to_date", "str_to_date('" + zero.text + "', '%Y-%m-%d')"},
        {"concat", "concat('" + zero.text.substr(0, 5) + "', '" + zero.text.substr(5) + "')"},
        {"a hex literal", "X'" + zero.hex + "'"},
        {"a 0x literal", "0x" + zero.hex},
        {"the year 00", "'" + zero.year_00 + "'"},
        {"a text over 32 characters", "'" + std::string(30, ' ') + zero.text + "'"},
    };
    std::vector<std::pair<std::string, std::string>> statements;  // what, statement
    for (const auto& value : values) {
      statements.emplace_back(value.form + " updated",
                              "UPDATE wxsj SET D1=" + value.value + " WHERE ID=" + order);
      statements.emplace_back(value.form + " inserted",
                              "INSERT INTO wxmx (DJID, RQ) VALUES ('zero form', " + value.value + ")");
    }
    statements.emplace_back(
        "insert ... select",
        "INSERT INTO wxmx (DJID, RQ) SELECT 'zero form', JFSM FROM wxsj WHERE ID=" + source);
    statements.emplace_back(
        "an update from another row",
        "UPDATE wxsj o, wxsj s SET o.D1=s.JFSM WHERE o.ID=" + order + " and s.ID=" + source);
    for (const auto& [form, statement] : statements) {
      const std::string column = statement.starts_with("INSERT") ? "wxmx.RQ" : "wxsj.D1";
      for (const std::string& request : {"sign=upd&sql=" + statement + "&0xfe=1", Batch({statement})}) {
        const std::string what =
            zero.what + ", " + form + (request.starts_with("sign=upd") ? " through upd" : " in a batch");
        // Each case from the same rows, so that one stored does not hide the next.
        ASSERT_TRUE(root_.Execute("update wxsj set D1='2026-01-02' where ID=" + order)) << root_.error();
        ASSERT_TRUE(root_.Execute("delete from wxmx where DJID='zero form'")) << root_.error();
        const JsonObject reply = Parsed(Ask(*client, request));
        EXPECT_EQ(reply.GetValue("code"), "400") << what << ": " << reply.ToJson();
        EXPECT_EQ(reply.GetValue("message"), "【" + column + "】不是日期，不能保存！") << what;
        EXPECT_EQ(stored(), "2026-01-02 00:00:00/0") << what;
      }
    }
  }

  // The empty date, '', NULL and a whole date are stored as before, updated and inserted.
  const struct {
    std::string value, as_datetime, as_date;
  } legal[] = {
      {"'0000-00-00'", "0000-00-00 00:00:00", "0000-00-00"},
      {"''", "0000-00-00 00:00:00", "0000-00-00"},
      {"NULL", "NULL", "NULL"},
      {"'2026-12-10'", "2026-12-10 00:00:00", "2026-12-10"},
  };
  for (const auto& date : legal) {
    const std::string update = "UPDATE wxsj SET D1=" + date.value + " WHERE ID=" + order;
    const std::string insert = "INSERT INTO wxmx (DJID, RQ) VALUES ('zero legal', " + date.value + ")";
    for (const std::string& request : {"sign=upd&sql=" + update + "&0xfe=1", Batch({update, insert})}) {
      ASSERT_TRUE(root_.Execute("update wxsj set D1='2026-01-02' where ID=" + order)) << root_.error();
      ASSERT_TRUE(root_.Execute("delete from wxmx where DJID='zero legal'")) << root_.error();
      const JsonObject reply = Parsed(Ask(*client, request));
      EXPECT_EQ(reply.GetValue("code"), "200") << request << ": " << reply.ToJson();
      EXPECT_EQ(Value("select ifnull(D1, 'NULL') from wxsj where ID=" + order), date.as_datetime) << request;
      if (request.starts_with("sign=begin"))
        EXPECT_EQ(Value("select ifnull(RQ, 'NULL') from wxmx where DJID='zero legal'"), date.as_date)
            << request;
    }
  }

  // A row stored with such a date before is read, compared and held as it was, by a read and by a save.
  ASSERT_TRUE(root_.Execute("update wxsj set D1='2026-12-00', BZ=null where ID=" + order)) << root_.error();
  const JsonObject read = Parsed(Ask(*client,
                                     "sign=select&sql=select D1, str_to_date('2026-12-00', '%Y-%m-%d') "
                                     "as made from wxsj where ID=" +
                                         order + " and D1='2026-12-00'&0xfe=1"));
  EXPECT_EQ(read.GetValue("data[0].D1"), "2026-12-00 00:00:00") << read.ToJson();
  EXPECT_EQ(read.GetValue("data[0].made"), "2026-12-00") << read.ToJson();
  const JsonObject held =
      Parsed(Ask(*client, Batch({"UPDATE wxsj SET BZ='held' WHERE ID=" + order + " and D1='2026-12-00'"})));
  EXPECT_EQ(held.GetValue("code"), "200") << held.ToJson();
  EXPECT_EQ(Value("select concat(D1, '/', BZ) from wxsj where ID=" + order), "2026-12-00 00:00:00/held");
}

// A save's batch is one transaction of the host's: a statement that would begin, end or split it is
// refused before it runs, nothing of the batch is stored, and a keyed batch keeps no key.
TEST_F(SqlVerbsProtocolTest, TransactionControlInsideABatchIsRefusedAndTheBatchStoresNothing) {
  auto client = LoggedIn();
  const std::string refusal = "主机不执行客户端发来的 ";
  const std::string reason = " 语句（保存命令只执行";
  struct Form {
    std::string statement, kind;
  } const forms[] = {
      {"COMMIT", "COMMIT"},
      {"begin", "BEGIN"},
      {"START TRANSACTION", "START"},
      {"rollback", "ROLLBACK"},
      {"SAVEPOINT peer", "SAVEPOINT"},
      {"ROLLBACK TO SAVEPOINT peer", "ROLLBACK"},
      {"SET autocommit=1", "SET"},
      {"BEGIN NOT ATOMIC COMMIT; END", "BEGIN"},
  };
  int n = 0;
  for (const Form& form : forms) {
    const std::string key = "k-tc-" + std::to_string(++n);
    const std::string marker = "batch split " + std::to_string(n);
    const std::vector<std::string> batch = {"insert into wxsj set KHXM='" + marker + "'", form.statement,
                                            "insert into wxsj set KHXM='" + marker + "'"};
    for (const std::string& request : {Batch(batch), KeyedBatch(batch, key)}) {
      const JsonObject reply = Parsed(Ask(*client, request));
      EXPECT_EQ(reply.GetValue("code"), "400") << form.statement << ": " << reply.ToJson();
      EXPECT_TRUE(reply.GetValue("message").starts_with(refusal + form.kind + reason)) << form.statement;
      EXPECT_EQ(Value("select count(*) from wxsj where KHXM = '" + marker + "'"), "0") << form.statement;
    }
    EXPECT_EQ(Value("select count(*) from savekey where SKEY = '" + key + "'"), "0") << form.statement;
  }
  // The link is left outside any transaction: a save after it is stored whole.
  EXPECT_EQ(Parsed(Ask(*client, Batch({"insert into wxsj set KHXM='after the refusals'"}))).GetValue("code"),
            "200");
  EXPECT_EQ(Value("select count(*) from wxsj where KHXM = 'after the refusals'"), "1");
}

// MariaDB commits at LOCK TABLES and UNLOCK TABLES, so a batch takes a lock only first and an unlock only
// last; under its lock the batch is one transaction, committed once before the tables go. Keyed, a batch
// under a lock keeps its outcome under its key: a repeat is answered as the first run was and runs
// nothing, stored or refused.
TEST_F(SqlVerbsProtocolTest, ABatchUnderATableLockIsOneTransactionOrRefusedWhole) {
  auto client = LoggedIn();
  const std::string too_long(300, 'x');
  const std::string misplaced_lock = "LOCK TABLES 只能是保存批次的第一条语句";
  const std::string misplaced_unlock = "UNLOCK TABLES 只能是保存批次的最后一条语句";
  struct Case {
    std::string what;
    std::vector<std::string> statements;  // "@" stands for the case's own code
    std::string message;                  // empty: stored; else the refusal begins so
    std::string stored;                   // the rows of the case's code afterwards
  } const cases[] = {
      {"a write, then a lock, then a refused value",
       {"insert into kfsj (BH, MC) values ('@', 'one')", "LOCK TABLES kfsj WRITE",
        "update kfsj set MC='" + too_long + "' where BH='@'"},
       misplaced_lock,
       "0"},
      {"a lock, a write, then a refused value",
       {"LOCK TABLES kfsj WRITE", "insert into kfsj (BH, MC) values ('@', 'one')",
        "update kfsj set MC='" + too_long + "' where BH='@'", "UNLOCK TABLES"},
       "【kfsj.MC】最多 150 个字符",
       "0"},
      {"a lock, a write, then a statement MariaDB refuses",
       {"LOCK TABLES kfsj WRITE", "insert into kfsj (BH, MC) values ('@', 'one')",
        "insert into mdxx (MC) values ('@')"},
       "Table mdxx was not locked",
       "0"},
      {"an unlock before the last statement",
       {"LOCK TABLES kfsj WRITE", "insert into kfsj (BH, MC) values ('@', 'one')", "UNLOCK TABLES",
        "insert into kfsj (BH, MC) values ('@', 'two')"},
       misplaced_unlock,
       "0"},
      {"a lock in the middle of a batch under a lock",
       {"LOCK TABLES kfsj WRITE", "insert into kfsj (BH, MC) values ('@', 'one')", "lock table kfsj write"},
       misplaced_lock,
       "0"},
      {"a lock, writes and the unlock",
       {"LOCK TABLES kfsj WRITE", "insert into kfsj (BH, MC) values ('@', 'one')",
        "update kfsj set MC='two' where BH='@'", "UNLOCK TABLES"},
       "",
       "1"},
      {"a lock with no unlock",
       {"LOCK TABLES kfsj WRITE", "insert into kfsj (BH, MC) values ('@', 'one')"},
       "",
       "1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const bool keyed : {false, true}) {
      const std::string code = "LK" + std::to_string(++n);
      const std::string key = "k-lock-" + code;
      std::vector<std::string> statements = c.statements;
      for (std::string& statement : statements) {
        if (const std::size_t at = statement.find('@'); at != std::string::npos)
          statement.replace(at, 1, code);
      }
      const std::string request = keyed ? KeyedBatch(statements, key) : Batch(statements);
      const std::string what = c.what + (keyed ? " (keyed)" : "");
      const std::string first = Ask(*client, request);
      const JsonObject reply = Parsed(first);
      EXPECT_EQ(reply.GetValue("code"), c.message.empty() ? "200" : "400") << what << ": " << first;
      EXPECT_TRUE(reply.GetValue("message").starts_with(c.message)) << what << ": " << first;
      EXPECT_EQ(Value("select count(*) from kfsj where BH = '" + code + "'"), c.stored) << what;
      EXPECT_EQ(Value("select count(*) from mdxx where MC = '" + code + "'"), "0") << what;
      if (!keyed) continue;
      // Sent again: answered as the first run, and nothing runs a second time.
      EXPECT_EQ(Ask(*client, request), first) << what;
      EXPECT_EQ(Value("select count(*) from kfsj where BH = '" + code + "'"), c.stored) << what;
      // Asked: a batch under a lock keeps its outcome, stored or refused; a refused batch without one keeps
      // no key, which the question fences.
      const JsonObject state = Parsed(Ask(*client, "sign=savekeystate&key=" + key + "&0xfe=1"));
      const bool kept = c.statements.front().starts_with("LOCK");
      EXPECT_EQ(state.GetValue("data[0].STATE"), kept ? "stored" : "notstored")
          << what << ": " << state.ToJson();
      if (kept) EXPECT_EQ(state.GetValue("data[0].REPLY"), first) << what;
    }
  }
  // The link commits by itself again and holds no table: another session writes the table at once, and a
  // lone unlock (an older desk's after a refusal) is a batch of nothing.
  MysqlConnection other;
  ASSERT_TRUE(Server().ConnectRoot(other, database())) << Server().problem();
  ASSERT_TRUE(other.Execute("SET SESSION lock_wait_timeout=5"));
  EXPECT_TRUE(other.Execute("update kfsj set BZ=BZ where ID=1")) << other.error();
  EXPECT_EQ(Parsed(Ask(*client, Batch({"UNLOCK TABLES"}))).GetValue("code"), "200");
  EXPECT_EQ(Parsed(Ask(*client, "sign=upd&sql=insert into kfsj (BH, MC) values ('LK-after', 'one')&0xfe=1"))
                .GetValue("code"),
            "200");
  EXPECT_EQ(Value("select count(*) from kfsj where BH = 'LK-after'"), "1");
}

// A batch's whole time is bounded (`batch_seconds`): one that runs past it is ended, rolled back and
// refused, under a table lock or not, and its tables are free at once.
TEST_F(SqlVerbsProtocolTest, ABatchPastItsWholeTimeIsEndedAndRolledBack) {
  ASSERT_EQ(host_->Stop(), 0);
  std::ofstream(host_->folder() / "sys_gsgl.ini") << "[odbc]\nname=root\n[host]\nbatch_seconds=2\n";
  ASSERT_TRUE(host_->StartAgain());
  auto client = LoggedIn();
  MysqlConnection other;
  ASSERT_TRUE(Server().ConnectRoot(other, database())) << Server().problem();
  ASSERT_TRUE(other.Execute("SET SESSION lock_wait_timeout=1, innodb_lock_wait_timeout=1"));
  const std::string refusal = "保存批次运行超过 2 秒，已结束并撤销，整批没有保存！";
  const std::string sleep = "select sleep(5)";
  struct Case {
    std::string what;
    std::vector<std::string> statements;
  } const cases[] = {
      {"under a lock",
       {"LOCK TABLES ygsj WRITE, kfsj WRITE", "insert into kfsj (BH, MC) values ('TB1', 'one')", sleep, sleep,
        sleep}},
      {"in the host's transaction", {"insert into kfsj (BH, MC) values ('TB2', 'one')", sleep, sleep, sleep}},
      {"many short statements",
       {"LOCK TABLES kfsj WRITE", "insert into kfsj (BH, MC) values ('TB3', 'one')", "select sleep(0.6)",
        "select sleep(0.6)", "select sleep(0.6)", "select sleep(0.6)", "select sleep(0.6)"}},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const JsonObject reply = Parsed(Ask(*client, Batch(c.statements)));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(reply.GetValue("code"), "400") << c.what << ": " << reply.ToJson();
    EXPECT_EQ(reply.GetValue("message"), refusal) << c.what;
    EXPECT_LT(took, 4s) << c.what;
    EXPECT_EQ(Value("select count(*) from kfsj where BH like 'TB%'"), "0") << c.what;
    EXPECT_TRUE(other.Execute("update kfsj set BZ=BZ where ID=1")) << c.what << ": " << other.error();
    EXPECT_TRUE(other.Execute("update ygsj set BZ=BZ where ID=1")) << c.what << ": " << other.error();
  }
  // Within its time a batch runs as before, and the session's own statement time is back.
  EXPECT_EQ(Parsed(Ask(*client, Batch({"LOCK TABLES kfsj WRITE",
                                       "insert into kfsj (BH, MC) values ('TB4', 'one')", "UNLOCK TABLES"})))
                .GetValue("code"),
            "200");
  EXPECT_EQ(Value("select count(*) from kfsj where BH = 'TB4'"), "1");
  EXPECT_EQ(Parsed(Ask(*client, "sign=select&sql=select @@session.max_statement_time as t&0xfe=1"))
                .GetValue("data[0].t"),
            "60.000000");
}

// Each company account holds at most `company_connections` links (set at the host's start): a login
// refused for that cap says so, not that the database may be missing, and one link let go lets it in.
TEST_F(SqlVerbsProtocolTest, ALoginPastTheCompanysConnectionCapIsToldSo) {
  ASSERT_EQ(host_->Stop(), 0);
  std::ofstream(host_->folder() / "sys_gsgl.ini") << "[odbc]\nname=root\n[host]\ncompany_connections=2\n";
  ASSERT_TRUE(host_->StartAgain());
  const std::string account = testing_support::AccountText(database());
  const auto capped = [&] {
    return Value("select max_user_connections from mysql.user where User = '" +
                 CompanyAccountName(database()) + "'") == "2";
  };
  for (auto end = std::chrono::steady_clock::now() + 20s;
       !capped() && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(capped());
  const auto company =
      CompanyAccountFile((host_->folder() / std::string(kCompanyAccountFileName)).string()).Find(database());
  ASSERT_TRUE(company);
  MysqlSettings as_company = Server().RootSettings(database());
  as_company.user = company->user;
  as_company.password = company->password;
  // A desk logged in (once its database is up to date) holds one link, a peer's straight link the other.
  auto desk = LoggedIn();
  MysqlConnection peer;
  ASSERT_TRUE(peer.Connect(as_company)) << peer.error();
  auto client = Connect();
  const JsonObject refused = Parsed(Ask(*client, testing_support::LoginRequest(database())));
  EXPECT_EQ(refused.GetValue("code"), "300");
  EXPECT_EQ(refused.GetValue("message"),
            "数据库 " + database() +
                " 的连接数已达上限（2 个），请稍后再登录；上限可由管理员在 sys_gsgl.ini 的 [host] "
                "company_connections 调整");
  peer.Close();
  ASSERT_TRUE(AccountSessionsBecome(1));
  auto later = Connect();
  EXPECT_EQ(Parsed(Ask(*later, testing_support::LoginRequest(database()))).GetValue("code"), "200");
  ASSERT_TRUE(root_.Execute("alter user " + account + " with max_user_connections 0")) << root_.error();
}

// Whatever the verb, a logged-in client changes no table's structure and reaches none of the host's own
// tables: where the host's reader lets such a statement through, MariaDB refuses it for the account; and
// MariaDB refuses every one of them to the account itself, whatever the host's lists say.
TEST_F(SqlVerbsProtocolTest, ALoggedInClientChangesNoStructureAndReachesNoHostTable) {
  auto client = LoggedIn();
  ASSERT_EQ(Parsed(Ask(*client, KeyedBatch({"insert into kqsz set MC='钥匙'"}, "k-reach"))).GetValue("code"),
            "200");
  const std::string keys = Value("select count(*) from savekey");
  struct Case {
    const char* statement;
    bool denied_by_mariadb;  // the reader lets it through: MariaDB's own refusal is the answer
  };
  const Case cases[] = {
      {"delete from savekey where SKEY <> ''", true},
      {"update savekey set REPLY = '' where SKEY = 'k-reach'", true},
      {"insert into vzmigration (NAME, SJ, HOST) values ('x', now(), 'x')", true},
      {"truncate table kqsz", false},
      {"alter table kfsj engine=MyISAM", false},
      {"create table scratch (ID int)", false},
      {"drop table kqsz", false},
  };
  for (const Case& c : cases) {
    for (const std::string& request :
         {"sign=upd&sql=" + std::string(c.statement) + "&0xfe=1", Batch({c.statement}),
          "sign=select&sql=" + std::string(c.statement) + "&0xfe=1"}) {
      const JsonObject reply = Parsed(Ask(*client, request));
      EXPECT_NE(reply.GetValue("code"), "200") << request;
      if (c.denied_by_mariadb && !request.starts_with("sign=select"))
        EXPECT_NE(reply.GetValue("message").find("command denied"), std::string::npos)
            << request << ": " << reply.ToJson();
    }
  }
  const auto company =
      CompanyAccountFile((host_->folder() / std::string(kCompanyAccountFileName)).string()).Find(database());
  ASSERT_TRUE(company);
  MysqlSettings as_company = Server().RootSettings(database());
  as_company.user = company->user;
  as_company.password = company->password;
  MysqlConnection straight;
  ASSERT_TRUE(straight.Connect(as_company)) << straight.error();
  for (const Case& c : cases) {
    EXPECT_FALSE(straight.ExecuteOwn(c.statement)) << c.statement;
    EXPECT_NE(straight.error().find("denied"), std::string::npos) << c.statement << ": " << straight.error();
  }
  straight.Close();
  EXPECT_EQ(Value("select count(*) from savekey"), keys);
  EXPECT_EQ(Value("select REPLY <> '' from savekey where SKEY = 'k-reach'"), "1");
  EXPECT_EQ(Value("select count(*) from kqsz where MC = '钥匙'"), "1") << "emptied";
  EXPECT_EQ(Value("select ENGINE from information_schema.TABLES where TABLE_SCHEMA = database() and "
                  "TABLE_NAME = 'kfsj'"),
            "InnoDB");
  EXPECT_EQ(Value("select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() and "
                  "TABLE_NAME = 'scratch'"),
            "0");
}

// A company account holds what its clients' statements need and nothing else, as SHOW GRANTS gives it:
// SELECT, INSERT, UPDATE, DELETE on each company table, LOCK TABLES, the save keys' routines; no right on
// the host's own tables, on the server or on another database, no right to grant. A new one is made so,
// and one an older host made with more, or whose password was changed behind the host's back, is
// brought to the same when the host starts.
TEST_F(SqlVerbsProtocolTest, TheCompanyAccountHoldsOnlyItsDatabasesRightsNewOrAfterTheHostStarts) {
  const std::string account = testing_support::AccountText(database());
  const auto grants = [&] { return testing_support::AccountGrants(root_, database()); };
  std::string pattern;
  for (char c : database()) pattern += c == '_' ? std::string("\\_") : std::string(1, c);
  const std::vector<std::string> made = grants();
  EXPECT_EQ(made, testing_support::CompanyAccountGrants(database()));

  // As an older host left it, and with a password a client set; the host stopped first, so that nothing
  // of its own start-up (it settles the accounts) runs meanwhile.
  ASSERT_EQ(host_->Stop(), 0);
  ASSERT_TRUE(root_.Execute("grant all privileges on `" + pattern + "`.* to " + account)) << root_.error();
  ASSERT_TRUE(root_.Execute("grant file, process, super, reload, create user on *.* to " + account +
                            " with grant option"))
      << root_.error();
  ASSERT_TRUE(root_.Execute("grant select on mysql.* to " + account)) << root_.error();
  ASSERT_TRUE(root_.Execute("set password for " + account + " = password('set by a peer')")) << root_.error();
  ASSERT_NE(grants(), made);
  // The host started with root's login in its settings and the account in its account file.
  std::ofstream(host_->folder() / "sys_gsgl.ini")
      << "[odbc]\nname=root\npassword=" << Server().RootSettings().password << "\n";
  ASSERT_TRUE(host_->StartAgain());
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (grants() != made && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
  const std::vector<std::string> upgraded = grants();
  EXPECT_EQ(upgraded, made);
  auto client = LoggedIn();
  EXPECT_EQ(Parsed(Ask(*client, "sign=select&sql=select count(*) as n from wxsj&0xfe=1")).GetValue("code"),
            "200");

  // Changed while the host runs: the next login sets it back and logs in.
  ASSERT_TRUE(root_.Execute("set password for " + account + " = password('set by a peer')")) << root_.error();
  auto later = Connect();
  const JsonObject login = Parsed(Ask(*later, testing_support::LoginRequest(database())));
  EXPECT_EQ(login.GetValue("code"), "200") << login.ToJson();
  EXPECT_EQ(Parsed(Ask(*later, "sign=select&sql=select count(*) as n from wxsj&0xfe=1")).GetValue("code"),
            "200");
}

// The host sends a batch's statements to MariaDB several at a time; a client sees what running them
// one by one gives, and its own statements still run one at a time.
TEST_F(SqlVerbsProtocolTest, ABatchAnswersAsItsStatementsRunOneByOne) {
  // A table that no rollback empties shows whether the statement after the failing one ran.
  ASSERT_TRUE(root_.Execute("create table vz_probe (ID int) engine=myisam")) << root_.error();
  auto client = LoggedIn();
  const std::string unreadable = "insert into wxmx set BH='together' valuez";
  const std::string reply = Ask(*client, Batch({"_jjdid_ insert into wxsj set KHXM='together'",
                                                "insert into wxmx set DJID='_jjdid_', BH='together'",
                                                unreadable, "insert into vz_probe values (1)"}));
  ASSERT_FALSE(root_.Execute(unreadable));
  EXPECT_EQ(reply, BuildReply("400", root_.error()));
  EXPECT_EQ(Value("select count(*) from vz_probe"), "0");
  EXPECT_EQ(Value("select count(*) from wxsj where KHXM = 'together'"), "0");
  EXPECT_EQ(Value("select count(*) from wxmx where BH = 'together'"), "0");

  // The same connection's select and upd: two statements in one text are refused unsent.
  const std::string two = "select 1;select 2";
  EXPECT_EQ(Ask(*client, "sign=select&sql=" + two + "&0xfe=1"),
            BuildReply("300", "一次只能发送一条语句，没有执行！", "", true));
  const std::string insert_two = "insert into vz_probe values (2);insert into vz_probe values (3)";
  EXPECT_EQ(Parsed(Ask(*client, "sign=upd&sql=" + insert_two + "&0xfe=1")).GetValue("message"),
            "一次只能发送一条语句，没有执行！");
  EXPECT_EQ(Value("select count(*) from vz_probe"), "0");

  // A save after them commits as a whole.
  const JsonObject saved =
      Parsed(Ask(*client, Batch({"_jjdid_ insert into wxsj set KHXM='together'",
                                 "insert into wxmx set DJID='_jjdid_', BH='together'"})));
  ASSERT_EQ(saved.GetValue("code"), "200") << saved.ToJson();
  EXPECT_EQ(Value("select DJID from wxmx where BH = 'together'"), saved.GetValue("data[0]._jjdid_"));
  ASSERT_TRUE(root_.Execute("drop table vz_probe")) << root_.error();
}

TEST_F(SqlVerbsProtocolTest, AHostKilledInTheMiddleOfABatchLeavesNothingBehind) {
  const std::string part = NewStockedPart(10, 5);
  auto client = LoggedIn();
  ASSERT_TRUE(AccountSessionsBecome(1));
  ASSERT_TRUE(client->Send(Batch({"insert into wxsj set KHXM='killed'", "_pjkc,1," + part + ",5,8,3,0,",
                                  "select sleep(3)", "insert into wxmx set BH='killed'"})));
  ASSERT_TRUE(BatchReachesItsSleep()) << "the batch did not reach its sleep";
  host_->Kill();
  ASSERT_TRUE(AccountSessionsBecome(0)) << "the killed host's session did not end";
  EXPECT_EQ(Value("select count(*) from wxsj where KHXM = 'killed'"), "0");
  EXPECT_EQ(Value("select count(*) from wxmx where BH = 'killed'"), "0");
  EXPECT_EQ(Value("select concat(Qty, ' ', Price) from pjkc where PJID = '" + part + "'"), "10 5");
  host_.reset();
}

// A keyed batch under a table lock commits its key's claim before the lock and stores its outcome after
// its commit. A host killed between the two leaves the claim without an outcome: the batch may have been
// committed just before, so its key answers "result unknown" from then on, never "not stored", and a
// repeat runs nothing. Killed in the batch's middle, nothing of it is stored and its tables are free.
TEST_F(SqlVerbsProtocolTest, AKeyedBatchUnderALockCutByTheHostsEndIsUndecidedNeverNotStored) {
  auto client = LoggedIn();
  ASSERT_TRUE(AccountSessionsBecome(1));
  const std::string request =
      KeyedBatch({"LOCK TABLES kfsj WRITE", "insert into kfsj (BH, MC) values ('KC1', 'one')",
                  "select sleep(3)", "UNLOCK TABLES"},
                 "k-lock-cut");
  ASSERT_TRUE(client->Send(request));
  ASSERT_TRUE(BatchReachesItsSleep()) << "the batch did not reach its sleep";
  host_->Kill();
  ASSERT_TRUE(AccountSessionsBecome(0)) << "the killed host's session did not end";
  EXPECT_EQ(Value("select count(*) from kfsj where BH = 'KC1'"), "0");
  EXPECT_EQ(Value("select count(*) from savekey where SKEY = 'k-lock-cut' and REPLY is null"), "1");
  MysqlConnection other;
  ASSERT_TRUE(Server().ConnectRoot(other, database())) << Server().problem();
  ASSERT_TRUE(other.Execute("SET SESSION lock_wait_timeout=5"));
  EXPECT_TRUE(other.Execute("update kfsj set BZ=BZ where ID=1")) << other.error();

  ASSERT_TRUE(host_->StartAgain());
  auto again = LoggedIn();
  EXPECT_EQ(Parsed(Ask(*again, request)).GetValue("code"), "202");
  EXPECT_EQ(Value("select count(*) from kfsj where BH = 'KC1'"), "0") << "the repeat ran";
  const JsonObject state = Parsed(Ask(*again, "sign=savekeystate&key=k-lock-cut&0xfe=1"));
  EXPECT_EQ(state.GetValue("code"), "202") << state.ToJson();
}

// --- concurrency -------------------------------------------------------------------------------------

constexpr int kClients = 16;
constexpr int kRounds = 4;

// Runs `save` on kClients logged-in clients at once, kRounds times each; answers the replies whose
// code was not 200.
template <typename Save>
std::vector<std::string> SaveConcurrently(std::vector<std::unique_ptr<WebSocketClient>>& clients, Save save) {
  std::vector<std::string> failures;
  std::mutex failures_mutex;
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      ++ready;
      while (ready < kClients) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        std::string reply;
        const bool answered = clients[c]->Request(save(c, round), reply, 60s);
        if (!answered || Parsed(reply).GetValue("code") != "200") {
          std::lock_guard lock(failures_mutex);
          failures.push_back(answered ? reply : "no answer: " + clients[c]->LastError());
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return failures;
}

TEST_F(SqlVerbsProtocolTest, ConcurrentSavesOfOneKindGetConsecutiveNumbers) {
  const std::string kind = NewDocumentKind("CN");
  const std::string part = NewStockedPart(0, 0);
  std::vector<std::unique_ptr<WebSocketClient>> clients;
  for (int c = 0; c < kClients; ++c) clients.push_back(LoggedIn());
  const std::vector<std::string> failures = SaveConcurrently(clients, [&](int c, int round) {
    auto batch = DocumentBatch(kind, part, "c" + std::to_string(c) + "r" + std::to_string(round), "1");
    // Half the clients move stock before numbering: the stock line's reads come before the number's.
    if (c % 2 == 1) std::rotate(batch.begin() + 1, batch.begin() + 3, batch.begin() + 4);
    return Batch(batch);
  });
  EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front();
  auto numbers = root_.Query("select NO, BH from wxsj where KID = '" + kind + "' order by NO");
  ASSERT_TRUE(numbers);
  ASSERT_EQ(numbers->rows.size(), static_cast<std::size_t>(kClients * kRounds));
  std::set<std::string> codes;
  for (std::size_t i = 0; i < numbers->rows.size(); ++i) {
    EXPECT_EQ(numbers->rows[i][0].value_or(""), std::to_string(i + 1));
    codes.insert(numbers->rows[i][1].value_or(""));
  }
  EXPECT_EQ(codes.size(), numbers->rows.size()) << "a number was given twice";
  EXPECT_EQ(Value("select Qty from pjkc where PJID = '" + part + "'"), std::to_string(kClients * kRounds));
}

TEST_F(SqlVerbsProtocolTest, ConcurrentMovementsOfOnePartInOneWarehouseAreAllKept) {
  const std::string part = NewStockedPart(1000, 10);
  std::vector<std::unique_ptr<WebSocketClient>> clients;
  for (int c = 0; c < kClients; ++c) clients.push_back(LoggedIn());
  // Even clients put 3 in at cost 10, odd ones take 1 out: the average cost stays 10.
  const std::vector<std::string> failures = SaveConcurrently(clients, [&](int c, int) {
    return Batch({c % 2 == 0 ? "_pjkc,1," + part + ",3,10,3,0," : "_pjkc,1," + part + ",-1,10,3,0,"});
  });
  EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front();
  const int expected = 1000 + (kClients / 2) * kRounds * 3 - (kClients / 2) * kRounds;
  EXPECT_EQ(Value("select concat(Qty, ' ', Price) from pjkc where PJID = '" + part + "'"),
            std::to_string(expected) + " 10");
  EXPECT_EQ(Value("select count(*) from pjkc where PJID = '" + part + "'"), "1");
}

// The desk's save of a stored document as one batch: its technicians, services and reminder removed
// by DJID, each stored part line's stock taken back and the line removed by ID, the head updated, then
// the rows written again, each part line after its stock movement. `stored` is the reply to the desk's
// read of the document's part lines before the save.
std::vector<std::string> StoredDocumentSave(const std::string& id, const JsonObject& stored, bool work_order,
                                            const std::vector<std::pair<std::string, int>>& lines,
                                            const std::string& marker) {
  std::vector<std::string> batch = {"delete from wxyg where DJID ='" + id + "'",
                                    "delete from wxfwxm where DJID ='" + id + "'",
                                    "delete from tctx where DJID ='" + id + "'"};
  for (int i = 0; i < stored.GetArrayLength("data"); ++i) {
    const std::string line = "data[" + std::to_string(i) + "].";
    batch.push_back("_pjkc," + stored.GetValue(line + "KFID") + "," + stored.GetValue(line + "PJID") + "," +
                    FormatNumber(-LeadingNumber(stored.GetValue(line + "SL"))) + ",,3,0,");
    batch.push_back("delete from wxmx where ID ='" + stored.GetValue(line + "ID") + "'");
  }
  batch.push_back(" update wxsj set KHXM ='" + marker + "' where ID ='" + id + "'");
  if (work_order) {
    for (std::string_view staff : {"1", "2"}) {
      batch.push_back(" insert into wxyg (DJID,YGID,S1) values ('" + id + "','" + std::string(staff) + "','" +
                      marker + "')");
    }
    batch.push_back(" insert into wxfwxm (DJID,FWID,FWJE,S1) values ('" + id + "','1','30','" + marker +
                    "')");
    batch.push_back("insert into tctx  (DJID,KID,LB,NR) values ('" + id + "','预约','指定','" + marker +
                    "')");
  }
  for (const auto& [part, quantity] : lines) {
    batch.push_back("_pjkc,1," + part + "," + std::to_string(quantity) + ",10,3,0,");
    batch.push_back(" insert into wxmx (DJID,PJID,KFID,SL,DJ,BH) values ('" + id + "','" + part + "','1','" +
                    std::to_string(quantity) + "','10','" + marker + "')");
  }
  return batch;
}

TEST_F(SqlVerbsProtocolTest, ConcurrentSavesOfNeighbouringDocumentsAreAllKept) {
  const std::string kind = NewDocumentKind("CS");
  const std::string stored_kind = NewDocumentKind("CT");
  const std::vector<std::string> parts = {NewStockedPart(1000, 10), NewStockedPart(1000, 10),
                                          NewStockedPart(1000, 10)};
  // An older order with a row in each line table: the newest documents' lines come after its own.
  ASSERT_TRUE(root_.Execute("insert into wxsj set KID='" + stored_kind + "', BH='CT-old', KHXM='old'"));
  const std::string old = std::to_string(root_.last_insert_id());
  for (const std::string table : {"wxyg", "wxfwxm", "wxmx", "tctx"}) {
    ASSERT_TRUE(root_.Execute("insert into " + table + " set DJID='" + old + "'")) << root_.error();
  }
  // Every fourth client saves a new goods document each round; the others each keep saving a stored
  // document of their own, made one after another so that their ids stand side by side in the line
  // indexes. Even clients save work orders (technicians, a service, a reminder), odd ones goods
  // documents (part lines only).
  std::vector<std::string> documents(kClients);
  for (int c = 0; c < kClients; ++c) {
    if (c % 4 == 3) continue;
    ASSERT_TRUE(root_.Execute("insert into wxsj set KID='" + stored_kind + "', BH='CT-" + std::to_string(c) +
                              "', KHXM='new'"))
        << root_.error();
    documents[c] = std::to_string(root_.last_insert_id());
  }
  const auto marker = [](int c, int round) { return "nb" + std::to_string(c) + "r" + std::to_string(round); };
  // Client c's part lines in a round: the quantities change with the round, so that a save lost or
  // applied twice shows in the stock.
  const auto lines = [&](int c, int round) {
    return std::vector<std::pair<std::string, int>>{{parts[c % 3], 1 + (c + round) % 3},
                                                    {parts[(c + 1) % 3], 2 + round % 2}};
  };
  std::vector<std::unique_ptr<WebSocketClient>> clients;
  for (int c = 0; c < kClients; ++c) clients.push_back(LoggedIn());
  const std::vector<std::string> failures = SaveConcurrently(clients, [&](int c, int round) {
    if (c % 4 == 3) {
      std::vector<std::string> batch = {"_jjdid_ insert into wxsj set KID='" + kind +
                                            "', BH='[自动]', NO='0', KHXM='" + marker(c, round) + "'",
                                        "clBH,_jjdid_,[自动]," + kind + ","};
      for (const auto& [part, quantity] : lines(c, round)) {
        batch.push_back("_pjkc,1," + part + "," + std::to_string(quantity) + ",10,3,0,");
        batch.push_back(" insert into wxmx (DJID,PJID,KFID,SL,DJ,BH) values ('_jjdid_','" + part + "','1','" +
                        std::to_string(quantity) + "','10','" + marker(c, round) + "')");
      }
      return Batch(batch);
    }
    const JsonObject stored = Parsed(
        Ask(*clients[c], "sign=select&sql=select * from wxmx where DJID = '" + documents[c] + "'&0xfe=1"));
    return Batch(StoredDocumentSave(documents[c], stored, c % 2 == 0, lines(c, round), marker(c, round)));
  });
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << kClients * kRounds
                                << " saves refused, first: " << failures.front();

  std::map<std::string, int> stock = {{parts[0], 1000}, {parts[1], 1000}, {parts[2], 1000}};
  for (int c = 0; c < kClients; ++c) {
    const std::string last = marker(c, kRounds - 1);
    if (c % 4 == 3) {
      EXPECT_EQ(Value("select count(*) from wxsj where KHXM like 'nb" + std::to_string(c) + "r%'"),
                std::to_string(kRounds));
      for (int round = 0; round < kRounds; ++round) {
        for (const auto& [part, quantity] : lines(c, round)) stock[part] += quantity;
        EXPECT_EQ(Value("select count(*) from wxmx m join wxsj s on m.DJID = s.ID where s.KHXM = '" +
                        marker(c, round) + "' and m.BH = s.KHXM"),
                  "2");
      }
      continue;
    }
    const std::string& id = documents[c];
    EXPECT_EQ(Value("select KHXM from wxsj where ID = '" + id + "'"), last);
    std::string expected_lines;
    for (const auto& [part, quantity] : lines(c, kRounds - 1)) {
      stock[part] += quantity;
      expected_lines +=
          (expected_lines.empty() ? "" : ",") + part + ":" + std::to_string(quantity) + ":" + last;
    }
    EXPECT_EQ(
        Value("select group_concat(concat(PJID, ':', SL, ':', BH) order by ID) from wxmx where DJID = '" +
              id + "'"),
        expected_lines)
        << "client " << c;
    const std::string staff = c % 2 == 0 ? "1:" + last + ",2:" + last : "";
    EXPECT_EQ(Value("select ifnull(group_concat(YGID, ':', S1 order by YGID), '') from wxyg where DJID = '" +
                    id + "'"),
              staff)
        << "client " << c;
    EXPECT_EQ(Value("select ifnull(group_concat(S1), '') from wxfwxm where DJID = '" + id + "'"),
              c % 2 == 0 ? last : "")
        << "client " << c;
    EXPECT_EQ(Value("select ifnull(group_concat(NR), '') from tctx where DJID = '" + id + "'"),
              c % 2 == 0 ? last : "")
        << "client " << c;
  }
  for (const auto& [part, quantity] : stock) {
    EXPECT_EQ(Value("select concat(Qty, ' ', Price) from pjkc where PJID = '" + part + "'"),
              std::to_string(quantity) + " 10");
  }
}

// --- deadlocks ---------------------------------------------------------------------------------------

TEST_F(SqlVerbsProtocolTest, ASaveGivenUpToEndADeadlockRunsAgainAndAnswersAsOneCleanRun) {
  auto client = LoggedIn();
  // A new head and its technicians rewritten, as a save sends them, crossing another save in the gap
  // after the last DJID of the technicians' index.
  const std::string reply = CrossedByHeavierTransaction(
      *client,
      Batch({"_jjdid_ insert into wxsj set KHXM='crossed'", "delete from wxyg where DJID ='zz-saved'",
             "insert into wxyg set DJID ='zz-saved', S1 ='_jjdid_'"}),
      "delete from wxyg where DJID ='zz-other'", "insert into wxyg set DJID ='zz-other'");
  JsonObject saved = Parsed(reply);
  ASSERT_EQ(saved.GetValue("code"), "200") << reply;
  // Nothing of the run given up is left: one head, whose id the reply names and the line holds.
  const std::string id = saved.GetValue("data[0]._jjdid_");
  EXPECT_EQ(saved.GetMemberNames("data[0]"), std::vector<std::string>{"_jjdid_"});
  EXPECT_EQ(Value("select group_concat(ID) from wxsj where KHXM = 'crossed'"), id);
  EXPECT_EQ(Value("select group_concat(S1) from wxyg where DJID = 'zz-saved'"), id);

  // A save that holds what its window showed (a compound of checks that only read) runs again too; a
  // compound that does anything else is not a hold.
  ASSERT_TRUE(root_.Execute("insert into wxsj set KHXM='held', SH = 0"));
  const std::string held_id = std::to_string(root_.last_insert_id());
  const std::string hold =
      "BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from wxsj where ID = '" + held_id +
      "' for update) THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'gone; END IF;'; END IF;"
      " IF NOT EXISTS (select 1 from wxsj where ID = '" +
      held_id +
      "' and ifnull(SH,'') = '0') THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'moved';"
      " END IF; END";
  const std::string held = CrossedByHeavierTransaction(
      *client,
      Batch({hold, "update wxsj set KHXM='held and saved' where ID ='" + held_id + "'",
             "delete from wxyg where DJID ='zz-held'", "insert into wxyg set DJID ='zz-held'"}),
      "delete from wxyg where DJID ='zz-held-other'", "insert into wxyg set DJID ='zz-held-other'");
  EXPECT_EQ(Parsed(held).GetValue("code"), "200") << held;
  EXPECT_EQ(Value("select KHXM from wxsj where ID = " + held_id), "held and saved");
  EXPECT_EQ(Value("select count(*) from wxyg where DJID = 'zz-held'"), "1");

  // A single statement of `upd` outside a transaction is a transaction of its own, and runs again the
  // same way: it changed one row and waited for the other.
  ASSERT_TRUE(root_.Execute("insert into wxyg (DJID, S1) values ('zz-a', '')"));
  const std::string first = std::to_string(root_.last_insert_id());
  ASSERT_TRUE(root_.Execute("insert into wxyg (DJID, S1) values ('zz-c', '')"));
  const std::string second = std::to_string(root_.last_insert_id());
  const std::string updated = CrossedByHeavierTransaction(
      *client, "sign=upd&sql=update wxyg set S1 = 'desk' where ID in (" + first + ", " + second + ")&0xfe=1",
      "update wxyg set S1 = 'other' where ID = " + second,
      "update wxyg set S1 = 'other' where ID = " + first);
  EXPECT_EQ(updated, R"({"code":"200","message":"","data":[{"id":"","affrows":"2"}]})");
  EXPECT_EQ(
      Value("select group_concat(DJID, ':', S1 order by DJID) from wxyg where DJID in ('zz-a', 'zz-c')"),
      "zz-a:desk,zz-c:desk");
}

TEST_F(SqlVerbsProtocolTest, ABatchThatFailsForAnotherReasonIsAnsweredAtOnce) {
  auto client = LoggedIn();
  ASSERT_TRUE(root_.Execute("insert into wxsj set KHXM='taken'"));
  const std::string taken = std::to_string(root_.last_insert_id());
  // Each run of the batch takes one id for its first insert: the ids taken tell how often it ran.
  const auto next_id = [&] {
    EXPECT_TRUE(root_.Execute("insert into wxsj set KHXM='probe'"));
    const long long id = static_cast<long long>(root_.last_insert_id());
    EXPECT_TRUE(root_.Execute("delete from wxsj where ID = " + std::to_string(id)));
    return id;
  };
  struct Case {
    std::string what;
    std::string statement;
    std::string message;  // a part of the reply's message
  };
  const Case cases[] = {
      {"a syntax error", "select 1 +", "SQL syntax"},
      {"a duplicate key", "insert into wxsj set ID = '" + taken + "'", "Duplicate entry"},
      {"an unknown column", "insert into wxmx set NOSUCH = 1", "Unknown column"},
      {"an unguarded update", "update wxmx set BH = ''", "没有where关键字"},
      {"an unguarded update after a tab", "\tupdate wxmx set BH = ''", "没有where关键字"},
      {"an unguarded delete after a line break", "\r\ndelete from wxmx", "没有where关键字"},
  };
  for (const Case& c : cases) {
    const long long before = next_id();
    const std::string reply = Ask(*client, Batch({"insert into wxsj set KHXM='once'", c.statement}));
    EXPECT_EQ(Parsed(reply).GetValue("code"), "400") << c.what << ": " << reply;
    EXPECT_NE(reply.find(c.message), std::string::npos) << c.what << ": " << reply;
    EXPECT_EQ(next_id() - before, 2) << c.what << ": the batch ran more than once";
    EXPECT_EQ(Value("select count(*) from wxsj where KHXM = 'once'"), "0") << c.what;
  }
}

}  // namespace
}  // namespace vz
