// Formula commissions of a month against the built host and a fresh company database: repair-intake
// formulas over the clerk's orders with quota and profit, sales formulas read as terms, and formulas
// the server must not run.
#include "client/staff/commission_formula.h"

#include "client/documents/record_helpers.h"
#include "client/documents/table_gateway.h"
#include "client/shell/testing/desk_host.h"
#include "common/text.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// The database is seeded once for the suite, and the tests only read it, so their order does not
// matter. Each staff member has one scheme at most and documents of their own, whose IDs start
// with the staff ID (98101 belongs to 981). A new case should take a new staff ID, since another
// document under an existing one changes the sums expected there.
class CommissionFormulaTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // The base class comes first because it provides host_, which the next step asks for its
  // problem.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // The rows sit on the edges of the rules: orders at 2024-03-31 18:30 and 2024-04-01 00:00 lie
    // on both sides of the month's end, and charges of 5000 and 6000 lie on and above the quota.
    // The sales of 984 to 987 leave WGRQ blank, so they count only because sales are read by RQ,
    // whatever date column the caller names.
    SeedCompanyDatabase({
        "insert into tcgs (ID, BH, MC, GSMX) values "
        "(9801, 'commission_formula', '接机2%', '<人员类别:受理员_维修>*<收费金额>*0.02'), "
        "(9802, 'commission_formula', '定额', '<人员类别:受理员_维修>*<维修定额*5000>*<收费金额>*0.05'), "
        "(9803, 'commission_formula', '销售', '<人员类别:受理员_销售>+<维修定额>×10000+<收用户费>×3%'), "
        "(9804, 'commission_formula', '直提', '<人员类别:受理员_销售>+<直提金额>×200+<收用户费>×3%'), "
        "(9805, 'commission_formula', '无百分号', '<人员类别:受理员_销售>+<收用户费>×5'), "
        "(9806, 'commission_formula', '字母', '<人员类别:受理员_维修>*<收费金额>*abc'), "
        "(9807, 'commission_formula', '维修员', '<人员类别:维修员>*<收费金额>*0.1'), "
        "(9808, 'commission_formula', '利润', '<人员类别:受理员_维修>*<利润>*0.1'), "
        "(9809, 'commission_formula', '混合', "
        "'<人员类别:受理员_维修>*<收费金额>*0.02+<人员类别:维修员>*100'), "
        "(9810, 'commission_formula', '检查材料', '<人员类别:受理员_维修>*(<检查费>+<材料费>)*0.5')",
        "insert into ygsj (ID, BH, MC, XS, TCID) values (981, 'F1', '一', '假', '9801'), "
        "(982, 'F2', '二', '假', '9802'), (983, 'F3', '三', '假', '9802'), (984, 'F4', '四', '假', '9803'), "
        "(985, 'F5', '五', '假', '9803'), (986, 'F6', '六', '假', '9804'), (987, 'F7', '七', '假', '9805'), "
        "(988, 'F8', '八', '假', '9806'), (989, 'F9', '九', '假', '9807'), (990, 'F10', '十', '假', ''), "
        "(991, 'F11', '十一', '假', '9808'), (992, 'F12', '十二', '假', '9809'), (993, 'F13', '十三', '假', "
        "'9801'), "
        "(994, 'F14', '十四', '假', '9810')",
        // 981: 600 + 400 in March; an April order, another clerk's and a sale do not count.
        "insert into wxsj (ID, KID, YGID, RQ, WGRQ, HJJE, JCF, CLF) values "
        "(98101, '1', '981', '2024-03-02', '2024-03-01 08:00', '600', '0', '0'), "
        "(98102, '1', '981', '2024-03-02', '2024-03-31 18:30', '400', '0', '0'), "
        "(98103, '1', '981', '2024-03-02', '2024-04-01 00:00', '5000', '0', '0'), "
        "(98104, '3', '981', '2024-03-05', '2024-03-05 10:00', '7000', '0', '0'), "
        "(98201, '1', '982', '2024-03-02', '2024-03-02 10:00', '5000', '0', '0'), "
        "(98301, '1', '983', '2024-03-02', '2024-03-02 10:00', '6000', '0', '0'), "
        "(98401, '3', '984', '2024-03-03', '', '8000', '0', '0'), "
        "(98501, '3', '985', '2024-03-03', '', '12000', '0', '0'), (98502, '3', '985', '2024-03-31 20:00', "
        "'', '8000', '0', '0'), "
        "(98601, '3', '986', '2024-03-03', '', '50000', '0', '0'), "
        "(98701, '3', '987', '2024-03-03', '', '1000', '0', '0'), "
        "(98801, '1', '988', '2024-03-02', '2024-03-02 10:00', '1000', '0', '0'), "
        "(98901, '1', '989', '2024-03-02', '2024-03-02 10:00', '1000', '0', '0'), "
        "(99201, '1', '992', '2024-03-02', '2024-03-02 10:00', '1000', '0', '0'), "
        "(99301, '1', '993', '2024-04-30', '2024-04-30 17:00', '500', '0', '0'), "
        "(99401, '1', '994', '2024-03-02', '2024-03-02 10:00', '0', '30', '70.5')",
        // 991: (150 − 100) × |−2| + (80 − 60) × 1; a line without a cost price adds nothing, and neither
        // does a request still waiting for its part or a line whose new part was given back (退新).
        "insert into wxmx (DJID, KID, YGID, RQ, DJ, CBDJ, SL, XSL, TDWID) values "
        "('99101', '1', '991', '2024-03-04', '150', '100', '-2', '', ''), ('99101', '1', '991', '2024-03-04', "
        "'80', '60', '1', '', ''), "
        "('99101', '1', '991', '2024-03-04', '500', '0', '1', '', ''), ('99102', '1', '991', '2024-02-28', "
        "'500', '100', '1', '', ''), "
        "('99101', '1', '991', '2024-03-04', '150', '100', '0', '-1', '1'), "
        "('99101', '1', '991', '2024-03-04', '150', '100', '-1', '', '5')",
    });
  }

  void SetUp() override { SetUpAsAdministrator(); }

  // The year is fixed at 2024, the year of the seeded documents, so a case gives only what differs
  // from March counted by WGRQ.
  static std::string Commission(const char* staff, int month = 3, const char* field = "WGRQ") {
    return ComputeFormulaCommissions(GetTableGateway(), staff, field, 2024, month);
  }
};

