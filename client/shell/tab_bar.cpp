/*
 * Keeps a list of tabs, each a caption and a guarded pointer to an embedded window, and draws them
 * on a canvas. Tab numbers are 1-based: tabs_[i - 1] holds tab i, and an active index of 0 means
 * there are no tabs. Click relies on the hovered tab HitTest stored, so a pointer move must come
 * first. Paint sets the tab width that both measure with, which keeps the zones in line with the
 * drawn tabs.
 */
#include "client/shell/tab_bar.h"

#include <QPainter>

#include <algorithm>

#include "platform/ui/canvas.h"

namespace vz {

namespace {

const QColor kOutline(128, 128, 128);
const QColor kHighlight(236, 236, 236);
// The strip behind the tabs, a shade darker than the active tab so that the active one stands out.
const QColor kStripColor(210, 216, 224);

// The strip's small pictures: the close cross (highlighted while the pointer is in the close zone)
// and the active tab's marker.
QImage ClosePicture(bool highlighted) {
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(highlighted ? QColor(200, 60, 60) : Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(highlighted ? Qt::white : QColor(90, 90, 90), 2));
  painter.drawLine(4, 4, 11, 11);
  painter.drawLine(11, 4, 4, 11);
  return picture;
}

QImage ActiveMarker() {
  QImage picture(11, 16, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 110, 200));
  painter.drawEllipse(1, 4, 8, 8);
  return picture;
}

}  // namespace

// Integer division can leave a few pixels free at the right: 1000 / 6 gives 166, so six tabs fill
// 996. The check on count also avoids dividing by zero.
int TabWidthFor(int strip_width, int count) {
  if (count < 1) return kMaxTabWidth;
  return std::min(kMaxTabWidth, strip_width / count);
}

void TabBar::Attach(ui::Canvas* canvas, QWidget* content) {
  canvas_ = canvas;
  content_ = content;
  tabs_.clear();
  hovered_ = -1;
  close_zone_ = -1;
  active_ = 0;
  tab_width_ = kMaxTabWidth;
  tab_height_ = canvas->height();
  canvas->SetBackground(kStripColor);
  Paint();
}

void TabBar::OpenWindow(ui::Window* window) {
  AddTab(window);
}

void TabBar::AddTab(ui::Window* window, const QString& caption) {
  if (const int open = IndexOf(window); open > 0) {
    active_ = open;
    ShowActiveWindow();
    Paint();
    return;
  }
  if (content_) window->EmbedInto(content_);
  // A window that ended while being embedded gets no tab.
  if (window->IsFinished()) return;
  tabs_.push_back({caption.isEmpty() ? window->windowTitle() : caption, window});
  active_ = TabCount();
  ShowActiveWindow();
  Paint();
}

void TabBar::CloseWindowTab(ui::Window* window) {
  const int index = IndexOf(window);
  if (index == 0) {
    Paint();
    return;
  }
  if (window && !window->IsFinished()) window->Close();
  // Close may be refused, so the tab goes only once the window has finished; otherwise it stays
  // and is shown again.
  if (!window || window->IsFinished()) DropTab(index);
  ShowActiveWindow();
  Paint();
}

void TabBar::SetActiveTab(int index) {
  if (index < 1 || index > TabCount()) return;
  active_ = index;
  ShowActiveWindow();
  Paint();
}

void TabBar::RemoveTab(int index) {
  if (index < 1 || index > TabCount()) return;
  if (ui::Window* window = tabs_[index - 1].window; window && !window->IsFinished()) window->Destroy();
  DropTab(index);
  ShowActiveWindow();
}

// The tab after the closed one moves into its place; the active tab stays the same tab, and a closed
// active tab hands over to its left neighbour.
void TabBar::DropTab(int index) {
  tabs_.erase(tabs_.begin() + (index - 1));
  // With three tabs and tab 2 active, dropping tab 1 or tab 2 makes 1 active. Dropping an active
  // tab 1 keeps the index at 1, now the former tab 2. When the last tab goes, the limit to the tab
  // count gives 0.
  if (index < active_ || (index == active_ && active_ > 1)) --active_;
  active_ = std::min(active_, TabCount());
  if (hovered_ > TabCount()) hovered_ = -1;
  if (close_zone_ > TabCount()) close_zone_ = -1;
}

