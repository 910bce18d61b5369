/*
 * Asks the logged-in operator for the password and reports the result through a bool that the
 * caller owns. The constructor builds and wires the controls, OnCreate fills in the number, and
 * OnUnlock checks the password against the session's staff record. Only OnUnlock sets the bool to
 * true.
 */
#include "client/shell/lock_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/shell/connection_watch.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "common/ini_file.h"

namespace vz {

LockWindow::LockWindow(DeskSession& session, bool& unlocked) : session_(session), unlocked_(unlocked) {
  // Cleared first, so that closing the window without the right password reports locked whatever
  // the caller passed in.
  unlocked_ = false;
  setWindowTitle(QStringLiteral("登录"));
  resize(320, 160);
  auto* staff_label = Add<QLabel>(QStringLiteral("工号"), QRect(30, 24, 50, 26));
  staff_label->setText(QStringLiteral("工号"));
  auto* password_label = Add<QLabel>(QStringLiteral("密码"), QRect(30, 62, 50, 26));
  password_label->setText(QStringLiteral("密码"));
  staff_code_ = Add<QLineEdit>(QStringLiteral("编辑框工号"), QRect(84, 24, 208, 26));
  // Only the logged-in operator unlocks the desk: the number is shown, not chosen.
  staff_code_->setReadOnly(true);
  password_ = Add<QLineEdit>(QStringLiteral("编辑框密码"), QRect(84, 62, 160, 26));
  password_->setEchoMode(QLineEdit::Password);
  show_password_ = Add<QPushButton>(QStringLiteral("超级按钮1查看"), QRect(248, 62, 44, 26));
  show_password_->setText(QStringLiteral("查看"));
  show_password_->setToolTip(QStringLiteral("显示/隐藏密码"));
  // A click here leaves the keyboard in the password box, so typing goes on while the text is
  // shown or hidden.
  show_password_->setFocusPolicy(Qt::NoFocus);
  auto* unlock = Add<QPushButton>(QStringLiteral("按钮1登录"), QRect(84, 108, 84, 30));
  unlock->setText(QStringLiteral("登录"));
  auto* cancel = Add<QPushButton>(QStringLiteral("按钮2取消"), QRect(180, 108, 84, 30));
  cancel->setText(QStringLiteral("取消"));

  connect(unlock, &QPushButton::clicked, this, &LockWindow::OnUnlock);
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
  connect(show_password_, &QPushButton::clicked, this, [this] {
    password_->setEchoMode(password_->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                        : QLineEdit::Password);
  });
  // True ends the key's handling here; false lets other keys through to the box as text.
  ui::OnEvent(password_, QEvent::KeyPress, [this](QEvent* event) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    OnUnlock();
    return true;
  });
}

void LockWindow::OnCreate() {
  // The number comes from sys.ini, where RecordLogin put it.
  staff_code_->setText(
      QString::fromStdString(IniFile(session_.sys_ini_path().string()).Read("login", "deptstaffBH")));
  password_->setFocus();
}

void LockWindow::OnUnlock() {
  // After a wrong password the window stays open for another try.
  if (!LockPasswordAccepted(password_->text().toStdString(), session_.current_staff)) {
    ShowMessageBox(
        QString::fromUtf8(kWrongLockPasswordText.data(), qsizetype(kWrongLockPasswordText.size())));
    return;
  }
  unlocked_ = true;
  Close();
}

}  // namespace vz
