/*
 * Tests the dispatcher by putting handlers behind the verbs that answer a marker naming the
 * operation reached and its input, so a test reads the routing straight from the reply text. The
 * fixture owns one context over a temporary folder, and each request gets a new handler on it;
 * what lasts between requests, such as connection records, handler factories and the peer's
 * address, therefore lives in the fixture. A test sets the peer and logs in, by a ready-made
 * record or by `loginpic`, before it sends verbs that need that state. Disk space, heartbeat,
 * registration and the picture relay run their real code.
 */
#include "server/request/request_handler.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "common/base64.h"
#include "common/testing/temp_folder.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/reply.h"
#include "server/request/request_message.h"

namespace vz {
namespace {

// Handlers that tell which operation a verb reached and with what.
class MarkingSql : public SqlHandler {
 public:
  std::string Select(std::string_view sql, MysqlConnection* m, ReplyClaim*) override {
    return Mark("Select", sql, m);
  }
  std::string SelectCompact(std::string_view sql, MysqlConnection* m, ReplyClaim*) override {
    return Mark("SelectCompact", sql, m);
  }
  std::string SelectMap(std::string_view sql, MysqlConnection* m, ReplyClaim*) override {
    return Mark("SelectMap", sql, m);
  }
  // Takes the connection before the statement, the reverse of Select; the marker puts both back in
  // the common order, so the expected texts read alike.
  std::string Update(MysqlConnection* m, std::string_view sql, const SaveKey&) override {
    return Mark("Update", sql, m);
  }
  std::string ReadBlob(std::string_view sql, MysqlConnection* m, ReplyClaim*) override {
    return Mark("ReadBlob", sql, m);
  }
  // The batch gets the whole request instead of one statement. The marker shows just `sql1`:
  // "sign=begin&sql1=insert&sql2=x&0xfe=1" gives "RunBatch:insert:db".
  std::string RunBatch(MysqlConnection* m, std::string_view request, std::chrono::milliseconds) override {
    return Mark("RunBatch", ExtractField(request, "sql1"), m);
  }
  // Operations that take the record answer its user id, which proves that the record of this
  // connection was handed over: after LogIn the answer is "SaveBlob:u7".
  std::string SaveBlob(const ConnectionRecord& r, std::string_view) override {
    return "SaveBlob:" + r.user_id;
  }
  std::string ExportIntoFile(const ConnectionRecord& r, std::string_view, ReplyClaim*) override {
    return "ExportIntoFile:" + r.user_id;
  }
  std::string BillSave(const ConnectionRecord& r, std::string_view) override {
    return "BillSave:" + r.user_id;
  }
  std::string BillComplaintSave(const ConnectionRecord& r, std::string_view) override {
    return "BillComplaintSave:" + r.user_id;
  }
  std::string BillWageSave(const ConnectionRecord& r, std::string_view) override {
    return "BillWageSave:" + r.user_id;
  }
  std::string BillSendGoods(const ConnectionRecord& r, std::string_view) override {
    return "BillSendGoods:" + r.user_id;
  }
  std::string CancelAudit(const ConnectionRecord& r, std::string_view) override {
    return "CancelAudit:" + r.user_id;
  }
  std::string DeleteBill(const ConnectionRecord& r, std::string_view) override {
    return "DeleteBill:" + r.user_id;
  }

