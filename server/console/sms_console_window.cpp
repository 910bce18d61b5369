#include "server/console/sms_console_window.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

#include "common/cloud_sms_client.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using namespace ui;

QString Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// The AT command list of the console: command and what it is for.
constexpr std::pair<const char*, const char*> kCommandList[] = {
    {"AT+CCID", "获取SIM卡的标识,这个命令使模块读取SIM卡上的EF-CCID文件。"},
    {"AT+CSCA?", "获取短信中心号码"},
    {"AT+CGMI", "获得模块厂商标识"},
    {"AT+CCLK?", "获取设置时钟管理。这个命令用来设置或者获得ME真实时钟的当前日期和时间。"},
    {"AT+CSQ", "信号质量。+CSQ: 17,99"},
    {"AT+CMGF?", "读取短信收发模式,格式有TEXT方式和PDU方式"},
    {"AT+CMGR=16", ""},
    {"AT+CSCS?", "获取、设置当前字符集"},
    {"AT+COPS?", ""},
    {"AT+CCLK?", "获取设置手机时钟"},
    {"AT+CGSN", ""},
    {"AT+CBC", ""},
    {"AT+CPMS?", ""},
    {"AT+CMGD=20", ""},
    {"AT+CCID", "获得SIM卡的标识"},
    {"AT+CSMS?", ""},
};

// The buttons that ask the modem one thing and show its answer.
constexpr std::pair<const char*, const char*> kQueryButtons[] = {
    {"按钮1", "AT+CGMI"}, {"按钮3", "AT+CSQ"},   {"按钮4", "AT+CMGF?"},
    {"按钮5", "AT+CGMM"}, {"按钮6", "AT+CSCA?"}, {"按钮7", "AT+CNMI?"},
};

constexpr std::pair<const char*, const char*> kButtonCaptions[] = {
    {"按钮1", "读取设备厂商"},
    {"按钮2", "读取所有短信"},
    {"按钮3", "读取信号强度"},
    {"按钮4", "读取短信收发模式"},
    {"按钮5", "读取设备型号"},
    {"按钮6", "读取短信中心号码"},
    {"按钮7", "读取当前的收到短信后的通知方法"},
    {"按钮8", "读取收到短信后的通知方法"},
    {"按钮9", "测试"},
    {"按钮10", "取短信余额"},
    {"按钮11", "启用iniocx"},
};

// "测试": a list answer of one unread message at index 1 (the 7-bit "How are you?" of the SMS
// standard's examples).
constexpr const char* kSampleListAnswer =
    "AT+CMGL=4\r\r\n+CMGL: 1,0,,30\r\n"
    "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07\r\n\r\nOK\r\n";

constexpr const char* kCloudTestText = "【服务通知】短信通道测试";

}  // namespace

// ---- modem window ----

ModemWindow::ModemWindow(HostMessaging& messaging, SmsServiceSettings cloud)
    : messaging_(messaging), cloud_(std::move(cloud)) {
  resize(224, 312);
  auto* open = Add<Button>(QStringLiteral("超级按钮1"), QRect(62, 130, 100, 40));
  open->setText(QStringLiteral("短信"));
  connect(open, &QPushButton::clicked, this, [this] { OpenSmsConsole(); });
}

SmsConsoleWindow* ModemWindow::OpenSmsConsole() {
  if (!console_) {
    console_ = new SmsConsoleWindow(messaging_, cloud_);
    // Owned: the console ends with the modem window when the modem stops.
    console_->Show(this);
  }
  console_->raise();
  return console_;
}

// ---- SMS console ----

SmsConsoleWindow::SmsConsoleWindow(HostMessaging& messaging, SmsServiceSettings cloud)
    : messaging_(messaging), cloud_(std::move(cloud)) {
  setWindowTitle(QStringLiteral(" 短信"));
  resize(723, 544);
  BuildControls();
  BuildCommandButtons();
  BuildMenu();
}

