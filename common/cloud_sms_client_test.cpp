#include "common/cloud_sms_client.h"

#include <gtest/gtest.h>

#include "common/testing/sms_service_stand_in.h"

namespace vz {
namespace {

using testing_support::FormValue;
using testing_support::SmsServiceStandIn;

TEST(UrlEncodeUtf8Test, KeepsOnlyUnreservedBytes) {
  struct Case {
    std::string_view text;
    std::string_view encoded;
  } cases[] = {
      {"你好", "%E4%BD%A0%E5%A5%BD"},
      {"a&b=c", "a%26b%3Dc"},
      {"1+1%", "1%2B1%25"},
      {"Az09-._", "Az09-._"},
      {"a b~{}", "a%20b%7E%7B%7D"},
      {"", ""},
      {"\xff\xfe", ""},  // not UTF-8: nothing to send
  };
  for (const Case& c : cases) EXPECT_EQ(UrlEncodeUtf8(c.text), c.encoded) << c.text;
}

TEST(SmsServiceUrlTest, PutsTheSchemeInFrontOfAHostOnly) {
  EXPECT_EQ(SmsServiceUrl("sms.example.com", "https", "/msg/send"), "https://sms.example.com/msg/send");
  EXPECT_EQ(SmsServiceUrl("http://127.0.0.1:81/", "https", "/msg/send"), "http://127.0.0.1:81/msg/send");
  EXPECT_EQ(SmsServiceUrl("  ", "http", "/x"), "");
}

TEST(CloudSmsClientTest, SendPostsTheFormAndAnswersTheMessage) {
  SmsServiceStandIn service;
  service.Answer("/SmsService/Send", {R"({"Code":0,"Message":"OK"})"});
  CloudSmsClient client(service.BaseUrl());

  EXPECT_EQ(client.Send("123456", "acc&1", "p=w+%", "13800000000", "你好 a&b=c"), "OK");

  auto seen = service.SeenOn("/SmsService/Send");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_NE(seen[0].head.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
  EXPECT_EQ(seen[0].body,
            "Account=acc%261&pwd=p%3Dw%2B%25&mobile=13800000000&SignId=123456"
            "&Content=%E4%BD%A0%E5%A5%BD%20a%26b%3Dc");
  EXPECT_EQ(FormValue(seen[0].body, "Content"), "你好 a&b=c");
}

TEST(CloudSmsClientTest, EmptyTextIsRefusedWithoutARequest) {
  SmsServiceStandIn service;
  CloudSmsClient client(service.BaseUrl());
  EXPECT_EQ(client.Send("1", "a", "p", "138", ""), kSmsEncodingErrorText);
  EXPECT_TRUE(service.Seen().empty());
}

TEST(CloudSmsClientTest, BalancePostsAccountAndPasswordOnly) {
  SmsServiceStandIn service;
  service.Answer("/Account/Balance", {R"({"Code":0,"Message":"ok","Balance":350})"});
  CloudSmsClient client(service.BaseUrl());
  EXPECT_EQ(client.QueryBalance("999", "acc", "pw"), "350");
  auto seen = service.SeenOn("/Account/Balance");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "Account=acc&pwd=pw");
}

TEST(CloudSmsClientTest, ParseReplyByModeAndAnswer) {
  struct Case {
    std::string_view reply;
    int mode;
    std::string_view text;
  } cases[] = {
      {R"({"Code":0,"Message":"ok","Balance":350})", 1, "350"},
      {R"({"Code":0,"Message":"ok","Balance":350})", 0, "ok"},
      {R"({"Code":3,"Message":"账号不存在","Balance":0})", 1, "账号不存在"},
      {R"({"Code":3,"Message":"账号不存在"})", 0, "账号不存在"},
      {"<html><body>502 Bad Gateway</body></html>", 0, "未知信息：<html><body>502 Bad Gateway</body></html>"},
      {"", 1, "未知信息："},
  };
  for (const Case& c : cases) EXPECT_EQ(CloudSmsClient::ParseReply(c.reply, c.mode), c.text) << c.reply;
}

TEST(CloudSmsClientTest, ErrorPageOfTheServiceComesBackAsUnknownInformation) {
  SmsServiceStandIn service;
  service.Answer(
      "/SmsService/Send",
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\nConnection: close\r\n\r\noops!"});
  EXPECT_EQ(CloudSmsClient(service.BaseUrl()).Send("1", "a", "p", "138", "x"), "未知信息：oops!");
}

TEST(CloudSmsClientTest, ServiceWithoutHostSendsNothing) {
  EXPECT_EQ(CloudSmsClient("").Send("1", "a", "p", "138", "x"), "未知信息：");
  EXPECT_EQ(CloudSmsClient("").QueryBalance("1", "a", "p"), "未知信息：");
}

}  // namespace
}  // namespace vz
