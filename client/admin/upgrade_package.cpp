/*
 * Reads the remote configuration text into a notice and a checksum, and carries out the file work
 * of an upgrade. The functions share no state: a caller passes the published checksum on to the
 * install itself. Installing goes strictly forward, and each step that fails returns at once,
 * leaving what earlier steps did; a failed note and a failed launch give the same outcome.
 */
#include "client/admin/upgrade_package.h"

#include <cctype>
#include <system_error>

#include "client/admin/confined_unzip.h"
#include "client/data/data_service.h"
#include "client/shell/main_window_controller.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "platform/system/file_downloader.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

// Builds differ in the fourth decimal, so 20.0506 - 20.0505 = 0.0001 counts as newer while
// floating-point noise does not.
constexpr double kTolerance = 1e-7;

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement is not scanned again; `from`
  // must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string BuildText(double build) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", build);
  return text;
}

}  // namespace

UpgradeNotice UpgradeNoticeOf(const std::string& remote_config_text) {
  JsonObject json;
  if (remote_config_text.empty() || !json.Parse(remote_config_text)) return {"</br><h5>未获取到升级文件！</h5>", false};
  const std::string build_text = json.GetValue("zido_ve_dovaz.Build");
  double build = 0;
  // stod throws on a missing or non-numeric build; that becomes 0 and ends in the "no version
  // number" notice.
  try {
    build = std::stod(build_text);
  } catch (...) {
    build = 0;
  }
  if (!(build > kTolerance)) return {"</br><h5>未获最新版本号！</h5>", false};
  if (build - kProgramBuild > kTolerance) {
    return {"</br><H1>系统有新版本</H1></br></br><H2>" + json.GetValue("zido_ve_dovaz.ver") + "(" + build_text +
                ")</H2></br></br></br><h5>" + ReplaceAll(json.GetValue("zido_ve_dovaz.Explain"), "\\n", "</br>") +
                "</h5>",
            true};
  }
  return {"</br><h5>当前已是最新版本！</h5>", false};
}

std::string PublishedPackageChecksum(const std::string& remote_config_text) {
  JsonObject json;
  if (remote_config_text.empty() || !json.Parse(remote_config_text)) return {};
  return Lower(json.GetValue("zido_ve_dovaz.sha256"));
}

UpgradeOutcome InstallUpgradePackage(const fs::path& program_folder, const fs::path& package,
                                     std::string_view expected_sha256, const DateTime& today,
                                     const ElevatedLauncher& launch) {
  std::error_code error;
  // An empty checksum skips hashing altogether. Only the expected side is lowercased, so the
  // comparison relies on FileSha256 giving lower-case hex.
  const bool checked = expected_sha256.empty() || FileSha256(package) == Lower(expected_sha256);
  const fs::path unpack = program_folder / "temp" /
                          ("#updata" + std::to_string(today.year) + "年" + std::to_string(today.month) + "月" +
                           std::to_string(today.day) + "日");
  // The order of the two tests matters: after a mismatch ExtractConfined is not called. A result
  // of zero or less counts as a bad file too.
  if (!checked || ExtractConfined(package, unpack) <= 0) {
    fs::remove(package, error);
    return UpgradeOutcome::kBadFile;
  }
  fs::remove(package, error);
  const fs::path updater = program_folder / "update.exe";
  // Without an updater in the package, the one already in the program folder is launched.
  if (fs::exists(unpack / "update.exe", error)) {
    fs::remove(updater, error);
    if (!fs::copy_file(unpack / "update.exe", updater, fs::copy_options::overwrite_existing, error))
      return UpgradeOutcome::kCopyFailed;
    fs::permissions(updater, fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add, error);
  }
  const IniFile note((program_folder / "updatemsg.ini").string());
  // The chain stops at the first failed write, and the updater is then not launched.
  const bool written = note.Write("升级", "sybz", "1") && note.Write("升级", "sybb", kClientVersion) &&
                       note.Write("升级", "sybuild", BuildText(kProgramBuild)) &&
                       note.Write("升级", "syupdate", "2020-05-18");
  if (!written) return UpgradeOutcome::kStartFailed;
  return launch(updater) > 32 ? UpgradeOutcome::kStarted : UpgradeOutcome::kStartFailed;
}

}  // namespace vz
