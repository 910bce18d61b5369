// The rights check: the administrator's all-rights marker, whole-item matching, the default item, the
// rights of another staff row, and the one message of a refusal.
#include "client/shell/permission.h"

#include "client/shell/desk_session.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

struct RightsCase {
  const char* code;
  const char* rights;
  bool granted;
};

// The marker still refuses a few scope codes such as 90010 and 21017, yet grants 90012 beside
// them. An item of the code's own outranks the default: with #0000=1#1101=0# code 1101 is refused
// and 5181 granted. Code 11 finds nothing in #1121=1#, so the default 0 decides, and a text
// without a default refuses.
TEST(RightsGrantTest, MatchesWholeItemsWithTheDefaultItemForTheRest) {
  // Rows of the table keep the c_str() pointer of this string, so it has to outlive them.
  const std::string all(kAllRightsMarker);
  const RightsCase cases[] = {
      {"1101", all.c_str(), true},
      {"90010", all.c_str(), false},
      {"#90010", all.c_str(), false},
      {"90011", all.c_str(), false},
      {"21017", all.c_str(), false},
      {"21024", all.c_str(), false},
      {"90012", all.c_str(), true},
      {"#0000", all.c_str(), true},
      {"1101", "", false},
      {"0000", "", false},
      {"1101", "#0000=1#", true},
      {"5181", "#0000=1#1101=0#", true},
      {"1101", "#0000=1#1101=0#", false},
      {"3101", "#0000=0#3101=0#913101=1#", false},
      {"#3101", "#0000=0#3101=0#913101=1#", false},
      {"913101", "#0000=0#3101=0#913101=1#", true},
      {"3101", "#0000=0#913101=1#", false},
      {"1101", "#0000=0#1=1#1121=1#1141=0#1101=1#", true},
      {"1141", "#0000=0#1=1#1121=1#1141=0#1101=1#", false},
      {"1", "#0000=0#1=1#1121=1#1141=0#1101=1#", true},
      {"11", "#0000=0#1=1#1121=1#1141=0#1101=1#", false},
      {"610303", "#0000=0#6103=1#610303=0#", false},
      {"911", "#0000=1#91104=0#", true},
  };
  for (const RightsCase& c : cases)
    EXPECT_EQ(RightsGrant(c.code, c.rights), c.granted) << c.code << " in " << c.rights;
}

// The stored #0000=0# would refuse every code, so equality with the marker proves that ID 1 is
// looked at before QX.
TEST(RightsOfTest, TheAdministratorHoldsTheMarkerWhateverItsStoredText) {
  Row admin;
  admin.SetID(1);
  admin.Set("QX", "#0000=0#");
  EXPECT_EQ(RightsOf(admin), kAllRightsMarker);
  Row clerk;
  clerk.SetID(7);
  clerk.Set("QX", "#0000=0#1101=1#");
  EXPECT_EQ(RightsOf(clerk), "#0000=0#1101=1#");
}

// Each test runs as clerk 7, who holds 1101 and nothing else. TearDown withdraws the session
// pointer before the members are destroyed, and folder_ is declared first so that it outlives the
// session using its path.
class CheckPermissionTest : public ui::WindowTest {
 protected:
  void SetUp() override {
    session_ = std::make_unique<DeskSession>(folder_.path());
    session_->current_staff.SetID(7);
    session_->current_staff.Set("QX", "#0000=0#1101=1#");
    SetSession(session_.get());
  }
  void TearDown() override { SetSession(nullptr); }
  testing_support::DeskFolder folder_{"permission"};
  std::unique_ptr<DeskSession> session_;
};

TEST_F(CheckPermissionTest, ReadsTheOperatorsRowUnlessRightsAreGiven) {
  EXPECT_TRUE(CheckPermission("1101"));
  EXPECT_FALSE(CheckPermission("1121"));
  EXPECT_TRUE(CheckPermission("1121", false, std::string_view("#1121=1#")));
  // Given but empty rights count as rights: falling back to the operator's row would grant 1101
  // here.
  EXPECT_FALSE(CheckPermission("#1101", false, std::string_view("")));
  session_->current_staff.SetID(1);
  EXPECT_TRUE(CheckPermission("1121")) << "staff ID 1 holds every right";
  EXPECT_EQ(dialogs.ShownBoxes().size(), 0u);
}

TEST_F(CheckPermissionTest, ARefusalShowsItsMessageOnlyWhenAsked) {
  EXPECT_FALSE(CheckPermission("1121", false));
  EXPECT_EQ(dialogs.ShownBoxes().size(), 0u);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  EXPECT_FALSE(CheckPermission("1121", true));
  EXPECT_EQ(dialogs.ShownBoxes().size(), 1u);
  EXPECT_TRUE(CheckPermission("1101", true));
  session_->current_staff.SetID(1);
  // The count staying at 1 shows that no second box appeared although a message was asked for.
  EXPECT_FALSE(CheckPermission("90010", true)) << "the administrator's scopes refuse silently";
  EXPECT_EQ(dialogs.ShownBoxes().size(), 1u);
}

}  // namespace
}  // namespace vz
