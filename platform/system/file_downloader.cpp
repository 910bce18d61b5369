/*
 * Downloads one file at a time with libcurl on a worker thread and computes SHA-256 checksums of
 * files. Start launches the worker, which writes the body to a .part file, renames it on success
 * and then reports the outcome through the task's routine. The libcurl callbacks update the atomic
 * byte count and read the atomic stop flag, which is how Stop ends a running transfer. The mutex
 * serialises Start and Stop; the worker does not take it, so both can join the worker while
 * holding it.
 */
#include "platform/system/file_downloader.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace vz {

namespace {

struct Transfer {
  std::FILE* file = nullptr;
  std::atomic<bool>* stop = nullptr;
  std::atomic<std::int64_t>* received = nullptr;
  const std::function<void(DownloadNotice, std::int64_t)>* notify = nullptr;
  bool size_told = false;
};

// A return value other than the byte count makes libcurl abort with a write error, so a full disk
// ends as kFailed.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (std::fwrite(data, 1, bytes, transfer->file) != bytes) return 0;
  *transfer->received += static_cast<std::int64_t>(bytes);
  return bytes;
}

// The total stays 0 while no length is known, so a chunked body gives no kSizeKnown. A nonzero
// return makes libcurl abort the transfer.
int OnProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  if (!transfer->size_told && total > 0) {
    transfer->size_told = true;
    if (*transfer->notify) (*transfer->notify)(DownloadNotice::kSizeKnown, total);
  }
  return transfer->stop->load() ? 1 : 0;
}

}  // namespace

FileDownloader::~FileDownloader() {
  Stop();
}

// A finished worker is still joinable and must be joined before worker_ is assigned again, or
// std::thread would terminate the process. Setting running_ before the thread exists makes a
// second Start fail at once. Not to be called from notify, which runs on the thread being joined.
bool FileDownloader::Start(DownloadTask task) {
  std::lock_guard lock(mutex_);
  if (running_.load()) return false;
  if (worker_.joinable()) worker_.join();
  stop_ = false;
  received_ = 0;
  running_ = true;
  worker_ = std::thread([this, task = std::move(task)]() mutable { Run(std::move(task)); });
  return true;
}

void FileDownloader::Stop() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void FileDownloader::Run(DownloadTask task) {
  const std::filesystem::path partial = task.target.string() + ".part";
  DownloadNotice outcome = DownloadNotice::kFailed;
  Transfer transfer{std::fopen(partial.c_str(), "wb"), &stop_, &received_, &task.notify};
  if (transfer.file != nullptr) {
    CURL* curl = curl_easy_init();
    if (curl != nullptr) {
      curl_easy_setopt(curl, CURLOPT_URL, task.url.c_str());
      curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
      curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(task.connect_timeout.count()));
      // Nothing received for the receive time-out ends the transfer as failed.
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
      // libcurl takes whole seconds here: 10000 ms gives 10, while 500 ms would give 0, which
      // switches the check off, so 1 is the least.
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                       std::max(1L, static_cast<long>(task.receive_timeout.count() / 1000)));
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
      curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
      curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
      const CURLcode code = curl_easy_perform(curl);
      if (code == CURLE_OK) {
        outcome = DownloadNotice::kCompleted;
      } else if (code == CURLE_ABORTED_BY_CALLBACK && stop_.load()) {
        outcome = DownloadNotice::kStopped;
      }
      curl_easy_cleanup(curl);
    }
    // fclose writes out what is still buffered, so a write error may first show here.
    if (std::fclose(transfer.file) != 0 && outcome == DownloadNotice::kCompleted) outcome = DownloadNotice::kFailed;
  }
  std::error_code error;
  if (outcome == DownloadNotice::kCompleted) {
    std::filesystem::rename(partial, task.target, error);
    if (error) outcome = DownloadNotice::kFailed;
  }
  if (outcome != DownloadNotice::kCompleted) std::filesystem::remove(partial, error);
  // Cleared before the last notice, so a thread woken by that notice can call Start again at once.
  running_ = false;
  if (task.notify) task.notify(outcome, 0);
}

std::string FileSha256(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(context);
    return {};
  }
  char buffer[65536];
  // The last block is usually short: read fails on it, but gcount is above 0. A file of 70000
  // bytes is hashed as 65536 and then 4464.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    (void)EVP_DigestUpdate(context, buffer, static_cast<std::size_t>(in.gcount()));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const bool done = EVP_DigestFinal_ex(context, digest, &length) == 1;
  EVP_MD_CTX_free(context);
  if (!done) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // The high half comes first: byte 0xba becomes "ba".
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace vz
