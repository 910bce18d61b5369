// Protocol tests of the file verbs, the pushes and the backup download: the built vidazuro-host
// serves two company databases (each with its own MariaDB account) made on the private test server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/base64.h"
#include "common/json_object.h"
#include "common/login_refusals.h"
#include "common/text.h"
#include "platform/net/websocket_client.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/backup_archive.h"
#include "server/provisioning/backup_download.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/daily_backup.h"
#include "server/provisioning/testing/backup.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/reply.h"
#include "server/request/request_memory.h"
#include "server/request/testing/host_process.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net::WebSocketClient;
using testing_support::Ask;
using testing_support::HostProcess;
using testing_support::LoginRequest;
using testing_support::Parsed;

using testing_support::Server;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every regular file below a folder, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& folder) {
  std::set<std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
       it.increment(error)) {
    if (it->is_regular_file()) files.insert(fs::relative(it->path(), folder).string());
  }
  return files;
}

// Two company databases with their accounts for the whole suite; a fresh host for each test whose
// program folder holds both accounts.
class FileVerbsProtocolTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_ = new Shared;
    for (const std::string& name : {shared_->database, shared_->other_database}) {
      shared_->problem =
          testing_support::MakeTestCompanyDatabase(Server(), name, shared_->folder, shared_->accounts);
      if (!shared_->problem.empty()) return;
    }
    // Two more operators of the first database, staff ids 2 and 3 after the administrator's 1.
    MysqlConnection company;
    if (!Server().ConnectRoot(company, shared_->database) ||
        !company.Execute("insert into ygsj (ID, BH, MC, MM, CZY, XS) values (2, '002', 'B', '1', '真', ''), "
                         "(3, '003', 'C', '1', '真', '')")) {
      shared_->problem = "staff not added: " + company.error();
    }
  }
  static void TearDownTestSuite() {
    MysqlConnection root;
    if (Server().ConnectRoot(root)) {
      for (const std::string& name : {shared_->database, shared_->other_database})
        testing_support::DropDatabaseAndAccount(root, name);
    }
    std::error_code ignored;
    fs::remove_all(shared_->folder, ignored);
    delete shared_;
  }

  void SetUp() override { StartHost("[odbc]\nname=root\n"); }
  void StartHost(const std::string& settings) {
    ASSERT_EQ(shared_->problem, "");
    ASSERT_TRUE(Server().ConnectRoot(root_, database())) << Server().problem();
    host_.reset();
    host_ = std::make_unique<HostProcess>(testing::UnitTest::GetInstance()->current_test_info()->name(),
                                          settings);
    ASSERT_NE(host_->port(), 0) << "the host did not start";
    fs::copy_file(shared_->accounts, host_->folder() / std::string(kCompanyAccountFileName));
  }
  void TearDown() override {
    if (host_) {
      EXPECT_EQ(host_->Stop(), 0);
    }
  }

  static const std::string& database() { return shared_->database; }
  static const std::string& other_database() { return shared_->other_database; }
  static const fs::path& accounts() { return shared_->accounts; }

  std::unique_ptr<WebSocketClient> Connect() { return testing_support::ConnectTo(host_->port()); }
  std::unique_ptr<WebSocketClient> LoggedIn(std::string_view db = {}, std::string_view code = "000",
                                            std::string_view password = "946", std::string_view type = "pc") {
    return testing_support::LoggedIn(host_->port(),
                                     LoginRequest(db.empty() ? database() : db, code, password, type));
  }

  std::string Value(const std::string& sql) { return testing_support::Value(root_, sql); }
  fs::path PictureFolder() const { return host_->folder() / "pic" / database(); }

  MysqlConnection root_;
  std::unique_ptr<HostProcess> host_;

 private:
  struct Shared {
    std::string database = TestDatabaseServer::UniqueName("files");
    std::string other_database = TestDatabaseServer::UniqueName("files_other");
    fs::path folder = fs::temp_directory_path() / database;
    fs::path accounts = folder / "accounts.ini";
    std::string problem;
  };
  static inline Shared* shared_ = nullptr;
};

// --- blobs and export ------------------------------------------------------------------------------

TEST_F(FileVerbsProtocolTest, BlobsOfArbitraryBytesMakeTheRoundTrip) {
  ASSERT_TRUE(
      root_.Execute("create table if not exists blobtest (ID int primary key, B longblob, T varchar(20))"));
  ASSERT_TRUE(root_.Execute("replace into blobtest values (1, 'old', '文字'), (2, 'keep', 'x')"));
  auto client = LoggedIn();
  std::string every_byte;
  for (int i = 0; i < 256; ++i) every_byte += static_cast<char>(i);
  const std::string encoded = EncodeBase64(every_byte);
  EXPECT_EQ(Ask(*client, "sign=saveblob&table=blobtest&columns=B&values=" + encoded + "&where=ID='1'&0xfe=1"),
            R"({"code":"200","message":""})");
  EXPECT_EQ(Value("select hex(B) = hex(unhex('" +
                  [&] {
                    std::string hex;
                    for (int i = 0; i < 256; ++i) {
                      char two[3];
                      std::snprintf(two, sizeof two, "%02X", i);
                      hex += two;
                    }
                    return hex;
                  }() +
                  "')) from blobtest where ID = 1"),
            "1");
  JsonObject read = Parsed(Ask(*client, "sign=readblob&sql=select B, T from blobtest order by ID&0xfe=1"));
  EXPECT_EQ(read.GetValue("code"), "200");
  ASSERT_EQ(read.GetArrayLength("data"), 2);
  EXPECT_EQ(read.GetValue("data[0].B"), encoded);
  EXPECT_EQ(DecodeBase64(read.GetValue("data[0].T")), "文字");
  EXPECT_EQ(DecodeBase64(read.GetValue("data[1].B")), "keep");

  // The three bytes 00 01 FF answer as AAH/.
  EXPECT_EQ(Parsed(Ask(*client, "sign=saveblob&table=blobtest&columns=B&values=AAH/&where=ID='2'&0xfe=1"))
                .GetValue("code"),
            "200");
  EXPECT_EQ(Ask(*client, "sign=readblob&sql=select B from blobtest where ID = 2&0xfe=1"),
            R"({"code":"200","message":"","data":[{"B":"AAH/"}]})");
  // The same bytes again change no row and are still a save; a row another desk deleted meanwhile
  // takes nothing and is no save.
  EXPECT_EQ(Ask(*client, "sign=saveblob&table=blobtest&columns=B&values=AAH/&where=ID='2'&0xfe=1"),
            R"({"code":"200","message":""})");
  ASSERT_TRUE(root_.Execute("delete from blobtest where ID = 3"));
  EXPECT_EQ(Ask(*client, "sign=saveblob&table=blobtest&columns=B&values=AAH/&where=ID='3'&0xfe=1"),
            R"({"code":"300","message":"此记录已被删除，不能保存！"})");
  EXPECT_EQ(Value("select count(*) from blobtest where ID = 3"), "0");

  // Refusals change nothing: no condition, a table or column that is no plain name, Base64 that
  // does not decode. A MySQL failure answers its text.
  for (const char* request :
       {"sign=saveblob&table=blobtest&columns=B&values=AAH/&where=&0xfe=1",
        "sign=saveblob&table=blobtest where 1=1;&columns=B&values=AAH/&where=ID='2'&0xfe=1",
        "sign=saveblob&table=blobtest&columns=B=0,T&values=AAH/&where=ID='2'&0xfe=1",
        "sign=saveblob&table=blobtest&columns=B&values=@@not base64@@&where=ID='2'&0xfe=1"}) {
    EXPECT_EQ(Ask(*client, request), R"({"code":"300","message":"获取接收信息失败！"})") << request;
  }
  EXPECT_EQ(Value("select hex(B) from blobtest where ID = 2"), "0001FF");
  const JsonObject failed = Parsed(Ask(*client, "sign=readblob&sql=select nothing from blobtest&0xfe=1"));
  EXPECT_EQ(failed.GetValue("code"), "300");
  EXPECT_NE(failed.GetValue("message").find("nothing"), std::string::npos);
  EXPECT_EQ(failed.GetArrayLength("data"), 0);
}

