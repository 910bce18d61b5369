// The business summary's and its drill-down's rules without a display or a server: the periods of the
// three tabs, the date column of the repair figures, the thirteen rows with their signs, and the
// account detail's statement, rows and document keys.
#include "client/finance/business_summary_controller.h"

#include <gtest/gtest.h>

#include "client/finance/account_detail_controller.h"
#include "client/finance/summary_report_scope.h"
#include "common/row.h"

namespace vz {
namespace {

// The month's last day comes from the calendar, hence 29 for February 2024 and 28 for 2023. Blanks
// around a number are trimmed, but a trailing letter, a quote or a minus sign makes the text no
// number, and both bounds must then be empty.
TEST(BusinessSummaryRulesTest, TheMonthTabCoversTheWholeMonthAndTextsThatAreNoNumbersMatchNothing) {
  struct Case {
    const char* year;
    const char* month;
    const char* from;
    const char* to;
  } cases[] = {
      {"2024", "2", "2024-02-01", "2024-02-29 23:59"},
      {"2023", "11", "2023-11-01", "2023-11-30 23:59"},
      {"2023", "02", "2023-02-01", "2023-02-28 23:59"},
      {" 2024 ", "12", "2024-12-01", "2024-12-31 23:59"},
      {"2024x", "2", "", ""},
      {"2024", "13", "", ""},
      {"2024", "", "", ""},
      {"2024' or '1'='1", "2", "", ""},
      {"-2024", "2", "", ""},
  };
  for (const Case& c : cases) {
    const BusinessSummaryPeriod period = BusinessSummaryMonthPeriod(c.year, c.month);
    EXPECT_EQ(period.from, c.from) << c.year << "/" << c.month;
    EXPECT_EQ(period.to, c.to) << c.year << "/" << c.month;
  }
  const BusinessSummaryPeriod day = BusinessSummaryDayPeriod(2024, 3, 5);
  EXPECT_EQ(day.from + "|" + day.to, "2024-03-05|2024-03-05 23:59");
  // The two ends are formatted separately, so a range may cross a month; only the last day gets
  // the time.
  const BusinessSummaryPeriod range = BusinessSummaryRangePeriod(2024, 1, 31, 2024, 2, 2);
  EXPECT_EQ(range.from + "|" + range.to, "2024-01-31|2024-02-02 23:59");
}

// The match ignores case but the answer keeps the stored spelling. A text that merely contains a
// column name does not match and gives RQ.
TEST(BusinessSummaryRulesTest, OnlyTheKnownDateColumnsDateTheRepairFiguresAsStored) {
  EXPECT_EQ(BusinessSummaryDateColumn("pgrq"), "pgrq");
  EXPECT_EQ(BusinessSummaryDateColumn("SHRQ"), "SHRQ");
  EXPECT_EQ(BusinessSummaryDateColumn("GjRq"), "GjRq");
  EXPECT_EQ(BusinessSummaryDateColumn("接修日期"), "RQ");
  EXPECT_EQ(BusinessSummaryDateColumn(""), "RQ");
  EXPECT_EQ(BusinessSummaryDateColumn("RQ>'' or 1=1 or RQ"), "RQ");
  // The cash report has its own rule: it returns the upper-case name and gives an empty text for
  // FJRQ, which the business summary accepts. The two functions are not interchangeable.
  EXPECT_EQ(CashReportDateColumn("shrq"), "SHRQ");
  EXPECT_EQ(CashReportDateColumn("FJRQ"), "");
}

TEST(BusinessSummaryRulesTest, AnOperatorWithoutTheAllStoresRightAlwaysGetsHisOwnStore) {
  // With the right, the chosen store counts, and -1 becomes 0, the value for which the statements
  // get no store condition. Without it, the choice is ignored in favour of the operator's own
  // store 2.
  EXPECT_EQ(SummaryReportStoreId(true, 3, "1"), 3);
  EXPECT_EQ(SummaryReportStoreId(true, -1, "1"), 0);
  EXPECT_EQ(SummaryReportStoreId(false, -1, "2"), 2);
  EXPECT_EQ(SummaryReportStoreId(false, 3, "2"), 2);
  EXPECT_EQ(SummaryReportStoreId(false, 3, ""), 0);
}

// The signed income is 123456.79 - 100 + 20 + 5 + 10 = 123391.79. The profit takes absolute values
// instead: income 123591.79 less expense 30 + 7 + 40 + 1000 + 3 = 1080 gives 122511.79.
TEST(BusinessSummaryRulesTest, ThirteenRowsShowAbsoluteValuesAndTheIncomeClassKeepsTheSigns) {
  BusinessSummaryFigures figures;
  figures.repair_revenue = 123456.78 + 0.01;
  figures.sales_revenue = -100;  // a refund-like sale
  figures.complaint_penalties = 20;
  figures.rework_penalties = 5;
  figures.daily_income = 10;
  figures.repair_parts_cost = 30;
  figures.repair_other_charges = -7;
  figures.sales_parts_cost = 40;
  figures.wages_paid = 1000;
  figures.daily_expense = -3;
  const std::vector<BusinessSummaryRow> rows = BusinessSummaryRows(figures);
  // Must be fatal: the loop below indexes the expected rows by the actual row count.
  ASSERT_EQ(rows.size(), 13u);
  const std::vector<std::vector<std::string>> expected = {
      {"【收入类】", "123391.79", ""},
      {"    [安装维修收入]", "123456.79", "6001001"},
      {"    [销售收入]", "100.00", "6001002"},
      {"    [投诉员工罚款]", "20.00", "投诉员工罚款"},
      {"    [多次维修员工罚款]", "5.00", "多次维修员工罚款"},
      {"    [日常收入]", "10.00", "6051"},
      {"【支出类】", "1080.00", ""},
      {"    [维修配件成本]", "30.00", "6401001"},
      {"    [维修其它支出]", "7.00", ""},
      {"    [销售配件成本]", "40.00", "6401002"},
      {"    [员工工资支出]", "1000.00", ""},
      {"    [日常支出]", "3.00", "6402"},
      {"【利润】", "122511.79", ""},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].caption, expected[i][0]) << i;
    EXPECT_EQ(rows[i].amount, expected[i][1]) << i;
    EXPECT_EQ(rows[i].key, expected[i][2]) << i;
  }
  for (const BusinessSummaryRow& row : BusinessSummaryRows({})) EXPECT_EQ(row.amount, "0.00") << row.caption;
}

