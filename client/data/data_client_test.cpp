// DataClient against the built vidazuro-host (connection, the wait, text and size of requests and
// replies, the host's refusals; after a login a push notice during a wait) and against a scripted
// stand-in host for what the host never does (unasked replies, overlapping requests, made-up rows).
#include "client/data/data_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QtTest/qtestspontaneevent.h>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <set>

#include "client/data/testing/company_host.h"
#include "client/data/testing/stand_in_host.h"
#include "client/data/write_holds.h"
#include "common/base64.h"
#include "common/json_object.h"
#include "common/testing/temp_folder.h"
#include "common/testing/wait_for.h"
#include "platform/net/testing/port_holder.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using testing_support::HostProcess;
using testing_support::StandInHost;

// Requests wait on the Qt main thread as they do in the desk: a GUI application (the wait cursor needs
// one) on the offscreen platform, without widgets.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vidazuro-test";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives until the test program ends
  }
};
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Lets the event loop run until the condition holds (at most 10 s).
bool RunEventsUntil(const std::function<bool()>& done) {
  return testing_support::WaitFor(done, 10s, [] { QCoreApplication::processEvents(); });
}

using testing_support::UnusedPort;

// A client settings file sys_gsgl.ini in a folder of its own; absent keys are left out.
class SettingsFile {
 public:
  std::filesystem::path Write(std::optional<std::string> server, std::optional<std::string> port) {
    std::ofstream out(path());
    out << "[odbc]\nname=root\n";
    if (server) out << "server=" << *server << "\n";
    if (port) out << "port=" << *port << "\n";
    return path();
  }
  std::filesystem::path path() const { return folder_.path() / "sys_gsgl.ini"; }

 private:
  testing_support::TempFolder folder_{"link_settings"};
};

const std::string kRegisterRefusal = R"({"code":"300","message":"","data":[]})";

// The host answers an unknown verb or one sent before the login with its request text.
std::string HostRefusal(const std::string& request) {
  return "此功能开发中。" + request;
}

// ---- against the built host

class DataClientHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host_ = new HostProcess("shared"); }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(host_->port(), 0) << "the host did not start"; }
  // A client whose settings name the host.
  std::unique_ptr<DataClient> ConnectedClient() {
    auto client = std::make_unique<DataClient>(settings_.Write("127.0.0.1", std::to_string(host_->port())));
    EXPECT_TRUE(client->Connect(""));
    return client;
  }

  static HostProcess* host_;
  SettingsFile settings_;
};
HostProcess* DataClientHostTest::host_ = nullptr;

TEST_F(DataClientHostTest, ConnectsWithEachPortValueOfTheRule) {
  const std::string host_port = std::to_string(host_->port());
  struct Case {
    std::optional<std::string> port;
    bool connects;
  } cases[] = {
      {std::nullopt, true},  // these five mean the listener port, which here is the host's
      {"", true},
      {"0", true},
      {"-7", true},
      {"abc", true},
      {"3306", true},
      {host_port, true},  // any other port as it stands
      {std::to_string(UnusedPort()), false},
      {"70000", false},  // no port can be that
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port.value_or("(missing)"));
    // The listener port given here stands in for 19735.
    DataClient client(settings_.Write("127.0.0.1", c.port), host_->port());
    EXPECT_EQ(client.Connect(""), c.connects);
    EXPECT_EQ(client.IsConnected(), c.connects);
    std::string request = "sign=register";
    EXPECT_EQ(client.Request(request), c.connects ? kRegisterRefusal : std::string(kNotConnectedReply));
  }
}

