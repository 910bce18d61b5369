#include "server/console/server_console_window.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <ctime>
#include <iostream>

#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/tree_view.h"
#include "server/console/notice_popup_window.h"
#include "server/console/online_users_window.h"
#include "server/console/settings_window.h"
#include "server/messaging/reminder_cycle.h"
#include "server/messaging/sms_service_settings.h"
#include "server/messaging/verification_code.h"
#include "server/provisioning/daily_backup.h"
#include "server/request/output_log.h"
#include "server/request/server_settings.h"

namespace vz {
namespace fs = std::filesystem;
using namespace ui;

namespace {

constexpr int kHeaderWidth = 336;
constexpr int kHeaderHeight = 152;
constexpr int kListTop = 152;
constexpr int kRowHeight = 22;
const QColor kHeaderColor(48, 96, 168);
const QColor kRowOutline(128, 128, 255);
const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kGrey(128, 128, 128);

// Images of the status list.
enum StatusImage { kImageRunning = 0, kImageStopped = 1, kImageFound = 2, kImageError = 3 };

QString Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

QImage Dot(const QColor& color) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(color.darker(140));
  painter.setBrush(color);
  painter.drawEllipse(3, 3, 10, 10);
  return image;
}

// The program's icon: a white "V" on a blue square; white around it is the transparent colour.
QImage ProgramIcon() {
  QImage image(24, 24, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(30, 110, 200));
  painter.drawRoundedRect(1, 1, 22, 22, 5, 5);
  painter.setPen(QPen(QColor(250, 250, 250), 3));
  painter.drawLine(6, 6, 12, 18);
  painter.drawLine(12, 18, 18, 6);
  return image;
}

// An ellipse in the box as a polygon the canvas can fill.
QPolygon EllipsePolygon(const QRect& box) {
  QPolygon points;
  const double cx = box.x() + box.width() / 2.0;
  const double cy = box.y() + box.height() / 2.0;
  for (int i = 0; i < 24; ++i) {
    const double angle = i * 2 * M_PI / 24;
    points << QPoint(int(std::lround(cx + box.width() / 2.0 * std::cos(angle))),
                     int(std::lround(cy + box.height() / 2.0 * std::sin(angle))));
  }
  return points;
}

// A rectangle with rounded corners of the given diameter.
QPolygon RoundedPolygon(const QRect& box, int corner) {
  const double r = corner / 2.0;
  QPolygon points;
  const QPointF centres[] = {{box.right() - r, box.top() + r},
                             {box.right() - r, box.bottom() - r},
                             {box.left() + r, box.bottom() - r},
                             {box.left() + r, box.top() + r}};
  for (int quarter = 0; quarter < 4; ++quarter) {
    for (int step = 0; step <= 4; ++step) {
      const double angle = (quarter - 1) * M_PI / 2 + step * M_PI / 8;
      points << QPoint(int(std::lround(centres[quarter].x() + r * std::cos(angle))),
                       int(std::lround(centres[quarter].y() + r * std::sin(angle))));
    }
  }
  return points;
}

QColor LightColor(int state) {
  return state == 2 ? kGreen : state == 1 ? kYellow : kGrey;
}

}  // namespace

int StatusTextToState(const std::string& text) {
  if (text == "启动成功") return 2;
  if (text == "启动失败" || text.empty()) return 0;
  return 1;
}

std::string ListLocalAddresses() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::string joined;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
    if (!joined.empty()) joined += " , ";
    joined += text;
  }
  freeifaddrs(list);
  return joined;
}

QDateTime NextBackupTimeFrom(const std::string& bf_time, const QDate& today) {
  const QDateTime stored = QDateTime::fromString(Text(bf_time).trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
  return QDateTime(today, stored.isValid() ? stored.time() : QTime(0, 0, 0));
}

// --- the frame

SplashWindow::SplashWindow(ConsoleHost& host, ConsoleStartOptions options)
    : host_(host), options_(std::move(options)) {
  setWindowTitle(QStringLiteral("服务器管理配置"));
  setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon())));
  resize(329, 464);
  auto* picture = Add<PictureBox>(QStringLiteral("图片框1"));
  picture->setStyleSheet(QStringLiteral("background: #3060a8"));
  Add<QLabel>(QStringLiteral("标签1"))->setText(QStringLiteral("启动中..."));
}

