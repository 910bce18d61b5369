// The main window's button strip below its top navigation bar: the company name, then the module
// buttons of the layout "toolbar" between "录单" (the quick-entry menu of document kinds) and the
// settings arrow, in at most two rows. A module button opens its module through OpenModule; a pick in
// the quick-entry menu opens a new document of that kind.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "client/shell/toolbars.h"

namespace vz {

namespace ui {
class BalloonTip;
class Button;
class HyperlinkBox;
class Window;
}  // namespace ui

class MainToolbar : public QObject {
  Q_OBJECT

 public:
  // Adds the strip "标签条1", its template button "按钮工具条" and the balloon "气球提示框1" to the
  // window; `relayout` lays the whole window out again (its size-changed handler).
  MainToolbar(ui::Window& window, std::function<void()> relayout);

  // Builds the strip from the layout "toolbar"; when that yields no button, a lone settings arrow.
  void Build();
  // Places the strip across the window below `top` and answers where the areas below it start.
  int Layout(int top, int width);

  // "录单" shows the quick-entry menu, the settings arrow "xl1" opens the layout editor for the strip
  // and rebuilds it, any other button opens its module (disabled meanwhile, so that a second click
  // cannot start it twice).
  void OnToolbarButtonClicked(ui::Button* button);
  // The offered document kinds as a quick menu in the balloon, at the mouse.
  void ShowQuickEntryMenu();
  // A link of the quick-entry menu (a kind ID followed by the action "01"): a new document.
  void OnQuickEntryPicked(const QString& value);

  const ButtonStrip& Buttons() const { return buttons_; }
  ui::BalloonTip& QuickEntryBalloon() const { return *balloon_; }
  // The rows of buttons in use after the last layout (0 without buttons).
  int Rows() const { return rows_; }

 private:
  void OpenToolbarSettings();

  ui::Window& window_;
  std::function<void()> relayout_;
  QWidget* strip_;
  ui::Button* template_;
  ui::BalloonTip* balloon_;
  ui::HyperlinkBox* company_;
  ButtonStrip buttons_;
  int rows_ = 0;
};

}  // namespace vz
