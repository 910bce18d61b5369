// WeChat intake: the labels and the "no report left" notice without a window, then the window
// offscreen against the built host: the newest report in the nine labels, 保存 as a numbered order with
// the report gone, the continue question both ways, the delete question, a report another desk took
// meanwhile, and the last import unmarking the tab on another desk.
#include "client/service/wechat_intake_window.h"

#include <QLabel>

#include <thread>

#include "client/forms/field_panel.h"
#include "client/service/testing/service_window_test.h"
#include "client/service/wechat_intake_controller.h"
#include "client/service/work_order_import.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/testing/wait_for.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

TEST(WeChatIntakeRulesTest, LabelsShowTheirPrefixAndTheMemberOrNothing) {
  JsonObject report;
  // The literal has no outer braces because reports are stored that way; ReportText adds them
  // before parsing.
  ASSERT_TRUE(report.Parse(ReportText(R"("KHXM":"王先生","GDDH":"138","BX":"保内")")));
  EXPECT_EQ(LabelText(report, kWeChatLabels[0]), "客户名称：王先生");
  EXPECT_EQ(LabelText(report, kWeChatLabels[1]), "    电话：138");
  EXPECT_EQ(LabelText(report, kWeChatLabels[4]), "    保修：保内");
  EXPECT_EQ(LabelText(report, kWeChatLabels[8]), "电器型号：") << "a missing member shows nothing";
  EXPECT_EQ(NoReportLeftPushFields(), R"(type=pc&content={"KID":"微信报单","NR":"noweixin"})");
  EXPECT_EQ(ReportQuery("12"), "select * from tctx where KID ='微信报单' and ID ='12'");
  // An empty ID yields no query, which ReadShownReportAgain turns into an empty row instead of
  // running a select.
  EXPECT_EQ(ReportQuery(""), "");
}

// Gives each test an empty report queue and a recorder in place of the main window's tabs. Orders
// are not cleared between tests, so each test uses customer names of its own and counts by them.
class WeChatIntakeWindowTest : public testing_support::ServiceWindowTest {
 protected:
  void SetUp() override {
    ServiceWindowTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would go on with a fixture that is not ready.
    if (HasFatalFailure()) return;
    // The database is shared by the suite, and a report left by an earlier test could be shown or
    // trigger the continue question.
    Sql({"delete from tctx where KID='微信报单'"});
    session_->SetPushTargets(&tabs_);
  }
  void TearDown() override {
    // The recorder is a member of this fixture, so the session must let go of it before it is
    // destroyed.
    session_->SetPushTargets(nullptr);
    ServiceWindowTest::TearDown();
  }
  // A report as the outside intake service writes it.
  std::string MakeReport(const std::string& members) {
    // The members are pasted into a quoted SQL literal: they must hold no single quote, and MySQL
    // consumes one level of backslashes before the text is stored.
    Sql({"insert into tctx (KID, NR, RQ) values ('微信报单', '" + members + "', '2026-12-14 09:00')"});
    // Takes the row just written to be the one with the highest ID, so nothing else may insert
    // into tctx between the two statements.
    return Value("select max(ID) as v from tctx");
  }
  std::string Label(WeChatIntakeWindow& window, const char* name) {
    return window.Find<QLabel>(QString::fromUtf8(name))->text().toStdString();
  }
  std::string Orders(const std::string& customer) {
    return Value("select count(*) as v from wxsj where KHXM='" + customer + "'");
  }

  testing_support::TabRecorder tabs_;
};