void SplashWindow::OnCreate() {
  auto* picture = Find<PictureBox>(QStringLiteral("图片框1"));
  picture->setGeometry(2, 2, width() - 4, height() - 4);
  auto* label = Find<QLabel>(QStringLiteral("标签1"));
  label->adjustSize();
  label->move((width() - label->width()) / 2, picture->geometry().center().y() + 28);
}

void SplashWindow::showEvent(QShowEvent* event) {
  Window::showEvent(event);
  if (!console_opened_) {
    console_opened_ = true;
    QMetaObject::invokeMethod(
        this, [this] { OpenConsole(); }, Qt::QueuedConnection);
  }
}

void SplashWindow::OpenConsole() {
  if (IsFinished()) return;
  console_ = new ServerConsoleWindow(*this, host_, options_);
  console_->setParent(this, Qt::Widget);
  console_->setGeometry(1, 1, width() - 2, height() - 2);
  console_->Create();
  if (console_ && !console_->IsFinished()) console_->show();
}

// --- the console

ServerConsoleWindow::ServerConsoleWindow(SplashWindow& frame, ConsoleHost& host, ConsoleStartOptions options)
    : frame_(frame),
      host_(host),
      options_(std::move(options)),
      settings_path_(SettingsFilePath(host.program_folder())) {
  setWindowTitle(QStringLiteral("服务器管理配置"));
  BuildControls();
  BuildMenus();
}

ServerConsoleWindow::~ServerConsoleWindow() {
  if (instance_lock_ >= 0) ::close(instance_lock_);
  if (daily_backup_) host_.context().daily_backup = nullptr;
}

void ServerConsoleWindow::SetNextBackupTime(const QDateTime& time) {
  next_backup_ = time;
  if (daily_backup_) {
    daily_backup_->Set(time.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString(), CurrentLocalTime());
  }
}

