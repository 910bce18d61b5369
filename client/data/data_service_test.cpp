// DataService and QueryRunner against the built host serving a fresh company database: login, paged
// queries, lookups, combos with per-row rights, category trees, document-number checks, error
// reporting, blobs; the condition normalisation; the blob request text and malformed replies against a
// stand-in host.
#include "client/data/data_service.h"

#include <gtest/gtest.h>

#include "client/data/query_runner.h"
#include "client/data/testing/company_host.h"
#include "client/data/testing/cutting_proxy.h"
#include "client/data/testing/stand_in_host.h"
#include "common/json_object.h"
#include "common/testing/temp_folder.h"
#include "common/testing/wait_for.h"
#include "platform/net/testing/silent_listener.h"

#include <QCoreApplication>
#include <QTimer>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace vz {

// The host's keys' upkeep (server/request/save_keys.h, whose names for the desk's texts this file takes
// from the desk's own header).
std::string DropExpiredSaveKeys(MysqlConnection& mysql, long long names_kept);

namespace {

using testing_support::CompanyHost;
using testing_support::CuttingProxy;
using testing_support::kAdminCode;
using testing_support::kAdminPassword;

class DataServiceTest : public testing_support::CompanyLinkTest<DataService> {
 protected:
  static void SetUpTestSuite() {
    if (!OpenLink("dataservice")) return;
    service_ = new DataService(*client_, [](const std::string& text) { shown_.push_back(text); });
    login_ = service_->LogIn("", kAdminCode, kAdminPassword, host_->database());
    std::vector<std::string> inserts;
    for (int i = 1; i <= 7; ++i)
      inserts.push_back("insert into khlbsj (MC,BZ) values ('page" + std::to_string(i) + "','paged')");
    batch_reply_ = service_->ExecuteBatch(inserts);
  }
  void SetUp() override {
    CompanyLinkTest::SetUp();
    if (HasFatalFailure()) return;
    shown_.clear();
  }

  // A link to the host through a proxy that cuts a reply when told, with its service and a root
  // connection that reads what was stored.
  struct CutLink {
    explicit CutLink(const CompanyHost& host)
        : proxy(host.port()), client(host.LinkThrough(proxy.port())), service(*client) {}
    CuttingProxy proxy;
    std::unique_ptr<DataClient> client;
    DataService service;
    MysqlConnection root;
  };
  // Links (again, after a cut) and logs in as the administrator.
  static void LogIn(CutLink& link) {
    ASSERT_TRUE(link.client->Connect(""));
    ASSERT_FALSE(link.service.LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
  }
  // The link, logged in, and its root connection.
  static void Open(CutLink& link) {
    ASSERT_NE(link.proxy.port(), 0);
    LogIn(link);
    ASSERT_TRUE(host_->Connect(link.root));
  }

  static inline std::string batch_reply_;
  static inline std::vector<std::string> shown_;
};

// A reply of several megabytes comes in many frames and arrives whole (a logged-in link's select: a link
// that has not logged in may send only a little, and a refusal echoes only an excerpt).
TEST_F(DataServiceTest, RepliesOfSeveralMegabytesArriveWhole) {
  std::string request = "sign=select&sql=select repeat('维修', 1050000) as v";
  const std::string text = client_->RequestChecked(request);
  EXPECT_GT(text.size(), 6u << 20);
  JsonObject reply;
  ASSERT_TRUE(reply.Parse(text)) << text.substr(0, 200);
  ASSERT_EQ(reply.GetValue("code"), "200") << text.substr(0, 200);
  std::string expected;
  for (int i = 0; i < 1050000; ++i) expected += "维修";
  EXPECT_TRUE(reply.GetValue("data[0].v") == expected) << "the value did not arrive whole";
}

TEST_F(DataServiceTest, LogInAnswersTheAdministratorsStaffRowWithTheDatabaseVersion) {
  EXPECT_EQ(login_.Get("BH"), kAdminCode);
  EXPECT_FALSE(login_.Get("version").empty());
  EXPECT_EQ(NeedsVersionWarning(login_), login_.Get("version") != "2.30");
}

TEST_F(DataServiceTest, RefusedLoginsGiveAnEmptyRowAndTheHostsMessage) {
  struct Case {
    const char* what;
    std::string code, password;
  } cases[] = {
      {"wrong password", std::string(kAdminCode), "945"},
      {"empty password", std::string(kAdminCode), ""},
      {"quote in the password cannot widen the query", std::string(kAdminCode), "' or '1'='1"},
      {"quote in the code", "000' or BH<>'", "' or ''='"},
  };
  for (const Case& c : cases) {
    auto client = host_->Link();
    DataService service(*client);
    Row row = service.LogIn("", c.code, c.password, host_->database());
    EXPECT_EQ(row.Get("ID"), "") << c.what;
    EXPECT_NE(service.GetLastError().find("密码错误"), std::string::npos)
        << c.what << ": " << service.GetLastError();
  }
}

TEST_F(DataServiceTest, LogInWithoutALinkAnswersTheNotConnectedText) {
  DataClient unlinked(std::filesystem::temp_directory_path() / "vz_no_such_settings.ini", 1);
  DataService service(unlinked);
  EXPECT_EQ(service.LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID"), "");
  EXPECT_EQ(service.GetLastError(), "服务器未连接！");
}

// The host commits and the link goes before its reply: the sender links again through the relay, logs
// in as before and sends the same text with the same key; the caller gets the stored reply as if it had
// come the first time, and the host stored it once. A batch, one insert through `upd` and an upload.
TEST_F(DataServiceTest, AWriteWhoseReplyTheLinkLostIsFinishedByTheSenderAndStoredOnce) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  DataClient& client = *link.client;
  MysqlConnection& root = link.root;
  ASSERT_TRUE(root.Execute("insert into wxsj (ID, KID, BH, TPSL) values (88001, '1', 'PIC1', 0)"))
      << root.error();
  const struct Case {
    const char* what;
    const char* verb;
    std::function<std::string()> send;  // the caller's answer
    std::string answered;               // what the caller must get: a code 200 reply, an id, no error
    std::string stored;                 // counts what was stored
  } cases[] = {
      {"batch", "sign=begin",
       [&] {
         JsonObject reply;
         reply.Parse(link.service.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('lost','lost batch')"}));
         return reply.GetValue("code");
       },
       "200", "select count(*) from khlbsj where BZ = 'lost batch'"},
      {"insert", "sign=upd",
       [&] {
         return std::to_string(
             LeadingInteger(client.ExecuteUpdate("insert into kfsj (BH, MC) values ('U1', '断线仓')")) > 0);
       },
       "1", "select count(*) from kfsj where MC = '断线仓'"},
      {"upload", "sign=upload",
       [&] {
         client.UploadFile("first picture", "a.jpg", "88001", "1");
         return client.GetLastError();
       },
       "",
       "select concat(count(*), '|', (select TPSL from wxsj where ID = 88001)) from pic where DJID = "
       "'88001'"},
  };
  int cuts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    link.proxy.CutReplyTo(c.verb);
    EXPECT_EQ(c.send(), c.answered);
    EXPECT_EQ(link.proxy.cuts(), ++cuts);
    EXPECT_EQ(testing_support::Value(root, c.stored), std::string(c.what) == "upload" ? "1|1" : "1");
    EXPECT_TRUE(client.SavesInDoubt().empty());
    EXPECT_TRUE(client.IsConnected());
  }
}

JsonObject Parsed(const std::string& reply) {
  JsonObject json;
  json.Parse(reply);
  return json;
}

// Shows what the sender reports of saves in doubt; stops waiting at once when told to.
struct RecordingDoubtView : SaveDoubtView {
  explicit RecordingDoubtView(DataClient& client) : client(client) { client.SetSaveDoubtView(this); }
  ~RecordingDoubtView() override { client.SetSaveDoubtView(nullptr); }
  std::string DocumentLabel() override { return "测试单据"; }
  void WaitForLostReply(bool waiting) override {
    if (waiting) client.StopWaitingForLostReply();
  }
  void LeftInDoubt(const SaveInDoubt& doubt) override { left.push_back(doubt); }
  void Settled(const SaveInDoubt& doubt, const std::string& reply) override {
    settled.emplace_back(doubt, reply);
  }
  DataClient& client;
  std::vector<SaveInDoubt> left;
  std::vector<std::pair<SaveInDoubt, std::string>> settled;
};

// The operator stops waiting: the caller hears "result unknown", the save stays in doubt and is sent
// again (the same text and key) as soon as the same operator is logged in again: stored once, and the
// view told the outcome.
TEST_F(DataServiceTest, ASaveLeftInDoubtIsSentAgainAtTheNextLoginAndItsOutcomeShown) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  RecordingDoubtView view(*link.client);
  const std::string stored = "select count(*) from khlbsj where BZ = 'left in doubt'";
  link.proxy.CutReplyTo("sign=begin");
  EXPECT_EQ(link.service.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('d','left in doubt')"}),
            "连接中断，保存结果未知");
  ASSERT_EQ(view.left.size(), 1u);
  EXPECT_EQ(view.left[0].label, "测试单据");
  EXPECT_TRUE(view.left[0].resend);
  ASSERT_EQ(link.client->SavesInDoubt().size(), 1u);
  EXPECT_EQ(testing_support::Value(link.root, stored), "1");

