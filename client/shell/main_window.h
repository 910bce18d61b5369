// The main window "Vidazuro" that an operator works in after logging in: a borderless window with its
// top navigation bar (whose tabs pop up the main menus), the document tab strip over the content area
// in which module windows are embedded, and the status bar with its clock. It hosts the module
// windows that OpenModule opens as tabs or owns.
#pragma once

#include <QPointer>
#include <QString>

#include <map>
#include <string>

#include "client/data/push_notice.h"
#include "client/shell/caller_id_hooks.h"
#include "client/shell/connection_watch.h"
#include "client/shell/main_window_controller.h"
#include "client/shell/module_registry.h"
#include "client/shell/save_doubt_overlay.h"
#include "platform/ui/window.h"

class QFrame;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabBar;

namespace vz {

namespace ui {
class BalloonTip;
class Canvas;
class HyperlinkBox;
class PictureBox;
class StatusBar;
class Timer;
}  // namespace ui

class DeskSession;
class MainToolbar;
enum class ExitChoice;

inline constexpr const char* kMainWindowCaption = "Vidazuro";

class MainWindow : public ui::Window,
                   public ModuleHost,
                   public PushNoticeTargets,
                   public CallerIdDisplay,
                   private ConnectionWatchView {
  Q_OBJECT

 public:
  explicit MainWindow(DeskSession& session);
  ~MainWindow() override;

  // "消息提示时钟", every 100 ms: the date and time in status panel 0, then the connection watch.
  void OnStatusClock();
  // A tab of the top navigation bar: pops up its menu below it, or opens its window.
  void OnTopBarTabClicked(int index);
  void ToggleMaximised();
  // "注销/登录" and "退出系统" of the system menu: each asks first.
  void LogOut();
  void ExitSystem();

  // The main menu of that title ("&F 系统管理 "...), or nullptr.
  QMenu* Menu(const QString& title) const;
  // The button strip below the top navigation bar.
  MainToolbar& Toolbar() const { return *toolbar_; }
  // "进度条1" over status panel 0, hidden until a long operation borrows it.
  QProgressBar* Progress() const { return progress_; }
  // The banner's button: opens the staff message whose ID its tag holds (a tag of 0 or none: nothing).
  void OnBannerClicked();

  // The exit window's choice carried out: false (the window stays) for "stay" and for a failed exit
  // backup.
  bool ApplyExitChoice(ExitChoice choice, const std::string& backup_folder);

  ConnectionWatch& Watch() { return watch_; }
  SaveDoubtOverlay& DoubtOverlay() { return doubt_overlay_; }
  // Status panel 3's link picture: true while it shows the link up.
  bool LinkPictureUp() const { return link_up_; }

  // PushNoticeTargets: the alert or plain picture of an order tab, and the WeChat order's ID on tab 14.
  // The order windows put the plain picture back.
  void SetTabPicture(int tab, int picture) override;
  void SetTabNumber(int tab, int number) override;
  // The picture number a tab of the top navigation bar shows (0: none).
  int TabPicture(int tab) const;
  // The incoming-call window, through the caller-ID routines the messaging area registered.
  bool IncomingCallWindowOpen() const override;
  void SetPendingCaller(const std::string& number) override;

  // CallerIdDisplay: tab 11 "来电", the status item of the menu "来电" and the timer "时钟短信来电".
  void ShowCallerIdTab(bool visible) override;
  void ShowCallerIdStatus(int code, const std::string& text) override;
  void SetCallerIdTimerPeriod(int milliseconds) override;

  // ModuleHost
  bool ActivateModuleTab(std::string_view code) override;
  void OpenModuleTab(std::string_view code, ui::Window* window) override;
  QWidget* ModuleOwner() override { return this; }
  void FollowWebSite() override;

 protected:
  void OnCreate() override;
  // Opens the exit window and carries out its choice.
  bool OnCanClose() override;
  // Asks `plain_question` (none when empty), or, while a save of this run is in doubt, whether to leave
  // all the same, naming when its outcome will be shown; true to go on.
  bool AgreedToLeave(const QString& plain_question, const QString& leaving, const QString& when_shown);
  void OnResize() override;
  void OnDestroy() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void BuildMenus();
  void CheckRemoteConfiguration();
  Qt::Edges EdgesAt(const QPoint& point) const;
  bool BackupOffered() const;

  // ConnectionWatchView
  bool Busy() const override;
  void ShowLinkPicture(bool link_up) override;
  void ShowLinkText(const std::string& text) override;
  void ShowLinkNotice(const std::string& text) override;
  bool LockWindowOpen() const override;
  bool Lock() override;
  void EndWork() override;
  void ShowMessage(const std::string& text) override;

  DeskSession& session_;
  MainWindowController controller_;
  ConnectionWatch watch_;
  // The wait for a lost reply and the outcomes of saves in doubt, while the desk works.
  SaveDoubtOverlay doubt_overlay_;
  QPointer<ui::Window> lock_window_;
  QPointer<ui::Window> incoming_calls_;  // "来电显示", made with this window
  bool link_up_ = true;
  std::map<int, int> tab_pictures_;
  bool maximised_ = false;
  QRect restore_rect_;
  std::map<std::string, QPointer<ui::Window>, std::less<>> tab_windows_;
  std::map<QString, QMenu*> menus_;

  QTabBar* top_bar_;
  ui::Canvas* tab_strip_;
  QWidget* content_;
  ui::PictureBox* background_;
  QPushButton* minimise_button_;
  QPushButton* maximise_button_;
  QPushButton* close_button_;
  ui::StatusBar* status_;
  ui::Timer* clock_;
  ui::Timer* caller_id_clock_;
  ui::HyperlinkBox* web_link_;
  MainToolbar* toolbar_;
  ui::BalloonTip* balloon_;
  QFrame* banner_;
  QPushButton* banner_button_;
  QProgressBar* progress_;
};

}  // namespace vz
