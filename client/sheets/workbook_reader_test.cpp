// WorkbookReader on workbooks the tests write: .xlsx with shared and with inline strings
// (libxlsxwriter) and .xls (python3-xlwt); the cell texts of numbers, dates, booleans and formulas;
// and broken or oversized files, which must fail without a crash.
#include "client/sheets/workbook_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "client/sheets/testing/workbook_fixtures.h"
#include "client/sheets/workbook.h"

namespace vz {
namespace {

using testing::FixtureSheet;

// The three ways a fixture can be stored; each takes its own path through the writers.
enum class Format { Xlsx, XlsxInlineStrings, Xls };

// Supplies the last part of a parameterized test's name, which googletest restricts to letters,
// digits and underscores.
std::string FormatName(const ::testing::TestParamInfo<Format>& info) {
  switch (info.param) {
    case Format::Xlsx:
      return "Xlsx";
    case Format::XlsxInlineStrings:
      return "XlsxInlineStrings";
    case Format::Xls:
      return "Xls";
  }
  return "";
}

// A folder of its own for each test, removed when the test ends. It must be created while a test
// runs, as a fixture member is, because current_test_info() is null otherwise.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("vz_sheets_") + test->test_suite_name() + "_" + test->name();
    // Parameterized tests have slashes in both names, as in Formats/WorkbookReaderFormatTest; left
    // in, they would make nested folders of which the destructor removes only the innermost.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    // A run that died may have left a folder of the same name, so start from an empty one.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~ScratchFolder() {
    // The overload with an error code reports no failure by exception, which must not leave a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string File(const std::string& name) const { return (folder_ / name).string(); }

 private:
  std::filesystem::path folder_;
};

// The stem comes without an extension, which follows from the format. A failed write is recorded
// but the path is still returned, since ASSERT macros work only in functions that return void.
std::string WriteFixture(Format format, const std::string& stem, const std::vector<FixtureSheet>& sheets,
                         int active = 0) {
  const std::string path = stem + (format == Format::Xls ? ".xls" : ".xlsx");
  const std::string failure =
      format == Format::Xls
          ? testing::WriteXlsFixture(path, sheets, active)
          : testing::WriteXlsxFixture(path, sheets, active, format == Format::XlsxInlineStrings);
  EXPECT_EQ(failure, "");
  return path;
}

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Replaces one part of an .xlsx archive with other bytes.
void ReplacePart(const std::string& path, const std::string& part, const std::string& bytes) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), 0, &error);
  ASSERT_NE(archive, nullptr);
  // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
  // bytes has to live until then.
  zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  // Without the overwrite flag, adding a name the archive already has would fail.
  ASSERT_GE(zip_file_add(archive, part.c_str(), source, ZIP_FL_OVERWRITE), 0);
  // The archive on disk changes only here; a failed assertion above ends this function but not the
  // calling test.
  ASSERT_EQ(zip_close(archive), 0);
}

// Where libxlsxwriter stores the first sheet of a workbook.
constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";

// A sheet part whose captions and first data row read well, with more rows after them: a sheet that
// loads unless those rows break it.
std::string Sheet(const std::string& more_rows) {
  // Inline strings make the part independent of the shared string table in the archive it is put
  // into.
  return R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>名称</t></is></c></row>)"
         R"(<row r="2"><c r="A2" t="inlineStr"><is><t>空调</t></is></c></row>)" +
         more_rows + "</sheetData></worksheet>";
}

// One caption row and four data rows: one longer than the captions, one shorter, one empty and one
// with a gap. The blank at index 7 is the sheet's row 8.
const FixtureSheet kShapes = {
    "数据",
    {
        {"名称", "Model", "数量"},
        {"a,b", "\"q\"", "2", "第四个"},
        {"空调 KFR-35GW/（挂机）"},
        {},
        {"x", "", "z"},
    },
    {7},  // a formatted empty cell further down: trailing rows without text give no lines
};

// Its tests run once per format, so the three storage forms have to give the same table.
class WorkbookReaderFormatTest : public ::testing::TestWithParam<Format> {
 protected:
  ScratchFolder scratch;
};

