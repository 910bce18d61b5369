// What the console's window "创建数据库" and its menu item "创建userAdmin库" do, apart from the window:
// they take what the operator typed and answer the message to show.
#pragma once

#include <string>

#include "server/provisioning/database_creator.h"

namespace vz {

struct CreateDatabaseRequest {
  std::string account;   // the company account, which must be registered in `usercompany`
  std::string mobile;    // the mobile number registered with it
  std::string database;  // may stay empty: then "rire_" + the account
};

struct CreateDatabaseAnswer {
  bool created = false;
  std::string message;  // "创建成功_" + the name as typed, or the reason of the refusal
};

// Looks the company up in the register and creates its database.
CreateDatabaseAnswer CreateRegisteredCompanyDatabase(const CompanyDatabaseSetup& setup,
                                                     const CreateDatabaseRequest& request);

// Creates the register database with its table `usercompany`; answers the empty text on success and
// "创建数据库失败！" + the reason otherwise (an existing register is refused and kept).
std::string CreateRegisterDatabase(const MysqlSettings& root,
                                   const std::string& name = std::string(kRegisterDatabase));

}  // namespace vz
