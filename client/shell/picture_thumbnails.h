// A record's picture list as the editors show it: one 64 x 64 thumbnail per picture, captioned with
// its name, the item's data (Qt::UserRole) the picture's ID (-10 for "新增").
#pragma once

#include <vector>

class QListWidget;

namespace vz {

struct PictureListItem;

// Replaces the list's items by the pictures; a picture that cannot be read shows a white square.
void ShowPictureThumbnails(QListWidget& list, const std::vector<PictureListItem>& pictures);

}  // namespace vz
