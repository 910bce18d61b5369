// The parts status list's texts without a display: the quantity and state a line shows, and the
// conditions of the search.
#include "client/service/part_status_controller.h"

#include <gtest/gtest.h>

#include "client/shell/date_texts.h"

namespace vz {
namespace {

// The first two cases have no taken quantity, once as 0 and once as empty text, and fall back to
// XSL; the third has both and keeps SL. The states 8 and empty lie outside 1 to 7 and give an
// empty caption.
TEST(PartStatusTexts, AQuantityOfZeroShowsThePendingOneAndUnknownStatesNoCaption) {
  const DateTime now{2026, 12, 14, 10, 30, 0};
  const struct {
    const char* sl;
    const char* xsl;
    const char* state;
    const char* quantity;
    const char* caption;
  } cases[] = {
      {"0", "-3", "1", "-3", "未申请"},
      {"", "2", "4", "2", "员工借出"},
      {"2", "-3", "7", "2", "核销或已用"},
      {"1", "", "8", "1", ""},
      {"1", "", "", "1", ""},
  };
  for (const auto& c : cases) {
    Row line;
    line.Set("SL", c.sl);
    line.Set("XSL", c.xsl);
    line.Set("TDWID", c.state);
    line.Set("ID", "77");
    const std::vector<std::string> cells = PartStatusCells(line, 5, now);
    // An ASSERT, because the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(kPartStatusColumns));
    EXPECT_EQ(cells[0], "5");
    EXPECT_EQ(cells[15], c.quantity) << c.sl << "/" << c.xsl;
    EXPECT_EQ(cells[kPartStateColumn], c.caption) << c.state;
    EXPECT_EQ(cells[kPartActionColumn], "操作");
    EXPECT_EQ(cells[kPartIdColumn], "77");
  }
}

TEST(PartStatusTexts, TheBlankStateItemFiltersNothingAndTypedTextsStayText) {
  PartStatusSearch search;
  search.start_day = "2026-11-14";
  search.end_day = "2026-12-14";
  search.part_code = "P'1";
  // The state is still the default 0. The select must not spell out TDWID either, or this check
  // fails; wxmx.* brings the column.
  EXPECT_EQ(PartStatusListQuery(search).find("TDWID"), std::string::npos);
  search.state = 3;
  const std::string query = PartStatusListQuery(search);
  EXPECT_NE(query.find(" and TDWID ='3'"), std::string::npos);
  // However the quote is escaped, the typed run must be gone, as it would end the SQL string
  // early.
  EXPECT_EQ(query.find("P'1"), std::string::npos);
  EXPECT_NE(query.find("wxmx.RQ<='2026-12-14 23:59'"), std::string::npos);
}

}  // namespace
}  // namespace vz
