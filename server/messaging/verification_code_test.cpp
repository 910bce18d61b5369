#include "server/messaging/verification_code.h"

#include <gtest/gtest.h>

#include <set>

#include "common/json_object.h"
#include "common/testing/sms_service_stand_in.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/create_database_request.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using testing_support::FormValue;
using testing_support::SmsServiceStandIn;

constexpr std::string_view kRegistered = "13900000001";

// A register database of its own with one registered number, and service A standing in.
class VerificationCodeTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    register_name_ = new std::string(TestDatabaseServer::UniqueName("useradmin"));
    problem_ = new std::string;
    TestDatabaseServer server;
    MysqlConnection root;
    if (!server.ConnectRoot(root)) {
      *problem_ = server.problem();
      return;
    }
    *problem_ = CreateRegisterDatabase(server.RootSettings(), *register_name_);
    if (problem_->empty() && !root.Execute("insert into " + *register_name_ + ".usercompany set mobile='" +
                                           std::string(kRegistered) + "'"))
      *problem_ = root.error();
  }
  static void TearDownTestSuite() {
    TestDatabaseServer server;
    MysqlConnection root;
    if (server.ConnectRoot(root)) (void)root.Execute("drop database if exists " + *register_name_);
    delete register_name_;
    delete problem_;
  }
  void SetUp() override {
    ASSERT_EQ(*problem_, "") << "the register database is not ready";
    service_.Answer("/SmsService/Send", {R"({"Code":0,"Message":"ok"})"});
  }

  VerificationCodeOptions Options(CodeRateLimits limits = {}) {
    VerificationCodeOptions options;
    options.register_login = TestDatabaseServer().RootSettings(*register_name_);
    options.own_account = {"654321", "587430", "b0f19a6d52c83e07f4a1d9b26"};
    options.limits = limits;
    return options;
  }
  VerificationCodeService Service(VerificationCodeOptions options) {
    return VerificationCodeService(SmsGateway({service_.BaseUrl(), "", "K6058290"}), std::move(options),
                                   [this] { return clock_; });
  }
  static std::string Request(std::string_view mobile) {
    return "sign=yzcode&mobile=" + std::string(mobile) + "&0xfe=1";
  }
  static JsonObject Reply(const std::string& text) {
    JsonObject reply;
    EXPECT_TRUE(reply.Parse(text)) << text;
    return reply;
  }

  static std::string* register_name_;
  static std::string* problem_;
  SmsServiceStandIn service_;
  CodeRateLimiter::TimePoint clock_{};
};

std::string* VerificationCodeTest::register_name_ = nullptr;
std::string* VerificationCodeTest::problem_ = nullptr;

TEST_F(VerificationCodeTest, NumberNotElevenDigitsIsRefusedBeforeAnythingElse) {
  VerificationCodeService service = Service(Options());
  for (std::string_view mobile : {"1380000000", "138000000012", "1380000000a", "138 0000000", ""}) {
    JsonObject reply = Reply(service.SendVerificationCode(Request(mobile), "10.0.0.1"));
    EXPECT_EQ(reply.GetValue("code"), "400") << mobile;
    EXPECT_EQ(reply.GetValue("message"), "手机位数错误。" + std::string(mobile));
  }
  EXPECT_TRUE(service_.Seen().empty());
}

TEST_F(VerificationCodeTest, NewNumberGetsTheCodeThatWasSent) {
  VerificationCodeService service = Service(Options());
  JsonObject reply = Reply(service.SendVerificationCode(Request("  13800000000 "), "10.0.0.1"));
  EXPECT_EQ(reply.GetValue("code"), "200");
  EXPECT_EQ(reply.GetValue("message"), "");
  const std::string code = reply.GetValue("data[0].yzcode");
  ASSERT_EQ(code.size(), 6u);
  EXPECT_GE(std::stoi(code), 100000);

  auto seen = service_.SeenOn("/SmsService/Send");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(FormValue(seen[0].body, "mobile"), "13800000000");
  EXPECT_EQ(FormValue(seen[0].body, "SignId"), "654321");
  EXPECT_EQ(FormValue(seen[0].body, "Account"), "587430");
  EXPECT_EQ(FormValue(seen[0].body, "Content"), "您的验证码是 " + code + "，有效期10分钟。");
}

