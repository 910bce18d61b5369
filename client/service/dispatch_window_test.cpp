// Dispatch to a store: the list select and the batch without a window, then the window offscreen
// against the built host: nothing chosen at opening, its two refusals and the No that keeps the ticks,
// neighbouring rows dispatched in one batch, a failing batch that applies nothing, the keyword that
// ignores the re-dispatch box, a re-dispatch that undoes an acceptance, and pages in ID order.
#include "client/service/dispatch_window.h"

#include <QCheckBox>
#include <QLineEdit>

#include "client/data/page_state.h"
#include "client/service/accept_orders_controller.h"
#include "client/service/dispatch_controller.h"
#include "client/service/testing/service_window_test.h"
#include "client/shell/testing/desk_host.h"
#include "common/ini_file.h"
#include "common/testing/wait_for.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

// Compares the whole select for the two dispatch states, but only fragments for the keyword, whose
// condition repeats one pattern over five columns.
TEST(DispatchRulesTest, TheListSelectsByDispatchStateOrByALiteralKeywordInIdOrder) {
  const std::string base = "select * from wxsj where HHZT ='待修' and KID ='1' and SH <>'3'";
  EXPECT_EQ(DispatchListQuery("", false), base + " and PDBMID <= 0 order by ID");
  EXPECT_EQ(DispatchListQuery("  ", true), base + " and PDBMID > '0' order by ID") << "a blank keyword";
  const std::string keyword = DispatchListQuery("O'_%", true);
  EXPECT_EQ(keyword.find("PDBMID"), std::string::npos) << "a keyword replaces the dispatch state";
  // The quote becomes \' for the SQL literal. The underscore and percent sign get a backslash that
  // is itself doubled, so after the literal is read LIKE sees \_ and \% and matches the characters
  // themselves. The outer percent signs remain wildcards.
  EXPECT_NE(keyword.find(R"(KHXM like '%O\'\\_\\%%' or GDDH like)"), std::string::npos) << keyword;
  EXPECT_NE(keyword.find(R"(DQPP like '%O\'\\_\\%%'))"), std::string::npos) << keyword;
}

// Five of the seven rows fall out, each for its own reason: 8 is not ticked, and the others read
// as empty, zero, negative or no number. 7 and 9 remain in grid order.
TEST(DispatchRulesTest, OnlyTickedRowsWithAnIdAboveZeroAreDispatched) {
  EXPECT_EQ(TickedOrderIds(
                {{true, "7"}, {false, "8"}, {true, ""}, {true, "0"}, {true, "-3"}, {true, "x"}, {true, "9"}}),
            (std::vector<long long>{7, 9}));
}

// Orders 4 and 12 give four statements: positions 0 and 1 are the update and reminder of 4,
// positions 2 and 3 those of 12. The quote in the store's name must arrive escaped in the
// reminder's text.
TEST(DispatchRulesTest, EachOrderTakesAnUpdateAndAnHourlyReminderWithTheEscapedStoreName) {
  const std::vector<std::string> statements = DispatchStatements({4, 12}, 3, "王's店", "2026-12-14 09:05");
  ASSERT_EQ(statements.size(), 4u);
  EXPECT_EQ(
      statements[0],
      "update wxsj set PDBMID ='3',PDRQ ='2026-12-14 09:05',JDYID ='',JDRQ ='0000-00-00' where ID = '4'");
  EXPECT_EQ(statements[1],
            "insert into tctx (DJID,RQ,TXSZ,NR,TXRQ,KID,S1) values ('4','2026-12-14 09:05','按小时{1}',"
            "'【派单到】王\\'s店','2026-12-14 09:05','派单','')");
  EXPECT_NE(statements[2].find("where ID = '12'"), std::string::npos);
  EXPECT_NE(statements[3].find("values ('12',"), std::string::npos);
  EXPECT_TRUE(DispatchStatements({}, 3, "店", "2026-12-14 09:05").empty());
}

