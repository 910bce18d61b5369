// The batch operations window's printing: the output sheet built from copies of a template without a
// display, and the window offscreen against the built host and a fresh company database (its right,
// its refusals, one preview of the ticked orders in grid order, the remembered template).
#include <QComboBox>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "client/reports/print_template.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/workorders/batch_operations_window.h"
#include "client/workorders/batch_print_controller.h"
#include "common/ini_file.h"
#include "common/testing/command_output.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::Q;

// The sheet starts with one empty row, so a two-row source lands at rows 2 and 4 and the output
// ends at row 5.
TEST(BatchPrintSheetTest, EachCopyKeepsTheTemplatesCellsHeightsAndMergesBelowTheLast) {
  PrintSheet source;
  source.Resize(2, 3);
  source.SetColumnWidth(2, 420);
  source.SetRowHeight(1, 90);
  source.settings().orientation = 1;
  source.settings().margin_left = 150;
  SheetCell& title = source.Cell(1, 1);
  title.text = "标题";
  title.font_size = 32;
  title.font_attributes = kSheetBold;
  title.alignment = SheetAlignment::kCentre;
  title.text_colour = 0x0000ff;
  title.background_colour = 0xeeeeee;
  title.borders = kEdgeTop | kEdgeLeft;
  // The merge must move with its copy: top 1 becomes 1 + 2 - 1 = 2 in the first copy and 1 + 4 - 1
  // = 4 in the second.
  source.Merge({1, 1, 1, 2});
  source.Cell(2, 3).text = "尾";

  PrintSheet output = StartBatchSheet(source);
  EXPECT_EQ(output.Rows(), 1);
  EXPECT_EQ(output.Columns(), 3);
  EXPECT_EQ(output.ColumnWidth(2), 420);
  EXPECT_EQ(output.settings().orientation, 1);
  EXPECT_EQ(output.settings().margin_left, 150);
  EXPECT_EQ(AppendSheetCopy(output, source), 2);
  EXPECT_EQ(AppendSheetCopy(output, source), 4);
  EXPECT_EQ(output.Rows(), 5);
  for (int first : {2, 4}) {
    SCOPED_TRACE(first);
    const SheetCell& copied = output.Cell(first, 1);
    EXPECT_EQ(copied.text, "标题");
    EXPECT_EQ(copied.font_size, 32);
    EXPECT_EQ(copied.font_attributes, kSheetBold);
    EXPECT_EQ(copied.alignment, SheetAlignment::kCentre);
    EXPECT_EQ(copied.text_colour, 0x0000ff);
    EXPECT_EQ(copied.background_colour, 0xeeeeee);
    EXPECT_EQ(copied.borders, kEdgeTop | kEdgeLeft);
    EXPECT_EQ(output.RowHeight(first), 90);
    EXPECT_TRUE(output.IsMergedRight(first, 1));
    // The row under each heading has no merge in the source, so a shift that is off by one row
    // would show here.
    EXPECT_FALSE(output.IsMergedRight(first + 1, 1));
    EXPECT_EQ(output.Cell(first + 1, 3).text, "尾");
  }
}

// Writes two uppercase digits per byte, so 0x2C gives "2C". The unsigned char keeps bytes of 0x80
// and above, as in UTF-8 text, from becoming negative indexes into the digit table.
std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const unsigned char c : bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// A work-order template: the order's number merged over two columns, a detail row of the order's
// lines, and a closing row.
std::string OrderTemplate(int id) {
  PrintSheet sheet;
  sheet.Resize(3, 2);
  sheet.Cell(1, 1).text = "%单号_wxsj.BH%";
  sheet.Cell(1, 1).font_attributes = kSheetBold;
  sheet.Merge({1, 1, 1, 2});
  sheet.Cell(2, 1).text = "%名称_pjsj.MC%";
  sheet.Cell(2, 2).text = "%数量_wxmx.SL%";
  sheet.Cell(3, 1).text = "完";
  // Build reads HLX as the number of the detail row, so '2' must stay in step with the row that
  // holds the line placeholders above. The template text goes in as a hex literal because it
  // contains quotes of its own.
  return "insert into dylb (ID, MC, KID, LBBM, WJM, HLX, BBWB) values (" + std::to_string(id) + ", '批量" +
         std::to_string(id) + "', '1', '', 'b.frf', '2', _utf8mb4 X'" +
         Hex(WritePrintTemplate(sheet, "{paper:'2'};")) + "')";
}

