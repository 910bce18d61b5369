// The console of vidazuro-host: the frame the program opens first (SplashWindow) and the console inside
// it (ServerConsoleWindow) with its header canvas and badge, status list, output list, menus and tray
// icon. The console starts the start-up thread, shows what the threads find, and looks after the
// host's MariaDB server.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"
#include "server/console/console_host.h"
#include "server/console/startup_threads.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;

namespace vz::ui {
class BalloonTip;
class Canvas;
class ListView;
class Timer;
}  // namespace vz::ui

namespace vz {

class NoticePopupWindow;
class DailyBackupSchedule;

// What the SMS and reminder subsystem plugs into the console. Each may be left empty.
struct ConsoleMessagingHooks {
  // Starts the GSM SMS device; answers its status text ("启动成功" when it runs).
  std::function<std::string()> start_sms_device;
  // Ends the modem's threads and closes its serial port (when the console ends).
  std::function<void()> stop_modem;
  // A tick of the timer "时钟1提醒" (every 1000 ms) with the push state. The cycle reports its failed
  // steps on the output itself and keeps running.
  std::function<void(std::string_view push_state)> reminder_timer;
  // The SMS device's status text as it stands now (a stop or a failed save of the modem bridge
  // changes it).
  std::function<std::string()> sms_device_status;
};

struct ConsoleStartOptions {
  // The command-line arguments that are no options of the host ("-autorun" from the autostart entry).
  std::vector<std::string> arguments;
  ConsoleMessagingHooks messaging;
  // "记录输出信息" checked from the start.
  bool record_output = false;
  // Ends the program with an exit code; the console calls it for a second instance.
  std::function<void(int code)> end_program;
};

// One status row on the header canvas.
struct StatusRowRecord {
  int top = 0;  // 0: not placed yet
  int height = 0;
  int state = 0;
};

// "启动成功" gives 2; "启动失败" or the empty text 0; any other text 1.
int StatusTextToState(const std::string& text);
// The machine's IPv4 addresses in the order the system gives them, joined by " , ".
std::string ListLocalAddresses();
// The next automatic backup time: today at the clock time of `bf_time` ("YYYY-MM-DD HH:MM"), or
// today 00:00:00 when it is missing or no date-time.
QDateTime NextBackupTimeFrom(const std::string& bf_time, const QDate& today);

class ServerConsoleWindow;

// The outer frame "服务器管理配置"; hiding or showing the console means hiding or showing it.
class SplashWindow : public ui::Window {
  Q_OBJECT

 public:
  SplashWindow(ConsoleHost& host, ConsoleStartOptions options);
  ServerConsoleWindow* console() const { return console_; }

 protected:
  void OnCreate() override;
  void showEvent(QShowEvent* event) override;

 private:
  void OpenConsole();

  ConsoleHost& host_;
  ConsoleStartOptions options_;
  QPointer<ServerConsoleWindow> console_;
  bool console_opened_ = false;
};

class ServerConsoleWindow : public ui::Window {
  Q_OBJECT

 public:
  // The status list's fixed rows.
  enum Row { kPushRow = 0, kConnectionsRow, kAddressesRow, kServerFolderRow, kDatabaseFolderRow, kMysqlRow };

  ServerConsoleWindow(SplashWindow& frame, ConsoleHost& host, ConsoleStartOptions options);
  ~ServerConsoleWindow() override;

  // Draws the badge "服务器状态" in the state's colour and keeps the state in its tag.
  void DrawServerBadge(int state);
  // Draws a status row at the right edge of the header canvas; answers the top of the next row.
  int DrawStatusRow(int state, const QString& caption, StatusRowRecord& row);
  // Opens the console's MariaDB connection again and fills status rows 3 to 5; true when the server
  // answered with its version. Runs on any thread.
  bool CheckMySqlConnection(const std::string& database);
  // Runs the start-up thread with that many attempts.
  void StartStartupThread(int attempts);
  // The timer "时钟启动短信来电" fires after 100 ms (from any thread).
  void ArmSmsTimer();

