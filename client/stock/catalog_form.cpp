/*
 * Lays out one row of equally sized push buttons whose right edge is given, working out the left
 * start first.
 */
#include "client/stock/catalog_form.h"

namespace vz {

std::vector<QPushButton*> AddButtonRow(ui::Window& window,
                                       const std::vector<std::pair<QString, QString>>& buttons, int right,
                                       int top) {
  constexpr int kWidth = 86;
  constexpr int kGap = 10;
  std::vector<QPushButton*> made;
  // Three buttons ending at 400 start at 400 - 3 * 96 + 10 = 122, and the last spans 314 to 400.
  int left = right - int(buttons.size()) * (kWidth + kGap) + kGap;
  for (const auto& [name, caption] : buttons) {
    auto* button = window.Add<QPushButton>(name, QRect(left, top, kWidth, 30));
    button->setText(caption);
    made.push_back(button);
    left += kWidth + kGap;
  }
  return made;
}

}  // namespace vz
