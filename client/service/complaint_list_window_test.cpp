// The complaint handling list offscreen against the built host and a fresh company database: the kind
// check, the records of the range up to 23:59 of the end date, the penalised names, the member filter
// with its total over every page, the total row that opens nothing, opening a record with the right of
// module 2151, and the export.
#include "client/service/complaint_list_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>

#include <filesystem>

#include "client/service/complaint_params.h"
#include "client/service/testing/service_window_test.h"
#include "client/shell/date_texts.h"
#include "client/shell/testing/workbook_cells.h"
#include "common/testing/temp_folder.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::kAnswerOk;

std::string Today() {
  return FormatDateText(LocalNow(), 0);
}

class ComplaintListTest : public testing_support::ServiceWindowTest {
 protected:
  static void SetUpTestSuite() {
    ServiceWindowTest::SetUpTestSuite();
    // Staff 61 and 161 (one ID inside the other), 62 out of the names (no QXZID), acceptor 65. Records:
    // 9001 fines 61 twice, 9002 fines 161 and 62, 9003 fines 61 once at 23:59 today, 9004 fines 61
    // as a complaint, 9005 is outside the range, 9006's acceptor no longer exists.
    const std::string today = Today();
    SeedCompanyDatabase({
        "insert into ygsj (ID, BH, MC, XS, QXZID, YWY) values (61, 'T61', '甲师傅', '假', '真', '假'), "
        "(161, 'T161', '乙师傅', '假', '真', '假'), (62, 'T62', '丙师傅', '假', '假', '假'), "
        "(65, 'K65', '受理员', '假', '真', '真')",
        "insert into ts (ID, KID, BH, RQ, YGID, LB, CSYY, CHYGID, CHMX, CHHJ, CLRQ, BZ) values "
        "(9001, '36', 'FX9001', '" + today + " 08:00', '65', '复修', '原因一', '61 61 ', '10.10 20.20 ', '30.3', '', "
        "'此单由WX1返修'), "
        "(9002, '36', 'FX9002', '" + today + " 09:00', '65', '复修', '原因二', '161 62 ', '5 7 ', '12', '', ''), "
        "(9003, '36', 'FX9003', '" + today + " 23:59', '65', '复修', '原因三', '61 ', '0.70 ', '0.7', '', ''), "
        "(9004, '35', 'TS9004', '" + today + " 07:00', '65', '态度', '原因四', '61 ', '3 ', '3', '', ''), "
        "(9005, '36', 'FX9005', '2001-01-01 10:00', '65', '复修', '过期', '61 ', '100 ', '100', '', ''), "
        "(9006, '36', 'FX9006', '" + today + " 10:00', '9999', '复修', '无受理员', '61 ', '100 ', '100', '', '')",
    });
  }

  void SetUp() override {
    ServiceWindowTest::SetUp();
    if (HasFatalFailure()) return;
    session_->main_values.list_page_size = 100;
  }

  ComplaintListWindow* OpenList(bool reworks, bool complaints, const char* member = nullptr) {
    auto* list = Open<ComplaintListWindow>();
    list->Find<QCheckBox>(QStringLiteral("选择框_返修"))->setChecked(reworks);
    list->Find<QCheckBox>(QStringLiteral("选择框_投诉"))->setChecked(complaints);
    if (member) {
      EXPECT_TRUE(ui::Choose(list, QStringLiteral("组合框1"), QString::fromUtf8(member))) << member;
    }
    return list;
  }
  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // Column 0 (number) of every row after the title, with columns 6 and 7 for the total row.
  static std::vector<std::string> Rows(ui::Window& window) {
    ui::Grid& grid = Grid(window);
    std::vector<std::string> rows;
    for (int row = 1; row < grid.RowCount(); ++row) {
      const QString number = grid.Text(row, 0);
      rows.push_back(number.isEmpty() ? (grid.Text(row, 6) + "=" + grid.Text(row, 7)).toStdString()
                                      : number.toStdString());
    }
    return rows;
  }
};

TEST_F(ComplaintListTest, WithoutAKindNothingIsSearched) {
  ComplaintListWindow* list = OpenList(false, false);
  dialogs.Message(kAnswerOk, QStringLiteral("请选择返修或投诉类型！"));
  list->OnToolbar(ComplaintListWindow::kSearch);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Grid(*list).RowCount(), 1);
}

