#include "common/layout_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vz {
namespace {

using ::testing::ElementsAre;

// A layout text as the form engine stores them: unquoted names, single-quoted texts, comments.
constexpr const char* kLayout = R"({
  H: {
    BH: {c:'单号', w:120, t:'t'},   // document number
    RQ: {c:'日期', w:90, t:'d'},
    KHMC: {c:'客户', w:200, t:'l', cc:'kh'},
  },
  B: {print:1},
})";

TEST(LayoutJson, LayoutTextParsesAndListsSectionInTextOrder) {
  LayoutJson layout;
  InitLayoutJson(layout);
  ASSERT_TRUE(layout.Parse(kLayout));
  EXPECT_THAT(layout.GetMemberNames("H"), ElementsAre("BH", "RQ", "KHMC"));
  EXPECT_EQ(layout.GetValue("H.BH.c"), "单号");
  EXPECT_EQ(layout.GetValue("H.KHMC.w"), "200");
  EXPECT_EQ(layout.GetValue("H.KHMC.cc"), "kh");
  EXPECT_EQ(layout.GetValue("H.RQ.cc"), "");
  EXPECT_EQ(layout.GetNumber("B.print"), 1);
}

TEST(LayoutJson, MemberObjectOfMissingPathSerialisesEmpty) {
  LayoutJson layout;
  ASSERT_TRUE(layout.Parse(kLayout));
  EXPECT_EQ(layout.GetMemberObject("H.XX").ToJson(), "");
  EXPECT_EQ(layout.GetMemberObject("nothing.deeper").ToJson(), "");
}

TEST(LayoutJson, MemberObjectOfLeadingBracketOnArrayRoot) {
  LayoutJson layout;
  ASSERT_TRUE(layout.Parse("[{c:'a'},{c:'b'}]"));
  EXPECT_EQ(layout.GetMemberObject("[0]").ToJson(), R"({"c":"a"})");
}

TEST(LayoutJson, MemberAndElementObjectsAreIndependentCopies) {
  LayoutJson layout;
  ASSERT_TRUE(layout.Parse(kLayout));
  const std::string before = layout.ToJson();
  LayoutJson header = layout.GetMemberObject("H");
  EXPECT_THAT(header.GetMemberNames(), ElementsAre("BH", "RQ", "KHMC"));
  header.SetText("BH.c", "编号");
  EXPECT_EQ(header.GetValue("BH.c"), "编号");

  LayoutJson list;
  ASSERT_TRUE(list.Parse("[{c:'a'},{c:'b'}]"));
  LayoutJson second = list.GetElementObject(1);
  EXPECT_EQ(second.GetValue("c"), "b");
  second.SetText("c", "changed");
  EXPECT_EQ(list.GetValue("[1].c"), "b");
  EXPECT_EQ(layout.ToJson(), before);
}

TEST(LayoutJson, CopiesShareTheValue) {
  LayoutJson first;
  LayoutJson second = first;
  second.SetNumber("w", 80);
  EXPECT_EQ(first.GetValue("w"), "80");
}

TEST(LayoutJson, RejectedTextGivesEmptyReads) {
  LayoutJson layout;
  EXPECT_FALSE(layout.Parse("{H:{BH:{c:'单号'}}"));
  EXPECT_EQ(layout.ToJson(), "null");
  EXPECT_TRUE(layout.GetMemberNames("H").empty());
  EXPECT_EQ(layout.GetValue("H.BH.c"), "");
  EXPECT_EQ(layout.GetValueType("H"), kJsonTypeNothing);
}

TEST(LayoutJson, EditingOperationsBehaveAsJsonObject) {
  LayoutJson layout;
  layout.SetJson("H", "{}");
  layout.SetText("H.a", "x");
  layout.SetNumber("H.w", 1.5);
  layout.PushValue("i,o", "H.list");
  EXPECT_EQ(layout.ToJson(), R"({"H":{"a":"x","w":1.5,"list":["i,o"]}})");
  EXPECT_EQ(layout.GetMemberJson("H.list"), R"(["i,o"])");
  EXPECT_EQ(layout.GetArrayLength("H.list"), 1);
  EXPECT_EQ(layout.GetElement(0, "H.list"), "i,o");
  EXPECT_TRUE(layout.HasMember("H.a"));
  layout.ResetRoot(kJsonTypeArray);
  layout.SetElement(0, "a");
  layout.SetElement(1, "b");
  layout.RemoveElement(0);
  EXPECT_EQ(layout.ToJson(), R"(["b"])");
  layout.SetRoot("{x:1}", true);
  EXPECT_EQ(layout.GetValueType("x"), kJsonTypeNumber);
  layout.Release();
  EXPECT_EQ(layout.ToJson(), "");
  layout.Init();
  EXPECT_EQ(layout.ToJson(), "{}");
}

}  // namespace
}  // namespace vz
