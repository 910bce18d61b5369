// The assessments' limits and statistics against the built host and a fresh company database: the
// settings row made when missing, each window's pair saved beside the other's, and what the informant
// and technician statements count over a small set of orders.
#include "client/staff/assessment_controller.h"

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/testing/desk_host.h"

namespace vz {
namespace {

TEST(AssessmentLimitTest, OnlyWholeNumbersFromZeroAreLimits) {
  const struct {
    const char* typed;
    std::optional<long long> value;
  } cases[] = {{"5", 5},
               {" 30 ", 30},
               {"0", 0},
               {"-3", std::nullopt},
               {"5a", std::nullopt},
               {"", std::nullopt},
               {"1.5", std::nullopt},
               {"5 or 1=1", std::nullopt},
               {"9999999999", std::nullopt},
               {"１２", 12},
               {"　7", 7}};
  for (const auto& c : cases) EXPECT_EQ(ThresholdValue(c.typed), c.value) << c.typed;
}

TEST(AssessmentLimitTest, ACountReadsWithItsShareOfTheBase) {
  const struct {
    const char* count;
    const char* base;
    const char* cell;
  } cases[] = {{"3", "12", "3(25.00%)"}, {"1", "3", "1(33.33%)"}, {"0", "0", "0(0.00%)"}, {"2", "", "2(200.00%)"}};
  for (const auto& c : cases) EXPECT_EQ(AssessmentRateCell(c.count, c.base), c.cell) << c.count << "/" << c.base;
}

DateTime Day(int day) {
  return DateTime{2024, 5, day};
}

class AssessmentControllerTest : public testing_support::DeskHostTest<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    std::string orders =
        "insert into wxsj (ID, KID, YGID, MDID, HHZT, WXYGH, PGRQ, WGRQ, YZBM, KHLX, DQPP) values "
        // Informant 6101: eight orders done exactly at the limit, two still in repair (no completion and
        // the zero date), three past 5 minutes (one of them past 5 hours too), a cancelled late one, one
        // before the period and one of another kind.
        "(6201, '1', '6101', '1', '已完工', '2024-05-10 08:00', '2024-05-10 08:00', '2024-05-10 08:05', '2', "
        "'电话', '海尔'), "
        "(6202, '1', '6101', '1', '已完工', '2024-05-10 08:00', '2024-05-10 08:00', '2024-05-10 08:06', '1', "
        "'上门', '格力'), "
        "(6203, '1', '6101', '1', '已完工', '2024-05-10 08:00', '2024-05-10 08:00', '2024-05-10 08:06', '1', "
        "'电话', '海尔'), "
        "(6204, '1', '6101', '1', '已完工', '2024-05-10 08:00', '2024-05-10 08:00', '2024-05-10 14:01', '1', "
        "'电话', '格力'), "
        "(6205, '1', '6101', '1', '在修', '2024-05-11 08:00', '2024-05-11 08:00', '', '1', '电话', '格力'), "
        "(6215, '1', '6101', '1', '在修', '2024-05-11 08:00', '2024-05-11 08:00', '0000-00-00 00:00', '1', "
        "'电话', '格力'), "
        "(6206, '1', '6101', '1', '取消', '2024-05-11 08:00', '2024-05-11 08:00', '2024-05-12 08:00', '1', "
        "'电话', '格力'), "
        "(6207, '1', '6101', '1', '已完工', '2024-04-30 08:00', '2024-04-30 08:00', '2024-05-02 08:00', '1', "
        "'电话', '格力'), "
        "(6208, '2', '6101', '1', '已完工', '2024-05-10 08:00', '2024-05-10 08:00', '2024-05-10 20:00', '1', "
        "'电话', '格力'), "
        // Informant 6102: every order cancelled, in another store.
        "(6209, '1', '6102', '2', '取消', '2024-05-10 08:00', '2024-05-10 08:00', '2024-05-10 20:00', '1', "
        "'电话', '格力')";
    for (int id = 6210; id <= 6214; ++id) {
      orders += ", (" + std::to_string(id) +
                ", '1', '6101', '1', '已完工', '2024-05-12 08:00', '2024-05-12 08:00', '2024-05-12 08:05', '', "
                "'上门', '美的')";
    }
    SeedCompanyDatabase({
        "insert into ygsj (ID, BH, MC, QXZID) values (6101, 'I1', '孙信息', '假'), (6102, 'I2', '周信息', '假'), "
        "(6103, 'T1', '陈师傅', '真'), (6104, 'T2', '刘_师傅', '真')",
        orders,
        // Technicians: 6103 on every order, 6104 beside him on 6202 and 6204.
        "insert into wxyg (DJID, YGID) select ID, '6103' from wxsj where ID between 6201 and 6215",
        "insert into wxyg (DJID, YGID) values ('6202', '6104'), ('6204', '6104')",
    });
  }

