// The receivables and payables window offscreen against the built host and a fresh company database:
// the partner list under its filters with the red totals row kept last, a partner's statement with its
// opening and running balance, and the administrator's repair of a stored balance.
#include "client/finance/receivables_payables_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include "client/finance/testing/voucher_window_test.h"
#include "platform/ui/controls.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

class ReceivablesPayablesTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    std::vector<std::string> seed = VoucherSeed();
    // Customers of store 1 and 2, a manufacturer and one that is both; balances 120, -45, 0, 30, 8.
    seed.push_back(
        "insert into khsj (ID, BH, MC, XS, LBBM, YE, KFBZ, CJBZ, MDID, GDDH) values "
        "(9101, 'RC01', 'RC欠款客户', '假', '', 120, '真', '', '1', '8801'), "
        "(9102, 'RC02', 'RC预收客户', '假', '', -45, '真', '', '1', ''), "
        "(9103, 'RC03', 'RC结清客户', '假', '', 0, '真', '', '1', ''), "
        "(9104, 'RC04', 'RC厂家', '假', '', 30, '', '真', '1', ''), "
        "(9105, 'RC05', 'RC外店客户', '假', '', 8, '真', '', '2', '')");
    SeedCompanyDatabase(seed);
  }

  ReceivablesPayablesWindow* OpenList() { return Open<ReceivablesPayablesWindow>(); }

  // The RC partners the list shows, by name, in grid order.
  static QStringList Listed(ReceivablesPayablesWindow& window, int column = 1) {
    ui::Grid& grid = PartnerGrid(window);
    QStringList names;
    for (int row = 1; row < grid.RowCount(); ++row)
      if (grid.Text(row, 1).startsWith(QStringLiteral("RC")) || column != 1) names << grid.Text(row, column);
    return names;
  }
  static ui::Grid& PartnerGrid(ReceivablesPayablesWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("单位高级表格"));
  }
  static ui::Grid& StatementGrid(ReceivablesPayablesWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格2"));
  }
  static int RowOf(ReceivablesPayablesWindow& window, const QString& name) {
    ui::Grid& grid = PartnerGrid(window);
    for (int row = 1; row < grid.RowCount(); ++row)
      if (grid.Text(row, 1) == name) return row;
    return -1;
  }
};

