#include "server/provisioning/backup_download.h"

#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/base64.h"
#include "common/json_object.h"
#include "common/staff_rights.h"
#include "common/text.h"
#include "server/mysql/company_account_file.h"
#include "server/provisioning/backup_archive.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/managed_mariadb.h"
#include "server/provisioning/restore_hold.h"
#include "server/request/company_readiness.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"
#include "server/request/request_message.h"
#include "server/request/staff_table_wait.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

std::tm Today() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return parts;
}

// "bf_2021_12_11": the batch of the pictures the server chose today.
std::string TodaysBatchName() {
  const std::tm today = Today();
  return "bf_" + std::to_string(today.tm_year + 1900) + "_" + std::to_string(today.tm_mon + 1) + "_" +
         std::to_string(today.tm_mday);
}

std::string TodayText() {
  return FormatDateText(std::chrono::system_clock::now(), 0);
}

// The base name of a name from outside, over both separators; empty for "." and "..".
std::string BaseName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
  if (base == "." || base == ".." || base.find('\0') != std::string::npos) return {};
  return base;
}

std::vector<std::string> SplitNames(std::string_view list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(',', start), list.size());
    names.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// A folder of this request alone inside the staging folder, removed when the request ends, so that
// two downloads of one database at the same moment never share an archive.
class RequestFolder {
 public:
  explicit RequestFolder(const fs::path& staging) {
    std::string pattern = (staging / ".downback-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~RequestFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  RequestFolder(const RequestFolder&) = delete;
  RequestFolder& operator=(const RequestFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::optional<std::string> ReadWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// How long a backup waits for its database's migrations under way, as a login does.
constexpr std::chrono::seconds kBackupWaitForUpgrade{10};

// A company database this host serves is backed up only while it is served: not while a restore puts
// its tables back or its migrations run, when an archive would hold tables of two moments or rows under
// older rules. "" when it may be backed up, else the reason, as a login would hear it.
std::string NotServedReason(const RequestContext& context, const std::string& database) {
  if (!CompanyAccountFile((context.program_folder / std::string(kCompanyAccountFileName)).string())
           .Find(database))
    return {};
  return Readiness().AwaitServed(database, kBackupWaitForUpgrade);
}

// Writes the archive holding the database's migration lock over its snapshot: another host's migrations
// are waited for as a login waits, and then answered as a login is.
std::string WriteCompanyArchive(MysqlConnection& connection, const std::string& archive,
                                const std::string& database, const fs::path& export_folder,
                                std::vector<FailedBackupTable>* failed = nullptr) {
  const MigrationLockHold lock(connection, database, static_cast<int>(kBackupWaitForUpgrade.count()));
  if (lock.busy()) return std::string(kDatabaseUpgradingText);
  if (!lock.taken()) return lock.error();
  return WriteBackupArchive(connection, archive, database, export_folder, failed);
}

// Why the host's own link into a database did not open: a restore's hold that came meanwhile, as a login
// hears it, or the server's refusal.
std::string ConnectFailure(const MysqlConnection& mysql) {
  return mysql.error_number() == MysqlConnection::kLinkRefused ? mysql.error() : "连接Mysql失败。";
}

// The host's administrator login of the settings, into the database.
MysqlSettings AdministratorLogin(const RequestContext& context, const std::string& database) {
  MysqlSettings login;
  login.port = context.settings.mysql_port;
  login.user = context.settings.mysql_user;
  login.password = context.settings.mysql_password;
  login.database = database;
  return login;
}

struct Download {
  std::string failure;
  fs::path file;  // the file to send; empty: the reply names the database and carries no content
};

class BackupDownload {
 public:
  BackupDownload(const RequestContext& context, std::string_view request)
      : context_(context),
        database_(ExtractField(request, "datebase")),
        type_(ExtractField(request, "type")),
        names_(ExtractField(request, "imgname")),
        alias_(ExtractField(request, "alias")),
        count_(ExtractField(request, "count")),
        delete_sources_(ExtractField(request, "delete") == "1"),
        staging_(context.program_folder / std::string(kExportFolder) / database_) {}

  std::string Run() {
    Download result = Serve();
    if (!result.failure.empty()) {
      LogOutput(result.failure);
      return BuildReply("300", result.failure, "", true);
    }
    JsonObject sent;
    if (result.file.empty()) {
      sent.SetText("filename", database_);
      sent.SetText("img", "");
    } else {
      sent.SetText("filename", result.file.filename().string());
      sent.SetText("img", EncodeBase64(ReadWholeFile(result.file).value_or("")));
    }
    return BuildReply("200", "", sent.ToJson(), true);
  }

 private:
  Download Serve() {
    // The database names a folder and the root connection's database: a plain name only.
    if (!IsPlainIdentifier(database_)) return {"连接Mysql失败。", {}};
    // A backup waits a moment for a restore or migrations under way, as a login does, before its link
    // reads the hold.
    if (type_ == "back") {
      if (std::string refusal = NotServedReason(context_, database_); !refusal.empty()) return {refusal, {}};
    }
    if (type_ == "updatepic" || names_.empty()) {
      if (!mysql_.Connect(AdministratorLogin(context_, database_))) return {ConnectFailure(mysql_), {}};
      // updatepic writes on it at a peer's request: stored as sent or not at all.
      mysql_.set_check_stored_values(true);
    }
    std::error_code error;
    fs::create_directories(staging_, error);
    work_.emplace(staging_);
    const RequestFolder& work = *work_;
    if (type_ == "back") {
      if (work.path().empty()) return {"创建临时备份目录失败！", {}};
      const fs::path archive = work.path() / (database_ + TodayText() + ".qvk");
      std::string failure = WriteCompanyArchive(mysql_, archive.string(), database_,
                                                ServerExportFolder(mysql_, context_.program_folder));
      return {std::move(failure), archive};
    }
    if (type_ == "pic") return Pictures(work.path());
    if (type_ == "updatepic") {
      if (!mysql_.Execute(" update pic set S1 = '" + TodayText() +
                          "' where ID >= 0 order by ID desc limit 1"))
        return {mysql_.error(), {}};
      fs::remove_all(staging_ / TodaysBatchName(), error);
      return {};
    }
    return {"type无标志-" + type_, {}};
  }

  Download Pictures(const fs::path& work) {
    if (work.empty()) return {"压缩文件失败", {}};
    std::error_code error;
    fs::path batch = work / "batch";
    bool chosen_by_server = false;
    if (!alias_.empty()) {
      const std::string alias = BaseName(alias_);
      if (alias.empty()) return {"复制出文件失败—" + alias_, {}};
      batch = staging_ / "旧图片整理" / alias;
    } else if (names_.empty()) {
      // The offset is spliced as a number; anything else leaves the limit without one, which the
      // server refuses as it would refuse the text.
      const bool number = !count_.empty() && count_.find_first_not_of("0123456789") == std::string::npos;
      const std::string offset = number ? count_ : std::string();
      auto rows =
          mysql_.Query("SELECT * FROM pic WHERE ID > (SELECT  ID FROM pic ORDER BY S1 DESC LIMIT 1) limit " +
                       offset + " , 20");
      if (!rows) return {mysql_.error(), {}};
      std::string joined;
      for (std::size_t row = 0; row < rows->rows.size(); ++row) {
        const std::string path = rows->Get(row, "LJ").value_or("");
        const std::size_t slash = path.rfind('\\');
        if (row > 0) joined += ',';
        joined += slash == std::string::npos ? path : path.substr(slash + 1);
      }
      names_ = joined;
      batch = staging_ / TodaysBatchName();
      chosen_by_server = true;
    }
    fs::create_directories(batch, error);

    const fs::path source_folder = context_.program_folder / "pic" / database_;
    std::vector<fs::path> copied;
    for (const std::string& listed : SplitNames(names_)) {
      const std::string name = BaseName(listed);
      if (name.empty() || !fs::is_regular_file(source_folder / name, error)) continue;
      fs::copy_file(source_folder / name, batch / name, fs::copy_options::overwrite_existing, error);
      if (error) return {"复制出文件失败—" + name, {}};
      copied.push_back(source_folder / name);
    }
    const fs::path archive = work / (database_ + "_pic.zip");
    if (!CompressFolder(batch, archive)) return {"压缩文件失败", {}};
    // The pictures leave the server only once their archive is complete.
    if (delete_sources_) {
      for (const fs::path& source : copied) {
        if (!fs::remove(source, error) && fs::exists(source)) {
          LogOutput("删除文件失败—" + source.filename().string());
        }
      }
    }
    if (chosen_by_server || alias_.empty()) fs::remove_all(batch, error);
    return {{}, archive};
  }

  const RequestContext& context_;
  std::string database_, type_, names_, alias_, count_;
  bool delete_sources_;
  fs::path staging_;
  MysqlConnection mysql_;
  // Holds the archive to send until the reply is made.
  std::optional<RequestFolder> work_;
};

}  // namespace

fs::path ServerExportFolder(MysqlConnection& connection, const fs::path& program_folder) {
  auto result = connection.Query("select @@secure_file_priv");
  if (result && !result->rows.empty() && !result->rows[0].empty() && result->rows[0][0] &&
      !result->rows[0][0]->empty()) {
    return fs::path(*result->rows[0][0]);
  }
  return program_folder / std::string(kExportFolder);
}

std::string BackupDownloadHandler::DownloadBackup(std::string_view request) {
  return BackupDownload(context(), request).Run();
}

std::string BackupDownloadHandler::BackUpOwnDatabase(const ConnectionRecord& record) {
  const std::string& database = record.database_name;
  const auto refused = [&](const std::string& why) {
    LogOutput(why);
    return BuildReply("300", why, "", true);
  };
  if (!IsPlainIdentifier(database)) return refused("连接Mysql失败。");
  if (std::string refusal = NotServedReason(context(), database); !refusal.empty()) return refused(refusal);
  MysqlConnection mysql;
  if (!mysql.Connect(AdministratorLogin(context(), database))) return refused(ConnectFailure(mysql));
  const fs::path staging = context().program_folder / std::string(kExportFolder) / database;
  std::error_code error;
  fs::create_directories(staging, error);
  const RequestFolder work(staging);
  if (work.path().empty()) return refused("创建临时备份目录失败！");
  const fs::path archive = work.path() / (database + TodayText() + ".qvk");
  std::vector<FailedBackupTable> failed;
  const std::string failure = WriteCompanyArchive(
      mysql, archive.string(), database, ServerExportFolder(mysql, context().program_folder), &failed);
  if (!failure.empty()) return refused(failure);
  JsonObject sent;
  sent.SetText("filename", archive.filename().string());
  sent.SetText("img", EncodeBase64(ReadWholeFile(archive).value_or("")));
  std::string list;
  for (const FailedBackupTable& table : failed) {
    JsonObject item;
    item.SetText("table", table.table);
    item.SetText("reason", table.reason);
    list += (list.empty() ? "" : ",") + item.ToJson();
  }
  sent.SetJson("failed", "[" + list + "]");
  return BuildReply("200", "", sent.ToJson(), true);
}

namespace {

// Whether the logged-in operator holds the desk's restore right, read from the staff row as the desk
// reads it; nothing when the row cannot be read. A staff table another link holds locked is waited for
// a few seconds only (StaffTableWaitRanOut tells that failure).
std::optional<bool> MayRestore(MysqlConnection& link, const std::string& staff_id) {
  auto staff = link.QueryStreamOwn(
      BoundedStaffTableRead("select ID, QX from ygsj where ID = '" + link.Escape(staff_id) + "'"));
  if (!staff) return std::nullopt;
  if (!staff->Next()) return staff->failed() ? std::nullopt : std::optional<bool>(false);
  const long long id = LeadingInteger(std::string(staff->value(0).value_or("0")));
  const std::string rights(staff->value(1).value_or(""));
  while (staff->Next()) {
  }
  if (staff->failed()) return std::nullopt;
  return RightsGrant(kRestoreRight, RightsOfStaff(id, rights));
}

// The migrations a restored archive's record names, each one this host knows; nothing when one is not.
std::optional<std::vector<std::string>> KnownMigrations(std::string_view list, std::string& unknown) {
  const std::vector<std::string_view> known = CompanyMigrationNames();
  std::vector<std::string> names;
  for (std::size_t start = 0; start < list.size();) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (std::string name = Trim(list.substr(start, comma - start)); !name.empty()) {
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        unknown = name;
        return std::nullopt;
      }
      names.push_back(std::move(name));
    }
    start = comma + 1;
  }
  return names;
}

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// `hold` before the restore's first table is emptied, `restored` once every table is back: the hold is
// written in the database for every host to read, and only the desk whose hold is in place may have its
// restored rows migrated. A desk without the restore right gets neither.
std::string BackupDownloadHandler::MigrateRestoredOwnDatabase(const ConnectionRecord& record,
                                                              std::string_view request) {
  const std::string database = Lowered(record.database_name);
  if (!IsPlainIdentifier(database) || record.mysql == nullptr)
    return BuildReply("400", "没有登录公司数据库！");
  const std::string stage = ExtractField(request, kRestoreStageField);
  if (stage != kRestoreHoldStage && stage != kRestoredStage && stage != kRestoreKeysStage)
    return BuildReply("400", "恢复的步骤不明：" + stage);
  const std::optional<bool> may = MayRestore(*record.mysql, record.user_id);
  if (!may && StaffTableWaitRanOut(*record.mysql))
    return BuildReply("400", StaffTableLockedRefusal(context(), record.database_name, record.connection_id));
  if (!may) return BuildReply("400", record.mysql->error());
  if (!*may) return BuildReply("400", std::string(kRestoreRefusedNoRightText));
  const MysqlSettings administrator = AdministratorLogin(context(), database);
  if (stage == kRestoreHoldStage) {
    const std::string refused =
        TakeRestoreHold(administrator, database, record.connection_id, record.mysql->server_connection_id());
    if (!refused.empty()) return BuildReply("400", refused);
    Readiness().Hold(database, record.connection_id);
    return BuildReply("200", "");
  }
  if (stage == kRestoreKeysStage) {
    std::vector<std::string> keys;
    for (std::string& key : SplitAtCommas(ExtractField(request, kRestoreKeysField)))
      if (!key.empty()) keys.push_back(std::move(key));
    if (!AddArchiveKeysToHold(database, record.connection_id, keys))
      return BuildReply("400", "此连接没有开始恢复数据库，不能交来备份中的保存标识！");
    return BuildReply("200", "");
  }
  std::string unknown;
  const std::optional<std::vector<std::string>> names =
      KnownMigrations(ExtractField(request, kRestoredRecordField), unknown);
  if (!names) return BuildReply("400", "恢复的升级记录中有本主机不知道的步骤：" + unknown);
  if (std::string refused = MarkRestoreMigrating(administrator, database, record.connection_id);
      !refused.empty())
    return BuildReply("400", refused);
  // The saves made after the archive's moment are gone with the restore: their keys say so for good,
  // before anyone else is served again.
  MysqlConnection keys;
  MysqlSettings keys_login = administrator;
  keys_login.database = database;
  keys_login.client_link = false;
  keys_login.restore_own = true;
  if (!keys.Connect(keys_login)) return BuildReply("400", "主机的管理员登录不能连接数据库：" + keys.error());
  if (std::string refused = RevokeSavesAfterArchive(keys, record.connection_id); !refused.empty())
    return BuildReply("400", refused);
  keys.Close();
  const std::string reason = MigrateRestoredDatabase(administrator, database, *names);
  if (!reason.empty()) return BuildReply("400", reason);
  // The migrations ended the hold; its keeper goes with it.
  LetGoRestoreHold(database, record.connection_id);
  return BuildReply("200", "");
}

void InstallBackupDownload(RequestContext& context) {
  context.handlers.make_attachment_handler = [&context] {
    return std::make_unique<BackupDownloadHandler>(context);
  };
}

}  // namespace vz
