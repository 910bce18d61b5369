// The commission entry's writes against the built host and a fresh company database: a technician
// commission reaches the head and every technician row, the other columns only the head, amounts are
// plain numbers, and orders settled by a wage sheet or audited keep the figures money rests on.
#include "client/workorders/commission_entry_controller.h"

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/save_in_flight.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

TEST(CommissionAmountTextTest, TypedAmountsBecomePlainNumbersOrAreRefused) {
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {
      {"12.50", "12.5"}, {" 30 ", "30"}, {"+7", "7"},   {"-3", "-3"}, {"0", "0"},       {"", ""},
      {"5a", ""},        {"abc", ""},    {"1e400", ""}, {"nan", ""},  {"1'; drop", ""}, {"1 2", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AmountText(c.typed), c.written) << c.typed;
}

TEST(CommissionTemplateMenuTest, TheCurrentTemplateIsTickedAndEachCarriesItsLink) {
  RowSet templates;
  Row standard;
  standard.SetID(12);
  standard.Set("MC", "标准");
  Row wide;
  wide.SetID(13);
  wide.Set("MC", "宽表");
  templates.Append(standard);
  templates.Append(wide);
  EXPECT_EQ(CommissionTemplateMenuItems(templates, "宽表"),
            (std::vector<std::string>{"标准'lpzmb_12'", "√ 宽表'lpzmb_13'"}));
}

// On the window fixture: the two-desk sequence releases the other desk's save from a timer while this
// desk waits for its reply.
class CommissionEntryControllerTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    SeedCompanyDatabase({
        "insert into wxsj (ID, KID, BH, SH, JSID, WXYTC, WXYQTTC, HJJE, KF) values "
        "(3101, '1', 'WX3101', '1', '', 0, 0, 100, ''), (3102, '1', 'WX3102', '3', '', 0, 0, 200, ''), "
        "(3103, '1', 'WX3103', '1', '77', 50, 5, 300, ''), (3104, '1', 'WX3104', '1', '', 0, 0, 0, ''), "
        // 3103's wage sheet; 3105 still carries the mark of a sheet deleted since.
        "(77, '39', '202401', '3', '', 0, 0, 0, ''), (3105, '1', 'WX3105', '1', '78', 20, 0, 60, ''), "
        // Two desks on one order each: 3111 to 3116.
        "(3111, '1', 'WX3111', '1', '', 0, 0, 100, ''), (3112, '1', 'WX3112', '1', '', 0, 0, 100, ''), "
        "(3113, '1', 'WX3113', '1', '', 0, 0, 100, ''), (3114, '1', 'WX3114', '1', '', 0, 0, 100, ''), "
        "(3115, '1', 'WX3115', '1', '', 0, 0, 100, ''), (3116, '1', 'WX3116', '1', '', 0, 0, 100, '')",
        "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('3101', '1', '1', '2'), ('3101', '2', '1', "
        "'2'), "
        "('3101', '3', '1', '2'), ('3103', '1', '50', '5'), ('3104', '1', '0', '0'), ('3111', '1', '0', "
        "'0'), "
        "('3112', '1', '0', '0'), ('3116', '1', '0', '0')",
    });
  }

  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
  }

  // What a list read now shows of the orders.
  ShownOrders Listed(const std::vector<long long>& ids) {
    ShownOrders shown = ListedTechnicians(session_->data_service(), ids);
    for (auto& [id, order] : shown) {
      const Row stored = session_->data_service().SelectRow(
          "select WXYTC, WXYQTTC, HJJE, KF from wxsj where ID = " + std::to_string(id));
      for (const char* key : {"WXYTC", "WXYQTTC", "HJJE", "KF"}) order.cells.Set(key, stored.Get(key));
    }
    return shown;
  }
  // A cell written right after the list was read.
  std::string Save(std::string_view key, std::string_view id, std::string_view typed) {
    DocumentService documents(session_->data_client());
    return SaveCommissionCell(session_->data_service(), documents, key, id, typed,
                              Listed({LeadingInteger(id)}));
  }
  std::string SaveTicked(const std::vector<std::string>& ids, std::string_view typed) {
    std::vector<long long> listed;
    for (const std::string& id : ids) listed.push_back(LeadingInteger(id));
    DocumentService documents(session_->data_client());
    return SaveBatchCommission(session_->data_service(), documents, ids, typed, Listed(listed));
  }
  std::string Head(const char* id, const char* column) {
    return session_->data_service()
        .SelectRow(std::string("select ") + column + " from wxsj where ID = " + id)
        .Get(column);
  }
  // The technician rows' values of a column, in row order, joined by "|".
  std::string Lines(const char* id, const char* column) {
    const RowSet rows = session_->data_service().SelectRows(
        std::string("select ") + column + " from wxyg where DJID = '" + id + "' order by ID");
    std::string joined;
    for (int i = 1; i <= rows.GetCount(); ++i) joined += (i > 1 ? "|" : "") + rows.GetItem(i).Get(column);
    return joined;
  }
};