TEST_F(ReceivablesPayablesTest, TheFiltersChooseThePartnersAndTheTotalsRowStaysLast) {
  ReceivablesPayablesWindow* window = OpenList();
  struct Case {
    const char* what;
    int balance;
    bool customers, manufacturers;
    QStringList listed;
  } cases[] = {
      {"not zero", 0, true, false, {"RC欠款客户", "RC预收客户", "RC外店客户"}},
      {"receivable", 1, true, false, {"RC欠款客户", "RC外店客户"}},
      {"payable", 2, true, false, {"RC预收客户"}},
      {"all", 3, true, false, {"RC欠款客户", "RC预收客户", "RC结清客户", "RC外店客户"}},
      {"manufacturers", 0, false, true, {"RC厂家"}},
      {"both ticked: customers only", 0, true, true, {"RC欠款客户", "RC预收客户", "RC外店客户"}},
  };
  for (const Case& c : cases) {
    window->Find<QComboBox>(QStringLiteral("组合框1"))->setCurrentIndex(c.balance);
    window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(c.customers);
    window->Find<QCheckBox>(QStringLiteral("选择框4"))->setChecked(c.manufacturers);
    window->Search();
    EXPECT_EQ(Listed(*window), c.listed) << c.what;
  }

  // All customers: a zero balance stands under 累计应付款; the red totals row closes the list.
  window->Find<QComboBox>(QStringLiteral("组合框1"))->setCurrentIndex(3);
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(true);
  window->Find<QCheckBox>(QStringLiteral("选择框4"))->setChecked(false);
  window->Search();
  ui::Grid& grid = PartnerGrid(*window);
  const int settled = RowOf(*window, QStringLiteral("RC结清客户"));
  ASSERT_GT(settled, 0);
  EXPECT_EQ(grid.Text(settled, 2) + "/" + grid.Text(settled, 3), QStringLiteral("/0"));
  EXPECT_EQ(grid.Text(RowOf(*window, QStringLiteral("RC预收客户")), 3), QStringLiteral("45"));
  const int last = grid.RowCount() - 1;
  EXPECT_EQ(grid.Text(last, 0), QStringLiteral("合计："));
  EXPECT_TRUE(grid.Text(last, 7).startsWith(QStringLiteral("差额：")));
  EXPECT_EQ(grid.Text(last, 8), QStringLiteral("-1"));
  EXPECT_EQ(grid.Cell(last, 0).text_color, QColor(255, 0, 0));
  for (int column : {2, 1, 2}) {
    window->SortPartners(column);
    EXPECT_EQ(grid.Text(grid.RowCount() - 1, 0), QStringLiteral("合计：")) << column;
    EXPECT_EQ(grid.RowCount() - 1, last) << column;
  }

  // Without the shared-information right the operator sees the own store's partners only.
  GiveRights("#0000=1#5225=0");
  session_->store_id = "1";
  window->Search();
  EXPECT_FALSE(Listed(*window).contains(QStringLiteral("RC外店客户")));
  EXPECT_TRUE(Listed(*window).contains(QStringLiteral("RC欠款客户")));
  LogInAsAdministrator();

  // One partner.
  auto* partner = window->Find<QComboBox>(QStringLiteral("组合框2"));
  partner->addItem(QStringLiteral("RC预收客户"), QVariant::fromValue<qlonglong>(9102));
  partner->setCurrentIndex(partner->count() - 1);
  window->Search();
  EXPECT_EQ(Listed(*window), QStringList{QStringLiteral("RC预收客户")});
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ReceivablesPayablesTest, TheStatementRunsFromTheOpeningBalanceAndCountsEachLineOnce) {
  const std::string partner = MakePartner("RS对帐客户");
  ASSERT_TRUE(RunSql("update khsj set KFBZ='真' where ID=" + partner));
  ASSERT_TRUE(RunSql(
      "insert into wxsj (ID, KID, BH, BZ, SH, SHRQ) values (9201, '3', 'ST-OLD', '早前维修', '3', "
      "'2026-02-01'), (9202, '3', 'ST-LATE', '跨期审核', '3', '2026-03-05'), (9203, '4', 'ST-YSK', "
      "'收款', '3', '2026-03-10'), (9204, '5', 'ST-YFK', '付款', '3', '2026-03-12')"));
  ASSERT_TRUE(RunSql(
      "insert into djfygl (DJID, ZHID, DWID, KID, RQ, JE, YGID) values "
      "(9201, '19', " + partner + ", '3', '2026-02-01', 100, 8201), "
      "(9202, '19', " + partner + ", '3', '2026-02-20', 50, 8201), "
      "(9203, '19', " + partner + ", '4', '2026-03-10', -70, 8201), "
      "(9204, '101', " + partner + ", '5', '2026-03-12', -20, 8201)"));

  ReceivablesPayablesWindow* window = OpenList();
  window->Find<QComboBox>(QStringLiteral("组合框1"))->setCurrentIndex(3);
  window->Search();
  window->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2026, 3, 1));
  window->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2026, 3, 31));
  const int row = RowOf(*window, QStringLiteral("RS对帐客户"));
  ASSERT_GT(row, 0);
  PartnerGrid(*window).SetCurrentCell(row, 1);
  window->ShowStatement();
  // Both lines of February open the period (the one audited in March too, and only there).
  EXPECT_EQ(Text(*window, "标签1"), QStringLiteral("此前余额：150.00"));
  EXPECT_EQ(Text(*window, "标签_日期依据"), QStringLiteral("（按记帐日期）"));
  ui::Grid& statement = StatementGrid(*window);
  ASSERT_EQ(statement.RowCount(), 3);
  EXPECT_EQ(statement.Text(1, 1) + "/" + statement.Text(1, 3) + "/" + statement.Text(1, 5) + "/" +
                statement.Text(1, 6),
            QStringLiteral("ST-YSK/周会计/-70.00/80.00"));
  // A payment with a negative amount still raises what is owed.
  EXPECT_EQ(statement.Text(2, 1) + "/" + statement.Text(2, 4) + "/" + statement.Text(2, 6) + "/" +
                statement.Text(2, 7),
            QStringLiteral("ST-YFK/20.00/100.00/9204"));

  // A double-click opens the document behind the line.
  QString opened;
  dialogs.ModalWindow(QStringLiteral("收付款单据"), [&opened](ui::Window& voucher) {
    opened = Text(voucher, "单号编辑框");
    voucher.Destroy();
  });
  ASSERT_TRUE(ui::DoubleClickCell(statement, 1, 1));
  EXPECT_EQ(opened, QStringLiteral("ST-YSK"));

  // The totals row has no statement.
  PartnerGrid(*window).SetCurrentCell(PartnerGrid(*window).RowCount() - 1, 1);
  window->ShowStatement();
  EXPECT_EQ(statement.RowCount(), 1);
  EXPECT_EQ(Text(*window, "标签1"), QStringLiteral("此前余额：0.00"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ReceivablesPayablesTest, OnlyTheAdministratorRepairsAStoredBalanceAfterTwoQuestions) {
  const std::string partner = MakePartner("RR修复客户");
  ASSERT_TRUE(RunSql("update khsj set YE=999, KFBZ='真' where ID=" + partner));
  ASSERT_TRUE(RunSql("insert into djfygl (DJID, ZHID, DWID, KID, RQ, JE) values (0, '19', " + partner +
                     ", '3', '2026-01-01', 80.12345), (0, '101', " + partner + ", '5', '2026-01-02', 30)"));
  ReceivablesPayablesWindow* window = OpenList();
  window->Find<QComboBox>(QStringLiteral("组合框1"))->setCurrentIndex(3);
  window->Search();
  auto* repair = window->Find<QMenu>(QStringLiteral("右键"))->actions().last();
  ASSERT_EQ(repair->text(), QStringLiteral("检查与修复往来单位余额"));

  PartnerGrid(*window).SetCurrentCell(0, 1);
  window->ShowPartnerMenu();
  EXPECT_FALSE(repair->isVisible()) << "not on the title row";
  window->Find<QMenu>(QStringLiteral("右键"))->close();
  const int row = RowOf(*window, QStringLiteral("RR修复客户"));
  ASSERT_GT(row, 0);
  PartnerGrid(*window).SetCurrentCell(row, 1);
  window->ShowPartnerMenu();
  EXPECT_TRUE(repair->isVisible());
  window->Find<QMenu>(QStringLiteral("右键"))->close();

  // A No to the second question changes nothing.
  dialogs.Message(kAnswerYes, QStringLiteral("确认要进行此往来单位的余额调整吗？"));
  dialogs.Message(kAnswerNo, QStringLiteral("备份数据"));
  repair->trigger();
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + partner)), 999);

  dialogs.Message(kAnswerYes).Message(kAnswerYes);
  dialogs.Message(kAnswerOk, QStringLiteral("单据合计金额:50.12\r\n\r\n此单位余额数据不正确已更新并成功！"));
  PartnerGrid(*window).SetCurrentCell(RowOf(*window, QStringLiteral("RR修复客户")), 1);
  repair->trigger();
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + partner)), 50.1235)
      << "the postings' four decimals";

  // Repaired once, it is right the next time.
  dialogs.Message(kAnswerYes).Message(kAnswerYes);
  dialogs.Message(kAnswerOk, QStringLiteral("此单位数据正确不需要更新。"));
  PartnerGrid(*window).SetCurrentCell(RowOf(*window, QStringLiteral("RR修复客户")), 1);
  repair->trigger();

  // Another operator is never offered it.
  GiveRights("#0000=1");
  session_->staff_id = "9";
  PartnerGrid(*window).SetCurrentCell(RowOf(*window, QStringLiteral("RR修复客户")), 1);
  window->ShowPartnerMenu();
  EXPECT_FALSE(repair->isVisible());
  window->Find<QMenu>(QStringLiteral("右键"))->close();
  LogInAsAdministrator();
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A partner's opening stored by the opening editor, or as the editor stored a payable before (JE
// negative on 101), reads as the balance it set: in the list, in the statement's opening balance, and in
// the repair, which finds nothing to change.
TEST_F(ReceivablesPayablesTest, AnOpeningBalanceReadsAsTheBalanceItSetInTheStatementAndTheRepair) {
  TableGateway gateway(session_->data_client());
  const auto save_opening = [&gateway](const std::string& partner, const char* amount) {
    Row row;
    row.Set("DWID", partner);
    row.Set("SL", amount);
    return gateway.SaveOpeningBalance(row, gateway.FindOpeningBalance(" where DWID='" + partner + "'"));
  };
  const std::string payable = MakePartner("RO期初应付");
  ASSERT_EQ(save_opening(payable, "-500"), "");
  const std::string receivable = MakePartner("RO期初应收");
  ASSERT_EQ(save_opening(receivable, "500"), "");
  const std::string old_payable = MakePartner("RO旧期初应付");
  ASSERT_TRUE(RunSql("update khsj set YE=-500 where ID=" + old_payable));
  ASSERT_TRUE(RunSql("insert into qc (DWID, SL) values (" + old_payable + ", -500)"));
  ASSERT_TRUE(RunSql("insert into djfygl (DWID, ZHID, KID, JE, RQ, DJID) values (" + old_payable +
                     ", '101', '25', -500, '2000-01-01', 'qc')"));
  ASSERT_TRUE(RunSql("update khsj set KFBZ='真' where ID in (" + payable + "," + receivable + "," + old_payable +
                     ")"));

  ReceivablesPayablesWindow* window = OpenList();
  window->Find<QComboBox>(QStringLiteral("组合框1"))->setCurrentIndex(3);
  window->Search();
  // The receivable's opening line is dated today: a statement from tomorrow opens with it.
  const QDate tomorrow = QDate::currentDate().addDays(1);
  window->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(tomorrow);
  window->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(tomorrow.addDays(30));
  auto* repair = window->Find<QMenu>(QStringLiteral("右键"))->actions().last();
  struct Case {
    const char* name;
    std::string id;
    const char* receivable_cell;  // 累计应收款
    const char* payable_cell;     // 累计应付款
    const char* opening;
    double balance;
  } cases[] = {
      {"RO期初应付", payable, "", "500", "此前余额：-500.00", -500},
      {"RO旧期初应付", old_payable, "", "500", "此前余额：-500.00", -500},
      {"RO期初应收", receivable, "500", "", "此前余额：500.00", 500},
  };
  for (const Case& c : cases) {
    const int row = RowOf(*window, QString::fromUtf8(c.name));
    ASSERT_GT(row, 0) << c.name;
    EXPECT_EQ(PartnerGrid(*window).Text(row, 2) + "/" + PartnerGrid(*window).Text(row, 3),
              QString::fromUtf8(c.receivable_cell) + "/" + QString::fromUtf8(c.payable_cell))
        << c.name;
    PartnerGrid(*window).SetCurrentCell(row, 1);
    window->ShowStatement();
    EXPECT_EQ(Text(*window, "标签1"), QString::fromUtf8(c.opening)) << c.name;

    dialogs.Message(kAnswerYes).Message(kAnswerYes);
    dialogs.Message(kAnswerOk, QStringLiteral("此单位数据正确不需要更新。"));
    PartnerGrid(*window).SetCurrentCell(row, 1);
    repair->trigger();
    EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + c.id)), c.balance) << c.name;
  }
  // The payable's opening line now holds its magnitude on the payables account.
  EXPECT_EQ(Rows("djfygl", "ZHID,KID,JE,DJID", "DWID=" + payable), "101/25/500/qc");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// An opening set inside the statement's period is one of its lines, so the statement ends at the
