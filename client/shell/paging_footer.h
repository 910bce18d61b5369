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

// The page a footer link asks for: the number after the first ":" of a command that begins "page:"
// (0 when none follows); nothing for any other command.
std::optional<int> PageOfLinkCommand(std::string_view command);

}  // namespace vz
