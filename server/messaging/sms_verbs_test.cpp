#include "server/messaging/sms_verbs.h"

#include <gtest/gtest.h>

#include "common/json_object.h"
#include "common/testing/sms_service_stand_in.h"
#include "server/messaging/testing/company_tables.h"

namespace vz {
namespace {

using testing_support::CompanyTables;
using testing_support::FormValue;
using Rows = testing_support::TextRows;
using testing_support::SelectTexts;
using testing_support::SmsServiceStandIn;
using testing_support::Value;

constexpr LocalDateTime kNow{2024, 5, 6, 9, 30, 0};

class SmsVerbsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { tables_ = new CompanyTables("sms"); }
  static void TearDownTestSuite() { delete tables_; }

  void SetUp() override {
    ASSERT_EQ(tables_->problem(), "");
    record_.connection_id = 1;
    record_.user_id = "8";
    record_.database_name = tables_->name();
    record_.mysql = tables_->Connect();
    check_ = tables_->Connect();
    ASSERT_TRUE(record_.mysql && check_) << tables_->problem();
    for (const char* table : {"dxsj", "czjl", "wxsj"})
      ASSERT_TRUE(check_->Execute(std::string("delete from ") + table));
    ASSERT_TRUE(check_->Execute("insert into wxsj set ID=41, FDXCS=5"));
  }

  SmsVerbHandler Handler(SmsModemRoad modem = {}) {
    return SmsVerbHandler(SmsGateway({service_a_.BaseUrl(), service_b_.BaseUrl(), "K6058290"}),
                          std::move(modem), [] { return kNow; });
  }
  // A sendsms request as the send window writes it; `extra` replaces fields by name.
  static std::string Request(std::string_view phone, std::string_view names, std::string_view comid,
                             std::string_view msg, std::string_view account = "acc") {
    return "sign=sendsms&phone=" + std::string(phone) + "&smsname=" + std::string(names) +
           "&comid=" + std::string(comid) + "&msg=" + std::string(msg) + "&smsuid=" + std::string(account) +
           "&smspass=secret&depname=王五&invoiceid=41&ip=10.0.0.9&depid=8&0xfe=1";
  }
  Rows SmsRows() {
    return SelectTexts(*check_, "select HM,MC,NR,ZT,SF,ZDYG,DQ,S1,RQ,ZDRQ from dxsj order by ID");
  }
  std::string Count() { return Value(*check_, "select FDXCS from wxsj where ID=41"); }
  std::string LogRows() { return Value(*check_, "select count(*) from czjl"); }

  static CompanyTables* tables_;
  ConnectionRecord record_;
  std::shared_ptr<MysqlConnection> check_;
  SmsServiceStandIn service_a_;
  SmsServiceStandIn service_b_;
};

CompanyTables* SmsVerbsTest::tables_ = nullptr;

TEST_F(SmsVerbsTest, ServiceASendsEachNumberAndRecordsRowsCountAndLog) {
  service_a_.Answer("/SmsService/Send", {R"({"Code":0,"Message":"OK"})"});
  std::string reply =
      Handler().SendSms(record_, Request("13800000001,13800000002", "张三", "654321", "你好's"));
  EXPECT_EQ(reply, R"({"code":"200","message":""})");

  EXPECT_EQ(SmsRows(), (Rows{{"13800000001", "张三", "你好's", "3", "2", "王五", "41", "8",
                              "2024-05-06 09:30", "2024-05-06 09:30"},
                             {"13800000002", "", "你好's", "3", "2", "王五", "41", "8", "2024-05-06 09:30",
                              "2024-05-06 09:30"}}));
  EXPECT_EQ(Count(), "7");
  EXPECT_EQ(SelectTexts(*check_, "select MC,RQ,DJID,SZ from czjl"),
            (Rows{{"王五(10.0.0.9)", "2024-05-06 09:30", "41",
                   "【王五】发送短信到【13800000001,13800000002(张三)】"}}));

  auto seen = service_a_.SeenOn("/SmsService/Send");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].body,
            "Account=acc&pwd=secret&mobile=13800000002&SignId=654321&Content=%E4%BD%A0%E5%A5%BD%27s");
  EXPECT_TRUE(service_b_.Seen().empty());
}

