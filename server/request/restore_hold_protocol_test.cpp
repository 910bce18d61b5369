// Protocol tests of a desk's restore on two hosts sharing one MariaDB: the restore's hold is kept in the
// database, so the host that does not restore stops serving the company too, and only the restoring
// desk, with the restore right, may have its restored rows migrated.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/json_object.h"
#include "common/login_refusals.h"
#include "platform/net/websocket_client.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/reply.h"
#include "server/request/save_keys.h"
#include "server/request/testing/host_process.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net::WebSocketClient;
using testing_support::Ask;
using testing_support::HostProcess;
using testing_support::LoginRequest;
using testing_support::Parsed;

using testing_support::Server;

std::string AllMigrations() {
  std::string names;
  for (std::string_view name : CompanyMigrationNames())
    names += (names.empty() ? "" : ",") + std::string(name);
  return names;
}

// One company database for the suite; two hosts for each test, each with the company's account.
class RestoreHoldProtocolTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_ = new Shared;
    shared_->problem = testing_support::MakeTestCompanyDatabase(Server(), shared_->database, shared_->folder,
                                                                shared_->accounts);
  }
  static void TearDownTestSuite() {
    MysqlConnection root;
    if (Server().ConnectRoot(root)) testing_support::DropDatabaseAndAccount(root, shared_->database);
    std::error_code ignored;
    fs::remove_all(shared_->folder, ignored);
    delete shared_;
  }

  void SetUp() override {
    ASSERT_EQ(shared_->problem, "");
    ASSERT_TRUE(Server().ConnectRoot(root_, database())) << Server().problem();
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (auto* host : {&first_, &second_}) {
      *host = std::make_unique<HostProcess>(name + (host == &first_ ? "_a" : "_b"));
      ASSERT_NE((*host)->port(), 0) << "a host did not start";
      fs::copy_file(shared_->accounts, (*host)->folder() / std::string(kCompanyAccountFileName));
    }
  }
  void TearDown() override {
    for (auto* host : {&first_, &second_})
      if (*host) EXPECT_EQ((*host)->Stop(), 0);
    for (const std::string& copy : copies_) (void)root_.Execute("drop database if exists " + copy);
  }

  // A login on the host at `port`, tried again for up to 10 s until the company is served there; the
  // last answer.
  JsonObject LoginOnceServed(std::uint16_t port) const {
    JsonObject login;
    for (int i = 0; i < 50; ++i) {
      auto link = testing_support::ConnectTo(port);
      login = Parsed(Ask(*link, LoginRequest(database())));
      if (login.GetValue("code") == "200") break;
      std::this_thread::sleep_for(200ms);
    }
    return login;
  }

  static const std::string& database() { return shared_->database; }
  std::unique_ptr<WebSocketClient> LoggedIn(HostProcess& host, std::string_view code = "000",
                                            std::string_view password = "946", std::string_view db = {}) {
    return testing_support::LoggedIn(host.port(), LoginRequest(db.empty() ? database() : db, code, password));
  }
  std::string Value(const std::string& sql) { return testing_support::Value(root_, sql); }
  std::set<std::string> Texts(const std::string& sql) {
    std::set<std::string> texts;
    for (const auto& row : testing_support::SelectRows(root_, sql)) texts.insert(row[0].value_or(""));
    return texts;
  }

  // An order kind numbered by the host and a part in stock, for the orders the tests save.
  struct OrderKind {
    std::string kind, part;
  };
  OrderKind MakeOrderKind() {
    OrderKind made;
    EXPECT_TRUE(
        root_.Execute("insert into klb (MC, KMC, DM, BMFS, CD, XT) values ('恢复单', 'wxsj', 'RH', "
                      "'[00000]', '0', '1')"))
        << root_.error();
    made.kind = std::to_string(root_.last_insert_id());
    EXPECT_TRUE(root_.Execute("insert into pjsj (MC) values ('恢复配件')")) << root_.error();
    made.part = std::to_string(root_.last_insert_id());
    EXPECT_TRUE(root_.Execute("insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('" + made.part +
                              "', '1', 1000, 0, 5)"))
        << root_.error();
    return made;
  }
  // A keyed order of the kind taking a piece of its part; its customer name carries its mark, by which
  // the tests tell the orders apart.
  static std::string Order(const OrderKind& kind, const std::string& mark, const std::string& key) {
    return "sign=billsave&savekey=" + key + R"(&sql={"H":{"ID":"0","BH":"[自动]","KID":")" + kind.kind +
           R"(","KFID":"1","KHXM":")" + mark + R"("},"pjlist":[{"PJID":")" + kind.part +
           R"(","SL":"1","DJ":"9","JE":"9"}],"B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}}}&0xfe=1)";
  }
  // The company tables (not the host's own) whose rows `save` changes.
  std::vector<std::string> TablesChangedBy(const std::function<void()>& save) {
    std::string company_tables;
    for (const auto& row : testing_support::SelectRows(root_, "show tables")) {
      const std::string table = row[0].value_or("");
      if (table != "savekey" && table != "vzmigration" && table != "vzrestore")
        company_tables += (company_tables.empty() ? "`" : ", `") + table + "`";
    }
    const auto checksums = [&] {
      return testing_support::SelectTexts(root_, "checksum table " + company_tables);
    };
    const auto before = checksums();
    save();
    const auto after = checksums();
    std::vector<std::string> written;
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
      if (after[i] != before[i]) written.push_back(after[i][0].substr(after[i][0].find('.') + 1));
    return written;
  }
  // A copy of the tables as they stand, in a database of its own dropped with the test: the archive.
  std::string ArchiveOf(const std::vector<std::string>& tables) {
    const std::string copy = TestDatabaseServer::UniqueName("restorehold_archive");
    copies_.push_back(copy);
    EXPECT_TRUE(root_.Execute("create database " + copy + " default character set gbk")) << root_.error();
    EXPECT_TRUE(root_.Execute("set session innodb_strict_mode = 0")) << root_.error();
    for (const std::string& table : tables) {
      EXPECT_TRUE(root_.Execute("create table " + copy + ".`" + table + "` like `" + table + "`"))
          << root_.error();
      EXPECT_TRUE(root_.Execute("insert into " + copy + ".`" + table + "` select * from `" + table + "`"))
          << root_.error();
    }
    return copy;
  }
  // The tables put back from the archive as the desk does it, on `restoring`, its hold already taken:
  // each emptied and loaded (`between` runs after each is emptied), then the archive's save keys named.
  void LoadArchive(WebSocketClient& restoring, const std::string& copy,
                   const std::vector<std::string>& tables, const std::vector<std::string>& archive_keys,
                   const std::function<void()>& between = {}) {
    for (const std::string& table : tables) {
      const JsonObject emptied = Parsed(Ask(restoring, "sign=emptytables&tables=" + table + "&0xfe=1"));
      ASSERT_EQ(emptied.GetValue("code"), "200") << table << ": " << emptied.GetValue("message");
      if (between) between();
      std::string columns;
      for (const auto& row : testing_support::SelectRows(
               root_, "select COLUMN_NAME from information_schema.COLUMNS where TABLE_SCHEMA = '" + copy +
                          "' and TABLE_NAME = '" + table + "' order by ORDINAL_POSITION"))
        columns += (columns.empty() ? "quote(`" : ", quote(`") + row[0].value_or("") + "`)";
      std::string batch;
      int statements = 0;
      const auto send = [&] {
        if (statements == 0) return;
        const JsonObject loaded = Parsed(Ask(restoring, "sign=begin" + batch + "&0xfe=1"));
        EXPECT_EQ(loaded.GetValue("code"), "200") << table << ": " << loaded.GetValue("message");
        batch.clear();
        statements = 0;
      };
      for (const auto& row : testing_support::SelectRows(
               root_, "select concat('insert into `" + table + "` values (', concat_ws(',', " + columns +
                          "), ')') from " + copy + ".`" + table + "`")) {
        batch += "&sql" + std::to_string(++statements) + "=" + row[0].value_or("");
        if (statements == 50) send();
      }
      send();
    }
    std::string keys;
    for (const std::string& key : archive_keys) keys += (keys.empty() ? "" : ",") + key;
    const JsonObject named = Parsed(Ask(restoring, "sign=migratedb&stage=keys&keys=" + keys + "&0xfe=1"));
    ASSERT_EQ(named.GetValue("code"), "200") << named.GetValue("message");
  }

  MysqlConnection root_;
  std::vector<std::string> copies_;
  std::unique_ptr<HostProcess> first_;
  std::unique_ptr<HostProcess> second_;

 private:
  struct Shared {
    std::string database = TestDatabaseServer::UniqueName("restorehold");
    fs::path folder = fs::temp_directory_path() / database;
    fs::path accounts = folder / "accounts.ini";
    std::string problem;
  };
  static inline Shared* shared_ = nullptr;
};

