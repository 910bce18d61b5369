// The installation and repair phrases offscreen against the built host and a fresh company database:
// the group and filter searches, the order remembered per group, and the editor's saved flag.
#include "client/stock/repair_item_windows.h"

#include <QComboBox>
#include <QListWidget>

#include "client/stock/catalog_test_support.h"
#include "platform/ui/bars.h"

namespace vz {
namespace {

using ui::kAnswerOk;

const QString kEditor = QStringLiteral("安装维修项目编辑");

// The seed rows are inserted once for the suite, and the expectations count them: group 1010 has
// three items, 1030 has one and 1015 has none. Items 8621 and 8624 share name, brand and category
// and differ in group, so only the group can tell them apart.
class RepairItemTest : public CatalogWindowTest {
 protected:
  // This static function hides the base fixture's, so the base one has to be called by hand, and
  // before the inserts that need its database.
  static void SetUpTestSuite() {
    CatalogWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into dqpp (ID, BH, MC, SH) values (8601, 'P001', '海尔', 1), (8602, 'P002', '格力', 0)",
        "insert into dqlb (ID, BH, MC) values (8611, 'L001', '洗衣机'), (8612, 'L002', '冰箱')",
        // Category 8619 no longer exists.
        "insert into wxxm (ID, BH, MC, LBBM, PPID, LBID, BZ, APP) values "
        "(8621, 'XM003', '不制冷', '1010', '8601', '8612', '', '真'), "
        "(8622, 'XM001', '不脱水', '1010', '8602', '8611', '', '假'), "
        "(8623, 'XM002', '漏水', '1010', '8601', '8619', '', '假'), "
        "(8624, 'XM004', '不制冷', '1030', '8601', '8612', '', '假')",
    });
  }

  RepairItemListWindow* OpenList() {
    auto* window = new RepairItemListWindow();
    window->Show();
    return window;
  }
  static ui::Grid& GridOf(RepairItemListWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格2"));
  }
  // Changing the current row also runs the search, with no click on the button. Row 1 is group
  // 1030 and row 2 is 1015; the window opens on 1010.
  static void ChooseGroup(RepairItemListWindow& window, int row) {
    window.Find<QListWidget>(QStringLiteral("卷帘式菜单左"))->setCurrentRow(row);
  }
};

TEST_F(RepairItemTest, GroupsAndFiltersNarrowTheListAndAGroupChangeKeepsThem) {
  auto* window = OpenList();
  ui::Grid& grid = GridOf(*window);
  // RowCount includes the title row, so 1 means an empty list.
  EXPECT_EQ(grid.RowCount(), 1) << "nothing is listed before the first search";
  EXPECT_EQ(window->GroupCode(), "1010");
  ASSERT_TRUE(Click(window, QStringLiteral("按钮项目搜索")));
  EXPECT_EQ(Column(grid, 1), (QStringList{"不制冷", "不脱水", "漏水"}));
  // The item whose category is gone stays in the list with an empty cell.
  EXPECT_EQ(Column(grid, 2), (QStringList{"冰箱", "洗衣机", ""}));
  EXPECT_EQ(Column(grid, 4), (QStringList{"√", "", ""}));
  // The empty entries of both filters list the whole group.
  ASSERT_TRUE(Choose(window, QStringLiteral("组合框_类别"), QString()));
  ASSERT_TRUE(Choose(window, QStringLiteral("组合框_品牌"), QString()));
  ASSERT_TRUE(Click(window, QStringLiteral("按钮项目搜索")));
  // The title row and the three items of group 1010.
  EXPECT_EQ(grid.RowCount(), 4);

  // "不" alone would match 不制冷 and 不脱水; the brand then drops 不脱水, which belongs to 格力.
  ASSERT_TRUE(Type(window, QStringLiteral("编辑框1"), QStringLiteral("不")));
  ASSERT_TRUE(Choose(window, QStringLiteral("组合框_品牌"), QStringLiteral("海尔")));
  ASSERT_TRUE(Click(window, QStringLiteral("按钮项目搜索")));
  EXPECT_EQ(Column(grid, 1), (QStringList{"不制冷"}));
  // 不脱水 is the only washing machine item with this text, but its brand is 格力. The text and both
  // filters must all match, so nothing is left.
  ASSERT_TRUE(Choose(window, QStringLiteral("组合框_类别"), QStringLiteral("洗衣机")));
  ASSERT_TRUE(Click(window, QStringLiteral("按钮项目搜索")));
  EXPECT_EQ(grid.RowCount(), 1);
  // Another group is searched with the same text and filters.
  ASSERT_TRUE(Choose(window, QStringLiteral("组合框_类别"), QStringLiteral("冰箱")));
  // Choosing 冰箱 above is not followed by a click: the group change itself searches. XM003 has the
  // same name, brand and category, so its absence shows that the group counts.
  ChooseGroup(*window, 1);
  EXPECT_EQ(window->GroupCode(), "1030");
  EXPECT_EQ(Column(grid, 0), (QStringList{"XM004"}));
  EXPECT_EQ(TextOf(window, QStringLiteral("编辑框1")), QStringLiteral("不"));
  EXPECT_TRUE(window->Close());
}