TEST_F(FileVerbsProtocolTest, ExportAnswersTheServersExportTextAndLeavesNoFile) {
  ASSERT_TRUE(
      root_.Execute("create table if not exists exporttest (ID int primary key, A varchar(40), "
                    "N int, B varbinary(10)) default character set gbk"));
  // A company table, as a migration that adds one grants it to the company account.
  ASSERT_TRUE(root_.Execute("grant select, insert, update, delete on exporttest to " +
                            testing_support::AccountText(database())))
      << root_.error();
  ASSERT_TRUE(root_.Execute("delete from exporttest"));
  ASSERT_TRUE(
      root_.Execute("insert into exporttest values (1, 'tab\\there', 7, NULL), "
                    "(2, 'line\\nfeed \\\\ back', NULL, 0x00FF), (3, '運行 中文', 3, ''), "
                    "(4, '運', NULL, 0x81008109810AFF5C815C)"));
  auto client = LoggedIn();
  const std::set<std::string> files_before = FilesBelow(host_->folder());

  const std::string gbk_text = Utf8ToGbk("運行 中文");
  const struct Case {
    std::string sql;
    std::string expected;
  } cases[] = {
      // The server's default format: tabs, line feeds, backslash escapes, \N for NULL; values in their
      // stored GBK bytes ("運" ends in the byte 0x5C, which stays unescaped).
      {"select * from exporttest where ID < 4 order by ID INTO OUTFILE 'khsj.txt'",
       "1\ttab\\\there\t7\t\\N\n2\tline\\\nfeed \\\\ back\t\\N\t\\0\xFF\n3\t" + gbk_text + "\t3\t\n"},
      // Lower case, a clause before FROM, options and a character set.
      {"select ID, A into outfile 'x.txt' CHARACTER SET gbk fields terminated by ',' enclosed by '\"' lines "
       "terminated by '\\r\\n' from exporttest where ID in (1, 3) order by ID",
       "\"1\",\"tab\there\"\r\n\"3\",\"" + gbk_text + "\"\r\n"},
      {"select A from exporttest where ID = 3 INTO OUTFILE 'u.txt' CHARACTER SET utf8mb4", "運行 中文\n"},
      // Without an escape character NULL is written as the word; lines may have a start.
      {"select ID, N from exporttest where ID <= 2 order by ID INTO OUTFILE 'e.txt' FIELDS ESCAPED BY '' "
       "LINES STARTING BY '>'",
       ">1\t7\n>2\tNULL\n"},
      // A binary column's bytes are escaped one by one: a byte that could start a GBK character does
      // not keep a NUL, tab, line feed or backslash after it from being escaped.
      {"select A, B from exporttest where ID = 4 INTO OUTFILE 'b.txt'",
       Utf8ToGbk("運") + "\t\x81\\0\x81\\\t\x81\\\n\xFF\\\\\x81\\\\\n"},
      // Without an export clause nothing is written.
      {"select * from exporttest", ""},
  };
  for (const Case& c : cases) {
    for (int repeat = 0; repeat < 2; ++repeat) {  // a second export of the same name works as well
      const JsonObject reply = Parsed(Ask(*client, "sign=intofiles&sql=" + c.sql + "&0xfe=1"));
      EXPECT_EQ(reply.GetValue("code"), "200") << c.sql << ": " << reply.GetValue("message");
      EXPECT_EQ(DecodeBase64(reply.GetValue("data[0].img")), c.expected) << c.sql;
    }
  }
  // The connection talks UTF-8 again afterwards.
  EXPECT_EQ(Ask(*client, "sign=select&sql=select A from exporttest where ID = 3&0xfe=1"),
            R"({"code":"200","message":"","data":[{"A":"運行 中文"}]})");
  EXPECT_EQ(FilesBelow(host_->folder()), files_before);

  // Failures: MySQL's text; only a query may be exported.
  JsonObject bad =
      Parsed(Ask(*client, "sign=intofiles&sql=select nothing from exporttest INTO OUTFILE 'a.txt'&0xfe=1"));
  EXPECT_EQ(bad.GetValue("code"), "300");
  EXPECT_NE(bad.GetValue("message").find("nothing"), std::string::npos);
  for (const char* refused :
       {"delete from exporttest INTO OUTFILE 'a.txt'",
        "select * from exporttest INTO OUTFILE 'a.txt' FIELDS OPTIONALLY ENCLOSED BY '\"'"}) {
    bad = Parsed(Ask(*client, "sign=intofiles&sql=" + std::string(refused) + "&0xfe=1"));
    EXPECT_EQ(bad.GetValue("code"), "300") << refused;
  }
  EXPECT_EQ(Value("select count(*) from exporttest"), "4");
}

// --- the reply bound of the verbs that answer or hold rows ----------------------------------------

// The host's address space from now on: what it maps now and `more` bytes.
void CapAddressSpace(pid_t host, std::size_t more) {
  std::ifstream status("/proc/" + std::to_string(host) + "/status");
  std::size_t mapped_kb = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmSize:")) mapped_kb = std::stoull(line.substr(7));
  }
  ASSERT_GT(mapped_kb, 0u);
  rlimit limit{};
  ASSERT_EQ(prlimit(host, RLIMIT_AS, nullptr, &limit), 0);
  limit.rlim_cur = mapped_kb * 1024 + more;
  ASSERT_EQ(prlimit(host, RLIMIT_AS, &limit, nullptr), 0) << std::strerror(errno);
}

// `readblob`, `intofiles` and `upd` whose results pass the reply bound (1 MB, its floor) by 200 times, on a
// host that may map only 96 MB more than it does idle: each is refused naming the bound, before the rows
// are held (held whole, they would not fit), and so is a batch whose select keeps them. Results
// within the bound are answered whole, and the link serves on. With a bound above what the host may map,
// the memory that runs out is refused as such, the request not echoed.
TEST_F(FileVerbsProtocolTest, ResultsBeyondTheReplyBoundAreRefusedBeforeTheyAreHeld) {
  ASSERT_TRUE(root_.Execute("create table if not exists bulk (ID int primary key)"));
  ASSERT_TRUE(root_.Execute("grant select, update on bulk to " + testing_support::AccountText(database())));
  ASSERT_TRUE(root_.Execute("delete from bulk"));
  std::string rows = "insert into bulk values (1)";
  for (int i = 2; i <= 200; ++i) rows += ",(" + std::to_string(i) + ")";
  ASSERT_TRUE(root_.Execute(rows));
  const std::string large = "select ID, repeat('x', 1048576) as B from bulk";
  StartHost("[odbc]\nname=root\n[host]\nmax_reply_bytes=1048576\n");
  auto client = LoggedIn();
  CapAddressSpace(host_->pid(), 96u << 20);
  const std::string beyond = "查询结果超过主机一次答复的上限 1 MB";
  const struct Case {
    std::string request, code;
  } cases[] = {
      {"sign=readblob&sql=" + large + "&0xfe=1", "300"},
      {"sign=intofiles&sql=" + large + " INTO OUTFILE 'bulk.txt'&0xfe=1", "300"},
      {"sign=upd&sql=" + large + "&0xfe=1", "400"},
      {"sign=upd&sql=" + large + " where ID > 0 for update&0xfe=1", "400"},
      {"sign=begin&sql1=update bulk set ID = ID where ID = 0&sql2=" + large + "&0xfe=1", "400"},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.request);
      const JsonObject reply = Parsed(Ask(*client, c.request));
      EXPECT_EQ(reply.GetValue("code"), c.code);
      EXPECT_TRUE(reply.GetValue("message").starts_with(beyond)) << reply.GetValue("message");
    }
  }
  // Within the bound: answered whole.
  const JsonObject blob = Parsed(
      Ask(*client, "sign=readblob&sql=select ID, repeat('y', 3000) as B from bulk where ID <= 100&0xfe=1"));
  ASSERT_EQ(blob.GetArrayLength("data"), 100);
  EXPECT_EQ(DecodeBase64(blob.GetValue("data[99].B")), std::string(3000, 'y'));
  EXPECT_EQ(DecodeBase64(blob.GetValue("data[99].ID")), "100");
  const JsonObject file = Parsed(
      Ask(*client,
          "sign=intofiles&sql=select ID from bulk where ID <= 3 order by ID INTO OUTFILE 'b.txt'&0xfe=1"));
  EXPECT_EQ(DecodeBase64(file.GetValue("data[0].img")), "1\n2\n3\n");
  EXPECT_EQ(Parsed(Ask(*client, "sign=upd&sql=select ID from bulk&0xfe=1")).GetValue("code"), "200");
  EXPECT_EQ(Ask(*client, "sign=select&sql=select count(*) as n from bulk&0xfe=1"),
            R"({"code":"200","message":"","data":[{"n":"200"}]})");

  // A bound (256 MB) above what the host may map: the reply's memory runs out, and is refused as such.
  StartHost("[odbc]\nname=root\n");
  client = LoggedIn();
  CapAddressSpace(host_->pid(), 96u << 20);
  for (const std::string verb : {"readblob", "intofiles"}) {
    const std::string request =
        "sign=" + verb + "&sql=" + large + (verb == "intofiles" ? " INTO OUTFILE 'c.txt'" : "") + "&0xfe=1";
    const std::string reply = Ask(*client, request);
    EXPECT_EQ(Parsed(reply).GetValue("message"),
              "主机内存不足，这次请求没有执行完，请稍后再试或缩小查询范围！")
        << reply.substr(0, 300);
    EXPECT_EQ(reply.find("repeat"), std::string::npos);
  }
  EXPECT_EQ(Ask(*client, "sign=select&sql=select count(*) as n from bulk&0xfe=1"),
            R"({"code":"200","message":"","data":[{"n":"200"}]})");
}