TEST_F(ComplaintListTest, TheKindsAndMemberSelectTheRecordsAndTheTotalCountsEveryFine) {
  const struct {
    bool reworks, complaints;
    const char* member;
    std::vector<std::string> rows;
  } cases[] = {
      {true, true, nullptr, {"FX9001", "FX9002", "FX9003", "TS9004"}},
      {true, false, nullptr, {"FX9001", "FX9002", "FX9003"}},
      {false, true, nullptr, {"TS9004"}},
      // Twice in one record counts twice; 161 is not 61.
      {true, false, "甲师傅", {"FX9001", "FX9003", "合计:甲师傅=31.00"}},
      {true, true, "甲师傅", {"FX9001", "FX9003", "TS9004", "合计:甲师傅=34.00"}},
      // No record fines him: no total row.
      {false, true, "乙师傅", {}},
  };
  for (const auto& c : cases) {
    ComplaintListWindow* list = OpenList(c.reworks, c.complaints, c.member);
    list->Search();
    EXPECT_EQ(Rows(*list), c.rows) << c.reworks << c.complaints << (c.member ? c.member : "");
    list->Destroy();
  }
  ComplaintListWindow* list = OpenList(true, false);
  list->Search();
  ui::Grid& grid = Grid(*list);
  ASSERT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Text(1, 2), QStringLiteral("受理员"));
  EXPECT_EQ(grid.Text(1, 5), QStringLiteral("返修单"));
  EXPECT_EQ(grid.Text(1, 6), QStringLiteral(" 甲师傅 甲师傅"));
  EXPECT_EQ(grid.Text(2, 6), QStringLiteral(" 乙师傅")) << "a member out of the names adds none";
  EXPECT_EQ(grid.Text(1, 7), QStringLiteral("10.10 20.20 "));
  EXPECT_EQ(grid.Text(1, 9), QStringLiteral("此单由WX1返修"));
  EXPECT_EQ(grid.Text(1, 10), QStringLiteral("9001"));
}

TEST_F(ComplaintListTest, PagesKeepToTheMemberAndEachShowsTheWholeTotal) {
  session_->main_values.list_page_size = 2;
  ComplaintListWindow* list = OpenList(true, true, "甲师傅");
  list->Search();
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"FX9001", "FX9003", "合计:甲师傅=34.00"}));
  auto* footer = list->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  ASSERT_TRUE(ui::ClickLink(*footer, QStringLiteral("page:2")));
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"TS9004", "合计:甲师傅=34.00"}));
}

TEST_F(ComplaintListTest, AComplaintOpensWithItsKindOnlyWithTheComplaintRightAndTheTotalRowOpensNothing) {
  ComplaintListWindow* list = OpenList(false, true, "甲师傅");
  list->Search();
  ui::Grid& grid = Grid(*list);
  ASSERT_EQ(grid.RowCount(), 3);
  ASSERT_TRUE(ui::DoubleClickCell(grid, 2, 6));  // the total row: no window is queued
  EXPECT_TRUE(dialogs.ShownBoxes().empty());

  bool opened = false;
  dialogs.ModalWindow(QStringLiteral("返修投诉"), [&](ui::Window& window) {
    opened = true;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("投述单   制单："));
    EXPECT_EQ(ui::TextOf(&window, QStringLiteral("编辑框_单号")).value_or(QString()), QStringLiteral("TS9004"));
    window.Close();
  });
  ASSERT_TRUE(ui::DoubleClickCell(grid, 1, 0));
  EXPECT_TRUE(opened);

  // A complaint asks the complaint right, as its save does; the rework right is not its.
  const Row administrator = session_->current_staff;
  session_->current_staff.Set("ID", "77");
  session_->current_staff.Set("QX", "#0000=1#2141=0#");
  dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块！"));
  ASSERT_TRUE(ui::DoubleClickCell(grid, 1, 0));
  EXPECT_EQ(dialogs.Pending(), 0);
  session_->current_staff.Set("QX", "#0000=1#2151=0#");
  opened = false;
  dialogs.ModalWindow(QStringLiteral("返修投诉"), [&opened](ui::Window& window) {
    opened = true;
    window.Close();
  });
  ASSERT_TRUE(ui::DoubleClickCell(grid, 1, 0));
  session_->current_staff = administrator;
  EXPECT_TRUE(opened) << "a complaint refused without the rework right";
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ComplaintListTest, TheListExportsToAWorkbook) {
  ComplaintListWindow* list = OpenList(false, true);
  list->Search();
  testing_support::TempFolder folder("complaint_export");
  const std::filesystem::path path = folder.path() / "list.xlsx";
  dialogs.SaveFile(QString::fromStdString(path.string())).Message(kAnswerOk);
  list->OnToolbar(ComplaintListWindow::kExport);
  EXPECT_EQ(dialogs.Pending(), 0);
  const auto cells = testing_support::ReadWorkbook(QString::fromStdString(path.string()));
  EXPECT_EQ(cells.count("A1") ? cells.at("A1") : "", "编号");
  EXPECT_EQ(cells.count("A2") ? cells.at("A2") : "", "TS9004");
  // The shown columns end at 说明; the complaint's key the list opens it by stays out of the sheet.
  EXPECT_EQ(cells.count("J1") ? cells.at("J1") : "", "说明");
  EXPECT_EQ(cells.count("K1") + cells.count("K2"), 0u) << (cells.count("K2") ? cells.at("K2") : "");
}

}  // namespace
}  // namespace vz
