// The caller-ID box with the simulated device under a real main window, against the built host and a
// fresh company database: the switch and the start's statuses on tab 11, incoming calls logged and
// pushed, recordings named by day and counter and stored at hang-up, outgoing calls by their dialled
// digits, and every device error ending its poll.
#include "client/messaging/caller_id_box.h"

#include "client/data/testing/cutting_proxy.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "client/messaging/testing/messaging_window_test.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"

namespace vz {
namespace {

using Call = SimulatedCallerIdDevice::Call;

// The second half puts a file with counter 1 on disk, so the next name must count 2. Its folder
// ends in a backslash, which has to come back as a slash.
TEST(RecordingFileNameTest, DayAndCounterWithoutLeadingZerosAndForwardSlashes) {
  const DateTime day{2020, 5, 19, 10, 0, 0};
  EXPECT_EQ(MakeRecordingFileName("C:\\app\\record\\", day), "C:/app/record/2020519_1_ly.wav");
  EXPECT_EQ(MakeRecordingFileName("", day), "");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vz_recording_name_test";
  std::filesystem::create_directories(folder);
  const std::string stored = folder.string() + "\\";
  std::ofstream(folder / "2020519_1_ly.wav") << "x";
  EXPECT_EQ(MakeRecordingFileName(stored, day), folder.string() + "/2020519_2_ly.wav");
  std::filesystem::remove_all(folder);
}

// Runs a real main window over a simulated device. Settings and script_ must be in place before
// OpenMain, because the box reads the settings and opens its device as the window starts. A test
// then acts on the line through device_ and calls Tick to let the box see it. The box owns the
// device, so device_ must not be used after CloseMain.
class CallerIdBoxTest : public testing_support::MessagingWindowTest {
 protected:
  void SetUp() override {
    MessagingWindowTest::SetUp();
    // A choice other than the simulated word gets null, which the box reports as the missing
    // library.
    SetCallerIdDeviceOpener([this](const std::string& choice) -> std::unique_ptr<CallerIdDevice> {
      if (choice != kSimulatedCallerIdDeviceWord) return nullptr;
      std::unique_ptr<SimulatedCallerIdDevice> device =
          make_ ? make_() : std::make_unique<SimulatedCallerIdDevice>();
      // Runs before the box receives the device and calls its Init, so a script can still make the
      // opening fail or change the number of lines.
      if (script_) script_(*device);
      device_ = device.get();
      return device;
    });
  }
  // The window goes first, while the opener is still in place. The opener captures this fixture,
  // so it is removed before the fixture ends; otherwise a later window would call into a destroyed
  // object.
  void TearDown() override {
    if (main_) main_->Destroy();
    SetCallerIdDeviceOpener(nullptr);
    MessagingWindowTest::TearDown();
  }

  void Setting(std::string_view key, std::string_view value) {
    ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write(kCallerIdSection, key, value));
  }
  // The box switched on with the simulated device of `lines` lines, recording into the program folder.
  void SwitchOn(int lines, bool recording = true) {
    Setting(kCallerIdSwitchKey, "真");
    Setting(kCallerIdDeviceKey, kSimulatedCallerIdDeviceWord);
    Setting(kCallerIdLinesKey, std::to_string(lines));
    Setting(kCallerIdRecordingKey, recording ? "真" : "假");
  }
  MainWindow* OpenMain() {
    // Cleared first, so that a window which opens no device leaves null here and not the pointer
    // of an earlier window's device.
    device_ = nullptr;
    main_ = new MainWindow(*session_);
    main_->Show();
    return main_;
  }
  void CloseMain() {
    if (main_) main_->Destroy();
    main_ = nullptr;
  }
  // Status and Tip can differ for the same event: after a good start the menu item says the box is
  // monitoring, while the tab's tip gives the number of lines.
  QString Status() const { return main_->Menu(QStringLiteral("来电"))->actions().front()->text(); }
  QString Tip() const { return main_->Find<QTabBar>(QStringLiteral("高级选择夹导航上"))->tabToolTip(11); }
  bool TabShown() const { return main_->Find<QTabBar>(QStringLiteral("高级选择夹导航上"))->isTabVisible(11); }
  // Fires the window's own timer at once, so a poll runs through the same path as in use without
  // waiting out the 500 ms.
  void Tick() { ASSERT_TRUE(ui::FireTimer(main_, QStringLiteral("时钟短信来电"))); }
  std::string Count(const std::string& condition) {
    return Value("select count(*) as v from ldrz where " + condition);
  }

