/*
 * Looks up and stores the MariaDB login of each company database in an ini file, and can push a
 * stored password back to the server. Lookups and writes lower-case the database name first, so
 * "Shop" and "shop" share section "shop". Nothing is cached: each call opens the file by its path
 * again.
 */
#include "server/mysql/company_account_file.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/ini_file.h"

namespace vz {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// from 0x80 can be where char is signed.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::string CompanyAccountName(std::string_view database) {
  return "vz_" + Lower(database);
}

std::optional<CompanyAccount> CompanyAccountFile::Find(std::string_view database) const {
  const IniFile file(path_);
  const std::string section = Lower(database);
  CompanyAccount account{file.Read(section, "user"), file.Read(section, "password")};
  // A section with only one of the two keys counts as no account, so Databases leaves it out too.
  if (account.user.empty() || account.password.empty()) return std::nullopt;
  return account;
}

std::vector<std::string> CompanyAccountFile::Databases() const {
  std::vector<std::string> databases;
  for (const std::string& section : IniFile(path_).Sections()) {
    if (Find(section)) databases.push_back(Lower(section));
  }
  return databases;
}

bool CompanyAccountFile::Save(std::string_view database, const CompanyAccount& account) const {
  namespace fs = std::filesystem;
  // A file made by hand with a wider mode must not receive a password before it is made private; the
  // rewrite keeps the mode the file has.
  std::error_code error;
  if (fs::exists(path_, error)) {
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write, error);
    if (error) return false;
  }
  IniFile file(path_);
  file.SetCreateMode(0600);
  const std::string section = Lower(database);
  return file.Write(section, "user", account.user) && file.Write(section, "password", account.password);
}

// ALTER USER fails for an account that does not exist rather than creating it; `error` is left
// untouched on success.
bool RestoreCompanyAccountPassword(MysqlConnection& root, const CompanyAccount& account, std::string& error) {
  if (root.Execute("alter user '" + root.Escape(account.user) + "'@'" + std::string(kCompanyAccountHost) +
                   "' identified by '" + root.Escape(account.password) + "'"))
    return true;
  error = root.error();
  return false;
}

}  // namespace vz