TEST_F(WeChatIntakeWindowTest, SavingMakesANumberedOrderAndAsksWhetherToGoOn) {
  // Written first, so it has the lower ID and is shown only once the newer report is gone.
  const std::string older = MakeReport(R"("KHXM":"微信旧","GDDH":"139")");
  const std::string newer =
      MakeReport(R"("KHXM":"微信新","GDDH":"138","YDDH":"137","LXDZ":"一路1号","BX":"保内","DJLX":"上门",)"
                 R"("DQLB":"空调","DQPP":"格力","DQXH":"KF-35")");
  WeChatIntakeWindow* window = Open<WeChatIntakeWindow>();
  const std::pair<const char*, const char*> labels[] = {
      {"标签1", "客户名称：微信新"},  {"标签2", "    电话：138"},  {"标签3", "   电话2：137"},
      {"标签4", "联系地址：一路1号"}, {"标签5", "    保修：保内"}, {"标签6", "单据类型：上门"},
      {"标签7", "电器类别：空调"},    {"标签8", "电器品牌：格力"}, {"标签9", "电器型号：KF-35"}};
  for (const auto& [name, text] : labels) EXPECT_EQ(Label(*window, name), text);

  // Answers are queued before the click because the boxes open while it is being handled. The
  // import's success message comes first, then the question about the remaining report.
  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kImportedText.data()))
      .Message(ui::kAnswerYes, QStringLiteral("还有未接的微信报单信息，是否继续接单？"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
  // The report carries no HHZT, so 待修 comes from the import. The closing 1 is MySQL's true: the
  // order number is neither empty nor still the placeholder [自动].
  EXPECT_EQ(
      Value("select concat(HHZT,'|',DQXH,'|',BH<>'[自动]' and BH<>'') as v from wxsj where KHXM='微信新'"),
      "待修|KF-35|1");
  EXPECT_EQ(Value("select count(*) as v from tctx where ID=" + newer), "0");
  EXPECT_EQ(Label(*window, "标签1"), "客户名称：微信旧") << "Yes shows the next report";
  EXPECT_EQ(window->report_id(), older);

  // A second report arrives; No closes and leaves it for later.
  const std::string later = MakeReport(R"("KHXM":"微信后")");
  dialogs.Message(ui::kAnswerOk).Message(ui::kAnswerNo, QStringLiteral("是否继续接单"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
  EXPECT_TRUE(window->IsFinished());
  // The order is saved before the question is asked, so answering No does not undo it.
  EXPECT_EQ(Orders("微信旧"), "1");
  EXPECT_EQ(Value("select count(*) as v from tctx where ID=" + later), "1");
  // OnSaveClicked resets the tab only when its search for a next report finds none.
  EXPECT_TRUE(tabs_.pictures.empty()) << "a report is left";
}

TEST_F(WeChatIntakeWindowTest, DeletingAsksFirstAndLeavesTheTabAlone) {
  const std::string report = MakeReport(R"("KHXM":"微信删")");
  WeChatIntakeWindow* window = Open<WeChatIntakeWindow>();
  dialogs.Message(ui::kAnswerNo, QStringLiteral("您确定要删除此微信报单吗？"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮3")));
  // No returns before anything is deleted, so the same window can be asked again below.
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(Value("select count(*) as v from tctx where ID=" + report), "1");
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定要删除此微信报单吗？"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮3")));
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(Value("select count(*) as v from tctx where ID=" + report), "0");
  EXPECT_EQ(Orders("微信删"), "0");
  // This was the last report, yet OnDeleteClicked leaves the tab's picture as it is; the reset
  // belongs to the save.
  EXPECT_TRUE(tabs_.pictures.empty());
}

TEST_F(WeChatIntakeWindowTest, AReportTakenMeanwhileIsNotImportedAgain) {
  const std::string report = MakeReport(R"("KHXM":"微信抢")");
  WeChatIntakeWindow* window = Open<WeChatIntakeWindow>();
  // Removes the row behind the window's back, so the window still shows a report that the read at
  // the start of the save no longer finds.
  Sql({"delete from tctx where ID=" + report});
  dialogs.Message(ui::kAnswerOk, QStringLiteral("没有查找到数据，可能此单已接收或删除。"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
  // CloseSoon closes through a zero timer, which fires only when events are processed.
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Orders("微信抢"), "0");
  EXPECT_TRUE(window->IsFinished()) << "no report left to show";
}

// Two desks import one report at the same time. The early read in OnSaveClicked cannot notice
// this, so the refusal has to come from the save itself, after it has waited for the other desk's
// transaction.
TEST_F(WeChatIntakeWindowTest, AReportImportedAtAnotherDeskWhileThisSaveWaitsIsRefused) {
  const std::string report = MakeReport(R"("KHXM":"微信并")");
  WeChatIntakeWindow* window = Open<WeChatIntakeWindow>();
  // The other desk's import of the same report, not yet committed: it holds the numbering of work orders.
  MysqlConnection other;
  ASSERT_TRUE(host_->Connect(other));
  ASSERT_TRUE(other.Execute("begin"));
  // Locks the row that this desk's save also selects when it numbers an order, so the save stops
  // there until the commit.
  ASSERT_TRUE(other.Query("select ID from klb where ID=1 for update")) << other.error();
  ASSERT_TRUE(other.Execute("insert into wxsj (KID, BH, NO, KHXM) select '1', 'WX-OTHER', ifnull(max(NO), 0) + 1, "
                            "'微信并' from wxsj where KID = '1'"));
  // Not committed yet, so this desk's plain read still finds the report and the click gets as far
  // as the save.
  ASSERT_TRUE(other.Execute("delete from tctx where ID=" + report));
  // It commits once this desk's save waits for the numbering, after this desk saw the report still there.
  std::thread committing([&] {
    // The click blocks the main thread inside the save, so another thread has to watch for the
    // waiting statement and commit. The watching query does not count itself, since its own text
    // begins differently from the pattern.
    EXPECT_TRUE(testing_support::WaitFor([&] {
      return Value(
                 "select count(*) as v from information_schema.PROCESSLIST where INFO like "
                 "'select ID from klb where ID in%'") == "1";
    })) << "the save did not wait for the other desk";
    // Runs even when the wait above failed; otherwise the save would stay blocked on the lock.
    EXPECT_TRUE(other.Execute("commit")) << other.error();
  });
  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kReportTakenText.data()));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
  committing.join();
  EXPECT_EQ(dialogs.Pending(), 0);
  // The one order is the other desk's WX-OTHER; the refused save added none.
  EXPECT_EQ(Orders("微信并"), "1");
}

TEST_F(WeChatIntakeWindowTest, AReportSetsOnlyTheShownFaultAppointmentAndFixedFields) {
  // The IDs are fixed so that the reports can name them, and "ignore" lets the statements pass
  // when the rows already exist.
  Sql({"insert ignore into mdxx (ID, MC) values (8802, '微信店')",
       "insert ignore into ygsj (ID, BH, MC) values (8801, 'W8801', '微信员')"});
  // Start of the expected value in the second case: with store 3 the select has to give "3|1".
  const std::string operators = session_->store_id + "|";
  const struct {
    const char* members;
    const char* customer;
    std::string stored;  // BXGZ|YYRQ|HHZT|BH|MDID|YGID|KID|SH|HJJE|JSBH|ZDRQ is the report's
  } cases[] = {
      {R"("KHXM":"微信全","BXGZ":"不制冷","YYRQ":"2026-12-20 09:00","HHZT":"在修","BH":"WX-OUT","MDID":"8802",)"
       R"("YGID":"8801","KID":"9","SH":"3","HJJE":"9999","JSBH":"J1","ZDRQ":"1999-01-01 00:00","ID":"5")",
       "微信全", "不制冷|2026-12-20 09:00|在修|WX-OUT|8802|8801|1||0||0"},
      {R"("KHXM":"微信假","MDID":"999","YGID":"8801x")", "微信假", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.customer);
    // Each round imports its only report, so the queue is empty again, no continue question
    // appears and one queued answer is enough.
    MakeReport(c.members);
    WeChatIntakeWindow* window = Open<WeChatIntakeWindow>();
    dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kImportedText.data()));
    ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
    EXPECT_EQ(dialogs.Pending(), 0);
    const std::string where = " from wxsj where KHXM='" + std::string(c.customer) + "'";
    if (!c.stored.empty()) {
      // The report's KID 9, SH 3, HJJE 9999, JSBH J1 and 1999 date must not arrive, hence the tail
      // 1, empty, 0, empty, 0. concat_ws leaves out NULL values together with their separator, so
      // ifnull keeps HJJE's place in the row.
      EXPECT_EQ(
          Value("select concat_ws('|', BXGZ, YYRQ, HHZT, BH, MDID, YGID, KID, SH, ifnull(HJJE, '-'), JSBH, "
                "ZDRQ like '1999%') as v" +
                where),
          c.stored);
    } else {
      EXPECT_EQ(Value("select concat(MDID, '|', YGID <> '8801x') as v" + where), operators + "1")
          << "a store or staff that does not exist keeps the operator's";
    }
  }
}