// The company data is seeded once and shared by the tests of the suite, while login and windows
// belong to a single test. A test that needs to delete a row therefore inserts its own.
class BatchPrintTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // The quantities are stored negative, and the filled sheets are expected to show them without
    // the sign. Template 962 has an empty BBWB, which takes Build into its unreadable-template
    // branch.
    SeedCompanyDatabase({
        "insert into pjsj (ID, BH, MC) values (621, 'P621', '压缩机'), (622, 'P622', '电容'), (623, 'P623', "
        "'风扇')",
        // Three waiting orders, each with a line of its own; 2103 with two.
        "insert into wxsj (ID, KID, BH, KHXM, HHZT, BX, DYCS) values (2101, '1', 'WX2101', '甲', '待修', "
        "'保内', 0), (2102, '1', 'WX2102', '乙', '待修', '保内', 0), (2103, '1', 'WX2103', '丙', '待修', "
        "'保内', 0)",
        "insert into wxmx (DJID, PJID, SL, ZT) values ('2101', '621', -1, ''), ('2102', '622', -2, ''), "
        "('2103', '623', -3, ''), ('2103', '621', -4, '')",
        OrderTemplate(961),
        "insert into dylb (ID, MC, KID, LBBM, WJM, HLX, BBWB) values (962, '旧式', '1', '', 'o.frf', '0', '')",
    });
  }
  void SetUp() override {
    DeskHostTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // login would run on a half-prepared fixture.
    if (HasFatalFailure()) return;
    LogInAsAdministrator(true);
  }
  void TearDown() override {
    // Tests may destroy windows themselves, so null and finished ones are passed over. The rest
    // are closed before the base teardown because they were built on the session's data service.
    for (const QPointer<BatchOperationsWindow>& window : windows_) {
      if (window && !window->IsFinished()) window->Destroy();
    }
    DeskHostTest::TearDown();
  }
  BatchOperationsWindow* Open() {
    auto* window = new BatchOperationsWindow(session_->data_service());
    window->Show();
    windows_.push_back(window);
    return window;
  }
  static ui::Grid& GridOf(ui::Window& window) { return *window.Find<ui::Grid>(Q("高级表格_上")); }
  // Finds the order by its number in column 1 and ticks column 0, starting below row 0. An
  // unlisted number is recorded as a failure, but the test goes on.
  static void Tick(ui::Window& window, const char* number) {
    ui::Grid& grid = GridOf(window);
    for (int row = 1; row < grid.RowCount(); ++row) {
      if (grid.Text(row, 1) == Q(number)) return grid.SetChecked(row, 0, true);
    }
    ADD_FAILURE() << number << " is not listed";
  }
  static QComboBox& Templates(ui::Window& window) { return *window.Find<QComboBox>(Q("打印组合框")); }
  static bool ChooseTemplate(ui::Window& window, const char* caption) {
    QComboBox& combo = Templates(window);
    const int index = combo.findText(Q(caption));
    if (index < 0) return false;
    combo.setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand to make the window react as it would to a click.
    emit combo.activated(index);
    return true;
  }
  // Runs on a connection of its own, apart from the session's; false means that either the
  // connection or the statement failed.
  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }
  // Replaces the ID and rights of the staff member already logged in, so it has to come after the
  // administrator login in SetUp.
  void GiveRights(const std::string& rights) {
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }
  // The texts of the sheet's cells, top to bottom, left to right, empty cells left out.
  static std::vector<std::string> Texts(const PrintSheet& sheet) {
    std::vector<std::string> texts;
    for (int row = 1; row <= sheet.Rows(); ++row) {
      for (int column = 1; column <= sheet.Columns(); ++column) {
        if (!sheet.IsCovered(row, column) && !sheet.Cell(row, column).text.empty())
          texts.push_back(sheet.Cell(row, column).text);
      }
    }
    return texts;
  }

  // QPointer turns null when its window is deleted, which lets TearDown walk the list without
  // touching a dead window.
  std::vector<QPointer<BatchOperationsWindow>> windows_;
};