// --- pictures --------------------------------------------------------------------------------------

std::string UploadRequest(std::string_view name, std::string_view djid, std::string_view type,
                          const std::string& bytes, int length_error = 0) {
  const std::string img = EncodeBase64(bytes);
  return "sign=upload&name=" + std::string(name) + "&djid=" + std::string(djid) +
         "&type=" + std::string(type) +
         "&length=" + std::to_string(static_cast<int>(img.size()) + length_error) + "&img=" + img + "&0xfe=1";
}

TEST_F(FileVerbsProtocolTest, PictureRowsFilesAndCountsChangeTogether) {
  ASSERT_TRUE(root_.Execute("insert into wxsj (TPSL) values (NULL)"));
  const std::string document = std::to_string(root_.last_insert_id());
  auto client = LoggedIn();
  const std::string picture("\xFF\xD8 picture \x00 bytes", 18);
  const auto count = [&] { return Value("select ifnull(TPSL, 'NULL') from wxsj where ID = " + document); };
  const auto rows = [&] { return Value("select count(*) from pic where DJID = '" + document + "'"); };

  EXPECT_EQ(Ask(*client, UploadRequest("a.jpg", document, "1", picture)), R"({"code":"200","message":"ok"})");
  const std::string id = Value("select max(ID) from pic");
  EXPECT_EQ(Value("select LJ from pic where ID = " + id), database() + "\\" + id + ".jpg");
  EXPECT_EQ(ReadFile(PictureFolder() / (id + ".jpg")), picture);
  EXPECT_EQ(count(), "1");

  // Type 3 is not counted; a name without a dot keeps the whole name as its extension.
  EXPECT_EQ(Ask(*client, UploadRequest("photo", document, "3", "p")), R"({"code":"200","message":"ok"})");
  const std::string photo = Value("select max(ID) from pic");
  EXPECT_TRUE(fs::is_regular_file(PictureFolder() / (photo + ".photo")));
  EXPECT_EQ(count(), "1");

  // Download by the stored path and by the bare name.
  for (const std::string& wjm : {database() + "\\" + id + ".jpg", id + ".jpg"}) {
    const JsonObject reply = Parsed(Ask(*client, "sign=download&wjm=" + wjm + "&0xfe=1"));
    EXPECT_EQ(reply.GetValue("code"), "200") << wjm;
    EXPECT_EQ(DecodeBase64(reply.GetValue("data[0].img")), picture) << wjm;
  }

  // Refused uploads write no row and no file: wrong length, names that are paths, data that does not
  // decode.
  const std::set<std::string> files = FilesBelow(PictureFolder());
  for (const std::string& request :
       {UploadRequest("b.jpg", document, "1", picture, 1), UploadRequest("../b.jpg", document, "1", picture),
        UploadRequest("x/b.jpg", document, "1", picture), UploadRequest("x\\b.jpg", document, "1", picture),
        UploadRequest("/tmp/b.jpg", document, "1", picture),
        "sign=upload&name=b.jpg&djid=" + document + "&type=1&length=4&img=@@@@&0xfe=1"}) {
    const JsonObject reply = Parsed(Ask(*client, request));
    EXPECT_EQ(reply.GetValue("code"), "300") << request;
    EXPECT_TRUE(reply.GetValue("message").starts_with("错误2：获取上传的数据失败！length:")) << request;
  }
  EXPECT_EQ(rows(), "2");
  EXPECT_EQ(FilesBelow(PictureFolder()), files);
  EXPECT_EQ(count(), "1");

  // Downloads of names that lead out of the database's folder find nothing.
  std::ofstream(host_->folder() / "pic" / "secret.jpg") << "secret";
  for (const std::string& wjm :
       std::vector<std::string>{"..\\secret.jpg", "../../sys_gsgl.ini", "/etc/passwd",
                                other_database() + "\\" + id + ".jpg", "", "missing.jpg"}) {
    EXPECT_EQ(Ask(*client, "sign=download&wjm=" + wjm + "&0xfe=1"),
              R"({"code":"300","message":"所需文件在服务器上不存在！"})")
        << wjm;
  }

  // A file that cannot be written rolls the row and the count back.
  const std::string next = std::to_string(std::stoll(photo) + 1);
  fs::create_directories(PictureFolder() / (next + ".jpg"));
  EXPECT_EQ(Ask(*client, UploadRequest("c.jpg", document, "1", picture)),
            R"({"code":"300","message":"错误6：保存文件失败！"})");
  EXPECT_EQ(rows(), "2");
  EXPECT_EQ(count(), "1");
  fs::remove(PictureFolder() / (next + ".jpg"));

  // A file that cannot be removed keeps the row and the count.
  fs::create_directories(PictureFolder() / (id + ".jpg.deleting") / "busy");
  EXPECT_EQ(Ask(*client, "sign=delpic&ID=" + id + "&0xfe=1"),
            R"({"code":"300","message":"错误4：未能成功删除文件！"})");
  EXPECT_EQ(rows(), "2");
  EXPECT_EQ(count(), "1");
  EXPECT_EQ(ReadFile(PictureFolder() / (id + ".jpg")), picture);
  fs::remove_all(PictureFolder() / (id + ".jpg.deleting"));

  EXPECT_EQ(Ask(*client, "sign=delpic&ID=" + id + "&0xfe=1"), R"({"code":"200","message":""})");
  EXPECT_EQ(rows(), "1");
  EXPECT_EQ(count(), "0");
  EXPECT_FALSE(fs::exists(PictureFolder() / (id + ".jpg")));
  for (const char* bad : {"0", "-3", "1 or 1=1", ""}) {
    EXPECT_EQ(Ask(*client, "sign=delpic&ID=" + std::string(bad) + "&0xfe=1"),
              R"({"code":"300","message":"错误1：收到错误数据！"})");
  }
  // A picture whose file is already gone still goes, with its count.
  EXPECT_EQ(Ask(*client, UploadRequest("d.jpg", document, "2", picture)), R"({"code":"200","message":"ok"})");
  const std::string gone = Value("select max(ID) from pic");
  fs::remove(PictureFolder() / (gone + ".jpg"));
  EXPECT_EQ(Ask(*client, "sign=delpic&ID=" + gone + "&0xfe=1"), R"({"code":"200","message":""})");
  EXPECT_EQ(count(), "0");
  EXPECT_EQ(rows(), "1");
}

// Another desk deleted the document, or the picture, after this desk listed it: the upload of a
// document's picture stores no row, no file and no count, and the delete of a gone picture says so;
// a picture that counts on no document still uploads.
TEST_F(FileVerbsProtocolTest, APictureOfADocumentOrAPictureDeletedMeanwhileIsRefused) {
  ASSERT_TRUE(root_.Execute("insert into wxsj (TPSL) values (NULL)"));
  const std::string document = std::to_string(root_.last_insert_id());
  auto client = LoggedIn();
  EXPECT_EQ(Ask(*client, UploadRequest("a.jpg", document, "1", "kept")), R"({"code":"200","message":"ok"})");
  const std::string picture = Value("select max(ID) from pic");
  ASSERT_TRUE(root_.Execute("delete from wxsj where ID = " + document));  // the other desk

  const std::set<std::string> files = FilesBelow(PictureFolder());
  for (const char* type : {"1", "2"}) {
    EXPECT_EQ(Ask(*client, UploadRequest("b.jpg", document, type, "lost")),
              R"({"code":"300","message":"此单据已被删除，不能保存！"})")
        << type;
  }
  EXPECT_EQ(Value("select count(*) from pic where DJID = '" + document + "'"), "1");
  EXPECT_EQ(FilesBelow(PictureFolder()), files);
  EXPECT_EQ(Ask(*client, UploadRequest("c.jpg", document, "3", "free")), R"({"code":"200","message":"ok"})");

  ASSERT_TRUE(root_.Execute("delete from pic where ID = " + picture));  // the other desk
  EXPECT_EQ(Ask(*client, "sign=delpic&ID=" + picture + "&0xfe=1"),
            R"({"code":"300","message":"此图片已被删除！"})");
}