// Links on the second host save orders (each taking a piece of a part out of stock) while a desk on the
// first restores an archive of the database: the second host serves none of them while the tables are
// emptied and put back (each is told to wait, or undecided and sent again), and the restored database is
// the archive plus the saves made after the restore, its stock what its lines moved, every line with its
// head.
TEST_F(RestoreHoldProtocolTest, SavesThroughAnotherHostNeverLandInTheTablesARestoreEmpties) {
  constexpr int kLinks = 3;
  ASSERT_TRUE(root_.Execute("delete from wxmx")) << root_.error();
  ASSERT_TRUE(root_.Execute("delete from wxsj")) << root_.error();
  const OrderKind kind = MakeOrderKind();
  const auto order = [&](const std::string& mark, const std::string& key) { return Order(kind, mark, key); };

  // The tables a save writes are the ones the restore puts back here; the archive is a copy of them.
  const std::vector<std::string> written = TablesChangedBy([&] {
    auto warm = LoggedIn(*second_);
    ASSERT_EQ(Parsed(Ask(*warm, order("rh-archive", "rhk-archive"))).GetValue("code"), "200");
  });
  for (const char* table : {"wxsj", "wxmx", "pjkc"})
    ASSERT_NE(std::find(written.begin(), written.end(), table), written.end()) << table;
  const std::string copy = ArchiveOf(written);
  const std::set<std::string> archive = Texts("select KHXM from " + copy + ".wxsj where KHXM like 'rh-%'");

  // 0 before the restore's hold is answered, 1 until its migrations are answered, 2 after.
  std::atomic<int> phase{0};
  struct Saved {
    std::string mark;
    int sent_in;
    int answered_in;
  };
  std::mutex mutex;
  std::vector<Saved> saved;
  std::atomic<int> waits{0};
  std::atomic<int> after_restore{0};
  std::vector<std::string> refusals(kLinks);
  std::vector<std::unique_ptr<WebSocketClient>> links;
  for (int i = 0; i < kLinks; ++i) links.push_back(LoggedIn(*second_));
  std::atomic<bool> stop{false};
  std::vector<std::thread> savers;
  for (int i = 0; i < kLinks; ++i) {
    savers.emplace_back([&, i] {
      for (int n = 0; !stop; ++n) {
        const std::string mark = "rh-" + std::to_string(i) + "-" + std::to_string(n);
        const std::string request = order(mark, "rhk-" + std::to_string(i) + "-" + std::to_string(n));
        const int sent_in = phase;
        bool taken_back = false;
        // Told to wait or undecided: the desk sends the same save again with its key.
        for (;;) {
          std::string reply;
          if (!links[i]->Request(request, reply, 60s)) {
            refusals[i] = links[i]->LastError();
            return;
          }
          const JsonObject answer = Parsed(reply);
          if (answer.GetValue("code") == "200") break;
          // Stored before the hold with its reply lost as the hold ended the link, then taken back by
          // the restore: a final outcome, and nothing of it stays.
          if (answer.GetValue("message") == kSaveRevokedText) {
            taken_back = true;
            break;
          }
          if (answer.GetValue("code") != kUndecidedCode &&
              answer.GetValue("message") != kDatabaseUpgradingText) {
            refusals[i] = reply;
            return;
          }
          ++waits;
          std::this_thread::sleep_for(20ms);
        }
        if (taken_back) continue;
        std::lock_guard lock(mutex);
        saved.push_back({mark, sent_in, phase});
        if (sent_in == 2) ++after_restore;
      }
    });
  }
  const auto stop_saving = [&](void*) {
    stop = true;
    for (std::thread& saver : savers) saver.join();
    savers.clear();
  };
  std::unique_ptr<void, decltype(stop_saving)> saving(&savers, stop_saving);
  const auto wait_for = [](const std::function<bool()>& done) {
    for (int wait = 0; !done() && wait < 3000; ++wait) std::this_thread::sleep_for(10ms);
  };
  wait_for([&] {
    std::lock_guard lock(mutex);
    return saved.size() >= 3 * kLinks;
  });

  // The desk's restore through the first host: hold, each table emptied and loaded, migrations.
  auto restoring = LoggedIn(*first_);
  const JsonObject held = Parsed(Ask(*restoring, "sign=migratedb&stage=hold&0xfe=1"));
  ASSERT_EQ(held.GetValue("code"), "200") << held.GetValue("message");
  phase = 1;
  // A large table takes its time to load: the other host's links keep trying meanwhile.
  LoadArchive(*restoring, copy, written, {"rhk-archive"}, [] { std::this_thread::sleep_for(300ms); });
  const JsonObject migrated =
      Parsed(Ask(*restoring, "sign=migratedb&stage=restored&record=" + AllMigrations() + "&0xfe=1", 120s));
  ASSERT_EQ(migrated.GetValue("code"), "200") << migrated.GetValue("message");
  phase = 2;
  wait_for([&] { return after_restore >= 3 * kLinks; });
  saving.reset();

  for (int i = 0; i < kLinks; ++i) EXPECT_EQ(refusals[i], "") << "link " << i;
  EXPECT_GT(waits, 0) << "the second host's links never met the hold";
  std::set<std::string> must = archive;
  std::set<std::string> may = archive;
  for (const Saved& save : saved) {
    // A save sent once the hold was in place is stored only after the restore.
    if (save.sent_in >= 1) {
      EXPECT_EQ(save.answered_in, 2) << save.mark << " was stored during the restore";
      must.insert(save.mark);
    }
    // A save sent before may have been stored before the tables were emptied, or sent again after.
    if (save.sent_in >= 1 || save.answered_in >= 1) may.insert(save.mark);
  }
  const std::set<std::string> stored = Texts("select KHXM from wxsj where KHXM like 'rh-%'");
  for (const std::string& mark : must) EXPECT_TRUE(stored.contains(mark)) << mark << " is missing";
  for (const std::string& mark : stored)
    EXPECT_TRUE(may.contains(mark)) << mark << " should have been restored away";
  EXPECT_EQ(Value("select count(*) from wxmx where PJID = '" + kind.part +
                  "' and not exists (select 1 from wxsj where wxsj.ID = wxmx.DJID)"),
            "0");
  EXPECT_EQ(testing_support::SelectTexts(
                root_,
                "select concat(KFID, ':', sum(q)) from (select KFID, Qty - if(KFID = '1', 1000, 0) q from "
                "pjkc where PJID = '" +
                    kind.part +
                    "' union all select KFID, -ifnull(KCSL, 0) from wxmx where "
                    "PJID = '" +
                    kind.part + "') s group by KFID having sum(q) <> 0"),
            testing_support::TextRows{});
  EXPECT_EQ(Value("select count(*) from vzrestore"), "0");
}