TEST(BusinessSummaryRulesTest, TheAccountDetailSelectsTheFigureSourceAndRefusesWhatIsNoDate) {
  AccountDetailRequest request{"6401001", "2024-02-01", "2024-02-29 23:59", 2};
  const std::string lines = AccountDetailStatement(request, "PGRQ");
  // The detail lines use the same cost expression as the summary's repair parts cost, so that the
  // drill-down explains the figure it was opened from.
  EXPECT_NE(lines.find(PartsCostSql("1") + " as wxsjhjje"), std::string::npos);
  EXPECT_NE(lines.find("where wxsj.PGRQ>='2024-02-01' and wxsj.PGRQ<='2024-02-29 23:59' and wxsj.MDID='2' "
                       "and wxsj.KID in ('1') and wxsj.SH='3'"),
            std::string::npos)
      << lines;
  EXPECT_TRUE(lines.ends_with(" order by wxmx.ID")) << "pages end on the line's ID";
  request.subject = "6051";
  // A store of -1 leaves out the MDID condition. Although PGRQ is passed again, daily income is
  // dated by RQ, as in the summary.
  request.store_id = -1;
  const std::string income = AccountDetailStatement(request, "PGRQ");
  EXPECT_NE(income.find("wxsj.HJJE as wxsjhjje"), std::string::npos);
  EXPECT_NE(income.find("wxsj.RQ>='2024-02-01' and wxsj.RQ<='2024-02-29 23:59' and wxsj.KID in ('7') and "
                        "wxsj.SH='3'"),
            std::string::npos)
      << income;
  // This subject lists whole documents rather than their lines, so the order is on the document's
  // ID.
  EXPECT_TRUE(income.ends_with(" order by wxsj.ID"));
  // Sales are the sales less the returns.
  request.subject = "6001002";
  EXPECT_NE(AccountDetailStatement(request, "RQ").find("wxsj.KID in ('3','34') and wxsj.SH='3'"),
            std::string::npos);
  // A code that is only the beginning of a known subject selects nothing; the match is on the full
  // code.
  request.subject = "6401";
  EXPECT_EQ(AccountDetailStatement(request, "RQ"), "");
  request.subject = "6051";
  // A bound that is no date gives an empty statement instead of being escaped and sent.
  request.to = "2024-02-29' or '1'='1";
  EXPECT_EQ(AccountDetailStatement(request, "RQ"), "");

  // The caption drops the time from the last day. Without a store name the store line is left out;
  // the second case has a name and gets one.
  EXPECT_EQ(AccountDetailCaption({"6051", "2024-02-01", "2024-02-29 23:59", 0}, "其他业务收入", std::nullopt),
            "\r\n   查询科目：6051  其他业务收入     日期：2024-02-01  至 2024-02-29\r\n\r\n   " +
                std::string(kBusinessSummaryCountsText));
  EXPECT_EQ(
      AccountDetailCaption({"6051", "2024-02-01", "2024-02-29 23:59", 1}, "其他业务收入",
                           std::string("城西店")),
      "\r\n   查询科目：6051  其他业务收入     日期：2024-02-01  至 2024-02-29\r\n\r\n   当前门店：城西店"
      "\r\n\r\n   " +
          std::string(kBusinessSummaryCountsText));
}

