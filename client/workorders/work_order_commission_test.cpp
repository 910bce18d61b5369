// Commission formulas evaluated against the built host and a fresh company database: the placeholders
// of the order, the services, the parts profit and the monthly quota, and the formulas that fail.
#include "client/workorders/work_order_commission.h"

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

TEST(CommissionRulesTest, QuotaMonthEndsBeforeTheFirstDayOfTheNextMonth) {
  EXPECT_EQ(QuotaMonthRange(2020, 4), std::make_pair(std::string("2020-04-01"), std::string("2020-05-01")));
  EXPECT_EQ(QuotaMonthRange(2020, 12), std::make_pair(std::string("2020-12-01"), std::string("2021-01-01")));
}

TEST(CommissionRulesTest, TheFirstQuotaPlaceholderGivesItsAmount) {
  const auto quota = FindQuotaPlaceholder("1+<维修定额*5000>*2+<维修定额*100>");
  ASSERT_TRUE(quota.has_value());
  EXPECT_DOUBLE_EQ(quota->first, 5000);
  EXPECT_EQ(quota->second, "维修定额*5000");
  EXPECT_FALSE(FindQuotaPlaceholder("1+<维修定额*5000").has_value());
  EXPECT_FALSE(FindQuotaPlaceholder("1+2").has_value());
}

TEST(CommissionRulesTest, LeftOverPlaceholdersBecomeZero) {
  EXPECT_EQ(ClearPlaceholders("<a>*2+<b>+<a>"), "0*2+0+0");
  EXPECT_EQ(ClearPlaceholders("1+<a"), "1+<a");
  EXPECT_EQ(ClearPlaceholders("1>2+<x>"), "1>2+0");
}

class CommissionTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    const char* const statements[] = {
        "insert into fwxm (ID, BH, MC, JE, FWTC) values (501, 'F01', '上门费', '100', '7'), "
        "(502, 'F02', '检测费', '50', '3')",
        "insert into pjkc (PJID, KFID, Qty, Price) values ('601', '4', 10, 60), ('602', '4', 10, 30)",
        // Charged amounts of technician 901 around April 2020.
        "insert into wxsj (ID, KID, HJJE, WXYID, WGRQ) values "
        "(2001, '1', 3000, '901', '2020-04-01 08:00'), "
        "(2002, '1', 2000, '902 901', '2020-04-30 18:45'), "
        "(2003, '1', 700, '901', '2020-05-01 00:00'), "
        "(2004, '1', 900, '901', '2020-03-31 23:59'), "
        "(2005, '1', 400, '9011', '2020-04-10 10:00')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    evaluator_ =
        std::make_unique<CommissionEvaluator>(session_->data_service(), GetTableGateway(),
                                              [this](const std::string& text) { shown_.push_back(text); });
    facts_.part_keys = {"BH", "SL", "DJ", "JE"};
    facts_.parts = {{"", "编号", "数量", "单价", "金额", "id"}};
    facts_.services = {{"No", "编号", "服务名称", "结算方式", "服务费", "备注", "ID"}};
    facts_.technician_rows = 1;
    facts_.year = 2020;
    facts_.month = 4;
    facts_.warehouse_id = "4";
  }

  std::string Evaluate(std::string formula, std::string_view staff = "901") {
    return evaluator_->Evaluate(formula, facts_, staff);
  }
  void AddService(const char* id, const char* amount) {
    facts_.services.push_back({"1", "", "", "用户结算", amount, "", id});
  }

  std::unique_ptr<CommissionEvaluator> evaluator_;
  CommissionFacts facts_;
  std::vector<std::string> shown_;
};

TEST_F(CommissionTest, OrderValuesAndServiceFeesFillTheFormula) {
  facts_.order_values = {"保内", "", "海尔"};
  AddService("501", "100");
  AddService("502", "50");
  std::string formula = "<人员类别:维修员>*<保内>*20+<服务费用>*0.1";
  EXPECT_EQ(evaluator_->Evaluate(formula, facts_, "901"), "35.00");
  EXPECT_EQ(formula, "1*1*20+150.00*0.1");
  // A value the order does not have is cleared to 0, and a zero result is a failure.
  EXPECT_EQ(Evaluate("<人员类别:维修员>*<过保>*10"), "error:1*0*10");
  EXPECT_EQ(Evaluate("<人员类别:维修员>*<海尔>*<协作人员:1>*<直提金额>*3"), "3.00");
  EXPECT_EQ(Evaluate("<人员类别:维修员>*<协作人员:2>*3"), "error:1*0*3");
  EXPECT_TRUE(shown_.empty());
}

TEST_F(CommissionTest, WithoutTheTechnicianMarkerNothingIsEvaluated) {
  std::string formula = "<保内>*20";
  EXPECT_EQ(evaluator_->Evaluate(formula, facts_, "901"), "error:还没有选择[人员类别]：<保内>*20");
  EXPECT_EQ(formula, "<保内>*20");
}

