/*
 * Drives GsmModem end to end against ModemSimulator, which stands in for the device behind a port
 * path, answers AT commands and records what it was sent. A test scripts the simulator, maps it to
 * a COM number, opens the port and then compares the modem's return texts and queues with the
 * simulator's record. Sending, polling and reading run on the modem's own threads, so results are
 * awaited with Eventually or the simulator's WaitFor calls rather than read at once. Where a
 * simulator is used it is declared before the modem, so that the modem is destroyed first.
 */
#include "server/messaging/modem/gsm_modem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/ini_file.h"
#include "common/testing/wait_for.h"
#include "server/messaging/modem/testing/modem_simulator.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using testing_support::FastModemTimings;
using testing_support::ModemSimulator;
using SendMode = ModemSimulator::SendMode;

const std::string kNoDevice = "/nonexistent/vidazuro-modem-port";
// Expected when the port opened but the probe got no usable answer; a port that cannot be opened
// at all gives a different text, with the COM number in it.
const std::string kProbeFailed = "ERROR/端口已打开,但连接短信设备时不成功！";
// The service centre as a PDU carries it: 08 octets follow, 91 is the number type, and the swapped
// digit pairs read 8613800100500. It heads both the expected submissions and the received messages
// built below.
const std::string kCentrePart = "0891683108100005F0";

// COM<n> of the map, every other port a device that does not exist.
ModemPortMap Ports(const std::map<int, std::string>& mapped) {
  ModemPortMap map;
  for (int n = 1; n <= ModemPortMap::kPorts; ++n) {
    const auto it = mapped.find(n);
    // Each port gets a path, so a search over the whole map cannot reach a real serial device of
    // the machine running the tests.
    map.paths[static_cast<std::size_t>(n - 1)] = it == mapped.end() ? kNoDevice : it->second;
  }
  return map;
}

// Retries `take` until it gives a value; the limit only keeps a broken build from hanging.
template <class Take>
auto Eventually(Take take) -> decltype(take()) {
  // The result type must be default constructible and convertible to bool. When the wait runs out
  // the caller gets an empty value and has to assert on it.
  decltype(take()) value{};
  // The value is stored from inside the condition because the Take calls remove what they return;
  // calling `take` again afterwards would give the next item or nothing.
  testing_support::WaitFor([&] { return static_cast<bool>(value = take()); });
  return value;
}

// Puts the simulator on COM1 and opens it with the probe, which also leaves the modem started. A
// failing ASSERT_EQ returns from this helper only, so the calling test still runs on.
void Start(GsmModem& modem, const ModemSimulator& sim) {
  modem.SetPortMap(Ports({{1, sim.port_path()}}));
  ASSERT_EQ(modem.OpenModemPort(1, "9600"), "OK");
}

// A DELIVER PDU from 13800138000 with the time stamp 2020-11-17 12:39:13 and UCS2 text.
std::string DeliverUcs2(const std::string& ucs2) {
  char length[3];
  // The length field counts octets, which is half the hex digits: "4F60597D" has 8 digits and
  // gives "04". The buffer holds two digits and the terminator, so the text must stay within 255
  // octets.
  std::snprintf(length, sizeof length, "%02X", static_cast<unsigned>(ucs2.size() / 2));
  // After the centre come 04 (first octet, no user data header), 0B (11 digits), 81 (number type),
  // the swapped digits, 00, 08 (UCS2) and seven time stamp octets. The last of those, 23, does not
  // appear in the decoded time.
  return kCentrePart + "040B813108108300F0000802117121933123" + length + ucs2;
}

// ---- port search and AT channel ----

TEST(GsmModemStartTest, SearchesThePortsUntilAModemAnswers) {
  ModemSimulator silent;
  // A reply of nullopt makes the simulator say nothing at all. The search thus meets a port that
  // cannot be opened (COM1), one that stays silent (COM2) and one that answers (COM3).
  silent.SetReply("AT+CSCA?", std::nullopt);
  ModemSimulator sim;
  GsmModem modem(FastModemTimings());
  modem.SetPortMap(Ports({{2, silent.port_path()}, {3, sim.port_path()}}));

  EXPECT_EQ(modem.StartSmsDevice(true), "启动成功");
  EXPECT_EQ(silent.Commands(), std::vector<std::string>{"AT+CSCA?"});
  const std::vector<std::string> commands = sim.Commands();
  // The receive thread may already have added polls by now, so only the first three commands have
  // a fixed order and the total is just a lower bound.
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 3),
            (std::vector<std::string>{"AT+CSCA?", "AT+CMGF=0", "AT+CGMI"}));
  EXPECT_TRUE(modem.started());
  EXPECT_EQ(modem.smsc(), "8613800100500");
  EXPECT_EQ(modem.maker(), "SIMCOM_Ltd");
  // The receive thread polls the unread messages.
  EXPECT_TRUE(sim.WaitForCommand("AT+CMGL=0"));
}