TEST_P(WorkbookReaderFormatTest, CaptionsSetTheColumnsAndCellsStayWhole) {
  const std::string path = WriteFixture(GetParam(), scratch.File("shapes"), {kShapes});
  WorkbookReader reader;
  ASSERT_TRUE(reader.Load(path));
  EXPECT_EQ(reader.GetColumnCount(), 3) << "the fourth value of a row is dropped";
  EXPECT_EQ(reader.GetColumnNames(), (std::vector<std::string>{"名称", "Model", "数量"}));
  EXPECT_EQ(reader.GetRowCount(), 4) << "the empty middle row counts, the formatted empty row below does not";

  struct Case {
    int column;
    int row;
    std::string text;
  };
  // Data row 1 is the sheet's row 2, so {3, 4, "z"} stands for cell C5.
  const Case cases[] = {
      {1, 1, "a,b"},    // a comma does not split a cell
      {2, 1, "\"q\""},  // nor do quotes go away
      {3, 1, "2"},
      {4, 1, ""},  // beyond the captions
      {1, 2, "空调 KFR-35GW/（挂机）"},
      {2, 2, ""},  // a short row
      {1, 3, ""},  // the empty middle row
      {3, 3, ""},
      {1, 4, "x"},
      {2, 4, ""},
      {3, 4, "z"},
      {0, 1, ""},
      {1, 0, ""},
      {1, 5, ""},  // past the last row
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reader.GetCell(c.column, c.row), c.text) << "column " << c.column << ", row " << c.row;
  }
  EXPECT_EQ(reader.GetCellByName("Model", 1), "\"q\"");
  EXPECT_EQ(reader.GetCellByName("数量", 4), "z");
  EXPECT_EQ(reader.GetCellByName("model", 1), "") << "letter case counts";
  EXPECT_EQ(reader.GetCellByName("", 1), "");
  // The caption exists here, but the table ends at row 4.
  EXPECT_EQ(reader.GetCellByName("名称", 5), "");

  reader.Clear();
  EXPECT_EQ(reader.GetRowCount(), 0);
  EXPECT_EQ(reader.GetColumnCount(), 0);
  EXPECT_TRUE(reader.GetColumnNames().empty());
  EXPECT_EQ(reader.GetCell(1, 1), "");
}

TEST_P(WorkbookReaderFormatTest, CaptionsAloneOrAMissingFileDoNotLoadAndLeaveTheReaderEmpty) {
  const std::string shapes = WriteFixture(GetParam(), scratch.File("shapes"), {kShapes});
  // The formatted blank in row 4 holds no text and is trimmed, so only the caption row is left,
  // and Load wants at least two rows.
  const std::string captions =
      WriteFixture(GetParam(), scratch.File("captions"), {{"只有标题", {{"名称", "数量"}}, {3}}});
  WorkbookReader reader;
  ASSERT_TRUE(reader.Load(shapes));
  EXPECT_FALSE(reader.Load(captions));
  EXPECT_EQ(reader.GetColumnCount(), 0) << "a failed load leaves nothing of the one before";
  EXPECT_EQ(reader.GetRowCount(), 0);
  // Filled again so that the missing file, too, meets a reader that holds data.
  ASSERT_TRUE(reader.Load(shapes));
  EXPECT_FALSE(reader.Load(scratch.File("missing.xlsx")));
  EXPECT_EQ(reader.GetCell(1, 1), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookReaderFormatTest,
                         ::testing::Values(Format::Xlsx, Format::XlsxInlineStrings, Format::Xls), FormatName);

class WorkbookReaderTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
};

TEST_F(WorkbookReaderTest, TheSheetTheWorkbookOpensOnIsReadNotTheFirst) {
  // The two sheets differ in caption and value, so either one shows which sheet was read.
  const std::vector<FixtureSheet> sheets = {
      {"first", {{"甲"}, {"1"}}, {}},
      {"second", {{"乙"}, {"2"}}, {}},
  };
  WorkbookReader reader;
  // Written as .xlsx because the .xls reader never sets active_sheet_, which leaves it at the
  // first sheet.
  ASSERT_TRUE(reader.Load(WriteFixture(Format::Xlsx, scratch.File("active"), sheets, 1)));
  EXPECT_EQ(reader.GetColumnNames(), std::vector<std::string>{"乙"});
  EXPECT_EQ(reader.GetCell(1, 1), "2");
  ASSERT_TRUE(reader.Load(WriteFixture(Format::Xlsx, scratch.File("first"), sheets, 0)));
  EXPECT_EQ(reader.GetColumnNames(), std::vector<std::string>{"甲"});
}

