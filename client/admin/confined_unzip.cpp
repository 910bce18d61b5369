/*
 * Unpacks a ZIP archive with libzip in two passes over one open handle: the first only tests names
 * with IsConfinedEntry, the second creates the folders and copies the contents in pieces. Both
 * passes go by the same entry indexes, so the names tested are the names written. The handle is
 * released with zip_discard, as the archive is only read.
 */
#include "client/admin/confined_unzip.h"

#include <zip.h>

#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace vz {

namespace fs = std::filesystem;

namespace {

// Paths inside the folder only: no absolute path, no "..", no empty part.
bool IsConfinedEntry(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() > 1 && name[1] == ':') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") return false;
    // An empty part may stand only at the very end: "a/" gives "a" and then an empty part that
    // reaches name.size(), while "a//b" is refused.
    if (part.empty() && end != name.size()) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

int ExtractConfined(const fs::path& archive, const fs::path& folder) {
  int open_error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &open_error);
  if (zip == nullptr) return 0;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  bool confined = count > 0;
  // Every name is checked before anything is written, so a bad archive leaves the folder as it was.
  for (zip_int64_t i = 0; confined && i < count; ++i) {
    const char* name = zip_get_name(zip, zip_uint64_t(i), 0);
    confined = name != nullptr && IsConfinedEntry(name);
  }
  if (!confined) {
    zip_discard(zip);
    return 0;
  }
  std::error_code error;
  bool ok = true;
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    const std::string name = zip_get_name(zip, zip_uint64_t(i), 0);
    const fs::path target = folder / fs::path(name).lexically_normal();
    if (name.back() == '/' || name.back() == '\\') {
      fs::create_directories(target, error);
      ok = !error;
      continue;
    }
    // The error is not looked at here: without its parent folder the stream below fails to open,
    // and ok turns false.
    fs::create_directories(target.parent_path(), error);
    zip_file_t* entry = zip_fopen_index(zip, zip_uint64_t(i), 0);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    ok = entry != nullptr && out;
    char buffer[16384];
    zip_int64_t got = 0;
    while (ok && (got = zip_fread(entry, buffer, sizeof buffer)) > 0) out.write(buffer, std::streamsize(got));
    // zip_fread gives 0 at the end and -1 on failure, and the flush brings out write errors the
    // loop did not test.
    ok = ok && got == 0 && static_cast<bool>(out.flush());
    if (entry != nullptr) zip_fclose(entry);
  }
  zip_discard(zip);
  return ok ? int(count) : -1;
}

}  // namespace vz
