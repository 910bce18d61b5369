#include "server/provisioning/database_schema.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

// Table names in creation order with their column counts (ID included), as the schema tables state
// them: a column lost or doubled in the definition shows up here. The part lines carry two columns of
// our own besides: what each moved in stock (KCSL) and an intake line's order line (GDMXID); a work
// order's shipment is a table of our own (wxhy).
TEST(CompanySchemaTest, HasEveryTableInCreationOrderWithItsColumnCount) {
  const struct {
    const char* name;
    std::size_t columns;
  } expected[] = {
      {"cd", 11},     {"cg_djfygl", 18}, {"cg_sfkmx", 18}, {"cgmx", 21},   {"cjjs", 19},  {"czjl", 6},
      {"djfygl", 18}, {"dqlb", 11},      {"dqpp", 12},     {"dqxh", 21},   {"dxsj", 15},  {"dygxb", 14},
      {"dylb", 14},   {"fwxm", 11},      {"gzmx", 20},     {"hfmx", 7},    {"hfxx", 12},  {"jcxx", 11},
      {"jggl", 16},   {"kctzmx", 14},    {"kctz", 21},     {"kfsj", 13},   {"khlbsj", 6}, {"khlx", 18},
      {"khsj", 41},   {"kjkm", 13},      {"klb", 14},      {"kqdk", 13},   {"kqsz", 6},   {"ldrz", 13},
      {"mdxx", 11},   {"pic", 8},        {"pjkc", 9},      {"pjlbsj", 5},  {"pjsj", 38},  {"qc", 15},
      {"sfkmx", 19},  {"sysinfo", 5},    {"tcgs", 8},      {"tctx", 17},   {"ts", 33},    {"wxfwxm", 12},
      {"wxhy", 7},    {"wxmx", 51},      {"wxsj", 140},    {"wxxm", 13},   {"wxyg", 12},  {"wxzl", 15},
      {"xt", 8},      {"xx", 12},        {"ygjlcf", 11},   {"ygpjkc", 10}, {"ygsj", 36},  {"yzmx", 11},
      {"zdylm", 13},  {"ztk", 13},
  };
  const auto schema = CompanySchema();
  ASSERT_EQ(schema.size(), std::size(expected));
  for (std::size_t i = 0; i < schema.size(); ++i) {
    EXPECT_EQ(schema[i].name, expected[i].name) << "position " << i;
    EXPECT_EQ(schema[i].columns.size() + 1, expected[i].columns) << expected[i].name;
  }
}

TEST(CompanySchemaTest, StatementsTakeTheFormTheSystemRuns) {
  const auto find = [](std::string_view name) {
    for (const TableDefinition& table : CompanySchema()) {
      if (table.name == name) return table;
    }
    ADD_FAILURE() << "no table " << name;
    return TableDefinition{};
  };
  EXPECT_EQ(
      CreateTableStatement(find("kqsz")),
      "create table kqsz(ID int auto_increment primary key,MC varchar(25) default '',RQ varchar(25) default "
      "'',"
      "RQ1 varchar(25) default '',YCSJ varchar(25) default '',LX varchar(25) default '')engine=innodb;");
  EXPECT_EQ(CreateIndexStatement(find("sfkmx")),
            " ALTER TABLE sfkmx ADD INDEX sfkdid (SFKDID,DJID,DWID,ZHID)");
  EXPECT_EQ(CreateIndexStatement(find("cg_sfkmx")), "");
  EXPECT_EQ(ColumnDefinitionText(find("cg_sfkmx").columns.back()), "ZHID INT default 0");
  EXPECT_EQ(ColumnDefinitionText(find("yzmx").columns[8]), "sm varchar(150) default ''");
}

}  // namespace
}  // namespace vz
