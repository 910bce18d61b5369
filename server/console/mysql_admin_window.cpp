/*
 * Shows the MySQL administration window of the server console: service state, stored login,
 * accounts and active connections, one tab each. The constructor builds the widgets and wires
 * their signals, OnCreate fills them from the host's settings, and OnResize lays them out. The
 * lists are queried when their tab is first opened. Save writes the login to the settings file and
 * hands it to the running host, which the connection test and both lists go through. Widgets are
 * found again by object name, so a name in a Find call has to match the one given to Add.
 */
#include "server/console/mysql_admin_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/tree_view.h"
#include "server/console/mysql_install_window.h"
#include "server/console/server_console_window.h"
#include "server/provisioning/mysql_admin.h"
#include "server/provisioning/mysql_installation.h"
#include "server/request/server_settings.h"

namespace vz {
using namespace ui;

namespace {

QString Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// Trims the text, so blanks pasted around an address or a name do not reach the settings. The
// window must hold a QLineEdit of that name, since the result of Find is used unchecked.
std::string BoxText(const Window& window, const QString& name) {
  return window.Find<QLineEdit>(name)->text().trimmed().toStdString();
}

}  // namespace

MySqlAdminWindow::MySqlAdminWindow(ServerConsoleWindow& console) : console_(console) {
  setWindowTitle(QStringLiteral("Mysql管理"));
  resize(460, 360);
  auto* tabs = Add<QTabWidget>(QStringLiteral("选择夹1"), QRect(6, 6, 448, 304));
  QWidget* general = new QWidget;
  QWidget* login = new QWidget;
  QWidget* accounts = new QWidget;
  QWidget* processes = new QWidget;
  // The order of these calls fixes the page numbers that OnPageChanged tests: accounts is page 2
  // and processes is page 3.
  tabs->addTab(general, QStringLiteral("常规 "));
  tabs->addTab(login, QStringLiteral("登录设置 "));
  tabs->addTab(accounts, QStringLiteral("安全设置"));
  tabs->addTab(processes, QStringLiteral("活动连接"));

  Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(10, 12, 420, 24), general)->setReadOnly(true);
  auto* link = Add<HypertextBox>(QStringLiteral("简单超文本框1"), QRect(10, 46, 420, 40), general);
  link->SetHypertext(QStringLiteral("<a event=安装服务器>开始安装服务器</a>"));

  auto* group = Add<QGroupBox>(QStringLiteral("分组框1"), QRect(8, 6, 426, 230), login);
  group->setTitle(QStringLiteral("设置登录服务器信息"));
  const std::pair<QString, QString> fields[] = {
      {QStringLiteral("服务器地址编辑框"), QStringLiteral("服务器地址：")},
      {QStringLiteral("登录名称编辑框"), QStringLiteral("登录名称(N)：")},
      {QStringLiteral("登录密码编辑框"), QStringLiteral("登录密码(P)：")},
      {QStringLiteral("端口编辑框"), QStringLiteral("服务器端口：")},
      {QStringLiteral("数据库编辑框"), QStringLiteral("数据库名称：")}};
  int y = 24;
  for (const auto& [name, caption] : fields) {
    // The label gets the box's name plus a suffix, which keeps the two names distinct for lookups.
    Add<QLabel>(name + QStringLiteral("标签"), QRect(12, y, 110, 24), group)->setText(caption);
    Add<QLineEdit>(name, QRect(126, y, 200, 24), group);
    y += 32;
  }
  Find<QLineEdit>(QStringLiteral("登录密码编辑框"))->setEchoMode(QLineEdit::Password);
  // Five rows of 32 from 24 leave y at 184, so the check box and the test button share the line
  // below the last field.
  Add<QCheckBox>(QStringLiteral("选择框1"), QRect(12, y, 300, 24), group);
  Add<QPushButton>(QStringLiteral("超级按钮测试连接"), QRect(330, y, 86, 26), group)
      ->setText(QStringLiteral("测试连接"));

