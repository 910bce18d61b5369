// The operation log against the built host and a fresh company database: the list's condition with
// its typed filters taken literally, paged search with each filter, one document's rows, the purge
// rules; and the window opened through the module table: its row format, paging, filters, export,
// print preview, and the purge offered to system operators only.
#include "client/admin/operation_log_window.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

#include "client/admin/admin_window_test_fixture.h"
#include "client/admin/admin_windows.h"
#include "client/shell/module_registry.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

// Gives each test the same eight log rows and an operator who may purge, so the counts below can
// be exact. Sql and Count work on connections of their own, apart from the session under test.
class OperationLogWindowTest : public testing_support::AdminWindowTest {
 protected:
  void SetUp() override {
    AdminWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // With three rows to a page, the six March rows fill exactly two pages.
    session_->main_values.list_page_size = 3;
    // Six rows in March 2026 (two tied to documents), one on the first day after it, one the day before.
    Sql("delete from czjl where ID > 0");
    // The texts with 100% and 1000 are a pair: if a typed "100%" acted as a wildcard it would find
    // both. The times 23:59 and 00:00 sit directly on either side of the range's limits.
    Sql("insert into czjl (MC, RQ, SZ, DJID) values "
        "('张三(10.0.0.1)', '2026-03-01 08:00', '数据备份：/b/1.zip', ''),"
        "('李四(10.0.0.2)', '2026-03-02 09:10', '删除单据：单号{W1}', '12'),"
        "('张三(10.0.0.1)', '2026-03-03 10:20', '修改：{W1}用100%配件', '12'),"
        "('王五(10.0.0.3)', '2026-03-04 11:30', '系统重建：完成', ''),"
        "('张三(10.0.0.1)', '2026-03-05 12:40', '修改：{W2}用1000配件', '13'),"
        "('李四(10.0.0.2)', '2026-03-31 23:59', '数据备份：/b/2.zip', ''),"
        "('李四(10.0.0.2)', '2026-04-01 00:00', '数据备份：/b/3.zip', ''),"
        "('王五(10.0.0.3)', '2026-02-28 23:59', '数据备份：/b/0.zip', '')");
    // The purge is offered when XT is '1'; tests of the refusal set it to '0' themselves.
    Sql("update ygsj set XT='1' where ID=" + session_->staff_id);
  }
  void TearDown() override {
    // A test that stops before its window closes would otherwise leave the document id for the
    // next one.
    SetWindowParam("g_operationLogDocumentParam", "");
    DeskHostTest::TearDown();
  }
  // A failed ASSERT_ ends this helper, not the calling test, which goes on with the failure
  // recorded.
  void Sql(const std::string& statement) {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute(statement)) << statement;
  }
  // ASSERT_ cannot be used in a function that returns a value, so a failure comes back as a word
  // that can equal no expected number.
  std::string Count(const std::string& condition) {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection";
    const auto found = db.Query("select count(*) as n from czjl where " + condition);
    return found ? found->Get(0, "n").value_or("NULL") : "failed";
  }
  static OperationLogFilter March() {
    OperationLogFilter filter;
    filter.start_date = "2026-03-01";
    filter.end_date = "2026-03-31";
    return filter;
  }
  // The SZ of each row of a page.
  static std::vector<std::string> Actions(const Pager& page) {
    std::vector<std::string> actions;
    for (const OperationLogLine& line : OperationLogLines(page)) actions.push_back(line[3]);
    return actions;
  }
};

// The quote needs one backslash to stay inside the SQL string. A typed % or _ needs two: the SQL
// string parser reduces them to one, which LIKE then reads as its escape. The last % in each
// pattern is the wildcard added around the typed text.
TEST(OperationLogConditionTest, TypedFiltersMatchLiterallyAndTheEndDateCoversItsWholeDay) {
  OperationLogFilter filter;
  filter.start_date = "2026-03-01";
  filter.end_date = "2026-03-31";
  filter.staff_text = "王'%";
  filter.detail_text = "a_b";
  EXPECT_EQ(OperationLogCondition(filter),
            "RQ>='2026-03-01' and RQ<='2026-03-31 23:59' and MC like '%王\\'\\\\%%' and SZ like '%a\\\\_b%'");
  // Only the leading number, 12, may survive; the rest would otherwise turn the condition into one
  // that is true for every row.
  filter.document_id = "12' or '1'='1";
  EXPECT_TRUE(OperationLogCondition(filter).ends_with(" and DJID='12'"))
      << "a document id is spliced as a number";
}