// One column per kind of value. Dates come out in the fixed form of SheetDateText, whatever their
// own number format looks like.
TEST_F(WorkbookReaderTest, XlsxValuesReadAsTheSheetShowsThem) {
  const std::string path = scratch.File("values.xlsx");
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "values");
  lxw_format* date = workbook_add_format(book);
  // The quoted characters are literal text in the format; the y, m and d outside them are what
  // make it a date.
  format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
  lxw_format* date_time = workbook_add_format(book);
  format_set_num_format(date_time, "yyyy/m/d h:mm");
  lxw_format* fixed = workbook_add_format(book);
  // Not a date format, and its two decimals are not applied: 2.5 is expected as "2.5", not "2.50".
  format_set_num_format(fixed, "0.00");
  lxw_format* chinese_date = workbook_add_format(book);
  // A built-in format, chosen by index with no format code given.
  format_set_num_format_index(chinese_date, 14);
  lxw_datetime day = {2024, 3, 5, 0, 0, 0};
  lxw_datetime moment = {2024, 3, 5, 8, 30, 0};
  const char* captions[] = {"整数",     "小数", "和", "大数", "日期",     "时间", "两位",
                            "内置日期", "真",   "假", "公式", "文字公式", "多段", "换行"};
  for (lxw_col_t c = 0; c < std::size(captions); ++c)
    worksheet_write_string(sheet, 0, c, captions[c], nullptr);
  worksheet_write_number(sheet, 1, 0, 12, nullptr);
  worksheet_write_number(sheet, 1, 1, 1.5, nullptr);
  // The sum is slightly more than 0.3 as a double; rounding to 15 digits gives "0.3".
  worksheet_write_number(sheet, 1, 2, 0.1 + 0.2, nullptr);
  worksheet_write_number(sheet, 1, 3, 1e20, nullptr);
  worksheet_write_datetime(sheet, 1, 4, &day, date);
  worksheet_write_datetime(sheet, 1, 5, &moment, date_time);
  worksheet_write_number(sheet, 1, 6, 2.5, fixed);
  worksheet_write_datetime(sheet, 1, 7, &day, chinese_date);
  worksheet_write_boolean(sheet, 1, 8, 1, nullptr);
  worksheet_write_boolean(sheet, 1, 9, 0, nullptr);
  // libxlsxwriter does not calculate, so the result is passed along with the formula: A2 is 12,
  // hence 24. The reader is expected to give this stored result.
  worksheet_write_formula_num(sheet, 1, 10, "=A2*2", nullptr, 24);
  worksheet_write_formula_str(sheet, 1, 11, "=\"维\"&\"修\"", nullptr, "维修");
  lxw_rich_string_tuple red = {nullptr, const_cast<char*>("红")};
  lxw_rich_string_tuple color = {nullptr, const_cast<char*>("色")};
  // The library finds the end of the runs by the closing null pointer. The two runs have to read
  // back as one text.
  lxw_rich_string_tuple* runs[] = {&red, &color, nullptr};
  worksheet_write_rich_string(sheet, 1, 12, runs, nullptr);
  // An XML parser turns a plain CR LF into LF, so this passes only if the CR is stored and read in
  // an escaped form.
  worksheet_write_string(sheet, 1, 13, "甲\r\n乙", nullptr);
  // The file exists only after the close, so this has to come before the load.
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

  WorkbookReader reader;
  ASSERT_TRUE(reader.Load(path));
  const std::vector<std::string> expected = {
      "12",    "1.5", "0.3",  "1E+20", "2024-03-05", "2024-03-05 08:30:00", "2.5", "2024-03-05", "TRUE",
      "FALSE", "24",  "维修", "红色",  "甲\r\n乙"};
  for (std::size_t c = 0; c < expected.size(); ++c) {
    EXPECT_EQ(reader.GetCell(static_cast<int>(c) + 1, 1), expected[c]) << captions[c];
  }
}

