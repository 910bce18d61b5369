// The texts of the lists' template menu and of the export of every order of a search, apart from the
// controller so that they can be tested without a window.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/row.h"

namespace vz {

// The template menu: one row per stored template (the current one ticked, names shown as plain text),
// the "默认模板" row when there is none, the add row while at most six exist, the search area row.
std::string TemplateMenuHtml(const RowSet& templates, std::string_view current);
// The export statement: the columns (key, caption; "DWID" read as "KHXM", keys that are no plain column
// name left out, the ID last) of the first 10,000 orders under the query's last "where" in the list's
// ordering (" order by ..."), the captions' row first; the captions are escaped.
std::string ExportAllStatement(const std::vector<std::pair<std::string, std::string>>& columns,
                               std::string_view query, std::string_view ordering, std::string_view file_name);
// The query's conditions as the export reads them: from its last "where" on, or none.
std::string ExportConditions(std::string_view query);

}  // namespace vz
