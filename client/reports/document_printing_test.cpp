// The renderer on the built-in templates and printing through the print preview (painted into PDF
// files that pdftotext reads back), offscreen against the built host and a fresh company database.
#include "client/reports/document_printing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "client/reports/print_fields.h"
#include "client/reports/print_sheet.h"
#include "client/reports/print_template.h"
#include "client/shell/date_texts.h"
#include "client/shell/testing/desk_host.h"
#include "common/ini_file.h"
#include "common/testing/command_output.h"
#include "common/testing/temp_folder.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using testing_support::CommandOutput;
using ui::kAnswerOk;

// Writes bytes as the digits of an X'..' literal, so quotes, backslashes and Chinese text in a
// template need no escaping in the SQL. Reading the bytes as unsigned matters: a negative char
// would be widened and print as eight digits, of which the buffer could not hold more than two.
std::string Hex(std::string_view bytes) {
  std::string hex;
  char digits[3];
  for (const unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", c);
    hex += digits;
  }
  return hex;
}

// A one-row template of cells, stored under an ID.
std::string TemplateRow(int id, const std::vector<std::string>& cells, int detail_row = 0,
                        const std::string& kind = "1") {
  // The sheet counts cells from 1, so the text at index 0 goes into column 1. Each column is 500
  // tenths, 50 mm, wide.
  PrintSheet sheet;
  sheet.Resize(1, int(cells.size()));
  for (int i = 0; i < int(cells.size()); ++i) {
    sheet.Cell(1, i + 1).text = cells[i];
    sheet.SetColumnWidth(i + 1, 500);
  }
  // HLX takes the number of the detail row, 0 for a template without one, and BBWB the template
  // text. The settings written with it, paper 2 and a top margin of 20 mm, are checked again after
  // rendering.
  return "insert into dylb (ID, MC, KID, LBBM, WJM, HLX, BBWB) values (" + std::to_string(id) + ", '测试" +
         std::to_string(id) + "', '" + kind + "', '', 't.frf', '" + std::to_string(detail_row) +
         "', _utf8mb4 X'" + Hex(WritePrintTemplate(sheet, "{paper:'2',marginTop:'20mm'};")) + "')";
}