TEST_F(RepairItemTest, TitleClicksAreRememberedPerGroupAndTheCategorySortsByItsId) {
  // The direction is reached through the class, not through a window, so it can outlast one. It is
  // reset here so that the first title click gives a descending order.
  RepairItemController::SortDirection() = 0;
  auto* window = OpenList();
  ui::Grid& grid = GridOf(*window);
  ASSERT_TRUE(Click(window, QStringLiteral("按钮项目搜索")));
  // Row 0 is the title row; a click there stores the order for the current group only.
  ASSERT_TRUE(ClickCell(grid, 0, 0));
  EXPECT_EQ(StoredOrder("1010"), "order by BH desc");
  EXPECT_EQ(StoredOrder("1030"), "");
  ASSERT_TRUE(Click(window, QStringLiteral("按钮项目搜索")));
  EXPECT_EQ(grid.Text(0, 0), QStringLiteral("代码▽"));
  EXPECT_EQ(Column(grid, 0), (QStringList{"XM003", "XM002", "XM001"}));
  // A title without a table column stores no order: back to the ID order.
  ASSERT_TRUE(ClickCell(grid, 0, 3));
  EXPECT_EQ(StoredOrder("1010"), "");
  // The category is ordered by its ID, not its name; descending on the next click.
  ASSERT_TRUE(ClickCell(grid, 0, 2));
  EXPECT_EQ(StoredOrder("1010"), "order by LBID desc");
  ASSERT_TRUE(Click(window, QStringLiteral("按钮项目搜索")));
  EXPECT_EQ(grid.Text(0, 2), QStringLiteral("类别▽"));
  // By LBID descending: 8619 漏水, 8612 不制冷, 8611 不脱水. The item without a category row still sorts
  // by the ID it holds.
  EXPECT_EQ(Column(grid, 1), (QStringList{"漏水", "不制冷", "不脱水"}));
  EXPECT_TRUE(window->Close());
}

TEST_F(RepairItemTest, TheEditorWritesItsGroupAndOnlyASavingOpeningSearchesAgain) {
  auto* window = OpenList();
  ui::Grid& grid = GridOf(*window);
  // No seeded item is in group 1015, so whatever the list shows later was saved by this test.
  ChooseGroup(*window, 2);
  EXPECT_EQ(window->GroupCode(), "1015");
  EXPECT_EQ(grid.RowCount(), 1);
  // The steps are queued before the toolbar opens the editor, and run while it is open. The checks
  // after HandleToolbar see the state once it has closed.
  dialogs.ModalWindow(kEditor, [this](ui::Window& editor) {
    // XM004 is the highest seeded code and belongs to group 1030, so the proposal counts across
    // groups.
    EXPECT_EQ(TextOf(&editor, QStringLiteral("编号编辑框")), QStringLiteral("XM005"));
    // The answer must be queued before the click that raises the message. The refusal leaves the
    // editor open for the next steps.
    dialogs.Message(kAnswerOk, QStringLiteral("您还没有输入名称，此项是必填项！"));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
    EXPECT_TRUE(Type(&editor, QStringLiteral("编号编辑框"), QString()));
    EXPECT_TRUE(Type(&editor, QStringLiteral("项目名编辑框"), QStringLiteral("电源板损坏")));
    EXPECT_TRUE(Choose(&editor, QStringLiteral("类别组合框"), QStringLiteral("冰箱")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("选择框1")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
  });
  window->HandleToolbar(kCatalogNewButton);
  const Row saved = First("select * from wxxm where MC='电源板损坏'");
  EXPECT_EQ(saved.Get("LBBM"), "1015");
  EXPECT_EQ(saved.Get("BH"), "") << "no initials here";
  EXPECT_EQ(saved.Get("LBID"), "8612");
  // A brand left unchosen is stored as empty text, not as 0.
  EXPECT_EQ(saved.Get("PPID"), "");
  EXPECT_EQ(saved.Get("APP"), "真");
  EXPECT_EQ(Column(grid, 1), (QStringList{"电源板损坏"})) << "the list searched again";

  // "保存新增" then "取消": that opening's flag was cleared by the new form, so no search.
  dialogs.ModalWindow(kEditor, [](ui::Window& editor) {
    EXPECT_TRUE(Type(&editor, QStringLiteral("项目名编辑框"), QStringLiteral("保险丝断")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存新增")));
    // One more than the two seeded brands: starting the second form has not added the list again.
    EXPECT_EQ(editor.Find<QComboBox>(QStringLiteral("品牌组合框"))->count(), 3);
    EXPECT_TRUE(Click(&editor, QStringLiteral("取消")));
  });
  window->HandleToolbar(kCatalogNewButton);
  EXPECT_EQ(Count("select ID from wxxm where MC='保险丝断' and LBBM='1015'"), 1);
  // The title row and 电源板损坏 only. The second item is in the table, but the list was not searched
  // after the cancel.
  EXPECT_EQ(grid.RowCount(), 2);
  // Nothing left pending means that the queued editors and answers were used, so the checks inside
  // them did run.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

}  // namespace
}  // namespace vz
