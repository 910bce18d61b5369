/*
 * Builds the exit window and writes its result into the caller's ExitOutcome, which is held by
 * reference and so must outlive the window. Opening, the settings link and the backup button all
 * go through ShowBackupAdvice, which looks the folder up anew and stores it in the outcome, so
 * text and outcome agree. The window itself runs no backup: RunExitBackup is a separate function
 * that calls whatever routine was registered.
 */
#include "client/shell/exit_window.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/shell/main_window_controller.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

// One slot for the whole process: a later registration replaces the earlier one, and null takes it
// away.
ExitBackupRoutine g_exit_backup = nullptr;

const QColor kSilver(192, 192, 192);

// The size is passed along because a string_view need not end in a null character.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

void RegisterExitBackup(ExitBackupRoutine routine) {
  g_exit_backup = routine;
}

bool RunExitBackup(const std::string& folder) {
  if (!g_exit_backup) {
    ShowMessageBox(QStringLiteral("退出备份尚未提供。"));
    return false;
  }
  return g_exit_backup(folder);
}

ExitWindow::ExitWindow(DeskSession& session, ExitOutcome& outcome, bool backup_offered)
    : session_(session), outcome_(outcome), backup_offered_(backup_offered) {
  // Staying is the starting answer, so closing the window by its frame counts as a cancel, even if
  // the outcome held another choice before.
  outcome_.choice = ExitChoice::kStay;
  setWindowTitle(QStringLiteral("退出系统"));
  resize(440, 220);
  auto* frame = Add<QFrame>(QStringLiteral("外形框1"), QRect(10, 10, 420, 140));
  frame->setFrameShape(QFrame::StyledPanel);
  frame_ = frame;
  auto* greeting = Add<QLabel>(QStringLiteral("标签1"), QRect(10, 6, 400, 30), frame);
  greeting->setText(QStringLiteral("您辛苦了！"));
  QFont big = greeting->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  greeting->setFont(big);
  advice_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(3, 40, 414, 96), frame);
  advice_->setFrameShape(QFrame::NoFrame);
  advice_->viewport()->setAutoFillBackground(false);
  folder_box_ = Add<QPlainTextEdit>(QStringLiteral("编辑框1"), QRect(), frame);
  folder_box_->setReadOnly(true);
  folder_box_->hide();

  // The buttons are children of the canvas, so their geometry is in canvas coordinates and
  // DrawButtonFrames can use it as it is.
  canvas_ = Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 160, 440, 60));
  backup_button_ = Add<QPushButton>(QStringLiteral("超级按钮备份退出"), QRect(30, 12, 110, 32), canvas_);
  backup_button_->setText(QStringLiteral("备份后退出"));
  leave_button_ = Add<QPushButton>(QStringLiteral("超级按钮退出"), QRect(165, 12, 110, 32), canvas_);
  leave_button_->setText(QStringLiteral("不备份退出"));
  cancel_button_ = Add<QPushButton>(QStringLiteral("超级按钮取消"), QRect(300, 12, 110, 32), canvas_);
  cancel_button_->setText(QStringLiteral("取消"));

  connect(backup_button_, &QPushButton::clicked, this, &ExitWindow::OnBackUpAndLeave);
  connect(leave_button_, &QPushButton::clicked, this, [this] {
    outcome_.choice = ExitChoice::kLeave;
    Close();
  });
  connect(cancel_button_, &QPushButton::clicked, this, [this] {
    outcome_.choice = ExitChoice::kStay;
    Close();
  });
  // The command "1" is the event number of the link that ShowBackupAdvice writes into the advice.
  connect(advice_, &ui::HypertextBox::LinkClicked, this, [this](const QString& command) {
    if (command == QLatin1String("1")) OpenBackupSettings();
  });
}

void ExitWindow::OnCreate() {
  if (backup_offered_) {
    ShowBackupAdvice();
  } else {
    backup_button_->hide();
    leave_button_->setText(QStringLiteral("直接退出"));
  }
  // Comes last because a button hidden above must get no frame.
  DrawButtonFrames();
}

void ExitWindow::DrawButtonFrames() {
  canvas_->Clear();
  canvas_->SetPen(kSilver);
  // isHidden tells whether the button itself was hidden; isVisible would also be false while the
  // window is not yet on screen. The rectangle is one pixel larger on each side: (30, 12) with 110
  // x 32 becomes (29, 11) with 112 x 34.
  for (QPushButton* button : {backup_button_, leave_button_, cancel_button_})
    if (!button->isHidden()) canvas_->DrawRect(button->geometry().adjusted(-1, -1, 1, 1));
}

std::string ExitWindow::ShowBackupAdvice() {
  const std::string folder = MainWindowController(session_).ExitBackupFolder();
  outcome_.backup_folder = folder;
  QString advice;
  if (!folder.empty()) {
    // The box lies over the advice, below its two lines of text: 40 + 33 = 73 down to 122 within
    // the 140 high frame. It needs the raise below to stay on top.
    folder_box_->setGeometry(3, advice_->y() + 33, frame_->width() - 5, 49);
    folder_box_->setPlainText(QString::fromStdString(folder));
    folder_box_->show();
    folder_box_->raise();
    advice = QStringLiteral("建议您点 【备份后退出】 </br>您备份的文件将保存在以下目录: </br>");
  } else {
    folder_box_->hide();
    advice = QStringLiteral("您的 退出备份 目录不存在，</br>请先进行 <a event=1>设置</a> ");
  }
  advice_->SetHypertext(QStringLiteral("<table border=0><tr><td rowspan =2><font size=10pt>") + advice +
                        QStringLiteral(" </font></td><td><font size=11pt> </font></td></tr><tr><td><font "
                                       "size=12pt> </font></td></tr></table>"));
  return folder;
}

void ExitWindow::OpenBackupSettings() {
  // The page is set before the module opens, so the settings window finds it there. The last call
  // expects OpenModule to return only after that window has closed.
  SetWindowParam("g_systemSettingsPageParam", "3");
  OpenModule("1121");
  ShowBackupAdvice();
}

// Looks the folder up again, as it may have gone since the window opened. If it is missing, the
// operator gets one trip to the settings, which refreshes outcome_.backup_folder; if that is still
// empty, the window stays open and the choice stays kStay.
void ExitWindow::OnBackUpAndLeave() {
  if (ShowBackupAdvice().empty()) {
    ShowMessageBox(Text(kNoExitBackupFolderText));
    OpenBackupSettings();
    if (outcome_.backup_folder.empty()) return;
  }
  outcome_.choice = ExitChoice::kBackUpAndLeave;
  Close();
}

}  // namespace vz
