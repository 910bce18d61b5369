// The daily income and expense list offscreen against the built host and a fresh company database: the
// postings of a range and store summed per subject under red headings with the page's subtotals, a
// page that starts inside a group, and the store an operator without the right to every store keeps;
// and the grouping of a page's rows without a display.
#include "client/finance/daily_income_expense_window.h"

#include <QComboBox>
#include <QLabel>

#include "client/finance/income_expense_voucher_window.h"
#include "client/finance/testing/voucher_window_test.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"

namespace vz {
namespace {

// Groups follow the first four digits, not the kind: 1016402 has the prefix 1016 and so gets its
// own 支出 heading, apart from the one for 6402001. Subtotals come out with two decimals while a
// subject keeps its amount as delivered, and an empty amount adds nothing: 10.5 and "" give 10.50.
TEST(DailyIncomeExpenseLinesTest, EachFourDigitPrefixHasItsHeadingWithThePagesSubtotal) {
  RowSet rows;
  for (const auto& [number, amount] : std::vector<std::pair<std::string, std::string>>{
           {"00006402", "4"}, {"1016402", "5"}, {"6051001", "10.5"}, {"6051002", ""}, {"6402001", "7"}}) {
    Row row;
    row.Set("BH", number);
    row.Set("MC", "科目" + number);
    row.Set("JE", amount);
    rows.Append(row);
  }
  const std::vector<DailyIncomeExpenseLine> lines = DailyIncomeExpenseLines(rows);
  std::vector<std::string> shown;
  for (const DailyIncomeExpenseLine& line : lines)
    shown.push_back(line.heading ? line.kind + ":" + line.amount : line.number + "=" + line.amount);
  // A code whose first four digits read as 0 has no heading to total it.
  EXPECT_EQ(shown, (std::vector<std::string>{"00006402=4", "支出:5.00", "1016402=5", "收入:10.50", "6051001=10.5",
                                             "6051002=", "支出:7.00", "6402001=7"}));
  // The expense code may stand anywhere in the subject's code, which is what lets 1016402 into the
  // list.
  EXPECT_NE(DailyIncomeExpenseQuery("2026-05-01", "2026-05-31 23:59", 0).find("BH LIKE '%6402%'"),
            std::string::npos);
  // Store 0 must leave the store condition out altogether; a comparison with 0 would look for
  // postings of a store numbered 0.
  EXPECT_EQ(DailyIncomeExpenseQuery("2026-05-01", "2026-05-31 23:59", 0).find("MDID"), std::string::npos);
  // The quote at the end of the start date must come out escaped inside its literal, so that it
  // cannot end the text early.
  EXPECT_NE(DailyIncomeExpenseQuery("2026-05-01'", "2026-05-31 23:59", 4).find("RQ>='2026-05-01\\'' and "
                                                                                "RQ<='2026-05-31 23:59' and MDID='4'"),
            std::string::npos);
}

// The tests share one seeded database whose postings have fixed dates, so OpenList sets a fixed
// range instead of relying on the window's month to date.
class DailyIncomeExpenseTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    // Within May 2026, subject 9501 has 100 in store 1 and 50 in store 2, 9502 has 200, 9503 has
    // 30 + 12 and 9504 has 5. The two postings of 999 lie just outside, on 30 April at 23:00 and
    // on 1 June, so a range one day too wide shows at once. The 12 is posted on 31 May at 18:00
    // and counts only if the end day runs to its evening.
    SeedCompanyDatabase({
        "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values (9501, '废品收入', '6051901', 9501, 219, '贷方', "
        "'假'), (9502, '门店房租', '6402901', 9502, 230, '借方', '假'), (9503, '门店水电', '6402902', 9503, 230, "
        "'借方', '假'), (9504, '代付杂费', '1016402', 9504, 1, '借方', '假')",
        "insert into djfygl (DJID, ZHID, KID, RQ, JE, MDID) values "
        "('1', '9501', '7', '2026-05-03 10:00', '100', '1'), ('2', '9501', '7', '2026-05-04 10:00', '50', '2'), "
        "('3', '9502', '21', '2026-05-05 10:00', '200', '1'), ('4', '9503', '21', '2026-05-06', '30', '1'), "
        "('5', '9503', '21', '2026-05-31 18:00', '12', '1'), ('6', '9504', '21', '2026-05-07', '5', '1'), "
        "('7', '9502', '21', '2026-04-30 23:00', '999', '1'), ('8', '9502', '21', '2026-06-01', '999', '1')",
    });
  }

  // Only sets the filters; the grid still shows the query made on opening until the caller runs
  // Query or presses the button.
  DailyIncomeExpenseWindow* OpenList(bool all_stores = true) {
    auto* window = Open<DailyIncomeExpenseWindow>();
    window->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2026, 5, 1));
    window->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2026, 5, 31));
    if (all_stores) window->Find<QComboBox>(QStringLiteral("门店组合框"))->setCurrentIndex(0);
    return window;
  }
  static ui::Grid& Grid(DailyIncomeExpenseWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
  }
  // Each row as "kind|number|amount", headings marked red.
  static QStringList Rows(DailyIncomeExpenseWindow& window) {
    ui::Grid& grid = Grid(window);
    QStringList rows;
    // Row 0 holds the column titles.
    for (int row = 1; row < grid.RowCount(); ++row) {
      // Colour is read in the last column, so a heading passes only when the red reaches across
      // the whole row.
      const bool red = grid.Cell(row, 4).text_color == QColor(255, 0, 0);
      rows << (red ? "red " : "") + grid.Text(row, 0) + "|" + grid.Text(row, 1) + "|" + grid.Text(row, 3);
    }
    return rows;
  }
};

