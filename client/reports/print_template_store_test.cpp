// Print templates stored in their table and the RePort folder, against the built host and a fresh
// company database.
#include "client/reports/print_template_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/reports/print_template.h"
#include "client/shell/testing/desk_host.h"
#include "common/hex_literal.h"
#include "common/text.h"

namespace vz {
namespace {

// Picture bytes with their signatures; the first holds the separator bytes A1 F4 inside.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "a\xA1\xF4z" + std::string("\0\xFF\xD9", 3);
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "\xA1\xF4\xA1\xF4" + std::string("\0end", 4);

class PrintTemplateStoreTest : public testing_support::DeskHostTest<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into dylb (ID, MC, KID, LBBM, WJM, HLX) values (61, '样式甲', '1', '110', "
        "'c:\\\\x\\\\..\\\\yangshi.frf', '0')",
        "insert into dylb (ID, MC, KID, LBBM, WJM, HLX, BBWB) values (62, '旧式', '1', '110', 'old.frf', "
        "'0', "
        "'<body><tr class=\"firstrow\"><td style=\"WIDTH : 300mm\"> </td></tr><tr style=\"HEIGHT : "
        "80mm\"><td> 旧样式</td></tr></body>')",
        "insert into dylb (ID, MC, KID, LBBM, WJM, HLX) values (63, '无名', '1', '110', '', '0')",
        "insert into dylb (ID, MC, KID, LBBM, WJM, HLX) values (64, '图片拒收', '1', '110', 'p.frf', '0')",
        // The pictures of template 64 are refused by the database, its text is not.
        "create trigger dylb_refuse_pictures before update on dylb for each row begin "
        "if NEW.ID = 64 and not (NEW.BZ <=> OLD.BZ) then signal sqlstate '45000' set message_text = 'BZ "
        "refused'; "
        "end if; end",
    });
  }
  void SetUp() override {
    DeskHostTest::SetUp();
    LogInAsAdministrator();
    store_ = std::make_unique<PrintTemplateStore>(session_->data_service(), folder_.path());
  }
  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }

  std::unique_ptr<PrintTemplateStore> store_;
};

TEST_F(PrintTemplateStoreTest, ATextWithEntitiesAndTwoPicturesComeBackUnchanged) {
  PrintSheet sheet;
  OpenTemplate open;
  ASSERT_EQ(store_->Open("61", sheet, open), "");
  EXPECT_EQ(open.file_name, "c:\\x\\..\\yangshi.frf");
  sheet.Resize(2, 3);
  sheet.Cell(1, 1).text = "A&B <1>";
  sheet.Cell(1, 2).picture = true;
  sheet.Cell(1, 2).picture_bytes = kJpeg;
  sheet.Cell(2, 3).picture = true;
  sheet.Cell(2, 3).picture_bytes = kPng;
  open.detail_row = 2;
  const TemplateSaveResult saved = store_->Save(sheet, open, "{paper:'2',marginTop:'15mm'};");
  EXPECT_TRUE(saved.stored);
  EXPECT_EQ(saved.messages, std::vector<std::string>{std::string(kTemplateSavedText)});
  EXPECT_EQ(Value("select HLX as v from dylb where ID=61"), "2");
  EXPECT_NE(Value("select BBWB as v from dylb where ID=61").find("A&amp;B &lt;1&gt;"), std::string::npos);

  PrintSheet again;
  OpenTemplate reopened;
  ASSERT_EQ(store_->Open("61", again, reopened), "");
  EXPECT_EQ(again.Cell(1, 1).text, "A&B <1>");
  EXPECT_EQ(again.Cell(1, 2).picture_bytes, kJpeg) << "a picture holding A1 F4 stays whole";
  EXPECT_EQ(again.Cell(2, 3).picture_bytes, kPng);
  EXPECT_EQ(reopened.page_setup, "{paper:'2',marginTop:'15mm'};") << "the text given is the one stored";
  EXPECT_EQ(again.settings().margin_top, 150);
  EXPECT_EQ(again.settings().margin_left, 0);
  EXPECT_EQ(reopened.detail_row, 2);

  // The workstation copy is the base name under RePort, whatever folders the name carries.
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "RePort" / "yangshi.frf"));
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "x"));

  // Without pictures the list is stored empty.
  again.Cell(1, 2).picture = false;
  again.Cell(2, 3).picture = false;
  ASSERT_TRUE(store_->Save(again, reopened, reopened.page_setup).stored);
  EXPECT_EQ(Value("select length(BZ) as v from dylb where ID=61"), "0");
}

TEST_F(PrintTemplateStoreTest, ATextBeforeXmlIsWrappedAndLoadedButNotWrittenUntilSaved) {
  const std::string stored = Value("select BBWB as v from dylb where ID=62");
  PrintSheet sheet;
  OpenTemplate open;
  ASSERT_EQ(store_->Open("62", sheet, open), "");
  EXPECT_TRUE(open.text.starts_with("<?xml")) << open.text;
  EXPECT_EQ(sheet.Cell(1, 1).text, "旧样式");
  EXPECT_EQ(sheet.ColumnWidth(1), 300);
  EXPECT_EQ(Value("select BBWB as v from dylb where ID=62"), stored);
  ASSERT_TRUE(store_->Save(sheet, open, "").stored);
  EXPECT_TRUE(Value("select BBWB as v from dylb where ID=62").starts_with("<?xml"));
}

