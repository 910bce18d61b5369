// The follow-up list offscreen against the built host and a fresh company database: the store choice
// with and without right 90012, the date switch and its end of day, the remembered date field and
// range, the result column, a typed quote, and the visit-result boxes; the select without a display.
#include "client/service/follow_up_list_window.h"

#include <QCheckBox>
#include <QComboBox>

#include "client/service/follow_up_list_query.h"
#include "client/service/follow_up_visit_controller.h"
#include "client/service/testing/service_window_test.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// Checks the generated text alone, with no window or database.
TEST(FollowUpListQueryTest, TypedTextIsLiteralTheCustomColumnPlainAndTheStatusesRestrict) {
  FollowUpSearch search;
  search.customer = "O'N%";
  search.custom_column = "S1";
  search.custom_value = "x";
  search.statuses = {"满意", "未回访"};
  search.store_id = 3;
  const std::string sql = FollowUpListQuery(search);
  // Without the C++ escapes the expected SQL is '%O\'N\\%%'. The quote gets one backslash; the
  // typed percent sign gets a LIKE escape whose backslash is doubled again for the string literal.
  // The final % is the wildcard.
  EXPECT_NE(sql.find("KHXM like '%O\\'N\\\\%%'"), std::string::npos) << sql;
  EXPECT_NE(sql.find(" and S1 like '%x%'"), std::string::npos) << sql;
  EXPECT_NE(sql.find(" and (HFJG='满意' or HFJG='未回访' or HFJG='')"), std::string::npos) << sql;
  EXPECT_NE(sql.find(" and KID ='1' and MDID='3' ORDER BY ID"), std::string::npos) << sql;
  // WGRQ is the default date_field, so its absence shows that the switch, not the field, decides
  // whether a date condition is added.
  EXPECT_EQ(sql.find("WGRQ"), std::string::npos) << "no date condition while the switch is off";

  // The same struct is reused, so the customer and store 3 still apply. As the store is not
  // kNoStore, the 1=0 expected below can only come from the refused column name.
  search.custom_column = "S1 or 1=1";
  search.statuses.clear();
  search.date_range_on = true;
  search.date_field = "FJRQ";
  search.start = "2026-01-01";
  search.end = "2026-01-31";
  const std::string dated = FollowUpListQuery(search);
  EXPECT_NE(dated.find(" and 1=0"), std::string::npos) << "a column that is not a plain name selects nothing";
  EXPECT_NE(dated.find("FJRQ>= '2026-01-01' and FJRQ<= '2026-01-31 23:59'"), std::string::npos) << dated;
  EXPECT_EQ(dated.find("HFJG"), std::string::npos) << "no box ticked, no restriction";
}

class FollowUpListTest : public testing_support::ServiceWindowTest {
 protected:
  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // The customer names of the listed rows.
  static std::vector<std::string> Names(ui::Window& window) {
    std::vector<std::string> names;
    // Starts at 1 because row 0 holds the column titles.
    for (int row = 1; row < Grid(window).RowCount(); ++row)
      names.push_back(Grid(window).Text(row, 1).toStdString());
    return names;
  }
  // Types and clicks as a user would, so the button's connection is tested too. A failed ASSERT
  // here leaves only this helper; the calling test carries on.
  static void SearchFor(ui::Window& window, const QString& customer) {
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("客户名称编辑框"), customer));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索_回访")));
  }
  IniFile Ini() const { return IniFile(session_->sys_ini_path().string()); }
};