TEST_F(DailyIncomeExpenseTest, SumsThePostingsOfTheRangePerSubjectUnderRedHeadings) {
  auto* fresh = Open<DailyIncomeExpenseWindow>();
  EXPECT_EQ(fresh->Find<ui::DateBox>(QStringLiteral("日期框1"))->date().day(), 1) << "from the month's first day";
  EXPECT_EQ(Grid(*fresh).ColumnCount(), 5);
  DailyIncomeExpenseWindow* window = OpenList();
  EXPECT_EQ(window->Find<QComboBox>(QStringLiteral("门店组合框"))->itemText(0), QStringLiteral("所有门店"));
  window->Find<ui::ToolBar>(QStringLiteral("工具条_日常统计"))->Press(DailyIncomeExpenseWindow::kQuery);
  // Subjects come in code order, 1016 before 6051 before 6402, which is why 支出 appears twice. The
  // second subtotal is 200 + 42 = 242, where the 42 is 30 + 12.
  EXPECT_EQ(Rows(*window), (QStringList{"red 支出||5.00", "|1016402|5", "red 收入||150.00", "|6051901|150",
                                        "red 支出||242.00", "|6402901|200", "|6402902|42"}));
  EXPECT_EQ(Grid(*window).Text(6, 2), QStringLiteral("门店房租"));

  // One store: the postings booked there.
  auto* store = window->Find<QComboBox>(QStringLiteral("门店组合框"));
  // The entry is found by the store's ID kept as its data, not by its position, which the
  // all-stores entry shifts.
  store->setCurrentIndex(store->findData(QVariant::fromValue<qlonglong>(1)));
  window->Query();
  // Only the income changes, from 150 to 100, since the expenses were all booked in store 1.
  EXPECT_EQ(Rows(*window), (QStringList{"red 支出||5.00", "|1016402|5", "red 收入||100.00", "|6051901|100",
                                        "red 支出||242.00", "|6402901|200", "|6402902|42"}));

  // Without the right to every store the box is hidden and the own store counts.
  GiveRights("#0000=1#90012=0");
  session_->store_id = "2";
  // OpenList still puts the hidden box on the all-stores entry, so the 50 below, instead of 150,
  // also shows that Query ignores the box for this operator.
  DailyIncomeExpenseWindow* own = OpenList();
  EXPECT_TRUE(own->Find<QComboBox>(QStringLiteral("门店组合框"))->isHidden());
  EXPECT_TRUE(own->Find<QLabel>(QStringLiteral("标签_门店"))->isHidden());
  own->Query();
  EXPECT_EQ(Rows(*own), (QStringList{"red 收入||50.00", "|6051901|50"}));
  LogInAsAdministrator();
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(DailyIncomeExpenseTest, APageStartingInsideAGroupRepeatsItsHeadingWithThePagesSubtotal) {
  // The page size counts subjects, not headings: three subjects and their three headings make six
  // grid rows on page 1.
  session_->main_values.list_page_size = 3;
  DailyIncomeExpenseWindow* window = OpenList();
  window->Query();
  EXPECT_EQ(Rows(*window), (QStringList{"red 支出||5.00", "|1016402|5", "red 收入||150.00", "|6051901|150",
                                        "red 支出||200.00", "|6402901|200"}));
  ASSERT_TRUE(ui::ClickLink(*window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")),
                            QStringLiteral("page:2")));
  // The group's 242 is split between the pages, 200 on the first and 42 here; each heading totals
  // only the rows shown beneath it.
  EXPECT_EQ(Rows(*window), (QStringList{"red 支出||42.00", "|6402902|42"}));
}

TEST_F(DailyIncomeExpenseTest, AVoucherSavedInTheVoucherWindowShowsInItsStoresList) {
  ASSERT_TRUE(
      RunSql("insert into ygsj (ID, BH, MC, YWY, XS) values (8291, 'Y8291', '门店会计', '真', '假')"));
  MakePartner("门店客户");
  // Rights and store are set before the voucher window opens, so the voucher is booked in store 2
  // and the list opened later is held to that same store.
  GiveRights("#0000=1#90012=0");
  session_->store_id = "2";
  SetWindowParam(kVoucherKindParam, "7");
  SetWindowParam(kVoucherIdParam, "");
  auto* voucher = Open<IncomeExpenseVoucherWindow>();
  ASSERT_TRUE(ui::Choose(voucher, QStringLiteral("往来单位组合框"), QStringLiteral("门店客户")));
  ASSERT_TRUE(ui::Choose(voucher, QStringLiteral("经手人组合框"), QStringLiteral("门店会计")));
  PutLine(*voucher, 1, "9501", "66");
  PressNav(*voucher, "工具条_收支1", 3);
  ASSERT_TRUE(voucher->IsFinished());

  // OpenList is not used because its range is May 2026, while the voucher saved above is looked
  // for under today's date.
  DailyIncomeExpenseWindow* list = Open<DailyIncomeExpenseWindow>();
  list->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate::currentDate());
  list->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate::currentDate());
  list->Query();
  // The 66 entered on account 9501 appears under that account's code, 6051901, and as the whole
  // subtotal.
  EXPECT_EQ(Rows(*list), (QStringList{"red 收入||66.00", "|6051901|66"}));
  LogInAsAdministrator();
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
