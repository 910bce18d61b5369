// The partner statement offscreen against the built host and a fresh company database: which documents
// it lists, the balance before the period, the running balance counting a document once however many
// payment lines it has, pages carrying the balance on, export, the goods detail's empty columns and the
// double-click; and its selects composed without a display.
#include "client/finance/partner_statement_window.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include "client/finance/testing/voucher_window_test.h"
#include "client/sheets/workbook_reader.h"
#include "client/shell/module_registry.h"
#include "platform/ui/controls.h"

namespace vz {
namespace {

using ui::kAnswerOk;

TEST(PartnerStatementQueryTest, NumbersAndDatesAreSplicedSafelyAndTheOpeningCountsEachDocumentOnce) {
  PartnerStatementFilter filter{"2026-03-01' or '1'='1", "2026-03-31 23:59", 42, 7};
  const std::string statement = PartnerStatementQuery(filter);
  EXPECT_NE(statement.find("wxsj.RQ>='2026-03-01\\' or \\'1\\'=\\'1'"), std::string::npos) << statement;
  EXPECT_NE(statement.find("(wxsj.dwid='42' OR wxsj.jsdwid='42')"), std::string::npos);
  EXPECT_NE(statement.find(" and wxsj.MDID='7'"), std::string::npos);
  EXPECT_NE(statement.find("wxsj.SH ='3' and wxsj.kid<>'4' and wxsj.kid <>'5'"), std::string::npos);
  const std::string opening = PartnerOpeningBalanceQuery(filter);
  EXPECT_NE(opening.find("GROUP BY wxsj.id"), std::string::npos) << opening;
  EXPECT_NE(opening.find("(wxsj.dwid='42' OR wxsj.jsdwid='42')"), std::string::npos);
  // Without a partner the opening still stops at the period's first day.
  filter.partner_id = 0;
  filter.own_store_id = 0;
  const std::string every = PartnerOpeningBalanceQuery(filter);
  EXPECT_NE(every.find("wxsj.RQ < '2026-03-01"), std::string::npos) << every;
  EXPECT_EQ(every.find("dwid='"), std::string::npos);
  EXPECT_EQ(PartnerStatementQuery(filter).find("MDID"), std::string::npos);
}

class PartnerStatementTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into khsj (ID, BH, MC, XS, LBBM, YE, KFBZ) values (9301, 'PS01', 'PS甲客户', '假', '', 0, '真'), "
        "(9302, 'PS02', 'PS乙客户', '假', '', 0, '真')",
        // Before March: 100 paid by 30 and 10, an unpaid 70. In March: 200 less 20 paid by 50 and 30;
        // 40 of the second partner settled by the first; documents that never show.
        "insert into wxsj (ID, KID, BH, DWID, JSDWID, RQ, HJJE, YHJE, SH, MDID, BZ) values "
        "(9311, '3', 'PS-OLD-PAID', '9301', '', '2026-02-10 09:00', 100, '', '3', '1', ''), "
        "(9312, '3', 'PS-OLD-OPEN', '9301', '', '2026-02-12 09:00', 70, '', '3', '1', ''), "
        "(9321, '3', 'PS-MARCH', '9301', '', '2026-03-05 10:00', 200, '20', '3', '1', '三月销售'), "
        "(9322, '3', 'PS-SETTLED', '9302', '9301', '2026-03-06 10:00', 40, '', '3', '2', '代结'), "
        "(9323, '3', 'PS-DRAFT', '9301', '', '2026-03-07 10:00', 11, '', '1', '1', ''), "
        "(9324, '4', 'PS-YSK', '9301', '', '2026-03-08 10:00', 12, '', '3', '1', ''), "
        "(9325, '5', 'PS-YFK', '9301', '', '2026-03-08 11:00', 13, '', '3', '1', ''), "
        "(9326, '3', 'PS-NO-PARTNER', '', '9301', '2026-03-09 10:00', 14, '', '3', '1', ''), "
        "(9327, '3', 'PS-GONE-PARTNER', '99999', '9301', '2026-03-09 11:00', 15, '', '3', '1', '')",
        "insert into sfkmx (ID, DWID, DJID, JE, KID) values (9351, 9301, 9311, '30', '3'), "
        "(9352, 9301, 9311, '10', '3'), (9353, 9301, 9321, '50', '3'), (9354, 9301, 9321, '30', '3')",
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

TEST_F(PartnerStatementTest, TheRunningBalanceStartsFromTheEarlierDocumentsAndCountsADocumentOnce) {
  PartnerStatementWindow* window = OpenStatement();
  ChoosePartner(*window, 9301);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  // Opening 130: the earlier documents, the paid one once although paid in two lines, and the unpaid one.
  // The March document adds 200 and takes its discount once; each payment line takes its own amount.
  EXPECT_EQ(Rows(*window), (QStringList{"PS-MARCH 260.00", "PS-MARCH 230.00", "PS-SETTLED 270.00"}));
  ui::Grid& grid = Grid(*window);
  EXPECT_EQ(grid.Text(1, 8) + "/" + grid.Text(1, 9) + "/" + grid.Text(1, 10), QStringLiteral("200/50/20"));
  EXPECT_EQ(grid.Text(1, 1) + " " + grid.Text(1, 2) + " " + grid.Text(1, 6), QStringLiteral("PS01 PS甲客户 销售单"));
  // Settled by the partner, named by its own.
  EXPECT_EQ(grid.Text(3, 2) + " " + grid.Text(3, 9), QStringLiteral("PS乙客户 "));
  EXPECT_EQ(grid.Text(3, 13), QStringLiteral("9322"));

  // Every partner's documents of March, from every earlier document.
  ChoosePartner(*window, 0);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Rows(*window), (QStringList{"PS-MARCH 260.00", "PS-MARCH 230.00", "PS-SETTLED 270.00"}));

