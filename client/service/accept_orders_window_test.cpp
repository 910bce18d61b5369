// Acceptance at the store: the list selects without a window, then the window offscreen:
// only the operator's own store's unaccepted orders, at most 300; 反选 unticks every row; several
// orders accepted in one go with one message and their dispatch reminders gone; the last one unmarks
// the tab; an operator without a store is offered nothing; orders re-dispatched or accepted from a
// second desk after the list was read are named and left.
#include "client/service/accept_orders_window.h"

#include "client/service/accept_orders_controller.h"
#include "client/service/dispatch_controller.h"
#include "client/service/testing/service_window_test.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

// The SQL is compared character by character, so any rewording of either query has to be repeated
// here. The remaining-order query stops at one row because it only has to tell whether anything is
// left.
TEST(AcceptOrdersRulesTest, TheListAndTheBatchKeepToTheOperatorsStore) {
  EXPECT_EQ(AcceptListQuery(4), "select * from wxsj where PDBMID='4' and JDYID='' order by ID limit 300");
  EXPECT_EQ(RemainingOrderQuery(4), "select ID from wxsj where PDBMID='4' and JDYID='' limit 1");
  // Empty, zero, negative and non-numeric store texts all become store 0, and for store 0 both
  // queries are empty texts instead of selects with PDBMID='0' or PDBMID=''.
  for (const char* none : {"", "0", "-2", "x"}) {
    EXPECT_EQ(OperatorStore(none), 0) << none;
    EXPECT_EQ(AcceptListQuery(OperatorStore(none)), "") << none;
    EXPECT_EQ(RemainingOrderQuery(OperatorStore(none)), "") << none;
  }
}

// grid_ and toolbar_ stay null until OpenAccept finds them, so Listed and RowOf may be called only
// after it. Row 0 of the grid is the title row, which is why the loops start at 1, and column 6
// holds the order's ID.
class AcceptOrdersWindowTest : public testing_support::ServiceWindowTest {
 protected:
  void SetUp() override {
    ServiceWindowTest::SetUp();
    // A fatal failure inside the base SetUp only leaves that function, so without this check the
    // next line would go on to use a session_ that may not be set up.
    if (HasFatalFailure()) return;
    session_->SetPushTargets(&tabs_);
  }
  void TearDown() override {
    // The session holds a plain pointer to tabs_, so it is cleared while both still exist and
    // before the base class takes its own part down.
    session_->SetPushTargets(nullptr);
    ServiceWindowTest::TearDown();
  }

  // Returns the new store's ID as text. Reading max(ID) is right only while nothing else inserts
  // into mdxx between the two statements; MakeOrder relies on the same for wxsj.
  std::string MakeStore(const std::string& name) {
    Sql({"insert into mdxx (MC) values ('" + name + "')"});
    return Value("select max(ID) as v from mdxx");
  }
  // An order dispatched to the store (accepted by `acceptor` when given) with its dispatch reminder.
  std::string MakeOrder(const std::string& customer, const std::string& store,
                        const std::string& acceptor = "") {
    // MDID starts empty, so a store found there later was written by an acceptance.
    Sql({"insert into wxsj (KID, BH, KHXM, HHZT, PDBMID, JDYID, MDID) values ('1', 'JD-" + customer + "', '" +
         customer + "', '待修', '" + store + "', '" + acceptor + "', '')"});
    const std::string id = Value("select max(ID) as v from wxsj");
    // The reminder belongs to the order through DJID and to dispatching through KID='派单'; the
    // tests count reminders by this pair.
    Sql({"insert into tctx (DJID, KID, NR, TXSZ) values ('" + id +
         "', '派单', '【派单到】店', '按小时{1}')"});
    return id;
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> ids;
    for (int row = 1; row < grid_->RowCount(); ++row) ids.push_back(grid_->Text(row, 6).toStdString());
    return ids;
  }
  // The store must be set before Open, because the tests expect the list to be filled for that
  // store as soon as the window is open.
  AcceptOrdersWindow* OpenAccept(const std::string& store) {
    session_->store_id = store;
    AcceptOrdersWindow* window = Open<AcceptOrdersWindow>();
    grid_ = window->Find<ui::Grid>(QStringLiteral("高级表格1"));
    toolbar_ = window->Find<ui::ToolBar>(QStringLiteral("工具条1"));
    return window;
  }
  // Gives -1 when the order is not listed. A row number is good only until the next acceptance: in
  // the first test order c moves from row 3 to row 1.
  int RowOf(const std::string& id) const {
    for (int row = 1; row < grid_->RowCount(); ++row)
      if (grid_->Text(row, 6).toStdString() == id) return row;
    return -1;
  }

