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
#include "client/data/write_holds.h"
#include "client/documents/testing/document_service_fixture.h"

namespace vz {
namespace {

// A stock line is a comma-separated record whose fields sit at fixed positions, so an empty value
// still needs its comma. The quantity is printed as a plain decimal: 0.00000001 must not become an
// exponent form, 123456789012.5 must keep its fraction, and negative zero must lose its sign.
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
  // Empty text for the last three values leaves their places open. After the quantity 4 come four
  // commas, one closing the quantity and one for each empty field.
  EXPECT_EQ(StockDeltaLineText("3", "7", 4, "", "", ""), "_pjkc,3,7,4,,,,");
}

// The builder methods append text in the order of the calls, and that order is the order of the
// batch. A registered insert is its placeholder, a space and the SQL. The two numbering directives
// are comma records that differ at the end: the document form closes with a comma and the master
// form does not.
TEST(SaveBatchText, PlaceholdersAndDirectivesHaveTheirFixedForms) {
  SaveBatch batch;
  batch.AddRegisteredInsert(kInvoiceIdPlaceholder, "insert into wxsj (BH) values ('[自动]')");
  batch.AddDocumentNumbering(kInvoiceIdPlaceholder, kAutoNumberText, "1");
  batch.AddMasterNumbering(kBaseIdPlaceholder, "khsj", "DW");
  batch.AddStockDelta("1", "2", -1.5, "", "", "");
  // Append takes finished statements and leaves them as they are. The placeholder inside the
  // quotes is still the bare name here, because it is resolved when the batch runs on the host and
  // not while it is built.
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

// GetId looks its placeholder up in the object inside the reply's data array. A name the reply
// does not carry and a reply that is not JSON both give empty text instead of an exception, so a
// caller has to treat an empty id as no id.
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
  // The handler ignores the request and gives the same success each time. An error seen in the
  // loop below therefore cannot come from the host's answer, and has to come from the checks that
  // Send makes first.
  testing_support::StandInHost stand_in([](const std::string&) {
    return std::vector<std::string>{R"({"code":"200","message":"","data":[{}]})"};
  });
  ASSERT_NE(stand_in.port(), 0);
  DataClient client(std::filesystem::temp_directory_path() / "vz_docs1_no_settings.ini", stand_in.port());
  ASSERT_TRUE(client.Connect(""));
  QueryRunner runner(client);

  // The expected text is compared as a prefix. A case may give just the heading of the message,
  // or, like the second one, go on to spell out the quoted statement.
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
  // One bad statement refuses the whole batch, even behind a good insert. The verb is recognised
  // in capitals and after a leading blank, yet the condition counts only with a lower-case
  // "where". A statement of two blanks counts as empty. An ampersand is refused even inside a
  // quoted value, since the statements travel as fields joined by ampersands, and the text after
  // it would be read as a field of its own.
  for (const Case& c : cases) {
    SaveBatch batch;
    batch.Append(c.statements);
    SaveBatchResult result = batch.Send(runner);
    // Taking substr with the expected length copes with a shorter or empty error: it yields what
    // there is, and the comparison fails with the case's name.
    EXPECT_EQ(result.error.substr(0, c.expected_start.size()), c.expected_start) << c.what;
    EXPECT_EQ(result.reply, "") << c.what;
  }
  // This is checked once after the loop, so a request from any of the cases fails it. It also sets
  // the starting point for the count of exactly one request below.
  EXPECT_TRUE(stand_in.requests().empty());

  // The same link does carry a batch that may go.
  SaveBatch good;
  // The update further down writes BZ, so the hold has to name BZ with the value the window
  // showed, here empty text. A hold of the row's existence alone would not cover a written column.
  const HeldRow shown{.table = "wxsj", .id = 1, .shown = {{"BZ", ""}}};
  // The hold is added ahead of the write it covers. It becomes sql1 and the update sql2, as the
  // expected request spells out.
  good.AddHeld(shown);
  good.Add("update wxsj set BZ='x' where ID='1'");
  SaveBatchResult sent = good.Send(runner);
  EXPECT_TRUE(sent.ok()) << sent.error;
  // This must stop the test on failure, because the first request is read by index just after.
  ASSERT_EQ(stand_in.requests().size(), 1u);
  // The save goes with a key of its own (32 hex digits), so a repeat after a lost reply stores once.
  const std::string start = "sign=begin&sql1=" + HoldStatement(shown) + "&sql2=update wxsj set BZ='x' where ID='1'&savekey=";
  const std::string request = stand_in.requests()[0];
  ASSERT_EQ(request.substr(0, start.size()), start);
  // The key differs from run to run, so its length is checked and not its text. After the known
  // start come 32 characters of key and the 7 of the closing field, 39 in all.
  EXPECT_EQ(request.size(), start.size() + 32 + std::string("&0xfe=1").size());
  EXPECT_TRUE(request.ends_with("&0xfe=1"));
}

// The sender's check of holds reads the statements of the hold routines as they make them. (The tables
// are ones the check holds to account now; which table a row lives in means nothing else to it.)
TEST(UnheldWriteCheck, AWriteOfAStoredRowGoesOnlyWithItsHold) {
  // The holds used below differ in strength. This one fixes row 5 and its SH and BZ at the shown
  // values, while the two after it name no shown columns and so hold just that the row is still
  // there. The check has to tell these apart for a write of a column.
  const HeldRow head{.table = "kfsj", .id = 5, .shown = {{"SH", "0"}, {"BZ", "a"}}, .moved_message = "m"};
  const HeldRow existence{.table = "fwxm", .id = 3};
  const HeldRow order{.table = "wxsj", .id = 5};
  // This holds a set of children: the rows whose DJID is 5 are exactly the one row with ID 7, and
  // its SL is 2. It can therefore cover a delete of the whole set as well as a write of SL in row
  // 7.
  const HeldChildRows lines{.table = "mdxx",
                            .parent_column = "DJID",
                            .parent_id = 5,
                            .rows = {{.id = 7, .shown = {{"SL", "2"}}}},
                            .moved_message = "m"};
  // The rows are made in memory and no database is asked. Row 8 stands for what a window read
  // under DJID 6, and the statements made from it hold both that row's SL and the extent of the
  // set.
  RowSet read;
  Row line;
  line.SetID(8);
  line.Set("SL", "1");
  read.Append(line);
  std::vector<std::string> as_read = HoldRowsAsRead("mdxx", read, {"SL"}, "DJID = '6'", "m");
  // The batch is taken by value, so the shared statements of the rows held as read stay unchanged
  // from one case to the next, and each case adds its own write to a fresh copy.
  auto with = [](std::vector<std::string> batch, std::string statement) {
    batch.push_back(std::move(statement));
    return batch;
  };
  struct Case {
    const char* what;
    std::vector<std::string> statements;
    // True means that the check returns no refusal. The same write can appear under both values,
    // with the difference lying in what goes with it. Setting BZ on row 5 passes under the head's
    // hold, and fails when HJJE is written beside it, when the row is 6, or when no hold is sent.
    bool held;
  } cases[] = {
      {"an update of a held column", {HoldStatement(head), "update kfsj set BZ='b' where ID = '5'"}, true},
      {"an update of a column the hold does not name",
       {HoldStatement(head), "update kfsj set BZ='b',HJJE='3' where ID = '5'"},
       false},
      {"an update of another row", {HoldStatement(head), "update kfsj set BZ='b' where ID = '6'"}, false},
      {"an update without any hold", {"update kfsj set BZ='b' where ID='5'"}, false},
      {"a delete without a hold", {"delete from mdxx where ID = '7'"}, false},
      {"a delete of a row whose existence is held",
       {HoldStatement(existence), "delete from fwxm where ID ='3'"},
       true},
      {"a check that refuses when found holds no existence",
       {RefusalStatement("select 1 from fwxm where ID = '3' and SH = '1'", true, "m"),
        "delete from fwxm where ID = '3'"},
       false},
      {"amounts computed from what is stored, their row held",
       {HoldStatement(existence), "update fwxm set YE= if ( YE is null ,+45,ROUND(YE+45,4)) where ID ='3'"},
       true},
      {"a written column beside a computed one", {"update fwxm set YE=YE+45,MC='x' where ID='3'"}, false},
      {"an audit stamp goes with the held audit state",
       {HoldStatement(head), "update kfsj set SH='3',SHYG='a',SHRQ='2024-01-01' where ID='5'"},
       true},
      {"marks naming a held document the batch deletes are released with it",
       {HoldStatement(order), "update wxsj set JSBH='',JSLB='' where JSBH='5'",
        "delete from wxsj where ID ='5'"},
       true},
      {"the same marks while the document stays",
       {HoldStatement(order), "update wxsj set JSBH='',JSLB='' where JSBH='5'"},
       false},
      {"the lines of a held document the batch deletes",
       {HoldStatement(order), "delete from wxmx where DJID ='5'", "delete from wxsj where ID ='5'"},
       true},
      {"a row the batch inserted",
       {"_invoiceid_ insert into kfsj (BH) values ('x')", "update kfsj set BH='y' where ID='_invoiceid_'"},
       true},
      {"the print count, its row held",
       {HoldStatement(head), "update kfsj set DYCS= DYCS+1 where ID='5'"},
       true},
      {"a kind's counter", {"update klb set  NO=NO+1,RQ='2024-01-01' where KMC='fwxm'"}, true},
      {"a settings text written whole without its hold", {"update sysinfo set SZ='{}' where ID='1'"}, false},
      {"a settings text held as read by its digest",
       {StoredTextHold("sysinfo", 1, "SZ", std::string(64, 'a')), "update sysinfo set SZ='{}' where ID='1'"},
       true},
      {"a settings text held by its digest on another row",
       {StoredTextHold("sysinfo", 2, "SZ", std::string(64, 'a')), "update sysinfo set SZ='{}' where ID='1'"},
       false},
      {"a shown state in the update's own condition holds nothing",
       {"update kfsj set SH='1' where " + ShownCondition({.table = "kfsj", .id = 5, .shown = {{"SH", "0"}}})},
       false},
      {"a shown state in the delete's own condition holds nothing",
       {"delete from kfsj where " + ShownCondition({.table = "kfsj", .id = 5, .shown = {{"SH", "0"}}})},
       false},
      {"a condition that does not name the written column",
       {"update kfsj set SH='1' where ID = '5' and ifnull(BZ,'') = ''"},
       false},
      {"child rows replaced under their held set",
       {ChildRowsHoldStatement(lines), "delete from mdxx where DJID = '5'"},
       true},
      {"child rows replaced under no hold", {"delete from mdxx where DJID = '5'"}, false},
      {"a held child row's shown column",
       {ChildRowsHoldStatement(lines), "update mdxx set SL='3' where ID='7'"},
       true},
      {"rows held as read", with(as_read, "update mdxx set SL='4' where ID = '8'"), true},
      {"the set of rows held as read", with(as_read, "delete from mdxx where DJID='6'"), true},
      {"a row outside the rows held as read", with(as_read, "update mdxx set SL='4' where ID = '9'"), false},
      {"an either-or condition pins no row",
       {HoldStatement(existence), "delete from fwxm where ID = '3' or MC = 'x'"},
       false},
      {"a write of several tables at once",
       {HoldStatement(head), "update kfsj a, mdxx b set a.BZ='c' where a.ID = '5' and b.DJID = a.ID"},
       false},
      {"marks appended to the stored marks, their row held",
       {HoldStatement({.table = "xx", .id = 5}),
        "update xx set YDBZ = concat(ifnull(YDBZ,''),'|1-@') where ID='5'"},
       true},
      {"marks written from a value read before", {"update xx set YDBZ='|1-@' where ID='5'"}, false},
      {"a text held through functions of it",
       {RefusalStatement("select 1 from dylb where ID = '5' for update", false, "g"),
        RefusalStatement(
            "select 1 from dylb where ID = '5' and hex(convert(ifnull(BBWB,'') using utf8mb4)) = '41' "
            "for update",
            false, "m"),
        "update dylb set BBWB=_utf8mb4 X'42' where ID='5'"},
       true},
      {"a text written under a hold of its row's existence alone",
       {RefusalStatement("select 1 from dylb where ID = '5' for update", false, "g"),
        "update dylb set BBWB=_utf8mb4 X'42' where ID='5'"},
       false},
      {"a rename carried to the orders named as the status was held",
       {HoldStatement({.table = "ztk", .id = 4, .shown = {{"MC", "待修"}}, .moved_message = "m"}),
        "update ztk set MC='在修' where ID='4'", "update wxsj set HHZT='在修' where HHZT='待修' and KID='1'"},
       true},
      {"the newest marks kept to the column's width, their row held",
       {HoldStatement({.table = "xx", .id = 5}),
        "update xx set YDBZ = right(concat(ifnull(YDBZ,''),'|1-@'),200) where ID='5'"},
       true},
      {"inserts and reads need no hold",
       {"insert into mdxx (DJID) values ('5')", "select 1 from kfsj where ID='5'"},
       true},
  };
  // The check works on statement texts alone, so no host is needed. It weighs the batch as a
  // whole: clearing the marks that name order 5 passes when a later statement deletes that held
  // order, and fails when the order stays. Likewise the new name given to the orders passes
  // because the same batch renames the status from the very name its hold showed.
  for (const Case& c : cases) {
    const std::string refusal = UnheldWriteRefusal(c.statements);
    EXPECT_EQ(refusal.empty(), c.held) << c.what << ": " << refusal;
    // Searching backwards from position 0 is a starts-with test, so the refusal has to open with
    // the fixed text. The statement quoted after it is checked in full by a later test.
    if (!c.held) EXPECT_EQ(refusal.rfind(kUnheldWriteText, 0), 0u) << c.what;
  }
}

// A value computed from its own stored value loses no other desk's change, but a row deleted meanwhile
// must refuse the batch rather than match nothing: each such write goes with a hold of its row.
TEST(UnheldWriteCheck, AWriteComputedFromItsStoredValueHoldsItsRowsExistence) {
  // The writes cover a plain sum, a difference, a counter, and the form that starts from a given
  // amount when the stored value is NULL. Each takes its new value from the stored one, so no
  // shown value has to be held, just the row.
  const char* const writes[] = {
      "update khsj set YE=YE+45 where ID='3'",
      "update wxmx set TYSL=TYSL-2 where ID='3'",
      "update khsj set YE= if ( YE is null ,-100,ROUND(YE-100,4)) where ID ='3'",
      "update wxsj set DYCS=DYCS+1 where ID='3'",
  };
  for (const char* write : writes) {
    // Each write starts with "update ", which is 7 characters, and then names a table of 4
    // letters. A write added to the list must keep that shape or the hold is made for the wrong
    // table.
    const std::string table = std::string(write).substr(7, 4);
    EXPECT_NE(UnheldWriteRefusal({write}), "") << write;
    // A hold of row 4 in the same table does not cover a write of row 3. The check has to match
    // the ID as well as the table, and the next line shows the matching row passing.
    EXPECT_NE(UnheldWriteRefusal({HoldStatement({.table = table, .id = 4}), write}), "") << write;
    EXPECT_EQ(UnheldWriteRefusal({HoldStatement({.table = table, .id = 3}), write}), "") << write;
  }
}

// Batches whose words look like holds but hold nothing of what they write. Each is refused, and the
// refusal quotes the write (the batch's last statement), or a compound that is no hold.
TEST(UnheldWriteCheck, AFormThatHoldsNothingIsRefusedWhateverItsWords) {
  // This hold fixes HJJE at 150 on order 5, while the next one says no more than that order 5
  // exists. Cases that write a plain value under the weaker one are refused because nothing fixes
  // the old value.
  const HeldRow order{.table = "wxsj", .id = 5, .shown = {{"HJJE", "150"}}, .moved_message = "m"};
  const std::string order_exists = HoldStatement({.table = "wxsj", .id = 5});
  // The flag true makes the statement refuse when its select finds a row. A batch that gets past
  // it has shown that no line of document 5 has SL 1, which says nothing about the other lines
  // that a delete by DJID would remove.
  const std::string lines_found =
      RefusalStatement("select 1 from wxmx where DJID = '5' and ifnull(SL,'') = '1' for update", true, "m");
  // The compound is written out by hand, so a case can put a select into it that the hold builders
  // do not make, such as a join or an "or" in parentheses. The frame around it is that of a real
  // check: when nothing is found, it signals SQLSTATE 45000 and ends the batch.
  const auto check = [](std::string select) {
    return "BEGIN NOT ATOMIC IF NOT EXISTS (" + select +
           ") THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'm'; END IF; END";
  };
  struct Case {
    const char* what;
    std::vector<std::string> statements;
    // Zero is the last statement. Two cases use 1 because the compound before the write is itself
    // refused: its IF runs DO 0 or signals the mere warning 01000, so the batch would go on. The
    // third case uses 1 because the delete of the lines comes before the delete of their head,
    // whose "and 1=0" means it removes nothing.
    std::size_t quoted = 0;  // the statement the refusal quotes, counted from the last
  } cases[] = {
      {"a check that refuses when found, taken for the parent's rows",
       {lines_found, "delete from wxmx where DJID = '5'"}},
      {"a column credited from another row's hold of the same table",
       {HoldStatement(order), HoldStatement({.table = "wxsj", .id = 6}),
        "update wxsj set HJJE='1' where ID='6'"}},
      {"a held delete of a document releasing a partner's row of the same number",
       {order_exists, "delete from wxsj where ID='5'", "update khsj set YE='0' where KFID='5'"}},
      {"a condition that only names the written column",
       {order_exists, "update wxsj set HJJE='150' where ID='5' and HJJE <> '150'"}},
      {"a delete by ID whose condition names another column",
       {"delete from khsj where ID='5' and XT <> '真'"}},
      {"a value that names its column without being computed from it",
       {order_exists, "update wxsj set HJJE = if(HJJE is null,'150','150') where ID='5'"}},
      {"a placeholder beside another row",
       {"_invoiceid_ insert into wxsj (BH) values ('x')",
        "update wxsj set BZ='y' where ID='6' or ID='_invoiceid_'"}},
      {"a placeholder no insert of the batch registered", {"update wxsj set BZ='y' where ID='_invoiceid_'"}},
      {"a write behind a leading comment", {"/* x */ update wxsj set ZT='9' where ID='5'"}},
      {"a write behind a line comment", {"-- x\nupdate wxsj set ZT='9' where ID='5'"}},
      {"a write behind a hash comment", {"# x\nupdate wxsj set ZT='9' where ID='5'"}},
      {"a comment the server runs", {"select 1 /*! ; delete from wxsj where ID='5' */"}},
      {"a replace", {"REPLACE INTO wxsj (ID,ZT) values ('5','9')"}},
      {"an insert that updates the row it meets",
       {"INSERT INTO wxsj (ID,ZT) values ('5','9') ON DUPLICATE KEY UPDATE ZT='9'"}},
      {"a mass update", {"update wxsj set ZT='9' where ZT='1'"}},
      {"a hold joining another table",
       {check("select 1 from wxsj join wxmx on wxmx.DJID = wxsj.ID where wxsj.ID = '5' and wxmx.SL = '1' "
              "for update"),
        "update wxsj set SL='2' where ID='5'"}},
      {"a write inside a compound of checks",
       {"BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from wxsj where ID = '5' for update) THEN SIGNAL SQLSTATE "
        "'45000' SET MESSAGE_TEXT = 'm'; END IF; update wxsj set ZT='9' where ID='6'; END"}},
      {"a check whose IF does not end the batch",
       {"BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from wxsj where ID = '5' and ifnull(ZT,'') = '1' for "
        "update) "
        "THEN DO 0; END IF; END",
        "update wxsj set ZT='9' where ID='5'"},
       1},
      {"a check that only warns",
       {"BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from wxsj where ID = '5' and ifnull(ZT,'') = '1' for "
        "update) "
        "THEN SIGNAL SQLSTATE '01000' SET MESSAGE_TEXT = 'm'; END IF; END",
        "update wxsj set ZT='9' where ID='5'"},
       1},
      {"an or inside the parentheses of a hold",
       {check("select 1 from wxsj where ID = '5' and (HJJE = '1' or 1 = 1) for update"),
        "update wxsj set HJJE='2' where ID='5'"}},
      {"a set check that can find nothing",
       {RefusalStatement("select 1 from wxmx where DJID = '5' limit 0", true, "m"),
        "delete from wxmx where DJID = '5'"}},
      {"a second statement after a held one",
       {order_exists, "delete from wxsj where ID='5'; delete from wxsj where ID='6'"}},
      {"a between that swallows the row's ID",
       {order_exists, "delete from wxsj where ZT between 0 and ID = '5'"}},
      {"an or after a text that ends in a backslash",
       {HoldStatement(order), "update wxsj set HJJE='1' where BZ = '\\' or ID = '5' -- '"}},
      {"an ID the server reads as another number", {order_exists, "delete from wxsj where ID = X'35'"}},
      {"rows beside the held one", {order_exists, "update wxsj set ZT='9' where ID in ('5','6')"}},
      {"a placeholder of one table's insert releasing another table's row",
       {"_invoiceid_ insert into wxsj (BH) values ('x')", "update khsj set YE='0' where ID='_invoiceid_'"}},
      {"a held head's delete that may delete nothing releasing its lines",
       {order_exists, "delete from wxmx where DJID='5'", "delete from wxsj where ID='5' and 1=0"},
       1},
      {"a stored amount rounded to nothing taken as computed from it",
       {order_exists, "update wxsj set HJJE=ROUND(HJJE,-30) where ID='5'"}},
      {"a stored text cut to nothing taken as computed from it",
       {order_exists, "update wxsj set BZ=concat(left(BZ,0),'x') where ID='5'"}},
      {"a stored text cut to no character taken as computed from it",
       {order_exists, "update wxsj set BZ=concat(right(BZ,0),'x') where ID='5'"}},
      {"a hold of one value or another",
       {check(
            "select 1 from wxsj where ID = '5' and (ifnull(ZT,'') = '1' or ifnull(ZT,'') = '2') for update"),
        "update wxsj set ZT='9' where ID='5'"}},
      {"a rename's hold releasing orders named otherwise",
       {HoldStatement({.table = "ztk", .id = 4, .shown = {{"MC", "待修"}}, .moved_message = "m"}),
        "update ztk set MC='在修' where ID='4'",
        "update wxsj set HHZT='在修' where HHZT='已修' and KID='1'"}},
      {"a rename's hold releasing orders given another name",
       {HoldStatement({.table = "ztk", .id = 4, .shown = {{"MC", "待修"}}, .moved_message = "m"}),
        "update ztk set MC='在修' where ID='4'",
        "update wxsj set HHZT='取消' where HHZT='待修' and KID='1'"}},
      {"a hold read without a lock",
       {RefusalStatement("select 1 from wxsj where ID = '5' and ifnull(ZT,'') = '1'", false, "m"),
        "update wxsj set ZT='9' where ID='5'"}},
      {"a set held whole read without a lock",
       {RefusalStatement("select 1 from wxmx where DJID = '5'", true, "m"),
        "delete from wxmx where DJID = '5'"}},
  };
  // Several cases turn on what the server would do with the text and not on the words in it.
  // ROUND(HJJE,-30) turns a stored 150 into 0, and left(BZ,0) gives empty text, so both mention
  // their column while dropping what was stored. A select without "for update" leaves the row open
  // to change between the check and the write.
  for (const Case& c : cases) {
    const std::string refusal = UnheldWriteRefusal(c.statements);
    // The whole refusal is compared: the fixed text, a blank line, two spaces and the statement as
    // it was given. Indexing from the reverse start needs the offset to be smaller than the number
    // of statements in the case.
    EXPECT_EQ(refusal, std::string(kUnheldWriteText) + "\r\n\r\n  " + c.statements.rbegin()[c.quoted]) << c.what;
  }
}

// The typed builder of a changed row: only the changed columns, each held at its shown value.
TEST(UnheldWriteCheck, AHeldUpdateWritesAndHoldsExactlyTheChangedColumns) {
  // The two rows play the values as shown and the values as edited. Because the second is copied
  // from the first, the columns differ just where the test changes them.
  Row shown;
  shown.Set("MC", "old");
  shown.Set("BZ", "note");
  shown.Set("DH", "1");
  Row row = shown;
  SaveBatch unchanged;
  // With nothing changed, the call returns false and adds nothing, not even the hold. The caller
  // can use the result to tell whether there is anything to save.
  EXPECT_FALSE(unchanged.AddHeldUpdate("khsj", 4, shown, row, {"MC", "BZ", "DH"}, "m"));
  EXPECT_TRUE(unchanged.empty());

  // The quote in the new name also tests the escaping: in the finished statement it has to stand
  // behind a backslash, or the SQL text would end early.
  row.Set("MC", "new'name");
  SaveBatch batch;
  // Three columns are offered, but MC alone differs. BZ and DH are therefore neither written nor
  // held, and another desk's change to them does not stop this save.
  EXPECT_TRUE(batch.AddHeldUpdate("khsj", 4, shown, row, {"MC", "BZ", "DH"}, "moved"));
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch.statements()[0],
            HoldStatement({.table = "khsj", .id = 4, .shown = {{"MC", "old"}}, .moved_message = "moved"}));
  EXPECT_EQ(batch.statements()[1], "update khsj set MC = 'new\\'name' where ID = '4'");
  // The builder and the sender's check have to agree on the form of a hold. If one is changed
  // without the other, batches made by the typed builder would be refused, and this line shows it.
  EXPECT_EQ(UnheldWriteRefusal(batch.statements()), "");
}

