// The rights window opened through the module table against the built host: the operators listed, the
// ticks of the chosen operator, the tick rules, the rights saved, copied from another staff member and
// the login withdrawn, and the refusals for the administrator row.
#include "client/admin/rights_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>

#include "client/admin/admin_windows.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

// Joins the desk host with the window test base, so that the real window runs against a real
// database. Scripts act on the window while it is open, and results are mostly judged by what the
// database holds afterwards.
class RightsWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    // The module table needs the window's factory before OpenModule can find 5111.
    RegisterAdminWindows();
  }

  // The flags are fixed to those of a listed operator (CZY 真, XS 假, XT empty), so the row appears
  // in the grid without further set-up.
  std::string AddOperator(const std::string& code, const std::string& qx) {
    MysqlConnection db;
    EXPECT_TRUE(host_->Connect(db));
    EXPECT_TRUE(db.Execute("insert into ygsj set BH='" + code + "', MC='员工" + code +
                           "', CZY='真', XS='假', XT='', MM='1', QX='" + qx + "'"))
        << db.error();
    return std::to_string(db.last_insert_id());
  }
  // Reads past the window and its controller, giving the rights and the login joined by a bar,
  // such as "#0000=1#|假". A missing row or failed query gives "?", while a NULL column reads as
  // empty.
  std::string StoredRights(const std::string& id) {
    MysqlConnection db;
    EXPECT_TRUE(host_->Connect(db));
    const std::optional<MysqlResult> found = db.Query("select QX, CZY from ygsj where ID=" + id);
    if (!found || found->rows.empty()) return "?";
    return found->rows[0][0].value_or("") + "|" + found->rows[0][1].value_or("");
  }

  // Opens the window from the dispatcher and runs the script in it; the script closes it.
  void OpenRights(std::function<void(ui::Window&)> script) {
    // The handler has to be in place before OpenModule, because the modal window holds that call
    // until it closes. The script is captured by value, so the handler has its own copy.
    dialogs.ModalWindow(QStringLiteral("权限设置"), [script](ui::Window& window) {
      script(window);
      window.Close();
    });
    EXPECT_TRUE(OpenModule("5111"));
  }

  static int RowOf(ui::Grid& grid, const std::string& id) {
    // Column 3 is the zero-width ID column, and row 0 holds the headings. -1 means that the staff
    // member is not listed.
    for (int r = 1; r < grid.RowCount(); ++r)
      if (grid.Text(r, 3) == QString::fromStdString(id)) return r;
    return -1;
  }
  // The tree keeps the code as a number beside the caption, so items are found by code and do not
  // depend on their position.
  static int ItemOf(ui::TreeView& tree, long long code) {
    for (int i = 0; i < tree.ItemCount(); ++i)
      if (tree.Value(i).toLongLong() == code) return i;
    return -1;
  }
  // As the operator's click on the tick box.
  static void Tick(ui::TreeView& tree, long long code, bool ticked) {
    // Setting the state on the item itself lets the tree report it to the window, which then
    // applies the tick rules. The code has to exist, as the position is used without a check.
    tree.topLevelItem(ItemOf(tree, code))->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  }
};

