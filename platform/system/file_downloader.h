// The HTTP file downloader: one task at a time (address, target file, time-outs, notification
// routine) runs on a worker thread of its own over libcurl, reports through the routine and can be
// asked at any time how many bytes it has received. Used by the download window and the upgrade.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vz {

// The notification kinds of a task; the value is the total size for kSizeKnown, else 0.
enum class DownloadNotice : int { kSizeKnown = 3, kCompleted = 4, kStopped = 8, kFailed = 9 };

struct DownloadTask {
  std::string url;  // http or https only
  std::filesystem::path target;
  std::chrono::milliseconds connect_timeout{5000};
  std::chrono::milliseconds send_timeout{5000};
  // A transfer that receives nothing for this long has failed.
  std::chrono::milliseconds receive_timeout{10000};
  // Called on the worker thread; it must hand work for windows on to the UI thread.
  std::function<void(DownloadNotice notice, std::int64_t value)> notify;
};

class FileDownloader {
 public:
  FileDownloader() = default;
  // Stops a running task and waits for its thread.
  ~FileDownloader();
  FileDownloader(const FileDownloader&) = delete;
  FileDownloader& operator=(const FileDownloader&) = delete;

  // Starts the task; false while another runs. The file arrives under a temporary name beside the
  // target and takes the target's name only when complete: a failed or stopped download leaves no
  // file. An HTTP error status is a failed download.
  [[nodiscard]] bool Start(DownloadTask task);
  // Asks the running task to stop (it reports kStopped) and waits for it to end.
  void Stop();
  // The bytes received so far by the current or last task.
  std::int64_t BytesReceived() const { return received_.load(); }

 private:
  void Run(DownloadTask task);

  std::mutex mutex_;
  std::thread worker_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> received_{0};
};

// The SHA-256 of a file as 64 lower-case hex digits; "" when it cannot be read. A downloaded program
// runs only when this equals the checksum published beside it.
std::string FileSha256(const std::filesystem::path& file);

}  // namespace vz
