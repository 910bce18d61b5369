// The designer's rules without its window: the page setup text the panel builds, the paper list and the
// program's own papers, the font size list, and the field catalogue of the document kinds (against the
// built host and a fresh company database).
#include "client/reports/template_designer_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/reports/print_template.h"
#include "client/reports/print_template_store.h"
#include "client/shell/testing/desk_host.h"
#include "common/json_object.h"
#include "common/testing/temp_folder.h"

namespace vz {
namespace {

// Checks how page setup text is built and read, how papers are listed and stored, how a font size
// finds its item, and which fields a template may use. The page and font cases call plain
// functions with literal input, and the custom paper case adds an ini file in a temporary folder.
// The catalogue cases use a fixture that seeds the company database for the suite, then logs in
// and makes a gateway before a test runs. Paper sizes go in as centimetres and margins as
// millimetres, and both are read back as tenths of a millimetre.
TEST(TemplateDesignerPage, ThePanelBuildsThePageSetupText) {
  struct Case {
    const char* what;
    DesignerPagePanel panel;
    const char* text;
  };
  // The last four panel values are the top, left, bottom and right margins in that order, as the
  // distinct values 10, 12.5, 8 and 7 of the first case show in its text.
  const Case cases[] = {
      {"portrait, every field",
       {2, "票据", "21", "9.3", 0, "10", "12.5", "8", "7"},
       "{paper:'2',papername:'票据',width:'21',height:'9.3',orientation:'0',marginTop:'10mm',"
       "marginLeft:'12.5mm',marginBottom:'8mm',marginRight:'7mm'};"},
      {"landscape",
       {-1, "", "", "", 1, "0", "0", "0", "0"},
       "{paper:'-1',papername:'',width:'',height:'',orientation:'1',marginTop:'0mm',marginLeft:'0mm',"
       "marginBottom:'0mm',marginRight:'0mm'};"},
      {"neither orientation: no key; -5 is 0, empty stays empty, words stay",
       {1002, "", "", "", -1, "-5", "", "abc", "-0.5"},
       "{paper:'1002',papername:'',width:'',height:'',marginTop:'0mm',marginLeft:'mm',marginBottom:'abcmm',"
       "marginRight:'0mm'};"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildDesignerPageSetupText(c.panel), c.text) << c.what;

  // Sizes typed in full width are stored as the numbers their check read, so a print reads them back.
  const std::string typed_wide =
      BuildDesignerPageSetupText({-1, "票据", "２１", "９．３", 0, "１０", "　12.5", "８", "+7"});
  // The full-width digits, the leading full-width space and the plus sign are gone from the stored
  // text: ９．３ became 9.3 and +7 became 7.
  EXPECT_EQ(typed_wide,
            "{paper:'-1',papername:'票据',width:'21',height:'9.3',orientation:'0',marginTop:'10mm',"
            "marginLeft:'12.5mm',marginBottom:'8mm',marginRight:'7mm'};");
  const PageSetupFields wide = ReadPageSetupFields(typed_wide);
  // These settings count tenths of a millimetre: 10 mm reads as 100, 12.5 mm as 125 and 21 cm as
  // 2100.
  EXPECT_EQ(wide.settings.margin_top, 100);
  EXPECT_EQ(wide.settings.margin_left, 125);
  EXPECT_EQ(wide.settings.custom_width, 2100);

  // What the panel writes, a template opened again reads back.
  const DesignerPagePanel read = DesignerPanelFromText(BuildDesignerPageSetupText(cases[0].panel));
  EXPECT_EQ(read.paper, 2);
  EXPECT_EQ(read.paper_name, "票据");
  EXPECT_EQ(read.height, "9.3");
  EXPECT_EQ(read.orientation, 0);
  EXPECT_EQ(read.margin_left, "12.5");
  EXPECT_EQ(read.margin_right, "7");
}

TEST(TemplateDesignerPage, PrinterPapersAreNumberedByTheStandardListElseByTheirPlace) {
  const std::vector<DesignerPaperItem> items =
      DesignerPaperList({"A3", "A4", "Envelope DL", "对开纸"}, {{"票据", "21", "9.3"}});
  // The blank entry with 0 opens the list and the custom entry with -1 closes it. A3, A4 and 对开纸
  // take their standard numbers 1, 2 and 16. The others get 999 plus their place: Envelope DL is
  // the printer's third paper, so 1002, and 票据 follows the four printer papers as the fifth, so
  // 1004.
  const std::vector<DesignerPaperItem> expected = {
      {"", 0},        {"A3", 1},      {"A4", 2},         {"Envelope DL", 1002},
      {"对开纸", 16}, {"票据", 1004}, {"自定义纸张", -1}};
  EXPECT_EQ(items, expected);
  // Without a printer the desk lists the sixteen standard papers.
  ASSERT_EQ(DesignerStandardPapers().size(), 16u);
  // Index and number agree because the blank entry takes index 0, which leaves the fifth standard
  // paper at index 5.
  EXPECT_EQ(DesignerPaperList(DesignerStandardPapers(), {})[5], (DesignerPaperItem{"B5 (JIS)", 5}));
}

TEST(TemplateDesignerPage, CustomPapersAreKeptInTheProgramsOwnListInCentimetres) {
  testing_support::TempFolder folder("designer_papers");
  const std::filesystem::path ini = folder.path() / "sys.ini";
  EXPECT_TRUE(StoreDesignerCustomPaper(ini, {" 票据 ", "21", "9.3"}))
      << "fractions count; the name is trimmed";
  EXPECT_TRUE(StoreDesignerCustomPaper(ini, {"收据", "１０", "１２"})) << "stored as the numbers read";
  // Replacing keeps the paper's place: 票据 is still the first entry when the list is read below,
  // now 24.1 wide.
  EXPECT_TRUE(StoreDesignerCustomPaper(ini, {"票据", "24.1", "9.3"})) << "an existing name is replaced";
  // A zero or negative side, a side that is not a number and an empty name are refused, and the
  // count of two below shows that none of them reached the ini file.
  for (const DesignerCustomPaper& refused :
       {DesignerCustomPaper{"零", "0", "5"}, DesignerCustomPaper{"字", "ab", "5"},
        DesignerCustomPaper{"", "5", "5"}, DesignerCustomPaper{"负", "5", "-1"}})
    EXPECT_FALSE(StoreDesignerCustomPaper(ini, refused)) << refused.name;
  const std::vector<DesignerCustomPaper> papers = ReadDesignerCustomPapers(ini);
  ASSERT_EQ(papers.size(), 2u);
  EXPECT_EQ(papers[0].name, "票据");
  EXPECT_EQ(papers[0].width, "24.1");
  EXPECT_EQ(papers[1].name, "收据");
  EXPECT_EQ(papers[1].width + "x" + papers[1].height, "10x12");
  EXPECT_EQ(DesignerCustomPaperFailedText("票据"),
            "自定义纸张 【票据】失败！ 可以进入控制面板-打印机和传真    "
            "在空白处点右键，选择　服务器属性来自定义纸张。");
}

TEST(TemplateDesignerPage, ACustomPaperPrintsOnItsOwnSize) {
  PrintSheet sheet;
  ApplyPrintPageSetup(BuildDesignerPageSetupText({-1, "票据", "21", "9.3", 1, "5", "5", "5", "5"}), sheet);
  EXPECT_EQ(sheet.settings().paper, -1);
  // Landscape does not swap the sides: the width stays 2100 and the height 930 with orientation 1.
  EXPECT_EQ(sheet.settings().custom_width, 2100);
  EXPECT_EQ(sheet.settings().custom_height, 930);
  EXPECT_EQ(sheet.settings().orientation, 1);
}

TEST(TemplateDesignerFonts, TheSizeListSelectsTheSizeElseItsFirstItem) {
  const std::vector<int>& sizes = DesignerFontSizes();
  ASSERT_EQ(sizes.size(), 35u);
  EXPECT_EQ(sizes.front(), 16);
  EXPECT_EQ(sizes.back(), 700);
  // Items count from 0. A size outside the list, such as 23 or 0, gives item 0, which is the real
  // size 16 and not an error value.
  EXPECT_EQ(FindFontSizeItem(22), 3);
  EXPECT_EQ(FindFontSizeItem(60), 18);
  EXPECT_EQ(FindFontSizeItem(23), 0);
  EXPECT_EQ(FindFontSizeItem(0), 0);
}

class TemplateCatalogueTest : public testing_support::DeskHostTest<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // A kind with an empty KMC, for the case in which FillTemplateFieldLists has to refuse it.
    SeedCompanyDatabase({
        "insert into klb (ID, MC, KMC) values (901, '无名类', '')",
    });
  }
  void SetUp() override {
    DeskHostTest::SetUp();
    LogInAsAdministrator();
    gateway_ = std::make_unique<TableGateway>(session_->data_client());
  }
  TemplateCatalogue Fill(const std::string& kind, std::string* message = nullptr) {
    TemplateCatalogue catalogue;
    // An entry left from an earlier fill. The tests expect empty or exactly counted head lists, so
    // they fail if the function adds to a list without clearing it first.
    catalogue.head.push_back({"旧", "x.Y"});
    const std::string said = FillTemplateFieldLists(kind, *gateway_, session_->layouts(), catalogue);
    if (message) *message = said;
    return catalogue;
  }
  static std::vector<std::string> References(const std::vector<TemplateCatalogueField>& fields) {
    std::vector<std::string> references;
    for (const TemplateCatalogueField& field : fields) references.push_back(field.reference);
    return references;
  }
  static bool Holds(const std::vector<TemplateCatalogueField>& fields, const std::string& reference) {
    const std::vector<std::string> references = References(fields);
    return std::find(references.begin(), references.end(), reference) != references.end();
  }

