#include "server/messaging/modem_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "common/json_object.h"
#include "common/testing/wait_for.h"
#include "server/messaging/modem/testing/modem_simulator.h"
#include "server/messaging/testing/company_tables.h"

namespace vz {
namespace {

using testing_support::ModemSimulator;
using Rows = testing_support::TextRows;
using testing_support::SelectTexts;
using testing_support::TwoCompaniesTest;
using testing_support::Value;
using testing_support::WaitFor;

constexpr LocalDateTime kNow{2024, 5, 6, 9, 30, 0};

// Two company databases and a started modem on the simulator; the modem's outcomes are counted as
// they arrive, so that the test can wait for them without taking them.
class ModemBridgeTest : public TwoCompaniesTest {
 protected:
  static void SetUpTestSuite() { MakeCompanies("bridge"); }

  void SetUp() override {
    TwoCompaniesTest::SetUp();
    if (HasFatalFailure()) return;
    for (auto* db : {a_.get(), b_.get()}) {
      ASSERT_TRUE(db->Execute("delete from dxsj"));
      ASSERT_TRUE(db->Execute("delete from tctx"));
    }
    ModemListener listener;
    listener.on_send_result = [this](const ModemSms&) { ++results_; };
    listener.on_message = [this](const ModemSms&) { ++messages_; };
    modem_.SetListener(listener);
    modem_.SetPortMap(testing_support::SimulatorPorts(sim_));
  }

  void StartModem() { ASSERT_EQ(modem_.OpenModemPort(1, "9600"), "OK"); }

  // A `dxsj` row as `sendsms` writes it, and its SMS queued for the database.
  std::string QueueSms(MysqlConnection& db, const std::string& database, const std::string& text) {
    EXPECT_TRUE(db.Execute("insert into dxsj set HM='13800138000',NR='" + db.Escape(text) +
                           "',ZT='1',SF='2',S1='8',DQ='0'"))
        << db.error();
    const std::string id = std::to_string(db.last_insert_id());
    EXPECT_EQ(modem_.QueueModemSms("13800138000", text, id, database), "add sms ok");
    return id;
  }

  static JsonObject Notice(const std::string& members) {
    JsonObject notice;
    EXPECT_TRUE(notice.Parse("{" + members + "}")) << members;
    return notice;
  }