TEST_F(WorkbookReaderTest, XlsValuesReadAsTheSheetShowsThem) {
  const std::string path = scratch.File("values.xls");
  // The script writes true dates with date formats. The last column holds a time of midnight,
  // which has to read as the date alone.
  ASSERT_EQ(testing::RunXlwtScript(path, R"(
import datetime
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('values')
for c, caption in enumerate(['整数', '小数', '日期', '时间', '午夜']):
    sheet.write(0, c, caption)
sheet.write(1, 0, 12)
sheet.write(1, 1, 1.5)
sheet.write(1, 2, datetime.date(2024, 3, 5), xlwt.easyxf(num_format_str='yyyy-mm-dd'))
sheet.write(1, 3, datetime.datetime(2024, 3, 5, 8, 30), xlwt.easyxf(num_format_str='yyyy-mm-dd hh:mm:ss'))
sheet.write(1, 4, datetime.datetime(2024, 3, 5), xlwt.easyxf(num_format_str='yyyy-mm-dd hh:mm:ss'))
book.save(path)
)"),
            "");
  WorkbookReader reader;
  ASSERT_TRUE(reader.Load(path));
  EXPECT_EQ(reader.GetColumnNames(), (std::vector<std::string>{"整数", "小数", "日期", "时间", "午夜"}));
  const std::vector<std::string> expected = {"12", "1.5", "2024-03-05", "2024-03-05 08:30:00", "2024-03-05"};
  for (std::size_t c = 0; c < expected.size(); ++c) {
    EXPECT_EQ(reader.GetCell(static_cast<int>(c) + 1, 1), expected[c]) << "column " << c + 1;
  }
}