// A desk's keyed order is stored and its link ends before the reply; a desk on the other host restores an
// archive made before it; another desk's new order then takes the same ID and number. The first desk sends
// its save again with its key: it is told the restore took its save back (never the first reply, which
// names the other desk's order), asked about the key it hears the same, and nothing is stored for it. The
// order the archive holds keeps its first reply.
TEST_F(RestoreHoldProtocolTest, ASaveInDoubtAcrossARestoreIsAnsweredThatTheRestoreTookItBack) {
  ASSERT_TRUE(root_.Execute("delete from wxmx")) << root_.error();
  ASSERT_TRUE(root_.Execute("delete from wxsj")) << root_.error();
  const OrderKind kind = MakeOrderKind();
  const std::string archived = Order(kind, "rd-archived", "rdk-archived");
  std::string archived_reply;
  const std::vector<std::string> written = TablesChangedBy([&] {
    auto desk = LoggedIn(*second_);
    archived_reply = Ask(*desk, archived);
  });
  ASSERT_EQ(Parsed(archived_reply).GetValue("code"), "200") << archived_reply;
  const std::string copy = ArchiveOf(written);
  const std::set<std::string> archive_keys = Texts("select SKEY from savekey");
  ASSERT_TRUE(archive_keys.contains("rdk-archived"));

  // The save in doubt: stored, its reply lost with its link.
  const std::string in_doubt = Order(kind, "rd-in-doubt", "rdk-in-doubt");
  const JsonObject lost = Parsed(Ask(*LoggedIn(*second_), in_doubt));
  ASSERT_EQ(lost.GetValue("code"), "200");
  const std::string lost_id = Value("select ID from wxsj where KHXM = 'rd-in-doubt'");
  const std::string lost_number = Value("select BH from wxsj where KHXM = 'rd-in-doubt'");

  auto restoring = LoggedIn(*first_);
  const JsonObject held = Parsed(Ask(*restoring, "sign=migratedb&stage=hold&0xfe=1"));
  ASSERT_EQ(held.GetValue("code"), "200") << held.GetValue("message");
  LoadArchive(*restoring, copy, written, {archive_keys.begin(), archive_keys.end()});
  const JsonObject migrated =
      Parsed(Ask(*restoring, "sign=migratedb&stage=restored&record=" + AllMigrations() + "&0xfe=1", 120s));
  ASSERT_EQ(migrated.GetValue("code"), "200") << migrated.GetValue("message");

  ASSERT_EQ(LoginOnceServed(second_->port()).GetValue("code"), "200");
  auto desk = LoggedIn(*second_);
  ASSERT_EQ(Parsed(Ask(*desk, Order(kind, "rd-another", "rdk-another"))).GetValue("code"), "200");
  ASSERT_EQ(Value("select concat(ID, ' ', BH) from wxsj where KHXM = 'rd-another'"),
            lost_id + " " + lost_number)
      << "the restored database hands the save's ID and number out again";

  const JsonObject resent = Parsed(Ask(*desk, in_doubt));
  EXPECT_EQ(resent.GetValue("code"), "400");
  EXPECT_EQ(resent.GetValue("message"), kSaveRevokedText);
  EXPECT_EQ(resent.GetValue("data[0].id"), "");
  const JsonObject asked = Parsed(Ask(*desk, "sign=savekeystate&key=rdk-in-doubt&0xfe=1"));
  EXPECT_EQ(asked.GetValue("data[0].STATE"), kKeyRevokedState);
  EXPECT_EQ(Parsed(asked.GetValue("data[0].REPLY")).GetValue("message"), kSaveRevokedText);
  EXPECT_EQ(Ask(*desk, archived), archived_reply);
  EXPECT_EQ(Value("select count(*) from wxsj where KHXM = 'rd-in-doubt'"), "0");
  EXPECT_EQ(Value("select count(*) from wxsj where KHXM = 'rd-archived'"), "1");
}

