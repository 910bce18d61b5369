// The layout that applies to a kind and the options it gives, as the desk and the host both read them.
#include "common/kind_layout.h"

#include <gtest/gtest.h>

#include "common/layout_json.h"

namespace vz {
namespace {

TEST(KindLayoutTest, TheFirstLayoutThatAppliesGivesTheKindsOptions) {
  constexpr std::string_view kStored = "{B:{iq:0,S1:{d:'i,o',a:'3'}}}";
  // Has head fields, so it can apply, but leaves out iq, zs and S1.a; these read as empty, giving
  // "/0//o,i/".
  constexpr std::string_view kOwn = "{H:{BZ:{w:80}},B:{ip:'0',S1:{d:'o,i'}}}";
  struct Case {
    const char* what;
    KindLayoutSources sources;
    std::string_view layout;  // the text that applies; empty where it is the derived one
    // A missing option leaves its place empty between the slashes. For "qjsq" the edits set iq to
    // 0, delete ip, and set S1.d to "i,o" and S1.a to "14", while zs stays 1 from the base:
    // "0//1/i,o/14".
    const char* options;      // iq/ip/zs/S1.d/S1.a
  } cases[] = {
      {"the stored layout", {kStored, kOwn, "wxsj", true}, kStored, "0///i,o/3"},
      {"the kind's own layout with head fields", {"", kOwn, "wxsj", true}, kOwn, "/0//o,i/"},
      {"a stored text that is no layout", {"not a layout", kOwn, "wxsj", true}, kOwn, "/0//o,i/"},
      {"the built-in work order", {"", "{保存表方向:出}", "wxsj", true}, "", "1/1/1/o,i/16"},
      {"the built-in purchase", {"", "", "jh", true}, "", "1/1/1/i,o/3"},
      {"the built-in parts request", {"", "", "qjsq", true}, "", "0//1/i,o/14"},
      {"a kind that is no document kind", {"", "", "kfsj", false}, "", "////"},
      {"a stored layout without options", {"{H:{BZ:{w:80}}}", "", "wxsj", true}, "{H:{BZ:{w:80}}}", "////"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string applied = AppliedKindLayout(c.sources);
    // A stored or own text must come back unchanged; a derived one is only checked to parse and
    // through its options.
    if (!c.layout.empty()) EXPECT_EQ(applied, c.layout);
    JsonObject parsed;
    EXPECT_TRUE(ParseLayoutText(applied, parsed));
    const JsonObject options = KindLayoutOptions(c.sources);
    EXPECT_EQ(options.GetValue("iq") + "/" + options.GetValue("ip") + "/" + options.GetValue("zs") + "/" +
                  options.GetValue("S1.d") + "/" + options.GetValue("S1.a"),
              c.options);
  }
}

TEST(KindLayoutTest, ADerivedLayoutIsNamedAfterTheKind) {
  // With no stored or own text the derived layout applies, and the mark and name go into its
  // members n and c.
  const std::string applied =
      AppliedKindLayout({.kind_code = "xs", .document_kind = true, .kind_mark = "XS", .kind_name = "销售单"});
  JsonObject layout;
  // Stops here on failure, as the members read below mean nothing without a parsed layout.
  ASSERT_TRUE(ParseLayoutText(applied, layout));
  EXPECT_EQ(layout.GetValue("n") + " " + layout.GetValue("c"), "XS 销售单");
}

}  // namespace
}  // namespace vz