// A counted picture whose document another desk deleted meanwhile is still deleted, row and file, when
// the operator deletes it: the count it took has no document left to go down on, and refusing would
// keep a picture nobody can reach.
TEST_F(FileVerbsProtocolTest, APictureWhoseDocumentWasDeletedMeanwhileIsStillDeleted) {
  ASSERT_TRUE(root_.Execute("insert into wxsj (TPSL) values (NULL)"));
  const std::string document = std::to_string(root_.last_insert_id());
  ASSERT_TRUE(root_.Execute("insert into wxsj (TPSL) values (3)"));
  const std::string other = std::to_string(root_.last_insert_id());
  auto client = LoggedIn();
  EXPECT_EQ(Ask(*client, UploadRequest("a.jpg", document, "1", "kept")), R"({"code":"200","message":"ok"})");
  const std::string picture = Value("select max(ID) from pic");
  ASSERT_TRUE(fs::is_regular_file(PictureFolder() / (picture + ".jpg")));
  ASSERT_TRUE(root_.Execute("delete from wxsj where ID = " + document));  // the other desk

  EXPECT_EQ(Ask(*client, "sign=delpic&ID=" + picture + "&0xfe=1"), R"({"code":"200","message":""})");
  EXPECT_EQ(Value("select count(*) from pic where ID = " + picture), "0");
  EXPECT_FALSE(fs::exists(PictureFolder() / (picture + ".jpg")));
  EXPECT_EQ(Value("select TPSL from wxsj where ID = " + other), "3") << "no other document's count moves";
}