// The expected values follow from the seed: 6000 × 0.05 is 300 for the passed quota, (100 + 20) ×
// 0.1 is 12 for the parts profit, and (30 + 70.5) × 0.5 is 50.25 for the fees. The April order of
// 993 lies before the text bound "2024-04-31 23:59".
TEST_F(CommissionFormulaTest, RepairIntakeFormulaCountsTheClerksOrdersOfTheCalendarMonth) {
  const struct {
    const char* what;
    const char* staff;
    int month;
    double value;
  } cases[] = {
      {"2% of 1000", "981", 3, 20},
      {"quota 5000 reached exactly counts 0", "982", 3, 0},
      {"quota 5000 passed", "983", 3, 300},
      {"parts profit of the month's lines", "991", 3, 12},
      {"the technician token counts 0 in a clerk's formula", "992", 3, 20},
      {"the 30th of a 30-day month", "993", 4, 10},
      {"inspection and material fees", "994", 3, 50.25},
  };
  for (const auto& c : cases) {
    const std::string value = Commission(c.staff, c.month);
    // Checked apart from the number because an empty text also counts 0, and the quota case
    // expecting 0 would then pass on a failed evaluation.
    EXPECT_FALSE(value.empty()) << c.what;
    EXPECT_DOUBLE_EQ(FiniteLeadingNumber(value), c.value) << c.what << ": " << value;
  }
  // Formatted here because the server's text need not carry two decimals.
  EXPECT_EQ(FormatFixed(FiniteLeadingNumber(Commission("981")), 2), "20.00");
  // Counted by RQ all three orders fall in March: 600 + 400 + 5000 is 6000, and 2% of that is 120.
  EXPECT_DOUBLE_EQ(FiniteLeadingNumber(Commission("981", 3, "RQ")), 120)
      << "by intake date the April completion counts too";
}

// For 985 the sales of 12000 and 8000 add up to 20000, which passes the quota of 10000; the second
// one, at 20:00 on the 31st, also checks the end of the month for RQ. For 987 "×5" means 5 percent
// of 1000.
TEST_F(CommissionFormulaTest, SalesFormulaReadsTermsOverTheMonthsSales) {
  const struct {
    const char* what;
    const char* staff;
    const char* value;
  } cases[] = {
      {"8000 does not pass the 10000 quota", "984", "0"},
      {"3% of 20000", "985", "600.00"},
      {"a fixed amount ends the reading", "986", "200"},
      {"a percentage without its sign keeps its digits", "987", "50.00"},
  };
  // Compared as text because its form shows which way out was taken: a sum has two decimals, while
  // the quota's "0" and the fixed "200" come back without any.
  for (const auto& c : cases) EXPECT_EQ(Commission(c.staff), c.value) << c.what;
}

TEST_F(CommissionFormulaTest, NoMoneyWithoutAnEvaluableClerkFormula) {
  // The scheme of 989 holds neither marker, so neither branch runs and the result stays empty
  // without a message.
  EXPECT_EQ(Commission("989"), "") << "a technician formula means nothing to the wage run";
  EXPECT_EQ(Commission("990"), "") << "no scheme";
  // The text contains valid column names but equals none of them, so it is turned away before the
  // first query.
  EXPECT_EQ(Commission("981", 3, "WGRQ>0 or RQ"), "") << "only the four date columns";

  // Set up before the call, because the message box opens during it. The text ends with the
  // formula as it stood after the replacement: 1 for the staff class and 1000 for the charges.
  dialogs.Message(kAnswerOk, QString::fromUtf8(kFormulaRefusedText.data()) + QStringLiteral("1*1000*abc"));
  EXPECT_EQ(Commission("988"), "") << "letters left after the replacement are not sent";
}

}  // namespace
}  // namespace vz
