#include "server/request/zip_extract.h"

#include <zip.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace vz {

namespace {

// The entry's place below the folder, or nothing when the name could leave it.
std::optional<std::filesystem::path> EntryPath(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (name.empty() || name.front() == '/' || (name.size() > 1 && name[1] == ':')) return std::nullopt;
  std::filesystem::path relative;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    std::string part = name.substr(start, slash - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") relative /= part;
    start = slash + 1;
  }
  if (relative.empty()) return std::nullopt;
  return relative;
}

bool WriteEntry(zip_t* archive, zip_uint64_t index, const std::filesystem::path& target) {
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(zip_fopen_index(archive, index, 0), zip_fclose);
  if (!entry) return false;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  char chunk[64 * 1024];
  zip_int64_t n;
  while ((n = zip_fread(entry.get(), chunk, sizeof chunk)) > 0) out.write(chunk, n);
  return n == 0 && static_cast<bool>(out);
}

}  // namespace

bool ExtractZipInto(const std::filesystem::path& archive_path, const std::filesystem::path& folder) {
  int error = 0;
  std::unique_ptr<zip_t, void (*)(zip_t*)> archive(zip_open(archive_path.c_str(), ZIP_RDONLY, &error),
                                                   zip_discard);
  if (!archive) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return false;
  bool all_written = true;
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw_name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    std::optional<std::filesystem::path> relative = raw_name ? EntryPath(raw_name) : std::nullopt;
    if (!relative) {
      all_written = false;
      continue;
    }
    std::filesystem::path target = folder / *relative;
    std::string name = raw_name;
    if (name.back() == '/' || name.back() == '\\') {
      std::filesystem::create_directories(target, ec);
      all_written = all_written && !ec;
      continue;
    }
    std::filesystem::create_directories(target.parent_path(), ec);
    all_written = !ec && WriteEntry(archive.get(), static_cast<zip_uint64_t>(i), target) && all_written;
  }
  return all_written;
}

}  // namespace vz