TEST(SaveBatchRefusal, ABatchWithoutAnyReplyIsAFailure) {
  // Connect is not called on this client, so there is no link to answer.
  DataClient unlinked(std::filesystem::temp_directory_path() / "vz_docs1_no_settings.ini", 1);
  QueryRunner runner(unlinked);
  SaveBatch batch;
  // An insert needs no hold and no condition, so it gets past the refusals. The error that follows
  // then comes from the missing reply and not from the text of the batch.
  batch.Add("insert into wxsj (BH) values ('1')");
  SaveBatchResult result = batch.Send(runner);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error, kNoReplyText);
}

using SaveBatchOnHost = testing_support::DocumentServiceFixture;

// The host runs the statements in order and puts the new id in place of the quoted name. A
// reference therefore has to come after the insert that registers it. If the two inserts got the
// ids 10 and 11, the stored remarks would be "ref:10" and "11/10".
TEST_F(SaveBatchOnHost, RegisteredIdsReplaceEveryQuotedReferenceAndComeBackInTheReply) {
  SaveBatch batch;
  batch.AddRegisteredInsert(kInvoiceIdPlaceholder,
                            "insert into wxsj (BH,KID,NO,BZ) values ('SB-1','','0','')");
  // Both occurrences of the name in one statement are replaced.
  batch.Add("update wxsj set BZ=concat('ref:','_invoiceid_') where ID='_invoiceid_'");
  batch.AddRegisteredInsert(kIntakeIdPlaceholder,
                            "insert into wxsj (BH,KID,NO,BZ) values ('SB-2','','0','')");
  // This statement mixes both names, with the later one first. It fails if the host uses the id of
  // the latest insert for each name, or replaces just one name in a statement.
  batch.Add("update wxsj set BZ=concat('_jjdid_','/','_invoiceid_') where ID='_jjdid_'");
  SaveBatchResult result = service_->SendBatch(batch);
  ASSERT_TRUE(result.ok()) << result.error;

  const std::string first = result.GetId(kInvoiceIdPlaceholder);
  const std::string second = result.GetId(kIntakeIdPlaceholder);
  // The ids in the reply are compared with a separate read of the table, which finds each row by
  // its own BH.
  EXPECT_EQ(Value("select ID from wxsj where BH='SB-1'", "ID"), first);
  EXPECT_EQ(Value("select ID from wxsj where BH='SB-2'", "ID"), second);
  EXPECT_EQ(Value("select BZ from wxsj where BH='SB-1'", "BZ"), "ref:" + first);
  // Every reference of a statement takes the id of its own name.
  EXPECT_EQ(Value("select BZ from wxsj where BH='SB-2'", "BZ"), second + "/" + first);
}