void SmsConsoleWindow::BuildControls() {
  const auto list = [this](const char* name, QStringList items, int x, int chosen) {
    auto* box = Add<QComboBox>(QString::fromUtf8(name), QRect(x, 10, 80, 24));
    box->addItems(items);
    box->setCurrentIndex(chosen);
    return box;
  };
  port_ = Add<QComboBox>(QStringLiteral("组合框端口"), QRect(10, 10, 80, 24));
  for (int n = 1; n <= 6; ++n) port_->addItem(QStringLiteral("com%1").arg(n), n);
  port_->setCurrentIndex(-1);
  baud_ = list("组合框波特率", {"2400", "4800", "9600", "19200"}, 100, 2);
  parity_ = list("组合框校验位", {"None"}, 190, 0);
  data_bits_ = list("组合框数据位", {"5", "6", "7", "8"}, 280, 3);
  stop_bits_ = list("组合框停止位", {"1", "1.5", "2"}, 370, 0);
  port_open_ = Add<QRadioButton>(QStringLiteral("单选框1"), QRect(460, 10, 20, 24));
  port_open_->setChecked(false);
  open_button_ = Add<QPushButton>(QStringLiteral("按钮打开串口"), QRect(490, 10, 90, 24));
  open_button_->setText(QStringLiteral("打开串口"));

  number_ = Add<QLineEdit>(QStringLiteral("编辑框2"), QRect(10, 44, 120, 24));
  number_->setText(QStringLiteral("10086"));
  content_ = Add<QLineEdit>(QStringLiteral("编辑框3"), QRect(140, 44, 330, 24));
  content_->setText(QStringLiteral("YECX"));
  count_ = Add<QLabel>(QStringLiteral("标签3"), QRect(480, 44, 60, 24));
  auto* send = Add<Button>(QStringLiteral("超级按钮1"), QRect(550, 44, 80, 24));
  send->setText(QStringLiteral("发送"));
  log_ = Add<QPlainTextEdit>(QStringLiteral("编辑框1"), QRect(10, 78, 703, 330));

  more_ = Add<QPushButton>(QStringLiteral("按钮更多"), QRect(10, 508, 90, 26));
  more_->setText(QStringLiteral("更多命令"));
  commands_ = Add<ListView>(QStringLiteral("超级列表框1"));
  commands_->SetColumns({QStringLiteral("命令"), QStringLiteral("说明")}, {120, 360});
  for (const auto& [command, description] : kCommandList) {
    const int entry = commands_->AddItem(QString::fromUtf8(command));
    commands_->SetText(entry, QString::fromUtf8(description), 1);
  }
  commands_->hide();
  timer_ = Add<Timer>(QStringLiteral("时钟1"));

  connect(open_button_, &QPushButton::clicked, this, [this] { OnPortClicked(); });
  connect(send, &QPushButton::clicked, this, [this] { OnSendClicked(); });
  connect(content_, &QLineEdit::textChanged, this, [this] { OnContentChanged(); });
  connect(more_, &QPushButton::clicked, this, [this] { OnMoreClicked(); });
  connect(commands_, &ListView::ItemClicked, this, [this](int entry, int) { OnCommandListEvent(entry); });
  connect(timer_, &Timer::Tick, this, [this] { OnTimer(); });
}

void SmsConsoleWindow::BuildCommandButtons() {
  int slot = 0;
  for (const auto& [name, caption] : kButtonCaptions) {
    auto* button = Add<QPushButton>(QString::fromUtf8(name),
                                    QRect(10 + (slot % 4) * 176, 418 + (slot / 4) * 30, 170, 26));
    button->setText(QString::fromUtf8(caption));
    ++slot;
  }
  for (const auto& [name, command] : kQueryButtons) {
    connect(Find<QPushButton>(QString::fromUtf8(name)), &QPushButton::clicked, this,
            [this, command = command] { AskModem(command); });
  }
  connect(Find<QPushButton>(QStringLiteral("按钮2")), &QPushButton::clicked, this,
          [this] { messaging_.modem().SetModemListStatus(4); });
  connect(Find<QPushButton>(QStringLiteral("按钮9")), &QPushButton::clicked, this, [this] {
    const std::string busy = messaging_.modem().ReadModemMessages(kSampleListAnswer);
    if (!busy.empty()) MessageBox(Text(busy));
  });
  connect(Find<QPushButton>(QStringLiteral("按钮10")), &QPushButton::clicked, this,
          [this] { OnBalanceClicked(); });
  connect(Find<QPushButton>(QStringLiteral("按钮11")), &QPushButton::clicked, this,
          [this] { OnReconnectClicked(); });
}

void SmsConsoleWindow::BuildMenu() {
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("右键"));
  GsmModem& modem = messaging_.modem();
  connect(menu_->addAction(QStringLiteral("设置_短信收发模式pdu/text")), &QAction::triggered, this,
          [&modem] { (void)modem.WriteSerial("AT+CMGF=0"); });
  connect(menu_->addAction(QStringLiteral("设置_收到短信后的通知方法")), &QAction::triggered, this,
          [&modem] { (void)modem.WriteSerial("AT+CNMI=1,1,0,0,0"); });
  menu_->addSeparator();
  connect(menu_->addAction(QStringLiteral("检查发送短信状态")), &QAction::triggered, this,
          [&modem] { MessageBox(Text(modem.TakeModemSendResult().value_or(ModemSms{}).Ref)); });
  connect(menu_->addAction(QStringLiteral("检查是否有新短信")), &QAction::triggered, this,
          [&modem] { MessageBox(Text(modem.TakeModemMessage().value_or(ModemSms{}).Ref)); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(mapToGlobal(at)); });
}

void SmsConsoleWindow::OnCreate() {
  // What the modem's threads send and receive is shown here without taking it from the lists, so
  // that it still reaches the company databases.
  ModemListener listener;
  auto feed = feed_;
  const auto line = [feed](const char* kind, const ModemSms& sms) {
    std::lock_guard lock(feed->mutex);
    feed->lines.push_back(std::string(kind) + " (" + sms.Result + "):" + sms.Phone + ":" + sms.Text + "\r\n");
  };
  listener.on_send_result = [line](const ModemSms& sms) { line("检查发送短信状态", sms); };
  listener.on_message = [line](const ModemSms& sms) { line("有新短信状态", sms); };
  messaging_.modem().SetListener(std::move(listener));
  OnContentChanged();
  timer_->SetPeriod(200);
}

