// The work of the program upgrade without its window: the notice built from the remote configuration
// text, and installing a package (a ZIP ".nnp"): its checksum checked against the one the remote
// configuration publishes for that build, unpacked inside its folder, the updater put in place, the
// note file `updatemsg.ini` written and the updater started with administrator rights.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "client/shell/date_texts.h"

namespace vz {

inline constexpr std::string_view kUpgradeBadFileText = "文件错误！";
inline constexpr std::string_view kUpgradeFailedTitle = "升级失败";
inline constexpr std::string_view kUpgradeCopyFailedText = "复制文件update失败！";
inline constexpr std::string_view kUpgradeStartFailedText = "运行升级程序失败！";

struct UpgradeNotice {
  std::string hypertext;
  bool newer = false;  // a newer build is published: 立即升级 may start
};

// The notice of the remote configuration text ("zido_ve_dovaz": "Build", "ver", "Explain").
UpgradeNotice UpgradeNoticeOf(const std::string& remote_config_text);
// The SHA-256 the remote configuration publishes for the package of its build
// ("zido_ve_dovaz.sha256"); "" when none.
std::string PublishedPackageChecksum(const std::string& remote_config_text);

enum class UpgradeOutcome { kStarted, kBadFile, kCopyFailed, kStartFailed };

// Starts a program with administrator rights; above 32 when it started (RunElevated by default).
using ElevatedLauncher = std::function<int(const std::filesystem::path& program)>;

// Installs the package into the program folder. With an expected checksum (a downloaded package) a
// package whose SHA-256 differs is deleted and nothing is unpacked or started; an unreadable package,
// or one naming an entry outside its folder, is deleted as well (kBadFile). The updater "update.exe"
// of the package replaces the one in the program folder; `updatemsg.ini` is written in every case
// that gets that far, and the program folder's updater is started.
UpgradeOutcome InstallUpgradePackage(const std::filesystem::path& program_folder,
                                     const std::filesystem::path& package, std::string_view expected_sha256,
                                     const DateTime& today, const ElevatedLauncher& launch);

}  // namespace vz
