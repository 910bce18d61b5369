/*
 * Shows message boxes in the desk's own window. DeskDialogHost puts itself in front of the dialog
 * host installed before it, turns each message request into a MessageWindow and lets the earlier
 * host run that window modally. The type number decides the buttons and the icon, and the caption
 * of the pressed button decides the answer. The window fills in its texts in OnCreate and then
 * lays itself out, so the layout depends on the captions and the picture width being set first.
 */
#include "client/shell/message_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace vz {

namespace {

const QString kCaptionOk = QStringLiteral("确认");
const QString kCaptionCancel = QStringLiteral("取消");
const QString kCaptionRetry = QStringLiteral("重试");
const QString kCaptionYes = QStringLiteral("是");
const QString kCaptionNo = QStringLiteral("否");

struct ButtonCaptions {
  QString first, second, cancel;
};

// The remainder by 16 selects the buttons and the rest selects the icon in IconOf: type 36 splits
// into 4, which is 是 and 否, and 32. An unknown remainder gives no button at all.
ButtonCaptions CaptionsOf(int type) {
  switch (type % 16) {
    case 0:
      return {kCaptionOk, {}, {}};
    case 1:
      return {kCaptionOk, {}, kCaptionCancel};
    case 2:
      return {kCaptionRetry, {}, {}};
    case 3:
      return {kCaptionYes, kCaptionNo, kCaptionCancel};
    case 4:
      return {kCaptionYes, kCaptionNo, {}};
    case 5:
      return {kCaptionRetry, {}, kCaptionCancel};
    default:
      return {};
  }
}

// Any caption not listed, including an empty one, answers as cancel.
int AnswerOfCaption(const QString& caption) {
  if (caption == kCaptionOk) return ui::kAnswerOk;
  if (caption == kCaptionYes) return ui::kAnswerYes;
  if (caption == kCaptionNo) return ui::kAnswerNo;
  if (caption == kCaptionRetry) return ui::kAnswerRetry;
  return ui::kAnswerCancel;
}

// What a window closed by its frame answers: a question is never taken as "是".
int ClosingAnswer(int type) {
  // Type 3 has 取消 and answers cancel, type 4 has no 取消 and answers no, and type 0 has a single
  // button and answers OK.
  const ButtonCaptions captions = CaptionsOf(type);
  if (!captions.cancel.isEmpty()) return ui::kAnswerCancel;
  if (!captions.second.isEmpty()) return ui::kAnswerNo;
  if (!captions.first.isEmpty()) return AnswerOfCaption(captions.first);
  return ui::kAnswerCancel;
}

QStyle::StandardPixmap IconOf(int type) {
  switch (type - type % 16) {
    case ui::kIconError:
      return QStyle::SP_MessageBoxCritical;
    case ui::kIconQuestion:
      return QStyle::SP_MessageBoxQuestion;
    case ui::kIconWarning:
      return QStyle::SP_MessageBoxWarning;
    case ui::kIconInformation:
      return QStyle::SP_MessageBoxInformation;
    default:
      // SP_CustomBase stands for "no icon"; OnCreate then gives the picture no width.
      return QStyle::SP_CustomBase;
  }
}

constexpr int kPictureWidth = 32;

}  // namespace

int ShowMessageBox(const QString& text, int type, const QString& title) {
  return ui::MessageBox(text, type, title);
}

// The answer starts as the one for closing by the frame, so it is right even if no button is ever
// pressed.
MessageWindow::MessageWindow(const QString& text, int type, const QString& title)
    : text_(text), type_(type), answer_(ClosingAnswer(type)) {
  setWindowTitle(title.isEmpty() ? QStringLiteral("信息") : title);
  resize(380, 150);
  frame_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(8, 8, 364, 84));
  picture_ = Add<QLabel>(QStringLiteral("图片框1"), QRect(10, 10, 0, 80));
  edit_ = Add<QPlainTextEdit>(QStringLiteral("编辑框1"), QRect(10, 10, 340, 80));
  first_ = Add<QPushButton>(QStringLiteral("按钮1"), QRect(0, 104, 76, 28));
  second_ = Add<QPushButton>(QStringLiteral("按钮2"), QRect(0, 104, 76, 28));
  cancel_ = Add<QPushButton>(QStringLiteral("按钮3取消"), QRect(0, 104, 76, 28));
  edit_->setReadOnly(true);
  edit_->setFrameShape(QFrame::NoFrame);
  picture_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  picture_->setAutoFillBackground(true);
  QPalette white = picture_->palette();
  white.setColor(QPalette::Window, Qt::white);
  picture_->setPalette(white);
  frame_->setAutoFillBackground(true);
  frame_->setPalette(white);
  frame_->setFrameShape(QFrame::StyledPanel);
  for (QPushButton* button : {first_, second_, cancel_}) {
    // The caption is read at the click and not here, since the buttons get their captions only in
    // OnCreate.
    connect(button, &QPushButton::clicked, this, [this, button] { Press(AnswerOfCaption(button->text())); });
  }
}