TEST(GsmModemStartTest, ReportsWhyAPortHoldsNoModem) {
  ModemSimulator without_echo;
  // The answer itself is still sent; without the echoed command in front of it the probe does not
  // accept the port as a modem.
  without_echo.SetEcho(false);
  ModemSimulator refusing;
  refusing.SetReply("AT+CSCA?", "\r\nERROR\r\n");
  GsmModem modem(FastModemTimings());
  modem.SetPortMap(Ports({{2, "/dev/null"}, {3, without_echo.port_path()}, {4, refusing.port_path()}}));

  // With false, a search that finds nothing returns an empty text; with true, as at the end of
  // this test, it returns 启动失败.
  EXPECT_EQ(modem.StartSmsDevice(false), "");
  EXPECT_FALSE(modem.port_attached());
  EXPECT_EQ(modem.OpenModemPort(1, "9600"), "ERROR/端口启动失败！com1");
  EXPECT_EQ(modem.OpenModemPort(2, "9600"), "ERROR/端口启动失败！com2");  // not a terminal
  // Ports 3 and 4 do open, so they get the probe text instead of the start failure of ports 1 and
  // 2. No echo and an ERROR reply end the same way.
  EXPECT_EQ(modem.OpenModemPort(3, "9600"), kProbeFailed);
  EXPECT_EQ(modem.OpenModemPort(4, "9600"), kProbeFailed);
  EXPECT_EQ(modem.smsc(), "");
  EXPECT_FALSE(modem.started());
  EXPECT_EQ(modem.StartSmsDevice(true), "启动失败");
}

TEST(GsmModemChannelTest, CommandGetsItsSortedAnswerOrTheTimeOutText) {
  ModemSimulator sim;
  GsmModem modem(FastModemTimings());
  modem.SetPortMap(Ports({{1, sim.port_path()}}));
  ASSERT_TRUE(modem.OpenPort(1, 9600, 8, 1));

  EXPECT_EQ(modem.SendAtCommand("AT+CSQ"), "17");
  EXPECT_EQ(modem.SendAtCommand("AT+CMGF?"), "pdu");
  // The same command has just been answered with 17. Once the modem falls silent it must give the
  // time-out text, not the earlier value.
  sim.SetReply("AT+CSQ", std::nullopt);
  EXPECT_EQ(modem.SendAtCommand("AT+CSQ"), "ERROR/获取数据超时5");
  // A command whose answer is not sorted (deletion) times out as well.
  EXPECT_EQ(modem.SendAtCommand("AT+CMGD=20"), "ERROR/获取数据超时5");
}

TEST(GsmModemChannelTest, SecondCommandWhileTheFirstWaitsGetsTheBusyText) {
  ModemSimulator sim;
  // Holds the reply so that the first command keeps the channel for as long as the test needs.
  // This relies on OpenPort not sending AT+CGMI itself, since the held reply is meant for the
  // console thread.
  sim.HoldReply("AT+CGMI");
  GsmModem modem(FastModemTimings());
  modem.SetPortMap(Ports({{1, sim.port_path()}}));
  ASSERT_TRUE(modem.OpenPort(1, 9600, 8, 1));

  std::string first;
  // SendAtCommand blocks until its answer comes, so it needs a thread of its own. `first` is read
  // only after the join and therefore needs no lock.
  std::thread console([&] { first = modem.SendAtCommand("AT+CGMI"); });
  // Once the simulator has seen the command, the channel is surely taken; without this wait the
  // second command could get there first.
  ASSERT_TRUE(sim.WaitForCommand("AT+CGMI"));
  // The second command is refused with a text and not queued behind the first.
  EXPECT_EQ(modem.SendAtCommand("AT+CSQ"), "设备忙，请稍候再试。");
  sim.ReleaseHeld();
  console.join();
  EXPECT_EQ(first, "SIMCOM_Ltd");
  EXPECT_EQ(modem.SendAtCommand("AT+CSQ"), "17");  // the channel is free again
}