// Puts stores and orders straight into the database and drives the window by its object names.
// OpenDispatch has to come before Listed and ChooseStore, because it sets the grid and tree
// pointers they use. The tests give their orders a customer name of their own, so a search by that
// name lists just those orders.
class DispatchWindowTest : public testing_support::ServiceWindowTest {
 protected:
  // Returns the new store's ID as the highest in mdxx, which holds as long as nothing else inserts
  // a store in between. Passing 真 as out_of_use makes a store that the window's store condition
  // filters out.
  std::string MakeStore(const std::string& name, const std::string& out_of_use = "") {
    Sql({"insert into mdxx (MC, XS) values ('" + EscapeSqlText(name) + "', '" + out_of_use + "')"});
    return Value("select max(ID) as v from mdxx");
  }
  // Makes an order that is waiting, not audited and not dispatched; an empty PDBMID compares as 0
  // in MySQL and so meets "PDBMID <= 0". The BH is PD- plus the customer, the name a left-out
  // message shows. The assignments in more run as a second update and so override these defaults.
  std::string MakeOrder(const std::string& customer, const std::string& more = "") {
    Sql({"insert into wxsj (KID, BH, KHXM, GDDH, HHZT, SH, PDBMID, JDYID) values ('1', 'PD-" + customer +
         "', '" + customer + "', '1380000', '待修', '0', '', '')"});
    const std::string id = Value("select max(ID) as v from wxsj");
    if (!more.empty()) Sql({"update wxsj set " + more + " where ID=" + id});
    return id;
  }
  // The field is pasted into the select as it stands, so an expression such as a concat of several
  // columns works too.
  std::string Field(const std::string& id, const std::string& field) {
    return Value("select " + field + " as v from wxsj where ID=" + id);
  }
  // Counts only 派单 reminders, as text, so callers compare with "0" or "1".
  std::string Reminders(const std::string& id) {
    return Value("select count(*) as v from tctx where KID='派单' and DJID='" + id + "'");
  }

  DispatchWindow* OpenDispatch() {
    DispatchWindow* window = Open<DispatchWindow>();
    grid_ = window->Find<ui::Grid>(QStringLiteral("高级表格1"));
    stores_ = window->Find<ui::TreeView>(QStringLiteral("树型框1"));
    return window;
  }
  // The box is set before the click because Search reads it at that moment. A failing ASSERT in
  // here ends this helper but not the test that called it.
  void SearchFor(DispatchWindow& window, const std::string& keyword, bool redispatch = false) {
    window.Find<QCheckBox>(QStringLiteral("选择框改派"))->setChecked(redispatch);
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框1"), QString::fromStdString(keyword)));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮1搜索")));
  }
  // Reads the IDs from column 6, which has no width on screen, and skips the title row.
  std::vector<std::string> Listed() const {
    std::vector<std::string> ids;
    for (int row = 1; row < grid_->RowCount(); ++row) ids.push_back(grid_->Text(row, 6).toStdString());
    return ids;
  }
  // A name that is not in the tree leaves the choice as it was.
  void ChooseStore(const std::string& name) {
    for (int i = 0; i < stores_->ItemCount(); ++i)
      if (stores_->Text(i).toStdString() == name) stores_->SetCurrent(i);
  }

  // Both point into the window opened last and are null until OpenDispatch has run.
  ui::Grid* grid_ = nullptr;
  ui::TreeView* stores_ = nullptr;
};

