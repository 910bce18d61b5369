// The built-in layout texts read back, the relaxed reader, and the layouts composed from the texts:
// the work-order columns, the table column sets and each document kind's derived layout.
#include "client/documents/layout_defaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/documents/layout_defaults_data.h"
#include "client/documents/layout_text.h"
#include "common/json_object.h"
#include "common/kind_cost_rule.h"
#include "common/kind_layout_data.h"
#include "common/row.h"

namespace vz {
namespace {

// Reports a failed parse with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The calling test therefore goes on with whatever the object holds; the failure message
// quotes at most the first 80 bytes of the text.
JsonObject Parsed(std::string_view text) {
  JsonObject json;
  EXPECT_TRUE(ParseLayoutText(text, json)) << text.substr(0, 80);
  return json;
}

// Joins the member names at `path` with single spaces in stored order, so one string comparison
// checks presence, absence and order together. An empty path lists the top-level members; in the
// base layout those are "n c idate itype C H F L R B P".
std::string Names(const JsonObject& json, std::string_view path) {
  std::string joined;
  for (const std::string& name : json.GetMemberNames(path)) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

// Goes through the table entry by entry, so a new data file is covered as soon as it has its
// BuiltInLayout entry.
TEST(LayoutDefaultsTest, EveryBuiltInTextReadsBackAndSurvivesSerialisation) {
  const auto& layouts = BuiltInLayouts();
  // The texts come from two embedded arrays, the desk's own and the ones shared with the host, so
  // the table must be as long as both together. ASSERT stops here because the loop would otherwise
  // pass without having looked at the forgotten file.
  ASSERT_EQ(layouts.size(), std::size(layout_data::kLayoutFiles) + std::size(kind_layout_data::kLayoutFiles))
      << "a data file no built-in names";
  for (const BuiltInLayoutEntry& entry : layouts) {
    SCOPED_TRACE(std::string(entry.file));
    ASSERT_FALSE(entry.text.empty()) << "no data file of that name";
    const JsonObject json = Parsed(entry.text);
    EXPECT_TRUE(json.HasMember("c"));
    const std::string compact = json.ToJson();
    ASSERT_TRUE(compact.starts_with('{'));
    // The source text is relaxed and may differ from its serialised form, so the comparison is
    // between the first and the second serialisation: once compact, a text must read back to
    // exactly itself.
    EXPECT_EQ(Parsed(compact).ToJson(), compact);
  }
}

TEST(LayoutDefaultsTest, TheRelaxedReaderTakesTheBuiltInForms) {
  JsonObject json;
  // Bare CJK names; a repeated name keeps its first place and takes the later value.
  ASSERT_TRUE(ParseLayoutText("\r\n{H:{导出:{c:\"a\",t:7},\"-\":{w:1},导出:{c:\"b\"}, x:{w:-1}}}", json));
  // The later 导出 replaces the whole value instead of merging with it: t:7 is gone and only c:"b"
  // remains, yet the entry still stands before "-" and x, where the name first appeared.
  EXPECT_EQ(json.ToJson(), R"({"H":{"导出":{"c":"b"},"-":{"w":1},"x":{"w":-1}}})");
  // A function member is dropped, braces and the word inside texts left alone.
  ASSERT_TRUE(
      ParseLayoutText("{a:{v:1,toString:function (x){ if (x) { return '}'; } return $('a').value},d:2},"
                      "b:\"function(){}\",functional:3}",
                      json));
  // The '}' inside the quoted return value must not count as a closing brace, or the function
  // would end early and d:2 would be lost. "functional" only begins with the word and stays an
  // ordinary name, and the function text in b is a plain string.
  EXPECT_EQ(json.ToJson(), R"({"a":{"v":1,"d":2},"b":"function(){}","functional":3})");
  // Only an object is a layout.
  for (const char* text : {"", "  ", "0", "[]", "\"{}\"", "true", "{H:", "{保存表方向:出}{财务方向:进}",
                           "{a:function(){}", "{a:function(){}}}"}) {
    // The last entries are near misses: two objects in a row, a function whose enclosing object is
    // never closed, and one closing brace too many. Trailing text after a complete object is thus
    // refused, not ignored.
    EXPECT_FALSE(ParseLayoutText(text, json)) << text;
  }
}

TEST(LayoutDefaultsTest, KeysNameTheirKindOfLayout) {
  // "wxsj" stands for the fallback, as it is in no key table. "Toolbar" falls back too, which
  // fixes that keys are matched with their case.
  const std::pair<const char*, LayoutKind> cases[] = {
      {"toolbar", LayoutKind::NavigationLayout},
      {"wxdjdh", LayoutKind::ToolbarLayout},
      {"库存按钮", LayoutKind::ToolbarLayout},
      {"rp_search_setting", LayoutKind::SearchPanelLayout},
      {"维修搜索头1", LayoutKind::SearchPanelLayout},
      {"rp_fixed", LayoutKind::ColumnLayout},
      {"fwxm", LayoutKind::ColumnLayout},
      {"wxsj", LayoutKind::DocumentTypeLayout},
      {"Toolbar", LayoutKind::DocumentTypeLayout},
  };
  for (const auto& [key, kind] : cases) EXPECT_EQ(LayoutKindOfKey(key), kind) << key;
}

// Entries are addressed by position here because the strip is described by its order; a moved or
// dropped entry shifts the indexes that follow.
TEST(LayoutDefaultsTest, TheButtonStripDefaultsHoldTheirEntriesInOrder) {
  const JsonObject toolbar = Parsed(BuiltInLayoutText(BuiltInLayout::kToolbar));
  const std::vector<std::string> entries = toolbar.GetMemberNames("H");
  // Counts distinct names: a separator "-" that is repeated in the text adds one entry, found
  // below at index 46, directly after c5101 at 45.
  ASSERT_EQ(entries.size(), 65u);
  EXPECT_EQ(entries.front(), "c1121");
  EXPECT_EQ(entries[16], "4232");
  EXPECT_EQ(entries[46], "-");  // once, at its first place, after c5101
  EXPECT_EQ(entries[45], "c5101");
  EXPECT_EQ(entries.back(), "about");
  // LayoutPath builds the path from separate parts, so names such as 4232 and "-" are handed over
  // as names; the plain dotted form is used further down for c1101 and about.
  EXPECT_EQ(toolbar.GetValue(LayoutPath({"H", "4232", "c"})), "货运信息管理");
  EXPECT_EQ(toolbar.GetValue(LayoutPath({"H", "4232", "w"})), "10");
  EXPECT_EQ(toolbar.GetValue(LayoutPath({"H", "-", "c"})), "-");
  EXPECT_EQ(toolbar.GetValue(LayoutPath({"H", "-", "w"})), "");  // no width: not shown
  EXPECT_EQ(toolbar.GetValue("H.c1101.w"), "-1");
  EXPECT_EQ(toolbar.GetValue("H.about.i"), "");

  const std::string_view djdh = BuiltInLayoutText(BuiltInLayout::kDocumentToolbar);
  // The text is returned as it stands in its data file, leading line break included. Trimming it
  // would change what callers receive, even though the parsed layout stays the same.
  EXPECT_TRUE(djdh.starts_with('\n'));
  EXPECT_EQ(Names(Parsed(djdh), "H"), "xz pre next print print_xl2 save save_xl3 sh sh_xl4 sz tpgl");
  EXPECT_EQ(Names(Parsed(BuiltInLayoutText(BuiltInLayout::kEditNavigation)), "H"),
            "xz edit del print 导出 导出_xl2 联系卡 回访 返修 发送短信 sz pastebar pastebar_xl");
  EXPECT_EQ(Parsed(BuiltInLayoutText(BuiltInLayout::kWorkOrderSearch)).GetValue("H.RQ2.t"), "6");
  EXPECT_EQ(Names(Parsed(BuiltInLayoutText(BuiltInLayout::kStockSearch)), "H"),
            "KFID LBBM PJFL DQPP BH PJCB MC XH");
}

TEST(LayoutDefaultsTest, TheBaseDocumentLayoutDropsItsFunctionWhenSerialised) {
  const JsonObject base = Parsed(BuiltInLayoutText(BuiltInLayout::kBaseDocumentTypeLayout));
  // The member order matters beyond this test: the derived kind layouts and the work-order columns
  // are expected to keep the same top-level sequence.
  EXPECT_EQ(Names(base, ""), "n c idate itype C H F L R B P");
  EXPECT_EQ(base.GetMemberNames("H").size(), 35u);
  EXPECT_EQ(base.GetMemberNames("F").size(), 12u);
  EXPECT_EQ(Names(base, "L") + " | " + Names(base, "R"),
            "BH PJCB MC XH GG JLDW | SL DJ JE ZT JJRK XHY XAZ SM");
  // Only v and d are left of itype once the function is dropped. Comparing the member's JSON
  // instead of single values shows that nothing else remains beside them.
  EXPECT_EQ(base.GetMemberJson("itype"), R"({"v":1,"d":2})");
  EXPECT_EQ(base.GetMemberJson("C"), R"({"b":"#008000","f":"#FFF"})");
  EXPECT_EQ(base.GetMemberJson("H.LXDZ"), R"({"c":"地址","w":240,"n":0,"t":5,"cc":2})");
  // JSON comparison also fixes the types: the width 80 is a number while the format "0.00" is a
  // text, a difference that GetValue would not show.
  EXPECT_EQ(base.GetMemberJson("R.SL"), R"({"c":"数量","w":80,"a":"right","e":1,"b":1,"f":"0.00"})");
}

TEST(LayoutDefaultsTest, WorkOrderListColumnsTakeTheLaterOfARepeatedName) {
  const JsonObject columns = Parsed(BuiltInLayoutText(BuiltInLayout::kWorkOrderListColumns));
  const std::vector<std::string> names = columns.GetMemberNames("H");
  // The 44 names are counted after repeated ones have been merged, which is why SHRQ sits at its
  // first place, index 34, although its caption and width come from the later entry.
  ASSERT_EQ(names.size(), 44u);
  EXPECT_EQ(names[34], "SHRQ");
  EXPECT_EQ(names.back(), "SH");
  EXPECT_EQ(columns.GetMemberJson("H.SHRQ"), R"({"c":"审核日期","w":0})");
}

TEST(LayoutDefaultsTest, TheGuideLabelsPriceKindsAndOptions) {
  // The guide follows the shape of a document layout: the path that holds an option there, such as
  // B.zs, holds that option's label in c here, and H.x.val lists choices separated by commas.
  const JsonObject guide = Parsed(BuiltInLayoutText(BuiltInLayout::kDocumentTypeLayoutGuide));
  EXPECT_EQ(guide.GetValue("P.c"), "单价智能提示");
  EXPECT_EQ(guide.GetValue("P.p1.c"), "库存成本价");
  EXPECT_EQ(guide.GetValue("P.p10.c"), "最近维修单价");
  EXPECT_EQ(guide.GetValue("P.v.c"), "是否显示");
  EXPECT_EQ(guide.GetValue("B.zs.c"), "禁止负库存出仓");
  EXPECT_EQ(guide.GetValue("B.S1.a.c"), "业务性质");
  EXPECT_EQ(guide.GetValue("H.x.val"), "公司库,员工库");
  EXPECT_EQ(Names(guide, "B"), "q p iq ic ip S1 S2 nw rb rbA uA uS hp zs");
}

// Parses the composed text again, so the test also shows that the serialised default is a readable
// layout.
TEST(LayoutDefaultsTest, WorkOrderColumnsJoinFooterAndListColumnsToTheHead) {
  const JsonObject layout = Parsed(WorkOrderColumnsDefault());
  EXPECT_EQ(Names(layout, ""), "n c idate itype C H F L R B P");
  EXPECT_EQ(layout.GetValue("n") + layout.GetValue("c"), "CD新单据类型");
  const std::vector<std::string> head = layout.GetMemberNames("H");
  // The base head has 35 entries, its footer 12 and the list 44, which would make 91. The result
  // is 86 because a name occurring in more than one source gives a single entry and the three
  // names checked below are taken out.
  EXPECT_EQ(head.size(), 86u);
  std::string shown;
  for (const std::string& key : head) {
    // Picks the columns with a width above zero; 0 and negative widths are left out, and the small
    // bound stands in for an exact comparison of a floating-point number with zero. YHYJ, for
    // example, has width 0 and does not appear in the list.
    if (layout.GetNumber("H." + key + ".w") > 1e-7) {
      shown += key + " " + layout.GetValue("H." + key + ".w") + ", ";
    }
  }
  EXPECT_EQ(shown,
            "BH 150, CPBH 150, DJLX 150, XXLY 120, HHZT 80, DWID 200, GDDH 150, LXDZ 240, FWLX 120, DQPP 90, "
            "DQXH 150, JH1 190, GMSD 150, BX 80, RQ 140, PGRQ 140, WGRQ 150, WXCS 80, HJJE 150, JCF 150, "
            "KF 140, WXYXM 80, ");
  for (const char* gone : {"KFID", "TOKFID", "YJYGID"})
    EXPECT_FALSE(layout.HasMember(std::string("H.") + gone));
  // The list's own columns replace head entries in their places; the footer itself stays.
  EXPECT_EQ(head[4], "HHZT");
  // Two readings in one comparison: the caption 工单状态 comes from the list's own HHZT column, and
  // the trailing 0 is the width of YHYJ in the head.
  EXPECT_EQ(layout.GetValue("H.HHZT.c") + layout.GetValue("H.YHYJ.w"), "工单状态0");
  // The footer fields are copied into the head, not moved: F keeps its 12 entries and CLJG its
  // footer width.
  EXPECT_EQ(layout.GetValue("F.CLJG.w"), "660");
  EXPECT_EQ(layout.GetMemberNames("F").size(), 12u);
}

TEST(LayoutDefaultsTest, TableColumnSetsBecomeAHeadSection) {
  const std::string pjsj = TableColumnSetLayout("pjsj");
  // Compares the raw text, not a parsed object, so the compact form, the column order and the
  // member order inside a column are fixed as well.
  EXPECT_TRUE(pjsj.starts_with(R"({"H":{"BH":{"c":"编号","w":80},"PJCB":{"c":"厂家编号","w":80},)"
                               R"("MC":{"c":"货品物料名称","w":240,"cc":2},)"))
      << pjsj;
  const JsonObject json = Parsed(pjsj);
  EXPECT_EQ(Names(json, ""), "H");
  EXPECT_EQ(json.GetMemberNames("H").size(), 19u);
  EXPECT_EQ(Parsed(TableColumnSetLayout("khsj")).GetMemberNames("H").size(), 15u);
  EXPECT_EQ(Parsed(TableColumnSetLayout("ygsj")).GetValue("H.DZ.cc"), "2");
  // A table without a section gives an empty object, not an empty text, so the result can still be
  // parsed as a layout.
  EXPECT_EQ(TableColumnSetLayout("kfsj"), "{}");
  EXPECT_EQ(TableColumnSetLayout("n"), "{}");  // the top members are no sections
}

// Builds a document kind's row in memory, without a database. XT "1" makes it a document kind;
// with other values, such as "2" or the empty text used below, the derivation takes the table's
// column set instead.
Row Kind(const char* code, const char* xt, const char* dm = "DM", const char* name = "名称") {
  Row kind;
  kind.Set("KMC", code);
  kind.Set("XT", xt);
  kind.Set("DM", dm);
  kind.Set("MC", name);
  return kind;
}

TEST(LayoutDefaultsTest, EachDocumentKindGetsItsDerivedLayout) {
  struct Case {
    const char* code;
    const char* head;   // H entries with their widths where the case cares
    const char* lines;  // R entries
    const char* step;   // B.S1 as JSON
    bool footer;
  };
  // The cases differ in which warehouse and employee fields the head keeps and in the optional
  // line columns: xs has TOKFID and XAZ, jh has neither, and qjsq alone puts YJYGID first.
  const Case cases[] = {
      {"wxsj",
       "BH CPBH DJLX XXLY HHZT DWID YZBM GDDH YDDH KHLX LXDZ KFID FWLX DQPP DQLB DQXH JH1 JH2 YSFY GJRQ GMSD "
       "FPHM BX BXKH FJ JQWG GZCXQK BXGZ RQ PGRQ YYRQ YGID",
       "SL DJ JE ZT JJRK SM", R"({"t":"invoice","d":"o,i","a":"16","l":""})", true},
      {"jh", "DWID YZBM GDDH YDDH LXDZ KFID YGID JSFS", "SL DJ JE XHY SM",
       R"({"t":"invoice","d":"i,o","a":"3","l":""})", false},
      {"xs", "DWID YZBM GDDH YDDH LXDZ KFID TOKFID YGID JSFS", "SL DJ JE XHY XAZ SM",
       R"({"t":"invoice","d":"o,i","a":"1","l":""})", false},
      {"qjsq", "YJYGID DWID YZBM GDDH YDDH LXDZ KFID YGID JSFS", "SL DJ JE SM",
       R"({"t":"invoice","d":"i,o","a":"14","l":""})", false},
      {"ysk", "DWID YZBM GDDH YDDH LXDZ KFID TOKFID YGID JSFS", "SL DJ JE SM",
       R"({"t":"invoice","d":"o,i","a":"0","l":""})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Every case gets the same mark WX and name 维修单, whatever its code, so the check of n and c
    // below shows that they come from the row's DM and MC and not from the code.
    const std::string text = DeriveDocumentTypeLayout(Kind(c.code, "1", "WX", "维修单"));
    const JsonObject layout = Parsed(text);
    // A kind without a footer loses the member F altogether; it does not keep an empty section.
    EXPECT_EQ(Names(layout, ""), c.footer ? "n c idate itype C H F L R B P" : "n c idate itype C H L R B P");
    EXPECT_EQ(layout.GetValue("n") + "/" + layout.GetValue("c"), "WX/维修单");
    EXPECT_EQ(Names(layout, "H"), c.head);
    EXPECT_EQ(Names(layout, "R"), c.lines);
    // Comparing JSON keeps "a" a text: "16" and not the number 16.
    EXPECT_EQ(layout.GetMemberJson("B.S1"), c.step);
    EXPECT_EQ(layout.GetMemberJson("itype"), R"({"v":1,"d":2})");
  }
}

// The host decides which kinds average, and which move stock, without the built-in layouts: its rules
// must name the kinds whose built-in layout averages (counts stock), and only those.
TEST(LayoutDefaultsTest, TheSharedKindRulesNameTheKindsWhoseBuiltInLayoutAveragesOrCountsStock) {
  // Each code is asked twice, once by the host's rule and once through the options read from its
  // derived layout. A change to either side alone fails here, with the code in the message.
  for (const char* code : {"wxsj", "jh",   "xs",   "ysk", "yfk", "kctz", "sr",   "cjjs", "dgjh",
                           "ygjc", "yghj", "zc",   "hs",  "hl",  "jjfh", "qjsq", "jhth", "xsth",
                           "ts",   "fx",   "jjrk", "zz",  "gz",  "db",   "jzx",  "xjfc"}) {
    const DocumentTypeOptions options = ReadDocumentTypeOptions(DeriveDocumentTypeLayout(Kind(code, "1")));
    EXPECT_EQ(KindAveragesCost({.kind_code = code, .document_kind = true}),
              options.GetStep1Nature() == kAveragingCostMode)
        << code;
    EXPECT_EQ(KindCountsStock({.kind_code = code, .document_kind = true}),
              options.GetPostStockQuantity() == "1")
        << code;
  }
  // As a table, kfsj gets no section B, so its stock option stays unset and the host's rule has to
  // answer no as well.
  EXPECT_EQ(
      KindCountsStock({.kind_code = "kfsj"}),
      ReadDocumentTypeOptions(DeriveDocumentTypeLayout(Kind("kfsj", "2"))).GetPostStockQuantity() == "1");
}

TEST(LayoutDefaultsTest, KindChangesSetTheirFields) {
  struct Case {
    const char* code;
    const char* path;
    const char* value;
  };
  // Each row checks one value that the derivation sets or leaves for that kind. An expected ""
  // means that the path reads as empty, as for the ip option of ygjc, while jzx reads 1 there.
  const Case cases[] = {
      {"wxsj", "H.KFID.w", "0"},
      {"wxsj", "H.YGID.n", "0"},
      {"wxsj", "R.JJRK.w", "60"},
      {"wxsj", "H.DWID.c", "客户名称"},
      {"jh", "H.DWID.c", "往来单位"},
      {"jh", "H.JSFS.w", "80"},
      {"jh", "R.XHY.w", "0"},
      {"xs", "R.XAZ.w", "60"},
      {"ygjc", "H.TOKFID.w", "80"},
      {"ygjc", "H.DWID.w", "0"},
      {"ygjc", "B.ip", ""},
      {"ygjc", "B.S1.a", "12"},
      {"jzx", "B.ip", "1"},
      {"jzx", "H.LXDZ.w", "0"},
      {"jzx", "H.KFID.x", "1"},
      {"yghj", "H.KFID.c", "员工仓库"},
      {"yghj", "H.TOKFID.c", "到仓库"},
      {"yghj", "H.TOKFID.x", "0"},
      {"db", "H.KFID.x", ""},
      {"db", "H.TOKFID.w", "80"},
      {"kctz", "H.KFID.c", "调整仓库"},
      {"kctz", "B.S1.a", "11"},
      {"kctz", "B.S1.d", "i,o"},
      {"qjsq", "B.iq", "0"},
      {"qjsq", "H.KFID.w", "0"},
      {"qjsq", "H.YJYGID.w", "80"},
      {"jjrk", "H.KFID.g", "1"},
      {"jjfh", "H.DWID.c", "品牌厂商"},
      {"jjfh", "H.DWID.l", "0"},
      {"dgjh", "B.S1.a", "3"},
      {"jhth", "B.S1.a", "4"},
      {"xsth", "B.S1.a", "2"},
      {"xsth", "B.S1.d", "i,o"},
  };
  for (const Case& c : cases) {
    const JsonObject layout = Parsed(DeriveDocumentTypeLayout(Kind(c.code, "1")));
    // GetValue returns a number and a text with the same characters alike, so this comparison
    // cannot tell 0 from "0". The two JSON checks after the loop cover that difference.
    EXPECT_EQ(layout.GetValue(c.path), c.value) << c.code << " " << c.path;
  }
  // Kinds whose text settings keep them texts, and numbers that stay numbers.
  const JsonObject db = Parsed(DeriveDocumentTypeLayout(Kind("db", "1")));
  EXPECT_EQ(db.GetMemberJson("H.KFID.x"), R"("")");
  EXPECT_EQ(Parsed(DeriveDocumentTypeLayout(Kind("qjsq", "1"))).GetMemberJson("B.iq"), "0");
}

TEST(LayoutDefaultsTest, OtherKindsTakeTheirTableColumnSet) {
  // The mark and the name come first, then the H section of the column set. Without such a
  // section, as for kfsj, the object ends after n and c.
  EXPECT_EQ(DeriveDocumentTypeLayout(Kind("dqxh", "2", "DX", "电器型号库")),
            R"({"n":"DX","c":"电器型号库","H":{"BH":{"c":"编号","w":100},"MC":{"c":"名称","w":240},)"
            R"("BZ":{"c":"备注","w":100}}})");
  EXPECT_EQ(DeriveDocumentTypeLayout(Kind("kfsj", "2", "KF", "仓房信息")), R"({"n":"KF","c":"仓房信息"})");
  // Names from the database are texts whatever they hold.
  EXPECT_EQ(DeriveDocumentTypeLayout(Kind("zhsj", "", "it's", "a\\b\"c")), R"({"n":"it's","c":"a\\b\"c"})");
}

TEST(LayoutDefaultsTest, TheBaseLayoutGivesTheDefaultOptions) {
  const DocumentTypeOptions options =
      ReadDocumentTypeOptions(BuiltInLayoutText(BuiltInLayout::kBaseDocumentTypeLayout));
  std::string read;
  // Walks the known keys in their declared order, so an option added to kKeys changes the string
  // and has to be given its expected default here. Options the base layout does not mention show
  // as nothing after the equals sign.
  for (std::string_view key : DocumentTypeOptions::kKeys) {
    read += std::string(key) + "=" + options.GetOption(key) + " ";
  }
  EXPECT_EQ(read,
            "q=0 p=0 iq=1 ic=1 ip=1 fc= dp= cm= acid_fee= acid_kfee= S1_t=invoice S1_d=o,i S1_a=0 S1_l= "
            "S2_t=invoice S2_d=o,i S2_a=0 S2_l= nw=1 rb= uA=0 uS=0 hp=0 zs=1 cv= ap= ");
  // A layout without a section B and a text that is no layout give the same result, so callers
  // cannot tell the two apart from the options alone.
  EXPECT_EQ(ReadDocumentTypeOptions("{H:{}}"), DocumentTypeOptions());
  EXPECT_EQ(ReadDocumentTypeOptions("not a layout"), DocumentTypeOptions());
  // A B without S1 leaves the direction empty, which tells document windows the options are missing.
  const DocumentTypeOptions partial = ReadDocumentTypeOptions("{B:{iq:0,zs:\"1\",S2:{d:\"i,o\"},fc:7}}");
  EXPECT_EQ(partial.GetStep1Direction(), "");
  // The four readings run together: S2_d "i,o", then iq 0, zs 1 and fc 7, which gives "i,o017".
  // Numbers and quoted texts in B are read alike.
  EXPECT_EQ(partial.GetOption("S2_d") + partial.GetPostStockQuantity() + partial.GetNoNegativeStock() +
                partial.GetOptionFc(),
            "i,o017");
}

}  // namespace
}  // namespace vz
