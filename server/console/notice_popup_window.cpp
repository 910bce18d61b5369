#include "server/console/notice_popup_window.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>

#include <mutex>

#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/hypertext.h"

namespace vz {
using namespace ui;

namespace {

constexpr int kHeaderHeight = 26;
constexpr int kSlidePeriod = 2;
// Between slides the pop-up only looks for a new notice; a 2 ms tick then would only burn time.
constexpr int kIdlePeriod = 100;

std::mutex& PendingMutex() {
  static std::mutex mutex;
  return mutex;
}

QString& Pending() {
  static QString pending;
  return pending;
}

QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect WorkArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : ScreenRect();
}

}  // namespace

void QueueNotice(const QString& text) {
  std::lock_guard lock(PendingMutex());
  Pending() = text;
}

QString PendingNotice() {
  std::lock_guard lock(PendingMutex());
  return Pending();
}

NoticePopupWindow::NoticePopupWindow(QWidget* owner) : Window(owner) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("服务器管理信息"));
  resize(260, 180);
  auto* header = Add<Canvas>(QStringLiteral("画板1"), QRect(0, 0, 260, kHeaderHeight));
  header->SetBackground(QColor(48, 96, 168));
  auto* title = Add<QLabel>(QStringLiteral("标签标题"), QRect(8, 4, 160, 18), header);
  title->setText(QStringLiteral("服务器管理信息"));
  title->setStyleSheet(QStringLiteral("color: white; background: transparent"));
  auto* close = Add<QPushButton>(QStringLiteral("按钮关闭"), QRect(214, 2, 42, 22), header);
  close->setText(QStringLiteral("关闭"));
  auto* bottom = Add<QFrame>(QStringLiteral("外形框底"));
  auto* inner = Add<QFrame>(QStringLiteral("外形框1"), QRect(), bottom);
  Add<HypertextBox>(QStringLiteral("简单超文本框1"), QRect(), inner);
  auto* scroll = Add<QScrollBar>(QStringLiteral("纵向滚动条1"), QRect(), inner);
  scroll->setOrientation(Qt::Vertical);
  scroll->hide();
  Add<QPlainTextEdit>(QStringLiteral("编辑框1"))->hide();
  auto* timer = Add<Timer>(QStringLiteral("时钟弹出"));

  connect(close, &QPushButton::clicked, this, [this] { Park(); });
  connect(timer, &Timer::Tick, this, [this] { OnTick(); });
  connect(scroll, &QScrollBar::valueChanged, this, [this](int value) {
    auto* box = Find<HypertextBox>(QStringLiteral("简单超文本框1"));
    box->move(box->x(), 1 - value);
  });
}

int NoticePopupWindow::TargetTop() const {
  return ScreenRect().height() - height();
}

void NoticePopupWindow::OnCreate() {
  taskbar_allowance_ = ScreenRect().height() - (WorkArea().bottom() + 1);
  Park();
  OnResize();
  Find<Timer>(QStringLiteral("时钟弹出"))->SetPeriod(kIdlePeriod);
}

void NoticePopupWindow::Park() {
  move(ScreenRect().width() - width(), ScreenRect().height());
  shown_.clear();
  slide_marker_.clear();
  Find<HypertextBox>(QStringLiteral("简单超文本框1"))->SetHypertext(QString());
}

void NoticePopupWindow::OnTick() {
  auto* timer = Find<Timer>(QStringLiteral("时钟弹出"));
  const QString pending = [] {
    std::lock_guard lock(PendingMutex());
    return std::exchange(Pending(), QString());
  }();
  if (!pending.isEmpty()) {
    timer->SetPeriod(0);
    slide_marker_ = QStringLiteral(" ") + shown_;
    shown_ = pending + QStringLiteral(" ") + shown_;
    auto* counter = Find<QPlainTextEdit>(QStringLiteral("编辑框1"));
    QString text = shown_;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    counter->setPlainText(text);
    auto* header = Find<Canvas>(QStringLiteral("画板1"));
    auto* bottom = Find<QFrame>(QStringLiteral("外形框底"));
    auto* inner = Find<QFrame>(QStringLiteral("外形框1"));
    auto* box = Find<HypertextBox>(QStringLiteral("简单超文本框1"));
    auto* scroll = Find<QScrollBar>(QStringLiteral("纵向滚动条1"));
    int content = counter->document()->blockCount() * (header->TextHeight(QStringLiteral("弹")) + 3);
    if (content == 0) content = bottom->height();
    scroll->setMaximum(content);
    const bool scrolls = inner->height() < content;
    scroll->setVisible(scrolls);
    const int text_width = scrolls ? bottom->width() - scroll->width() - 2 : bottom->width() - 2;
    box->setGeometry(box->x(), 1, text_width, content);
    box->SetHypertext(shown_);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    timer->SetPeriod(kSlidePeriod);
  }
  if (!slide_marker_.isEmpty()) {
    if (y() > TargetTop() - taskbar_allowance_) {
      move(x(), y() - 2);
    } else {
      slide_marker_.clear();
      timer->SetPeriod(kIdlePeriod);
    }
  }
}

void NoticePopupWindow::OnResize() {
  auto* bottom = Find<QFrame>(QStringLiteral("外形框底"));
  auto* inner = Find<QFrame>(QStringLiteral("外形框1"));
  auto* scroll = Find<QScrollBar>(QStringLiteral("纵向滚动条1"));
  auto* box = Find<HypertextBox>(QStringLiteral("简单超文本框1"));
  Find<Canvas>(QStringLiteral("画板1"))->resize(width(), kHeaderHeight);
  bottom->setGeometry(1, kHeaderHeight, width() - 1, height() - kHeaderHeight);
  inner->setGeometry(1, 2, bottom->width() - 2, bottom->height() - 4);
  scroll->setGeometry(inner->width() - 16, 0, 16, inner->height());
  box->setGeometry(0, 1, inner->width() - (scroll->isVisible() ? 16 : 0), inner->height() - 2);
}

}  // namespace vz