TEST_F(CommissionTest, AServiceListedTwiceCountsTwiceInFeesAndOnceInCommission) {
  AddService("501", "100");
  AddService("501", "100");
  AddService("", "1000");  // an empty line counts nowhere
  EXPECT_EQ(Evaluate("<人员类别:维修员>*<服务费用>"), "200.00");
  EXPECT_EQ(Evaluate("<人员类别:维修员>*<服务提成>"), "7.00");
  AddService("502", "50");
  EXPECT_EQ(Evaluate("<人员类别:维修员>*<服务提成>"), "10.00");
}

TEST_F(CommissionTest, PartsSoldBelowCostAddNoProfit) {
  // 601 costs 60: two sold for 200 earn 80; 602 costs 30: one sold for 10 loses 20, which counts 0.
  facts_.parts.push_back({"", "P01", "2", "100", "200", "601"});
  facts_.parts.push_back({"", "P02", "1", "10", "10", "602"});
  facts_.parts.push_back({"", "", "", "", "", ""});
  std::string formula = "<人员类别:维修员>*<利润>";
  EXPECT_EQ(evaluator_->Evaluate(formula, facts_, "901"), "80.00");
  EXPECT_EQ(formula, "1*80");
  // A part without stock in the warehouse costs nothing.
  facts_.warehouse_id = "5";
  EXPECT_EQ(Evaluate("<人员类别:维修员>*<利润>"), "210.00");
}

TEST_F(CommissionTest, TheMonthlyQuotaCountsTheWholeMonthAndMustBeExceeded) {
  // April 2020: 3000 on the 1st and 2000 late on the 30th; neither March's nor May's order counts, nor
  // technician 9011's.
  EXPECT_EQ(Evaluate("<人员类别:维修员>*(1+<维修定额*5000>)"), "1.00");
  EXPECT_EQ(Evaluate("<人员类别:维修员>*(1+<维修定额*4999>)"), "2.00");
  EXPECT_EQ(Evaluate("<人员类别:维修员>*(1+<维修定额*4999>)", "902"), "1.00");
  facts_.month = 5;
  EXPECT_EQ(Evaluate("<人员类别:维修员>*(1+<维修定额*699>)"), "2.00");
}

// Typed fields and cells go in as the numbers their save reads (full-width digits and blanks too); one
// that is no number counts nothing, as in the totals, and its save is refused naming the field.
TEST_F(CommissionTest, MoneyGoesInAsTheSaveReadsItAndOnlyArithmeticIsSent) {
  facts_.charged = "１２０";
  facts_.check_fee = "";
  facts_.material_fee = "　30";
  std::string formula = "<人员类别:维修员>*<收费金额>*0.5+<检查费>+<材料费>";
  EXPECT_EQ(evaluator_->Evaluate(formula, facts_, "901"), "90.00");
  EXPECT_EQ(formula, "1*120*0.5+0+30");
  facts_.charged = "120abc";
  formula = "<人员类别:维修员>*<收费金额>*0.5+<材料费>";
  EXPECT_EQ(evaluator_->Evaluate(formula, facts_, "901"), "30.00");
  EXPECT_EQ(formula, "1*0*0.5+30");
  AddService("501", "１００");
  AddService("502", "1,000");
  EXPECT_EQ(Evaluate("<人员类别:维修员>*<服务费用>"), "100.00");
  // 601 costs 60: two typed as "２" sold for "２００" earn 80.
  facts_.parts.push_back({"", "P01", "２", "１００", "２００", "601"});
  EXPECT_EQ(Evaluate("<人员类别:维修员>*<利润>"), "80.00");
  // Anything but numbers and arithmetic fails without reaching the server.
  EXPECT_EQ(Evaluate("<人员类别:维修员>*sleep(3)"), "error:1*sleep(3)");
  EXPECT_EQ(Evaluate("<人员类别:维修员>*1;drop table wxsj"), "error:1*1;drop table wxsj");
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(session_->data_service().SelectRow("select count(*) as n from wxsj").Get("n"), "5");
}

TEST_F(CommissionTest, SchemesAreReadForTheListedStaffOnly) {
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  ASSERT_TRUE(db.Execute("insert into tcgs (ID, MC, GSMX) values (71, '标准', '<人员类别:维修员>*5')"));
  ASSERT_TRUE(
      db.Execute("insert into ygsj (ID, BH, MC, TCID) values (951, 'Y51', '甲', '71'), "
                 "(952, 'Y52', '乙', ''), (953, 'Y53', '丙', '71')"));
  const RowSet schemes = evaluator_->Schemes({"951", "952", "x' or '1'='1"});
  ASSERT_EQ(schemes.GetCount(), 1);
  EXPECT_EQ(schemes.GetItem(1).Get("ID"), "951");
  EXPECT_EQ(schemes.GetItem(1).Get("GSMX"), "<人员类别:维修员>*5");
  EXPECT_EQ(evaluator_->Schemes({}).GetCount(), 0);
}

}  // namespace
}  // namespace vz
