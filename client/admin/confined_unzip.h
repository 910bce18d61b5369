// Unpacking a ZIP archive into a folder with every entry kept inside it: an entry named with "..", an
// absolute path or a drive fails the whole unpacking before anything is written.
#pragma once

#include <filesystem>

namespace vz {

// The number of entries unpacked (folders included); 0 when the archive cannot be read, is empty, or
// names an entry outside the folder; -1 when an entry could not be written whole.
int ExtractConfined(const std::filesystem::path& archive, const std::filesystem::path& folder);

}  // namespace vz
