// For the tests of the bill verbs: a company database of their own, either reached on one
// connection inside a transaction that each test rolls back (the workers), or served by a listener in
// this process with the bill verbs installed to logged-in WebSocket clients (the protocol).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/json_object.h"
#include "common/text.h"
#include "platform/net/websocket_client.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/reply.h"
#include "server/request/request_server.h"
#include "server/request/testing/host_protocol.h"
#include "server/transactions/bill_sql_handler.h"

namespace vz::testing_support {

using namespace std::chrono_literals;
using net::WebSocketClient;

// 2024-03-05 09:07 local time: the clock of the worker tests.
inline std::chrono::system_clock::time_point FixedNow() {
  std::tm date{};
  date.tm_year = 2024 - 1900;
  date.tm_mon = 2;
  date.tm_mday = 5;
  date.tm_hour = 9;
  date.tm_min = 7;
  date.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&date));
}

// Each test runs inside a transaction on root's connection and rolls it back, so the database stays
// as it was made.
class BillWorkerTest : public testing_support::CompanyDatabaseSuite<BillWorkerTest> {
 public:
  static constexpr const char* kDatabase = "billworkers";

 protected:
  void SetUp() override {
    CompanyDatabaseSuite::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(db_.Begin()) << db_.error();
  }
  void TearDown() override { (void)db_.Rollback(); }

  std::string Value(const std::string& sql) { return testing_support::Value(db_, sql); }

  BillSqlHandler handler_{FixedNow};
};

// The kind options a peer of the older form sends with a work order (the host reads the kind's own).
inline constexpr std::string_view kOutgoingOptions =
    R"("B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}})";

// The same options as a kind's layout holds them.
inline constexpr std::string_view kOrderOptions = R"({"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}})";

// A bill verb's request: `sql` carries the document (or the record id).
inline std::string BillRequest(std::string_view verb, const std::string& sql) {
  return "sign=" + std::string(verb) + "&sql=" + sql + "&0xfe=1";
}

class BillProtocolTest : public CompanyDatabaseSuite<BillProtocolTest> {
 public:
  static constexpr const char* kDatabase = "bills";
  static constexpr bool kOwnAccount = true;

 protected:
  void SetUp() override {
    CompanyDatabaseSuite::SetUp();
    if (HasFatalFailure()) return;
    SetErrorLogFolder(database_->folder());
    context_ = std::make_unique<RequestContext>(ServerSettings{}, database_->folder());
    // A test pins MariaDB's clock of every client's session by this file (PinClock), as the host's does.
    context_->test_clock_file = database_->folder() / "test-clock.txt";
    InstallServerTransactions(*context_);
    server_ = std::make_unique<RequestServer>(*context_);
    ASSERT_TRUE(server_->Start(0));
    // A staff warehouse that receives parts as well, and the old-part warehouse.
    staff_warehouse_ = Insert("insert into kfsj (MC, SX2) values ('员工库', '0')");
    old_part_warehouse_ = Insert("insert into kfsj (MC, SX2) values ('旧件库', '1')");
  }
  void TearDown() override {
    for (const std::string& code : stored_layouts_) {
      EXPECT_TRUE(db_.Execute("delete from sysinfo where BH='" + db_.Escape(code) + "'")) << db_.error();
    }
    server_.reset();
    std::filesystem::remove(context_->test_clock_file);
    SetErrorLogFolder({});
  }

  // MariaDB's now() on every client's session from the next request on: `at` ("YYYY-MM-DD HH:MM:SS"),
  // far from the host machine's clock, as a host machine whose clock is off MariaDB's sees it.
  void PinClock(std::string_view at) {
    std::ofstream(context_->test_clock_file, std::ios::trunc) << at << "\n";
  }

  // The stamps of the rows of `table` that `where` picks, in `column` cut to `width` (the minute; a date
  // column's 10), each once.
  struct StampSource {
    std::string table, column, where;
    std::size_t width = 16;
  };
  // "table.column=stamps" for each source, so that a row stamped by another clock shows by its source.
  std::string Stamps(const std::vector<StampSource>& sources) {
    std::string listed;
    for (const StampSource& source : sources) {
      listed += (listed.empty() ? "" : " ") + source.table + "." + source.column + "=" +
                Values("select distinct left(" + source.column + ", " + std::to_string(source.width) +
                       ") from " + source.table + " where " + source.where + " order by 1");
    }
    return listed;
  }
  // The text Stamps answers when every source holds `stamp` alone.
  static std::string StampedAlike(const std::vector<StampSource>& sources, const std::string& stamp) {
    std::string listed;
    for (const StampSource& source : sources)
      listed += (listed.empty() ? "" : " ") + source.table + "." + source.column + "=" +
                stamp.substr(0, source.width);
    return listed;
  }