// The records are seeded once for the suite, so a test that checks an exact print count needs a
// document that no earlier test has previewed. Templates 71 to 75 are made here for single rules;
// lower numbers such as 1, 2, 4, 9 and 12 are built-in ones.
class DocumentPrintingTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // Each document has its own ID, so a test can change or print one without touching the values
  // another reads. Template 73 names a column that does not exist and 74 has no text; both serve
  // the failure tests.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into khsj (ID, MC, LBBM) values (801, '华东电器', '1')",
        "insert into ygsj (ID, MC) values (901, '张三')",
        "insert into pjsj (ID, BH, MC, XH) values (611, 'P611', '压缩机', 'YS-1'), (612, 'P612', '铜管', "
        "'TG'), "
        "(613, 'P613', '电容', 'DR')",
        // A sale of three lines (stored out of ID order) and a line moved away ('DB').
        "insert into wxsj (ID, KID, BH, RQ, DWID, YGID, JFFS, HJJE, BCJS, CLF) values (3001, '3', 'XS3001', "
        "'2024-05-06', '801', '901', '送货上门', 1234.5, 10001, 0.05)",
        "insert into wxmx (ID, DJID, PJID, SL, DJ, JE, ZT) values (7003, '3001', '613', 3, 1, 3, ''), "
        "(7001, '3001', '611', -2, 100, -200, ''), (7002, '3001', '612', 1, 12, 12, ''), "
        "(7004, '3001', '611', 9, 9, 81, 'DB')",
        // A stock adjustment keeps its sign.
        "insert into wxsj (ID, KID, BH) values (3002, '6', 'TZ3002')",
        "insert into wxmx (ID, DJID, PJID, SL, DJ, JE, ZT) values (7101, '3002', '611', -2, 5, -10, '')",
        // A repair order for the dispatch form.
        "insert into wxsj (ID, KID, BH, KHXM, GDDH, LXDZ, DQLB, DQPP, DQXH, YGID, WXYXM, HJJE) values (3003, "
        "'1', "
        "'WX3003', '陈晓明', '13912345678', '人民路8号', '空调', '美的', 'KFR-35', '901', '刘师傅', -12)",
        // A repair order with a reported fault, for the pick-up receipt.
        "insert into wxsj (ID, KID, BH, KHXM, YGID, BXGZ) values (3004, '1', 'WX3004', '陈晓明', '901', "
        "'开机不制冷')",
        TemplateRow(71, {"%单号_wxsj.BH%", "合计：%合计_wxsj.HJJE% 元", "%合计金额大写%", "%本次结算大写%",
                         "%材料费大写%", "%单位电话%", "%单位名称%", "5%到10%", "%坏_fwxm.BH%",
                         "%坏_wxsj.BH,(select 1)%", "%经手_wxsj.wlygname%"}),
        TemplateRow(72, {"%单位名称%", "%合计金额大写%", "%材料费大写%"}),
        TemplateRow(73, {"%坏_wxsj.NOSUCH%"}),
        "insert into dylb (ID, MC, KID, LBBM, WJM, HLX) values (74, '未转换', '1', '', 'e.frf', '0')",
    });
  }
  void SetUp() override {
    DeskHostTest::SetUp();
    LogInAsAdministrator(true);
    // The company name is what the %单位名称% token prints, so the tests that look for it rely on this
    // line.
    Session().settings().SetCompanyName("维达修理");
  }
  // The query has to name its result column v, as it is read back under that name.
  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }
  // Renders without a preview and with a fixed date. Without a message pointer a failure fails the
  // test at once; with one, the caller gets the text and judges it.
  PrintSheet Render(const std::string& template_id, const std::string& document_id,
                    std::string* message = nullptr) {
    PrintSheet sheet;
    PrintFields fields(session_->data_service(), session_->settings());
    const std::string result = fields.Render(sheet, template_id, document_id, "2024-5-6");
    if (message)
      *message = result;
    else
      EXPECT_EQ(result, "");
    return sheet;
  }
};

TEST_F(DocumentPrintingTest, ASaleFillsItsHeadAndThreeLinesInLineOrderInPlaceOfTheDetailRow) {
  const PrintSheet sheet = Render("4", "3001");  // 销售单, detail row 5
  // The template has six rows. Its detail row is replaced by three lines, which adds two and not
  // three.
  EXPECT_EQ(sheet.Rows(), 6 + 2);
  EXPECT_EQ(sheet.Cell(2, 2).text, "XS3001");
  EXPECT_EQ(sheet.Cell(3, 2).text, "华东电器");
  EXPECT_EQ(sheet.Cell(3, 5).text, "张三");
  EXPECT_EQ(sheet.Cell(4, 1).text, "配件编号") << "rows above the lines stay";
  const char* const expected[][4] = {
      {"P611", "压缩机", "2", "200"}, {"P612", "铜管", "1", "12"}, {"P613", "电容", "3", "3"}};
  for (int n = 0; n < 3; ++n) {
    const int row = 5 + n;
    EXPECT_EQ(sheet.Cell(row, 1).text, expected[n][0]) << row;
    EXPECT_EQ(sheet.Cell(row, 2).text, expected[n][1]) << row;
    EXPECT_EQ(sheet.Cell(row, 5).text, expected[n][2]) << row << ": a quantity prints without its sign";
    EXPECT_EQ(sheet.Cell(row, 7).text, expected[n][3]) << row;
    // Merges and borders belong to the detail row's design and have to be repeated for each line,
    // or the later lines would lose their layout.
    EXPECT_TRUE(sheet.IsMergedRight(row, 2)) << row << ": the copies keep the row's merges";
    EXPECT_EQ(sheet.Cell(row, 1).borders & kEdgeLeft, kEdgeLeft) << row;
  }
  // The row stood at 6 in the template and is found at 8 after the two added rows.
  EXPECT_EQ(sheet.Cell(8, 2).text, "送货上门") << "the row after the detail row moved two lower";

  // For an adjustment the sign tells whether stock goes up or down, so -2 and -10 stay as stored.
  const PrintSheet adjustment = Render("9", "3002");  // 库存调整单, kind 6
  EXPECT_EQ(adjustment.Cell(5, 5).text, "-2");
  EXPECT_EQ(adjustment.Cell(5, 7).text, "-10");
}

