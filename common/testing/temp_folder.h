// Names and folders that belong to one test: a name no other test process uses at the same time, and a
// folder of its own (below the system's temporary folder or a given parent) removed with everything in
// it when the object goes.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace vz::testing_support {

// "vzt_" + what + "_" + process id + "_" + a count of this process.
inline std::string UniqueTestName(std::string_view what) {
  static std::atomic<unsigned> count{0};
  return "vzt_" + std::string(what) + "_" + std::to_string(::getpid()) + "_" + std::to_string(count++);
}

class TempFolder {
 public:
  explicit TempFolder(std::string_view what = "files",
                      const std::filesystem::path& parent = std::filesystem::temp_directory_path())
      : path_(parent / UniqueTestName(what)) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of a file in the folder.
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace vz::testing_support