// A report the database cannot hold as it came (an emoji in the customer's name, sent as the JSON escape
// the outside service writes) neither blocks the intake nor is lost: 下一条 reaches the report behind it,
// 保存 is refused naming the field, and the report taken into the work-order editor is mended there and
// stored once, the report going with the order's save.
TEST_F(WeChatIntakeWindowTest, AReportTheDatabaseCannotHoldIsMendedInTheEditorAndStoredOnce) {
  // The fixture registers only the service windows, and this test also opens the work-order
  // editor.
  RegisterWorkOrderWindows();
  IniFile sys(session_->sys_ini_path().string());
  // Makes the editor open as a modal window, so the step queued below can work in it while the
  // click is still running.
  ASSERT_TRUE(sys.Write("窗口", "工单窗口弹出模式", "真"));
  const std::string older = MakeReport(R"("KHXM":"微信后备","GDDH":"135")");
  const std::string emoji = MakeReport(R"("KHXM":"微信表情\\ud83d\\ude00","GDDH":"136","BXGZ":"不制热")");
  WeChatIntakeWindow* window = Open<WeChatIntakeWindow>();
  EXPECT_EQ(Label(*window, "标签1"), "客户名称：微信表情\U0001F600");

  // Set aside: the older report, then after the oldest the newest again.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮下一条")));
  EXPECT_EQ(window->report_id(), older);
  EXPECT_EQ(Label(*window, "标签1"), "客户名称：微信后备");
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮下一条")));
  // No report is older than the one shown, so the query wraps round to the newest.
  EXPECT_EQ(window->report_id(), emoji);

  // The refused column is KHXM, and the window supplies its caption from the label prefix "客户名称："
  // without the colon.
  const QString refused = QStringLiteral("【客户名称】有数据库不能保存的字符（如表情符号），不能保存！");
  dialogs.Message(ui::kAnswerNo, refused);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(Value("select count(*) as v from tctx where ID=" + emoji), "1") << "the report is kept";
  EXPECT_EQ(Value("select count(*) as v from wxsj where KHXM like '微信表情%'"), "0");

  const Row warehouse = session_->data_service().SelectRow("select ID, MC from kfsj order by ID limit 0,1");
  ASSERT_GT(warehouse.GetID(), 0);
  // Filled inside the modal step and compared after the click, which also proves that the editor
  // really opened.
  std::string shown_customer;
  dialogs.Message(ui::kAnswerYes, QString::fromUtf8(kMendInEditorQuestion.data()))
      .ModalWindow(QStringLiteral("维修安装工单"), [&](ui::Window& editor) {
        auto& order = static_cast<WorkOrderWindow&>(editor);
        FieldPanel& head = order.HeadPanel();
        // The head shows the customer's name in the field DWID, although the report calls it KHXM.
        const int customer = head.FindField("DWID");
        ASSERT_GT(customer, 0);
        shown_customer = head.GetFieldValue(customer);
        EXPECT_EQ(head.GetFieldValue(head.FindField("GDDH")), "136");
        // Mended: the name without the emoji, and the warehouse and warranty a new order needs.
        head.SetFieldValue(customer, "微信表情");
        head.SetFieldRecord(head.FindField("KFID"), warehouse.Get("MC"), warehouse.Get("ID"));
        auto* combo = order.Find<QComboBox>(QStringLiteral("库房组合框"));
        // The box is refilled with the one warehouse set in the head above, so both name the same
        // record.
        combo->clear();
        combo->addItem(QString::fromStdString(warehouse.Get("MC")), QString::fromStdString(warehouse.Get("ID")));
        combo->setCurrentIndex(0);
        if (const int warranty = head.FindField("BX"); warranty > 0) head.SetFieldValue(warranty, "保外");
        EXPECT_TRUE(order.SaveWorkOrder())
            << (dialogs.ShownBoxes().empty() ? "" : dialogs.ShownBoxes().back().text.toStdString());
        // Saved again, the order does not take the report a second time.
        EXPECT_TRUE(order.SaveWorkOrder());
        // Ends the modal editor so that the click which opened it can return.
        order.Destroy();
      });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(shown_customer, "微信表情\U0001F600");
  // The exact name matches only the mended order. max() merely lets the two fields stand beside
  // count(*), which must be 1 despite the two saves.
  EXPECT_EQ(Value("select concat(count(*), '|', max(BXGZ), '|', max(GDDH)) as v from wxsj where KHXM='微信表情'"),
            "1|不制热|136");
  EXPECT_EQ(Value("select count(*) as v from tctx where ID=" + emoji), "0") << "the report went with the save";
  EXPECT_EQ(Value("select count(*) as v from tctx where ID=" + older), "1") << "the report behind it is kept";
  ASSERT_TRUE(sys.Write("窗口", "工单窗口弹出模式", "假"));
}