TEST_F(DocumentPrintingTest, TokensFillFromTheHeadSettingsAndCapitalsAndUnknownReferencesPrintEmpty) {
  // The cells follow the order of the tokens in template 71, so a token inserted there shifts the
  // column numbers below.
  const PrintSheet sheet = Render("71", "3001");
  EXPECT_EQ(sheet.Cell(1, 1).text, "XS3001");
  EXPECT_EQ(sheet.Cell(1, 2).text, "合计：1234.5元") << "label and unit stay, blanks go";
  // The three capitals come from HJJE 1234.5, BCJS 10001 and CLF 0.05 of order 3001.
  EXPECT_EQ(sheet.Cell(1, 3).text, "壹仟贰佰叁拾肆点伍");
  EXPECT_EQ(sheet.Cell(1, 4).text, "壹万零壹");
  EXPECT_EQ(sheet.Cell(1, 5).text, "零点零伍");
  EXPECT_EQ(sheet.Cell(1, 6).text, "") << "the default profile's phone";
  EXPECT_EQ(sheet.Cell(1, 7).text, "维达修理");
  EXPECT_EQ(sheet.Cell(1, 8).text, "5") << "a range of two percentages loses what is between";
  EXPECT_EQ(sheet.Cell(1, 9).text, "") << "a table the query does not join";
  EXPECT_EQ(sheet.Cell(1, 10).text, "") << "no plain column";
  EXPECT_EQ(sheet.Cell(1, 11).text, "") << "the partner is no staff member";
  EXPECT_EQ(sheet.settings().paper, 2);
  // 20mm in the template text is 200 in the settings, which count in tenths of a millimetre.
  EXPECT_EQ(sheet.settings().margin_top, 200);

  // Without head references no head query runs.
  const PrintSheet system = Render("72", "3003");
  // A repair order keeps the sign of its total, so -12 is written with 负 in front, unlike the
  // purchase further down.
  EXPECT_EQ(system.Cell(1, 2).text, "负壹拾贰");
  // Order 3003 was stored without a CLF, and a missing amount is written as zero.
  EXPECT_EQ(system.Cell(1, 3).text, "零");
}