// `migratedb` is the restoring desk's alone: its operator needs the restore right, `restored` comes only
// from the link whose hold is in place and names only migrations the host knows, and while a desk on one
// host holds the database, a desk on the other (whatever the case of the name it logged in with) is not
// served. Once the restore is migrated, the hold is gone on both hosts.
TEST_F(RestoreHoldProtocolTest, OnlyTheRestoringDeskWithTheRestoreRightMigratesItsRestore) {
  ASSERT_TRUE(root_.Execute("delete from ygsj where BH in ('rh1', 'rh2')")) << root_.error();
  ASSERT_TRUE(
      root_.Execute("insert into ygsj (BH, MC, MM, CZY, XS, QX) values ('rh1', 'R1', '1', '真', '', "
                    "'#0000=1#1111=0'), ('rh2', 'R2', '1', '真', '', '#1111=1')"))
      << root_.error();
  auto restoring = LoggedIn(*first_, "rh2", "1");
  auto neighbour = LoggedIn(*first_);
  auto no_right = LoggedIn(*first_, "rh1", "1");
  auto elsewhere = LoggedIn(*second_);
  const std::string restored = "sign=migratedb&stage=restored&record=" + AllMigrations() + "&0xfe=1";
  const std::string kNoHold = "此连接没有开始恢复数据库，不能升级恢复的数据！";
  const std::string upgrading(kDatabaseUpgradingText);
  const std::string hold = "sign=migratedb&stage=hold&0xfe=1";
  struct Case {
    const char* what;
    WebSocketClient* link;
    std::string request;
    std::string answer;  // code and message
  };
  const Case cases[] = {
      {"no right", no_right.get(), hold, "400 您无权操作此模块！"},
      {"no right, restored", no_right.get(), restored, "400 您无权操作此模块！"},
      {"no hold", restoring.get(), restored, "400 " + kNoHold},
      {"restoring desk holds", restoring.get(), hold, "200 "},
      {"another link's hold", neighbour.get(), restored, "400 " + upgrading},
      {"another link's second hold", neighbour.get(), hold, "400 " + upgrading},
      // The other host's link was ended by the hold: opened again, it reads the hold.
      {"another host's query", elsewhere.get(), "sign=select&sql=select 1 as N&0xfe=1", "300 " + upgrading},
      {"another host's hold", elsewhere.get(), hold, "400 " + upgrading},
      {"another host's restored", elsewhere.get(), restored, "400 " + upgrading},
      {"unknown migration", restoring.get(),
       "sign=migratedb&stage=restored&record=part-lines-1,bogus-9&0xfe=1",
       "400 恢复的升级记录中有本主机不知道的步骤：bogus-9"},
  };
  for (const Case& c : cases) {
    const JsonObject reply = Parsed(Ask(*c.link, c.request));
    EXPECT_EQ(reply.GetValue("code") + " " + reply.GetValue("message"), c.answer) << c.what;
  }
  // The other host refuses a new login while the hold is in place, the name in any case (after waiting
  // for the hold to end as long as a login waits for migrations).
  std::string upper = database();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  {
    auto link = testing_support::ConnectTo(second_->port());
    const JsonObject refused = Parsed(Ask(*link, LoginRequest(upper)));
    EXPECT_EQ(refused.GetValue("code") + " " + refused.GetValue("message"), "300 " + upgrading);
  }
  EXPECT_EQ(Value("select count(*) from vzrestore"), "1");
  const JsonObject migrated = Parsed(Ask(*restoring, restored, 120s));
  EXPECT_EQ(migrated.GetValue("code"), "200") << migrated.GetValue("message");
  EXPECT_EQ(Value("select count(*) from vzrestore"), "0");
  LoggedIn(*second_, "000", "946", upper);
  EXPECT_EQ(Parsed(Ask(*elsewhere, "sign=select&sql=select count(*) as N from ygsj&0xfe=1")).GetValue("code"),
            "200");
}

