// The main window "Vidazuro" that an operator works in after logging in: a borderless window with its
// top navigation bar (whose tabs pop up the main menus), the document tab strip over the content area
// in which module windows are embedded, and the status bar with its clock. It hosts the module
// windows that OpenModule opens as tabs or owns.
#pragma once

#include <QString>

#include <map>
#include <string>

#include "client/shell/main_window_controller.h"
#include "client/shell/module_registry.h"
#include "platform/ui/window.h"

class QMenu;
class QPushButton;
class QTabBar;

namespace vz {

namespace ui {
class Canvas;
class HyperlinkBox;
class PictureBox;
class StatusBar;
class Timer;
}  // namespace ui

class DeskSession;
class MainToolbar;

inline constexpr const char* kMainWindowCaption = "Vidazuro";

class MainWindow : public ui::Window, public ModuleHost {
  Q_OBJECT

 public:
  explicit MainWindow(DeskSession& session);
  ~MainWindow() override;

  // "消息提示时钟", every 100 ms: the date and time in status panel 0.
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

  // ModuleHost
  bool ActivateModuleTab(std::string_view code) override;
  void OpenModuleTab(std::string_view code, ui::Window* window) override;
  QWidget* ModuleOwner() override { return this; }
  void FollowWebSite() override;

 protected:
  void OnCreate() override;
  void OnResize() override;
  void OnDestroy() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void BuildMenus();
  void CheckRemoteConfiguration();
  Qt::Edges EdgesAt(const QPoint& point) const;

  DeskSession& session_;
  MainWindowController controller_;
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
  ui::HyperlinkBox* web_link_;
  MainToolbar* toolbar_;
};

}  // namespace vz