// balance the opening set, not short of it. A payable's opening is dated 2000-01-01: it opens the period.
TEST_F(ReceivablesPayablesTest, AnOpeningSetInsideThePeriodIsALineOfTheStatement) {
  TableGateway gateway(session_->data_client());
  struct Case {
    const char* name;
    const char* amount;
    const char* opening;
    const char* line;  // 摘要/增加/减少/余额, "" for no line
  } cases[] = {
      {"RI期初应收", "500", "此前余额：0.00", "期初/500.00//500.00"},
      {"RI期初应付", "-500", "此前余额：-500.00", ""},
  };
  for (const Case& c : cases) {
    const std::string partner = MakePartner(c.name);
    Row row;
    row.Set("DWID", partner);
    row.Set("SL", c.amount);
    ASSERT_EQ(gateway.SaveOpeningBalance(row, gateway.FindOpeningBalance(" where DWID='" + partner + "'")), "");
    ASSERT_TRUE(RunSql("update khsj set KFBZ='真' where ID=" + partner));
  }
  ReceivablesPayablesWindow* window = OpenList();
  window->Find<QComboBox>(QStringLiteral("组合框1"))->setCurrentIndex(3);
  window->Search();
  // The receivable's opening is dated the day it was saved: today, inside a period from the month's start.
  const QDate today = QDate::currentDate();
  window->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(today.year(), today.month(), 1));
  window->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(today.addDays(30));
  for (const Case& c : cases) {
    const int row = RowOf(*window, QString::fromUtf8(c.name));
    ASSERT_GT(row, 0) << c.name;
    PartnerGrid(*window).SetCurrentCell(row, 1);
    window->ShowStatement();
    EXPECT_EQ(Text(*window, "标签1"), QString::fromUtf8(c.opening)) << c.name;
    ui::Grid& statement = StatementGrid(*window);
    const bool line = *c.line != '\0';
    ASSERT_EQ(statement.RowCount(), line ? 2 : 1) << c.name;
    if (line)
      EXPECT_EQ(statement.Text(1, 2) + "/" + statement.Text(1, 4) + "/" + statement.Text(1, 5) + "/" +
                    statement.Text(1, 6),
                QString::fromUtf8(c.line))
          << c.name;
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
