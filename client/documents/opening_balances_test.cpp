// Accounts placed in the chart of accounts, and opening balances of a part, an account and a partner
// saved twice: the second save replaces what the first one wrote.
#include <gtest/gtest.h>

#include <chrono>

#include "client/documents/table_gateway.h"
#include "client/documents/testing/gateway_fixture.h"

namespace vz {
namespace {

Row Account(const std::string& code, const std::string& name, const std::string& place) {
  Row row;
  row.Set("BH", code);
  row.Set("MC", name);
  row.Set("FXMBH", place);
  return row;
}

class InsertAccountTest : public testing_support::GatewayFixture {};

TEST_F(InsertAccountTest, ChecksComeFirstAndSendNothing) {
  const int before = Count("kjkm");
  Row unnamed = Account("9001", "", "0");
  EXPECT_EQ(gateway().InsertAccount(unnamed), "您还没有输入名称，此项是必填项！");
  Row taken = Account("1001", "又一个现金", "0");
  EXPECT_EQ(gateway().InsertAccount(taken), "编号重复了，请修改！");
  EXPECT_EQ(Count("kjkm"), before);
}

TEST_F(InsertAccountTest, TheNewAccountTakesItsPlaceDirectionAndOrderInTheChart) {
  // Account 101 (payables, 贷方, PX 86) is a top account of the template chart.
  struct Case {
    const char* code;
    const char* place;  // FXMBH as the caller gives it
    const char* parent;
    const char* direction;
    const char* order;  // "" when the row keeps its own
  };
  const Case cases[] = {
      {"9101", "0", "0", "借方", ""},         // the top of the tree
      {"9102", "-101", "101", "贷方", "87"},  // under 101: its direction, its order + 1
      {"9103", "101", "0", "借方", ""},       // beside 101: 101's parent, the top
      {"9104", "99999", "", "借方", ""},      // beside an account that does not exist
  };
  for (const Case& c : cases) {
    Row row = Account(c.code, std::string("科目") + c.code, c.place);
    ASSERT_EQ(gateway().InsertAccount(row), "") << c.code;
    ASSERT_GT(row.GetID(), 0) << c.code;
    const std::string id = std::to_string(row.GetID());
    EXPECT_EQ(row.Get("XMBH"), id) << c.code;
    EXPECT_EQ(row.Get("FXMBH"), c.parent) << c.code;
    EXPECT_EQ(row.Get("FX"), c.direction) << c.code;
    EXPECT_EQ(row.Get("PX"), c.order) << c.code;
    EXPECT_EQ(Rows("kjkm", "BH,XMBH,FXMBH,FX", "ID='" + id + "'"),
              std::string(c.code) + "/" + id + "/" + c.parent + "/" + c.direction)
        << c.code;
  }
  // The new account's node code names it as the parent of the next one.
  const std::string parent = Value("select ID from kjkm where BH='9102'", "ID");
  Row child = Account("9105", "子科目", "-" + parent);
  ASSERT_EQ(gateway().InsertAccount(child), "");
  EXPECT_EQ(child.Get("FXMBH"), parent);
  EXPECT_EQ(child.Get("FX"), "贷方");
}

class OpeningBalanceTest : public testing_support::GatewayFixture {
 protected:
  static std::string Today() { return FormatDateText(std::chrono::system_clock::now(), 0); }
  // The item's opening as an editor reads it now (ID 0 when none).
  Row Shown(const std::string& where) { return gateway().FindOpeningBalance(" where " + where); }
  static Row Balance(std::initializer_list<std::pair<const char*, std::string>> fields) {
    Row row;
    for (const auto& [name, value] : fields) row.Set(name, value);
    return row;
  }
};

TEST_F(OpeningBalanceTest, APartsOpeningStockIsWrittenOnceAndReplacedBySavingAgain) {
  const std::string part = std::to_string(Exec("insert into pjsj (BH,MC) values ('QC-P','期初配件')"));
  const std::string store = std::to_string(Exec("insert into kfsj (BH,MC) values ('QC-K','期初仓')"));
  const std::string where = "PJID='" + part + "' and KFID='" + store + "'";
  struct Save {
    const char* quantity;
    const char* old_parts;
    const char* cost;
  };
  for (const Save& s : {Save{"5", "2", "3.5"}, Save{"8", "1", "4"}}) {
    Row row =
        Balance({{"PJID", part}, {"KFID", store}, {"SL", s.quantity}, {"JE", s.old_parts}, {"DJ", s.cost}});
    ASSERT_EQ(gateway().SaveOpeningBalance(row, Shown(where)), "");
    EXPECT_EQ(row.GetID(), 0);
    const std::string values = std::string(s.quantity) + "/" + s.old_parts + "/" + s.cost;
    EXPECT_EQ(Rows("pjkc", "Qty,JJSL,Price", where), values);
    EXPECT_EQ(Rows("qc", "SL,JE,DJ", where), values);
    EXPECT_EQ(Rows("wxmx", "KID,SL,RQ,DJID", where), std::string("25/") + s.quantity + "/" + Today() + "/qc");
  }
}

TEST_F(OpeningBalanceTest, AnAccountsOpeningBalanceSetsItsBalanceAndOneMoneyLine) {
  const std::string account =
      std::to_string(Exec("insert into kjkm (BH,MC,YE) values ('1001QC','期初账户','0')"));
  const std::string where = "ZHID='" + account + "'";
  struct Save {
    const char* amount;
    const char* type;
  };
  for (const Save& s : {Save{"100", "进"}, Save{"0", "出"}}) {
    Row row = Balance({{"ZHID", account}, {"SL", s.amount}});
    ASSERT_EQ(gateway().SaveOpeningBalance(row, Shown(where)), "");
    EXPECT_EQ(LeadingNumber(Value("select YE from kjkm where ID='" + account + "'", "YE")),
              LeadingNumber(s.amount));
    // DJID of sfkmx is a number column: the opening line has no document, 0.
    EXPECT_EQ(Rows("sfkmx", "KID,JE,RQ,DJID,TYPE,JSLB", where),
              std::string("25/") + s.amount + "/" + Today() + "/0/" + s.type + "/2");
    EXPECT_EQ(Rows("qc", "SL", where), s.amount);
  }
}

TEST_F(OpeningBalanceTest, APartnersRepeatedOpeningBalanceReplacesItsOpeningLine) {
  const std::string partner = std::to_string(Exec("insert into khsj (BH,MC) values ('QC-D','期初单位')"));
  const std::string where = "DWID='" + partner + "'";
  struct Save {
    const char* amount;
    std::string line;  // ZHID/KID/JE/RQ/DJID of the opening posting line; a payable's JE is its magnitude
  };
  for (const Save& s : {Save{"300", "19/25/300/" + Today() + "/qc"}, Save{"-50", "101/25/50/2000-01-01/qc"},
                        Save{"0", "101/25/0/2000-01-01/qc"}}) {
    Row row = Balance({{"DWID", partner}, {"SL", s.amount}});
    ASSERT_EQ(gateway().SaveOpeningBalance(row, Shown(where)), "");
    EXPECT_EQ(Value("select YE from khsj where ID='" + partner + "'", "YE"), s.amount);
    EXPECT_EQ(Rows("djfygl", "ZHID,KID,JE,RQ,DJID", where), s.line);
    EXPECT_EQ(Rows("qc", "SL", where), s.amount);
  }
}

// Two desks enter the opening of one partner: the later save, made against no opening or the one it
// read, is refused, stores nothing and leaves the other desk's opening, balance and posting line.
// The part or the warehouse another desk deleted while the editor was open: the opening is refused
// naming it, and no stock row, opening or opening line of nothing is stored.
TEST_F(OpeningBalanceTest, APartsOpeningIsRefusedWhenItsPartOrWarehouseWasDeletedMeanwhile) {
  struct Case {
    const char* deleted;  // the table another desk deletes from
    const char* kind;
  } cases[] = {{"pjsj", "配件"}, {"kfsj", "仓库"}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string tag = "QD" + std::to_string(++n);
    const std::string part =
        std::to_string(Exec("insert into pjsj (BH,MC) values ('" + tag + "P','期初删件')"));
    const std::string store =
        std::to_string(Exec("insert into kfsj (BH,MC) values ('" + tag + "K','期初删仓')"));
    const std::string where = "PJID='" + part + "' and KFID='" + store + "'";
    const Row shown = Shown(where);
    const std::string gone = std::string(c.deleted) == "pjsj" ? part : store;
    Exec("delete from " + std::string(c.deleted) + " where ID=" + gone);
    Row row = Balance({{"PJID", part}, {"KFID", store}, {"SL", "5"}, {"JE", "0"}, {"DJ", "2"}});
    EXPECT_EQ(gateway().SaveOpeningBalance(row, shown),
              std::string("此单据所选的") + c.kind + "【" + gone + "】已被删除，不能保存！")
        << c.deleted;
    EXPECT_EQ(Count("pjkc where " + where) + Count("qc where " + where) + Count("wxmx where " + where), 0)
        << c.deleted;
  }
}

TEST_F(OpeningBalanceTest, AnOpeningAnotherDeskSavedMeanwhileIsNotReplaced) {
  const std::string partner = std::to_string(Exec("insert into khsj (BH,MC) values ('QC-D2','两处单位')"));
  const std::string where = "DWID='" + partner + "'";
  const Row none_shown = Shown(where);
  ASSERT_EQ(none_shown.GetID(), 0);
  Row theirs = Balance({{"DWID", partner}, {"SL", "300"}});
  ASSERT_EQ(gateway().SaveOpeningBalance(theirs, none_shown), "");
  const Row their_shown = Shown(where);

  Row mine = Balance({{"DWID", partner}, {"SL", "120"}});
  EXPECT_EQ(gateway().SaveOpeningBalance(mine, none_shown), kOpeningMovedText);
  theirs = Balance({{"DWID", partner}, {"SL", "-40"}});
  ASSERT_EQ(gateway().SaveOpeningBalance(theirs, their_shown), "");
  EXPECT_EQ(gateway().SaveOpeningBalance(mine, their_shown), kOpeningMovedText);
  EXPECT_EQ(Value("select YE from khsj where ID='" + partner + "'", "YE"), "-40");
  EXPECT_EQ(Rows("qc", "SL", where), "-40");
  EXPECT_EQ(Rows("djfygl", "JE", where), "40");

  // Made against the opening as stored now, it goes.
  EXPECT_EQ(gateway().SaveOpeningBalance(mine, Shown(where)), "");
  EXPECT_EQ(Value("select YE from khsj where ID='" + partner + "'", "YE"), "120");
  EXPECT_EQ(Rows("qc", "SL", where), "120");
}

TEST_F(OpeningBalanceTest, ThePartComesFirstAndNothingSelectedIsRefused) {
  const std::string part = std::to_string(Exec("insert into pjsj (BH,MC) values ('QC-P2','配件二')"));
  Row both = Balance({{"PJID", part}, {"KFID", "1"}, {"ZHID", "1"}, {"SL", "3"}});
  ASSERT_EQ(gateway().SaveOpeningBalance(both, Row()), "");
  EXPECT_EQ(Rows("pjkc", "Qty", "PJID='" + part + "'"), "3");
  EXPECT_EQ(Count("sfkmx where ZHID='1' and KID='25'"), 0);

  const int before = Count("qc");
  Row none = Balance({{"SL", "3"}, {"PJID", "0"}, {"DWID", "abc"}});
  EXPECT_EQ(gateway().SaveOpeningBalance(none, Row()), "没有选择项！");
  EXPECT_EQ(Count("qc"), before);
}

}  // namespace
}  // namespace vz
