// The call log offscreen against the built host and a fresh company database: the last 30 days, the
// direction texts, one row per matching customer, the grid's menu for staff ID 1 only, ticked rows
// deleted with one log row, and a recording handed to the player.
#include "client/messaging/call_log_window.h"

#include <QLineEdit>
#include <QMenu>

#include <algorithm>

#include "client/data/count_query.h"
#include "client/messaging/call_recording_player.h"
#include "client/messaging/testing/messaging_window_test.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

// Covers both stored forms, the digit and the finished text. "2.0" gives "拨出" because the value is
// compared as a number, while "3" and "x" match neither direction and give an empty text.
TEST(CallDirectionTest, NumbersAndTheirTextsGiveTheDirection) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {{"1", "呼入"}, {"2", "拨出"}, {"呼入", "呼入"}, {"拨出", "拨出"}, {"", ""}, {"3", ""}, {"x", ""}, {"2.0", "拨出"}};
  for (const auto& c : cases) EXPECT_EQ(CallDirectionText(c.stored), c.shown) << c.stored;
}

TEST(CallLogSqlTest, TheTypedNumberIsMatchedLiterally) {
  const std::string sql = CallLogSql({2026, 1, 2}, {2026, 2, 3}, "13%_'");
  // The end day carries 23:59 so that calls made during 3 February still count. The wildcards need
  // two backslashes in the SQL: the string literal uses up one, and LIKE sees the other in front
  // of % or _. The quote needs just one.
  EXPECT_NE(sql.find("RQ>='2026-01-02' and RQ<='2026-02-03 23:59' and LDHM like '%13\\\\%\\\\_\\'%'"), std::string::npos)
      << sql;
}

// Notes what it is asked to do instead of making a sound, so a test can compare the paths and
// count the stops.
class RecordingPlayerStandIn : public CallRecordingPlayer {
 public:
  void Play(const std::string& path) override { played.push_back(path); }
  void Stop() override { ++stopped; }
  std::vector<std::string> played;
  int stopped = 0;
};

class CallLogWindowTest : public testing_support::MessagingWindowTest {
 protected:
  void SetUp() override {
    MessagingWindowTest::SetUp();
    SetCallRecordingPlayer(&player_);
  }
  void TearDown() override {
    // The registered pointer refers to a member of this fixture, so it is withdrawn before the
    // fixture goes away.
    SetCallRecordingPlayer(nullptr);
    MessagingWindowTest::TearDown();
  }
  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  static QStringList Column(ui::Window& window, int column) {
    QStringList texts;
    // Starts below the title row, so the first text in the list belongs to the top record.
    for (int row = 1; row < Grid(window).RowCount(); ++row) texts << Grid(window).Text(row, column);
    return texts;
  }
  // A failed ASSERT in here leaves only this helper, not the test that called it.
  static void SearchFor(ui::Window& window, const QString& number) {
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框3"), number));
    window.Find<ui::ToolBar>(QStringLiteral("工具条日志"))->Press(CallLogWindow::kSearch);
  }
  void Seed(const std::string& number, const std::string& direction, int days_ago, const std::string& file = "") {
    // The server's own clock gives the day, stored with its minutes, while SJ is the same for
    // every seeded call. Rows seeded later get higher IDs and so appear higher in the list.
    ASSERT_TRUE(RunSql("insert into ldrz (LDHM, FX, RQ, SJ, LYWJ) values ('" + number + "', '" + direction +
                       "', date_format(now() - interval " + std::to_string(days_ago) +
                       " day, '%Y-%m-%d %H:%i'), '09:30', '" + file + "')"));
  }
  RecordingPlayerStandIn player_;
};