  void SetUp() override { SetUpAsAdministrator(); }

  // Every row of the statement, as the grid shows them.
  std::vector<std::vector<std::string>> Rows(const std::string& sql, const AssessmentCells& cells, int page = 1,
                                             int page_size = 100) {
    PageState state;
    state.SetPageSize(page_size);
    state.SetSql(sql);
    const AssessmentPage shown = LoadAssessmentPage(session_->data_service(), state, page, cells);
    EXPECT_EQ(shown.error, "");
    return shown.rows;
  }
  std::string Stored() {
    return session_->data_service().SelectRow("select SZ from sysinfo where BH = 'chaoqilv'").Get("SZ");
  }
};

using Table = std::vector<std::vector<std::string>>;

TEST_F(AssessmentControllerTest, TheLimitsRowIsMadeOnceAndEachWindowSavesOnlyItsPair) {
  DataService& data = session_->data_service();
  TableGateway gateway(session_->data_client());
  std::string error;
  Row informant = LoadAssessmentThresholds(data, gateway, kAssessmentKey, error);
  EXPECT_EQ(error, "");
  EXPECT_GT(informant.GetID(), 0);
  EXPECT_EQ(Stored(), "5,5,5,5");
  EXPECT_EQ(informant.Get("csl1"), "5");
  EXPECT_EQ(informant.Get("csl4"), "5");
  Row technician = LoadAssessmentThresholds(data, gateway, kAssessmentKey, error);
  EXPECT_EQ(technician.GetID(), informant.GetID());
  // The informant window of another desk, opened now.
  Row other_informant = LoadAssessmentThresholds(data, gateway, kAssessmentKey, error);
  EXPECT_EQ(data.SelectRow("select count(*) as N from sysinfo where BH = 'chaoqilv'").Get("N"), "1");

  EXPECT_EQ(SaveAssessmentThresholds(data, gateway, informant, ThresholdPair::kInformant, "30", "48"), "");
  EXPECT_EQ(Stored(), "30,48,5,5");
  EXPECT_EQ(informant.Get("csl1"), "30");
  // The technician window opened before that save; its own save keeps the informant pair as stored.
  EXPECT_EQ(SaveAssessmentThresholds(data, gateway, technician, ThresholdPair::kTechnician, " 7", "9 "), "");
  EXPECT_EQ(Stored(), "30,48,7,9");
  // The other desk's informant window still shows 5 and 5: changing either limit refuses its save.
  for (const auto& [first, second] : {std::pair{"12", "5"}, {"5", "12"}}) {
    EXPECT_EQ(SaveAssessmentThresholds(data, gateway, other_informant, ThresholdPair::kInformant, first, second),
              kThresholdChangedText)
        << first << "," << second;
  }
  EXPECT_EQ(Stored(), "30,48,7,9");
  EXPECT_EQ(SaveAssessmentThresholds(data, gateway, informant, ThresholdPair::kInformant, "31", "48"), "")
      << "saved again";
  EXPECT_EQ(Stored(), "31,48,7,9");

  for (const auto& [first, second] : {std::pair{"-3", "5"}, {"5a", "5"}, {"5", ""}, {"5", "1'"}}) {
    EXPECT_EQ(SaveAssessmentThresholds(data, gateway, informant, ThresholdPair::kInformant, first, second),
              kThresholdInvalidText)
        << first << "," << second;
  }
  Row unknown;
  EXPECT_EQ(SaveAssessmentThresholds(data, gateway, unknown, ThresholdPair::kInformant, "1", "1"),
            kThresholdRowMissingText);
  EXPECT_EQ(Stored(), "31,48,7,9");
  // Put back for the suite's other tests, behind the desk's back.
  SeedCompanyDatabase({"update sysinfo set SZ = '5,5,5,5' where BH = 'chaoqilv'"});
}

