// Next codes of new master records and filled numbering patterns.
#include "client/documents/record_numbering.h"

#include <gtest/gtest.h>

#include "client/documents/testing/gateway_fixture.h"

namespace vz {
namespace {

using namespace std::chrono;

// Month and day have one digit each, so "MM" and "M" give different texts, "03" and "3".
constexpr year_month_day kDay{year(2024), month(3), day(5)};

TEST(FormatCodeFromPatternTest, FillsDatePlaceholdersAndTheBracketedCounter) {
  struct Case {
    const char* pattern;
    const char* prefix;
    long long running;
    int fill;
    const char* code;
  };
  // Besides the usual pattern, the cases cover a counter switched off (the bracket stays as text),
  // lower-case placeholders, a counter wider than its bracket, and text behind the bracket.
  const Case cases[] = {
      {"YYMMDD-[000000]", "WX", 41, 1, "WX240305-000042"},
      {"YYMMDD-[000000]", "WX", 41, 0, "WX240305-[000000]"},
      {"[0000]-yyyy", "", 7, 1, "0008-2024"},
      {"[00]", "", 456, 1, "457"},
      {"A[000]B", "", 7, 1, "A008B"},
      {"yyyy.m.d-", "K", 0, 1, "K2024.3.5-"},  // no brackets: no counter
      {"-[000000]", "DW", 0, 1, "DW-000001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatCodeFromPattern(c.pattern, c.prefix, c.running, c.fill, kDay), c.code) << c.pattern;
  }
}

TEST(NextRecordCodeOffline, AnUnknownTableIsRefusedBeforeAnythingIsSent) {
  // Not connected: anything sent would come back as the link's error instead.
  DataClient client("/nonexistent/sys_gsgl.ini");
  TableGateway gateway(client);
  // The first entry begins with a served table's name, so it is refused only if the whole text has
  // to match.
  for (const char* table : {"khsj where 1=1", "wxsj", "ldrz", ""}) {
    EXPECT_EQ(NextRecordCode(gateway, table, "DW", kDay), std::string("error:无效的表名：") + table) << table;
  }
  // The upper-case name is accepted: the answer is the link's error, which comes after the table
  // check.
  EXPECT_EQ(NextRecordCode(gateway, "KHSJ", "DW", kDay), "error:服务器未连接！");
}

class NextRecordCodeTest : public testing_support::GatewayFixture {};

TEST_F(NextRecordCodeTest, TheLastCodeOfTheTablePlusOneKeepsItsWidth) {
  // This has to run before the inserts below, while the table has no rows.
  EXPECT_EQ(NextRecordCode(gateway(), "wxxm", "DW", kDay), "DW-0001");  // an empty table
  struct Case {
    const char* last;
    const char* next;
  };
  for (const Case& c : {Case{"DW-0099", "DW-0100"}, Case{"DW-9999", "DW-10000"}, Case{"ABC", "ABC1"},
                        Case{"X000000000000005", "X00000000006"}}) {
    // Each insert becomes the newest row, so the codes of earlier rounds do not count, even where
    // they are higher.
    Exec(std::string("insert into wxxm (BH,MC) values ('") + c.last + "','项目')");
    EXPECT_EQ(NextRecordCode(gateway(), "wxxm", "DW", kDay), c.next) << c.last;
  }
}

TEST_F(NextRecordCodeTest, WithoutAPrefixTheKindsPatternGivesTheCode) {
  EXPECT_EQ(NextRecordCode(gateway(), "kfsj", "", kDay), "KF-0001");
  // NO holds the last number used, so 41 leads to 42. The update leaves DM alone, and the prefix
  // "KF" stays.
  Exec("update klb set NO=41,BMFS='YYMMDD-[000000]' where KMC='kfsj'");
  EXPECT_EQ(NextRecordCode(gateway(), "kfsj", "", kDay), "KF240305-000042");
  // A table whose kind is not in the kinds table: no rule applies.
  EXPECT_EQ(NextRecordCode(gateway(), "dqpp", "", kDay), "");
}

}  // namespace
}  // namespace vz
