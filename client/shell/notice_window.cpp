/*
 * Shows queued notices in a frameless window that grows out of the bottom edge of the work area. A
 * timer tick moves pending text from the shared NoticeTexts into the box and then enlarges the
 * window until it reaches full height. Visibility depends on the box: setVisible refuses to show
 * the window while the box is empty, so text must be set before show() is called. Dismiss hides
 * the window and empties both the box and the shown texts. Link commands go unchanged to
 * FollowNoticeLink.
 */
#include "client/shell/notice_window.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "client/data/push_notice.h"
#include "client/shell/module_registry.h"
#include "client/shell/notice_links.h"
#include "client/shell/permission.h"
#include "platform/ui/controls.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 220;
constexpr int kSlideStep = 2;
constexpr int kSlidePeriodMs = 2;
constexpr int kButtonSize = 26;

}  // namespace

NoticeWindow::NoticeWindow(NoticeTexts& texts) : texts_(texts) {
  setWindowTitle(QStringLiteral("消息提醒"));
  SetBorderless(true);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::Tool);
  // Notices arrive while the operator types elsewhere: showing them never takes the focus.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  resize(kWidth, kHeight);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(45, 83, 130));
  setPalette(colours);

  title_ = Add<QLabel>(QStringLiteral("透明标签1"), QRect(8, 0, 328, 28));
  title_->setText(QStringLiteral("消息提醒"));
  QPalette title_colours = title_->palette();
  title_colours.setColor(QPalette::WindowText, Qt::white);
  title_->setPalette(title_colours);
  QFont title_font = title_->font();
  title_font.setBold(true);
  title_->setFont(title_font);
  settings_ = Add<QPushButton>(QStringLiteral("超级按钮关弹窗1"), QRect(270, 1, kButtonSize, kButtonSize));
  settings_->setText(QStringLiteral("设"));
  settings_->setToolTip(QStringLiteral("提醒设置"));
  close_ = Add<QPushButton>(QStringLiteral("超级按钮关弹窗"), QRect(303, 1, kButtonSize, kButtonSize));
  close_->setText(QStringLiteral("×"));
  close_->setToolTip(QStringLiteral("关闭"));
  // Clicking a button must not pull the keyboard focus to it either.
  for (QPushButton* button : {settings_, close_}) button->setFocusPolicy(Qt::NoFocus);

  outer_frame_ = Add<QFrame>(QStringLiteral("外形框底"));
  outer_frame_->setFrameShape(QFrame::Box);
  outer_frame_->setAutoFillBackground(true);
  QPalette frame_colours = outer_frame_->palette();
  frame_colours.setColor(QPalette::Window, Qt::white);
  outer_frame_->setPalette(frame_colours);
  // The frames are nested: the outer frame draws the border, the viewport lies inside it and holds
  // the box. OnResize keeps the margins between them.
  viewport_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(), outer_frame_);
  box_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(), viewport_);
  box_->setFrameShape(QFrame::NoFrame);
  // The box's own scroll bar scrolls the notices when they do not fit.
  box_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  timer_ = Add<ui::Timer>(QStringLiteral("时钟弹出"));

  connect(close_, &QPushButton::clicked, this, &NoticeWindow::Dismiss);
  connect(settings_, &QPushButton::clicked, this, &NoticeWindow::OnSettingsButton);
  connect(box_, &ui::HypertextBox::LinkClicked, this, &NoticeWindow::OnLinkClicked);
  connect(timer_, &ui::Timer::Tick, this, &NoticeWindow::OnSlideTimer);
  ui::OnEvent(title_, QEvent::MouseButtonPress, [this](QEvent* event) {
    // Other mouse buttons return false, as only a left press starts a move.
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    OnTitlePressed();
    return true;
  });
}

QRect NoticeWindow::Screen() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect NoticeWindow::WorkArea() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : Screen();
}

int NoticeWindow::RestTop() const {
  // Uses kHeight, not height(), because the window is lower than its full size while it rises.
  // With a work area ending at 728 the rest top is 728 - 220 = 508, whatever the current height.
  return WorkArea().bottom() + 1 - kHeight;
}

void NoticeWindow::Park() {
  hide();
  // Restores the full size as well as the place, since a dismissal can come in the middle of the
  // rise.
  setGeometry(Screen().right() + 1 - kWidth, RestTop(), kWidth, kHeight);
}

void NoticeWindow::OnCreate() {
  Park();
  timer_->SetPeriod(kSlidePeriodMs);
}

void NoticeWindow::setVisible(bool visible) {
  // Shown by its owner at the start, it stays out of sight until there is a notice to show.
  ui::Window::setVisible(visible && !box_->Hypertext().isEmpty());
}

void NoticeWindow::OnResize() {
  // Works from the outside in, since each inner size is taken from the widget around it. At 340 by
  // 220 the outer frame is 324 by 180, the viewport 322 by 176 and the box 322 by 174.
  outer_frame_->setGeometry(8, 32, width() - 16, height() - 40);
  viewport_->setGeometry(1, 2, outer_frame_->width() - 2, outer_frame_->height() - 4);
  box_->setGeometry(0, 1, viewport_->width(), viewport_->height() - 2);
  title_->setGeometry(8, 0, width() - 12, 28);
  close_->move(width() - 37, 1);
  settings_->move(width() - 70, 1);
}

void NoticeWindow::OnDestroy() {
  timer_->SetPeriod(0);
  // The texts outlive the window, so what it had shown is cleared from them here.
  Dismiss();
}

void NoticeWindow::OnSlideTimer() {
  const std::string pending = texts_.ShowPending();
  if (!pending.empty()) box_->SetHypertext(QString::fromStdString(pending) + box_->Hypertext());
  // A parked window already has its top at RestTop, so the position alone does not mean that it
  // has risen; isVisible() tells the two cases apart. A window dragged above its rest place is
  // left there too.
  if (box_->Hypertext().isEmpty() || (isVisible() && y() <= RestTop())) return;
  // It rises from the work area's bottom edge, growing as it rises: every step lies inside the screen.
  const int bottom = WorkArea().bottom() + 1;
  // For a visible window, bottom - y() is the height reached so far. With bottom at 728 the first
  // tick shows 2 pixels at top 726, the next 4 at 724, and the 110th reaches 220 at 508, where
  // min() caps it.
  const int shown = isVisible() ? std::min(bottom - y() + kSlideStep, kHeight) : kSlideStep;
  setGeometry(Screen().right() + 1 - kWidth, bottom - shown, kWidth, shown);
  // Comes after setGeometry, so a hidden window appears as the first thin strip and not at its
  // parked full size.
  show();
}

void NoticeWindow::Dismiss() {
  Park();
  texts_.ClearShown();
  // An empty box keeps the window hidden: the tick returns early and setVisible turns down any
  // request to show it.
  box_->SetHypertext(QString());
}

void NoticeWindow::OnSettingsButton() {
  if (!CheckPermission("1121", true)) return;
  OpenMenuWindow("设置");
}

void NoticeWindow::OnLinkClicked(const QString& command) {
  FollowNoticeLink(command.toStdString());
}

void NoticeWindow::OnTitlePressed() {
  // The handle is null until the native window exists, and then nothing moves. The window system
  // carries out the drag itself, so no mouse moves are tracked here.
  if (QWindow* handle = windowHandle()) handle->startSystemMove();
}

}  // namespace vz