  ASSERT_NO_FATAL_FAILURE(LogIn(link));
  ASSERT_TRUE(testing_support::WaitFor([&] { return !view.settled.empty(); }, std::chrono::seconds(10),
                                       [] { QCoreApplication::processEvents(); }));
  EXPECT_EQ(view.settled[0].first.key, view.left[0].key);
  JsonObject reply;
  ASSERT_TRUE(reply.Parse(view.settled[0].second));
  EXPECT_EQ(reply.GetValue("code"), "200");
  EXPECT_EQ(testing_support::Value(link.root, stored), "1");
  EXPECT_TRUE(link.client->SavesInDoubt().empty());
}

// A write of the desk's own background work (a call record) whose reply is lost while the host is frozen:
// the sender tries a short while on its own and leaves it in doubt; no window is asked to name it, no
// overlay waits for it and nothing is told when the next login sends it again, stored once.
TEST_F(DataServiceTest, ABackgroundWriteLeftInDoubtIsFinishedSilentlyByTheSender) {
  CutLink link(*host_);
  // The frozen host's links are found dead soon: from the link the login opens on.
  link.client->SetDeadLinkTimeout(std::chrono::milliseconds(1500));
  ASSERT_NO_FATAL_FAILURE(Open(link));
  link.client->SetLostReplyPatience(std::chrono::seconds(1));
  struct CountingView : RecordingDoubtView {
    using RecordingDoubtView::RecordingDoubtView;
    std::string DocumentLabel() override {
      ++labels;
      return RecordingDoubtView::DocumentLabel();
    }
    void WaitForLostReply(bool waiting) override {
      waits += waiting ? 1 : 0;
      RecordingDoubtView::WaitForLostReply(waiting);
    }
    int labels = 0;
    int waits = 0;
  } view(*link.client);
  struct Woken {
    ~Woken() { (void)host_->Resume(); }
  } woken;
  const std::string stored = "select count(*) from khlbsj where BZ = 'background in doubt'";
  link.proxy.ActOn("sign=begin", [] { (void)host_->Pause(); });
  std::string reply;
  {
    const DataClient::BackgroundWrites background;
    reply = link.service.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('b','background in doubt')"});
  }
  EXPECT_EQ(reply, "连接中断，保存结果未知");
  EXPECT_EQ(view.labels, 0) << "a window was taken for the write's origin";
  EXPECT_EQ(view.waits, 0) << "the overlay waited for background work";
  EXPECT_TRUE(view.left.empty()) << "a window was held for background work";
  ASSERT_EQ(link.client->SavesInDoubt().size(), 1u);

  ASSERT_TRUE(host_->Resume());
  ASSERT_NO_FATAL_FAILURE(LogIn(link));
  ASSERT_TRUE(testing_support::WaitFor([&] { return link.client->SavesInDoubt().empty(); },
                                       std::chrono::seconds(10), [] { QCoreApplication::processEvents(); }));
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(view.settled.empty()) << "background work was told as a document's save";
  EXPECT_EQ(testing_support::Value(link.root, stored), "1");
}

// The host's machine drops off the network after the save's commit: the sender's connect to it is never
// answered. The overlay's clock and its 不再等待 go on while the connect waits (the operator is never
// left with a window that takes no click), and 不再等待 ends the attempt: the save stays in doubt.
TEST_F(DataServiceTest, StoppingTheWaitWhileTheSendersConnectIsNeverAnsweredEndsIt) {
  auto proxy = std::make_unique<CuttingProxy>(host_->port());
  ASSERT_NE(proxy->port(), 0);
  const std::uint16_t port = proxy->port();
  const testing_support::TempFolder folder("silent_relink");
  const std::filesystem::path settings = folder.path() / "sys_gsgl.ini";
  std::ofstream(settings) << "[odbc]\nserver=127.0.0.1\n";
  DataClient client(settings, port);
  ASSERT_TRUE(client.Connect(""));
  DataService service(client);
  ASSERT_FALSE(service.LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());

  struct StoppingView : SaveDoubtView {
    StoppingView(DataClient& client, std::unique_ptr<CuttingProxy>& proxy, std::uint16_t port)
        : client(client), proxy(proxy), port(port) {
      client.SetSaveDoubtView(this);
    }
    ~StoppingView() override { client.SetSaveDoubtView(nullptr); }
    std::string DocumentLabel() override { return "测试单据"; }
    // The host's machine drops off the network as the wait begins: its address takes connects no more.
    // The operator's click, once the overlay has been up a moment, must come while the connect waits.
    void WaitForLostReply(bool waiting) override {
      if (!waiting) return;
      proxy.reset();
      silent = std::make_unique<testing_support::SilentListener>(port);
      clock.callOnTimeout([this] {
        // Only ever between connects, the click is made anyway after a while.
        if (!silent->ConnectWaiting() && ++ticks_between < 40) return;
        stopped_while_connecting = ticks_between < 40;
        clock.stop();
        client.StopWaitingForLostReply();
      });
      clock.start(50);
    }
    void LeftInDoubt(const SaveInDoubt& doubt) override { left.push_back(doubt); }
    void Settled(const SaveInDoubt&, const std::string&) override {}
    DataClient& client;
    std::unique_ptr<CuttingProxy>& proxy;
    const std::uint16_t port;
    std::unique_ptr<testing_support::SilentListener> silent;
    QTimer clock;
    bool stopped_while_connecting = false;
    int ticks_between = 0;
    std::vector<SaveInDoubt> left;
  } view(client, proxy, port);

  proxy->CutReplyTo("sign=begin");
  EXPECT_EQ(service.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('s','silent relink')"}),
            "连接中断，保存结果未知");
  ASSERT_TRUE(view.silent && view.silent->ready());
  ASSERT_EQ(view.silent->port(), port) << "the relay's port could not be taken again";
  EXPECT_TRUE(view.stopped_while_connecting) << "no event ran while the connect waited";
  EXPECT_FALSE(view.silent->ConnectWaiting()) << "the abandoned connect goes on";
  ASSERT_EQ(view.left.size(), 1u);
  EXPECT_EQ(client.SavesInDoubt().size(), 1u);
  EXPECT_FALSE(client.IsConnected()) << "a link nobody logged in on was left standing";
}

// A host machine that drops the connect's packets holds a connect for its whole time-out: on the desk the
// event loop runs meanwhile (the clock, the connection watch), and a Disconnect from it ends the attempt.
TEST_F(DataServiceTest, AConnectOnTheDeskLetsTheEventLoopRunWhileTheHostDoesNotAnswer) {
  const testing_support::SilentListener silent;
  ASSERT_TRUE(silent.ready());
  const testing_support::TempFolder folder("silent_connect");
  const std::filesystem::path settings = folder.path() / "sys_gsgl.ini";
  std::ofstream(settings) << "[odbc]\nserver=127.0.0.1\n";
  DataClient client(settings, silent.port());
  int ticks = 0;
  QTimer clock;
  clock.callOnTimeout([&] {
    if (++ticks == 5) client.Disconnect();
  });
  clock.start(50);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.Connect(""));
  EXPECT_GE(ticks, 5) << "nothing ran while the connect waited";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_FALSE(client.IsConnected());
}

// A desk killed while a save is in doubt: the next desk of the folder, logged in as the same operator,
// only asks the host what became of each key (it never runs a save nobody sees) and names the
// document with its outcome; a key the host never stored is told "not stored".
TEST_F(DataServiceTest, ADeskStartedAgainAsksWhatBecameOfItsSavesInDoubtAndNeverRunsThem) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  const struct Case {
    const char* remark;
    bool committed;   // false: its commit is as if it never happened (key and row gone)
    bool reply_late;  // the key's row holds no reply yet (a run not finished): asked again until it does
    bool taken_back;  // a restore of an archive from before the save took it back, as the host marks it
  } cases[] = {{"asked stored", true, false, false},
               {"asked never stored", false, false, false},
               {"asked unfinished", true, true, false},
               {"asked taken back by a restore", true, false, true}};
  const auto desk_logged_in = [&] {
    auto desk = host_->LinkThrough(link.proxy.port());
    EXPECT_FALSE(
        DataService(*desk).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
    return desk;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remark);
    std::string key;
    {
      auto desk = desk_logged_in();
      RecordingDoubtView view(*desk);
      link.proxy.CutReplyTo("sign=begin");
      EXPECT_EQ(DataService(*desk).ExecuteBatch(
                    {"insert into khlbsj (MC,BZ) values ('e','" + std::string(c.remark) + "')"}),
                "连接中断，保存结果未知");
      ASSERT_EQ(view.left.size(), 1u);
      key = view.left[0].key;
    }  // the desk is killed
    if (!c.committed) {
      ASSERT_TRUE(link.root.Execute("delete from savekey where SKEY = '" + key + "'"));
      ASSERT_TRUE(link.root.Execute("delete from khlbsj where BZ = '" + std::string(c.remark) + "'"));
    }
    if (c.taken_back) {
      ASSERT_TRUE(link.root.Execute(
          "update savekey set DIGEST = 'restored', REPLY = '{\"code\":\"400\",\"message\":\"" +
          std::string(kSaveRevokedText) + "\"}' where SKEY = '" + key + "'"));
      ASSERT_TRUE(link.root.Execute("delete from khlbsj where BZ = '" + std::string(c.remark) + "'"));
    }
    const std::string reply_stored =
        testing_support::Value(link.root, "select hex(REPLY) from savekey where SKEY = '" + key + "'");
    if (c.reply_late)
      ASSERT_TRUE(link.root.Execute("update savekey set REPLY = null where SKEY = '" + key + "'"));
    auto desk = host_->LinkThrough(link.proxy.port());
    RecordingDoubtView view(*desk);
    ASSERT_FALSE(
        DataService(*desk).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
    if (c.reply_late) {
      // Asked at the login and again on the desk's timer: a row without its reply is no outcome.
      (void)testing_support::WaitFor([] { return false; }, std::chrono::seconds(5),
                                     [] { QCoreApplication::processEvents(); });
      EXPECT_TRUE(view.settled.empty());
      EXPECT_EQ(desk->SavesInDoubt().size(), 1u);
      ASSERT_TRUE(link.root.Execute("update savekey set REPLY = unhex('" + reply_stored +
                                    "') where SKEY = '" + key + "'"));
    }
    ASSERT_TRUE(testing_support::WaitFor([&] { return !view.settled.empty(); }, std::chrono::seconds(10),
                                         [] { QCoreApplication::processEvents(); }));
    ASSERT_EQ(view.settled.size(), 1u);
    const auto& [doubt, reply] = view.settled[0];
    EXPECT_EQ(doubt.key, key);
    EXPECT_EQ(doubt.label, "测试单据");
    EXPECT_FALSE(doubt.resend);
    EXPECT_EQ(reply.empty(), !c.committed) << reply;
    // Taken back: the host's reply saying so is the outcome, never "not stored" and never run again.
    if (c.taken_back) EXPECT_EQ(Parsed(reply).GetValue("message"), kSaveRevokedText);
    EXPECT_EQ(testing_support::Value(
                  link.root, "select count(*) from khlbsj where BZ = '" + std::string(c.remark) + "'"),
              c.committed && !c.taken_back ? "1" : "0");
    EXPECT_TRUE(desk->SavesInDoubt().empty());
  }
}