TEST(GsmModemChannelTest, LateAnswerIsNotTakenAsTheNextCommandsAnswer) {
  ModemSimulator sim;
  sim.HoldReply("AT+CGMI");
  GsmModem modem(FastModemTimings());
  modem.SetPortMap(Ports({{1, sim.port_path()}}));
  ASSERT_TRUE(modem.OpenPort(1, 9600, 8, 1));

  EXPECT_EQ(modem.SendAtCommand("AT+CGMI"), "ERROR/获取数据超时5");
  sim.ReleaseHeld();  // the maker's answer arrives after the command gave up
  // The late "SIMCOM_Ltd" must be dropped here: AT+CSQ has to return its own 17. The repeated
  // AT+CGMI then shows that the maker's answer is still accepted when it is asked for.
  EXPECT_EQ(modem.SendAtCommand("AT+CSQ"), "17");
  EXPECT_EQ(modem.SendAtCommand("AT+CGMI"), "SIMCOM_Ltd");
}

TEST(GsmModemChannelTest, NewMessageIndicationReachesTheListener) {
  ModemSimulator sim;
  GsmModem modem(FastModemTimings());
  std::mutex mutex;
  int signals = 0;
  ModemListener listener;
  listener.on_new_message_signal = [&] {
    std::lock_guard lock(mutex);
    ++signals;
  };
  // The listener is set before the port opens, so an indication cannot arrive with nobody to hear
  // it.
  modem.SetListener(listener);
  modem.SetPortMap(Ports({{1, sim.port_path()}}));
  ASSERT_TRUE(modem.OpenPort(1, 9600, 8, 1));
  sim.Emit("\r\n+CMTI: \"SM\",3\r\n");
  // The unsolicited line stands in the stream just ahead of this answer and must not be mixed into
  // it.
  EXPECT_EQ(modem.SendAtCommand("AT+CSQ"), "17");
  // The listener hears of it on the port's reader thread, maybe just after the command returned.
  EXPECT_TRUE(Eventually([&] {
    std::lock_guard lock(mutex);
    return signals > 0;
  }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(signals, 1);
}

// ---- sending ----

TEST(GsmModemSendTest, NothingIsQueuedBeforeAPortWasOpened) {
  GsmModem modem(FastModemTimings());
  // Queueing is refused while no port has been opened, and the refused message leaves no result
  // behind. The same text comes back after StopModem.
  EXPECT_EQ(modem.QueueModemSms("13800138000", "hello", "1", "wx"), "短信模板还没有初始化。");
  EXPECT_FALSE(modem.TakeModemSendResult().has_value());
}

TEST(GsmModemSendTest, SendsTheSubmitPduAndRecordsTheResultForItsDatabase) {
  ModemSimulator sim;
  GsmModem modem(FastModemTimings());
  std::mutex mutex;
  std::vector<ModemSms> heard;
  ModemListener listener;
  listener.on_send_result = [&](const ModemSms& sms) {
    std::lock_guard lock(mutex);
    heard.push_back(sms);
  };
  modem.SetListener(listener);
  Start(modem, sim);

  EXPECT_EQ(modem.QueueModemSms("13800138000", "hello", "17", "wx_a"), "add sms ok");
  // The fourth argument of QueueModemSms is the key under which the result is fetched; the third
  // comes back unchanged as Ref.
  const std::optional<ModemSms> result = Eventually([&] { return modem.TakeModemSendResult("wx_a"); });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->Result, "Succeed");
  EXPECT_EQ(result->Ref, "17");
  // The 11-digit number comes back with the country code 86 in front, in the form in which it was
  // sent.
  EXPECT_EQ(result->Phone, "8613800138000");
  EXPECT_EQ(result->Text, "hello");
  EXPECT_EQ(result->Split, 0);

  const auto submissions = sim.Submissions();
  ASSERT_EQ(submissions.size(), 1u);
  // The length counts the octets after the centre part: 15 for the fields before the text plus 5
  // characters of 2 octets each, 25 in all.
  EXPECT_EQ(submissions[0].length, "25");
  EXPECT_EQ(submissions[0].pdu, kCentrePart + "11000D91683108108300F00008000A00680065006C006C006F");
  std::lock_guard lock(mutex);
  // There is no wait here, so the test requires the listener to have been told by the time the
  // result can be taken.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], *result);
}

TEST(GsmModemSendTest, ResultsStayWithTheDatabaseThatQueuedThem) {
  ModemSimulator sim;
  GsmModem modem(FastModemTimings());
  Start(modem, sim);
  EXPECT_EQ(modem.QueueModemSms("13800138000", "first", "5", "wx_a"), "add sms ok");
  EXPECT_EQ(modem.QueueModemSms("13900139000", "second", "6", "wx_b"), "add sms ok");
  ASSERT_TRUE(sim.WaitForSubmissions(2));

  // wx_b is asked first although its message was queued second: results are picked by database and
  // not by age. The repeated call below shows that a result is handed out once.
  const std::optional<ModemSms> b = Eventually([&] { return modem.TakeModemSendResult("wx_b"); });
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->Ref, "6");
  EXPECT_FALSE(modem.TakeModemSendResult("wx_b").has_value());
  EXPECT_FALSE(modem.TakeModemSendResult("wx_c").has_value());
  const std::optional<ModemSms> a = Eventually([&] { return modem.TakeModemSendResult("wx_a"); });
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->Ref, "5");
}

