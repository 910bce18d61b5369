// The service progress window offscreen against the built host and a fresh company database: the
// order's progress loaded and saved with quotes intact, an empty text saved and told apart from a close
// without saving, and a missing order.
#include "client/workorders/progress_window.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// Gives each test two orders: 1201 with a progress text and 1202 with an empty one. The tests
// drive the real window and then read the table over a separate connection.
class ProgressWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    DeskHostTest::SetUp();
    // A fatal assertion inside a called function ends that function alone, so SetUp has to ask
    // before it goes on.
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    // The IDs are fixed, so rows left by an earlier test must go before the insert.
    ASSERT_TRUE(db.Execute("delete from wxsj where ID in (1201, 1202)"));
    ASSERT_TRUE(
        db.Execute("insert into wxsj (ID, KID, BH, KF) values (1201, '1', 'WX1201', '已联系客户'), "
                   "(1202, '1', 'WX1202', '')"));
  }
  void TearDown() override {
    // Window parameters outlive the window that set them; blanking them keeps one test's result
    // out of the next.
    for (std::string_view name : {kProgressOrderParam, kProgressResultParam, kProgressSavedParam})
      SetWindowParam(name, "");
    DeskHostTest::TearDown();
  }
  // Tells four outcomes apart: the stored text (possibly ""), "NULL" for a null column, "none" for
  // a missing row and "no connection" when the database cannot be reached.
  std::string StoredProgress(const char* id) {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection";
    const auto found = db.Query(std::string("select KF from wxsj where ID=") + id);
    return found && !found->rows.empty() ? found->rows[0][0].value_or("NULL") : "none";
  }
  ProgressWindow* Open(const char* id) {
    SetWindowParam(kProgressOrderParam, id);
    // A leftover value stands in the saved flag on purpose: the tests that expect "" afterwards
    // pass only if OnCreate clears it.
    SetWindowParam(kProgressSavedParam, "stale");
    auto* window = new ProgressWindow(*session_);
    window->Show();
    return window;
  }
  static QPlainTextEdit* TextOf(ui::Window& window) {
    return window.Find<QPlainTextEdit>(QStringLiteral("编辑框1"));
  }
};

TEST_F(ProgressWindowTest, TheProgressIsLoadedAndSavedAsTyped) {
  ProgressWindow* window = Open("1201");
  EXPECT_EQ(TextOf(*window)->toPlainText(), QStringLiteral("已联系客户"));
  // Single quotes, double quotes and a backslash together would expose a text that is escaped once
  // too often or not at all on its way to the table.
  const QString typed = QStringLiteral("等配件 'A\\B' \"急\"");
  TextOf(*window)->setPlainText(typed);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮确定")));
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(StoredProgress("1201"), typed.toStdString());
  EXPECT_EQ(WindowParam(kProgressResultParam), typed.toStdString());
  EXPECT_EQ(WindowParam(kProgressSavedParam), "1");
}

