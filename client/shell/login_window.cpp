/*
 * Puts up the borderless login window, connects to the host and carries an accepted login through
 * to the main window. Two field panels share one area, and SwitchPanels decides which of them
 * shows. A timer that is armed for a single run leads to OnTimer, which connects and fills in the
 * remembered choices; saving the server settings arms the same timer again. OnLogin links again if
 * needed, asks the controller to check the operator, and ends in the main window, a message box or
 * a login given up. The link belongs to the session, so the window drops it at its end unless a
 * main window has taken over.
 */
#include "client/shell/login_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "client/data/data_service.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "client/shell/startup_window.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/image_list.h"

namespace vz {

namespace {

// Shared by the title strip, the product name and the login button, which returns to this blue
// after each connect.
const QColor kStripColor(7, 121, 205);
// Fields are numbered from 1 in the order BuildPanels adds them, so these two numbers and the two
// AddField calls must change together.
constexpr int kLoginFieldCode = 1;
constexpr int kLoginFieldPassword = 2;
// The most asterisks a remembered password shows.
constexpr int kLoginMaskLimit = 27;
// A longer secret still shows 18 asterisks, while its full text stays in the field's hidden data.
constexpr int kServerMaskLimit = 18;

// The event names of the links are commands that OnHelpLink compares as literal text, so a change
// to 默认密码 or 解锁 here needs the same change there.
const QString kHelpText = QStringLiteral(
    "<h5>如果此电脑是主机，</h5>请把服务器地址调整为：127.0.0.1\r\n\r\n<h5>副机连接方法(局域网):</h5>\r\n"
    "1)在<h6>主机</h6>关闭防火墙 (我的电脑－控制面板－windows 防火墙)。\r\n"
    "2)在<h6>主机</h6>打开[<image index=0><a event=服务器管理配置>服务器管理配置</a>](默认：D:\\Vidazuro)，"
    "找到[本地内网IP]并记录下来IP地址。\r\n"
    "3)在<h6>副机</h6>上打开Vidazuro（不要登录）按[设置]，在服务器地址输入主机内网IP地址,然后按连接 "
    "。\r\n\r\n"
    "    <h5>如果服务器密码设置过，请修改服务器密码</h5>  <a event=默认密码>默认</a>  "
    "<a event=解锁><font color=black>解锁</font></a>");

// Counts the characters of the decoded text, not its UTF-8 bytes: two Chinese characters of six
// bytes give two asterisks. Thirty letters with a limit of 27 give 27, and an empty text gives an
// empty string.
std::string Asterisks(const std::string& text, int limit) {
  return std::string(std::min<qsizetype>(QString::fromStdString(text).size(), limit), '*');
}

// QColor::name() yields the #rrggbb form a style sheet takes, so kStripColor becomes #0779cd.
QString ButtonColor(const QColor& color) {
  return QStringLiteral("QPushButton{background-color:%1;color:white;}").arg(color.name());
}

// A string_view need not end in a null byte, so its length goes along with the pointer.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The order of adding sets the numbers the hypertext uses: index 0 is the critical sign shown with
// failures, index 1 the apply sign shown while connecting and on success.
ui::ImageList StatusImages(QStyle* style) {
  ui::ImageList images;
  images.Add(style->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16));
  images.Add(style->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
  return images;
}

}  // namespace

// Creates the controls and wires their signals; the field panels are attached later, in OnCreate.
// The session is kept by reference and must outlive the window. A rectangle at 0, 0 gives a button
// its size alone, since OnResize finds the place.
LoginWindow::LoginWindow(DeskSession& session)
    : session_(session), controller_(session), host_wait_(session.data_client()) {
  setWindowTitle(QString::fromUtf8(kLoginWindowCaption));
  resize(560, 340);
  // The names passed to Add are how the tests find a control or fire the timer, so renaming one
  // breaks them. The background comes first because later siblings stack above earlier ones.
  background_ = Add<ui::Canvas>(QStringLiteral("画板底"));
  title_strip_ = Add<ui::Canvas>(QStringLiteral("画板3"), QRect(1, 1, 558, 34));
  left_strip_ = Add<ui::Canvas>(QStringLiteral("画板左"), QRect(1, 35, 170, 250));
  login_canvas_ = Add<ui::Canvas>(QStringLiteral("画板1"));
  server_canvas_ = Add<ui::Canvas>(QStringLiteral("画板2"));
  login_edit_ = Add<QLineEdit>(QStringLiteral("编辑框1"));
  server_edit_ = Add<QLineEdit>(QStringLiteral("编辑框2"));
  login_button_ = Add<QPushButton>(QStringLiteral("超级按钮登录"), QRect(250, 240, 110, 34));
  remember_box_ = Add<QCheckBox>(QStringLiteral("选择框记住"), QRect(380, 236, 100, 20));
  auto_login_box_ = Add<QCheckBox>(QStringLiteral("选择框自动登录"), QRect(380, 258, 100, 20));
  settings_button_ = Add<QPushButton>(QStringLiteral("超级按钮5"), QRect(480, 250, 72, 26));
  connect_button_ = Add<QPushButton>(QStringLiteral("超级按钮连接"), QRect(0, 0, 72, 28));
  cancel_button_ = Add<QPushButton>(QStringLiteral("超级按钮取消"), QRect(0, 0, 72, 28));
  help_button_ = Add<QPushButton>(QStringLiteral("超级按钮帮助"), QRect(0, 0, 64, 24));
  minimise_button_ = Add<QPushButton>(QStringLiteral("超级按钮4"), QRect(440, 6, 54, 24));
  close_button_ = Add<QPushButton>(QStringLiteral("超级按钮3"), QRect(498, 6, 54, 24));
  status_line_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  loading_label_ = Add<QLabel>(QStringLiteral("透明标签加载"));
  help_balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  timer_ = Add<ui::Timer>(QStringLiteral("时钟1"));

  login_button_->setText(QStringLiteral("登  录"));
  remember_box_->setText(QStringLiteral("记住密码"));
  auto_login_box_->setText(QStringLiteral("自动登录"));
  settings_button_->setText(QStringLiteral("连接设置"));
  connect_button_->setText(QStringLiteral("连接"));
  cancel_button_->setText(QStringLiteral("取消"));
  help_button_->setText(QStringLiteral("？帮助"));
  minimise_button_->setText(QStringLiteral("最小化"));
  close_button_->setText(QStringLiteral("关闭"));
  loading_label_->setText(QStringLiteral("加载中..."));
  loading_label_->setAlignment(Qt::AlignCenter);
  // The label covers the whole window while it shows; without this attribute it would swallow the
  // clicks meant for the title strip and the buttons beneath.
  loading_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont loading_font = loading_label_->font();
  loading_font.setPointSize(14);
  loading_label_->setFont(loading_font);
  loading_label_->hide();
  status_line_->setFrameShape(QFrame::NoFrame);
  status_line_->SetImageList(StatusImages(style()));
  help_balloon_->SetImageList(StatusImages(style()));
  help_balloon_->hide();

  background_->SetBackground(QColor(236, 242, 250));
  title_strip_->SetBackground(kStripColor);
  title_strip_->SetTextColor(Qt::white);
  QFont title_font = title_strip_->TextFont();
  title_font.setPointSize(11);
  title_font.setBold(true);
  title_strip_->SetTextFont(title_font);
  // The caption starts with a space, which would push the drawn title to the right of x 10.
  title_strip_->DrawText(10, 9, windowTitle().trimmed());
  left_strip_->SetBackground(QColor(220, 232, 247));
  left_strip_->SetTextColor(kStripColor);
  QFont product_font = left_strip_->TextFont();
  product_font.setPointSize(18);
  product_font.setBold(true);
  left_strip_->SetTextFont(product_font);
  left_strip_->DrawText(22, 100, QStringLiteral("Vidazuro"));

  connect(timer_, &ui::Timer::Tick, this, &LoginWindow::OnTimer);
  connect(login_button_, &QPushButton::clicked, this, &LoginWindow::OnLogin);
  connect(connect_button_, &QPushButton::clicked, this, &LoginWindow::OnConnect);
  connect(settings_button_, &QPushButton::clicked, this, [this] { SwitchPanels(0); });
  // Without a link the click does nothing, so the operator stays with the settings that need
  // correcting.
  connect(cancel_button_, &QPushButton::clicked, this, [this] {
    if (session_.server_connected()) SwitchPanels(1);
  });
  // The lower left corner of the button is turned into screen coordinates, so the balloon follows
  // the window wherever it was dragged.
  connect(help_button_, &QPushButton::clicked, this, [this] {
    help_balloon_->ShowAt(help_button_->mapToGlobal(QPoint(0, help_button_->height())), kHelpText);
  });
  connect(help_balloon_, &ui::BalloonTip::LinkClicked, this, &LoginWindow::OnHelpLink);
  connect(minimise_button_, &QPushButton::clicked, this, &QWidget::showMinimized);
  connect(close_button_, &QPushButton::clicked, this, [this] { Close(); });
  // The borderless window is dragged by its title strip.
  connect(title_strip_, &ui::Canvas::MousePressed, this, [this](const QPoint&, Qt::MouseButton button) {
    // windowHandle() is null until the window has a native counterpart, so it is tested before the
    // window system is asked to move it.
    if (button == Qt::LeftButton && windowHandle()) windowHandle()->startSystemMove();
  });
}

LoginWindow::~LoginWindow() = default;

// Without the settings file the window reports it, ends the program with code 1 and destroys
// itself; the early return leaves the panels unbuilt and the timer unarmed.
void LoginWindow::OnCreate() {
  if (!controller_.SettingsFileExists()) {
    ShowMessageBox(QString::fromUtf8(kMissingSettingsText.data(), qsizetype(kMissingSettingsText.size())),
                   ui::kButtonsOk | ui::kIconError,
                   QString::fromUtf8(kMissingSettingsTitle.data(), qsizetype(kMissingSettingsTitle.size())));
    session_.end_program(1);
    Destroy();
    return;
  }
  SetBorderless(true);
  // Must come before OnResize, which lays out the fields added here.
  BuildPanels();
  OnResize();
  SwitchPanels(1);
  // Leaving the connect to the timer lets OnCreate return first, so the window can appear before
  // OnTimer waits for the host.
  timer_->SetPeriod(50);
  // Once this window shows: closing the start-up window first would leave no window and end the program.
  QTimer::singleShot(0, this, &CloseStartupWindow);
}

void LoginWindow::BuildPanels() {
  login_panel_.Attach(login_canvas_, login_edit_);
  login_panel_.AddField("操作员号", "YGID", 200);
  login_panel_.SetFieldInputType(kLoginFieldCode, "1");
  login_panel_.StoreFieldValue(kLoginFieldCode, controller_.LastStaffCode(), 0);
  // The last argument 1 makes the field masked, just as the loop below does with field.masked. Its
  // input type then reads "-1", which is what OnConnect looks for.
  login_panel_.AddField("密码", "MM", 200, 1);
  // The options come from OnTimer after a successful connect, so the popup has no remembered
  // numbers before that.
  login_panel_.AddEventHandler(kOpenValueListEvent, [this] { login_panel_.ShowOptionPopup(1); });

  server_panel_.Attach(server_canvas_, server_edit_);
  for (const ConnectionField& field : kConnectionFields) {
    server_panel_.AddField(field.caption, field.key, field.width, field.masked ? 1 : 0);
    // The field was just appended, so the count is also its number: 1 after the first AddField, 2
    // after the second.
    const int index = server_panel_.GetFieldCount();
    const std::string value = controller_.ConnectionValue(field.key);
    if (field.masked) {
      // The real secret goes into the hidden data and the asterisks into the visible value.
      // OnConnect reads the data back for masked fields; taking the value would store asterisks in
      // the settings file.
      server_panel_.SetFieldData(index, value);
      server_panel_.StoreFieldValue(index, Asterisks(value, kServerMaskLimit), 0);
    } else {
      server_panel_.StoreFieldValue(index, value, 0);
    }
    // At first the server address alone can be edited; the link 解锁 opens the other fields.
    server_panel_.SetFieldReadOnly(index, field.key == "server" ? 0 : 1);
  }
}

void LoginWindow::OnResize() {
  background_->setGeometry(1, 1, width() - 2, height() - 2);
  title_strip_->setGeometry(1, 1, width() - 2, 34);
  close_button_->move(width() - close_button_->width() - 8, 6);
  minimise_button_->move(close_button_->x() - minimise_button_->width() - 4, 6);
  // QRect::bottom() is the last row inside the rectangle. The title strip at y 1 with height 34
  // has bottom 34, so the next free row is 35.
  left_strip_->setGeometry(1, title_strip_->geometry().bottom() + 1, 170, height() - 92);
  // At a width of 560 the left strip ends at column 170, so the area starts at 171 and is 388
  // wide. Its last column is 558, which leaves a border of one pixel. Both canvases get the same
  // area because one of them shows at a time.
  const QRect panel_area(left_strip_->geometry().right() + 1, left_strip_->y(),
                         width() - 2 - left_strip_->geometry().right(), 196);
  login_canvas_->setGeometry(panel_area);
  server_canvas_->setGeometry(panel_area);
  status_line_->setGeometry(1, height() - 50, width() - 2, 48);
  loading_label_->setGeometry(0, 0, width(), height());
  // Before creation the panels have no canvas and no fields, so the layout below has nothing to
  // work on.
  if (!IsCreated()) return;
  login_panel_.Layout(70, 30, 26, 1);
  server_panel_.Layout(5, 50, 26, 2);
  server_canvas_->DrawText(10, 20, QStringLiteral("服务器连接设置："));
  // With the area at y 35 and 196 high, its bottom is 230 and the button row starts at 235.
  const int below_panels = server_canvas_->geometry().bottom() + 5;
  connect_button_->move(width() - 2 * connect_button_->width() - 40, below_panels);
  cancel_button_->move(connect_button_->geometry().right() + 5, below_panels);
  help_button_->move(server_canvas_->geometry().right() - help_button_->width() - 2, server_canvas_->y() + 5);
  login_button_->move(login_canvas_->x() + 70, below_panels);
  remember_box_->move(login_button_->geometry().right() + 16, below_panels - 4);
  auto_login_box_->move(remember_box_->x(), remember_box_->geometry().bottom() + 2);
  settings_button_->move(width() - settings_button_->width() - 10, below_panels + 4);
  // The help button lies over the connection canvas, and the loading label over the whole window,
  // so the label is raised last.
  help_button_->raise();
  loading_label_->raise();
}

// OpenMainWindow shows the main window before it destroys this one, so the link is kept for it. On
// other ways out there is normally no main window, and the link goes with the login window.
void LoginWindow::OnDestroy() {
  if (!CurrentMainWindow()) session_.data_client().Disconnect();
}

// Any value other than 1 brings up the connection panel.
void LoginWindow::SwitchPanels(int login) {
  const bool show_login = login == 1;
  for (QWidget* widget :
       std::initializer_list<QWidget*>{login_canvas_, login_button_, remember_box_, auto_login_box_})
    widget->setVisible(show_login);
  for (QWidget* widget :
       std::initializer_list<QWidget*>{server_canvas_, connect_button_, cancel_button_, help_button_})
    widget->setVisible(!show_login);
  // The way to the connection panel is not needed while it shows, and would stand behind "取消".
  settings_button_->setVisible(show_login);
}

// The text goes into the table as markup, so callers pass tags along with the words. The second
// row is filled with blanks to the width of the line: 558 pixels and a blank of 4 give (558 - 60)
// / 4 = 124. The lower bounds prevent a division by zero and a negative count on a very narrow
// line.
void LoginWindow::ShowStatus(const QString& middle) {
  const int blank = std::max(1, title_strip_->TextWidth(QStringLiteral(" ")));
  const int blanks = std::max(0, (status_line_->width() - 60) / blank);
  status_line_->SetHypertext(
      QStringLiteral("<table border=0 ><tr><td ></td><td align=center> ") + middle +
      QStringLiteral("</td><td align=center valign=bottom><a event=ver>2.30</a></td></tr><tr><td></td><td>") +
      QString(blanks, QLatin1Char(' ')) + QStringLiteral("</td><td></td></tr></table>"));
}

bool LoginWindow::ConnectAndShowStatus() {
  login_button_->setStyleSheet(ButtonColor(QColor(128, 128, 128)));
  status_line_->SetHypertext(
      QStringLiteral("<table border=0 ><tr><td ></td><td align=center> <middle><image index=1>  "
                     "正在连接数据库，请稍候....</middle></td><td align=center valign=bottom><a "
                     "event=ver>2.30</a></td></tr><tr><td></td><td>") +
      QString(44, QLatin1Char(' ')) + QStringLiteral("</td><td></td></tr></table>"));
  // Gives the grey button and the connecting text a chance to be painted before Connect holds up
  // this function.
  QCoreApplication::processEvents();
  const bool connected = controller_.Connect();
  // A failed connect brings up the connection panel, where the address can be corrected.
  SwitchPanels(connected ? 1 : 0);
  // The reasons run from a host that stayed silent, through a missing address, to the general
  // failure, so the most telling text wins.
  if (connected) {
    ShowStatus(QStringLiteral("<middle><image index=1>  连接服务器成功！</middle>"));
  } else if (controller_.HostDidNotAnswer()) {
    ShowStatus(QStringLiteral("<middle><image index=0>  ") + Q(kHostNoAnswerStatus) +
               QStringLiteral("</middle>"));
  } else if (!controller_.HasServerAddress()) {
    // Without an address the desk contacts nothing, and says why.
    ShowStatus(QStringLiteral("<middle><image index=0>  连接系统服务器失败！未设置服务器地址。</middle>"));
  } else {
    ShowStatus(QStringLiteral("<middle><image index=0>  连接系统服务器失败！</middle>"));
  }
  login_button_->setStyleSheet(ButtonColor(kStripColor));
  return connected;
}

// A local event loop keeps the window painting and reacting during the pause, so other slots can
// run before this returns. The single shot has the loop as its context and cannot reach it once it
// is gone.
void LoginWindow::WaitMilliseconds(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

void LoginWindow::OnTimer() {
  // Reset before anything below handles events; with the old period still set, the timer could
  // tick again in the middle of the connect.
  timer_->SetPeriod(0);
  // Events are handled during the connect, so an enabled button would let a click start OnLogin
  // inside it.
  login_button_->setEnabled(false);
  loading_label_->show();
  QCoreApplication::processEvents();
  if (ConnectAndShowStatus()) {
    // Leaves the success text up for half a second before the panel is filled in and the loading
    // label goes.
    WaitMilliseconds(500);
    if (const std::string password = controller_.RememberedPassword(); !password.empty()) {
      // OnLogin sends the hidden data, so a remembered password of 30 characters goes out whole
      // although 27 asterisks show.
      login_panel_.SetFieldData(kLoginFieldPassword, password);
      login_panel_.SetFieldValue(kLoginFieldPassword, Asterisks(password, kLoginMaskLimit));
      remember_box_->setChecked(true);
    }
    // OnTimer runs again after each 连接, and without clearing the remembered numbers would be
    // listed twice.
    login_panel_.ClearFieldOptions(kLoginFieldCode);
    for (const LoginStaffEntry& entry : controller_.RememberedStaff())
      login_panel_.AddFieldOption(kLoginFieldCode, entry.name, entry.id);
    // The remembered choice only ticks the box: the operator still starts the login.
    if (controller_.AutoLoginTicked()) auto_login_box_->setChecked(true);
  }
  // Done after a failed connect too, since OnLogin can try to link again by itself.
  login_button_->setEnabled(true);
  loading_label_->hide();
}

void LoginWindow::OnConnect() {
  // Takes over the text still standing in the edit box; otherwise the last thing typed would be
  // missing from the saved values.
  server_panel_.CommitEdit();
  std::vector<std::pair<std::string, std::string>> values;
  for (int index = 1; index <= server_panel_.GetFieldCount(); ++index) {
    const bool masked = server_panel_.GetFieldInputType(index) == "-1";
    values.emplace_back(server_panel_.GetFieldKey(index),
                        masked ? server_panel_.GetFieldData(index) : server_panel_.GetFieldValue(index));
  }
  // A failed save is reported, and the timer below is armed all the same.
  if (!controller_.SaveConnectionSettings(values)) {
    ShowMessageBox(QStringLiteral("无法保存连接设置：") +
                   QString::fromStdString(session_.connection_ini_path().string()));
  }
  timer_->SetPeriod(200);
}

// Both commands change the panel alone; the settings file is written when 连接 is clicked.
void LoginWindow::OnHelpLink(const QString& command) {
  if (command == QStringLiteral("默认密码")) {
    // Kept as the field's hidden data too, so that the next "连接" stores it rather than the asterisks;
    // the edit box leaves the field first, or its old text would be committed over it.
    server_panel_.CommitEdit();
    server_panel_.HitTest(0, 0);
    const int index = server_panel_.FindField("password");
    server_panel_.SetFieldData(index, kDefaultDatabasePassword);
    server_panel_.SetFieldValue(index, Asterisks(std::string(kDefaultDatabasePassword), kServerMaskLimit));
  } else if (command == QStringLiteral("解锁")) {
    // The server field is left out because it can be edited from the start.
    for (int index = 1; index <= server_panel_.GetFieldCount(); ++index)
      if (server_panel_.GetFieldKey(index) != "server") server_panel_.SetFieldReadOnly(index, 0);
  }
}

void LoginWindow::OnLogin() {
  login_panel_.CommitEdit();
  const QString caption = login_button_->text();
  login_button_->setText(QStringLiteral("登录中..."));
  login_button_->setEnabled(false);
  // A stop of any wait for the host in it gives the whole login up.
  const int stops = host_wait_.Stops();
  // Compares with the count taken at the start, so stops from earlier waits do not matter: a login
  // that began at 2 is given up once the count reads 3.
  const auto given_up = [&] { return host_wait_.Stops() != stops; };
  // A link that ended since the window connected (the host stopped meanwhile) is made again first, and
  // the status says how that went rather than the success of the first connect.
  if (!session_.server_connected()) ConnectAndShowStatus();
  // A stop during the renewed connect skips the whole block, and the status that connect wrote
  // stays.
  bool open_main = false;
  if (!given_up()) {
    // The number is read from the visible value, the password from the hidden data, because its
    // visible value may be asterisks.
    const std::string code = login_panel_.GetFieldValue(kLoginFieldCode);
    const std::string password = login_panel_.GetFieldData(kLoginFieldPassword);
    const LoginController::Outcome outcome = controller_.LogIn(code, password);
    // Loaded before anything is recorded: a stop while they load leaves no trace of the login.
    if (outcome.logged_in) controller_.LoadCompanySettings();
    // Tested before the outcome, so that a login the operator stopped does not end in a refusal
    // box as well.
    if (given_up()) {
      GiveUpLogin();
    } else if (!outcome.logged_in) {
      ShowMessageBox(QString::fromStdString(outcome.message));
    } else {
      open_main = CompleteLogin(code, outcome);
    }
  }
  login_button_->setText(caption);
  login_button_->setEnabled(true);
  // Comes last because it destroys this window; nothing after it may touch the members.
  if (open_main) OpenMainWindow();
}

// The version warning and a failed save merely inform the operator. The single-instance check
// alone can refuse, and then ends the program with code 1.
bool LoginWindow::CompleteLogin(const std::string& code, const LoginController::Outcome& outcome) {
  if (outcome.version_warning) {
    ShowMessageBox(QString::fromUtf8(kVersionWarningText.data(), qsizetype(kVersionWarningText.size())),
                   ui::kButtonsOk | ui::kIconWarning,
                   QString::fromUtf8(kVersionWarningTitle.data(), qsizetype(kVersionWarningTitle.size())));
  }
  // A sys.ini that cannot be written loses the remembered choices, not the login.
  if (!controller_.RecordLogin(code, remember_box_->isChecked(), auto_login_box_->isChecked())) {
    const std::string unsaved = std::string(kSettingsNotSavedText) + session_.sys_ini_path().string();
    ShowMessageBox(QString::fromStdString(unsaved));
  }
  if (controller_.CheckSingleClientInstance()) return true;
  ShowMessageBox(QString::fromUtf8(kAlreadyRunningText.data(), qsizetype(kAlreadyRunningText.size())));
  session_.end_program(1);
  return false;
}

void LoginWindow::GiveUpLogin() {
  // The stop took the link with it, so no late reply can finish the login; a reply that came before
  // the stop is taken back.
  session_.data_client().Disconnect();
  controller_.ForgetLogin();
  // The login panel returns although the link is gone, because the next OnLogin finds no
  // connection and links again first.
  SwitchPanels(1);
  ShowStatus(QStringLiteral("<middle><image index=0>  ") + Q(kLoginGivenUpStatus) +
             QStringLiteral("</middle>"));
}

void LoginWindow::OpenMainWindow() {
  if (ui::Window* previous = CurrentMainWindow()) {
    previous->showNormal();
    previous->Destroy();
  }
  (new MainWindow(session_))->Show();
  // Follows the Show of the new main window, so that OnDestroy finds it and leaves the link up.
  Destroy();
}

}  // namespace vz
