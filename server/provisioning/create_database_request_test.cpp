#include "server/provisioning/create_database_request.h"

#include <gtest/gtest.h>

#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/testing/creation.h"

namespace vz {
namespace {

using testing_support::Count;
using testing_support::DatabaseExists;
using testing_support::DropDatabaseAndAccount;
using testing_support::TempFolder;

// A register of its own (the real name useradmin is shared by the whole server) with one company.
class CreateDatabaseRequestTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ConnectRoot(root_)) << server_.problem();
    setup_.root = server_.RootSettings();
    setup_.account_file = folder_.File("accounts.ini");
    setup_.register_database = TestDatabaseServer::UniqueName("register");
    ASSERT_EQ(CreateRegisterDatabase(setup_.root, setup_.register_database), "");
    ASSERT_TRUE(root_.Execute("insert into " + setup_.register_database + ".usercompany set companyid='" +
                              company_ + "', mobile='13800000000'"))
        << root_.error();
  }
  void TearDown() override {
    (void)root_.Execute("drop database if exists " + setup_.register_database);
    DropDatabaseAndAccount(root_, "rire_" + company_);
  }

  TestDatabaseServer server_;
  MysqlConnection root_;
  TempFolder folder_;
  CompanyDatabaseSetup setup_;
  const std::string company_ = TestDatabaseServer::UniqueName("co");
};

TEST_F(CreateDatabaseRequestTest, RefusesWithoutARegisteredAccountAndChangesNothing) {
  const struct {
    CreateDatabaseRequest request;
    const char* message;
  } cases[] = {
      {{"", "13800000000", ""}, "企业帐号不能为空！"},
      {{" \u3000", "13800000000", "vzt_never"}, "企业帐号不能为空！"},
      {{company_, "13900000000", ""}, "企业帐号不存在！"},
      {{"x' or '1'='1", "x' or '1'='1", "vzt_never"}, "企业帐号不存在！"},
  };
  for (const auto& c : cases) {
    const CreateDatabaseAnswer answer = CreateRegisteredCompanyDatabase(setup_, c.request);
    EXPECT_FALSE(answer.created) << c.request.account;
    EXPECT_EQ(answer.message, c.message) << c.request.account;
  }
  EXPECT_FALSE(DatabaseExists(root_, "rire_" + company_));
  EXPECT_FALSE(DatabaseExists(root_, "vzt_never"));

  CompanyDatabaseSetup without_register = setup_;
  without_register.register_database = "vzt_no_register";
  EXPECT_EQ(CreateRegisteredCompanyDatabase(without_register, {company_, "13800000000", ""}).message,
            "Mysql主连接_useradmin_数据库失败");
}

TEST_F(CreateDatabaseRequestTest, CreatesRireDatabaseOnceAndRefusesToReplaceIt) {
  const CreateDatabaseAnswer answer =
      CreateRegisteredCompanyDatabase(setup_, {company_, "13800000000", "  "});
  EXPECT_TRUE(answer.created) << answer.message;
  EXPECT_EQ(answer.message, "创建成功_rire_" + company_);
  const std::string name = "rire_" + company_;
  EXPECT_EQ(Count(root_, "select count(*) from information_schema.TABLES where TABLE_SCHEMA='" + name + "'"),
            57);  // the schema's 56 and the host's save keys

  ASSERT_TRUE(root_.Execute("insert into " + name + ".kqsz set MC='kept'"));
  const CreateDatabaseAnswer again = CreateRegisteredCompanyDatabase(setup_, {company_, "13800000000", name});
  EXPECT_FALSE(again.created);
  EXPECT_TRUE(again.message.starts_with("创建数据库失败！")) << again.message;
  EXPECT_NE(again.message.find("database exists"), std::string::npos) << again.message;
  EXPECT_EQ(Count(root_, "select count(*) from " + name + ".kqsz where MC='kept'"), 1);
}

TEST_F(CreateDatabaseRequestTest, ExistingRegisterIsRefusedAndKeepsItsCompanies) {
  const std::string message = CreateRegisterDatabase(setup_.root, setup_.register_database);
  EXPECT_TRUE(message.starts_with("创建数据库失败！")) << message;
  EXPECT_NE(message.find("database exists"), std::string::npos) << message;
  EXPECT_EQ(Count(root_, "select count(*) from " + setup_.register_database +
                             ".usercompany where companyid='" + company_ + "' and mobile='13800000000'"),
            1);
}

}  // namespace
}  // namespace vz