TEST(GsmModemSendTest, LongTextGoesInPartsWithOneResultEach) {
  ModemSimulator sim;
  GsmModem modem(FastModemTimings());
  Start(modem, sim);
  // One character more than a single part holds, so the text is split into 70 characters and 1.
  const std::string text(71, 'a');
  EXPECT_EQ(modem.QueueModemSms("13800138000", text, "9", "wx"), "add sms ok");

  for (int part = 0; part < 2; ++part) {
    const std::optional<ModemSms> result = Eventually([&] { return modem.TakeModemSendResult("wx"); });
    ASSERT_TRUE(result.has_value()) << part;
    EXPECT_EQ(result->Result, "Succeed");
    EXPECT_EQ(result->Ref, "9");
    // Each part's result carries the whole text, not the piece that was sent, and Split is 1 to
    // mark a divided message.
    EXPECT_EQ(result->Text, text);
    EXPECT_EQ(result->Split, 1);
  }
  const auto submissions = sim.Submissions();
  ASSERT_EQ(submissions.size(), 2u);
  // 70 characters make 140 octets plus the 15 of the other fields, 155; the single remaining
  // character makes 2 + 15 = 17.
  EXPECT_EQ(submissions[0].length, "155");
  EXPECT_EQ(submissions[1].length, "17");
}

TEST(GsmModemSendTest, ThreeUnansweredAttemptsFailThePartAndTheNextPartIsSent) {
  ModemSimulator sim;
  // One mode is used up per submission, so the first part fails three times; later submissions get
  // the simulator's normal answer. Silence and ERROR count alike as failed attempts.
  sim.SetSendModes({SendMode::kSilent, SendMode::kError, SendMode::kSilent});
  GsmModem modem(FastModemTimings());
  Start(modem, sim);
  EXPECT_EQ(modem.QueueModemSms("13800138000", std::string(71, 'b'), "3", "wx"), "add sms ok");

  std::vector<std::string> outcomes;
  for (int part = 0; part < 2; ++part) {
    const std::optional<ModemSms> result = Eventually([&] { return modem.TakeModemSendResult("wx"); });
    ASSERT_TRUE(result.has_value()) << part;
    outcomes.push_back(result->Result);
  }
  EXPECT_EQ(outcomes, (std::vector<std::string>{"Fail", "Succeed"}));
  const auto submissions = sim.Submissions();
  // Three attempts for the first part and one for the second. The failure of one part does not
  // cancel the rest of the message.
  ASSERT_EQ(submissions.size(), 4u);
  EXPECT_EQ(submissions[0].pdu, submissions[2].pdu);  // the same part, three times
  EXPECT_NE(submissions[2].pdu, submissions[3].pdu);
}

TEST(GsmModemSendTest, MessageQueuedWhileTheSendThreadEndsIsStillSent) {
  ModemSimulator sim;
  GsmModem modem(FastModemTimings());
  Start(modem, sim);
  // Each message is queued just as the thread that sent the one before runs out of work.
  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(modem.QueueModemSms("10086", "n" + std::to_string(i), std::to_string(i), "wx"), "add sms ok");
    const std::optional<ModemSms> result = Eventually([&] { return modem.TakeModemSendResult("wx"); });
    ASSERT_TRUE(result.has_value()) << "message " << i << " was never sent";
    EXPECT_EQ(result->Ref, std::to_string(i));
    // The pause runs from 0 to 11 ms and over again, so messages are queued at different moments
    // of the send thread's ending. A hand-over gap at one of them would show as a message without
    // a result.
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 12));
  }
}