void TabBar::HitTest(int x, int y) {
  hovered_ = -1;
  close_zone_ = -1;
  for (int i = 1; i <= TabCount(); ++i) {
    const int left = (i - 1) * tab_width_;
    const int right = i * tab_width_;
    // Both side edges are exclusive, so with 166-pixel tabs x = 166 hits no tab. The close zone of
    // tab 1 then starts at x = 127, the first x above 166 - 40.
    if (left < x && x < right && x >= 5 && y >= 3 && y < tab_height_ - 2) {
      hovered_ = i;
      if (right - kCloseZoneWidth < x) close_zone_ = i;
      break;
    }
  }
  Paint();
}

int TabBar::Click(int x, int y) {
  (void)y;
  if (hovered_ < 1 || hovered_ > TabCount()) {
    Paint();
    return active_;
  }
  // Set before any closing, so a refused close leaves this tab active and a completed one hands
  // over to its left neighbour.
  active_ = hovered_;
  const int right = hovered_ * tab_width_;
  if (right - kCloseZoneWidth < x && x < right) {
    // The pointer stays over the strip: the tab now under it is found again by the next move.
    ui::Window* window = tabs_[active_ - 1].window;
    hovered_ = -1;
    close_zone_ = -1;
    if (window) {
      CloseWindowTab(window);
    } else {
      // The window was deleted elsewhere. Looking it up by its null pointer could find another
      // dead tab first, so this one is dropped by index.
      DropTab(active_);
      ShowActiveWindow();
    }
  } else {
    ShowActiveWindow();
  }
  Paint();
  return active_;
}

void TabBar::Leave() {
  hovered_ = -1;
  close_zone_ = -1;
  Paint();
}

void TabBar::ShowActiveWindow() {
  for (int i = 1; i <= TabCount(); ++i) {
    ui::Window* window = tabs_[i - 1].window;
    if (!window || window->IsFinished()) continue;
    if (i == active_) {
      // Only the active window is fitted here; a hidden one takes the content area's current size
      // when its turn comes.
      if (content_) window->setGeometry(content_->rect());
      window->show();
      window->raise();
      window->setFocus();
    } else {
      window->hide();
    }
  }
}

void TabBar::Paint() {
  if (!canvas_) return;
  ui::Canvas& canvas = *canvas_;
  canvas.Clear();
  const int count = TabCount();
  if (count == 0) return;
  tab_width_ = TabWidthFor(canvas.width(), count);
  const int h = tab_height_;
  const int text_height = canvas.TextHeight(QStringLiteral("测"));
  static const QImage close_picture = ClosePicture(false);
  static const QImage close_hot = ClosePicture(true);
  static const QImage marker = ActiveMarker();
  for (int i = 1; i <= count; ++i) {
    const int x = 1 + (i - 1) * tab_width_;
    const QImage* picture = nullptr;
    QColor fill;
    // Hover is tested first, so the active tab shows the close cross instead of its marker while
    // the pointer is on it.
    if (i == hovered_) {
      fill = kHighlight;
      picture = close_zone_ == i ? &close_hot : &close_picture;
    } else if (i == active_) {
      fill = kHighlight;
      picture = &marker;
    }
    canvas.SetPen(kOutline);
    canvas.SetBrush(fill.isValid() ? fill : kStripColor);
    canvas.DrawRect(QRect(QPoint(x - 1, 0), QPoint(x + tab_width_ - 1, h + 1)));
    canvas.SetTextColor(i == active_ ? QColor(0, 0, 0) : QColor(60, 60, 60));
    canvas.DrawText(x + 4, (h + 2 - text_height) / 2, tabs_[i - 1].caption);
    if (picture) canvas.DrawPicture(tab_width_ * i - picture->width() - 10, (h - 14) / 2, *picture);
  }
}

QString TabBar::Caption(int index) const {
  return index >= 1 && index <= TabCount() ? tabs_[index - 1].caption : QString();
}

ui::Window* TabBar::WindowAt(int index) const {
  return index >= 1 && index <= TabCount() ? tabs_[index - 1].window.data() : nullptr;
}

// Returns a 1-based index, which leaves 0 for "none". A null argument matches the first tab whose
// window has been deleted.
int TabBar::IndexOf(const ui::Window* window) const {
  for (int i = 1; i <= TabCount(); ++i)
    if (tabs_[i - 1].window == window) return i;
  return 0;
}

TabBar& GetTabBar() {
  static TabBar tab_bar;
  return tab_bar;
}

}  // namespace vz