// Walks through the checks of DispatchChecked in their order: store, then ticks, then the
// question. Each click gets one step further than the one before, and none of them may write
// anything.
TEST_F(DispatchWindowTest, OpensWithNothingChosenRefusesWithoutStoreOrTicksAndNoKeepsTheTicks) {
  MakeStore("开窗店");
  MakeStore("停用店", "真");
  const std::string order = MakeOrder("开窗客户");
  DispatchWindow* window = OpenDispatch();
  EXPECT_EQ(grid_->RowCount(), 1) << "no search at opening";
  const std::vector<std::string> stores = Items(*stores_);
  EXPECT_NE(std::find(stores.begin(), stores.end(), "开窗店"), stores.end());
  EXPECT_EQ(std::find(stores.begin(), stores.end(), "停用店"), stores.end())
      << "out-of-use stores are hidden";
  EXPECT_EQ(stores_->Current(), -1);

  SearchFor(*window, "开窗客户");
  ASSERT_EQ(Listed(), std::vector<std::string>{order});
  // The expected message is queued before the click, since the box opens and is answered while the
  // click is still being handled.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您还没有选择门店信息！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1确定")));
  // With a store chosen the first check passes, so the same click now reaches the check for ticks.
  ChooseStore("开窗店");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您还没有选择需要派的工单！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1确定")));
  grid_->SetChecked(1, 0, true);
  dialogs.Message(ui::kAnswerNo, QStringLiteral("确定要派单到门店：开窗店 吗？"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1确定")));
  // Nothing left pending shows that both refusals and the question really appeared.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(grid_->IsChecked(1, 0)) << "No keeps the ticks";
  EXPECT_EQ(Field(order, "PDBMID"), "");
  EXPECT_EQ(Reminders(order), "0");
}

// The ticked rows are adjacent on purpose: if they were removed from the top down, row 2 would
// move up to 1 and be skipped. The third order, not ticked, shows that the batch touches nothing
// else.
TEST_F(DispatchWindowTest, NeighbouringTickedOrdersAreDispatchedTogetherWithTheirReminders) {
  const std::string store = MakeStore("王's店");
  const std::string first = MakeOrder("邻行客户");
  const std::string second = MakeOrder("邻行客户");
  const std::string third = MakeOrder("邻行客户");
  DispatchWindow* window = OpenDispatch();
  SearchFor(*window, "邻行客户");
  ASSERT_EQ(Listed(), (std::vector<std::string>{first, second, third}));
  ChooseStore("王's店");
  grid_->SetChecked(1, 0, true);
  grid_->SetChecked(2, 0, true);
  dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要派单到门店：王's店 吗？"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1确定")));
  EXPECT_EQ(Listed(), std::vector<std::string>{third}) << "both ticked neighbours leave";
  for (const std::string& id : {first, second}) {
    EXPECT_EQ(Field(id, "PDBMID"), store);
    EXPECT_EQ(Field(id, "JDRQ"), "0000-00-00");
    // S1 is empty, which gives the two bars in a row. The final 1 is MySQL's true for TXRQ = RQ:
    // the reminder is due at the moment of the dispatch.
    EXPECT_EQ(
        Value("select concat(NR,'|',TXSZ,'|',S1,'|',TXRQ=RQ) as v from tctx where KID='派单' and DJID='" +
              id + "'"),
        "【派单到】王's店|按小时{1}||1");
  }
  EXPECT_EQ(Field(third, "PDBMID"), "");
  EXPECT_EQ(Reminders(third), "0");
}

// Both orders go out in one batch, so a refusal at the second must also undo the first. The grid
// has to stay as it was, with both rows listed and ticked.
TEST_F(DispatchWindowTest, AFailingBatchAppliesNoneOfItsStatementsAndKeepsTheTicks) {
  MakeStore("回滚店");
  const std::string first = MakeOrder("回滚客户");
  const std::string second = MakeOrder("回滚客户");
  // The second order's reminder is refused, after the first order's statements have run.
  Sql({"create trigger refuse_dispatch before insert on tctx for each row begin if new.DJID = '" + second +
       "' then signal sqlstate '45000' set message_text = 'refused'; end if; end"});
  DispatchWindow* window = OpenDispatch();
  SearchFor(*window, "回滚客户");
  ChooseStore("回滚店");
  grid_->SetChecked(1, 0, true);
  grid_->SetChecked(2, 0, true);
  // The first answer is the Yes to the question, the second closes the box that shows the
  // database's own error text.
  dialogs.Message(ui::kAnswerYes).Message(ui::kAnswerOk, QStringLiteral("refused"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1确定")));
  // Dropped before the checks, so that an ASSERT ending the test early does not leave the trigger
  // behind.
  Sql({"drop trigger refuse_dispatch"});
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Field(first, "PDBMID"), "") << "the first order's update is rolled back";
  EXPECT_EQ(Reminders(first), "0");
  ASSERT_EQ(Listed(), (std::vector<std::string>{first, second}));
  EXPECT_TRUE(grid_->IsChecked(1, 0) && grid_->IsChecked(2, 0));
}

// Two orders of one customer, one waiting and one already accepted, show both sides of the search:
// the keyword finds both with the box on or off, and only an empty keyword lets the box decide.
// The accepted one is then dispatched to another store.
TEST_F(DispatchWindowTest, TheKeywordIgnoresTheRedispatchBoxAndARedispatchUndoesTheAcceptance) {
  const std::string old_store = MakeStore("旧店");
  const std::string new_store = MakeStore("新店");
  const std::string waiting = MakeOrder("改派客户");
  // Dispatched to the old store and accepted there, so JDYID and JDRQ hold values that the new
  // dispatch has to clear.
  const std::string accepted = MakeOrder(
      "改派客户", "PDBMID='" + old_store + "', JDYID='1', JDRQ='2026-12-01 10:00', MDID='" + old_store + "'");
  DispatchWindow* window = OpenDispatch();
  SearchFor(*window, "改派客户", false);
  EXPECT_EQ(Listed(), (std::vector<std::string>{waiting, accepted}));
  SearchFor(*window, "改派客户", true);
  EXPECT_EQ(Listed(), (std::vector<std::string>{waiting, accepted}));
  SearchFor(*window, "", true);
  const std::vector<std::string> dispatched = Listed();
  // Looks for the two orders instead of comparing the whole list, because without a keyword the
  // select is not limited to this test's customer.
  EXPECT_NE(std::find(dispatched.begin(), dispatched.end(), accepted), dispatched.end());
  EXPECT_EQ(std::find(dispatched.begin(), dispatched.end(), waiting), dispatched.end());

  SearchFor(*window, "改派客户", true);
  // Row 2 is the accepted order: it was created second, and the list runs in ID order.
  grid_->SetChecked(2, 0, true);
  ChooseStore("新店");
  dialogs.Message(ui::kAnswerYes);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1确定")));
  // An acceptance does not block the dispatch here, because the list already showed it and the
  // order has not changed since.
  EXPECT_EQ(Field(accepted, "PDBMID"), new_store);
  EXPECT_EQ(Field(accepted, "JDYID"), "");
  EXPECT_EQ(Field(accepted, "JDRQ"), "0000-00-00");
  EXPECT_EQ(Field(waiting, "PDBMID"), "");
}

// Both orders are listed as dispatched but not accepted, and one of them changes before the
// operator confirms. The batch must leave that one out and still dispatch the other, unlike a
// failing statement, which undoes everything.
TEST_F(DispatchWindowTest, AnOrderAcceptedAtAnotherDeskAfterTheListWasReadKeepsItsAcceptance) {
  const std::string first_store = MakeStore("先接店");
  const std::string next_store = MakeStore("后接店");
  const std::string accepted = MakeOrder("接单甲", "PDBMID='" + first_store + "'");
  const std::string waiting = MakeOrder("接单乙", "PDBMID='" + first_store + "'");
  DispatchWindow* window = OpenDispatch();
  SearchFor(*window, "接单", true);
  ASSERT_EQ(Listed(), (std::vector<std::string>{accepted, waiting}));
  grid_->SetChecked(1, 0, true);
  grid_->SetChecked(2, 0, true);
  ChooseStore("后接店");
  // Another desk accepts the first order for its store meanwhile, as its acceptance stores it.
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  // From here the database holds JDYID 1 while the row the window kept has it empty; this
  // difference is what leaves the order out.
  ASSERT_TRUE(db.Execute("update wxsj set MDID='" + first_store +
                         "',JDYID='1',JDRQ='2026-12-14 10:00' where ID='" + accepted + "'"));
  ASSERT_EQ(Field(accepted, "JDYID"), "1");

  dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要派单到门店：后接店 吗？"));
  // The message names the order by its BH, PD-接单甲, and not by its ID.
  dialogs.Message(ui::kAnswerOk,
                  QStringLiteral("以下单据已被他人更改（接单、审核或不再待修），未派单：PD-接单甲"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1确定")));
  EXPECT_EQ(dialogs.Pending(), 0);
  // The three columns are read as one text, so store, acceptor and time are checked together.
  EXPECT_EQ(Field(accepted, "concat(PDBMID, '|', JDYID, '|', JDRQ)"), first_store + "|1|2026-12-14 10:00")
      << "the other desk's acceptance stays";
  EXPECT_EQ(Reminders(accepted), "0") << "no new dispatch reminder for the accepted order";
  EXPECT_EQ(Field(waiting, "PDBMID"), next_store);
  EXPECT_EQ(Reminders(waiting), "1");
  EXPECT_EQ(Listed(), std::vector<std::string>{accepted}) << "the order left out stays listed";
  // The row stays but loses its tick, so another click does not send the same order again
  // unnoticed.
  EXPECT_FALSE(grid_->IsChecked(1, 0));
}

// The store chosen in the tree, deleted at another desk before 确定: refused naming it, and the order
// waits at no store that is gone.
TEST_F(DispatchWindowTest, ADispatchToAStoreDeletedMeanwhileIsRefusedAndStoresNothing) {
  const std::string store = MakeStore("撤销店");
  const std::string order = MakeOrder("撤店客户");
  DispatchWindow* window = OpenDispatch();
  SearchFor(*window, "撤店客户");
  ASSERT_EQ(Listed(), std::vector<std::string>{order});
  // Chosen while the store still exists; the tree is not read again, so its ID and name stay
  // selectable after the delete below.
  ChooseStore("撤销店");
  grid_->SetChecked(1, 0, true);
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db) && db.Execute("delete from mdxx where ID=" + store));
  dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要派单到门店：撤销店 吗？"));
  // A missing store is an error for the whole batch and not an order left out, so this message
  // takes the place of the left-out list.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("此单据所选的门店【撤销店】已被删除，不能保存！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1确定")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Field(order, "PDBMID"), "");
  EXPECT_EQ(Reminders(order), "0");
  // The refusal returns before any row is removed, so the order is still there to be sent to
  // another store.
  EXPECT_EQ(Listed(), std::vector<std::string>{order});
}

// Three orders with a page size of 2 make a full page and a rest of one. Their IDs must come out
// in the order of creation, with none repeated or missing across the two pages.
TEST_F(DispatchWindowTest, PagesFollowTheOrderIds) {
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(MakeOrder("分页客户"));
  // Set before the search, because Search copies the size into the page state.
  session_->main_values.list_page_size = 2;
  DispatchWindow* window = OpenDispatch();
  SearchFor(*window, "分页客户");
  EXPECT_EQ(Listed(), (std::vector<std::string>{ids[0], ids[1]}));
  // The link in the footer leads to ShowPage(2), which queries the stored search again without
  // reading the keyword box.
  ASSERT_TRUE(ui::ClickLink(*window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")),
                            QStringLiteral("page:2")));
  EXPECT_EQ(Listed(), std::vector<std::string>{ids[2]});
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// A host whose reminder cycle pushes, as a host with 信息推送 switched on does.
class DispatchPushTest : public testing_support::ServiceWindowTest {
 protected:
  // Runs once, before the first test of this suite, and starts a host with a configuration of its
  // own in which the push is on.
  static void SetUpTestSuite() {
    host_ = new testing_support::DeskHost("dispatchpushtest", "[odbc]\nname=root\n信息推送=真\n");
  }
};

// Two further desks are logged in to the same host and differ in the settings file they use. After
// one dispatch the first must get its store tab marked and the second must not.
TEST_F(DispatchPushTest, AnotherDeskIsToldWithinAMinuteUnlessItSwitchedStoreNoticesOff) {
  const std::string off_ini = folder_.File("off_sys.ini").string();
  // Written before the second desk is created, so the setting is already there when that desk
  // starts.
  ASSERT_TRUE(IniFile(off_ini).Write("提醒设置", "门店接单提醒关闭", "真"));
  testing_support::SecondDesk listening(folder_.File("sys_gsgl.ini"), host_->port(), host_->database(),
                                        folder_.File("on_sys.ini").string());
  testing_support::SecondDesk deaf(folder_.File("sys_gsgl.ini"), host_->port(), host_->database(), off_ini);
  // Both have to be logged in before the dispatch; a desk that was not connected would stay
  // unmarked and make the last check pass for the wrong reason.
  ASSERT_TRUE(listening.logged_in && deaf.logged_in);
  Sql({"insert into mdxx (MC) values ('推送店')",
       "insert into wxsj (KID, KHXM, HHZT, SH, PDBMID, JDYID) values ('1', '推送客户', '待修', '0', '', "
       "'')"});

  auto* window = Open<DispatchWindow>();
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("推送客户")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1搜索")));
  auto* stores = window->Find<ui::TreeView>(QStringLiteral("树型框1"));
  for (int i = 0; i < stores->ItemCount(); ++i)
    if (stores->Text(i) == QStringLiteral("推送店")) stores->SetCurrent(i);
  window->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetChecked(1, 0, true);
  dialogs.Message(ui::kAnswerYes);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1确定")));

  // A tab and the picture set on it; the recorder keeps such pairs, so a mark counts even if the
  // picture was changed again later.
  const std::pair<int, int> marked{kStoreDispatchTab, kMarkedTabPicture};
  auto has_mark = [&](const testing_support::TabRecorder& tabs) {
    return std::find(tabs.pictures.begin(), tabs.pictures.end(), marked) != tabs.pictures.end();
  };
  // The host's cycle runs once a minute; the limit only keeps a broken build from hanging.
  EXPECT_TRUE(testing_support::WaitFor([&] { return has_mark(listening.tabs); }, std::chrono::seconds(90),
                                       [] { QCoreApplication::processEvents(); }));
  // Gives the second desk one more round for events already queued, so that a mark just about to
  // be set is not missed.
  QCoreApplication::processEvents();
  EXPECT_FALSE(has_mark(deaf.tabs)) << "门店接单提醒关闭 keeps the tab unmarked";
}

}  // namespace
}  // namespace vz