TEST_F(CommissionEntryControllerTest, ATechnicianCommissionReachesTheHeadAndEveryTechnicianRow) {
  EXPECT_EQ(Save("WXYTC", "3101", " 12.50"), "");
  EXPECT_EQ(LeadingNumber(Head("3101", "WXYTC")), 12.5);
  EXPECT_EQ(Lines("3101", "WXYTC"), "12.5|12.5|12.5");
  EXPECT_EQ(Lines("3101", "WXYQTTC"), "2|2|2");
}

TEST_F(CommissionEntryControllerTest, OtherCommissionTotalAndProgressChangeOnlyTheHead) {
  EXPECT_EQ(Save("WXYQTTC", "3101", "8"), "");
  EXPECT_EQ(LeadingNumber(Head("3101", "WXYQTTC")), 8);
  EXPECT_EQ(Lines("3101", "WXYQTTC"), "2|2|2");
  EXPECT_EQ(Save("HJJE", "3101", "150.5"), "");
  EXPECT_EQ(LeadingNumber(Head("3101", "HJJE")), 150.5);
  // The progress text is stored as typed, quotes and all.
  EXPECT_EQ(Save("KF", "3101", "已联系'客户' \\ 明天上门"), "");
  EXPECT_EQ(Head("3101", "KF"), "已联系'客户' \\ 明天上门");
  // A column that is no entry column writes nothing.
  EXPECT_EQ(Save("BH", "3101", "X"), "");
  EXPECT_EQ(Head("3101", "BH"), "WX3101");
}

TEST_F(CommissionEntryControllerTest, RefusedEditsWriteNothingAndSayWhy) {
  const struct {
    const char* key;
    const char* id;
    const char* typed;
    std::string message;
  } cases[] = {
      {"WXYTC", "0", "5", std::string(kNoOrderChosenText)},
      {"KF", "", "x", std::string(kNoOrderChosenText)},
      {"WXYTC", "3104", "5元", std::string(kAmountNotNumberText)},
      {"HJJE", "3104", "", std::string(kAmountNotNumberText)},
      {"WXYTC", "3103", "9", "工单 WX3103" + std::string(kWageSettledText)},
      {"WXYQTTC", "3103", "9", "工单 WX3103" + std::string(kWageSettledText)},
      {"HJJE", "3103", "9", "工单 WX3103" + std::string(kWageSettledText)},
      {"HJJE", "3102", "9", "工单 WX3102" + std::string(kAuditedTotalText)},
  };
  for (const auto& c : cases) EXPECT_EQ(Save(c.key, c.id, c.typed), c.message) << c.key << " " << c.id;
  EXPECT_EQ(LeadingNumber(Head("3104", "WXYTC")), 0);
  EXPECT_EQ(LeadingNumber(Head("3103", "WXYTC")), 50);
  EXPECT_EQ(LeadingNumber(Head("3103", "WXYQTTC")), 5);
  EXPECT_EQ(Lines("3103", "WXYTC"), "50");
  EXPECT_EQ(LeadingNumber(Head("3102", "HJJE")), 200);
  // What the wage sheet does not rest on stays open: the audited order's commission and a settled
  // order's progress text.
  EXPECT_EQ(Save("WXYTC", "3102", "6"), "");
  EXPECT_EQ(Save("KF", "3103", "已结算"), "");
  EXPECT_EQ(Head("3103", "KF"), "已结算");
}

TEST_F(CommissionEntryControllerTest, AMarkWhoseWageSheetNoLongerExistsLocksNothing) {
  EXPECT_EQ(Save("WXYTC", "3105", "9"), "");
  EXPECT_EQ(Save("HJJE", "3105", "70"), "");
  EXPECT_EQ(LeadingNumber(Head("3105", "WXYTC")), 9);
  EXPECT_EQ(LeadingNumber(Head("3105", "HJJE")), 70);
  EXPECT_EQ(SaveTicked({"3105"}, "11"), kBatchDoneText);
  EXPECT_EQ(LeadingNumber(Head("3105", "WXYTC")), 11);
}

TEST_F(CommissionEntryControllerTest, TheBatchAmountWritesEveryTickedOrderOrNothing) {
  // Nothing to give: cancelled answers never get here; blank and 0 do nothing.
  for (const char* typed : {"", "0", "0.00000001"}) EXPECT_EQ(SaveTicked({"3101"}, typed), "") << typed;
  EXPECT_EQ(SaveTicked({}, "20"), kNoOrderChosenText);
  EXPECT_EQ(SaveTicked({"", "0"}, "20"), kNoOrderChosenText);
  // One settled order stops the batch before anything is written.
  EXPECT_EQ(SaveTicked({"3104", "3103"}, "20"), "工单 WX3103" + std::string(kWageSettledText));
  EXPECT_EQ(LeadingNumber(Head("3104", "WXYTC")), 0);
  EXPECT_EQ(SaveTicked({"3104", "3101"}, "-20"), kBatchDoneText);
  EXPECT_EQ(LeadingNumber(Head("3104", "WXYTC")), -20);
  EXPECT_EQ(Lines("3104", "WXYTC"), "-20");
  EXPECT_EQ(Lines("3101", "WXYTC"), "-20|-20|-20");
}