// A hold the sender gives runs in the write's own transaction before it: a hold that fails answers its
// message and writes nothing, and a field that is no hold is refused before anything runs.
TEST_F(FileVerbsProtocolTest, BlobWritesAndPictureDeletesRunTheirHoldsFirst) {
  ASSERT_TRUE(
      root_.Execute("create table if not exists blobtest (ID int primary key, B longblob, T varchar(20))"));
  ASSERT_TRUE(root_.Execute("replace into blobtest values (3, 'old', 'shown')"));
  auto client = LoggedIn();
  const auto hold = [](const std::string& condition) {
    return "BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from blobtest where ID = '3' and " + condition +
           " for update) THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '已被他人更改'; END IF; END";
  };
  const auto save = [&](const std::string& holds) {
    return Ask(*client,
               "sign=saveblob&table=blobtest&columns=B&values=AAH/&where=ID='3'" + holds + "&0xfe=1");
  };
  struct Case {
    const char* what;
    std::string holds;
    std::string reply;
  } refused[] = {
      {"a hold whose row moved on", "&hold1=" + hold("T = 'shown'") + "&hold2=" + hold("T = 'other'"),
       R"({"code":"300","message":"已被他人更改"})"},
      {"a write in place of a hold", "&hold1=update blobtest set T='x' where ID='3'",
       R"({"code":"300","message":"获取接收信息失败！"})"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(save(c.holds), c.reply) << c.what;
    EXPECT_EQ(Value("select concat(B, '/', T) from blobtest where ID = 3"), "old/shown") << c.what;
  }
  EXPECT_EQ(save("&hold1=" + hold("T = 'shown'")), R"({"code":"200","message":""})");
  EXPECT_EQ(Value("select hex(B) from blobtest where ID = 3"), "0001FF");

  // A picture delete whose hold fails keeps its row, its file and the document's count.
  ASSERT_TRUE(root_.Execute("insert into wxsj (TPSL) values (NULL)"));
  const std::string document = std::to_string(root_.last_insert_id());
  ASSERT_EQ(Ask(*client, UploadRequest("h.jpg", document, "1", "picture")),
            R"({"code":"200","message":"ok"})");
  const std::string id = Value("select max(ID) from pic");
  const std::string gone_hold = "BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from pic where ID = '" + id +
                                "' and DJID = 'elsewhere' for update) THEN SIGNAL SQLSTATE '45000' SET "
                                "MESSAGE_TEXT = '此图片已被他人删除！'; END IF; END";
  EXPECT_EQ(Ask(*client, "sign=delpic&ID=" + id + "&hold1=" + gone_hold + "&0xfe=1"),
            R"({"code":"300","message":"此图片已被他人删除！"})");
  EXPECT_EQ(Ask(*client, "sign=delpic&ID=" + id + "&hold1=delete from pic where ID='" + id + "'&0xfe=1"),
            R"({"code":"300","message":"错误1：收到错误数据！"})");
  EXPECT_EQ(Value("select count(*) from pic where ID = " + id), "1");
  EXPECT_EQ(Value("select TPSL from wxsj where ID = " + document), "1");
  EXPECT_TRUE(fs::is_regular_file(PictureFolder() / (id + ".jpg")));
}

TEST_F(FileVerbsProtocolTest, AMissingPictureIsFetchedFromTheRelayPeer) {
  auto client = LoggedIn();
  auto relay = Connect();
  EXPECT_EQ(Ask(*relay, "sign=loginpic&0xfe=1"), "ok");

  ASSERT_TRUE(client->Send("sign=download&wjm=" + database() + "\\999.jpg&0xfe=1"));
  std::string asked;
  ASSERT_TRUE(relay->Receive(asked, 10s));
  EXPECT_EQ(asked, "sign=tctx&database=" + database() + "&picname=999.jpg");

  const fs::path staging = fs::temp_directory_path() / TestDatabaseServer::UniqueName("relay");
  fs::create_directories(staging / "files");
  std::ofstream(staging / "files" / "999.jpg") << "relayed picture";
  ASSERT_TRUE(CompressFolder(staging / "files", staging / "batch.zip"));
  EXPECT_EQ(Ask(*relay, "sign=uploadpic&img=" + EncodeBase64(ReadFile(staging / "batch.zip")) +
                            "&database=" + database() + "&0xfe=1"),
            "ok");
  fs::remove_all(staging);

  std::string reply;
  ASSERT_TRUE(client->Receive(reply, 30s));
  EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  EXPECT_EQ(DecodeBase64(Parsed(reply).GetValue("data[0].img")), "relayed picture");
}

// --- pushes ----------------------------------------------------------------------------------------

// The next message of a client; "(none)" when the next one is the answer to a heartbeat, which shows
// that nothing was pushed before it.
std::string NextPush(WebSocketClient& client) {
  EXPECT_TRUE(client.Send("sign=HeartBeat&0xfe=1"));
  std::string message;
  EXPECT_TRUE(client.Receive(message, 30s));
  if (!message.starts_with("tctx")) return "(none)";
  std::string heartbeat;
  EXPECT_TRUE(client.Receive(heartbeat, 30s));
  return message;
}

TEST_F(FileVerbsProtocolTest, PushesReachOnlyTheirConnectionsOfTheSameDatabase) {
  // The second desk names the database in capitals, which MariaDB reads as the same database: it is one
  // company's desk to the pushes.
  std::string upper = database();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto admin = LoggedIn();                           // staff 1, pc
  auto second = LoggedIn(upper, "002", "1", "app");  // staff 2, app
  auto third = LoggedIn(database(), "003", "1");     // staff 3, pc
  auto stranger = LoggedIn(other_database());        // staff 1 of the other database

  EXPECT_EQ(Ask(*third, "sign=tuisong&dep=1,2&type=&content={\"KID\":\"派单\"}&0xfe=1"),
            R"({"code":"200","message":""})");
  EXPECT_EQ(NextPush(*admin), "tctx{\"KID\":\"派单\"}");
  EXPECT_EQ(NextPush(*second), "tctx{\"KID\":\"派单\"}");
  EXPECT_EQ(NextPush(*third), "(none)");
  EXPECT_EQ(NextPush(*stranger), "(none)");

  EXPECT_EQ(Ask(*admin, "sign=tuisong&dep=&type=app&content={}&0xfe=1"), R"({"code":"200","message":""})");
  EXPECT_EQ(NextPush(*second), "tctx{}");
  EXPECT_EQ(NextPush(*admin), "(none)");
  EXPECT_EQ(NextPush(*third), "(none)");

  // An incoming call reaches every connection of the database, the reporting one included.
  ASSERT_TRUE(second->Send("sign=callershow&phone=13800000000&line=1&fx=1&recordfile=r.wav&0xfe=1"));
  std::string first, then;
  ASSERT_TRUE(second->Receive(first, 30s));
  ASSERT_TRUE(second->Receive(then, 30s));
  if (first.starts_with("tctx")) std::swap(first, then);
  const std::string id = Parsed(first).GetValue("data[0].id");
  EXPECT_EQ(first, R"({"code":"200","message":"","data":[{"id":")" + id + R"("}]})");
  const std::string notice = "tctx{\"ID\":\"" + id + "\",\"KID\":\"来电\",\"NR\":\"线路1,号码:13800000000\"}";
  EXPECT_EQ(then, notice);
  EXPECT_EQ(NextPush(*admin), notice);
  EXPECT_EQ(NextPush(*third), notice);
  EXPECT_EQ(NextPush(*stranger), "(none)");
  EXPECT_EQ(
      Value("select concat(LDHM, '|', XL, '|', FX, '|', LYWJ, '|', length(RQ), '|', length(SJ)) from ldrz "
            "where ID = " +
            id),
      "13800000000|1|1|r.wav|16|5");

  // An outgoing call is written and pushed to nobody; a call without its line is refused.
  const std::string outgoing = Ask(*admin, "sign=callershow&phone=139'00&line=2&fx=2&recordfile=&0xfe=1");
  EXPECT_EQ(Parsed(outgoing).GetValue("code"), "200") << outgoing;
  EXPECT_EQ(Value("select LDHM from ldrz where ID = " + Parsed(outgoing).GetValue("data[0].id")), "139'00");
  EXPECT_EQ(NextPush(*second), "(none)");
  const std::string calls = Value("select count(*) from ldrz");
  EXPECT_EQ(Ask(*admin, "sign=callershow&phone=1&line= &fx=1&0xfe=1"),
            R"({"code":"300","message":"获取参数错误","data":[{}]})");
  EXPECT_EQ(Value("select count(*) from ldrz"), calls);

  // A keyed record sent again (its reply lost) is answered with the first reply: one row, one notice;
  // another call under the same key is refused and stores nothing.
  const std::string keyed =
      "sign=callershow&phone=13700000000&line=1&fx=1&recordfile=&savekey=callkey01&0xfe=1";
  ASSERT_TRUE(second->Send(keyed));
  std::string reply, pushed;
  ASSERT_TRUE(second->Receive(reply, 30s));
  ASSERT_TRUE(second->Receive(pushed, 30s));
  if (reply.starts_with("tctx")) std::swap(reply, pushed);
  EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  EXPECT_EQ(NextPush(*admin), pushed);
  EXPECT_EQ(Ask(*second, keyed), reply);
  EXPECT_EQ(NextPush(*admin), "(none)") << "the other desks told of the call twice";
  EXPECT_EQ(Value("select count(*) from ldrz where LDHM = '13700000000'"), "1");
  const std::string other =
      Ask(*second, "sign=callershow&phone=13600000000&line=1&fx=2&recordfile=&savekey=callkey01&0xfe=1");
  EXPECT_EQ(Parsed(other).GetValue("code"), "300") << other;
  EXPECT_EQ(Value("select count(*) from ldrz where LDHM = '13600000000'"), "0");
}

// MariaDB's clock years away from the host machine's: a reported call is stamped with MariaDB's time, as
// the company's documents are, not the host machine's.
TEST_F(FileVerbsProtocolTest, ACallIsStampedWithMariadbsTime) {
  auto client = LoggedIn();
  std::ofstream(host_->TestClockFile()) << "2031-06-15 23:55:07\n";
  const JsonObject call =
      Parsed(Ask(*client, "sign=callershow&phone=13900000001&line=1&fx=2&recordfile=&0xfe=1"));
  ASSERT_EQ(call.GetValue("code"), "200") << call.ToJson();
  EXPECT_EQ(Value("select concat(RQ, '|', SJ) from ldrz where ID = " + call.GetValue("data[0].id")),
            "2031-06-15 23:55|23:55");
}

// --- backup download -------------------------------------------------------------------------------

TEST_F(FileVerbsProtocolTest, BackupDownloadSendsAFreshArchiveAndLeavesNothingBehind) {
  auto peer = Connect();
  const JsonObject reply = Parsed(Ask(*peer, "sign=downback&datebase=" + database() + "&type=back&0xfe=1"));
  ASSERT_EQ(reply.GetValue("code"), "200") << reply.GetValue("message");
  EXPECT_EQ(reply.GetValue("data[0].filename"),
            database() + FormatDateText(std::chrono::system_clock::now(), 0) + ".qvk");
  const fs::path unpacked = fs::temp_directory_path() / TestDatabaseServer::UniqueName("downback");
  const fs::path archive = unpacked.string() + ".qvk";
  std::ofstream(archive, std::ios::binary) << DecodeBase64(reply.GetValue("data[0].img"));
  fs::create_directories(unpacked);
  ASSERT_TRUE(ExtractArchive(archive, unpacked));
  const std::set<std::string> entries = FilesBelow(unpacked);
  EXPECT_TRUE(entries.count("bfbb.ini") && entries.count("wxsj.txt") && entries.count("ygsj.txt"));
  EXPECT_GE(entries.size(), 56u);
  fs::remove_all(unpacked);
  fs::remove(archive);
  EXPECT_EQ(FilesBelow(host_->folder() / "temp"), std::set<std::string>{});

  EXPECT_EQ(Ask(*peer, "sign=downback&datebase=" + database() + "&type=x&0xfe=1"),
            R"({"code":"300","message":"type无标志-x","data":[]})");
  EXPECT_EQ(Ask(*peer, "sign=downback&datebase=../" + database() + "&type=back&0xfe=1"),
            R"({"code":"300","message":"连接Mysql失败。","data":[]})");
}

// While another host migrates the database (it holds the database's lock), a backup, a desk's own or a
// peer's download, waits as a login waits and is then answered as a login is: a table whose structure a
// migration changes under the archive's snapshot would fail it. Once the lock is let go, the backup is
// taken.
TEST_F(FileVerbsProtocolTest, ABackupWaitsForAnotherHostsMigrations) {
  auto desk = LoggedIn();
  auto peer = Connect();
  const std::pair<WebSocketClient*, std::string> backups[] = {
      {desk.get(), "sign=dbbackup&0xfe=1"},
      {peer.get(), "sign=downback&datebase=" + database() + "&type=back&0xfe=1"}};
  auto held = std::make_unique<MigrationLockHold>(root_, database(), 0, "升级");
  ASSERT_TRUE(held->taken()) << held->error();
  for (const auto& [link, request] : backups) {
    const JsonObject backup = Parsed(Ask(*link, request));
    EXPECT_EQ(backup.GetValue("code") + " " + backup.GetValue("message"),
              "300 " + std::string(kDatabaseUpgradingText))
        << request;
  }
  held.reset();
  for (const auto& [link, request] : backups) {
    const JsonObject backup = Parsed(Ask(*link, request));
    EXPECT_EQ(backup.GetValue("code"), "200") << request << ": " << backup.GetValue("message");
  }
}

// Every lock MariaDB offers a company's plain account, on every name the host uses for another company
// of the same host (the name that company's migration lock once had, the host's lock table, that
// company's tables), holds up none of that company's work: a host started meanwhile migrates it, its
// desk logs in and backs it up, a peer downloads its backup. MariaDB refuses the account the host's lock
// table and the other company's tables; the locks it may take (named locks, its own rows and tables)
// are nothing the host waits on.
TEST_F(FileVerbsProtocolTest, NoLockAClientTakesHoldsUpAnotherCompanysMigrationsLoginsOrBackups) {
  // Both companies brought up to date by the host's start first.
  LoggedIn();
  LoggedIn(other_database());
  const std::string wy = database();
  std::string upper = wy;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto account = CompanyAccountFile(accounts().string()).Find(other_database());
  ASSERT_TRUE(account);
  MysqlSettings as_client = Server().RootSettings(other_database());
  as_client.user = account->user;
  as_client.password = account->password;
  MysqlConnection client;
  ASSERT_TRUE(client.Connect(as_client)) << client.error();
  const auto shown = client.Query("show tables");
  ASSERT_TRUE(shown && shown->rows.size() > 50u) << client.error();
  std::vector<std::string> readable;
  for (const auto& row : shown->rows) readable.push_back("`" + row[0].value_or("") + "`");
  client.Close();

  struct Lock {
    std::string sql;
    bool refused;  // MariaDB refuses it the account
  };
  // Each name asked about and let go of (the host's lock is none of them), then every one held.
  const std::string names[] = {"vz-migrate-" + wy,
                               "vz-migrate-" + upper,
                               wy,
                               upper,
                               std::string(kHostLockDatabase),
                               std::string(kHostLockTable),
                               std::string(kHostLockDatabase) + "." + std::string(kHostLockTable),
                               std::string(kHostLockDatabase) + "." + wy};
  std::vector<Lock> named;
  for (const std::string& name : names) {
    named.push_back({"select IS_USED_LOCK('" + name + "')", false});
    named.push_back({"select RELEASE_LOCK('" + name + "')", false});
  }
  named.push_back({"select RELEASE_ALL_LOCKS()", false});
  for (const std::string& name : names) named.push_back({"select GET_LOCK('" + name + "', 0)", false});
  const std::string host_table = std::string(kHostLockDatabase) + "." + std::string(kHostLockTable);
  std::vector<Lock> refused;
  for (const std::string& table :
       {host_table, wy + ".vzmigration", wy + ".savekey", wy + ".xt", wy + ".wxsj"}) {
    refused.push_back({"select * from " + table + " for update", true});
    refused.push_back({"select * from " + table + " lock in share mode", true});
    refused.push_back({"lock tables " + table + " write", true});
    refused.push_back({"lock tables " + table + " read", true});
  }
  // First every row the account can read locked in a transaction it keeps open, then every table it
  // can read locked for writing; each beside the named locks and the refusals. With the rows held, the
  // old lock's name is taken through the host instead (below).
  std::vector<Lock> rows = named, tables = named;
  const std::string old_lock = "select GET_LOCK('vz-migrate-" + wy + "', 0)";
  std::erase_if(rows, [&](const Lock& lock) { return lock.sql == old_lock; });
  rows.insert(rows.end(), refused.begin(), refused.end());
  rows.push_back({"start transaction", false});
  for (const std::string& table : readable) {
    rows.push_back({"select count(*) from " + table + " for update", false});
    rows.push_back({"select count(*) from " + table + " lock in share mode", false});
  }
  tables.insert(tables.end(), refused.begin(), refused.end());
  std::string all_tables = "lock tables ";
  for (const std::string& table : readable)
    all_tables += table + " write" + (table == readable.back() ? "" : ", ");
  tables.push_back({all_tables, false});

  for (const std::vector<Lock>* locks : {&rows, &tables}) {
    SCOPED_TRACE(locks == &rows ? "rows" : "tables");
    ASSERT_TRUE(client.Connect(as_client)) << client.error();
    for (const Lock& lock : *locks) {
      EXPECT_EQ(client.Execute(lock.sql), !lock.refused) << lock.sql << ": " << client.error();
      if (lock.refused)
        EXPECT_TRUE(client.error_number() == 1142 || client.error_number() == 1044)
            << lock.sql << ": " << client.error();
    }
    // A step of the company's migrations left to run, and a host started anew: it runs it at its start.
    ASSERT_TRUE(root_.Execute("delete from vzmigration where NAME = 'print-forms-1'")) << root_.error();
    ASSERT_EQ(host_->Stop(), 0);
    ASSERT_TRUE(host_->StartAgain());
    auto desk = LoggedIn();
    EXPECT_EQ(Value("select count(*) from vzmigration where NAME = 'print-forms-1'"), "1") << "not migrated";
    // The same call through the host, from a desk of the client's company (whose login reads its staff
    // table, which the client's table locks would hold up).
    std::unique_ptr<WebSocketClient> other_desk;
    if (locks == &rows) {
      other_desk = LoggedIn(other_database());
      EXPECT_EQ(Ask(*other_desk, "sign=select&sql=SELECT GET_LOCK('vz-migrate-" + wy + "', 0) g&0xfe=1"),
                R"({"code":"200","message":"","data":[{"g":"1"}]})");
    }
    auto peer = Connect();
    for (const auto& [link, request] :
         {std::pair{desk.get(), std::string("sign=dbbackup&0xfe=1")},
          std::pair{peer.get(), "sign=downback&datebase=" + wy + "&type=back&0xfe=1"}}) {
      const JsonObject backup = Parsed(Ask(*link, request));
      EXPECT_EQ(backup.GetValue("code"), "200") << request << ": " << backup.GetValue("message");
    }
    client.Close();
  }
}

// Whoever holds a database's lock (a test session here), a host's wait for it names the holder, is
// bounded, and ends when the host is stopped; a login meanwhile is told to wait, and nothing of the
// company's migrations runs. Once the lock goes, the host's start runs them and the next login is served.
TEST_F(FileVerbsProtocolTest, AHostsWaitForTheLockNamesItsHolderAndEndsWithTheHost) {
  LoggedIn();  // the host's start brought the company up to date
  ASSERT_TRUE(root_.Execute("delete from vzmigration where NAME = 'print-forms-1'"));
  ASSERT_EQ(host_->Stop(), 0);
  auto held = std::make_unique<MigrationLockHold>(root_, database(), 0, "测试会话");
  ASSERT_TRUE(held->taken()) << held->error();
  ASSERT_TRUE(host_->StartAgain());
  char host_name[256] = {};
  ASSERT_EQ(gethostname(host_name, sizeof host_name - 1), 0);
  const std::string holder = "数据库 " + database() + "：数据库锁由 " + host_name + ":" +
                             std::to_string(getpid()) + "（测试会话，自 ";
  EXPECT_TRUE(host_->WaitForOutput(holder)) << host_->Output();
  const JsonObject refused = Parsed(Ask(*Connect(), LoginRequest(database())));
  EXPECT_EQ(refused.GetValue("code") + " " + refused.GetValue("message"),
            "300 " + std::string(kDatabaseUpgradingText));
  EXPECT_EQ(Value("select count(*) from vzmigration where NAME = 'print-forms-1'"), "0")
      << "ran beside the holder";
  const auto stopping = std::chrono::steady_clock::now();
  EXPECT_EQ(host_->Stop(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s) << "the stop waited for the lock";

  ASSERT_TRUE(host_->StartAgain());
  EXPECT_TRUE(host_->WaitForOutput(holder)) << host_->Output();
  held.reset();
  EXPECT_TRUE(host_->WaitForOutput("数据库 " + database() + "：升级完成")) << host_->Output();
  LoggedIn();
  EXPECT_EQ(Value("select count(*) from vzmigration where NAME = 'print-forms-1'"), "1");
}

// A desk's restore holds its company database from new logins from before its first table is emptied,
// and from backups (a desk logged in before asks its own, a peer downloads one): an archive would hold
// tables of two moments. A stage the host does not know holds nothing, and a desk that goes in the
// middle of its restore holds the database no longer: the next login has it checked and gets in, and a
// backup is taken again.
TEST_F(FileVerbsProtocolTest, ARestoringDeskHoldsItsDatabaseFromNewLoginsAndBackupsUntilItGoes) {
  auto desk = LoggedIn();
  auto other_desk = LoggedIn();
  auto peer = Connect();
  const std::string download = "sign=downback&datebase=" + database() + "&type=back&0xfe=1";
  EXPECT_EQ(Parsed(Ask(*desk, "sign=migratedb&stage=begin&0xfe=1")).GetValue("code"), "400");
  LoggedIn();
  EXPECT_EQ(Parsed(Ask(*desk, "sign=migratedb&stage=hold&0xfe=1")).GetValue("code"), "200");
  auto second = Connect();
  const JsonObject refused = Parsed(Ask(*second, LoginRequest(database())));
  EXPECT_EQ(refused.GetValue("code"), "300");
  EXPECT_EQ(refused.GetValue("message"), kDatabaseUpgradingText);
  for (const auto& [link, request] :
       {std::pair{other_desk.get(), std::string("sign=dbbackup&0xfe=1")}, std::pair{peer.get(), download}}) {
    const JsonObject backup = Parsed(Ask(*link, request));
    EXPECT_EQ(backup.GetValue("code") + " " + backup.GetValue("message"),
              "300 " + std::string(kDatabaseUpgradingText))
        << request;
  }
  LoggedIn(other_database());
  desk.reset();
  LoggedIn();
  for (const auto& [link, request] :
       {std::pair{other_desk.get(), std::string("sign=dbbackup&0xfe=1")}, std::pair{peer.get(), download}}) {
    const JsonObject backup = Parsed(Ask(*link, request));
    EXPECT_EQ(backup.GetValue("code"), "200") << request << ": " << backup.GetValue("message");
  }
}

// Desks already logged in to a company are not served while another desk's restore holds its database:
// their tables are being emptied and put back. A query hears the upgrading text as a query's refusal,
// a batch without a key as any other verb's; a keyed batch is undecided (it may be a save sent again
// whose first sending ran), stores nothing and claims no key (sent again later, it runs). The
// restoring desk's own requests and every heartbeat go on; once that desk goes, the others run again.
TEST_F(FileVerbsProtocolTest, DesksLoggedInBeforeARestoreAreRefusedUntilTheRestoringDeskGoes) {
  ASSERT_TRUE(root_.Execute("delete from pjsj where MC like 'held-%'"));
  ASSERT_TRUE(root_.Execute("delete from savekey where SKEY = 'held-k1'"));
  auto restoring = LoggedIn();
  auto waiting = LoggedIn();
  const std::string query = "sign=select&sql=select count(*) as N from pjsj where MC like 'held-%'&0xfe=1";
  const std::string keyed =
      "sign=begin&sql1=insert into pjsj (MC) values ('held-waiting')&savekey=held-k1&0xfe=1";
  const JsonObject before = Parsed(Ask(*waiting, query));
  ASSERT_EQ(before.GetValue("code"), "200") << before.GetValue("message");
  ASSERT_EQ(Parsed(Ask(*restoring, "sign=migratedb&stage=hold&0xfe=1")).GetValue("code"), "200");

  const std::string upgrading(kDatabaseUpgradingText);
  const std::string undecided(kUndecidedText);
  for (const auto& [request, code, message] :
       {std::tuple{query, "300", upgrading}, std::tuple{keyed, "202", undecided},
        std::tuple{std::string("sign=upd&sql=delete from pjsj where MC like 'held-%'&0xfe=1"), "400",
                   upgrading}}) {
    const JsonObject refused = Parsed(Ask(*waiting, request));
    EXPECT_EQ(refused.GetValue("code") + " " + refused.GetValue("message"), code + (" " + message))
        << request;
  }
  EXPECT_EQ(Parsed(Ask(*waiting, "sign=HeartBeat&0xfe=1")).GetValue("code"), "200");
  EXPECT_EQ(Value("select count(*) from savekey where SKEY = 'held-k1'"), "0");

  EXPECT_EQ(Parsed(Ask(*restoring, "sign=begin&sql1=insert into pjsj (MC) values ('held-restoring')&0xfe=1"))
                .GetValue("code"),
            "200");
  EXPECT_EQ(Parsed(Ask(*restoring, query)).GetValue("data[0].N"), "1");
  EXPECT_EQ(Value("select group_concat(MC order by MC) from pjsj where MC like 'held-%'"), "held-restoring");

  // The host lets the hold go when it sees the restoring desk's link close.
  restoring.reset();
  JsonObject served = Parsed(Ask(*waiting, query));
  for (int i = 0; i < 50 && served.GetValue("message") == kDatabaseUpgradingText; ++i) {
    std::this_thread::sleep_for(100ms);
    served = Parsed(Ask(*waiting, query));
  }
  EXPECT_EQ(served.GetValue("code"), "200") << served.GetValue("message");
  EXPECT_EQ(Parsed(Ask(*waiting, keyed)).GetValue("code"), "200");
  EXPECT_EQ(Value("select group_concat(MC order by MC) from pjsj where MC like 'held-%'"),
            "held-restoring,held-waiting");
  EXPECT_EQ(Value("select count(*) from savekey where SKEY = 'held-k1'"), "1");
}

TEST_F(FileVerbsProtocolTest, PictureDownloadsFollowTheMarkAndDeleteOnlyWhatTheirArchiveHolds) {
  ASSERT_TRUE(root_.Execute("delete from pic"));
  auto client = LoggedIn();
  std::vector<std::string> ids, names;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Ask(*client, UploadRequest("p.jpg", "0", "5", "picture " + std::to_string(i))),
              R"({"code":"200","message":"ok"})");
    ids.push_back(Value("select max(ID) from pic"));
    names.push_back(ids.back() + ".jpg");
  }
  auto peer = Connect();
  const auto archive_names = [&](const std::string& request) {
    const JsonObject reply = Parsed(Ask(*peer, request));
    EXPECT_EQ(reply.GetValue("code"), "200") << request << ": " << reply.GetValue("message");
    const fs::path zip = fs::temp_directory_path() / (TestDatabaseServer::UniqueName("pics") + ".zip");
    std::ofstream(zip, std::ios::binary) << DecodeBase64(reply.GetValue("data[0].img"));
    const fs::path folder = zip.string() + ".d";
    fs::create_directories(folder);
    EXPECT_TRUE(ExtractArchive(zip, folder));
    std::set<std::string> entries = FilesBelow(folder);
    fs::remove_all(folder);
    fs::remove(zip);
    return entries;
  };

  // Mark the first picture as fetched: the server then offers the pictures after it.
  ASSERT_TRUE(root_.Execute("update pic set S1 = '2020-01-01' where ID = " + ids[0]));
  EXPECT_EQ(archive_names("sign=downback&datebase=" + database() + "&type=pic&imgname=&count=0&0xfe=1"),
            (std::set<std::string>{names[1], names[2]}));
  EXPECT_EQ(archive_names("sign=downback&datebase=" + database() + "&type=pic&imgname=&count=1&0xfe=1"),
            (std::set<std::string>{names[2]}));
  // No offset: the picture query fails with MySQL's text.
  const JsonObject failed =
      Parsed(Ask(*peer, "sign=downback&datebase=" + database() + "&type=pic&imgname=&count=&0xfe=1"));
  EXPECT_EQ(failed.GetValue("code"), "300");
  EXPECT_NE(failed.GetValue("message"), "");

  // Named pictures: a missing one is skipped; with deletion the sent ones leave the server.
  EXPECT_EQ(archive_names("sign=downback&datebase=" + database() + "&type=pic&imgname=" + names[1] +
                          ",nothere.jpg,../" + names[2] + "&delete=1&0xfe=1"),
            (std::set<std::string>{names[1], names[2]}));
  EXPECT_FALSE(fs::exists(PictureFolder() / names[1]));
  EXPECT_FALSE(fs::exists(PictureFolder() / names[2]));
  EXPECT_TRUE(fs::exists(PictureFolder() / names[0]));

  // Marking moves to the newest row.
  const JsonObject marked =
      Parsed(Ask(*peer, "sign=downback&datebase=" + database() + "&type=updatepic&0xfe=1"));
  EXPECT_EQ(marked.GetValue("code"), "200");
  EXPECT_EQ(marked.GetValue("data[0].filename"), database());
  EXPECT_EQ(marked.GetValue("data[0].img"), "");
  EXPECT_EQ(Value("select S1 from pic order by ID desc limit 1"),
            FormatDateText(std::chrono::system_clock::now(), 0));
  EXPECT_EQ(FilesBelow(host_->folder() / "temp"), std::set<std::string>{});
}

