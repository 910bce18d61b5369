// The import side of SpreadsheetTransfer on the offscreen platform: one sheet row as list items, the
// sheet names, the messages of a missing file or sheet, and a grid written by WriteGrid read back.
#include "client/sheets/spreadsheet_transfer.h"

#include <unistd.h>

#include <filesystem>

#include "client/sheets/server_export_file.h"
#include "client/sheets/testing/workbook_fixtures.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

class SpreadsheetTransferTest : public ui::WindowTest {
 protected:
  SpreadsheetTransferTest()
      : folder_(std::filesystem::temp_directory_path() /
                ("vz_sheets_transfer_" + std::to_string(::getpid()))),
        book_((folder_ / "book.xls").string()) {
    std::filesystem::create_directories(folder_);
    EXPECT_EQ(testing::WriteXlsFixture(book_, {{"客户", {{"名称", "电话"}, {"张三", "13800000000"}}, {}}}),
              "");
    list_.SetColumns(
        {QStringLiteral("原条目名称Excel"), QStringLiteral("对应到"), QStringLiteral("新条目名称")});
  }
  ~SpreadsheetTransferTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The list's items, each as "first column|second column".
  QStringList Items() const {
    QStringList items;
    for (int i = 0; i < list_.ItemCount(); ++i) items << list_.Text(i, 0) + "|" + list_.Text(i, 1);
    return items;
  }

  std::filesystem::path folder_;
  std::string book_;
  ui::ListView list_;
  SpreadsheetTransfer transfer_;
};

TEST_F(SpreadsheetTransferTest, ARowOfTheSheetBecomesOneItemPerCell) {
  transfer_.LoadSheetIntoListView(book_, "客户$", list_, 1);
  EXPECT_EQ(Items(), (QStringList{"名称| -> ", "电话| -> "}));
  transfer_.LoadSheetIntoListView(book_, "客户$", list_, 2);
  EXPECT_EQ(Items(), (QStringList{"张三| -> ", "13800000000| -> "}));
  for (const int row : {0, 3, -1}) {
    list_.AddItem(QStringLiteral("旧"));
    transfer_.LoadSheetIntoListView(book_, "客户$", list_, row);
    EXPECT_TRUE(Items().isEmpty()) << "row " << row;
  }
}

TEST_F(SpreadsheetTransferTest, AMissingWorkbookOrSheetIsReportedAndLeavesTheListEmpty) {
  dialogs.Message(ui::kAnswerOk, QStringLiteral("连接到数据源失败。"));
  list_.AddItem(QStringLiteral("旧"));
  transfer_.LoadSheetIntoListView((folder_ / "missing.xls").string(), "客户$", list_, 1);
  EXPECT_EQ(list_.ItemCount(), 0);

  dialogs.Message(ui::kAnswerOk, QStringLiteral("打开记录集失败。3"));
  list_.AddItem(QStringLiteral("旧"));
  transfer_.LoadSheetIntoListView(book_, "供应商$", list_, 1);
  EXPECT_EQ(list_.ItemCount(), 0);

  ASSERT_EQ(dialogs.ShownBoxes().size(), 2u);
  for (const auto& box : dialogs.ShownBoxes()) {
    EXPECT_EQ(box.title, QStringLiteral("提示"));
    EXPECT_EQ(box.type, ui::kButtonsOk | ui::kIconError);
  }
}

TEST_F(SpreadsheetTransferTest, ImportFileSaysSoOnlyWhenTheFileIsMissing) {
  dialogs.Message(ui::kAnswerOk, QStringLiteral("文件不存在，无法开始导入工作！"));
  transfer_.ImportFile((folder_ / "missing.xls").string());
  transfer_.ImportFile(book_);
  EXPECT_EQ(dialogs.ShownBoxes().size(), 1u);
  EXPECT_TRUE(transfer_.GetSheetNames((folder_ / "missing.xls").string()).empty());
}

