#include "server/console/create_database_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/dialogs.h"
#include "server/console/server_console_window.h"
#include "server/provisioning/company_account.h"
#include "server/provisioning/create_database_request.h"
#include "server/provisioning/template_hooks.h"

namespace vz {
using namespace ui;

CreateDatabaseWindow::CreateDatabaseWindow(ServerConsoleWindow& console) : console_(console) {
  setWindowTitle(QStringLiteral("创建数据库"));
  resize(360, 220);
  const struct {
    const char* label;
    const char* caption;
    const char* edit;
    int top;
  } rows[] = {{"标签1", "企业帐号", "编辑框帐号", 16},
              {"标签2", "手机号", "编辑框手机号", 48},
              {"标签3", "数据库名称", "编辑框数据库名称", 80}};
  for (const auto& row : rows) {
    Add<QLabel>(QString::fromUtf8(row.label), QRect(16, row.top, 80, 22))
        ->setText(QString::fromUtf8(row.caption));
    Add<QLineEdit>(QString::fromUtf8(row.edit), QRect(100, row.top, 240, 22));
  }
  auto* hint = Add<QLabel>(QStringLiteral("标签4"), QRect(16, 110, 328, 40));
  hint->setWordWrap(true);
  hint->setText(QStringLiteral("数据库名称如果为空，系统自动按rire_+企业帐号形式做为数据库名称"));
  auto* ok = Add<QPushButton>(QStringLiteral("按钮1"), QRect(140, 170, 80, 28));
  ok->setText(QStringLiteral("确定"));
  auto* busy = Add<QLabel>(QStringLiteral("透明标签1"), QRect(0, 0, 360, 220));
  busy->setText(QStringLiteral("数据库创建中..."));
  busy->setAlignment(Qt::AlignCenter);
  busy->setAttribute(Qt::WA_TranslucentBackground);
  busy->hide();
  connect(ok, &QPushButton::clicked, this, [this] { Create(); });
}

bool CreateDatabaseWindow::OnCanClose() {
  return Find<QLabel>(QStringLiteral("透明标签1"))->isHidden();
}

void CreateDatabaseWindow::Create() {
  auto* busy = Find<QLabel>(QStringLiteral("透明标签1"));
  busy->show();
  busy->raise();
  QCoreApplication::processEvents();

  CreateDatabaseRequest request;
  request.account = Find<QLineEdit>(QStringLiteral("编辑框帐号"))->text().toStdString();
  request.mobile = Find<QLineEdit>(QStringLiteral("编辑框手机号"))->text().toStdString();
  request.database = Find<QLineEdit>(QStringLiteral("编辑框数据库名称"))->text().toStdString();
  const ConsoleHost& host = console_.Host();
  CompanyDataOptions data;
  data.program_folder = host.program_folder();
  data.show_message = [this](const std::string& message) {
    MessageBox(QString::fromStdString(message), kButtonsOk, QString(), this);
  };
  CompanyDatabaseSetup setup;
  setup.root = host.ConsoleLogin({});
  setup.account_file = (host.program_folder() / std::string(kCompanyAccountFileName)).string();
  setup.hooks = CompanyDataHooks(std::move(data));
  setup.connection_cap = host.Settings().company_connections;
  const CreateDatabaseAnswer answer = CreateRegisteredCompanyDatabase(setup, request);

  MessageBox(QString::fromStdString(answer.message), kButtonsOk, QString(), this);
  // The busy label goes first: while it shows, the window refuses to close.
  busy->hide();
  if (answer.created) Close();
}

}  // namespace vz