TEST_F(DataClientHostTest, ABlankServerMeansTheFileServerAndAnyOtherReplacesIt) {
  struct Case {
    std::optional<std::string> file_server;
    std::string argument;
    bool connects;
  } cases[] = {
      {"127.0.0.1", "", true},     {"127.0.0.1", "  　 ", true},  // half- and full-width blanks
      {std::nullopt, "", true},                                   // no server in the file: this machine
      {"::1", "127.0.0.1", true},                                 // the host listens on IPv4 only
      {"127.0.0.1", "::1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_server.value_or("(missing)") + " / " + c.argument);
    DataClient client(settings_.Write(c.file_server, std::to_string(host_->port())));
    EXPECT_EQ(client.Connect(c.argument), c.connects);
  }
}

TEST_F(DataClientHostTest, ChineseTextAndEqualsSignsRoundTripAndTheMarkerIsAppended) {
  auto client = ConnectedClient();
  // (The host drops single quotes from its messages, so the statement quotes with double ones.)
  std::string request =
      R"(sign=回显&sql=select * from khsj where MC="张三" and BZ<>"a=b"&img=QUJD==&mark=0XFE)";
  const std::string original = request;
  std::string reply = client->RequestChecked(request);
  EXPECT_EQ(request, original + "&0xfe=1");
  EXPECT_EQ(client->GetLastError(), HostRefusal(request)) << reply;
}

TEST_F(DataClientHostTest, ATextHoldingTheMarkerWordIsNeverSent) {
  auto client = ConnectedClient();
  for (std::string text : {"sign=select&sql=select 0xfe", "sign=x&0xfe=1"}) {
    const std::string original = text;
    EXPECT_EQ(client->Request(text), kConflictText);
    EXPECT_EQ(text, original);
    EXPECT_EQ(client->RequestChecked(text), kConflictText);
    EXPECT_EQ(client->GetLastError(), "");  // the conflict text is no reply
  }
}

// The hold of a picture row's existence, as the documents layer writes it for a listed picture.
std::vector<std::string> PictureHold(const std::string& id) {
  return {"BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from pic where ID = '" + id +
          "' for update) THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'gone'; END IF; END"};
}

TEST_F(DataClientHostTest, FileVerbsRefusedByTheHostLeaveItsMessage) {
  auto client = ConnectedClient();
  EXPECT_EQ(client->DownloadFile("wx\\57.jpg"), "");
  EXPECT_EQ(client->GetLastError(), HostRefusal("sign=download&wjm=wx\\57.jpg&0xfe=1"));
  // The length field counts the Base64 characters: three bytes make four.
  EXPECT_EQ(client->UploadFile(std::string("\x00\x01\x02", 3), "a=b&.jpg", "12", "1"), "");
  // Every upload goes with a key of its own (32 hex digits).
  const std::string upload = client->GetLastError();
  const std::string sent = HostRefusal("sign=upload&name=a=b&.jpg&djid=12&type=1&length=4&img=AAEC&savekey=");
  EXPECT_TRUE(upload.starts_with(sent) && upload.ends_with("&0xfe=1") &&
              upload.size() == sent.size() + 32 + 7)
      << upload;
  EXPECT_EQ(client->DeletePicture("57", PictureHold("57")), "");
  // The stand-in's refusal echoes the request without its quotes.
  std::string hold = PictureHold("57")[0];
  std::erase(hold, '\'');
  EXPECT_EQ(client->GetLastError(), HostRefusal("sign=delpic&ID=57&hold1=" + hold + "&0xfe=1"));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(DataClientLinkTest, AHostThatGoesAwayMidWaitEndsTheWait) {
  HostProcess host("going_away");
  ASSERT_NE(host.port(), 0);
  SettingsFile settings;
  DataClient client(settings.Write("127.0.0.1", std::to_string(host.port())));
  ASSERT_TRUE(client.Connect(""));
  std::string warm_up = "sign=register";
  ASSERT_EQ(client.Request(warm_up), kRegisterRefusal);
  ASSERT_TRUE(host.Pause());  // the request below stays unanswered
  bool killed = false;
  QTimer::singleShot(100ms, [&] {
    host.Kill();
    killed = true;
  });
  std::string request = "sign=register";
  // Sent before the host went: it may have run it.
  EXPECT_EQ(client.Request(request), kResultUnknownReply);
  EXPECT_TRUE(killed);  // during the wait
  EXPECT_FALSE(client.IsConnected());
  std::string again = "sign=register";
  EXPECT_EQ(client.Request(again), kNotConnectedReply);
}

// The host freezes (its machine hangs) without closing the link: the request waits only until the
// pings have gone unanswered for the dead-link time, then ends as of unknown result, and the operator
// can go on; when the host runs again, a new link serves at once.
TEST(DataClientLinkTest, AFrozenHostIsFoundDeadByItsUnansweredPings) {
  HostProcess host("frozen");
  ASSERT_NE(host.port(), 0);
  SettingsFile settings;
  DataClient client(settings.Write("127.0.0.1", std::to_string(host.port())));
  client.SetDeadLinkTimeout(3s);
  ASSERT_TRUE(client.Connect(""));
  std::string warm_up = "sign=register";
  ASSERT_EQ(client.Request(warm_up), kRegisterRefusal);
  ASSERT_TRUE(host.Pause());
  const auto sent = std::chrono::steady_clock::now();
  std::string request = "sign=register";
  EXPECT_EQ(client.Request(request), kResultUnknownReply);
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 10s);
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.WaitingForReply());

  ASSERT_TRUE(host.Resume());
  ASSERT_TRUE(client.Connect(""));
  std::string again = "sign=register";
  EXPECT_EQ(client.Request(again), kRegisterRefusal);
}

