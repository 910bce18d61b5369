// SaveBatch: the texts of its statement forms, the refusals that keep a batch from being sent, and
// a batch's run on the host (placeholders resolved, numbers given, all or nothing).
#include "client/documents/save_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "client/data/query_runner.h"
#include "client/data/testing/stand_in_host.h"
#include "client/documents/testing/document_service_fixture.h"

namespace vz {
namespace {

TEST(SaveBatchText, StockLinesCarrySevenFieldsAndAPlainDecimalQuantity) {
  struct Case {
    double quantity;
    const char* expected;
  } cases[] = {
      {-5, "_pjkc,3,7,-5,2.5,3,1.25,"},
      {0.1, "_pjkc,3,7,0.1,2.5,3,1.25,"},
      {123456789012.5, "_pjkc,3,7,123456789012.5,2.5,3,1.25,"},
      {0.00000001, "_pjkc,3,7,0.00000001,2.5,3,1.25,"},
      {-0.0, "_pjkc,3,7,0,2.5,3,1.25,"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StockDeltaLineText("3", "7", c.quantity, "2.5", "3", "1.25"), c.expected) << c.quantity;
  }
  EXPECT_EQ(StockDeltaLineText("3", "7", 4, "", "", ""), "_pjkc,3,7,4,,,,");
}

TEST(SaveBatchText, PlaceholdersAndDirectivesHaveTheirFixedForms) {
  SaveBatch batch;
  batch.AddRegisteredInsert(kInvoiceIdPlaceholder, "insert into wxsj (BH) values ('[自动]')");
  batch.AddDocumentNumbering(kInvoiceIdPlaceholder, kAutoNumberText, "1");
  batch.AddMasterNumbering(kBaseIdPlaceholder, "khsj", "DW");
  batch.AddStockDelta("1", "2", -1.5, "", "", "");
  batch.Append({"update wxmx set SL='1' where DJID='_invoiceid_'", "select 1"});
  const std::vector<std::string> expected = {
      "_invoiceid_ insert into wxsj (BH) values ('[自动]')",
      "clBH,_invoiceid_,[自动],1,",
      "clbasebh,_baseid_,khsj,DW",
      "_pjkc,1,2,-1.5,,,,",
      "update wxmx set SL='1' where DJID='_invoiceid_'",
      "select 1",
  };
  EXPECT_EQ(batch.statements(), expected);
}

TEST(SaveBatchResultTest, ReadsTheIdsOfTheRegisteredPlaceholders) {
  SaveBatchResult result;
  result.reply = R"({"code":"200","message":"","data":[{"_invoiceid_":"42","_jjdid_":"43"}]})";
  EXPECT_EQ(result.GetId(kInvoiceIdPlaceholder), "42");
  EXPECT_EQ(result.GetId(kIntakeIdPlaceholder), "43");
  EXPECT_EQ(result.GetId(kBaseIdPlaceholder), "");
  result.reply = "not json";
  EXPECT_EQ(result.GetId(kInvoiceIdPlaceholder), "");
}

// A stand-in host that answers every batch with success, so a refused batch shows as no request.
TEST(SaveBatchRefusal, BatchesThatCannotRunWholeAreRefusedBeforeAnythingIsSent) {
  testing_support::StandInHost stand_in([](const std::string&) {
    return std::vector<std::string>{R"({"code":"200","message":"","data":[{}]})"};
  });
  ASSERT_NE(stand_in.port(), 0);
  DataClient client(std::filesystem::temp_directory_path() / "vz_docs1_no_settings.ini", stand_in.port());
  ASSERT_TRUE(client.Connect(""));
  QueryRunner runner(client);

  struct Case {
    const char* what;
    std::vector<std::string> statements;
    std::string expected_start;
  } cases[] = {
      {"nothing", {}, "没有sql语句"},
      {"update without where",
       {"insert into wxsj (BH) values ('1')", "update wxsj set BZ='x'"},
       "更新 或 删除 语句中没有【where】关键字。\r\n\r\n  update wxsj set BZ='x'"},
      {"delete without where, upper case", {" DELETE from wxmx"}, "更新 或 删除 语句中没有【where】关键字。"},
      {"where in capitals only",
       {"update wxsj set BZ='x' WHERE ID='1'"},
       "更新 或 删除 语句中没有【where】关键字。"},
      {"an empty statement would cut the batch short",
       {"insert into wxsj (BH) values ('1')", "  ", "update wxsj set BZ='x' where ID='1'"},
       std::string(kEmptyStatementText)},
      {"an ampersand would start another request field",
       {"update wxsj set BZ='a&sql2=delete from wxsj where 1' where ID='1'"},
       std::string(kAmpersandText)},
  };
  for (const Case& c : cases) {
    SaveBatch batch;
    batch.Append(c.statements);
    SaveBatchResult result = batch.Send(runner);
    EXPECT_EQ(result.error.substr(0, c.expected_start.size()), c.expected_start) << c.what;
    EXPECT_EQ(result.reply, "") << c.what;
  }
  EXPECT_TRUE(stand_in.requests().empty());

  // The same link does carry a batch that may go.
  SaveBatch good;
  good.Add("update wxsj set BZ='x' where ID='1'");
  SaveBatchResult sent = good.Send(runner);
  EXPECT_TRUE(sent.ok()) << sent.error;
  ASSERT_EQ(stand_in.requests().size(), 1u);
  EXPECT_EQ(stand_in.requests()[0], "sign=begin&sql1=update wxsj set BZ='x' where ID='1'&0xfe=1");
}

TEST(SaveBatchRefusal, ABatchWithoutAnyReplyIsAFailure) {
  DataClient unlinked(std::filesystem::temp_directory_path() / "vz_docs1_no_settings.ini", 1);
  QueryRunner runner(unlinked);
  SaveBatch batch;
  batch.Add("insert into wxsj (BH) values ('1')");
  SaveBatchResult result = batch.Send(runner);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error, kNoReplyText);
}

using SaveBatchOnHost = testing_support::DocumentServiceFixture;

TEST_F(SaveBatchOnHost, RegisteredIdsReplaceEveryQuotedReferenceAndComeBackInTheReply) {
  SaveBatch batch;
  batch.AddRegisteredInsert(kInvoiceIdPlaceholder,
                            "insert into wxsj (BH,KID,NO,BZ) values ('SB-1','','0','')");
  // Both occurrences of the name in one statement are replaced.
  batch.Add("update wxsj set BZ=concat('ref:','_invoiceid_') where ID='_invoiceid_'");
  batch.AddRegisteredInsert(kIntakeIdPlaceholder,
                            "insert into wxsj (BH,KID,NO,BZ) values ('SB-2','','0','')");
  batch.Add("update wxsj set BZ=concat('_jjdid_','/','_invoiceid_') where BH='SB-2'");
  SaveBatchResult result = service_->SendBatch(batch);
  ASSERT_TRUE(result.ok()) << result.error;

  const std::string first = result.GetId(kInvoiceIdPlaceholder);
  const std::string second = result.GetId(kIntakeIdPlaceholder);
  EXPECT_EQ(Value("select ID from wxsj where BH='SB-1'", "ID"), first);
  EXPECT_EQ(Value("select ID from wxsj where BH='SB-2'", "ID"), second);
  EXPECT_EQ(Value("select BZ from wxsj where BH='SB-1'", "BZ"), "ref:" + first);
  // Every reference of a statement takes the id of its own name.
  EXPECT_EQ(Value("select BZ from wxsj where BH='SB-2'", "BZ"), second + "/" + first);
}

TEST_F(SaveBatchOnHost, ANumberingDirectiveNumbersTheRowItsPlaceholderInserted) {
  SaveBatch batch;
  batch.AddRegisteredInsert(kInvoiceIdPlaceholder,
                            "insert into wxsj (BH,KID,NO,ZDRQ) values ('[自动]','2','0','" +
                                FormatDateText(std::chrono::system_clock::now(), 2) + "')");
  batch.AddDocumentNumbering(kInvoiceIdPlaceholder, kAutoNumberText, "2");
  SaveBatchResult result = service_->SendBatch(batch);
  ASSERT_TRUE(result.ok()) << result.error;
  const Row head = service_->GetHeadById(result.GetId(kInvoiceIdPlaceholder));
  EXPECT_EQ(head.Get("NO"), "1");
  EXPECT_EQ(head.Get("BH").substr(0, 2), "JH");
  EXPECT_EQ(head.Get("BH").substr(head.Get("BH").size() - 6), "000001");
}

TEST_F(SaveBatchOnHost, AFailingStatementLeavesNothingOfTheBatch) {
  const long long warehouse = MakeWarehouse("rollback");
  const long long part = MakePart("rollback");
  SaveBatch batch;
  batch.Add("insert into wxsj (BH,KID,NO) values ('RB-1','','0')");
  batch.AddStockDelta(std::to_string(warehouse), std::to_string(part), 4, "", "", "");
  batch.Add("insert into no_such_table (A) values ('1')");
  SaveBatchResult result = service_->SendBatch(batch);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("no_such_table"), std::string::npos) << result.error;
  EXPECT_EQ(Count("wxsj where BH='RB-1'"), 0);
  EXPECT_EQ(Count("pjkc where PJID='" + std::to_string(part) + "'"), 0);
}

