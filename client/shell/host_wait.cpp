/*
 * Puts up a small window while the client waits for a silent host, and lets the operator end that
 * wait. The client calls Waiting with true when a wait begins and false when it ends. The first
 * wait builds the window; from then on a 500 ms timer calls Show, which decides from the time
 * passed whether the window appears. The stop button goes back to the client and is counted in
 * stops_, which callers compare before and after their work.
 */
#include "client/shell/host_wait.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "client/data/data_client.h"

namespace vz {

namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

HostWait::HostWait(DataClient& client, std::function<bool()> told_elsewhere)
    : client_(client), told_elsewhere_(std::move(told_elsewhere)) {
  // `this` is also the key under which the destructor clears the handler, since the lambda must
  // not be called once this object is gone.
  client_.SetWaitHandler([this](bool waiting) { Waiting(waiting); }, this);
}

HostWait::~HostWait() {
  client_.ClearWaitHandler(this);
}

QWidget* HostWait::Window() const {
  return window_ && window_->isVisible() ? window_.get() : nullptr;
}

void HostWait::Waiting(bool waiting) {
  waiting_ = waiting;
  if (!waiting) {
    if (window_) {
      ticker_->stop();
      window_->hide();
    }
    return;
  }
  if (!window_) Build();
  // Each wait counts from its own start. The window first appears at a tick at or after 3 seconds,
  // not at the start of the wait.
  since_ = std::chrono::steady_clock::now();
  ticker_->start(500);
}

void HostWait::Build() {
  window_ = std::make_unique<QWidget>(
      nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  window_->setObjectName(Q(kHostWaitWindowName));
  // Modal itself: a wait started from a modal window must take its click.
  window_->setWindowModality(Qt::ApplicationModal);
  window_->setStyleSheet(QStringLiteral("background:#fff8dc; border:1px solid #c8a000;"));
  auto* layout = new QVBoxLayout(window_.get());
  text_ = new QLabel(window_.get());
  layout->addWidget(text_);
  auto* stop = new QPushButton(Q(kStopWaitingCaption), window_.get());
  stop->setObjectName(Q(kStopHostWaitButtonName));
  layout->addWidget(stop, 0, Qt::AlignHCenter);
  QObject::connect(stop, &QPushButton::clicked, [this] {
    if (!waiting_) return;
    ++stops_;
    client_.StopWaitingForHost();
  });
  ticker_ = new QTimer(window_.get());
  QObject::connect(ticker_, &QTimer::timeout, [this] { Show(); });
  // Clicks reach it while every other window's input is held back.
  window_->setProperty(kPassesInputBlocker, true);
  // winId() makes Qt create the native window now; before that windowHandle() would be null and
  // the property could not be set on it.
  window_->winId();
  if (QWindow* native = window_->windowHandle()) native->setProperty(kPassesInputBlocker, true);
}

void HostWait::Show() {
  if (!waiting_) return;
  const auto waited = std::chrono::steady_clock::now() - since_;
  // Short waits are the rule.
  if (waited < kHostWaitShownAfter || (told_elsewhere_ && told_elsewhere_())) {
    window_->hide();
    return;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited).count();
  text_->setText(Q(kHostSilentText) + QStringLiteral("（已等待 %1 秒）").arg(seconds));
  // A window already up gets only its new seconds, so it stays where it is from tick to tick.
  if (window_->isVisible()) return;
  window_->adjustSize();
  if (QWidget* over = QApplication::activeWindow())
    window_->move(over->geometry().center() - window_->rect().center());
  window_->show();
  window_->raise();
}

}  // namespace vz