void MessageWindow::OnCreate() {
  for (QPushButton* button : {first_, second_, cancel_}) button->setText(QString());
  // PlaceControls counts "\n" to find the height, so the line ends are made uniform first.
  edit_->setPlainText(QString(text_).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  const ButtonCaptions captions = CaptionsOf(type_);
  first_->setText(captions.first);
  second_->setText(captions.second);
  cancel_->setText(captions.cancel);
  const QStyle::StandardPixmap icon = IconOf(type_);
  if (icon != QStyle::SP_CustomBase) {
    picture_->setFixedWidth(kPictureWidth + 8);
    picture_->setPixmap(style()->standardIcon(icon).pixmap(kPictureWidth, kPictureWidth));
  } else {
    picture_->setFixedWidth(0);
  }
  PlaceControls();
}

void MessageWindow::PlaceControls() {
  const int picture_width = picture_->width();
  const QFontMetrics metrics(edit_->font());
  const int lines = int(edit_->toPlainText().count(QLatin1Char('\n'))) + 1;
  // With a font height of 15, five lines need 5 * 17 = 85. That is over 70, so the frame grows to
  // 95 and the window to 95 + 28 + 40 = 163, and the buttons move below the frame.
  const int text_height = lines * (metrics.height() + 2);
  if (text_height > 70) {
    frame_->resize(frame_->width(), text_height + 10);
    resize(width(), frame_->height() + first_->height() + 40);
    for (QPushButton* button : {first_, second_, cancel_})
      button->move(button->x(), frame_->geometry().bottom() + 6);
  }
  picture_->setGeometry(frame_->x() + 4, frame_->y() + 8, picture_width, frame_->height() - 16);
  edit_->setGeometry(picture_->x() + picture_width, frame_->y() + 8, width() - picture_width - 20 - 8,
                     std::max(text_height, frame_->height() - 16));
  // Buttons with a caption from the right: "取消", then "否", then the first.
  int right = width() - 10;
  // At a width of 380 the first visible button starts at 370 - 10 - 76 = 284 and the next at 198.
  // A button without a caption is hidden and takes no space, so with type 4 否 stands at 284 and 是
  // at 198.
  for (QPushButton* button : {cancel_, second_, first_}) {
    button->setVisible(!button->text().isEmpty());
    if (button->text().isEmpty()) continue;
    button->move(right - 10 - button->width(), button->y());
    right = button->x();
  }
}

// The answer is stored before closing, because the handler in DeskDialogHost::Ask reads it when
// the window reports that it has closed.
void MessageWindow::Press(int answer) {
  answer_ = answer;
  Close();
}

// Installs itself and remembers the host it replaces, which the destructor puts back. Nested hosts
// must therefore end in the reverse order of their creation.
DeskDialogHost::DeskDialogHost() : previous_(ui::SetDialogHost(this)) {}

DeskDialogHost::~DeskDialogHost() {
  ui::SetDialogHost(previous_);
}

ui::DialogAnswer DeskDialogHost::Ask(const ui::DialogRequest& request) {
  ui::DialogHost& next = previous_ ? *previous_ : [this]() -> ui::DialogHost& {
    // The widgets answer once nothing else was installed before this host.
    ui::SetDialogHost(nullptr);
    ui::DialogHost& widgets = ui::Dialogs();
    ui::SetDialogHost(this);
    return widgets;
  }();
  // Requests of other kinds pass through unchanged. The message window goes on as a Window request
  // below, directly to the next host, so it does not come back to this one.
  if (request.kind != ui::DialogKind::Message) return next.Ask(request);
  // The window may be deleted while it closes, so it is held by a QPointer and its answer is
  // copied into a local variable by the Closed handler. That variable starts with the closing
  // answer.
  QPointer<MessageWindow> window = new MessageWindow(request.text, request.type, request.title);
  int answer = window->Answer();
  QObject::connect(window, &ui::Window::Closed, window,
                   [&answer, w = window.data()] { answer = w->Answer(); });
  ui::DialogRequest modal;
  modal.kind = ui::DialogKind::Window;
  modal.window = window;
  modal.owner = request.owner;
  modal.title = window->windowTitle();
  next.Ask(modal);
  // Covers a host that returned without the window having been closed.
  if (window && !window->IsFinished()) window->Destroy();
  ui::DialogAnswer result;
  result.button = answer;
  return result;
}

}  // namespace vz
