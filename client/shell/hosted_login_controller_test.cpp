// The hosted edition's login work against loopback stand-ins of the account service (HTTP) and of the
// hosting service's data server (WebSocket): the account lookup and what it records, the login that
// always names the company's own database, the feature off without a service host, and the account
// application's checks and answers.
#include "client/shell/hosted_login_controller.h"

#include <mutex>

#include "client/data/testing/stand_in_host.h"
#include "client/shell/desk_session.h"
#include "client/shell/testing/desk_host.h"
#include "common/testing/sms_service_stand_in.h"
#include "common/text.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using testing_support::DeskFolder;
using testing_support::FormValue;
using testing_support::SmsServiceStandIn;
using testing_support::StandInHost;

// ID 7 passes LogIn's test for a positive staff ID. The company name here differs from those in
// the account rows, so a test can tell which source filled the session.
constexpr const char* kStaffReply =
    R"({"code":"200","message":"","data":[{"ID":"7","BH":"000","MC":"店长","MDID":"2","QX":"","version":"2.30","database":"acme","companyname":"登录公司"}]})";

// Each test gets its own settings folder, account service and data server. The data server keeps
// every request it receives in requests_, which the mutex guards between its handler and SentTo,
// and answers by the verb the request starts with.
class HostedLoginControllerTest : public ui::WindowTest {
 protected:
  // The order matters: the data server must be up before its port can go into the settings, and
  // the settings must be written before the session is made. [odbc] server is left empty so that
  // tests can see it being filled.
  void SetUp() override {
    data_server_ = std::make_unique<StandInHost>([this](const std::string& request) {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      if (request.starts_with("sign=login")) return std::vector<std::string>{kStaffReply};
      if (request.starts_with("sign=yzcode"))
        return std::vector<std::string>{R"({"code":"200","message":"","data":[{"yzcode":"482913"}]})"};
      // Read at the time of each request, so a test can change the answer between two submissions.
      if (request.starts_with("sign=register")) return std::vector<std::string>{register_reply_};
      return std::vector<std::string>{R"({"code":"200","message":"","data":[]})"};
    });
    ASSERT_NE(data_server_->port(), 0);
    WriteSettings("[odbc]\nserver=\nport=" + std::to_string(data_server_->port()) +
                  "\n[hosted]\nhost=" + account_service_.BaseUrl() + "\nserver=127.0.0.1\n");
    session_ = std::make_unique<DeskSession>(folder_.path(), data_server_->port());
  }
  void TearDown() override { session_->data_client().Disconnect(); }

  void WriteSettings(const std::string& text) { folder_.WriteConnectionSettings(text); }
  // An empty row gives "data":[], the service's answer for an account it does not know.
  void AnswerAccount(const std::string& row) {
    account_service_.Answer(std::string(kCloudUserAdminPath), {R"({"code":"200","data":[)" + row + "]}"});
  }
  // The last request of the verb.
  std::string SentTo(std::string_view sign) {
    std::lock_guard lock(mutex_);
    // Later matches replace earlier ones, so after several submissions a test sees the newest. It
    // stays "" if the verb was never sent.
    std::string last;
    for (const std::string& request : requests_)
      if (request.starts_with("sign=" + std::string(sign))) last = request;
    return last;
  }

  DeskFolder folder_{"hosted"};
  SmsServiceStandIn account_service_;
  std::unique_ptr<StandInHost> data_server_;
  std::unique_ptr<DeskSession> session_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  // A refusal with an empty message, the case in which SubmitApplication has nothing but the code
  // to go by.
  std::string register_reply_ = R"({"code":"300","message":"","data":[]})";
};

// The line feed shows that a leading zero is kept: 0x0A becomes "%0A", not "%A". The Chinese
// character shows that GBK bytes are encoded, two here, where UTF-8 would give three.
TEST(UrlEncodeTextTest, EveryGbkByteBecomesTwoUpperCaseHexDigits) {
  EXPECT_EQ(UrlEncodeText("abc"), "%61%62%63");
  EXPECT_EQ(UrlEncodeText("\n"), "%0A");
  EXPECT_EQ(UrlEncodeText("中"), "%D6%D0");
  EXPECT_EQ(UrlEncodeText(""), "");
}

