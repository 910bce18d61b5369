// The appliance catalog offscreen against the built host and a fresh company database: each mode's
// columns and default order, the title sort remembered in sys.ini and used by the next search, the
// delete and account commands, and the three editors.
#include "client/stock/appliance_catalog_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include "client/shell/module_registry.h"
#include "client/stock/appliance_edit_windows.h"
#include "client/stock/catalog_test_support.h"
#include "platform/ui/bars.h"

namespace vz {
namespace {

using ui::kAnswerCancel;
using ui::kAnswerOk;

class ApplianceCatalogTest : public CatalogWindowTest {
 protected:
  static void SetUpTestSuite() {
    CatalogWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into dqpp (ID, BH, MC, SPYM, SH, BZ) values (8101, 'P001', '海尔', 'he', 1, ''), "
        "(8102, 'P002', '格力', 'gl', 0, '空调'), (8103, 'P003', '美的', 'md', 1, '')",
        "insert into dqlb (ID, BH, MC, DQCS) values (8201, 'L001', '空调', '匹数|能效'), (8202, 'L002', "
        "'冰箱', '')",
        "insert into dqxh (ID, BH, MC, PPID, LBID, BZ) values (8301, 'X001', 'KFR-35', '8101', '8201', ''), "
        "(8302, 'X002', 'BCD-200', '8102', '8202', '对开门')",
    });
  }

  // The catalog open on a mode, as the module table opens it.
  ApplianceCatalogWindow* OpenCatalog(const char* mode) {
    SetWindowParam(kApplianceCatalogModeParam, mode);
    auto* window = new ApplianceCatalogWindow();
    window->Show();
    return window;
  }
  static ui::Grid& GridOf(ApplianceCatalogWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格2"));
  }
  static ui::ToolBar& ToolbarOf(ApplianceCatalogWindow& window) {
    return *window.Find<ui::ToolBar>(QStringLiteral("工具条1"));
  }
  static void ChooseMode(ApplianceCatalogWindow& window, int value) {
    window.Find<QListWidget>(QStringLiteral("卷帘式菜单左"))->setCurrentRow(value - 1);
  }
  static bool EndsWith(const std::string& text, std::string_view end) { return text.ends_with(end); }
};

TEST_F(ApplianceCatalogTest, EachModeShowsItsColumnsInItsDefaultOrder) {
  auto* window = OpenCatalog("1");
  ui::Grid& grid = GridOf(*window);
  EXPECT_EQ(Titles(grid), (QStringList{"No", "编号", "名称", "首拼代码", "备注", "售后", ""}));
  EXPECT_TRUE(EndsWith(window->controller().page_state().GetSql(), "%' order by SH DESC,ID"))
      << window->controller().page_state().GetSql();
  // After-sales brands first, with their tick; the hidden last column holds the ID.
  EXPECT_EQ(Column(grid, 2).last(), QStringLiteral("格力"));
  EXPECT_EQ(Column(grid, 5), (QStringList{"√", "√", ""}));
  EXPECT_EQ(grid.Text(3, 6), QStringLiteral("8102"));
  EXPECT_EQ(grid.ColumnWidth(6), 0);

  ChooseMode(*window, 2);
  EXPECT_TRUE(EndsWith(window->controller().page_state().GetSql(), "%' order by ID"));
  EXPECT_EQ(Column(grid, 2), (QStringList{"空调", "冰箱"}));
  EXPECT_EQ(TextOf(window, QStringLiteral("标签4")), QStringLiteral("类别名称："));

  ChooseMode(*window, 3);
  EXPECT_EQ(Column(grid, 5), (QStringList{"海尔", "格力"}));
  EXPECT_EQ(Column(grid, 6), (QStringList{"空调", "冰箱"}));
  // The typed name is matched literally, its wildcards included; the mode keeps the text.
  ASSERT_TRUE(Type(window, QStringLiteral("编辑框1"), QStringLiteral("%")));
  ASSERT_TRUE(Click(window, QStringLiteral("搜索")));
  EXPECT_EQ(grid.RowCount(), 1);
  ASSERT_TRUE(Type(window, QStringLiteral("编辑框1"), QStringLiteral("BCD")));
  ChooseMode(*window, 1);
  EXPECT_EQ(grid.RowCount(), 1);
  ChooseMode(*window, 3);
  EXPECT_EQ(Column(grid, 2), (QStringList{"BCD-200"}));
  EXPECT_TRUE(window->Close());
}

