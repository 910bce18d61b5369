// The money accounts window offscreen against the built host and a fresh company database: the list
// before its balances, the store's part of a balance, reloads and a close while the balance fill runs,
// adding under cash or bank, and deleting.
#include "client/finance/money_accounts_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"
#include "client/finance/testing/finance_window_test.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

// These repeat the window's column order, which is private to its .cpp; a column moved there must
// be moved here too.
constexpr int kNameColumn = 1;
constexpr int kBalanceColumn = 3;
constexpr int kIdColumn = 4;
// Keep this below 100: the codes end in two digits from lpad, which would cut 100 to 10 and repeat
// an earlier code.
constexpr int kFillAccounts = 60;

class MoneyAccountsTest : public testing_support::FinanceWindowTest {
 protected:
  // Seeded once for the suite, so a test that changes these rows has to put them back. The
  // accounts go in before the money lines, which are selected from them. Account 6001 gives 6001
  // mod 7 = 2, so it has 3 in store 3 and 103 over both stores.
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values (6001, '工行', '1002001', 6001, 2, "
        "'借方', '假'), "
        "(6002, '停用农行', '1002002', 6002, 2, '借方', '真')",
        // Enough accounts that a reload or a close lands while the fill runs.
        "insert into kjkm (MC, BH, XMBH, FXMBH, XS) select concat('备用金', seq), concat('10011', lpad(seq, "
        "2, '0')), "
        "0, 1, '假' from seq_1_to_" +
            std::to_string(kFillAccounts),
        "update kjkm set XMBH=ID where XMBH=0",
        // Each account: its store-3 part (ID mod 7) + 1, and 100 more in store 5.
        "insert into sfkmx (ZHID, JE, MDID) select ID, ID mod 7 + 1, '3' from kjkm where BH like '1001%' or "
        "BH like '1002%'",
        "insert into sfkmx (ZHID, JE, MDID) select ID, 100, '5' from kjkm where BH like '1001%' or BH like "
        "'1002%'",
    });
  }

  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }

  // Lets the queued balances arrive until the window's fill has written its last row.
  static void AwaitFill(MoneyAccountsWindow& window) {
    // Balances reach the grid only through the window's timer, so events have to be run here; the
    // guard turns a fill that hangs into a failure after a minute.
    QDeadlineTimer guard(60000);
    while (window.BalancesFilling() && !guard.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_FALSE(window.BalancesFilling()) << "the balance fill never ended";
  }

  static int RowOf(ui::Window& window, const QString& name) {
    ui::Grid& grid = Grid(window);
    // Compares the end of the name, so a sub-account is found with its prefix in front. The first
    // match wins, and -1 means not listed.
    for (int row = 1; row < grid.RowCount(); ++row)
      if (grid.Text(row, kNameColumn).endsWith(name)) return row;
    return -1;
  }

  // Every listed account's balance as the store sees it: (ID mod 7) + 1 for store 3, + 100 for all.
  static void ExpectBalances(ui::Window& window, bool store_three) {
    ui::Grid& grid = Grid(window);
    // Without this an empty list would pass, as the loop below would compare nothing.
    ASSERT_GT(grid.RowCount(), kFillAccounts);
    for (int row = 1; row < grid.RowCount(); ++row) {
      const long long id = grid.Text(row, kIdColumn).toLongLong();
      // Account 6002: 6002 mod 7 is 3, so 4.00 for store 3 and 104.00 for all.
      const double expected = double(id % 7 + 1) + (store_three ? 0 : 100);
      EXPECT_EQ(grid.Text(row, kBalanceColumn).toStdString(), FormatFixed(expected, 2))
          << "row " << row << ", account " << id;
    }
  }
};

TEST_F(MoneyAccountsTest, TheListShowsBeforeAnyBalanceWithSubAccountsMarkedAndDisabledOnesOnRequest) {
  MoneyAccountsWindow* window = Open<MoneyAccountsWindow>();
  ui::Grid& grid = Grid(*window);
  ASSERT_GT(grid.RowCount(), kFillAccounts);
  // LoadList blanks the column, and only a later timer tick writes to it.
  for (int row = 1; row < grid.RowCount(); ++row) EXPECT_EQ(grid.Text(row, kBalanceColumn), QString()) << row;
  // Rows are sorted by code, and 1001 comes before its own sub-accounts such as 1001101.
  EXPECT_EQ(grid.Text(1, 0), QStringLiteral("1001"));
  EXPECT_EQ(grid.Text(1, kNameColumn), QStringLiteral("现金"));
  EXPECT_EQ(grid.Text(RowOf(*window, QStringLiteral("银行存款")), kNameColumn), QStringLiteral("银行存款"));
  EXPECT_EQ(grid.Text(RowOf(*window, QStringLiteral("维修现金")), kNameColumn),
            QStringLiteral("  |_ 维修现金"));
  EXPECT_EQ(grid.Text(RowOf(*window, QStringLiteral("工行")), kNameColumn), QStringLiteral("  |_ 工行"));
  EXPECT_EQ(RowOf(*window, QStringLiteral("停用农行")), -1);
  AwaitFill(*window);
  // The click reloads the list directly, so the disabled account can be looked up before any
  // balance has arrived.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框_显示停用")));
  EXPECT_GT(RowOf(*window, QStringLiteral("停用农行")), 0);
  AwaitFill(*window);
}