  // Both lists start with an empty rectangle and get their size from OnResize.
  auto* account_list = Add<ListView>(QStringLiteral("超级列表框2"), QRect(), accounts);
  account_list->SetColumns(
      {QString(), QStringLiteral("主机"), QStringLiteral("用户名"), QStringLiteral("密码")},
      {20, 120, 140, 100});
  auto* process_list = Add<ListView>(QStringLiteral("超级列表框1"), QRect(), processes);
  process_list->SetColumns({QString(), QStringLiteral("连接名称(IP)"), QStringLiteral("用户名"),
                            QStringLiteral("数据库"), QStringLiteral("time"), QString()},
                           {20, 120, 90, 90, 50, 40});

  auto* save = Add<QPushButton>(QStringLiteral("按钮确定"), QRect(280, 320, 80, 28));
  save->setText(QStringLiteral("确定"));
  auto* cancel = Add<QPushButton>(QStringLiteral("按钮取消"), QRect(370, 320, 80, 28));
  cancel->setText(QStringLiteral("取消"));

  connect(Find<QPushButton>(QStringLiteral("超级按钮测试连接")), &QPushButton::clicked, this,
          [this] { TestConnection(); });
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
  connect(tabs, &QTabWidget::currentChanged, this, [this](int page) { OnPageChanged(page); });
  // The link's event name arrives here as the command, so this text has to equal the one in the
  // hypertext above.
  connect(link, &HypertextBox::LinkClicked, this, [this](const QString& command) {
    if (command == QStringLiteral("安装服务器")) (new MySqlInstallWindow(console_))->ShowModal(this);
  });
}

void MySqlAdminWindow::OnCreate() {
  ConsoleHost& host = console_.Host();
  const ServerSettings settings = host.Settings();
  const IniFile file(SettingsFilePath(host.program_folder()).string());
  Find<QLineEdit>(QStringLiteral("服务器地址编辑框"))
      ->setText(Text(file.Read("odbc", "server", "127.0.0.1")));
  Find<QLineEdit>(QStringLiteral("登录名称编辑框"))->setText(Text(settings.mysql_user));
  Find<QLineEdit>(QStringLiteral("登录密码编辑框"))->setText(Text(settings.mysql_password));
  Find<QLineEdit>(QStringLiteral("数据库编辑框"))->setText(Text(settings.company_database));
  Find<QLineEdit>(QStringLiteral("端口编辑框"))->setText(QString::number(settings.mysql_port));
  Find<QCheckBox>(QStringLiteral("选择框1"))
      ->setText(QStringLiteral("连接时含当前数据库：") + Text(settings.company_database));
  // Sampled once as the window opens. The status line and the test button do not follow a server
  // that starts or stops later.
  const bool running = host.ManagedServer().RunningPid().has_value();
  Find<QLineEdit>(QStringLiteral("编辑框1"))
      ->setText(QStringLiteral("后台服务状态：") +
                (running ? QStringLiteral(" 已启动") : QStringLiteral(" 已停止")));
  Find<QPushButton>(QStringLiteral("超级按钮测试连接"))->setEnabled(running);
}

void MySqlAdminWindow::OnResize() {
  auto* tabs = Find<QTabWidget>(QStringLiteral("选择夹1"));
  // At the initial 460 x 360 this gives 448 x 304, and the buttons below land at x 280 and 370, y
  // 320, the same places the constructor uses. Changing one set of numbers means changing the
  // other.
  tabs->setGeometry(6, 6, width() - 12, height() - 56);
  for (const QString& name : {QStringLiteral("超级列表框1"), QStringLiteral("超级列表框2")}) {
    auto* list = Find<ListView>(name);
    QWidget* page = list->parentWidget();
    // The tab pages can be smaller than the margins, so the size is held at zero or above.
    list->setGeometry(1, 2, std::max(0, page->width() - 2), std::max(0, page->height() - 6));
  }
  Find<QPushButton>(QStringLiteral("按钮确定"))->move(width() - 180, height() - 40);
  Find<QPushButton>(QStringLiteral("按钮取消"))->move(width() - 90, height() - 40);
}

// An empty list is the sign that it was not loaded yet. Accounts are asked for again on the next
// visit if the query failed or returned none. The process list keeps at least its total row after
// the first load, so coming back to the tab does not refresh it.
void MySqlAdminWindow::OnPageChanged(int page) {
  if (page == 2 && Find<ListView>(QStringLiteral("超级列表框2"))->ItemCount() == 0) ListMySqlAccounts();
  if (page == 3 && Find<ListView>(QStringLiteral("超级列表框1"))->ItemCount() == 0) ListMySqlProcesses();
}