TEST_F(SpreadsheetTransferTest, AnExportedGridReadsBackWithItsCaptions) {
  ui::Grid grid;
  grid.SetColumnCount(3);
  grid.SetRowCount(2);
  const QStringList texts = {"编号", "名称, 规格", "ID", "7", "空调", "55"};
  for (int i = 0; i < texts.size(); ++i) grid.SetText(i / 3, i % 3, texts[i]);
  const std::string path = (folder_ / "export.xlsx").string();
  ASSERT_EQ(SpreadsheetTransfer::WriteGrid(grid, QString::fromStdString(path), nullptr), "");

  EXPECT_EQ(transfer_.GetSheetNames(path), (std::vector<std::string>{"Sheet1$", "Sheet2$", "Sheet3$"}));
  transfer_.LoadSheetIntoListView(path, "Sheet1$", list_, 1);
  EXPECT_EQ(Items(), (QStringList{"编号| -> ", "名称, 规格| -> "}))
      << "the trailing id column is not exported";
  transfer_.LoadSheetIntoListView(path, "Sheet1$", list_, 2);
  EXPECT_EQ(Items(), (QStringList{"7| -> ", "空调| -> "}));
}

// Lists keep the key they open a row by in a column with no title and no width, last or between the
// shown ones (the complaint list's TSID, the cash detail's account); the operator never sees it, so the
// sheet does not carry it. A titled column narrowed to nothing and an untitled tick column stay.
TEST_F(SpreadsheetTransferTest, AColumnWithNeitherTitleNorWidthIsTheListsOwnKeyAndIsNotExported) {
  struct Column {
    QString title;
    int width;
    QString cell;
  };
  const std::vector<Column> columns = {{"编号", 80, "TS-0001"}, {"", 0, "17"},         {"联系人", 0, "王五"},
                                       {"", 20, "1"},           {"说明", 100, "漏水"}, {" ", 0, "17|35"}};
  ui::Grid grid;
  grid.SetColumnCount(static_cast<int>(columns.size()));
  grid.SetRowCount(2);
  for (int c = 0; c < grid.ColumnCount(); ++c) {
    grid.SetText(0, c, columns[c].title);
    grid.SetText(1, c, columns[c].cell);
    grid.SetColumnWidth(c, columns[c].width);
  }
  const std::string path = (folder_ / "keys.xlsx").string();
  ASSERT_EQ(SpreadsheetTransfer::WriteGrid(grid, QString::fromStdString(path), nullptr), "");
  transfer_.LoadSheetIntoListView(path, "Sheet1$", list_, 1);
  EXPECT_EQ(Items(), (QStringList{"编号| -> ", "联系人| -> ", "| -> ", "说明| -> "}));
  transfer_.LoadSheetIntoListView(path, "Sheet1$", list_, 2);
  EXPECT_EQ(Items(), (QStringList{"TS-0001| -> ", "王五| -> ", "1| -> ", "漏水| -> "}));
}

TEST_F(SpreadsheetTransferTest, LongTextsAndLineBreaksComeBackFromTheExportAsTheyWent) {
  QString long_text;
  for (int i = 0; i < 201; ++i) long_text += QStringLiteral("中");
  const QString lines = QStringLiteral("第一行\r\n第二行\n第三行");
  ui::Grid grid;
  grid.SetColumnCount(2);
  grid.SetRowCount(2);
  grid.SetText(0, 0, QStringLiteral("备注"));
  grid.SetText(0, 1, QStringLiteral("说明"));
  grid.SetText(1, 0, long_text);
  grid.SetText(1, 1, lines);
  const std::string path = (folder_ / "texts.xlsx").string();
  ASSERT_EQ(SpreadsheetTransfer::WriteGrid(grid, QString::fromStdString(path), nullptr), "");
  transfer_.LoadSheetIntoListView(path, "Sheet1$", list_, 2);
  EXPECT_EQ(Items(), (QStringList{long_text + QStringLiteral("| -> "), lines + QStringLiteral("| -> ")}));
}