void ServerConsoleWindow::BuildControls() {
  header_ = Add<Canvas>(QStringLiteral("画板1"), QRect(0, 0, kHeaderWidth, kHeaderHeight));
  header_->SetBackground(kHeaderColor);
  auto* title = Add<QLabel>(QStringLiteral("透明标签1"), QRect(40, 8, 150, 20), header_);
  title->setText(QStringLiteral("服务器管理配置"));
  title->setStyleSheet(QStringLiteral("color: white; background: transparent"));
  const std::pair<QString, QString> buttons[] = {{QStringLiteral("超级按钮设置"), QStringLiteral("设置")},
                                                 {QStringLiteral("超级按钮最小化"), QStringLiteral("最小化")},
                                                 {QStringLiteral("超级按钮关闭"), QStringLiteral("关闭")}};
  int x = 238;
  for (const auto& [name, caption] : buttons) {
    auto* button = Add<Button>(name, QRect(x, 6, 26, 24), header_);
    button->setText(caption);
    button->setToolTip(caption);
    button->setStyleSheet(
        QStringLiteral("background: %1; color: white; border: none").arg(kHeaderColor.name()));
    x += 29;
  }
  badge_ = Add<Canvas>(QStringLiteral("画板2"), QRect(118, 44, 100, 32), header_);
  badge_->SetBackground(kHeaderColor);

  status_list_ = Add<ListView>(QStringLiteral("超级列表框1"), QRect(0, kListTop, 344, 306));
  ImageList images;
  images.Add(Dot(kGreen));
  images.Add(Dot(kGrey));
  images.Add(Dot(QColor(60, 130, 220)));
  images.Add(Dot(QColor(230, 40, 40)));
  status_list_->SetImageList(images);
  status_list_->SetColumns({QString(), QString(), QString()}, {28, 90, 220});
  status_list_->setHeaderHidden(true);
  for (int row = 0; row <= kMysqlRow; ++row) status_list_->AddItem(QString());

  output_list_ = Add<QListWidget>(QStringLiteral("列表框_输出"));
  output_list_->hide();
  // The console's layout has no place for the test-code button: it stays hidden, like the output list.
  auto* test_code = Add<QPushButton>(QStringLiteral("按钮3"));
  test_code->hide();
  balloon_ = Add<BalloonTip>(QStringLiteral("气球提示框1"));
  reminder_timer_ = Add<Timer>(QStringLiteral("时钟1提醒"));
  sms_timer_ = Add<Timer>(QStringLiteral("时钟启动短信来电"));

  connect(Find<Button>(QStringLiteral("超级按钮设置")), &QPushButton::clicked, this, [this] {
    auto* button = Find<Button>(QStringLiteral("超级按钮设置"));
    settings_menu_->popup(button->mapToGlobal(QPoint(0, button->height())));
  });
  connect(Find<Button>(QStringLiteral("超级按钮最小化")), &QPushButton::clicked, this,
          [this] { frame_.hide(); });
  connect(Find<Button>(QStringLiteral("超级按钮关闭")), &QPushButton::clicked, this,
          [this] { CloseByRule(); });
  // The header and its title drag the frame.
  const auto drag = [this](QEvent* event) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && frame_.windowHandle()) {
      frame_.windowHandle()->startSystemMove();
    }
    return false;
  };
  OnEvent(title, QEvent::MouseButtonPress, drag);
  connect(header_, &Canvas::MousePressed, this, [this](const QPoint&, Qt::MouseButton button) {
    if (button == Qt::LeftButton && frame_.windowHandle()) frame_.windowHandle()->startSystemMove();
  });
  connect(badge_, &Canvas::MousePressed, this, [this](const QPoint&, Qt::MouseButton button) {
    if (button == Qt::LeftButton) OnBadgePressed();
  });
  connect(status_list_, &ListView::ItemClicked, this, [this](int row, int) { OnStatusRowClicked(row); });
  connect(output_list_, &QListWidget::itemSelectionChanged, this, [this] { OnOutputLineSelected(); });
  connect(balloon_, &BalloonTip::LinkClicked, this,
          [this](const QString& command) { OnBalloonLink(command); });
  connect(reminder_timer_, &Timer::Tick, this, [this] { OnReminderTimer(); });
  connect(Find<QPushButton>(QStringLiteral("按钮3")), &QPushButton::clicked, this,
          [this] { OnSendTestCodeClicked(); });
  connect(sms_timer_, &Timer::Tick, this, [this] { OnSmsStartTimer(); });
}

