// Balloons that windows pop up beside a control: a plain tip, and the date-field chooser of the
// report windows, whose choice arrives later as the balloon's link event.
#pragma once

#include <QString>

class QWidget;

namespace vz {

namespace ui {
class BalloonTip;
}

// Pops the balloon up with the text 10 pixels right of the anchor's left edge, at its top. The style
// number of the callers (0 plain, 12 or 15) is accepted; the toolkit's balloon has one look.
void ShowBalloonTipAt(QWidget* anchor, ui::BalloonTip& balloon, const QString& text, int style = 0);
// Pops the date-field chooser up at the anchor's lower-left corner, or at the mouse without anchor.
void ShowDateFieldChooser(ui::BalloonTip& balloon, QWidget* anchor, bool extended);

}  // namespace vz
