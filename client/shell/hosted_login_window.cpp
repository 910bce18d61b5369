/*
 * Runs the hosted login as two panels laid over each other, one to log in and one to apply for an
 * account. The constructor builds the widgets and connects their signals, and OnCreate then fills
 * the fields from the controller. OnLogin looks the account up, connects if there is no link, logs
 * in, and hands over through CompleteLogin to OpenMainWindow, which destroys this window. Both
 * panels use the session's one data client, so closing the application panel drops the link that a
 * login would otherwise reuse. The drawn picture, the SMS request and the timer share
 * verification_code_, and the last one to write it decides which code is valid.
 */
#include "client/shell/hosted_login_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>

#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "client/shell/startup_window.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Counted in timer ticks from the moment a code was sent; the button comes back on tick 60.
constexpr int kResendSeconds = 60;
// The code still stands on tick 600 and is cleared on tick 601, because OnTimer compares with
// "greater than".
constexpr int kCodeValidSeconds = 600;

}  // namespace

// The child pointers have no initial values in the class, so each must be set here before a signal
// can reach a slot that uses it.
HostedLoginWindow::HostedLoginWindow(DeskSession& session)
    : session_(session), controller_(session), host_wait_(session.data_client()) {
  setWindowTitle(QString::fromUtf8(kHostedLoginCaption));
  resize(460, 360);
  login_frame_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(20, 20, 420, 260));
  login_frame_->setFrameShape(QFrame::StyledPanel);
  // Makes the fixed captions. Their pointers are not kept because nothing changes them later.
  auto label = [this](QWidget* parent, const char* name, const char* text, const QRect& at) {
    auto* made = Add<QLabel>(QString::fromUtf8(name), at, parent);
    made->setText(QString::fromUtf8(text));
    return made;
  };
  label(login_frame_, "标签企业号", "企业帐号", QRect(30, 24, 80, 26));
  account_ = Add<QLineEdit>(QStringLiteral("编辑框企业号"), QRect(120, 24, 200, 26), login_frame_);
  label(login_frame_, "标签工号", "工 号：", QRect(30, 60, 80, 26));
  staff_ = Add<QLineEdit>(QStringLiteral("编辑框工号"), QRect(120, 60, 200, 26), login_frame_);
  label(login_frame_, "标签密码", "密 码：", QRect(30, 96, 80, 26));
  password_ = Add<QLineEdit>(QStringLiteral("编辑框密码"), QRect(120, 96, 200, 26), login_frame_);
  password_->setEchoMode(QLineEdit::Password);
  remember_ = Add<QCheckBox>(QStringLiteral("选择框记住"), QRect(120, 130, 120, 24), login_frame_);
  remember_->setText(QStringLiteral("记住密码"));
  login_ = Add<QPushButton>(QStringLiteral("超级按钮登录"), QRect(120, 162, 200, 32), login_frame_);
  login_->setText(QStringLiteral("登  录"));
  // Takes the login button's rectangle, so login_ has to exist first. With its background filled,
  // the label hides the button completely while a login runs.
  busy_ = Add<QLabel>(QStringLiteral("画板4"), login_->geometry(), login_frame_);
  busy_->setText(QStringLiteral("登录中..."));
  busy_->setAlignment(Qt::AlignCenter);
  busy_->setAutoFillBackground(true);
  busy_->hide();
  server_button_ =
      Add<QPushButton>(QStringLiteral("超级按钮登录设置"), QRect(20, 210, 110, 28), login_frame_);
  server_button_->setText(QStringLiteral("服务器地址"));
  apply_button_ = Add<QPushButton>(QStringLiteral("超级按钮1"), QRect(140, 210, 100, 28), login_frame_);
  apply_button_->setText(QStringLiteral("申请帐号"));
  demo_link_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框3"), QRect(250, 210, 160, 28), login_frame_);
  version_ = Add<QLabel>(QStringLiteral("标签版本"));

  // Gets no rectangle here: OnApply lays it over the login frame each time it is shown.
  apply_panel_ = Add<QFrame>(QStringLiteral("画板3"));
  apply_panel_->setFrameShape(QFrame::StyledPanel);
  apply_panel_->setAutoFillBackground(true);
  label(apply_panel_, "标签帐号", "企业帐号", QRect(20, 14, 80, 24));
  apply_account_ = Add<QLineEdit>(QStringLiteral("编辑框帐号"), QRect(110, 14, 220, 24), apply_panel_);
  apply_account_->setPlaceholderText(QStringLiteral("只能是英文或数字，不能输入中文"));
  label(apply_panel_, "标签公司名", "公司名称", QRect(20, 46, 80, 24));
  apply_company_ = Add<QLineEdit>(QStringLiteral("编辑框公司名"), QRect(110, 46, 220, 24), apply_panel_);
  label(apply_panel_, "标签手机号", "手机号", QRect(20, 78, 80, 24));
  apply_phone_ = Add<QLineEdit>(QStringLiteral("编辑框手机号"), QRect(110, 78, 220, 24), apply_panel_);
  label(apply_panel_, "标签验证码", "验证码", QRect(20, 110, 80, 24));
  apply_code_ = Add<QLineEdit>(QStringLiteral("编辑框8"), QRect(110, 110, 100, 24), apply_panel_);
  code_picture_ = Add<QLabel>(QStringLiteral("画板验证码"), QRect(216, 108, 90, 28), apply_panel_);
  tick_ = Add<QLabel>(QStringLiteral("图片框1"), QRect(310, 110, 24, 24), apply_panel_);
  tick_->setText(QStringLiteral("✔"));
  tick_->hide();
  code_button_ =
      Add<QPushButton>(QStringLiteral("超级按钮获取验证码"), QRect(110, 142, 120, 28), apply_panel_);
  code_button_->setText(QStringLiteral("获取验证码"));
  submit_ = Add<QPushButton>(QStringLiteral("超级按钮确定"), QRect(110, 180, 90, 30), apply_panel_);
  submit_->setText(QStringLiteral("确定"));
  cancel_ = Add<QPushButton>(QStringLiteral("超级按钮取消"), QRect(210, 180, 90, 30), apply_panel_);
  cancel_->setText(QStringLiteral("取消"));
  apply_links_ =
      Add<ui::HypertextBox>(QStringLiteral("简单超文本框2"), QRect(110, 218, 220, 24), apply_panel_);
  apply_links_->SetHypertext(QStringLiteral("已有帐号？<a event=login>返回登录</a>"));
  apply_panel_->hide();

  // Placed by OnResize, as are the version and status labels, because all three follow the
  // window's bottom edge.
  error_line_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  error_line_->hide();
  status_ = Add<QLabel>(QStringLiteral("标签4"));
  timer_ = new ui::Timer(this);
  timer_->setObjectName(QStringLiteral("时钟1"));

  connect(login_, &QPushButton::clicked, this, &HostedLoginWindow::OnLogin);
  connect(password_, &QLineEdit::returnPressed, this, &HostedLoginWindow::OnLogin);
  connect(demo_link_, &ui::HypertextBox::LinkClicked, this, [this](const QString&) { OnDemoLogin(); });
  // textChanged also fires for changes made in code, so the demo login and a sent application
  // update the link as typing does.
  connect(account_, &QLineEdit::textChanged, this, [this] { UpdateDemoLink(); });
  connect(server_button_, &QPushButton::clicked, this, &HostedLoginWindow::OnServerAddress);
  connect(apply_button_, &QPushButton::clicked, this, &HostedLoginWindow::OnApply);
  connect(code_button_, &QPushButton::clicked, this, &HostedLoginWindow::OnRequestCode);
  connect(timer_, &ui::Timer::Tick, this, &HostedLoginWindow::OnTimer);
  ui::OnEvent(code_picture_, QEvent::MouseButtonPress, [this](QEvent*) {
    DrawCodePicture();
    return true;
  });
  // Accepts the code as drawn or wholly in lower case: for "aB3d" both "aB3d" and "ab3d" show the
  // tick, "AB3D" does not. An empty code never shows it, even when the box is empty too. The tick
  // is only a hint; OnSubmitApplication has the controller check the code again.
  connect(apply_code_, &QLineEdit::textChanged, this, [this](const QString& typed) {
    const QString code = Q(verification_code_);
    tick_->setVisible(!code.isEmpty() && (typed == code || typed == code.toLower()));
  });
  connect(submit_, &QPushButton::clicked, this, &HostedLoginWindow::OnSubmitApplication);
  connect(cancel_, &QPushButton::clicked, this, &HostedLoginWindow::OnCancelApplication);
  connect(apply_links_, &ui::HypertextBox::LinkClicked, this, [this](const QString& command) {
    if (command == QStringLiteral("login")) OnCancelApplication();
  });
}

