// The SMS console on the offscreen platform, driving a simulated modem on a pseudo-terminal.
#include "server/console/sms_console_window.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include "common/testing/sms_service_stand_in.h"
#include "common/testing/wait_for.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"
#include "server/messaging/modem/testing/modem_simulator.h"

namespace vz {
namespace {

using namespace ui;
using testing_support::ModemSimulator;

// The receive thread polls once at the start and again only after a send, so that the console's
// commands do not meet its polls on the channel.
GsmModemTimings QuietTimings() {
  GsmModemTimings timings = testing_support::FastModemTimings();
  timings.receive_pause = std::chrono::minutes(10);
  return timings;
}

class SmsConsoleTest : public WindowTest {
 protected:
  void SetUp() override {
    modem_.SetPortMap(testing_support::SimulatorPorts(sim_, &second_));
    messaging_ = std::make_unique<HostMessaging>(context_, modem_, ReminderCycleOptions{});
    windows_ = std::make_unique<ModemWindows>(*messaging_, SmsServiceSettings{});
  }
  void TearDown() override {
    windows_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modem_.StopModem();
  }

  // The modem started as the server console starts it, and its console opened from the modem window.
  SmsConsoleWindow* OpenConsole(bool start = true) {
    if (start) {
      EXPECT_EQ(messaging_->StartSmsDevice(true), "启动成功");
      // The start's poll is over once the channel answers.
      EXPECT_TRUE(testing_support::WaitFor([&] { return modem_.SendAtCommand("AT+CSQ") == "17"; }));
    }
    ModemWindow* modem_window = windows_->OpenModemWindow();
    EXPECT_TRUE(Click(modem_window, QStringLiteral("超级按钮1")));
    return modem_window->OpenSmsConsole();
  }