TEST_F(RightsWindowTest, TicksOfTheChosenOperatorFollowTheRulesAndAreSavedAsItsRights) {
  const std::string id = AddOperator("RW1", "#0000=0#90012=1#");
  OpenRights([&](ui::Window& window) {
    auto& grid = *window.Find<ui::Grid>(QStringLiteral("员工高级表格"));
    auto& tree = *window.Find<ui::TreeView>(QStringLiteral("树型框1"));
    const int row = RowOf(grid, id);
    // An ASSERT inside the script leaves the script alone: the window is still closed and the
    // checks after OpenRights still run.
    ASSERT_GT(row, 0);
    EXPECT_EQ(grid.Text(row, 0), QStringLiteral("RW1"));
    EXPECT_EQ(RowOf(grid, "1"), -1);  // the system row is not listed
    // The click moves the cursor, and that is what loads this operator's rights into the tree.
    ASSERT_TRUE(ClickCell(grid, row, 1));
    EXPECT_TRUE(tree.IsChecked(ItemOf(tree, 90012)));
    EXPECT_FALSE(tree.IsChecked(ItemOf(tree, 1101)));
    EXPECT_FALSE(window.Find<QCheckBox>(QStringLiteral("选择框1"))->isChecked());
    EXPECT_TRUE(tree.IsExpanded(8));

    Tick(tree, 90011, true);
    // 90012 came ticked from the stored text and goes off because 90011 was ticked; view scopes
    // exclude one another.
    EXPECT_FALSE(tree.IsChecked(ItemOf(tree, 90012)));
    EXPECT_TRUE(tree.IsChecked(ItemOf(tree, 90011)));
    Tick(tree, 2101, true);
    // The parent passes its tick down: the check takes 21010 and 21027 as samples from the items
    // below 2101.
    EXPECT_TRUE(tree.IsChecked(ItemOf(tree, 21010)));
    EXPECT_TRUE(tree.IsChecked(ItemOf(tree, 21027)));
    Tick(tree, 900, true);
    // The scope group does not pass its tick on. It is still stored for the group itself, as
    // "#900=1#" below.
    EXPECT_FALSE(tree.IsChecked(ItemOf(tree, 90010)));
    window.Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(true);

    // The expected message and its answer are set before the click, since the message box opens
    // while the click is being handled.
    dialogs.Message(kAnswerOk, QStringLiteral("数据保存成功，需要重新登录才有效！"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_权限保存")));
  });
  const std::string stored = StoredRights(id);
  // The leading 1 comes from the check box set in the script; the row started with #0000=0.
  EXPECT_TRUE(stored.starts_with("#0000=1#1=0#")) << stored;
  // 1101 was neither in the original text nor touched here. It is stored as 0 because a save
  // writes the whole catalogue.
  for (const char* item :
       {"#90011=1#", "#90012=0#", "#90010=0#", "#900=1#", "#2101=1#", "#21027=1#", "#1101=0#"})
    EXPECT_NE(stored.find(item), std::string::npos) << item << " in " << stored;
  // The rights text ends with its # before the bar, and the login after it is unchanged by the
  // save.
  EXPECT_TRUE(stored.ends_with("#|真")) << stored;
}

TEST_F(RightsWindowTest, CopiedRightsAreSavedToTheOperatorUnderTheCursor) {
  const std::string source = AddOperator("RC1", "#0000=0#1171=1#");
  const std::string target = AddOperator("RC2", "#0000=1#");
  OpenRights([&](ui::Window& window) {
    auto& grid = *window.Find<ui::Grid>(QStringLiteral("员工高级表格"));
    // The cursor stays on the target from here on, and it is the cursor that decides whose row the
    // save writes.
    ASSERT_TRUE(ClickCell(grid, RowOf(grid, target), 1));
    auto& copy = *window.Find<QComboBox>(QStringLiteral("组合框2"));
    EXPECT_FALSE(copy.isVisible());
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框2"), QStringLiteral("员工RC1")));
    auto& tree = *window.Find<ui::TreeView>(QStringLiteral("树型框1"));
    EXPECT_TRUE(tree.IsChecked(ItemOf(tree, 1171)));
    // The copy also brings over the #0000 entry: the target had 1, and the box now shows the
    // source's 0.
    EXPECT_FALSE(window.Find<QCheckBox>(QStringLiteral("选择框1"))->isChecked());
    // Both tests get the same saved message, so the first part of the text is enough to match it.
    dialogs.Message(kAnswerOk, QStringLiteral("数据保存成功"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_权限保存")));
  });
  const std::string stored = StoredRights(target);
  EXPECT_TRUE(stored.starts_with("#0000=0#")) << stored;
  EXPECT_NE(stored.find("#1171=1#"), std::string::npos) << stored;
  EXPECT_NE(stored.find("#1101=0#"), std::string::npos) << stored;
  // The source keeps its short text, which a save would have expanded to the full catalogue.
  EXPECT_EQ(StoredRights(source), "#0000=0#1171=1#|真");
}

TEST_F(RightsWindowTest, AWithdrawnOperatorLeavesTheListOnlyAfterYesAndIsGrantedTheLoginAgain) {
  const std::string id = AddOperator("RD1", "#0000=1#");
  OpenRights([&](ui::Window& window) {
    auto& grid = *window.Find<ui::Grid>(QStringLiteral("员工高级表格"));
    ASSERT_TRUE(ClickCell(grid, RowOf(grid, id), 1));
    // The first answer is No, and the row has to remain. The same click answered with Yes then
    // removes it within the open window, as the list is reloaded.
    dialogs.Message(ui::kAnswerNo, QStringLiteral("确定取消此员工的登录权限吗？"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_权限删除")));
    EXPECT_GT(RowOf(grid, id), 0);
    dialogs.Message(kAnswerYes, QStringLiteral("确定取消此员工的登录权限吗？"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_权限删除")));
    EXPECT_EQ(RowOf(grid, id), -1);
  });
  // The login is off but the rights text is kept, ready for a later grant.
  EXPECT_EQ(StoredRights(id), "#0000=1#|假");
  OpenRights([&](ui::Window& window) {
    auto& grid = *window.Find<ui::Grid>(QStringLiteral("员工高级表格"));
    EXPECT_EQ(RowOf(grid, id), -1);
    // The operator has moved from the grid to the list of staff who may not log in, and is chosen
    // there by name.
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1"), QStringLiteral("员工RD1")));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));
    EXPECT_GT(RowOf(grid, id), 0);
  });
  EXPECT_EQ(StoredRights(id), "#0000=1#|真");
}

TEST_F(RightsWindowTest, TheAdministratorRowShowsAllRightsAndRefusesSaveAndWithdrawal) {
  // Set before the window opens, because the parameter is read when the list is filled on
  // creation. Without it row 1 would not be listed.
  SetWindowParam(kRightsStaffParam, "1");
  OpenRights([&](ui::Window& window) {
    auto& grid = *window.Find<ui::Grid>(QStringLiteral("员工高级表格"));
    // Two rows are the headings and the one staff member asked for.
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Text(1, 3), QStringLiteral("1"));
    auto& tree = *window.Find<ui::TreeView>(QStringLiteral("树型框1"));
    EXPECT_TRUE(tree.IsChecked(ItemOf(tree, 90012)));
    // 90010 and 21024 are among the four codes that the administrator's rights leave out.
    EXPECT_FALSE(tree.IsChecked(ItemOf(tree, 90010)));
    EXPECT_FALSE(tree.IsChecked(ItemOf(tree, 21024)));
    EXPECT_TRUE(tree.IsChecked(ItemOf(tree, 913101)));
    EXPECT_TRUE(window.Find<QCheckBox>(QStringLiteral("选择框1"))->isChecked());
    dialogs.Message(kAnswerOk, QStringLiteral("系统设定，权限不能更改！"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_权限保存")));
    // This refusal is the one message of the click: the question about withdrawing the login is
    // not asked for this row.
    dialogs.Message(kAnswerOk, QStringLiteral("系统设定，不能设置权限！"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_权限删除")));
  });
  EXPECT_EQ(StoredRights("1"), "|真");
  // Closing the window has emptied the parameter again, so the next opening lists the operators in
  // use.
  EXPECT_EQ(WindowParam(kRightsStaffParam), "");
}

}  // namespace
}  // namespace vz
