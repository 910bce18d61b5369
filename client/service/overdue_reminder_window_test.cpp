// The overdue reminders offscreen against the built host and a fresh company database: the status
// items and their counts, the overdue follow-ups at limit "0", the appointments of today, paging, the
// stock alarms decided in the database, the operator's messages by whole id, and opening a row.
#include "client/service/overdue_reminder_window.h"

#include <QDateTime>
#include <QListWidget>

#include "client/service/testing/service_window_test.h"
#include "client/shell/permission.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// The same time of day, cut to the minute, so the stamp for N days back is never later than
// exactly N days before now.
std::string DaysBeforeToday(int days) {
  return QDateTime::currentDateTime()
      .addDays(-days)
      .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
      .toStdString();
}

// The rows are seeded once for the suite and shared by its tests, while the operator and the
// follow-up limit are set again before each one. A test that adds rows must delete them, or the
// counts the others expect change. Settings that affect the menu's counts must be changed before
// the window is opened, because it counts while it is being created.
class OverdueReminderTest : public testing_support::ServiceWindowTest {
 protected:
  static void SetUpTestSuite() {
    ServiceWindowTest::SetUpTestSuite();
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    const std::string tomorrow =
        QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // Status 60 has a limit of 3 days: T1, T2 and T3 are 4, 5 and 6 days old and count, T4 with 2
    // days is within the limit, and T5 with 9 days is audited (SH 3). T6 is 30 days old, but its
    // status has no limit. The message for "|11|" contains the digit 1 without naming operator 1,
    // so it catches a match on part of an ID.
    SeedCompanyDatabase({
        "insert into ztk (ID, MC, BJSJ) values (60, '检测超期', '3'), (61, '无期限', '')",
        "insert into wxsj (ID, KID, BH, HHZT, RQ, SH) values "
        "(9301, '1', 'T1', '检测超期', '" +
            DaysBeforeToday(4) + "', ''), (9302, '1', 'T2', '检测超期', '" + DaysBeforeToday(5) +
            "', ''), (9303, '1', 'T3', '检测超期', '" + DaysBeforeToday(6) +
            "', ''), (9304, '1', 'T4', '检测超期', '" + DaysBeforeToday(2) +
            "', ''), (9305, '1', 'T5', '检测超期', '" + DaysBeforeToday(9) +
            "', '3'), "
            "(9306, '1', 'T6', '无期限', '" +
            DaysBeforeToday(30) + "', '')",
        "insert into wxsj (ID, KID, BH, HHZT, WGRQ, HFJG, SH) values "
        "(9311, '1', 'F1', '已完工', '" +
            DaysBeforeToday(1) + "', '', ''), (9312, '1', 'F2', '已完工', '" + DaysBeforeToday(1) +
            "', '未回访', '3'), (9313, '1', 'F3', '已完工', '" + DaysBeforeToday(1) + "', '满意', '')",
        "insert into wxsj (ID, KID, BH, HHZT, YYRQ, SHYG) values "
        "(9321, '1', 'A1', '待修', '" +
            today + " 23:00', ''), (9322, '1', 'A2', '待修', '" + tomorrow + " 08:00', '')",
        // Between the alarms stand parts that do not alarm, so that a page filtered after fetching would
        // come short.
        "insert into pjsj (ID, BH, MC, ZXKC, ZDKC) values (9331, 'PA10', '十件', '5', '20'), "
        "(9332, 'PA3', '三件', '5', '20'), (9333, 'PA0', '零限', '0', '0'), (9334, 'PA25', '廿五件', '5', "
        "'20'), (9335, 'PA7', '未进件', '7', '20')",
        "insert into pjkc (PJID, KFID, Qty) values ('9331', '1', 10), ('9332', '1', 1), ('9332', '2', 2), "
        "('9333', '1', 3), ('9334', '1', 25)",
        "insert into xx (ID, MC, YGID, SYGID) values (9341, '给我', '1', '|1|'), (9342, '给十一', '1', "
        "'|11|'), "
        "(9343, '给大家', '1', '|3|1|7|')",
    });
  }

  void SetUp() override {
    ServiceWindowTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so it is checked here
    // before session_ is used.
    if (HasFatalFailure()) return;
    session_->staff_id = "1";
    session_->settings().SetFollowUpDeadline("0");
  }

