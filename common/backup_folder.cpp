#include "common/backup_folder.h"

#include <zip.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "common/text.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

bool IsPlainEntryName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool CopyEntry(zip_t* archive, zip_uint64_t index, const fs::path& target) {
  zip_file_t* entry = zip_fopen_index(archive, index, 0);
  if (entry == nullptr) return false;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  char buffer[65536];
  bool ok = static_cast<bool>(out);
  for (;;) {
    const zip_int64_t read = zip_fread(entry, buffer, sizeof buffer);
    if (read < 0) ok = false;
    if (read <= 0) break;
    out.write(buffer, read);
  }
  // zip_fclose reports a checksum that does not match the data read.
  if (zip_fclose(entry) != 0) ok = false;
  return ok && static_cast<bool>(out.flush());
}

}  // namespace

std::optional<fs::path> TakeNumberedWorkFolder(const fs::path& parent, int last_number) {
  for (int n = 1; n <= last_number; ++n) {
    fs::path candidate = parent / ("data" + std::to_string(n));
    std::error_code error;
    if (fs::create_directory(candidate, error)) return candidate;
  }
  return std::nullopt;
}

ScopedFolderRemoval::~ScopedFolderRemoval() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

bool CompressFolder(const fs::path& folder, const fs::path& archive) {
  const fs::path partial = archive.string() + ".part";
  int error = 0;
  zip_t* zip = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) return false;
  bool ok = true;
  std::error_code listing_error;
  for (const auto& file : fs::directory_iterator(folder, listing_error)) {
    if (!file.is_regular_file()) continue;
    zip_source_t* source = zip_source_file(zip, file.path().c_str(), 0, -1);
    if (source == nullptr) {
      ok = false;
      break;
    }
    const zip_int64_t index =
        zip_file_add(zip, file.path().filename().c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      ok = false;
      break;
    }
    if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0) {
      ok = false;
      break;
    }
  }
  if (listing_error) ok = false;
  if (!ok || zip_close(zip) != 0) {
    zip_discard(zip);
    std::error_code ignored;
    fs::remove(partial, ignored);
    return false;
  }
  std::error_code rename_error;
  fs::rename(partial, archive, rename_error);
  if (rename_error) {
    fs::remove(partial, rename_error);
    return false;
  }
  return true;
}

bool ExtractArchive(const fs::path& archive, const fs::path& folder) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (zip == nullptr) return false;
  bool ok = true;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    ok = name != nullptr && IsPlainEntryName(name) &&
         CopyEntry(zip, static_cast<zip_uint64_t>(i), folder / name);
  }
  zip_discard(zip);
  return ok;
}

bool WriteBackupVersionFile(const fs::path& folder, std::string_view version, std::string_view format) {
  std::ofstream out(folder / std::string(kBackupVersionFile), std::ios::binary | std::ios::trunc);
  out << "[bf]\r\nbb=" << Utf8ToGbk(version) << "\r\n";
  if (!format.empty()) out << kBackupFormatKey << "=" << format << "\r\n";
  return static_cast<bool>(out.flush());
}

std::string ReadBackupVersionFile(const fs::path& folder, std::string_view key) {
  std::ifstream in(folder / std::string(kBackupVersionFile), std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  if (!IsValidUtf8(text)) text = GbkToUtf8(text);
  std::istringstream lines(text);
  std::string line;
  bool in_section = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = Trim(line);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      in_section = Trim(line.substr(1, line.size() - 2)) == "bf";
    } else if (in_section) {
      const auto equals = line.find('=');
      if (equals != std::string::npos && Trim(line.substr(0, equals)) == key)
        return Trim(line.substr(equals + 1));
    }
  }
  return {};
}

}  // namespace vz