  // The menu item "启用信息推送".
  void OnTogglePushMenu();
  // The menu items "备份数据_userAdmin" (an archive of the register database in today's backup
  // folder) and "恢复数据到..." (an archive restored into a database named by the operator).
  void OnBackupUserAdminMenu();
  void OnRestoreMenu();
  // The menu items "创建数据库" (opens the window that creates a registered company's database) and
  // "创建userAdmin库" (creates the register database).
  void OnCreateDatabaseMenu();
  void OnCreateRegisterDatabaseMenu();
  // The test button "按钮3": a verification code text to the test number of the SMS settings, with
  // the host's own account; shows "成功" or "失败" and the service's answer.
  void OnSendTestCodeClicked();
  // The timer "时钟1提醒": runs the reminder and push cycle while push is on.
  void OnReminderTimer();
  // The timer "时钟启动短信来电".
  void OnSmsStartTimer();
  // "关闭" and "退出服务器管理".
  void CloseByRule();
  // A left click on the tray icon, "显示本窗口".
  void ToggleFromTray();
  // The once-per-run restart with administrator rights (key `runas`).
  void RestartElevated(bool with_console);

  QDateTime NextBackupTime() const { return next_backup_; }
  // Also moves the daily automatic backup, which the reminder cycle runs.
  void SetNextBackupTime(const QDateTime& time);
  QSystemTrayIcon* TrayIcon() const { return tray_; }
  SplashWindow& Frame() const { return frame_; }
  ConsoleHost& Host() const { return host_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnResize() override;

 private:
  template <class F>
  void OnUiThread(F work) {
    if (QThread::currentThread() == thread()) {
      work();
    } else {
      QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    }
  }

  void BuildControls();
  void BuildMenus();
  bool TakeSingleInstanceLock();
  void FillStatusList();
  void SetRow(int row, int image, const QString& value, const QString& caption = QString());
  void RedrawHeader();
  void SyncOutputList();
  void OnStatusRowClicked(int row);
  void OnOutputLineSelected();
  void OnBalloonLink(const QString& command);
  void OnBadgePressed();
  void StartMonitor();
  // Brings the host's MariaDB server up (start-up thread) and says how.
  void ReportDatabaseServerStart();
  bool StartListenerFromThread();
  void ShowAbout();

  // The host's MariaDB server (console_mysql.cpp).
  bool WriteMySqlConfiguration();
  bool EnsureMySqlConfiguration();
  void StartMySqlService();
  void StopMySqlService();
  void InstallDatabaseFromMenu();
  void RewriteConfigurationFromMenu();
  void UninstallServerFromMenu();
  void DropDatabaseFromMenu();
  void OpenMySqlAdmin();
  void OpenMySqlInstall();
  QString MySqlBalloonText();
  void SwitchServerFromMenu();

  SplashWindow& frame_;
  ConsoleHost& host_;
  ConsoleStartOptions options_;
  std::filesystem::path settings_path_;

  ui::Canvas* header_ = nullptr;
  ui::Canvas* badge_ = nullptr;
  ui::ListView* status_list_ = nullptr;
  QListWidget* output_list_ = nullptr;
  ui::BalloonTip* balloon_ = nullptr;
  ui::Timer* reminder_timer_ = nullptr;
  ui::Timer* sms_timer_ = nullptr;
  QMenu* settings_menu_ = nullptr;
  QMenu* tray_menu_ = nullptr;
  QAction* record_output_ = nullptr;
  QAction* push_switch_ = nullptr;
  QAction* switch_server_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  QPointer<NoticePopupWindow> notice_popup_;

  std::vector<std::pair<QString, StatusRowRecord*>> status_rows_;
  StatusRowRecord sms_row_;
  int next_row_top_ = 0;
  std::string sms_status_;
  MonitorState monitor_state_;  // the monitor thread's alone once it runs
  QDateTime next_backup_;
  std::shared_ptr<DailyBackupSchedule> daily_backup_;
  int instance_lock_ = -1;
  bool prepare_pending_ = true;  // the first start-up brings the MariaDB server up
  bool running_ = false;         // created past the single-instance check
  std::atomic<bool> output_sync_pending_{false};
};

}  // namespace vz