  // Controls are found by the names the window's constructor gives them; the names here and there
  // must change together.
  static QListWidget& Menu(ui::Window& window) {
    return *window.Find<QListWidget>(QStringLiteral("卷帘式菜单1"));
  }
  static ui::ListView& List(ui::Window& window) {
    return *window.Find<ui::ListView>(QStringLiteral("超级列表框1"));
  }
  static std::vector<std::string> MenuTexts(ui::Window& window) {
    std::vector<std::string> texts;
    for (int i = 0; i < Menu(window).count(); ++i)
      texts.push_back(Menu(window).item(i)->text().toStdString());
    return texts;
  }
  // Clicks the menu item whose text begins with the prefix.
  static void ClickCategory(OverdueReminderWindow& window, const QString& prefix) {
    // Compares the beginning only, since the item ends in its count, as in "检测超期_3". It calls the
    // window's handler directly instead of sending a mouse click, and a missing item fails the
    // test.
    for (int i = 0; i < Menu(window).count(); ++i) {
      if (Menu(window).item(i)->text().startsWith(prefix)) {
        window.OnCategoryClicked(i);
        return;
      }
    }
    ADD_FAILURE() << prefix.toStdString();
  }
  // The IDs carried by the items of the page now shown, in list order; not the visible text.
  static std::vector<long long> Values(ui::Window& window) {
    std::vector<long long> values;
    for (int i = 0; i < List(window).ItemCount(); ++i) values.push_back(List(window).Value(i).toLongLong());
    return values;
  }
  static std::vector<std::string> Column(ui::Window& window, int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < List(window).ItemCount(); ++i)
      texts.push_back(List(window).Text(i, column).toStdString());
    return texts;
  }
};

TEST_F(OverdueReminderTest, StatusItemsComeOnlyForStatusesWithALimitAndCountLikeTheirLists) {
  OverdueReminderWindow* window = Open<OverdueReminderWindow>();
  const std::vector<std::string> texts = MenuTexts(*window);
  // Searched for instead of expected at a fixed place, because other statuses may have items of
  // their own before the fixed ones.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "检测超期_3"), texts.end())
      << "4, 5 and 6 days, not audited";
  for (const std::string& text : texts) EXPECT_FALSE(text.starts_with("无期限")) << text;
  // Stops the test here if there are fewer than four items, since texts.end() - 4 below would then
  // point before the beginning.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
            (std::vector<std::string>{"已超期回访单_1", "未完成预约单_1", "库存报警", "我的消息_2"}))
      << "the follow-up count leaves audited orders out, as its list; tomorrow's appointment does not count; "
         "messages by whole id";
  ClickCategory(*window, QStringLiteral("检测超期"));
  std::vector<long long> ids = Values(*window);
  // Sorted because this test is about which orders are listed, not their order.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<long long>{9301, 9302, 9303})) << "the orders' own IDs, not the status's";
}

TEST_F(OverdueReminderTest, TheFollowUpListAtLimitZeroAndTheAppointmentsOfToday) {
  OverdueReminderWindow* window = Open<OverdueReminderWindow>();
  ClickCategory(*window, QStringLiteral("已超期回访单"));
  // Of the three orders completed yesterday, F2 is audited and F3 has the result "满意", which
  // leaves F1.
  EXPECT_EQ(Values(*window), (std::vector<long long>{9311})) << "unaudited and without a result";
  ClickCategory(*window, QStringLiteral("未完成预约单"));
  // A1 is booked for 23:00 today and is listed even when the test runs earlier in the day; A2,
  // tomorrow at 08:00, is not.
  EXPECT_EQ(Values(*window), (std::vector<long long>{9321}));
  ClickCategory(*window, QStringLiteral("我的消息"));
  // The message with the higher ID, 9343, comes before 9341; the first column numbers them by
  // position.
  EXPECT_EQ(Column(*window, 1), (std::vector<std::string>{"给大家", "给我"}));
  EXPECT_EQ(Column(*window, 0), (std::vector<std::string>{"1", "2"}));
}