  std::function<void(SimulatedCallerIdDevice&)> script_;
  std::function<std::unique_ptr<SimulatedCallerIdDevice>()> make_;
  SimulatedCallerIdDevice* device_ = nullptr;
  QPointer<MainWindow> main_;
};

// Init sets the period after all its branches, so the timer runs even with the box off. The tick
// then finds state 0 and Poll returns without a device.
TEST_F(CallerIdBoxTest, SwitchedOffTheTabIsHiddenNoDeviceOpensAndTheTimerStillTicks) {
  OpenMain();
  EXPECT_FALSE(TabShown());
  EXPECT_EQ(device_, nullptr);
  EXPECT_EQ(main_->Find<ui::Timer>(QStringLiteral("时钟短信来电"))->Period(), 500);
  Tick();
  EXPECT_EQ(TheCallerIdBox().state(), 0);
  EXPECT_EQ(Status(), QStringLiteral("未启用来电显示"));
}

TEST_F(CallerIdBoxTest, TheStartShowsItsStatusOnTabEleven) {
  // The cases follow Init's branches in order: no device, a device that does not open, a device
  // without lines, and a working one with two. The first two leave state 0, because the lines were
  // never counted; only the third gives -1.
  const struct {
    const char* device;
    bool opens;
    int lines;
    const char* item;
    const char* tip;
    int state;
  } cases[] = {
      {"", true, 2, "缺少 swind.dll 库文件！", "缺少 swind.dll 库文件！", 0},
      {"模拟", false, 2, "来电盒初始化失败！", "来电盒初始化失败！", 0},
      {"模拟", true, 0, "来电盒初始化失败！", "来电盒初始化失败！", -1},
      {"模拟", true, 2, "来电盒 监测中...", "设备初始化成功！ 共 2 线", 1},
  };
  for (const auto& c : cases) {
    SwitchOn(c.lines);
    Setting(kCallerIdDeviceKey, c.device);
    script_ = [&c](SimulatedCallerIdDevice& device) { device.SetOpens(c.opens); };
    OpenMain();
    EXPECT_TRUE(TabShown()) << c.tip;
    EXPECT_EQ(Status(), QString::fromUtf8(c.item));
    EXPECT_EQ(Tip(), QString::fromUtf8(c.tip));
    EXPECT_EQ(TheCallerIdBox().state(), c.state) << c.tip;
    CloseMain();
    // CloseMain must bring state 0 from -1 and 1 alike, and it lets the next case open a device of
    // its own.
    EXPECT_EQ(TheCallerIdBox().state(), 0) << "released with the main window";
  }
}

TEST_F(CallerIdBoxTest, AnUnansweredCallLeavesOneRecordWithoutFileAndIsPushedToAnotherClient) {
  // The second client logs in as this operator, so the row must exist before its login query,
  // which has to return exactly one row.
  ASSERT_TRUE(RunSql("insert into ygsj (BH, MC, MM, CZY) values ('Y71', '接线员', '1', '真')"));
  DataClient other(folder_.File("sys_gsgl.ini"), host_->port());
  ASSERT_TRUE(other.Connect(""));
  // The push handler adds to notices while the test searches them. Both take this lock, so they
  // may run on different threads.
  std::mutex mutex;
  std::vector<std::string> notices;
  other.SetPushHandler([&](const std::string& notice) {
    std::lock_guard<std::mutex> lock(mutex);
    notices.push_back(notice);
  });
  std::string login = "sign=login&companyid=&db=" + host_->database() +
                      "&sql=select * from ygsj  where  BH = 'Y71' and  MM = '1' and  CZY = '真' and XS "
                      "<>'真'&updatedate=2020-05-18";
  ASSERT_EQ(other.QueryRows(login).GetCount(), 1) << other.GetLastError();

  SwitchOn(2);
  OpenMain();
  device_->Ring(1, "13970000001");
  Tick();
  EXPECT_EQ(Tip(), QStringLiteral("线1：13970000001"));
  // The device gave the number away at the first tick, so this one finds no caller. The count of
  // one below shows that a call still unanswered is not posted at every poll.
  Tick();
  EXPECT_EQ(Count("LDHM = '13970000001' and FX = '1' and LYWJ = '' and XL = '1'"), "1");
  EXPECT_EQ(Count("LDHM = '13970000001'"), "1");
  EXPECT_EQ(TheCallerIdBox().LineState(1), 0);
  const auto pushed = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(notices.begin(), notices.end(), [](const std::string& notice) {
      return notice.find("来电") != std::string::npos && notice.find("13970000001") != std::string::npos;
    });
  };
  // The notice comes in its own time: the wait ends as soon as it is there, or after 200 rounds of
  // 10 ms, about two seconds.
  for (int i = 0; i < 200 && !pushed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(pushed());
  other.Disconnect();
}

// Ringing and lifting come before a single tick, so one poll both posts the number and starts the
// recording. The record's file column must stay empty until the tick after the hang-up fills it.
// The first call's file is still on disk when the second call is answered, which moves the second
// name's counter from 1 to 2.
TEST_F(CallerIdBoxTest, AnAnsweredCallGetsItsRecordingAtHangUpAndTheDaysSecondRecordingCountsTwo) {
  SwitchOn(1);
  Setting(kCallerIdFolderKey, "");
  OpenMain();
  const std::string folder = (session_->program_folder() / "record").string();
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(TheCallerIdBox().recording_folder(), session_->program_folder().string() + "\\record\\");
  const DateTime today = LocalNow();
  const std::string stem = folder + "/" + std::to_string(today.year) + std::to_string(today.month) +
                           std::to_string(today.day) + "_";
  const auto answer_and_hang_up = [&](const std::string& number) {
    device_->Ring(1, number);
    device_->LiftReceiver(1);
    Tick();
    EXPECT_EQ(TheCallerIdBox().LineState(1), 1);
    EXPECT_EQ(Status(), QStringLiteral("线路1:正在录音....."));
    EXPECT_EQ(Value("select LYWJ as v from ldrz where LDHM = '" + number + "'"), "") << "filled at hang-up";
    device_->HangUp(1);
    Tick();
    EXPECT_EQ(Status(), QStringLiteral("线1：电话挂机，停止录音！"));
    EXPECT_EQ(TheCallerIdBox().LineState(1), 0);
    return Value("select LYWJ as v from ldrz where LDHM = '" + number + "'");
  };
  const std::string first = answer_and_hang_up("13970000011");
  EXPECT_EQ(first, stem + "1_ly.wav");
  EXPECT_TRUE(std::filesystem::is_regular_file(first));
  const std::string second = answer_and_hang_up("13970000012");
  EXPECT_EQ(second, stem + "2_ly.wav");
  EXPECT_EQ(Count("LDHM in ('13970000011', '13970000012')"), "2");
}

// The digits are dialled in two parts with a tick after each, to show that the parts add up: "731"
// and "20" make five, "731" and "205" make six. Only the second reaches HangUp's limit and is
// posted. Both calls are recorded, because recording starts when the receiver is lifted, before
// the number of digits is known.
TEST_F(CallerIdBoxTest, FiveDialledDigitsLeaveNoRecordAndSixLeaveAnOutgoingOneWithTheRecording) {
  SwitchOn(1);
  OpenMain();
  const auto dial_and_hang_up = [&](const std::string& digits) {
    device_->LiftReceiver(1);
    Tick();
    device_->Dial(1, digits.substr(0, 3));
    Tick();
    device_->Dial(1, digits.substr(3));
    Tick();
    EXPECT_EQ(Status(), QString::fromStdString("线路1拨出:" + digits));
    device_->HangUp(1);
    Tick();
  };
  dial_and_hang_up("73120");
  EXPECT_EQ(Count("LDHM = '73120'"), "0");
  EXPECT_EQ(device_->recordings().size(), 1u) << "recorded all the same";
  dial_and_hang_up("731205");
  EXPECT_EQ(Count("LDHM = '731205' and FX = '2'"), "1");
  ASSERT_EQ(device_->recordings().size(), 2u);
  // The list counts from 0 and holds the five-digit call's recording first, so the outgoing record
  // must name entry 1.
  EXPECT_EQ(Value("select LYWJ as v from ldrz where LDHM = '731205'"), device_->recordings()[1]);
}

// The link goes after the host stored an outgoing call's record and before its reply: the desk's sender
// links again and sends the same record with its key, and the next polls do not post it again.
TEST_F(CallerIdBoxTest, ACallRecordWhoseReplyIsLostIsStoredOnce) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  // The desk has to reach the host by way of the proxy before the window opens, or the proxy would
  // never see the call record.
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  SwitchOn(1);
  OpenMain();
  device_->LiftReceiver(1);
  Tick();
  device_->Dial(1, "7312066");
  Tick();
  device_->HangUp(1);
  // Set just before the tick that hangs up, so the cut meets the outgoing record; this call had no
  // incoming number that could have sent a callershow earlier.
  proxy.CutReplyTo("sign=callershow");
  Tick();
  EXPECT_EQ(proxy.cuts(), 1);
  // The hang-up cleared the digits and put the line back on hook, so these polls have nothing left
  // to post. A second record would show in the count below.
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(Count("LDHM = '7312066' and FX = '2'"), "1");
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
}

