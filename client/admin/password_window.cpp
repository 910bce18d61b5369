/*
 * Takes the old password and the new one typed twice, and passes the three texts as typed to the
 * controller, which does all the checking and storing. Its answer steers the window: an empty
 * string means the password is stored, anything else is the message to show.
 */
#include "client/admin/password_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "platform/ui/qt_strings.h"

namespace vz {

// The wait display is built on the controller's proof link, so controller_ must be declared before
// proof_wait_: members are initialized in order of declaration.
PasswordWindow::PasswordWindow(DeskSession& session)
    : controller_(session), proof_wait_(controller_.ProofLink()) {
  setWindowTitle(QStringLiteral("操作员密码修改"));
  resize(340, 220);
  auto* heading = Add<QLabel>(QStringLiteral("标签1"), QRect(20, 16, 300, 24));
  heading->setText(Q(PasswordHeading(session.staff_name)));
  // The order of the entries fixes which box is which: indexes 0, 1 and 2 become old, new and
  // confirmation below.
  const struct {
    const char* name;
    const char* caption;
    int top;
  } entries[] = {
      {"旧密码编辑框", "旧密码", 52}, {"新密码编辑框", "新密码", 86}, {"密码确认编辑框", "密码确认", 120}};
  QLineEdit* boxes[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto& entry = entries[i];
    Add<QLabel>(QStringLiteral("标签_") + QString::fromUtf8(entry.caption), QRect(30, entry.top, 70, 24))
        ->setText(QString::fromUtf8(entry.caption) + QStringLiteral("："));
    boxes[i] = Add<QLineEdit>(QString::fromUtf8(entry.name), QRect(104, entry.top, 190, 24));
    boxes[i]->setEchoMode(QLineEdit::Password);
  }
  old_password_ = boxes[0];
  new_password_ = boxes[1];
  confirmation_ = boxes[2];
  auto* confirm = Add<QPushButton>(QStringLiteral("按钮1"), QRect(104, 166, 84, 30));
  confirm->setText(QStringLiteral("确定"));
  confirm->setDefault(true);
  auto* cancel = Add<QPushButton>(QStringLiteral("按钮2"), QRect(210, 166, 84, 30));
  cancel->setText(QStringLiteral("取消"));
  connect(confirm, &QPushButton::clicked, this, &PasswordWindow::Confirm);
  connect(cancel, &QPushButton::clicked, this, &PasswordWindow::Close);
}

void PasswordWindow::Confirm() {
  const std::string message =
      controller_.ChangePassword(old_password_->text().toStdString(), new_password_->text().toStdString(),
                                 confirmation_->text().toStdString());
  // After a refusal the window stays open with the typed texts, so the operator can correct them.
  if (!message.empty()) {
    ShowMessageBox(QString::fromStdString(message));
    return;
  }
  ShowMessageBox(Q(kPasswordSavedText));
  Close();
}

}  // namespace vz
