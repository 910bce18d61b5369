#include "client/shell/paging_footer.h"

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
  html +=
      current < page_count ? Cell(" " + PageLink(pager.ComputeNextPage(), "下一页") + " ") : Cell("下一页");
  for (int page : pager.GetPageNumbers()) {
    const std::string number = "  " + std::to_string(page) + "  ";
    html += page == current ? Cell(number) : Cell(PageLink(page, number));
  }
  return html + "</tr></table>";
}

std::optional<int> PageOfLinkCommand(std::string_view command) {
  if (!command.starts_with("page:")) return std::nullopt;
  return static_cast<int>(LeadingInteger(command.substr(command.find(':') + 1)));
}

}  // namespace vz
