// Unpacks a ZIP archive below a folder. Entry names may use "\" or "/"; an entry that would land
// outside the folder (an absolute name or a ".." part) is refused.
#pragma once

#include <filesystem>

namespace vz {

// True when the archive opened and every entry was written below the folder (created as needed).
[[nodiscard]] bool ExtractZipInto(const std::filesystem::path& archive, const std::filesystem::path& folder);

}  // namespace vz
