#include "server/provisioning/default_rows.h"

#include <gtest/gtest.h>

#include <map>

#include "server/provisioning/testing/new_company.h"

namespace vz {
namespace {

using testing_support::NewCompanyTest;
using testing_support::Rows;
using testing_support::SelectRows;
using testing_support::Server;
using testing_support::Value;

using DefaultRowsTest = NewCompanyTest;

std::vector<std::string> Texts(const std::vector<std::optional<std::string>>& row) {
  std::vector<std::string> texts;
  for (const auto& value : row) texts.push_back(value.value_or("(NULL)"));
  return texts;
}

TEST_F(DefaultRowsTest, EveryTableHoldsItsRowCount) {
  const std::map<std::string, int> expected = {
      {"hfxx", 1}, {"jcxx", 4}, {"kfsj", 1},  {"mdxx", 1},   {"sysinfo", 24}, {"xt", 1},  {"ygsj", 1},
      {"ztk", 16}, {"klb", 42}, {"dylb", 23}, {"kjkm", 284}, {"zdylm", 328},  {"cd", 53},
  };
  for (const TableDefinition& table : CompanySchema()) {
    const std::string name(table.name);
    const auto it = expected.find(name);
    const std::string want = std::to_string(it == expected.end() ? 0 : it->second);
    EXPECT_EQ(Value(db_, "select count(*) from " + name), want) << name;
    if (it != expected.end()) {
      EXPECT_EQ(Value(db_, "select max(ID) from " + name), name == "dylb" ? "25" : want) << name;
    }
  }
}

TEST_F(DefaultRowsTest, SettingsRowsInTheirOrder) {
  struct SettingRow {
    const char *bh, *mc, *sz, *xs;
  };
  const SettingRow expected[] = {
      {"9998", "备件", "", "真"},
      {"9998", "货品", "", "真"},
      {"9998", "工具", "", "真"},
      {"9998", "其它", "", "真"},
      {"9997_01", "工单登记中维修项目和品牌挂勾", "假", "真"},
      {"9997_02", "工单登记中维修项目和类别挂勾", "假", "真"},
      {"9997_03", "工单登记中配件信息经过配件确认", "假", ""},
      {"9997_04", "工单登记中受理员不可选择（自动显示操作员工）", "假", "真"},
      {"9997_05", "工单登记中日期不可修改（双击后只能生成当前时间）", "假", "真"},
      {"9997_06", "工单登记中显示历史记录时模糊查询", "真", "真"},
      {"9997_07", "工单登记必须输入发件日期才能审核", "假", "真"},
      {"9997_08", "保修状态为<保内>时，启动多费用组合", "假", "假"},
      {"9997_09", "<收用户费>显示在服务反馈里", "真", "真"},
      {"9997_30", "借还件窗口员工不可选择（自动显示操作员工）", "假", "真"},
      {"9997_60", "禁止程序重复运行", "假", "真"},
      {"9997_61", "启用服务器时间", "假", "真"},
      {"9996_01", "是否启用保修提成方案", "真", "真"},
      {"9997_10", "预约到时弹出提示", "真", "真"},
      {"9996_05", "是否启用自定义1方案", "假", "真"},
      {"9996_06", "是否启用自定义2方案", "假", "真"},
      {"9997_70", "是否启用检查货品物料专用号是否重复", "假", "真"},
      {"9997_11", "派单弹出提醒", "假", "真"},  // "真" would switch every notice off in the clients
      {"9997_12", "客户信息不完整是否提示", "真", "真"},
  };
  const Rows rows = SelectRows(db_, "select ID, BH, MC, SZ, XS from sysinfo order by ID");
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(Texts(rows[0])[1], "9999");
  EXPECT_EQ(Texts(rows[0])[2], "");
  EXPECT_EQ(Texts(rows[0])[4], "真");
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    EXPECT_EQ(Texts(rows[i + 1]), (std::vector<std::string>{std::to_string(i + 2), e.bh, e.mc, e.sz, e.xs}));
  }
}

TEST_F(DefaultRowsTest, NoticesStayOnInANewDatabase) {
  // The clients read row 9997_11 as "every reminder off" while it holds "真".
  EXPECT_EQ(Value(db_, "select SZ from sysinfo where BH='9997_11'"), "假");
  EXPECT_EQ(Value(db_, "select ID from sysinfo where BH='9997_11'"), "23");
}

TEST_F(DefaultRowsTest, CompanyProfileIsTwentySevenPositionalValues) {
  const std::string profile = Value(db_, "select SZ from sysinfo where ID=1");
  const std::string separator = "┞";
  std::vector<std::string> values;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = profile.find(separator, start);
    values.push_back(profile.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + separator.size();
  }
  ASSERT_EQ(values.size(), 27u) << profile;
  const std::map<int, std::string> given = {
      {1, ""},
      {2, "上海"},
      {5, ""},
      {6, "服务业"},
      {7, "自定义"},
      {8, "10"},
      {9, "安装维修质量如何？使用情况如何？"},
      {10, "有无乱收费现象？服务质量如何？"},
      {11, "是否留下联系方法？"},
      {12, "4"},
      {13, "5"},
      {14, "服务条款"},
      {15, "2"},
      {16, "13"},
      {17, "D:/Vidazuro/backup"},
      {18, "假"},
      {19, ""},
      {20, "假"},
      {21, "真"},
      {22, "假"},
      {23, "100"},
      {24, ""},
      {25, "假"},
      {26, ""},
      {27, ""},
  };
  for (const auto& [position, value] : given)
    EXPECT_EQ(values[position - 1], value) << "position " << position;
  EXPECT_FALSE(values[2].empty()) << "contact person";
  EXPECT_EQ(values[3].size(), 11u) << values[3];
  EXPECT_EQ(values[3].find_first_not_of("0123456789"), std::string::npos) << values[3];
}

TEST_F(DefaultRowsTest, WorkOrderStatusesWithTheirColours) {
  const std::vector<std::vector<std::string>> named = {
      {"1", "待修", "14348239", "", "真", "真", "", "√"},
      {"2", "在修", "13281687", "5", "真", "真", "派工日期", "√"},
      {"5", "已完工", "33023", "10", "真", "真", "完工日期", "√"},
      {"6", "待结算", "5367794", "", "", "", "", "√"},
      {"7", "已交付", "16776960", "", "真", "假", "发件日期", "√"},
      {"9", "取消", "57472", "", "真", "真", "", "√"},
  };
  const Rows rows = SelectRows(db_, "select ID, MC, YS, BJSJ, XZ, XT, ZHSJ, APP, BZ from ztk order by ID");
  ASSERT_EQ(rows.size(), 16u);
  std::size_t next_named = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto row = Texts(rows[i]);
    EXPECT_EQ(row.back(), "(NULL)") << "BZ of " << row[0];
    row.pop_back();
    if (next_named < named.size() && named[next_named][0] == std::to_string(i + 1)) {
      EXPECT_EQ(row, named[next_named++]);
    } else {
      EXPECT_EQ(row, (std::vector<std::string>{std::to_string(i + 1), "", "0", "", "", "", "", ""}));
    }
  }
}

