// The files of a backup archive that the host's backup and the desk's own share: the ZIP of a folder
// (entries at its root) and its version file "bfbb.ini" (section `bf`, key `bb`).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

// The version file inside an archive.
inline constexpr std::string_view kBackupVersionFile = "bfbb.ini";

// The run's work folder: the first "data" + N (N counting from 1 up to last_number) that can be
// created inside the parent, so that a folder left by an earlier run, or taken by a run at the same
// moment, is skipped. Only that last level is created.
std::optional<std::filesystem::path> TakeNumberedWorkFolder(const std::filesystem::path& parent, int last_number);

// Removes a folder with everything in it when the run that made it ends, however it ends.
class ScopedFolderRemoval {
 public:
  explicit ScopedFolderRemoval(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~ScopedFolderRemoval();
  ScopedFolderRemoval(const ScopedFolderRemoval&) = delete;
  ScopedFolderRemoval& operator=(const ScopedFolderRemoval&) = delete;

 private:
  std::filesystem::path folder_;
};

// Compresses every file directly inside a folder into an archive (deflate, entries at the root),
// creating or replacing it. The archive is written under a temporary name and renamed when complete,
// so a failure never leaves a half-written archive under the real name.
[[nodiscard]] bool CompressFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);
// Extracts every entry of an archive into a folder. An entry whose name is not a plain file name
// (folders, "..", absolute paths) or whose data does not read back intact fails the extraction.
[[nodiscard]] bool ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& folder);

// The key of "bfbb.ini" that names the format of the table files, and its values. Without the key
// every column was written as GBK text; kBackupFormatBinaryBytes: binary columns (BLOB, VARBINARY)
// were written byte by byte, each byte escaped on its own.
inline constexpr std::string_view kBackupFormatKey = "gs";
inline constexpr std::string_view kBackupFormatBinaryBytes = "2";

// Writes "bfbb.ini" into the folder as the profile functions write it (GBK, CR LF line ends): key "bb"
// with the version, then the format key unless the format is empty.
[[nodiscard]] bool WriteBackupVersionFile(const std::filesystem::path& folder, std::string_view version,
                                          std::string_view format = {});
// A key of section "bf" of the folder's "bfbb.ini" (the version "bb" unless another is named); empty
// when the file, the section or the key is missing.
std::string ReadBackupVersionFile(const std::filesystem::path& folder, std::string_view key = "bb");

}  // namespace vz