// The host frozen as a hung-up call's record reaches it: the record is the desk's own work, so no
// overlay waits for it (an operator would stop one at once) and the sender leaves it in doubt after a
// short while. The polls after it post nothing more, and the login once the host is back sends the same
// record again: one record for the call.
TEST_F(CallerIdBoxTest, ACallRecordLeftInDoubtIsNeverPostedAgainUnderANewKey) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  // Wakes the host however the test ends. Without it, a failed assertion that returns early would
  // leave the host paused for whatever uses it next.
  struct Woken {
    ~Woken() { (void)host_->Resume(); }
  } woken;
  SwitchOn(1);
  OpenMain();
  QTimer stopper;
  // Ends the wait of an overlay if one appears, as an operator would. The test then goes on, and
  // WaitsShown tells below that there was one.
  QObject::connect(&stopper, &QTimer::timeout, [this] {
    if (main_ && main_->DoubtOverlay().WaitWindow()) session_->data_client().StopWaitingForLostReply();
  });
  stopper.start(50);
  device_->LiftReceiver(1);
  Tick();
  device_->Dial(1, "7312077");
  Tick();
  device_->HangUp(1);
  // The host is paused only when the record's request passes the proxy, so the login and the
  // earlier work of the window are answered as usual.
  proxy.ActOn("sign=callershow", [] { (void)host_->Pause(); });
  Tick();
  EXPECT_EQ(main_->DoubtOverlay().WaitsShown(), 0) << "the overlay waited for a call record";
  // The sender keeps the unanswered request with its key. PostCallRecord reports such a record as
  // 0, which HangUp accepts, so the call is closed on the desk although the host has not confirmed
  // it.
  EXPECT_EQ(session_->data_client().SavesInDoubt().size(), 1u);
  for (int i = 0; i < 3; ++i) Tick();

  ASSERT_TRUE(host_->Resume());
  // The new login gives the sender its chance to settle the kept request; the ticks after it check
  // that the box itself adds no record.
  LogInAsAdministrator();
  if (HasFatalFailure()) return;
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(Count("LDHM = '7312077' and FX = '2'"), "1");
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
}

