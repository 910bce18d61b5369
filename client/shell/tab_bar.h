// TabBar: the main window's document tab strip. Module windows opened as tabs are embedded into the
// content area below the strip; the strip is a canvas the tab bar draws itself, with the hovered tab
// highlighted and a close zone at the right end of each tab. One instance, reached through GetTabBar(),
// is attached to each main window.
#pragma once

#include <QPointer>
#include <QString>

#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/window.h"

namespace vz {

inline constexpr int kMaxTabWidth = 188;
// A tab's close zone: the last 39 pixels before its right edge.
inline constexpr int kCloseZoneWidth = 40;

// The width of each of count tabs on a strip width pixels wide: an equal share, at most 188.
int TabWidthFor(int strip_width, int count);

class TabBar {
 public:
  // Draws the strip on canvas and embeds tab windows into content; forgets the tabs of a former window.
  void Attach(ui::Canvas* canvas, QWidget* content);
  bool IsAttached() const { return canvas_ != nullptr; }

  // Embeds the window as a new, active tab (its title is the caption), or activates its tab when it
  // already has one.
  void OpenWindow(ui::Window* window);
  // The same, with a caption of its own ("" takes the window's title).
  void AddTab(ui::Window* window, const QString& caption = QString());

  // Closes the window (which may refuse) and, once it is gone, its tab.
  void CloseWindowTab(ui::Window* window);
  // Activates tab index (1-based).
  void SetActiveTab(int index);
  // Destroys tab index's window without asking and drops the tab.
  void RemoveTab(int index);

  // The pointer at (x, y) of the strip: sets the hovered tab and whether it is in that tab's close zone.
  void HitTest(int x, int y);
  // A left click at (x, y): activates the hovered tab, or closes it in its close zone; the active index.
  int Click(int x, int y);
  // The pointer left the strip.
  void Leave();
  void Paint();

  int TabCount() const { return int(tabs_.size()); }
  QString Caption(int index) const;
  ui::Window* WindowAt(int index) const;
  // The tab that shows the window, 0 when none.
  int IndexOf(const ui::Window* window) const;
  int Active() const { return active_; }
  int Hovered() const { return hovered_; }
  int CloseZoneTab() const { return close_zone_; }
  int TabWidth() const { return tab_width_; }
  int TabHeight() const { return tab_height_; }

 private:
  struct Tab {
    QString caption;
    QPointer<ui::Window> window;
  };

  void ShowActiveWindow();
  void DropTab(int index);

  QPointer<ui::Canvas> canvas_;
  QPointer<QWidget> content_;
  std::vector<Tab> tabs_;
  int hovered_ = -1;
  int active_ = 0;
  int close_zone_ = -1;
  int tab_width_ = kMaxTabWidth;
  int tab_height_ = 0;
};

// The desk's one tab bar (g_tabBar).
TabBar& GetTabBar();

}  // namespace vz
