// The MariaDB account of one company database. The host's connections to a company database log in
// with it rather than as root, so a client's SQL reaches only its own company's data. The password
// is random and kept in a file of the program folder that only the host's user may read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/mysql/mysql_connection.h"

namespace vz {

struct CompanyAccount {
  std::string user;
  std::string password;
};

// The account's host part: the server reaches MariaDB only over the loopback address.
inline constexpr std::string_view kCompanyAccountHost = "127.0.0.1";
// The file in the program folder that keeps the passwords (mode 0600).
inline constexpr std::string_view kCompanyAccountFileName = "company_accounts.ini";

// "vz_" + the database name in lower case; database names are case-insensitive on our servers.
std::string CompanyAccountName(std::string_view database);

// The password file: one section per database (its name in lower case) with the keys `user` and
// `password`.
class CompanyAccountFile {
 public:
  explicit CompanyAccountFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  // The account of a database, or nothing when the file holds none.
  std::optional<CompanyAccount> Find(std::string_view database) const;
  // The databases (lower case) the file holds an account for, in file order.
  std::vector<std::string> Databases() const;
  // Writes the account and leaves the file readable by its owner only.
  [[nodiscard]] bool Save(std::string_view database, const CompanyAccount& account) const;

 private:
  std::string path_;
};

// Sets the account's password on the server back to the one the file keeps, on a connection of root
// (or of the settings' administrator): a password changed behind the host's back would keep every desk
// of the company out. False with the server's error in `error`.
[[nodiscard]] bool RestoreCompanyAccountPassword(MysqlConnection& root, const CompanyAccount& account,
                                                 std::string& error);

}  // namespace vz