  static bool WaitUntil(const std::function<bool()>& done) {
    return testing_support::WaitFor(done, std::chrono::seconds(20),
                                    [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
  }

  static QString Log(SmsConsoleWindow* console) {
    return console->Find<QPlainTextEdit>(QStringLiteral("编辑框1"))->toPlainText();
  }
  std::vector<QString> ShownTexts() const {
    std::vector<QString> texts;
    for (const auto& box : dialogs.ShownBoxes()) texts.push_back(box.text);
    return texts;
  }

  ModemSimulator sim_;
  ModemSimulator second_;
  GsmModem modem_{QuietTimings()};
  RequestContext context_{ServerSettings{}, std::filesystem::temp_directory_path()};
  std::unique_ptr<HostMessaging> messaging_;
  std::unique_ptr<ModemWindows> windows_;
};

TEST_F(SmsConsoleTest, ButtonsAskTheModemAndShowItsAnswer) {
  SmsConsoleWindow* console = OpenConsole();
  ASSERT_NE(console, nullptr);
  EXPECT_EQ(console->windowTitle(), QStringLiteral(" 短信"));
  const std::pair<const char*, const char*> cases[] = {
      {"按钮1", "SIMCOM_Ltd"}, {"按钮3", "17"}, {"按钮4", "pdu"}, {"按钮6", "8613800100500"}};
  for (const auto& [button, answer] : cases) {
    dialogs.Message(kAnswerOk);
    ASSERT_TRUE(Click(console, QString::fromUtf8(button)));
    EXPECT_EQ(ShownTexts().back(), QString::fromUtf8(answer)) << button;
  }
  // The command list: shown above its button, an entry sends its command into the log and hides it.
  auto* list = console->Find<ListView>(QStringLiteral("超级列表框1"));
  EXPECT_FALSE(list->isVisible());
  ASSERT_TRUE(Click(console, QStringLiteral("按钮更多")));
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->geometry(),
            QRect(0, console->Find<QPushButton>(QStringLiteral("按钮更多"))->y() - 200, 500, 200));
  ASSERT_EQ(list->Text(4), QStringLiteral("AT+CSQ"));
  ClickAt(list->viewport(), list->visualItemRect(list->topLevelItem(4)).center());
  EXPECT_TRUE(Log(console).endsWith(QStringLiteral("17"))) << Log(console).toStdString();
  EXPECT_FALSE(list->isVisible());

  // A command the modem leaves unanswered gets the time-out text.
  sim_.SetReply("AT+CGMM", std::nullopt);
  dialogs.Message(kAnswerOk);
  ASSERT_TRUE(Click(console, QStringLiteral("按钮5")));
  EXPECT_EQ(ShownTexts().back(), QStringLiteral("ERROR/获取数据超时5"));
}

TEST_F(SmsConsoleTest, SendQueuesTheTestSmsAndTheLogShowsTrafficWithoutTakingIt) {
  SmsConsoleWindow* console = OpenConsole();
  sim_.StoreMessage(2, 0, testing_support::DeliverUcs2Pdu("4F60597D"));
  EXPECT_EQ(TextOf(console, QStringLiteral("标签3")), QStringLiteral("4"));  // "YECX"

  const std::pair<const char*, const char*> empty[] = {{"编辑框2", "手机号码不能空"},
                                                       {"编辑框3", "短信内容不能为空"}};
  for (const auto& [box, message] : empty) {
    const QString kept = *TextOf(console, QString::fromUtf8(box));
    ASSERT_TRUE(Type(console, QString::fromUtf8(box), QString()));
    dialogs.Message(kAnswerOk, QString::fromUtf8(message));
    ASSERT_TRUE(Click(console, QStringLiteral("超级按钮1")));
    ASSERT_TRUE(Type(console, QString::fromUtf8(box), kept));
  }
  EXPECT_TRUE(sim_.Submissions().empty());

  // "读取所有短信": the poll that follows the send lists every message.
  ASSERT_TRUE(Click(console, QStringLiteral("按钮2")));
  ASSERT_TRUE(Click(console, QStringLiteral("超级按钮1")));
  EXPECT_TRUE(WaitUntil([&] {
    return Log(console).contains(QStringLiteral("检查发送短信状态 (Succeed):10086:YECX"));
  })) << Log(console).toStdString();
  EXPECT_EQ(sim_.Submissions().size(), 1u);
  // The console's own test message ends in the console; nothing of it waits for a database.
  EXPECT_FALSE(modem_.TakeModemSendResult().has_value());

  EXPECT_TRUE(
      WaitUntil([&] { return Log(console).contains(QStringLiteral("有新短信状态 ():13800138000:你好")); }));
  EXPECT_EQ(sim_.CountCommands("AT+CMGL=4"), 1);
  // Shown, and still there for the company database.
  const std::optional<ModemSms> message = modem_.TakeModemMessage();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->Text, "你好");
}

TEST_F(SmsConsoleTest, ManualOpenNeedsAPortAndLocksTheSettingsWhileOpen) {
  SmsConsoleWindow* console = OpenConsole(false);
  auto* lit = console->Find<QRadioButton>(QStringLiteral("单选框1"));
  dialogs.Message(kAnswerOk, QStringLiteral("请选择端口号！"));
  ASSERT_TRUE(Click(console, QStringLiteral("按钮打开串口")));
  EXPECT_EQ(TextOf(console, QStringLiteral("组合框波特率")), QStringLiteral("9600"));

  ASSERT_TRUE(Choose(console, QStringLiteral("组合框端口"), QStringLiteral("com3")));  // no such device
  ASSERT_TRUE(Click(console, QStringLiteral("按钮打开串口")));
  EXPECT_FALSE(lit->isChecked());
  EXPECT_EQ(TextOf(console, QStringLiteral("按钮打开串口")), QStringLiteral("打开端口"));
  EXPECT_TRUE(console->Find<QComboBox>(QStringLiteral("组合框端口"))->isEnabled());

  ASSERT_TRUE(Choose(console, QStringLiteral("组合框端口"), QStringLiteral("com2")));
  ASSERT_TRUE(Click(console, QStringLiteral("按钮打开串口")));
  EXPECT_TRUE(lit->isChecked());
  EXPECT_EQ(TextOf(console, QStringLiteral("按钮打开串口")), QStringLiteral("关闭端口"));
  for (const char* box : {"组合框端口", "组合框波特率", "组合框校验位", "组合框数据位", "组合框停止位"}) {
    EXPECT_FALSE(console->Find<QComboBox>(QString::fromUtf8(box))->isEnabled()) << box;
  }
  // Opened by hand: no probe, but commands reach that port's modem.
  dialogs.Message(kAnswerOk);
  ASSERT_TRUE(Click(console, QStringLiteral("按钮3")));
  EXPECT_EQ(ShownTexts().back(), QStringLiteral("17"));
  EXPECT_EQ(second_.Commands(), std::vector<std::string>{"AT+CSQ"});
  EXPECT_FALSE(modem_.started());
}

TEST_F(SmsConsoleTest, TestButtonReadsTheSampleListAndTheMenuTakesAMessage) {
  SmsConsoleWindow* console = OpenConsole();
  // The sample lists index 1, which a started modem deletes; its message reaches the inbox.
  ASSERT_TRUE(Click(console, QStringLiteral("按钮9")));
  EXPECT_TRUE(sim_.WaitForCommand("AT+CMGD=1"));
  EXPECT_TRUE(WaitUntil([&] {
    return Log(console).contains(QStringLiteral("有新短信状态 ():31641600986:How are you?"));
  })) << Log(console).toStdString();

  dialogs.Message(kAnswerOk);
  ASSERT_TRUE(TriggerMenuItem(console, QStringLiteral("右键"), QStringLiteral("检查是否有新短信")));
  EXPECT_EQ(ShownTexts().back(), QString());  // a received message has no reference
  EXPECT_FALSE(modem_.TakeModemMessage().has_value());
}

TEST_F(SmsConsoleTest, CloudTestSendsFromTheHostsOwnAccountToTheTestNumberOfTheSettings) {
  testing_support::SmsServiceStandIn service;
  service.Answer("/SmsService/Send", {R"({"Code":0,"Message":"OK"})"});
  SmsServiceSettings settings;
  settings.hosts.service_a = service.BaseUrl();
  SmsConsoleWindow* console = OpenConsole(false);
  ASSERT_TRUE(Click(console, QStringLiteral("按钮10")));  // no test number set: nothing is sent

  settings.test_mobile = "13800000000";
  settings.own_account.signature_id = "123456";
  windows_ = std::make_unique<ModemWindows>(*messaging_, settings);
  console = OpenConsole(false);
  ASSERT_TRUE(Click(console, QStringLiteral("按钮10")));
  const auto seen = service.SeenOn("/SmsService/Send");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(testing_support::FormValue(seen[0].body, "mobile"), "13800000000");
  EXPECT_EQ(testing_support::FormValue(seen[0].body, "Account"), "587430");
  EXPECT_EQ(testing_support::FormValue(seen[0].body, "SignId"), "123456");
  EXPECT_TRUE(dialogs.ShownBoxes().empty());  // nothing is shown either way
}

TEST_F(SmsConsoleTest, ClosingTheConsoleStopsTheModemAndClosesTheModemWindow) {
  SmsConsoleWindow* console = OpenConsole();
  ASSERT_TRUE(modem_.started());
  ASSERT_TRUE(console->Close());
  EXPECT_FALSE(modem_.port_attached());
  EXPECT_FALSE(modem_.started());  // SMS go through the cloud services now
  EXPECT_EQ(messaging_->DeviceStatus(), "");
  EXPECT_TRUE(WaitUntil([&] { return windows_->window() == nullptr; }));
  EXPECT_EQ(modem_.QueueModemSms("10086", "x", ""), "短信模板还没有初始化。");
}

}  // namespace
}  // namespace vz