TEST_F(HostedLoginControllerTest, AnApprovedAccountNamesItsDatabaseServerAndCompany) {
  AnswerAccount(R"({"dbname":"acme","pend":"真","s1":"127.0.0.1","companyname":"甲公司"})");
  HostedLoginController controller(*session_);
  controller.PrepareServerAddress();  // the empty server gets the hosting service's
  EXPECT_EQ(controller.ServerAddress(), "127.0.0.1");
  std::string database;
  EXPECT_EQ(controller.LookUpAccount("ac'me", database), "");
  EXPECT_EQ(database, "acme");
  EXPECT_EQ(session_->company_name, "甲公司");
  EXPECT_EQ(folder_.Read("sys.ini", "login", "dbname"), "acme");
  const auto seen = account_service_.SeenOn(kCloudUserAdminPath);
  // One request in all: filling in the server address reads the settings and asks the service
  // nothing.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(FormValue(seen[0].body, "sign"), "select");
  // The typed account is escaped where the query places it.
  EXPECT_EQ(FormValue(seen[0].body, "sql"), R"(select * from usercompany where companyid = 'ac\'me')");
}

// The cases run in order on one settings folder. The unapproved first row records "acme", the
// second has no row and so leaves that in place, and the third is approved but names no database,
// so it records "" and is refused.
TEST_F(HostedLoginControllerTest,
       AnUnknownOrUnapprovedAccountIsRefusedAndNeverFallsBackToTheDefaultDatabase) {
  HostedLoginController controller(*session_);
  struct Case {
    const char* row;
    const char* recorded;
  };
  // An answer without a row leaves the recorded database alone; a row's own is recorded even when empty.
  for (const Case& c : {Case{R"({"dbname":"acme","pend":"假","s1":""})", "acme"}, Case{"", "acme"},
                        Case{R"({"dbname":"","pend":"真"})", ""}}) {
    AnswerAccount(c.row);
    // Starts filled, to prove that a refusal clears the caller's value.
    std::string database = "left over";
    EXPECT_EQ(controller.LookUpAccount("acme", database), kAccountUnknownText) << c.row;
    EXPECT_EQ(database, "") << c.row;
    EXPECT_EQ(folder_.Read("sys.ini", "login", "dbname"), c.recorded) << c.row;
  }
  // Text that is not JSON fails in LookupCompanyAccount, which hands on "", and the operator gets
  // the same message as for an unknown account.
  account_service_.Answer(std::string(kCloudUserAdminPath), {"not json"});
  std::string database;
  EXPECT_EQ(controller.LookUpAccount("acme", database), kAccountUnknownText);
}

// A directory in the place of sys.ini makes the write fail. The lookup must still succeed with its
// database, because a failed record is only a notice; the second take is empty as the first one
// cleared it.
TEST_F(HostedLoginControllerTest, ADatabaseNameThatCannotBeRecordedIsNoticedOnce) {
  AnswerAccount(R"({"dbname":"acme","pend":"真","s1":"","companyname":""})");
  HostedLoginController controller(*session_);
  std::filesystem::remove(folder_.File("sys.ini"));
  ASSERT_TRUE(std::filesystem::create_directory(folder_.File("sys.ini")));
  std::string database;
  EXPECT_EQ(controller.LookUpAccount("acme", database), "");
  EXPECT_EQ(database, "acme");
  EXPECT_EQ(controller.TakeUnsavedNotice(),
            "设置文件无法写入，设置没有保存：" + folder_.File("sys.ini").string());
  EXPECT_EQ(controller.TakeUnsavedNotice(), "");
}

