// The date range dialog and the stock ledger offscreen, against the built host and a fresh company
// database: the remembered range, the lines a ledger lists and how it shows them, its page total, and
// the source document a row opens.
#include "client/stock/stock_ledger_window.h"

#include <QCheckBox>
#include <QDate>
#include <QPointer>

#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/date_range_dialog.h"
#include "client/stock/stock_windows.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// Each test fills in the window parameters, builds the ledger, and then reads the grid, the title
// and the footer through the helpers below. The seeded rows are shared by the whole suite, so a
// test must not change them.
class StockLedgerWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // GoogleTest runs this once before the first test of the suite. When the host reports a problem
  // the seeding is skipped.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // Each wxmx row stands for one rule. 9001 and 9002 share a date and differ in sign and
    // warehouse, 9003 moves nothing, 9004 falls on the last day of March, 9005 comes after it, and
    // 9006 lies in warehouse 8102, the one whose SX2 is '1'. A new row for part 8601 changes the
    // expected counts and totals below.
    const char* const statements[] = {
        "insert into kfsj (ID, BH, MC, SX1, SX2) values (8101, 'K1', '总仓', '0', '0'), "
        "(8102, 'K2', '旧件仓', '0', '1'), (8104, 'K4', '分仓', '0', '0')",
        "insert into klb (ID, MC, KMC, XS, XT) values (8501, '进货单', 'jhd', '真', '1'), "
        "(8502, '销售单', 'xsd', '真', '1')",
        "insert into khsj (ID, BH, MC) values (8701, 'D1', '冷暖配件')",
        "insert into pjsj (ID, BH, MC, XH) values (8601, 'P-L', '压缩机', 'ASN98')",
        "insert into wxmx (ID, PJID, KFID, RQ, SL, KID, DJID, DWID, SM) values "
        "(9001, '8601', '8101', '2024-03-05', 5, '8501', '7001', '8701', ''), "
        "(9002, '8601', '8104', '2024-03-05', -2, '8502', '7002', '', '退货'), "
        "(9003, '8601', '8101', '2024-03-06', 0, '8501', '7003', '', ''), "
        "(9004, '8601', '8101', '2024-03-31', 1, '8501', '7004', '', ''), "
        "(9005, '8601', '8101', '2024-04-01', 9, '8501', '7005', '', ''), "
        "(9006, '8601', '8102', '2024-03-10', 7, '8501', '7006', '', '')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  void SetUp() override { SetUpAsAdministrator(); }

  // The ledger goes before the base class takes down what it runs on. The pointer is null when a
  // test opened no ledger.
  void TearDown() override {
    if (window_) window_->Destroy();
    DeskHostTest::TearDown();
  }

  // The ledger of part 8601 over the range, shown (not modally) so that the test can drive it.
  StockLedgerWindow& OpenLedger(const char* start, const char* end, int kind = 0,
                                const char* warehouse = "") {
    // The window's constructor takes no arguments, so the parameters must be stored before it is
    // built. All five are written on each call, which keeps a value from an earlier opening out of
    // the next one.
    SetWindowParam(kLedgerPartParam, "8601");
    SetWindowParam(kLedgerWarehouseParam, warehouse);
    SetWindowParam(kLedgerStockKindParam, std::to_string(kind));
    SetWindowParam(kDateRangeStartParam, start);
    SetWindowParam(kDateRangeEndParam, end);
    window_ = new StockLedgerWindow();
    window_->Show();
    return *window_;
  }
  // Looked up through window_ on each call, so it follows the ledger opened last and needs
  // OpenLedger to have run.
  ui::Grid& Grid() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // Row 0 holds the titles, so the first ledger line is row 1. The last cell, index 9, is the
  // document link.
  std::vector<std::string> Row(int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < Grid().ColumnCount(); ++c) cells.push_back(Grid().Text(row, c).toStdString());
    return cells;
  }
  std::string Footer() {
    return window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext().toStdString();
  }
  IniFile SysIni() { return IniFile(Session().sys_ini_path().string()); }

  // Turns null by itself once the window is deleted, so TearDown can test it after a test has
  // destroyed the ledger.
  QPointer<StockLedgerWindow> window_;
};

using Cells = std::vector<std::string>;

// Of the six seeded lines two remain: 9001 with 5 and 9002 with -2, which gives the footer's 3.00.
TEST_F(StockLedgerWindowTest, ListsTheMovedLinesOfTheRangeWithThePageTotal) {
  StockLedgerWindow& ledger = OpenLedger("2024-03-01", "2024-03-30 23:59");
  EXPECT_EQ(ledger.windowTitle(), QStringLiteral("新件库存数量明细：   压缩机 ASN98"));
  EXPECT_EQ(ui::TextOf(&ledger, QStringLiteral("标签1")).value_or(QString()).toStdString(),
            // The end date loses its time, " 23:59", the blank before it kept.
            "查询日期：2024-03-01至2024-03-30          仓  库：所有仓库");
  // No zero line, no old-part warehouse, nothing after the range; one date's newest line first.
  ASSERT_EQ(Grid().RowCount(), 3);
  // 9002 comes before 9001 because the higher ID leads within a date. Its -2 shows as 2 in the
  // outgoing columns, and as it names no partner, the warehouse's name fills that cell.
  EXPECT_EQ(Row(1), (Cells{"1", "分仓", "", "", "销售单", "2", "2024-03-05", "分仓", "退货", "7002|8502"}));
  EXPECT_EQ(Row(2), (Cells{"2", "总仓", "进货单", "5", "", "", "2024-03-05", "冷暖配件", "", "7001|8501"}));
  EXPECT_NE(Footer().find("<td>     </td><td>新件合计：3.00</td></tr>"), std::string::npos) << Footer();
}

