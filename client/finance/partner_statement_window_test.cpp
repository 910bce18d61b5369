// The partner statement offscreen against the built host and a fresh company database: the partner's part
// of the books it lists (documents and receipts by their date, a share of an order on its payer's
// statement), the balance before the period, a document once however many payment lines it has, pages
// carrying the balance on, export, the goods detail's empty columns and the double-click; and its
// selects composed without a display.
#include "client/finance/partner_statement_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "client/finance/testing/voucher_window_test.h"
#include "client/sheets/workbook_reader.h"
#include "client/shell/module_registry.h"
#include "platform/ui/controls.h"

namespace vz {
namespace {

using ui::kAnswerOk;

TEST(PartnerStatementQueryTest, NumbersAndDatesAreSplicedSafelyAndThePartnerAndStoreNarrowTheBooks) {
  PartnerStatementFilter filter{"2026-03-01' or '1'='1", "2026-03-31 23:59", 42, 7};
  const std::string statement = PartnerStatementQuery(filter);
  EXPECT_NE(statement.find(">='2026-03-01\\' or \\'1\\'=\\'1'"), std::string::npos) << statement;
  EXPECT_NE(statement.find("djfygl.DWID='42'"), std::string::npos);
  EXPECT_NE(statement.find("sfkmx.DWID='42'"), std::string::npos);
  EXPECT_NE(statement.find("wxsj.MDID='7'"), std::string::npos);
  const std::string opening = PartnerOpeningBalanceQuery(filter);
  EXPECT_NE(opening.find("<'2026-03-01\\' or"), std::string::npos) << opening;
  EXPECT_NE(opening.find("djfygl.DWID='42'"), std::string::npos);
  // Without a partner every partner's part; without a store every store's.
  filter.partner_id = 0;
  filter.own_store_id = 0;
  const std::string every = PartnerStatementQuery(filter);
  EXPECT_EQ(every.find("DWID='"), std::string::npos) << every;
  EXPECT_EQ(every.find("MDID"), std::string::npos);
}

class PartnerStatementTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into khsj (ID, BH, MC, XS, LBBM, YE, KFBZ) values (9301, 'PS01', 'PS甲客户', '假', '', 0, "
        "'真'), "
        "(9302, 'PS02', 'PS乙客户', '假', '', 0, '真')",
        // The books as the audits post them. Before March: 100 paid by 30 and 10, an unpaid 70. In March:
        // 200 less a discount of 20, paid by 50 and 30; an order of the second partner whose 40 is the
        // first partner's share; a receipt of 12; documents that never show (a draft with nothing in the
        // books, a wage sheet naming the partner).
        "insert into wxsj (ID, KID, BH, DWID, JSDWID, RQ, HJJE, CJHJ, YHJE, SH, MDID, BZ) values "
        "(9311, '3', 'PS-OLD-PAID', '9301', '', '2026-02-10 09:00', 100, 0, '', '3', '1', ''), "
        "(9312, '3', 'PS-OLD-OPEN', '9301', '', '2026-02-12 09:00', 70, 0, '', '3', '1', ''), "
        "(9321, '3', 'PS-MARCH', '9301', '', '2026-03-05 10:00', 200, 0, '20', '3', '1', '三月销售'), "
        "(9322, '1', 'PS-SHARE', '9302', '9301', '2026-03-06 10:00', 40, 40, '', '3', '2', '代结'), "
        "(9323, '3', 'PS-DRAFT', '9301', '', '2026-03-07 10:00', 11, 0, '', '1', '1', ''), "
        "(9324, '4', 'PS-YSK', '9301', '', '2026-03-08 10:00', 12, 0, '', '3', '1', ''), "
        "(9325, '39', 'PS-WAGE', '9301', '', '2026-03-09 10:00', 13, 0, '', '3', '1', '')",
        "insert into djfygl (DJID, ZHID, DWID, KID, RQ, JE) values ('9311', '19', '9301', '3', '2026-02-10', "
        "'60'), ('9312', '19', '9301', '3', '2026-02-12', '70'), ('9321', '19', '9301', '3', '2026-03-05', "
        "'100'), ('9321', '231', '9301', '3', '2026-03-05', '20'), ('9322', '19', '9301', '1', '2026-03-06', "
        "'40'), ('9324', '19', '9301', '4', '2026-03-08', '-12')",
        "insert into sfkmx (ID, DWID, DJID, SFKDID, JE, KID) values (9351, 9301, 9311, 9311, '30', '3'), "
        "(9352, 9301, 9311, 9311, '10', '3'), (9353, 9301, 9321, 9321, '50', '3'), "
        "(9354, 9301, 9321, 9321, '30', '3'), (9355, 9301, 9324, 9321, '12', '4'), "
        "(9356, 9301, 9325, 9325, '-13', '39')",
    });
  }

  PartnerStatementWindow* OpenStatement() {
    auto* window = Open<PartnerStatementWindow>();
    window->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2026, 3, 1));
    window->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2026, 3, 31));
    return window;
  }
  static void ChoosePartner(PartnerStatementWindow& window, qlonglong id) {
    auto* partner = window.Find<QComboBox>(QStringLiteral("组合框单位"));
    int index = partner->findData(QVariant::fromValue<qlonglong>(id));
    if (index < 0) {
      partner->addItem(QString::number(id), QVariant::fromValue<qlonglong>(id));
      index = partner->count() - 1;
    }
    partner->setCurrentIndex(index);
  }
  static ui::Grid& Grid(PartnerStatementWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
  }
  // "number balance" of every row.
  static QStringList Rows(PartnerStatementWindow& window) {
    ui::Grid& grid = Grid(window);
    QStringList rows;
    for (int row = 1; row < grid.RowCount(); ++row) rows << grid.Text(row, 7) + " " + grid.Text(row, 11);
    return rows;
  }
};