// A keyed send whose reply the link lost, sent again by the desk's sender with the same text and key:
// answered as the first, nothing recorded, counted or sent again; another request under the key is
// refused and sends nothing.
TEST_F(SmsVerbsTest, AKeyedSendSentAgainIsQueuedAndChargedOnce) {
  service_a_.Answer("/SmsService/Send", {R"({"Code":0,"Message":"OK"})"});
  const std::string keyed =
      "sign=sendsms&phone=13800000001&smsname=张三&comid=654321&msg=一次&smsuid=acc&smspass=secret&depname=王五"
      "&invoiceid=41&ip=10.0.0.9&depid=8&savekey=sms-Key-1&0xfe=1";
  EXPECT_EQ(Handler().SendSms(record_, keyed), R"({"code":"200","message":""})");
  EXPECT_EQ(Handler().SendSms(record_, keyed), R"({"code":"200","message":""})");
  EXPECT_EQ(SmsRows().size(), 1u);
  EXPECT_EQ(Count(), "6");
  EXPECT_EQ(LogRows(), "1");
  EXPECT_EQ(service_a_.SeenOn("/SmsService/Send").size(), 1u) << "charged twice";

  std::string other = keyed;
  other.replace(other.find("一次"), std::string("一次").size(), "两次");
  EXPECT_NE(Handler().SendSms(record_, other).find("保存标识已用于另一次保存"), std::string::npos);
  EXPECT_EQ(SmsRows().size(), 1u);
  EXPECT_EQ(service_a_.SeenOn("/SmsService/Send").size(), 1u);
}

// The order was deleted at another desk before its message went out: the message is still recorded,
// sent and logged, and no other order counts it. Its count has no row left to go on, and refusing
// would keep the customer from a message the operator sent.
TEST_F(SmsVerbsTest, AMessageForAnOrderDeletedMeanwhileIsStillRecordedAndSent) {
  ASSERT_TRUE(check_->Execute("delete from wxsj where ID=41"));
  ASSERT_TRUE(check_->Execute("insert into wxsj set ID=42, FDXCS=5"));
  service_a_.Answer("/SmsService/Send", {R"({"Code":0,"Message":"OK"})"});
  EXPECT_EQ(Handler().SendSms(record_, Request("13800000001", "张三", "654321", "你好")),
            R"({"code":"200","message":""})");
  EXPECT_EQ(SmsRows(), (Rows{{"13800000001", "张三", "你好", "3", "2", "王五", "41", "8", "2024-05-06 09:30",
                              "2024-05-06 09:30"}}));
  EXPECT_EQ(service_a_.SeenOn("/SmsService/Send").size(), 1u);
  EXPECT_EQ(LogRows(), "1");
  EXPECT_EQ(Value(*check_, "select group_concat(concat(ID, ':', FDXCS)) from wxsj"), "42:5");
}

TEST_F(SmsVerbsTest, TextsWithQuotesAndFormCharactersAreStoredAndSentWhole) {
  service_b_.Answer("/msg/send", {"20240506,0"});
  std::string request =
      "sign=sendsms&phone=13800000001&smsname=O'Neil\\&comid=&msg=it's 100% \"1+1=2\"; --"
      "&smsuid=acc&smspass=secret&depname=x'y&invoiceid=&ip=&depid=&0xfe=1";
  EXPECT_EQ(Handler().SendSms(record_, request), R"({"code":"200","message":""})");
  EXPECT_EQ(SelectTexts(*check_, "select MC,NR,ZDYG,ZT from dxsj"),
            (Rows{{"O'Neil\\", "it's 100% \"1+1=2\"; --", "x'y", "3"}}));
  auto seen = service_b_.SeenOn("/msg/send");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body,
            "un=acc_K6058290&pw=secret&phone=13800000001"
            "&msg=it%27s%20100%25%20%221%2B1%3D2%22%3B%20--&rd=1");
  EXPECT_EQ(FormValue(seen[0].body, "msg"), "it's 100% \"1+1=2\"; --");
  EXPECT_EQ(Count(), "5") << "no work order given";
}