TEST_F(CallerIdBoxTest, EveryDeviceErrorShowsItsStatusAndEndsThePoll) {
  const struct {
    bool off_hook;  // line 1 lifted (and recording) first
    std::function<void(SimulatedCallerIdDevice&)> fault;
    const char* status;
    int code;
  } cases[] = {
      {false, [](SimulatedCallerIdDevice& d) { d.FailNext(Call::kReceiveCid); },
       "1-请检查USB电话录音盒是否安装正确！", -1},
      {false, [](SimulatedCallerIdDevice& d) { d.FailNext(Call::kCheckOffHook); },
       "2-请检查USB电话录音盒是否安装正确！", -3},
      {false,
       [](SimulatedCallerIdDevice& d) {
         // StartFileRecord is called only once the receiver is up, so without the lift the fault
         // would never be met.
         d.LiftReceiver(1);
         d.FailNext(Call::kStartFileRecord);
       },
       "3-文件录音出错！", -4},
      {true, [](SimulatedCallerIdDevice& d) { d.FailNext(Call::kReceiveDtmf); },
       "4-请检查USB电话录音盒是否安装正确！", -5},
      {true, [](SimulatedCallerIdDevice& d) { d.FailNext(Call::kCheckFileRecordEnd); },
       "5-请检查USB电话录音盒是否安装正确！", -6},
      {true, [](SimulatedCallerIdDevice& d) { d.FailNext(Call::kCheckOffHook); },
       "6-请检查USB电话录音盒是否安装正确！", -7},
      {true,
       [](SimulatedCallerIdDevice& d) {
         // StopFileRecord is reached here only through HangUp: while the recording runs,
         // CheckFileRecordEnd gives 1 and the off-hook step does not stop it.
         d.HangUp(1);
         d.FailNext(Call::kStopFileRecord);
       },
       "7-请检查USB电话录音盒是否安装正确！", -8},
      {false, [](SimulatedCallerIdDevice& d) { d.SetLineCount(0); }, "6-请检查USB电话录音盒是否安装正确！",
       -8},
  };
  SwitchOn(2);
  int n = 0;
  for (const auto& c : cases) {
    OpenMain();
    if (c.off_hook) {
      device_->LiftReceiver(1);
      Tick();
      ASSERT_EQ(TheCallerIdBox().LineState(1), 1) << c.status;
    }
    // Every case gets a number of its own, from 13980000000 upwards, because the records of
    // earlier cases stay in the database and would be counted too.
    const std::string waiting = "1398000000" + std::to_string(n++);
    device_->Ring(2, waiting);
    c.fault(*device_);
    Tick();
    EXPECT_EQ(Status(), QString::fromUtf8(c.status));
    EXPECT_EQ(Count("LDHM = '" + waiting + "'"), "0") << c.status << ": line 2 waits for the next poll";
    // Needed for the last case, which sets the count to 0; in the others the device has two lines
    // already.
    device_->SetLineCount(2);
    Tick();
    EXPECT_EQ(Count("LDHM = '" + waiting + "'"), "1") << c.status;
    EXPECT_EQ(TheCallerIdBox().state(), 1) << "no error stops the polling for good";
    CloseMain();
  }
}

