#include "server/request/attachment_handler.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/base64.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"
#include "server/request/request_context.h"
#include "server/request/request_handler.h"
#include "server/request/request_message.h"
#include "server/request/save_keys.h"
#include "server/request/sql_handler.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

// The characters of the column pic.MC.
constexpr int kPictureNameCharacters = 25;
// A document's picture whose document another desk deleted meanwhile: nothing is stored for it.
constexpr std::string_view kPictureDocumentGoneText = "此单据已被删除，不能保存！";
// A picture another desk deleted meanwhile.
constexpr std::string_view kPictureGoneText = "此图片已被删除！";

// A name that may stand as one folder or file name below the program folder.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The file name of a stored picture path ("wx\57.jpg", or just "57.jpg") of the caller's database;
// nothing for a path into another folder, an absolute path, "..", or an empty name.
std::optional<std::string> OwnPictureName(std::string_view stored, std::string_view database) {
  const std::vector<std::string_view> parts = SplitPath(stored);
  if (parts.size() == 1 && IsPlainName(parts[0])) return std::string(parts[0]);
  if (parts.size() == 2 && parts[0] == database && IsPlainName(parts[1])) return std::string(parts[1]);
  return std::nullopt;
}

// A whole number of decimal digits above 0, or nothing.
std::optional<long long> PositiveId(std::string_view text) {
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

bool HasBytes(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(file, error) && fs::file_size(file, error) > 0 && !error;
}

std::optional<std::string> ReadWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

// Writes the bytes as the whole file; a file that could not be written completely is removed.
bool WriteWholeFile(const fs::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool written = ::fsync(fd) == 0 && ::close(fd) == 0 && done == bytes.size();
  if (!written) {
    std::error_code ignored;
    fs::remove(file, ignored);
  }
  return written;
}

// One picture step on the caller's connection: the statements run inside "begin" and end with
// "commit" or, at the first failure, "rollback" and the step's message.
class PictureTransaction {
 public:
  // A keyed upload's failure while the database is out of reach is undecided (KeyedFailure).
  explicit PictureTransaction(MysqlConnection& mysql, SaveKey key = {}, SaveReplyOf reply_of = {})
      : mysql_(mysql), key_(std::move(key)), reply_of_(std::move(reply_of)) {}

  bool Begin() { return mysql_.Execute("begin"); }
  bool Run(const std::string& statement, std::string_view failure_prefix) {
    if (mysql_.Execute(statement)) return true;
    failure_ = std::string(failure_prefix) + mysql_.error();
    return false;
  }
  // One of the host's own statements (the save key's reply).
  bool RunOwn(const std::string& statement, std::string_view failure_prefix) {
    if (mysql_.ExecuteOwn(statement)) return true;
    failure_ = std::string(failure_prefix) + mysql_.error();
    return false;
  }
  std::string Fail(std::string message) {
    const bool out_of_reach = DatabaseOutOfReach(&mysql_);
    (void)mysql_.Execute(MysqlConnection::kRollback);
    return KeyedFailure(out_of_reach, key_, BuildReply("300", message), reply_of_);
  }
  std::string Failed() { return Fail(failure_); }
  MysqlConnection& mysql() { return mysql_; }

 private:
  MysqlConnection& mysql_;
  const SaveKey key_;
  const SaveReplyOf reply_of_;
  std::string failure_;
};

bool CountsOnDocument(std::string_view type) {
  return type == "1" || type == "2";
}

}  // namespace

fs::path PictureFolder(const fs::path& program_folder, std::string_view database) {
  return program_folder / "pic" / std::string(database);
}

fs::path RelayPictureFolder(const fs::path& program_folder, std::string_view database) {
  return program_folder / "qvpic" / std::string(database);
}