TEST_F(OperationLogWindowTest, SearchPagesTheRowsOfTheRangeAndEachFilterNarrowsThem) {
  OperationLogController controller(*session_);
  Pager first = controller.Search(March());
  EXPECT_EQ(first.GetTotal(), 6) << "the last day counts up to 23:59, the days around it do not";
  const std::vector<OperationLogLine> lines = OperationLogLines(first);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0][0], "1");
  EXPECT_EQ(lines[2][0], "3");
  EXPECT_EQ(lines[0][1], "2026-03-01 08:00");
  EXPECT_EQ(lines[0][2], "张三(10.0.0.1)");
  EXPECT_EQ(lines[0][3], "数据备份：/b/1.zip");
  EXPECT_NE(lines[0][4], "");
  // No filter is passed here: the controller must remember the one given to Search.
  const Pager second = controller.LoadPage(2);
  EXPECT_EQ(Actions(second),
            (std::vector<std::string>{"系统重建：完成", "修改：{W2}用1000配件", "数据备份：/b/2.zip"}));
  EXPECT_EQ(OperationLogLines(second)[0][0], "1") << "NO counts on its own page";

  // This operator has three rows, but the one of April 1 falls outside the range.
  OperationLogFilter staff = March();
  staff.staff_text = "李四";
  EXPECT_EQ(Actions(controller.Search(staff)),
            (std::vector<std::string>{"删除单据：单号{W1}", "数据备份：/b/2.zip"}));
  OperationLogFilter percent = March();
  percent.detail_text = "100%";
  EXPECT_EQ(Actions(controller.Search(percent)), std::vector<std::string>{"修改：{W1}用100%配件"})
      << "a typed % is a percent sign, not a wildcard";
  OperationLogFilter quote = March();
  quote.staff_text = "张'";
  EXPECT_EQ(controller.Search(quote).GetTotal(), 0);
  // Zero rows could also come from a failed query; the empty error shows that the quote did not
  // break the statement.
  EXPECT_EQ(session_->data_service().GetLastError(), "");
  OperationLogFilter document = March();
  document.document_id = "12";
  EXPECT_EQ(Actions(controller.Search(document)),
            (std::vector<std::string>{"删除单据：单号{W1}", "修改：{W1}用100%配件"}));
  // Start and end on the same day still find the row of 11:30, as the end reaches to 23:59.
  OperationLogFilter days = March();
  days.start_date = "2026-03-04";
  days.end_date = "2026-03-04";
  EXPECT_EQ(Actions(controller.Search(days)), std::vector<std::string>{"系统重建：完成"});
}

// The first purge takes the three March rows with an empty DJID. The second, with documents
// included, takes those of March 2 and 3, which leaves March 5 alone.
TEST_F(OperationLogWindowTest, PurgeKeepsDocumentRowsUnlessAskedAndOnlySystemOperatorsMayPurge) {
  OperationLogController controller(*session_);
  EXPECT_TRUE(controller.MayPurge());
  EXPECT_EQ(controller.Purge("2026-03-01", "2026-03-31", false), "");
  EXPECT_EQ(Count("RQ like '2026-03%'"), "3") << "the three rows of documents stay";
  EXPECT_EQ(Count("DJID=''"), "2") << "the days around the range stay";
  EXPECT_EQ(controller.Purge("2026-03-01", "2026-03-03", true), "");
  EXPECT_EQ(Count("RQ like '2026-03%'"), "1");

  // The same controller has to give a new answer, so the right may not be remembered from the call
  // above.
  Sql("update ygsj set XT='0' where ID=" + session_->staff_id);
  EXPECT_FALSE(controller.MayPurge());
}

TEST_F(OperationLogWindowTest, TheWindowListsPagesFiltersExportsAndPrints) {
  QTemporaryDir temp;
  const QString workbook = temp.filePath(QStringLiteral("log.xlsx"));
  const QString pdf = temp.filePath(QStringLiteral("log.pdf"));
  // The steps are handed over before OpenModule, because they run while the window it opens is
  // showing.
  dialogs.ModalWindow(QStringLiteral("操作日志"), [&](ui::Window& window) {
    auto* start = window.Find<ui::DateBox>(QStringLiteral("日期框1"));
    auto* end = window.Find<ui::DateBox>(QStringLiteral("日期框2"));
    EXPECT_EQ(start->date(), end->date().addDays(-30));
    start->setDate(QDate(2026, 3, 1));
    end->setDate(QDate(2026, 3, 31));
    auto* toolbar = window.Find<ui::ToolBar>(QStringLiteral("工具条_日志"));
    auto& grid = *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
    auto& footer = *window.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
    toolbar->Press(0);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Text(0, 3), QStringLiteral("登录日志"));
    EXPECT_EQ(grid.ColumnWidth(4), 0) << "the ID column is hidden";
    EXPECT_EQ(grid.Text(1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.Text(1, 1), QStringLiteral("2026-03-01 08:00"));
    EXPECT_EQ(grid.Text(1, 2), QStringLiteral("张三(10.0.0.1)"));
    EXPECT_TRUE(footer.Hypertext().contains(QStringLiteral("共[6]条记录")));
    grid.SetCurrentCell(1, 3);
    EXPECT_EQ(grid.RowHeight(1), 22) << "a one-line text keeps the row height";
    // 120 wide characters cannot fit on one line of the column. Only the grid's cell changes, not
    // the log, and selecting the cell triggers the resizing; 44 is two lines of 22.
    grid.SetText(2, 3, QString(120, QChar(0x5B57)));
    grid.SetCurrentCell(2, 3);
    EXPECT_GE(grid.RowHeight(2), 44) << "the current row grows to show its whole text";
    ASSERT_TRUE(ui::ClickLink(footer, QStringLiteral("page:2")));
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Text(3, 3), QStringLiteral("数据备份：/b/2.zip"));

    // Both texts must match at once: this operator's single March row is the one that contains the
    // second text.
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("名称编辑框"), QStringLiteral("王五")));
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("备注编辑框"), QStringLiteral("重建")));
    toolbar->Press(0);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Text(1, 3), QStringLiteral("系统重建：完成"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("清除条件")));
    EXPECT_EQ(ui::TextOf(&window, QStringLiteral("名称编辑框")), QString());
    EXPECT_EQ(ui::TextOf(&window, QStringLiteral("备注编辑框")), QString());
    EXPECT_EQ(start->date(), QDate(2026, 3, 1)) << "the dates stay";

    // The answers are queued before the button is pressed, since the dialogs open during the
    // press.
    dialogs.SaveFile(workbook);
    dialogs.Message(ui::kAnswerOk, QStringLiteral("导出已完成！"));
    toolbar->Press(2);
    dialogs.Preview(false, pdf);
    toolbar->Press(3);
    window.Close();
  });
  ASSERT_TRUE(OpenModule("1171"));
  // Nothing left in the queue means that each expected dialog really appeared.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_GT(QFile(workbook).size(), 0);
  EXPECT_GT(QFile(pdf).size(), 0);
}

