// Labels a window places by hand: a caption beside a box, and the red "已审核" stamp a document window
// shows over its head once the document is audited (hidden until then).
#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace vz {

namespace ui {
class Window;
}  // namespace ui

// A label of the window under the name, showing the text.
QLabel* AddCaption(ui::Window& window, QWidget* parent, const char* name, const char* text,
                   const QRect& rect);

// The stamp, a control of the window under the given name and geometry, hidden.
QLabel* AddAuditStamp(ui::Window& window, const QString& name, const QRect& geometry,
                      QWidget* parent = nullptr);

}  // namespace vz
