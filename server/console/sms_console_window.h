// The GSM modem's two windows in the host's console: the small modem window, shown while the modem
// is started, whose one button opens the SMS console; and the SMS console " 短信", which opens a port
// by hand, sends AT commands and shows their answers, queues a test SMS, shows send results and
// received messages as they arrive, and sends a test SMS through cloud service A. Closing the SMS
// console stops the modem.
#pragma once

#include <QPointer>

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ui/window.h"
#include "server/messaging/host_messaging.h"
#include "server/messaging/sms_service_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace vz::ui {
class ListView;
class Timer;
}  // namespace vz::ui

namespace vz {

class SmsConsoleWindow;

class ModemWindow : public ui::Window {
  Q_OBJECT

 public:
  ModemWindow(HostMessaging& messaging, SmsServiceSettings cloud);
  // Opens the SMS console, or brings the open one to the front.
  SmsConsoleWindow* OpenSmsConsole();

 private:
  HostMessaging& messaging_;
  const SmsServiceSettings cloud_;
  QPointer<SmsConsoleWindow> console_;
};

class SmsConsoleWindow : public ui::Window {
  Q_OBJECT

 public:
  SmsConsoleWindow(HostMessaging& messaging, SmsServiceSettings cloud);

  // The button handlers, by the buttons' roles.
  void OnPortClicked();
  void OnSendClicked();
  void OnContentChanged();
  void OnMoreClicked();
  void OnCommandListEvent(int entry);
  void OnReconnectClicked();
  void OnBalanceClicked();
  void OnTimer();

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  // Lines the modem's threads hand over for the log; the timer shows them.
  struct Feed {
    std::mutex mutex;
    std::deque<std::string> lines;
  };

  void BuildControls();
  void BuildCommandButtons();
  void BuildMenu();
  void AskModem(const char* command);
  void Log(const QString& text);

  HostMessaging& messaging_;
  const SmsServiceSettings cloud_;
  std::shared_ptr<Feed> feed_ = std::make_shared<Feed>();

  QComboBox* port_ = nullptr;
  QComboBox* baud_ = nullptr;
  QComboBox* parity_ = nullptr;
  QComboBox* data_bits_ = nullptr;
  QComboBox* stop_bits_ = nullptr;
  QRadioButton* port_open_ = nullptr;
  QPushButton* open_button_ = nullptr;
  QLineEdit* number_ = nullptr;
  QLineEdit* content_ = nullptr;
  QLabel* count_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  ui::ListView* commands_ = nullptr;
  QPushButton* more_ = nullptr;
  ui::Timer* timer_ = nullptr;
  QMenu* menu_ = nullptr;
};

// Keeps the modem window of a host with a console: opened after the modem started, closed when the
// modem stops (also when the SMS console stopped it).
class ModemWindows : public QObject {
  Q_OBJECT

 public:
  ModemWindows(HostMessaging& messaging, SmsServiceSettings cloud);
  ~ModemWindows() override;

  ModemWindow* OpenModemWindow();
  ModemWindow* window() const { return window_; }

 private:
  void CloseModemWindow();

  HostMessaging& messaging_;
  const SmsServiceSettings cloud_;
  QPointer<ModemWindow> window_;
};

}  // namespace vz