TEST_F(OperationLogWindowTest, ADocumentsLogListsItsRowsAloneAndForgetsTheDocumentOnClosing) {
  // Set before the opening, because the window reads it while it is being created.
  SetWindowParam("g_operationLogDocumentParam", "12");
  dialogs.ModalWindow(QStringLiteral("操作日志"), [&](ui::Window& window) {
    // The opening search covers the thirty days up to the end box's date, so the test sets March
    // and searches again.
    window.Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2026, 3, 1));
    window.Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2026, 3, 31));
    window.Find<ui::ToolBar>(QStringLiteral("工具条_日志"))->Press(0);
    auto& grid = *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
    // The titles and the two rows of document 12; the row of document 13 must be missing.
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Text(1, 3), QStringLiteral("删除单据：单号{W1}"));
    EXPECT_EQ(grid.Text(2, 3), QStringLiteral("修改：{W1}用100%配件"));
    window.Close();
  });
  ASSERT_TRUE(OpenModule("1171"));
  EXPECT_EQ(WindowParam("g_operationLogDocumentParam"), "");
}

TEST_F(OperationLogWindowTest, ThePurgePanelAsksFirstAndIsNotOfferedToOtherOperators) {
  dialogs.ModalWindow(QStringLiteral("操作日志"), [&](ui::Window& window) {
    auto* purge = window.Find<QPushButton>(QStringLiteral("超级按钮1"));
    auto* panel = window.Find<QWidget>(QStringLiteral("价格外形框3"));
    EXPECT_TRUE(purge->isVisible());
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮1")));
    EXPECT_TRUE(panel->isVisible());
    auto& grid = *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
    EXPECT_EQ(panel->geometry().bottom(), grid.geometry().bottom())
        << "the panel stands on the grid's bottom";
    window.Find<ui::DateBox>(QStringLiteral("日期框3"))->setDate(QDate(2026, 3, 1));
    window.Find<ui::DateBox>(QStringLiteral("日期框4"))->setDate(QDate(2026, 3, 31));
    // The panel must close even though the answer is no, and all six March rows must remain.
    dialogs.Message(ui::kAnswerNo, QStringLiteral("确定进行清理操作吗？"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Count("RQ like '2026-03%'"), "6") << "No deletes nothing";

    // The dates chosen above survive the hiding, so only the tick is added before the second
    // attempt.
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮1")));
    window.Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(true);
    dialogs.Message(ui::kAnswerYes, QStringLiteral("确定进行清理操作吗？"));
    dialogs.Message(ui::kAnswerOk, QStringLiteral("清理已完成！"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
    EXPECT_EQ(Count("RQ like '2026-03%'"), "0") << "ticked: the rows of documents go too";
    // What remains are the rows of February 28 and April 1, just outside the purged days.
    EXPECT_EQ(Count("ID > 0"), "2");
    window.Close();
  });
  ASSERT_TRUE(OpenModule("1171"));

  // The button's visibility is decided on opening, so the change of XT is checked in a new window.
  Sql("update ygsj set XT='0' where ID=" + session_->staff_id);
  dialogs.ModalWindow(QStringLiteral("操作日志"), [&](ui::Window& window) {
    EXPECT_FALSE(window.Find<QPushButton>(QStringLiteral("超级按钮1"))->isVisible());
    window.Close();
  });
  ASSERT_TRUE(OpenModule("1171"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