TEST_F(FollowUpListTest, WithoutRight90012OnlyTheOwnStoreAndWithItEveryStoresWorkOrders) {
  // Two orders in different stores share KID 1. The third has KID 2 and must stay out of the list
  // even when all stores are shown.
  Sql(
      {"insert into wxsj (ID, KID, BH, KHXM, MDID, WGRQ) values (9201, '1', 'S1', '店甲', '1', "
       "'2026-01-01'), "
       "(9202, '1', 'S2', '店乙', '2', '2026-01-01'), (9203, '2', 'S3', '店丙', '2', '2026-01-01')"});
  FollowUpListWindow* all = Open<FollowUpListWindow>();
  auto* store = all->Find<QComboBox>(QStringLiteral("门店组合框"));
  EXPECT_TRUE(store->isVisible());
  EXPECT_EQ(store->itemText(0), QStringLiteral("所有门店"));
  // Selected explicitly, because OnCreate may have preselected the operator's own store.
  store->setCurrentIndex(0);
  SearchFor(*all, QStringLiteral("店"));
  EXPECT_EQ(Names(*all), (std::vector<std::string>{"店甲", "店乙"})) << "work orders only";

  session_->current_staff.SetID(2);  // not the administrator, who holds every right
  // The rights given do not include 90012, so the windows opened from here on must restrict
  // themselves to one store.
  session_->current_staff.Set("QX", "#2131=1#");
  const struct {
    const char* store;
    // Store 2 has a single order with KID 1. The empty store text has no positive number, so
    // Search passes kNoStore and the list stays empty.
    std::vector<std::string> names;
  } operators[] = {{"2", {"店乙"}}, {"", {}}};  // an operator of no store sees no store's orders
  for (const auto& o : operators) {
    session_->store_id = o.store;
    // A fresh window for each operator, since the combo box is filled and hidden only in OnCreate.
    FollowUpListWindow* own = Open<FollowUpListWindow>();
    EXPECT_FALSE(own->Find<QComboBox>(QStringLiteral("门店组合框"))->isVisible());
    SearchFor(*own, QStringLiteral("店"));
    EXPECT_EQ(Names(*own), o.names) << "store '" << o.store << "'";
  }
}

TEST_F(FollowUpListTest, TheDateSwitchRangeEndsAtTheEndDaysLastMinute) {
  const QString end = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // The first order is finished at 23:30 on the end day. Compared with the bare date it would fall
  // after the end and be lost; the appended 23:59 keeps it in. The second lies years before the
  // start of the default range.
  Sql({"insert into wxsj (ID, KID, BH, KHXM, WGRQ) values (9211, '1', 'D1', '日期内', '" + end.toStdString() +
       " 23:30'), (9212, '1', 'D2', '日期外', '2001-01-01 10:00')"});
  FollowUpListWindow* window = Open<FollowUpListWindow>();
  auto* start = window->Find<ui::DateBox>(QStringLiteral("日期框1"));
  EXPECT_FALSE(start->isEnabled()) << "disabled while the switch is clear";
  SearchFor(*window, QStringLiteral("日期"));
  // Both orders appear although one is far outside the range shown, so the dates are ignored while
  // the switch is clear.
  EXPECT_EQ(Names(*window).size(), 2u) << "no date condition";
  window->Find<QCheckBox>(QStringLiteral("选择框5"))->setChecked(true);
  EXPECT_TRUE(start->isEnabled());
  SearchFor(*window, QStringLiteral("日期"));
  EXPECT_EQ(Names(*window), (std::vector<std::string>{"日期内"}));
}

TEST_F(FollowUpListTest, TheDateFieldAndTheRangeAreRememberedForTheNextOpening) {
  FollowUpListWindow* window = Open<FollowUpListWindow>();
  auto* date_switch = window->Find<QCheckBox>(QStringLiteral("选择框5"));
  EXPECT_EQ(date_switch->text(), QStringLiteral("完工日期"));
  auto* balloon = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择日期超级按钮")));
  // The link's event name travels through the balloon's signal to OnDateFieldChosen, which updates
  // the caption and the ini file checked next.
  ASSERT_TRUE(ui::ClickLink(*balloon->Box(), QStringLiteral("FJRQ")));
  EXPECT_EQ(date_switch->text(), QStringLiteral("发件日期"));
  EXPECT_EQ(Ini().Read("查询日期", "回访查询日期"), "FJRQ");
  auto* start = window->Find<ui::DateBox>(QStringLiteral("日期框1"));
  auto* end = window->Find<ui::DateBox>(QStringLiteral("日期框2"));
  // Moving the start date fires the handler connected at the end of the date setup, which stores
  // the distance to the end date: 3 days.
  start->setDate(end->date().addDays(-3));
  EXPECT_EQ(Ini().Read("日期", "回访日期"), "3");

  // The second window can learn of the choices only through the ini file, so it tests the reading
  // side in OnCreate.
  FollowUpListWindow* next = Open<FollowUpListWindow>();
  EXPECT_EQ(next->Find<QCheckBox>(QStringLiteral("选择框5"))->text(), QStringLiteral("发件日期"));
  EXPECT_EQ(next->Find<ui::DateBox>(QStringLiteral("日期框1"))->date(),
            next->Find<ui::DateBox>(QStringLiteral("日期框2"))->date().addDays(-3));
}