TEST_F(BatchPrintTest, EachCopyIsFilledWithItsOwnOrderAndItsOwnLines) {
  BatchPrintController printing(session_->data_service(), session_->settings());
  PrintSheet output;
  ASSERT_EQ(printing.Build(961, {"2102", "2101", "2103"}, "2024-5-6", output), "");
  // The copies follow the order of the list given to Build, not the IDs. Order 2103 has two lines,
  // so its detail row appears twice between number and closing text.
  EXPECT_EQ(Texts(output), (std::vector<std::string>{"WX2102", "电容", "2", "完", "WX2101", "压缩机", "1", "完",
                                                     "WX2103", "风扇", "3", "压缩机", "4", "完"}));
  EXPECT_EQ(output.Cell(1, 1).text, "") << "the output starts with its one empty row";
  EXPECT_TRUE(output.IsMergedRight(2, 1));
  // Row 1 is empty and the first copy, with its single line, fills rows 2 to 4, so the second copy
  // begins at row 5.
  EXPECT_EQ(output.Cell(5, 1).font_attributes, kSheetBold) << "the second copy's number row";
  EXPECT_TRUE(output.IsMergedRight(5, 1));

  // The sheet still holds the previous result here, so a single row also shows that Build replaces
  // the output instead of adding to it.
  ASSERT_EQ(printing.Build(961, {}, "2024-5-6", output), "");
  EXPECT_EQ(output.Rows(), 1) << "nothing ticked: one empty row";

  // The built-in pickup slip: each copy shows its own order, as its single print would.
  ASSERT_EQ(printing.Build(2, {"2101", "2102"}, "2024-5-6", output), "");
  std::vector<std::string> texts = Texts(output);
  // Cutting the texts in half separates the copies only while both orders fill the same number of
  // cells, as these two do.
  ASSERT_EQ(texts.size() % 2, 0u);
  const std::vector<std::string> first(texts.begin(), texts.begin() + std::ptrdiff_t(texts.size() / 2));
  const std::vector<std::string> second(texts.begin() + std::ptrdiff_t(texts.size() / 2), texts.end());
  const auto holds = [](const std::vector<std::string>& copy, const char* text) {
    return std::find(copy.begin(), copy.end(), text) != copy.end();
  };
  EXPECT_TRUE(holds(first, "WX2101") && holds(first, "甲") && !holds(first, "WX2102"));
  EXPECT_TRUE(holds(second, "WX2102") && holds(second, "乙") && !holds(second, "WX2101"));

  // The built-in parts slip: each copy holds its own order's lines.
  ASSERT_EQ(printing.Build(18, {"2101", "2103"}, "2024-5-6", output), "");
  texts = Texts(output);
  // The cut is made at the second order's number, so the check relies on the slip printing that
  // number ahead of its lines.
  const auto split = std::find(texts.begin(), texts.end(), "WX2103");
  ASSERT_NE(split, texts.end());
  const std::vector<std::string> own(texts.begin(), split);
  const std::vector<std::string> next(split, texts.end());
  EXPECT_TRUE(holds(own, "压缩机") && !holds(own, "风扇"));
  // Both orders use 压缩机, so it is 风扇 and the quantity 4 that tell the second order's lines from
  // the first's.
  EXPECT_TRUE(holds(next, "风扇") && holds(next, "压缩机") && holds(next, "4"));
}