// A refusal before the first message goes out leaves nothing of the request; a service that refuses
// a message later keeps the record of those already sent, and marks the rest failed.
TEST_F(SmsVerbsTest, AFailureKeepsTheRecordOfEveryMessageAlreadySent) {
  record_.mysql->set_check_stored_values(true);
  const std::string too_long_number = "13800000002123456789012345";  // 26 characters, HM holds 25
  struct Case {
    std::string_view what;
    std::vector<std::string> answers_a;
    std::vector<std::string> answers_b;
    std::string request;
    std::string_view message;
    std::size_t sent;                 // SMS that reached a service
    std::vector<std::string> states;  // ZT of the stored rows; none: nothing of the request stored
  } cases[] = {
      {"service A refuses the second number",
       {R"({"Code":0,"Message":"ok"})", R"({"Code":4,"Message":"余额不足"})"},
       {},
       Request("13800000001,13800000002,13800000003", "", "654321", "hi"),
       "发送短信：13800000002 时失败！\n  错误信息：余额不足",
       2,
       {"3", "4", "4"}},
      {"service B answers 109",
       {},
       {"20240506,109"},
       Request("13800000001", "", "", "hi"),
       "发送短信：13800000001 时失败！\n  错误信息：无发送额度（该用户可用短信数已使用完）",
       1,
       {"4"}},
      {"service B answers nothing readable",
       {},
       {"<html>"},
       Request("13800000001", "", "", "hi"),
       "发送短信：13800000001 时失败！\n  错误信息：发送数据失败，未能连接到服务器！请检查您的网络",
       1,
       {"4"}},
      {"empty text",
       {},
       {},
       Request("13800000001", "", "", ""),
       "发送短信：13800000001 时失败！\n  错误信息：编码出错，请检查短信内容是否标准！",
       0,
       {"4"}},
      {"no account", {}, {}, Request("13800000001", "", "", "hi", ""), "没有发送功能！", 0, {}},
      {"a second number longer than its column",
       {R"({"Code":0,"Message":"ok"})", R"({"Code":0,"Message":"ok"})"},
       {},
       Request("13800000001," + too_long_number, "", "654321", "hi"),
       "【dxsj.HM】最多 25 个字符，不能保存！",
       0,
       {}},
      {"a second name outside gbk",
       {R"({"Code":0,"Message":"ok"})", R"({"Code":0,"Message":"ok"})"},
       {},
       Request("13800000001,13800000002", "张三,李\U0001F600", "654321", "hi"),
       "【dxsj.MC】有数据库不能保存的字符（如表情符号），不能保存！",
       0,
       {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(check_->Execute("delete from dxsj") && check_->Execute("delete from czjl") &&
                check_->Execute("update wxsj set FDXCS=5 where ID=41"));
    SmsServiceStandIn a;
    SmsServiceStandIn b;
    a.Answer("/SmsService/Send", c.answers_a);
    b.Answer("/msg/send", c.answers_b);
    SmsVerbHandler handler(SmsGateway({a.BaseUrl(), b.BaseUrl(), "K6058290"}), {}, [] { return kNow; });
    JsonObject reply;
    ASSERT_TRUE(reply.Parse(handler.SendSms(record_, c.request))) << c.what;
    EXPECT_EQ(reply.GetValue("code"), "300") << c.what;
    EXPECT_EQ(reply.GetValue("message"), c.message) << c.what;
    EXPECT_EQ(a.Seen().size() + b.Seen().size(), c.sent) << c.what;
    std::vector<std::string> states;
    for (const auto& row : SelectTexts(*check_, "select ZT from dxsj order by ID")) states.push_back(row[0]);
    EXPECT_EQ(states, c.states) << c.what;
    EXPECT_EQ(Count(), std::to_string(5 + c.states.size())) << c.what;
    EXPECT_EQ(LogRows(), c.states.empty() ? "0" : "1") << c.what;
  }
}

TEST_F(SmsVerbsTest, FailingStatementAnswersTheServersText) {
  service_a_.Answer("/SmsService/Send", {R"({"Code":0,"Message":"ok"})"});
  ASSERT_TRUE(check_->Execute("rename table czjl to czjl_away"));
  std::string reply = Handler().SendSms(record_, Request("13800000001", "", "654321", "hi"));
  ASSERT_TRUE(check_->Execute("rename table czjl_away to czjl"));
  JsonObject parsed;
  ASSERT_TRUE(parsed.Parse(reply));
  EXPECT_EQ(parsed.GetValue("code"), "300");
  EXPECT_NE(parsed.GetValue("message").find("czjl"), std::string::npos) << reply;
  EXPECT_TRUE(SmsRows().empty());
  EXPECT_EQ(Count(), "5");
  EXPECT_TRUE(service_a_.Seen().empty()) << "the log is written before any message goes out";
}

TEST_F(SmsVerbsTest, EmptyPhoneWritesOnlyTheLog) {
  EXPECT_EQ(Handler().SendSms(record_, Request("", "", "654321", "hi")), R"({"code":"200","message":""})");
  EXPECT_TRUE(SmsRows().empty());
  EXPECT_EQ(LogRows(), "1");
  EXPECT_EQ(Count(), "5");
  EXPECT_TRUE(service_a_.Seen().empty());
}

TEST_F(SmsVerbsTest, ModemSmsAreQueuedAfterTheirRowsAreCommitted) {
  struct Queued {
    std::string phone, text, reference, database, visible;
  };
  std::vector<Queued> queued;
  SmsModemRoad modem{[] { return true; },
                     [&](std::string_view phone, std::string_view text, std::string_view reference,
                         std::string_view database) {
                       // Seen from another connection: only a committed row shows.
                       std::string visible =
                           Value(*check_, "select ZT from dxsj where ID='" + std::string(reference) + "'");
                       queued.push_back({std::string(phone), std::string(text), std::string(reference),
                                         std::string(database), visible});
                       return std::string(kModemQueuedText);
                     }};
  std::string reply =
      Handler(modem).SendSms(record_, Request("13800000001,13800000002,13800000003", "", "", "hi"));
  EXPECT_EQ(reply, R"({"code":"200","message":""})");
  ASSERT_EQ(queued.size(), 3u);
  Rows ids = SelectTexts(*check_, "select ID,ZT from dxsj order by ID");
  ASSERT_EQ(ids.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(queued[i].phone, "1380000000" + std::to_string(i + 1));
    EXPECT_EQ(queued[i].text, "hi");
    EXPECT_EQ(queued[i].reference, ids[i][0]);
    EXPECT_EQ(queued[i].database, tables_->name());
    EXPECT_EQ(queued[i].visible, "1");
    EXPECT_EQ(ids[i][1], "1");
  }
  EXPECT_EQ(Count(), "8");
  EXPECT_TRUE(service_a_.Seen().empty());
  EXPECT_TRUE(service_b_.Seen().empty());
}

TEST_F(SmsVerbsTest, ModemQueueRefusalIsReportedAndTheRowsStay) {
  SmsModemRoad modem{[] { return true; }, [](std::string_view, std::string_view, std::string_view,
                                             std::string_view) { return std::string("add sms error"); }};
  JsonObject reply;
  ASSERT_TRUE(reply.Parse(Handler(modem).SendSms(record_, Request("13800000001", "", "", "hi"))));
  EXPECT_EQ(reply.GetValue("code"), "300");
  EXPECT_EQ(reply.GetValue("message"), "发送短信：13800000001 时失败！\n  add sms error");
  EXPECT_EQ(SmsRows().size(), 1u);
}

// A keyed send whose message the modem's queue refused: sent again, it gets that refusal, and nothing
// is queued again.
TEST_F(SmsVerbsTest, AKeyedSendTheModemRefusedIsAnsweredWithTheSameRefusalWhenSentAgain) {
  int queued = 0;
  SmsModemRoad modem{[] { return true; },
                     [&](std::string_view, std::string_view, std::string_view, std::string_view) {
                       ++queued;
                       return std::string("modem busy");
                     }};
  const std::string keyed =
      "sign=sendsms&phone=13800000001&smsname=&comid=&msg=hi&smsuid=&smspass=&depname=王五&invoiceid=41"
      "&ip=10.0.0.9&depid=8&savekey=sms-modem-1&0xfe=1";
  const std::string refused = Handler(modem).SendSms(record_, keyed);
  EXPECT_EQ(refused, R"({"code":"300","message":"发送短信：13800000001 时失败！\n  modem busy"})");
  EXPECT_EQ(Handler(modem).SendSms(record_, keyed), refused);
  EXPECT_EQ(queued, 1);
  EXPECT_EQ(SmsRows().size(), 1u);
}

// With the database link closed (MariaDB down), a keyed send cannot read its key: its outcome is
// unknown to the sender, who sends it again later; an unkeyed one is refused as before.
TEST_F(SmsVerbsTest, AKeyedSendWithoutADatabaseLinkIsUndecided) {
  service_a_.Answer("/SmsService/Send", {R"({"Code":0,"Message":"OK"})"});
  record_.mysql->Close();
  std::string keyed = Request("13800000001", "", "654321", "hi");
  keyed.insert(keyed.size() - std::string_view("&0xfe=1").size(), "&savekey=sms-down-1");
  EXPECT_EQ(Handler().SendSms(record_, keyed), R"({"code":"202","message":"保存结果未知"})");
  EXPECT_EQ(Handler().SendSms(record_, Request("13800000001", "", "654321", "hi")),
            R"({"code":"300","message":"没有连接到Mysql数据库！"})");
  EXPECT_TRUE(service_a_.Seen().empty());
}

TEST_F(SmsVerbsTest, ConnectionWithoutMysqlIsRefused) {
  record_.mysql.reset();
  EXPECT_EQ(Handler().SendSms(record_, Request("13800000001", "", "1", "hi")),
            R"({"code":"300","message":"没有连接到Mysql数据库！"})");
}

TEST_F(SmsVerbsTest, BalanceOfEitherService) {
  service_a_.Answer("/Account/Balance",
                    {R"({"Code":0,"Message":"ok","Balance":350})", R"({"Code":2,"Message":"密码不对"})"});
  service_b_.Answer("/msg/balance", {"20240506,0\n0", "20240506,102", "20240506,0\n1200\r\n"});
  SmsVerbHandler handler = Handler();
  auto balance = [&](std::string_view comid) {
    return handler.GetBalance("sign=smsye&comid=" + std::string(comid) + "&smsuid=acc&smspass=pw&0xfe=1");
  };
  EXPECT_EQ(balance("654321"), R"({"code":"200","message":"","data":[350]})");
  EXPECT_EQ(balance("654321"), R"({"code":"300","message":"密码不对"})");
  EXPECT_EQ(balance(""), R"({"code":"200","message":"","data":[0]})");
  EXPECT_EQ(balance(""), R"({"code":"300","message":"密码错误"})");
  EXPECT_EQ(balance(""), R"({"code":"200","message":"","data":[1200]})");
  EXPECT_EQ(FormValue(service_b_.Seen()[0].body, "un"), "acc_K6058290");
}

}  // namespace
}  // namespace vz
