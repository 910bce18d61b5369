/*
 * Writes the paging footer as a one-row hypertext table, and later finds and rewrites the numbers
 * inside that text. BuildPagerHtml puts each count in square brackets between fixed words;
 * FooterTotal and FooterWithTotal find the brackets again by those words, so the wording has to
 * change in both places together. FooterWithTotal works from left to right, record count, page
 * size, page count, current page, and stops at the first one it can't find. PageOfLinkCommand
 * reads back the "page:N" commands that PageLink writes.
 */
#include "client/shell/paging_footer.h"

#include <algorithm>

#include "common/text.h"

namespace vz {

namespace {

constexpr std::string_view kBorderColor = "12632256";  // RGB 192, 192, 192
constexpr std::string_view kCellColor = "16777215";    // white

std::string Cell(std::string_view content) {
  return "<td bgcolor=" + std::string(kCellColor) + "><font size=9pt>" + std::string(content) +
         "</font></td> ";
}

std::string PageLink(int page, std::string_view caption) {
  return "<a event=page:" + std::to_string(page) + ">" + std::string(caption) + "</a>";
}

}  // namespace

std::string BuildPagerHtml(Pager pager) {
  const int page_count = pager.ComputePageCount();
  const int current = pager.GetCurrentPage();
  std::string html = "<table border=1 align=center bordercolor=" + std::string(kBorderColor) + "><tr>" +
                     Cell("   共[" + std::to_string(pager.GetTotal()) + "]条记录，每页[" +
                          std::to_string(pager.GetPageSize()) + "]条,共[" + std::to_string(page_count) +
                          "]页，当前第[" + std::to_string(current) + "]页   ");
  html += current <= 1 ? Cell("上一页") : Cell(" " + PageLink(pager.ComputePreviousPage(), "上一页") + " ");
  // An empty list has 0 pages and current page 1, so neither neighbour is a link: 1 <= 1 above and
  // 1 < 0 here.
  html +=
      current < page_count ? Cell(" " + PageLink(pager.ComputeNextPage(), "下一页") + " ") : Cell("下一页");
  for (int page : pager.GetPageNumbers()) {
    const std::string number = "  " + std::to_string(page) + "  ";
    html += page == current ? Cell(number) : Cell(PageLink(page, number));
  }
  return html + "</tr></table>";
}

namespace {

// The number between the brackets of the first "<before>[n]<after>" at or after from; its bracket
// positions in open and close.
std::optional<long long> BracketedNumber(std::string_view text, std::string_view before,
                                         std::string_view after, std::size_t from, std::size_t& open,
                                         std::size_t& close) {
  const std::string head = std::string(before) + "[";
  for (std::size_t at = text.find(head, from); at != std::string_view::npos; at = text.find(head, at + 1)) {
    open = at + before.size();
    close = text.find(']', open);
    // With no closing bracket from here on, a later match could not be closed either, so the
    // search ends.
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(open + 1, close - open - 1);
    // A bracket holding anything but digits, or followed by other words, is passed over and the
    // search goes on behind it.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    if (text.substr(close + 1, after.size()) != after) continue;
    return LeadingInteger(digits);
  }
  return std::nullopt;
}

void ReplaceBracketed(std::string& text, std::size_t open, std::size_t close, long long value) {
  text.replace(open + 1, close - open - 1, std::to_string(value));
}

}  // namespace

std::optional<long long> FooterTotal(std::string_view footer) {
  std::size_t open = 0, close = 0;
  return BracketedNumber(footer, "共", "条记录", 0, open, close);
}

std::string FooterWithTotal(std::string_view footer, long long total) {
  std::string text(footer);
  std::size_t open = 0, close = 0;
  if (!BracketedNumber(text, "共", "条记录", 0, open, close)) return text;
  ReplaceBracketed(text, open, close, total);
  std::size_t size_open = 0, size_close = 0;
  const std::optional<long long> size = BracketedNumber(text, "每页", "条", close, size_open, size_close);
  if (!size) return text;
  // The page count comes from a Pager, as in BuildPagerHtml, so a rewritten footer rounds the same
  // way as a freshly built one.
  Pager pager;
  pager.SetTotal(total);
  pager.SetPageSize(static_cast<int>(*size));
  const long long pages = pager.ComputePageCount();
  std::size_t pages_open = 0, pages_close = 0;
  // The record count and the page count both follow "共"; the comma and the start behind the page
  // size single out the page count.
  if (!BracketedNumber(text, ",共", "页", size_close, pages_open, pages_close)) return text;
  ReplaceBracketed(text, pages_open, pages_close, pages);
  std::size_t page_open = 0, page_close = 0;
  const std::optional<long long> page =
      BracketedNumber(text, "当前第", "页", pages_close, page_open, page_close);
  // With 101 records at 100 to a page, going down to 100 leaves one page, so page 2 becomes 1.
  // With no pages the number is left alone, since std::clamp needs its lower bound, 1, not to
  // exceed the upper.
  if (page && pages > 0)
    ReplaceBracketed(text, page_open, page_close, std::clamp<long long>(*page, 1, pages));
  return text;
}

std::optional<int> PageOfLinkCommand(std::string_view command) {
  if (!command.starts_with("page:")) return std::nullopt;
  // The prefix check makes the first ":" the one that ends "page:", so "page:7" is read from "7"
  // on.
  return static_cast<int>(LeadingInteger(command.substr(command.find(':') + 1)));
}

}  // namespace vz
