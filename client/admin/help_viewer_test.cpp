// The help database and the help viewer: the tree and the search over a small help file, page archives
// unpacked only inside their folder, the 30-day download offer, and the viewer's download of a missing
// help file from a loopback web server (progress, completion, failure, no site, no close meanwhile).
#include <sqlite3.h>
#include <zip.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

#include <fstream>
#include <sstream>

#include "client/admin/admin_window_test_fixture.h"
#include "client/admin/help_database.h"
#include "client/admin/help_viewer_window.h"
#include "common/ini_file.h"
#include "platform/system/testing/loopback_http_server.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;

using testing_support::RunUntil;

// A file that cannot be opened gives an empty string, not an error. A search for text in the
// result then fails by itself, but comparing two missing files would succeed.
std::string ReadFileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A ZIP archive of the entries (name, body) as bytes.
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The process id keeps test processes running side by side from writing to the same archive.
  // Calls within one process reuse the name, which works because the file is read and removed
  // before the function returns.
  const fs::path file = fs::temp_directory_path() / ("vz_help_zip_" + std::to_string(::getpid()) + ".zip");
  fs::remove(file);
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, body] : entries) {
    // The last argument 0 leaves the buffer with the caller and libzip does not copy it. The
    // bodies are read at zip_close, so `entries` must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(zip, body.data(), body.size(), 0);
    // The name is stored as given, with no check for ".." or a leading slash. The test of pages
    // that try to leave their folder needs this to build its archives.
    zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  // libzip leaves no file behind for an archive without entries, so ZipOf({}) finds nothing to
  // read and returns an empty string.
  zip_close(zip);
  std::string bytes = ReadFileBytes(file);
  fs::remove(file);
  return bytes;
}

// One row to insert. The fields stand in the order of the columns in the insert statement of
// WriteHelpDatabase, whose bind numbers 1 to 7 follow them; a new field has to be added in both
// places.
struct NodeRow {
  long long node_id;
  long long parent_id;
  const char* type;
  int pos;
  std::string title;
  std::string text;
  std::string article;
};

