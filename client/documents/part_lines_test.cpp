// Part lines against the host: picked parts into the lines grid (duplicates refused, quantities,
// settlement, references of taken-over lines), every price kind's unit price and the price menu.
#include "client/documents/part_lines.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "client/documents/testing/document_service_fixture.h"
#include "common/ini_file.h"

namespace vz {
namespace {

class PartLinesOnHost : public testing_support::DocumentServiceFixture {
 protected:
  static void SetUpTestSuite() {
    DocumentServiceFixture::SetUpTestSuite();
    if (!service_) return;
    part_ = Exec("insert into pjsj (BH,MC,XH,JHJ,XSJ,WXJ) values ('PL-1','价格件','X1','11','13','14')");
    other_ = Exec("insert into pjsj (BH,MC,XH,JHJ,XSJ,WXJ) values ('PL-2','第二件','X2','21','23','24')");
    third_ = Exec("insert into pjsj (BH,MC,XH) values ('PL-3','第三件','X3')");
    warehouse_ = MakeWarehouse("价格仓");
    const long long first_warehouse = MakeWarehouse("价格仓0");
    SetStock(first_warehouse, part_, 1, 7.5);
    SetStock(warehouse_, part_, 1, 9.5);
    // Lines of kinds 1, 2, 3 for partner 8 and others, the latest by RQ last.
    for (const auto& [kind, partner, date, price] :
         std::vector<std::tuple<int, int, std::string, std::string>>{{2, 8, "2024-01-01", "31"},
                                                                     {2, 9, "2024-03-01", "32"},
                                                                     {3, 8, "2024-01-01", "33"},
                                                                     {3, 8, "2024-02-01", "34"},
                                                                     {3, 9, "2024-04-01", "35"},
                                                                     {1, 8, "2024-02-01", "36"}})
      Exec("insert into wxmx (PJID,KID,DWID,RQ,DJ) values ('" + std::to_string(part_) + "','" +
           std::to_string(kind) + "','" + std::to_string(partner) + "','" + date + "','" + price + "')");
  }
  void SetUp() override {
    DocumentServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    habits_path_ =
        std::filesystem::temp_directory_path() / ("vz_part_lines_" + std::to_string(::getpid()) + ".ini");
    std::filesystem::remove(habits_path_);
  }
  void TearDown() override { std::filesystem::remove(habits_path_); }

  static LinesGrid Grid() {
    LinesGrid grid;
    grid.columns = {"BH", "MC", "SL", "DJ", "JE", "ZT"};
    grid.rows = {std::vector<std::string>(8), std::vector<std::string>(8)};
    grid.current_row = 1;
    grid.references = {""};
    return grid;
  }
  static std::string Ids(std::initializer_list<long long> ids) {
    std::string text;
    for (long long id : ids) text += std::to_string(id) + "|";
    return text;
  }

