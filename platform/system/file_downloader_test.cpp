// The downloader against a loopback server: sizes, completion, error statuses and stopping.
#include "platform/system/file_downloader.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/system/testing/loopback_http_server.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;

// The notices of one task, waited for on the test's thread.
class Notices {
 public:
  // The routine holds a plain pointer to this object, so a Notices must outlive its downloader.
  // The tests declare it first, and the downloader's destructor joins the worker before the
  // Notices is destroyed.
  std::function<void(DownloadNotice, std::int64_t)> Routine() {
    return [this](DownloadNotice notice, std::int64_t value) {
      std::lock_guard lock(mutex_);
      seen_.emplace_back(notice, value);
      changed_.notify_all();
    };
  }
  // Waits for the task's last notice (completed, stopped or failed).
  DownloadNotice WaitForEnd() {
    std::unique_lock lock(mutex_);
    // The size notice comes before the ending one, so the last entry tells whether the task is
    // over. After 30 seconds without an ending the answer is kSizeKnown, which matches no expected
    // outcome, so the comparison fails.
    changed_.wait_for(lock, std::chrono::seconds(30), [this] {
      return !seen_.empty() && seen_.back().first != DownloadNotice::kSizeKnown;
    });
    return seen_.empty() ? DownloadNotice::kSizeKnown : seen_.back().first;
  }
  std::int64_t SizeTold() {
    std::lock_guard lock(mutex_);
    for (const auto& [notice, value] : seen_)
      if (notice == DownloadNotice::kSizeKnown) return value;
    return 0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<DownloadNotice, std::int64_t>> seen_;
};

class FileDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vz_download_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  fs::path folder_;
};

TEST_F(FileDownloaderTest, ASizedAndAnUnsizedBodyArriveWhole) {
  const std::string body(300000, 'a');
  for (auto answer : {LoopbackHttpServer::Answer::kSized, LoopbackHttpServer::Answer::kChunked}) {
    LoopbackHttpServer server(answer, body);
    Notices notices;
    FileDownloader downloader;
    const fs::path target = folder_ / "setup.bin";
    // The empty braces set the time-outs to zero instead of the defaults of DownloadTask: libcurl
    // then uses its own connect time-out, and the receive limit becomes its least value, 1 second.
    ASSERT_TRUE(downloader.Start({server.Url(), target, {}, {}, {}, notices.Routine()}));
    EXPECT_EQ(notices.WaitForEnd(), DownloadNotice::kCompleted);
    // The rename comes before the notice, so the target can be read as soon as the wait ends.
    EXPECT_EQ(Bytes(target), body);
    EXPECT_EQ(downloader.BytesReceived(), static_cast<std::int64_t>(body.size()));
    // A server that never tells the size leaves it untold.
    EXPECT_EQ(notices.SizeTold(), answer == LoopbackHttpServer::Answer::kSized ? 300000 : 0);
  }
}

TEST_F(FileDownloaderTest, AnErrorStatusOrAnUnreachableServerFailsAndLeavesNoFile) {
  LoopbackHttpServer server(LoopbackHttpServer::Answer::kNotFound, "");
  const fs::path target = folder_ / "missing.bin";
  // Three ways to fail: an HTTP error status, a port where no server is expected to listen, and a
  // scheme outside the allowed http and https.
  for (const std::string& url : {server.Url(), std::string("http://127.0.0.1:1/setup.bin"),
                                 std::string("file:///etc/passwd")}) {
    Notices notices;
    FileDownloader downloader;
    ASSERT_TRUE(downloader.Start({url, target, {}, {}, {}, notices.Routine()}));
    EXPECT_EQ(notices.WaitForEnd(), DownloadNotice::kFailed) << url;
    EXPECT_FALSE(fs::exists(target)) << url;
    // Run removes the partial file before it reports, so this check does not race with the worker.
    EXPECT_FALSE(fs::exists(target.string() + ".part")) << url;
  }
}

TEST_F(FileDownloaderTest, StoppingEndsTheTaskAsStoppedAndASecondTaskWaitsForTheFirst) {
  LoopbackHttpServer server(LoopbackHttpServer::Answer::kTrickle, "");
  Notices notices;
  FileDownloader downloader;
  const fs::path target = folder_ / "slow.bin";
  ASSERT_TRUE(downloader.Start({server.Url(), target, {}, {}, {}, notices.Routine()}));
  // A refused task gets no thread, so its empty routine is not needed.
  EXPECT_FALSE(downloader.Start({server.Url(), target, {}, {}, {}, {}})) << "one task at a time";
  while (downloader.BytesReceived() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Bytes have arrived but the server sends only half of the told length, so the stop meets an
  // unfinished transfer. Stop returns after the worker has ended, so the notice is already
  // recorded.
  downloader.Stop();
  EXPECT_EQ(notices.WaitForEnd(), DownloadNotice::kStopped);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(FileDownloaderTest, TheChecksumOfAFileIsItsSha256) {
  std::ofstream(folder_ / "abc.txt", std::ios::binary) << "abc";
  // The well-known SHA-256 example value for the three bytes "abc"; the file is written without a
  // line end.
  EXPECT_EQ(FileSha256(folder_ / "abc.txt"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(FileSha256(folder_ / "none.txt"), "");
}

}  // namespace
}  // namespace vz