// What the desk's notice of a settled save does: it reads what is stored (as the window that takes the
// outcome reloads), and records whether a request was waiting for its reply when it was told (a box
// opened then could take no click).
struct NoticeView : SaveDoubtView {
  explicit NoticeView(DataClient& client) : client(client) {}
  ~NoticeView() override { client.SetSaveDoubtView(nullptr); }
  std::string DocumentLabel() override { return "通知单据"; }
  void WaitForLostReply(bool waiting) override {
    if (waiting) client.StopWaitingForLostReply();
  }
  void LeftInDoubt(const SaveInDoubt&) override {}
  void Settled(const SaveInDoubt& doubt, const std::string&) override {
    told.push_back({doubt.key, client.WaitingForReply() || client.FinishingSave(), showing});
    ++showing;
    read_while_shown = client.Select("select count(*) as n from khlbsj").GetCount() == 1;
    --showing;
  }
  struct Told {
    std::string key;
    bool inside_wait;
    int beside_another;  // notices shown at the time
  };
  DataClient& client;
  std::vector<Told> told;
  int showing = 0;
  bool read_while_shown = false;
};

std::filesystem::path DoubtFile(const CompanyHost& host) {
  return std::filesystem::temp_directory_path() / host.database() / "savedoubt.txt";
}

std::string DoubtFileText(const CompanyHost& host) {
  std::ifstream in(DoubtFile(host));
  return std::string{std::istreambuf_iterator<char>(in), {}};
}

// Leaves saves in doubt, each by a desk killed while it waited: stored by the host, its reply cut, the
// operator stopped waiting. The next desk's login would ask about the one before: the entries are put
// back into the file at the end, so that all of them are in doubt together. Their keys, in order.
std::vector<std::string> LeaveDoubtsOfKilledDesks(const CompanyHost& host, CuttingProxy& proxy, int count,
                                                  const std::string& remark) {
  std::vector<std::string> keys;
  std::string entries;
  for (int i = 0; i < count; ++i) {
    {
      auto desk = host.LinkThrough(proxy.port());
      EXPECT_FALSE(
          DataService(*desk).LogIn("", kAdminCode, kAdminPassword, host.database()).Get("ID").empty());
      RecordingDoubtView view(*desk);
      proxy.CutReplyTo("sign=begin");
      EXPECT_EQ(DataService(*desk).ExecuteBatch({"insert into khlbsj (MC,BZ) values ('k','" + remark + "')"}),
                "连接中断，保存结果未知");
      if (view.left.size() != 1u) {
        ADD_FAILURE() << "no save left in doubt";
        return keys;
      }
      keys.push_back(view.left[0].key);
    }
    std::istringstream file(DoubtFileText(host));
    std::string head;
    std::string label;
    while (std::getline(file, head) && std::getline(file, label))
      if (head.starts_with(keys.back() + "\t")) entries += head + "\n" + label + "\n";
  }
  std::ofstream(DoubtFile(host), std::ios::app) << entries;
  return keys;
}

// The outcomes of saves in doubt are told only once no request waits: not inside the read that follows
// the view being set (the main window made at the login of a desk started again reads its tool bar at
// once), and not inside the asking of the next doubt of the same pass or the reload of the one before.
TEST_F(DataServiceTest, SettledSavesAreToldOnlyWhileNoRequestWaitsAndOneAtATime) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  for (const bool view_before_login : {false, true}) {
    SCOPED_TRACE(view_before_login ? "view set before the login" : "view set after the login, then a read");
    const std::vector<std::string> keys =
        LeaveDoubtsOfKilledDesks(*host_, link.proxy, 2, view_before_login ? "two told a" : "two told b");
    ASSERT_EQ(keys.size(), 2u);
    auto desk = host_->LinkThrough(link.proxy.port());
    NoticeView view(*desk);
    if (view_before_login) desk->SetSaveDoubtView(&view);
    ASSERT_FALSE(
        DataService(*desk).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
    if (!view_before_login) {
      desk->SetSaveDoubtView(&view);
      EXPECT_EQ(desk->Select("select count(*) as n from ygsj").GetCount(), 1);
    }
    ASSERT_TRUE(testing_support::WaitFor([&] { return view.told.size() >= 2; }, std::chrono::seconds(10),
                                         [] { QCoreApplication::processEvents(); }));
    ASSERT_EQ(view.told.size(), 2u);
    std::vector<std::string> told_keys = {view.told[0].key, view.told[1].key};
    std::vector<std::string> left_keys = keys;
    std::sort(told_keys.begin(), told_keys.end());
    std::sort(left_keys.begin(), left_keys.end());
    EXPECT_EQ(told_keys, left_keys);
    for (int i = 0; i < 2; ++i) {
      EXPECT_FALSE(view.told[i].inside_wait) << "told inside a request's wait: " << i;
      EXPECT_EQ(view.told[i].beside_another, 0) << "told while another notice was shown: " << i;
    }
    EXPECT_TRUE(view.read_while_shown);
    EXPECT_TRUE(desk->SavesInDoubt().empty());
  }
}

