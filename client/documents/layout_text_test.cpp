// Layout texts against the host and a fresh company database: stored rows override the built-in
// defaults, emptied or unreadable ones give the default back, document kinds get their derived
// layouts and options from their klb rows.
#include "client/documents/layout_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/documents/layout_defaults.h"
#include "client/documents/testing/gateway_fixture.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {
namespace {

// Collects what the two callbacks of LayoutTexts say, so a test can check both the text returned
// and which message, if any, went with it.
class LayoutTextTest : public testing_support::GatewayFixture {
 protected:
  void SetUp() override {
    GatewayFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    reports_.clear();
  }

  LayoutTexts Layouts() {
    // The second callback captures this to reach reports_, so the returned object must not be used
    // after the test ends. shown_ is reached without a capture.
    return LayoutTexts(
        gateway(), [](const std::string& text) { shown_.push_back(text); },
        [this](const std::string& text) { reports_.push_back(text); });
  }
  // Inserts a row without checking for an existing key, so calling it twice gives two rows with
  // the same BH. Returns the result of Exec, which is used as the new row's ID.
  static long long Store(const std::string& key, const std::string& text, const std::string& name = "") {
    return Exec("insert into sysinfo (BH,MC,SZ) values ('" + EscapeSqlText(key) + "','" +
                EscapeSqlText(name) + "','" + EscapeSqlText(text) + "')");
  }