TEST_F(ApplianceCatalogTest, TitleClicksSortThePageAndTheNextSearchUsesTheRememberedOrder) {
  ApplianceCatalogController::SortDirection() = 0;
  auto* window = OpenCatalog("1");
  ui::Grid& grid = GridOf(*window);
  // The first click after start sorts descending and remembers it for the brands.
  ASSERT_TRUE(ClickCell(grid, 0, 1));
  EXPECT_EQ(grid.Text(0, 1), QStringLiteral("编号▽"));
  EXPECT_EQ(Column(grid, 1), (QStringList{"P003", "P002", "P001"}));
  EXPECT_EQ(StoredOrder("1"), "order by BH desc");
  ASSERT_TRUE(Click(window, QStringLiteral("搜索")));
  EXPECT_TRUE(EndsWith(window->controller().page_state().GetSql(), "%'order by BH desc,ID"));
  EXPECT_EQ(grid.Text(0, 1), QStringLiteral("编号▽"));
  EXPECT_EQ(Column(grid, 1), (QStringList{"P003", "P002", "P001"}));
  // The next click, on any column, sorts ascending.
  ASSERT_TRUE(ClickCell(grid, 0, 2));
  EXPECT_EQ(grid.Text(0, 2), QStringLiteral("名称△"));
  EXPECT_EQ(grid.Text(0, 1), QStringLiteral("编号"));
  EXPECT_EQ(StoredOrder("1"), "order by MC");

  // Models: a title without a table column sorts the page and stores no order.
  ChooseMode(*window, 3);
  ASSERT_TRUE(ClickCell(grid, 0, 5));
  EXPECT_EQ(grid.Text(0, 5), QStringLiteral("厂家▽"));
  EXPECT_EQ(StoredOrder("3"), "");
  ChooseMode(*window, 3);
  EXPECT_TRUE(EndsWith(window->controller().page_state().GetSql(), "%' order by ID"));

  // An order edited by hand in sys.ini is ignored.
  StoreOrder("1", "order by BH; delete from dqpp");
  ChooseMode(*window, 1);
  EXPECT_TRUE(EndsWith(window->controller().page_state().GetSql(), "%' order by SH DESC,ID"));
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_TRUE(window->Close());
}

