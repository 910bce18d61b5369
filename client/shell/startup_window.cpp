/*
 * Shows a borderless splash, a label above a 30-pixel strip of links, and then opens a login
 * window. The first show and a click on any link both lead to OnFirstActivate. g_startup lets
 * CloseStartupWindow find the window without being handed a pointer.
 */
#include "client/shell/startup_window.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "client/shell/desk_session.h"
#include "client/shell/hosted_login_window.h"
#include "client/shell/login_window.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {
// Turns null by itself when the window is deleted, so CloseStartupWindow cannot reach a dead one.
QPointer<StartupWindow> g_startup;
}

StartupWindow::StartupWindow(DeskSession& session) : session_(session) {
  setWindowTitle(QStringLiteral("启动中....."));
  resize(420, 200);
  auto* label = Add<QLabel>(QStringLiteral("标签启动"));
  label->setText(QStringLiteral("启动中....."));
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPointSize(16);
  label->setFont(font);
  auto* links = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  connect(links, &ui::HypertextBox::LinkClicked, this, [this, links](const QString&) {
    links->hide();
    OnFirstActivate();
  });
  g_startup = this;
}

void StartupWindow::OnCreate() {
  SetBorderless(true);
  Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))
      ->SetHypertext(
          QStringLiteral(" <a event=1> 连接云服务器-客户端</a> | <a event=3> 自设服务器-混连</a> | "
                         "<a event=4> ajax连接服务器</a> | <a event=5> 连接云服务器-HP</a>"));
}

void StartupWindow::OnResize() {
  Find<QLabel>(QStringLiteral("标签启动"))->setGeometry(0, 0, width(), height() - 30);
  Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->setGeometry(0, height() - 30, width(), 30);
}

void StartupWindow::showEvent(QShowEvent* event) {
  ui::Window::showEvent(event);
  // Only the first show queues the login; showing the window again opens no second one.
  if (activated_) return;
  activated_ = true;
  // Runs from the event loop after this show has returned, and is dropped if the window is deleted
  // first.
  QTimer::singleShot(0, this, &StartupWindow::OnFirstActivate);
}

void StartupWindow::OnFirstActivate() {
  if (HostedEditionOn(session_)) {
    (new HostedLoginWindow(session_))->Show();
    return;
  }
  (new LoginWindow(session_))->Show();
}

void CloseStartupWindow() {
  if (g_startup && !g_startup->IsFinished()) g_startup->Destroy();
  g_startup = nullptr;
}

}  // namespace vz