TEST_F(SaveBatchOnHost, AHeldRowEndsTheBatchWithItsMessageWhenGoneOrMovedOnAndOtherwiseSaves) {
  const auto stored_head = [&](std::string_view remark) {
    return Exec("insert into wxsj (BH,KID,NO,SH,BZ) values ('HR','','0','0','" + std::string(remark) + "')");
  };
  struct Case {
    std::string what;
    std::string other_desk;  // run between the window's read and its save; "{id}" is the row's id
    std::string expected_error;
    std::string expected_remark;  // the stored BZ after the save ("" when the row is gone)
  } cases[] = {
      {"unchanged", "", "", "saved"},
      {"a shown column changed", "update wxsj set SH='3' where ID='{id}'", "moved on", "shown"},
      {"a shown NULL still empty", "update wxsj set SH=NULL where ID='{id}'", "moved on", "shown"},
      {"another column changed", "update wxsj set ZDYG='b' where ID='{id}'", "", "saved"},
      {"deleted", "delete from wxsj where ID='{id}'", std::string(kRecordGoneText), ""},
  };
  for (const Case& c : cases) {
    const long long id = stored_head("shown");
    std::string other = c.other_desk;
    if (const auto at = other.find("{id}"); at != std::string::npos) other.replace(at, 4, std::to_string(id));
    if (!other.empty()) Exec(other);
    SaveBatch save;
    save.AddHeld(
        {.table = "wxsj", .id = id, .shown = {{"SH", "0"}, {"BZ", "shown"}}, .moved_message = "moved on"});
    save.Add("update wxsj set BZ='saved' where ID='" + std::to_string(id) + "'");
    save.Add("insert into wxmx (DJID,BH) values ('" + std::to_string(id) + "','HR')");
    const SaveBatchResult result = service_->SendBatch(save);
    EXPECT_EQ(result.error, c.expected_error) << c.what;
    EXPECT_EQ(Value("select BZ from wxsj where ID='" + std::to_string(id) + "'", "BZ"), c.expected_remark)
        << c.what;
    // Nothing of a refused batch is stored: no line under a head that is gone or moved on.
    EXPECT_EQ(Count("wxmx where DJID='" + std::to_string(id) + "'"), c.expected_error.empty() ? 1 : 0)
        << c.what;
  }
}

