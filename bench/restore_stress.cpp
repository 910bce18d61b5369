// Restores through one host interleaved with saves through a second host on the same MariaDB, round after
// round: links on host B save keyed orders (billsave, one line of a part) and send them again on 202 or
// while the database is being upgraded, as the desk does; meanwhile a desk on host A restores an archive
// in the desk's order of verbs (select * from xt, SHOW TABLES, migratedb stage=hold, per table SHOW
// COLUMNS, emptytables and begin batches, stage=restored). After each round the stored rows are read:
// nothing B stored between the hold's answer and the restore's end, the part's stock equal to what its
// lines moved, every line with its head, the hold gone. Every round also has a save in doubt: a keyed
// order stored through B before the hold whose reply is taken as lost; sent again after the restore it
// must be answered that the restore took it back (never its first reply, whose ID and number the restored
// database hands out again), and an archived order sent again must get its first reply. Prints the rounds
// that failed and why.
//
//   restore_stress [rounds=100] [links=3,8,16]
// VZ_STRESS_HOST names another host binary to run (an older build, to count its failures).
// VZ_STRESS_ALIGN_IDS=1 has the restoring desk's connection on A take the number one of B's saving links
// has on B (each host numbers its connections from 1), as happens now and then between two hosts that
// start together: hosts that also share a machine name and process ID (each the first process of a
// container of its own) then name their desks alike.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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
#include "server/request/testing/host_protocol.h"

namespace {
// The host binary the rounds run: the one built beside this program unless VZ_STRESS_HOST names another.
const char* StressHostBinary() {
  const char* other = std::getenv("VZ_STRESS_HOST");
  return other != nullptr && *other != '\0' ? other : VZ_BUILT_HOST_BINARY;
}
}  // namespace
#define VZ_HOST_BINARY StressHostBinary()
#include "server/request/testing/host_process.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net::WebSocketClient;
using testing_support::HostProcess;
using testing_support::Parsed;

// The wall clock's date-time, as the hosts' logs write it.
std::string TextDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

int g_rounds = 100;
std::vector<int> g_link_counts = {3, 8, 16};
constexpr int kArchiveOrders = 400;
constexpr int kInitialStock = 1000000;

std::string AllMigrations() {
  std::string names;
  for (std::string_view name : CompanyMigrationNames())
    names += (names.empty() ? "" : ",") + std::string(name);
  return names;
}

// The connections opened to each host's port so far: a host numbers its connections in that order.
std::mutex g_opened_mutex;
std::map<std::uint16_t, int> g_opened;

int CountOpened(std::uint16_t port) {
  std::lock_guard lock(g_opened_mutex);
  return ++g_opened[port];
}

// A link logged in as the company's administrator; nothing when the host refused.
std::unique_ptr<WebSocketClient> LogIn(std::uint16_t port, const std::string& database, std::string& why,
                                       int* number = nullptr) {
  auto client = std::make_unique<WebSocketClient>();
  const int opened = CountOpened(port);
  if (number != nullptr) *number = opened;
  std::string reply;
  if (!client->Connect("127.0.0.1", port)) {
    why = "connect: " + client->LastError();
    return nullptr;
  }
  if (!client->Request(testing_support::LoginRequest(database), reply, 30s) ||
      Parsed(reply).GetValue("code") != "200") {
    why = "login: " + reply + client->LastError();
    return nullptr;
  }
  return client;
}

// A reply's code and message; "no reply" when none came.
std::string Asked(WebSocketClient& link, const std::string& request, JsonObject& answer,
                  std::chrono::milliseconds timeout = 60s) {
  std::string reply;
  if (!link.Request(request, reply, timeout)) return "no reply: " + link.LastError();
  answer = Parsed(reply);
  return answer.GetValue("code") == "200" ? std::string()
                                          : answer.GetValue("code") + " " + answer.GetValue("message");
}