TEST_F(FollowUpListTest, ResultsShowNotVisitedATypedQuoteFindsItsOrderAndTheBoxesRestrict) {
  // The doubled quote is SQL's way of writing one quote, so the stored name is 果O'Neil. The four
  // orders cover an empty result, 满意, 不满意 and a stored 未回访.
  Sql(
      {"insert into wxsj (ID, KID, BH, KHXM, HFJG) values (9221, '1', 'R1', '果O''Neil', ''), "
       "(9222, '1', 'R2', '果满意', '满意'), (9223, '1', 'R3', '果不满意', '不满意'), "
       "(9224, '1', 'R4', '果未访', '未回访')"});
  FollowUpListWindow* window = Open<FollowUpListWindow>();
  SearchFor(*window, QStringLiteral("O'Neil"));
  // ASSERT rather than EXPECT, because the cell checks below need this row to exist.
  ASSERT_EQ(Names(*window), (std::vector<std::string>{"果O'Neil"}));
  EXPECT_EQ(Grid(*window).Text(1, 2), QStringLiteral("未回访"));
  // Column 15 has no width but must still hold the ID, as opening a visit depends on it.
  EXPECT_EQ(Grid(*window).Text(1, 15), QStringLiteral("9221"));

  // Boxes 1 and 4 are 满意 and 未回访 in the order of kVisitStatusBoxes.
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(true);
  window->Find<QCheckBox>(QStringLiteral("选择框4"))->setChecked(true);
  EXPECT_EQ(Ini().Read("回访状态", "满意"), "真");
  SearchFor(*window, QStringLiteral("果"));
  // 果不满意 is missing because results are compared for equality; a like search for 满意 would have
  // matched 不满意 as well. The order with an empty result comes in through the 未回访 box.
  EXPECT_EQ(Names(*window), (std::vector<std::string>{"果O'Neil", "果满意", "果未访"}));
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(false);
  window->Find<QCheckBox>(QStringLiteral("选择框4"))->setChecked(false);
  SearchFor(*window, QStringLiteral("果"));
  EXPECT_EQ(Names(*window).size(), 4u) << "none ticked, no restriction";
}

TEST_F(FollowUpListTest, TheVisitButtonOpensTheSelectedOrdersVisit) {
  Sql({"insert into wxsj (ID, KID, BH, KHXM, HFSM) values (9231, '1', 'V1', '访客户', '上次说明')"});
  FollowUpListWindow* window = Open<FollowUpListWindow>();
  SearchFor(*window, QStringLiteral("访客户"));
  ASSERT_EQ(Grid(*window).RowCount(), 2);
  // OpenVisit works on the current row, so the only order, just below the header, is selected
  // first.
  Grid(*window).SetCurrentCell(1, 1);
  QString notes;
  // The handler is registered before the button is pressed, because it has to run while OnToolbar
  // has the visit open. Pending() at 0 afterwards shows that it was used.
  dialogs.ModalWindow(QStringLiteral("信息回访"), [&](ui::Window& visit) {
    notes = ui::TextOf(&visit, QStringLiteral("回访说明编辑框")).value_or(QString());
    EXPECT_TRUE(ui::Click(&visit, QStringLiteral("取消按钮2")));
  });
  window->OnToolbar(FollowUpListWindow::kVisit);
  EXPECT_EQ(dialogs.Pending(), 0);
  // The earlier note comes from order 9231, so finding it proves that the ID in the hidden column
  // reached the visit window.
  EXPECT_EQ(notes, QStringLiteral("上次说明"));
}

}  // namespace
}  // namespace vz