  static inline long long part_ = 0, other_ = 0, third_ = 0, warehouse_ = 0;
  std::filesystem::path habits_path_;
};

TEST_F(PartLinesOnHost, EachPriceKindProposesItsUnitPrice) {
  const IniFile habits(habits_path_.string());
  const std::string part = std::to_string(part_);
  struct Case {
    std::string key, kind, partner, warehouse, price;
  };
  const Case cases[] = {{"p1", "3", "8", std::to_string(warehouse_), "9.5"},
                        {"p1", "3", "8", "", "7.5"},
                        {"p2", "3", "8", "", "11"},
                        {"p3", "3", "8", "", "13"},
                        {"p4", "3", "8", "", "14"},
                        // p5 to p7 take the calling kind and partner, not kinds 2, 3 and 1.
                        {"p5", "3", "8", "", "34"},
                        {"p6", "3", "8", "", "34"},
                        {"p7", "3", "8", "", "34"},
                        {"p5", "2", "9", "", "32"},
                        {"p8", "3", "8", "", "32"},
                        {"p9", "1", "8", "", "35"},
                        {"p10", "3", "8", "", "36"},
                        {"p11", "3", "8", "", ""},
                        {"", "3", "8", "", ""},
                        // A partner text that is no number finds no line, and changes no SQL.
                        {"p5", "3", "8' or '1'='1", "", "34"}};
  for (const Case& c : cases) {
    const std::string price =
        GetSmartUnitPrice(*service_, c.key, {c.partner, part, c.kind, c.warehouse}, &habits);
    EXPECT_EQ(LeadingNumber(price), LeadingNumber(c.price)) << c.key << " kind " << c.kind;
    EXPECT_EQ(price.empty(), c.price.empty()) << c.key;
  }
  ASSERT_TRUE(habits.Write("单价名称", "1", "p4"));
  EXPECT_EQ(LeadingNumber(GetSmartUnitPrice(*service_, "", {"8", part, "1", ""}, &habits)), 14);
}

TEST_F(PartLinesOnHost, PickedPartsFillTheFreeLineAndAddLinesAfterIt) {
  const IniFile habits(habits_path_.string());
  ASSERT_TRUE(habits.Write("单价名称", "1", "p4"));
  LinesGrid grid = Grid();
  PartLinesRequest request;
  request.ids = "|" + Ids({part_, other_, third_});
  request.kind_id = "1";
  request.settlement = true;
  request.warranty_state = "保内";
  EXPECT_EQ(AddPartLinesToGrid(*service_, request, grid, &habits), "");
  ASSERT_EQ(grid.LastRow(), 4);
  EXPECT_EQ(grid.rows[1][2], "价格件");
  EXPECT_EQ(grid.rows[1][3], "1");
  EXPECT_EQ(LeadingNumber(grid.rows[1][4]), 14);
  EXPECT_EQ(grid.rows[1][5], "14");
  EXPECT_EQ(grid.rows[1][6], "厂家结算");
  EXPECT_EQ(grid.rows[1][7], std::to_string(part_));
  EXPECT_EQ(grid.rows[2][7], std::to_string(other_));
  EXPECT_EQ(grid.rows[3][7], std::to_string(third_));
  EXPECT_EQ(grid.rows[3][4], "");  // no WXJ: no unit price
  EXPECT_FALSE(grid.IsTaken(4));   // the grid ends with a free line
  EXPECT_EQ(grid.references.size(), 4u);

  request.warranty_state = "过保";
  request.settlement = true;
  LinesGrid user = Grid();
  request.ids = Ids({part_});
  EXPECT_EQ(AddPartLinesToGrid(*service_, request, user, &habits), "");
  EXPECT_EQ(user.rows[1][6], "用户结算");
}

TEST_F(PartLinesOnHost, PartsTheGridHoldsAreRefusedWithACount) {
  LinesGrid grid = Grid();
  grid.rows[1] = {"", "PL-1", "价格件", "2", "", "", "", std::to_string(part_)};
  PartLinesRequest request;
  request.ids = Ids({part_, other_});
  EXPECT_EQ(AddPartLinesToGrid(*service_, request, grid, nullptr), "数据不能重复加入，已过滤重复信息：1 条");
  ASSERT_EQ(grid.LastRow(), 3);
  EXPECT_EQ(grid.rows[1][3], "2");  // the held line keeps its quantity
  EXPECT_EQ(grid.rows[2][7], std::to_string(other_));
  EXPECT_FALSE(grid.IsTaken(3));

  // Overwriting a taken line adds one to its own quantity.
  LinesGrid taken = Grid();
  taken.rows[1] = {"", "", "", "4", "", "", "", "999999"};
  request.ids = Ids({part_});
  request.overwrite = true;
  EXPECT_EQ(AddPartLinesToGrid(*service_, request, taken, nullptr), "");
  EXPECT_EQ(taken.rows[1][3], "5");
  EXPECT_EQ(taken.rows[1][7], std::to_string(part_));
}

TEST_F(PartLinesOnHost, TakenOverLinesKeepTheirSourceAndRemainingQuantity) {
  const long long head = Exec("insert into wxsj (BH,KID) values ('PL-SRC','2')");
  const long long source = Exec("insert into wxmx (DJID,PJID,XSL,TYSL,KID) values ('" + std::to_string(head) +
                                "','" + std::to_string(other_) + "','5','-2','2')");
  LinesGrid grid = Grid();
  PartLinesRequest request;
  request.ids = Ids({source});
  request.base_select =
      " select  wxsj.BH as wxsjbh,wxmx.PJID,wxmx.XSL,wxmx.TYSL,wxmx.ID as wxmxid,pjsj.* from ((wxsj join "
      "wxmx on "
      "wxsj.id = wxmx.DJID) join pjsj on pjsj.id=wxmx.pjid)  ";
  EXPECT_EQ(AddPartLinesToGrid(*service_, request, grid, nullptr), "");
  EXPECT_EQ(grid.rows[1][3], "3");
  EXPECT_EQ(grid.rows[1][2], "第二件");
  ASSERT_GE(grid.references.size(), 1u);
  // The source line, with what others had taken from it as the pick read it.
  const SourceReference reference = ParseSourceReference(grid.references[0]);
  EXPECT_EQ(reference.line_id, std::to_string(source));
  EXPECT_EQ(reference.taken_shown, std::optional<std::string>("-2"));
  EXPECT_EQ(ParseSourceReference(std::to_string(source)).taken_shown, std::nullopt)
      << "a row shown from a stored line names its source alone";
}

TEST(PriceMenu, ListsTheEnabledKindsAndMarksTheCurrentOne) {
  EXPECT_EQ(BuildPriceMenuHtml("{P:{p1:{v:1},p2:{v:0},p3:{v:1}}}", "p3"),
            "价格选择：<br><br><hr color=red><br>"
            "<a event=p1>    库存成本价</a><br><br>"
            "<a event=p3>√  设置销售单价</a><br><br>"
            "<hr color=red><br><a event=刷新全部单价>   刷新全部单价</a><br>");
  EXPECT_EQ(
      BuildPriceMenuHtml("not json {", "p1"),
      "价格选择：<br><br><hr color=red><br><hr color=red><br><a event=刷新全部单价>   刷新全部单价</a><br>");
}

// A line keeps its part only while it shows that part's code; the first line that does not is named.
TEST_F(PartLinesOnHost, ALineShowingAnotherCodeThanItsPartsIsRefusedNamingTheLine) {
  const long long part = MakePart("CODE-1");
  const long long other = MakePart("CODE-2");
  EXPECT_EQ(RefusedPartCodes(*service_, {{1, " CODE-1 ", part}, {2, "CODE-2", other}}), "");
  EXPECT_EQ(RefusedPartCodes(*service_, {{1, "CODE-1", part}, {2, "NOPE-1", other}}),
            "第2行：编号 “NOPE-1” 不是该行货品的编号，请从列表中选择！");
  EXPECT_EQ(RefusedPartCodes(*service_, {{3, "CODE-2", part}}),
            "第3行：编号 “CODE-2” 不是该行货品的编号，请从列表中选择！");
  // A part deleted meanwhile is left to the save's hold, which names it.
  EXPECT_EQ(RefusedPartCodes(*service_, {{4, "GONE", 999999}}), "");
  EXPECT_EQ(RefusedPartCodes(*service_, {}), "");
}

// The maker's code a line shows is checked like our own: one typed over it that is not the line's
// part's is refused naming the line and the column, the line's own (or none, as stored) passes.
TEST_F(PartLinesOnHost, ALineShowingAnotherMakerCodeThanItsPartsIsRefusedNamingTheColumn) {
  const long long part = Exec("insert into pjsj (BH,MC,PJCB) values ('MK-1','厂码件','FAC-1')");
  const long long plain = Exec("insert into pjsj (BH,MC,PJCB) values ('MK-2','无厂码件','')");
  struct Case {
    ShownPartLine line;
    std::string refusal;
  } const cases[] = {
      {{1, "FAC-1", part, "PJCB", "厂家编号"}, ""},
      {{2, "", plain, "PJCB", "厂家编号"}, ""},
      {{3, "FAC-9", part, "PJCB", "厂家编号"},
       "第3行：厂家编号 “FAC-9” 不是该行货品的厂家编号，请从列表中选择！"},
      {{4, "FAC-1", plain, "PJCB", "厂家编号"},
       "第4行：厂家编号 “FAC-1” 不是该行货品的厂家编号，请从列表中选择！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.row);
    EXPECT_EQ(RefusedPartCodes(*service_, {c.line}), c.refusal);
  }
}

}  // namespace
}  // namespace vz