TEST(GsmModemSendTest, StoppedModemStartsAgainAndSendsThePartInHand) {
  ModemSimulator sim;
  // Only the first submission goes unanswered; the repeat after the restart gets the normal
  // answer.
  sim.SetSendModes({SendMode::kSilent});
  GsmModemTimings timings = FastModemTimings();
  timings.send_check = 1s;  // the stop comes while the send thread waits for the answer
  GsmModem modem(timings);
  Start(modem, sim);
  EXPECT_EQ(modem.QueueModemSms("13800138000", "again", "8", "wx"), "add sms ok");
  // The stop must find a part already submitted, otherwise the test would cover a message still
  // waiting in the queue.
  ASSERT_TRUE(sim.WaitForSubmissions(1));

  modem.StopModem();
  EXPECT_FALSE(modem.port_attached());
  EXPECT_FALSE(modem.started());  // SMS go through the cloud services now
  // The interrupted part has neither failed nor succeeded, so no result may exist yet.
  EXPECT_FALSE(modem.TakeModemSendResult().has_value());
  EXPECT_EQ(modem.QueueModemSms("10086", "x", "", ""), "短信模板还没有初始化。");

  // The probe finds the channel free, and the send thread comes back for the part in hand.
  ASSERT_EQ(modem.OpenModemPort(1, "9600"), "OK");
  EXPECT_TRUE(modem.started());
  const std::optional<ModemSms> result = Eventually([&] { return modem.TakeModemSendResult("wx"); });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->Result, "Succeed");
  EXPECT_EQ(result->Ref, "8");
  const auto submissions = sim.Submissions();
  ASSERT_EQ(submissions.size(), 2u);
  // The part is submitted again unchanged after the restart: it is neither skipped nor recorded as
  // "Fail".
  EXPECT_EQ(submissions[0].pdu, submissions[1].pdu);
}

// ---- receiving ----

TEST(GsmModemReceiveTest, ListedMessagesAreDeletedAndUnreadOnesReachTheInbox) {
  ModemSimulator sim;
  sim.StoreMessage(0, 0, DeliverUcs2("4F60597D"));
  sim.StoreMessage(1, 0, DeliverUcs2("0040"));
  // Status 1 marks a message already read. The regular poll, AT+CMGL=0, asks for unread ones, so
  // this entry stays in the store at first.
  sim.StoreMessage(2, 1, DeliverUcs2("0041"));
  GsmModem modem(FastModemTimings());
  std::mutex mutex;
  std::vector<std::string> heard;
  ModemListener listener;
  listener.on_message = [&](const ModemSms& sms) {
    std::lock_guard lock(mutex);
    heard.push_back(sms.Index);
  };
  modem.SetListener(listener);
  Start(modem, sim);

  const std::optional<ModemSms> first = Eventually([&] { return modem.TakeModemMessage(); });
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->Index, "0");  // storage index 0 is a real message
  EXPECT_EQ(first->Phone, "13800138000");
  EXPECT_EQ(first->Text, "你好");
  EXPECT_EQ(first->Time, "2020-11-17 12:39:13");
  EXPECT_EQ(first->Status, "0");
  const std::optional<ModemSms> second = Eventually([&] { return modem.TakeModemMessage(); });
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->Index, "1");
  EXPECT_EQ(second->Text, "@");
  EXPECT_TRUE(sim.WaitForStoredCount(1));
  // Exactly one deletion for each listed message: the poll goes on running, and a second deletion
  // would mean that an entry had been handled twice.
  EXPECT_EQ(sim.CountCommands("AT+CMGD=0"), 1);
  EXPECT_EQ(sim.CountCommands("AT+CMGD=1"), 1);

  // Asking for all messages lists the read one once: it is deleted but not kept.
  modem.SetModemListStatus(4);
  EXPECT_TRUE(sim.WaitForStoredCount(0));
  EXPECT_EQ(sim.CountCommands("AT+CMGL=4"), 1);
  // Earlier polls are counted first, so that the wait below needs a new AT+CMGL=0 sent after the
  // single AT+CMGL=4.
  const int polls = sim.CountCommands("AT+CMGL=0");
  EXPECT_TRUE(sim.WaitForCommand("AT+CMGL=0", polls + 1));  // back to unread ones
  EXPECT_EQ(sim.CountCommands("AT+CMGL=4"), 1);
  EXPECT_FALSE(modem.TakeModemMessage().has_value());
  std::lock_guard lock(mutex);
  EXPECT_EQ(heard, (std::vector<std::string>{"0", "1"}));
}