// The operator stops waiting for a frozen host well before the dead-link time: the request in its wait
// ends at once as on a lost link, and so does the next one waiting for a new link's upgrade, which the
// frozen host never answers; the link goes, and the wait after it is not stopped by the earlier stop.
TEST(DataClientLinkTest, AWaitForAFrozenHostEndsWhenTheOperatorStopsIt) {
  HostProcess host("frozen_stop");
  ASSERT_NE(host.port(), 0);
  SettingsFile settings;
  DataClient client(settings.Write("127.0.0.1", std::to_string(host.port())));
  client.SetDeadLinkTimeout(60s);
  ASSERT_TRUE(client.Connect(""));
  std::string warm_up = "sign=register";
  ASSERT_EQ(client.Request(warm_up), kRegisterRefusal);
  ASSERT_TRUE(host.Pause());
  for (const bool fresh_link : {false, true}) {
    SCOPED_TRACE(fresh_link ? "waiting for the upgrade" : "waiting for the reply");
    if (fresh_link) ASSERT_TRUE(client.Connect(""));  // the kernel takes the connect; the host says nothing
    QTimer::singleShot(300ms, [&] { client.StopWaitingForHost(); });
    const auto sent = std::chrono::steady_clock::now();
    std::string request = "sign=register";
    const std::string reply = client.Request(request);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s) << "the stop did not end the wait";
    EXPECT_TRUE(reply == kResultUnknownReply || reply == kNotConnectedReply) << reply;
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.WaitingForReply());
  }
  ASSERT_TRUE(host.Resume());
  ASSERT_TRUE(client.Connect(""));
  std::string again = "sign=register";
  EXPECT_EQ(client.Request(again), kRegisterRefusal) << "the stop outlived its wait";
}

// An operator pushes to a staff list that holds himself: the host sends the notice to his connection
// while it handles his request, before the reply. The notice goes to the push handler on the link
// thread, and the wait still ends with the tuisong reply.
TEST(DataClientLoggedInTest, APushNoticeDuringAWaitGoesToThePushHandlerAndTheWaitGetsItsReply) {
  testing_support::CompanyHost host("pushwait");
  ASSERT_EQ(host.problem(), "");
  auto client = host.Link();
  DataService service(*client);
  const Row staff =
      service.LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host.database());
  ASSERT_FALSE(staff.Get("ID").empty()) << client->GetLastError();

  std::mutex mutex;
  std::vector<std::string> notices;
  std::set<std::thread::id> threads;
  client->SetPushHandler([&](const std::string& text) {
    std::lock_guard lock(mutex);
    notices.push_back(text);
    threads.insert(std::this_thread::get_id());
  });
  const std::string content = R"({"KID":"通知","ID":"7","NR":"请回电"})";
  const std::string reply =
      service.CallService("tuisong", "dep=" + staff.Get("ID") + ",99999&type=pc&content=" + content);
  EXPECT_EQ(service.GetLastError(), "");
  JsonObject json;
  InitJsonObject(json);
  ASSERT_TRUE(json.Parse(reply)) << reply;
  EXPECT_EQ(json.GetValue("code"), "200") << "the wait got the tuisong reply, not the notice";
  std::lock_guard lock(mutex);
  EXPECT_EQ(notices, std::vector<std::string>{"tctx" + content}) << "handed on before the reply";
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u) << "handed on by the link thread";
}

// A request the host takes far longer than the dead-link time to answer (a long import or rebuild) is
// waited for: the host shows it is alive meanwhile, and the reply comes whole.
TEST(DataClientLoggedInTest, ASlowRequestTheHostIsStillServingIsNotCut) {
  testing_support::CompanyHost host("slow");
  ASSERT_EQ(host.problem(), "");
  auto client = host.Link();
  client->SetDeadLinkTimeout(3s);
  ASSERT_TRUE(client->Connect(""));  // a link with the short time
  DataService service(*client);
  const Row staff =
      service.LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host.database());
  ASSERT_FALSE(staff.Get("ID").empty()) << client->GetLastError();
  const auto sent = std::chrono::steady_clock::now();
  const Row row = client->SelectFirst("select sleep(8) as slept, 'done' as said");
  // MariaDB's sleep ends by the wall clock, which may run a little ahead of this one on a busy machine.
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 7500ms);
  EXPECT_EQ(client->GetLastError(), "");
  EXPECT_EQ(row.Get("said"), "done");
  EXPECT_TRUE(client->IsConnected());
}

