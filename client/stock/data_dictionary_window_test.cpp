// The data dictionary offscreen against the built host and a fresh company database: the 22 groups,
// and adding, renaming and deleting entries through the input boxes.
#include "client/stock/data_dictionary_window.h"

#include <QListWidget>

#include "client/stock/catalog_test_support.h"
#include "platform/ui/bars.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerYes;

class DataDictionaryTest : public CatalogWindowTest {
 protected:
  DataDictionaryWindow* OpenDictionary() {
    auto* window = new DataDictionaryWindow();
    window->Show();
    return window;
  }
  static ui::Grid& GridOf(DataDictionaryWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格2"));
  }
  static QListWidget& GroupsOf(DataDictionaryWindow& window) {
    return *window.Find<QListWidget>(QStringLiteral("超级列表框1"));
  }
};

TEST_F(DataDictionaryTest, TheGroupsComeInOrderAndEachShowsOnlyItsEntries) {
  auto* window = OpenDictionary();
  QListWidget& groups = GroupsOf(*window);
  ui::Grid& grid = GridOf(*window);
  ASSERT_EQ(groups.count(), 22);
  EXPECT_EQ(groups.item(0)->text(), QStringLiteral("客户类型"));
  EXPECT_EQ(groups.item(3)->text(), QStringLiteral("单据类型"));
  EXPECT_EQ(groups.item(21)->text(), QStringLiteral("货运方式"));
  // The first group shows as the window opens: empty, its caption as the title.
  EXPECT_EQ(Titles(grid).first(), QStringLiteral("客户类型"));
  EXPECT_EQ(grid.RowCount(), 1);
  groups.setCurrentRow(3);
  EXPECT_EQ(Titles(grid).first(), QStringLiteral("单据类型"));
  EXPECT_EQ(Column(grid, 0), (QStringList{"维修", "安装"}));
  groups.setCurrentRow(1);
  EXPECT_EQ(Column(grid, 0), (QStringList{"厂家派工", "自接信息"}));
  EXPECT_TRUE(window->Close());
}

TEST_F(DataDictionaryTest, EntriesAreAddedRenamedAndDeletedAndACancelChangesNothing) {
  auto* window = OpenDictionary();
  ui::Grid& grid = GridOf(*window);
  GroupsOf(*window).setCurrentRow(3);
  // A cancelled or empty input box changes nothing.
  dialogs.Input(std::nullopt).Input(QString()).Input(QStringLiteral("保养 & 清洗"));
  window->HandleToolbar(kCatalogNewButton);
  window->HandleToolbar(kCatalogNewButton);
  EXPECT_EQ(Count("select ID from jcxx where LBBM='2020'"), 2);
  window->HandleToolbar(kCatalogNewButton);
  EXPECT_EQ(Column(grid, 0), (QStringList{"维修", "安装", "保养 ＆ 清洗"}));
  EXPECT_EQ(Count("select ID from jcxx where LBBM='2010'"), 0);

  // A rename changes the text only: the entry's code stays.
  ASSERT_TRUE(ClickCell(grid, 1, 0));
  dialogs.Input(std::nullopt).Input(QStringLiteral("上门维修"));
  window->HandleToolbar(kCatalogEditButton);
  EXPECT_EQ(grid.Text(1, 0), QStringLiteral("维修"));
  ASSERT_TRUE(DoubleClickCell(grid, 1, 0));
  const Row renamed = First("select * from jcxx where BM='1001'");
  EXPECT_EQ(renamed.Get("MC"), "上门维修");
  EXPECT_EQ(renamed.Get("LBBM"), "2020");
  EXPECT_EQ(grid.Text(1, 0), QStringLiteral("上门维修"));

  ASSERT_TRUE(ClickCell(grid, 2, 0));
  dialogs.Message(kAnswerNo, QStringLiteral("是否确认删除数据？")).Message(kAnswerYes);
  window->HandleToolbar(kCatalogDeleteButton);
  EXPECT_EQ(grid.RowCount(), 4);
  window->HandleToolbar(kCatalogDeleteButton);
  EXPECT_EQ(Column(grid, 0), (QStringList{"上门维修", "保养 ＆ 清洗"}));
  EXPECT_EQ(Count("select ID from jcxx where BM='1002'"), 0);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

}  // namespace
}  // namespace vz