TEST_F(CallerIdBoxTest, LinesBeyondAHundredAreNotPolledAndAFolderWithAnAmpersandRecordsNothing) {
  SwitchOn(150);
  Setting(kCallerIdFolderKey, (session_->program_folder() / "a&b").string());
  OpenMain();
  EXPECT_EQ(TheCallerIdBox().recording_folder(), "") << "the folder could not travel in callershow";
  device_->Ring(100, "13990000100");
  device_->Ring(120, "13990000120");
  Tick();
  EXPECT_EQ(Count("LDHM = '13990000100' and XL = '100'"), "1");
  EXPECT_EQ(Count("LDHM = '13990000120'"), "0");
  device_->LiftReceiver(100);
  Tick();
  EXPECT_TRUE(device_->recordings().empty());
  EXPECT_EQ(TheCallerIdBox().LineState(100), 1);
}

// A box that fills the whole buffer without a terminating zero, and whose first read lets the timer
// fire again, as while a poll waits for the host.
class OverrunningDevice : public SimulatedCallerIdDevice {
 public:
  int ReceiveCid(int line, CallerIdBuffer& buffer) override {
    if (line != 0) return SimulatedCallerIdDevice::ReceiveCid(line, buffer);
    if (++reads_ == 1) TheCallerIdBox().Poll();
    if (reads_ > 1) return 0;
    buffer.fill('7');
    return 1;
  }
  int reads_ = 0;
};

// StepOnHook puts a zero over the last of the sevens, so the tip shows one character fewer than
// the buffer holds. The record is searched by its first seven digits, because PostCallRecord cuts
// the number to the column and the stored text may be shorter than the tip.
TEST_F(CallerIdBoxTest, AnUnterminatedNumberIsCutAtTheBufferAndNoPollStartsInsideAnother) {
  SwitchOn(1);
  make_ = [] { return std::make_unique<OverrunningDevice>(); };
  OpenMain();
  Tick();
  // The cast holds because make_ built this device, and the opener prefers make_ to the plain
  // simulated one.
  EXPECT_EQ(static_cast<OverrunningDevice*>(device_)->reads_, 1) << "the nested tick was skipped";
  EXPECT_EQ(Tip(), QStringLiteral("线1：") + QString(kCallerIdBufferSize - 1, QLatin1Char('7')));
  EXPECT_EQ(Count("LDHM like '7777777%'"), "1");
}

}  // namespace
}  // namespace vz