// The insert stores the automatic-number text in BH and 0 in NO, and the directive then has the
// host give both their real values. The directive comes second because it finds its row through
// the placeholder, and its last value is the same 2 that the insert puts in KID.
TEST_F(SaveBatchOnHost, ANumberingDirectiveNumbersTheRowItsPlaceholderInserted) {
  SaveBatch batch;
  batch.AddRegisteredInsert(kInvoiceIdPlaceholder,
                            "insert into wxsj (BH,KID,NO,ZDRQ) values ('[自动]','2','0','" +
                                FormatDateText(std::chrono::system_clock::now(), 2) + "')");
  batch.AddDocumentNumbering(kInvoiceIdPlaceholder, kAutoNumberText, "2");
  SaveBatchResult result = service_->SendBatch(batch);
  ASSERT_TRUE(result.ok()) << result.error;
  // The row is read back through the id from the reply, since its BH is not known before the host
  // has given it.
  const Row head = service_->GetHeadById(result.GetId(kInvoiceIdPlaceholder));
  EXPECT_EQ(head.Get("NO"), "1");
  // The number is checked at both ends, with JH in front and the six-digit counter 000001 behind.
  // What stands between them is left open.
  EXPECT_EQ(head.Get("BH").substr(0, 2), "JH");
  EXPECT_EQ(head.Get("BH").substr(head.Get("BH").size() - 6), "000001");
}

