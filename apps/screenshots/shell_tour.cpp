// The shell's windows: the login window (fresh, with the remembered logins, and its connection
// panel), the main window a login reaches, the busy overlay over it, a message window of each icon
// and a paging footer.
#include <QApplication>
#include <QLabel>

#include <QPushButton>
#include <cstdio>

#include "apps/screenshots/tour.h"
#include "client/forms/field_panel.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/paging_footer.h"
#include "common/ini_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

// Walks through the shell in the order an operator meets it: login, main window, messages and a
// paging footer. OpenConnectedLogin shows a login window and fires its timer by hand rather than
// waiting for it. TourLogin uses it twice, before and after writing remembered logins to the ini
// file, and finishes by logging in; TourMainWindow depends on that login having worked. The
// message and footer parts build their own windows and need no main window.
LoginWindow* OpenConnectedLogin(DeskSession& session) {
  auto* login = new LoginWindow(session);
  login->Show();
  (void)ui::FireTimer(login, QStringLiteral("时钟1"));
  return login;
}

void TourLogin(DeskSession& session, const QString& dir) {
  LoginWindow* login = OpenConnectedLogin(session);
  Shoot(*login, dir, QStringLiteral("login.png"));
  (void)ui::Click(login, QStringLiteral("超级按钮5"));
  Shoot(*login, dir, QStringLiteral("login-connection.png"));
  login->Destroy();

  // Three operators have logged in here before; the last one asked for the password to be kept.
  IniFile sys(session.sys_ini_path().string());
  (void)sys.Write("login", "logindeps",
                  R"([{"ID":"3","name":"003"},{"ID":"2","name":"002"},{"ID":"1","name":"000"}])");
  (void)sys.Write("login", "deptstaffBH", "000");
  (void)sys.Write("login", "deptstaffpass", "946");
  // A second window is built after the ini entries are written, because the first one was opened
  // before they existed.
  login = OpenConnectedLogin(session);
  FieldPanel& panel = login->LoginPanel();
  // The rectangle arrives as comma-separated text, used as x, y, width and height. "100,40,120,24"
  // would put the click at (228, 52): 8 pixels past the right edge, at half height. Text with any
  // other number of parts skips the click.
  const QStringList cell = QString::fromStdString(panel.GetFieldRect(1)).split(QLatin1Char(','));
  if (cell.size() == 4) {
    // A click on the field's button zone opens the remembered numbers.
    ui::ClickAt(panel.Canvas(),
                QPoint(cell[0].toInt() + cell[2].toInt() + 8, cell[1].toInt() + cell[3].toInt() / 2));
  }
  Settle();
  // An open popup is a top-level window of its own and not part of the login's widget tree, so
  // visible ones are gathered here and drawn over the login by ShootStack.
  std::vector<QWidget*> above;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != login && window->isVisible() && window->windowType() == Qt::Popup) above.push_back(window);
  ShootStack(*login, above, dir, QStringLiteral("login-remembered.png"));
  panel.ShowOptionPopup(0);

  (void)ui::Click(login, QStringLiteral("超级按钮登录"));
  // Waits longer than the other steps, since the main window that TourMainWindow asks for next
  // comes out of this login.
  Settle(200);
}

void TourMainWindow(const QString& dir) {
  ui::Window* main = CurrentMainWindow();
  // A failed login is reported on stderr and skips only the main window and busy overlay pictures;
  // the later parts still run.
  if (!main) {
    std::fprintf(stderr, "screenshots: the login did not reach the main window\n");
    return;
  }
  main->resize(1200, 720);
  // Two module windows open as tabs, the second one active.
  OpenModule("5181");
  OpenModule("4113");
  Settle(100);
  Shoot(*main, dir, QStringLiteral("main-window.png"));
  ShowBusyIndicator();
  // The indicator is passed as a separate layer over the main window, then hidden again so that it
  // does not stay up during the later pictures.
  ShootStack(*main, {BusyIndicatorWindow()}, dir, QStringLiteral("busy-indicator.png"));
  HideBusyIndicator();
}

// The type combines an icon flag with an optional button flag, as in kIconWarning alone or
// kIconInformation with kButtonsOkCancel. Two entries leave the title empty.
void TourMessages(const QString& dir) {
  struct Shot {
    int type;
    const char* text;
    const char* title;
    const char* file;
  } shots[] = {
      {ui::kIconError,
       "无法启动此程序，因为计算机中丢失 sys_gsgl.ini。快捷方式是否建错了？或重新安装相同版本，解决此问题。",
       "系统错误", "message-error.png"},
      {ui::kIconQuestion | ui::kButtonsYesNoCancel, "单据已修改，是否保存？", "", "message-question.png"},
      {ui::kIconWarning,
       "系统版本错误！！\r\n\r\n  "
       "系统发现当前程序和数据库版本不同，只能用作查看，如果继续录入保存数据会使数据库发生错误。",
       "警告", "message-warning.png"},
      {ui::kIconInformation | ui::kButtonsOkCancel, "保存成功！", "", "message-information.png"},
  };
  for (const Shot& shot : shots) {
    auto* window = new MessageWindow(QString::fromUtf8(shot.text), shot.type, QString::fromUtf8(shot.title));
    window->Show();
    Shoot(*window, dir, QString::fromUtf8(shot.file));
    window->Destroy();
  }
}

void TourPagingFooter(const QString& dir) {
  auto* window = new ui::Window;
  window->setWindowTitle(QStringLiteral("分页"));
  window->resize(760, 70);
  auto* footer = window->Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(0, 10, 760, 56));
  Pager pager;
  // 2500 entries at 100 a page make 25 pages, so current page 12 has pages on both sides. Total
  // and page size are set before the current page, which has to fall within them.
  pager.SetTotal(2500);
  pager.SetPageSize(100);
  pager.SetCurrentPage(12);
  footer->SetHypertext(QString::fromStdString(BuildPagerHtml(pager)));
  window->Show();
  Shoot(*window, dir, QStringLiteral("paging-footer.png"));
  window->Destroy();
}

}  // namespace

// TourLogin must come before TourMainWindow, which looks up the main window the login creates.
// Nothing here destroys that main window, so it is still open during the last two parts.
void RunShellTour(const QString& dir) {
  DeskSession& session = Session();
  TourLogin(session, dir);
  TourMainWindow(dir);
  TourMessages(dir);
  TourPagingFooter(dir);
}

}  // namespace vz