void ServerConsoleWindow::BuildMenus() {
  settings_menu_ = new QMenu(this);
  settings_menu_->setObjectName(QStringLiteral("sz"));
  const auto item = [this](QMenu* menu, const QString& caption, auto handler) {
    QAction* action = menu->addAction(caption);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  item(settings_menu_, QStringLiteral("基本设置"),
       [this] { (new SettingsWindow(*this))->ShowModal(&frame_); });
  item(settings_menu_, QStringLiteral("服务器登录设置"), [this] { OpenMySqlAdmin(); });
  settings_menu_->addSeparator();
  item(settings_menu_, QStringLiteral("安装数据库"), [this] { InstallDatabaseFromMenu(); });
  item(settings_menu_, QStringLiteral("重写批处理文件"), [this] { RewriteConfigurationFromMenu(); });
  QMenu* database_menu = settings_menu_->addMenu(QStringLiteral("数据库其他操作"));
  database_menu->setObjectName(QStringLiteral("数据库其他操作"));
  item(database_menu, QStringLiteral("删除数据库"), [this] { DropDatabaseFromMenu(); });
  database_menu->addSeparator();
  // Built but never shown: company databases reach a server through the installation.
  item(database_menu, QStringLiteral("创建数据库"), [this] { OnCreateDatabaseMenu(); })->setVisible(false);
  item(database_menu, QStringLiteral("创建userAdmin库"), [this] {
    OnCreateRegisterDatabaseMenu();
  })->setVisible(false);
  item(database_menu, QStringLiteral("备份数据_userAdmin"), [this] {
    OnBackupUserAdminMenu();
  })->setVisible(false);
  database_menu->addSeparator();
  item(database_menu, QStringLiteral("恢复数据到..."), [this] { OnRestoreMenu(); })->setVisible(false);
  item(settings_menu_, QStringLiteral("卸载服务器"), [this] { UninstallServerFromMenu(); });
  switch_server_ = item(settings_menu_, QStringLiteral("切换服务器"), [this] { SwitchServerFromMenu(); });
  switch_server_->setCheckable(true);
  switch_server_->setVisible(false);
  settings_menu_->addSeparator();
  record_output_ = item(settings_menu_, QStringLiteral("记录输出信息"),
                        [this] { ProcessOutputLog().SetRecording(record_output_->isChecked()); });
  record_output_->setCheckable(true);
  push_switch_ = item(settings_menu_, QStringLiteral("启用信息推送"), [this] {
    // The action has flipped its check already; the switch reads the check as it was and flips it.
    push_switch_->setChecked(!push_switch_->isChecked());
    OnTogglePushMenu();
  });
  push_switch_->setCheckable(true);
  item(settings_menu_, QStringLiteral("关于本系统"), [this] { ShowAbout(); });

  tray_menu_ = new QMenu(this);
  tray_menu_->setObjectName(QStringLiteral("托盘右键"));
  item(tray_menu_, QStringLiteral("显示本窗口"), [this] { ToggleFromTray(); });
  item(tray_menu_, QStringLiteral("退出服务器管理"), [this] { CloseByRule(); });
}

void ServerConsoleWindow::OnSendTestCodeClicked() {
  const SmsServiceSettings services = LoadSmsServiceSettings(IniFile(settings_path_.string()));
  MessageBox(Text(SendConsoleTestCode(SmsGateway(services.hosts), services)));
}

void ServerConsoleWindow::OnCreate() {
  if (!TakeSingleInstanceLock()) {
    MessageBox(QStringLiteral("服务器管理配置已运行！"));
    if (options_.end_program) options_.end_program(1);
    return;
  }
  running_ = true;
  const IniFile settings(settings_path_.string());
  frame_.setStyleSheet(QString());
  SetRow(kAddressesRow, -1, Text(ListLocalAddresses()));

  // The push switch runs once with the opposite check, so that it ends where the file says.
  push_switch_->setChecked(settings.Read("odbc", "信息推送") != "真");
  OnTogglePushMenu();

  monitor_state_.maximum_online = LeadingInteger(settings.Read("sz", "在线数", "0"));
  monitor_state_.drawn_state = 0;
  daily_backup_ = std::make_shared<DailyBackupSchedule>();
  SetNextBackupTime(NextBackupTimeFrom(settings.Read("sz", "bf_time"), QDate::currentDate()));
  host_.context().daily_backup = MakeDailyBackupCheck(
      daily_backup_, host_.program_folder(), [](const std::string& text) { QueueNotice(Text(text)); });
  DrawServerBadge(0);
  // The row "Mysql状态" follows the supervisor: an unexpected exit and failing restarts show there;
  // once the server runs again the console's own connection is opened again, which the monitor's
  // badge reads.
  host_.SetDatabaseServerListener([this](const std::string& status, bool running) {
    if (running) {
      CheckMySqlConnection(std::string());
    } else {
      OnUiThread([this, status] { SetRow(kMysqlRow, kImageError, Text(status)); });
    }
  });
  StartStartupThread(StartupAttemptCount(settings));
  FillStatusList();

  RedrawHeader();
  tray_ = new QSystemTrayIcon(QIcon(QPixmap::fromImage(ProgramIcon())), this);
  tray_->setToolTip(QStringLiteral("vidazuro-host"));
  tray_->setContextMenu(tray_menu_);
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) ToggleFromTray();
  });
  if (QSystemTrayIcon::isSystemTrayAvailable()) tray_->show();

  notice_popup_ = new NoticePopupWindow(&frame_);
  notice_popup_->Create();

  ProcessOutputLog().OpenMonthlyFile(host_.program_folder(), std::time(nullptr));
  ProcessOutputLog().SetListener([this](const std::string&) {
    if (!output_sync_pending_.exchange(true)) {
      QMetaObject::invokeMethod(
          this, [this] { SyncOutputList(); }, Qt::QueuedConnection);
    }
  });
  reminder_timer_->SetPeriod(1000);
  if (options_.record_output) record_output_->trigger();

  if (options_.arguments.size() == 1) {
    if (settings.Read("sz", "bf_minform") == "真") frame_.hide();
  } else {
    RestartElevated(true);
  }
}