  std::unique_ptr<TableGateway> gateway_;
};

TEST_F(TemplateCatalogueTest, WithoutAKindOnlyTheNineSystemItemsAndAKindWithoutNameIsRefused) {
  for (const std::string kind : {"", "0", "x"}) {
    const TemplateCatalogue catalogue = Fill(kind);
    EXPECT_TRUE(catalogue.head.empty()) << kind;
    EXPECT_TRUE(catalogue.lines.empty()) << kind;
    ASSERT_EQ(catalogue.system.size(), 9u) << kind;
    EXPECT_EQ(catalogue.system.front(), (TemplateCatalogueField{"单位名称", ""}));
    EXPECT_EQ(catalogue.system.back(), (TemplateCatalogueField{"材料费大写", ""}));
  }
  std::string message;
  const TemplateCatalogue nameless = Fill("901", &message);
  EXPECT_EQ(message, "无此类单据");
  EXPECT_TRUE(nameless.head.empty() && nameless.lines.empty() && nameless.system.empty());
}

TEST_F(TemplateCatalogueTest, AWorkOrderOffersItsFieldsTheListTemplateTheFeedbackAndTheServiceRows) {
  const TemplateCatalogue catalogue = Fill("1");
  JsonObject layout;
  ASSERT_TRUE(ParseLayoutText(session_->layouts().GetLayoutText("wxsj"), layout));
  // The order's own fields are counted from the live layout, so the test holds however many there
  // are. Behind them come 44 list template fields at own to own + 43, then 13 feedback fields at
  // own + 44 to own + 56.
  const std::size_t own = layout.GetMemberNames("H").size() + layout.GetMemberNames("F").size();
  ASSERT_EQ(catalogue.head.size(), own + 44 + 13) << "SHRQ once in the list template";
  // The list template's first and last fields, then the feedback layout's, in order.
  EXPECT_EQ(catalogue.head[own], (TemplateCatalogueField{"服务进度", "wxsj.KF"}));
  EXPECT_EQ(catalogue.head[own + 43], (TemplateCatalogueField{"审核", "wxsj.SH"}));
  EXPECT_EQ(catalogue.head[own + 44], (TemplateCatalogueField{"用户结算单位", "wxsj.YHJSDWID"}));
  EXPECT_EQ(catalogue.head[own + 53], (TemplateCatalogueField{"-", "wxsj.hr"})) << "the separator is offered";
  EXPECT_EQ(catalogue.head.back(), (TemplateCatalogueField{"发件票号", "wxsj.FJPH"}));
  // The size is unsigned, so this stops the subtraction of 5 below from wrapping round on a short
  // list.
  ASSERT_GE(catalogue.lines.size(), 5u);
  EXPECT_EQ(catalogue.lines[catalogue.lines.size() - 5], (TemplateCatalogueField{"服务项目编号", "fwxm.BH"}));
  EXPECT_EQ(catalogue.lines.back(), (TemplateCatalogueField{"服务备注", "wxfwxm.BZ"}));
  EXPECT_FALSE(Holds(catalogue.head, "wxsj.DWID")) << "the customer is its name";
}

TEST_F(TemplateCatalogueTest, ASaleOffersPartThenLineColumnsAndTheTotalsWhenItPostsToFinance) {
  DocumentTypeOptions options;
  JsonObject layout;
  ASSERT_TRUE(ParseLayoutText(session_->layouts().GetLayoutText("xs", &options), layout));
  const TemplateCatalogue catalogue = Fill("3");
  const std::size_t parts = layout.GetMemberNames("L").size();
  ASSERT_EQ(catalogue.lines.size(), parts + layout.GetMemberNames("R").size());
  // Both prefixes are five characters long with their dot, so one substr serves both: columns of
  // part L come first and refer to pjsj, those of part R follow and refer to wxmx.
  for (std::size_t i = 0; i < catalogue.lines.size(); ++i)
    EXPECT_EQ(catalogue.lines[i].reference.substr(0, 5), i < parts ? "pjsj." : "wxmx.") << i;
  if (layout.HasMember(LayoutPath({"H", "DWID"}))) EXPECT_TRUE(Holds(catalogue.head, "wxsj.KHXM"));
  // Compared both ways: the total has to be offered when the option ip is 1 and has to be absent
  // when it is not.
  EXPECT_EQ(Holds(catalogue.head, "wxsj.BCJS"), options.GetOption("ip") == "1");
  if (options.GetOption("ip") == "1")
    EXPECT_EQ(catalogue.head.back(), (TemplateCatalogueField{"优惠金额", "wxsj.YHJE"}));

  // Income, expense and transfer lines are fixed; receipts and payments have none.
  EXPECT_EQ(References(Fill("7").lines),
            (std::vector<std::string>{"kjkm.BH", "kjkm.MC", "djfygl.JE", "djfygl.BZ"}));
  EXPECT_EQ(Fill("38").lines.front(), (TemplateCatalogueField{"帐户编号", "kjkm.BH"}));
  EXPECT_TRUE(Fill("4").lines.empty());
}

}  // namespace
}  // namespace vz
