#include "server/request/reply.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/testing/temp_folder.h"
#include "common/text.h"
#include "server/request/output_log.h"

namespace vz {
namespace {

class ReplyTest : public ::testing::Test {
 protected:
  void SetUp() override { SetErrorLogFolder(folder_); }
  void TearDown() override { SetErrorLogFolder({}); }
  // The error log as UTF-8; empty when there is none.
  std::string ErrorLog() const {
    std::ifstream in(folder_ / "log_Error.ini", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return GbkToUtf8(bytes.str());
  }
  testing_support::TempFolder temp_{"reply"};
  std::filesystem::path folder_ = temp_.path();
};

TEST_F(ReplyTest, WritesCodeMessageAndDataInOrderWithoutBlanks) {
  struct Case {
    std::string_view code, message, data;
    bool with_data;
    std::string_view reply;
  } const cases[] = {
      {"200", "", "", false, R"({"code":"200","message":""})"},
      {"200", "", "", true, R"({"code":"200","message":"","data":[]})"},
      {"200", "it's 'x'", "", false, R"({"code":"200","message":"its x"})"},
      {"200", "", "{ID:'1',MC:'甲'},{ID:'2',MC:'乙'}", true,
       R"({"code":"200","message":"","data":[{"ID":"1","MC":"甲"},{"ID":"2","MC":"乙"}]})"},
      {"200", "", R"({"a":'it\'s'})", true, R"({"code":"200","message":"","data":[{"a":"it's"}]})"},
      {"200", "", "{\"a\":\"x\"},\r\n{\"a\":\"y\"}", true,
       R"({"code":"200","message":"","data":[{"a":"x"},{"a":"y"}]})"},
      // a data text that does not read leaves "data" out
      {"200", "", R"({"a":"say "hi""})", true, R"({"code":"200","message":""})"},
      {"200", "", "{\"a\":\"line\nbreak\"}", true, R"({"code":"200","message":""})"},
      {"200", "", "1],[2", true, R"({"code":"200","message":""})"},
      {"200", "tab\there \"q\" back\\slash \x01 \u2028 中", "", false,
       R"({"code":"200","message":"tab\there \"q\" back\\slash \u0001 \u2028 中"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildReply(c.code, c.message, c.data, c.with_data), c.reply) << c.message << " / " << c.data;
  }
  EXPECT_EQ(ErrorLog(), "");  // code 200 writes nothing to the log
}

TEST_F(ReplyTest, LogsEveryReplyWhoseCodeIsNot200InOrder) {
  BuildReply("300", "first 'one'");
  BuildReply("200", "not logged");
  BuildReply("400", "second");
  BuildReply("abc", "third");  // a code that is no number reads as 0
  std::string log = ErrorLog();
  const std::string time = R"(\d{4}年\d{1,2}月\d{1,2}日(\d{1,2}时(\d{1,2}分(\d{1,2}秒)?)?)?)";
  std::regex record("\r\n" + time + "\r\n([^\r]*)\r\n");
  std::vector<std::string> messages;
  std::string rest = log;
  std::smatch match;
  while (std::regex_search(rest, match, record, std::regex_constants::match_continuous)) {
    messages.push_back(match[4]);
    rest = match.suffix();
  }
  EXPECT_EQ(rest, "") << log;
  EXPECT_EQ(messages, (std::vector<std::string>{"first one", "second", "third"}));
}

TEST_F(ReplyTest, NotAvailableReplyMasksPasswordFieldsInTheEchoAndTheLog) {
  EXPECT_EQ(
      NotAvailableReply("sign=smsye&smsuid=acc&smspass=s3cret&Pwd=x&msg=a=b&0xfe=1"),
      R"({"code":"400","message":"此功能开发中。sign=smsye&smsuid=acc&smspass=***&Pwd=***&msg=a=b&0xfe=1"})");
  EXPECT_EQ(ErrorLog().find("s3cret"), std::string::npos);
  EXPECT_EQ(MaskSecretFields("password&=1&&pass="), "password&=1&&pass=***");
}

// A login carries the typed password in its staff query and a password change in its update: a second
// login on a logged-in link is echoed back, and requests are logged.
TEST_F(ReplyTest, PasswordsInAStatementAreMaskedInTheEchoAndTheLog) {
  const struct {
    const char* request;
    const char* masked;
  } cases[] = {
      {"sign=login&db=wx&sql=select * from ygsj  where  BH = '000' and  MM = 'Pa55' and  CZY = '真'&x=1",
       "sign=login&db=wx&sql=select * from ygsj  where  BH = '000' and  MM = '***' and  CZY = '真'&x=1"},
      {"sql1=update ygsj set MM='n\\'e''w' where ID='1'", "sql1=update ygsj set MM='***' where ID='1'"},
      {"sql=update ygsj set `mm` = \"q\", MC='a' where a.Mm=77 and BMMC='b' and MMX='c' and 密MM='d'",
       "sql=update ygsj set `mm` = \"***\", MC='a' where a.Mm=*** and BMMC='b' and MMX='c' and 密MM='d'"},
      {"sql=select MM from ygsj where MM <> 'x'", "sql=select MM from ygsj where MM <> 'x'"},
      {"sql=update ygsj set MM='unclosed", "sql=update ygsj set MM='***"},
      {"sql=update ygsj set MM=", "sql=update ygsj set MM="},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSecretFields(c.request), c.masked) << c.request;
  NotAvailableReply("sign=login&sql=select * from ygsj where BH = '000' and MM = 'Pa55'&0xfe=1");
  EXPECT_EQ(ErrorLog().find("Pa55"), std::string::npos) << ErrorLog();
}

TEST_F(ReplyTest, AStaffRowsPasswordIsMaskedInALoggedReply) {
  EXPECT_EQ(MaskPasswordMembers(R"({"code":"200","data":[{"BH":"000","MM":"9\"4&6","mm":"x"},{"MM":""}]})"),
            R"({"code":"200","data":[{"BH":"000","MM":"***","mm":"***"},{"MM":"***"}]})");
  EXPECT_EQ(MaskPasswordMembers(R"({"BMM":"a","MMC":"b","MC":"MM"})"), R"({"BMM":"a","MMC":"b","MC":"MM"})");
  EXPECT_EQ(MaskPasswordMembers(R"({"MM":"unclosed)"), R"({"MM":"***)");
}

TEST_F(ReplyTest, NotAvailableReplyEchoesTheWholeRequest) {
  EXPECT_EQ(NotAvailableReply("sign=Select&sql=x='1'&0xfe=1"),
            R"({"code":"400","message":"此功能开发中。sign=Select&sql=x=1&0xfe=1"})");
  EXPECT_NE(ErrorLog().find("此功能开发中。sign=Select"), std::string::npos);
}

TEST_F(ReplyTest, AnExcerptKeepsTheStartOfALongTextCutOnACharacterAndNamesItsLength) {
  const struct {
    std::string text;
    std::size_t max_bytes;
    std::string excerpt;
  } cases[] = {
      {"short", 5, "short"},
      {"longer", 4, "long…（共 6 字节）"},
      // "中" is three bytes: a cut inside it keeps the characters before it whole
      {"ab中文", 4, "ab…（共 8 字节）"},
      {"ab中文", 5, "ab中…（共 8 字节）"},
      {"中", 0, "…（共 3 字节）"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextExcerpt(c.text, c.max_bytes), c.excerpt) << c.text;
}

// One link sending long words must not grow the log by what it sends, nor get it all back.
TEST_F(ReplyTest, ARefusalOfALongRequestEchoesAndLogsOnlyItsExcerpt) {
  const std::string request = "sign=nosuchverb&sql=" + std::string(3u << 20, 'x') + "中&0xfe=1";
  const std::string reply = NotAvailableReply(request);
  EXPECT_LT(reply.size(), kMessageExcerptBytes + 200);
  EXPECT_NE(reply.find("此功能开发中。sign=nosuchverb&sql=xxx"), std::string::npos);
  EXPECT_NE(reply.find("…（共 " + std::to_string(request.size() + std::string_view("此功能开发中。").size()) +
                       " 字节）"),
            std::string::npos)
      << reply.substr(reply.size() - 100);
  const std::string log = ErrorLog();
  EXPECT_LT(log.size(), kMessageExcerptBytes + 200);
  EXPECT_NE(log.find("字节）"), std::string::npos);
  // Any other caller of the log is bounded the same way, cut where a character begins.
  AppendErrorLog(std::string(kMessageExcerptBytes - 1, 'y') + "中中");
  EXPECT_TRUE(IsValidUtf8(ErrorLog()));
  EXPECT_NE(ErrorLog().find(std::string(kMessageExcerptBytes - 1, 'y') + "…（共 " +
                            std::to_string(kMessageExcerptBytes + 5) + " 字节）"),
            std::string::npos);
}

// One company's links refused again and again fill their own share of the log and no more: the records
// past it are left out, while another company records, the strangers' within theirs and the host's own
// are still written.
TEST_F(ReplyTest, OneCompanysRecordsTakeTheirShareOfTheLogAndNoMore) {
  const std::string filler(1000, 'f');
  const auto count = [&](const std::string& mark) {
    const std::string log = ErrorLog();
    std::size_t n = 0;
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) ++n;
    return n;
  };
  {
    const ErrorLogShare share("Flood");
    for (int i = 0; i < 2000; ++i) BuildReply("300", "flood " + filler);  // 2 MB: eight shares
  }
  const std::size_t flooded = count("flood ");
  EXPECT_GE(flooded, kErrorLogShareBytes / 1100);
  EXPECT_LE(flooded, kErrorLogShareBytes / 1000 + 10);  // a share fills again by 1 KB a second at most
  {
    const ErrorLogShare share("other");
    BuildReply("300", "other company record");
  }
  {
    const ErrorLogShare share("");  // the links not logged in share one more
    for (int i = 0; i < 400; ++i) BuildReply("300", "stranger " + filler);
    EXPECT_LE(count("stranger "), kErrorLogShareBytes / 1000 + 10);
    // A share set inside another is the thread's until it goes.
    {
      const ErrorLogShare inner("OTHER");
      BuildReply("300", "other company second record");
    }
  }
  BuildReply("300", "the host own record");
  EXPECT_EQ(count("other company record"), 1u);
  EXPECT_EQ(count("other company second record"), 1u);
  EXPECT_EQ(count("the host own record"), 1u);
  // Names in any letter case are one company.
  {
    const ErrorLogShare share("FLOOD");
    BuildReply("300", "flood " + filler);
  }
  EXPECT_LE(count("flood "), flooded + 1);
}

TEST_F(ReplyTest, TheLogIsRenamedAtItsSizeAndStartedAgainKeepingOneGeneration) {
  const auto size_of = [](const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? std::uintmax_t{0} : size;
  };
  const std::filesystem::path log = folder_ / std::string(kErrorLogFileName);
  const std::filesystem::path rotated = folder_ / std::string(kRotatedErrorLogFileName);
  const std::string filler(kMessageExcerptBytes - 40, 'r');
  // Three times the rotation size: the log went aside at least twice.
  std::uintmax_t written = 0;
  for (int i = 0; written < 3 * kErrorLogRotateBytes; ++i) {
    const std::string message = "record " + std::to_string(i) + " " + filler;
    BuildReply("300", message);
    written += message.size() + 30;
    ASSERT_LE(size_of(log), kErrorLogRotateBytes) << "after record " << i;
    ASSERT_LE(size_of(rotated), kErrorLogRotateBytes) << "after record " << i;
  }
  EXPECT_GT(size_of(rotated), kErrorLogRotateBytes - 2 * kMessageExcerptBytes);
  // The newest record is in the log, the one before the rotation in the generation kept.
  BuildReply("300", "the last one");
  EXPECT_NE(ErrorLog().find("the last one"), std::string::npos);
  std::ifstream in(rotated, std::ios::binary);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str().find("the last one"), std::string::npos);
  EXPECT_NE(kept.str().find(filler), std::string::npos);
}

}  // namespace
}  // namespace vz
