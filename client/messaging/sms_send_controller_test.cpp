// The SMS window's rules without a window: which numbers pass, the length counter, and what a balance
// reply makes of the window.
#include "client/messaging/sms_send_controller.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  // Appends whole strings, since a Chinese character takes several bytes in UTF-8 and cannot be
  // repeated as a single char.
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Each refused number breaks one rule: the second digit, a character that is not a digit, or the
// length. Because nothing is trimmed, the number with a leading blank fails although its digits
// are right.
TEST(SmsNumberTest, MobileNumbersOfElevenAndAnyFiveDigitsPass) {
  const struct {
    const char* number;
    bool valid;
  } cases[] = {
      {"13800000001", true},   {"19912345678", true},   {"12800000001", false},  // second digit 2
      {"1,800000001", false},  // a comma would split the host's list of numbers
      {"12345", true},         {"00000", true},         {"1234", false},
      {"138000000012", false},  // twelve characters
      {" 13800000001", false},  // a leading blank makes twelve
      {"1380000000a", false},  {"0571-8888666", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidSmsNumber(c.number), c.valid) << c.number;
}

// The pair 70 and 71 marks the step to a second message. The last case is 225 bytes long but
// counts 75 characters, so counting bytes would give four messages instead of two.
TEST(SmsLengthTest, SeventyCharactersMakeOneMessageAndChineseCountsOne) {
  EXPECT_EQ(SmsLengthText(""), " 0个字符   0条短信");
  EXPECT_EQ(SmsLengthText(Repeat("a", 70)), " 70个字符   1条短信");
  EXPECT_EQ(SmsLengthText(Repeat("a", 71)), " 71个字符   2条短信");
  EXPECT_EQ(SmsLengthText(Repeat("好", 35) + Repeat("b", 35)), " 70个字符   1条短信");
  EXPECT_EQ(SmsLengthText(Repeat("好", 75)), " 75个字符   2条短信");
}

// The balances 10 and 9 lie on either side of the low limit, and 0 is where sending stops. The
// last two replies show that a refusal passes its message to the caption, while text that is not
// JSON leaves both texts empty.
TEST(SmsBalanceTest, TheNoticeFollowsTheBalanceAndAnErrorStopsSending) {
  const struct {
    const char* reply;
    const char* notice;
    const char* caption_tail;
    bool send_enabled;
  } cases[] = {
      {R"({"code":"200","message":"","data":[120]})", "还可以发 120 条。", "    您还可以发短信条数：120 条",
       true},
      {R"({"code":"200","message":"","data":[10]})", "还可以发 10 条。", "    您还可以发短信条数：10 条",
       true},
      {R"({"code":"200","message":"","data":[9]})",
       " 您的可发短信数量不多了，请尽快<a event=https://shop.example.com/sms>充值</a>！",
       "    您还可以发短信条数：9 条", true},
      {R"({"code":"200","message":"","data":[0]})",
       "您的短信数量用尽，不能发短信了，请尽快<a event=https://shop.example.com/sms>充值</a>！",
       "    您还可以发短信条数：0 条", false},
      {R"({"code":"300","message":"帐号错误"})", "", "帐号错误", false},
      {"not json", "", "", false},
  };
  for (const auto& c : cases) {
    const SmsBalanceView view = ReadSmsBalance(c.reply, "https://shop.example.com/sms");
    EXPECT_EQ(view.notice, c.notice) << c.reply;
    EXPECT_EQ(view.caption_tail, c.caption_tail) << c.reply;
    EXPECT_EQ(view.send_enabled, c.send_enabled) << c.reply;
  }
}

// A balance of 0 is used because its notice contains the recharge word; with 10 or more, the
// address would make no difference.
TEST(SmsBalanceTest, WithoutARechargeAddressTheWordIsPlainText) {
  EXPECT_EQ(ReadSmsBalance(R"({"code":"200","message":"","data":[0]})", "").notice,
            "您的短信数量用尽，不能发短信了，请尽快充值！");
}

}  // namespace
}  // namespace vz