// A doubt names the host it went to: a desk of the folder logged in as the same operator of the same
// database on another host (here another address of the same host) never asks it there, and the file
// keeps it; its own host settles it. A doubt a desk wrote before doubts named their host is still read,
// and asked of the host the operator logs in to.
TEST_F(DataServiceTest, ADoubtIsAskedOnlyOfTheHostItWentToAndOldEntriesStillSettle) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  CuttingProxy elsewhere(host_->port());
  ASSERT_NE(elsewhere.port(), 0);
  const std::vector<std::string> keys = LeaveDoubtsOfKilledDesks(*host_, link.proxy, 2, "own host");
  ASSERT_EQ(keys.size(), 2u);
  const std::string file = DoubtFileText(*host_);
  const std::string own_host = "127.0.0.1:" + std::to_string(link.proxy.port());
  ASSERT_NE(file.find(keys[0] + "\t"), std::string::npos) << file;
  EXPECT_NE(file.find(own_host), std::string::npos) << file;

  {
    auto desk = host_->LinkThrough(elsewhere.port());
    NoticeView view(*desk);
    desk->SetSaveDoubtView(&view);
    ASSERT_FALSE(
        DataService(*desk).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
    EXPECT_EQ(desk->Select("select count(*) as n from ygsj").GetCount(), 1);
    EXPECT_EQ(desk->SavesInDoubt().size(), 2u);
    EXPECT_TRUE(view.told.empty()) << "asked of another host";
  }
  EXPECT_NE(DoubtFileText(*host_).find(keys[0]), std::string::npos) << "the file lost the doubt";

  // The second doubt as a desk of before wrote it: key, time and login, no host.
  {
    std::string text = DoubtFileText(*host_);
    const std::size_t at = text.find(keys[1] + "\t");
    ASSERT_NE(at, std::string::npos);
    const std::size_t host_field = text.find("\t" + own_host, at);
    ASSERT_NE(host_field, std::string::npos);
    text.erase(host_field, own_host.size() + 1);
    std::ofstream(DoubtFile(*host_)) << text;
  }
  // A desk linked through `port` logs in and is told of the one save in doubt it may ask there.
  const auto told_at_login = [&](std::uint16_t port, const std::string& key, bool none_left) {
    auto desk = host_->LinkThrough(port);
    NoticeView view(*desk);
    desk->SetSaveDoubtView(&view);
    ASSERT_FALSE(
        DataService(*desk).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
    ASSERT_TRUE(testing_support::WaitFor([&] { return !view.told.empty(); }, std::chrono::seconds(10),
                                         [] { QCoreApplication::processEvents(); }));
    ASSERT_EQ(view.told.size(), 1u);
    EXPECT_EQ(view.told[0].key, key);
    if (none_left) EXPECT_TRUE(desk->SavesInDoubt().empty());
  };
  told_at_login(elsewhere.port(), keys[1], false);
  if (HasFatalFailure()) return;
  told_at_login(link.proxy.port(), keys[0], true);
  if (HasFatalFailure()) return;
  EXPECT_EQ(DoubtFileText(*host_).find(keys[0]), std::string::npos);
  EXPECT_EQ(testing_support::Value(link.root, "select count(*) from khlbsj where BZ = 'own host'"), "2");
}

// Two desks of one program folder, each with a save in doubt on a host of its own: the one that settles
// its save rewrites the shared file without the other's doubt going with it.
TEST_F(DataServiceTest, DesksOfOneFolderKeepEachOthersDoubtsInTheFile) {
  CutLink first(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(first));
  CutLink second(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(second));
  RecordingDoubtView first_view(*first.client);
  RecordingDoubtView second_view(*second.client);
  first.proxy.CutReplyTo("sign=begin");
  EXPECT_EQ(first.service.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('f','folder first')"}),
            "连接中断，保存结果未知");
  second.proxy.CutReplyTo("sign=begin");
  EXPECT_EQ(second.service.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('f','folder second')"}),
            "连接中断，保存结果未知");
  ASSERT_EQ(first_view.left.size(), 1u);
  ASSERT_EQ(second_view.left.size(), 1u);
  const std::string first_key = first_view.left[0].key;
  const std::string second_key = second_view.left[0].key;
  ASSERT_NE(DoubtFileText(*host_).find(first_key), std::string::npos);
  ASSERT_NE(DoubtFileText(*host_).find(second_key), std::string::npos);

  ASSERT_NO_FATAL_FAILURE(LogIn(first));
  ASSERT_TRUE(testing_support::WaitFor([&] { return !first_view.settled.empty(); }, std::chrono::seconds(10),
                                       [] { QCoreApplication::processEvents(); }));
  EXPECT_EQ(DoubtFileText(*host_).find(first_key), std::string::npos);
  EXPECT_NE(DoubtFileText(*host_).find(second_key), std::string::npos) << "the other desk's doubt was lost";

  ASSERT_NO_FATAL_FAILURE(LogIn(second));
  ASSERT_TRUE(testing_support::WaitFor([&] { return !second_view.settled.empty(); }, std::chrono::seconds(10),
                                       [] { QCoreApplication::processEvents(); }));
  EXPECT_EQ(DoubtFileText(*host_).find(second_key), std::string::npos);
}

// A save left in doubt longer than the host keeps its keys: the host may have dropped a key it stored, so
// it is neither asked (its answer would read "not stored") nor sent again (it would be stored twice); the
// operator is told that its outcome can no longer be known.
TEST_F(DataServiceTest, ASaveInDoubtPastTheKeysLifetimeIsToldUnknownAndNeverAsked) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  const std::vector<std::string> keys = LeaveDoubtsOfKilledDesks(*host_, link.proxy, 1, "too old");
  ASSERT_EQ(keys.size(), 1u);
  // Its key dropped by the host, and its entry written 7 days ago.
  ASSERT_TRUE(link.root.Execute("delete from savekey where SKEY = '" + keys[0] + "'"));
  {
    std::string text = DoubtFileText(*host_);
    const std::size_t at = text.find(keys[0] + "\t");
    ASSERT_NE(at, std::string::npos);
    const std::size_t since = at + keys[0].size() + 1;
    const std::size_t end = text.find('\t', since);
    const long long week_ago =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() -
        7LL * 24 * 3600;
    text.replace(since, end - since, std::to_string(week_ago));
    std::ofstream(DoubtFile(*host_)) << text;
  }
  auto desk = host_->LinkThrough(link.proxy.port());
  RecordingDoubtView view(*desk);
  ASSERT_FALSE(DataService(*desk).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
  ASSERT_TRUE(testing_support::WaitFor([&] { return !view.settled.empty(); }, std::chrono::seconds(10),
                                       [] { QCoreApplication::processEvents(); }))
      << "the old doubt was dropped unsaid";
  EXPECT_EQ(view.settled[0].first.key, keys[0]);
  EXPECT_EQ(view.settled[0].second, kResultUnknownReply) << "an unknown outcome told as known";
  EXPECT_EQ(testing_support::Value(link.root, "select count(*) from savekey where SKEY = '" + keys[0] + "'"),
            "0")
      << "the host was asked";
  EXPECT_TRUE(desk->SavesInDoubt().empty());
}

// A desk killed as its save went out, started again ten minutes later: the save's own time shows that
// its request can no longer be on its way, so the desk asks about it at its login, not only after the
// dead-link time counted from when it read the file.
TEST_F(DataServiceTest, ADoubtOnItsWayFromLongAgoIsAskedAtTheLogin) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  const std::vector<std::string> keys = LeaveDoubtsOfKilledDesks(*host_, link.proxy, 1, "sent long ago");
  ASSERT_EQ(keys.size(), 1u);
  {
    std::istringstream file(DoubtFileText(*host_));
    std::string text, line;
    while (std::getline(file, line)) {
      if (line.starts_with(keys[0] + "\t")) {
        std::vector<std::string> fields;
        std::istringstream head(line);
        for (std::string field; std::getline(head, field, '\t');) fields.push_back(field);
        ASSERT_GE(fields.size(), 5u) << line;
        const long long ten_minutes_ago = std::chrono::duration_cast<std::chrono::seconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count() -
                                          600;
        fields[1] = std::to_string(ten_minutes_ago);
        fields.insert(fields.begin() + 5, "sending");
        line.clear();
        for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
      }
      text += line + "\n";
    }
    std::ofstream(DoubtFile(*host_), std::ios::trunc) << text;
  }
  auto desk = host_->LinkThrough(link.proxy.port());
  RecordingDoubtView view(*desk);
  ASSERT_FALSE(DataService(*desk).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
  ASSERT_TRUE(testing_support::WaitFor([&] { return !view.settled.empty(); }, std::chrono::seconds(10),
                                       [] { QCoreApplication::processEvents(); }))
      << "a doubt ten minutes old waited the dead-link time again";
  EXPECT_EQ(view.settled[0].first.key, keys[0]);
  EXPECT_EQ(Parsed(view.settled[0].second).GetValue("code"), "200") << view.settled[0].second;
  EXPECT_EQ(testing_support::Value(link.root, "select count(*) from khlbsj where BZ = 'sent long ago'"), "1");
}

// The host let a save's key go while the desk waited to send it again (its clock jumped past the key's
// days): the resend is answered "expired" (202), which no later asking changes. The desk tells the save's
// outcome as unknown once, at once, instead of asking every second until the operator stops waiting.
TEST_F(DataServiceTest, AnExpiredKeyAtTheResendIsToldUnknownOnce) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  // The operator waits, as the window's overlay lets them.
  struct WaitingView : RecordingDoubtView {
    using RecordingDoubtView::RecordingDoubtView;
    void WaitForLostReply(bool) override {}
  } view(*link.client);
  link.proxy.CutReplyAndGoSilent("sign=begin");
  QTimer::singleShot(std::chrono::milliseconds(800), [&] {
    EXPECT_TRUE(link.root.Execute(
        "update savekey set REPLY = null, DIGEST = 'expired' where SKEY = (select SKEY from (select SKEY "
        "from savekey order by XH desc limit 1) newest)"))
        << link.root.error();
    link.proxy.ComeBack();
  });
  // Owned here: a stop still due when the test ends must not fire into the next test.
  QTimer stop;
  stop.setSingleShot(true);
  QObject::connect(&stop, &QTimer::timeout, [&] { link.client->StopWaitingForLostReply(); });
  stop.start(std::chrono::seconds(10));
  const auto sent = std::chrono::steady_clock::now();
  EXPECT_EQ(link.service.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('e','expired at resend')"}),
            "连接中断，保存结果未知");
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(8)) << "asked until stopped";
  EXPECT_TRUE(view.left.empty()) << "left in doubt, to be asked again";
  EXPECT_TRUE(link.client->SavesInDoubt().empty());
  EXPECT_EQ(testing_support::Value(link.root, "select count(*) from khlbsj where BZ = 'expired at resend'"),
            "1");
}