void ServerConsoleWindow::OnDestroy() {
  if (!running_) return;
  running_ = false;
  ProcessOutputLog().SetListener(nullptr);
  host_.SetDatabaseServerListener(nullptr);
  host_.StopThreads();
  host_.StopListener();
  ProcessOutputLog().CloseMonthlyFile();
  if (options_.messaging.stop_modem) options_.messaging.stop_modem();
  if (notice_popup_) notice_popup_->Destroy();
  if (tray_) tray_->hide();
  SaveServerSetting(host_.program_folder(), "sz", "runas", "");
}

void ServerConsoleWindow::OnResize() {
  header_->resize(width(), kHeaderHeight);
  badge_->move((width() - badge_->width()) / 2, badge_->y());
  status_list_->setGeometry(0, kListTop, width(), std::max(0, height() - kListTop));
  output_list_->setGeometry(0, kListTop + 24, width(), std::max(0, height() - kListTop - 24));
}

bool ServerConsoleWindow::TakeSingleInstanceLock() {
  // One console per program folder: a second would fight the first over the port and the server.
  const fs::path lock_path = host_.program_folder() / ".vidazuro-host.lock";
  instance_lock_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (instance_lock_ < 0) return false;
  if (flock(instance_lock_, LOCK_EX | LOCK_NB) != 0) {
    ::close(instance_lock_);
    instance_lock_ = -1;
    return false;
  }
  return true;
}

void ServerConsoleWindow::FillStatusList() {
  const QString captions[] = {QString(),
                              QStringLiteral("已连接数"),
                              QStringLiteral("本地内网Ip"),
                              QStringLiteral("服务器位置"),
                              QStringLiteral("数据库位置"),
                              QStringLiteral("Mysql状态")};
  for (int row = kConnectionsRow; row <= kMysqlRow; ++row) status_list_->SetText(row, captions[row], 1);
}

void ServerConsoleWindow::SetRow(int row, int image, const QString& value, const QString& caption) {
  status_list_->SetImage(row, image);
  status_list_->SetText(row, value, 2);
  if (!caption.isEmpty()) status_list_->SetText(row, caption, 1);
}

void ServerConsoleWindow::DrawServerBadge(int state) {
  OnUiThread([this, state] {
    const QString caption = QStringLiteral("服务器状态");
    const int width = badge_->TextWidth(caption) + 40;
    badge_->resize(width, 32);
    badge_->move((header_->width() - width) / 2, badge_->y());
    badge_->Clear();
    badge_->SetPen(kGrey);
    badge_->SetBrush(Qt::white);
    badge_->DrawPolygon(RoundedPolygon(QRect(0, 2, width - 1, 28), 25));
    badge_->SetBrush(LightColor(state));
    badge_->DrawPolygon(EllipsePolygon(QRect(6, 6, 20, 19)));
    badge_->SetTextColor(Qt::black);
    badge_->DrawText(31, 16 - badge_->TextHeight(caption) / 2, caption);
    SetTag(badge_, QString::number(state));
  });
}