std::string AttachmentHandler::Upload(const ConnectionRecord& record, std::string_view request) {
  // A picture sent again with the key of one already stored (its reply was lost) is answered as that
  // one was: a second attachment of it is neither filed nor counted.
  const SaveKey key = KeyOfRequest(request);
  const SaveReplyOf reply_of = [](std::string_view code, std::string_view message) {
    // A failure to read the key's table is numbered as the picture's other database failures.
    const bool database_failure = code == "300" && message != kKeyOfAnotherSaveText;
    return BuildReply(code, database_failure ? "错误3：" + std::string(message) : std::string(message));
  };
  if (!key.empty() && !IsSaveKey(key.key)) return BuildReply("300", kBadSaveKeyText);
  if (record.MysqlHandle() <= 0 || !IsPlainName(record.database_name))
    return BuildReply("300", "错误1：获取数据句柄或名称！");
  MysqlConnection& mysql = *record.mysql;
  // Sent again, it is answered as the first time before anything of this run of the host (its picture
  // folder) can refuse it.
  if (!key.empty()) {
    if (std::optional<std::string> answer = AnswerOfStoredKey(mysql, key, "300", reply_of)) return *answer;
  }
  const fs::path folder = PictureFolder(context_.program_folder, record.database_name);
  std::error_code error;
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder, error)) return BuildReply("300", "文件夹不存在，系统自动创建文件夹失败！");

  const std::string name = ExtractField(request, "name");
  const std::string djid = ExtractField(request, "djid");
  const std::string type = ExtractField(request, "type");
  // Optional: the owner's table, where the kind alone does not tell (a staff message's attachment).
  const std::string owner = ExtractField(request, "owner");
  const std::string length = ExtractField(request, "length");
  const std::string image = ExtractField(request, "img");
  const long long declared = LeadingInteger(length);
  std::string bytes;
  // The name gives only the extension of the stored file, which must not lead out of the folder;
  // picture data that does not decode is refused rather than stored as an empty file.
  if (declared <= 0 || static_cast<std::size_t>(declared) != image.size() || Trim(name).empty() ||
      !IsPlainName(name) || !TryDecodeBase64(image, bytes)) {
    return BuildReply("300", "错误2：获取上传的数据失败！length:" + length);
  }

  PictureTransaction step(mysql, key, reply_of);
  if (!step.Begin()) return step.Fail("错误3：" + mysql.error());
  if (!key.empty() && !mysql.ExecuteOwn(ClaimSaveKeyStatement(mysql, key))) {
    const std::string failure = mysql.error();
    if (std::optional<std::string> answer = AnswerOfFailedClaim(mysql, key, "300", reply_of)) return *answer;
    return step.Fail("错误3：" + failure);
  }
  // A document's picture counts on its document, which must still be there: held to the commit, so a
  // delete at another desk either waits for the picture or refuses it.
  if (CountsOnDocument(type)) {
    const std::optional<MysqlResult> document =
        mysql.Query("select ID from wxsj where ID='" + mysql.Escape(djid) + "' for update");
    if (!document) return step.Fail("错误3：" + mysql.error());
    if (document->rows.empty()) return step.Fail(std::string(kPictureDocumentGoneText));
  }
  // The picture's name is the file's as the desk picked it, not typed: kept to what pic.MC holds (25
  // characters), which MariaDB cut it to before.
  std::size_t name_end = 0;
  for (int kept = 0; name_end < name.size() && kept < kPictureNameCharacters; ++kept) {
    ++name_end;
    while (name_end < name.size() && (static_cast<unsigned char>(name[name_end]) & 0xC0) == 0x80) ++name_end;
  }
  if (!step.Run("insert into pic set MC= '" + mysql.Escape(name.substr(0, name_end)) + "',DJID ='" +
                    mysql.Escape(djid) + "',TYPE ='" + mysql.Escape(type) + "'" +
                    (owner.empty() ? std::string() : ",S1 ='" + mysql.Escape(owner) + "'"),
                "错误3："))
    return step.Failed();
  const long long id = static_cast<long long>(mysql.last_insert_id());
  if (id <= 0) return step.Fail("错误4：获取最新插入picID失败");

  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
  const std::string file_name = std::to_string(id) + "." + extension;
  const std::string stored_path = record.database_name + "\\" + file_name;
  if (!step.Run(
          "update pic set LJ= '" + mysql.Escape(stored_path) + "' where ID='" + std::to_string(id) + "'",
          "错误5："))
    return step.Failed();
  if (CountsOnDocument(type) &&
      !step.Run("update wxsj set TPSL= IF(TPSL IS NULL,1,TPSL+1) where ID='" + mysql.Escape(djid) + "'",
                "错误7："))
    return step.Failed();

  const std::string reply = BuildReply("200", "ok");
  if (!key.empty() && !step.RunOwn(SaveReplyStatement(mysql, key, reply), "错误3：")) return step.Failed();
  const fs::path file = folder / file_name;
  if (!WriteWholeFile(file, bytes)) return step.Fail("错误6：保存文件失败！");
  if (!mysql.Commit()) {
    const std::string reason = mysql.error();
    // A commit whose link dropped on the way may have been made: the file stays for it, and the
    // sender sends the picture again with its key to learn which.
    if (!key.empty() && CommitInDoubt(mysql)) return UndecidedSaveReply(reply_of);
    fs::remove(file, error);
    return step.Fail("错误6：" + reason);
  }
  return reply;
}

