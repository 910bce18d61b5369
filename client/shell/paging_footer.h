// The paging footer under every paged list: one row of a hypertext table with the row count, page
// size, page count and current page, previous and next links and up to ten page-number links, each
// link a "page:N" command that the list's link handler turns back into the page to load.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/pager.h"

namespace vz {

// The footer's hypertext for the pager's total, page size and current page.
std::string BuildPagerHtml(Pager pager);

// The footer's hypertext with its record count set to total: the page count follows (a page size below 1
// counts as 1) and the current page stays within the pages once there are any.
// Links and any further cells are kept; a text without the count is answered unchanged.
std::string FooterWithTotal(std::string_view footer, long long total);
// The record count a footer shows, nothing when it shows none.
std::optional<long long> FooterTotal(std::string_view footer);

// The page a footer link asks for: the number after the first ":" of a command that begins "page:"
// (0 when none follows); nothing for any other command.
std::optional<int> PageOfLinkCommand(std::string_view command);

}  // namespace vz
