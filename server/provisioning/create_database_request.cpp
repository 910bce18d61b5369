#include "server/provisioning/create_database_request.h"

#include "common/text.h"

namespace vz {
namespace {

// The message when the company is registered, or the reason why it is not.
std::string CheckRegistration(const CompanyDatabaseSetup& setup, const CreateDatabaseRequest& request) {
  MysqlSettings settings = setup.root;
  settings.database = setup.register_database;
  MysqlConnection connection;
  if (!connection.Connect(settings)) return "Mysql主连接_useradmin_数据库失败";
  // The typed texts are escaped: as they stand, a quote in them would change the lookup.
  auto rows =
      connection.Query("select * from usercompany where companyid ='" + connection.Escape(request.account) +
                       "' and mobile ='" + connection.Escape(request.mobile) + "'");
  if (!rows) return connection.error();
  if (rows->rows.empty()) return "企业帐号不存在！";
  return {};
}

}  // namespace

CreateDatabaseAnswer CreateRegisteredCompanyDatabase(const CompanyDatabaseSetup& setup,
                                                     const CreateDatabaseRequest& request) {
  const std::string name = Trim(request.database).empty() ? "rire_" + request.account : request.database;
  if (Trim(request.account).empty()) return {false, "企业帐号不能为空！"};
  if (std::string refusal = CheckRegistration(setup, request); !refusal.empty()) return {false, refusal};
  SchemaCreator creator(setup);
  if (!creator.CreateDatabase(name)) return {false, "创建数据库失败！" + creator.LastError()};
  return {true, "创建成功_" + name};
}

std::string CreateRegisterDatabase(const MysqlSettings& root, const std::string& name) {
  DatabaseCreator creator(root, RegisterSchema());
  if (creator.Create(name)) return {};
  return "创建数据库失败！" + creator.LastError();
}

}  // namespace vz
