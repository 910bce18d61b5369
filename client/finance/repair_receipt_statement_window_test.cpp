// The repair receipts statement offscreen against the built host and a fresh company database: work
// orders of any audit state by the chosen date, store and service type, the red closing row of the
// page's sums, paging and the double-click; and its select composed without a display.
#include "client/finance/repair_receipt_statement_window.h"

#include <QComboBox>
#include <QLabel>

#include "client/finance/testing/voucher_window_test.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

TEST(RepairReceiptQueryTest, TheServiceTypeIsMatchedLiterallyAndOnlyKnownDateColumnsAreUsed) {
  RepairReceiptFilter filter;
  filter.start = "2026-04-01";
  filter.end = "2026-04-30 23:59";
  filter.store_id = 3;
  filter.service_type = " 5%_安'装 ";
  EXPECT_EQ(
      RepairReceiptStatementQuery(filter),
      "select ID,DJLX,BH,RQ,WGRQ,KHXM,CJHJ,BCJS,YHHJ,YHJS,BZ from wxsj  where wxsj.WGRQ>= '2026-04-01' and "
      "wxsj.WGRQ<= '2026-04-30 23:59' and KID='1' and wxsj.MDID ='3' and wxsj.DJLX "
      "like'%5\\\\%\\\\_安\\'装%' "
      "order by ID");
  filter.date_field = "SHRQ";
  filter.store_id = 0;
  filter.service_type = "  ";
  EXPECT_EQ(
      RepairReceiptStatementQuery(filter),
      "select ID,DJLX,BH,RQ,WGRQ,KHXM,CJHJ,BCJS,YHHJ,YHJS,BZ from wxsj  where wxsj.SHRQ>= '2026-04-01' and "
      "wxsj.SHRQ<= '2026-04-30 23:59' and KID='1' order by ID");
  filter.date_field = "RQ>='' or 1=1 or RQ";
  EXPECT_NE(RepairReceiptStatementQuery(filter).find("where wxsj.WGRQ>= "), std::string::npos);
  EXPECT_FALSE(IsRepairReceiptDateField("wgrq"));
  EXPECT_TRUE(IsRepairReceiptDateField("PGRQ"));
}

class RepairReceiptStatementTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into wxsj (ID, KID, BH, DJLX, RQ, WGRQ, SH, SHRQ, MDID, KHXM, CJHJ, BCJS, YHHJ, YHJS, BZ) values "
        "(9401, '1', 'RR-AUDITED', '维修', '2026-04-01 09:00', '2026-04-05 10:00', '3', '2026-04-06', '1', "
        "'RR客户甲', '100', 80, '50', '50', '换压缩机'), "
        "(9402, '1', 'RR-OPEN', '上门安装', '2026-04-02 09:00', '2026-04-10 10:00', '1', '', '2', 'RR客户乙', '', "
        "0, '30', '20', ''), "
        "(9403, '3', 'RR-SALE', '维修', '2026-04-02 09:00', '2026-04-11 10:00', '3', '2026-04-11', '1', '', "
        "'9', 9, '9', '9', ''), "
        "(9404, '1', 'RR-LATE', '维修', '2026-04-03 09:00', '2026-05-10 10:00', '1', '', '1', 'RR客户丙', '7', 0, "
        "'', '', '')",
    });
  }

  RepairReceiptStatementWindow* OpenStatement(bool all_stores = true) {
    auto* window = Open<RepairReceiptStatementWindow>();
    window->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2026, 4, 1));
    window->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2026, 4, 30));
    if (all_stores) window->Find<QComboBox>(QStringLiteral("组合框门店"))->setCurrentIndex(0);
    return window;
  }
  static ui::Grid& Grid(RepairReceiptStatementWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
  }
  // The numbers of the listed orders, in ID order, then "合计".
  static QStringList Listed(RepairReceiptStatementWindow& window) {
    ui::Grid& grid = Grid(window);
    QStringList numbers;
    for (int row = 1; row < grid.RowCount(); ++row) numbers << (row + 1 == grid.RowCount() ? grid.Text(row, 1) : grid.Text(row, 2));
    numbers.sort();
    return numbers;
  }
  static QString Totals(RepairReceiptStatementWindow& window) {
    ui::Grid& grid = Grid(window);
    const int last = grid.RowCount() - 1;
    return grid.Text(last, 6) + "/" + grid.Text(last, 7) + "/" + grid.Text(last, 8) + "/" + grid.Text(last, 9);
  }
};

