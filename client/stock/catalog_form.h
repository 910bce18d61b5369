// The catalog editors' forms: a caption at the left of each field, the fields in lines one under the
// other, and the row of buttons under them; and the texts between the catalogs and their controls.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/stock/catalog_pattern.h"
#include "platform/ui/window.h"

namespace vz {

// A text of the catalogs for a control.
inline QString CatalogText(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
// What the operator typed into a box, as it is saved and searched.
inline std::string BoxText(const QString& text) {
  return TypedText(text.toStdString());
}

class CatalogForm {
 public:
  static constexpr int kFieldLeft = 100;
  static constexpr int kFieldWidth = 280;

  explicit CatalogForm(ui::Window& window, QWidget* parent = nullptr, int top = 16)
      : window_(window), parent_(parent), top_(top) {}

  // A field named `name` under the previous one, its caption in a label "标签_" + name.
  template <class T>
  T* Add(const QString& name, const QString& caption, int height = 24) {
    window_.Add<QLabel>(QStringLiteral("标签_") + name, QRect(12, top_, kFieldLeft - 16, 24), parent_)
        ->setText(caption);
    T* control = window_.Add<T>(name, QRect(kFieldLeft, top_, kFieldWidth, height), parent_);
    top_ += height + 8;
    return control;
  }
  // The next line's place for a control without a caption, and the line taken.
  QRect TakeLine(int height = 24) {
    const QRect place(kFieldLeft, top_, kFieldWidth, height);
    top_ += height + 8;
    return place;
  }
  int top() const { return top_; }
  void Skip(int pixels) { top_ += pixels; }

 private:
  ui::Window& window_;
  QWidget* parent_;
  int top_;
};

// Buttons (name, caption) from left to right, the last one ending at `right`, on the line at `top`.
std::vector<QPushButton*> AddButtonRow(ui::Window& window,
                                       const std::vector<std::pair<QString, QString>>& buttons, int right,
                                       int top);

}  // namespace vz
