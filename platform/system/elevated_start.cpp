#include "platform/system/elevated_start.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <thread>

extern char** environ;

namespace vz {

namespace {

// The first executable "pkexec" in a folder of PATH; empty when there is none.
std::filesystem::path FindElevationProgram() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty() || folder.front() != '/') continue;
    std::filesystem::path candidate = std::filesystem::path(folder) / "pkexec";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

int Refused(int code, std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return code;
}

}  // namespace

int RunElevated(const std::filesystem::path& program, std::string* why) {
  std::error_code error;
  if (!program.is_absolute() || !std::filesystem::is_regular_file(program, error))
    return Refused(kElevatedFileNotFound, why, "找不到程序文件：" + program.string());
  if (::access(program.c_str(), X_OK) != 0)
    return Refused(kElevatedAccessDenied, why, "文件不是可以运行的程序：" + program.string());
  const std::filesystem::path pkexec = FindElevationProgram();
  if (pkexec.empty())
    return Refused(kElevatedNoElevation, why, "系统中没有 pkexec，无法以管理员身份运行：" + program.string());
  // Arguments go to the program as they are: no shell reads them.
  std::string elevation = pkexec.string();
  std::string target = program.string();
  char* argv[] = {elevation.data(), target.data(), nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, elevation.c_str(), nullptr, nullptr, argv, environ) != 0)
    return Refused(kElevatedNoElevation, why, "无法启动 pkexec");
  // The program runs on its own; its end is collected so that it leaves no zombie behind.
  std::thread([child] {
    int status = 0;
    (void)::waitpid(child, &status, 0);
  }).detach();
  if (why) why->clear();
  return kElevatedStarted;
}

}  // namespace vz
