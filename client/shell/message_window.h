// The program's own message window "信息": a text, up to three buttons and an icon chosen by a type
// number (type % 16 the buttons, the rest the icon), answering which button was pressed. Every message
// box of the desk is shown through it once main() installs DeskDialogHost; ShowMessageBox is the call
// the windows use.
#pragma once

#include <QString>

#include "platform/ui/dialogs.h"
#include "platform/ui/window.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vz {

// Shows the message window modally and answers the button pressed: "确认" 0, "取消" 1, "重试" 3,
// "是" 5, "否" 6. A window closed without a button answers "取消" or "否" when it has one, else its
// only button, else 1; never "是".
int ShowMessageBox(const QString& text, int type = 0, const QString& title = QString());

class MessageWindow : public ui::Window {
  Q_OBJECT

 public:
  MessageWindow(const QString& text, int type, const QString& title);

  // The answer so far: the button pressed, or the closing answer until one is.
  int Answer() const { return answer_; }

 protected:
  void OnCreate() override;

 private:
  void Press(int answer);
  void PlaceControls();

  QString text_;
  int type_;
  int answer_;
  QPushButton* first_;
  QPushButton* second_;
  QPushButton* cancel_;
  QLabel* picture_;
  QPlainTextEdit* edit_;
  QFrame* frame_;
};

// The dialog host of the running desk: message boxes become the message window, every other box or
// dialog goes to the host that was installed before it. Installs itself while it exists.
class DeskDialogHost : public ui::DialogHost {
 public:
  DeskDialogHost();
  ~DeskDialogHost() override;
  ui::DialogAnswer Ask(const ui::DialogRequest& request) override;

 private:
  ui::DialogHost* previous_;
};

}  // namespace vz