// Reads what a host prints, so that its output never fills the pipe and stalls it.
class OutputDrain {
 public:
  explicit OutputDrain(HostProcess& host)
      : thread_([&host, this] {
          while (!stop_) (void)host.WaitForOutput("\x01 never printed");
        }) {}
  void Join() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class RestoreStress : public testing::Test {
 protected:
  void SetUp() override {
    problem_ = testing_support::MakeTestCompanyDatabase(server_, database_, folder_, accounts_);
    ASSERT_EQ(problem_, "");
    ASSERT_TRUE(server_.ConnectRoot(root_, database_)) << server_.problem();
    for (auto* host : {&a_, &b_}) {
      *host = std::make_unique<HostProcess>(std::string("restore_stress_") + (host == &a_ ? "a" : "b"));
      ASSERT_NE((*host)->port(), 0) << "a host did not start";
      fs::copy_file(accounts_, (*host)->folder() / std::string(kCompanyAccountFileName));
      drains_.push_back(std::make_unique<OutputDrain>(**host));
    }
  }
  void TearDown() override {
    for (auto* host : {&a_, &b_})
      if (*host) (*host)->Stop();
    for (auto& drain : drains_) drain->Join();
    // What the hosts printed (every link they opened again, every refusal), for a round that failed.
    for (auto* host : {&a_, &b_}) {
      if (!*host) continue;
      const fs::path out =
          fs::temp_directory_path() / (std::string("restore_stress_") + (host == &a_ ? "a" : "b") + ".out");
      std::ofstream(out) << (*host)->Output() << "\n--- log_Error.ini ---\n" << (*host)->ErrorLog();
      std::cout << "host output: " << out.string() << std::endl;
    }
    MysqlConnection root;
    if (server_.ConnectRoot(root)) {
      testing_support::DropDatabaseAndAccount(root, database_);
      (void)root.Execute("drop database if exists " + archive_);
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string Order(const std::string& mark, const std::string& key) const {
    return "sign=billsave&savekey=" + key + R"(&sql={"H":{"ID":"0","BH":"[自动]","KID":")" + kind_ +
           R"(","KFID":"1","KHXM":")" + mark + R"("},"pjlist":[{"PJID":")" + part_ +
           R"(","SL":"1","DJ":"9","JE":"9"}],"B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}}}&0xfe=1)";
  }
  std::string Value(const std::string& sql) { return testing_support::Value(root_, sql); }

  // The company, the part, the archive's orders saved through B, and the archive: a copy of every table
  // a save writes.
  void MakeArchive() {
    ASSERT_TRUE(root_.Execute("delete from wxmx") && root_.Execute("delete from wxsj")) << root_.error();
    ASSERT_TRUE(
        root_.Execute("insert into klb (MC, KMC, DM, BMFS, CD, XT) values ('恢复单', 'wxsj', 'RH', "
                      "'[00000]', '0', '1')"))
        << root_.error();
    kind_ = std::to_string(root_.last_insert_id());
    ASSERT_TRUE(root_.Execute("insert into pjsj (MC) values ('恢复配件')")) << root_.error();
    part_ = std::to_string(root_.last_insert_id());
    ASSERT_TRUE(root_.Execute("insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('" + part_ +
                              "', '1', " + std::to_string(kInitialStock) + ", 0, 5)"))
        << root_.error();
    std::string tables;
    for (const auto& row : testing_support::SelectRows(root_, "show tables")) {
      const std::string table = row[0].value_or("");
      if (table != "savekey" && table != "vzmigration" && table != "vzrestore")
        tables += (tables.empty() ? "`" : ", `") + table + "`";
    }
    const auto before = testing_support::SelectTexts(root_, "checksum table " + tables);
    std::vector<std::thread> savers;
    std::atomic<int> refused{0};
    for (int link = 0; link < 8; ++link) {
      savers.emplace_back([&, link] {
        std::string why;
        auto client = LogIn(b_->port(), database_, why);
        for (int n = link; client && n < kArchiveOrders; n += 8) {
          JsonObject answer;
          if (!Asked(*client, Order("archive-" + std::to_string(n), "archive-" + std::to_string(n)), answer)
                   .empty())
            ++refused;
        }
        if (!client) ++refused;
      });
    }
    for (std::thread& saver : savers) saver.join();
    ASSERT_EQ(refused, 0);
    {
      std::string why;
      auto client = LogIn(b_->port(), database_, why);
      ASSERT_TRUE(client) << why;
      ASSERT_TRUE(client->Request(Order("archive-0", "archive-0"), archived_reply_, 60s));
    }
    for (const auto& row : testing_support::SelectRows(root_, "select SKEY from savekey"))
      archive_keys_ += (archive_keys_.empty() ? "" : ",") + row[0].value_or("");
    const auto after = testing_support::SelectTexts(root_, "checksum table " + tables);
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
      if (after[i] != before[i]) written_.push_back(after[i][0].substr(after[i][0].find('.') + 1));
    ASSERT_TRUE(root_.Execute("create database " + archive_ + " default character set gbk")) << root_.error();
    ASSERT_TRUE(root_.Execute("set session innodb_strict_mode = 0")) << root_.error();
    for (const std::string& table : written_) {
      ASSERT_TRUE(root_.Execute("create table " + archive_ + ".`" + table + "` like `" + table + "`"))
          << root_.error();
      ASSERT_TRUE(root_.Execute("insert into " + archive_ + ".`" + table + "` select * from `" + table + "`"))
          << root_.error();
      std::string columns;
      for (const auto& row : testing_support::SelectRows(
               root_, "select COLUMN_NAME from information_schema.COLUMNS where TABLE_SCHEMA = '" + archive_ +
                          "' and TABLE_NAME = '" + table + "' order by ORDINAL_POSITION"))
        columns += (columns.empty() ? "quote(`" : ", quote(`") + row[0].value_or("") + "`)";
      std::vector<std::string>& inserts = inserts_[table];
      for (const auto& row : testing_support::SelectRows(
               root_, "select concat('insert into `" + table + "` values (', concat_ws(',', " + columns +
                          "), ')') from " + archive_ + ".`" + table + "`"))
        inserts.push_back(row[0].value_or(""));
    }
    archive_lines_ = Value("select count(*) from " + archive_ + ".wxmx where PJID = '" + part_ + "'");
    std::cout << "archive: " << kArchiveOrders << " orders, tables " << written_.size() << " (";
    for (const std::string& table : written_) std::cout << table << " ";
    std::cout << ")" << std::endl;
  }

  // One round: `links` links saving on B, a restore on A. "" when every check held, else what failed.
  std::string Round(int round, int links) {
    std::vector<std::unique_ptr<WebSocketClient>> clients;
    for (int i = 0; i < links; ++i) {
      std::string why;
      clients.push_back(LogIn(b_->port(), database_, why, i == links / 2 ? &aligned_ : nullptr));
      if (!clients.back()) return "B's link " + std::to_string(i) + " not logged in: " + why;
    }
    struct Saved {
      std::string mark;
      int sent_in;
      int answered_in;
    };
    // 0 before the hold is answered, 1 until the restore's end is answered, 2 after.
    std::atomic<int> phase{0};
    std::mutex mutex;
    std::vector<Saved> saved;
    std::vector<std::string> refusals;
    std::atomic<int> after{0};
    // Answers that told a link to send its save again: the hold was met.
    std::atomic<int> waits{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> savers;
    for (int i = 0; i < links; ++i) {
      savers.emplace_back([&, i] {
        for (int n = 0; !stop; ++n) {
          const std::string mark =
              "r" + std::to_string(round) + "-" + std::to_string(i) + "-" + std::to_string(n);
          const std::string request = Order(mark, mark);
          const int sent_in = phase;
          int tries = 1;
          bool taken = false;
          for (;;) {
            std::string reply;
            if (!clients[i]->Request(request, reply, 60s)) {
              std::lock_guard lock(mutex);
              refusals.push_back("no reply: " + clients[i]->LastError());
              return;
            }
            const JsonObject answer = Parsed(reply);
            if (answer.GetValue("code") == "200") break;
            // Stored before the hold, its reply lost as the hold ended B's link to the database, and
            // taken back by the restore: final, and not stored.
            if (answer.GetValue("message") == kSaveRevokedText) {
              ++taken_back_;
              taken = true;
              break;
            }
            if (answer.GetValue("code") != kUndecidedCode &&
                answer.GetValue("message") != kDatabaseUpgradingText) {
              std::lock_guard lock(mutex);
              refusals.push_back("(sent in phase " + std::to_string(sent_in) + ", answered in " +
                                 std::to_string(phase) + ", " + std::to_string(tries) + " sendings) " +
                                 reply);
              return;
            }
            ++tries;
            ++waits;
            std::this_thread::sleep_for(20ms);
          }
          if (taken) continue;
          std::lock_guard lock(mutex);
          saved.push_back({mark, sent_in, phase});
          if (sent_in == 2) ++after;
        }
      });
    }
    const auto stop_saving = [&] {
      stop = true;
      for (std::thread& saver : savers) saver.join();
      savers.clear();
    };
    std::this_thread::sleep_for(1500ms);
    // The save in doubt: stored before the hold, its reply taken as lost.
    const std::string in_doubt = Order("d" + std::to_string(round), "d" + std::to_string(round));
    std::string first_reply;
    {
      std::string why;
      auto doubting = LogIn(b_->port(), database_, why);
      if (!doubting) return "the doubting link not logged in: " + why;
      if (!doubting->Request(in_doubt, first_reply, 60s) || Parsed(first_reply).GetValue("code") != "200")
        return "the save in doubt not stored: " + first_reply;
    }
    const std::string restore = Restore(phase);
    if (restore.empty())
      for (int wait = 0; after < links && wait < 500; ++wait) std::this_thread::sleep_for(10ms);
    stop_saving();
    std::string doubt_failure;
    if (restore.empty()) doubt_failure = ResendAfterRestore(in_doubt, first_reply);
    // The hold ends every link in the company's database, this checker's too: it opens again.
    if (!root_.Query("select 1") && !root_.Reconnect()) return "the checker's link: " + root_.error();

    std::ostringstream failures;
    waits_ += waits;
    if (!restore.empty()) failures << "restore: " << restore << "; ";
    if (!doubt_failure.empty()) failures << doubt_failure << "; ";
    if (const std::string left =
            Value("select count(*) from wxsj where KHXM = 'd" + std::to_string(round) + "'");
        restore.empty() && left != "0")
      failures << "the save in doubt's row outlived the restore; ";
    for (const std::string& refusal : refusals)
      failures << "save refused: " << refusal.substr(0, 200) << "; ";
    std::set<std::string> may;
    std::set<std::string> must;
    int during = 0;
    // A save sent before the hold and answered after it ran before the hold (its answer and the hold's
    // cross on the way): the restore takes it away, and a row of it left counts as stored during the
    // restore.
    for (const Saved& save : saved) {
      if (save.sent_in >= 1 && save.answered_in == 1) ++during;
      if (save.sent_in >= 1) must.insert(save.mark);
      if (save.sent_in >= 1 || save.answered_in >= 2) may.insert(save.mark);
    }
    if (during > 0) failures << during << " saves answered stored between the hold and the end; ";
    int missing = 0;
    int extra = 0;
    std::set<std::string> stored;
    for (const auto& row : testing_support::SelectRows(
             root_, "select KHXM from wxsj where KHXM like 'r" + std::to_string(round) + "-%'"))
      stored.insert(row[0].value_or(""));
    if (restore.empty())
      for (const std::string& mark : must) missing += stored.contains(mark) ? 0 : 1;
    for (const std::string& mark : stored) extra += may.contains(mark) ? 0 : 1;
    if (missing > 0) failures << missing << " saves sent after the hold missing; ";
    if (extra > 0) failures << extra << " rows stored during the restore kept; ";
    if (const std::string headless = Value(
            "select count(*) from wxmx where not exists (select 1 from wxsj where wxsj.ID = wxmx.DJID)");
        headless != "0")
      failures << headless << " lines without their head; ";
    if (const std::string off = Value("select ifnull(sum(q), 0) from (select Qty - " +
                                      std::to_string(kInitialStock) + " q from pjkc where PJID = '" + part_ +
                                      "' and KFID = '1' union all select -ifnull(KCSL, 0) from "
                                      "wxmx where PJID = '" +
                                      part_ + "') s");
        off != "0")
      failures << "stock off its lines by " << off << " (lines "
               << Value("select count(*) from wxmx where PJID = '" + part_ + "'") << ", archive "
               << archive_lines_ << "); ";
    if (const std::string holds = Value("select count(*) from vzrestore"); holds != "0" && restore.empty())
      failures << "the hold stayed; ";
    return failures.str();
  }

  // The save in doubt sent again after the restore, and an archived order sent again: the first told the
  // restore took it back, the second its first reply. "" when so.
  std::string ResendAfterRestore(const std::string& in_doubt, const std::string& first_reply) {
    std::string why;
    auto desk = LogIn(b_->port(), database_, why);
    for (int wait = 0; !desk && wait < 100; ++wait) {
      std::this_thread::sleep_for(100ms);
      desk = LogIn(b_->port(), database_, why);
    }
    if (!desk) return "no login after the restore: " + why;
    std::string reply;
    if (!desk->Request(in_doubt, reply, 60s)) return "the resend: no reply";
    if (Parsed(reply).GetValue("message") != kSaveRevokedText)
      return "the save in doubt was answered " + reply.substr(0, 200) +
             (reply == first_reply ? " (its first reply)" : "");
    if (!desk->Request(Order("archive-0", "archive-0"), reply, 60s) || reply != archived_reply_)
      return "the archived order was answered " + reply.substr(0, 200);
    return {};
  }

  // The desk's restore through A: "" when every step was answered 200.
  std::string Restore(std::atomic<int>& phase) {
    std::string why;
    if (const char* align = std::getenv("VZ_STRESS_ALIGN_IDS");
        align != nullptr && std::string(align) == "1") {
      for (;;) {
        {
          std::lock_guard lock(g_opened_mutex);
          if (g_opened[a_->port()] + 1 >= aligned_) break;
        }
        WebSocketClient bare;
        (void)CountOpened(a_->port());
        if (!bare.Connect("127.0.0.1", a_->port())) return "a bare link to A: " + bare.LastError();
      }
    }
    auto desk = LogIn(a_->port(), database_, why);
    if (!desk) return "the desk did not log in: " + why;
    JsonObject answer;
    if (std::string failed = Asked(*desk, "sign=select&sql=select * from xt&0xfe=1", answer); !failed.empty())
      return "select * from xt: " + failed;
    if (std::string failed = Asked(*desk, "sign=select&sql=SHOW TABLES&0xfe=1", answer); !failed.empty())
      return "SHOW TABLES: " + failed;
    if (std::string failed = Asked(*desk, "sign=migratedb&stage=hold&0xfe=1", answer); !failed.empty())
      return "hold: " + failed;
    phase = 1;
    std::string failure;
    for (const std::string& table : written_) {
      if (std::string failed =
              Asked(*desk, "sign=select&sql=SHOW COLUMNS FROM `" + table + "`&0xfe=1", answer);
          !failed.empty()) {
        failure = "SHOW COLUMNS " + table + ": " + failed;
        break;
      }
      if (std::string failed = Asked(*desk, "sign=emptytables&tables=" + table + "&0xfe=1", answer);
          !failed.empty()) {
        failure = "emptytables " + table + ": " + failed;
        break;
      }
      const std::vector<std::string>& inserts = inserts_[table];
      for (std::size_t at = 0; at < inserts.size() && failure.empty(); at += 50) {
        std::string batch = "sign=begin";
        for (std::size_t i = at; i < inserts.size() && i < at + 50; ++i)
          batch += "&sql" + std::to_string(i - at + 1) + "=" + inserts[i];
        if (std::string failed = Asked(*desk, batch + "&0xfe=1", answer); !failed.empty())
          failure = "batch of " + table + ": " + failed.substr(0, 200);
      }
      if (!failure.empty()) break;
    }
    // A failed restore leaves the hold until its desk goes, as the desk's own restore does.
    if (!failure.empty()) {
      desk.reset();
      phase = 2;
      return failure;
    }
    if (std::string failed =
            Asked(*desk, "sign=migratedb&stage=keys&keys=" + archive_keys_ + "&0xfe=1", answer);
        !failed.empty()) {
      phase = 2;
      return "keys: " + failed;
    }
    if (std::string failed =
            Asked(*desk, "sign=migratedb&stage=restored&record=" + AllMigrations() + "&0xfe=1", answer, 120s);
        !failed.empty())
      failure = "restored: " + failed;
    phase = 2;
    return failure;
  }

  TestDatabaseServer server_;
  MysqlConnection root_;
  std::string database_ = TestDatabaseServer::UniqueName("rstress");
  std::string archive_ = TestDatabaseServer::UniqueName("rstress_archive");
  fs::path folder_ = fs::temp_directory_path() / database_;
  fs::path accounts_ = folder_ / "accounts.ini";
  std::string problem_;
  std::unique_ptr<HostProcess> a_;
  std::unique_ptr<HostProcess> b_;
  std::vector<std::unique_ptr<OutputDrain>> drains_;
  std::string kind_;
  std::string part_;
  std::vector<std::string> written_;
  std::map<std::string, std::vector<std::string>> inserts_;
  std::string archive_lines_;
  // The number B gave the middle saving link of the round.
  int aligned_ = 0;
  // Answers over all rounds that told B's links to send again.
  long long waits_ = 0;
  // The save keys the archive holds (a comma list), and the first reply of one archived order.
  std::string archive_keys_;
  std::string archived_reply_;
  // Saves of B's links answered, when sent again, that a restore took them back.
  std::atomic<long long> taken_back_{0};
};

TEST_F(RestoreStress, RestoresThroughOneHostLoseNothingToSavesThroughAnother) {
  MakeArchive();
  ASSERT_FALSE(HasFatalFailure());
  std::map<int, int> failed;
  std::map<int, int> run;
  for (int round = 1; round <= g_rounds; ++round) {
    const int links = g_link_counts[static_cast<std::size_t>(round - 1) % g_link_counts.size()];
    const auto started = std::chrono::steady_clock::now();
    const std::string failure = Round(round, links);
    ++run[links];
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (!failure.empty()) {
      ++failed[links];
      std::cout << "(round " << round << " ended at " << TextDateTime() << ")" << std::endl;
      std::cout << "round " << round << " (" << links << " links, " << took.count()
                << " ms) FAILED: " << failure << std::endl;
    } else {
      std::cout << "round " << round << " (" << links << " links, " << took.count() << " ms) held"
                << std::endl;
    }
  }
  int total = 0;
  for (const auto& [links, rounds] : run) {
    std::cout << links << " links: " << failed[links] << " of " << rounds << " rounds failed" << std::endl;
    total += failed[links];
  }
  std::cout << "all: " << total << " of " << g_rounds << " rounds failed; B's links were told to send again "
            << waits_ << " times; " << taken_back_ << " saves sent again were told a restore took them back"
            << std::endl;
  EXPECT_EQ(total, 0);
}

}  // namespace
}  // namespace vz

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc > 1) vz::g_rounds = std::atoi(argv[1]);
  if (argc > 2) {
    vz::g_link_counts.clear();
    std::stringstream list(argv[2]);
    for (std::string item; std::getline(list, item, ',');)
      vz::g_link_counts.push_back(std::atoi(item.c_str()));
  }
  return RUN_ALL_TESTS();
}
