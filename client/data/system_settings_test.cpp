// SystemSettings: the typed record and its name rules, and SettingsLoader against a fresh company
// database served by the built host (default rows, stored texts, switch rows).
#include "client/data/system_settings.h"

#include <gtest/gtest.h>

#include "client/data/testing/company_host.h"
#include "common/json_object.h"

namespace vz {
namespace {

using testing_support::CompanyHost;

// The cases share one record, so each write replaces the last value under its name. Numbers lose
// their fraction toward zero and text without a number gives 0; a flag is on for "真" alone;
// 9997_05 is of text kind and comes back as written.
TEST(SystemSettingsTest, SetByNameReadsFlagsAndNumbersByTheirRules) {
  SystemSettings s;
  struct Case {
    const char* name;
    const char* value;
    const char* read;
  } cases[] = {
      {"重单处理", "2.9", "2"},      {"重单处理", "-1.5", "-1"},       {"重单处理", "abc", "0"},
      {"考勤员工不可选", "1", "假"}, {"考勤员工不可选", "true", "假"}, {"考勤员工不可选", "真", "真"},
      {"9997_05", "真", "真"},       {"页显示数", "100", "100"},       {"云端密码", "secret", ""},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(s.SetByName(c.name, c.value)) << c.name;
    EXPECT_EQ(s.GetByName(c.name), c.read) << c.name << " = " << c.value;
  }
  EXPECT_EQ(s.GetCloudPassword(), "secret") << "the typed getter still answers it";
  EXPECT_EQ(s.GetPageSize(), "45");
  EXPECT_FALSE(s.SetByName("9997_99", "真"));
  EXPECT_FALSE(s.SetByName("单位名称 ", "x")) << "names compare exactly";
  EXPECT_EQ(s.GetByName("9997_99"), "");
}

TEST(SystemSettingsTest, LogCleanupTimeFallsBackToSixMonthsAndKeepsIt) {
  for (auto [stored, answered] : {std::pair{"", "6"}, {"0", "6"}, {"abc", "6"}, {"12", "12"}}) {
    SystemSettings s;
    s.SetLogCleanupTime(stored);
    // GetByName has to come first: it shows the raw value, which the getter on the next line may
    // replace.
    EXPECT_EQ(s.GetByName("日志清理时间"), stored);
    EXPECT_EQ(s.GetLogCleanupTime(), answered) << stored;
    EXPECT_EQ(s.GetByName("日志清理时间"), answered) << "the fallback is stored";
  }
}

TEST(SystemSettingsTest, TheTextOfANewRecordHoldsAllNamedSettingsInOrder) {
  SystemSettings s;
  JsonObject json;
  ASSERT_TRUE(json.Parse(SettingsLoader::SettingsToJson(s)));
  const std::vector<std::string> names = json.GetMemberNames();
  // Ids 0 to 24, from 单位名称 to 重单处理; the switch codes start at 25 and are kept in rows of their
  // own.
  ASSERT_EQ(names.size(), 25u);
  EXPECT_EQ(names[1], "地址");
  EXPECT_EQ(names[2], "电话");
  EXPECT_EQ(names[24], "重单处理");
  EXPECT_EQ(json.GetValue("单位名称"), "");
  EXPECT_EQ(json.GetValue("登录框关闭下拉"), "假");
  EXPECT_EQ(json.GetValue("重单判断条件"), "0");
  EXPECT_EQ(json.GetValue("页显示数"), "45");
  EXPECT_EQ(json.GetValue("日志清理时间"), "6");
  // The record holds this setting as an int, yet SettingsToJson quotes each value, so the member
  // is text.
  EXPECT_EQ(json.GetValueType("重单处理"), kJsonTypeText);
}

// One host, client and login serve the whole suite, while each test opens its own root_
// connection. Row 1 is saved before a test and put back after it, so a test may overwrite it
// without disturbing the next.
class SettingsLoaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host_ = new CompanyHost("settings");
    // Stops with client_ and service_ still null; SetUp then reports the problem for each test.
    if (!host_->problem().empty()) return;
    client_ = host_->Link().release();
    service_ = new DataService(*client_);
    login_ = service_->LogIn("", "000", "946", host_->database());
  }
  static void TearDownTestSuite() {
    // The service works on the client, so it goes first and the host last. After an early stop the
    // null pointers are harmless to delete.
    delete service_;
    delete client_;
    delete host_;
  }
  void SetUp() override {
    // The host check must precede the login check, whose failure message reads client_, null when
    // the host reported a problem.
    ASSERT_EQ(host_->problem(), "");
    ASSERT_FALSE(login_.Get("ID").empty()) << client_->GetLastError();
    ASSERT_TRUE(host_->Connect(root_));
    auto saved = root_.Query("select SZ from sysinfo where ID=1");
    ASSERT_TRUE(saved && !saved->rows.empty());
    saved_profile_ = saved->Get(0, "SZ").value_or("");
  }
  // Row 1's text is escaped because it goes into a quoted literal. The ID bound spares a 9997_05
  // row among the first 24 IDs and removes those added after them.
  void TearDown() override {
    (void)root_.Execute("update sysinfo set SZ='" + EscapeSqlText(saved_profile_) + "' where ID=1");
    (void)root_.Execute("delete from sysinfo where BH in ('9997_99') or (BH='9997_05' and ID>24)");
  }

