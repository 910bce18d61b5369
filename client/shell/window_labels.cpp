/*
 * Makes labels through the window's Add: a plain caption, and an audit stamp that starts hidden,
 * so the caller shows it when needed.
 */
#include "client/shell/window_labels.h"

#include <QLabel>

#include "platform/ui/window.h"

namespace vz {

QLabel* AddCaption(ui::Window& window, QWidget* parent, const char* name, const char* text,
                   const QRect& rect) {
  // Name and text are read as UTF-8, so Chinese literals come through intact.
  auto* label = window.Add<QLabel>(QString::fromUtf8(name), rect, parent);
  label->setText(QString::fromUtf8(text));
  return label;
}

QLabel* AddAuditStamp(ui::Window& window, const QString& name, const QRect& geometry, QWidget* parent) {
  auto* stamp = window.Add<QLabel>(name, geometry, parent);
  stamp->setText(QStringLiteral("已审核"));
  stamp->setAlignment(Qt::AlignCenter);
  stamp->setStyleSheet(
      QStringLiteral("color:#d00000;border:3px solid #d00000;border-radius:8px;font-size:18px;"
                     "font-weight:bold;background:transparent;"));
  stamp->hide();
  return stamp;
}

}  // namespace vz