 private:
  // The ending tells whether a connection was passed: "select 1" with one gives "Select:select
  // 1:db", with null "Select:select 1:none". The pointer is compared with null but never used, so
  // an unopened connection object is enough.
  static std::string Mark(std::string_view op, std::string_view sql, MysqlConnection* m) {
    return std::string(op) + ":" + std::string(sql) + (m ? ":db" : ":none");
  }
};

class MarkingAttachments : public AttachmentHandler {
 public:
  using AttachmentHandler::AttachmentHandler;
  std::string Download(const ConnectionRecord& r, std::string_view) override {
    return "Download:" + r.user_id;
  }
  std::string Upload(const ConnectionRecord& r, std::string_view) override { return "Upload:" + r.user_id; }
  std::string DeletePicture(const ConnectionRecord& r, std::string_view) override {
    return "DeletePicture:" + r.user_id;
  }
  // Served before a login, when there is no record, so the marker is taken from the request. The
  // field is spelt `datebase` here and must be spelt the same in the test's request.
  std::string DownloadBackup(std::string_view request) override {
    return "DownloadBackup:" + ExtractField(request, "datebase");
  }
};

class MarkingSms : public SmsRequestHandler {
 public:
  std::string SendSms(const ConnectionRecord& r, std::string_view) override { return "SendSms:" + r.user_id; }
  std::string GetBalance(std::string_view request) override {
    return "GetBalance:" + ExtractField(request, "comid");
  }
};

// Replaces the dispatcher's own operations that would open a MySQL connection or send to clients.
// Dispatch and Register are not overridden, so the tests run the real ones. Login shows the
// connection id because no user is known at that point.
class MarkingRequestHandler : public RequestHandler {
 public:
  using RequestHandler::RequestHandler;
  std::string Login(std::uint32_t id, std::string_view) override { return "Login:" + std::to_string(id); }
  std::string ReportIncomingCall(const ConnectionRecord& r, std::string_view) override {
    return "ReportIncomingCall:" + r.user_id;
  }
  std::string PushToStaff(std::string_view database, std::string_view) override {
    return "PushToStaff:" + std::string(database);
  }
};

// The expected answer "Login:5" in the table below depends on this number.
constexpr std::uint32_t kClient = 5;

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetErrorLogFolder(folder_);
    context_ = std::make_unique<RequestContext>(ServerSettings{}, folder_);
    // Reads `peer_` at each call, so a test changes the peer between two requests by assigning the
    // member.
    context_->peer_address = [this](std::uint32_t) { return peer_; };
  }
  // The log folder is set by a free function, outside the context, so it must be reset here or it
  // would go on naming this test's folder.
  void TearDown() override { SetErrorLogFolder({}); }
  void UseMarkingHandlers() {
    context_->handlers.make_sql_handler = [] { return std::make_unique<MarkingSql>(); };
    context_->handlers.make_attachment_handler = [this] {
      return std::make_unique<MarkingAttachments>(*context_);
    };
    context_->handlers.make_sms_handler = [] { return std::make_unique<MarkingSms>(); };
    // A plain function instead of a factory, as the other three are: it gives the answer itself.
    context_->handlers.send_verification_code = [](std::string_view request, std::string_view) {
      return "SendVerificationCode:" + ExtractField(request, "mobile");
    };
  }
  // Stands in for a login: the record a successful login leaves, with a MySQL connection object
  // that counts its closing.
  void LogIn(std::uint32_t id = kClient) {
    ConnectionRecord record;
    record.connection_id = id;
    // The deleter runs when the last shared copy goes, so the counter measures the real end of the
    // connection object, not merely the removal of a record from the table.
    record.mysql = std::shared_ptr<MysqlConnection>(new MysqlConnection, [this](MysqlConnection* m) {
      delete m;
      ++mysql_closed_;
    });
    record.user_id = "u7";
    record.database_name = "wx";
    context_->connections.Append(std::move(record));
  }
  std::string Dispatch(std::string_view request, std::uint32_t id = kClient) {
    MarkingRequestHandler handler(*context_);
    return handler.Dispatch(id, request);
  }
  // The request is echoed as it stands, without escaping; the requests compared through this
  // helper hold no quote or backslash.
  static std::string Refusal(std::string_view request) {
    return R"({"code":"400","message":"此功能开发中。)" + std::string(request) + "\"}";
  }

  // `folder_` takes its path from `temp_`, so `temp_` must stay declared first. Members are
  // destroyed in reverse order, so the context also goes before the temporary folder object.
  testing_support::TempFolder temp_{"dispatch"};
  std::filesystem::path folder_ = temp_.path();
  std::unique_ptr<RequestContext> context_;
  std::string peer_ = "127.0.0.1";
  int mysql_closed_ = 0;
};

// `answer` is the reply in the state where the verb is accepted; in the other state the test
// expects Refusal(request), so the table needs no second answer.
struct VerbCase {
  std::string_view request;
  std::string_view answer;
};

// Verbs accepted before a login.
const VerbCase kBeforeLogin[] = {
    {"sign=login&db=wx&0xfe=1", "Login:5"},
    {"sign=yzcode&mobile=13800000000&0xfe=1", "SendVerificationCode:13800000000"},
    {"sign=downback&datebase=wx&0xfe=1", "DownloadBackup:wx"},
};

