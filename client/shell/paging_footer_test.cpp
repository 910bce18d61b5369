// The paging footer's exact hypertext, its page-number window and the "page:" link commands.
#include "client/shell/paging_footer.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// No rows are set: the footer is written from the total, page size and current page alone.
Pager PagerOf(long long total, int page_size, int current) {
  Pager pager;
  pager.SetTotal(total);
  pager.SetPageSize(page_size);
  pager.SetCurrentPage(current);
  return pager;
}

// 250 records at 100 to a page make 3 pages. Page 1 has no page before it, so "上一页" is plain, as
// is its own number. The spaces stand outside the link for the neighbours but inside it for the
// numbers.
TEST(PagingFooter, FirstOfThreePagesIsWrittenPieceByPiece) {
  EXPECT_EQ(BuildPagerHtml(PagerOf(250, 100, 1)),
            "<table border=1 align=center bordercolor=12632256><tr><td bgcolor=16777215><font size=9pt>   "
            "共[250]条记录，每页[100]条,共[3]页，当前第[1]页   </font></td> "
            "<td bgcolor=16777215><font size=9pt>上一页</font></td> "
            "<td bgcolor=16777215><font size=9pt> <a event=page:2>下一页</a> </font></td> "
            "<td bgcolor=16777215><font size=9pt>  1  </font></td> "
            "<td bgcolor=16777215><font size=9pt><a event=page:2>  2  </a></font></td> "
            "<td bgcolor=16777215><font size=9pt><a event=page:3>  3  </a></font></td> "
            "</tr></table>");
}

// The page count is 0 while the current page still reads 1, and the row closes right after the two
// neighbour cells.
TEST(PagingFooter, AnEmptyListHasPlainNeighboursAndNoPageNumbers) {
  EXPECT_EQ(BuildPagerHtml(PagerOf(0, 45, 1)),
            "<table border=1 align=center bordercolor=12632256><tr><td bgcolor=16777215><font size=9pt>   "
            "共[0]条记录，每页[45]条,共[0]页，当前第[1]页   </font></td> "
            "<td bgcolor=16777215><font size=9pt>上一页</font></td> "
            "<td bgcolor=16777215><font size=9pt>下一页</font></td> </tr></table>");
}

// 2500 records at 100 to a page make 25 pages, more than the ten numbers shown. Page 3 gets 1 to
// 10, page 24 the last ten, 16 to 25, and page 12 gets 8 to 17: four before it and five after.
// With 300 records, page 3 is the last, so it has no next link.
TEST(PagingFooter, LinksFollowTheCurrentPage) {
  struct Case {
    long long total;
    int current;
    const char* previous;  // the previous cell's content
    const char* next;
    std::vector<int> numbers;
  } cases[] = {
      {300, 3, " <a event=page:2>上一页</a> ", "下一页", {1, 2, 3}},
      {2500,
       3,
       " <a event=page:2>上一页</a> ",
       " <a event=page:4>下一页</a> ",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {2500,
       24,
       " <a event=page:23>上一页</a> ",
       " <a event=page:25>下一页</a> ",
       {16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
      {2500,
       12,
       " <a event=page:11>上一页</a> ",
       " <a event=page:13>下一页</a> ",
       {8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
  };
  for (const Case& c : cases) {
    const std::string html = BuildPagerHtml(PagerOf(c.total, 100, c.current));
    const std::string cell = "<td bgcolor=16777215><font size=9pt>";
    // Both neighbour cells are looked for as one string, so they must stand side by side and in
    // this order.
    EXPECT_NE(html.find(cell + c.previous + "</font></td> " + cell + c.next + "</font></td> "),
              std::string::npos)
        << html;
    std::string numbers;
    for (int n : c.numbers) {
      const std::string shown = "  " + std::to_string(n) + "  ";
      numbers += cell +
                 (n == c.current ? shown : "<a event=page:" + std::to_string(n) + ">" + shown + "</a>") +
                 "</font></td> ";
    }
    // Closing the searched text with the table's end means no cell may follow the last expected
    // number.
    EXPECT_NE(html.find(numbers + "</tr></table>"), std::string::npos) << c.current << ": " << html;
  }
}

// The cases step over the page borders: 100 to 101 records adds a second page, 101 to 100 takes it
// away and pulls the current page from 2 back to 1, and 3 to 0 leaves no page but keeps the
// current page at 1.
TEST(PagingFooter, ANewTotalRewritesTheCountAndPagesAndKeepsTheRest) {
  const struct {
    long long total, page_size;
    int current;
    long long new_total;
    const char* counts;  // the count cell's text afterwards
  } cases[] = {
      {0, 45, 1, 1, "共[1]条记录，每页[45]条,共[1]页，当前第[1]页"},
      {1, 100, 1, 2, "共[2]条记录，每页[100]条,共[1]页，当前第[1]页"},
      {100, 100, 1, 101, "共[101]条记录，每页[100]条,共[2]页，当前第[1]页"},
      {101, 100, 2, 100, "共[100]条记录，每页[100]条,共[1]页，当前第[1]页"},
      {3, 100, 1, 0, "共[0]条记录，每页[100]条,共[0]页，当前第[1]页"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.new_total);
    const std::string footer = BuildPagerHtml(PagerOf(c.total, int(c.page_size), c.current));
    const std::string rewritten = FooterWithTotal(footer, c.new_total);
    EXPECT_NE(rewritten.find(c.counts), std::string::npos) << rewritten;
    EXPECT_EQ(FooterTotal(rewritten), c.new_total);
    // The links and cells after the count cell stay as they were.
    EXPECT_EQ(rewritten.substr(rewritten.find("</td>")), footer.substr(footer.find("</td>")));
  }
  // A text without the bracketed count comes back as it was, and a bare number in it is not taken
  // for a total.
  EXPECT_EQ(FooterWithTotal("合计 12", 3), "合计 12");
  EXPECT_EQ(FooterTotal("合计 12"), std::nullopt);
}

// The prefix is matched by case and in full. "page:" alone still counts as a page command and
// answers 0, which differs from the empty answer for other commands.
TEST(PagingFooter, OnlyCommandsThatBeginPageColonLoadAPage) {
  EXPECT_EQ(PageOfLinkCommand("page:7"), 7);
  EXPECT_EQ(PageOfLinkCommand("page:"), 0);
  EXPECT_EQ(PageOfLinkCommand("Page:7"), std::nullopt);
  EXPECT_EQ(PageOfLinkCommand("pag:7"), std::nullopt);
  EXPECT_EQ(PageOfLinkCommand("RQ"), std::nullopt);
}

}  // namespace
}  // namespace vz