// Both names lead to the same machine, but they differ as text, and that is what the lookup
// compares. The link is opened first so that its closing can be seen.
TEST_F(HostedLoginControllerTest, AnAccountOnAnotherServerMovesTheLinkThere) {
  HostedLoginController controller(*session_);
  ASSERT_TRUE(controller.SaveServerAddress("127.0.0.1"));
  ASSERT_TRUE(controller.Connect(""));
  AnswerAccount(R"({"dbname":"acme","pend":"真","s1":"localhost"})");
  std::string database;
  EXPECT_EQ(controller.LookUpAccount("acme", database), "");
  EXPECT_EQ(controller.ServerAddress(), "localhost");
  EXPECT_FALSE(session_->server_connected());
}

// The account row has an empty company name, so the session must take the one in the staff reply.
TEST_F(HostedLoginControllerTest, TheLoginNamesTheAccountAndItsDatabaseAndIsRecorded) {
  AnswerAccount(R"({"dbname":"acme","pend":"真","s1":"127.0.0.1","companyname":""})");
  HostedLoginController controller(*session_);
  std::string database;
  ASSERT_EQ(controller.LookUpAccount("acme", database), "");
  ASSERT_TRUE(controller.Connect(""));
  const HostedLoginController::Outcome outcome = controller.LogIn("acme", "000", "pw", database);
  ASSERT_TRUE(outcome.logged_in) << outcome.message;
  const std::string sent = SentTo("login");
  // The "&" at the end makes the match exact: an account "acme2" would not pass.
  EXPECT_NE(sent.find("companyid=acme&"), std::string::npos) << sent;
  EXPECT_NE(sent.find("&db=acme&"), std::string::npos) << sent;
  EXPECT_EQ(session_->staff_id, "7");
  EXPECT_EQ(session_->store_id, "2");
  EXPECT_EQ(session_->company_name, "登录公司");  // the account named none
  EXPECT_EQ(session_->login_database, "acme");
  // Recorded twice, first without the password and then with it. The first leaves an empty value,
  // the second the password that LogIn kept in the session.
  ASSERT_TRUE(controller.RecordLogin("acme", "000", false));
  EXPECT_EQ(folder_.Read("sys.ini", "login", "companyid"), "acme");
  EXPECT_EQ(folder_.Read("sys.ini", "login", "deptstaffBH"), "000");
  EXPECT_EQ(folder_.Read("sys.ini", "login", "database"), "acme");
  EXPECT_EQ(folder_.Read("sys.ini", "login", "deptstaffpass"), "");
  EXPECT_EQ(folder_.Mode("sys.ini"), 0600u);
  ASSERT_TRUE(controller.RecordLogin("acme", "000", true));
  EXPECT_EQ(folder_.Read("sys.ini", "login", "deptstaffpass"), "pw");
}

// The settings are rewritten after the session was made and still take effect, since each call
// reads the file again. Without the demo keys the built-in values are used.
TEST_F(HostedLoginControllerTest, WithoutAServiceHostTheFeatureIsOffAndNothingIsPosted) {
  WriteSettings("[odbc]\nserver=127.0.0.1\n[hosted]\nhost=\n");
  EXPECT_FALSE(HostedEditionOn(*session_));
  EXPECT_EQ(PostToCloudUserAdmin(*session_, "&sign=select"), "");
  EXPECT_EQ(LookupCompanyAccount(*session_, "acme"), "");
  EXPECT_TRUE(account_service_.Seen().empty());
  HostedLoginController controller(*session_);
  EXPECT_EQ(controller.DemoAccount(), kDefaultDemoAccount);
  EXPECT_EQ(controller.DemoPassword(), kDefaultDemoPassword);
  // Any host that is not blank turns the edition on; "x" is never contacted here.
  WriteSettings("[hosted]\nhost=x\ndemo_account=demo\ndemo_password=secret\n");
  EXPECT_TRUE(HostedEditionOn(*session_));
  EXPECT_EQ(controller.DemoAccount(), "demo");
  EXPECT_EQ(controller.DemoPassword(), "secret");
}

