// The download window "下载中...": fetches one file over HTTP into the program folder's "temp" with its
// progress shown, closes by itself when the file is complete, and asks before it is closed earlier.
// DownloadWithProgress is the routine the desk's downloads call (the spreadsheet provider, the help
// file, the upgrade package).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/system/file_downloader.h"
#include "platform/ui/window.h"

class QLabel;
class QProgressBar;

namespace vz {

namespace ui {
class Timer;
}

inline constexpr std::string_view kDownloadWrongParametersText = "提供参数错误！";
inline constexpr std::string_view kDownloadCannotReplaceText = "删除原文件失败！";
inline constexpr std::string_view kFileDownloadFailedText = "下载失败";
inline constexpr std::string_view kDownloadCloseQuestionText = "文件正在下载，确定要关闭吗？";
inline constexpr std::string_view kDownloadChecksumText = "下载的文件校验失败，已删除！";

// Downloads the address into "temp" of the program folder under the file name (reduced to its base
// name) with the modal download window; the saved path once complete, else "". With a checksum
// (SHA-256, hex) a file that does not match is deleted and "" answered: whatever runs a downloaded
// program must pass the checksum published beside it. Addresses other than http and https, an empty
// address or an empty name are refused with "提供参数错误！".
std::string DownloadWithProgress(std::string_view url, std::string_view file_name,
                                 std::string_view expected_sha256 = {});
std::string DownloadWithProgress(const std::filesystem::path& program_folder, std::string_view url,
                                 std::string_view file_name, std::string_view expected_sha256 = {});

class DownloadWindow : public ui::Window {
  Q_OBJECT

 public:
  // `saved` receives the target path when the download completes.
  DownloadWindow(std::filesystem::path target, std::string url, std::string& saved);

  // "时钟1": the bar and the percentage from the bytes received so far.
  void OnTimerTick();
  // The total size the server told; 0 until it tells one.
  std::int64_t TotalSize() const { return total_size_; }

 protected:
  void OnCreate() override;
  bool OnCanClose() override;

 private:
  void OnNotice(DownloadNotice notice, std::int64_t value);

  std::filesystem::path target_;
  std::string url_;
  std::string& saved_;
  std::int64_t total_size_ = 0;
  bool completed_ = false;
  QLabel* caption_;
  QProgressBar* progress_;
  QLabel* percent_;
  ui::Timer* timer_;
  FileDownloader downloader_;  // last: its worker ends before the controls go
};

}  // namespace vz