// The host's clock, and the now() of its sessions, as `days` and `hours` from now in the host's zone.
std::string HostClockIn(int days, int hours = 0) {
  const std::time_t at = std::time(nullptr) + (days * 24 + hours) * 3600;
  std::tm local{};
  localtime_r(&at, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// A desk whose clock runs two days behind the host's leaves saves in doubt (their replies cut, the desk
// killed). Asked by the next desk of the folder, a save the host still holds is told stored; one whose
// key the host let go after its clock jumped a week (its upkeep, on the host's own link, by that clock)
// while the desk's own count of the doubt's days is not past its 6 is told "can no longer be known",
// never "not stored", and its save is never run again.
TEST_F(DataServiceTest, ASaveInDoubtOnADeskTwoDaysBehindTheHostIsToldRightly) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  const std::filesystem::path clock_file = host_->HostFolder() / "test-clock.txt";
  std::ofstream(clock_file) << HostClockIn(2) << "\n";
  struct Released {
    std::filesystem::path file;
    ~Released() { std::filesystem::remove(file); }
  } released{clock_file};
  const auto left_and_asked = [&](const std::string& remark, const std::function<void()>& meanwhile) {
    const std::vector<std::string> keys = LeaveDoubtsOfKilledDesks(*host_, link.proxy, 1, remark);
    EXPECT_EQ(keys.size(), 1u);
    meanwhile();
    auto desk = host_->LinkThrough(link.proxy.port());
    RecordingDoubtView view(*desk);
    EXPECT_FALSE(
        DataService(*desk).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
    EXPECT_TRUE(testing_support::WaitFor([&] { return !view.settled.empty(); }, std::chrono::seconds(10),
                                         [] { QCoreApplication::processEvents(); }))
        << remark << ": never told";
    EXPECT_TRUE(desk->SavesInDoubt().empty()) << remark;
    return view.settled.empty() ? std::string("(not told)") : view.settled[0].second;
  };
  const std::string kept = left_and_asked("two days behind, kept", [] {});
  EXPECT_EQ(Parsed(kept).GetValue("code"), "200") << kept;

  const std::string let_go = left_and_asked("two days behind, let go", [&] {
    // A week and an hour later.
    const std::string jumped = HostClockIn(9, 1);
    std::ofstream(clock_file, std::ios::trunc) << jumped << "\n";
    MysqlConnection own;
    ASSERT_TRUE(host_->Connect(own));
    ASSERT_TRUE(own.PinClock(jumped));
    ASSERT_EQ(DropExpiredSaveKeys(own, 1000000), "");
  });
  EXPECT_EQ(let_go, kResultUnknownReply) << "told otherwise than unknown";
  EXPECT_EQ(
      testing_support::Value(link.root, "select count(*) from khlbsj where BZ = 'two days behind, let go'"),
      "1");
}

// Two desks of one program folder, the same operator on both. The first's save never reached the host
// (its link cut as the request went out) and the operator stopped waiting: while that desk runs, the
// second desk's login leaves its doubt alone (the first still holds the request and sends it once its
// link is back). Once the first desk has ended, the second takes the doubt over and is told "not
// stored", and from then on the save arriving under that key is refused and stores nothing.
TEST_F(DataServiceTest, ASecondDeskLeavesARunningDesksDoubtAloneAndFencesItOnceThatDeskEnded) {
  CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  MysqlConnection root;
  ASSERT_TRUE(host_->Connect(root));
  auto first = host_->LinkThrough(proxy.port());
  ASSERT_FALSE(
      DataService(*first).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
  const std::string remark = "two desks unsent";
  const std::string statement = "insert into khlbsj (MC,BZ) values ('t','" + remark + "')";
  std::string key;
  std::string owner;
  {
    RecordingDoubtView first_view(*first);
    proxy.CutRequestTo("sign=begin");
    EXPECT_EQ(DataService(*first).ExecuteBatch({statement}), "连接中断，保存结果未知");
    ASSERT_EQ(first_view.left.size(), 1u);
    key = first_view.left[0].key;
    owner = first_view.left[0].owner;
  }
  const std::string stored = "select count(*) from khlbsj where BZ = '" + remark + "'";
  const std::string fenced = "select count(*) from savekey where SKEY = '" + key + "'";
  ASSERT_EQ(testing_support::Value(root, fenced), "0") << "the save reached the host";

  // A desk killed earlier with nothing in doubt left its lock file behind.
  const std::filesystem::path stray = DoubtFile(*host_).parent_path() / "savedoubt-desk-killedearlier.lock";
  std::ofstream{stray};
  auto second = host_->LinkThrough(proxy.port());
  RecordingDoubtView second_view(*second);
  ASSERT_FALSE(
      DataService(*second).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
  (void)testing_support::WaitFor([] { return false; }, std::chrono::seconds(5),
                                 [] { QCoreApplication::processEvents(); });
  EXPECT_EQ(second->Select("select count(*) as n from ygsj").GetCount(), 1);
  EXPECT_TRUE(second_view.settled.empty()) << "the running desk's doubt was settled by another desk";
  EXPECT_EQ(testing_support::Value(root, fenced), "0") << "asked while its desk runs";
  EXPECT_FALSE(std::filesystem::exists(stray)) << "an ended desk's lock file stayed";
  ASSERT_NE(DoubtFileText(*host_).find(key), std::string::npos);

  // The first desk is killed, its request with it: its lock file stays behind, held by nobody.
  const std::filesystem::path lock_file = DoubtFile(*host_).parent_path() / ("savedoubt-" + owner + ".lock");
  ASSERT_TRUE(std::filesystem::exists(lock_file));
  first.reset();
  std::ofstream{lock_file};
  ASSERT_TRUE(testing_support::WaitFor([&] { return !second_view.settled.empty(); }, std::chrono::seconds(10),
                                       [] { QCoreApplication::processEvents(); }))
      << "the ended desk's doubt was not taken over";
  ASSERT_EQ(second_view.settled.size(), 1u);
  EXPECT_EQ(second_view.settled[0].first.key, key);
  EXPECT_EQ(second_view.settled[0].second, "") << "told otherwise than not stored";
  EXPECT_EQ(DoubtFileText(*host_).find(key), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(lock_file)) << "the ended desk's lock file stayed";

  // The same save, arriving under its key after that (a link that comes back late): never run.
  std::string late = "sign=begin&sql1=" + statement + "&savekey=" + key;
  const JsonObject refused = Parsed(second->Request(late));
  EXPECT_EQ(refused.GetValue("code"), "400");
  EXPECT_EQ(refused.GetValue("message"), kSaveNotStoredText);
  EXPECT_EQ(testing_support::Value(root, stored), "0") << "a save told not stored was stored";
}

// The desk a test kills as it saves: this test program run again in a process of its own, which links
// through the relay named by the environment, logs in and saves; the relay holds the save's request.
TEST(KilledDeskProcess, SavesThroughTheRelayUntilKilled) {
  const char* folder = std::getenv("VZ_KILLED_DESK_FOLDER");
  if (folder == nullptr) GTEST_SKIP() << "run only by the test that kills it";
  DataClient client(std::filesystem::path(folder) / "sys_gsgl.ini",
                    static_cast<std::uint16_t>(std::atoi(std::getenv("VZ_KILLED_DESK_PORT"))));
  ASSERT_TRUE(client.Connect(""));
  DataService service(client);
  ASSERT_FALSE(service.LogIn("", kAdminCode, kAdminPassword, std::getenv("VZ_KILLED_DESK_DATABASE"))
                   .Get("ID")
                   .empty());
  const std::string kind = std::getenv("VZ_KILLED_DESK_KIND");
  (void)service.ExecuteBatch(
      {"_jjdid_ insert into wxsj set KID='" + kind + "', BH='[自动]', NO='0', KHXM='killed mid-save'",
       "clBH,_jjdid_,[自动]," + kind + ","});
  ADD_FAILURE() << "the save was answered while its request was held";
}

// A desk killed two seconds after its save went out, the request held on its way: the save's key was
// on record in the folder's doubt file before the request left, so the next desk of the folder asks
// about it; asked only once the request could no longer reach the host, it is told the save stored once
// the request got there, and nothing is stored twice.
TEST_F(DataServiceTest, ADeskKilledAsItSavesLeavesADoubtTheNextDeskOfTheFolderSettles) {
  CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  MysqlConnection root;
  ASSERT_TRUE(host_->Connect(root));
  std::atomic<bool> held = false;
  std::atomic<bool> let_go = false;
  proxy.ActOn("sign=begin", [&] {
    held = true;
    while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  struct LetGo {
    std::atomic<bool>& flag;
    ~LetGo() { flag = true; }
  } let_go_at_end{let_go};
  ASSERT_TRUE(
      root.Execute("insert into klb (MC, KMC, DM, BMFS, CD, XT) values ('测试单', 'wxsj', 'KD', "
                   "'YYMMDD-[000000]', '0', '1')"))
      << root.error();
  const std::string kind = std::to_string(root.last_insert_id());
  const std::filesystem::path folder = DoubtFile(*host_).parent_path();
  const pid_t desk = fork();
  if (desk == 0) {
    setenv("VZ_KILLED_DESK_FOLDER", folder.c_str(), 1);
    setenv("VZ_KILLED_DESK_PORT", std::to_string(proxy.port()).c_str(), 1);
    setenv("VZ_KILLED_DESK_DATABASE", host_->database().c_str(), 1);
    setenv("VZ_KILLED_DESK_KIND", kind.c_str(), 1);
    execl("/proc/self/exe", "killed-desk", "--gtest_filter=KilledDeskProcess.*", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(desk, 0);
  const bool reached = testing_support::WaitFor([&] { return held.load(); }, std::chrono::seconds(20));
  if (reached) std::this_thread::sleep_for(std::chrono::seconds(2));
  kill(desk, SIGKILL);
  waitpid(desk, nullptr, 0);
  ASSERT_TRUE(reached) << "the killed desk's save never went out";
  const std::string stored = "select count(*) from wxsj where KHXM = 'killed mid-save'";
  EXPECT_EQ(testing_support::Value(root, stored), "0");
  const std::string file = DoubtFileText(*host_);
  ASSERT_NE(file.find("\tsending\n"), std::string::npos) << "no doubt left by the killed desk: " << file;

  auto next = host_->LinkThrough(proxy.port());
  RecordingDoubtView view(*next);
  ASSERT_FALSE(DataService(*next).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
  // The request reaches the host only now, after the next desk's login.
  let_go = true;
  ASSERT_TRUE(testing_support::WaitFor([&] { return testing_support::Value(root, stored) == "1"; },
                                       std::chrono::seconds(10)))
      << "the held save never reached the host";
  ASSERT_TRUE(testing_support::WaitFor([&] { return !view.settled.empty(); }, std::chrono::seconds(60),
                                       [] { QCoreApplication::processEvents(); }))
      << "the next desk never told the killed desk's save";
  ASSERT_EQ(view.settled.size(), 1u);
  JsonObject reply;
  ASSERT_TRUE(reply.Parse(view.settled[0].second)) << "told not stored";
  EXPECT_EQ(reply.GetValue("code"), "200");
  // The reply names the stored document, whose number the window then reads.
  EXPECT_EQ(reply.GetValue("data[0]._jjdid_"),
            testing_support::Value(root, "select ID from wxsj where KHXM = 'killed mid-save'"))
      << view.settled[0].second;
  EXPECT_EQ(testing_support::Value(root, "select left(BH, 2) from wxsj where KHXM = 'killed mid-save'"),
            "KD");
  EXPECT_EQ(testing_support::Value(root, stored), "1");
  EXPECT_TRUE(next->SavesInDoubt().empty());
  EXPECT_EQ(DoubtFileText(*host_).find("sending"), std::string::npos);
}

// The host says nothing while a save waits for its reply and the operator stops the wait for it (the
// host's wait window's 不再等待): that one click leaves the save in doubt; the save's own wait for its
// outcome is never shown. Once the host has it and the operator is logged in again, it settles: stored
// once.
TEST_F(DataServiceTest, OneStopOfTheWaitForASilentHostLeavesTheSaveInDoubtAtOnce) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  struct CountingView : RecordingDoubtView {
    using RecordingDoubtView::RecordingDoubtView;
    void WaitForLostReply(bool waiting) override {
      if (waiting) ++shown;
      RecordingDoubtView::WaitForLostReply(waiting);
    }
    int shown = 0;
  } view(*link.client);
  std::atomic<bool> let_go = false;
  link.proxy.ActOn("sign=begin", [&] {
    while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  struct LetGo {
    std::atomic<bool>& flag;
    ~LetGo() { flag = true; }
  } let_go_at_end{let_go};
  QTimer::singleShot(std::chrono::milliseconds(500), [&] { link.client->StopWaitingForHost(); });
  const auto sent = std::chrono::steady_clock::now();
  EXPECT_EQ(link.service.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('h','one stop')"}),
            "连接中断，保存结果未知");
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5))
      << "the stop did not end the wait";
  EXPECT_EQ(view.shown, 0) << "a second wait asked for a second click";
  ASSERT_EQ(view.left.size(), 1u);
  ASSERT_EQ(link.client->SavesInDoubt().size(), 1u);

  let_go = true;
  const std::string stored = "select count(*) from khlbsj where BZ = 'one stop'";
  ASSERT_TRUE(testing_support::WaitFor([&] { return testing_support::Value(link.root, stored) == "1"; },
                                       std::chrono::seconds(10)));
  ASSERT_NO_FATAL_FAILURE(LogIn(link));
  ASSERT_TRUE(testing_support::WaitFor([&] { return !view.settled.empty(); }, std::chrono::seconds(20),
                                       [] { QCoreApplication::processEvents(); }));
  EXPECT_EQ(Parsed(view.settled[0].second).GetValue("code"), "200");
  EXPECT_EQ(testing_support::Value(link.root, stored), "1");
  EXPECT_TRUE(link.client->SavesInDoubt().empty());
}

// Every save is on record in the doubt file while its request is out, and off it once its reply is read.
TEST_F(DataServiceTest, ASavesKeyIsInTheDoubtFileOnlyWhileItsReplyIsAwaited) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  std::string while_out;
  link.proxy.ActOn("sign=begin", [&] { while_out = DoubtFileText(*host_); });
  const std::string reply =
      link.service.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('w','on record')"});
  EXPECT_NE(reply.find(R"("code":"200")"), std::string::npos) << reply;
  EXPECT_NE(while_out.find("\tsending\n"), std::string::npos) << while_out;
  EXPECT_EQ(DoubtFileText(*host_).find("sending"), std::string::npos);
  EXPECT_TRUE(link.client->SavesInDoubt().empty());
}

// A link that only proves a login (the password check's) neither asks about, takes over nor rewrites the
// desk's saves in doubt, even those of a desk that has ended.
TEST_F(DataServiceTest, ALinkThatOnlyProvesALoginLeavesTheSavesInDoubtAlone) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  const std::vector<std::string> keys = LeaveDoubtsOfKilledDesks(*host_, link.proxy, 1, "proof link");
  ASSERT_EQ(keys.size(), 1u);
  ASSERT_TRUE(link.root.Execute("delete from savekey where SKEY = '" + keys[0] + "'"));
  const std::string file_before = DoubtFileText(*host_);
  auto proof = host_->LinkThrough(link.proxy.port());
  proof->KeepNoDoubts();
  RecordingDoubtView view(*proof);
  ASSERT_FALSE(
      DataService(*proof).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
  EXPECT_EQ(proof->Select("select count(*) as n from ygsj").GetCount(), 1);
  (void)testing_support::WaitFor([] { return false; }, std::chrono::seconds(3),
                                 [] { QCoreApplication::processEvents(); });
  EXPECT_TRUE(view.settled.empty());
  EXPECT_TRUE(proof->SavesInDoubt().empty());
  EXPECT_EQ(DoubtFileText(*host_), file_before);
  EXPECT_EQ(testing_support::Value(link.root, "select count(*) from savekey where SKEY = '" + keys[0] + "'"),
            "0")
      << "the proof link asked the host";
  // The desk itself settles it: never stored.
  auto desk = host_->LinkThrough(link.proxy.port());
  RecordingDoubtView desk_view(*desk);
  ASSERT_FALSE(DataService(*desk).LogIn("", kAdminCode, kAdminPassword, host_->database()).Get("ID").empty());
  ASSERT_TRUE(testing_support::WaitFor([&] { return !desk_view.settled.empty(); }, std::chrono::seconds(10),
                                       [] { QCoreApplication::processEvents(); }));
  EXPECT_EQ(desk_view.settled[0].second, "");
}

// The operator changes his own password, the reply is lost after the host stored it and he stops
// waiting: the doubt file never holds the new password; the silent login after the link came back is
// refused with the old password and goes in with the new one on a fresh link, which settles the change;
// from then on the sender's relinks use the new password.
TEST_F(DataServiceTest, AnOwnPasswordChangeLeftInDoubtIsSettledByTheSilentLoginWithTheNewPassword) {
  CutLink link(*host_);
  ASSERT_NO_FATAL_FAILURE(Open(link));
  // The suite's other links log in with the administrator's password.
  struct RestoredPassword {
    MysqlConnection& root;
    ~RestoredPassword() { EXPECT_TRUE(root.Execute("update ygsj set MM = '946' where ID = 1")); }
  } restored{link.root};
  DataClient& client = *link.client;
  const std::vector<std::string> change = {
      "BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from ygsj where ID = '1' and ifnull(MM,'') = '946' "
      "for update) THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'moved'; END IF; END",
      "update ygsj set MM='Doubt5' where ID='1'"};
  {
    RecordingDoubtView view(client);
    link.proxy.CutReplyTo("sign=begin");
    EXPECT_EQ(client.ExecuteOwnPasswordChange(change, kAdminCode, "Doubt5"), "连接中断，保存结果未知");
    ASSERT_EQ(view.left.size(), 1u);
  }
  EXPECT_EQ(testing_support::Value(link.root, "select MM from ygsj where ID = 1"), "Doubt5");
  std::ifstream doubt_file(std::filesystem::temp_directory_path() / host_->database() / "savedoubt.txt");
  const std::string doubts{std::istreambuf_iterator<char>(doubt_file), {}};
  EXPECT_FALSE(doubts.empty());
  EXPECT_EQ(doubts.find("Doubt5"), std::string::npos) << doubts;

  {
    RecordingDoubtView view(client);
    ASSERT_TRUE(client.Connect(""));
    EXPECT_EQ(link.service.LogInAgain().Get("ID"), "1") << client.GetLastError();
    ASSERT_TRUE(testing_support::WaitFor([&] { return !view.settled.empty(); }, std::chrono::seconds(10),
                                         [] { QCoreApplication::processEvents(); }));
    EXPECT_EQ(Parsed(view.settled[0].second).GetValue("code"), "200");
    EXPECT_TRUE(client.SavesInDoubt().empty());
  }

  link.proxy.CutReplyTo("sign=begin");
  EXPECT_EQ(Parsed(link.service.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('p','after the doubt')"}))
                .GetValue("code"),
            "200")
      << client.GetLastError();
  EXPECT_EQ(link.proxy.cuts(), 2);
  EXPECT_EQ(testing_support::Value(link.root, "select count(*) from khlbsj where BZ = 'after the doubt'"),
            "1");
}

TEST(BatchTakesSaveKey, BatchesThatWriteInsideTheHostsTransactionTakeAKey) {
  const struct Case {
    std::vector<std::string> statements;
    bool keyed;
  } cases[] = {
      {{"_invoiceid_ insert into wxsj set KHXM='a'", "insert into wxmx set DJID='_invoiceid_'"}, true},
      {{"clBH,_invoiceid_,[自动],1,", "update wxsj set BZ='x' where ID='1'"}, true},
      {{"select 1 from wxsj where ID='1' for update", "delete from wxmx where DJID='1'"}, true},
      {{"select * from wxsj"}, false},
      {{"lock tables wxsj write", "insert into wxsj set KHXM='a'", "unlock tables"}, true},
      {{"insert into wxsj set KHXM='a'", "lock tables wxsj write"}, false},
      {{"lock tables wxsj write", "unlock tables", "insert into wxsj set KHXM='a'"}, false},
      {{"truncate table tctx"}, false},
      {{"alter table wxsj add X int"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(BatchTakesSaveKey(c.statements), c.keyed) << c.statements.front();
}

TEST(LoginVersion, OnlyTheClientsOwnVersionPassesWithoutWarning) {
  for (auto [version, warn] : {std::pair{"2.30", false}, {"2.3", true}, {"", true}, {"2.31", true}}) {
    Row staff;
    staff.Set("version", version);
    EXPECT_EQ(NeedsVersionWarning(staff), warn) << version;
  }
}

TEST_F(DataServiceTest, PagedQueriesAnswerThePageAndTheTotalOfTheWholeSelect) {
  ASSERT_EQ(client_->GetLastError(), "") << batch_reply_;
  const std::string sql = "select ID,MC from khlbsj where BZ='paged' order by ID";
  struct Case {
    int size, page;
    int rows;
    const char* first;
  } cases[] = {
      {3, 1, 3, "page1"}, {3, 2, 3, "page4"},  {3, 3, 1, "page7"},  // the last page holds the rest
      {7, 1, 7, "page1"}, {45, 1, 7, "page1"}, {3, 4, 0, ""},
  };
  for (const Case& c : cases) {
    PageState state;
    state.SetPageSize(c.size);
    state.SetSql(sql);
    state.SetPage(c.page);
    Pager pager = service_->QueryPage(state);
    const std::string label = std::to_string(c.size) + "/" + std::to_string(c.page);
    EXPECT_EQ(service_->GetLastError(), "") << label;
    EXPECT_EQ(pager.GetRows().GetCount(), c.rows) << label;
    EXPECT_EQ(pager.GetRows().GetItem(1).Get("MC"), c.first) << label;
    EXPECT_EQ(pager.GetTotal(), 7) << label;
    EXPECT_EQ(pager.GetCurrentPage(), c.page) << label;
    EXPECT_EQ(pager.GetPageSize(), c.size) << label;
    EXPECT_EQ(state.GetSql(), sql) << "the page state's text is never changed";

    // A page statement of its own answers the page, told the offset and size. The total is the one its
    // rows carry (a stand-in 99 here); a page past the end carries none, and the select is counted.
    state.SetPageQuery([](int offset, int count) {
      return "select ID,MC," + std::to_string(offset) + " as page_offset," + std::to_string(count) +
             " as page_count,99 as page_total from khlbsj where BZ='paged' order by ID limit " +
             std::to_string(offset) + "," + std::to_string(count);
    });
    const Pager own = service_->QueryPage(state);
    EXPECT_EQ(own.GetRows().GetCount(), c.rows) << label;
    EXPECT_EQ(own.GetRows().GetItem(1).Get("MC"), c.first) << label;
    if (c.rows > 0) {
      EXPECT_EQ(own.GetRows().GetItem(1).Get("page_offset"), std::to_string((c.page - 1) * c.size)) << label;
      EXPECT_EQ(own.GetRows().GetItem(1).Get("page_count"), std::to_string(c.size)) << label;
    }
    EXPECT_EQ(own.GetTotal(), c.rows > 0 ? 99 : 7) << label;
  }
}

TEST_F(DataServiceTest, AnEmptySelectGivesNoRowsAndTotalZero) {
  PageState state;
  state.SetSql("select ID,MC from khlbsj where BZ='nothing here'");
  state.SetPage(0);
  Pager pager = service_->QueryPage(state);
  EXPECT_EQ(service_->GetLastError(), "");
  EXPECT_EQ(pager.GetRows().GetCount(), 0);
  EXPECT_EQ(pager.GetTotal(), 0);
  EXPECT_EQ(pager.GetCurrentPage(), 1);
  EXPECT_EQ(pager.GetPageSize(), 100);
}

TEST(PageStateTest, PageZeroIsPageOneAndAnUnsetSizeBecomesTheDefault) {
  PageState state;
  state.SetPage(0);
  EXPECT_EQ(state.GetPage(), 1);
  EXPECT_EQ(state.GetPageSize(), 100);
  EXPECT_EQ(state.ComputeOffset(), 0);
  state.SetPageSize(45);
  state.SetPage(3);
  EXPECT_EQ(state.ComputeOffset(), 90);
  state.SetPage(-2);
  EXPECT_EQ(state.GetPage(), -2) << "only page 0 is corrected";
}

TEST_F(DataServiceTest, ARefusedSelectLeavesEmptyRowsAndIsShownOnlyWhenAsked) {
  EXPECT_EQ(service_->SelectRows("select * from no_such_table").GetCount(), 0);
  EXPECT_NE(service_->GetLastError(), "");
  EXPECT_EQ(service_->ReportLastError(0), 0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(QueryRunner(*client_, [](const std::string& text) { shown_.push_back(text); }).ReportLastError(),
            service_->GetLastError());
  EXPECT_TRUE(shown_.empty()) << "no flag never shows";

  EXPECT_EQ(service_->SelectRow("select * from no_such_table", 1).Get("ID"), "");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], service_->GetLastError());
}

TEST_F(DataServiceTest, LookupsReadTheColumnOfTheFirstMatchingRow) {
  std::string condition = "BH='000'";
  EXPECT_EQ(service_->LookupValue("ygsj", "BH", condition), "000");
  EXPECT_EQ(condition, " where BH='000'") << "the caller's condition is normalised in place";
  std::string none = "and BH='no such code'";
  EXPECT_EQ(service_->LookupValue("ygsj", "BH", none), "");
  EXPECT_EQ(service_->GetLastCode("no_such_table"), "");
  ASSERT_EQ(service_->ExecuteBatch({"insert into ygsj (BH,MC) values ('zz9','last one')"}).empty(), false);
  EXPECT_EQ(service_->GetLastCode("ygsj"), "zz9");
}

TEST(NormaliseSqlConditionTest, LeadingWordsBecomeAWhereClause) {
  struct Case {
    const char* given;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"XS <> '真'", " where XS <> '真'"},
      {"and XS='1'", " where  XS='1'"},
      {" and XS='1'", " where  XS='1'"},
      {"or XS='1'", " where XS='1'"},
      {" or XS='1'", " where  XS='1'"},
      {" where XS='1'", " where XS='1'"},
      {" order by ID", " order by ID"},
      {"AND XS='1'", " where AND XS='1'"},
      {"ID='d'", " where ID='d'"},
  };
  for (const Case& c : cases) {
    std::string condition = c.given;
    EXPECT_EQ(NormaliseSqlCondition(condition), c.expected) << c.given;
    EXPECT_EQ(condition, c.expected) << c.given;
  }
}

// Two kinds numbered in wxsj; a document of the first holds "T-0001".
class DocumentNumberTest : public DataServiceTest {
 protected:
  void SetUp() override {
    DataServiceTest::SetUp();
    if (HasFatalFailure()) return;
    RowSet kinds = service_->SelectRows("select ID,KMC from klb where XT='1' order by ID limit 2");
    ASSERT_EQ(kinds.GetCount(), 2) << "the fixed data holds two kinds numbered in wxsj";
    kind_ = kinds.GetItem(1).Get("ID");
    kind_name_ = kinds.GetItem(1).Get("KMC");
    other_kind_ = kinds.GetItem(2).Get("ID");
    Row existing = service_->SelectRow("select ID from wxsj where BH='T-0001'");
    if (existing.Get("ID").empty()) {
      ASSERT_NE(service_->ExecuteBatch({"insert into wxsj (BH,KID) values ('T-0001','" + kind_ + "')"}), "");
      existing = service_->SelectRow("select ID from wxsj where BH='T-0001'");
    }
    document_ = existing.Get("ID");
    ASSERT_FALSE(document_.empty());
  }
  std::string kind_, kind_name_, other_kind_, document_;
};

TEST_F(DocumentNumberTest, ANumberHeldByAnotherDocumentOfTheKindIsTaken) {
  struct Case {
    const char* what;
    std::string kind, number, current;
    bool taken;
  } cases[] = {
      {"kind by id", kind_, "T-0001", "", true},
      {"kind by its table key", kind_name_, "T-0001", "0", true},
      {"the document itself", kind_, "T-0001", document_, false},
      {"a free number", kind_, "T-0002", "", false},
      {"another kind", other_kind_, "T-0001", "", false},
      {"a quote in the number stays text", kind_, "x' or BH<>'", "", false},
  };
  for (const Case& c : cases) {
    shown_.clear();
    EXPECT_EQ(service_->CheckDocumentNumberTaken(c.kind, "BH", c.number, c.current), c.taken) << c.what;
    if (c.taken) {
      EXPECT_EQ(shown_, std::vector<std::string>{std::string(kNumberTakenText)}) << c.what;
    } else {
      EXPECT_TRUE(shown_.empty()) << c.what;
    }
  }
}

TEST_F(DocumentNumberTest, AnUnknownKindRefusesTheNumber) {
  for (const char* kind : {"no_such_kind", "999999"}) {
    shown_.clear();
    EXPECT_TRUE(service_->CheckDocumentNumberTaken(kind, "BH", "T-0099", "")) << kind;
    EXPECT_EQ(shown_, std::vector<std::string>{std::string(kKindNotFoundText)}) << kind;
  }
}

std::vector<std::string> Captions(const ComboFill& fill) {
  std::vector<std::string> captions;
  for (const ComboItem& item : fill.items) captions.push_back(item.caption + "=" + std::to_string(item.data));
  return captions;
}

TEST_F(DataServiceTest, CombosListOnlyTheWarehousesTheOperatorHoldsARightFor) {
  RowSet stores = service_->SelectRows("select ID,MC from kfsj order by ID");
  if (stores.GetCount() < 2) {
    ASSERT_NE(service_->ExecuteBatch({"insert into kfsj (MC) values ('二号库')"}), "");
    stores = service_->SelectRows("select ID,MC from kfsj order by ID");
  }
  ASSERT_GE(stores.GetCount(), 2);
  const std::string first = stores.GetItem(1).Get("ID");
  const std::string first_item = stores.GetItem(1).Get("MC") + "=" + first;
  std::vector<std::string> asked;
  service_->SetPermissionCheck([&](const std::string& code) {
    asked.push_back(code);
    return code == "911" + first;
  });
  std::string condition;
  ComboFill fill = service_->FillComboFromTable("kfsj", "MC", condition);
  EXPECT_EQ(Captions(fill), std::vector<std::string>{first_item});
  EXPECT_EQ(fill.current, 0) << "the one permitted row becomes current";
  EXPECT_EQ(asked.size(), static_cast<std::size_t>(stores.GetCount()));
  EXPECT_TRUE(shown_.empty()) << "refused rows are left out silently";

  service_->SetPermissionCheck([](const std::string&) { return false; });
  fill = service_->FillComboFromTable("kfsj", "MC", condition, std::nullopt, 1);
  EXPECT_EQ(Captions(fill), (std::vector<std::string>{"--------=-1", "--增加--=-2"}));
  EXPECT_EQ(fill.current, -1);
  service_->SetPermissionCheck({});
}

TEST_F(DataServiceTest, CombosOfOtherTablesListEveryRowAndSelectTheGivenId) {
  std::string condition = "BZ='paged' order by ID";
  ComboFill fill = service_->FillComboFromTable("khlbsj", "MC", condition);
  ASSERT_EQ(fill.items.size(), 7u);
  EXPECT_EQ(fill.items[0].caption, "page1");
  EXPECT_EQ(fill.current, -1) << "several rows and nothing to select: none current";
  std::string same = "BZ='paged' order by ID";
  fill = service_->FillComboFromTable("khlbsj", "MC", same, fill.items[2].data);
  EXPECT_EQ(fill.current, 2);
  std::string one = "BZ='paged' and MC='page4'";
  fill = service_->FillComboFromTable("khlbsj", "MC", one);
  EXPECT_EQ(fill.current, 0);
}

TEST_F(DataServiceTest, CategoriesAreAddedUnderTheirParentAndLoadedAsATree) {
  const long long a = service_->AddCategoryNode("khlbsj", -7);
  const long long b = service_->AddCategoryNode("khlbsj", -7);
  const long long c = service_->AddCategoryNode("khlbsj", a);
  ASSERT_GT(a, 0) << service_->GetLastError();
  ASSERT_GT(b, a);
  ASSERT_GT(c, b);
  Row first = service_->SelectRow("select PX,XMBH,FXMBH from khlbsj where ID=" + std::to_string(a));
  EXPECT_EQ(first.Get("PX"), "1") << "the first child of a parent";
  EXPECT_EQ(LeadingInteger(first.Get("XMBH")), a) << "a category's code is its own id";
  EXPECT_EQ(service_->SelectRow("select PX from khlbsj where ID=" + std::to_string(b)).Get("PX"), "2");
  ASSERT_NE(service_->ExecuteBatch({"insert into khlbsj (MC,FXMBH,PX) values ('孤儿','999999','1')"}), "");

  auto nodes =
      service_->LoadCategoryTree("khlbsj", {"全部"}, {-7}, {3}, " where ID>=" + std::to_string(a), 0);
  std::vector<std::string> shape;
  for (const CategoryNode& n : nodes)
    shape.push_back(n.caption + "/" + std::to_string(n.depth) + "/" + n.parent_code + "/" +
                    std::to_string(n.icon));
  const std::string as = std::to_string(a);
  EXPECT_EQ(shape, (std::vector<std::string>{"全部/1/-7/3", "分类/2/-7/3", "分类/3/" + as + "/3",
                                             "分类/2/-7/3", "孤儿/1/1/3"}));
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[1].value, a);
  EXPECT_EQ(nodes[2].value, c);
  EXPECT_EQ(nodes[3].value, b);
}

TEST_F(DataServiceTest, AFailedCategoryInsertShowsTheErrorAndAddsNoItem) {
  EXPECT_EQ(service_->AddCategoryNode("no_such_table", -1), 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], service_->GetLastError());
}

TEST_F(DataServiceTest, BlobsRoundTripThroughTheHost) {
  const std::string id = client_->ExecuteUpdate("insert into dylb (MC) values ('blob')");
  ASSERT_GT(LeadingInteger(id), 0) << client_->GetLastError();
  std::string bytes("\0\xff\x01'\"&=\\", 8);
  for (int i = 0; bytes.size() < 300000; ++i) bytes.push_back(static_cast<char>(i * 31 % 256));
  const std::string where = "ID='" + id + "'";
  const std::string select = "select BZ,MC from dylb where ID=" + id;

  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"binary bytes of every value", bytes}, {"nothing", ""}, {"a short text", "维修单"}};
  // The pictures as the sender read them: the row, and BZ by its SHA-256.
  const auto shown = [&](const std::string& sha256) {
    const std::string row = "select 1 from dylb where ID = '" + id + "'";
    return std::vector<std::string>{
        "BEGIN NOT ATOMIC IF NOT EXISTS (" + row +
            " for update) THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '已删除'; END IF; END",
        "BEGIN NOT ATOMIC IF NOT EXISTS (" + row + " and sha2(ifnull(BZ,''),256) = '" + sha256 +
            "' for update) THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '已更改'; END IF; END"};
  };
  const auto stored_sha256 = [&] {
    return service_->SelectRow("select sha2(ifnull(BZ,''),256) as S from dylb where ID=" + id).Get("S");
  };
  for (const Case& c : cases) {
    service_->SaveBlob("dylb", "BZ", c.bytes, where, shown(stored_sha256()));
    EXPECT_EQ(service_->GetLastError(), "") << c.what;
    EXPECT_EQ(service_->ReadBlob(select), c.bytes) << c.what;
    EXPECT_EQ(service_->GetLastError(), "") << c.what;
  }

  const std::string read = stored_sha256();
  service_->SaveBlob("dylb", "BZ", bytes, where, shown(read));
  ASSERT_EQ(service_->GetLastError(), "");
  // Pictures changed since the sender read them are refused by the hold; a write without its hold
  // (or whose table, column or rows the check cannot read) is refused before it is sent.
  service_->SaveBlob("dylb", "BZ", "x", where, shown(read));
  EXPECT_EQ(service_->GetLastError(), "已更改");
  struct Refused {
    const char* table;
    const char* column;
    const char* where;
  } refused[] = {{"dylb", "BZ", "ID=0"},
                 {"dylb where 1=1 or", "BZ", "ID=0"},
                 {"dylb", "BZ", ""},
                 {"dylb", "BZ=0x00,MC", "ID=0"}};
  SetUnheldWriteHook({});
  for (const Refused& r : refused) {
    service_->SaveBlob(r.table, r.column, "x", r.where, shown(stored_sha256()));
    EXPECT_TRUE(service_->GetLastError().starts_with(kUnheldWriteText)) << r.table << " / " << r.column;
  }
  SetUnheldWriteHook([](const std::string& refusal) { ADD_FAILURE() << refusal; });
  EXPECT_EQ(service_->ReadBlob(select), bytes) << "refused writes changed nothing";
  EXPECT_EQ(service_->ReadBlob("select BZ from no_such_table"), "");
  EXPECT_NE(service_->GetLastError(), "");
}

// Request texts and replies the host never sends: a stand-in host shows the request as sent and
// answers with malformed replies.
TEST(DataServiceBlobTest, BlobsTravelAsBase64AndReadsDecodeTheFirstValue) {
  std::string answer;
  testing_support::StandInHost host([&](const std::string&) { return std::vector<std::string>{answer}; });
  ASSERT_NE(host.port(), 0);
  DataClient client(std::filesystem::temp_directory_path() / "vz_no_such_settings.ini", host.port());
  ASSERT_TRUE(client.Connect(""));
  DataService service(client);

  answer = R"({"code":"200","message":"","data":[]})";
  const std::string hold =
      "BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from dylb where ID = '1' and ifnull(BZ,'') = '' for update) "
      "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'x'; END IF; END";
  service.SaveBlob("dylb", "BZ", std::string("a\0\xff", 3), "ID='1'", {hold});
  ASSERT_TRUE(host.WaitForRequests(1));
  EXPECT_EQ(host.requests()[0],
            "sign=saveblob&table=dylb&columns=BZ&values=YQD/&where=ID='1'&hold1=" + hold + "&0xfe=1");

  struct Case {
    const char* what;
    std::string reply, bytes;
  } cases[] = {
      {"the first member of the first row", R"({"code":"200","message":"","data":[{"BZ":"YQD/","ID":"1"}]})",
       std::string("a\0\xff", 3)},
      {"no row", R"({"code":"200","message":"","data":[]})", ""},
      {"not Base64", R"({"code":"200","message":"","data":[{"BZ":"%%%"}]})", ""},
      {"refused", R"({"code":"300","message":"no","data":[{"BZ":"YQD/"}]})", ""},
  };
  for (const Case& c : cases) {
    answer = c.reply;
    EXPECT_EQ(service.ReadBlob("select BZ from dylb where ID=1"), c.bytes) << c.what;
  }
  EXPECT_EQ(host.requests().back(), "sign=readblob&sql=select BZ from dylb where ID=1&0xfe=1");
}

}  // namespace
}  // namespace vz
