// The income and expense categories window offscreen against the built host and a fresh company
// database: each side's categories at every level, the refusals for system rows, deleting, and a new
// category under the side's account.
#include "client/finance/income_expense_category_window.h"

#include "client/finance/testing/finance_window_test.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

// The values are the button positions in the toolbar, in the order in which the window hands over
// its three actions.
enum Button { kNew, kEdit, kDelete };

class IncomeExpenseCategoryTest : public testing_support::FinanceWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    // FXMBH names the parent's ID, so 7002 lies below 7001 and 7011 below 7010, two levels under
    // their side. 7012 carries the system mark XT, and the posting on 7013 makes that account one
    // in use.
    SeedCompanyDatabase({
        "insert into kjkm (ID, MC, BH, XMBH, FXMBH, XT, XS) values (7001, '利息收入', '6051001', 7001, 219, "
        "'', '假'), "
        "(7002, '存款利息', '6051001001', 7002, 7001, '', '假'), (7010, '房租', '6402002', 7010, 230, '', "
        "'假'), "
        "(7011, '水电', '6402002001', 7011, 7010, '', '真'), (7012, '系统支出', '6402003', 7012, 230, '1', "
        "'假'), "
        "(7013, '在用', '6402004', 7013, 230, '', '假')",
        "insert into djfygl (DJID, ZHID, JE) values (1, 7013, 10)",
    });
  }

  IncomeExpenseCategoryWindow* OpenExpenseSide() {
    IncomeExpenseCategoryWindow* window = Open<IncomeExpenseCategoryWindow>();
    // Moving to row 2 runs the window's own row handler, so the expense side is listed by the same
    // path an operator takes.
    Navigator(*window).SetCurrentCell(2, 0);
    return window;
  }

  static ui::Grid& Navigator(ui::Window& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格_导航"));
  }
  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格2")); }
  static void Press(ui::Window& window, Button button) {
    window.Find<ui::ToolBar>(QStringLiteral("工具条1"))->Press(button);
  }

  static QStringList Names(ui::Window& window) {
    QStringList names;
    for (int row = 1; row < Grid(window).RowCount(); ++row) names << Grid(window).Text(row, 1);
    return names;
  }

  static void SelectCategory(ui::Window& window, const QString& name) {
    // A name that is not listed gives -1 + 1 = 0, the title row, which the assertion turns down
    // before anything is selected.
    const int row = int(Names(window).indexOf(name)) + 1;
    ASSERT_GE(row, 1) << name.toStdString();
    Grid(window).SetCurrentCell(row, 0);
  }
};

TEST_F(IncomeExpenseCategoryTest, EachSideListsEveryLevelBelowItsAccountButNotTheAccountOrTheDiscount) {
  IncomeExpenseCategoryWindow* window = Open<IncomeExpenseCategoryWindow>();
  EXPECT_EQ(Navigator(*window).Text(0, 0), QStringLiteral(" ★收支类别★"));
  EXPECT_EQ(Navigator(*window).CurrentRow(), 1);
  // Code order puts 6051001001 straight after 6051001, so a lower level follows its parent.
  EXPECT_EQ(Names(*window), (QStringList{QStringLiteral("利息收入"), QStringLiteral("存款利息")}));
  Navigator(*window).SetCurrentCell(2, 0);
  EXPECT_EQ(Navigator(*window).Text(2, 0), QStringLiteral("  支出类"));
  // 水电 is listed although its XS differs from the other seeded rows.
  EXPECT_EQ(Names(*window), (QStringList{QStringLiteral("房租"), QStringLiteral("水电"),
                                         QStringLiteral("系统支出"), QStringLiteral("在用")}))
      << "neither 6402 itself nor the discount account 6402001";
  EXPECT_EQ(Grid(*window).CurrentRow(), 1);
  EXPECT_EQ(Grid(*window).Text(1, 0), QStringLiteral("6402002"));
}