  ModemSimulator sim_;
  GsmModem modem_{testing_support::FastModemTimings()};
  std::atomic<int> results_{0};
  std::atomic<int> messages_{0};
};

TEST_F(ModemBridgeTest, SentAndFailedSmsUpdateTheirRowInTheirOwnDatabaseOnly) {
  StartModem();
  sim_.SetSendModes({ModemSimulator::SendMode::kAccept, ModemSimulator::SendMode::kError,
                     ModemSimulator::SendMode::kError, ModemSimulator::SendMode::kError});
  const std::string sent = QueueSms(*a_, first_->name(), "到货了");
  ASSERT_TRUE(WaitFor([&] { return results_ == 1; }));
  const std::string failed = QueueSms(*a_, first_->name(), "it's a&b=c");
  ASSERT_TRUE(WaitFor([&] { return results_ == 2; }));

  // The other database's run leaves both results alone.
  EXPECT_EQ(SyncModemSms(*b_, second_->name(), modem_, kNow), "");
  EXPECT_EQ(SelectTexts(*a_, "select ZT from dxsj order by ID"), (Rows{{"1"}, {"1"}}));

  // One result per run, oldest first.
  EXPECT_EQ(SyncModemSms(*a_, first_->name(), modem_, kNow), "");
  EXPECT_EQ(SelectTexts(*a_, "select ID,ZT,RQ from dxsj order by ID"),
            (Rows{{sent, "3", "2024-05-06 09:30"}, {failed, "1", ""}}));
  EXPECT_EQ(Value(*a_, "select count(*) from tctx"), "0");

  EXPECT_EQ(SyncModemSms(*a_, first_->name(), modem_, kNow), "");
  EXPECT_EQ(Value(*a_, "select ZT from dxsj where ID=" + failed), "4");
  const Rows reminder = SelectTexts(*a_, "select KID,DJID,YDBZ,S1,TXRQ,TXSZ,LB,BH,NR from tctx");
  ASSERT_EQ(reminder.size(), 1u);
  EXPECT_EQ(std::vector<std::string>(reminder[0].begin(), reminder[0].end() - 1),
            (std::vector<std::string>{"发送短信失败", failed, "4", "8", "2024-05-06 09:30",
                                      "指定{2024-05-06}", "指定", "全局_操作员"}));
  const JsonObject notice = Notice(reminder[0].back());
  EXPECT_EQ(notice.GetValue("手机号"), "13800138000");
  EXPECT_EQ(notice.GetValue("短信内容"), "it's a&b=c");  // whole, quote and all
  EXPECT_EQ(Value(*b_, "select count(*) from dxsj"), "0");
  EXPECT_EQ(Value(*b_, "select count(*) from tctx"), "0");
}

TEST_F(ModemBridgeTest, ReceivedSmsBecomesARowAndAReminderForEveryPcClient) {
  // "it's a&b" in UCS2.
  sim_.StoreMessage(0, 0, testing_support::DeliverUcs2Pdu("00690074002700730020006100260062"));
  StartModem();
  ASSERT_TRUE(WaitFor([&] { return messages_ == 1; }));

  EXPECT_EQ(SyncModemSms(*a_, first_->name(), modem_, kNow), "");
  const Rows row = SelectTexts(*a_, "select ID,HM,NR,ZT,SF,YDBZ,ZDRQ,RQ from dxsj");
  ASSERT_EQ(row.size(), 1u);
  const std::string id = row[0][0];
  EXPECT_EQ(std::vector<std::string>(row[0].begin() + 1, row[0].end()),
            (std::vector<std::string>{"13800138000", "it's a&b", "5", "1", "假", "2020-11-17 12:39:13",
                                      "2020-11-17 12:39:13"}));
  const Rows reminder = SelectTexts(*a_, "select KID,DJID,S1,TXRQ,TXSZ,LB,NR from tctx");
  ASSERT_EQ(reminder.size(), 1u);
  EXPECT_EQ(
      std::vector<std::string>(reminder[0].begin(), reminder[0].end() - 1),
      (std::vector<std::string>{"收到短信", id, "", "2020-11-17 12:39:13", "指定{2020-11-17}", "指定"}));
  const JsonObject notice = Notice(reminder[0].back());
  EXPECT_EQ(notice.GetValue("号码"), "13800138000");
  EXPECT_EQ(notice.GetValue("内容"), "it's a&b");
  EXPECT_EQ(notice.GetValue("单据ID"), id);
  EXPECT_FALSE(modem_.TakeModemMessage().has_value());
}

TEST_F(ModemBridgeTest, FailedSavesRollBackKeepTheMessageQueuedAndLeaveTheModemRunning) {
  sim_.StoreMessage(3, 0, testing_support::DeliverUcs2Pdu("0041"));
  StartModem();
  sim_.SetSendModes(
      {ModemSimulator::SendMode::kError, ModemSimulator::SendMode::kError, ModemSimulator::SendMode::kError});
  const std::string failed = QueueSms(*a_, first_->name(), "x");
  ASSERT_TRUE(WaitFor([&] { return results_ == 1 && messages_ == 1; }));

  ASSERT_TRUE(a_->Execute("rename table tctx to tctx_away"));
  const std::string failure = SyncModemSms(*a_, first_->name(), modem_, kNow);
  ASSERT_TRUE(a_->Execute("rename table tctx_away to tctx"));
  // The reminder insert failed after the status update and the row insert: both rolled back.
  EXPECT_EQ(failure, "【短信接收保存提示错误】  \r\n号码:13800138000\r\n内容：A");
  EXPECT_EQ(Value(*a_, "select ZT from dxsj where ID=" + failed), "1");
  EXPECT_EQ(Value(*a_, "select count(*) from dxsj"), "1");
  EXPECT_TRUE(modem_.started());

  // The received message waited in the inbox and is stored by the next run.
  EXPECT_EQ(SyncModemSms(*a_, first_->name(), modem_, kNow), "");
  EXPECT_EQ(Value(*a_, "select count(*) from dxsj where ZT='5'"), "1");
  EXPECT_EQ(Value(*a_, "select count(*) from tctx where KID='收到短信'"), "1");
}

// A received text with a character gbk cannot hold is refused whole, on a connection the net was off
// for: no row holds it as "?", and it does not hold back the message after it.
TEST_F(ModemBridgeTest, AReceivedMessageTheDatabaseCannotHoldIsRefusedAndTheNextIsStored) {
  // "A" and a grinning face (a surrogate pair), then "B".
  sim_.StoreMessage(0, 0, testing_support::DeliverUcs2Pdu("0041D83DDE00"));
  sim_.StoreMessage(1, 0, testing_support::DeliverUcs2Pdu("0042"));
  StartModem();
  ASSERT_TRUE(WaitFor([&] { return messages_ == 2; }));
  a_->set_check_stored_values(false);

  const std::string failure = SyncModemSms(*a_, first_->name(), modem_, kNow);
  EXPECT_TRUE(failure.starts_with("【短信接收保存错误】")) << failure;
  EXPECT_NE(failure.find("【dxsj.NR】有数据库不能保存的字符（如表情符号），不能保存！"), std::string::npos)
      << failure;
  EXPECT_FALSE(a_->check_stored_values()) << "the connection's own setting comes back";
  EXPECT_EQ(Value(*a_, "select count(*) from dxsj"), "0");
  EXPECT_EQ(Value(*a_, "select count(*) from tctx"), "0");

  EXPECT_EQ(SyncModemSms(*a_, first_->name(), modem_, kNow), "");
  EXPECT_EQ(Value(*a_, "select group_concat(NR) from dxsj"), "B");
  EXPECT_FALSE(modem_.TakeModemMessage().has_value());
}

TEST_F(ModemBridgeTest, FailedStatusSaveIsReported) {
  StartModem();
  sim_.SetSendModes(
      {ModemSimulator::SendMode::kError, ModemSimulator::SendMode::kError, ModemSimulator::SendMode::kError});
  const std::string failed = QueueSms(*a_, first_->name(), "x");
  ASSERT_TRUE(WaitFor([&] { return results_ == 1; }));
  ASSERT_TRUE(a_->Execute("rename table tctx to tctx_away"));
  const std::string failure = SyncModemSms(*a_, first_->name(), modem_, kNow);
  ASSERT_TRUE(a_->Execute("rename table tctx_away to tctx"));
  EXPECT_TRUE(failure.starts_with("保存数据失败！\r\n")) << failure;
  EXPECT_NE(failure.find("tctx"), std::string::npos) << failure;
  EXPECT_EQ(Value(*a_, "select ZT from dxsj where ID=" + failed), "1");
}

// A client holds the row of a message being sent (a batch's select ... for update) as the bridge takes
// the modem's result: the run fails, and the result waits in the modem; once the lock goes, the next run
// records it, once (a sent message 3; a failed one 4 with its one reminder).
TEST_F(ModemBridgeTest, AResultWhoseRowIsHeldIsRecordedOnceTheLockGoes) {
  StartModem();
  ASSERT_TRUE(a_->Execute("set session innodb_lock_wait_timeout=1"));
  const struct {
    ModemSimulator::SendMode mode;
    const char* state;
    const char* reminders;
  } cases[] = {{ModemSimulator::SendMode::kAccept, "3", "0"}, {ModemSimulator::SendMode::kError, "4", "1"}};
  int results = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    sim_.SetSendModes({c.mode, c.mode, c.mode});
    const std::string id = QueueSms(*a_, first_->name(), "held");
    ASSERT_TRUE(WaitFor([&] { return results_ == results + 1; }));
    ++results;
    std::shared_ptr<MysqlConnection> client = first_->Connect();
    ASSERT_TRUE(client && client->Begin());
    ASSERT_TRUE(client->Query("select ID from dxsj where ID='" + id + "' for update"));
    const std::string failure = SyncModemSms(*a_, first_->name(), modem_, kNow);
    EXPECT_TRUE(failure.starts_with("保存数据失败！")) << failure;
    EXPECT_EQ(Value(*a_, "select ZT from dxsj where ID=" + id), "1");
    ASSERT_TRUE(client->Commit());

    for (int run = 0; run < 3; ++run) EXPECT_EQ(SyncModemSms(*a_, first_->name(), modem_, kNow), "");
    EXPECT_EQ(Value(*a_, "select ZT from dxsj where ID=" + id), c.state) << "the result was lost";
    EXPECT_EQ(Value(*a_, "select count(*) from tctx where DJID='" + id + "'"), c.reminders);
    EXPECT_FALSE(modem_.TakeModemSendResult(first_->name()).has_value());
  }
}

// A result recorded already (a run whose commit was in doubt, handed back) is not recorded again.
TEST_F(ModemBridgeTest, AResultRecordedAlreadyIsNotRecordedTwice) {
  StartModem();
  sim_.SetSendModes(
      {ModemSimulator::SendMode::kError, ModemSimulator::SendMode::kError, ModemSimulator::SendMode::kError});
  const std::string id = QueueSms(*a_, first_->name(), "twice");
  ASSERT_TRUE(WaitFor([&] { return results_ == 1; }));
  std::optional<ModemSms> result = modem_.TakeModemSendResult(first_->name());
  ASSERT_TRUE(result.has_value());
  modem_.ReturnModemSendResult(*result);
  EXPECT_EQ(SyncModemSms(*a_, first_->name(), modem_, kNow), "");
  modem_.ReturnModemSendResult(*result);
  EXPECT_EQ(SyncModemSms(*a_, first_->name(), modem_, kNow), "");
  EXPECT_EQ(Value(*a_, "select ZT from dxsj where ID=" + id), "4");
  EXPECT_EQ(Value(*a_, "select count(*) from tctx where DJID='" + id + "'"), "1");
}

TEST_F(ModemBridgeTest, NothingIsTakenWhileTheModemIsNotStarted) {
  StartModem();
  const std::string id = QueueSms(*a_, first_->name(), "x");
  ASSERT_TRUE(WaitFor([&] { return results_ == 1; }));
  modem_.StopModem();
  EXPECT_EQ(SyncModemSms(*a_, first_->name(), modem_, kNow), "");
  EXPECT_EQ(Value(*a_, "select ZT from dxsj where ID=" + id), "1");
  // The result waited; once the modem runs again the bridge records it.
  StartModem();
  EXPECT_EQ(SyncModemSms(*a_, first_->name(), modem_, kNow), "");
  EXPECT_EQ(Value(*a_, "select ZT from dxsj where ID=" + id), "3");
}

}  // namespace
}  // namespace vz