TEST_F(PartnerStatementTest, OpensWithoutARightThirtyDaysBackWithAnEmptyPartnerAndTheFilterBoxes) {
  GiveRights("#0000=0");
  ASSERT_TRUE(OpenModule("-100"));
  PartnerStatementWindow* window = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<PartnerStatementWindow*>(widget)) window = found;
  ASSERT_NE(window, nullptr);
  windows_.emplace_back(window);
  LogInAsAdministrator();
  EXPECT_EQ(window->Find<ui::DateBox>(QStringLiteral("日期框1"))->date(),
            window->Find<ui::DateBox>(QStringLiteral("日期框2"))->date().addDays(-30));
  auto* partner = window->Find<QComboBox>(QStringLiteral("组合框单位"));
  ASSERT_EQ(partner->count(), 1);
  EXPECT_EQ(partner->currentData().toLongLong(), 0);
  EXPECT_EQ(Text(*window, "组合框仓库"), QStringLiteral("全部仓库"));
  auto* kinds = window->Find<QComboBox>(QStringLiteral("组合框系统分类"));
  ASSERT_EQ(kinds->count(), 5);
  EXPECT_EQ(kinds->itemText(1), QStringLiteral("配件"));
  EXPECT_EQ(Grid(*window).ColumnCount(), 14);
  EXPECT_EQ(Grid(*window).Text(0, 11), QStringLiteral("余额"));
  EXPECT_EQ(Grid(*window).ColumnWidth(13), 0);
  // The goods box's label follows its check box; Delete empties the box.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框货品自分类"), QStringLiteral("压缩机")));
  ui::PressKey(window->Find<QLineEdit>(QStringLiteral("编辑框货品自分类")), Qt::Key_Delete);
  EXPECT_EQ(Text(*window, "编辑框货品自分类"), QString());
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框货品自分类"), QStringLiteral("压缩机")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框1")));
  EXPECT_EQ(Text(*window, "自分类标签"), QStringLiteral("货品自分类"));
  EXPECT_EQ(Text(*window, "编辑框货品自分类"), QString());
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框1")));
  EXPECT_EQ(Text(*window, "自分类标签"), QStringLiteral("货品物料："));
}