// Verbs accepted after it, with the handler operation each reaches.
const VerbCase kAfterLogin[] = {
    {"sign=select&sql=select 1&0xfe=1", "Select:select 1:db"},
    {"sign=selectpc&sql=select 2&0xfe=1", "SelectCompact:select 2:db"},
    {"sign=selectpcmap&sql=select 3&0xfe=1", "SelectMap:select 3:db"},
    {"sign=upd&sql=update t set a=1 where ID=2&0xfe=1", "Update:update t set a=1 where ID=2:db"},
    {"sign=begin&sql1=insert&sql2=x&0xfe=1", "RunBatch:insert:db"},
    {"sign=readblob&sql=select b&0xfe=1", "ReadBlob:select b:db"},
    {"sign=download&wjm=a.jpg&0xfe=1", "Download:u7"},
    {"sign=upload&name=a.jpg&0xfe=1", "Upload:u7"},
    {"sign=delpic&ID=3&0xfe=1", "DeletePicture:u7"},
    {"sign=sendsms&phone=1&0xfe=1", "SendSms:u7"},
    {"sign=smsye&comid=c9&0xfe=1", "GetBalance:c9"},
    {"sign=saveblob&table=t&0xfe=1", "SaveBlob:u7"},
    {"sign=intofiles&sql=x&0xfe=1", "ExportIntoFile:u7"},
    {"sign=callershow&phone=1&0xfe=1", "ReportIncomingCall:u7"},
    {"sign=billsave&sql={}&0xfe=1", "BillSave:u7"},
    {"sign=billtssave&sql={}&0xfe=1", "BillComplaintSave:u7"},
    {"sign=billgzsave&sql={}&0xfe=1", "BillWageSave:u7"},
    {"sign=billsendgoods&sql={}&0xfe=1", "BillSendGoods:u7"},
    {"sign=cancelaudit&sql=1&0xfe=1", "CancelAudit:u7"},
    {"sign=delbill&sql=1&0xfe=1", "DeleteBill:u7"},
    {"sign=tuisong&dep=1&0xfe=1", "PushToStaff:wx"},
};

// Runs both tables before and after one LogIn, which checks acceptance and refusal of each listed
// verb. The marking Login adds no record, so the first loop leaves the connection logged out for
// the second.
TEST_F(DispatcherTest, EachVerbReachesItsHandlerOnlyInItsOwnState) {
  UseMarkingHandlers();
  for (const auto& c : kBeforeLogin) EXPECT_EQ(Dispatch(c.request), c.answer) << c.request;
  for (const auto& c : kAfterLogin) EXPECT_EQ(Dispatch(c.request), Refusal(c.request)) << c.request;
  LogIn();
  for (const auto& c : kAfterLogin) EXPECT_EQ(Dispatch(c.request), c.answer) << c.request;
  for (const auto& c : kBeforeLogin) EXPECT_EQ(Dispatch(c.request), Refusal(c.request)) << c.request;
}

// Sent while logged in, so the state cannot be the cause of a refusal. The cases are wrong letter
// case, an empty verb, no `sign` field, `sign` without "=", a longer field name that ends in
// "sign", and a verb followed by more text.
TEST_F(DispatcherTest, UnknownVerbsGetThe400ReplyWithTheRequest) {
  UseMarkingHandlers();
  LogIn();
  for (std::string_view request : {"sign=Select&sql=select 1&0xfe=1", "sign=&0xfe=1", "sql=select 1&0xfe=1",
                                   "sign&0xfe=1", "xsign=select&0xfe=1", "sign=select 1&0xfe=1"}) {
    EXPECT_EQ(Dispatch(request), Refusal(request)) << request;
  }
}

TEST_F(DispatcherTest, AnEmptyAnswerBecomesThe400ReplyUnlessTheVerbPassesItOn) {
  LogIn();
  // Both operations return an empty text, yet the replies differ: `readblob` turns it into the 400
  // reply, while `billsave` passes it on, so a caller of `billsave` can receive an empty reply.
  struct Silent : SqlHandler {
    std::string ReadBlob(std::string_view, MysqlConnection*, ReplyClaim*) override { return {}; }
    std::string BillSave(const ConnectionRecord&, std::string_view) override { return {}; }
  };
  context_->handlers.make_sql_handler = [] { return std::make_unique<Silent>(); };
  EXPECT_EQ(Dispatch("sign=readblob&sql=x&0xfe=1"), Refusal("sign=readblob&sql=x&0xfe=1"));
  EXPECT_EQ(Dispatch("sign=billsave&sql={}&0xfe=1"), "");
}