// Serials around the false leap day, at the ends of the range and on both sides of a rounding
// step. The two systems lie 1462 days apart: 43894 in the 1904 system and 45356 in the 1900 system
// are both 2024-03-05.
TEST(SheetDateTextTest, SerialsOfBothDateSystemsReadAsDatesAndTimes) {
  struct Case {
    double serial;
    bool date1904;
    std::string text;
  };
  const Case cases[] = {
      {1, false, "1900-01-01"},
      {59, false, "1900-02-28"},
      {60, false, "1900-02-29"},  // the 1900 system's day that never was
      {61, false, "1900-03-01"},
      {45356, false, "2024-03-05"},
      {45356.354166666664, false, "2024-03-05 08:30:00"},
      {45356.99999999, false, "2024-03-06"},  // rounds to the next whole second, midnight
      {0.5, false, "12:00:00"},
      {0, true, "00:00:00"},
      {1, true, "1904-01-02"},
      {43894, true, "2024-03-05"},
      {2958465, false, "9999-12-31"},
      {2958466, false, "2958466"},  // past the last date: the number
      {-1, false, "-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SheetDateText(c.serial, c.date1904), c.text) << c.serial << (c.date1904 ? " (1904)" : "");
  }
}

// Each case makes a damaged file and expects Load to return false with an empty reader. The loads
// after the loop show that the undamaged sources do read, so the failures come from the damage.
TEST_F(WorkbookReaderTest, BrokenOrOversizedWorkbooksFailWithoutACrash) {
  const std::string good = WriteFixture(Format::Xlsx, scratch.File("good"), {kShapes});
  const std::string good_xls = WriteFixture(Format::Xls, scratch.File("good"), {kShapes});
  // Kept in memory so that the cases start from the same intact bytes and leave the good files
  // untouched for the end.
  const std::string xlsx = ReadBytes(good);
  const std::string xls = ReadBytes(good_xls);

  struct Case {
    std::string name;
    std::function<void(const std::string& path)> make;
  };
  // The lambdas refer to xlsx and xls by reference, which works because they run within this test.
  const std::vector<Case> cases = {
      {"truncated.xlsx", [&](const std::string& p) { WriteBytes(p, xlsx.substr(0, xlsx.size() / 2)); }},
      {"zip-magic-then-junk.xlsx",
       [&](const std::string& p) { WriteBytes(p, "PK\x03\x04" + std::string(300, 'j')); }},
      {"plain-text.xlsx", [&](const std::string& p) { WriteBytes(p, "名称,数量\r\n空调,2\r\n"); }},
      {"empty.xlsx", [&](const std::string& p) { WriteBytes(p, ""); }},
      {"sheet-not-xml.xlsx",
       [&](const std::string& p) {
         // ReplacePart opens an existing archive, so the intact copy has to be written first.
         WriteBytes(p, xlsx);
         ReplacePart(p, kSheetPart, "<worksheet><sheetData><row");
       }},
      {"row-past-the-grid.xlsx",
       [&](const std::string& p) {
         WriteBytes(p, xlsx);
         // Row 1048577 is one past the last row that kMaxSheetRows allows.
         ReplacePart(p, kSheetPart,
                     Sheet(R"(<row r="1048577"><c r="A1048577" t="inlineStr"><is><t>x</t></is></c></row>)"));
       }},
      {"column-past-the-grid.xlsx",
       [&](const std::string& p) {
         WriteBytes(p, xlsx);
         // XFE is column 24 * 676 + 6 * 26 + 5 = 16385, one past the last column, XFD.
         ReplacePart(p, kSheetPart,
                     Sheet(R"(<row r="3"><c r="XFE3" t="inlineStr"><is><t>x</t></is></c></row>)"));
       }},
      {"part-past-the-bound.xlsx",
       [&](const std::string& p) {
         WriteBytes(p, xlsx);
         // Compresses to a small archive; unpacked it is more than a part may be.
         ReplacePart(p, kSheetPart, Sheet(std::string(kMaxWorkbookPartBytes, ' ')));
       }},
      {"cells-past-the-bound.xlsx",
       [&](const std::string& p) {
         // One text at the last column of enough rows: every row would keep 16384 cells.
         lxw_workbook* book = workbook_new(p.c_str());
         lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
         // 2000000 / 16384 is 122, and 122 rows would still fit with 1998848 cells. One more makes
         // 2015232, past the bound.
         const std::size_t rows = kMaxSheetCells / kMaxSheetColumns + 1;
         for (std::size_t r = 0; r < rows; ++r) {
           worksheet_write_string(sheet, static_cast<lxw_row_t>(r), kMaxSheetColumns - 1, "x", nullptr);
         }
         workbook_close(book);
       }},
      {"truncated.xls", [&](const std::string& p) { WriteBytes(p, xls.substr(0, xls.size() / 2)); }},
      {"compound-magic-then-junk.xls",
       [&](const std::string& p) { WriteBytes(p, xls.substr(0, 8) + std::string(2000, '\x7f')); }},
  };
  for (const Case& c : cases) {
    const std::string path = scratch.File(c.name);
    c.make(path);
    // A new reader for each case, so no case depends on the one before.
    WorkbookReader reader;
    EXPECT_FALSE(reader.Load(path)) << c.name;
    EXPECT_EQ(reader.GetColumnCount(), 0) << c.name;
  }
  WorkbookReader reader;
  EXPECT_TRUE(reader.Load(good)) << "the untouched workbook reads";
  EXPECT_TRUE(reader.Load(good_xls));
  // The counterpart of the grid cases: its text sits in XFD1048576, the last cell allowed. It
  // takes 16384 cells of the bound, and the empty rows above it take none.
  const std::string replaced = scratch.File("replaced.xlsx");
  WriteBytes(replaced, xlsx);
  ReplacePart(replaced, kSheetPart,
              Sheet(R"(<row r="1048576"><c r="XFD1048576" t="inlineStr"><is><t>x</t></is></c></row>)"));
  ASSERT_TRUE(reader.Load(replaced)) << "a sheet part as the broken ones are made, but within the bounds";
  EXPECT_EQ(reader.GetCell(1, 1), "空调");
}

}  // namespace
}  // namespace vz
