// The help converter against a stand-in source: the 30 columns copied in order with the page bytes, a
// quote arriving as typed, an empty source emptying the target, a second run replacing the first, and a
// failing insert leaving the target as it was. The Access reader refuses a file that is no Access file,
// and reads a small Access file (made by tools/make-help-access-fixture.py) through to the target.
#include "client/admin/help_converter.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "client/admin/help_converter_window.h"
#include "client/admin/help_database.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

class StandInSource : public HelpSource {
 public:
  explicit StandInSource(std::optional<std::vector<HelpSourceRow>> rows) : rows_(std::move(rows)) {}
  std::optional<std::vector<HelpSourceRow>> Rows() override { return rows_; }

 private:
  std::optional<std::vector<HelpSourceRow>> rows_;
};

// A row whose every text names its column and the row ("title:7"), with page bytes holding a zero byte.
HelpSourceRow RowOf(int id, const std::string& title = {}) {
  HelpSourceRow row;
  for (std::size_t i = 0; i < row.texts.size(); ++i)
    row.texts[i] = std::string(kHelpSourceColumns[i]) + ":" + std::to_string(id);
  row.texts[0] = std::to_string(id);
  if (!title.empty()) row.texts[14] = title;
  row.article = std::string("PK\x03\x04", 4) + std::string(1, '\0') + "page " + std::to_string(id);
  return row;
}

class HelpConverterTest : public ui::WindowTest {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vz_help_converter_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "help");
    target_ = folder_ / "help" / "target.hdb";
    std::string sql = "create table nodes (id integer primary key";
    for (const std::string_view column : kHelpTargetColumns)
      sql += ", " + std::string(column) + (column == "nodeid" ? " unique" : "");
    Execute(sql + ")");
    Execute("insert into nodes (nodeid, title) values (99, 'older row')");
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Execute(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(target_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  // Every target row as its columns in copy order (the page as bytes), by row id.
  std::vector<std::vector<std::string>> TargetRows() {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(target_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string sql = "select ";
    for (std::size_t i = 0; i < kHelpColumnCount; ++i) sql += (i ? ", " : "") + std::string(kHelpTargetColumns[i]);
    sql += " from nodes order by id";
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < int(kHelpColumnCount); ++i) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, i));
        row.emplace_back(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(select, i)));
      }
      rows.push_back(row);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
  }
  // Runs the window's conversion with the stand-in rows (nullopt: the source cannot be opened).
  void ConvertWithWindow(std::optional<std::vector<HelpSourceRow>> rows, const fs::path& target) {
    auto* window = new HelpConverterWindow(
        folder_, [rows](const fs::path& file) -> std::unique_ptr<HelpSource> {
          EXPECT_EQ(file, fs::path("/data/help.xbook"));
          if (!rows) return nullptr;
          return std::make_unique<StandInSource>(rows);
        });
    window->Create();
    EXPECT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("/data/help.xbook")));
    EXPECT_TRUE(ui::Type(window, QStringLiteral("编辑框2"), QString::fromStdString(target.string())));
    EXPECT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
    window->Destroy();
  }
  fs::path folder_;
  fs::path target_;
};

TEST_F(HelpConverterTest, EveryColumnArrivesInOrderWithThePageBytesAndAQuoteAsTyped) {
  dialogs.Message(ui::kAnswerOk, QStringLiteral("完"));
  ConvertWithWindow(std::vector<HelpSourceRow>{RowOf(7, "it's the customer's page"), RowOf(8)}, target_);
  const auto rows = TargetRows();
  ASSERT_EQ(rows.size(), 2u) << "the older row is gone";
  for (std::size_t r = 0; r < 2; ++r) {
    const HelpSourceRow expected = RowOf(int(7 + r), r == 0 ? "it's the customer's page" : "");
    for (std::size_t i = 0; i + 1 < kHelpColumnCount; ++i)
      EXPECT_EQ(rows[r][i], expected.texts[i]) << kHelpTargetColumns[i];
    EXPECT_EQ(rows[r][kHelpColumnCount - 1], expected.article);
  }
  // A second conversion replaces every row.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("完"));
  ConvertWithWindow(std::vector<HelpSourceRow>{RowOf(9)}, target_);
  ASSERT_EQ(TargetRows().size(), 1u);
  EXPECT_EQ(TargetRows()[0][0], "9");
  // A source without rows empties the table.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("完"));
  ConvertWithWindow(std::vector<HelpSourceRow>{}, target_);
  EXPECT_TRUE(TargetRows().empty());
}

TEST_F(HelpConverterTest, AFailingInsertShowsTheErrorAndLeavesTheTargetAsItWas) {
  // The second row repeats the first one's number, which the target holds unique.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("UNIQUE constraint failed: nodes.nodeid"));
  ConvertWithWindow(std::vector<HelpSourceRow>{RowOf(7), RowOf(7)}, target_);
  const auto rows = TargetRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "99");
  EXPECT_EQ(rows[0][14], "older row");
}

