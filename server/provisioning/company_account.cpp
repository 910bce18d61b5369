#include "server/provisioning/company_account.h"

#include <openssl/rand.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/ini_file.h"

namespace vz {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::string CompanyAccountName(std::string_view database) {
  return "vz_" + Lower(database);
}

std::string NewAccountPassword() {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // 248 is the largest multiple of 62 below 256: taking only bytes below it keeps every letter equally
  // likely.
  constexpr unsigned kLimit = 248;
  std::string password;
  while (password.size() < 24) {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    for (unsigned char byte : bytes) {
      if (byte < kLimit && password.size() < 24) password += kAlphabet[byte % kAlphabet.size()];
    }
  }
  return password;
}

std::optional<CompanyAccount> CompanyAccountFile::Find(std::string_view database) const {
  const IniFile file(path_);
  const std::string section = Lower(database);
  CompanyAccount account{file.Read(section, "user"), file.Read(section, "password")};
  if (account.user.empty() || account.password.empty()) return std::nullopt;
  return account;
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

}  // namespace vz
