/*
 * Shows queued notices in a window that slides up from below the screen, driven by a single timer.
 * Each tick moves pending text from the shared NoticeTexts into the box and then raises the window
 * one step. Dismiss resets the position, the shown texts and the box together, and the next notice
 * starts the slide again. Clicked links are sorted by prefix and passed to the NoticeLinkTargets.
 */
#include "client/shell/notice_slide_window.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "client/data/push_notice.h"
#include "platform/ui/controls.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 220;
constexpr int kSlideStep = 2;
constexpr int kSlidePeriodMs = 2;

// The part of a link command after its last ":".
std::string LinkValue(const QString& command) {
  // Without a colon lastIndexOf gives -1, so mid(0) returns the whole command.
  return command.mid(command.lastIndexOf(QLatin1Char(':')) + 1).toStdString();
}

}  // namespace

NoticeSlideWindow::NoticeSlideWindow(NoticeTexts& texts, NoticeLinkTargets& links)
    : texts_(texts), links_(links) {
  SetBorderless(true);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::Tool);
  resize(kWidth, kHeight);
  close_ = Add<QPushButton>(QStringLiteral("超级按钮关弹窗"), QRect(kWidth - 37, 1, 26, 26));
  close_->setText(QStringLiteral("×"));
  box_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  timer_ = Add<ui::Timer>(QStringLiteral("时钟弹出"));
  connect(close_, &QPushButton::clicked, this, &NoticeSlideWindow::Dismiss);
  connect(box_, &ui::HypertextBox::LinkClicked, this, &NoticeSlideWindow::OnLinkClicked);
  connect(timer_, &ui::Timer::Tick, this, &NoticeSlideWindow::OnSlideTimer);
}

QRect NoticeSlideWindow::Screen() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect NoticeSlideWindow::WorkArea() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : Screen();
}

int NoticeSlideWindow::RestTop() const {
  // QRect::bottom() is top + height - 1, hence the + 1. With a work area from 0 to 728 and a
  // height of 220, the rest top is 727 + 1 - 220 = 508.
  return WorkArea().bottom() + 1 - height();
}

int NoticeSlideWindow::ParkedTop() const {
  return Screen().bottom() + 1;
}

void NoticeSlideWindow::OnCreate() {
  move(Screen().right() + 1 - width(), ParkedTop());
  timer_->SetPeriod(kSlidePeriodMs);
}

void NoticeSlideWindow::OnResize() {
  box_->setGeometry(8, 32, width() - 16, height() - 40);
  close_->move(width() - 37, 1);
}

void NoticeSlideWindow::OnDestroy() {
  timer_->SetPeriod(0);
}

void NoticeSlideWindow::OnSlideTimer() {
  const std::string pending = texts_.ShowPending();
  // Newer text goes in front of what the box already holds, so unread notices stay below it.
  if (!pending.empty()) box_->SetHypertext(QString::fromStdString(pending) + box_->Hypertext());
  // The clamp keeps the last step from passing the rest place. From a parked top of 768 to a rest
  // top of 508 the way takes 130 ticks of 2 pixels.
  if (!box_->Hypertext().isEmpty() && y() > RestTop()) move(x(), std::max(y() - kSlideStep, RestTop()));
}

void NoticeSlideWindow::Dismiss() {
  move(Screen().right() + 1 - width(), ParkedTop());
  // The shown texts and the box are emptied together: text left in the box would make the next
  // tick raise the window again.
  texts_.ClearShown();
  box_->SetHypertext(QString());
}

void NoticeSlideWindow::OnLinkClicked(const QString& command) {
  const std::string value = LinkValue(command);
  if (command.startsWith(QStringLiteral("号码:"))) {
    links_.ShowTodayCalls();
  } else if (command.startsWith(QStringLiteral("工单录入:"))) {
    links_.NewWorkOrderForCaller(value);
  } else if (command.startsWith(QStringLiteral("投诉登记:"))) {
    links_.RegisterComplaint(value);
  } else if (command.startsWith(QStringLiteral("工单查看:"))) {
    links_.OpenWorkOrder(value);
  } else if (command.startsWith(QStringLiteral("联系卡查看:"))) {
    links_.OpenContactCard(value);
  }
}

}  // namespace vz
