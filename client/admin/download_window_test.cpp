// The download window against a loopback HTTP server: completion closes it by itself, the percentage,
// closing with No and Yes, a server that tells no size, a failed download, and refused parameters.
#include "client/admin/download_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

#include <fstream>
#include <sstream>

#include "client/admin/admin_window_test_fixture.h"
#include "platform/system/testing/loopback_http_server.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;

using testing_support::RunUntil;

// Fixture that gives each test process a program folder of its own under the system's temporary
// folder, so no desk session is needed and parallel runs do not meet.
class DownloadWindowTest : public ui::WindowTest {
 protected:
  void SetUp() override {
    ui::WindowTest::SetUp();
    folder_ = fs::temp_directory_path() / ("vz_download_window_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    ui::WindowTest::TearDown();
  }
  // Reads in binary, so that the comparison with the body sent is byte for byte on every platform.
  std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The window of a stalled download, handed to the script once bytes have arrived.
  std::string WithStalledDownload(LoopbackHttpServer::Answer answer,
                                  const std::function<void(DownloadWindow&)>& script) {
    LoopbackHttpServer server(answer, "");
    // The script is queued before the download starts, because DownloadWithProgress blocks in its
    // modal window until that window is closed.
    dialogs.ModalWindow(QStringLiteral("下载中..."), [&](ui::Window& window) {
      QPointer<ui::Window> alive(&window);
      auto& download = static_cast<DownloadWindow&>(window);
      // Fires the timer by hand instead of waiting for it. The label starts as "0%" and may show
      // "0KB" next; the first text that does not begin with 0 proves that bytes have arrived.
      EXPECT_TRUE(RunUntil([&] {
        EXPECT_TRUE(ui::FireTimer(&window, QStringLiteral("时钟1")));
        return !ui::TextOf(&window, QStringLiteral("透明标签1"))->startsWith(QLatin1Char('0'));
      }));
      script(download);
      // Ends the modal window when a script left it open, so that a failed check does not hang the
      // test. The script may already have closed and deleted it, hence the guarded pointer.
      if (alive && !alive->IsFinished()) alive->Destroy();
    });
    return DownloadWithProgress(folder_, server.Url(), "setup.bin");
  }
  fs::path folder_;
};

TEST_F(DownloadWindowTest, ACompletedDownloadReplacesTheOldFileAndClosesTheWindowByItself) {
  const std::string body(500000, 'z');
  LoopbackHttpServer server(LoopbackHttpServer::Answer::kSized, body);
  fs::create_directories(folder_ / "temp");
  // The older file differs from the body, so equal bytes at the end show that it was replaced and
  // not kept or appended to.
  std::ofstream(folder_ / "temp" / "setup.bin") << "older file";
  dialogs.ModalWindow(QStringLiteral("下载中..."), [&](ui::Window& window) {
    QPointer<ui::Window> alive(&window);
    EXPECT_EQ(ui::TextOf(&window, QStringLiteral("标签名称")), QStringLiteral("正在下载：setup.bin"));
    EXPECT_TRUE(RunUntil([&] { return !alive || alive->IsFinished(); })) << "closes without a question";
  });
  // The name carries a folder part on purpose: only "setup.bin" may remain, and the file must land
  // in "temp".
  const std::string saved = DownloadWithProgress(folder_, server.Url(), "../setup.bin");
  EXPECT_EQ(saved, (folder_ / "temp" / "setup.bin").string());
  EXPECT_EQ(Bytes(saved), body);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(DownloadWindowTest, ThePercentageFollowsTheBytesAndClosingAsksFirst) {
  const std::string saved = WithStalledDownload(LoopbackHttpServer::Answer::kTrickle, [&](DownloadWindow& window) {
    // The size may be told a moment after the first bytes.
    EXPECT_TRUE(RunUntil([&] {
      EXPECT_TRUE(ui::FireTimer(&window, QStringLiteral("时钟1")));
      return window.TotalSize() > 0 && ui::TextOf(&window, QStringLiteral("透明标签1"))->endsWith(QLatin1Char('%')) &&
             !ui::TextOf(&window, QStringLiteral("透明标签1"))->startsWith(QLatin1Char('0'));
    }));
    // The total is the size the server told, not the bytes received; the percentage below is
    // worked out against it.
    EXPECT_EQ(window.TotalSize(), 200000);
    const QString percent = *ui::TextOf(&window, QStringLiteral("透明标签1"));
    EXPECT_TRUE(percent.endsWith(QLatin1Char('%'))) << percent.toStdString();
    EXPECT_GT(percent.chopped(1).toInt(), 0);
    EXPECT_LE(percent.chopped(1).toInt(), 50);
    // Both answers are tried on one running download: No must leave the window open, and Yes must
    // stop the worker and close it.
    dialogs.Message(ui::kAnswerNo, QStringLiteral("文件正在下载，确定要关闭吗？"));
    EXPECT_FALSE(window.Close());
    EXPECT_FALSE(window.IsFinished());
    dialogs.Message(ui::kAnswerYes, QStringLiteral("文件正在下载，确定要关闭吗？"));
    EXPECT_TRUE(window.Close());
  });
  EXPECT_EQ(saved, "");
  // Nothing may be left under the target name after a stopped download, since a later caller could
  // take it for a complete file.
  EXPECT_FALSE(fs::exists(folder_ / "temp" / "setup.bin"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

// With no total there is no ratio to show, so the label counts kilobytes and TotalSize stays 0
// however many bytes arrive.
TEST_F(DownloadWindowTest, AServerThatTellsNoSizeLeavesTheSizeAtZero) {
  const std::string saved =
      WithStalledDownload(LoopbackHttpServer::Answer::kTrickleUnsized, [&](DownloadWindow& window) {
        EXPECT_EQ(window.TotalSize(), 0);
        EXPECT_TRUE(ui::TextOf(&window, QStringLiteral("透明标签1"))->endsWith(QStringLiteral("KB")));
        dialogs.Message(ui::kAnswerYes, QStringLiteral("文件正在下载"));
        EXPECT_TRUE(window.Close());
      });
  EXPECT_EQ(saved, "");
}

TEST_F(DownloadWindowTest, AnErrorStatusSaysTheDownloadFailedAndTheWindowStaysOpen) {
  LoopbackHttpServer server(LoopbackHttpServer::Answer::kNotFound, "");
  dialogs.ModalWindow(QStringLiteral("下载中..."), [&](ui::Window& window) {
    // Queued from inside the modal script, because the failure is reported while the window is
    // open; the loop then runs events until the message has been answered.
    dialogs.Message(ui::kAnswerOk, QStringLiteral("下载失败"));
    EXPECT_TRUE(RunUntil([&] { return dialogs.Pending() == 0; }));
    EXPECT_FALSE(window.IsFinished());
    // The question still comes although the download has ended, since only a completed one closes
    // without asking.
    dialogs.Message(ui::kAnswerYes, QStringLiteral("文件正在下载"));
    EXPECT_TRUE(window.Close());
  });
  EXPECT_EQ(DownloadWithProgress(folder_, server.Url(), "setup.bin"), "");
  EXPECT_FALSE(fs::exists(folder_ / "temp" / "setup.bin"));
}

// The cases are an empty address, an empty name, a name that is only "..", and an address that is
// not http or https. No modal window is queued, as the refusal must come before one is created.
TEST_F(DownloadWindowTest, MissingOrUnusableParametersOpenNoWindow) {
  const struct {
    const char* url;
    const char* name;
  } cases[] = {{"", "setup.bin"}, {"http://127.0.0.1:1/a", ""}, {"http://127.0.0.1:1/a", ".."},
               {"file:///etc/passwd", "passwd"}};
  for (const auto& c : cases) {
    dialogs.Message(ui::kAnswerOk, QStringLiteral("提供参数错误！"));
    EXPECT_EQ(DownloadWithProgress(folder_, c.url, c.name), "") << c.url << " " << c.name;
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(DownloadWindowTest, AFileThatFailsItsChecksumIsDeleted) {
  LoopbackHttpServer server(LoopbackHttpServer::Answer::kSized, "abc");
  dialogs.ModalWindow(QStringLiteral("下载中..."), [&](ui::Window& window) {
    QPointer<ui::Window> alive(&window);
    EXPECT_TRUE(RunUntil([&] { return !alive || alive->IsFinished(); }));
  });
  dialogs.Message(ui::kAnswerOk, QStringLiteral("校验失败"));
  // Sixty-four zeros have the form of a SHA-256 digest but do not match the body. The download
  // itself completes, so the window closes by itself and the refusal comes only afterwards.
  EXPECT_EQ(DownloadWithProgress(folder_, server.Url(), "setup.bin", std::string(64, '0')), "");
  EXPECT_FALSE(fs::exists(folder_ / "temp" / "setup.bin"));
  dialogs.ModalWindow(QStringLiteral("下载中..."), [&](ui::Window& window) {
    QPointer<ui::Window> alive(&window);
    EXPECT_TRUE(RunUntil([&] { return !alive || alive->IsFinished(); }));
  });
  // The same body with its true digest in capitals is accepted, which shows that the comparison
  // ignores case.
  EXPECT_NE(DownloadWithProgress(folder_, server.Url(), "setup.bin",
                                 "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"),
            "");
}

}  // namespace
}  // namespace vz
