// The login's work without its window, against the built host and a fresh company database: the
// remembered-login list, the port rule, the connect without an address, what a login records (and a
// refused one does not), the version warning and one desk per program folder.
#include "client/shell/login_controller.h"

#include <gtest/gtest.h>

#include <optional>

#include "client/data/testing/stand_in_host.h"
#include "client/shell/testing/desk_host.h"

namespace vz {
namespace {

using testing_support::DeskFolder;
using testing_support::DeskHost;
using testing_support::kAdminCode;
using testing_support::kAdminPassword;

// A list text with numbered staff: ListOf(1, 2) gives
// [{"ID":"1","name":"01"},{"ID":"2","name":"02"}].
std::string ListOf(int first, int last) {
  std::string text = "[";
  for (int id = first; id <= last; ++id) {
    if (id > first) text += ",";
    text += "{\"ID\":\"" + std::to_string(id) + "\",\"name\":\"0" + std::to_string(id) + "\"}";
  }
  return text + "]";
}

// Reads through ReadLoginStaffList, so the IDs come in stored order, oldest first.
std::vector<std::string> IdsOf(const std::string& list) {
  std::vector<std::string> ids;
  for (const LoginStaffEntry& entry : ReadLoginStaffList(list)) ids.push_back(entry.id);
  return ids;
}

TEST(LoginStaffList, KeepsTwelveEntriesAndOnePerStaff) {
  EXPECT_EQ(RememberLoginStaff("", "1", "000"), R"([{"ID":"1","name":"000"}])");
  // An unreadable text is replaced by a new list instead of making the login's record fail.
  EXPECT_EQ(RememberLoginStaff("not json", "1", "000"), R"([{"ID":"1","name":"000"}])");
  EXPECT_EQ(RememberLoginStaff(R"([{"ID":"1","name":"000"}])", "12", "003"),
            R"([{"ID":"1","name":"000"},{"ID":"12","name":"003"}])");

  // A thirteenth staff pushes out only the oldest entry: 1 goes, 2 to 12 stay and 13 comes last.
  const std::string twelve = ListOf(1, 12);
  std::vector<std::string> expected;
  for (int id = 2; id <= 13; ++id) expected.push_back(std::to_string(id));
  EXPECT_EQ(IdsOf(RememberLoginStaff(twelve, "13", "013")), expected);

  // Staff 5 logs in again: the old entry 5 goes, and so does entry 1, which had 11 newer ones
  // before the removal. Ten stay, and 5 is appended as the eleventh.
  expected = {"2", "3", "4", "6", "7", "8", "9", "10", "11", "12", "5"};
  EXPECT_EQ(IdsOf(RememberLoginStaff(twelve, "5", "05")), expected);
  EXPECT_EQ(ReadLoginStaffList(RememberLoginStaff(twelve, "5", "05")).back(), (LoginStaffEntry{"5", "05"}));
  EXPECT_TRUE(ReadLoginStaffList("").empty());
}

// A host that answers a login with no staff row and no refusal: the desk's own wrong-login text.
TEST(LoginWithoutStaffRow, ShowsTheWrongOperatorText) {
  // The same reply serves the opening of the link and the login. It carries no error text, so
  // LogIn gets as far as its check of the staff ID.
  testing_support::StandInHost stand_in([](const std::string&) {
    return std::vector<std::string>{R"({"code":"200","message":"","data":[]})"};
  });
  DeskFolder folder("no_staff_row");
  folder.WriteConnectionSettings("[odbc]\nserver=127.0.0.1\n");
  DeskSession session(folder.path(), stand_in.port());
  LoginController controller(session);
  ASSERT_TRUE(controller.Connect());
  const LoginController::Outcome outcome = controller.LogIn("000", "946");
  EXPECT_FALSE(outcome.logged_in);
  EXPECT_EQ(outcome.message, "您输入的操作员号或密码错误！");
  EXPECT_FALSE(folder.Exists("sys.ini"));
}

class LoginControllerTest : public testing_support::DeskHostTest<::testing::Test> {
 protected:
  // Changes the company database directly, past the host, over a connection of its own for each
  // call. A failed ASSERT here leaves only this helper: the test is marked as failed but runs on.
  void Sql(const std::string& statement) {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute(statement)) << statement << ": " << db.error();
  }

};

TEST_F(LoginControllerTest, PortsThatCannotBeTheHostsMeanTheListenerPort) {
  LoginController controller(*session_);
  // A port on which nothing listens, so a connect to it must fail.
  const std::uint16_t closed = testing_support::UnusedPort();
  // The first five cannot be the host's port (3306 is MySQL's usual one) and fall back to the
  // listener port. The last is a usable number and is tried as it stands, without a fallback.
  struct Case {
    std::string port;
    bool connects;
  } cases[] = {
      {"3306", true},
      {"0", true},
      {"-5", true},
      {"", true},
      {"abc", true},
      {std::to_string(host_->port()), true},
      {std::to_string(closed), false},
  };
  for (const Case& c : cases) {
    // Writes only the port key; the server address in the file stays, or Connect would stop before
    // it looked at a port.
    ASSERT_TRUE(controller.SaveConnectionSettings({{"port", c.port}}));
    EXPECT_EQ(controller.Connect(), c.connects) << "port " << c.port;
    // The cases share one session, so the last one also shows that a failed Connect does not keep
    // the link of the case before it.
    EXPECT_EQ(session_->server_connected(), c.connects) << "port " << c.port;
  }
}

TEST_F(LoginControllerTest, WithoutAServerAddressNothingIsContacted) {
  // Replaces the settings with a port that would work, so the missing server line is the sole
  // reason for the refusal.
  folder_.WriteConnectionSettings("[odbc]\nport=" + std::to_string(host_->port()) + "\n");
  LoginController controller(*session_);
  EXPECT_FALSE(controller.HasServerAddress());
  EXPECT_FALSE(controller.Connect());
  EXPECT_FALSE(session_->server_connected());
  const LoginController::Outcome outcome = controller.LogIn(kAdminCode, kAdminPassword);
  EXPECT_FALSE(outcome.logged_in);
  // The message is the service's own error, not the wrong-operator text: LogIn looks at the error
  // before the staff row.
  EXPECT_EQ(outcome.message, "服务器未连接！");
}

TEST_F(LoginControllerTest, ASuccessfulLoginRecordsTheOperatorsChoicesReadableByTheOwnerOnly) {
  LoginController controller(*session_);
  ASSERT_TRUE(controller.Connect());
  const LoginController::Outcome outcome = controller.LogIn(kAdminCode, kAdminPassword);
  ASSERT_TRUE(outcome.logged_in) << outcome.message;
  EXPECT_EQ(session_->staff_id, session_->current_staff.Get("ID"));
  EXPECT_FALSE(session_->staff_name.empty());
  EXPECT_EQ(session_->login_password, kAdminPassword);
  EXPECT_FALSE(folder_.Exists("sys.ini"));  // the login itself writes nothing

  // The password is not to be remembered but the automatic login is ticked; the second record
  // below turns both choices round.
  ASSERT_TRUE(controller.RecordLogin(kAdminCode, false, true));
  EXPECT_EQ(folder_.Mode("sys.ini"), 0600u);
  EXPECT_EQ(folder_.Read("sys.ini", "login", "deptstaffBH"), kAdminCode);
  EXPECT_EQ(folder_.Read("sys.ini", "login", "deptstaffpass"), "");
  // Searches the whole file, so the password would also be found under another key.
  EXPECT_EQ(folder_.Text("sys.ini").find(std::string(kAdminPassword)), std::string::npos);
  EXPECT_EQ(folder_.Read("sys.ini", "login", "自动登录"), "真");
  EXPECT_EQ(folder_.Read("sys.ini", "login", "companyid"), "");
  EXPECT_EQ(folder_.Read("sys.ini", "login", "dbname"), host_->database());
  EXPECT_EQ(controller.RememberedStaff(), (std::vector<LoginStaffEntry>{{session_->staff_id, "000"}}));
  EXPECT_TRUE(controller.AutoLoginTicked());

  ASSERT_TRUE(controller.RecordLogin(kAdminCode, true, false));
  EXPECT_EQ(controller.RememberedPassword(), kAdminPassword);
  EXPECT_EQ(folder_.Read("sys.ini", "login", "自动登录"), "假");
  // The same staff recorded twice still has one entry, as the earlier one is removed before the
  // new one is appended.
  EXPECT_EQ(controller.RememberedStaff().size(), 1u);

  controller.LoadCompanySettings();
  // The fresh database allows a second desk; the single-desk test below relies on the same
  // starting value.
  EXPECT_EQ(session_->settings().GetSingleInstance(), "假");
}

TEST_F(LoginControllerTest, RefusedLoginsShowWhyAndWriteNothing) {
  LoginController controller(*session_);
  ASSERT_TRUE(controller.Connect());
  // A wrong password for a known number, quotes that would make a pasted-together SQL condition
  // true, and an unknown number. All three get the same text, which does not tell which part was
  // wrong.
  for (auto [code, password] : {std::pair<std::string, std::string>{"000", "945"},
                                {"000' or '1'='1", "x' or '1'='1"},
                                {"999", "946"}}) {
    // Three refused logins go over one Connect: a refusal does not use up the link, while a
    // successful login does.
    const LoginController::Outcome outcome = controller.LogIn(code, password);
    EXPECT_FALSE(outcome.logged_in) << code;
    EXPECT_EQ(outcome.message, "您输入的工号或密码错误！") << code;
    // The staff record is replaced on a refusal too, here by one without an ID, while staff_id was
    // never filled.
    EXPECT_EQ(session_->current_staff.GetID(), 0) << code;
    EXPECT_TRUE(session_->staff_id.empty()) << code;
  }
  EXPECT_FALSE(folder_.Exists("sys.ini"));
}

TEST_F(LoginControllerTest, AnotherDatabaseVersionWarnsAndStillLogsIn) {
  LoginController controller(*session_);
  ASSERT_TRUE(controller.Connect());
  // The login compares the version stored in the database, so changing this row is enough to bring
  // up the warning.
  Sql("update xt set XTBB='2.31' where ID=1");
  const LoginController::Outcome other = controller.LogIn(kAdminCode, kAdminPassword);
  // Put back right after the login, as the second login below must find the matching version.
  Sql("update xt set XTBB='2.30' where ID=1");
  EXPECT_TRUE(other.logged_in);
  EXPECT_TRUE(other.version_warning);
  ASSERT_TRUE(controller.Connect());  // a link serves one login
  const LoginController::Outcome same = controller.LogIn(kAdminCode, kAdminPassword);
  EXPECT_TRUE(same.logged_in) << same.message;
  EXPECT_FALSE(same.version_warning);
}

TEST_F(LoginControllerTest, OneDeskPerProgramFolderWhenTheCompanyForbidsASecond) {
  LoginController controller(*session_);
  ASSERT_TRUE(controller.Connect());
  ASSERT_TRUE(controller.LogIn(kAdminCode, kAdminPassword).logged_in);

  // Another desk of the same folder holds the lock; one of another folder does not count.
  std::optional<SingleInstanceLock> other_desk(std::in_place, folder_.path());
  // Held by a separate lock object on the same folder, which stands for the other desk.
  ASSERT_TRUE(other_desk->TryAcquire());
  DeskFolder elsewhere("other_folder");
  SingleInstanceLock desk_elsewhere(elsewhere.path());
  ASSERT_TRUE(desk_elsewhere.TryAcquire());

  controller.LoadCompanySettings();
  // The other desk holds the lock already, so this passes only because the setting is looked at
  // before the lock.
  EXPECT_TRUE(controller.CheckSingleClientInstance()) << "allowed while the company does not forbid it";
  EXPECT_TRUE(session_->server_connected());

  Sql("update sysinfo set SZ='真' where BH='9997_60'");
  controller.LoadCompanySettings();
  // The row can go back at once: the check works on the settings already loaded into the session,
  // which still forbid a second desk.
  Sql("update sysinfo set SZ='假' where BH='9997_60'");
  EXPECT_FALSE(controller.CheckSingleClientInstance());
  // The refusal closes the link as well, so a desk that may not run does not stay connected.
  EXPECT_FALSE(session_->server_connected());
  EXPECT_EQ(folder_.Mode("vidazuro-desk.lock"), 0600u);

  // Once the other desk has ended, this one takes the lock and keeps it across logins.
  other_desk.reset();
  // The loaded settings still forbid a second desk, so this time the lock itself is what lets the
  // desk through.
  EXPECT_TRUE(controller.CheckSingleClientInstance());
  EXPECT_TRUE(session_->instance_lock().Holds());
  // A desk that already holds the lock passes again, as happens at a further login in the same
  // run.
  EXPECT_TRUE(controller.CheckSingleClientInstance());
  // A newcomer's failed try proves that the lock is really held on the folder and not just noted
  // in the session.
  SingleInstanceLock late_desk(folder_.path());
  EXPECT_FALSE(late_desk.TryAcquire());
}

}  // namespace
}  // namespace vz
