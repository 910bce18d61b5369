#include "server/messaging/server_messaging.h"

#include <gtest/gtest.h>

#include "common/testing/sms_service_stand_in.h"
#include "server/messaging/testing/company_tables.h"
#include "server/request/request_handler.h"

namespace vz {
namespace {

using testing_support::CompanyTables;
using testing_support::SmsServiceStandIn;
using testing_support::Value;

// The verbs as the dispatcher serves them once the messaging is installed: by login state.
class ServerMessagingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { tables_ = new CompanyTables("dispatch"); }
  static void TearDownTestSuite() { delete tables_; }

  void SetUp() override {
    ASSERT_EQ(tables_->problem(), "");
    SmsServiceSettings settings;
    settings.hosts = {service_.BaseUrl(), service_.BaseUrl(), "K6058290"};
    SmsModemRoad no_modem{[] { return false; }, nullptr};
    InstallServerMessaging(context_, settings, no_modem);
    context_.peer_address = [](std::uint32_t) { return std::string("10.0.0.5"); };
    service_.Answer("/SmsService/Send", {R"({"Code":0,"Message":"ok"})"});
    service_.Answer("/Account/Balance", {R"({"Code":0,"Message":"ok","Balance":12})"});
  }
  std::string Dispatch(std::string_view request) {
    return RequestHandler(context_).Dispatch(kClient, request);
  }
  void LogIn() {
    ConnectionRecord record;
    record.connection_id = kClient;
    record.user_id = "3";
    record.database_name = tables_->name();
    record.mysql = tables_->Connect();
    ASSERT_TRUE(record.mysql);
    context_.connections.Append(std::move(record));
  }

  static constexpr std::uint32_t kClient = 4;
  static constexpr std::string_view kSendSms =
      "sign=sendsms&phone=13800000001&smsname=&comid=1&msg=hi&smsuid=acc&smspass=s3cret&depname=op"
      "&invoiceid=&ip=&depid=3&0xfe=1";
  static CompanyTables* tables_;
  RequestContext context_{ServerSettings{}, std::filesystem::temp_directory_path()};
  SmsServiceStandIn service_;
};

CompanyTables* ServerMessagingTest::tables_ = nullptr;

TEST_F(ServerMessagingTest, SmsVerbsNeedALoginAndEchoNoPassword) {
  std::string reply = Dispatch(kSendSms);
  EXPECT_TRUE(reply.starts_with(R"({"code":"400","message":"此功能开发中。sign=sendsms&)")) << reply;
  EXPECT_EQ(reply.find("s3cret"), std::string::npos) << reply;
  EXPECT_TRUE(service_.Seen().empty());

  LogIn();
  EXPECT_EQ(Dispatch(kSendSms), R"({"code":"200","message":""})");
  EXPECT_EQ(Dispatch("sign=smsye&comid=1&smsuid=acc&smspass=s3cret&0xfe=1"),
            R"({"code":"200","message":"","data":[12]})");
  auto db = tables_->Connect();
  ASSERT_TRUE(db);
  EXPECT_EQ(Value(*db, "select concat(HM,'/',ZT) from dxsj"), "13800000001/3");
}

TEST_F(ServerMessagingTest, VerificationCodesOnlyBeforeLogin) {
  EXPECT_EQ(Dispatch("sign=yzcode&mobile=123&0xfe=1"), R"({"code":"400","message":"手机位数错误。123"})");
  LogIn();
  EXPECT_TRUE(
      Dispatch("sign=yzcode&mobile=123&0xfe=1").starts_with(R"({"code":"400","message":"此功能开发中。)"));
}

}  // namespace
}  // namespace vz
