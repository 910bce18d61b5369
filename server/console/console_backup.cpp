// The console's backup and restore commands of the submenu "数据库其他操作".
#include <QGuiApplication>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "server/console/server_console_window.h"
#include "server/provisioning/backup_archive.h"
#include "server/provisioning/backup_download.h"
#include "server/provisioning/company_migrations.h"

namespace vz {
namespace fs = std::filesystem;
using namespace ui;

namespace {

// Shows the wait cursor for as long as it lives.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// How long the register's backup waits for another's hold on the register database.
constexpr int kConsoleBackupLockWaitSeconds = 10;

QString Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

}  // namespace

void ServerConsoleWindow::OnBackupUserAdminMenu() {
  MysqlConnection connection;
  if (!connection.Connect(host_.ConsoleLogin("useradmin"))) {
    MessageBox(QStringLiteral("连接mysql失败"));
    return;
  }
  const fs::path folder =
      host_.program_folder() / "backup" / FormatDateText(std::chrono::system_clock::now(), 0);
  std::error_code error;
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder, error)) return;
  std::string answer;
  {
    WaitCursor wait;
    // The same lock a desk's download of this database's backup holds over its snapshot.
    const MigrationLockHold lock(connection, "useradmin", kConsoleBackupLockWaitSeconds);
    answer = lock.taken()  ? WriteBackupArchive(connection, (folder / "c1.qvk").string(), "useradmin",
                                                ServerExportFolder(connection, host_.program_folder()))
             : lock.busy() ? "数据库 useradmin 正由 " + lock.holder() + " 使用，请稍后再备份"
                           : lock.error();
  }
  MessageBox(answer.empty() ? QStringLiteral("备份成功！") : Text(answer));
}

void ServerConsoleWindow::OnRestoreMenu() {
  const std::optional<QString> name = InputBox(QStringLiteral("输入需要恢复数据的数据库名称"), QString(),
                                               QStringLiteral("useradmin"), &frame_);
  if (!name || name->isEmpty()) return;
  const std::optional<QString> archive =
      OpenFileDialog(QString(), QStringLiteral("恢复文件(*.qvk)|*.qvk|1.0文件(*.wak)|*.wak"),
                     Text((host_.program_folder() / "backup").string()), &frame_);
  if (!archive || archive->isEmpty()) return;
  const std::string database = name->toStdString();
  std::string answer;
  {
    WaitCursor wait;
    MysqlConnection connection;
    // The restore's own link, which a hold on the database does not keep out: the restore judges the
    // hold itself.
    MysqlSettings login = host_.ConsoleLogin(database);
    login.restore_own = true;
    // The database becomes part of the restore's statements: a plain name only.
    if (!IsPlainIdentifier(database) || !connection.Connect(login)) {
      answer = "连接Mysql失败！";
    } else {
      answer = RestoreCompanyArchive(archive->toStdString(), database, host_.ConsoleLogin(database),
                                     ServerExportFolder(connection, host_.program_folder()));
    }
  }
  MessageBox(answer.empty() ? QStringLiteral("恢复成功") : Text(answer));
}

}  // namespace vz