TEST(GsmModemReceiveTest, MessageThatCouldNotBeStoredCanBeReturned) {
  GsmModem modem(FastModemTimings());
  // No port was opened in this test: a list answer handed in as text can be read without a device.
  EXPECT_EQ(modem.ReadModemMessages("AT+CMGL=0\r\r\n+CMGL: 3,0,,22\r\n" + DeliverUcs2("0041") +
                                    "\r\n+CMGL: 4,0,,22\r\n" + DeliverUcs2("0042") + "\r\n\r\nOK\r\n"),
            "");
  std::optional<ModemSms> first = modem.TakeModemMessage();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->Text, "A");
  modem.ReturnModemMessage(*first);
  // A returned message goes back to the front: "A" comes out again before "B", so the order of
  // arrival is kept.
  EXPECT_EQ(modem.TakeModemMessage(), first);
  EXPECT_EQ(modem.TakeModemMessage()->Text, "B");
  EXPECT_FALSE(modem.TakeModemMessage().has_value());
}

TEST(GsmModemReceiveTest, ListAnswerFromTheConsoleWaitsForTheChannel) {
  ModemSimulator sim;
  // The receive thread's first poll holds the channel until its list arrives.
  sim.HoldReply("AT+CMGL=0");
  GsmModemTimings timings = FastModemTimings();
  // A longer check time keeps the held poll from giving up while the test looks at the busy state.
  timings.list_check = 1s;
  GsmModem modem(timings);
  Start(modem, sim);
  ASSERT_TRUE(sim.WaitForCommand("AT+CMGL=0"));
  const std::string answer = "AT+CMGL=4\r\r\n+CMGL: 1,0,,22\r\n" + DeliverUcs2("0041") + "\r\n\r\nOK\r\n";

  // Nothing is read, nothing deleted, and the caller hears why.
  EXPECT_EQ(modem.ReadModemMessages(answer), "设备忙，请稍候再试。");
  EXPECT_FALSE(modem.TakeModemMessage().has_value());
  EXPECT_EQ(sim.CountCommands("AT+CMGD="), 0);

  // Once the poll is done the answer is read on the channel: the started modem deletes its entry.
  sim.ReleaseHeld();
  // The simulator holds no message 1, so what proves the deletion is the command it receives and
  // not its store.
  EXPECT_EQ(modem.ReadModemMessages(answer), "");
  EXPECT_TRUE(sim.WaitForCommand("AT+CMGD=1"));
  const std::optional<ModemSms> message = modem.TakeModemMessage();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->Text, "A");
}

// ---- settings ----

TEST(ModemPortMapTest, PortsDefaultToSerialDevicesAndSettingsNameOthers) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "modem_ports_test.ini";
  // A file left by an aborted run would hide the defaults that are checked first.
  std::filesystem::remove(file);
  const IniFile settings(file.string());
  EXPECT_FALSE(SmsDeviceEnabled(settings));
  EXPECT_EQ(LoadModemPortMap(settings).PathOf(1), "/dev/ttyS0");

  ASSERT_TRUE(settings.Write("短信", "COM3", "/dev/ttyUSB0"));
  ASSERT_TRUE(settings.Write("短信", "起用短信", "真"));
  const ModemPortMap map = LoadModemPortMap(settings);
  EXPECT_EQ(map.PathOf(3), "/dev/ttyUSB0");
  // COM10 has no key and keeps its default, whose number is one lower: /dev/ttyS9. Writing COM3
  // changes no other port.
  EXPECT_EQ(map.PathOf(10), "/dev/ttyS9");
  EXPECT_EQ(map.PathOf(0), "");
  EXPECT_EQ(map.PathOf(11), "");
  EXPECT_TRUE(SmsDeviceEnabled(settings));
  ASSERT_TRUE(settings.Write("短信", "起用短信", "假"));
  EXPECT_FALSE(SmsDeviceEnabled(settings));
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace vz
