// A peer's flood of questions about save keys, then the keys' upkeep (MariaDB's clock as it is, or set
// `days` ahead): another desk's key, stored minutes before the flood, must keep its name and answer its
// resend with its first reply (past the reply's 7 days: "expired", never run again), and a key that desk
// asked about and did not hold must stay "not stored".
// The questions go through the host's own routines (the ones `savekeystate` runs) on many links at once,
// each link replaced after 250 questions, since the host bounds one link's questions: over the wire a
// flood of this size takes hours.
//
//   save_key_flood [questions=1000050] [links=16] [kind=new|held] [days=0]
// kind new: questions about keys nobody holds (each leaves a fence row); held: questions about the
// desk's held key (each a refused claim that spends a number of the key order and leaves no row).
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/request/reply.h"
#include "server/request/save_keys.h"

namespace vz {
namespace {

using testing_support::Server;

std::string Single(MysqlConnection& db, const std::string& sql) {
  const std::optional<MysqlResult> result = db.Query(sql);
  return result && !result->rows.empty() ? result->rows[0][0].value_or("NULL") : "(" + db.error() + ")";
}

// MariaDB's clock `days` from now, as PinClock takes it.
std::string ClockIn(int days) {
  const std::time_t at = std::time(nullptr) + static_cast<std::time_t>(days) * 24 * 3600;
  std::tm local{};
  localtime_r(&at, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::unique_ptr<MysqlConnection> Link(const std::string& database) {
  auto db = std::make_unique<MysqlConnection>();
  if (!Server().ConnectRoot(*db, database)) {
    std::cerr << Server().problem() << std::endl;
    std::exit(2);
  }
  return db;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Run(long long questions, int links, bool about_held_key, int days) {
  const std::string database = TestDatabaseServer::UniqueName("keyflood");
  MysqlConnection root;
  if (!Server().ConnectRoot(root)) {
    std::cerr << Server().problem() << std::endl;
    return 2;
  }
  if (!root.Execute("create database " + database + " default character set gbk")) return 2;
  struct Drop {
    MysqlConnection& root;
    std::string name;
    ~Drop() { (void)root.Execute("drop database if exists " + name); }
  } drop{root, database};
  {
    auto admin = Link(database);
    if (!EnsureSaveKeyTable(*admin)) return 2;
    for (const std::string& routine : SaveKeyRoutineStatements())
      if (!admin->Execute(routine)) return 2;
  }
  // The other desk's save, its reply lost, and a key it asked about before its save got through.
  const SaveKey desk_key = KeyOfRequest("sign=begin&sql1=insert into t set A='1'&savekey=desk-a&0xfe=1");
  const std::string first_reply = R"({"code":"200","message":"","data":[{"id":"5246"}]})";
  {
    auto desk = Link(database);
    if (!desk->Begin() || !desk->ExecuteOwn(ClaimSaveKeyStatement(*desk, desk_key)) ||
        !desk->ExecuteOwn(SaveReplyStatement(*desk, desk_key, first_reply)) || !desk->Commit())
      return 2;
    (void)AnswerSaveKeyQuestion(*desk, "desk-b");
  }

  std::atomic<long long> next{0};
  std::atomic<long long> refused{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> peers;
  for (int i = 0; i < links; ++i) {
    peers.emplace_back([&] {
      std::unique_ptr<MysqlConnection> link;
      int asked = 0;
      for (long long n; (n = next++) < questions;) {
        if (!link || ++asked % 250 == 0) link = Link(database);
        const std::string answer =
            AnswerSaveKeyQuestion(*link, about_held_key ? "desk-a" : "q-" + std::to_string(n));
        if (answer.find(about_held_key ? kKeyStoredState : kKeyNotStoredState) == std::string::npos)
          ++refused;
      }
    });
  }
  for (std::thread& peer : peers) peer.join();
  const double flood_seconds = SecondsSince(start);
  auto check = Link(database);
  std::cout << questions << " questions about " << (about_held_key ? "the held key" : "new keys") << " on "
            << links << " links: " << flood_seconds << " s ("
            << static_cast<long long>(questions / flood_seconds) << " a second), " << refused
            << " not answered as asked; savekey rows " << Single(*check, "select count(*) from savekey")
            << ", fences " << Single(*check, "select count(*) from savekey where DIGEST = ''")
            << ", newest XH " << Single(*check, "select max(XH) from savekey") << std::endl;

  // The upkeep, on MariaDB's clock `days` on: a flood of fences and refused claims counts for nothing.
  auto upkeep = Link(database);
  if (days != 0 && !upkeep->PinClock(ClockIn(days))) return 2;
  const auto upkeep_start = std::chrono::steady_clock::now();
  const std::string failure = DropExpiredSaveKeys(*upkeep);
  std::cout << "upkeep (clock +" << days << " days, " << kSaveKeyNamesKept
            << " stored saves kept): " << SecondsSince(upkeep_start) << " s"
            << (failure.empty() ? "" : ", failed: " + failure) << "; savekey rows "
            << Single(*check, "select count(*) from savekey") << std::endl;

  // The desk's resend: its first reply, or "expired" (never run) once the upkeep's clock passed the
  // reply's days.
  const auto reply_of = [](std::string_view code, std::string_view message) {
    return BuildReply(code, message);
  };
  auto today = Link(database);
  const std::optional<std::string> resent = AnswerOfStoredKey(*today, desk_key, "400", reply_of);
  const std::optional<std::string> fenced = AnswerOfStoredKey(
      *today, KeyOfRequest("sign=begin&sql1=insert into t set A='2'&savekey=desk-b&0xfe=1"), "400", reply_of);
  const std::string expired = BuildReply(kUndecidedCode, kSaveKeyExpiredText);
  const bool kept = resent && (*resent == first_reply || (days > kSaveKeyDays && *resent == expired));
  const bool fence_kept = fenced && fenced->find(kSaveNotStoredText) != std::string::npos;
  std::cout << "the other desk's resend: " << resent.value_or("(would run again)")
            << (kept ? "  KEPT" : "  LOST") << std::endl;
  std::cout << "a save under the fenced key: " << fenced.value_or("(would run)")
            << (fence_kept ? "  FENCE KEPT" : "  FENCE LOST") << std::endl;
  return kept && fence_kept ? 0 : 1;
}

}  // namespace
}  // namespace vz

int main(int argc, char** argv) {
  const long long questions = argc > 1 ? std::atoll(argv[1]) : 1'000'050;
  const int links = argc > 2 ? std::atoi(argv[2]) : 16;
  const bool held = argc > 3 && std::string(argv[3]) == "held";
  const int days = argc > 4 ? std::atoi(argv[4]) : 0;
  return vz::Run(questions, links, held, days);
}