// Another desk's save of the order is in flight while this desk writes a cell: it read the same order,
// and its batch goes first. This desk's write is refused with the reason, and the other desk's rows stay.
TEST_F(CommissionEntryControllerTest, ACellWriteIsRefusedWhenAnotherDeskMovedTheOrderOnMeanwhile) {
  // The other desk's batch as its save stores it: one transaction on a connection of its own.
  const auto their_batch = [](const std::vector<std::string>& statements) -> std::string {
    MysqlConnection db;
    if (!host_->Connect(db) || !db.Begin()) return "no connection: " + db.error();
    for (const std::string& statement : statements) {
      if (!db.Execute(statement)) return statement + ": " + db.error();
    }
    return db.Commit() ? std::string() : db.error();
  };
  const struct {
    const char* what;
    const char* id;
    const char* key;
    std::vector<std::string> theirs;  // the other desk's batch
    std::string refusal;
    const char* column;  // the head column that keeps the other desk's value
    const char* kept;
    const char* first;  // the column afterwards when this desk's batch got the row first
  } cases[] = {
      {"the same commission",
       "3111",
       "WXYTC",
       {"update wxsj set WXYTC = '7' where ID = '3111'", "update wxyg set WXYTC = '7' where DJID = '3111'"},
       "工单 WX3111" + std::string(kCellMovedText),
       "WXYTC",
       "7",
       "7"},
      {"settled by a wage sheet",
       "3112",
       "WXYTC",
       {"update wxsj set JSID = '77' where ID = '3112'"},
       "工单 WX3112" + std::string(kWageSettledText),
       "WXYTC",
       "0",
       "9"},
      {"audited before the total",
       "3113",
       "HJJE",
       {"update wxsj set SH = '3' where ID = '3113'"},
       "工单 WX3113" + std::string(kAuditedTotalText),
       "HJJE",
       "100",
       "9"},
      {"the same progress text",
       "3114",
       "KF",
       {"update wxsj set KF = '别台' where ID = '3114'"},
       "工单 WX3114" + std::string(kCellMovedText),
       "KF",
       "别台",
       "别台"},
      {"deleted",
       "3115",
       "WXYQTTC",
       {"delete from wxsj where ID = '3115'"},
       std::string(kRecordGoneText),
       "ID",
       "",
       ""},
  };
  int refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string their_answer;
    std::string ours;
    {
      testing_support::SaveInFlight in_flight(*host_, "wxsj", std::string("ID = ") + c.id);
      ASSERT_TRUE(in_flight.locked());
      ASSERT_TRUE(in_flight.StartOtherDesk([&] { their_answer = their_batch(c.theirs); }));
      in_flight.ReleaseOnceWaiting(2);
      ours = Save(c.key, c.id, "9");
      in_flight.JoinOtherDesk();
    }
    EXPECT_EQ(their_answer, "");
    // The server may hand the row to either waiting batch first: this desk's then went before the other
    // desk's and is no lost update. Otherwise it is refused with the reason.
    const bool ours_first = ours.empty();
    if (!ours_first) EXPECT_EQ(ours, c.refusal);
    const char* expected = ours_first ? c.first : c.kept;
    const std::string kept = Head(c.id, c.column);
    const bool text = c.column == std::string("KF") || c.column == std::string("ID");
    EXPECT_EQ(text ? kept : PlainDecimal(LeadingNumber(kept)), expected);
    if (c.key == std::string("WXYTC")) EXPECT_EQ(Lines(c.id, "WXYTC"), expected);
    refused += ours_first ? 0 : 1;
  }

  EXPECT_GT(refused, 0) << "no write met the other desk's save after it";

  // The batch amount holds each ticked order the same way: one order another desk settled meanwhile
  // stops it, and neither order is written (unless this desk's batch got the row first).
  std::string their_answer;
  std::string ours;
  {
    testing_support::SaveInFlight in_flight(*host_, "wxsj", "ID = 3116");
    ASSERT_TRUE(in_flight.locked());
    ASSERT_TRUE(in_flight.StartOtherDesk(
        [&] { their_answer = their_batch({"update wxsj set JSID = '77' where ID = '3116'"}); }));
    in_flight.ReleaseOnceWaiting(2);
    ours = SaveTicked({"3104", "3116"}, "33");
    in_flight.JoinOtherDesk();
  }
  EXPECT_EQ(their_answer, "");
  EXPECT_EQ(Head("3116", "JSID"), "77");
  if (ours == kBatchDoneText) {
    EXPECT_EQ(Lines("3116", "WXYTC"), "33");
  } else {
    EXPECT_EQ(ours, "工单 WX3116" + std::string(kWageSettledText));
    EXPECT_NE(LeadingNumber(Head("3104", "WXYTC")), 33);
    EXPECT_EQ(Lines("3116", "WXYTC"), "0");
  }
}

}  // namespace
}  // namespace vz
