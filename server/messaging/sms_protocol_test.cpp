// Protocol tests of the SMS verbs: the built vidazuro-host serves a company database made through the
// creation path, a client logs in over WebSocket, and both cloud SMS services stand in on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/json_object.h"
#include "common/testing/sms_service_stand_in.h"
#include "platform/net/websocket_client.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/testing/query_rows.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/save_keys.h"
#include "server/request/testing/host_process.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using net::WebSocketClient;
using testing_support::FormValue;
using testing_support::HostProcess;
using testing_support::SmsServiceStandIn;

JsonObject Parsed(const std::string& reply) {
  JsonObject json;
  EXPECT_TRUE(json.Parse(reply)) << reply;
  return json;
}

class SmsProtocolTest : public testing_support::CompanyDatabaseSuite<SmsProtocolTest> {
 public:
  static constexpr const char* kDatabase = "smsverbs";
  static constexpr bool kOwnAccount = true;

 protected:
  void SetUp() override {
    CompanyDatabaseSuite::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(db_.Execute("delete from dxsj") && db_.Execute("delete from czjl")) << db_.error();
    host_ = std::make_unique<HostProcess>(testing::UnitTest::GetInstance()->current_test_info()->name(),
                                          "[odbc]\nname=root\n[sms]\nservice_a_host=" + service_a_.BaseUrl() +
                                              "\nservice_b_host=" + service_b_.BaseUrl() + "\n");
    ASSERT_NE(host_->port(), 0) << "the host did not start";
    std::filesystem::copy_file(database_->accounts(), host_->folder() / std::string(kCompanyAccountFileName));
    ASSERT_TRUE(client_.Connect("127.0.0.1", host_->port())) << client_.LastError();
  }
  void TearDown() override {
    if (host_) {
      EXPECT_EQ(host_->Stop(), 0);
    }
  }

  std::string Ask(std::string_view request) { return testing_support::Ask(client_, request); }
  void LogIn() {
    std::string reply = Ask(testing_support::LoginRequest(database_->name()));
    ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  }
  std::string Value(const std::string& sql) { return testing_support::Value(db_, sql); }

  SmsServiceStandIn service_a_;
  SmsServiceStandIn service_b_;
  std::unique_ptr<HostProcess> host_;
  WebSocketClient client_;
};

TEST_F(SmsProtocolTest, SendSmsThroughBothServicesAndAskTheirBalance) {
  service_a_.Answer("/SmsService/Send", {R"({"Code":0,"Message":"OK"})"});
  service_a_.Answer("/Account/Balance", {R"({"Code":0,"Message":"ok","Balance":350})"});
  service_b_.Answer("/msg/send", {"20240506,0"});
  service_b_.Answer("/msg/balance", {"20240506,0\n1200"});
  LogIn();

  const std::string fields = "&smsuid=acc&smspass=s3cret&depname=王五&invoiceid=&ip=10.0.0.9&depid=1&0xfe=1";
  ASSERT_EQ(Ask("sign=sendsms&phone=13800000001&smsname=张三&comid=654321&msg=你好 1+1=2" + fields),
            R"({"code":"200","message":""})")
      << "a 400 reply here means the host was built without the server messaging installed "
         "(HostOptions::prepare_context calling InstallServerMessaging)";
  EXPECT_EQ(Ask("sign=sendsms&phone=13800000002&smsname=李四&comid=&msg=it's 100%" + fields),
            R"({"code":"200","message":""})");
  EXPECT_EQ(Value("select group_concat(concat(HM,'/',MC,'/',NR,'/',ZT) order by ID separator '|') from dxsj"),
            "13800000001/张三/你好 1+1=2/3|13800000002/李四/it's 100%/3");
  EXPECT_EQ(Value("select count(*) from czjl where MC='王五(10.0.0.9)'"), "2");
  ASSERT_EQ(service_a_.SeenOn("/SmsService/Send").size(), 1u);
  EXPECT_EQ(FormValue(service_a_.SeenOn("/SmsService/Send")[0].body, "Content"), "你好 1+1=2");
  ASSERT_EQ(service_b_.SeenOn("/msg/send").size(), 1u);
  EXPECT_EQ(FormValue(service_b_.SeenOn("/msg/send")[0].body, "msg"), "it's 100%");

  EXPECT_EQ(Ask("sign=smsye&comid=654321&smsuid=acc&smspass=s3cret&0xfe=1"),
            R"({"code":"200","message":"","data":[350]})");
  EXPECT_EQ(Ask("sign=smsye&comid=&smsuid=acc&smspass=s3cret&0xfe=1"),
            R"({"code":"200","message":"","data":[1200]})");
}

