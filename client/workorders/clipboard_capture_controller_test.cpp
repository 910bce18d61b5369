// The capture window's rules without a window: the head fields of a layout, the stored mapping's text
// both ways.
#include "client/workorders/clipboard_capture_controller.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(ClipboardCaptureRules, TheFieldListHoldsEveryHeadEntryInLayoutOrderWithItsCaption) {
  const std::vector<CaptureField> fields = CaptureFieldList(
      "{H:{GDDH:{c:\"电话1\",w:150},RQ:{c:\"接机日期\",w:0},DWID:{c:\"客户名称\"}},"
      "F:{WGRQ:{c:\"完工日期\"}}}");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].key, "GDDH");
  EXPECT_EQ(fields[0].caption, "电话1");
  EXPECT_EQ(fields[1].key, "RQ");  // offered or not is the window's choice, listed all the same
  EXPECT_EQ(fields[2].key, "DWID");
  EXPECT_EQ(fields[2].caption, "客户名称");
  EXPECT_TRUE(CaptureFieldList("not a layout").empty());
}

TEST(ClipboardCaptureRules, OnlyTheCustomerAndApplianceFieldsAreCapturable) {
  for (const char* key : {"DWID", "KHXM", "GDDH", "LXDZ", "JH2", "BZ", "BX"})
    EXPECT_TRUE(IsCapturableKey(key)) << key;
  for (const char* key : {"RQ", "BH", "HHZT", "YGID", "", "dwid"}) EXPECT_FALSE(IsCapturableKey(key)) << key;
}

TEST(ClipboardCaptureRules, TheStoredMappingWritesEachKeyBetweenCommasAndReadsBackKnownKeysInOrder) {
  const std::vector<CaptureField> fields = {
      {"GDDH", "电话1"}, {"LXDZ", "地址"}, {"DWID", "客户名称"}, {"GDDH", "电话(旧)"}};
  EXPECT_EQ(MappingText({"GDDH", "LXDZ"}), ",GDDH,,LXDZ,");
  EXPECT_EQ(MappingText({}), "");
  const struct {
    const char* text;
    std::vector<std::string> captions;
  } cases[] = {
      {",GDDH,,LXDZ,", {"电话1", "地址"}},
      {",LXDZ,,GONE,,DWID,", {"地址", "客户名称"}},  // a key no longer in the layout is skipped
      {"GDDH,,,LXDZ", {"电话1", "地址"}},            // empty pieces count for nothing
      {",LXDZ,,LXDZ,", {"地址", "地址"}},            // a key mapped twice gives two rows
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> captions;
    for (const CaptureField& field : MappedFields(c.text, fields)) captions.push_back(field.caption);
    EXPECT_EQ(captions, c.captions) << c.text;
  }
}

}  // namespace
}  // namespace vz