int ServerConsoleWindow::DrawStatusRow(int state, const QString& caption, StatusRowRecord& row) {
  if (row.top == 0) row.top = next_row_top_ > 0 ? next_row_top_ : 44;
  row.height = kRowHeight;
  row.state = state;
  next_row_top_ = row.top + 26;
  bool known = false;
  for (auto& [shown, record] : status_rows_) known = known || record == &row;
  if (!known) status_rows_.emplace_back(caption, &row);
  for (auto& [shown, record] : status_rows_) {
    if (record == &row) shown = caption;
  }
  RedrawHeader();
  SetTag(header_, QString::number(state));
  return next_row_top_;
}

void ServerConsoleWindow::RedrawHeader() {
  header_->Clear();
  header_->DrawPicture(10, 10, ProgramIcon(), Qt::white);
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(9);
  header_->SetTextFont(font);
  const int width = header_->width();
  for (const auto& [caption, record] : status_rows_) {
    header_->SetPen(kRowOutline);
    header_->SetBrush(kHeaderColor);
    header_->DrawPolygon(RoundedPolygon(QRect(width - 75, record->top, 89, kRowHeight), 25));
    header_->SetBrush(LightColor(record->state));
    if (record->state == 1 || record->state == 2) header_->SetPen(LightColor(record->state));
    header_->DrawPolygon(EllipsePolygon(QRect(width - 70, record->top + 8, 5, 6)));
    header_->SetTextColor(Qt::white);
    header_->DrawText(width - 60, record->top + 11 - header_->TextHeight(caption) / 2, caption);
  }
}

bool ServerConsoleWindow::CheckMySqlConnection(const std::string& database) {
  const std::string version = host_.console_connection().Reopen(host_.ConsoleLogin(database));
  const MysqlFolders folders = LocateMySqlFolders(host_.program_folder(), host_.Settings().company_database);
  std::error_code ignored;
  const bool database_file =
      !folders.database_folder.empty() && fs::exists(folders.database_folder / "wxsj.ibd", ignored);
  OnUiThread([this, version, folders, database_file] {
    SetRow(kServerFolderRow, folders.server_folder.empty() ? -1 : kImageFound,
           Text(folders.server_folder.string()));
    SetRow(kDatabaseFolderRow, database_file ? kImageFound : -1, Text(folders.database_folder.string()));
    SetRow(kMysqlRow, -1,
           host_.console_connection().connected() ? QStringLiteral("已连接 (") + Text(version) + ")"
                                                  : QStringLiteral("未连接！"));
  });
  return !version.empty();
}

void ServerConsoleWindow::StartStartupThread(int attempts) {
  const bool prepare = host_.prepare_database_server() && prepare_pending_;
  prepare_pending_ = false;
  host_.RunThread([this, attempts, prepare] {
    if (prepare) ReportDatabaseServerStart();
    StartupSteps steps;
    steps.console_connected = [this] { return host_.console_connection().connected(); };
    steps.check_mysql = [this] { CheckMySqlConnection(std::string()); };
    steps.start_listener = [this] { return StartListenerFromThread(); };
    steps.arm_sms_timer = [this] { ArmSmsTimer(); };
    steps.wait = [this](std::chrono::milliseconds period) { return host_.Wait(period); };
    RunStartupThread(attempts, steps);
  });
}

void ServerConsoleWindow::ReportDatabaseServerStart() {
  std::string error;
  const DatabaseServerStart start = host_.PrepareDatabaseServer(error);
  const std::string line = DescribeDatabaseServerStart(start, host_.ManagedServer(), error);
  host_.Say(line);
  LogOutput(line);
}

bool ServerConsoleWindow::StartListenerFromThread() {
  std::string failure;
  if (host_.StartListener(failure)) {
    StartMonitor();
    return true;
  }
  LogOutput(failure);
  host_.Say(failure);
  OnUiThread([failure] { MessageBox(Text(failure)); });
  return false;
}

