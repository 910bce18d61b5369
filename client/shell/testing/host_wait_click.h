// The operator at the desk's wait for a host that does not answer: once the wait window shows, what it
// says (and whatever the test keeps then) is kept and its 不再等待 is clicked with the mouse. A frozen
// host is thawed whatever the test's end.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "client/shell/host_wait.h"
#include "client/shell/testing/desk_host.h"

namespace vz::testing_support {

class ClickHostWaitWhenShown {
 public:
  // Watches from now on; `when_shown` runs at the first sight of the window, before the click.
  explicit ClickHostWaitWhenShown(std::function<void()> when_shown = {})
      : when_shown_(std::move(when_shown)) {
    started_.start();
    QObject::connect(&watcher_, &QTimer::timeout, [this] { Watch(); });
    watcher_.start(50);
  }
  void Stop() { watcher_.stop(); }

  // The wait window while it shows, else nullptr.
  static QWidget* Window() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == Q(kHostWaitWindowName) && widget->isVisible()) return widget;
    return nullptr;
  }
  static QString Q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

  // When it showed, counted from the watch's start; -1 when it never did.
  qint64 ShownAfter() const { return shown_after_; }
  const QString& Text() const { return text_; }
  // How long the wait went on after the click; -1 without a click.
  qint64 WaitAfterTheClick() const { return clicked_.isValid() ? clicked_.elapsed() : -1; }

 private:
  void Watch() {
    QWidget* wait = Window();
    if (shown_after_ >= 0 || !wait) return;
    shown_after_ = started_.elapsed();
    text_ = wait->findChild<QLabel*>()->text();
    if (when_shown_) when_shown_();
    auto* stop = wait->findChild<QPushButton*>(Q(kStopHostWaitButtonName));
    ASSERT_NE(stop, nullptr);
    clicked_.start();
    QTest::mouseClick(stop, Qt::LeftButton);
  }

  std::function<void()> when_shown_;
  QTimer watcher_;
  QElapsedTimer started_;
  QElapsedTimer clicked_;
  qint64 shown_after_ = -1;
  QString text_;
};

struct FrozenHost {
  explicit FrozenHost(DeskHost& host) : host(host), frozen(host.Pause()) {}
  ~FrozenHost() { (void)host.Resume(); }
  DeskHost& host;
  const bool frozen;
};

}  // namespace vz::testing_support
