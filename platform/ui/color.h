// Colours as the window code receives them: numbers in the 0x00BBGGRR order (red in the low byte),
// which is how stored settings, layout texts and hypertext attributes such as bgcolor=16777215 write them.
#pragma once

#include <QColor>

namespace vz::ui {

inline QColor ColorFromNumber(quint32 bgr) {
  return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

inline quint32 NumberFromColor(const QColor& color) {
  return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

}  // namespace vz::ui
