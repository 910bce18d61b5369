// The address regions of the data dictionary (jcxx rows of LBBM '2040', I1 the parent's ID, 0 at the
// top) as the region tree reads and edits them: one level at a time, a rename, an addition, and a
// deletion that the database must first show to be childless. Every typed name is escaped once where
// it is spliced; IDs are numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/row.h"

namespace vz {

inline constexpr std::string_view kRegionHasChildrenText =
    "当前项目还有子项，不能删除，需先删除子项才能删除当前项！";
inline constexpr std::string_view kRegionDeleteQuestionText = "您确定要删除已选择的项目吗？";

struct RegionLevel {
  RowSet regions;     // ID, MC in the order the database returns them
  std::string error;  // "" when the read succeeded
};
// The regions whose parent is the given ID (0: the top level).
RegionLevel ListRegionChildren(long long parent_id);

// "" or the error text.
// `shown_name` is the caption before the edit: another desk's rename meanwhile refuses this one.
std::string RenameRegion(long long id, std::string_view name, std::string_view shown_name);
// The region's name as stored now (after a refused rename); none when it is gone.
std::optional<std::string> StoredRegionName(long long id);
// A new region under the parent; its ID, or 0 with the error text in `error`.
long long AddRegion(std::string_view name, long long parent_id, std::string& error);
// "" when the region has no sub-region in the database, else the refusal (or the error of the check).
std::string CheckRegionDeletable(long long id);
// "" or the error text.
std::string DeleteRegion(long long id);

}  // namespace vz