TEST_F(DispatcherTest, HeartBeatAnswersTheDateAndTimeOnlyAfterALogin) {
  EXPECT_EQ(Dispatch("sign=HeartBeat&0xfe=1"), Refusal("sign=HeartBeat&0xfe=1"));
  LogIn();
  // Only the shape is compared, down to the minute, so the test does not depend on the clock.
  EXPECT_TRUE(std::regex_match(Dispatch("sign=HeartBeat&0xfe=1"),
                               std::regex(R"(\{"code":"200","message":"\d{4}-\d\d-\d\d \d\d:\d\d"\})")));
}

TEST_F(DispatcherTest, RegisterIsAlwaysRefusedWithAnEmptyDataArray) {
  EXPECT_EQ(Dispatch("sign=register&mobile=1&companyname=x&0xfe=1"),
            R"({"code":"300","message":"","data":[]})");
}

TEST_F(DispatcherTest, DiskSpaceIsTheFreeSpaceOfTheProgramFolderInKilobytes) {
  std::string answer = Dispatch("sign=diskspace&0xfe=1");
  struct statvfs fs {};
  ASSERT_EQ(statvfs(folder_.c_str(), &fs), 0);
  // Available blocks times the fragment size, in KB: 1000 blocks of 4096 bytes give 4000. The cast
  // comes first so that the product is computed in floating point and cannot overflow an integer.
  double expected = static_cast<double>(fs.f_bavail) * fs.f_frsize / 1024;
  ASSERT_TRUE(std::regex_match(answer, std::regex(R"(\d+)"))) << answer;
  // Other programs may write between the two readings, so 1% plus 1024 KB of difference is
  // allowed: for 4000 KB that is 1064.
  EXPECT_NEAR(std::stod(answer), expected, expected * 0.01 + 1024);

  // A folder that does not exist cannot be measured, and the reply is then "-1" instead of a
  // refusal.
  RequestContext missing(ServerSettings{}, folder_ / "no" / "such" / "folder");
  EXPECT_EQ(RequestHandler(missing).Dispatch(1, "sign=diskspace&0xfe=1"), "-1");
}

TEST_F(DispatcherTest, APictureRelayLogsInOnceAndOnlyFromAListedPeer) {
  peer_ = "10.9.8.7";
  EXPECT_EQ(Dispatch("sign=loginpic&0xfe=1"), Refusal("sign=loginpic&0xfe=1"));
  EXPECT_EQ(context_->connections.Count(), 0u);
  peer_ = "127.0.0.1";
  EXPECT_EQ(Dispatch("sign=loginpic&0xfe=1"), "ok");
  auto record = context_->connections.Find(kClient);
  ASSERT_TRUE(record);
  // -1 stands for a record without a MySQL connection.
  EXPECT_EQ(record->MysqlHandle(), -1);
  EXPECT_EQ(record->update_date, "远程图片接入");
  EXPECT_EQ(record->app_flag, 0);
  EXPECT_EQ(record->database_name, "");
  // The connection now has a record, so a second `loginpic` is refused, and the count below shows
  // that it added none.
  EXPECT_EQ(Dispatch("sign=loginpic&0xfe=1"), Refusal("sign=loginpic&0xfe=1"));
  EXPECT_EQ(context_->connections.Count(), 1u);
  // A relay peer has no MySQL connection: the SQL verbs never reach their handler.
  UseMarkingHandlers();
  EXPECT_EQ(Dispatch("sign=select&sql=select 1&0xfe=1"), Refusal("sign=select&sql=select 1&0xfe=1"));
  // The heartbeat needs a record but no MySQL connection, so a relay peer gets it.
  EXPECT_TRUE(std::regex_match(Dispatch("sign=HeartBeat&0xfe=1"), std::regex(R"(\{"code":"200".*)")));
  // `upd` and `begin` tell it so themselves.
  context_->handlers.make_sql_handler = [] { return std::make_unique<SqlHandler>(); };
  for (std::string_view request :
       {"sign=upd&sql=delete from t where ID=1&0xfe=1", "sign=begin&sql1=x&0xfe=1"}) {
    EXPECT_EQ(Dispatch(request), R"({"code":"400","message":"没有连接到Mysql数据库！"})") << request;
  }
}

