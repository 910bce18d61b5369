// The settings window's rules that need no display: the page-size range, drop-down entries found by
// value, and which switches the built-in "系统设置详情" lists.
#include "client/admin/system_settings_controller.h"

#include <gtest/gtest.h>

#include "client/data/system_settings.h"

namespace vz {
namespace {

// Covers both ends of the range, their outer neighbours 0 and 1001, and text that is no number,
// which is refused like 0.
TEST(SystemSettingsControllerTest, PageSizeMustLieFromOneToOneThousand) {
  const std::string refused = "每页显示数只能设置  1-1000之间的数！";
  const struct {
    const char* text;
    bool passes;
  } cases[] = {{"", false},    {"0", false}, {"1001", false}, {"-5", false},
               {"abc", false}, {"1", true},  {"1000", true},  {"45", true}};
  for (const auto& c : cases)
    EXPECT_EQ(PageSizeMessage(c.text), c.passes ? "" : refused) << "'" << c.text << "'";
}

TEST(SystemSettingsControllerTest, EntriesAreFoundByTheirValue) {
  EXPECT_EQ(FindComboItemByValue(kLogKeepChoices, "24"), 4);
  EXPECT_EQ(FindComboItemByValue(kLogKeepChoices, "1"), 0);
  // 3 lies between the entries 2 and 6; no nearest entry is taken.
  EXPECT_EQ(FindComboItemByValue(kLogKeepChoices, "3"), -1) << "a value no entry has";
  EXPECT_EQ(FindComboItemByValue(kLineCountChoices, "4"), 2);
  // An empty text equals neither device value, 1 or 2.
  EXPECT_EQ(FindComboItemByValue(kDeviceChoices, ""), -1);
}

TEST(SystemSettingsControllerTest, SwitchesComeFromTheBuiltInDetailsWithoutTheHiddenOne) {
  SystemSettings settings;
  // One switch is turned on so that the checks below tell a value that was read from the default.
  settings.SetByName("9997_03", "真");
  const std::vector<SwitchLine> lines = LoadSwitchLines(settings);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0].code, "9997_01");
  EXPECT_EQ(lines[0].caption, "工单登记中维修项目和品牌挂勾");
  // The rows keep the layout's order, not that of the codes: the fourteenth has a code ending in
  // 11.
  EXPECT_EQ(lines[13].code, "9997_11");
  EXPECT_TRUE(lines[2].on);
  EXPECT_FALSE(lines[1].on);
  for (const SwitchLine& line : lines) EXPECT_NE(line.code, "9997_12");
}

}  // namespace
}  // namespace vz