// The technicians a save replaces, held as the window loaded them: what another desk did to them
// meanwhile ends the batch with the message, with nothing of it stored; a change to a column the
// window did not show lets it through.
TEST_F(SaveBatchOnHost, HeldChildRowsEndTheBatchWhenAnotherDeskAddedRemovedOrChangedOne) {
  struct Case {
    std::string what;
    bool shown_rows;                      // the window showed the two rows; otherwise none
    std::vector<std::string> other_desk;  // "{a}", "{b}": the rows' ids; "{p}": the parent's
    bool refused;
  } cases[] = {
      {"unchanged", true, {}, false},
      {"a column not shown changed", true, {"update wxyg set RQ='2024-01-01' where ID='{a}'"}, false},
      {"a shown column changed", true, {"update wxyg set WXYTC='9' where ID='{b}'"}, true},
      {"a row removed", true, {"delete from wxyg where ID='{a}'"}, true},
      {"a row added", true, {"insert into wxyg (DJID,YGID,WXYTC) values ('{p}','903','1')"}, true},
      {"replaced by a dispatch",
       true,
       {"delete from wxyg where DJID='{p}'", "insert into wxyg (DJID,YGID,WXYTC) values ('{p}','901','5')"},
       true},
      {"none shown, none added", false, {"delete from wxyg where DJID='{p}'"}, false},
      {"none shown, one added",
       false,
       {"delete from wxyg where DJID='{p}'", "insert into wxyg (DJID,YGID,WXYTC) values ('{p}','903','1')"},
       true},
  };
  for (const Case& c : cases) {
    const long long parent = Exec("insert into wxsj (BH,KID,NO,SH,BZ) values ('HC','','0','0','shown')");
    const std::string p = std::to_string(parent);
    const long long a =
        Exec("insert into wxyg (DJID,YGID,WXYTC,WXYQTTC) values ('" + p + "','901','5',NULL)");
    const long long b = Exec("insert into wxyg (DJID,YGID,WXYTC,WXYQTTC) values ('" + p + "','902','','0')");
    for (std::string other : c.other_desk) {
      for (const auto& [mark, value] :
           {std::pair{"{a}", std::to_string(a)}, std::pair{"{b}", std::to_string(b)}, std::pair{"{p}", p}}) {
        for (auto at = other.find(mark); at != std::string::npos; at = other.find(mark))
          other.replace(at, 3, value);
      }
      Exec(other);
    }
    HeldChildRows held{
        .table = "wxyg", .parent_column = "DJID", .parent_id = parent, .moved_message = "moved"};
    if (c.shown_rows) {
      held.rows.push_back({.id = a, .shown = {{"YGID", "901"}, {"WXYTC", "5"}, {"WXYQTTC", ""}}});
      held.rows.push_back({.id = b, .shown = {{"YGID", "902"}, {"WXYTC", ""}, {"WXYQTTC", "0"}}});
    }
    SaveBatch save;
    save.AddHeldChildRows(held);
    save.Add("update wxsj set BZ='saved' where ID='" + p + "'");
    const SaveBatchResult result = service_->SendBatch(save);
    EXPECT_EQ(result.error, c.refused ? "moved" : "") << c.what;
    EXPECT_EQ(Value("select BZ from wxsj where ID='" + p + "'", "BZ"), c.refused ? "shown" : "saved")
        << c.what;
  }
}

