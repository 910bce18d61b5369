// The import kinds' field sets taken from the built-in layouts, and the pairing rules: one field per
// row and one row per field, pairing by equal names, and the pairing templates' text both ways.
#include "client/admin/import_pairing.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

std::string NamesAndCaptions(const ImportFieldSet& fields) {
  std::string text;
  for (int number = 1; number <= fields.Count(); ++number) {
    text += (text.empty() ? "" : ", ") + fields.Name(number) + " " + fields.Caption(number);
  }
  return text;
}

// Whole lists are compared because a field's number is its place in them: a layout change that
// adds or moves a field shifts the numbers after it.
TEST(ImportFieldSetTest, EachKindOffersItsPairableFieldsInLayoutOrder) {
  const struct {
    const char* table;
    const char* fields;
  } cases[] = {
      {"wxsj",
       "CPBH 厂派编号, DJLX 单据类型, XXLY 信息来源, HHZT 工单状态, DWID 客户名称, YZBM 联系人, GDDH 电话1, "
       "YDDH 电话2, KHLX 客户类型, LXDZ 地址, FWLX 服务类型, DQPP 品牌, DQLB 类别, DQXH 型号, JH1 机号1, "
       "JH2 机号2, YSFY 预算费用, GJRQ 购买时间, GMSD 购买商店, FPHM 发票号码, BX 保修, BXKH 保修证号, FJ "
       "附件, "
       "JQWG 机器外观, GZCXQK 故障情况, BXGZ 报修故障, RQ 接机日期, PGRQ 派工日期, YYRQ 预约日期, JSFS "
       "结算方式, "
       "CLJG 处理结果, WGRQ 完工日期, GZYY 故障原因, YHYJ 用户意见, WXCS 维修措施, HJJE 收费金额, YYWH "
       "元件位号, "
       "JCF 检查费, CQYY 超期原因, ZDY1 自定义1, ZDY2 自定义2, ZDY3 自定义3, KF 服务进度, WXYXM 维修员姓名, "
       "WXYTC 维修员提成, WXYQTTC 维修员其它提成, WXYGH APP维修确认时间, GZYYBH APP上门时间, WXCSBH "
       "定位地址, "
       "BZ 维修备注, JFFS 交付方式, JFSM 交付说明, FJRQ 发件日期, FJPH 发件票号, HFSJ 回访时间, HFRY "
       "回访人员, "
       "HFJG 回访结果, HFXS 回访形式, HFNR 回访内容, BFHR 被回访人, HFSM 回访说明, WXBX 维修保修, DQCS "
       "电器参数表, "
       "YHJS 用户结算金额, SHRQ 审核日期, YHHJ 用户合计, CJHJ 厂家合计, ZDYG 制单员工, ZDRQ 制单日期, SHYG "
       "审核员工, "
       "SH 审核"},
      {"pjsj",
       "PJCB 厂家编号, MC 货品物料名称, XH 型号, GG 规格, JLDW 单位, PJDJ 等级, SYJX 适用机型, BXQ 保修期, "
       "JHJ 进货价, WXJ 维修价, XSJ 销售价, ZXKC 最小库存, ZDKC 最大库存, HW 货位, BZ 备注"},
      {"wxxm", "MC 名称, BZ 备注"},
      {"khsj",
       "MC 单位名称, LXR 联系人, GDDH 电话, YDDH 电话2, LXDZ 地址, CZ 传真, YZBM 邮编, DZYJ Email, WZ 网址, "
       "QQ QQ号, DJ 单位类型, KHYH 开户银行, YHZH 银行帐号, ZH 帐户"},
      {"fwxm", "MC 名称, JE 金额, FWTC 提成金额"},
      {"dqxh", "MC 名称, BZ 备注"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    ImportFieldSet fields;
    fields.Prepare(c.table);
    EXPECT_EQ(NamesAndCaptions(fields), c.fields);
    EXPECT_EQ(fields.FreeFields().size(), std::size_t(fields.Count())) << "a fresh set has every field free";
  }
  ImportFieldSet work_orders;
  work_orders.Prepare("wxsj");
  EXPECT_EQ(work_orders.Count(), 71);
  ImportFieldSet unknown;
  // This table is none of the six kinds, so Prepare returns with the names already cleared.
  unknown.Prepare("ygsj");
  EXPECT_EQ(unknown.Count(), 0);
}

class ImportPairingTest : public ::testing::Test {
 protected:
  void SetUp() override { pairing_.fields().Prepare("wxxm"); }  // 1 MC 名称, 2 BZ 备注
  // Writes each row as its caption, a "+" when ticked, and its number, so "[0]" is a row not
  // paired since the columns were set and "[-1]" one that was unpaired.
  std::string Captions() const {
    std::string text;
    for (const PairingRow& row : pairing_.rows()) {
      text += "[" + row.caption + (row.ticked ? "+" : "") + std::to_string(row.number) + "]";
    }
    return text;
  }
  ImportPairing pairing_;
};

TEST_F(ImportPairingTest, APairedFieldIsTakenUntilItsRowIsUnpaired) {
  pairing_.SetColumns({"甲", "乙"});
  ASSERT_TRUE(pairing_.Pair(0, 1));
  EXPECT_EQ(pairing_.fields().FreeFields(), std::vector<int>{2});
  EXPECT_EQ(Captions(), "[名称+1][0]");
  EXPECT_FALSE(pairing_.Unpair(1)) << "an unpaired row holds no field";
  EXPECT_FALSE(pairing_.Pair(1, 3)) << "no field 3";
  ASSERT_TRUE(pairing_.Unpair(0));
  EXPECT_EQ(Captions(), "[-1][0]");
  EXPECT_EQ(pairing_.fields().FreeFields(), (std::vector<int>{1, 2}));
  EXPECT_FALSE(pairing_.HasPairing());

  // Field 2 is taken again so that SetColumns has a mark to release and not just rows to replace.
  ASSERT_TRUE(pairing_.Pair(1, 2));
  pairing_.SetColumns({"甲", "乙", "丙"});
  EXPECT_EQ(Captions(), "[0][0][0]") << "fetching the columns again leaves no pairing";
  EXPECT_EQ(pairing_.fields().FreeFields(), (std::vector<int>{1, 2}));
}

TEST_F(ImportPairingTest, SameNamesPairEachFreeFieldOnceAndSkipFieldsPairedBeforeThePress) {
  pairing_.SetColumns({"名称", "名称", "备注", "其它"});
  pairing_.PairSameNames();
  EXPECT_EQ(Captions(), "[名称+1][0][备注+2][0]") << "two equal titles pair one field";

  // 备注 was paired when the button was pressed: it is unpaired and not offered in this press.
  pairing_.PairSameNames();
  // Both fields were taken when the candidates were gathered, so that list was empty and the loop
  // only unpaired rows 0 and 2; rows 1 and 3 never held a field and keep 0.
  EXPECT_EQ(Captions(), "[-1][0][-1][0]");
  pairing_.PairSameNames();
  EXPECT_EQ(Captions(), "[名称+1][0][备注+2][0]") << "the next press offers the skipped fields again";

  ImportPairing orders;
  orders.fields().Prepare("wxsj");
  // "客户" is only the beginning of the caption "客户名称", so its row must stay unpaired.
  orders.SetColumns({"客户名称", "客户", "电话1"});
  orders.PairSameNames();
  ASSERT_TRUE(orders.rows()[0].ticked);
  EXPECT_EQ(orders.fields().Name(orders.rows()[0].number), "DWID");
  EXPECT_FALSE(orders.rows()[1].ticked) << "only an exact caption pairs";
  EXPECT_EQ(orders.fields().Name(orders.rows()[2].number), "GDDH");
}

TEST_F(ImportPairingTest, TemplatesNameTitlesAndCaptionsAndPairOnlyWhatTheSheetAndSetHold) {
  pairing_.SetColumns({"项目", "", "说明", "项目"});
  ASSERT_TRUE(pairing_.Pair(1, 1));  // a column without a title is left out of the template
  ASSERT_TRUE(pairing_.Pair(2, 2));
  EXPECT_EQ(pairing_.TemplateText(), "</>说明->备注");
  // Field 1 has to be freed before row 0 takes it; this also leaves row 1 at -1, which the later
  // expectations show.
  ASSERT_TRUE(pairing_.Unpair(1));
  ASSERT_TRUE(pairing_.Pair(0, 1));
  EXPECT_EQ(pairing_.TemplateText(), "</>项目->名称</>说明->备注");

  // The first piece pairs row 0 with field 1. No row is titled 缺少, and 金额 is no caption of this
  // set, so FindByCaption gives 0 and row 2 stays at -1. Row 3 is titled 项目 too but is not
  // reached, and keeps 0.
  pairing_.ApplyTemplate("</>项目->名称</>缺少->备注</>说明->金额");
  EXPECT_EQ(Captions(), "[名称+1][-1][-1][0]")
      << "every pairing cleared first; of two equal titles only the first; unknown titles and captions "
         "pair nothing";
  pairing_.ApplyTemplate("");
  EXPECT_EQ(Captions(), "[-1][-1][-1][0]");
  EXPECT_EQ(pairing_.fields().FreeFields(), (std::vector<int>{1, 2}));
  // The first piece gives field 1 to row 2. The second finds row 0, but the field is taken by
  // then, and the search ends there without trying row 3.
  pairing_.ApplyTemplate("</>说明->名称</>项目->名称");
  EXPECT_EQ(Captions(), "[-1][-1][名称+1][0]") << "a field already given stays with the first piece";
}

}  // namespace
}  // namespace vz