// A file read piece by piece, cut at every place (inside an escape, a GBK character, a NULL mark, a
// binary field), gives the lines the whole file gives.
TEST_F(SpreadsheetTransferTest, AServerExportFileReadInPiecesGivesTheLinesOfTheWholeFile) {
  const std::string file =
      Utf8ToGbk("甲\\\n乙\t\\N\t乗\\\\\t") + std::string("\x81\\\x00\xff\n", 5) + Utf8ToGbk("尾\t\\Nx\t體");
  const std::vector<bool> binary = {false, false, false, true};
  const std::vector<ServerExportLine> whole = ReadServerExportFile(file, binary);
  ASSERT_EQ(whole.size(), 2u);
  for (std::size_t size = 1; size <= 4; ++size) {
    ServerExportReader reader(binary);
    std::vector<ServerExportLine> lines;
    for (std::size_t at = 0; at < file.size(); at += size)
      reader.Feed(std::string_view(file).substr(at, size), lines);
    reader.Finish(lines);
    EXPECT_EQ(lines, whole) << "pieces of " << size;
  }
}

// A list's grid holds a stored line break as the host's reply carries it, backslash and "n": its export
// writes the real line break the export of the whole search writes for the same stored text.
TEST_F(SpreadsheetTransferTest, TheGridsExportAndTheServersWriteALineBreakInOneForm) {
  ui::Grid grid;
  grid.SetColumnCount(1);
  grid.SetRowCount(2);
  grid.SetText(0, 0, QStringLiteral("故障"));
  grid.SetText(1, 0, QStringLiteral("不制冷\\n外机响"));
  const std::string from_grid = (folder_ / "page.xlsx").string();
  ASSERT_EQ(SpreadsheetTransfer::WriteGrid(grid, QString::fromStdString(from_grid), nullptr), "");
  const std::string from_server = (folder_ / "search.xlsx").string();
  ASSERT_EQ(SpreadsheetTransfer::WriteRows(ReadServerExportRows(Utf8ToGbk("故障\n不制冷\\\n外机响\n")),
                                           QString::fromStdString(from_server), nullptr),
            "");
  for (const std::string& path : {from_grid, from_server}) {
    transfer_.LoadSheetIntoListView(path, "Sheet1$", list_, 2);
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("不制冷\n外机响| -> ")})) << path;
  }
}

// The file the server writes for a query's export, read back and written as a workbook: every value
// comes out of the sheet as it was stored, the key column left out.
TEST_F(SpreadsheetTransferTest, AServerExportFileBecomesAWorkbookWhoseCellsAreTheStoredValues) {
  struct Case {
    const char* written;  // the field as the server writes it, UTF-8 standing for GBK
    QString value;
  } const cases[] = {
      {"第一行\\\n第二行", "第一行\n第二行"},  // an escaped line feed stays in its cell
      {"C:\\\\维修\\\\单", "C:\\维修\\单"},    // a backslash is written twice
      {"0731-8888", "0731-8888"},              // a phone keeps its leading zero, as text
      {"\\N", ""},                             // NULL
      {"甲\\\t乙", "甲\t乙"},                  // an escaped tab stays in its cell
      {"乗", "乗"},                            // its second GBK byte is a backslash, never an escape
      {"J＆K \"电器\"", "J＆K \"电器\""},
      {"-1200.50", "-1200.50"},
      {"  两端空格 ", "  两端空格 "},  // blanks at either end are kept
      {"=1+1", "=1+1"},                // a text, never a formula
      {"00012", "00012"},
  };
  std::string captions, values;
  QStringList titles, expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    captions += "列" + std::to_string(i) + "\t";
    values += std::string(cases[i].written) + "\t";
    titles << QString::fromStdString("列" + std::to_string(i)) + "| -> ";
    expected << cases[i].value + "| -> ";
  }
  const std::string file = Utf8ToGbk(captions + "ID\n" + values + "17\n" + "尾\t\t18");
  const std::vector<std::vector<std::string>> rows = ReadServerExportRows(file);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], (std::vector<std::string>{"尾", "", "18"})) << "a last row without its line feed";

  const std::string path = (folder_ / "all.xlsx").string();
  ASSERT_EQ(SpreadsheetTransfer::WriteRows(rows, QString::fromStdString(path), nullptr), "");
  transfer_.LoadSheetIntoListView(path, "Sheet1$", list_, 1);
  EXPECT_EQ(Items(), titles) << "the key column ID is left out";
  transfer_.LoadSheetIntoListView(path, "Sheet1$", list_, 2);
  EXPECT_EQ(Items(), expected);
}

}  // namespace
}  // namespace vz