TEST_F(SaveBatchOnHost, RowsHeldAsReadEndTheBatchWhenOneMovedOnIsGoneOrJoinedAndOtherwiseSave) {
  struct Case {
    std::string what;
    std::string
        other_desk;  // run between the read and the save; "{id}" the head's id, "{line}" its first line
    bool refused;
  } cases[] = {
      {"unchanged, fractions and negatives included", "", false},
      {"a held column changed", "update wxmx set SL='-3' where ID='{line}'", true},
      {"another column changed", "update wxmx set SM='note' where ID='{line}'", false},
      {"a line deleted", "delete from wxmx where ID='{line}'", true},
      {"a line added", "insert into wxmx (DJID,SL) values ('{id}','1')", true},
  };
  for (const Case& c : cases) {
    const long long id = Exec("insert into wxsj (BH,KID,NO,BZ) values ('HS','','0','shown')");
    const std::string head = std::to_string(id);
    const long long first = Exec("insert into wxmx (DJID,KFID,SL) values ('" + head + "','7','-2.5')");
    Exec("insert into wxmx (DJID,KFID,SL) values ('" + head + "','7','0.1')");
    const RowSet read = service_->QueryLines("select * from wxmx where DJID='" + head + "'");
    ASSERT_EQ(read.GetCount(), 2);
    std::string other = c.other_desk;
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"{id}", head}, {"{line}", std::to_string(first)}}) {
      if (const auto at = other.find(mark); at != std::string::npos) other.replace(at, mark.size(), value);
    }
    if (!other.empty()) Exec(other);
    SaveBatch save;
    save.Append(HoldRowsAsRead("wxmx", read, {"KFID", "SL"}, "DJID='" + head + "'", "lines moved on"));
    save.Add("update wxsj set BZ='saved' where ID='" + head + "'");
    EXPECT_EQ(service_->SendBatch(save).error, c.refused ? "lines moved on" : "") << c.what;
    EXPECT_EQ(Value("select BZ from wxsj where ID='" + head + "'", "BZ"), c.refused ? "shown" : "saved")
        << c.what;
  }
  // A set read empty holds that it stays empty.
  const std::string empty = std::to_string(Exec("insert into wxsj (BH,KID,NO) values ('HE','','0')"));
  const std::vector<std::string> none =
      HoldRowsAsRead("wxmx", RowSet(), {"SL"}, "DJID='" + empty + "'", "joined");
  SaveBatch quiet;
  quiet.Append(none);
  quiet.Add("update wxsj set BZ='saved' where ID='" + empty + "'");
  EXPECT_EQ(service_->SendBatch(quiet).error, "");
  Exec("insert into wxmx (DJID,SL) values ('" + empty + "','1')");
  SaveBatch joined;
  joined.Append(none);
  joined.Add("update wxsj set BZ='again' where ID='" + empty + "'");
  EXPECT_EQ(service_->SendBatch(joined).error, "joined");
}

}  // namespace
}  // namespace vz