TEST_F(ApplianceCatalogTest, DeleteAndTheBrandAccountActOnTheCurrentRowOnly) {
  auto* window = OpenCatalog("1");
  ui::Grid& grid = GridOf(*window);
  auto* menu = window->Find<QMenu>(QStringLiteral("右键"));
  QAction* account = menu->actions().first();
  // Nothing current: delete and the account do nothing, the menu hides the account.
  grid.SetCurrentCell(0, 1);
  ToolbarOf(*window).Press(kCatalogDeleteButton);
  window->SetUpBrandAccount();
  window->ShowGridMenu(QPoint(5, 5));
  EXPECT_FALSE(account->isVisible());
  menu->hide();

  ASSERT_TRUE(ClickCell(grid, 3, 2));
  window->ShowGridMenu(QPoint(5, 5));
  EXPECT_TRUE(account->isVisible());
  menu->hide();
  QString tag;
  dialogs.ModalWindow(QStringLiteral("科目编辑"), [&tag](ui::Window& editor) {
    tag = ui::Tag(&editor);
    editor.Close();
  });
  window->SetUpBrandAccount();
  EXPECT_EQ(tag, QStringLiteral("新增"));
  EXPECT_EQ(WindowParam(kAccountEditIdParam), "");
  EXPECT_EQ(WindowParam(kAccountEditParentParam), "-219");
  EXPECT_EQ(WindowParam(kAccountEditLinkParam), "<8102>");

  // A brand that a model or a part names stays, with the in-use message and no question; once no model,
  // repair item, service item or part names it, Cancel keeps the row and OK deletes it.
  dialogs.Message(kAnswerOk, QStringLiteral("此记录还有相关数据，不能删除或设置期初！"));
  ToolbarOf(*window).Press(kCatalogDeleteButton);
  EXPECT_EQ(Count("select ID from dqpp where ID=8102"), 1);
  SeedCompanyDatabase({"update dqxh set PPID='8101' where ID=8302",
                       "insert into pjsj (ID, BH, MC, PPID) values (8401, 'J001', '压缩机', '8102')"});
  // A part of the brand keeps it as well.
  dialogs.Message(kAnswerOk, QStringLiteral("此记录还有相关数据，不能删除或设置期初！"));
  ToolbarOf(*window).Press(kCatalogDeleteButton);
  EXPECT_EQ(Count("select ID from dqpp where ID=8102"), 1);
  EXPECT_EQ(Count("select ID from pjsj where ID=8401 and PPID='8102'"), 1);
  SeedCompanyDatabase({"update pjsj set PPID='8101' where ID=8401"});
  dialogs.Message(kAnswerCancel, QStringLiteral("确定删除吗?"))
      .Message(kAnswerOk, QStringLiteral("确定删除吗?"));
  ToolbarOf(*window).Press(kCatalogDeleteButton);
  EXPECT_EQ(grid.RowCount(), 4);
  ToolbarOf(*window).Press(kCatalogDeleteButton);
  EXPECT_EQ(Column(grid, 2).contains(QStringLiteral("格力")), false);
  EXPECT_EQ(Count("select ID from dqpp where ID=8102"), 0);

  ChooseMode(*window, 2);
  ASSERT_TRUE(ClickCell(grid, 1, 2));
  window->ShowGridMenu(QPoint(5, 5));
  EXPECT_FALSE(account->isVisible());
  menu->hide();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

// An order names its appliance's brand, category and model: none of them is deleted while it does (the
// statistics by brand or category would drop the order), each is once no order names it.
TEST_F(ApplianceCatalogTest, ABrandCategoryOrModelAnOrderNamesStays) {
  SeedCompanyDatabase({
      "insert into dqpp (ID, BH, MC, SPYM, SH, BZ) values (8104, 'P004', '奥克斯', 'akx', 0, '')",
      "insert into dqlb (ID, BH, MC, DQCS) values (8203, 'L003', '洗衣机', '')",
      "insert into dqxh (ID, BH, MC, PPID, LBID, BZ) values (8303, 'X003', 'XQB-70', '8101', '8201', '')",
      "insert into wxsj (ID, KID, BH, PPID, LBID, XHID) values (8501, '1', 'WX8501', '8104', '8203', '8303')",
  });
  const struct {
    int mode;
    const char* name;
    const char* table;
    const char* id;
  } cases[] = {{1, "奥克斯", "dqpp", "8104"}, {2, "洗衣机", "dqlb", "8203"}, {3, "XQB-70", "dqxh", "8303"}};
  auto* window = OpenCatalog("1");
  ui::Grid& grid = GridOf(*window);
  const auto delete_record = [&](const char* name) {
    int found = 0;
    for (int row = 1; row < grid.RowCount() && found == 0; ++row)
      for (int column = 0; column < grid.ColumnCount(); ++column)
        if (grid.Text(row, column) == QString::fromUtf8(name)) found = row;
    ASSERT_GT(found, 0) << name << " is listed";
    ASSERT_TRUE(ClickCell(grid, found, 2));
    ToolbarOf(*window).Press(kCatalogDeleteButton);
  };
  for (const bool named : {true, false}) {
    if (!named) SeedCompanyDatabase({"delete from wxsj where ID=8501"});
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (named ? " named by an order" : " named by none"));
      ChooseMode(*window, c.mode);
      if (named)
        dialogs.Message(kAnswerOk, QStringLiteral("此记录还有相关数据，不能删除或设置期初！"));
      else
        dialogs.Message(kAnswerOk, QStringLiteral("确定删除吗?"));
      delete_record(c.name);
      EXPECT_EQ(dialogs.Pending(), 0);
      EXPECT_EQ(Count(std::string("select ID from ") + c.table + " where ID=" + c.id), named ? 1 : 0);
    }
  }
  EXPECT_TRUE(window->Close());
}