TEST_F(CallLogWindowTest, TheLastThirtyDaysWithDirectionsAndOneRowPerMatchingCustomer) {
  // The range includes its first day: the call of 31 days ago is left out and the one of 30 days
  // ago is the last row. The four expected rows are two for today's call, one for yesterday's and
  // that last one.
  Seed("15800000001", "1", 31);
  Seed("15800000001", "2", 30);
  Seed("15800000001", "", 1);
  Seed("15800000002", "1", 0);
  // One customer has the number as fixed and the other as mobile, so the single call of today
  // comes back from two different selects of the union.
  ASSERT_TRUE(RunSql("insert into khsj (MC, GDDH, LXDZ) values ('甲公司', '15800000002', '一路'), ('乙公司', '0', '二路')"));
  ASSERT_TRUE(RunSql("update khsj set YDDH = '15800000002' where MC = '乙公司'"));
  auto* window = new CallLogWindow();
  windows_.emplace_back(window);
  window->Show();
  EXPECT_EQ(window->Find<ui::DateBox>(QStringLiteral("日期框1"))->date(), QDate::currentDate().addDays(-30));
  SearchFor(*window, QStringLiteral("1580000000"));
  EXPECT_EQ(Column(*window, 3), (QStringList{QStringLiteral("15800000002"), QStringLiteral("15800000002"),
                                             QStringLiteral("15800000001"), QStringLiteral("15800000001")}));
  EXPECT_EQ(Column(*window, 2), (QStringList{QStringLiteral("呼入"), QStringLiteral("呼入"), QString(),
                                             QStringLiteral("拨出")}));
  QStringList customers = Column(*window, 6).mid(0, 2);
  // Sorted so that the check does not depend on which customer is listed first.
  customers.sort();
  EXPECT_EQ(customers, (QStringList{QStringLiteral("乙公司"), QStringLiteral("甲公司")}));
  EXPECT_EQ(Column(*window, 6).value(2), QString()) << "no customer has this number";
  EXPECT_EQ(Column(*window, 1), (QStringList{"1", "2", "3", "4"}));
  EXPECT_TRUE(window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext().contains(QStringLiteral("4")));
}

// The log's select looks each number up on its own; it must answer what one join on "GDDH or YDDH" answers:
// one row per customer with either number (once where both are the number), one row without a customer,
// the same count, newest first.
TEST_F(CallLogWindowTest, TheLogAnswersWhatAJoinOnEitherNumberWould) {
  // Each customer tests one way the union could differ from a single join. Equal numbers must give
  // one row, not two. A null fixed number must not drop the mobile match, which is why the select
  // compares with <=>: a plain = would yield null there. The trailing blank must count as equal in
  // both comparisons. For 15800000105 the mobile match was entered first, so ordering by customer
  // ID must put it ahead of the fixed match although the fixed select comes first.
  ASSERT_TRUE(RunSql(
      "insert into khsj (MC, GDDH, YDDH) values ('两号相同', '15800000100', '15800000100'), "
      "('固话', '15800000101', ''), ('手机', '', '15800000101'), ('无固话', null, '15800000102'), "
      "('无手机', '15800000103', null), ('末尾空格', '15800000104 ', '15800000104'), "
      "('手机甲', '0755', '15800000105'), ('固话乙', '15800000105', '13900000000')"));
  // 15800000199 belongs to no customer and must still give a row. 15800000101 occurs twice, so its
  // two calls with two customers each make four rows.
  const char* const numbers[] = {"15800000100", "15800000101", "15800000102", "15800000103", "15800000104",
                                 "15800000105", "15800000199", "",            "15800000101"};
  int day = 1;
  for (const char* number : numbers) {
    ASSERT_TRUE(RunSql("insert into ldrz (LDHM, FX, RQ, SJ) values ('" + std::string(number) + "', '1', '2026-01-" +
                       (day < 10 ? "0" : "") + std::to_string(day) + " 09:30', '09:30')"));
    ++day;
  }
  // Neither call may appear: a null number satisfies no LIKE, not even '%%', and 1 February lies
  // past the end of the range.
  ASSERT_TRUE(RunSql("insert into ldrz (LDHM, FX, RQ, SJ) values (null, '1', '2026-01-20 09:30', '09:30'), "
                     "('15800000100', '1', '2026-02-01 09:30', '09:30')"));

  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  // Flattens each row into one text. NULL is spelled out so that it differs from an empty value,
  // and the bars keep neighbouring columns apart. A failed query is recorded and gives no rows.
  const auto texts = [&](const std::string& sql) {
    std::vector<std::string> rows;
    const auto result = db.Query(sql);
    EXPECT_TRUE(result) << sql << ": " << db.error();
    if (!result) return rows;
    for (const auto& row : result->rows) {
      std::string text;
      for (const auto& value : row) text += (value ? *value : "NULL") + "|";
      rows.push_back(text);
    }
    return rows;
  };
  // An empty part matches every number that is not null, the second a shared beginning, and "%"
  // must find nothing here, since it stands for itself and no number contains it.
  for (const char* typed : {"", "1580000010", "%"}) {
    const std::string sql = CallLogSql({2026, 1, 1}, {2026, 1, 31}, typed);
    // Cut out of the first select, from "RQ>=" through the closing "%'", so both queries filter by
    // the same text and can differ only in how they join.
    const std::string condition = sql.substr(sql.find("RQ>="), sql.find("%'") + 2 - sql.find("RQ>="));
    const std::string joined =
        " select ldrz.*,khsj.MC,khsj.LXDZ,khsj.JDRQ,ldrz.ID as ldid,khsj.ID as khid from ldrz left join khsj "
        "on ldrz.LDHM = khsj.GDDH or ldrz.LDHM = khsj.YDDH where " +
        condition + " order by ldrz.ID desc,khsj.ID";
    // The calls newest first, the customers of one call in the order they were entered.
    const std::vector<std::string> expected = texts(joined);
    EXPECT_EQ(texts(sql), expected) << typed;
    // The pager's total relies on this count, so it has to agree with the number of rows for the
    // union as well.
    EXPECT_EQ(texts(CountQueryFor(sql)), std::vector<std::string>{std::to_string(expected.size()) + "|"}) << typed;
  }
  EXPECT_EQ(texts(CallLogSql({2026, 1, 1}, {2026, 1, 31}, "15800000101")).size(), 4u)
      << "two calls, each with the customer of either column";
  EXPECT_EQ(texts(CallLogSql({2026, 1, 1}, {2026, 1, 31}, "15800000104")).size(), 1u)
      << "one customer whose numbers differ only by a trailing blank";
}