  std::unique_ptr<WebSocketClient> Connect() { return ConnectTo(server_->ListenPort()); }
  static std::string Ask(WebSocketClient& client, std::string_view request) {
    return testing_support::Ask(client, request, 60s);
  }
  // The reply's code and message, e.g. "300 未审核单据，不需反审核！".
  static std::string Answer(WebSocketClient& client, std::string_view verb, const std::string& sql) {
    const JsonObject reply = Parsed(Ask(client, BillRequest(verb, sql)));
    return reply.GetValue("code") + " " + reply.GetValue("message");
  }
  std::unique_ptr<WebSocketClient> LoggedIn() {
    return testing_support::LoggedIn(server_->ListenPort(), LoginRequest(database_->name()), 60s);
  }
  // The replies of eight logged-in peers that send the same request at once.
  std::vector<std::string> AskAtOnce(const std::string& request) {
    std::vector<std::unique_ptr<WebSocketClient>> clients;
    for (int i = 0; i < 8; ++i) clients.push_back(LoggedIn());
    std::vector<std::string> replies(clients.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < clients.size(); ++i) {
      threads.emplace_back([&, i] { (void)clients[i]->Request(request, replies[i], 60s); });
    }
    for (std::thread& thread : threads) thread.join();
    return replies;
  }

  // The replies of two logged-in peers, each sending its request on its own link at the same moment.
  static std::array<std::string, 2> AskTogether(WebSocketClient& first, const std::string& first_request,
                                                WebSocketClient& second, const std::string& second_request) {
    std::array<std::string, 2> answers;
    std::atomic<int> ready = 0;
    const auto ask = [&](WebSocketClient& client, const std::string& request, std::string& answer) {
      ++ready;
      while (ready.load() < 2) std::this_thread::yield();
      answer = Ask(client, request);
    };
    std::thread one(ask, std::ref(first), std::cref(first_request), std::ref(answers[0]));
    std::thread two(ask, std::ref(second), std::cref(second_request), std::ref(answers[1]));
    one.join();
    two.join();
    return answers;
  }

  std::string Insert(const std::string& sql) {
    EXPECT_TRUE(db_.Execute(sql)) << sql << ": " << db_.error();
    return std::to_string(db_.last_insert_id());
  }
  std::string Value(const std::string& sql) { return testing_support::Value(db_, sql); }
  // An audited order of `partner` whose charged total is `total` (and no shares of its own), which a
  // receipt or payment of the partner may settle; its ID.
  std::string OwingDocument(const std::string& partner, const std::string& total,
                            const std::string& number = "WX-owing") {
    return Insert("insert into wxsj (KID, BH, DWID, HJJE, YHHJ, CJHJ, SH, SHYG) values ('1', '" + number +
                  "', '" + partner + "', '" + total + "', 0, 0, '3', '王五')");
  }
  // Every row of a one-column query, joined by blanks.
  std::string Values(const std::string& sql) {
    std::string joined;
    for (const auto& row : SelectRows(db_, sql))
      joined += (joined.empty() ? "" : " ") + row[0].value_or("NULL");
    return joined;
  }
  // A part with optional stock in the main warehouse 1.
  std::string NewPart(std::optional<double> quantity = std::nullopt, double price = 0) {
    const std::string part = Insert("insert into pjsj (MC) values ('测试配件')");
    if (quantity) {
      Insert("insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('" + part + "', '1', " +
             FormatNumber(*quantity) + ", 0, " + FormatNumber(price) + ")");
    }
    return part;
  }
  std::string Stock(const std::string& part, const std::string& warehouse,
                    const std::string& column = "Qty") {
    return Values("select " + column + " from pjkc where PJID='" + part + "' and KFID='" + warehouse + "'");
  }
  // A document kind of its own: number = prefix + pattern, sequence reset as `period` says.
  std::string NewKind(const std::string& prefix, const std::string& pattern,
                      const std::string& period = "0") {
    return Insert("insert into klb (MC, KMC, DM, BMFS, CD, XT) values ('测试单', 'wxsj', '" + prefix +
                  "', '" + pattern + "', '" + period + "', '1')");
  }

  // Stores a layout for the kind code whose options (section B) are `options`, a JSON object text, as a
  // company that set the kind up at the desk has it: the host saves the kind's documents by them,
  // whatever a peer sends. The layout goes again when the test ends.
  void StoreKindOptions(const std::string& code, const std::string& options) {
    Insert("delete from sysinfo where BH='" + db_.Escape(code) + "'");
    Insert("insert into sysinfo (BH, MC, SZ) values ('" + db_.Escape(code) + "', '', '" +
           db_.Escape("{\"B\":" + options + "}") + "')");
    stored_layouts_.push_back(code);
  }

  std::unique_ptr<RequestContext> context_;
  std::unique_ptr<RequestServer> server_;
  std::string staff_warehouse_;
  std::string old_part_warehouse_;
  std::vector<std::string> stored_layouts_;
};

}  // namespace vz::testing_support