TEST_F(AssessmentControllerTest, InformantsCountValidAndLateOrdersOfThePeriod) {
  InformantAssessmentFilter filter;
  filter.scope = {Day(1), Day(31)};
  // ID, name, points, valid, overtime past 5 minutes, overdue past 5 hours.
  EXPECT_EQ(Rows(InformantAssessmentSql(filter), InformantAssessmentCells),
            (Table{{"", "孙信息", "6", "9", "3(33.33%)", "1(11.11%)", "6101"},
                   {"", "周信息", "1", "0", "0(0.00%)", "0(0.00%)", "6102"}}));
  // Completed after the period's last day: out. With a limit of 0 minutes every measured order is late;
  // the orders still in repair are neither valid nor late.
  filter.scope.end = Day(11);
  filter.overtime_minutes = 0;
  EXPECT_EQ(Rows(InformantAssessmentSql(filter), InformantAssessmentCells)[0],
            (std::vector<std::string>{"", "孙信息", "5", "4", "4(100.00%)", "1(25.00%)", "6101"}));
  // The second page holds only the second informant.
  filter.scope.end = Day(31);
  EXPECT_EQ(Rows(InformantAssessmentSql(filter), InformantAssessmentCells, 2, 1),
            (Table{{"", "周信息", "1", "0", "0(0.00%)", "0(0.00%)", "6102"}}));
  // A store, and an operator held to his own row.
  filter.scope.store_id = 2;
  EXPECT_EQ(Rows(InformantAssessmentSql(filter), InformantAssessmentCells).size(), 1u);
  EXPECT_EQ(Rows(InformantAssessmentSql(filter), InformantAssessmentCells)[0][1], "周信息");
  filter.scope.own_staff_id = 6101;
  EXPECT_EQ(Rows(InformantAssessmentSql(filter), InformantAssessmentCells)[0][1], "孙信息");
}

TEST_F(AssessmentControllerTest, TechniciansCountEachOrderTheyWorkedOnWithStateAndBrands) {
  TechnicianAssessmentFilter filter;
  filter.scope = {Day(1), Day(31)};
  filter.first_hours = 0;
  filter.second_hours = 5;
  // 6103: nine valid orders (not the two cancelled ones, not the two still in repair, not the one
  // dispatched in April, not the one of another kind), only 6204 past 0 and past 5 hours. 6104: his two orders. No state and no brand: a zero
  // count, an empty column.
  EXPECT_EQ(Rows(TechnicianAssessmentSql(filter), TechnicianAssessmentCells),
            (Table{{"", "陈师傅", "9", "0(0.00%)", "1(11.11%)", "1(11.11%)", "", "6103"},
                   {"", "刘_师傅", "2", "0(0.00%)", "1(50.00%)", "1(50.00%)", "", "6104"}}));
  EXPECT_EQ(TechnicianStateCaption(filter), "录单状态");
  EXPECT_EQ(TechnicianBrandCaption(filter), "品牌");

  filter.state = "电话";
  filter.brands = {"格力", "海尔"};
  EXPECT_EQ(TechnicianStateCaption(filter), "电话");
  EXPECT_EQ(TechnicianBrandCaption(filter), ",格力,海尔");
  // 6103: state 电话 on 6201, 6203, 6204 and the cancelled 6206 and 6209, its rate over the brands'
  // count; the brands on the valid 6201 to 6204.
  EXPECT_EQ(Rows(TechnicianAssessmentSql(filter), TechnicianAssessmentCells),
            (Table{{"", "陈师傅", "9", "5(125.00%)", "1(11.11%)", "1(11.11%)", "4", "6103"},
                   {"", "刘_师傅", "2", "1(50.00%)", "1(50.00%)", "1(50.00%)", "2", "6104"}}));

  // Names match literally: "_" is no wildcard.
  filter.name = " _师 ";
  EXPECT_EQ(Rows(TechnicianAssessmentSql(filter), TechnicianAssessmentCells).size(), 1u);
  filter.name = "陈_";
  EXPECT_TRUE(Rows(TechnicianAssessmentSql(filter), TechnicianAssessmentCells).empty());
  // An operator held to his own row: the store does not count, the name filter still does.
  filter.name = "";
  filter.scope.store_id = 2;
  filter.scope.own_staff_id = 6104;
  const Table own = Rows(TechnicianAssessmentSql(filter), TechnicianAssessmentCells);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0][7], "6104");
  filter.name = "陈";
  EXPECT_TRUE(Rows(TechnicianAssessmentSql(filter), TechnicianAssessmentCells).empty());
}

}  // namespace
}  // namespace vz
