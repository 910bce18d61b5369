// The choice balloon's HTML without a display: its columns, padding, separators, grey and plain items,
// and the empty balloon; the four date choices and their captions.
#include "client/reports/work_order_charts_controller.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// The search resumes one character after each match, so overlapping matches would count as well.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Rows are counted through the breaks between them: three breaks mean four rows.
TEST(ChoiceBalloonTest, ColumnsFollowTheItemCountAndTheLastRowIsPadded) {
  const std::string four = ChoiceBalloonHtml(kDateChoiceItems, 0, false);
  EXPECT_EQ(Occurrences(four, "</tr><tr>"), 3);
  EXPECT_EQ(Occurrences(four, "<td></td>"), 0);
  // rfind with position 0 can match only at the start, which makes this a prefix check on the
  // table's opening and its first link.
  EXPECT_EQ(four.rfind("<table border=0><tr><td bgcolor=16777215><a event=RQ><font size=11pt> 接机日期 </font></a>", 0), 0u);
  std::vector<std::string> many;
  // Items 项1'C1' to 项25'C25': 25 / 10 gives two columns, and the odd last item leaves one cell to
  // pad.
  for (int i = 1; i <= 25; ++i) many.push_back("项" + std::to_string(i) + "'C" + std::to_string(i) + "'");
  const std::string two = ChoiceBalloonHtml(many, 0, false);
  EXPECT_EQ(Occurrences(two, "</tr><tr>"), 12);  // 13 rows of 2
  EXPECT_EQ(Occurrences(two, "<td></td>"), 1);
  // The padding has to close the last row, not merely occur somewhere.
  EXPECT_NE(two.find("<td></td></tr></table>"), std::string::npos);
  // A column count counts only with its flag.
  EXPECT_EQ(Occurrences(ChoiceBalloonHtml(kDateChoiceItems, 2, true), "</tr><tr>"), 1);
  EXPECT_EQ(Occurrences(ChoiceBalloonHtml(kDateChoiceItems, 2, false), "</tr><tr>"), 3);
}

// One list holds all three kinds: an item without a code links to its own caption, a code "-"
// gives grey text, and a bare "-" gives the separator.
TEST(ChoiceBalloonTest, PlainGreyAndSeparatorItemsAndTheEmptyBalloon) {
  const std::string html = ChoiceBalloonHtml({"单号", "作废'-'", "-"}, 0, false);
  EXPECT_NE(html.find("<a event=单号><font size=11pt> 单号 </font></a>"), std::string::npos);
  EXPECT_NE(html.find("<font size=11pt color = 12632256> 作废 </font><br><font size=9pt  color=15527148>"),
            std::string::npos);
  // Neither the grey item nor the separator may become a link.
  EXPECT_EQ(html.find("event=-"), std::string::npos);
  EXPECT_NE(html.find("<td bgcolor=16777215><font size=9pt>-------------</font></td>"), std::string::npos);
  EXPECT_EQ(ChoiceBalloonHtml({}, 0, false), "<table border=1><tr><td>无可显示内容</td></tr></table>");
  EXPECT_EQ(DateChoiceCaption("WGRQ"), "完工日期");
  EXPECT_EQ(DateChoiceCaption("SHRQ"), "");
}

}  // namespace
}  // namespace vz