// The first two entries are a plain insert and a stock directive, and the third names a table that
// does not exist. The failure has to undo both kinds of work, so the stock change must belong to
// the same transaction as the SQL.
TEST_F(SaveBatchOnHost, AFailingStatementLeavesNothingOfTheBatch) {
  // The warehouse and the part are made before the batch and outside it, so they are not part of
  // what is undone. The stock is then counted by this part's own id.
  const long long warehouse = MakeWarehouse("rollback");
  const long long part = MakePart("rollback");
  SaveBatch batch;
  batch.Add("insert into wxsj (BH,KID,NO) values ('RB-1','','0')");
  batch.AddStockDelta(std::to_string(warehouse), std::to_string(part), 4, "", "", "");
  batch.Add("insert into no_such_table (A) values ('1')");
  SaveBatchResult result = service_->SendBatch(batch);
  EXPECT_FALSE(result.ok());
  // The error has to carry the host's own words. Finding the missing table's name in it shows that
  // the third statement failed and not an earlier one.
  EXPECT_NE(result.error.find("no_such_table"), std::string::npos) << result.error;
  EXPECT_EQ(Count("wxsj where BH='RB-1'"), 0);
  EXPECT_EQ(Count("pjkc where PJID='" + std::to_string(part) + "'"), 0);
}