TEST_F(MoneyAccountsTest, AStoreOperatorSeesTheStoresPartOfEachBalanceAndOneWithoutAStoreAll) {
  for (const char* store : {"3", ""}) {
    // Set before the window opens, because LoadList copies the store when it starts the fill.
    session_->store_id = store;
    MoneyAccountsWindow* window = Open<MoneyAccountsWindow>();
    AwaitFill(*window);
    ExpectBalances(*window, std::string(store) == "3");
    window->Destroy();
  }
}

TEST_F(MoneyAccountsTest, ReloadsDuringAFillLeaveOneCompleteRightFillAndTheWindowsLastErrorAlone) {
  session_->store_id = "3";
  MoneyAccountsWindow* window = Open<MoneyAccountsWindow>();
  // The disabled account shifts the rows: a balance of the earlier list would land on the wrong one.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框_显示停用")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框_显示停用")));
  // The box starts unchecked, so three clicks leave it checked and the disabled account listed.
  // Each click stops the fill begun by the one before.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框_显示停用")));
  // A failed request of the window's own leaves its error for the window, whatever the fill asks.
  static_cast<void>(session_->data_service().SelectRow("select * from no_such_table", 0));
  const std::string error = session_->data_client().GetLastError();
  // An error has to be present, or the comparison after the fill could not show that it was kept.
  ASSERT_NE(error, "");
  AwaitFill(*window);
  EXPECT_EQ(session_->data_client().GetLastError(), error);
  EXPECT_GT(RowOf(*window, QStringLiteral("停用农行")), 0);
  ExpectBalances(*window, true);
}