// A logged-in client stores a picture of several megabytes, reads it back whole by the path the host
// recorded, deletes it, and gets the host's messages for what is not there.
TEST(DataClientLoggedInTest, FilesRoundTripThroughTheHost) {
  testing_support::CompanyHost host("files");
  ASSERT_EQ(host.problem(), "");
  auto client = host.Link();
  ASSERT_FALSE(DataService(*client)
                   .LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host.database())
                   .Get("ID")
                   .empty())
      << client->GetLastError();
  std::string bytes;
  for (int i = 0; bytes.size() < (3u << 20); ++i) bytes.push_back(static_cast<char>(i * 7 % 256));

  EXPECT_EQ(client->UploadFile(bytes, "照片.jpg", "0", "3"), "");
  ASSERT_EQ(client->GetLastError(), "");
  const Row picture = client->SelectFirst("select ID,LJ from pic order by ID desc limit 1");
  ASSERT_FALSE(picture.Get("LJ").empty()) << client->GetLastError();
  EXPECT_TRUE(picture.Get("LJ").ends_with(".jpg")) << picture.Get("LJ");
  EXPECT_EQ(client->DownloadFile(picture.Get("LJ")), bytes);
  EXPECT_EQ(client->GetLastError(), "");

  const std::string missing = "所需文件在服务器上不存在！";
  EXPECT_EQ(client->DownloadFile("missing.jpg"), "");
  EXPECT_EQ(client->GetLastError(), missing);
  EXPECT_EQ(client->DeletePicture(picture.Get("ID"), PictureHold(picture.Get("ID"))), "");
  EXPECT_EQ(client->GetLastError(), "");
  EXPECT_EQ(client->DownloadFile(picture.Get("LJ")), "");
  EXPECT_EQ(client->GetLastError(), missing) << "deleted with its record";
  EXPECT_EQ(client->DeletePicture("0", PictureHold("0")), "");
  EXPECT_EQ(client->GetLastError(), "错误1：收到错误数据！");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(DataClientLinkTest, WithTheHostDownEveryOperationAnswersNotConnectedAtOnce) {
  SettingsFile settings;
  DataClient client(settings.Write("127.0.0.1", std::to_string(UnusedPort())));
  EXPECT_FALSE(client.Connect(""));
  EXPECT_FALSE(client.IsConnected());
  std::string request = "sign=select&sql=select 1";
  EXPECT_EQ(client.Request(request), kNotConnectedReply);
  EXPECT_EQ(request, "sign=select&sql=select 1&0xfe=1");

  const std::string not_connected = "服务器未连接！";
  EXPECT_EQ(client.Select("select * from khsj").GetCount(), 0);
  EXPECT_EQ(client.GetLastError(), not_connected);
  EXPECT_EQ(client.ExecuteUpdate("update rz set NR='a' where ID=1"), not_connected);
  EXPECT_EQ(client.ExecuteBatch({"insert into rz set NR='x'"}), not_connected);
  std::string count = "select ID from khsj";
  EXPECT_EQ(client.CountRows(count), 0);
  EXPECT_EQ(client.GetLastError(), not_connected);
  EXPECT_EQ(client.DownloadFile("57.jpg"), "");
  EXPECT_EQ(client.GetLastError(), not_connected);
  EXPECT_EQ(client.UploadFile("abc", "a.jpg", "1", "1"), "");
  EXPECT_EQ(client.GetLastError(), not_connected);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- against the stand-in host

std::string OkReply(std::string_view message = "", std::string_view data = "") {
  std::string reply = R"({"code":"200","message":)" + JsonQuote(message);
  if (!data.empty()) reply += R"(,"data":)" + std::string(data);
  return reply + "}";
}

std::string Refused(std::string_view message) {
  return R"({"code":"300","message":)" + JsonQuote(message) + "}";
}

// The value of a request field: after "name=" at the start or after "&", up to the next "&".
std::string Field(const std::string& request, const std::string& name) {
  for (std::size_t at = 0; at < request.size(); at = request.find('&', at) + 1) {
    if (request.compare(at, name.size() + 1, name + "=") == 0) {
      std::size_t start = at + name.size() + 1;
      return request.substr(start, request.find('&', start) - start);
    }
    if (request.find('&', at) == std::string::npos) break;
  }
  return "";
}

class DataClientStandInTest : public ::testing::Test {
 protected:
  // Connects a client to a stand-in that answers with the script.
  void Start(StandInHost::Script script) {
    stand_in_ = std::make_unique<StandInHost>(std::move(script));
    ASSERT_NE(stand_in_->port(), 0);
    client_ = std::make_unique<DataClient>(settings_.Write("127.0.0.1", std::to_string(stand_in_->port())));
    ASSERT_TRUE(client_->Connect(""));
  }
  // The stand-in echoes each request in the message of a 200 reply.
  void StartEchoing() {
    Start([](const std::string& request) { return std::vector<std::string>{OkReply(request)}; });
  }
  std::string Ask(std::string text) { return client_->Request(text); }

  SettingsFile settings_;
  std::unique_ptr<StandInHost> stand_in_;
  std::unique_ptr<DataClient> client_;
};

TEST_F(DataClientStandInTest, AReplyNoRequestWaitsForIsDroppedAndANoticeBetweenRequestsHandedOn) {
  StartEchoing();
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> notices;
  client_->SetPushHandler([&](const std::string& text) {
    std::lock_guard lock(mutex);
    notices.push_back(text);
    arrived.notify_all();
  });
  ASSERT_EQ(Ask("sign=first"), OkReply("sign=first&0xfe=1"));  // the link is upgraded
  stand_in_->Broadcast(OkReply("nobody asked"));
  stand_in_->Broadcast("tctx{\"KID\":\"派单\"}");
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, 10s, [&] { return notices.size() == 1; }));
  }
  EXPECT_EQ(Ask("sign=register"), OkReply("sign=register&0xfe=1"));
  std::lock_guard lock(mutex);
  EXPECT_EQ(notices, std::vector<std::string>{"tctx{\"KID\":\"派单\"}"});
}