// A desk that goes in the middle of its restore lets its hold go on every host: the other host, reading
// a hold whose restoring link is gone, checks the database and serves it again.
TEST_F(RestoreHoldProtocolTest, AHoldWhoseDeskWentIsLetGoOnTheOtherHost) {
  auto restoring = LoggedIn(*first_);
  ASSERT_EQ(Parsed(Ask(*restoring, "sign=migratedb&stage=hold&0xfe=1")).GetValue("code"), "200");
  {
    auto link = testing_support::ConnectTo(second_->port());
    EXPECT_EQ(Parsed(Ask(*link, LoginRequest(database()))).GetValue("message"), kDatabaseUpgradingText);
  }
  restoring.reset();
  const JsonObject login = LoginOnceServed(second_->port());
  EXPECT_EQ(login.GetValue("code"), "200") << login.GetValue("message");
  EXPECT_EQ(Value("select count(*) from vzrestore"), "0");
}

// A client of the company holding the staff table locked (LOCK TABLES in a save batch) keeps a login and a
// restore's first step waiting a few seconds only: each is refused naming the holding link as far as the
// host knows it (on this host its staff code, on another host that it is another host's link), and once
// the lock goes both are served. The password cannot be checked meanwhile: a login the host has not let
// in before (a wrong password) is told only that the table is locked, nothing of who is logged in.
TEST_F(RestoreHoldProtocolTest, AStaffTableLockedByAClientIsWaitedForBrieflyAndItsHolderNamed) {
  ASSERT_TRUE(root_.Execute("delete from ygsj where BH = 'lk1'")) << root_.error();
  ASSERT_TRUE(
      root_.Execute("insert into ygsj (BH, MC, MM, CZY, XS, QX) values ('lk1', 'L1', '1', '真', '', '')"))
      << root_.error();
  LoggedIn(*second_);  // the operator is known on both hosts (each host's first login settles its account)
  auto holder = LoggedIn(*first_, "lk1", "1");
  auto restoring = LoggedIn(*first_);
  std::string held;
  std::thread holding([&] {
    held = Ask(*holder, "sign=begin&sql1=LOCK TABLES ygsj WRITE&sql2=select sleep(50)&0xfe=1", 70s);
  });
  const std::string sleeping =
      "select ID from information_schema.PROCESSLIST where ID <> CONNECTION_ID() and INFO like '%sleep(50)%'";
  for (int i = 0; i < 100 && Value(sleeping).empty(); ++i) std::this_thread::sleep_for(100ms);
  const std::string session = Value(sleeping);
  ASSERT_FALSE(session.empty()) << "the holding batch did not start";

  const std::string locked =
      "员工表 ygsj 被本公司的另一个连接锁定（LOCK TABLES），等待 5 秒后仍未解锁，请稍后再试。";
  const std::string here = locked + "锁表的是本主机的连接 ";
  const std::string elsewhere = locked +
                                "本主机上没有锁表的连接：锁表的是另一台主机的连接（MariaDB "
                                "的进程列表中可见其连接号和主机），或它刚刚已解锁";
  struct Case {
    const char* what;
    std::function<JsonObject()> ask;
    std::string code;
    std::string starts;
    std::string names;  // a part of the message naming the holder
  };
  const Case cases[] = {
      {"a login on the holder's host",
       [&] {
         auto link = testing_support::ConnectTo(first_->port());
         return Parsed(Ask(*link, LoginRequest(database())));
       },
       "300", here, "（工号 lk1，操作员ID "},
      {"a login on another host",
       [&] {
         auto link = testing_support::ConnectTo(second_->port());
         return Parsed(Ask(*link, LoginRequest(database())));
       },
       "300", elsewhere, ""},
      {"a restore's hold", [&] { return Parsed(Ask(*restoring, "sign=migratedb&stage=hold&0xfe=1")); }, "400",
       here, "（工号 lk1，操作员ID "},
      {"a wrong password on the holder's host",
       [&] {
         auto link = testing_support::ConnectTo(first_->port());
         return Parsed(Ask(*link, LoginRequest(database(), "000", "wrong")));
       },
       "300", locked, ""},
      {"a staff code of the holder's with a wrong password",
       [&] {
         auto link = testing_support::ConnectTo(first_->port());
         return Parsed(Ask(*link, LoginRequest(database(), "lk1", "2")));
       },
       "300", locked, ""},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const JsonObject reply = c.ask();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(reply.GetValue("code"), c.code) << c.what << ": " << reply.ToJson();
    EXPECT_TRUE(reply.GetValue("message").starts_with(c.starts))
        << c.what << ": " << reply.GetValue("message");
    EXPECT_NE(reply.GetValue("message").find(c.names), std::string::npos) << c.what;
    // A stranger is told nothing more: no holder, no host.
    if (c.starts == locked) EXPECT_EQ(reply.GetValue("message"), locked) << c.what;
    EXPECT_LT(took, 8s) << c.what;
  }

  // The holder's batch ends (its statement killed), and with it its lock.
  ASSERT_TRUE(root_.Execute("KILL QUERY " + session)) << root_.error();
  holding.join();
  EXPECT_EQ(Parsed(held).GetValue("code"), "400") << held;
  LoggedIn(*first_);
  LoggedIn(*second_);
  const JsonObject hold = Parsed(Ask(*restoring, "sign=migratedb&stage=hold&0xfe=1"));
  EXPECT_EQ(hold.GetValue("code"), "200") << hold.ToJson();
  // The desk goes without restoring: its hold goes with it, and the company is served again.
  restoring.reset();
  const JsonObject login = LoginOnceServed(second_->port());
  EXPECT_EQ(login.GetValue("code"), "200") << login.GetValue("message");
  EXPECT_EQ(Value("select count(*) from vzrestore"), "0");
}

