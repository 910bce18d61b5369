#include "platform/ui/image_list.h"

#include <QBitmap>
#include <QImage>

namespace vz::ui {

int ImageList::Add(const QPixmap& picture, const QColor& mask) {
  QPixmap copy = picture;
  if (mask.isValid() && !copy.isNull()) copy.setMask(copy.createMaskFromColor(mask, Qt::MaskInColor));
  pictures_.push_back(copy);
  return int(pictures_.size()) - 1;
}

int ImageList::Add(const QImage& picture, const QColor& mask) {
  return Add(QPixmap::fromImage(picture), mask);
}

QPixmap ImageList::At(int index) const {
  if (index < 0 || index >= pictures_.size()) return {};
  return pictures_[index];
}

QIcon ImageList::Icon(int index) const {
  QPixmap picture = At(index);
  return picture.isNull() ? QIcon() : QIcon(picture);
}

}  // namespace vz::ui