TEST_F(DataClientStandInTest, ARequestStartedDuringAWaitIsSentOnlyAfterTheEarlierReply) {
  StartEchoing();
  stand_in_->SetDelay(60ms);
  std::optional<std::string> nested;
  QTimer::singleShot(10ms, [&] { nested = Ask("sign=nested"); });
  std::vector<std::string> worker_replies;
  std::thread worker([&] {
    for (int i = 0; i < 4; ++i) worker_replies.push_back(Ask("sign=worker&n=" + std::to_string(i)));
  });
  EXPECT_EQ(Ask("sign=first"), OkReply("sign=first&0xfe=1"));
  worker.join();
  ASSERT_TRUE(RunEventsUntil([&] { return nested.has_value(); }));
  EXPECT_EQ(*nested, OkReply("sign=nested&0xfe=1"));
  ASSERT_EQ(worker_replies.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(worker_replies[i], OkReply("sign=worker&n=" + std::to_string(i) + "&0xfe=1"));
  EXPECT_EQ(stand_in_->requests().size(), 6u);
  EXPECT_EQ(stand_in_->overlaps(), 0);
}

// Counts the key presses that reach it.
class KeyTarget : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::KeyPress) ++presses;
    return QObject::event(event);
  }
  int presses = 0;
};

TEST_F(DataClientStandInTest, WhileARequestWaitsInputIsHeldBackTimersRunAndTheWaitHandlerSeesOneWait) {
  StartEchoing();
  ASSERT_EQ(Ask("sign=first"), OkReply("sign=first&0xfe=1"));  // the link is upgraded
  stand_in_->SetDelay(100ms);
  std::vector<bool> waits;
  client_->SetWaitHandler([&](bool waiting) { waits.push_back(waiting); });
  KeyTarget target;
  QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  std::optional<std::string> nested;
  QTimer::singleShot(10ms, [&] { nested = Ask("sign=nested"); });

  EXPECT_EQ(Ask("sign=save"), OkReply("sign=save&0xfe=1"));
  EXPECT_EQ(nested, OkReply("sign=nested&0xfe=1"));
  EXPECT_EQ(target.presses, 0) << "a key pressed during the wait was delivered";
  EXPECT_EQ(waits, (std::vector<bool>{true, false}));

  // The key comes once the handler that waited has returned, then what is typed after it.
  QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  ASSERT_TRUE(RunEventsUntil([&] { return target.presses == 2; }))
      << target.presses << " of the key held during the wait and the one after it arrived";
}

// Notes the mouse buttons that reach it, and when the handling of a press ends.
class ClickedWindow : public QWindow {
 public:
  std::function<void()> on_press;
  std::vector<std::string> seen;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    seen.emplace_back("press");
    if (auto handle = std::exchange(on_press, nullptr)) handle();
    seen.emplace_back("press handled");
  }
  void mouseReleaseEvent(QMouseEvent*) override { seen.emplace_back("release"); }
};

