#include "server/console/mysql_install_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "platform/ui/dialogs.h"
#include "server/console/server_console_window.h"
#include "server/provisioning/managed_mariadb.h"
#include "server/provisioning/mysql_installation.h"

namespace vz {
namespace fs = std::filesystem;
using namespace ui;

namespace {

QString Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

}  // namespace

MySqlInstallWindow::MySqlInstallWindow(ServerConsoleWindow& console) : console_(console) {
  setWindowTitle(QStringLiteral("服务器安装"));
  resize(420, 260);
  auto* tabs = Add<QTabWidget>(QStringLiteral("选择夹1"), QRect(6, 6, 408, 206));
  QWidget* folders = new QWidget;
  QWidget* progress = new QWidget;
  tabs->addTab(folders, QStringLiteral("安装目录"));
  tabs->addTab(progress, QStringLiteral("安装"));
  Add<QLabel>(QStringLiteral("标签说明"), QRect(10, 8, 380, 22), folders)
      ->setText(QStringLiteral("(安装路径不能使用中文 ,建议默认安装)"));
  Add<QLabel>(QStringLiteral("标签安装目录"), QRect(10, 38, 70, 24), folders)
      ->setText(QStringLiteral("安装目录"));
  // The server always goes below the program folder, where the host looks for it.
  Add<QLineEdit>(QStringLiteral("编辑框安装目录"), QRect(84, 38, 300, 24), folders)->setReadOnly(true);
  Add<QLabel>(QStringLiteral("标签数据文件"), QRect(10, 70, 70, 24), folders)
      ->setText(QStringLiteral("数据文件"));
  Add<QLineEdit>(QStringLiteral("编辑框数据文件"), QRect(84, 70, 300, 24), folders)->setReadOnly(true);
  auto* warning = Add<QLabel>(QStringLiteral("标签警告"), QRect(10, 104, 380, 40), folders);
  warning->setText(QStringLiteral("警告：如果系统已安装了数据库，数据库中的内容被覆盖．"));
  warning->setWordWrap(true);
  Add<QLabel>(QStringLiteral("标签正在安装"), QRect(10, 10, 380, 22), progress)
      ->setText(QStringLiteral("正在安装服务器..."));
  Add<QLabel>(QStringLiteral("标签状态"), QRect(10, 40, 380, 22), progress);
  Add<QProgressBar>(QStringLiteral("进度条1"), QRect(10, 72, 380, 22), progress);
  auto* start = Add<QPushButton>(QStringLiteral("按钮开始安装"), QRect(314, 222, 100, 30));
  start->setText(QStringLiteral("开始安装"));
  connect(start, &QPushButton::clicked, this, [this] { BeginInstall(); });
}

void MySqlInstallWindow::OnCreate() {
  install_state_ = 0;
  if (FindMariadbProgram("mariadbd").empty() || FindMariadbProgram("mariadb-install-db").empty()) {
    MessageBox(QStringLiteral("安装文件【mariadbd】 不存在！"), kButtonsOk, QString(), this);
    QMetaObject::invokeMethod(
        this, [this] { Destroy(); }, Qt::QueuedConnection);
    return;
  }
  const ManagedMariadb server = console_.Host().ManagedServer();
  Find<QLineEdit>(QStringLiteral("编辑框安装目录"))->setText(Text(server.ServerFolder().string()));
  Find<QLineEdit>(QStringLiteral("编辑框数据文件"))->setText(Text(server.DataFolder().string()));
  Find<QLabel>(QStringLiteral("标签状态"))->clear();
}

bool MySqlInstallWindow::OnCanClose() {
  return install_state_ != 2;
}

void MySqlInstallWindow::ShowStep(const std::string& step) {
  Find<QLabel>(QStringLiteral("标签状态"))->setText(Text(step));
  auto* bar = Find<QProgressBar>(QStringLiteral("进度条1"));
  bar->setValue(bar->value() + 1);
  // The steps run on this thread; the window shows each as it comes.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MySqlInstallWindow::BeginInstall() {
  auto* status = Find<QLabel>(QStringLiteral("标签状态"));
  status->setText(QStringLiteral("开始检测..."));
  ConsoleHost& host = console_.Host();
  const ManagedMariadb server = host.ManagedServer();
  const std::string database = host.Settings().company_database;
  std::error_code ignored;
  if (fs::is_directory(server.DataFolder() / "mysql", ignored) &&
      !LocateMySqlFolders(host.program_folder(), database).database_folder.empty()) {
    std::string error;
    if (!server.WriteConfiguration(error)) status->setText(Text(error));
    MessageBox(QStringLiteral("服务器已存在\r\n\r\n请返回并重新操作【启动服务器】"), kButtonsOk,
               QStringLiteral("提示"), this);
    Destroy();
    return;
  }
  auto* tabs = Find<QTabWidget>(QStringLiteral("选择夹1"));
  auto* bar = Find<QProgressBar>(QStringLiteral("进度条1"));
  auto* button = Find<QPushButton>(QStringLiteral("按钮开始安装"));
  tabs->setCurrentIndex(1);
  bar->setRange(0, 4);
  bar->setValue(0);
  button->setEnabled(false);
  install_state_ = 2;
  setCursor(Qt::BusyCursor);

  std::string error;
  const bool installed =
      host.InstallManagedServer([this](const std::string& step) { ShowStep(step); }, error);
  unsetCursor();
  button->setEnabled(true);
  if (!installed) {
    install_state_ = 0;
    tabs->setCurrentIndex(0);
    MessageBox(Text(error), kButtonsOk | kIconError, QString(), this);
    return;
  }
  install_state_ = 1;
  console_.CheckMySqlConnection(std::string());
  Close();
}

}  // namespace vz
