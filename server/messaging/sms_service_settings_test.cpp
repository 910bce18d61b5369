#include "server/messaging/sms_service_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vz {
namespace {

class SmsServiceSettingsTest : public testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(path_); }
  IniFile File(const std::string& text) {
    std::ofstream(path_) << text;
    return IniFile(path_.string());
  }
  std::filesystem::path path_ =
      std::filesystem::temp_directory_path() / ("vz_sms_settings_" + std::to_string(::getpid()) + ".ini");
};

TEST_F(SmsServiceSettingsTest, MissingKeysKeepTheBuiltInAccountAndLeaveTheServicesOff) {
  SmsServiceSettings settings = LoadSmsServiceSettings(File("[odbc]\npassword=x\n"));
  EXPECT_EQ(settings.hosts.service_a, "");
  EXPECT_EQ(settings.hosts.service_b, "");
  EXPECT_EQ(settings.hosts.service_b_subaccount, "K6058290");
  EXPECT_EQ(settings.own_account.signature_id, "");
  EXPECT_EQ(settings.own_account.account, "587430");
  EXPECT_EQ(settings.own_account.password, "b0f19a6d52c83e07f4a1d9b26");
}

TEST_F(SmsServiceSettingsTest, SectionSmsSetsHostsAndAccount) {
  SmsServiceSettings settings = LoadSmsServiceSettings(
      File("[sms]\nservice_a_host= a.example.com "
           "\nservice_b_host=http://127.0.0.1:9\nservice_b_subaccount=Z7654321\n"
           "code_signature_id=123456\ncode_account=111111\ncode_password=abc\ntest_mobile=13800000000\n"));
  EXPECT_EQ(settings.hosts.service_a, "a.example.com");
  EXPECT_EQ(settings.hosts.service_b, "http://127.0.0.1:9");
  EXPECT_EQ(settings.hosts.service_b_subaccount, "Z7654321");
  EXPECT_EQ(settings.own_account.signature_id, "123456");
  EXPECT_EQ(settings.own_account.account, "111111");
  EXPECT_EQ(settings.own_account.password, "abc");
  EXPECT_EQ(settings.test_mobile, "13800000000");
}

}  // namespace
}  // namespace vz