TEST_F(SaveBatchOnHost, AHeldRowEndsTheBatchWithItsMessageWhenGoneOrMovedOnAndOtherwiseSaves) {
  // The result of Exec for an insert is used as the id of the new row. Each case makes its own
  // row, so a deletion or change in one does not reach the next.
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
  // The save writes BZ, but the hold names SH as well, because the window showed both. A change of
  // SH from 0 to 3 or to NULL therefore ends the batch though BZ is untouched, while a change of
  // ZDYG, which the hold does not name, lets it through. A deleted row gives the text for a
  // missing record instead of the caller's message.
  for (const Case& c : cases) {
    const long long id = stored_head("shown");
    std::string other = c.other_desk;
    // The mark is 4 characters long and stands once in each text, so one replacement is enough.
    // The case without another desk's statement has no mark and is left empty.
    if (const auto at = other.find("{id}"); at != std::string::npos) other.replace(at, 4, std::to_string(id));
    if (!other.empty()) Exec(other);
    SaveBatch save;
    save.AddHeld(
        {.table = "wxsj", .id = id, .shown = {{"SH", "0"}, {"BZ", "shown"}}, .moved_message = "moved on"});
    save.Add("update wxsj set BZ='saved' where ID='" + std::to_string(id) + "'");
    save.Add("insert into wxmx (DJID,BH) values ('" + std::to_string(id) + "','HR')");
    const SaveBatchResult result = service_->SendBatch(save);
    EXPECT_EQ(result.error, c.expected_error) << c.what;
    // Value gives empty text when the query finds no row, which is what the deleted case expects.
    EXPECT_EQ(Value("select BZ from wxsj where ID='" + std::to_string(id) + "'", "BZ"), c.expected_remark)
        << c.what;
    // Nothing of a refused batch is stored: no line under a head that is gone or moved on.
    EXPECT_EQ(Count("wxmx where DJID='" + std::to_string(id) + "'"), c.expected_error.empty() ? 1 : 0)
        << c.what;
  }
}

