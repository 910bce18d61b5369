// What the work orders' goods reports and a work order's print show of its part lines, against the
// built host and a fresh company database: an order holding a typed line, a request still waiting for
// its part and a line whose new part was given back, stored as the editor and the parts steps store
// them. Each figure must be what the order itself counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "client/reports/print_fields.h"
#include "client/reports/print_sheet.h"
#include "client/reports/print_template.h"
#include "client/reports/stat_report.h"
#include "client/shell/testing/desk_host.h"
#include "common/hex_literal.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// A work order's template of one detail row: the line's part, quantity and amount.
std::string LinesTemplate(int id) {
  PrintSheet sheet;
  sheet.Resize(1, 3);
  const char* cells[] = {"%编号_pjsj.BH%", "%数量_wxmx.SL%", "%金额_wxmx.JE%"};
  for (int i = 0; i < 3; ++i) {
    sheet.Cell(1, i + 1).text = cells[i];
    sheet.SetColumnWidth(i + 1, 500);
  }
  return "insert into dylb (ID, MC, KID, LBBM, WJM, HLX, BBWB) values (" + std::to_string(id) +
         ", '配件明细', '1', '', 't.frf', '1', " +
         Utf8HexLiteral(WritePrintTemplate(sheet, "{paper:'2',marginTop:'20mm'};")) + ")";
}

class WorkOrderPartFiguresTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into pjsj (ID, BH, MC) values (611, 'P611', '压缩机'), (612, 'P612', '电容'), "
        "(613, 'P613', '铜管')",
        // An outgoing work order stores its lines negative. Its parts' total (CLF) counts the typed
        // line alone: the panel's request waits for its part (no quantity, only the one it waits for)
        // and the lent line's new part was given back (退新).
        "insert into wxsj (ID, KID, BH, RQ, CLF, HJJE) values (3101, '1', 'WX3101', '2024-06-10', 30, 30)",
        "insert into wxmx (ID, DJID, KID, PJID, SL, XSL, DJ, JE, ZT, TDWID, KCSL, RQ, KFID) values "
        "(7201, '3101', '1', '611', -2, 0, 15, -30, '用户结算', '', -2, '2024-06-10', '81'), "
        "(7202, '3101', '1', '612', 0, -1, 50, -50, '用户结算', '1', NULL, '2024-06-10', '81'), "
        "(7203, '3101', '1', '613', -1, 0, 40, -40, '用户结算', '5', -1, '2024-06-10', '81')",
        // A sale of the same part: the goods flow over all kinds reads its lines as stored.
        "insert into wxsj (ID, KID, BH, RQ) values (3102, '3', 'XS3102', '2024-06-10')",
        "insert into wxmx (ID, DJID, KID, PJID, SL, DJ, JE, ZT, RQ, KFID) values "
        "(7204, '3102', '3', '611', -1, 20, -20, '', '2024-06-10', '81')",
        LinesTemplate(81),
    });
  }
  void SetUp() override {
    DeskHostTest::SetUp();
    LogInAsAdministrator();
  }

  // The order's head and what its stored lines add by the part-line rule: the two agree, else the
  // fixture is not the order it stands for.
  void ExpectTheOrderCountsThirty() {
    DataService& data = session_->data_service();
    const RowSet lines = data.SelectRows("select * from wxmx where DJID = '3101' order by ID");
    ASSERT_EQ(lines.GetCount(), 3);
    std::vector<Row> rows;
    for (int i = 1; i <= lines.GetCount(); ++i) rows.push_back(lines.GetItem(i));
    ASSERT_DOUBLE_EQ(TotalsOfPartLines(rows).parts, 30);
    ASSERT_DOUBLE_EQ(FiniteLeadingNumber(data.SelectRow("select CLF from wxsj where ID = 3101").Get("CLF")), 30);
    pieces_ = {};
    for (const Row& row : rows) pieces_[row.Get("PJID")] = PartLineChargedQuantity(row);
  }

  // The report's rows for June 2024, by part code: {quantity, amount}.
  std::map<std::string, std::pair<double, double>> ReportRows(std::string_view key, double* total = nullptr) {
    StatReport report(session_->data_service());
    report.Init(key, {});
    report.Search({{"RQ", "2024-06-01", ""},
                   {"RQ1", "2024-06-30", ""},
                   {"KFID", "", ""},
                   {"PJID", "", ""},
                   {"PJFL", "", ""},
                   {"DWID", "", ""}},
                  50);
    const StatReportPage page = report.LoadPage(1);
    EXPECT_EQ(page.error, "") << key;
    const std::vector<std::string>& keys = report.definition().column_keys;
    const auto column = [&keys](std::string_view name) {
      return std::size_t(std::find(keys.begin(), keys.end(), name) - keys.begin());
    };
    std::map<std::string, std::pair<double, double>> rows;
    for (const std::vector<std::string>& cells : page.rows) {
      auto& [quantity, amount] = rows[cells[column("PJBH")]];
      quantity += FiniteLeadingNumber(cells[column("SL")]);
      amount += FiniteLeadingNumber(cells[column("JE")]);
    }
    if (total) *total = page.total;
    return rows;
  }

  std::map<std::string, double> pieces_;  // by part ID, as the rule counts them
};