TEST_F(PrintTemplateStoreTest, RefusedSavesSayWhyAndStoreNothing) {
  PrintSheet sheet;
  OpenTemplate open;
  // No file name: no workstation copy, so nothing is stored.
  ASSERT_EQ(store_->Open("63", sheet, open), "");
  sheet.Cell(1, 1).text = "不会保存";
  TemplateSaveResult saved = store_->Save(sheet, open, "");
  EXPECT_FALSE(saved.stored);
  EXPECT_EQ(saved.messages, std::vector<std::string>{std::string(kTemplateFileFailedText)});
  EXPECT_EQ(Value("select BBWB as v from dylb where ID=63"), "");

  // A text longer than its column holds is refused before anything is written.
  open.file_name = "long.frf";
  sheet.Cell(1, 1).text = std::string(65400, 'x') + "长长";
  saved = store_->Save(sheet, open, "");
  EXPECT_FALSE(saved.stored);
  EXPECT_EQ(saved.messages, std::vector<std::string>{std::string(kTemplateTooLongText)});
  EXPECT_TRUE(Value("select BBWB as v from dylb where ID=63").empty());
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "RePort" / "long.frf"));

  // Pictures that the database refuses: the text is stored all the same, and both messages show.
  PrintSheet pictured;
  OpenTemplate refused;
  ASSERT_EQ(store_->Open("64", pictured, refused), "");
  pictured.Cell(1, 1).picture = true;
  pictured.Cell(1, 1).picture_bytes = kPng;
  saved = store_->Save(pictured, refused, "");
  EXPECT_TRUE(saved.stored);
  ASSERT_EQ(saved.messages.size(), 2u);
  EXPECT_TRUE(saved.messages[0].starts_with(std::string(kPicturesNotSavedText) + "\r\n\r\n  "))
      << saved.messages[0];
  EXPECT_NE(saved.messages[0].find("BZ refused"), std::string::npos);
  EXPECT_EQ(saved.messages[1], kTemplateSavedText);
  EXPECT_TRUE(Value("select BBWB as v from dylb where ID=64").starts_with("<?xml"));
}

TEST_F(PrintTemplateStoreTest, AMissingRowLoadsNothingAndPageFieldsReadAsTheDesignerShowsThem) {
  PrintSheet sheet;
  sheet.Resize(3, 3);
  OpenTemplate open;
  ASSERT_EQ(store_->Open("9999", sheet, open), "");
  EXPECT_EQ(sheet.Rows(), 1);
  EXPECT_EQ(open.id, "");

  const PageSetupFields fields = ReadPageSetupFields(
      "{paper:'9',papername:'票据',width:'21',height:'9.3',marginTop:'5mm',marginLeft:'-1mm'};");
  EXPECT_EQ(fields.paper, "9");
  EXPECT_EQ(fields.paper_name, "票据");
  EXPECT_EQ(fields.height, "9.3");
  EXPECT_EQ(fields.orientation, -1) << "neither button";
  EXPECT_EQ(fields.margin_top, "5");
  EXPECT_EQ(fields.settings.margin_top, 50);
  EXPECT_EQ(fields.settings.margin_left, -10);
  EXPECT_EQ(fields.settings.margin_bottom, 0) << "a missing key is an empty field";
  EXPECT_EQ(fields.settings.paper, 9);
}

TEST(TemplatePictures, TheListSplitsOnlyBeforeAPictureSignature) {
  const std::vector<std::string> pictures = {kJpeg, kPng, "GIF89a\xA1\xF4", "BM\xA1\xF4\xA1\xF4"};
  EXPECT_EQ(SplitTemplatePictures(JoinTemplatePictures(pictures), pictures.size()), pictures);
  EXPECT_EQ(JoinTemplatePictures({"BM1", "BM2"}),
            "BM1\xA1\xF4"
            "BM2");
  EXPECT_TRUE(SplitTemplatePictures("", 0).empty());
}

// Picture cells without a picture are empty pieces of the list: between two separators, before the
// first or after the last, and the list may then be nothing but separators.
TEST(TemplatePictures, EmptyPiecesKeepTheirPlaces) {
  const std::vector<std::string> cases[] = {
      {kJpeg, "", kPng},
      {"", kJpeg},
      {kJpeg, ""},
      {"", ""},
      {kPng, "", "", "GIF89a"},
      {"", kJpeg, "", "", ""},
      {"GIF89a\xA1\xF4", ""},
  };
  for (const std::vector<std::string>& pictures : cases) {
    const std::string joined = JoinTemplatePictures(pictures);
    EXPECT_EQ(SplitTemplatePictures(joined, pictures.size()), pictures) << Utf8HexLiteral(joined);
  }
  // A list stored before empty pieces were read, for a template with one picture cell per picture.
  const std::string stored = kJpeg + "\xA1\xF4" + kPng;
  EXPECT_EQ(SplitTemplatePictures(stored, 2), (std::vector<std::string>{kJpeg, kPng}));
}

}  // namespace
}  // namespace vz