// A stored text holding line breaks or a backslash reads back at the desk unlike it is stored: the reply
// writes each line break as a backslash and "n", which the desk turns back into CR LF in a remark and
// leaves as it is elsewhere. Held as the desk read it, the row still saves; a text another desk changed
// is still refused.
TEST_F(SaveBatchOnHost, TextsHeldAsTheDeskReadThemSaveWhateverLineBreaksTheyHold) {
  // The texts pass through two levels of escaping. The C++ literal "a\\nb" is the SQL content
  // a\nb, which the server stores as an a, a line feed and a b.
  const struct {
    const char* what;
    const char* stored;      // an SQL literal's content, for the remark and another text alike
    const char* other_desk;  // run after the read; "{id}" is the row's id
    const char* error;
  } cases[] = {
      {"bare line breaks", "a\\nb\\rc", "", ""},
      {"CR LF, a backslash and a backslash before n", "a\\r\\nb C:\\\\new \\\\", "", ""},
      {"plain", "plain", "", ""},
      {"a line break changed meanwhile", "a\\nb", "update wxsj set BZ='a\\nc' where ID='{id}'", "moved on"},
      {"the other text changed meanwhile", "a\\nb", "update wxsj set ZDY1='a\\n' where ID='{id}'",
       "moved on"},
  };
  for (const auto& c : cases) {
    // The same text goes into BZ and ZDY1, since the desk turns a stored line break into different
    // texts for a remark and for another column. One hold then has to match both readings.
    const long long id = Exec(std::string("insert into wxsj (BH,KID,NO,BZ,ZDY1) values ('LB','','0','") +
                              c.stored + "','" + c.stored + "')");
    // The read comes before the other desk's statement, as it would in a window that has been open
    // for a while. The hold below is built from these values and not from the stored text, which
    // is the point of the test.
    const Row read =
        service_->Query("select BZ, ZDY1 from wxsj where ID='" + std::to_string(id) + "'").GetItem(1);
    std::string other = c.other_desk;
    if (const auto at = other.find("{id}"); at != std::string::npos) other.replace(at, 4, std::to_string(id));
    if (!other.empty()) Exec(other);
    SaveBatch save;
    save.AddHeld({.table = "wxsj",
                  .id = id,
                  .shown = {{"BZ", read.Get("BZ")}, {"ZDY1", read.Get("ZDY1")}},
                  .moved_message = "moved on"});
    save.Add("update wxsj set BZ='saved',ZDY1='saved' where ID='" + std::to_string(id) + "'");
    EXPECT_EQ(service_->SendBatch(save).error, c.error) << c.what;
    // Both sides are truth values: the remark is "saved" exactly when no error is expected. This
    // spares the test from spelling out the stored line breaks of the refused cases.
    EXPECT_EQ(Value("select BZ from wxsj where ID='" + std::to_string(id) + "'", "BZ") == "saved",
              std::string(c.error).empty())
        << c.what;
  }
}