void SmsConsoleWindow::OnDestroy() {
  timer_->SetPeriod(0);
  messaging_.modem().SetListener({});
  messaging_.StopModem();
}

void SmsConsoleWindow::Log(const QString& text) {
  log_->moveCursor(QTextCursor::End);
  log_->insertPlainText(text);
}

void SmsConsoleWindow::AskModem(const char* command) {
  MessageBox(Text(messaging_.modem().SendAtCommand(command)));
}

void SmsConsoleWindow::OnPortClicked() {
  if (port_->currentIndex() < 0) {
    MessageBox(QStringLiteral("请选择端口号！"));
    return;
  }
  const bool opened =
      messaging_.modem().OpenPort(port_->currentData().toInt(), baud_->currentText().toInt(),
                                  static_cast<int>(LeadingInteger(data_bits_->currentText().toStdString())),
                                  static_cast<int>(LeadingInteger(stop_bits_->currentText().toStdString())));
  port_open_->setChecked(opened);
  open_button_->setText(opened ? QStringLiteral("关闭端口") : QStringLiteral("打开端口"));
  for (QComboBox* box : {port_, baud_, parity_, data_bits_, stop_bits_}) box->setEnabled(!opened);
}

void SmsConsoleWindow::OnSendClicked() {
  if (number_->text().isEmpty()) {
    MessageBox(QStringLiteral("手机号码不能空"));
    return;
  }
  if (content_->text().isEmpty()) {
    MessageBox(QStringLiteral("短信内容不能为空"));
    return;
  }
  (void)messaging_.modem().QueueModemSms(number_->text().toStdString(), content_->text().toStdString(), "");
}

void SmsConsoleWindow::OnContentChanged() {
  count_->setText(QString::number(CountSmsChars(content_->text().toStdString())));
}

void SmsConsoleWindow::OnMoreClicked() {
  if (commands_->isVisible()) {
    commands_->hide();
    return;
  }
  commands_->setGeometry(0, more_->y() - 200, 500, 200);
  commands_->raise();
  commands_->show();
}

void SmsConsoleWindow::OnCommandListEvent(int entry) {
  const std::string command = commands_->Text(entry, 0).toStdString();
  if (command.empty()) return;
  Log(QStringLiteral("\r\n") + Text(messaging_.modem().SendAtCommand(command)));
  commands_->hide();
}

void SmsConsoleWindow::OnReconnectClicked() {
  QElapsedTimer elapsed;
  elapsed.start();
  Log(QStringLiteral("\r\n开始---------------------------------------------------------------------"));
  for (int port = 1; port <= ModemPortMap::kPorts; ++port) {
    const std::string answer = messaging_.modem().OpenModemPort(port, "9600");
    if (Text(answer).toUpper() == QStringLiteral("OK")) {
      Log(QStringLiteral("\r\n连接设备成功 耗时") + QString::number(elapsed.elapsed() / 1000) +
          QStringLiteral("秒"));
      break;
    }
    Log(QStringLiteral("\r\n") + Text(answer));
  }
  Log(QStringLiteral("\r\n结束---------------------------------------------------------"));
}

void SmsConsoleWindow::OnBalanceClicked() {
  // The host's own account at service A, to the test number of the settings; without one, nothing.
  if (cloud_.test_mobile.empty()) return;
  const CloudSmsAccount& account = cloud_.own_account;
  (void)CloudSmsClient(cloud_.hosts.service_a)
      .Send(account.signature_id, account.account, account.password, cloud_.test_mobile, kCloudTestText);
}

void SmsConsoleWindow::OnTimer() {
  std::deque<std::string> lines;
  {
    std::lock_guard lock(feed_->mutex);
    lines.swap(feed_->lines);
  }
  for (const std::string& line : lines) Log(Text(line));
  // The console's own test messages belong to no database: their results end here.
  while (messaging_.modem().TakeModemSendResult("")) {
  }
}

// ---- keeper ----

ModemWindows::ModemWindows(HostMessaging& messaging, SmsServiceSettings cloud)
    : messaging_(messaging), cloud_(std::move(cloud)) {
  messaging_.SetStopListener([this] {
    QMetaObject::invokeMethod(
        this, [this] { CloseModemWindow(); }, Qt::QueuedConnection);
  });
}

ModemWindows::~ModemWindows() {
  messaging_.SetStopListener({});
  CloseModemWindow();
}

ModemWindow* ModemWindows::OpenModemWindow() {
  if (!window_) {
    window_ = new ModemWindow(messaging_, cloud_);
    window_->setWindowTitle(QStringLiteral("短信设备"));
    window_->Show();
  }
  return window_;
}

void ModemWindows::CloseModemWindow() {
  if (window_) window_->Destroy();
}

}  // namespace vz
