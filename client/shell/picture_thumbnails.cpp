/*
 * Refills a list widget from stored picture bytes, decoding and shrinking each to a square icon
 * regardless of its proportions.
 */
#include "client/shell/picture_thumbnails.h"

#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPixmap>

#include "client/documents/document_pictures.h"

namespace vz {

void ShowPictureThumbnails(QListWidget& list, const std::vector<PictureListItem>& pictures) {
  list.clear();
  for (const PictureListItem& entry : pictures) {
    QImage picture;
    picture.loadFromData(reinterpret_cast<const uchar*>(entry.bytes.data()), int(entry.bytes.size()));
    QPixmap thumbnail(64, 64);
    thumbnail.fill(Qt::white);
    if (!picture.isNull()) {
      thumbnail = QPixmap::fromImage(picture.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // Constructing the item with the list as parent appends it and gives the list ownership, so
    // nothing here deletes it.
    auto* item = new QListWidgetItem(QIcon(thumbnail), QString::fromStdString(entry.caption), &list);
    item->setData(Qt::UserRole, QVariant::fromValue(entry.value));
  }
}

}  // namespace vz