// A progress of several lines shows its lines, and a save keeps them as line breaks: read back as a
// literal backslash-n, the text showed on one line and the next save stored the backslash.
TEST_F(ProgressWindowTest, AProgressOfSeveralLinesShowsItsLinesAndASaveKeepsThem) {
  {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    // The \n is turned into a real line feed by the C++ literal, so the column holds two lines and
    // not a backslash followed by an n.
    ASSERT_TRUE(db.Execute("update wxsj set KF = '已联系\n等配件' where ID = 1202"));
  }
  ProgressWindow* window = Open("1202");
  // A plain text document has one block per line, so two blocks show that the line feed was read
  // as a break; block 1 is the second line.
  EXPECT_EQ(TextOf(*window)->document()->blockCount(), 2);
  EXPECT_EQ(TextOf(*window)->document()->findBlockByNumber(1).text(), QStringLiteral("等配件"));
  TextOf(*window)->moveCursor(QTextCursor::End);
  TextOf(*window)->insertPlainText(QStringLiteral("\n已到货"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮确定")));
  EXPECT_TRUE(window->IsFinished());
  QString stored = QString::fromStdString(StoredProgress("1202"));
  // Either line ending is accepted in the table; what counts is that the breaks are still breaks.
  stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_EQ(stored, QStringLiteral("已联系\n等配件\n已到货"));

  // The second round edits text that the window itself stored. It would be refused if the text
  // read back differed from the value the save holds, for instance in its line endings.
  window = Open("1202");
  EXPECT_EQ(TextOf(*window)->document()->blockCount(), 3);
  TextOf(*window)->setPlainText(TextOf(*window)->toPlainText() + QStringLiteral("，已修好"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮确定")));
  EXPECT_EQ(WindowParam(kProgressSavedParam), "1") << "a second save of the lines is not refused";
  stored = QString::fromStdString(StoredProgress("1202"));
  stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_EQ(stored, QStringLiteral("已联系\n等配件\n已到货，已修好"));
}

// The progress takes what wxsj.KF holds, and a character the database cannot hold is refused naming the
// field: the host's refusal names the column, the window its caption.
TEST_F(ProgressWindowTest, AProgressTakesWhatItsColumnHoldsAndARefusalNamesTheField) {
  ProgressWindow* window = Open("1201");
  // The limit counts characters, not bytes: this character takes three bytes in UTF-8, yet 100 of
  // the 101 stay, which is 300 bytes.
  TextOf(*window)->setPlainText(QString(101, QChar(0x8FDB)));
  EXPECT_EQ(TextOf(*window)->toPlainText(), QString(100, QChar(0x8FDB)));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮确定")));
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(QString::fromStdString(StoredProgress("1201")), QString(100, QChar(0x8FDB)));

  window = Open("1202");
  // U+1F600 lies outside the basic plane and takes four bytes in UTF-8.
  TextOf(*window)->setPlainText(QStringLiteral("已修好\U0001F600"));
  const QString refused = QStringLiteral("【服务进度】有数据库不能保存的字符（如表情符号），不能保存！");
  // The expected box is queued before the click, because the click does not return until the box
  // has been answered.
  dialogs.Message(ui::kAnswerOk, refused);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮确定")));
  // Asserted, not merely expected, since back() on an empty list is undefined.
  ASSERT_FALSE(dialogs.ShownBoxes().empty());
  EXPECT_EQ(dialogs.ShownBoxes().back().text, refused);
  EXPECT_FALSE(window->IsFinished());
  // The refusal must leave the row as SetUp made it, with an empty progress.
  EXPECT_EQ(StoredProgress("1202"), "");
  window->Destroy();
}

TEST_F(ProgressWindowTest, AnEmptySaveDiffersFromACloseWithoutSaving) {
  ProgressWindow* window = Open("1201");
  // Typed but not confirmed, so the later checks would notice a close that saved by itself.
  TextOf(*window)->setPlainText(QStringLiteral("不会保存"));
  EXPECT_TRUE(window->Close());
  EXPECT_EQ(StoredProgress("1201"), "已联系客户");
  EXPECT_EQ(WindowParam(kProgressResultParam), "");
  EXPECT_EQ(WindowParam(kProgressSavedParam), "") << "a close reports that nothing was saved";

  // Both halves end with an empty result text; the saved flag alone separates them, "" for the
  // close and "1" for the confirmed empty text.
  window = Open("1201");
  TextOf(*window)->clear();
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮确定")));
  EXPECT_EQ(StoredProgress("1201"), "");
  EXPECT_EQ(WindowParam(kProgressResultParam), "");
  EXPECT_EQ(WindowParam(kProgressSavedParam), "1") << "an empty text was saved";
}

TEST_F(ProgressWindowTest, AProgressAnotherDeskChangedOrDeletedMeanwhileIsNotWrittenOver) {
  // Plays the other desk over its own connection, outside the session under test.
  MysqlConnection theirs;
  ASSERT_TRUE(host_->Connect(theirs));
  struct Case {
    const char* id;
    const char* other_desk;
    std::string message;
    const char* stored;
  };
  // The first case moves the value the save holds, the second removes the row itself; each has its
  // own refusal text and its own expected table state.
  for (const Case& c :
       {Case{"1201", "update wxsj set KF='另一台已改' where ID=1201", ColumnMovedText("服务进度"),
             "另一台已改"},
        Case{"1202", "delete from wxsj where ID=1202", std::string(kRecordGoneText), "none"}}) {
    SCOPED_TRACE(c.id);
    ProgressWindow* window = Open(c.id);
    TextOf(*window)->setPlainText(QStringLiteral("本台输入"));
    // The change must fall between the opening and the click: made earlier, the window would
    // simply load it and the save would go through.
    ASSERT_TRUE(theirs.Execute(c.other_desk));
    dialogs.Message(ui::kAnswerOk, QString::fromStdString(c.message));
    ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮确定")));
    dialogs.ExpectAllAsked();
    EXPECT_EQ(StoredProgress(c.id), c.stored);
    EXPECT_FALSE(window->IsFinished()) << "the typed text stays";
    EXPECT_EQ(TextOf(*window)->toPlainText(), QStringLiteral("本台输入"));
    EXPECT_EQ(WindowParam(kProgressSavedParam), "");
    // The refused window is still open, so it is destroyed here before the next case opens its
    // own.
    window->Destroy();
  }
}

TEST_F(ProgressWindowTest, AMissingOrderClosesTheWindowAtOnce) {
  // Queued before Open, because the box appears while the window is being shown. No order 99999 is
  // inserted by SetUp.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("未查到ID"));
  ProgressWindow* window = Open("99999");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(WindowParam(kProgressSavedParam), "");
}

}  // namespace
}  // namespace vz