  static inline CompanyHost* host_ = nullptr;
  static inline DataClient* client_ = nullptr;
  static inline DataService* service_ = nullptr;
  static inline Row login_;
  MysqlConnection root_;
  std::string saved_profile_;
};

TEST_F(SettingsLoaderTest, ANewDatabaseLoadsTheDefaultTextAndTheSwitchRows) {
  auto s = SettingsLoader::LoadSettings(*service_);
  EXPECT_EQ(s->GetAddress(), "上海");
  EXPECT_EQ(s->GetPhone(), kDefaultCompanyPhone);
  EXPECT_EQ(s->GetCompanyKind(), "服务业");
  EXPECT_EQ(s->GetSerialSearchDays(), "30");
  EXPECT_EQ(s->GetFollowUpDeadline(), "0");
  EXPECT_TRUE(s->GetCustomerNameNoPopup());
  EXPECT_FALSE(s->GetAttendanceStaffLocked());
  EXPECT_EQ(s->GetServiceTerms(), "此处输入服务条款");
  EXPECT_EQ(s->GetByName("页显示数"), "100");
  EXPECT_EQ(s->GetCompanyName(), "");
  struct Switch {
    std::string value;
    const char* expected;
  } switches[] = {
      {s->GetLinkItemsToBrand(), "假"},     {s->GetFuzzyHistorySearch(), "真"},
      {s->GetShowChargeInFeedback(), "真"}, {s->GetAppointmentPopup(), "真"},
      {s->GetRemindersOff(), "假"},         {s->GetWarnIncompleteCustomer(), "真"},
      {s->GetCheckPartCodeUnique(), "假"},  {s->GetUseServerTime(), "假"},
  };
  for (const Switch& w : switches) EXPECT_EQ(w.value, w.expected);
}

TEST_F(SettingsLoaderTest, StoredValuesReadBackUnchanged) {
  struct Case {
    const char* what;
    std::string folder, name;
    const char* stored_folder;  // what row 1 holds of the folder, when it is the common form
  } cases[] = {
      {"backslashes keep the form every client reads", "D:\\备份\\vz\\", "维修部", R"(D:\备份\vz\)"},
      {"quotes and a line break", "E:\\a", "O'Neil \"A\"\r\n二部", nullptr},
      {"an ampersand and a backslash", "F:\\x&y", "A&B", nullptr},
      {"an ampersand and an equals sign stay as typed", "F:\\x", "A&B=C 维修", nullptr},
  };
  // Backslashes alone give the common form; the quotes and the line break need other escapes and
  // so take the form marked by a leading blank.
  for (const Case& c : cases) {
    SystemSettings s;
    s.SetBackupFolder(c.folder);
    s.SetCompanyName(c.name);
    // The statement a settings save sends (behind its hold of the text as read).
    ASSERT_TRUE(root_.Execute(SettingsLoader::BuildStoreStatement(SettingsLoader::SettingsToJson(s))))
        << c.what << ": " << root_.error();
    if (c.stored_folder) {
      auto stored = root_.Query("select SZ from sysinfo where ID=1");
      ASSERT_TRUE(stored);
      // Finding the folder with single backslashes proves the reduction: the JSON text has them
      // doubled and would not contain it.
      EXPECT_NE(stored->Get(0, "SZ").value_or("").find(c.stored_folder), std::string::npos) << c.what;
    }
    auto loaded = SettingsLoader::LoadSettings(*service_);
    EXPECT_EQ(loaded->GetBackupFolder(), c.folder) << c.what;
    EXPECT_EQ(loaded->GetCompanyName(), c.name) << c.what;
    EXPECT_EQ(loaded->GetAddress(), "") << c.what << ": a stored text replaces the default text";
  }
}

// Rows are applied as they arrive, so the inserted 9997_05 overwrites the value of the row before
// it. 9997_99 has no table entry: SetByName refuses it and GetByName answers empty.
TEST_F(SettingsLoaderTest, UnknownSwitchRowsAreIgnoredAndTheLaterOfTwoRowsDecides) {
  ASSERT_TRUE(root_.Execute("insert into sysinfo (BH,SZ) values ('9997_05','真'),('9997_99','真')"));
  auto s = SettingsLoader::LoadSettings(*service_);
  EXPECT_EQ(s->GetOrderDateLocked(), "真");
  EXPECT_EQ(s->GetByName("9997_99"), "");
}

TEST_F(SettingsLoaderTest, AFailedQueryLeavesEverySettingAtItsInitialValue) {
  // A separate client, never logged in, leaves the fixture's untouched. With no rows the loop in
  // LoadSettings does not run, so not even the default text applies: the address is empty, not 上海.
  DataClient unlinked(std::filesystem::temp_directory_path() / "vz_no_such_settings.ini", 1);
  DataService service(unlinked);
  auto s = SettingsLoader::LoadSettings(service);
  EXPECT_EQ(s->GetAddress(), "");
  EXPECT_EQ(s->GetRemindersOff(), "");
}

}  // namespace
}  // namespace vz