// A click whose press waits for a reply (the press takes the keyboard from a grid cell, and the cell's
// commit asks the host): the button let go meanwhile is let go after the press is handled, so that the
// click clicks; a whole click made during the wait is dropped, its release with it.
TEST_F(DataClientStandInTest, AButtonLetGoWhileItsPressWaitsIsLetGoAfterThePress) {
  StartEchoing();
  ASSERT_EQ(Ask("sign=first"), OkReply("sign=first&0xfe=1"));  // the link is upgraded
  stand_in_->SetDelay(100ms);
  ClickedWindow window;
  window.show();
  ASSERT_TRUE(RunEventsUntil([&] { return window.isExposed(); }));
  // As the window system delivers the operator's mouse.
  const auto button = [&window](QEvent::Type type) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent mouse(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, held, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&mouse);
    QCoreApplication::instance()->notify(&window, &mouse);
  };
  window.on_press = [&] {
    QTimer::singleShot(10ms, [&] {
      button(QEvent::MouseButtonRelease);
      button(QEvent::MouseButtonPress);
      button(QEvent::MouseButtonRelease);
    });
    EXPECT_EQ(Ask("sign=commit"), OkReply("sign=commit&0xfe=1"));
  };
  button(QEvent::MouseButtonPress);
  ASSERT_TRUE(RunEventsUntil([&] { return window.seen.size() >= 3; }));
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(window.seen, (std::vector<std::string>{"press", "press handled", "release"}));
}

// The operator closes a window while a request waits: the window stays until the wait is over (its own
// handler may be the one waiting), then closes as asked.
TEST_F(DataClientStandInTest, AWindowTheOperatorClosesDuringAWaitClosesAfterIt) {
  StartEchoing();
  ASSERT_EQ(Ask("sign=first"), OkReply("sign=first&0xfe=1"));  // the link is upgraded
  stand_in_->SetDelay(150ms);
  QWindow window;
  window.show();
  ASSERT_TRUE(RunEventsUntil([&] { return window.isExposed(); }));
  std::optional<bool> accepted;
  QTimer::singleShot(10ms, [&] {
    QCloseEvent close;  // as the window system delivers the operator's click on the close button
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::instance()->notify(&window, &close);
    accepted = close.isAccepted();
  });
  EXPECT_EQ(Ask("sign=save"), OkReply("sign=save&0xfe=1"));
  ASSERT_TRUE(accepted.has_value()) << "the close came during the wait";
  EXPECT_FALSE(*accepted);
  EXPECT_TRUE(window.isVisible()) << "closed under the waiting handler";
  EXPECT_TRUE(RunEventsUntil([&] { return !window.isVisible(); })) << "the close was dropped";
}

TEST_F(DataClientStandInTest, ConnectingAgainClosesTheOldLinkAndEndsItsWait) {
  Start([](const std::string& request) {
    if (request.starts_with("sign=hold")) return std::vector<std::string>{};
    return std::vector<std::string>{OkReply(request)};
  });
  bool reconnected = false;
  // Reconnects once the held request is on the wire (not while the link is still upgrading).
  std::function<void()> reconnect = [&] {
    if (stand_in_->requests().empty()) return QTimer::singleShot(1ms, reconnect);
    reconnected = client_->Connect("");
  };
  QTimer::singleShot(0, reconnect);
  // Sent before the link went: the host may have run it.
  EXPECT_EQ(Ask("sign=hold"), kResultUnknownReply);
  EXPECT_TRUE(reconnected);
  EXPECT_EQ(Ask("sign=after"), OkReply("sign=after&0xfe=1"));
  EXPECT_TRUE(RunEventsUntil([&] { return stand_in_->closes() == 1; }));
}

TEST_F(DataClientStandInTest, AHostThatStopsMidWaitEndsTheWait) {
  Start([](const std::string&) { return std::vector<std::string>{}; });
  QTimer::singleShot(50ms, [&] { stand_in_->Stop(); });
  EXPECT_EQ(Ask("sign=hold"), kResultUnknownReply);
  EXPECT_FALSE(client_->IsConnected());
}