// Each verb is sent in the login state it requires, `downback` before LogIn and `uploadpic` after
// it, so the peer's address alone explains the refusal.
TEST_F(DispatcherTest, RelayVerbsAreRefusedToPeersThatAreNotListed) {
  UseMarkingHandlers();
  peer_ = "192.168.1.20";
  EXPECT_EQ(Dispatch("sign=downback&datebase=wx&0xfe=1"), Refusal("sign=downback&datebase=wx&0xfe=1"));
  LogIn();
  EXPECT_EQ(Dispatch("sign=uploadpic&img=&database=wx&0xfe=1"),
            Refusal("sign=uploadpic&img=&database=wx&0xfe=1"));
}

// The removed record is kept in a block of its own; leaving the block drops the last copy, and the
// count must then be exactly 1.
TEST_F(DispatcherTest, ClosingTheLastCopyOfARecordClosesItsMysqlConnection) {
  LogIn();
  EXPECT_EQ(mysql_closed_, 0);
  { auto removed = context_->connections.Remove(kClient); }
  EXPECT_EQ(mysql_closed_, 1);
  EXPECT_EQ(context_->connections.Count(), 0u);
}

// A ZIP archive with the given entries, as Base64.
std::string ZipBase64(const std::filesystem::path& scratch,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : entries) {
    // With 0 as the last argument libzip neither copies nor frees the buffer, and it reads it only
    // in zip_close; `entries` must therefore stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  // The archive is written to disk here, so the file can be read back only after this call.
  zip_close(archive);
  std::ifstream in(scratch, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The scratch file lies in the folder that the upload test lists at its end, where it would
  // count as a leftover.
  std::filesystem::remove(scratch);
  return EncodeBase64(bytes);
}

TEST_F(DispatcherTest, UploadedRelayPicturesAreUnpackedBelowTheDatabaseFolder) {
  Dispatch("sign=loginpic&0xfe=1");
  // The entries cover a plain name, a backslash that must become a subfolder, a path that climbs
  // out with "..", and an absolute path; the last two must not be written.
  std::string img = ZipBase64(
      folder_ / "scratch.zip",
      {{"57.jpg", "JPEG57"}, {"sub\\58.jpg", "JPEG58"}, {"../escaped.jpg", "BAD"}, {"/abs.jpg", "BAD"}});
  // Base64 may hold "=" but never "&", so the archive fits into one field of the request.
  EXPECT_EQ(Dispatch("sign=uploadpic&img=" + img + "&database=wx&0xfe=1"), "ok");
  auto relay = folder_ / "qvpic";
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read(relay / "wx" / "57.jpg"), "JPEG57");
  EXPECT_EQ(read(relay / "wx" / "sub" / "58.jpg"), "JPEG58");
  EXPECT_FALSE(std::filesystem::exists(relay / "escaped.jpg"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "escaped.jpg"));
  // Compares the content too, since a file of that name might already exist on the machine for
  // other reasons.
  EXPECT_FALSE(std::filesystem::exists("/abs.jpg") && read("/abs.jpg") == "BAD");
  // The archive itself is gone; a database name that is a path unpacks nothing.
  std::string second = ZipBase64(folder_ / "scratch.zip", {{"59.jpg", "JPEG59"}});
  // "ok" comes back even when nothing is unpacked, here and for the invalid Base64 below, so the
  // result has to be checked by the files left on disk.
  EXPECT_EQ(Dispatch("sign=uploadpic&img=" + second + "&database=../wx&0xfe=1"), "ok");
  EXPECT_EQ(Dispatch("sign=uploadpic&img=not base64!&database=wx&0xfe=1"), "ok");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
    // The fixture puts the error log into this same folder, so the log is left out of the listing.
    if (entry.is_regular_file() && entry.path().filename() != "log_Error.ini") {
      left.push_back(std::filesystem::relative(entry.path(), folder_).string());
    }
  }
  // Directory iteration has no stated order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  // The exact list also proves that 59.jpg was written nowhere below the folder and that no
  // archive stayed behind.
  EXPECT_EQ(left, (std::vector<std::string>{"qvpic/wx/57.jpg", "qvpic/wx/sub/58.jpg"}));
}

}  // namespace
}  // namespace vz