// Eight links save orders without pause while the host writes archives of the database: downloads, and
// the daily backup's. Each archive is restored into a copy of the database, where every part's stock in
// every warehouse must be its starting stock plus what that archive's own lines moved: an archive that
// caught a save's stock but not its lines (or the other way round) would restore a stock its orders
// contradict.
TEST_F(FileVerbsProtocolTest, EveryArchiveTakenWhileLinksSaveOrdersHoldsStockItsOwnLinesExplain) {
  constexpr int kLinks = 8;
  constexpr int kRounds = 3;
  ASSERT_TRUE(
      root_.Execute("insert into klb (MC, KMC, DM, BMFS, CD, XT) values ('备份单', 'wxsj', 'BK', "
                    "'[00000]', '0', '1')"))
      << root_.error();
  const std::string kind = std::to_string(root_.last_insert_id());
  std::vector<std::string> parts;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(root_.Execute("insert into pjsj (MC) values ('备份配件')")) << root_.error();
    parts.push_back(std::to_string(root_.last_insert_id()));
    ASSERT_TRUE(root_.Execute("insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('" + parts.back() +
                              "', '1', 1000, 0, 5)"))
        << root_.error();
  }
  std::string part_list;
  for (const std::string& part : parts) part_list += (part_list.empty() ? "'" : ",'") + part + "'";
  // Each order takes one piece of two neighbouring parts out of warehouse 1.
  const auto order = [&](int n) {
    const std::string& a = parts[n % parts.size()];
    const std::string& b = parts[(n + 1) % parts.size()];
    return R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind + R"(","KFID":"1"},"pjlist":[{"PJID":")" + a +
           R"(","SL":"1","DJ":"9","JE":"9"},{"PJID":")" + b + R"(","SL":"1","DJ":"9","JE":"9"}],)" +
           R"("B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}}})";
  };

  std::vector<std::unique_ptr<WebSocketClient>> links;
  for (int i = 0; i < kLinks; ++i) links.push_back(LoggedIn());
  std::atomic<bool> stop{false};
  std::atomic<int> saved{0};
  std::vector<std::string> refusals(kLinks);
  std::vector<std::thread> savers;
  for (int i = 0; i < kLinks; ++i) {
    savers.emplace_back([&, i] {
      for (int n = i; !stop; n += kLinks) {
        std::string reply;
        if (!links[i]->Request("sign=billsave&sql=" + order(n) + "&0xfe=1", reply, 60s) ||
            Parsed(reply).GetValue("code") != "200") {
          refusals[i] = reply.empty() ? links[i]->LastError() : reply;
          return;
        }
        ++saved;
      }
    });
  }
  // Every way out of the test stops the savers first.
  const auto stop_saving = [&](void*) {
    stop = true;
    for (std::thread& saver : savers) saver.join();
    savers.clear();
  };
  std::unique_ptr<void, decltype(stop_saving)> saving(&savers, stop_saving);
  const auto saved_at_least = [&](int count) {
    for (int wait = 0; saved < count && wait < 3000; ++wait) std::this_thread::sleep_for(10ms);
  };
  saved_at_least(kLinks);

  const fs::path work = fs::temp_directory_path() / TestDatabaseServer::UniqueName("moment");
  const std::string copy = TestDatabaseServer::UniqueName("moment_copy");
  const auto cleanup = [&](void*) {
    (void)root_.Execute("drop database if exists " + copy);
    std::error_code ignored;
    fs::remove_all(work, ignored);
  };
  const std::unique_ptr<void, decltype(cleanup)> cleaned(&links, cleanup);
  fs::create_directories(work);
  std::vector<fs::path> archives;
  auto peer = Connect();
  for (int round = 0; round < kRounds; ++round) {
    const JsonObject reply =
        Parsed(Ask(*peer, "sign=downback&datebase=" + database() + "&type=back&0xfe=1", 120s));
    ASSERT_EQ(reply.GetValue("code"), "200") << reply.GetValue("message");
    archives.push_back(work / ("download" + std::to_string(round) + ".qvk"));
    std::ofstream(archives.back(), std::ios::binary) << DecodeBase64(reply.GetValue("data[0].img"));

    // The daily backup on a link set up as the reminder cycle's, its time come.
    MysqlConnection cycle;
    ASSERT_TRUE(Server().ConnectRoot(cycle, database())) << Server().problem();
    cycle.set_check_stored_values(true);
    const fs::path folder = work / ("daily" + std::to_string(round));
    fs::create_directories(folder);
    const LocalTime now = LocalTime(std::chrono::local_days(std::chrono::year(2024) / 3 / 5)) + 10h;
    DailyBackupSchedule schedule;
    schedule.Set("2024-03-05 09:00", now);
    std::string notice;
    DailyBackupSetup setup{folder.string(), ServerExportFolder(cycle, host_->folder()),
                           [&](const std::string& text) { notice = text; }};
    RunDailyBackup(cycle, database(), schedule, setup, now);
    ASSERT_EQ(notice, "");
    archives.push_back(DailyArchivePath(folder.string(), database(), now));
    saved_at_least(saved + kLinks);
  }
  saving.reset();
  for (int i = 0; i < kLinks; ++i) EXPECT_EQ(refusals[i], "") << "link " << i;

  // A copy of the database's tables and version to restore each archive into.
  ASSERT_TRUE(root_.Execute("create database " + copy + " default character set gbk")) << root_.error();
  // The order table's rows are wider than InnoDB's strict mode allows, as the schema makes them.
  ASSERT_TRUE(root_.Execute("set session innodb_strict_mode = 0")) << root_.error();
  for (const auto& row : testing_support::SelectRows(root_, "show tables")) {
    const std::string table = row[0].value_or("");
    ASSERT_TRUE(root_.Execute("create table " + copy + ".`" + table + "` like `" + table + "`"))
        << table << ": " << root_.error();
  }
  ASSERT_TRUE(root_.Execute("insert into " + copy + ".xt select * from xt")) << root_.error();
  testing_support::ExportFolder exports(Server());
  MysqlConnection restored;
  ASSERT_TRUE(Server().ConnectRoot(restored, copy));
  // Per part and warehouse, what the stock holds beyond its start and the lines' movements.
  const std::string unexplained =
      "select concat(PJID, '@', KFID, ':', sum(q)) from (select PJID, KFID, Qty - if(KFID = '1', 1000, 0) q "
      "from pjkc where PJID in (" +
      part_list + ") union all select PJID, KFID, -ifnull(KCSL, 0) from wxmx where PJID in (" + part_list +
      ")) s group by PJID, KFID having sum(q) <> 0";
  for (const fs::path& archive : archives) {
    SCOPED_TRACE(archive.filename().string());
    ASSERT_EQ(RestoreBackupArchive(archive.string(), copy, Server().RootSettings(), exports.path()), "");
    EXPECT_NE(testing_support::Value(restored, "select count(*) from wxmx where PJID in (" + part_list + ")"),
              "0");
    EXPECT_EQ(testing_support::SelectTexts(restored, unexplained), testing_support::TextRows{});
  }
  EXPECT_GE(saved, kLinks * (kRounds + 1));
}