TEST_F(DataClientStandInTest, QueryRepliesBecomeRowsNamedAfterTheFirstElementWithMembers) {
  Start([](const std::string& request) {
    if (Field(request, "sql") == "refused") return std::vector<std::string>{Refused("表不存在")};
    return std::vector<std::string>{OkReply(
        "", R"([{},{"ID":"1","BZ":"一\\n二","wxsjBZ":"a\\nb","KF":"p\\nq","FYNR":"c:\\n","MC":"x\\ny",)"
            R"("BXGZ":"不制冷\\n漏水","CLJG":"换\\n好","LJ":"pic\\nx\\1.jpg","FJ":"电源线\\n遥控器",)"
            R"("SZ":"{'a':'1\\n2'}","BBWB":"<t>\\n</t>"},{"ID":"2","XX":"9"}])")};
  });
  RowSet rows = client_->Select("select * from khsj");
  EXPECT_EQ(client_->GetLastError(), "");
  ASSERT_EQ(rows.GetCount(), 3);
  EXPECT_EQ(stand_in_->requests().back(), "sign=select&sql=select * from khsj&0xfe=1");
  EXPECT_EQ(rows.GetItem(1).Get("ID"), "");
  Row second = rows.GetItem(2);
  EXPECT_EQ(second.Get("BZ"), "一\r\n二");
  EXPECT_EQ(second.Get("wxsjBZ"), "a\r\nb");
  EXPECT_EQ(second.Get("KF"), "p\r\nq");
  EXPECT_EQ(second.Get("FYNR"), "c:\r\n");
  // Every text an operator types gets its line breaks back, a fault reported and a result too.
  EXPECT_EQ(second.Get("MC"), "x\r\ny");
  EXPECT_EQ(second.Get("BXGZ"), "不制冷\r\n漏水");
  EXPECT_EQ(second.Get("CLJG"), "换\r\n好");
  EXPECT_EQ(second.Get("FJ"), "电源线\r\n遥控器");
  // The texts the programs store for themselves keep a backslash-n as it stands.
  EXPECT_EQ(second.Get("LJ"), "pic\\nx\\1.jpg");
  EXPECT_EQ(second.Get("SZ"), "{'a':'1\\n2'}");
  EXPECT_EQ(second.Get("BBWB"), "<t>\\n</t>");
  EXPECT_EQ(rows.GetItem(3).Get("ID"), "2");
  EXPECT_FALSE(rows.GetItem(3).HasKey("XX"));
  EXPECT_EQ(client_->SelectFirst("select * from khsj").Get("ID"), "");

  EXPECT_EQ(client_->Select("refused").GetCount(), 0);
  EXPECT_EQ(client_->GetLastError(), "表不存在");
}

// An update or delete of a stored row that its batch does not hold is refused before anything is sent,
// told to the hook (which fails the test that reached it), and answered as the error.
TEST_F(DataClientStandInTest, AnUnheldWriteIsRefusedWithoutSendingItAndToldToTheHook) {
  Start([](const std::string&) { return std::vector<std::string>{OkReply("", R"([{"id":"88"}])")}; });
  std::vector<std::string> told;
  SetUnheldWriteHook([&told](const std::string& refusal) { told.push_back(refusal); });
  const std::string update = client_->ExecuteUpdate("update khsj set MC='a' where ID=1");
  const std::string batch =
      client_->ExecuteBatch({"insert into rz set NR='x'", "delete from khsj where ID=1"});
  SetUnheldWriteHook([](const std::string& refusal) { ADD_FAILURE() << refusal; });
  EXPECT_TRUE(stand_in_->requests().empty());
  EXPECT_EQ(update, std::string(kUnheldWriteText) + "\r\n\r\n  update khsj set MC='a' where ID=1");
  EXPECT_EQ(batch, std::string(kUnheldWriteText) + "\r\n\r\n  delete from khsj where ID=1");
  EXPECT_EQ(client_->GetLastError(), batch);
  EXPECT_EQ(told, (std::vector<std::string>{update, batch}));
}

TEST_F(DataClientStandInTest, WhereTestsRefuseStatementsWithoutSendingThem) {
  Start([](const std::string& request) { return std::vector<std::string>{OkReply("", R"([{"id":"88"}])")}; });
  const std::string update_refusal = "更新语句中没有where关键字\r\n\r\n  ";
  const std::string batch_refusal = "更新 或 删除 语句中没有【where】关键字。\r\n\r\n  ";
  struct Case {
    bool batch;
    std::vector<std::string> statements;
    std::string refusal;  // empty: the statement is sent
  } cases[] = {
      {false, {"UPDATE rz SET NR='a' WHERE ID=1"}, ""},
      {false, {"update khsj set MC='a'"}, update_refusal + "update khsj set MC='a'"},
      {false, {"insert into rz set NR='delete later'"}, ""},
      {false, {"insert into pjsj set MC='Delete键', BZ='update'"}, ""},
      {false, {" Delete from rz"}, update_refusal + " Delete from rz"},
      {false, {"\tupdate khsj set MC='a'"}, update_refusal + "\tupdate khsj set MC='a'"},
      {false, {"\r\ndelete from rz"}, update_refusal + "\r\ndelete from rz"},
      {false, {"insert into rz set NR='x'"}, ""},
      {true,
       {"insert into rz set NR='x'", " Update khsj set MC='a' WHERE ID=1"},
       batch_refusal + " Update khsj set MC='a' WHERE ID=1"},
      {true, {"delete from rz"}, batch_refusal + "delete from rz"},
      {true, {"\n update khsj set MC='a'"}, batch_refusal + "\n update khsj set MC='a'"},
      {true, {"insert into rz set NR='delete'", "update rz set NR='b' where ID=2"}, ""},
      {true, {}, "没有sql语句"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements.empty() ? "(none)" : c.statements.back());
    const std::size_t sent_before = stand_in_->requests().size();
    std::string answer =
        c.batch ? client_->ExecuteBatch(c.statements) : client_->ExecuteUpdate(c.statements[0]);
    const bool sent = stand_in_->requests().size() > sent_before;
    EXPECT_EQ(sent, c.refusal.empty());
    if (!c.refusal.empty()) {
      EXPECT_EQ(answer, c.refusal);
      EXPECT_EQ(client_->GetLastError(), c.refusal);
    } else {
      EXPECT_EQ(answer, c.batch ? OkReply("", R"([{"id":"88"}])") : "88");
      EXPECT_EQ(client_->GetLastError(), "");
    }
  }
  // Each write goes with a save key of its own (32 hex digits), before the end marker.
  auto requests = stand_in_->requests();
  const std::regex keyed("&savekey=[0-9a-f]{32}&0xfe=1$");
  EXPECT_EQ(std::regex_replace(requests.back(), keyed, "&0xfe=1"),
            "sign=begin&sql1=insert into rz set NR='delete'&sql2=update rz set NR='b' where ID=2&0xfe=1");
  EXPECT_EQ(std::regex_replace(requests.front(), keyed, "&0xfe=1"),
            "sign=upd&sql=UPDATE rz SET NR='a' WHERE ID=1&0xfe=1");
  EXPECT_NE(requests.front().substr(requests.front().size() - 40),
            requests.back().substr(requests.back().size() - 40));
}