TEST_F(StockLedgerWindowTest, TheEndDayTheWarehouseAndTheOldPartKindNarrowTheLines) {
  // Warehouse 8101 leaves 9001 and 9004; 9002 belongs to 8104 and 9003 has quantity 0.
  OpenLedger("2024-03-01", "2024-03-31 23:59", 0, "8101");
  EXPECT_NE(ui::TextOf(window_, QStringLiteral("标签1"))->indexOf(QStringLiteral("仓  库：总仓")), -1);
  ASSERT_EQ(Grid().RowCount(), 3);
  EXPECT_EQ(Row(1)[9], "7001|8501");
  EXPECT_EQ(Row(2)[9], "7004|8501");  // dated the end day
  // OpenLedger overwrites window_, and TearDown destroys only the window it then points to, so the
  // first ledger has to go here.
  window_->Destroy();
  StockLedgerWindow& old = OpenLedger("2024-03-01", "2024-03-31 23:59", 3);
  EXPECT_EQ(old.windowTitle(), QStringLiteral("旧件库存明细：   压缩机 ASN98"));
  // The title row and 9006, the one line in a warehouse with SX2 '1'.
  ASSERT_EQ(Grid().RowCount(), 2);
  EXPECT_EQ(Row(1)[1], "旧件仓");
  EXPECT_NE(Footer().find("新件合计：7.00"), std::string::npos) << Footer();
}

TEST_F(StockLedgerWindowTest, ARowOpensItsSourceDocumentAndNoRowSaysSo) {
  StockLedgerWindow& ledger = OpenLedger("2024-03-01", "2024-03-30 23:59");
  // Row 0 is the title row, so no ledger line is current when the button is clicked.
  Grid().SetCurrentCell(0, 1);
  // The answer is queued before the click, since the message opens inside it. A pending count of 0
  // afterwards shows that the message did appear.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("无联接单据信息！"));
  ASSERT_TRUE(ui::Click(&ledger, QStringLiteral("超级按钮查看")));
  EXPECT_EQ(dialogs.Pending(), 0);

  // The goods editor stands in for itself: it records what the router handed it.
  RegisterModuleFactory(
      "单据",
      [](const ModuleEntry&) -> ui::Window* {
        auto* window = new ui::Window();
        window->setWindowTitle(QStringLiteral("单据"));
        return window;
      },
      true);
  std::string opened;
  dialogs.ModalWindow(QStringLiteral("单据"), [&opened](ui::Window& window) {
    // The parameters are read while the document window is open. The cell "7002|8502" has the
    // document first and the kind second; the joined text here turns them round to "8502/7002".
    opened = WindowParam("g_goodsDocumentKindParam") + "/" + WindowParam("g_goodsDocumentIdParam");
    window.Close();
  });
  Grid().SetCurrentCell(1, 1);
  ASSERT_TRUE(ui::Click(&ledger, QStringLiteral("超级按钮查看")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(opened, "8502/7002");
  RegisterStockWindows();
}

TEST_F(StockLedgerWindowTest, TheDateDialogGivesTheWholeEndDayAndRemembersTheRangeWhenAsked) {
  // An empty remembered start makes the dialog open with its default range, whatever was stored
  // before.
  ASSERT_TRUE(SysIni().Write("日期", "条件日期_小", ""));
  dialogs.ModalWindow(QStringLiteral("条件选择"),
                      [](ui::Window& dialog) { ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮2"))); });
  // The second button cancels: the call returns false and the start parameter stays empty.
  EXPECT_FALSE(AskDateRange());
  EXPECT_EQ(WindowParam(kDateRangeStartParam), "");

  dialogs.ModalWindow(QStringLiteral("条件选择"), [](ui::Window& dialog) {
    const QDate today = QDate::currentDate();
    EXPECT_EQ(dialog.Find<ui::DateBox>(QStringLiteral("日期框1"))->date(),
              QDate(today.year(), today.month(), 1));
    EXPECT_FALSE(dialog.Find<QCheckBox>(QStringLiteral("选择框1"))->isChecked());
    dialog.Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2024, 2, 1));
    dialog.Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2024, 2, 29));
    dialog.Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(true);
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮1")));
  });
  EXPECT_TRUE(AskDateRange());
  EXPECT_EQ(WindowParam(kDateRangeStartParam), "2024-02-01");
  // The dialog adds " 23:59" to the chosen end day, so that lines dated within that day still pass
  // the ledger's "<=" comparison.
  EXPECT_EQ(WindowParam(kDateRangeEndParam), "2024-02-29 23:59");

  // The third opening shows the range stored by the second. Accepting it with the box cleared
  // empties both keys.
  dialogs.ModalWindow(QStringLiteral("条件选择"), [](ui::Window& dialog) {
    EXPECT_EQ(dialog.Find<ui::DateBox>(QStringLiteral("日期框1"))->date(), QDate(2024, 2, 1));
    EXPECT_EQ(dialog.Find<ui::DateBox>(QStringLiteral("日期框2"))->date(), QDate(2024, 2, 29));
    EXPECT_TRUE(dialog.Find<QCheckBox>(QStringLiteral("选择框1"))->isChecked());
    dialog.Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(false);
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮1")));
  });
  EXPECT_TRUE(AskDateRange());
  // A default other than "" tells a key that was written empty from one that does not exist.
  EXPECT_EQ(SysIni().Read("日期", "条件日期_小", "<unset>"), "");
  EXPECT_EQ(SysIni().Read("日期", "条件日期_大", "<unset>"), "");
}

}  // namespace
}  // namespace vz