TEST_F(HelpConverterTest, UnusableSourcesAndTargetsChangeNothing) {
  dialogs.Message(ui::kAnswerOk, QStringLiteral("数据库连接失败"));
  ConvertWithWindow(std::nullopt, target_);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("sqlite数据库连接失败"));
  ConvertWithWindow(std::vector<HelpSourceRow>{RowOf(7)}, folder_ / "help" / "missing.hdb");
  EXPECT_FALSE(fs::exists(folder_ / "help" / "missing.hdb"));
  // A target without the table: nothing said, nothing changed.
  Execute("alter table nodes rename to other");
  ConvertWithWindow(std::vector<HelpSourceRow>{RowOf(7)}, target_);
  Execute("alter table other rename to nodes");
  ASSERT_EQ(TargetRows().size(), 1u);
  EXPECT_EQ(TargetRows()[0][0], "99");
  EXPECT_EQ(dialogs.Pending(), 0);
  // The Access reader opens no file that is not an Access database.
  std::ofstream(folder_ / "plain.xbook") << "plain text, no Access database";
  EXPECT_EQ(OpenAccessHelpSource(folder_ / "plain.xbook"), nullptr);
  EXPECT_EQ(OpenAccessHelpSource(folder_ / "missing.xbook"), nullptr);
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The Access file holds four rows: Chinese text, memo text and a page archive kept in the row, with
// text in Access's Unicode compression; a quoted title, a memo text and a page archive (with a
// picture) each longer than a page and chained over several; a memo text and a page archive each on
// a page of its own; and a row with nothing but its number.
TEST_F(HelpConverterTest, AnAccessFileArrivesWithItsChineseTextLongValuesAndEmptyColumns) {
  std::unique_ptr<HelpSource> source = OpenAccessHelpSource(VZ_HELP_SOURCE_FIXTURE);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(ConvertHelp(*source, target_).outcome, HelpConvertOutcome::kDone);
  const auto rows = TargetRows();
  ASSERT_EQ(rows.size(), 4u);
  const auto column = [](const std::vector<std::string>& row, std::string_view name) {
    for (std::size_t i = 0; i < kHelpColumnCount; ++i)
      if (kHelpTargetColumns[i] == name) return row[i];
    ADD_FAILURE() << name;
    return std::string();
  };
  const std::pair<std::string_view, std::string> first[] = {
      {"nodeid", "1"}, {"parentid", "0"}, {"type", "0"}, {"pos", "1"},
      {"datecreated", "2020-05-18 10:00:00"}, {"datemodified", "2020-05-19 10:00:00"},
      {"unread", "1"}, {"hasattachment", "0"}, {"haspassword", "1"}, {"color", "255"},
      {"bgcolor", "16777215"}, {"title", "入门"}, {"owner", "管理员"}, {"author", "张三"},
      {"keywords", "维修;单据"}, {"label1", "label 标签"}, {"label2", ""}, {"profilename", "默认"},
      {"saveitem", "1"}, {"url", "http://localhost/help"}, {"comments", "第一页"}, {"text", "开始使用 系统"}};
  for (const auto& [name, value] : first) EXPECT_EQ(column(rows[0], name), value) << name;
  EXPECT_EQ(column(rows[1], "title"), "it's the customer's page");
  EXPECT_EQ(column(rows[1], "author"), "O'Brien");
  EXPECT_EQ(column(rows[1], "comments"), "");
  std::string long_text;
  for (int i = 0; i < 3000; ++i) long_text += "派工";
  long_text += "末尾";
  const std::string text = column(rows[1], "text");
  EXPECT_EQ(text.size(), long_text.size()) << "the whole text, not the first 16 KiB";
  EXPECT_TRUE(text == long_text);
  std::string comments;
  for (int i = 0; i < 400; ++i) comments += "打印说明";
  EXPECT_TRUE(column(rows[2], "comments") == comments) << column(rows[2], "comments").size();
  // The page archives arrive byte for byte (their entries' checksums hold), wherever they are kept.
  const struct {
    std::size_t row;
    const char* page;
    std::string_view words;
  } pages[] = {{0, "index.html", "安装说明 it's here"}, {1, "page.html", "派工单"}, {2, "page.html", "维修单据维修单据"}};
  for (const auto& c : pages) {
    const std::string article = column(rows[c.row], "article");
    EXPECT_EQ(std::to_string(article.size()), column(rows[c.row], "articlesize")) << c.row;
    const fs::path folder = folder_ / ("page" + std::to_string(c.row));
    fs::create_directories(folder);
    ASSERT_TRUE(UnpackHelpPage(article, folder)) << c.row;
    EXPECT_NE(FileText(folder / "article" / c.page).find(c.words), std::string::npos) << c.row;
  }
  EXPECT_EQ(fs::file_size(folder_ / "page1" / "article" / "a.png"), 9000u) << "the picture, over three pages";
  // The viewer finds the converted pages, by the last words of a long text as well.
  HelpDatabase help;
  ASSERT_TRUE(help.Open(target_));
  const std::vector<HelpTopic> tree = help.Tree();
  const auto page = std::find_if(tree.begin(), tree.end(),
                                 [](const HelpTopic& topic) { return topic.title == "it's the customer's page"; });
  ASSERT_NE(page, tree.end());
  ASSERT_NE(page, tree.begin());
  EXPECT_EQ(page->level, 1);
  EXPECT_EQ(std::prev(page)->title, "入门") << "the page sits under its folder";
  const std::vector<HelpTopic> found = help.Search("末尾");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].node_id, 2);
  help.Close();
  EXPECT_EQ(column(rows[3], "nodeid"), "3");
  for (std::size_t i = 1; i < kHelpColumnCount; ++i)
    if (kHelpTargetColumns[i] != "unread" && kHelpTargetColumns[i] != "hasattachment" &&
        kHelpTargetColumns[i] != "haspassword")
      EXPECT_EQ(rows[3][i], "") << kHelpTargetColumns[i];
}

}  // namespace
}  // namespace vz
