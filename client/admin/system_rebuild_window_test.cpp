// The system rebuild against the built host and a fresh company database: what the options empty and
// put back, the log row, 选择框2, the question on closing mid-run and a refused batch.
#include "client/admin/system_rebuild_window.h"

#include <QCheckBox>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <thread>

#include "client/admin/admin_window_test_fixture.h"
#include "client/admin/admin_windows.h"
#include "client/admin/system_rebuild_controller.h"
#include "client/data/data_client.h"
#include "client/documents/document_service.h"
#include "client/documents/money_documents.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/save_in_flight.h"
#include "common/json_object.h"

namespace vz {
namespace {

class SystemRebuildWindowTest : public testing_support::AdminWindowTest {
 protected:
  // Opens 系统重建 by its module code, ticks the captions and hands the window to the script.
  void WithRebuild(const std::vector<QString>& ticked, const std::function<void(SystemRebuildWindow&)>& script) {
    dialogs.ModalWindow(QStringLiteral("系统重建"), [&](ui::Window& window) {
      QPointer<ui::Window> alive(&window);
      for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
        if (ticked.end() != std::find(ticked.begin(), ticked.end(), box->text())) box->setChecked(true);
      }
      script(static_cast<SystemRebuildWindow&>(window));
      if (alive && !alive->IsFinished()) alive->Destroy();
    });
    ASSERT_TRUE(OpenModule("1131"));
    EXPECT_EQ(dialogs.Pending(), 0);
  }
  // "确定" answered OK, then the completion question answered No (which closes the window).
  void RunConfirmed(SystemRebuildWindow& window) {
    dialogs.Message(ui::kAnswerOk, QStringLiteral("你确定进行系统初始化"));
    dialogs.Message(ui::kAnswerNo, QStringLiteral("信息清理完成"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
  }
  static std::string LastLog() {
    const auto rows = Column("select SZ from czjl order by ID desc limit 1");
    return rows.empty() ? "" : rows[0];
  }
};

TEST_F(SystemRebuildWindowTest, StaffWarehousesAndStoresStartAgainFromTheirDefaultRows) {
  SeedCompanyDatabase({"insert into ygsj (BH, MC, MM) values ('007', '张三', '1')",
                       "insert into tcgs (MC) values ('提成一')",
                       "insert into kfsj (BH, MC) values ('00002', '分仓库')",
                       "insert into mdxx (BH, MC) values ('00002', '分店')"});
  // With 删除单据 the batch holds every table it writes, those it fills again among them.
  WithRebuild({QStringLiteral("员工资料"), QStringLiteral("库房信息"), QStringLiteral("门店信息"),
               QStringLiteral("删除单据")},
              [&](SystemRebuildWindow& window) { RunConfirmed(window); });
  EXPECT_EQ(Column("select concat_ws('|', BH, MC, MM, XT, CZY, YWY, XS) from ygsj"),
            std::vector<std::string>{"000|系统管理员|946|1|真|假|假"});
  EXPECT_EQ(Column("select count(*) from tcgs"), std::vector<std::string>{"0"});
  EXPECT_EQ(Column("select concat_ws('|', BH, MC, SX1, SX2) from kfsj"),
            std::vector<std::string>{"00001|总仓库|0|0"});
  EXPECT_EQ(Column("select concat_ws('|', BH, MC) from mdxx"), std::vector<std::string>{"00001|总店"});
  EXPECT_EQ(LastLog(), "系统重建：<员工资料><库房信息><门店信息><删除单据>");
}

TEST_F(SystemRebuildWindowTest, NothingTickedSendsNoBatchAndLogsTheBareText) {
  SeedCompanyDatabase({"insert into mdxx (BH, MC) values ('00003', '留下的店')"});
  WithRebuild({}, [&](SystemRebuildWindow& window) { RunConfirmed(window); });
  EXPECT_EQ(LastLog(), "系统重建：");
  EXPECT_FALSE(Column("select ID from mdxx where MC='留下的店'").empty());
}

TEST_F(SystemRebuildWindowTest, CancellingTheFirstQuestionChangesNothing) {
  SeedCompanyDatabase({"insert into xx (MC) values ('留下的消息')"});
  WithRebuild({QStringLiteral("消息信息")}, [&](SystemRebuildWindow& window) {
    dialogs.Message(ui::kAnswerCancel, QStringLiteral("你确定进行系统初始化"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
    EXPECT_FALSE(window.IsFinished());
  });
  EXPECT_FALSE(Column("select ID from xx where MC='留下的消息'").empty());
}

TEST_F(SystemRebuildWindowTest, DeletingDocumentsRestartsNumberingAndZeroesBalances) {
  SeedCompanyDatabase({"update klb set NO='17' where XT='1'", "insert into khsj (MC, YE) values ('欠款客户', '120')",
                       "update kjkm set YE='55'", "insert into wxsj (BH) values ('W0001')",
                       "insert into czjl (SZ) values ('以前的操作')"});
  WithRebuild({QStringLiteral("删除单据")}, [&](SystemRebuildWindow& window) { RunConfirmed(window); });
  EXPECT_EQ(Column("select count(*) from klb where XT='1' and NO<>'0'"), std::vector<std::string>{"0"});
  EXPECT_EQ(Column("select count(*) from khsj where YE<>0"), std::vector<std::string>{"0"});
  EXPECT_EQ(Column("select count(*) from kjkm where YE<>0"), std::vector<std::string>{"0"});
  EXPECT_EQ(Column("select count(*) from wxsj"), std::vector<std::string>{"0"});
  // The operation log was emptied too: the rebuild's own row is the only one left.
  EXPECT_EQ(Column("select SZ from czjl"), std::vector<std::string>{"系统重建：<删除单据>"});
}

// 删除单据 at one desk, a receipt saved at another while the deletion is under way: the rebuild's batch
// is caught waiting for a partner's row (another save holds it), and the receipt is saved meanwhile.
// Whichever the database lets go first, the customer's balance afterwards is what the stored receipts
// posted: the receipt either goes with the documents, or is stored after them on a balance of 0.
TEST_F(SystemRebuildWindowTest, AReceiptSavedAtAnotherDeskDuringTheDeletionLeavesTheBalanceItsDocumentsSay) {
  SeedCompanyDatabase(
      {"insert into khsj (ID, MC, YE) values (9300, '占用客户', '7'), (9301, '在途客户', '0')"});
  testing_support::DeskFolder folder("other_desk");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(folder, *host_);
  ASSERT_TRUE(other);
  DocumentService documents(other->data_client());
  documents.SetOperator({other->staff_id, other->staff_name, other->store_id});
  std::string their_result = "not run";
  {
    testing_support::SaveInFlight flight(*host_, "khsj", "ID = 9300");
    ASSERT_TRUE(flight.locked());
    WithRebuild({QStringLiteral("删除单据")}, [&](SystemRebuildWindow& window) {
      flight.OtherDeskOnceWaiting(1, [&] {
        Row head;
        head.Set("BH", kAutoNumberText);
        head.Set("KID", "4");
        head.Set("DWID", "9301");
        head.Set("YGID", other->staff_id);
        head.Set("ZHID", "7");
        head.Set("HJJE", "100");
        head.Set("YHJE", "0");
        head.Set("SH", "3");
        DocumentTypeOptions options;
        options.SetOption("ip", "1");
        options.SetOption("S1_d", "o,i");
        options.SetOption("S1_a", "0");
        their_result = SaveReceiptPayment(documents, head, RowSet(), options, 0, "");
      });
      RunConfirmed(window);
    });
    flight.JoinOtherDesk();
  }
  const std::string receipts = Column("select count(*) from wxsj where KID='4' and DWID='9301'")[0];
  const std::string posted = "(select ifnull(sum(JE),0) from djfygl where DWID='9301' and ZHID='19')";
  EXPECT_EQ(
      Column("select concat(round(ifnull(YE,0),2), '|', round(" + posted + ",2)) from khsj where ID=9301"),
      std::vector<std::string>{receipts == "0" ? "0.00|0.00" : "-100.00|-100.00"})
      << "their save: " << their_result << "; receipts stored: " << receipts;
  EXPECT_EQ(Column("select round(YE,2) from khsj where ID=9300"), std::vector<std::string>{"0.00"});
}

// A full rebuild (every option but 客户资料, with 删除单据) paused after it emptied the documents and
// before it sets the balances to 0, by a user lock the test holds; another desk saves a receipt then.
// The rebuild's tables stay locked to its end (its default rows' inserts let go of nothing), so the
// receipt waits and is stored after the rebuild, on the balance of 0: the balance is what it posted.
TEST_F(SystemRebuildWindowTest, AReceiptSavedDuringAFullRebuildWaitsForItsEnd) {
  SeedCompanyDatabase({"insert into khsj (ID, MC, YE) values (9310, '重建中客户', '0')"});
  testing_support::DeskFolder folder("rebuild_other_desk");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(folder, *host_);
  ASSERT_TRUE(other);
  DocumentService documents(other->data_client());
  documents.SetOperator({other->staff_id, other->staff_name, other->store_id});

  std::vector<bool> ticked;
  for (const SystemRebuildOption& option : SystemRebuildOptions())
    ticked.push_back(option.caption != "客户资料" && (option.select_all || option.caption == "删除单据"));
  SystemRebuildPlan plan = PlanSystemRebuild(ticked);
  const auto reset = std::find_if(plan.statements.begin(), plan.statements.end(),
                                  [](const std::string& s) { return s.starts_with("update khsj set YE='0'"); });
  ASSERT_NE(reset, plan.statements.end());
  plan.statements.insert(reset, "select GET_LOCK('rebuild_gate', 60) as g");
  MysqlConnection gate;
  MysqlConnection watch;
  ASSERT_TRUE(host_->Connect(gate) && host_->Connect(watch));
  ASSERT_TRUE(gate.Query("select GET_LOCK('rebuild_gate', 0)"));
  const auto sessions_in = [&watch](const std::string& state) {
    const auto found = watch.Query("select count(*) from information_schema.PROCESSLIST where STATE like '" +
                                   state + "%' and DB = database()");
    return found ? found->rows[0][0].value_or("0") : std::string("?");
  };

  std::string their_result = "not run";
  std::atomic<bool> their_done = false;
  std::string seen_while_paused;
  std::thread their_desk;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
    if (sessions_in("User lock") != "1") return;
    poll.stop();
    their_desk = std::thread([&] {
      Row head;
      head.Set("BH", kAutoNumberText);
      head.Set("KID", "4");
      head.Set("DWID", "9310");
      head.Set("YGID", other->staff_id);
      head.Set("ZHID", "7");
      head.Set("HJJE", "100");
      head.Set("YHJE", "0");
      head.Set("SH", "3");
      DocumentTypeOptions options;
      options.SetOption("ip", "1");
      options.SetOption("S1_d", "o,i");
      options.SetOption("S1_a", "0");
      their_result = SaveReceiptPayment(documents, head, RowSet(), options, 0, "");
      their_done = true;
    });
    testing_support::RunUntil([&] { return their_done || sessions_in("Waiting for table") != "0"; });
    seen_while_paused = their_done ? "their save went through" : "their save waits";
    (void)gate.Query("select RELEASE_LOCK('rebuild_gate')");
  });
  ASSERT_EQ(session_->data_service().EmptyTables(plan.emptied), "");
  poll.start(100);
  (void)session_->data_service().ExecuteBatch(plan.statements);
  EXPECT_EQ(session_->data_service().GetLastError(), "");
  poll.stop();
  testing_support::RunUntil([&] { return their_done.load(); });
  if (their_desk.joinable()) their_desk.join();

  EXPECT_EQ(seen_while_paused, "their save waits");
  EXPECT_EQ(their_result, "");
  const std::string posted = "(select ifnull(sum(JE),0) from djfygl where DWID='9310' and ZHID='19')";
  EXPECT_EQ(Column("select concat(round(ifnull(YE,0),2), '|', round(" + posted + ",2), '|', "
                   "(select count(*) from wxsj where KID='4' and DWID='9310')) from khsj where ID=9310"),
            std::vector<std::string>{"-100.00|-100.00|1"});
}

// 客户资料 empties the partners only when no document names one, or when 删除单据 takes the documents
// too; refused, the rebuild empties nothing.
TEST_F(SystemRebuildWindowTest, PartnersThatDocumentsNameAreEmptiedOnlyWithTheDocuments) {
  SeedCompanyDatabase({"insert into khsj (ID, MC) values (9320, '有单据客户')",
                       "insert into wxsj (BH, DWID, KHXM) values ('W-9320', '9320', '有单据客户')",
                       "insert into jcxx (MC, LBBM) values ('留下的字典项', '9')"});
  WithRebuild({QStringLiteral("客户资料"), QStringLiteral("数据字典")}, [&](SystemRebuildWindow& window) {
    dialogs.Message(ui::kAnswerOk, QStringLiteral("你确定进行系统初始化"));
    dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kSystemRebuildPartnersInUseText.data(),
                                                     static_cast<int>(kSystemRebuildPartnersInUseText.size())));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
    EXPECT_FALSE(window.IsFinished());
  });
  EXPECT_EQ(Column("select count(*) from khsj where ID=9320"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column("select count(*) from jcxx where MC='留下的字典项'"), std::vector<std::string>{"1"});
  // No other desk is kept waiting after the refusal.
  SeedCompanyDatabase({"insert into wxsj (BH) values ('W-after')"});

  WithRebuild({QStringLiteral("客户资料"), QStringLiteral("删除单据")},
              [&](SystemRebuildWindow& window) { RunConfirmed(window); });
  EXPECT_EQ(Column("select count(*) from khsj"), std::vector<std::string>{"0"});
  EXPECT_EQ(Column("select count(*) from wxsj"), std::vector<std::string>{"0"});

  SeedCompanyDatabase({"insert into khsj (ID, MC) values (9321, '无单据客户')"});
  WithRebuild({QStringLiteral("客户资料")}, [&](SystemRebuildWindow& window) { RunConfirmed(window); });
  EXPECT_EQ(Column("select count(*) from khsj"), std::vector<std::string>{"0"});
}

TEST_F(SystemRebuildWindowTest, TheSelectAllBoxTicksTwelveOptionsButNotTheTwoDeletions) {
  WithRebuild({}, [&](SystemRebuildWindow& window) {
    auto ticked = [&] {
      QStringList captions;
      for (QCheckBox* box : window.findChildren<QCheckBox*>())
        if (box->isChecked() && box->objectName() != QStringLiteral("选择框2")) captions << box->text();
      return captions;
    };
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("选择框2")));
    EXPECT_EQ(ticked().size(), 12);
    EXPECT_FALSE(ticked().contains(QStringLiteral("删除库存明细")));
    EXPECT_FALSE(ticked().contains(QStringLiteral("删除单据")));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("选择框2")));
    EXPECT_TRUE(ticked().isEmpty());
  });
}