// The service refuses a keyed send; the desk, whose link lost that reply, sends the same request with
// the same key again: it gets the refusal the request really got, and nothing is sent again.
TEST_F(SmsProtocolTest, AKeyedSendTheServiceRefusedIsAnsweredWithTheSameRefusalWhenSentAgain) {
  service_a_.Answer("/SmsService/Send",
                    {R"({"Code":4,"Message":"余额不足"})", R"({"Code":0,"Message":"OK"})"});
  LogIn();
  const std::string request =
      "sign=sendsms&phone=13800000007&smsname=张三&comid=654321&msg=拒&smsuid=acc&smspass=s3cret&depname=王五"
      "&invoiceid=&ip=10.0.0.9&depid=1&savekey=sms-refused-1&0xfe=1";
  const std::string refused = Ask(request);
  EXPECT_EQ(Parsed(refused).GetValue("code"), "300") << refused;
  EXPECT_EQ(Parsed(refused).GetValue("message"), "发送短信：13800000007 时失败！\n  错误信息：余额不足");
  EXPECT_EQ(Ask(request), refused);
  EXPECT_EQ(service_a_.SeenOn("/SmsService/Send").size(), 1u) << "sent again";
  EXPECT_EQ(Value("select group_concat(ZT) from dxsj where HM = '13800000007'"), "4");
}

// A send queued on the modem, whose reply the desk lost, is sent again after the host started without
// the modem: it is answered with what the first one got, not "no way to send", and nothing is queued.
TEST_F(SmsProtocolTest, AKeyedSendRepeatedAfterARestartWithoutItsModemAnswersTheFirstOutcome) {
  LogIn();
  const std::string request =
      "sign=sendsms&phone=13800000009&smsname=张三&comid=&msg=已排队&smsuid=&smspass=&depname=王五"
      "&invoiceid=&ip=10.0.0.9&depid=1&savekey=sms-modem-1&0xfe=1";
  // What the run that queued it on the modem kept with its key.
  ASSERT_TRUE(db_.Execute("insert into savekey (SKEY, DIGEST, SJ, REPLY) values ('sms-modem-1', '" +
                          KeyOfRequest(request).digest + "', now(), '{\"code\":\"200\",\"message\":\"\"}')"))
      << db_.error();
  EXPECT_EQ(Ask(request), R"({"code":"200","message":""})");
  EXPECT_EQ(Value("select count(*) from dxsj where HM = '13800000009'"), "0") << "queued again";
  // Without a key it is refused as before.
  EXPECT_EQ(
      Parsed(Ask("sign=sendsms&phone=13800000009&smsname=张三&comid=&msg=x&smsuid=&smspass=&depname=王五"
                 "&invoiceid=&ip=10.0.0.9&depid=1&0xfe=1"))
          .GetValue("message"),
      "没有发送功能！");
}

// MariaDB's clock years away from the host machine's: the messages and the log a send writes are
// stamped with MariaDB's time, the clock of the company's documents and of the desks' server time.
TEST_F(SmsProtocolTest, ASendIsStampedWithMariadbsTime) {
  service_a_.Answer("/SmsService/Send", {R"({"Code":0,"Message":"OK"})", R"({"Code":0,"Message":"OK"})"});
  LogIn();
  std::ofstream(host_->TestClockFile()) << "2031-06-15 23:55:07\n";
  ASSERT_EQ(Ask("sign=sendsms&phone=13800000011,13800000012&smsname=张三,李四&comid=654321&msg=时钟"
                "&smsuid=acc&smspass=s3cret&depname=王五&invoiceid=&ip=10.0.0.9&depid=1&0xfe=1"),
            R"({"code":"200","message":""})");
  EXPECT_EQ(Value("select group_concat(distinct concat(ZDRQ, '/', RQ)) from dxsj where NR = '时钟'"),
            "2031-06-15 23:55/2031-06-15 23:55");
  EXPECT_EQ(Value("select group_concat(RQ) from czjl where SZ like '%13800000011%'"), "2031-06-15 23:55");
}

TEST_F(SmsProtocolTest, BeforeLoginOnlyTheVerificationCodeIsServed) {
  std::string refused = Ask("sign=sendsms&phone=13800000001&comid=1&msg=x&smsuid=a&smspass=s3cret&0xfe=1");
  EXPECT_TRUE(refused.starts_with(R"({"code":"400","message":"此功能开发中。sign=sendsms&)")) << refused;
  EXPECT_EQ(refused.find("s3cret"), std::string::npos);
  EXPECT_EQ(host_->ErrorLog().find("s3cret"), std::string::npos);
  EXPECT_EQ(Ask("sign=yzcode&mobile= 1380000000 &0xfe=1"),
            R"({"code":"400","message":"手机位数错误。1380000000"})");
  EXPECT_TRUE(service_a_.Seen().empty() && service_b_.Seen().empty());
}

}  // namespace
}  // namespace vz