// Zero goes under increase, and so does -0.00000001, because it shows as 0.00. A real negative
// goes under decrease without its sign.
TEST(BusinessSummaryRulesTest, DetailAmountsGoUnderIncreaseOrDecreaseAndThePageTotalNetsThem) {
  RowSet rows;
  for (const char* amount : {"50", "-20.5", "0", "-0.00000001"}) {
    Row row;
    row.Set("wxsjhjje", amount);
    row.Set("wxsjid", "9");
    row.Set("wxsjkid", "7");
    rows.Append(row);
  }
  const AccountDetailPage page = AccountDetailLines(rows, "6051", "其他业务收入");
  ASSERT_EQ(page.lines.size(), 4u);
  EXPECT_EQ(page.lines[0].increase + "/" + page.lines[0].decrease, "50.00/");
  EXPECT_EQ(page.lines[1].increase + "/" + page.lines[1].decrease, "/20.50");
  EXPECT_EQ(page.lines[2].increase + "/" + page.lines[2].decrease, "0.00/");
  EXPECT_EQ(page.lines[3].increase + "/" + page.lines[3].decrease, "0.00/");
  // The key is document ID, bar, kind, the form that AccountDetailDocumentOf takes apart again.
  EXPECT_EQ(page.lines[1].number + " " + page.lines[1].key + " " + page.lines[1].subject_name,
            "2 9|7 其他业务收入");
  // Equals 50 - 20.5 + 0.00000001: the total works on unrounded amounts, and what stands under
  // increase is added by its absolute value. The footer then rounds it to 29.50.
  EXPECT_DOUBLE_EQ(page.total, 29.50000001);
  EXPECT_EQ(
      AccountDetailFooter("<table><tr><td>共2条</td></tr></table>", page.total),
      "<table><tr><td>共2条</td><td>" + std::string(30, ' ') + "</td><td>   合计：29.50</td></tr></table>");
}

// The number of parts is judged before their content: one or three parts give the missing-ID
// error, while two parts with an empty kind, a non-numeric ID or an ID of 0 give the not-a-number
// error. On an error both document fields stay empty.
TEST(BusinessSummaryRulesTest, ADetailKeyOpensItsDocumentOnlyWhenBothPartsAreNumbers) {
  struct Case {
    const char* key;
    const char* kind;
    const char* id;
    std::string_view error;
  } cases[] = {
      {"8123|7", "7", "8123", {}},
      {"8123|", "", "", kAccountDetailIdNotNumberText},
      {"abc|7", "", "", kAccountDetailIdNotNumberText},
      {"0|7", "", "", kAccountDetailIdNotNumberText},
      {"8123", "", "", kAccountDetailIdMissingText},
      {"1|2|3", "", "", kAccountDetailIdMissingText},
      {"", "", "", kAccountDetailIdMissingText},
  };
  for (const Case& c : cases) {
    const AccountDetailDocument document = AccountDetailDocumentOf(c.key);
    EXPECT_EQ(document.kind_id, c.kind) << c.key;
    EXPECT_EQ(document.document_id, c.id) << c.key;
    EXPECT_EQ(document.error, c.error) << c.key;
  }
}

}  // namespace
}  // namespace vz