void MySqlAdminWindow::TestConnection() {
  ConsoleHost& host = console_.Host();
  // With the box unticked the login is tried without a database, which separates a wrong login
  // from a missing database.
  const std::string database = Find<QCheckBox>(QStringLiteral("选择框1"))->isChecked()
                                   ? host.Settings().company_database
                                   : std::string();
  // The stored login is tested, not the boxes: only "确定" takes those.
  if (!TestMysqlConnection(host.ConsoleLogin(database)).empty()) {
    MessageBox(QStringLiteral("连接成功！"), kButtonsOk, QString(), this);
    return;
  }
  QString message = QStringLiteral("连接失败！0\r\n\r\n");
  // The extra line appears only when a database was part of the test and no folder for it is found
  // under the program folder.
  if (!database.empty() && LocateMySqlFolders(host.program_folder(), database).database_folder.empty()) {
    message += QStringLiteral("连接的数据库【") + Text(database) + QStringLiteral("】不存在！");
  }
  MessageBox(message, kButtonsOk, QString(), this);
}

void MySqlAdminWindow::Save() {
  ConsoleHost& host = console_.Host();
  const std::string user = BoxText(*this, QStringLiteral("登录名称编辑框"));
  // Read without BoxText because blanks at either end can belong to a password.
  const std::string password = Find<QLineEdit>(QStringLiteral("登录密码编辑框"))->text().toStdString();
  const std::string database = BoxText(*this, QStringLiteral("数据库编辑框"));
  const auto folder = host.program_folder();
  SaveServerSetting(folder, "odbc", "server", BoxText(*this, QStringLiteral("服务器地址编辑框")));
  SaveServerSetting(folder, "odbc", "database", database);
  SaveServerSetting(folder, "odbc", "name", user);
  SaveServerSetting(folder, "odbc", "password", password);
  // The file alone would not change the host already running, so the same values are handed to it
  // too. This comes before the check below, which is meant to see the new login.
  host.SetMysqlLogin(user, password, database);
  Find<QCheckBox>(QStringLiteral("选择框1"))
      ->setText(QStringLiteral("连接时含当前数据库：") + Text(database));
  console_.CheckMySqlConnection(std::string());
  Close();
}

void MySqlAdminWindow::ListMySqlAccounts() {
  auto* list = Find<ListView>(QStringLiteral("超级列表框2"));
  // Queried before the list is cleared. A failed query leaves the list empty, without a message.
  const auto accounts = vz::ListMysqlAccounts(console_.Host().ConsoleLogin(std::string()));
  list->ClearItems();
  if (!accounts) return;
  for (const MysqlAccountRow& account : *accounts) {
    const int row = list->AddItem(QString());
    list->SetText(row, Text(account.host), 1);
    list->SetText(row, Text(account.user), 2);
    // Only whether a password is set: the hash stays on the server.
    list->SetText(row, account.has_password ? QStringLiteral("******") : QString(), 3);
  }
}

void MySqlAdminWindow::ListMySqlProcesses() {
  auto* list = Find<ListView>(QStringLiteral("超级列表框1"));
  list->ClearItems();
  // Uses the console's existing connection, whereas the account list passes a login.
  const auto processes = vz::ListMysqlProcesses(console_.Host().console_connection());
  std::size_t count = 0;
  if (processes) {
    for (const MysqlProcessRow& process : *processes) {
      // The process id has no column of its own; it travels with the row as a number.
      const int row = list->AddItem(QString(), 0, -1, Text(process.id).toLongLong());
      list->SetText(row, Text(process.host), 1);
      list->SetText(row, Text(process.user), 2);
      list->SetText(row, Text(process.database), 3);
      list->SetText(row, Text(process.time), 4);
    }
    count = processes->size();
  }
  // Added even when the query failed, in which case the total reads 0. The count is taken from the
  // query result, so this row is not included in it.
  const int total = list->AddItem(QString());
  list->SetText(total, QStringLiteral("合计："), 1);
  list->SetText(total, QString::number(count), 2);
}

}  // namespace vz
