/*
 * Fetches one web file into the program folder's "temp" behind a modal window and answers its
 * path, or "" when it was refused, failed, was closed early or did not match its checksum.
 * DownloadWithProgress checks the parameters, runs the window and then compares the checksum. The
 * window clears the old target and starts a worker, whose notices are queued to the UI thread,
 * while a timer polls the byte count for the display. The path is handed back through a reference
 * that only the completion notice fills.
 */
#include "client/admin/download_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>

#include "client/shell/desk_session.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

// The name's last part over both separators; "" for a name that is no file name.
std::string BaseFileName(std::string_view name) {
  // The result is joined to the "temp" folder, so no folder part may remain: "../setup.bin" gives
  // "setup.bin", and a name ending in a separator gives "", which the caller refuses.
  const std::size_t slash = name.find_last_of("/\\");
  std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
  if (base == "." || base == ".." || base.find('\0') != std::string::npos) return {};
  return base;
}

bool IsWebAddress(std::string_view url) {
  std::string start(url.substr(0, 8));
  for (char& c : start) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return start.starts_with("http://") || start.starts_with("https://");
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::string DownloadWithProgress(std::string_view url, std::string_view file_name,
                                 std::string_view expected_sha256) {
  return DownloadWithProgress(Session().program_folder(), url, file_name, expected_sha256);
}

std::string DownloadWithProgress(const fs::path& program_folder, std::string_view url,
                                 std::string_view file_name, std::string_view expected_sha256) {
  const std::string name = BaseFileName(file_name);
  if (url.empty() || name.empty() || !IsWebAddress(url)) {
    ShowMessageBox(Q(kDownloadWrongParametersText));
    return {};
  }
  // The window writes through a reference to this local, so it must not use it after the modal
  // call has returned.
  std::string saved;
  (new DownloadWindow(program_folder / "temp" / name, std::string(url), saved))->ShowModal(CurrentMainWindow());
  // The expected digest is lowered before comparing, so one published in capitals matches too.
  // Without a completed file or without a checksum there is nothing to compare.
  if (!saved.empty() && !expected_sha256.empty() && FileSha256(saved) != Lower(expected_sha256)) {
    std::error_code ignored;
    fs::remove(saved, ignored);
    ShowMessageBox(Q(kDownloadChecksumText));
    return {};
  }
  return saved;
}

DownloadWindow::DownloadWindow(fs::path target, std::string url, std::string& saved)
    : target_(std::move(target)), url_(std::move(url)), saved_(saved) {
  setWindowTitle(QStringLiteral("下载中..."));
  resize(420, 120);
  caption_ = Add<QLabel>(QStringLiteral("标签名称"), QRect(16, 14, 388, 24));
  caption_->setText(QStringLiteral("下载中...."));
  progress_ = Add<QProgressBar>(QStringLiteral("进度条1"), QRect(16, 48, 388, 24));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  // The bar's own text is off because the percentage label lies over it in the same rectangle and
  // can also show kilobytes.
  progress_->setTextVisible(false);
  percent_ = Add<QLabel>(QStringLiteral("透明标签1"), QRect(16, 48, 388, 24));
  percent_->setAlignment(Qt::AlignCenter);
  percent_->setAttribute(Qt::WA_TranslucentBackground);
  percent_->setText(QStringLiteral("0%"));
  timer_ = Add<ui::Timer>(QStringLiteral("时钟1"));
  connect(timer_, &ui::Timer::Tick, this, &DownloadWindow::OnTimerTick);
}

void DownloadWindow::OnCreate() {
  std::error_code error;
  // When the old file cannot be removed, no download starts: the window stays open and the caller
  // gets "".
  if (fs::exists(target_, error) && !fs::remove(target_, error)) {
    ShowMessageBox(Q(kDownloadCannotReplaceText));
    return;
  }
  fs::create_directories(target_.parent_path(), error);
  QCoreApplication::processEvents();
  caption_->setText(QStringLiteral("正在下载：") + QString::fromStdString(target_.filename().string()));
  total_size_ = 0;
  DownloadTask task;
  task.url = url_;
  task.target = target_;
  // The worker's notices are handled on the UI thread; the window outlives the worker (the downloader
  // is its last member), so the queued calls always find it.
  task.notify = [this](DownloadNotice notice, std::int64_t value) {
    QMetaObject::invokeMethod(this, [this, notice, value] { OnNotice(notice, value); }, Qt::QueuedConnection);
  };
  if (!downloader_.Start(std::move(task))) return;
  timer_->SetPeriod(100);
  QCoreApplication::processEvents();
}

void DownloadWindow::OnTimerTick() {
  const std::int64_t done = downloader_.BytesReceived();
  if (total_size_ <= 0) {
    // Without a total there is no ratio: the bytes received so far are shown instead.
    percent_->setText(QString::number(done / 1024) + QStringLiteral("KB"));
    return;
  }
  const double ratio = static_cast<double>(done) / static_cast<double>(total_size_) * 100.0;
  // The bar rounds and the label cuts off: at 99.6 percent the bar stands at 100 while the label
  // says 99%, so it does not claim 100% early. The limit covers a server that sends more than it
  // told.
  progress_->setValue(static_cast<int>(std::lround(std::min(ratio, 100.0))));
  percent_->setText(QString::number(static_cast<int>(std::floor(std::min(ratio, 100.0)))) + QStringLiteral("%"));
}

void DownloadWindow::OnNotice(DownloadNotice notice, std::int64_t value) {
  switch (notice) {
    case DownloadNotice::kSizeKnown:
      total_size_ = value;
      break;
    case DownloadNotice::kCompleted:
      progress_->setValue(0);
      timer_->SetPeriod(0);
      // Must be set before Close, which asks OnCanClose; otherwise a finished download would still
      // bring up the question.
      completed_ = true;
      saved_ = target_.string();
      Close();
      break;
    case DownloadNotice::kStopped:
      timer_->SetPeriod(0);
      break;
    // The window stays open after a failure and completed_ stays false, so closing it still asks
    // first.
    case DownloadNotice::kFailed:
      timer_->SetPeriod(0);
      ShowMessageBox(Q(kFileDownloadFailedText));
      break;
  }
}

bool DownloadWindow::OnCanClose() {
  if (completed_) return true;
  if (ShowMessageBox(Q(kDownloadCloseQuestionText), ui::kButtonsYesNo) != ui::kAnswerYes) return false;
  // After a Yes the ticks end first, then the worker; the notices it had already queued are then
  // delivered while the window still exists.
  timer_->SetPeriod(0);
  downloader_.Stop();
  QCoreApplication::processEvents();
  return true;
}

}  // namespace vz