// Reads the server's global counts of connections and statements, which every other suite's work moves
// too: it runs alone.
class LoginConnectionsAloneTest : public RestoreHoldProtocolTest {};

// Every login reads the restore's hold, on the host's own link that it keeps open: a login opens one
// MariaDB connection, its company link, and runs its link's setup, the staff query, the version and the
// hold's one read (the server counts 7 statements with the link's close). A host's timed work, running
// meanwhile, may add connections and statements of its own; three connections a login, as a login that
// reads the hold on links of its own takes, would be far over.
TEST_F(LoginConnectionsAloneTest, ALoginOpensOnlyItsCompanyLinkToReadTheHold) {
  const auto counters = [&] {
    const auto rows = testing_support::SelectRows(
        root_,
        "select VARIABLE_VALUE from information_schema.GLOBAL_STATUS where VARIABLE_NAME in "
        "('CONNECTIONS', 'QUESTIONS') order by VARIABLE_NAME");
    return rows.size() == 2
               ? std::pair(std::stoll(rows[0][0].value_or("0")), std::stoll(rows[1][0].value_or("0")))
               : std::pair(0LL, 0LL);
  };
  // The host's own link opens with its first read.
  LoggedIn(*first_);
  constexpr long long kLogins = 20;
  const auto before = counters();
  for (int i = 0; i < kLogins; ++i) LoggedIn(*first_);
  const auto after = counters();
  EXPECT_LE(after.first - before.first, kLogins + kLogins / 2) << "connections per login";
  EXPECT_LE(after.second - before.second, 7 * kLogins + 40) << "statements per login";
}

}  // namespace
}  // namespace vz