TEST_F(DataClientStandInTest, FailedWritesAnswerTheHostsMessage) {
  Start([](const std::string&) { return std::vector<std::string>{Refused("错误：重复的单号")}; });
  EXPECT_EQ(client_->ExecuteUpdate("insert into rz set NR='x'"), "错误：重复的单号");
  EXPECT_EQ(client_->ExecuteBatch({"insert into rz set NR='x'"}), "错误：重复的单号");
  EXPECT_EQ(client_->GetLastError(), "错误：重复的单号");
}

TEST_F(DataClientStandInTest, CountRowsRunsTheCountQueryAndReadsItsCount) {
  Start([](const std::string&) { return std::vector<std::string>{OkReply("", R"([{"count":"42"}])")}; });
  std::string statement = "select ID,BH from khsj order by ID desc";
  EXPECT_EQ(client_->CountRows(statement), 42);
  EXPECT_EQ(statement, " select count(*) as count from ( select khsj.id from khsj ) as a");
  EXPECT_EQ(stand_in_->requests().back(), "sign=select&sql=" + statement + "&0xfe=1");
}

// The wait cursor shows while a transfer waits: the stand-in answers only once the cursor was seen.
TEST_F(DataClientStandInTest, TheWaitCursorShowsWhileATransferWaits) {
  Start([](const std::string&) { return std::vector<std::string>{}; });
  std::optional<Qt::CursorShape> cursor_during_wait;
  std::function<void()> look = [&] {
    if (stand_in_->requests().empty()) return QTimer::singleShot(1ms, look);  // not sent yet
    if (auto* cursor = QGuiApplication::overrideCursor()) cursor_during_wait = cursor->shape();
    stand_in_->Broadcast(OkReply("", R"([{"img":"AAEC"}])"));
  };
  QTimer::singleShot(0, look);
  EXPECT_EQ(client_->DownloadFile("57.jpg"), std::string("\x00\x01\x02", 3));
  EXPECT_EQ(cursor_during_wait, Qt::WaitCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- form posts outside the link

TEST(DataClientPostFormTest, PostsTheBodyWithTheFormHeadersAndAnswersTheResponseBody) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(listener, 1);
  socklen_t length = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length);
  std::string received;
  std::thread server([&] {
    int fd = accept(listener, nullptr, nullptr);
    char c[4096];
    ssize_t n;
    while (received.find("&b=中文") == std::string::npos && (n = read(fd, c, sizeof c)) > 0)
      received.append(c, static_cast<std::size_t>(n));
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nresult=1&";
    (void)!write(fd, answer.data(), answer.size());
    close(fd);
  });
  SettingsFile settings;
  DataClient client(settings.Write("127.0.0.1", "1"));
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/sms";
  EXPECT_EQ(client.PostForm("a=1&b=中文", url), "result=1&");
  server.join();
  close(listener);
  EXPECT_TRUE(received.starts_with("POST /sms HTTP/1.1\r\n")) << received;
  for (std::string header : {"Content-Type: application/x-www-form-urlencoded", "Accept-Language: zh-CN",
                             "Cache-Control: no-cache"}) {
    EXPECT_NE(received.find("\r\n" + header + "\r\n"), std::string::npos) << header;
  }
  EXPECT_TRUE(received.ends_with("\r\n\r\na=1&b=中文")) << received;
}

}  // namespace
}  // namespace vz