TEST_F(DefaultRowsTest, DictionaryWarehouseStoreTreeAndVersionRows) {
  const std::pair<std::string, Rows> cases[] = {
      {"select ID, isgroup, nodeid, MC, XS, BZ from hfxx", {{"1", "1", "7", "", "", std::nullopt}}},
      {"select ID, BM, MC, LBBM from jcxx order by ID",
       {{"1", "1001", "维修", "2020"},
        {"2", "1002", "安装", "2020"},
        {"3", "1003", "厂家派工", "2015"},
        {"4", "1004", "自接信息", "2015"}}},
      {"select ID, BH, MC, SX1, SX2, SXYGID, XS, BZ from kfsj",
       {{"1", "0001", "总仓库", "0", "0", "", "", std::nullopt}}},
      {"select ID, BH, MC, CSJE, BZ from mdxx", {{"1", "00001", "总店", std::nullopt, ""}}},
      {"select ID, XTM, XTBB, Build, XTRQ, YXRQ, BZ, DXBZ from xt",
       {{"1", "Vidazuro", "2.30", "18.0226", "2018-02-26", "2018-02-26", std::nullopt, ""}}},
  };
  for (const auto& [sql, expected] : cases) EXPECT_EQ(SelectRows(db_, sql), expected) << sql;
}

TEST_F(DefaultRowsTest, AdministratorCanLogInWithTheInitialPassword) {
  const Rows admin = SelectRows(db_, "select ID, BH, MC, MM, CZY, XS, YWY, XT, QX, MDID, TCID, LB from ygsj");
  ASSERT_EQ(admin.size(), 1u);
  EXPECT_EQ(admin[0], (std::vector<std::optional<std::string>>{"1", "000", "系统管理员", "946", "真", "假",
                                                               "假", "1", std::nullopt, "", "", ""}));
  EXPECT_EQ(Value(db_, "select ID from ygsj where BH='000' and MM='946' and CZY='真' and XS<>'真'"), "1");
}

// Default rows on a bare table, without a whole creation.
class DefaultRowsOnTableTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Server().ConnectRoot(root_)) << Server().problem();
    ASSERT_TRUE(root_.Execute("create database " + name_ + " default character set gbk")) << root_.error();
    ASSERT_TRUE(root_.Execute("use " + name_)) << root_.error();
  }
  void TearDown() override { (void)root_.Execute("drop database if exists " + name_); }

  void CreateTable(std::string_view name) {
    for (const TableDefinition& table : CompanySchema()) {
      if (table.name == name) {
        ASSERT_TRUE(root_.Execute(CreateTableStatement(table))) << root_.error();
      }
    }
  }

  MysqlConnection root_;
  std::string name_ = TestDatabaseServer::UniqueName("default_rows");
};

TEST_F(DefaultRowsOnTableTest, InitialPasswordFromTheSettingIsStoredVerbatim) {
  CreateTable("ygsj");
  std::string error;
  const std::string password = "9'4\\6\"x";
  DefaultRowOptions options;
  options.initial_password = password;
  ASSERT_TRUE(InsertDefaultRows(root_, "ygsj", options, error)) << error;
  EXPECT_EQ(Value(root_, "select MM from ygsj where ID=1"), password);
  EXPECT_EQ(Value(root_, "select count(*) from ygsj"), "1");
}

TEST_F(DefaultRowsOnTableTest, MissingTableFailsWithTheServersError) {
  std::string error;
  EXPECT_FALSE(InsertDefaultRows(root_, "ztk", {}, error));
  EXPECT_NE(error.find("doesn't exist"), std::string::npos) << error;
}

TEST_F(DefaultRowsOnTableTest, TableWithoutDefaultRowsGetsNone) {
  CreateTable("pic");
  std::string error;
  EXPECT_TRUE(InsertDefaultRows(root_, "pic", {}, error)) << error;
  EXPECT_EQ(Value(root_, "select count(*) from pic"), "0");
}

}  // namespace
}  // namespace vz
