// An ordered list of small pictures addressed by index: the icons of trees, tabs and toolbars and the
// <image index=n> pictures of hypertext boxes and balloon tips all come from one.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QVector>

namespace vz::ui {

class ImageList {
 public:
  // Appends a picture; pixels of the mask colour (when given) become transparent. Returns its index.
  int Add(const QPixmap& picture, const QColor& mask = QColor());
  int Add(const QImage& picture, const QColor& mask = QColor());
  int Count() const { return int(pictures_.size()); }
  // The picture at an index, or a null picture outside the list.
  QPixmap At(int index) const;
  QIcon Icon(int index) const;
  void Clear() { pictures_.clear(); }

 private:
  QVector<QPixmap> pictures_;
};

}  // namespace vz::ui