  // Without the right to every store: the own store's documents only.
  GiveRights("#0000=1#90012=0");
  session_->store_id = "1";
  ChoosePartner(*window, 9301);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Rows(*window), (QStringList{"PS-MARCH 260.00", "PS-MARCH 230.00"}));
  LogInAsAdministrator();
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PartnerStatementTest, EachPageStartsFromTheBalanceAtTheEndOfThePageBefore) {
  session_->main_values.list_page_size = 1;
  PartnerStatementWindow* window = OpenStatement();
  ChoosePartner(*window, 9301);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("统计")));
  EXPECT_EQ(Rows(*window), QStringList{"PS-MARCH 260.00"});
  auto& footer = *window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  // Straight to the last page, then back into the middle of the document: no amount counts twice.
  ASSERT_TRUE(ui::ClickLink(footer, QStringLiteral("page:3")));
  EXPECT_EQ(Rows(*window), QStringList{"PS-SETTLED 270.00"});
  ASSERT_TRUE(ui::ClickLink(footer, QStringLiteral("page:2")));
  EXPECT_EQ(Rows(*window), QStringList{"PS-MARCH 230.00"});
  window->ShowPage(0);
  EXPECT_EQ(Rows(*window), QStringList{"PS-MARCH 260.00"});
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
  EXPECT_EQ(reader.GetCellByName("余额", 2), "230.00");
  EXPECT_EQ(reader.GetCellByName("单据编号", 3), "PS-SETTLED");

  // The row's document opens in its kind's window.
  QString opened;
  dialogs.ModalWindow(QStringLiteral("单据"), [&opened](ui::Window& document) {
    opened = QString::fromStdString(WindowParam("g_goodsDocumentIdParam"));
    document.Destroy();
  });
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 3, 2));
  EXPECT_EQ(opened, QStringLiteral("9322"));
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
  // February besides the seeded documents, entered before March's: one the partner settles for another,
  // paid 5; a draft, a receivable voucher and a payable voucher with a payment line each, none of which
  // the statement lists.
  ASSERT_TRUE(
      RunSql("insert into wxsj (ID, KID, BH, DWID, JSDWID, RQ, HJJE, YHJE, SH, MDID) values "
             "(9313, '3', 'PS-FEB-SETTLED', '9302', '9301', '2026-02-15 09:00', 25, '', '3', '1'), "
             "(9314, '3', 'PS-FEB-DRAFT', '9301', '', '2026-02-16 09:00', 33, '', '1', '1'), "
             "(9315, '4', 'PS-FEB-YSK', '9301', '', '2026-02-17 09:00', 44, '', '3', '1'), "
             "(9316, '5', 'PS-FEB-YFK', '9301', '', '2026-02-18 09:00', 55, '', '3', '1')"));
  ASSERT_TRUE(
      RunSql("insert into sfkmx (DWID, DJID, JE, KID) values (9302, 9313, '5', '3'), "
             "(9301, 9314, '3', '3'), (9301, 9315, '44', '4'), (9301, 9316, '55', '5')"));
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
  ASSERT_TRUE(RunSql("delete from sfkmx where DJID in (9313, 9314, 9315, 9316)"));
  ASSERT_TRUE(RunSql("delete from wxsj where ID in (9313, 9314, 9315, 9316)"));
  EXPECT_EQ(from_february, (QStringList{"PS-OLD-PAID 70.00", "PS-OLD-PAID 60.00", "PS-OLD-OPEN 130.00",
                                        "PS-FEB-SETTLED 150.00", "PS-MARCH 280.00", "PS-MARCH 250.00",
                                        "PS-SETTLED 290.00"}));
  EXPECT_EQ(march, february_march);
  EXPECT_EQ(march, from_march);
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