TEST_F(PartnerStatementTest, TheRunningBalanceStartsFromTheEarlierDocumentsAndListsTheReceipts) {
  PartnerStatementWindow* window = OpenStatement();
  ChoosePartner(*window, 9301);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  // Opening 130: the earlier documents, the paid one once although paid in two lines, and the unpaid one.
  // The March document charges 200, of which 80 paid and 20 discount; the partner's share of the other
  // partner's order; the receipt on its own date.
  EXPECT_EQ(Rows(*window), (QStringList{"PS-MARCH 230.00", "PS-SHARE 270.00", "PS-YSK 258.00"}));
  // The statement says what it dates its rows by, with the balance that gives at the first day.
  EXPECT_EQ(window->Find<QLabel>(QStringLiteral("标签_日期依据"))->text(),
            QStringLiteral("按单据日期，此前余额：130.00"));
  ui::Grid& grid = Grid(*window);
  EXPECT_EQ(grid.Text(1, 8) + "/" + grid.Text(1, 9) + "/" + grid.Text(1, 10), QStringLiteral("200/80/20"));
  EXPECT_EQ(grid.Text(1, 1) + " " + grid.Text(1, 2) + " " + grid.Text(1, 6),
            QStringLiteral("PS01 PS甲客户 销售单"));
  // A share is named by the partner whose account it moves.
  EXPECT_EQ(grid.Text(2, 2) + " " + grid.Text(2, 8) + " " + grid.Text(2, 9), QStringLiteral("PS甲客户 40 "));
  EXPECT_EQ(grid.Text(2, 13), QStringLiteral("9322"));
  EXPECT_EQ(grid.Text(3, 6) + " " + grid.Text(3, 8) + " " + grid.Text(3, 9), QStringLiteral("应收款单  12"));

  // Every partner's part of March, from every earlier document.
  ChoosePartner(*window, 0);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Rows(*window), (QStringList{"PS-MARCH 230.00", "PS-SHARE 270.00", "PS-YSK 258.00"}));

  // Without the right to every store: the own store's documents only.
  GiveRights("#0000=1#90012=0");
  session_->store_id = "1";
  ChoosePartner(*window, 9301);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Rows(*window), (QStringList{"PS-MARCH 230.00", "PS-YSK 218.00"}));
  LogInAsAdministrator();
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PartnerStatementTest, EachPageStartsFromTheBalanceAtTheEndOfThePageBefore) {
  session_->main_values.list_page_size = 1;
  PartnerStatementWindow* window = OpenStatement();
  ChoosePartner(*window, 9301);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Rows(*window), QStringList{"PS-MARCH 230.00"});
  auto& footer = *window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  // Straight to the last page, then back into the middle: no amount counts twice.
  ASSERT_TRUE(ui::ClickLink(footer, QStringLiteral("page:3")));
  EXPECT_EQ(Rows(*window), QStringList{"PS-YSK 258.00"});
  ASSERT_TRUE(ui::ClickLink(footer, QStringLiteral("page:2")));
  EXPECT_EQ(Rows(*window), QStringList{"PS-SHARE 270.00"});
  window->ShowPage(0);
  EXPECT_EQ(Rows(*window), QStringList{"PS-MARCH 230.00"});
}