TEST_F(OverdueReminderTest, TheFollowUpCountIsTheNumberOfOrdersItsListShows) {
  // Completed on the limit day itself, earlier in the day than now: overdue in the list and the count;
  // audited ones in neither.
  session_->settings().SetFollowUpDeadline("2");
  // With a limit of 2 days, F4 (2 days) and F6 (3 days) are overdue. F5 and F7 are old enough but
  // audited, and the seeded F1, one day old, is now within the limit.
  Sql({"insert into wxsj (ID, KID, BH, HHZT, WGRQ, HFJG, SH) values (9314, '1', 'F4', '已完工', '" + DaysBeforeToday(2) +
       "', '', ''), (9315, '1', 'F5', '已完工', '" + DaysBeforeToday(3) + "', '未回访', '3'), (9316, '1', 'F6', '已完工', '" +
       DaysBeforeToday(3) + "', '', ''), (9317, '1', 'F7', '已完工', '" + DaysBeforeToday(4) + "', '', '3')"});
  OverdueReminderWindow* window = Open<OverdueReminderWindow>();
  ClickCategory(*window, QStringLiteral("已超期回访单"));
  const std::vector<long long> listed = Values(*window);
  // Deleted before the checks, so that the other tests find the seeded counts again. The listed
  // IDs are already copied, and the menu keeps the texts it got when the window opened.
  Sql({"delete from wxsj where ID in (9314, 9315, 9316, 9317)"});
  EXPECT_EQ(listed, (std::vector<long long>{9316, 9314}));
  const std::vector<std::string> texts = MenuTexts(*window);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "已超期回访单_" + std::to_string(listed.size())), texts.end())
      << "the menu counts other orders than its list shows";
}

TEST_F(OverdueReminderTest, PageTwoReplacesPageOne) {
  // Three orders are overdue in this status, so pages of 2 hold two rows and then one. Appending
  // the second page would show three rows, and showing the first again would repeat an ID.
  session_->main_values.list_page_size = 2;
  OverdueReminderWindow* window = Open<OverdueReminderWindow>();
  ClickCategory(*window, QStringLiteral("检测超期"));
  const std::vector<long long> first = Values(*window);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_TRUE(ui::ClickLink(*window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")),
                            QStringLiteral("page:2")));
  const std::vector<long long> second = Values(*window);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(std::find(first.begin(), first.end(), second[0]), first.end());
}

// PA3 holds 1 + 2 = 3 in two warehouses, below its minimum of 5, and PA25 holds 25, above its
// maximum of 20. PA10 with 10 lies between 5 and 20. PA0 holds 3 with both limits 0 and must not
// alarm.
TEST_F(OverdueReminderTest, StockAlarmsOutsideTheLimitsButNeverWithEqualLimits) {
  session_->main_values.list_page_size = 1;
  OverdueReminderWindow* window = Open<OverdueReminderWindow>();
  ClickCategory(*window, QStringLiteral("库存报警"));
  std::vector<std::string> codes = Column(*window, 0);
  EXPECT_EQ(codes.size(), 1u) << "a full page: the test ran in the database";
  // Page one was read after the click; with one row per page the three alarms need pages two and
  // three as well.
  for (const QString page : {QStringLiteral("page:2"), QStringLiteral("page:3")}) {
    ASSERT_TRUE(ui::ClickLink(*window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")), page));
    for (const std::string& code : Column(*window, 0)) codes.push_back(code);
  }
  std::sort(codes.begin(), codes.end());
  // Only this suite's parts count; a new database has no stock. PA7 was never stocked: it holds none,
  // below its minimum.
  EXPECT_EQ(codes, (std::vector<std::string>{"PA25", "PA3", "PA7"}));
}

TEST_F(OverdueReminderTest, OpeningAnOrderNeedsASelectionAndTheRight) {
  OverdueReminderWindow* window = Open<OverdueReminderWindow>();
  std::vector<std::string> opened;
  // Records the IDs instead of opening the work-order editor.
  window->SetOrderOpener([&opened](const std::string& id) { opened.push_back(id); });
  ClickCategory(*window, QStringLiteral("未完成预约单"));
  List(*window).setCurrentItem(nullptr);
  // The expected dialog and its answer are queued before the call that shows it; Pending() at 0
  // afterwards proves that it was shown.
  dialogs.Message(kAnswerOk, QStringLiteral("操作失败！"));
  window->EditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  List(*window).SetCurrent(0);
  window->EditSelected();
  EXPECT_EQ(opened, (std::vector<std::string>{"9321"}));

  session_->current_staff.SetID(2);  // not the administrator, who holds every right
  // These rights do not contain 913102, the one EditSelected asks for. The row is still selected,
  // so the refusal comes from the right alone, and the recorder keeps its single entry.
  session_->current_staff.Set("QX", "#2131=1#");
  dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块"));
  window->EditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace vz