TEST_F(WorkOrderPartFiguresTest, TheWorkOrderGoodsReportsCountWhatTheOrderCounts) {
  ExpectTheOrderCountsThirty();
  for (const char* key : {"wxdhz", "wxdmx"}) {
    SCOPED_TRACE(key);
    double total = 0;
    const auto rows = ReportRows(key, &total);
    EXPECT_DOUBLE_EQ(total, 30) << "the page's total is the order's CLF";
    ASSERT_EQ(rows.count("P611"), 1u);
    EXPECT_DOUBLE_EQ(rows.at("P611").first, 2);
    EXPECT_DOUBLE_EQ(rows.at("P611").first, pieces_["611"]);
    EXPECT_DOUBLE_EQ(rows.at("P611").second, 30);
    // The request was not fitted and the part given back was not used: neither counts pieces or money.
    for (const char* part : {"P612", "P613"}) {
      ASSERT_EQ(rows.count(part), 1u) << part << ": the line is listed, with nothing";
      EXPECT_DOUBLE_EQ(rows.at(part).first, 0) << part;
      EXPECT_DOUBLE_EQ(rows.at(part).second, 0) << part;
    }
  }
}

TEST_F(WorkOrderPartFiguresTest, TheGoodsFlowReadsEveryKindsLinesAsStored) {
  // The flow over all kinds sums the stored movement of each line: the order's −2 and the sale's −1.
  const auto rows = ReportRows("hpwlhz");
  ASSERT_EQ(rows.count("P611"), 1u);
  EXPECT_DOUBLE_EQ(rows.at("P611").first, -3);
  EXPECT_DOUBLE_EQ(rows.at("P611").second, -50);
}

TEST_F(WorkOrderPartFiguresTest, AWorkOrderPrintsItsLinesAsTheOrderCountsThem) {
  ExpectTheOrderCountsThirty();
  PrintSheet sheet;
  PrintFields fields(session_->data_service(), session_->settings());
  ASSERT_EQ(fields.Render(sheet, "81", "3101", "2024-6-10"), "");
  ASSERT_EQ(sheet.Rows(), 3);
  const char* const expected[][3] = {{"P611", "2", "30"}, {"P612", "0", "0"}, {"P613", "0", "0"}};
  double printed = 0;
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(sheet.Cell(row, 1).text, expected[row - 1][0]);
    EXPECT_DOUBLE_EQ(FiniteLeadingNumber(sheet.Cell(row, 2).text), FiniteLeadingNumber(expected[row - 1][1]));
    EXPECT_DOUBLE_EQ(FiniteLeadingNumber(sheet.Cell(row, 3).text), FiniteLeadingNumber(expected[row - 1][2]));
    printed += FiniteLeadingNumber(sheet.Cell(row, 3).text);
  }
  EXPECT_DOUBLE_EQ(printed, 30) << "the printed amounts add up to the order's CLF";
}

}  // namespace
}  // namespace vz