TEST_F(ApplianceCatalogTest, TheBrandEditorTakesTheInitialsForABlankCodeAndTheListSearchesAgain) {
  auto* window = OpenCatalog("1");
  ui::Grid& grid = GridOf(*window);
  dialogs.ModalWindow(QStringLiteral("品牌编辑"), [this](ui::Window& editor) {
    EXPECT_EQ(TextOf(&editor, QStringLiteral("品牌编辑框_编号")), QStringLiteral("P004"));
    EXPECT_TRUE(Type(&editor, QStringLiteral("品牌编辑框_名称"), QStringLiteral("西门子")));
    // A code another brand has is refused and the editor stays open.
    EXPECT_TRUE(Type(&editor, QStringLiteral("品牌编辑框_编号"), QStringLiteral("P002")));
    dialogs.Message(kAnswerOk, QStringLiteral("编号重复了，请修改！"));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(Type(&editor, QStringLiteral("品牌编辑框_编号"), QStringLiteral("  ")));
    EXPECT_EQ(TextOf(&editor, QStringLiteral("品牌编辑框_首代码")), QStringLiteral("xmz"));
    EXPECT_TRUE(Click(&editor, QStringLiteral("选择框_售后")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
  });
  ToolbarOf(*window).Press(kCatalogNewButton);
  const Row saved = First("select * from dqpp where MC='西门子'");
  EXPECT_EQ(saved.Get("BH"), "xmz");
  EXPECT_EQ(saved.Get("SPYM"), "xmz");
  EXPECT_EQ(saved.Get("SH"), "1");
  EXPECT_EQ(saved.Get("DWID"), "-1") << "the empty entry";
  EXPECT_EQ(grid.RowCount(), 5) << "the list searched again";

  // A typed code is kept as typed, spaces included.
  ASSERT_TRUE(ClickCell(grid, 1, 2));
  const QString edited_id = grid.Text(1, 6);
  dialogs.ModalWindow(QStringLiteral("品牌编辑"), [](ui::Window& editor) {
    EXPECT_TRUE(Type(&editor, QStringLiteral("品牌编辑框_编号"), QStringLiteral(" K 9")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
  });
  ASSERT_TRUE(DoubleClickCell(grid, 1, 2));
  EXPECT_EQ(First("select BH from dqpp where ID=" + edited_id.toStdString()).Get("BH"), " K 9");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

TEST_F(ApplianceCatalogTest, TheCategoryEditorKeepsItsParameterNamesInOrder) {
  auto* window = OpenCatalog("2");
  ui::Grid& grid = GridOf(*window);
  ASSERT_TRUE(ClickCell(grid, 1, 2));
  dialogs.ModalWindow(QStringLiteral("类别编辑"), [](ui::Window& editor) {
    auto& parameters = *editor.Find<ui::Grid>(QStringLiteral("高级表格2"));
    EXPECT_EQ(Column(parameters, 0), (QStringList{"匹数", "能效"}));
    // Insert goes above the current row; with no data row current it appends.
    parameters.SetCurrentCell(1, 0);
    EXPECT_TRUE(Click(&editor, QStringLiteral("插入行")));
    parameters.SetText(1, 0, QStringLiteral("电压"));
    parameters.SetCurrentCell(0, 0);
    EXPECT_TRUE(Click(&editor, QStringLiteral("插入行")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("新增行")));
    parameters.SetText(5, 0, QStringLiteral("颜色"));
    EXPECT_EQ(Column(parameters, 0), (QStringList{"电压", "匹数", "能效", "", "颜色"}));
    parameters.SetText(4, 0, QStringLiteral("   "));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
  });
  ToolbarOf(*window).Press(kCatalogEditButton);
  EXPECT_EQ(First("select DQCS from dqlb where ID=8201").Get("DQCS"), "电压|匹数|能效|颜色");

  ASSERT_TRUE(ClickCell(grid, 2, 2));
  dialogs.ModalWindow(QStringLiteral("类别编辑"), [](ui::Window& editor) {
    EXPECT_TRUE(Click(&editor, QStringLiteral("新增行")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
  });
  ToolbarOf(*window).Press(kCatalogEditButton);
  EXPECT_EQ(First("select DQCS from dqlb where ID=8202").Get("DQCS"), "");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

TEST_F(ApplianceCatalogTest, TheModelEditorListsEachChoiceOnceAndStoresTheEmptyEntryAsMinusOne) {
  auto* window = OpenCatalog("3");
  dialogs.ModalWindow(QStringLiteral("型号编辑"), [](ui::Window& editor) {
    auto* brands = editor.Find<QComboBox>(QStringLiteral("型号组合框_品牌名"));
    auto* categories = editor.Find<QComboBox>(QStringLiteral("型号组合框_类别名"));
    EXPECT_TRUE(Type(&editor, QStringLiteral("型号编辑框_名称"), QStringLiteral("KFR-50")));
    EXPECT_TRUE(Choose(&editor, QStringLiteral("型号组合框_品牌名"), QStringLiteral("美的")));
    brands->setCurrentIndex(0);
    EXPECT_TRUE(Choose(&editor, QStringLiteral("型号组合框_类别名"), QStringLiteral("冰箱")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存新增")));
    EXPECT_EQ(TextOf(&editor, QStringLiteral("型号编辑框_编号")), QStringLiteral("X004"));
    EXPECT_EQ(brands->count(), 4) << "an empty entry and three brands";
    EXPECT_EQ(categories->count(), 3);
    EXPECT_TRUE(Click(&editor, QStringLiteral("取消")));
  });
  ToolbarOf(*window).Press(kCatalogNewButton);
  const Row saved = First("select * from dqxh where MC='KFR-50'");
  EXPECT_EQ(saved.Get("BH"), "X003");
  EXPECT_EQ(saved.Get("PPID"), "-1");
  EXPECT_EQ(saved.Get("LBID"), "8202");
  // A cancel after a save of the run still searches again.
  EXPECT_EQ(Column(GridOf(*window), 2).contains(QStringLiteral("KFR-50")), true);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

}  // namespace
}  // namespace vz
