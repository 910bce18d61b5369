/*
 * Runs both rules over tables of layout sources and expected answers. The rows vary which source
 * applies: the stored text, the kind's own text or the derived layout. No database is needed,
 * since the sources are plain texts.
 */
#include "common/kind_cost_rule.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(KindCostRuleTest, TheFirstLayoutThatAppliesSaysWhetherAKindAverages) {
  // This text gives no head fields, so the derived layout decides: beside it "jh" averages (S1.a
  // "3") and "xs" does not (S1.a "1").
  constexpr std::string_view kOptionString = "{单据名称:进货单}{保存表方向:进}{核算成本:真}";
  struct Case {
    const char* what;
    KindLayoutSources sources;
    // A stored layout settles the answer even without options, so "jh" then gives false. An own
    // layout without head fields is passed over: its S1.a '1' is ignored and the derived "3" gives
    // true.
    bool averages;
  } cases[] = {
      {"a purchase with no layout of its own", {"", kOptionString, "jh", true}, true},
      {"a stock request with no layout of its own", {"", "", "dgjh", true}, true},
      {"a sale with no layout of its own", {"", kOptionString, "xs", true}, false},
      {"a purchase code that is no document kind", {"", "", "jh", false}, false},
      {"a stored layout with a function member",
       {"{H:{BZ:{w:80,f:function(a){return '}';}}},B:{S1:{d:'i,o',a:'3'}}}", "", "hl", true},
       true},
      {"a stored layout that sets the mode as a number", {"{B:{S1:{a:3}}}", "", "xs", true}, true},
      {"a stored purchase layout with another mode", {"{B:{S1:{d:'i,o',a:'1'}}}", "", "jh", true}, false},
      {"a stored purchase layout without options", {"{H:{BZ:{w:80}}}", "", "jh", true}, false},
      {"a stored text that is no layout", {"not a layout", "", "jh", true}, true},
      {"the kind's own layout with head fields", {"", "{H:{BZ:{w:80}},B:{S1:{a:'3'}}}", "xs", true}, true},
      {"the kind's own layout without head fields", {"", "{B:{S1:{a:'1'}}}", "jh", true}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(KindAveragesCost(c.sources), c.averages) << c.what;
}

// Among the derived layouts only "qjsq" has iq set to 0. A stored layout lacking iq does not fall
// back to the derived value, so "xs" stops counting there.
TEST(KindCostRuleTest, TheFirstLayoutThatAppliesSaysWhetherAKindMovesStock) {
  struct Case {
    const char* what;
    KindLayoutSources sources;
    bool counts;
  } cases[] = {
      {"a built-in order", {"", "{保存表方向:出}", "wxsj", true}, true},
      {"the built-in parts request", {"", "", "qjsq", true}, false},
      {"a kind that is no document kind", {"", "", "pjsj", false}, false},
      {"a stored layout that stops counting", {"{B:{iq:0}}", "", "xs", true}, false},
      {"a stored layout that counts, as a text", {"{B:{iq:'1'}}", "", "qjsq", true}, true},
      {"a stored layout without the option", {"{H:{BZ:{w:80}}}", "", "xs", true}, false},
      {"a stored text that is no layout", {"not a layout", "", "xs", true}, true},
      {"the kind's own layout with head fields", {"", "{H:{BZ:{w:80}},B:{iq:0}}", "xs", true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(KindCountsStock(c.sources), c.counts) << c.what;
}

}  // namespace
}  // namespace vz