TEST_F(WeChatIntakeWindowTest, WithoutAReportTheWindowSaysSoAndCloses) {
  // Queued before the window is opened, because OnCreate already looks for a report and shows this
  // box.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("没有查找到数据，可能此单已接收或删除。"));
  WeChatIntakeWindow* window = Open<WeChatIntakeWindow>();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->IsFinished());
}

TEST_F(WeChatIntakeWindowTest, TheLastImportUnmarksTheTabHereAndOnAnotherDesk) {
  // Same host and database but a sys.ini of its own, so the second desk shares the company and not
  // this desk's settings file.
  testing_support::SecondDesk other(folder_.File("sys_gsgl.ini"), host_->port(), host_->database(),
                                    folder_.File("other_sys.ini").string());
  ASSERT_TRUE(other.logged_in);
  // A left-over parameter that matches no report here: the window must clear it and still show the
  // newest.
  SetWindowParam("g_wechatOrderParam", "77");
  MakeReport(R"("KHXM":"微信末")");
  WeChatIntakeWindow* window = Open<WeChatIntakeWindow>();
  EXPECT_EQ(WindowParam("g_wechatOrderParam"), "") << "emptied once read";
  // No further answer is queued, since after the last report the window closes without asking.
  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kImportedText.data()));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(Orders("微信末"), "1");
  const std::pair<int, int> unmarked{kWeChatOrdersTab, kNormalTabPicture};
  ASSERT_FALSE(tabs_.pictures.empty());
  EXPECT_EQ(tabs_.pictures.front(), unmarked);
  EXPECT_EQ(tabs_.numbers.front(), (std::pair<int, int>{kWeChatOrdersTab, 0}));
  // The notice reaches the other desk by way of the host, so the test polls for up to 20 seconds
  // and keeps processing events in this thread meanwhile.
  EXPECT_TRUE(testing_support::WaitFor(
      [&] {
        // Searches the whole record, since the other desk may have recorded other tab pictures
        // before this one.
        return std::find(other.tabs.pictures.begin(), other.tabs.pictures.end(), unmarked) !=
               other.tabs.pictures.end();
      },
      std::chrono::seconds(20), [] { QCoreApplication::processEvents(); }))
      << "the other desk's tab is unmarked by the pushed notice";
}

}  // namespace
}  // namespace vz
