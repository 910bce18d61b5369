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

}  // namespace
}  // namespace vz