void ServerConsoleWindow::StartMonitor() {
  host_.StartMonitorOnce([this] {
    MonitorSteps steps;
    steps.read = [this] {
      return MonitorReading{host_.context().connections.Count(), host_.HttpConnectionCount(),
                            host_.ListenerStarted()};
    };
    steps.mysql_answers = [this] { return !host_.console_connection().ServerVersion().empty(); };
    steps.show_connections = [this](const std::string& text) {
      OnUiThread([this, text] { status_list_->SetText(kConnectionsRow, Text(text), 2); });
    };
    steps.save_maximum = [this](std::int64_t maximum) {
      SaveServerSetting(host_.program_folder(), "sz", "在线数", std::to_string(maximum));
    };
    steps.log = [](const std::string& line) { LogOutput(line); };
    steps.draw_badge = [this](int state) { DrawServerBadge(state); };
    steps.wait = [this](std::chrono::milliseconds period) { return host_.Wait(period); };
    RunMonitorThread(monitor_state_, steps);
  });
}

void ServerConsoleWindow::ArmSmsTimer() {
  OnUiThread([this] { sms_timer_->SetPeriod(100); });
}

void ServerConsoleWindow::OnSmsStartTimer() {
  sms_timer_->SetPeriod(0);
  const IniFile settings(settings_path_.string());
  if (sms_status_ == "启动成功" || settings.Read("短信", "起用短信") != "真") return;
  if (!options_.messaging.start_sms_device) return;
  sms_status_ = options_.messaging.start_sms_device();
  DrawStatusRow(StatusTextToState(sms_status_), QStringLiteral("短信设备"), sms_row_);
}

void ServerConsoleWindow::OnReminderTimer() {
  // Stopped during the tick, so that a long cycle never overlaps the next one.
  reminder_timer_->SetPeriod(0);
  const std::string state = host_.PushState();
  if (options_.messaging.reminder_timer) options_.messaging.reminder_timer(state);
  if (options_.messaging.sms_device_status) {
    const std::string status = options_.messaging.sms_device_status();
    if (status != sms_status_) {
      sms_status_ = status;
      DrawStatusRow(StatusTextToState(sms_status_), QStringLiteral("短信设备"), sms_row_);
    }
  }
  reminder_timer_->SetPeriod(1000);
}

void ServerConsoleWindow::OnTogglePushMenu() {
  status_list_->SetText(kPushRow, QString(), 2);
  const std::optional<std::string> state =
      SwitchPush(host_.PushState(), push_switch_->isChecked(), [](const std::string& question) {
        return MessageBox(Text(question), kButtonsYesNo | kIconQuestion) == kAnswerYes;
      });
  if (!state) return;
  if (*state == kPushStopped) {
    SetRow(kPushRow, kImageStopped, QString(), QStringLiteral("已停止推送"));
  } else {
    SetRow(kPushRow, kImageRunning, QString(), QStringLiteral("信息推送中.."));
  }
  host_.SetPushState(*state);
  push_switch_->setChecked(!push_switch_->isChecked());
  SaveServerSetting(host_.program_folder(), "odbc", "信息推送", push_switch_->isChecked() ? "真" : "假");
}

void ServerConsoleWindow::CloseByRule() {
  if (host_.context().connections.Count() >= 1) {
    const int answer = MessageBox(
        QStringLiteral(
            "您还有客户端连接着服务器，可以最小化至系统托盘里，是否确认要关闭服务器？\r\n\r\n 是： "
            "关闭本窗口。\r\n 否：最小化到系统托盘。\r\n 取消：取消此次操作。"),
        kButtonsYesNoCancel | kIconQuestion);
    if (answer == kAnswerNo) {
      frame_.hide();
      return;
    }
    if (answer != kAnswerYes) return;
  } else if (MessageBox(QStringLiteral("您确定要退出吗？"), kButtonsYesNo | kIconQuestion) != kAnswerYes) {
    return;
  }
  host_.StopListener();
  frame_.Destroy();
}