TEST_F(SystemRebuildWindowTest, ClosingDuringARunAsksAndNoLetsTheRunFinish) {
  SeedCompanyDatabase({"insert into jcxx (MC, LBBM) values ('字典项', '9')"});
  WithRebuild({QStringLiteral("数据字典")}, [&](SystemRebuildWindow& window) {
    bool closed = true;
    // Fires while the rebuild lets pending events run.
    QTimer::singleShot(0, &window, [&] {
      EXPECT_TRUE(window.Running());
      closed = window.Close();
    });
    dialogs.Message(ui::kAnswerOk, QStringLiteral("你确定进行系统初始化"));
    dialogs.Message(ui::kAnswerNo, QStringLiteral("程序正在工作中"));
    dialogs.Message(ui::kAnswerNo, QStringLiteral("信息清理完成"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
    EXPECT_FALSE(closed);
  });
  EXPECT_EQ(Column("select count(*) from jcxx"), std::vector<std::string>{"0"});
  EXPECT_EQ(LastLog(), "系统重建：<数据字典>");
}

TEST_F(SystemRebuildWindowTest, ARefusedBatchIsAFailureShownAndLoggedAndTheWindowStaysOpen) {
  // Without its table the rebuild's TRUNCATE TABLE xx is refused.
  SeedCompanyDatabase({"rename table xx to xx_kept"});
  WithRebuild({QStringLiteral("消息信息")}, [&](SystemRebuildWindow& window) {
    dialogs.Message(ui::kAnswerOk, QStringLiteral("你确定进行系统初始化"));
    dialogs.Message(ui::kAnswerOk, QStringLiteral("xx"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
    EXPECT_FALSE(window.IsFinished()) << "no completion question, the window stays open";
    EXPECT_TRUE(window.Find<QWidget>(QStringLiteral("按钮确定"))->isEnabled());
  });
  SeedCompanyDatabase({"rename table xx_kept to xx"});
  EXPECT_TRUE(LastLog().starts_with("系统重建：<消息信息>error:")) << LastLog();
}

// 删除单据 refused at its last statement (a trigger the test adds refuses the accounts' reset): under its
// table locks the batch is one transaction, so the documents, numbers and balances it had emptied are all
// still there, and its key keeps the refusal the desk was shown: asked, the host answers that reply.
TEST_F(SystemRebuildWindowTest, ARebuildRefusedPartWayLeavesNothingHalfDoneAndItsKeyAnswersTheRefusal) {
  SeedCompanyDatabase(
      {"insert into khsj (ID, MC, YE) values (9340, '半途客户', '12')",
       "insert into wxsj (BH, DWID) values ('W-9340', '9340')", "update klb set NO='17' where XT='1'",
       "update kjkm set YE='55'",
       "create trigger zz_refuse_reset before update on kjkm for each row signal sqlstate '45000' "
       "set message_text = '科目余额不能清零'"});
  WithRebuild({QStringLiteral("删除单据")}, [&](SystemRebuildWindow& window) {
    dialogs.Message(ui::kAnswerOk, QStringLiteral("你确定进行系统初始化"));
    dialogs.Message(ui::kAnswerOk, QStringLiteral("科目余额不能清零"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
    EXPECT_FALSE(window.IsFinished());
  });
  SeedCompanyDatabase({"drop trigger zz_refuse_reset"});
  EXPECT_EQ(Column("select count(*) from wxsj where BH='W-9340'"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column("select round(YE,2) from khsj where ID=9340"), std::vector<std::string>{"12.00"});
  EXPECT_EQ(Column("select count(*) from klb where XT='1' and NO<>'17'"), std::vector<std::string>{"0"});
  EXPECT_EQ(Column("select count(*) from czjl where SZ like '系统重建：<删除单据>error:%'"),
            std::vector<std::string>{"1"});
  // The batch went with a key, which holds the refusal, and no key is left without an outcome.
  EXPECT_EQ(Column("select count(*) from savekey where REPLY is null"), std::vector<std::string>{"0"});
  const std::vector<std::string> key =
      Column("select SKEY from savekey where REPLY like '%科目余额不能清零%'");
  ASSERT_EQ(key.size(), 1u);
  std::string ask = "sign=savekeystate&key=" + key[0];
  JsonObject answer;
  ASSERT_TRUE(answer.Parse(session_->data_client().Request(ask)));
  EXPECT_EQ(answer.GetValue("data[0].STATE"), "stored") << answer.ToJson();
  JsonObject reply;
  ASSERT_TRUE(reply.Parse(answer.GetValue("data[0].REPLY")));
  EXPECT_EQ(reply.GetValue("code"), "400");
  EXPECT_EQ(reply.GetValue("message"), "科目余额不能清零");
}

// The rebuild's batch sent again with its key (as the desk does when the link lost the reply) is answered
// as the first sending was and runs nothing: a document stored between the two stays.
TEST_F(SystemRebuildWindowTest, ARebuildSentAgainWithItsKeyIsStoredOnce) {
  SeedCompanyDatabase({"insert into wxsj (BH) values ('W-first')", "update kjkm set YE='55'"});
  std::vector<bool> ticked;
  for (const SystemRebuildOption& option : SystemRebuildOptions())
    ticked.push_back(option.caption == "删除单据");
  const SystemRebuildPlan plan = PlanSystemRebuild(ticked);
  ASSERT_TRUE(plan.statements.front().starts_with("LOCK TABLES"));
  ASSERT_TRUE(BatchTakesSaveKey(plan.statements));
  std::string request = "sign=begin";
  for (std::size_t i = 0; i < plan.statements.size(); ++i)
    request += "&sql" + std::to_string(i + 1) + "=" + plan.statements[i];
  request += "&savekey=rebuild-sent-again";
  std::string sent = request;
  const std::string first = session_->data_client().Request(sent);
  JsonObject stored;
  ASSERT_TRUE(stored.Parse(first));
  ASSERT_EQ(stored.GetValue("code"), "200") << first;
  EXPECT_EQ(Column("select count(*) from wxsj"), std::vector<std::string>{"0"});
  SeedCompanyDatabase({"insert into wxsj (BH) values ('W-between')", "update kjkm set YE='7'"});
  sent = request;
  EXPECT_EQ(session_->data_client().Request(sent), first);
  EXPECT_EQ(Column("select BH from wxsj"), std::vector<std::string>{"W-between"});
  EXPECT_EQ(Column("select count(*) from kjkm where YE<>7 and ID<>'-1'"), std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace vz
