#include "server/messaging/sms_gateway.h"

#include <gtest/gtest.h>

#include "common/cloud_sms_client.h"
#include "common/testing/sms_service_stand_in.h"

namespace vz {
namespace {

using testing_support::FormValue;
using testing_support::SmsServiceStandIn;

class SmsGatewayTest : public testing::Test {
 protected:
  SmsGateway Gateway(std::string subaccount = "K6058290") {
    return SmsGateway({service_a_.BaseUrl(), service_b_.BaseUrl(), std::move(subaccount)});
  }
  SmsServiceStandIn service_a_;
  SmsServiceStandIn service_b_;
};

TEST_F(SmsGatewayTest, SignatureIdChoosesTheService) {
  service_a_.Answer("/SmsService/Send", {R"({"Code":0,"Message":"OK"})"});
  service_b_.Answer("/msg/send", {"20240506,0"});
  EXPECT_EQ(Gateway().Send(" 123456 ", "acc", "pw", "13800000000", "hi"), "OK");
  EXPECT_EQ(Gateway().Send("   ", "acc", "pw", "13800000000", "hi"), "ok");
  EXPECT_EQ(Gateway().Send("", "acc", "pw", "13800000000", "hi"), "ok");
  EXPECT_EQ(service_a_.Seen().size(), 1u);
  EXPECT_EQ(service_b_.Seen().size(), 2u);
  EXPECT_EQ(FormValue(service_a_.Seen()[0].body, "SignId"), " 123456 ");
}

TEST_F(SmsGatewayTest, ServiceBSendPostsItsEncodedForm) {
  service_b_.Answer("/msg/send", {"20240506,0\n"});
  EXPECT_EQ(Gateway("Z1234567").Send("", "co&1", "p=w", "138", "你好 a&b=c"), "ok");
  auto seen = service_b_.SeenOn("/msg/send");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "un=co%261_Z1234567&pw=p%3Dw&phone=138&msg=%E4%BD%A0%E5%A5%BD%20a%26b%3Dc&rd=1");
  EXPECT_NE(seen[0].head.find("application/x-www-form-urlencoded"), std::string::npos);
}

TEST_F(SmsGatewayTest, ServiceBSendStatusTexts) {
  struct Row {
    std::string_view reply;
    std::string_view text;
  } rows[] = {
      {"20240506,0", "ok"},
      {"20240506,101", "无此用户，短信帐号错误！"},
      {"20240506,102", "密码错误"},
      {"20240506,103", "提交过快（提交速度超过流速限制）"},
      {"20240506,104", "系统忙（因平台侧原因，暂时无法处理提交的短信）"},
      {"20240506,105", "敏感短信（短信内容包含敏感词）"},
      {"20240506,107", "包含错误的手机号码"},
      {"20240506,108", "手机号码个数错（群发>50000或<=0）"},
      {"20240506,109\nmore", "无发送额度（该用户可用短信数已使用完）"},
      {"20240506,110", "不在发送时间内"},
      {"20240506,116", "签名不合法或未带签名（用户必须带签名的前提下）"},
      {"20240506,106", kSmsServiceUnreachableText},
      {"no comma here", kSmsServiceUnreachableText},
      {"x\n,0", kSmsServiceUnreachableText},
      {"", kSmsServiceUnreachableText},
  };
  std::vector<std::string> answers;
  for (const Row& row : rows) answers.emplace_back(row.reply);
  service_b_.Answer("/msg/send", answers);
  SmsGateway gateway = Gateway();
  for (const Row& row : rows) EXPECT_EQ(gateway.Send("", "a", "p", "138", "x"), row.text) << row.reply;
}

TEST_F(SmsGatewayTest, ServiceBBalance) {
  service_b_.Answer("/msg/balance", {"20240506,0\n1200", "20240506,0", "20240506,102\n5"});
  SmsGateway gateway = Gateway();
  EXPECT_EQ(gateway.GetBalance("", "acc", "pw"), "1200");
  EXPECT_EQ(gateway.GetBalance("", "acc", "pw"), "");
  EXPECT_EQ(gateway.GetBalance("", "acc", "pw"), "密码错误");
  auto seen = service_b_.SeenOn("/msg/balance");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].body, "un=acc_K6058290&pw=pw");
}

TEST_F(SmsGatewayTest, ServiceABalanceThroughTheGateway) {
  service_a_.Answer("/Account/Balance", {R"({"Code":0,"Message":"ok","Balance":350})"});
  EXPECT_EQ(Gateway().GetBalance("1", "acc", "pw"), "350");
  EXPECT_TRUE(service_b_.Seen().empty());
}

TEST_F(SmsGatewayTest, EmptyTextSendsNothing) {
  EXPECT_EQ(Gateway().Send("", "a", "p", "138", ""), kSmsEncodingErrorText);
  EXPECT_EQ(Gateway().Send("1", "a", "p", "138", ""), kSmsEncodingErrorText);
  EXPECT_TRUE(service_a_.Seen().empty());
  EXPECT_TRUE(service_b_.Seen().empty());
}

TEST(SmsGatewayOffTest, ServiceWithoutHostAnswersAsUnreachable) {
  SmsGateway gateway(SmsServiceHosts{});
  EXPECT_EQ(gateway.Send("", "a", "p", "138", "x"), kSmsServiceUnreachableText);
  EXPECT_EQ(gateway.GetBalance("", "a", "p"), kSmsServiceUnreachableText);
}

}  // namespace
}  // namespace vz