// The technicians a save replaces, held as the window loaded them: what another desk did to them
// meanwhile ends the batch with the message, with nothing of it stored; a change to a column the
// window did not show lets it through.
TEST_F(SaveBatchOnHost, HeldChildRowsEndTheBatchWhenAnotherDeskAddedRemovedOrChangedOne) {
  struct Case {
    std::string what;
    // When this is false the hold has no rows and says that the parent has none. Those cases first
    // delete the two rows that the loop inserts, so that the table agrees with what the window
    // showed.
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
  // The hold compares the ids, the shown columns and the extent of the set. In the dispatch case
  // the new row carries the values 901 and 5 of the first row, but it has an id of its own and the
  // second row is gone, so the batch is refused. RQ is not among the shown columns, and its change
  // passes.
  for (const Case& c : cases) {
    const long long parent = Exec("insert into wxsj (BH,KID,NO,SH,BZ) values ('HC','','0','0','shown')");
    const std::string p = std::to_string(parent);
    // WXYQTTC is stored as NULL here and held as empty text further down. The unchanged case
    // passes just when the hold treats the two as the same.
    const long long a =
        Exec("insert into wxyg (DJID,YGID,WXYTC,WXYQTTC) values ('" + p + "','901','5',NULL)");
    const long long b = Exec("insert into wxyg (DJID,YGID,WXYTC,WXYQTTC) values ('" + p + "','902','','0')");
    // The statement is copied so that the marks can be replaced without touching the case itself.
    for (std::string other : c.other_desk) {
      for (const auto& [mark, value] :
           {std::pair{"{a}", std::to_string(a)}, std::pair{"{b}", std::to_string(b)}, std::pair{"{p}", p}}) {
        // A mark may stand more than once, so the search starts again after each replacement. It
        // ends because the ids put in are digits and bring no new mark; the 3 is the length of
        // each mark.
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
    // The update below writes BZ of the parent, and the hold of its child rows does not cover
    // that. The parent needs a hold of its own, and since no case changes the parent, a refusal
    // comes from the children.
    save.AddHeld({.table = "wxsj", .id = parent, .shown = {{"BZ", "shown"}}});
    save.Add("update wxsj set BZ='saved' where ID='" + p + "'");
    const SaveBatchResult result = service_->SendBatch(save);
    EXPECT_EQ(result.error, c.refused ? "moved" : "") << c.what;
    EXPECT_EQ(Value("select BZ from wxsj where ID='" + p + "'", "BZ"), c.refused ? "shown" : "saved")
        << c.what;
  }
}

// Here the hold is made from a RowSet as it came from the query, without listing shown values by
// hand. A row set carries what it read, but not which rows it asked for, so the condition is
// passed again to catch a line that has joined.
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
    // The quantities -2.5 and 0.1 are chosen because a negative and a fraction must match their
    // stored values when compared in the form in which they were read. Otherwise the unchanged
    // case would be refused.
    const long long first = Exec("insert into wxmx (DJID,KFID,SL) values ('" + head + "','7','-2.5')");
    Exec("insert into wxmx (DJID,KFID,SL) values ('" + head + "','7','0.1')");
    // The query reads whole rows, but just KFID and SL are named for the hold. That is why a
    // change to SM passes while a change to SL ends the batch.
    const RowSet read = service_->QueryLines("select * from wxmx where DJID='" + head + "'");
    ASSERT_EQ(read.GetCount(), 2);
    std::string other = c.other_desk;
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"{id}", head}, {"{line}", std::to_string(first)}}) {
      if (const auto at = other.find(mark); at != std::string::npos) other.replace(at, mark.size(), value);
    }
    if (!other.empty()) Exec(other);
    SaveBatch save;
    // HoldRowsAsRead gives a list of statements, so they go in through Append. They stand before
    // the update, which means that the message about the lines is the one reported.
    save.Append(HoldRowsAsRead("wxmx", read, {"KFID", "SL"}, "DJID='" + head + "'", "lines moved on"));
    save.AddHeld({.table = "wxsj", .id = id, .shown = {{"BZ", "shown"}}});
    save.Add("update wxsj set BZ='saved' where ID='" + head + "'");
    EXPECT_EQ(service_->SendBatch(save).error, c.refused ? "lines moved on" : "") << c.what;
    EXPECT_EQ(Value("select BZ from wxsj where ID='" + head + "'", "BZ"), c.refused ? "shown" : "saved")
        << c.what;
  }
  // A set read empty holds that it stays empty.
  const std::string empty = std::to_string(Exec("insert into wxsj (BH,KID,NO) values ('HE','','0')"));
  // With no rows to compare, the condition is all that describes the set. The statements then hold
  // that it finds nothing, and they can be sent more than once because they carry no row of their
  // own.
  const std::vector<std::string> none =
      HoldRowsAsRead("wxmx", RowSet(), {"SL"}, "DJID='" + empty + "'", "joined");
  SaveBatch quiet;
  quiet.Append(none);
  // BZ was left out of the insert, so the head is held with an empty remark.
  quiet.AddHeld({.table = "wxsj", .id = LeadingInteger(empty), .shown = {{"BZ", ""}}});
  quiet.Add("update wxsj set BZ='saved' where ID='" + empty + "'");
  EXPECT_EQ(service_->SendBatch(quiet).error, "");
  // A first line now joins the set that was read as empty. The statements made before it are sent
  // again unchanged in the next batch.
  Exec("insert into wxmx (DJID,SL) values ('" + empty + "','1')");
  SaveBatch joined;
  joined.Append(none);
  // The batch before this one stored "saved", so that is the value to hold now. With the head's
  // hold met, the new line is the one thing left that can end the batch, and the error has to be
  // the message of the set.
  joined.AddHeld({.table = "wxsj", .id = LeadingInteger(empty), .shown = {{"BZ", "saved"}}});
  joined.Add("update wxsj set BZ='again' where ID='" + empty + "'");
  EXPECT_EQ(service_->SendBatch(joined).error, "joined");
}

}  // namespace
}  // namespace vz