TEST_F(BatchPrintTest, TheOrdersPrintRightOneChoiceAndATemplateWithoutTextGivesTheUnreadableMessage) {
  BatchOperationsWindow* window = Open();
  // The print and design rights of work orders, as the editor asks them: refused, the rights message.
  GiveRights("#0000=1#913106=0#913107=0#");
  ASSERT_TRUE(ChooseTemplate(*window, "批量961"));
  // Each expected box is queued before the calls and used up as it appears. Nothing pending and
  // two boxes shown together mean exactly one refusal per call.
  dialogs.Message(ui::kAnswerOk, Q("您无权操作此模块！")).Message(ui::kAnswerOk, Q("您无权操作此模块！"));
  window->PrintPreview();
  window->DesignTemplate();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(dialogs.ShownBoxes().size(), 2u) << "no preview, no designer";

  // Without the two entries set to 0 the rights check lets the preview through, so the next
  // refusals come from the template choice.
  GiveRights("#0000=1#");
  Templates(*window).setCurrentIndex(-1);
  dialogs.Message(ui::kAnswerOk, Q("选择报表名称！"));
  window->PrintPreview();
  ASSERT_TRUE(ChooseTemplate(*window, "旧式"));
  dialogs.Message(ui::kAnswerOk, Q("读取文件出错,可能外部数据被改名或删除！"));
  window->PrintPreview();
  EXPECT_FALSE(std::filesystem::exists(session_->program_folder() / "RePort")) << "nothing written";
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(BatchPrintTest, TheTickedOrdersPrintInOnePreviewInGridOrderWithoutCountingAPrint) {
  BatchOperationsWindow* window = Open();
  // Ticked in reverse on purpose: if the output followed the ticking, WX2103 would come first.
  Tick(*window, "WX2103");
  Tick(*window, "WX2101");
  ASSERT_TRUE(ChooseTemplate(*window, "批量961"));
  const std::string pdf = (session_->program_folder() / "batch.pdf").string();
  dialogs.Preview(false, QString::fromStdString(pdf));
  window->Find<ui::ToolBar>(Q("工具条打印"))->Press(0);
  EXPECT_EQ(dialogs.Pending(), 0) << "one preview";
  // The preview is saved as a PDF, and the positions of the numbers in its extracted text stand
  // for their order on paper.
  const std::string text = testing_support::CommandOutput("pdftotext -layout '" + pdf + "' -");
  const std::size_t first = text.find("WX2101");
  const std::size_t second = text.find("WX2103");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second) << "grid order";
  EXPECT_EQ(text.find("WX2102"), std::string::npos) << "not ticked";
  // Both orders were seeded with DYCS 0, so a sum of 0 proves that neither was counted.
  EXPECT_EQ(session_->data_service().SelectRow("select sum(DYCS) as n from wxsj where ID in (2101, 2103)").Get("n"),
            "0");

  // The handler runs once the designer opens and closes it again, so that the modal call can
  // return.
  dialogs.ModalWindow(Q("打印模板设置"), [](ui::Window& designer) {
    EXPECT_EQ(WindowParam("g_printTemplateIdParam"), "961");
    designer.Destroy();
  });
  window->DesignTemplate();
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(BatchPrintTest, TheLastTemplateComesBackAndADeletedOneLeavesNoChoice) {
  BatchOperationsWindow* window = Open();
  EXPECT_EQ(Templates(*window).currentIndex(), -1) << "nothing remembered yet";
  ASSERT_TRUE(ChooseTemplate(*window, "批量961"));
  // Read while the window is still open: the choice is stored when it is made, not on closing.
  EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read("打印选项", "批量维修打印"), "961");
  window->Destroy();
  window = Open();
  EXPECT_EQ(Templates(*window).currentText(), Q("批量961"));
  window->Destroy();

  // Inserted before the window opens, so that its list includes the template.
  ASSERT_TRUE(Sql(OrderTemplate(963)));
  window = Open();
  ASSERT_TRUE(ChooseTemplate(*window, "批量963"));
  window->Destroy();
  ASSERT_TRUE(Sql("delete from dylb where ID=963"));
  window = Open();
  // sys.ini was last given 963, which no longer matches an entry; the box must stay without a
  // choice rather than fall back to another template.
  EXPECT_EQ(Templates(*window).currentIndex(), -1) << "the remembered template is gone";
}

}  // namespace
}  // namespace vz