void ServerConsoleWindow::ToggleFromTray() {
  if (frame_.isVisible()) {
    frame_.hide();
    return;
  }
  frame_.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  frame_.show();
  frame_.setWindowState(frame_.windowState() & ~Qt::WindowMinimized);
  QTimer::singleShot(200, this, [this] {
    frame_.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    frame_.show();
    RestartElevated(false);
  });
}

void ServerConsoleWindow::RestartElevated(bool with_console) {
  const IniFile settings(settings_path_.string());
  if (!settings.Read("sz", "runas").empty()) {
    SaveServerSetting(host_.program_folder(), "sz", "runas", "2");
    return;
  }
  if (!WriteServerSetting(host_.program_folder(), "sz", "runas", "1")) return;
  // Nothing the host does here needs administrator rights, and a root restart would leave files in the
  // program folder that the operator's own account can no longer write. The run goes on as it is.
  const std::string note =
      "vidazuro-host 以当前用户运行：本机上的服务器管理不需要管理员权限，不以管理员身份重新启动。";
  LogOutput(note);
  if (with_console) host_.Say(note);
}

void ServerConsoleWindow::SyncOutputList() {
  output_sync_pending_ = false;
  const std::vector<std::string> lines = ProcessOutputLog().Lines();
  const bool stale = output_list_->count() > int(lines.size()) ||
                     (output_list_->count() > 0 && output_list_->item(0)->text() != Text(lines.front()));
  if (stale) output_list_->clear();
  for (std::size_t i = std::size_t(output_list_->count()); i < lines.size(); ++i) {
    output_list_->addItem(Text(lines[i]));
  }
  output_list_->scrollToBottom();
}

void ServerConsoleWindow::OnStatusRowClicked(int row) {
  switch (row) {
    case kPushRow:
      if (output_list_->isVisible()) {
        output_list_->hide();
      } else {
        SyncOutputList();
        output_list_->setGeometry(0, kListTop + 24, width(), std::max(0, height() - kListTop - 24));
        output_list_->show();
        output_list_->raise();
      }
      break;
    case kConnectionsRow:
      (new OnlineUsersWindow(host_.context()))->ShowModal(&frame_);
      break;
    case kServerFolderRow:
    case kDatabaseFolderRow: {
      const QString value = status_list_->Text(row, 2);
      int cut = value.lastIndexOf(QLatin1Char('/'));
      if (cut < 0) cut = value.lastIndexOf(QLatin1Char('\\'));
      if (cut >= 0) OpenExternal(value.left(cut + 1));
      break;
    }
    case kMysqlRow: {
      const QPoint place(status_list_->width() / 2, status_list_->y() + (row + 1) * 24);
      balloon_->ShowAt(mapToGlobal(place), MySqlBalloonText());
      break;
    }
    default:
      break;
  }
}

void ServerConsoleWindow::OnOutputLineSelected() {
  QListWidgetItem* line = output_list_->currentItem();
  if (!line) return;
  balloon_->ShowAtCursor(QStringLiteral("<a event=fz_>复制</a>") + line->text().toHtmlEscaped());
}

void ServerConsoleWindow::OnBalloonLink(const QString& command) {
  balloon_->Hide();
  if (command == QLatin1String("fz_")) {
    if (QListWidgetItem* line = output_list_->currentItem()) {
      QGuiApplication::clipboard()->setText(line->text().mid(3));
    }
  } else if (command == QStringLiteral("停止mysql")) {
    if (MessageBox(QStringLiteral("停止服务器，客户端将无法保存和使用数据库？"),
                   kButtonsYesNo | kIconQuestion) == kAnswerYes) {
      StopMySqlService();
    }
  } else if (command == QStringLiteral("启动mysql")) {
    StartMySqlService();
  } else if (command == QStringLiteral("管理mysql")) {
    OpenMySqlAdmin();
  }
}

void ServerConsoleWindow::ShowAbout() {
  MessageBox(QStringLiteral("版本： 2.30\r\n\r\n  更新日期：2021-12-11"), kButtonsOk | kIconInformation,
             QStringLiteral("关于本系统..."));
}

}  // namespace vz