TEST_F(IncomeExpenseCategoryTest, SystemCategoriesAreNeitherEditedNorDeleted) {
  IncomeExpenseCategoryWindow* window = OpenExpenseSide();
  SelectCategory(*window, QStringLiteral("系统支出"));
  const int row = Grid(*window).CurrentRow();
  // The expected message and its answer are queued before the click, because the message box waits
  // for an answer while the click is still being handled.
  dialogs.Message(kAnswerOk, QStringLiteral("当前项目系统用，不可修改和删除！"));
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), row, 1));
  dialogs.Message(kAnswerOk, QStringLiteral("系统设定，不能删除！"));
  Press(*window, kDelete);
  EXPECT_EQ(dialogs.Pending(), 0) << "no edit window was opened";
  EXPECT_EQ(Value("select count(*) as v from kjkm where ID=7012"), "1");
}

TEST_F(IncomeExpenseCategoryTest, DeletingAsksFirstAndTakesTheRowAwayWithoutReloading) {
  IncomeExpenseCategoryWindow* window = OpenExpenseSide();
  SelectCategory(*window, QStringLiteral("在用"));
  // The in-use message comes instead of the question: an account with postings is refused before
  // the operator is asked.
  dialogs.Message(kAnswerOk, QStringLiteral("此记录还有相关数据，不能删除或设置期初！"));
  Press(*window, kDelete);
  EXPECT_EQ(Value("select count(*) as v from kjkm where ID=7013"), "1");

  SelectCategory(*window, QStringLiteral("水电"));
  dialogs.Message(kAnswerNo, QStringLiteral("确定删除吗?"));
  Press(*window, kDelete);
  // After the answer No all four categories are still there.
  EXPECT_EQ(Names(*window).size(), 4);
  // A category stored meanwhile shows only after a reload: the delete must not reload.
  ASSERT_TRUE(RunSql("insert into kjkm (MC, BH, XMBH, FXMBH, XS) values ('后加', '6402009', 0, 230, '假')"));
  dialogs.Message(kAnswerYes, QStringLiteral("确定删除吗?"));
  // The row for 水电 is still selected after the No, so the second press asks about the same
  // category.
  Press(*window, kDelete);
  // 后加 is stored by now but missing here, which proves that only the one row was taken out of the
  // grid.
  EXPECT_EQ(Names(*window),
            (QStringList{QStringLiteral("房租"), QStringLiteral("系统支出"), QStringLiteral("在用")}));
  EXPECT_EQ(Value("select count(*) as v from kjkm where ID=7011"), "0");
  // The suite shares one database, so the extra category is removed for the tests that may follow.
  EXPECT_TRUE(RunSql("delete from kjkm where BH='6402009'"));
}

TEST_F(IncomeExpenseCategoryTest, ANewCategoryGoesUnderTheSidesAccountAndTheSideIsListedAgain) {
  IncomeExpenseCategoryWindow* window = Open<IncomeExpenseCategoryWindow>();
  dialogs.ModalWindow(QStringLiteral("科目编辑"), [](ui::Window& editor) {
    EXPECT_EQ(ui::TextOf(&editor, QStringLiteral("编号编辑框")), QStringLiteral("6051"));
    // 6051001 is already taken, so the editor offers 002 as the next number below 6051; the deeper
    // 6051001001 does not count.
    EXPECT_EQ(ui::TextOf(&editor, QStringLiteral("编辑框1")), QStringLiteral("002"));
    ASSERT_TRUE(ui::Type(&editor, QStringLiteral("项目名编辑框"), QStringLiteral("租金收入")));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
  });
  Press(*window, kNew);
  EXPECT_TRUE(Names(*window).contains(QStringLiteral("租金收入")));
  // 219 is the ID of the account 6051, the same number the window passed negated to the editor.
  EXPECT_EQ(Value("select FXMBH as v from kjkm where BH='6051002'"), "219");
}

}  // namespace
}  // namespace vz