  std::vector<std::string> reports_;
};

TEST_F(LayoutTextTest, WithoutAStoredRowTheBuiltInDefaultsApply) {
  const LayoutTexts layouts = Layouts();
  EXPECT_EQ(layouts.GetLayoutText("toolbar"), BuiltInLayoutText(BuiltInLayout::kToolbar));
  EXPECT_EQ(layouts.GetLayoutText("djdh"), BuiltInLayoutText(BuiltInLayout::kDocumentToolbar));
  EXPECT_EQ(layouts.GetLayoutText("库存按钮"), BuiltInLayoutText(BuiltInLayout::kStockButtons));
  EXPECT_EQ(layouts.GetLayoutText("rp_fixed"), WorkOrderColumnsDefault());
  EXPECT_EQ(layouts.GetLayoutText("pjsj"), TableColumnSetLayout("pjsj"));
  // Falling back because nothing is stored is the normal case and must stay silent on both
  // channels.
  EXPECT_EQ(shown_, std::vector<std::string>());
  EXPECT_EQ(reports_, std::vector<std::string>());
}

TEST_F(LayoutTextTest, AStoredTextReplacesTheDefaultWholeUntilItIsEmptied) {
  const LayoutTexts layouts = Layouts();
  const std::string own = "{n:'',c:'djdh',H:{save:{c:'存',w:10}}}";
  const long long id = Store("djdh", own);
  ASSERT_GT(id, 0);
  EXPECT_EQ(layouts.GetLayoutText("djdh"), own);
  // use_default has to win over a row that is stored and readable.
  EXPECT_EQ(layouts.GetLayoutText("djdh", nullptr, true), BuiltInLayoutText(BuiltInLayout::kDocumentToolbar));
  // The layout editor's clear button empties SZ: the default comes back.
  Exec("update sysinfo set SZ='' where ID=" + std::to_string(id));
  EXPECT_EQ(layouts.GetLayoutText("djdh"), BuiltInLayoutText(BuiltInLayout::kDocumentToolbar));
  EXPECT_EQ(reports_, std::vector<std::string>());
}

TEST_F(LayoutTextTest, AnUnreadableStoredTextFallsBackAndSaysWhichDefault) {
  const LayoutTexts layouts = Layouts();
  // The first text opens three objects and closes one; the second is well formed but an array.
  // Both count as unreadable.
  Store("编辑导航", "{H:{xz:{c:'新增',w:80}");
  Store("ygsj", "[1,2]");
  EXPECT_EQ(layouts.GetLayoutText("编辑导航"), BuiltInLayoutText(BuiltInLayout::kEditNavigation));
  EXPECT_EQ(layouts.GetLayoutText("ygsj"), TableColumnSetLayout("ygsj"));
  // Two unreadable rows give two reports, in the order of the calls, and leave the message box
  // unused.
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_NE(reports_[0].find("编辑导航"), std::string::npos) << reports_[0];
  EXPECT_NE(reports_[1].find("ygsj"), std::string::npos) << reports_[1];
  EXPECT_EQ(shown_, std::vector<std::string>());
}

TEST_F(LayoutTextTest, TheFirstStoredRowOfAKeyWinsAndKeysAreMatchedWhole) {
  const LayoutTexts layouts = Layouts();
  Store("rp_templet_setting", "{n:'模板一',H:{BH:{c:'单号',w:100}}}", "模板一");
  Store("rp_templet_setting", "{n:'模板二',H:{}}", "模板二");
  // The second row is readable too, so only the order of the rows decides here.
  EXPECT_EQ(layouts.GetLayoutText("rp_templet_setting"), "{n:'模板一',H:{BH:{c:'单号',w:100}}}");
  // A key with a quote is a value of the condition, not part of the statement.
  Store("it's", "{c:'quoted'}");
  EXPECT_EQ(layouts.GetLayoutText("it's"), "{c:'quoted'}");
  EXPECT_EQ(client_->GetLastError(), "");
  // If the quote were not doubled, the condition would read BH = '' or BH like '%' and match the
  // rows stored above. Taken as a value it matches no row, so the key ends as an unknown document
  // kind.
  EXPECT_EQ(layouts.GetLayoutText("' or BH like '%"), "");
  EXPECT_EQ(shown_, std::vector<std::string>({"无此类单据类型——' or BH like '%"}));
}

TEST_F(LayoutTextTest, DocumentKindsGetTheirDerivedLayoutAndOptions) {
  const LayoutTexts layouts = Layouts();
  DocumentTypeOptions options;
  // Puts in an option that wxsj does not set; it must read as empty afterwards, since the holder
  // is overwritten and not merged.
  options.SetOption("cv", "left over");
  const std::string wxsj = layouts.GetLayoutText("wxsj", &options);
  JsonObject layout;
  ASSERT_TRUE(ParseLayoutText(wxsj, layout));
  // The fresh database's kind: DM WX, MC 维修单, XT 1 and an option string in SHWL.
  EXPECT_EQ(wxsj, DeriveDocumentTypeLayout(gateway().FindDocumentKind(" where KMC = 'wxsj'")));
  EXPECT_EQ(layout.GetValue("n") + "/" + layout.GetValue("c"), "WX/维修单");
  EXPECT_TRUE(layout.HasMember("F"));
  EXPECT_EQ(options.GetStep1Nature() + " " + options.GetStep1Direction() + " " + options.GetOption("cv"),
            "16 o,i ");

  const std::string jh = layouts.GetLayoutText("jh", &options);
  EXPECT_EQ(options.GetStep1Direction() + " " + options.GetStep1Nature() + " " + options.GetPostFinance(),
            "i,o 3 1");
  const std::string kctz = layouts.GetLayoutText("kctz", &options);
  EXPECT_EQ(options.GetStep1Nature() + " [" + options.GetPostFinance() + "]", "11 []");
  // Without the options holder nothing is read into it.
  EXPECT_EQ(layouts.GetLayoutText("jh"), jh);
  // Still 11 from kctz: the call for jh without a holder would have given 3.
  EXPECT_EQ(options.GetStep1Nature(), "11");

  // A kind that is a master-data table: its column set.
  JsonObject dqxh;
  ASSERT_TRUE(ParseLayoutText(layouts.GetLayoutText("dqxh", &options), dqxh));
  EXPECT_EQ(dqxh.GetValue("n") + " " + dqxh.GetValue("c"), "DX 电器型号库");
  EXPECT_EQ(dqxh.GetMemberNames("H"), (std::vector<std::string>{"BH", "MC", "BZ"}));
  // A table's layout has no section B, so the values left from kctz are reset to the defaults.
  EXPECT_EQ(options, DocumentTypeOptions());
  EXPECT_EQ(shown_, std::vector<std::string>());
}

TEST_F(LayoutTextTest, AKindCarryingItsOwnLayoutKeepsIt) {
  const LayoutTexts layouts = Layouts();
  const std::string own = "{n:'ZY',c:'自有',H:{DWID:{c:'客户',w:90}},B:{S1:{d:'i,o',a:'3'},zs:0}}";
  Exec("insert into klb (ID,MC,KMC,DM,XT,SHWL) values (901,'自有','ziyou','ZY','1','" + EscapeSqlText(own) +
       "')");
  Exec("insert into klb (ID,MC,KMC,DM,XT,SHWL) values (902,'空头','kongtou','KT','1','{H:{}}')");
  DocumentTypeOptions options;
  // The own layout comes back character for character, with its single quotes and bare names.
  EXPECT_EQ(layouts.GetLayoutText("ziyou", &options), own);
  // Direction i,o, nature 3 and zs 0 run together, read from the kind's own section B and not from
  // a derived one.
  EXPECT_EQ(options.GetStep1Direction() + options.GetStep1Nature() + options.GetNoNegativeStock(), "i,o30");
  // A layout without head fields does not count: the kind's layout is derived.
  JsonObject derived;
  ASSERT_TRUE(ParseLayoutText(layouts.BuildDocumentTypeLayout("kongtou"), derived));
  // KT comes from the row's DM, and 往来单位 is a caption that the stored {H:{}} could not have
  // supplied.
  EXPECT_EQ(derived.GetValue("n") + " " + derived.GetValue("H.DWID.c"), "KT 往来单位");
}

TEST_F(LayoutTextTest, AKeyThatIsNoKindSaysSoAndGivesNothing) {
  const LayoutTexts layouts = Layouts();
  DocumentTypeOptions options;
  options.SetStep1Direction("o,i");
  // LayoutKindOfKey knows fwxm as a column layout, but it has no built-in text, so it is looked up
  // as a document kind and not found.
  EXPECT_EQ(layouts.GetLayoutText("fwxm", &options), "");
  // The direction set beforehand is gone: an unknown key also resets the options.
  EXPECT_EQ(options, DocumentTypeOptions());
  EXPECT_EQ(layouts.GetLayoutText("@"), "");
  EXPECT_EQ(shown_, std::vector<std::string>({"无此类单据类型——fwxm", "无此类单据类型——@"}));
}

}  // namespace
}  // namespace vz
