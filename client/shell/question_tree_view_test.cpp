// The follow-up question tree against the built host: opening a group lists its direct children in use,
// and a tree of groups only leaves the answer points out.
#include "client/shell/question_tree_view.h"

#include "client/shell/testing/desk_host.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

class QuestionTreeViewTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // Under the default root (ID 1, path "7"): a group with a sub-group of its own, an answer point and
    // a group out of use.
    SeedCompanyDatabase({
        "insert into hfxx (ID, isgroup, nodeid, BH, MC, XS) values (901, 1, '7.901', 'G901', '服务组', '假'), "
        "(902, 0, '7.902', 'P902', '态度好', '假'), (903, 1, '7.903', 'G903', '停用组', '真'), "
        "(904, 1, '7.901.904', 'G904', '子组', '假')",
    });
  }
  void SetUp() override { SetUpAsAdministrator(); }
  static QStringList Texts(const QuestionTreeView& tree) {
    QStringList texts;
    for (int i = 0; i < tree.ItemCount(); ++i) texts << tree.Text(i);
    return texts;
  }
};

TEST_F(QuestionTreeViewTest, TheRootOpensToItsDirectChildrenInUseAndGroupsOnlyLeavesPointsOut) {
  const struct {
    bool groups_only;
    QStringList shown;
  } cases[] = {
      {false, {QString(), QStringLiteral("服务组"), QStringLiteral("态度好")}},
      {true, {QString(), QStringLiteral("服务组")}},
  };
  for (const auto& expected : cases) {
    QuestionTreeView tree;
    tree.Configure({.groups_only = expected.groups_only});
    ASSERT_TRUE(tree.ShowRoot());
    ASSERT_TRUE(tree.ExpandGroup(0));
    EXPECT_EQ(Texts(tree), expected.shown) << "groups only: " << expected.groups_only;
    EXPECT_EQ(tree.Level(1), 1);
    // The sub-group comes in only when its own group is opened.
    ASSERT_TRUE(tree.ExpandGroup(1));
    EXPECT_EQ(tree.Text(2), QStringLiteral("子组"));
    EXPECT_TRUE(tree.IsGroup(2));
  }
}

}  // namespace
}  // namespace vz