TEST_F(VerificationCodeTest, RegisteredNumberIsRefusedWithoutSms) {
  JsonObject reply = Reply(Service(Options()).SendVerificationCode(Request(kRegistered), "10.0.0.1"));
  EXPECT_EQ(reply.GetValue("code"), "400");
  EXPECT_EQ(reply.GetValue("message"), "您输入的手机号已注册过！");
  EXPECT_TRUE(service_.Seen().empty());
}

TEST_F(VerificationCodeTest, RefusedSmsDisclosesNoCode) {
  service_.Answer("/SmsService/Send", {R"({"Code":7,"Message":"余额不足"})"});
  std::string text = Service(Options()).SendVerificationCode(Request("13800000000"), "10.0.0.1");
  EXPECT_EQ(text, R"({"code":"400","message":"余额不足"})");
}

TEST_F(VerificationCodeTest, UnreachableRegisterIsReported) {
  VerificationCodeOptions options = Options();
  options.register_login.database = TestDatabaseServer::UniqueName("missing");
  JsonObject reply = Reply(Service(options).SendVerificationCode(Request("13800000000"), "10.0.0.1"));
  EXPECT_EQ(reply.GetValue("message"), "连接【useradmin】失败！");
  EXPECT_TRUE(service_.Seen().empty());
}

TEST_F(VerificationCodeTest, WithoutSignatureIdNothingIsSent) {
  VerificationCodeOptions options = Options();
  options.own_account.signature_id = " ";
  JsonObject reply = Reply(Service(options).SendVerificationCode(Request("13800000000"), "10.0.0.1"));
  EXPECT_EQ(reply.GetValue("code"), "400");
  EXPECT_EQ(reply.GetValue("message"), "没有发送功能！");
  EXPECT_TRUE(service_.Seen().empty());
}

TEST_F(VerificationCodeTest, RequestsAreLimitedPerNumberAndPerAddress) {
  VerificationCodeService service = Service(Options({600s, 2, 3}));
  auto code = [&](std::string_view mobile, std::string_view address) {
    return Reply(service.SendVerificationCode(Request(mobile), address)).GetValue("message");
  };
  EXPECT_EQ(code("13800000001", "10.0.0.1"), "");
  EXPECT_EQ(code("13800000001", "10.0.0.2"), "");
  EXPECT_EQ(code("13800000001", "10.0.0.3"), kCodeRequestsTooFrequentText) << "third for one number";
  EXPECT_EQ(code("13800000002", "10.0.0.1"), "");
  EXPECT_EQ(code("13800000003", "10.0.0.1"), "");
  EXPECT_EQ(code("13800000004", "10.0.0.1"), kCodeRequestsTooFrequentText) << "fourth from one address";
  EXPECT_EQ(service_.Seen().size(), 4u);

  clock_ += 600s;
  EXPECT_EQ(code("13800000001", "10.0.0.1"), "") << "the window has passed";
}

TEST(ConsoleTestCodeTest, SendsTheTestCodeToTheTestNumber) {
  SmsServiceStandIn service;
  service.Answer("/SmsService/Send", {R"({"Code":0,"Message":"OK"})", R"({"Code":1,"Message":"签名错误"})"});
  SmsServiceSettings settings;
  settings.hosts.service_a = service.BaseUrl();
  settings.own_account.signature_id = "654321";
  settings.test_mobile = "13800000009";
  SmsGateway gateway(settings.hosts);
  EXPECT_EQ(SendConsoleTestCode(gateway, settings), "成功");
  EXPECT_EQ(SendConsoleTestCode(gateway, settings), "失败签名错误");
  auto seen = service.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(FormValue(seen[0].body, "mobile"), "13800000009");
  EXPECT_EQ(FormValue(seen[0].body, "Content"), "您的验证码是 12345，有效期10分钟。");
}

TEST(DrawVerificationCodeTest, SixDigitCodesSpreadOverTheRange) {
  std::set<std::string> codes;
  for (int i = 0; i < 200; ++i) {
    std::string code = DrawVerificationCode();
    ASSERT_EQ(code.size(), 6u);
    ASSERT_GE(std::stoi(code), 100000);
    codes.insert(code);
  }
  EXPECT_GT(codes.size(), 190u);
}

}  // namespace
}  // namespace vz