// Each refused row shows which check speaks first. The first row has every other field empty and
// is still told of its characters. The phones of 10 and 12 digits stand on either side of the 11
// needed, "a1b2" differs from the code by case alone, and the last row passes because the spaces
// around its phone and code are trimmed.
TEST_F(HostedLoginControllerTest, TheApplicationChecksItsFieldsInOrder) {
  struct Case {
    const char* account;
    const char* company;
    const char* phone;
    const char* typed;
    const char* expected;
    std::string_view message;
  };
  const Case cases[] = {
      {"公司", "", "", "", "", kAccountHasChineseText},
      {" ", "甲", "13800000000", "a1B2", "a1B2", kApplicationIncompleteText},
      {"acme", "甲", "1380000000", "a1B2", "a1B2", kPhoneWrongText},
      {"acme", "甲", "138000000001", "a1B2", "a1B2", kPhoneWrongText},
      {"acme", "甲", "13800000000", "  ", "a1B2", kCodeMissingText},
      {"acme", "甲", "13800000000", "a1b2", "a1B2", kCodeWrongText},
      {"acme", "甲", "13800000000", "a1B2", "", kCodeWrongText},
      {"acme", "甲", " 13800000000 ", " a1B2 ", "a1B2", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HostedLoginController::CheckApplication(c.account, c.company, c.phone, c.typed, c.expected),
              c.message)
        << c.account << "|" << c.phone << "|" << c.typed;
}

// The row has only s1, neither database nor approval, since linking to the application server
// needs no more. The stages then run on that one link.
TEST_F(HostedLoginControllerTest, TheApplicationServerSendsTheCodeAndARefusalIsNeverASuccess) {
  AnswerAccount(R"({"s1":"127.0.0.1"})");
  HostedLoginController controller(*session_);
  ASSERT_EQ(controller.ConnectToApplicationServer(), "");
  std::string code;
  // Five digits are refused before anything is sent, so the request checked below comes from the
  // valid number.
  EXPECT_EQ(controller.RequestVerificationCode("12345", code), kPhoneWrongText);
  EXPECT_EQ(controller.RequestVerificationCode("13800000000", code), "");
  EXPECT_EQ(code, "482913");
  EXPECT_NE(SentTo("yzcode").find("mobile=13800000000"), std::string::npos);
  // Refused with the fixture's "300" answer; the same fields are accepted once the reply's code is
  // "200".
  EXPECT_EQ(controller.SubmitApplication("acme", "13800000000", "甲公司"), kApplicationRefusedText);
  register_reply_ = R"({"code":"200","message":"","data":[]})";
  EXPECT_EQ(controller.SubmitApplication("acme", "13800000000", "甲公司"), "");
  EXPECT_NE(SentTo("register").find("companyid=acme&phone=13800000000&companyname=甲公司"),
            std::string::npos);
  // Typed "&" and "=" stay inside their own field.
  EXPECT_EQ(controller.SubmitApplication("a=b", "13800000000", "A&B电器=1"), "");
  EXPECT_NE(SentTo("register").find("companyid=a＝b&phone=13800000000&companyname=A＆B电器＝1&"),
            std::string::npos)
      << SentTo("register");
  // Seven digits, "&", "=" and two digits make 11 bytes, so the length check lets it through, and
  // the two signs are sent in full-width form.
  EXPECT_EQ(controller.RequestVerificationCode("1380000&=00", code), "");
  EXPECT_NE(SentTo("yzcode").find("mobile=1380000＆＝00&"), std::string::npos) << SentTo("yzcode");

  // An empty s1 ends the attempt before the open link is touched. With "down", which is not JSON,
  // the lookup gives "", so the message ends right after its line break.
  AnswerAccount(R"({"s1":""})");
  EXPECT_EQ(controller.ConnectToApplicationServer(), "没有获取到服务器IP！IP:");
  account_service_.Answer(std::string(kCloudUserAdminPath), {"down"});
  EXPECT_EQ(controller.ConnectToApplicationServer(), "连接服务器失败！\r\n");
}

}  // namespace
}  // namespace vz