// A help database with the rows (the viewer's columns only).
void WriteHelpDatabase(const fs::path& file, const std::vector<NodeRow>& rows) {
  // SetUp creates the test folder but not its "help" subfolder. An existing file has to go as
  // well, because SQLite would open it and "create table" would fail on the table already there.
  fs::create_directories(file.parent_path());
  fs::remove(file);
  sqlite3* db = nullptr;
  // ASSERT_EQ needs a function that returns void, and a failure leaves just this helper: the
  // calling test goes on and fails at its next check of the database.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "create table nodes (id integer primary key, nodeid integer, parentid integer, type text, "
                         "pos integer, title text, text text, article blob)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  // The statement is prepared once and run for each row. The column `id` is left out, so SQLite
  // numbers it by itself.
  sqlite3_prepare_v2(db, "insert into nodes (nodeid, parentid, type, pos, title, text, article) values (?,?,?,?,?,?,?)",
                     -1, &insert, nullptr);
  for (const NodeRow& row : rows) {
    // A statement that has been stepped refuses new values until it is reset. On the first round
    // the reset has no effect.
    sqlite3_reset(insert);
    sqlite3_bind_int64(insert, 1, row.node_id);
    sqlite3_bind_int64(insert, 2, row.parent_id);
    // SQLITE_STATIC tells SQLite to keep the pointer without copying. That holds here because
    // `row` refers into `rows`, which outlives the step below.
    sqlite3_bind_text(insert, 3, row.type, -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 4, row.pos);
    sqlite3_bind_text(insert, 5, row.title.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 6, row.text.c_str(), -1, SQLITE_STATIC);
    // An empty article becomes a blob of length 0, not NULL, since data() of an empty string is
    // not a null pointer. Row 8 of SampleRows is such a page.
    sqlite3_bind_blob(insert, 7, row.article.data(), int(row.article.size()), SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
  }
  // The statement has to be finalized first: sqlite3_close refuses to close a connection that
  // still has one, and the file would stay open.
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

// "%ResourceFilePath%" is an ordinary folder name inside the archive, spelled the same in the page
// and in the entry. The picture's body is plain text, as the tests compare its bytes and do not
// draw it.
std::string Page(const std::string& body) {
  return ZipOf({{"article.htm", "<html><body><p>" + body + "</p><img src=\"%ResourceFilePath%/a.png\"></body></html>"},
                {"%ResourceFilePath%/a.png", "not really a picture"}});
}

// Two top folders (in reverse position order), pages below them, a hidden branch and a hidden row.
std::vector<NodeRow> SampleRows() {
  // The tree of these rows has six lines, by id: 2, 4, 8, 1, 3, 5. Row 6 drops out for its parent
  // -1 and takes row 7 with it, though a search still finds 7 because it is a page. Row 8 has no
  // archive, so it can be selected but not unpacked.
  return {
      {1, 0, "0", 2, "维修单", "", ""},
      {2, 0, "0", 1, "入门", "", ""},
      {3, 1, "1", 1, "新建维修单", "接机时填写 customer's 单", Page("新建维修单的页面")},
      {4, 2, "1", 1, "登录", "输入密码 100% 正确", Page("登录的页面")},
      {5, 1, "1", 2, "打印维修单", "打印", Page("打印的页面")},
      {6, -1, "0", 1, "隐藏目录", "", ""},
      {7, 6, "1", 1, "隐藏的页面", "customer's", Page("隐藏")},
      {8, 2, "1", 2, "空页面", "", ""},
  };
}

// Two spaces per level put the depth into the string, so one comparison covers title, order and
// level. Search results are expected without spaces, which also checks that they are at level 0.
std::vector<std::string> Titles(const std::vector<HelpTopic>& topics) {
  std::vector<std::string> titles;
  for (const HelpTopic& topic : topics) titles.push_back(std::string(topic.level * 2, ' ') + topic.title);
  return titles;
}

// Gives each test an empty program folder laid out as the viewer expects it, with "sys.ini" at the
// top and the help file under "help". Tests add what they need before opening a viewer, as the
// viewer looks for the file and the date when it starts.
class HelpFolderTest : public ui::WindowTest {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vz_help_" + std::to_string(::getpid()));
    // A run that was broken off may have left its folder behind. An old sys.ini in it would carry
    // a download date, and an old help file would hide the case of a missing one.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path HelpFile() const { return folder_ / "help" / std::string(kHelpFileName); }
  // A new object for each call, so a check made after the viewer has written does not go through
  // one built earlier.
  IniFile SysIni() const { return IniFile((folder_ / "sys.ini").string()); }
  // Takes fractions of a day: 30 + 1/24 days is 2595600 seconds, that is 30 days and one hour. The
  // cast may drop part of a second, so callers keep well away from the exact limit.
  void RecordDownloadDaysAgo(double days) {
    const QDateTime then = QDateTime::currentDateTime().addSecs(qint64(-days * 86400));
    const DateTime when{then.date().year(), then.date().month(), then.date().day(),
                        then.time().hour(), then.time().minute(), then.time().second()};
    ASSERT_TRUE(SysIni().Write("help", "date", HelpDateText(when)));
  }
  // A viewer shown for the folder; with no site unless one is given.
  HelpViewerWindow* OpenViewer(const std::string& site = {}, const std::string& topic = {}) {
    // Show queues the viewer's start through a zero timer, so the events are processed once to let
    // it begin. Tests hold the result in a QPointer, which becomes null when the window is
    // deleted, and wait with RunUntil for what follows.
    auto* window = new HelpViewerWindow(folder_, site, std::string(kHelpFileName), topic, false);
    window->Show();
    QCoreApplication::processEvents();
    return window;
  }
  static ui::TreeView* TreeOf(HelpViewerWindow* window) { return window->Find<ui::TreeView>(QStringLiteral("树型框1")); }
  // Indents as Titles() does, two spaces per level, so the expected lists of both look alike.
  static QStringList TreeTitles(HelpViewerWindow* window) {
    QStringList titles;
    ui::TreeView* tree = TreeOf(window);
    for (int i = 0; i < tree->ItemCount(); ++i)
      titles << QString(tree->Level(i) * 2, QLatin1Char(' ')) + tree->Text(i);
    return titles;
  }
  static QString Notice(HelpViewerWindow* window) { return *ui::TextOf(window, QStringLiteral("超级按钮5")); }
  // isHidden() reads the button's own flag; isVisible() would also depend on the windows above it
  // being shown.
  static bool NoticeShown(HelpViewerWindow* window) {
    return !window->Find<QWidget>(QStringLiteral("超级按钮5"))->isHidden();
  }
  fs::path folder_;
};

TEST_F(HelpFolderTest, TheTreeKeepsEachTopFolderWithItsChildrenAndLeavesHiddenBranchesOut) {
  WriteHelpDatabase(HelpFile(), SampleRows());
  HelpDatabase database;
  ASSERT_TRUE(database.Open(HelpFile()));
  // Folder 入门 has position 1 and 维修单 position 2, so the order follows `pos` and not the row ids,
  // with the children directly after their folder.
  EXPECT_EQ(Titles(database.Tree()),
            (std::vector<std::string>{"入门", "  登录", "  空页面", "维修单", "  新建维修单", "  打印维修单"}));
  // Nothing opens as a help database but a SQLite file with the table nodes.
  std::ofstream(folder_ / "junk.hdb") << "not a database";
  EXPECT_FALSE(IsHelpDatabase(folder_ / "junk.hdb"));
  EXPECT_FALSE(IsHelpDatabase(folder_ / "missing.hdb"));
  // This one is a real SQLite file, so it gets past the check of the file format, and the lack of
  // a table `nodes` is the sole reason left to refuse it.
  sqlite3* db = nullptr;
  sqlite3_open((folder_ / "other.hdb").c_str(), &db);
  sqlite3_exec(db, "create table other (a)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_FALSE(IsHelpDatabase(folder_ / "other.hdb"));
  EXPECT_TRUE(IsHelpDatabase(HelpFile()));
}

TEST_F(HelpFolderTest, ASearchFindsShownAndHiddenPagesByTitleOrTextTakingItsWordsLiterally) {
  WriteHelpDatabase(HelpFile(), SampleRows());
  HelpDatabase database;
  ASSERT_TRUE(database.Open(HelpFile()));
  // In a LIKE pattern "_" stands for one character and would match every page with a title, so the
  // empty answer shows it is taken literally. The last case would make the condition true for all
  // rows if the words were pasted into the statement text.
  const struct {
    const char* words;
    std::vector<std::string> titles;
  } cases[] = {
      {"customer's", {"新建维修单", "隐藏的页面"}},  // the quote as typed; pages only, by their text
      {"维修单", {"新建维修单", "打印维修单"}},      // by title; the folder "维修单" is no page
      {"100%", {"登录"}},
      {"%", {"登录"}},  // "%" is no wildcard
      {"_", {}},
      {"' or '1'='1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Titles(database.Search(c.words)), c.titles) << c.words;
}

TEST_F(HelpFolderTest, APageUnpacksOnlyInsideItsFolder) {
  const fs::path help = folder_ / "help";
  fs::create_directories(help);
  // A good page comes first, so the failing archives below can be checked for having left it
  // untouched.
  ASSERT_TRUE(UnpackHelpPage(Page("一页"), help));
  EXPECT_NE(ReadFileBytes(help / "article" / "article.htm").find("一页"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(help / "article" / "%ResourceFilePath%" / "a.png"), "not really a picture");
  for (const std::string name : {"../escaped.htm", "%ResourceFilePath%/../../escaped.htm", "/tmp/escaped.htm"}) {
    // The "bad" article.htm stands before the entry that points outside. Unpacking entry by entry
    // would overwrite the page before reaching the second name, so the check below demands that
    // the names are examined before anything is written.
    EXPECT_FALSE(UnpackHelpPage(ZipOf({{"article.htm", "bad"}, {name, "out"}}), help)) << name;
    EXPECT_NE(ReadFileBytes(help / "article" / "article.htm").find("一页"), std::string::npos) << "nothing written";
  }
  EXPECT_FALSE(fs::exists(folder_ / "escaped.htm"));
  // From "help/article" both names with ".." lead here: the first goes up one level, the second
  // enters a folder and goes up two.
  EXPECT_FALSE(fs::exists(help / "escaped.htm"));
  EXPECT_FALSE(UnpackHelpPage("", help));
  EXPECT_FALSE(UnpackHelpPage("not a zip", help));
  EXPECT_FALSE(UnpackHelpPage(ZipOf({}), help));
}

TEST_F(HelpFolderTest, TheDownloadIsDueAfterThirtyDaysOrWithoutAReadableDateOrAheadOfTheClock) {
  // A fixed moment instead of the clock keeps the cases at the exact limit repeatable.
  const DateTime now{2026, 3, 31, 10, 0, 0};
  EXPECT_EQ(HelpDateText({2026, 3, 5, 9, 7, 2}), "2026年3月5日9时7分2秒");
  // The limit is strict: 1 March 10:00:00 is exactly 30 days before and not due, while 9:00:00 is.
  // The present second is not due either, but one second later is. "2026-03-30" has the wrong
  // form; 30 February has the right form but is no date.
  const struct {
    const char* recorded;
    bool due;
  } cases[] = {{"2026年3月1日9时0分0秒", true},    // 30 days and 1 hour
               {"2026年3月1日10时0分0秒", false},  // exactly 30 days
               {"2026年3月2日10时0分0秒", false},  // 29 days
               {"", true},
               {"2026-03-30", true},
               {"2026年2月30日1时0分0秒", true},
               {"2026年3月31日10时0分0秒", false},  // just now
               // Ahead of the clock: written by a clock that ran ahead, or this one was set back.
               {"2026年3月31日10时0分1秒", true},
               {"2026年4月1日10时0分0秒", true},
               {"2027年3月31日10时0分0秒", true}};
  for (const auto& c : cases) EXPECT_EQ(HelpDownloadDue(c.recorded, now), c.due) << c.recorded;
  // The site ends in a slash here and the result still has a single one before "download". The
  // name is cut at its first dot, so "voreva.hdb" gives "voreva" for both the archive and the work
  // file.
  EXPECT_EQ(HelpDownloadUrl("http://maker.example/", "voreva.hdb"), "http://maker.example/download/voreva.rar");
  EXPECT_EQ(HelpDownloadUrl("", "voreva.hdb"), "");
  EXPECT_EQ(HelpWorkFileName("voreva.hdb"), "voreva.~sk");
}

TEST_F(HelpFolderTest, TheViewerOffersTheDownloadAfterThirtyDaysAndAnHour) {
  WriteHelpDatabase(HelpFile(), SampleRows());
  // The extra hour keeps the time the test takes, and a lost fraction of a second, from mattering
  // at the 30-day limit.
  RecordDownloadDaysAgo(30.0 + 1.0 / 24);
  QPointer<HelpViewerWindow> window = OpenViewer();
  // The viewer sets the notice before it opens the database, and opening is what enables the tree.
  // Once the tree is enabled, the notice has its final state.
  ASSERT_TRUE(RunUntil([&] { return TreeOf(window)->isEnabled(); }));
  EXPECT_TRUE(NoticeShown(window));
  EXPECT_EQ(Notice(window), QStringLiteral("您超过30天没有下载帮助系统了,点击可下载"));
  window->Destroy();
  // The viewer reads the date when it starts, so the new one needs a new window to take effect.
  RecordDownloadDaysAgo(29);
  window = OpenViewer();
  ASSERT_TRUE(RunUntil([&] { return TreeOf(window)->isEnabled(); }));
  EXPECT_FALSE(NoticeShown(window));
  window->Destroy();
}

TEST_F(HelpFolderTest, TheViewerSearchesShowsPagesAndKeepsThePageWhenOneCannotBeShown) {
  WriteHelpDatabase(HelpFile(), SampleRows());
  RecordDownloadDaysAgo(1);
  QPointer<HelpViewerWindow> window = OpenViewer();
  ASSERT_TRUE(RunUntil([&] { return TreeOf(window)->isEnabled(); }));
  // The placeholder as search text shows the whole tree, its first item expanded.
  EXPECT_EQ(TreeTitles(window), (QStringList{QStringLiteral("入门"), QStringLiteral("  登录"), QStringLiteral("  空页面"),
                                             QStringLiteral("维修单"), QStringLiteral("  新建维修单"),
                                             QStringLiteral("  打印维修单")}));
  EXPECT_TRUE(TreeOf(window)->IsExpanded(0));
  auto* page = window->Find<HelpPageView>(QStringLiteral("超文本浏览框1"));
  // Positions count the tree's lines from 0, so 1 is 登录. The page is expected at once, as the
  // change of the current item unpacks and loads it directly.
  TreeOf(window)->SetCurrent(1);
  EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("登录的页面"))) << page->toPlainText().toStdString();
  TreeOf(window)->SetCurrent(2);  // an empty page keeps the page shown before
  EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("登录的页面")));
  // Nothing outside the page's folder is loaded, nor anything remote.
  EXPECT_FALSE(page->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(QString::fromStdString(
                                                                    (folder_ / "sys.ini").string())))
                   .isValid());
  // Refused for not being a local file, before any connection is made.
  EXPECT_FALSE(page->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://127.0.0.1/a.png"))).isValid());
  // The picture is still there from 登录: the empty page selected after it failed to unpack and left
  // the folder as it was.
  EXPECT_TRUE(page->loadResource(QTextDocument::ImageResource,
                                 QUrl::fromLocalFile(QString::fromStdString(
                                     (folder_ / "help" / "article" / "%ResourceFilePath%" / "a.png").string())))
                  .isValid());

  auto* search = window->Find<QLineEdit>(QStringLiteral("编辑框1"));
  search->setText(QStringLiteral("customer's"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
  EXPECT_EQ(TreeTitles(window), (QStringList{QStringLiteral("新建维修单"), QStringLiteral("隐藏的页面")}));
  search->setText(QStringLiteral("没有这样的话"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
  // A search without hits empties the list and does not leave the earlier hits standing.
  EXPECT_EQ(TreeOf(window)->ItemCount(), 0);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮2")));  // the tab "帮助" shows the tree again
  EXPECT_EQ(TreeOf(window)->ItemCount(), 6);
  window->Destroy();
  // A topic handed to the viewer is searched at once.
  window = OpenViewer({}, "打印");
  ASSERT_TRUE(RunUntil([&] { return TreeOf(window)->isEnabled(); }));
  // The words occur in both the title and the text of this page, and it is listed once.
  EXPECT_EQ(TreeTitles(window), QStringList{QStringLiteral("打印维修单")});
  window->Destroy();
}

TEST_F(HelpFolderTest, AMissingHelpFileIsDownloadedAtOnceWithItsProgressAndTheWindowStaysMeanwhile) {
  {
    // The block ends this server and its window before the second download starts with a server of
    // its own.
    LoopbackHttpServer server(LoopbackHttpServer::Answer::kTrickle, "");
    QPointer<HelpViewerWindow> window = OpenViewer("http://127.0.0.1:" + std::to_string(server.port()));
    ASSERT_TRUE(RunUntil([&] { return window->Downloading(); }));
    EXPECT_TRUE(NoticeShown(window));
    EXPECT_EQ(Notice(window), QStringLiteral("开始下载最新帮助系统: 0%"));
    EXPECT_FALSE(TreeOf(window)->isEnabled());
    // The timer is fired by hand so that the notice follows the bytes received. Both conditions
    // are needed: until the size is known the timer writes "0%", and after that the first bytes
    // may still round down to it.
    ASSERT_TRUE(RunUntil([&] {
      EXPECT_TRUE(ui::FireTimer(window, QStringLiteral("时钟1")));
      return window->TotalSize() > 0 && Notice(window) != QStringLiteral("开始下载最新帮助系统: 0%");
    }));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^开始下载最新帮助系统: (\\d+)%$")).match(Notice(window));
    ASSERT_TRUE(match.hasMatch()) << Notice(window).toStdString();
    EXPECT_GT(match.captured(1).toInt(), 0);
    EXPECT_LE(match.captured(1).toInt(), 50);
    EXPECT_FALSE(window->Close()) << "no close while downloading";
    EXPECT_FALSE(window->IsFinished());
    // Close() is refused during the download, so the window has to be destroyed instead.
    window->Destroy();
  }
  // A complete download becomes the help file, is dated and opened.
  WriteHelpDatabase(folder_ / "served.hdb", SampleRows());
  LoopbackHttpServer server(LoopbackHttpServer::Answer::kSized, ReadFileBytes(folder_ / "served.hdb"));
  QPointer<HelpViewerWindow> window = OpenViewer("http://127.0.0.1:" + std::to_string(server.port()));
  // The tree is enabled by the reopening that ends a download, after the copy and the date, so one
  // wait covers all the checks below.
  ASSERT_TRUE(RunUntil([&] { return TreeOf(window)->isEnabled(); }));
  EXPECT_EQ(Notice(window), QStringLiteral("下载已完成"));
  EXPECT_FALSE(window->Find<QWidget>(QStringLiteral("超级按钮5"))->isEnabled());
  EXPECT_EQ(ReadFileBytes(HelpFile()), ReadFileBytes(folder_ / "served.hdb"));
  EXPECT_EQ(TreeOf(window)->ItemCount(), 6);
  const std::string date = SysIni().Read("help", "date");
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}年[1-9]\\d?月[1-9]\\d?日([1-9]?\\d)时([1-9]?\\d)分([1-9]?\\d)秒$"))
                  .match(QString::fromStdString(date))
                  .hasMatch())
      << date;
  // Reads back what the viewer wrote, which shows that the form made by HelpDateText is one that
  // HelpDownloadDue understands.
  EXPECT_FALSE(HelpDownloadDue(date, LocalNow()));
  EXPECT_TRUE(window->Close());
}

TEST_F(HelpFolderTest, AFailedDownloadKeepsTheOldHelpFileAndTheWindowCloses) {
  WriteHelpDatabase(HelpFile(), SampleRows());
  const std::string old_bytes = ReadFileBytes(HelpFile());
  // The first server has no such file. The second delivers a complete body that is no database, so
  // the transfer succeeds and the check of the work file has to turn it down.
  const struct {
    LoopbackHttpServer::Answer answer;
    std::string body;
  } cases[] = {{LoopbackHttpServer::Answer::kNotFound, ""},
               {LoopbackHttpServer::Answer::kSized, "<html>an error page, no database</html>"}};
  for (const auto& c : cases) {
    LoopbackHttpServer server(c.answer, c.body);
    QPointer<HelpViewerWindow> window = OpenViewer("http://127.0.0.1:" + std::to_string(server.port()));
    // The old file opens although no date is recorded. The missing date makes the download due, so
    // the notice button is there to be clicked.
    ASSERT_TRUE(RunUntil([&] { return TreeOf(window)->isEnabled(); }));
    ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮5")));  // "提示": download now
    // The click disables the tree again before it returns, so this waits for the second opening
    // and is not satisfied by the first.
    ASSERT_TRUE(RunUntil([&] { return !window->Downloading() && TreeOf(window)->isEnabled(); }));
    EXPECT_EQ(Notice(window), QStringLiteral("下载失败！"));
    EXPECT_EQ(ReadFileBytes(HelpFile()), old_bytes);
    EXPECT_EQ(TreeOf(window)->ItemCount(), 6) << "the old help file is open";
    EXPECT_TRUE(window->Close());
  }
  // The date is written after a successful copy, so a failed attempt leaves the download due.
  EXPECT_EQ(SysIni().Read("help", "date"), "");
}

TEST_F(HelpFolderTest, WithoutTheMakersSiteTheDownloadFailsAndNothingIsContacted) {
  // No help file and no site: the download fails at once and there is no database to open.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("数据库连接失败"));
  QPointer<HelpViewerWindow> window = OpenViewer();
  // The expected message is the last thing the start does, so once it has been answered the checks
  // below see the final state.
  ASSERT_TRUE(RunUntil([&] { return dialogs.Pending() == 0; }));
  EXPECT_EQ(Notice(window), QStringLiteral("下载失败！"));
  EXPECT_FALSE(window->Downloading());
  EXPECT_FALSE(TreeOf(window)->isEnabled());
  EXPECT_TRUE(window->Close());
}

TEST_F(HelpFolderTest, OnlyAViewerWithoutAnOwnerOffersTheConverter) {
  WriteHelpDatabase(HelpFile(), SampleRows());
  RecordDownloadDaysAgo(1);
  QPointer<HelpViewerWindow> window = OpenViewer();
  EXPECT_TRUE(window->Find<QWidget>(QStringLiteral("超级按钮4"))->isHidden());
  window->Destroy();
  window = new HelpViewerWindow(folder_, {}, std::string(kHelpFileName), {}, true);
  window->Show();
  ASSERT_TRUE(RunUntil([&] { return TreeOf(window)->isEnabled(); }));
  ASSERT_FALSE(window->Find<QWidget>(QStringLiteral("超级按钮4"))->isHidden());
  bool opened = false;
  // The answer has to be in place before the click that opens the converter. It destroys the
  // window, which lets the click return.
  dialogs.ModalWindow(QStringLiteral("转换数据"), [&](ui::Window& converter) {
    opened = true;
    converter.Destroy();
  });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮4")));
  EXPECT_TRUE(opened);
  window->Destroy();
}

}  // namespace
}  // namespace vz