  testing_support::TabRecorder tabs_;
  ui::Grid* grid_ = nullptr;
  ui::ToolBar* toolbar_ = nullptr;
};

TEST_F(AcceptOrdersWindowTest, SeveralOrdersAreAcceptedAtOnceAndTheLastOneUnmarksTheTab) {
  const std::string store = MakeStore("接单店");
  const std::string other_store = MakeStore("别家店");
  const std::string a = MakeOrder("接单甲", store);
  const std::string b = MakeOrder("接单乙", store);
  const std::string c = MakeOrder("接单丙", store);
  const std::string elsewhere = MakeOrder("接单丁", other_store);
  MakeOrder("接单戊", store, "5");
  OpenAccept(store);
  EXPECT_EQ(Listed(), (std::vector<std::string>{a, b, c})) << "own store, not yet accepted";
  EXPECT_TRUE(grid_->IsReadOnly(1, 2));

  toolbar_->Press(3);
  EXPECT_TRUE(grid_->IsChecked(1, 0) && grid_->IsChecked(2, 0) && grid_->IsChecked(3, 0));
  // Row 2 is unticked first so that the two possible meanings of 反选 can be told apart. A true
  // inversion would now tick row 2 and fail the check, while with all rows ticked both meanings
  // would give the same result.
  grid_->SetChecked(2, 0, false);
  toolbar_->Press(4);
  for (int row = 1; row <= 3; ++row)
    EXPECT_FALSE(grid_->IsChecked(row, 0)) << "反选 unticks every row, row " << row;

  grid_->SetChecked(RowOf(a), 0, true);
  grid_->SetChecked(RowOf(b), 0, true);
  // The answer is queued before the press because the message comes up while the button is being
  // handled. One queued answer for two ticked orders, with none pending afterwards, shows that the
  // batch reports once.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("此单已成功接收！"));
  toolbar_->Press(1);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Listed(), std::vector<std::string>{c});
  for (const std::string& id : {a, b}) {
    // An acceptance fills MDID with the store, JDYID with the operator and JDRQ with a time of 16
    // characters, which is a date with hours and minutes and no seconds.
    EXPECT_EQ(Value("select concat(MDID,'|',JDYID,'|',length(JDRQ)) as v from wxsj where ID=" + id),
              store + "|" + session_->staff_id + "|16");
    EXPECT_EQ(Value("select count(*) as v from tctx where KID='派单' and DJID='" + id + "'"), "0");
  }
  // The two reminders are those of c, still waiting, and of the other store's order, so the
  // acceptance deleted by order and not by reminder kind alone.
  EXPECT_EQ(
      Value("select count(*) as v from tctx where KID='派单' and DJID in ('" + c + "','" + elsewhere + "')"),
      "2");
  EXPECT_TRUE(tabs_.pictures.empty()) << "an order is left";

  // c is the only order left and therefore stands on row 1.
  grid_->SetChecked(1, 0, true);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("此单已成功接收！"));
  toolbar_->Press(1);
  // Only the title row remains. The recorder holds exactly one picture change, so the mark was
  // removed by this second acceptance and not by the first.
  EXPECT_EQ(grid_->RowCount(), 1);
  EXPECT_EQ(tabs_.pictures, (std::vector<std::pair<int, int>>{{kStoreDispatchTab, kNormalTabPicture}}));
}