TEST_F(CallLogWindowTest, OnlyStaffOneGetsTheMenuAndThreeTickedRowsAreDeletedWithOneLogRow) {
  Seed("15800000011", "1", 0);
  Seed("15800000012", "1", 0);
  Seed("15800000013", "2", 0);
  Seed("15800000014", "1", 0);
  auto* window = new CallLogWindow();
  // The staff ID is read at each request for the menu, so changing it in the session takes effect
  // on the window already open.
  windows_.emplace_back(window);
  window->Show();
  SearchFor(*window, QStringLiteral("1580000001"));
  ASSERT_EQ(Column(*window, 3).size(), 4);
  auto* menu = window->Find<QMenu>(QStringLiteral("右键"));
  session_->current_staff.Set("ID", "2");
  emit Grid(*window).customContextMenuRequested(QPoint(10, 30));
  EXPECT_FALSE(menu->isVisible()) << "no menu for staff 2";
  session_->current_staff.Set("ID", "1");
  emit Grid(*window).customContextMenuRequested(QPoint(10, 30));
  EXPECT_TRUE(menu->isVisible());
  menu->hide();

  // Answers are queued before the action that opens the dialog. Nothing is ticked yet, so deleting
  // only brings the request to choose something.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("请选择要删除的信息！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("右键"), QStringLiteral("删除")));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("右键"), QStringLiteral("全选")));
  // The newest record is on top, so row 2 is 15800000013, the one call that must survive.
  Grid(*window).SetChecked(2, 0, false);
  dialogs.Message(ui::kAnswerYes, QStringLiteral("删除后不能恢复！！"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("数据已删除！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("右键"), QStringLiteral("删除")));
  EXPECT_EQ(Column(*window, 3), QStringList{QStringLiteral("15800000013")}) << "searched again";
  EXPECT_EQ(Value("select count(*) as v from ldrz where LDHM like '1580000001%'"), "1");
  // The numbers appear in grid order from the top, 14, 12, 11, and not in the order they were
  // seeded; all three share a single log row.
  EXPECT_EQ(Value("select count(*) as v from czjl where SZ like "
                  "'%删除【来电日志数据】电话号码为：{15800000014,15800000012,15800000011}%'"),
            "1");
  // No queued answer is left over, so each expected message did appear.
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(CallLogWindowTest, PlayHandsTheRecordingToThePlayerAndStopStopsIt) {
  Seed("15800000021", "1", 0, "/var/record/2026121_3_ly.wav");
  auto* window = new CallLogWindow();
  windows_.emplace_back(window);
  window->Show();
  SearchFor(*window, QStringLiteral("15800000021"));
  auto* toolbar = window->Find<ui::ToolBar>(QStringLiteral("工具条日志"));
  // Playing works on the current row, whichever column is selected, so a cell of the record has to
  // be made current first.
  Grid(*window).SetCurrentCell(1, 3);
  toolbar->Press(CallLogWindow::kPlay);
  // The player gets the path stored with the record; it has no backslashes, so it arrives
  // unchanged.
  EXPECT_EQ(player_.played, std::vector<std::string>{"/var/record/2026121_3_ly.wav"});
  toolbar->Press(CallLogWindow::kStop);
  EXPECT_EQ(player_.stopped, 1);
}

}  // namespace
}  // namespace vz