TEST_F(FileVerbsProtocolTest, BackupDownloadFromAnAddressOutsideTheListIsRefused) {
  host_->Stop();
  StartHost("[odbc]\nname=root\n[host]\nrelay_peers=10.11.12.13\n");
  auto peer = Connect();
  const std::string request = "sign=downback&datebase=" + database() + "&type=back&0xfe=1";
  const std::string reply = Ask(*peer, request);
  EXPECT_TRUE(reply.starts_with(R"({"code":"400","message":"此功能开发中。sign=downback&)")) << reply;
  EXPECT_FALSE(fs::exists(host_->folder() / "temp" / database()));
}

// --- what one company's requests may hold ---------------------------------------------------------

// A logged-in link that writes its frames by hand, so that it can stop in the middle of one.
class HandLink {
 public:
  explicit HandLink(std::uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return;
    timeval wait{30, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    Write(
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && recv(fd_, &c, 1, 0) == 1) head += c;
    upgraded_ = head.starts_with("HTTP/1.1 101");
  }
  ~HandLink() { close(fd_); }
  bool upgraded() const { return upgraded_; }
  // The header of a final text frame of `length` bytes, with a zero mask key (the payload goes as it is).
  void SendHeader(std::uint64_t length) {
    std::string header{'\x81'};
    const int bytes = length < 126 ? 0 : length < 65536 ? 2 : 8;
    header += static_cast<char>(0x80 | (bytes == 0 ? length : bytes == 2 ? 126 : 127));
    for (int i = bytes - 1; i >= 0; --i) header += static_cast<char>(length >> (8 * i));
    Write(header + std::string(4, '\0'));
  }
  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // The next text message (pongs the host sends unasked while it reads a long frame are passed over);
  // empty when none came within 30 s.
  std::string Receive() {
    for (;;) {
      unsigned char h[2];
      if (!Read(h, 2)) return {};
      std::uint64_t length = h[1] & 0x7F;
      if (length >= 126) {
        unsigned char ext[8];
        const int n = length == 126 ? 2 : 8;
        if (!Read(ext, n)) return {};
        length = 0;
        for (int i = 0; i < n; ++i) length = length << 8 | ext[i];
      }
      std::string payload(length, '\0');
      if (!Read(payload.data(), payload.size())) return {};
      if ((h[0] & 0x0F) == 1) return payload;
    }
  }
  std::string Ask(std::string_view request) {
    SendHeader(request.size());
    Write(request);
    return Receive();
  }

 private:
  bool Read(void* to, std::size_t bytes) {
    auto* at = static_cast<char*>(to);
    while (bytes > 0) {
      const ssize_t n = recv(fd_, at, bytes, 0);
      if (n <= 0) return false;
      at += n;
      bytes -= static_cast<std::size_t>(n);
    }
    return true;
  }
  int fd_ = -1;
  bool upgraded_ = false;
};

// The requests of one company's links together hold at most its share (`company_request_bytes`) as they
// come in: with two of its links stopped in the middle of requests of the largest size, a third link's
// request waits, and is refused naming the share when no room comes; the other company's large request
// is answered at once meanwhile. Once a held request is answered its room goes to the one that waits.
TEST_F(FileVerbsProtocolTest, OneCompanysRequestsWaitForItsShareWhileAnotherCompanyIsServed) {
  host_->Stop();
  StartHost(
      "[odbc]\nname=root\n[host]\nmax_request_bytes=1048576\ncompany_request_bytes=2097152\n"
      "dead_link_seconds=120\n");
  const std::regex heartbeat(R"(\{"code":"200","message":"\d{4}-\d\d-\d\d \d\d:\d\d"\})");
  const std::string large = "sign=HeartBeat&pad=" + std::string((1u << 20) - 26, 'p') + "&0xfe=1";
  ASSERT_EQ(large.size(), 1u << 20);
  std::unique_ptr<HandLink> holders[2];
  for (auto& holder : holders) {
    holder = std::make_unique<HandLink>(host_->port());
    ASSERT_TRUE(holder->upgraded());
    ASSERT_EQ(Parsed(holder->Ask(LoginRequest(database()))).GetValue("code"), "200");
    holder->SendHeader(large.size());
    holder->Write(std::string_view(large).substr(0, large.size() / 2));
  }
  auto other = LoggedIn(other_database());
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(std::regex_match(Ask(*other, large), heartbeat));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

  auto third = LoggedIn();
  start = std::chrono::steady_clock::now();
  const JsonObject refused = Parsed(testing_support::Ask(*third, "sign=HeartBeat&0xfe=1", 30s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 9s);
  EXPECT_EQ(refused.GetValue("code"), "300");
  EXPECT_EQ(refused.GetValue("message"), RequestShareFullText(2u << 20));
  EXPECT_EQ(refused.GetValue("message"),
            "本公司正在发往主机的请求已达主机给每个公司的内存上限 2 MB（sys_gsgl.ini [host] "
            "company_request_bytes），这次请求没有执行；请稍后再试！");
  EXPECT_TRUE(std::regex_match(Ask(*other, "sign=HeartBeat&0xfe=1"), heartbeat));

  // The third link's next request waits until the first held request has come whole and been answered.
  ASSERT_TRUE(third->Send("sign=HeartBeat&0xfe=1"));
  std::this_thread::sleep_for(500ms);
  start = std::chrono::steady_clock::now();
  holders[0]->Write(std::string_view(large).substr(large.size() / 2));
  EXPECT_TRUE(std::regex_match(holders[0]->Receive(), heartbeat));
  std::string reply;
  ASSERT_TRUE(third->Receive(reply, 10s));
  EXPECT_TRUE(std::regex_match(reply, heartbeat)) << reply;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  holders[1]->Write(std::string_view(large).substr(large.size() / 2));
  EXPECT_TRUE(std::regex_match(holders[1]->Receive(), heartbeat));
}

}  // namespace
}  // namespace vz