TEST_F(AcceptOrdersWindowTest, OrdersRedispatchedOrAcceptedFromAnotherDeskMeanwhileAreNamedAndLeft) {
  const std::string store = MakeStore("两台店");
  const std::string other_store = MakeStore("改派店");
  const std::string kept = MakeOrder("两台甲", store);
  const std::string moved = MakeOrder("两台乙", store);
  const std::string taken = MakeOrder("两台丙", store);
  OpenAccept(store);
  ASSERT_EQ(Listed(), (std::vector<std::string>{kept, moved, taken}));

  // Another desk re-dispatches one and accepts another meanwhile, as its dispatch and acceptance store them.
  MysqlConnection db;
  // A connection of its own plays the second desk: the rows change in the database while the
  // window still holds the list as it read it.
  ASSERT_TRUE(host_->Connect(db));
  const std::string at = "2026-12-14 08:00";
  for (const std::string& statement :
       DispatchStatements({std::stoll(moved)}, std::stoll(other_store), "改派店", at))
    ASSERT_TRUE(db.Execute(statement)) << statement;
  ASSERT_TRUE(db.Execute("update wxsj set MDID='" + store + "',JDYID='77',JDRQ='" + at + "' where ID='" +
                         taken + "'"));
  ASSERT_TRUE(db.Execute("delete from tctx where DJID='" + taken + "' and KID='派单'"));

  toolbar_->Press(3);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("JD-两台乙、JD-两台丙"));
  toolbar_->Press(1);
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_FALSE(dialogs.ShownBoxes().empty());
  EXPECT_TRUE(dialogs.ShownBoxes().back().text.contains(QStringLiteral("其余工单已成功接收！")));
  // The list is empty for three different reasons: one order was accepted here, one now has
  // another PDBMID, and one already has a JDYID.
  EXPECT_EQ(Listed(), std::vector<std::string>{});

  // Gives dispatched store, accepting store, acceptor and number of reminders, joined by bars. An
  // order that was dispatched but not accepted has two empty parts in the middle, as in "8|||2"
  // for store 8.
  const auto state = [&](const std::string& id) {
    return Value(
        "select concat(PDBMID,'|',MDID,'|',JDYID,'|',(select count(*) from tctx where KID='派单' and "
        "DJID=wxsj.ID)) as v from wxsj where ID=" +
        id);
  };
  EXPECT_EQ(state(kept), store + "|" + store + "|" + session_->staff_id + "|0");
  EXPECT_EQ(state(moved), other_store + "||" + "|2") << "the other store's dispatch and its reminder stay";
  EXPECT_EQ(state(taken), store + "|" + store + "|77|0") << "accepted once, by the other desk";
  // The other desk's time is unchanged, so this acceptance did not write over the row even partly.
  EXPECT_EQ(Value("select JDRQ as v from wxsj where ID=" + taken), at);
}

TEST_F(AcceptOrdersWindowTest, NothingTickedIsRefusedAndTheListStopsAt300) {
  const std::string store = MakeStore("多单店");
  // seq_1_to_301 is a virtual table of MariaDB's Sequence engine with one row per number, so a
  // single insert makes 301 orders, one more than the list takes.
  Sql({"insert into wxsj (KID, KHXM, PDBMID, JDYID) select '1', '多单', '" + store +
       "', '' from seq_1_to_301"});
  OpenAccept(store);
  EXPECT_EQ(grid_->RowCount(), 301) << "the title row and 300 orders";
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您还没有选择要接收的工单！"));
  toolbar_->Press(1);
  // This 301 counts orders in the database, all still unaccepted, and matches the grid's row count
  // above only by chance.
  EXPECT_EQ(Value("select count(*) as v from wxsj where PDBMID='" + store + "' and JDYID=''"), "301");
}

TEST_F(AcceptOrdersWindowTest, AnOperatorWithoutAStoreIsOfferedNothing) {
  // The order has an empty PDBMID and an empty JDYID, so a list query built with the operator's
  // empty store text would match it.
  MakeOrder("无店客户", "");
  AcceptOrdersWindow* window = OpenAccept("");
  EXPECT_EQ(grid_->RowCount(), 1) << "not the orders that were never dispatched";
  toolbar_->Press(6);
  EXPECT_TRUE(window->IsFinished());
}

}  // namespace
}  // namespace vz