void HostedLoginWindow::OnCreate() {
  if (const std::string unsaved = controller_.PrepareServerAddress(); !unsaved.empty())
    ShowMessageBox(Q(unsaved));
  account_->setText(Q(controller_.RememberedAccount()));
  staff_->setText(Q(controller_.RememberedStaffCode()));
  password_->setText(Q(controller_.RememberedPassword()));
  demo_link_->SetHypertext(QStringLiteral("<a event=demo>演示帐号登录</a>"));
  // Called outright because setting an empty account into an empty box emits no textChanged.
  UpdateDemoLink();
  // The choice is not read on its own: a remembered password means the box was ticked. It must
  // therefore follow the filling of the password field.
  remember_->setChecked(!password_->text().isEmpty());
  version_->setText(QStringLiteral("2.30"));
  // Gives the application panel a valid code from the start, so an application does not depend on
  // an SMS.
  DrawCodePicture();
  CloseStartupWindow();
}

// The account is compared exactly, without trimming. An empty field counts as well, so that a
// first-time user sees the link.
void HostedLoginWindow::UpdateDemoLink() {
  const QString account = account_->text();
  demo_link_->setVisible(account.isEmpty() || account == Q(controller_.DemoAccount()));
}

// Keeps handling events instead of sleeping, so the window repaints and still takes input. Slots
// can therefore run in the middle of a wait, and a caller must not expect the widgets to be
// unchanged afterwards.
void HostedLoginWindow::Wait(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Goes through the same checks and messages as a typed login. The demo values stay in the fields
// if that login is refused.
void HostedLoginWindow::OnDemoLogin() {
  account_->setText(Q(controller_.DemoAccount()));
  staff_->setText(QStringLiteral("000"));
  password_->setText(Q(controller_.DemoPassword()));
  OnLogin();
}

void HostedLoginWindow::OnLogin() {
  // Copied before the first Wait, so that typing during the login cannot mix two sets of values.
  const std::string account = S(account_->text());
  const std::string staff = S(staff_->text());
  const std::string password = S(password_->text());
  // Trimming serves only this test, so a password of two blanks is refused here; the values go on
  // as typed.
  if (Trim(account).empty() || Trim(staff).empty() || Trim(password).empty()) {
    ShowMessageBox(Q(kHostedIncompleteText));
    return;
  }
  busy_->show();
  busy_->raise();
  // Lets the busy label paint before the account lookup begins.
  Wait(300);
  // Looked up at every attempt, so that the login always names this account's own database.
  std::string database;
  const std::string refused = controller_.LookUpAccount(account, database);
  // Asked for whether or not the lookup was refused, and shown ahead of the refusal.
  if (const std::string unsaved = controller_.TakeUnsavedNotice(); !unsaved.empty())
    ShowMessageBox(Q(unsaved));
  // Opening the main window destroys this one, so it is put off until the busy label is hidden and
  // the work here is done.
  bool open_main = false;
  if (!refused.empty()) {
    ShowMessageBox(Q(refused));
  } else {
    // A stop of any wait for the host in it gives the whole login up.
    const int stops = host_wait_.Stops();
    // Compares a count instead of a flag, so stops from earlier attempts do not matter: if it
    // stood at 2 when this login began, only 3 or more gives it up.
    const auto given_up = [&] { return host_wait_.Stops() != stops; };
    // A link that is already up, such as one made by OnServerAddress, is used as it is.
    if (!session_.server_connected()) {
      ConnectToServer("");
      Wait(500);
    }
    // Checked again because the link can fail, or the wait be stopped, during the connect. No
    // message is needed here, as ConnectToServer has already put a failed connect on the error
    // line.
    if (session_.server_connected() && !given_up()) {
      const HostedLoginController::Outcome outcome = controller_.LogIn(account, staff, password, database);
      // Loaded before anything is recorded: a stop while they load leaves no trace of the login.
      if (outcome.logged_in) controller_.LoadCompanySettings();
      // Comes before the outcome is looked at: a stopped login is reported on the error line and
      // must not also raise a refusal box.
      if (given_up()) {
        GiveUpLogin();
      } else if (!outcome.logged_in) {
        ShowMessageBox(Q(outcome.message));
      } else {
        open_main = CompleteLogin(account, staff);
      }
    }
  }
  busy_->hide();
  if (open_main) OpenMainWindow();
}

// The choices are recorded before the single-instance check, so they are kept even when that check
// ends the program. False keeps OnLogin from opening the main window after end_program.
bool HostedLoginWindow::CompleteLogin(const std::string& account, const std::string& staff) {
  // A sys.ini that cannot be written loses the remembered choices, not the login.
  if (!controller_.RecordLogin(account, staff, remember_->isChecked()))
    ShowMessageBox(Q(std::string(kSettingsNotSavedText) + session_.sys_ini_path().string()));
  if (controller_.CheckSingleClientInstance()) return true;
  ShowMessageBox(Q(kAlreadyRunningText));
  session_.end_program(1);
  return false;
}

void HostedLoginWindow::GiveUpLogin() {
  // The stop took the link with it, so no late reply can finish the login; a reply that came before
  // the stop is taken back.
  session_.data_client().Disconnect();
  controller_.ForgetLogin();
  ShowError(kLoginGivenUpStatus);
}

void HostedLoginWindow::OpenMainWindow() {
  if (ui::Window* previous = CurrentMainWindow()) {
    previous->showNormal();
    previous->Destroy();
  }
  (new MainWindow(session_))->Show();
  // Comes last because OnDestroy drops the link when there is no main window, and the new one
  // needs that link.
  Destroy();
}

bool HostedLoginWindow::ConnectToServer(const std::string& address) {
  error_line_->hide();
  status_->clear();
  const bool connected = controller_.Connect(address);
  // A host that stayed silent gets its own text; other failures show the timeout text.
  if (!connected) ShowError(controller_.HostDidNotAnswer() ? kHostNoAnswerStatus : kLoginTimeoutText);
  return connected;
}

// The line stays up until the next ConnectToServer hides it.
void HostedLoginWindow::ShowError(std::string_view text) {
  error_line_->SetHypertext(Q(text));
  error_line_->show();
  error_line_->raise();
}

void HostedLoginWindow::OnServerAddress() {
  const std::optional<QString> typed = ui::InputBox(
      QStringLiteral("请输入主机IP"), QStringLiteral("请输入 ..."), Q(controller_.ServerAddress()), this);
  // Cancelling and confirming an empty box both leave the address and the link alone.
  if (!typed || typed->isEmpty()) return;
  // Only counts the parts between dots: "192.168.1" has three and is questioned, while "a.b.c.d"
  // has four and passes. The user may insist, which lets a host name through.
  if (typed->split(QLatin1Char('.')).size() != 4 &&
      ShowMessageBox(QStringLiteral("您输入IP错误，是否继续？"), ui::kButtonsYesNo) != ui::kAnswerYes)
    return;
  // Saved before the old link is dropped, so a failed save leaves the present connection running.
  if (!controller_.SaveServerAddress(S(*typed))) {
    ShowMessageBox(Q(std::string(kSettingsNotSavedText) + session_.connection_ini_path().string()));
    return;
  }
  if (session_.server_connected()) session_.data_client().Disconnect();
  ConnectToServer("");
}

void HostedLoginWindow::OnApply() {
  const std::string error = controller_.ConnectToApplicationServer();
  if (!error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  // Copied at every opening; while the panel is visible OnResize keeps it in step.
  apply_panel_->setGeometry(login_frame_->geometry());
  apply_panel_->show();
  apply_panel_->raise();
}

void HostedLoginWindow::OnRequestCode() {
  if (!HostedLoginController::PhoneLengthRight(S(apply_phone_->text()))) {
    ShowMessageBox(Q(kPhoneWrongText));
    return;
  }
  std::string code;
  const std::string error = controller_.RequestVerificationCode(S(apply_phone_->text()), code);
  if (!error.empty()) {
    ShowMessageBox(Q(error), ui::kButtonsOk, QStringLiteral("短信发送失败"));
    return;
  }
  // Replaces the picture's code, which no longer passes from here on. Clicking the picture
  // replaces this one in turn.
  verification_code_ = code;
  code_button_->setEnabled(false);
  // Restarts both the resend countdown and the code's lifetime, since OnTimer derives the two from
  // this one count.
  seconds_since_code_ = 0;
  timer_->SetPeriod(1000);
}

void HostedLoginWindow::OnTimer() {
  ++seconds_since_code_;
  const int left = kResendSeconds - seconds_since_code_;
  // Tick 1 shows 59 and tick 59 shows 1; on tick 60 nothing is left and the button is enabled
  // again. The timer runs on after that for the code's lifetime.
  if (left > 0) {
    code_button_->setText(QString::number(left) + QStringLiteral("S 后重发 "));
  } else {
    code_button_->setEnabled(true);
    code_button_->setText(QStringLiteral("获取验证码"));
  }
  if (seconds_since_code_ > kCodeValidSeconds) {
    verification_code_.clear();
    timer_->SetPeriod(0);
    seconds_since_code_ = 0;
  }
}

void HostedLoginWindow::DrawCodePicture() {
  QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
  verification_code_.clear();
  // The typed text belonged to the old code, and a new picture does not fire textChanged to clear
  // the tick.
  tick_->hide();
  // Falls back to a fixed size, since a painter cannot work on an empty pixmap.
  const QSize size = code_picture_->size().isEmpty() ? QSize(90, 28) : code_picture_->size();
  QPixmap picture(size);
  QPainter painter(&picture);
  auto light = [&] {
    return QColor(random.bounded(165, 256), random.bounded(165, 256), random.bounded(165, 256));
  };
  // Runs the gradient either diagonally or straight down, depending on the random end point.
  QLinearGradient gradient(0, 0, random.bounded(2) ? size.width() : 0, size.height());
  gradient.setColorAt(0, light());
  gradient.setColorAt(1, light());
  painter.fillRect(picture.rect(), gradient);
  static const char* kFaces[] = {"宋体", "黑体", "微软雅黑"};
  for (int i = 0; i < 4; ++i) {
    // Draws one candidate of each kind and then picks among the three, so a digit comes up as
    // often as a capital or a small letter.
    const char choices[] = {char('A' + random.bounded(26)), char('a' + random.bounded(26)),
                            char('0' + random.bounded(10))};
    const char c = choices[random.bounded(3)];
    QFont font(QString::fromUtf8(kFaces[random.bounded(3)]));
    font.setPixelSize(random.bounded(12, 23));
    font.setBold(random.bounded(2));
    font.setItalic(random.bounded(2));
    font.setUnderline(random.bounded(2));
    painter.setFont(font);
    // Each channel stays at 100 or below while the background's are 165 or above, so the
    // characters remain readable.
    painter.setPen(QColor(random.bounded(101), random.bounded(101), random.bounded(101)));
    // Each character has a quarter of the width: at 90 pixels the cells start at 0, 22, 45 and 67.
    painter.drawText(QRect(i * size.width() / 4, random.bounded(1, 5), size.width() / 4, size.height()),
                     Qt::AlignLeft | Qt::AlignTop, QString(QLatin1Char(c)));
    verification_code_ += c;
  }
  // Gives 900 to 1000 specks, because the upper bound of bounded is exclusive.
  const int points = 800 + random.bounded(100, 201);
  for (int i = 0; i < points; ++i) {
    painter.setPen(QColor(random.bounded(256), random.bounded(256), random.bounded(256)));
    painter.drawPoint(random.bounded(1, size.width() + 1), random.bounded(1, size.height() + 1));
  }
  painter.end();
  code_picture_->setPixmap(picture);
}

void HostedLoginWindow::OnSubmitApplication() {
  const std::string account = S(apply_account_->text());
  const std::string company = S(apply_company_->text());
  const std::string phone = S(apply_phone_->text());
  std::string message = HostedLoginController::CheckApplication(account, company, phone,
                                                                S(apply_code_->text()), verification_code_);
  // Takes the phone before the company, the reverse of CheckApplication. All are strings, so the
  // compiler would not notice a swap.
  if (message.empty()) message = controller_.SubmitApplication(account, phone, company);
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return;
  }
  ShowMessageBox(Q(kApplicationSentText));
  account_->setText(Q(account));
  staff_->setText(QStringLiteral("000"));
  // Success closes the panel the same way as cancelling, which also ends the link to the
  // application server.
  OnCancelApplication();
}

void HostedLoginWindow::OnCancelApplication() {
  apply_panel_->hide();
  // OnLogin skips connecting when a link is up, so leaving this one would send the next login to
  // the application server.
  session_.data_client().Disconnect();
}

// Measures from the bottom edge: at a height of 360 the labels sit at 296 and the error line at
// 320, below the login frame's end at 280.
void HostedLoginWindow::OnResize() {
  version_->setGeometry(20, height() - 64, 80, 20);
  status_->setGeometry(110, height() - 64, width() - 130, 20);
  error_line_->setGeometry(0, height() - 40, width(), 30);
  if (apply_panel_->isVisible()) apply_panel_->setGeometry(login_frame_->geometry());
}

void HostedLoginWindow::OnDestroy() {
  // With a main window open the link belongs to it and must outlive this window.
  if (!CurrentMainWindow() && session_.server_connected()) session_.data_client().Disconnect();
}

}  // namespace vz