TEST_F(RepairReceiptStatementTest, ListsTheWorkOrdersOfThePeriodWithTheRedSumsOfThePage) {
  RepairReceiptStatementWindow* window = OpenStatement();
  EXPECT_EQ(Text(*window, "超级按钮选日期类型"), QStringLiteral("完工日期："));
  // What the receipts count stands on the statement.
  EXPECT_EQ(window->Find<QLabel>(QStringLiteral("标签_收款口径"))->text(), Q(kRepairReceiptCountsText));
  auto* store = window->Find<QComboBox>(QStringLiteral("组合框门店"));
  EXPECT_EQ(store->itemText(0), QString());
  EXPECT_TRUE(store->isEnabled());
  auto* types = window->Find<QComboBox>(QStringLiteral("组合框单据类型"));
  EXPECT_EQ(types->count(), 2);
  EXPECT_EQ(types->currentIndex(), -1);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  // Work orders of any audit state by their completion date; other kinds never.
  EXPECT_EQ(Listed(*window), (QStringList{"RR-AUDITED", "RR-OPEN", "合计"}));
  ui::Grid& grid = Grid(*window);
  const int open = grid.Text(1, 2) == QStringLiteral("RR-OPEN") ? 1 : 2;
  EXPECT_EQ(grid.Text(open, 6), QString()) << "an empty 保内合计 stays empty";
  EXPECT_EQ(grid.Text(open, 11), QStringLiteral("9402|1"));
  EXPECT_EQ(grid.Text(open, 0), QString::number(open));
  EXPECT_EQ(Totals(*window), QStringLiteral("100.00/80.00/80.00/70.00"));
  const int last = grid.RowCount() - 1;
  EXPECT_EQ(grid.Cell(last, 0).text_color, QColor(255, 0, 0));
  EXPECT_EQ(grid.Cell(last, 11).text_color, QColor(255, 0, 0));

  // By the receipt date instead: the later order comes in, by the audit date the unaudited drop out.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮选日期类型")));
  auto* balloon = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  emit balloon->LinkClicked(QStringLiteral("RQ"));
  EXPECT_EQ(Text(*window, "超级按钮选日期类型"), QStringLiteral("接机日期"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Listed(*window), (QStringList{"RR-AUDITED", "RR-LATE", "RR-OPEN", "合计"}));
  emit balloon->LinkClicked(QStringLiteral("SHRQ"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Listed(*window), (QStringList{"RR-AUDITED", "合计"}));
  emit balloon->LinkClicked(QStringLiteral("WGRQ"));

  // The service type: the orders whose type holds it; "_" is no wildcard.
  types->setEditText(QStringLiteral(" 安装 "));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Listed(*window), (QStringList{"RR-OPEN", "合计"}));
  types->setEditText(QStringLiteral("_"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Listed(*window), QStringList{"合计"});
  EXPECT_EQ(Totals(*window), QStringLiteral("0.00/0.00/0.00/0.00"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(RepairReceiptStatementTest, StoresPagesAndTheDoubleClick) {
  // The first store chosen: its orders only.
  RepairReceiptStatementWindow* window = OpenStatement();
  auto* store = window->Find<QComboBox>(QStringLiteral("组合框门店"));
  store->setCurrentIndex(store->findData(QVariant::fromValue<qlonglong>(1)));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Listed(*window), (QStringList{"RR-AUDITED", "合计"}));

  // Without the right to every store: the own store, even one the box does not hold.
  GiveRights("#0000=1#90012=0");
  session_->store_id = "2";
  RepairReceiptStatementWindow* own = OpenStatement();
  EXPECT_FALSE(own->Find<QComboBox>(QStringLiteral("组合框门店"))->isEnabled());
  ASSERT_TRUE(ui::Click(own, QStringLiteral("统计")));
  EXPECT_EQ(Listed(*own), (QStringList{"RR-OPEN", "合计"}));
  LogInAsAdministrator();

  // One order a page: the sums are the page's.
  session_->main_values.list_page_size = 1;
  window = OpenStatement();
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  ASSERT_EQ(Grid(*window).RowCount(), 3);
  const QString first = Grid(*window).Text(1, 2);
  auto& footer = *window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  ASSERT_TRUE(ui::ClickLink(footer, QStringLiteral("page:2")));
  ASSERT_EQ(Grid(*window).RowCount(), 3);
  EXPECT_NE(Grid(*window).Text(1, 2), first);
  EXPECT_EQ(Totals(*window), Grid(*window).Text(1, 2) == QStringLiteral("RR-OPEN")
                                 ? QStringLiteral("0.00/0.00/30.00/20.00")
                                 : QStringLiteral("100.00/80.00/50.00/50.00"));

  // A double-click opens the order; the closing row opens nothing.
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 2, 1));
  EXPECT_EQ(OpenWorkOrderEditor(), nullptr);
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 1, 1));
  ui::Window* editor = OpenWorkOrderEditor();
  ASSERT_NE(editor, nullptr);
  windows_.emplace_back(editor);
  EXPECT_EQ(WindowParam("g_workOrderIdParam"), Grid(*window).Text(1, 11).split('|')[0].toStdString());
  EXPECT_EQ(WindowParam("g_workOrderKindParam"), "1");
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
