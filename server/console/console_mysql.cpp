// The console's care of the host's MariaDB server: the menu items, the balloon links of the status
// row "Mysql状态" and the badge.
#include <QTimer>

#include "common/ini_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialogs.h"
#include "server/console/mysql_admin_window.h"
#include "server/console/mysql_install_window.h"
#include "server/console/server_console_window.h"
#include "server/request/output_log.h"
#include "server/request/server_settings.h"

namespace vz {
namespace fs = std::filesystem;
using namespace ui;

namespace {

QString Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// A failure's own text, with the server's reason below it when there is one.
QString WithReason(const QString& message, const std::string& reason) {
  return reason.empty() ? message : message + QStringLiteral("\r\n\r\n") + Text(reason);
}

}  // namespace

bool ServerConsoleWindow::WriteMySqlConfiguration() {
  std::string error;
  if (!host_.ManagedServer().WriteConfiguration(error)) {
    LogOutput(error);
    return false;
  }
  // The host changes no firewall; it tells the operator which rule the listener needs.
  const std::string rule = FirewallRuleReport(kListenerPort);
  LogOutput(rule);
  host_.Say(rule);
  return true;
}

// Start and stop need the server's configuration file; it is written first when the server's data
// folder exists without one. False (after telling why) when the server cannot be run.
bool ServerConsoleWindow::EnsureMySqlConfiguration() {
  const ManagedMariadb server = host_.ManagedServer();
  std::error_code ignored;
  if (fs::is_regular_file(server.ConfigFile(), ignored)) return true;
  if (!fs::is_directory(server.DataFolder() / "mysql", ignored)) {
    MessageBox(QStringLiteral("服务器目录不存在！"));
    return false;
  }
  if (!WriteMySqlConfiguration()) {
    MessageBox(QStringLiteral("写批处理文件失败！"));
    return false;
  }
  return true;
}

void ServerConsoleWindow::StartMySqlService() {
  if (!EnsureMySqlConfiguration()) return;
  std::string error;
  (void)host_.StartManagedServer(error);
  if (!CheckMySqlConnection(std::string()))
    MessageBox(WithReason(QStringLiteral("mysql 服务器启动失败！"), error));
}

void ServerConsoleWindow::StopMySqlService() {
  if (!EnsureMySqlConfiguration()) return;
  std::string error;
  (void)host_.StopManagedServer(error);
  if (CheckMySqlConnection(std::string()))
    MessageBox(WithReason(QStringLiteral("mysql 服务器停止失败！"), error));
}

void ServerConsoleWindow::InstallDatabaseFromMenu() {
  const std::string database = host_.Settings().company_database;
  const MysqlFolders folders = LocateMySqlFolders(host_.program_folder(), database);
  if (!folders.error.empty()) {
    MessageBox(QStringLiteral("数据库安装失败：\r\n\r\n  ") + Text(folders.error));
    return;
  }
  QString question = QStringLiteral("是否现在安装数据库 [") + Text(database) + QStringLiteral("] 吗？");
  if (!folders.database_folder.empty())
    question += QStringLiteral("如果数据库已存在将会被复盖，请小心操作！");
  if (MessageBox(question, kButtonsYesNo | kIconQuestion) != kAnswerYes) return;
  const auto dump = OpenFileDialog(QString(), QStringLiteral("恢复文件(*.sql)|*.sql"),
                                   Text((host_.program_folder() / "qv.sql").string()), &frame_);
  if (!dump || dump->isEmpty()) return;
  std::string error;
  if (InstallSqlFile(host_.Installation(), dump->toStdString(), error)) {
    MessageBox(QStringLiteral("数据库安装成功！"));
  } else {
    MessageBox(Text(error), kButtonsOk | kIconError, QStringLiteral("安装失败"));
  }
  CheckMySqlConnection(std::string());
}

void ServerConsoleWindow::RewriteConfigurationFromMenu() {
  // The host's server always lives below the program folder; its data folder must be there.
  const ManagedMariadb server = host_.ManagedServer();
  std::error_code ignored;
  if (!fs::is_directory(server.DataFolder() / "mysql", ignored)) {
    MessageBox(QStringLiteral("MYSQL目录不正确！\r\n\r\n  ") + Text(server.DataFolder().string()));
    return;
  }
  if (WriteMySqlConfiguration()) MessageBox(QStringLiteral("批处理文件生成成功！"));
}

void ServerConsoleWindow::UninstallServerFromMenu() {
  if (MessageBox(QStringLiteral("确定要卸载服务器吗？"), kButtonsYesNo | kIconQuestion) != kAnswerYes) return;
  const ManagedMariadb server = host_.ManagedServer();
  std::error_code ignored;
  if (!fs::is_regular_file(server.ConfigFile(), ignored)) {
    MessageBox(QStringLiteral("服务批处理文件不存在，请重新安装配置文件！"), kButtonsOk | kIconInformation,
               QStringLiteral("提示"));
    return;
  }
  std::string error;
  (void)host_.StopManagedServer(error);
  if (CheckMySqlConnection(std::string())) {
    MessageBox(QStringLiteral("服务器未能正常停止！"), kButtonsOk | kIconInformation,
               QStringLiteral("停止服务器失败"));
    return;
  }
  // The data stay; only the configuration goes, as the service did.
  fs::remove(server.ConfigFile(), ignored);
  MessageBox(QStringLiteral("服务器卸载成功！"));
}

void ServerConsoleWindow::DropDatabaseFromMenu() {
  const std::string database = host_.Settings().company_database;
  if (MessageBox(QStringLiteral("请确认要删除数据库 [") + Text(database) +
                     QStringLiteral("] 吗？\r\n\r\n删除后不能恢复，请慎重！"),
                 kButtonsYesNo | kIconQuestion) != kAnswerYes) {
    return;
  }
  if (TestMysqlConnection(host_.ConsoleLogin(std::string())).empty()) {
    MessageBox(QStringLiteral("连接Mysql服务器失败！"));
    return;
  }
  std::string error;
  if (DropCompanyDatabase(host_.console_connection(), database, error)) {
    MessageBox(QStringLiteral("数据库已删除！"), kButtonsOk, QStringLiteral("成功"));
  } else {
    MessageBox(QStringLiteral("数据库删除出错！\r\n\r\n  ") + Text(error), kButtonsOk,
               QStringLiteral("失败"));
  }
  host_.console_connection().Close();
}

void ServerConsoleWindow::OpenMySqlAdmin() {
  (new MySqlAdminWindow(*this))->ShowModal(&frame_);
}

void ServerConsoleWindow::OpenMySqlInstall() {
  (new MySqlInstallWindow(*this))->ShowModal(&frame_);
}

QString ServerConsoleWindow::MySqlBalloonText() {
  QString text = QStringLiteral("<table><tr>");
  text += host_.console_connection().connected()
              ? QStringLiteral("<td><a event=停止mysql>停止Mysql服务器</a></td>")
              : QStringLiteral("<td><a event=启动mysql>启动Mysql服务器</a></td>");
  text += QStringLiteral("<td><a event=管理mysql>管理mysql</a></td>");
  text += QStringLiteral("</tr><tr ><td colspan=2>Mysql后台系统服务状态：");
  text += host_.ManagedServer().RunningPid() ? QStringLiteral(" 已启动") : QStringLiteral(" 已停止");
  text += QStringLiteral("</td></tr></table>");
  return text;
}

void ServerConsoleWindow::OnBadgePressed() {
  const QString state = Tag(badge_);
  if (state == QLatin1String("2")) {
    if (MessageBox(QStringLiteral("您确定要停止服务器吗？"), kButtonsYesNo | kIconQuestion) == kAnswerYes) {
      host_.StopListener();
    }
  } else if (state == QLatin1String("1")) {
    if (CheckMySqlConnection(std::string())) return;
    const MysqlFolders folders =
        LocateMySqlFolders(host_.program_folder(), host_.Settings().company_database);
    if (folders.database_folder.empty()) {
      if (MessageBox(
              QStringLiteral("服务器没有正确安装，是否现在安装？\r\n\r\n警告：如果已安装过数据库会被覆盖！"),
              kButtonsYesNo | kIconQuestion) == kAnswerYes) {
        OpenMySqlInstall();
      }
    } else if (WriteMySqlConfiguration()) {
      std::string error;
      if (!host_.StartManagedServer(error)) LogOutput(error);
      CheckMySqlConnection(std::string());
    } else {
      MessageBox(QStringLiteral("写批处理文件失败！"));
    }
  } else {
    StartStartupThread(1);
  }
}

void ServerConsoleWindow::SwitchServerFromMenu() {
  // The action has flipped its check; the question decides whether it stays flipped.
  switch_server_->setChecked(!switch_server_->isChecked());
  if (MessageBox(QStringLiteral("您确定要切换服务器类型吗？"), kButtonsYesNo | kIconQuestion) != kAnswerYes)
    return;
  host_.StopListener();
  switch_server_->setChecked(!switch_server_->isChecked());
  SaveServerSetting(host_.program_folder(), "odbc", "服务器类型", switch_server_->isChecked() ? "真" : "假");
  QTimer::singleShot(1000, this, [this] { StartStartupThread(1); });
}

}  // namespace vz
