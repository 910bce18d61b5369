// The stores offscreen against the built host and a fresh company database: out-of-use stores hidden
// at once, and the delete guard for stores that records still name.
#include "client/stock/store_windows.h"

#include <QCheckBox>

#include "client/stock/catalog_test_support.h"
#include "platform/ui/bars.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

const QString kStoreEditor = QStringLiteral("门店编辑");

class StoreTest : public CatalogWindowTest {
 protected:
  static void SetUpTestSuite() {
    CatalogWindowTest::SetUpTestSuite();
    // Store 8701 is named by the sfkmx row and so cannot be deleted, while nothing seeded here
    // names 8702. The 500 in CSJE serves the check that an edit leaves unshown columns alone.
    SeedCompanyDatabase({
        "insert into mdxx (ID, BH, MC, BZ, XS, CSJE) values (8701, 'MD002', '城西店', '', '假', 500), "
        "(8702, 'MD003', '空店', '', '假', 0)",
        "insert into sfkmx (DJID, MDID) values ('1', '8701')",
    });
  }

  StoreListWindow* OpenList() {
    auto* window = new StoreListWindow();
    window->Show();
    return window;
  }
  static ui::Grid& GridOf(StoreListWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
  }
};

TEST_F(StoreTest, AStoreMarkedOutOfUseLeavesTheListAtOnce) {
  auto* window = OpenList();
  ui::Grid& grid = GridOf(*window);
  // Row 0 holds the titles, so 城西店 is row 2 and 空店 row 3. 总店 is not seeded above; it comes with
  // the company database.
  EXPECT_EQ(Column(grid, 1), (QStringList{"总店", "城西店", "空店"}));
  // Edit needs a data row with an ID; a double click does nothing.
  grid.SetCurrentCell(0, 0);
  window->HandleToolbar(kCatalogEditButton);
  ASSERT_TRUE(DoubleClickCell(grid, 2, 1));
  ASSERT_TRUE(ClickCell(grid, 2, 1));
  // The script for the editor is queued before the toolbar call, because ShowModal opens the
  // editor from inside that call.
  dialogs.ModalWindow(kStoreEditor, [](ui::Window& editor) {
    EXPECT_EQ(TextOf(&editor, QStringLiteral("门店名称编辑框")), QStringLiteral("城西店"));
    EXPECT_TRUE(Click(&editor, QStringLiteral("选择框_停用")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("项目保存按钮")));
  });
  window->HandleToolbar(kCatalogEditButton);
  EXPECT_EQ(Column(grid, 1), (QStringList{"总店", "空店"}));
  EXPECT_EQ(First("select CSJE from mdxx where ID=8701").Get("CSJE"), "500")
      << "what the editor does not show stays";

  ASSERT_TRUE(Click(window, QStringLiteral("选择框_显示停用")));
  EXPECT_EQ(Column(grid, 1), (QStringList{"总店", "城西店", "空店"}));
  // A new store: a name is required; the list reloads once saved.
  dialogs.ModalWindow(kStoreEditor, [this](ui::Window& editor) {
    EXPECT_EQ(TextOf(&editor, QStringLiteral("编号编辑框")), QStringLiteral("MD004"));
    // The first save is refused for the empty name and the editor stays open, so the same script
    // can type a name and save again.
    dialogs.Message(kAnswerOk, QStringLiteral("您还没有输入名称，此项是必填项！"));
    EXPECT_TRUE(Click(&editor, QStringLiteral("项目保存按钮")));
    EXPECT_TRUE(Type(&editor, QStringLiteral("门店名称编辑框"), QStringLiteral("城东店")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("项目保存按钮")));
  });
  window->HandleToolbar(kCatalogNewButton);
  EXPECT_EQ(Column(grid, 1).last(), QStringLiteral("城东店"));
  EXPECT_EQ(dialogs.ShownBoxes().back().title, QStringLiteral("错误"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

// The expected rows are the seeded ones, with 8701 still in use and no 城东店, not the state the
// other test leaves behind.
TEST_F(StoreTest, AStoreThatRecordsStillNameIsKeptAndAnUnusedOneGoes) {
  auto* window = OpenList();
  ui::Grid& grid = GridOf(*window);
  ASSERT_TRUE(ClickCell(grid, 2, 1));
  // The question comes first and the guard's message second, since DeleteStore runs only after the
  // yes.
  dialogs.Message(kAnswerYes, QStringLiteral("是否确认删除数据？"))
      .Message(kAnswerOk, QStringLiteral("此记录还有相关数据，不能删除或设置期初！"));
  window->HandleToolbar(kCatalogDeleteButton);
  EXPECT_EQ(Count("select ID from mdxx where ID=8701"), 1);
  // Still the title row and three stores.
  EXPECT_EQ(grid.RowCount(), 4);

  ASSERT_TRUE(ClickCell(grid, 3, 1));
  // Just the question is queued: a successful delete shows no further box.
  dialogs.Message(kAnswerYes, QStringLiteral("是否确认删除数据？"));
  window->HandleToolbar(kCatalogDeleteButton);
  EXPECT_EQ(Count("select ID from mdxx where ID=8702"), 0);
  EXPECT_EQ(Column(grid, 1), (QStringList{"总店", "城西店"}));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

}  // namespace
}  // namespace vz