TEST(CapitalNumerals, AmountsAreWrittenInCapitals) {
  // The cases cover the awkward spots. Several zeros in a row are written as one 零, as in 10001.
  // Amounts are rounded to two decimals, so 0.999 becomes 壹. 0.29 times 100 is slightly below 29
  // in binary and must not be cut to 28. 1e12 still has a text, while 1e13 gives 溢出.
  const std::pair<double, const char*> cases[] = {
      {1234.5, "壹仟贰佰叁拾肆点伍"},
      {10001, "壹万零壹"},
      {0, "零"},
      {100000, "壹拾万"},
      {0.05, "零点零伍"},
      {-12, "负壹拾贰"},
      {0.5, "零点伍"},
      {1001000, "壹佰万零壹仟"},
      {100010000, "壹亿零壹万"},
      {1e12, "壹万亿"},
      {0.999, "壹"},
      {10000000000000.0, "溢出"},
      {20.1, "贰拾点壹"},
      {0.29, "零点贰玖"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(CapitalNumerals(value), text) << value;
}

TEST_F(DocumentPrintingTest, APreviewPrintsChineseDigitsAndCapitalsIntoAPdfAndCountsEachTime) {
  testing_support::TempFolder dir("print_pdf");
  const std::string pdf = (dir.path() / "order.pdf").string();
  // The answer is queued before the call, because the preview runs inside PrintWithTemplate. The
  // path makes it paint into a PDF that can be read back as text.
  dialogs.Preview(false, QString::fromStdString(pdf));
  EXPECT_TRUE(PrintWithTemplate("1", "3003"));  // 派工单
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
  for (const char* shown : {"派工单", "WX3003", "陈晓明", "13912345678", "人民路8号", "刘师傅", "张三"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in:\n" << text;
  // A percent sign left in the text would be a token that was not filled.
  EXPECT_EQ(text.find('%'), std::string::npos) << text;
  EXPECT_NE(CommandOutput("pdfinfo '" + pdf + "'").find("(A4)"), std::string::npos) << "the template's paper";
  // The preview was answered with false and is counted all the same; the next one is answered with
  // true and also counts one.
  EXPECT_EQ(Value("select DYCS as v from wxsj where ID=3003"), "1");

  const std::string capitals = (dir.path() / "capitals.pdf").string();
  dialogs.Preview(true, QString::fromStdString(capitals));
  // Template 72 holds the company name and two amounts in capitals, which shows that these
  // characters reach the PDF as text and not as boxes.
  EXPECT_TRUE(PrintWithTemplate("72", "3001"));
  const std::string printed = CommandOutput("pdftotext '" + capitals + "' -");
  for (const char* shown : {"维达修理", "壹仟贰佰叁拾肆点伍", "零点零伍"})
    EXPECT_NE(printed.find(shown), std::string::npos) << shown << " in:\n" << printed;
  EXPECT_EQ(Value("select DYCS as v from wxsj where ID=3001"), "1");
  dialogs.Preview(false);
  EXPECT_TRUE(PrintWithTemplate("72", "3001"));
  EXPECT_EQ(Value("select DYCS as v from wxsj where ID=3001"), "2") << "one more per preview";
}

// A payment stores its amount below 0 and a purchase its total; their windows show the sizes, and so
// does the print. Fields that hold another record's ID print its name (the user's settlement partner is
// the customer).
TEST_F(DocumentPrintingTest, HeadAmountsPrintAsTheWindowShowsThemAndPickedRecordsByName) {
  // The purchase leaves YHJSDWID unset, so the last token of template 75 has to fall back on the
  // partner 801. Different names for the staff members 901 and 902 and the partners 801 and 802
  // show a mix-up of the fields.
  SeedCompanyDatabase({
      "insert into kjkm (ID, MC, BH) values (951, '工行账户', '1002951')",
      "insert into khsj (ID, MC) values (802, '格力结算部')",
      "insert into ygsj (ID, MC) values (902, '李四')",
      "insert into wxsj (ID, KID, BH, RQ, DWID, YGID, ZHID, HJJE) values (3010, '5', 'YF3010', '2024-05-07', "
      "'801', '901', '951', -500)",
      "insert into wxsj (ID, KID, BH, DWID, YGID, YJYGID, ZHID, JSDWID, HJJE, BCJS) values (3011, '2', "
      "'JH3011', '801', '901', '902', '951', '802', -500, -120)",
      TemplateRow(75,
                  {"%合计金额大写%", "%本次结算大写%", "%合计_wxsj.HJJE%", "%业务员_wxsj.YGID%",
                   "%申请员工_wxsj.YJYGID%", "%结算帐户_wxsj.ZHID%", "%厂家结算单位_wxsj.JSDWID%",
                   "%用户结算单位_wxsj.YHJSDWID%"},
                  0, "2"),
  });
  // The stored -500 and -120 come out without their sign, in the capitals as well as in the plain
  // figure.
  const PrintSheet purchase = Render("75", "3011");
  const char* const expected[] = {"伍佰", "壹佰贰拾", "500",        "张三",
                                  "李四", "工行账户", "格力结算部", "华东电器"};
  // Sheet columns count from 1 and the array from 0.
  for (int column = 1; column <= 8; ++column)
    EXPECT_EQ(purchase.Cell(1, column).text, expected[column - 1]) << column;

  testing_support::TempFolder dir("print_payment");
  const std::string pdf = (dir.path() / "payment.pdf").string();
  dialogs.Preview(false, QString::fromStdString(pdf));
  EXPECT_TRUE(PrintWithTemplate("12", "3010"));  // 应付单
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
  for (const char* shown : {"YF3010", "华东电器", "工行账户", "500"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in:\n" << text;
  // The search for 500 above would also be met by -500, so the missing sign needs a check of its
  // own.
  EXPECT_EQ(text.find("-500"), std::string::npos) << text;
}

// A sale printed through its default template (the built-in 销售单, the kind's first) into a PDF: its
// number, partner and each line's part, quantity and amount on a line of their own, no field unfilled.
TEST_F(DocumentPrintingTest, ASalePrintsItsHeadAndEachLineThroughItsDefaultTemplate) {
  testing_support::TempFolder dir("print_sale");
  const std::string pdf = (dir.path() / "sale.pdf").string();
  // Sorted by ID, because the first row is the one used when no template is asked for and none is
  // remembered.
  const RowSet templates =
      session_->data_service().SelectRows("select ID, MC from dylb where KID='3' order by ID");
  // With an empty list the print would end in a message box nobody has queued an answer for, so
  // the test stops here.
  ASSERT_GT(templates.GetCount(), 0);
  dialogs.Preview(false, QString::fromStdString(pdf));
  // The remember key differs from the 进销3 used further down. That test expects nothing remembered
  // under its key, which a shared one would spoil once this print has stored its choice.
  PrintCurrentDocument("", "进销3默认", "3001", templates);
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
  // No token may remain, neither in the head nor in the lines.
  EXPECT_EQ(text.find('%'), std::string::npos) << text;
  for (const char* shown : {"XS3001", "华东电器", "张三"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in:\n" << text;
  // Each list starts with the part number, which is used to find the printed line. The values
  // after it are what must stand beside it.
  const std::vector<std::string> lines[] = {{"P611", "压缩机", "YS-1", "2", "100", "200"},
                                            {"P612", "铜管", "TG", "1", "12"},
                                            {"P613", "电容", "DR", "3"}};
  for (const std::vector<std::string>& line : lines) {
    // Searching one line and not the whole text matters for short values such as 2 or 3, which
    // would be found somewhere on the page in any case.
    const std::string printed = testing_support::LineHolding(text, line[0]);
    for (const std::string& value : line)
      EXPECT_NE(printed.find(value), std::string::npos) << value << " in: " << printed << "\nof:\n" << text;
  }
}

// The pick-up receipt's stored detail row is its fault row, which holds no line field: it fills from
// the order like the rest of the head.
TEST_F(DocumentPrintingTest, ThePickUpReceiptPrintsTheReportedFault) {
  testing_support::TempFolder dir("print_receipt");
  const std::string pdf = (dir.path() / "receipt.pdf").string();
  dialogs.Preview(false, QString::fromStdString(pdf));
  // The receipt is a repair order's print with a detail row in its template but no lines behind
  // it. The fault text proves that the row was kept and filled from the head.
  EXPECT_TRUE(PrintWithTemplate("2", "3004"));  // 取机凭证
  const std::string text = CommandOutput("pdftotext '" + pdf + "' -");
  for (const char* shown : {"取机凭证", "WX3004", "故障说明", "开机不制冷", "张三"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in:\n" << text;
  EXPECT_EQ(text.find('%'), std::string::npos) << text;
}

TEST_F(DocumentPrintingTest, AFailedQueryOrATemplateWithoutTextShowsWhyAndCountsNothing) {
  // The count is read first and compared at the end, since an earlier test may already have raised
  // it.
  const std::string before = Value("select DYCS as v from wxsj where ID=3003");
  // The database's error names the missing column, and that name is enough to recognise the
  // message.
  dialogs.Message(kAnswerOk, QStringLiteral("NOSUCH"));
  EXPECT_FALSE(PrintWithTemplate("73", "3003"));
  dialogs.Message(kAnswerOk, QStringLiteral("读取文件出错,可能外部数据被改名或删除！"));
  // Template 74 exists but has no text, and 9999 does not exist at all; both end in the same
  // message.
  EXPECT_FALSE(PrintWithTemplate("74", "3003"));
  dialogs.Message(kAnswerOk, QStringLiteral("读取文件出错,可能外部数据被改名或删除！"));
  EXPECT_FALSE(PrintWithTemplate("9999", "3003")) << "a template that is gone";
  EXPECT_EQ(dialogs.Pending(), 0) << "no preview opened";
  // The boxes shown are looked through as well, so a preview that opened beside the messages would
  // not go unnoticed.
  for (const auto& shown : dialogs.ShownBoxes()) EXPECT_NE(shown.kind, ui::DialogKind::PrintPreview);
  EXPECT_EQ(Value("select DYCS as v from wxsj where ID=3003"), before);
}

TEST_F(DocumentPrintingTest, TheCurrentDocumentPrintsTheChosenTemplateAndRemembersItOnceShown) {
  const IniFile ini(session_->sys_ini_path().string());
  // Template 74, which cannot be rendered, stands first on purpose: falling back on the first row
  // then shows up as an error. The rows carry just the ID, as the choice needs no name.
  RowSet templates;
  for (const char* id : {"74", "72"}) {
    Row row;
    row.Set("ID", id);
    templates.Append(row);
  }
  // An empty document ID stands for a document not yet saved; it is refused although the list has
  // templates.
  dialogs.Message(kAnswerOk, QString::fromUtf8(kPrintNeedsSaveText.data()));
  PrintCurrentDocument("", "进销3", "", templates);
  dialogs.Message(kAnswerOk, QString::fromUtf8(kNoPrintTemplateText.data()));
  PrintCurrentDocument("", "进销3", "3001", RowSet());
  // The first of the list cannot be read: nothing is remembered.
  dialogs.Message(kAnswerOk, QStringLiteral("读取文件出错"));
  PrintCurrentDocument("", "进销3", "3001", templates);
  // The failed print must leave the key empty, or the next print would start from a template that
  // cannot be read.
  EXPECT_EQ(ini.Read(kPrintChoiceSection, "进销3"), "");
  dialogs.Preview(false);
  PrintCurrentDocument("72", "进销3", "3001", templates);
  // Written after the preview was shown, under the key the caller gave.
  EXPECT_EQ(ini.Read(kPrintChoiceSection, "进销3"), "72");
  dialogs.Preview(false);
  // No template is asked for, so 72 must come from sys.ini. Had the first row been taken, 74 would
  // have brought a message box and left the queued preview unused.
  PrintCurrentDocument("", "进销3", "3001", templates);  // the remembered one
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(PrintChoice, TheAskedThenTheRememberedThenTheFirstListedTemplate) {
  RowSet templates;
  for (const auto& [id, name] : {std::pair{"4", "维修单A"}, std::pair{"9", "维修单B"}}) {
    Row row;
    row.Set("ID", id);
    row.Set("MC", name);
    templates.Append(row);
  }
  // Both refusals leave the template empty; here the missing document ID is reported although a
  // remembered template would have matched.
  EXPECT_EQ(ChoosePrintTemplate("", "", templates, "9").message, kPrintNeedsSaveText);
  EXPECT_EQ(ChoosePrintTemplate("", "12", RowSet(), "9").message, kNoPrintTemplateText);
  // Each case reads asked, remembered, chosen. 77 is in neither row, so it is passed over in both
  // places, and in the last case the asked 4 wins over the remembered 9.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"", "", "4"}, {"9", "", "9"}, {"", "9", "9"}, {"", "77", "4"}, {"77", "", "4"}, {"4", "9", "4"}};
  for (const auto& [asked, remembered, chosen] : cases) {
    const PrintChoice choice = ChoosePrintTemplate(asked, "12", templates, remembered);
    EXPECT_EQ(choice.message, "") << asked << "/" << remembered;
    EXPECT_EQ(choice.print_template.Get("ID"), chosen) << asked << "/" << remembered;
  }
  // The remembered "9.0" is matched as a number and marks template 9. The two fixed items follow
  // the templates, the save switch last and ticked because it is on.
  EXPECT_EQ(PrintListItems(templates, "9.0", true),
            (std::vector<std::string>{"   维修单A'4'", "√   维修单B'9'", " 样式设计 '样式设计'",
                                      "√   打印时保存'打印时保存'"}));
  // With the switch off, the last item keeps its caption and code and loses the tick.
  EXPECT_EQ(PrintListItems(templates, "", false).back(), "   打印时保存'打印时保存'");
}

}  // namespace
}  // namespace vz