std::string AttachmentHandler::Download(const ConnectionRecord& record, std::string_view request) {
  const std::string& database = record.database_name;
  if (!IsPlainName(database)) return BuildReply("300", "错误1：获取数据名称失败！");
  const std::optional<std::string> name = OwnPictureName(ExtractField(request, "wjm"), database);
  fs::path found;
  if (name) {
    for (const fs::path& candidate : {PictureFolder(context_.program_folder, database) / *name,
                                      RelayPictureFolder(context_.program_folder, database) / *name}) {
      std::error_code error;
      if (fs::is_regular_file(candidate, error)) {
        found = candidate;
        break;
      }
    }
    if (found.empty()) found = FetchFromRelay(database, *name);
  }
  const std::optional<std::string> bytes = found.empty() ? std::nullopt : ReadWholeFile(found);
  if (!bytes) return BuildReply("300", "所需文件在服务器上不存在！");
  JsonObject data;
  data.SetText("img", EncodeBase64(*bytes));
  return BuildReply("200", "", data.ToJson(), true);
}

std::string AttachmentHandler::DeletePicture(const ConnectionRecord& record, std::string_view request) {
  const std::optional<long long> id = PositiveId(ExtractField(request, "ID"));
  if (!id) return BuildReply("300", "错误1：收到错误数据！");
  // What the sender showed of the picture, held in the delete's transaction before it.
  const std::optional<std::vector<std::string>> holds = RequestHolds(request);
  if (!holds) return BuildReply("300", "错误1：收到错误数据！");
  if (record.MysqlHandle() <= 0 || !IsPlainName(record.database_name))
    return BuildReply("300", "错误1：获取数据句柄或名称！");
  MysqlConnection& mysql = *record.mysql;
  const std::string id_text = std::to_string(*id);
  PictureTransaction step(mysql);
  if (!step.Begin()) return step.Fail("错误3：" + mysql.error());
  for (const std::string& hold : *holds)
    if (!step.Run(hold, "")) return step.Failed();
  // Read under lock: two desks deleting one picture take its document's count down once, and the
  // second is told the picture is gone.
  std::optional<MysqlResult> row = mysql.Query(" select * from pic where ID ='" + id_text + "' for update");
  if (!row) return step.Fail("错误2：" + mysql.error());
  if (row->rows.empty()) return step.Fail(std::string(kPictureGoneText));
  const auto column = [&](std::string_view name) { return row->Get(0, name).value_or(""); };
  const std::string type = column("TYPE");
  const std::string stored_path = column("LJ");
  const std::string djid = column("DJID");

  if (!step.Run("delete from pic where ID = '" + id_text + "'", "错误3：")) return step.Failed();
  if (CountsOnDocument(type) &&
      !step.Run("update wxsj set TPSL= TPSL-1 where ID='" + mysql.Escape(djid) + "'", "错误5："))
    return step.Failed();

  // The file is first moved aside, so that a commit that fails can put it back; a file that is
  // already gone (or a path outside the database's folder) is nothing to remove.
  std::error_code error;
  fs::path file, aside;
  if (const std::optional<std::string> name = OwnPictureName(stored_path, record.database_name)) {
    file = PictureFolder(context_.program_folder, record.database_name) / *name;
    aside = file;
    aside += ".deleting";
    fs::rename(file, aside, error);
    if (error && fs::exists(file)) return step.Fail("错误4：未能成功删除文件！");
    if (error) aside.clear();
  }
  if (!mysql.Commit()) {
    const std::string reason = mysql.error();
    if (!aside.empty()) fs::rename(aside, file, error);
    return step.Fail("错误3：" + reason);
  }
  if (!aside.empty()) fs::remove(aside, error);
  return BuildReply("200", "");
}

std::string AttachmentHandler::DownloadBackup(std::string_view) {
  return {};
}

std::string AttachmentHandler::BackUpOwnDatabase(const ConnectionRecord&) {
  return {};
}

std::string AttachmentHandler::MigrateRestoredOwnDatabase(const ConnectionRecord&, std::string_view) {
  return {};
}

fs::path AttachmentHandler::FetchFromRelay(std::string_view database, std::string_view name) {
  const IniFile settings(SettingsFilePath(context_.program_folder).string());
  const long long polls = LeadingInteger(settings.Read("sz", "收图片时长", "500"));
  // The relay was given this many polls of 4 ms each.
  const std::chrono::milliseconds limit(std::clamp<long long>(polls, 0, 1'000'000) * 4);

  std::optional<std::uint32_t> relay;
  for (const ConnectionRecord& record : context_.connections.Snapshot()) {
    if (record.MysqlHandle() == -1) {
      relay = record.connection_id;
      break;
    }
  }
  if (!relay || !IsPlainName(database) || !IsPlainName(name)) return {};

  PictureRelayGate& gate = context_.picture_relay;
  gate.BeginFetch(limit);
  const fs::path file = RelayPictureFolder(context_.program_folder, database) / std::string(name);
  RequestHandler(context_).SendText(
      *relay, "sign=tctx&database=" + std::string(database) + "&picname=" + std::string(name));
  const bool arrived = gate.WaitForDelivery(limit, [&] { return HasBytes(file); });
  gate.EndFetch();
  return arrived ? file : fs::path();
}

}  // namespace vz
