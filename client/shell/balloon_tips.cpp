/*
 * Converts an anchor's corner to screen coordinates before opening a balloon, because widget
 * positions are relative to their parent.
 */
#include "client/shell/balloon_tips.h"

#include <QWidget>

#include "client/shell/date_texts.h"
#include "platform/ui/hypertext.h"

namespace vz {

void ShowBalloonTipAt(QWidget* anchor, ui::BalloonTip& balloon, const QString& text, int /*style*/) {
  // Without an anchor the point is (0, 0), so the tip is asked for at (10, 0).
  const QPoint top_left = anchor ? anchor->mapToGlobal(QPoint(0, 0)) : QPoint();
  balloon.ShowAt(top_left + QPoint(10, 0), text);
}

void ShowDateFieldChooser(ui::BalloonTip& balloon, QWidget* anchor, bool extended) {
  const QString text = QString::fromStdString(DateFieldChooserText(extended));
  if (anchor) {
    balloon.ShowAt(anchor->mapToGlobal(QPoint(0, anchor->height())), text);
  } else {
    balloon.ShowAtCursor(text);
  }
}

}  // namespace vz
