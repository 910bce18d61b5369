// Records that documents, lines, postings or stock still refer to are kept from deletion.
#include "client/documents/record_guard.h"

#include <gtest/gtest.h>

#include "client/documents/testing/gateway_fixture.h"

namespace vz {
namespace {

// Needs no database. The client is given an ini path that does not exist, and the gateway's
// messages are collected in a local vector.
TEST(RecordGuardOffline, AnUnknownFieldAndAnUnansweredQuestionBothCountAsInUse) {
  DataClient client("/nonexistent/sys_gsgl.ini");
  std::vector<std::string> shown;
  TableGateway gateway(client, [&](const std::string& text) { shown.push_back(text); });
  // The field is compared whole with the guard's field names, so this text matches none of them
  // and is refused before a statement is built from it.
  EXPECT_FALSE(EnsureRecordUnused(gateway, "PJID='1' or 1", "1"));
  // PJID is a known field with five tables to ask. The first look-up leaves an error on the client
  // and the guard stops there, so one message appears and not five.
  EXPECT_FALSE(EnsureRecordUnused(gateway, "PJID", "1"));
  // Comparing the whole list fixes the order and the number of messages as well as their text: one
  // for each call above.
  EXPECT_EQ(shown, (std::vector<std::string>{"无效的字段名：PJID='1' or 1", "服务器未连接！"}));
}

class RecordGuardTest : public testing_support::GatewayFixture {};

// Takes one record per field through both answers: free while nothing names it, then refused once
// a single referring row is stored.
TEST_F(RecordGuardTest, ARecordInUseIsRefusedWithTheMessageAndKept) {
  struct Case {
    const char* what;
    const char* table;  // the record's own table
    const char* field;
    const char* reference;  // the referring row, "?" standing for the record's id
  };
  // Some rows test more than the plain column. The partner is named only by JSDWID, with DWID at
  // 0, so the guard has to look at the other columns of wxsj too. The warehouse's stock row has
  // Qty 0 and still counts, because the guard asks who names the record and not how much is there.
  // The account is found in the fourth table asked, after three empty answers.
  const Case cases[] = {
      {"part", "pjsj", "PJID", "insert into wxmx (PJID,KFID,SL) values ('?','1','1')"},
      {"partner", "khsj", "DWID", "insert into wxsj (BH,DWID,JSDWID) values ('G1','0','?')"},
      {"warehouse", "kfsj", "KFID", "insert into pjkc (PJID,KFID,Qty) values ('1','?','0')"},
      {"account", "kjkm", "ZHID", "insert into sfkmx (ZHID,JE) values ('?','1')"},
      {"staff", "ygsj", "YGID", "insert into wxyg (DJID,YGID) values ('1','?')"},
      {"store", "mdxx", "MDID", "insert into djfygl (MDID,JE) values ('?','1')"},
  };
  for (const Case& c : cases) {
    const std::string table = c.table;
    // Exec's result serves as the new row's ID. BH is cut to 25 characters, while MC takes the
    // full case name.
    const std::string id =
        std::to_string(Exec("insert into " + table + " (BH,MC) values ('" +
                            ("guard-" + std::string(c.what)).substr(0, 25) + "','" + c.what + "')"));
    shown_.clear();
    // Without this first answer the later refusal would prove little, since the record might have
    // been in use before the referring row was stored.
    EXPECT_TRUE(EnsureRecordUnused(gateway(), c.field, id)) << c.what;
    EXPECT_TRUE(shown_.empty()) << c.what;

    std::string reference = c.reference;
    // Each reference must hold a "?": with none, find gives npos and replace throws. Only the
    // first one is filled in.
    reference.replace(reference.find('?'), 1, id);
    Exec(reference);
    EXPECT_FALSE(EnsureRecordUnused(gateway(), c.field, id)) << c.what;
    // The list was not cleared after the first call, so this also shows that the free answer added
    // no message.
    EXPECT_EQ(shown_, std::vector<std::string>{"此记录还有相关数据，不能删除或设置期初！"}) << c.what;
    EXPECT_EQ(Count(table + " where ID='" + id + "'"), 1) << c.what;
  }
}

// Covers the less obvious ways a record is named, together with near misses that must leave it
// free.
TEST_F(RecordGuardTest, CarriersMakersParentsOpenStockTakesStaffRecordsAndCatalogItemsHoldTheirRecord) {
  struct Case {
    const char* what;
    const char* table;
    const char* field;
    const char* reference;
    // False marks a row that holds the ID, or its digits, but must not keep the record.
    bool in_use;
  };
  // The near misses pair with rows that do count. A stock-take holds its warehouse while ZDYGID is
  // 0, not at 3; a dispatched order holds its store while JDYID is empty, not at 7. In the list
  // columns the separators matter. For ID 12, "|3|12|" contains "|12|" but "|129|" does not; "3 12
  // " gets a blank put in front and contains " 12 ", while "112 " does not.
  const Case cases[] = {
      {"carrier", "khsj", "DWID", "insert into wxsj (BH,BFHR) values ('G2','?')", true},
      {"brand maker", "khsj", "DWID", "insert into dqpp (BH,MC,DWID) values ('PG','品牌','?')", true},
      {"sub-card parent", "khsj", "DWID", "insert into khsj (BH,MC,ZMP) values ('DG','子卡','?')", true},
      {"old-parts warehouse of an order", "kfsj", "KFID", "insert into wxsj (BH,FPKFID) values ('G6','?')", true},
      {"second warehouse of an order", "kfsj", "KFID", "insert into wxsj (BH,TOKFID) values ('G7','?')", true},
      {"open stock-take", "kfsj", "KFID", "insert into kctz (BH,KFID,ZDYGID) values ('S1','?','0')", true},
      {"closed stock-take", "kfsj", "KFID", "insert into kctz (BH,KFID,ZDYGID) values ('S2','?','3')", false},
      {"counted part", "pjsj", "PJID", "insert into kctzmx (PJID,KFID,ZDYGID) values ('?','1','0')", true},
      {"store of staff", "mdxx", "MDID", "insert into ygsj (BH,MC,MDID) values ('YG','员工','?')", true},
      {"store of a partner", "mdxx", "MDID", "insert into khsj (BH,MC,MDID) values ('DM','客户','?')", true},
      {"staff who accepted an order", "ygsj", "YGID", "insert into wxsj (BH,JDYID) values ('G3','?')", true},
      {"keeper of a staff warehouse", "ygsj", "YGID", "insert into kfsj (BH,MC,SXYGID) values ('K1','库','?')", true},
      {"keeper of a warehouse", "ygsj", "YGID", "insert into kfsj (BH,MC,YGID) values ('K2','库','?')", true},
      {"store an order waits at", "mdxx", "MDID", "insert into wxsj (BH,PDBMID,JDYID) values ('G4','?','')", true},
      {"store an order was accepted at", "mdxx", "MDID",
       "insert into wxsj (BH,PDBMID,JDYID) values ('G5','?','7')", false},
      {"staff clocked in", "ygsj", "YGID", "insert into kqdk (YGID,RQ) values ('?','2026-12-01')", true},
      {"staff rewarded", "ygsj", "YGID", "insert into ygjlcf (YGID,JE) values ('?','20')", true},
      {"staff paid", "ygsj", "YGID", "insert into gzmx (DJID,YGID) values ('1','?')", true},
      {"message publisher", "ygsj", "YGID", "insert into xx (MC,YGID,SYGID) values ('m','?','')", true},
      {"message recipient", "ygsj", "YGID", "insert into xx (MC,YGID,SYGID) values ('m','0','|3|?|')", true},
      {"digits of another recipient", "ygsj", "YGID",
       "insert into xx (MC,YGID,SYGID) values ('m','0','|?9|')", false},
      {"contact card", "ygsj", "YGID", "insert into khlx (YGID,LB) values ('?','x')", true},
      {"complaint handler", "ygsj", "YGID", "insert into ts (BH,CLYGID) values ('T1','?')", true},
      {"complaint penalised", "ygsj", "YGID", "insert into ts (BH,CHYGID,CHMX) values ('T2','3 ? ','0 50 ')",
       true},
      {"digits of another penalised", "ygsj", "YGID", "insert into ts (BH,CHYGID) values ('T3','1? ')",
       false},
      {"brand of a model", "dqpp", "PPID", "insert into dqxh (BH,MC,PPID) values ('X1','型号','?')", true},
      {"brand of a service item", "dqpp", "PPID", "insert into fwxm (BH,MC,PPID) values ('F1','服务','?')",
       true},
      {"category of a repair item", "dqlb", "LBID", "insert into wxxm (BH,MC,LBID) values ('W1','维修','?')",
       true},
      {"category of a model", "dqlb", "LBID", "insert into dqxh (BH,MC,LBID) values ('X2','型号','?')", true},
      {"brand of a part", "dqpp", "PPID", "insert into pjsj (BH,MC,PPID) values ('J1','配件','?')", true},
      {"category of a part", "dqlb", "LBID", "insert into pjsj (BH,MC,LBID) values ('J2','配件','?')", true},
  };
  for (const Case& c : cases) {
    const std::string table = c.table;
    const std::string id =
        std::to_string(Exec("insert into " + table + " (BH,MC) values ('" +
                            ("only-" + std::string(c.what)).substr(0, 25) + "','" + c.what + "')"));
    std::string reference = c.reference;
    reference.replace(reference.find('?'), 1, id);
    // Here the referring row is stored before the guard is asked at all, so the one answer below
    // depends on that row.
    Exec(reference);
    shown_.clear();
    EXPECT_EQ(EnsureRecordUnused(gateway(), c.field, id), !c.in_use) << c.what;
    // A refusal must show exactly one message, and a free record must show none.
    EXPECT_EQ(shown_, c.in_use ? std::vector<std::string>{"此记录还有相关数据，不能删除或设置期初！"}
                               : std::vector<std::string>{})
        << c.what;
  }
}

// The use that another desk stores after the delete's question passed: the delete's own batch asks
// again and keeps the record; a record nobody names goes. One case per master record's own table.
TEST_F(RecordGuardTest, ADeleteAsksItsUseAgainInsideItsBatchAndKeepsARecordNamedMeanwhile) {
  struct Case {
    const char* what;
    // The enum tells DeleteUnusedRecord which table to delete from; name is the same table as text
    // for this test's own SQL. The two must agree in each case.
    GatewayTable table;
    const char* name;
    const char* field;
    const char* reference;  // stored between the question and the answer, "?" standing for the id
  };
  const Case cases[] = {
      {"part", GatewayTable::kPjsj, "pjsj", "PJID",
       "insert into wxmx (DJID,PJID,KFID,SL) values ('1','?','1','1')"},
      {"partner", GatewayTable::kKhsj, "khsj", "DWID",
       "insert into sfkmx (DJID,DWID,ZHID,JE) values ('1','?','7','5')"},
      {"warehouse", GatewayTable::kKfsj, "kfsj", "KFID",
       "insert into pjkc (PJID,KFID,Qty) values ('1','?','2')"},
      {"account", GatewayTable::kKjkm, "kjkm", "ZHID",
       "insert into djfygl (DJID,ZHID,JE) values ('1','?','5')"},
      {"staff", GatewayTable::kYgsj, "ygsj", "YGID", "insert into wxyg (DJID,YGID) values ('1','?')"},
      {"store", GatewayTable::kMdxx, "mdxx", "MDID",
       "insert into ygsj (BH,MC,MDID) values ('YM','员工','?')"},
      {"brand", GatewayTable::kDqpp, "dqpp", "PPID",
       "insert into pjsj (BH,MC,PPID) values ('JP','配件','?')"},
      {"category", GatewayTable::kDqlb, "dqlb", "LBID",
       "insert into dqxh (BH,MC,LBID) values ('XL','型号','?')"},
  };
  for (const Case& c : cases) {
    const std::string table = c.name;
    // Makes a fresh record of the case's table. Each case needs two, one that gets named and one
    // that stays free, and the prefix tells them apart.
    const auto make = [&](const char* prefix) {
      return Exec("insert into " + table + " (BH,MC) values ('" +
                  (prefix + std::string(c.what)).substr(0, 25) + "','" + c.what + "')");
    };
    const long long used = make("race-");
    // An assertion that ends the test, because the steps below only make sense if the question was
    // first answered with "unused".
    ASSERT_TRUE(EnsureRecordUnused(gateway(), c.field, std::to_string(used))) << c.what;
    std::string reference = c.reference;
    reference.replace(reference.find('?'), 1, std::to_string(used));
    // Plays the other desk: the use is stored after the question passed and before the delete is
    // sent.
    Exec(reference);
    // EnsureRecordUnused is not called again, so this refusal can only come from the statements
    // inside the delete's batch.
    EXPECT_EQ(DeleteUnusedRecord(gateway(), c.table, c.field, used), kRecordInUseText) << c.what;
    // The delete is the last statement of the batch, so a refusal before it leaves the record in
    // place.
    EXPECT_EQ(Count(table + " where ID='" + std::to_string(used) + "'"), 1) << c.what;

    // The counterpart: the same call with nothing naming the record must succeed, which shows that
    // the refusal above came from the reference.
    const long long unused = make("free-");
    EXPECT_EQ(DeleteUnusedRecord(gateway(), c.table, c.field, unused), "") << c.what;
    EXPECT_EQ(Count(table + " where ID='" + std::to_string(unused) + "'"), 0) << c.what;
    // Deleting the same ID again must report the record as gone and not pass as a success that
    // removed nothing.
    EXPECT_EQ(DeleteUnusedRecord(gateway(), c.table, c.field, unused), kRecordDeletedText) << c.what;
  }
  // An unknown field yields no refusal statements. The function takes that as a reason to return
  // before it builds a batch, so no delete goes out unguarded.
  EXPECT_EQ(DeleteUnusedRecord(gateway(), GatewayTable::kPjsj, "PJID='1' or 1", 1),
            "无效的字段名：PJID='1' or 1");
}

}  // namespace
}  // namespace vz