TEST_F(PartnerStatementTest, ExportsTheGridAndOpensTheDocumentOfARow) {
  PartnerStatementWindow* window = OpenStatement();
  dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& picker) {
    EXPECT_EQ(Picker().mode_tag, "khsj");
    Picker().result = "9301";
    picker.Destroy();
  });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("查找单位")));
  EXPECT_EQ(Text(*window, "组合框单位"), QStringLiteral("PS甲客户"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  ASSERT_EQ(Grid(*window).RowCount(), 4);

  QTemporaryDir temp;
  const QString workbook = temp.filePath(QStringLiteral("statement.xlsx"));
  dialogs.SaveFile(workbook);
  dialogs.Message(kAnswerOk, QStringLiteral("导出已完成"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("导出")));
  WorkbookReader reader;
  ASSERT_TRUE(reader.Load(workbook.toStdString()));
  EXPECT_EQ(reader.GetCellByName("余额", 2), "270.00");
  EXPECT_EQ(reader.GetCellByName("单据编号", 3), "PS-YSK");

  // The row's document opens in its kind's window.
  QString opened;
  dialogs.ModalWindow(QStringLiteral("单据"), [&opened](ui::Window& document) {
    opened = QString::fromStdString(WindowParam("g_goodsDocumentIdParam"));
    document.Destroy();
  });
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 1, 2));
  EXPECT_EQ(opened, QStringLiteral("9321"));
  // A row without an id and the title row open nothing.
  Grid(*window).SetText(1, 13, QString());
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 1, 2));
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 0, 2));

  // The goods detail: its eighteen columns and no rows.
  window->Find<QCheckBox>(QStringLiteral("选择框2"))->setChecked(true);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  ui::Grid& grid = Grid(*window);
  EXPECT_EQ(grid.ColumnCount(), 18);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.Text(0, 8) + "/" + grid.Text(0, 15), QStringLiteral("商品编号/余额"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PartnerStatementTest, ADiscountBeforeThePeriodLowersTheOpeningAsItsRowWould) {
  // A partner of its own: 200 less a discount of 20, paid 50, in January 2025; 100 in February.
  ASSERT_TRUE(
      RunSql("insert into khsj (ID, BH, MC, XS, LBBM, YE, KFBZ) values (9303, 'PS03', 'PS丙客户', '假', "
             "'', 0, '真')"));
  ASSERT_TRUE(
      RunSql("insert into wxsj (ID, KID, BH, DWID, RQ, HJJE, YHJE, SH, MDID) values "
             "(9331, '3', 'PS-JAN', '9303', '2025-01-10 09:00', 200, '20', '3', '1'), "
             "(9332, '3', 'PS-FEB', '9303', '2025-02-10 09:00', 100, '', '3', '1')"));
  ASSERT_TRUE(RunSql("insert into sfkmx (DWID, DJID, JE, KID) values (9303, 9331, '50', '3')"));
  ASSERT_TRUE(
      RunSql("insert into djfygl (DJID, ZHID, DWID, KID, RQ, JE) values ('9331', '19', '9303', '3', "
             "'2025-01-10', '130'), ('9331', '231', '9303', '3', '2025-01-10', '20'), ('9332', '19', '9303', "
             "'3', '2025-02-10', '100')"));
  PartnerStatementWindow* window = Open<PartnerStatementWindow>();
  window->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2025, 1, 1));
  window->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2025, 2, 28));
  ChoosePartner(*window, 9303);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Rows(*window), (QStringList{"PS-JAN 130.00", "PS-FEB 230.00"}));

  // February alone starts from January's 130.
  window->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2025, 2, 1));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Rows(*window), QStringList{"PS-FEB 230.00"});
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PartnerStatementTest, ARowsBalanceIsTheSameWhicheverDayTheStatementStartsOn) {
  // February besides the seeded documents, entered before March's: the partner's share of another's
  // order, 5 of it paid; a draft with nothing in the books; a receipt of 44 and a payment of 55 to the
  // partner.
  ASSERT_TRUE(
      RunSql("insert into wxsj (ID, KID, BH, DWID, JSDWID, RQ, HJJE, CJHJ, YHJE, SH, MDID) values "
             "(9313, '1', 'PS-FEB-SHARE', '9302', '9301', '2026-02-15 09:00', 25, 25, '', '3', '1'), "
             "(9314, '3', 'PS-FEB-DRAFT', '9301', '', '2026-02-16 09:00', 33, 0, '', '1', '1'), "
             "(9315, '4', 'PS-FEB-YSK', '9301', '', '2026-02-17 09:00', 44, 0, '', '3', '1'), "
             "(9316, '5', 'PS-FEB-YFK', '9301', '', '2026-02-18 09:00', 55, 0, '', '3', '1')"));
  ASSERT_TRUE(
      RunSql("insert into sfkmx (DWID, DJID, JE, KID) values (9301, 9313, '5', '1'), "
             "(9301, 9315, '44', '4'), (9301, 9316, '-55', '5')"));
  ASSERT_TRUE(
      RunSql("insert into djfygl (DJID, ZHID, DWID, KID, RQ, JE) values ('9313', '19', '9301', '1', "
             "'2026-02-15', '20'), ('9315', '19', '9301', '4', '2026-02-17', '-44'), ('9316', '101', '9301', "
             "'5', '2026-02-18', '-55')"));
  PartnerStatementWindow* window = OpenStatement();
  ChoosePartner(*window, 9301);
  const auto march_rows = [&](QDate start) {
    window->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(start);
    EXPECT_TRUE(ui::Click(window, QStringLiteral("统计")));
    const QStringList rows = Rows(*window);
    QStringList march;
    for (const QString& row : rows)
      if (!row.startsWith(QStringLiteral("PS-OLD")) && !row.startsWith(QStringLiteral("PS-FEB")))
        march << row;
    return std::make_pair(rows, march);
  };
  const auto [from_february, february_march] = march_rows(QDate(2026, 2, 1));
  const auto [from_march, march] = march_rows(QDate(2026, 3, 1));
  ASSERT_TRUE(RunSql("delete from djfygl where DJID in ('9313', '9314', '9315', '9316')"));
  ASSERT_TRUE(RunSql("delete from sfkmx where DJID in (9313, 9314, 9315, 9316)"));
  ASSERT_TRUE(RunSql("delete from wxsj where ID in (9313, 9314, 9315, 9316)"));
  EXPECT_EQ(from_february, (QStringList{"PS-OLD-PAID 60.00", "PS-OLD-OPEN 130.00", "PS-FEB-SHARE 150.00",
                                        "PS-FEB-YSK 106.00", "PS-FEB-YFK 161.00", "PS-MARCH 261.00",
                                        "PS-SHARE 301.00", "PS-YSK 289.00"}));
  EXPECT_EQ(march, february_march);
  EXPECT_EQ(march, from_march);
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