TEST_F(MoneyAccountsTest, ClosingDuringAFillEndsItWithoutWritingIntoTheClosedWindow) {
  for (int round = 0; round < 3; ++round) {
    MoneyAccountsWindow* window = Open<MoneyAccountsWindow>();
    // Closing proves something only while a fill is still running.
    ASSERT_TRUE(window->BalancesFilling());
    EXPECT_TRUE(window->Close());
    QCoreApplication::processEvents();
    // With no event loop running, processEvents leaves deferred deletes waiting, so they are sent
    // by hand. The processEvents after it gives a leftover tick or answer the chance to hit the
    // window that is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  // The link still answers the UI thread in order.
  EXPECT_EQ(Value("select 7 as v"), "7");
}

TEST_F(MoneyAccountsTest, ANewAccountGoesUnderCashOrBankAndAMissingParentIsSaid) {
  MoneyAccountsWindow* window = Open<MoneyAccountsWindow>();
  // Registered before the menu item is triggered, since the editor is modal and has to be answered
  // inside that call.
  dialogs.ModalWindow(QStringLiteral("科目编辑"), [](ui::Window& editor) {
    EXPECT_EQ(ui::TextOf(&editor, QStringLiteral("编号编辑框")), QStringLiteral("1002"));
    // 003 comes after the seeded 1002001 and 1002002, so the disabled account's code counts as
    // taken. Saving joins both parts to 1002003.
    EXPECT_EQ(ui::TextOf(&editor, QStringLiteral("编辑框1")), QStringLiteral("003"));
    ASSERT_TRUE(ui::Type(&editor, QStringLiteral("项目名编辑框"), QStringLiteral("建行")));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
  });
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("父项目"), QStringLiteral("银行")));
  EXPECT_EQ(Grid(*window).Text(RowOf(*window, QStringLiteral("建行")), 0), QStringLiteral("1002003"))
      << "the list is loaded again";
  AwaitFill(*window);

  // ParentId looks for exactly 1002, so this code hides the bank account from it: the ID comes
  // back as 0 and the message appears instead of the editor.
  ASSERT_TRUE(RunSql("update kjkm set BH='1002x' where ID=2"));
  dialogs.Message(kAnswerOk, QStringLiteral("获取父信息失败！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("父项目"), QStringLiteral("银行")));
  // The database is shared by the suite, so the bank's code is restored and the new account
  // removed below.
  ASSERT_TRUE(RunSql("update kjkm set BH='1002' where ID=2"));
  // Zero means that the editor and the message were both really shown.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(RunSql("delete from kjkm where MC='建行'"));
}

TEST_F(MoneyAccountsTest, FixedAccountsAreNeverDeletedAndOthersOnlyWhenNothingRefersToThem) {
  // Added before the window opens, so that its first list already holds the account.
  ASSERT_TRUE(RunSql(
      "insert into kjkm (ID, MC, BH, XMBH, FXMBH, XS) values (6100, '临时户', '1002099', 6100, 2, '假')"));
  MoneyAccountsWindow* window = Open<MoneyAccountsWindow>();
  AwaitFill(*window);
  auto* toolbar = window->Find<ui::ToolBar>(QStringLiteral("工具条帐户"));
  ui::Grid& grid = Grid(*window);
  grid.SetCurrentCell(1, 0);  // 现金, a fixed account
  // Button 2 is the delete button.
  toolbar->Press(2);
  EXPECT_EQ(dialogs.ShownBoxes().size(), 0u);
  MoneyAccountsController controller(GetTableGateway());
  // Calls the controller directly with the highest fixed ID to pin the limit: 283 is still
  // refused, and the callback fails the test if the question is asked at all.
  EXPECT_FALSE(controller
                   .Delete(kLastFixedAccountId,
                           [](const std::string&) {
                             ADD_FAILURE() << "no question about a fixed account";
                             return true;
                           })
                   .deleted);
  EXPECT_EQ(Value("select count(*) as v from kjkm where ID=283"), "1");

  grid.SetCurrentCell(RowOf(*window, QStringLiteral("维修现金")), 0);  // 284, with money lines
  // Only the in-use message is expected: the check comes before the question, so no confirmation
  // may follow.
  dialogs.Message(kAnswerOk, QStringLiteral("此记录还有相关数据，不能删除或设置期初！"));
  toolbar->Press(2);
  EXPECT_EQ(Value("select count(*) as v from kjkm where ID=284"), "1");

  grid.SetCurrentCell(RowOf(*window, QStringLiteral("临时户")), 0);
  dialogs.Message(kAnswerNo, QStringLiteral("是否确认删除数据？"));
  toolbar->Press(2);
  EXPECT_EQ(Value("select count(*) as v from kjkm where ID=6100"), "1");
  // The No kept the list as it was, so the row is still current and the second press concerns the
  // same account.
  dialogs.Message(kAnswerYes, QStringLiteral("是否确认删除数据？"));
  toolbar->Press(2);
  EXPECT_EQ(Value("select count(*) as v from kjkm where ID=6100"), "0");
  EXPECT_EQ(RowOf(*window, QStringLiteral("临时户")), -1) << "the list is loaded again";
  EXPECT_EQ(dialogs.Pending(), 0);
  AwaitFill(*window);
}

TEST_F(MoneyAccountsTest, AnAccountOnlyADraftVoucherUsesIsNotDeleted) {
  // A draft keeps its lines aside; deleting their account would drop the line at the draft's next save.
  ASSERT_TRUE(
      RunSql("insert into kjkm (ID, MC, BH, XMBH, FXMBH, XS) values (6110, '草稿户甲', '1002091', 6110, "
             "2, '假'), (6111, '草稿户乙', '1002092', 6111, 2, '假')"));
  // Each draft table refers to an account of its own, so a check that skipped one of the two
  // tables would let that account be deleted.
  ASSERT_TRUE(RunSql("insert into cg_djfygl (DJID, ZHID, JE) values (9, 6110, 5)"));
  ASSERT_TRUE(RunSql("insert into cg_sfkmx (DJID, ZHID, JE) values (9, 6111, 5)"));
  MoneyAccountsWindow* window = Open<MoneyAccountsWindow>();
  AwaitFill(*window);
  for (const char* name : {"草稿户甲", "草稿户乙"}) {
    Grid(*window).SetCurrentCell(RowOf(*window, QString::fromUtf8(name)), 0);
    dialogs.Message(kAnswerOk, QStringLiteral("此记录还有相关数据，不能删除或设置期初！"));
    window->Find<ui::ToolBar>(QStringLiteral("工具条帐户"))->Press(2);
    // Asks the database rather than the grid, as a row still on show would not prove that the
    // account is there.
    EXPECT_EQ(Value("select count(*) as v from kjkm where MC='" + std::string(name) + "'"), "1") << name;
  }
  EXPECT_EQ(dialogs.Pending(), 0);
  AwaitFill(*window);
}

// Needs no database, hence a plain TEST. The window cannot tell such a zero from a real one and
// shows it as a balance like any other.
TEST(AccountBalanceRead, AFailedRequestCountsZeroAndLeavesTheLastErrorAlone) {
  DataClient unlinked("none.ini");
  EXPECT_EQ(ReadAccountBalance(unlinked, "284", "3"), 0.0);
  EXPECT_EQ(unlinked.GetLastError(), "");
}

}  // namespace
}  // namespace vz
