#include "server/provisioning/company_account.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "server/provisioning/testing/creation.h"

namespace vz {
namespace {

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST(CompanyAccountFileTest, KeepsPasswordsPrivateEvenInAFileMadeReadableByHand) {
  testing_support::TempFolder folder;
  const std::string path = folder.File("company_accounts.ini");
  CompanyAccountFile file(path);
  EXPECT_FALSE(file.Find("wx"));

  { std::ofstream(path) << "[other]\nuser=vz_other\npassword=kept\n"; }
  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(file.Save("Rire_001", {"vz_rire_001", "secret"}));
  EXPECT_EQ(ModeOf(path), 0600u);
  auto account = file.Find("rire_001");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->user, "vz_rire_001");
  EXPECT_EQ(account->password, "secret");
  ASSERT_TRUE(file.Find("other"));
  EXPECT_EQ(file.Find("other")->password, "kept");

  EXPECT_FALSE(CompanyAccountFile(folder.File("missing/company_accounts.ini")).Save("wx", {"vz_wx", "x"}));
}

TEST(CompanyAccountTest, NamesFollowTheDatabaseAndPasswordsAreFreshLettersAndDigits) {
  EXPECT_EQ(CompanyAccountName("Rire_ABC"), "vz_rire_abc");
  const std::string first = NewAccountPassword();
  const std::string second = NewAccountPassword();
  EXPECT_EQ(first.size(), 24u);
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](unsigned char c) { return std::isalnum(c); }))
      << first;
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace vz
