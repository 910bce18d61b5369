// Trees and list views as the windows use them: a flat list of items numbered 0.. from the top, each
// with an indent level, an image from an image list, a value (the record ID) and optionally a tick box.
// An item with deeper items right below it is their parent; collapsing hides those items, which stay in
// the list with their numbers. ListView is the same control with column titles and without the
// expand marks (a list view whose indented items window code collapses itself).
#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <QVariant>
#include <QVector>

#include "platform/ui/image_list.h"

namespace vz::ui {

class TreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TreeView(QWidget* parent = nullptr);

  void SetImageList(const ImageList& images) { images_ = images; }
  // Column titles and widths; shows the title row.
  void SetColumns(const QStringList& titles, const QVector<int>& widths = {});
  // New items get a tick box.
  void SetCheckBoxes(bool on) { check_boxes_ = on; }

  int AddItem(const QString& text, int level = 0, int image = -1, const QVariant& value = QVariant());
  // Inserts before the item at position (ItemCount() appends); returns the new item's position.
  int InsertItem(int position, const QString& text, int level = 0, int image = -1,
                 const QVariant& value = QVariant());
  // Removes one item; the items below keep their levels.
  void RemoveItem(int position);
  void ClearItems();

  int ItemCount() const { return topLevelItemCount(); }
  int Level(int position) const;
  QVariant Value(int position) const;
  void SetValue(int position, const QVariant& value);
  QString Text(int position, int column = 0) const;
  void SetText(int position, const QString& text, int column = 0);
  int Image(int position) const;
  void SetImage(int position, int image);
  bool IsChecked(int position) const;
  void SetChecked(int position, bool checked);
  bool HasChildren(int position) const;
  bool IsExpanded(int position) const;
  void SetExpanded(int position, bool expanded);

  // The current item, -1 when none.
  int Current() const;
  void SetCurrent(int position);

 signals:
  void CurrentChanged(int position);
  void ItemClicked(int position, int column);
  void ItemDoubleClicked(int position, int column);
  // The operator ticked or cleared an item's box.
  void ItemChecked(int position, bool checked);

 protected:
  TreeView(QWidget* parent, bool tree_marks);
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void UpdateHidden();

  ImageList images_;
  bool tree_marks_ = true;
  bool check_boxes_ = false;
};

class ListView : public TreeView {
  Q_OBJECT

 public:
  explicit ListView(QWidget* parent = nullptr);
};

}  // namespace vz::ui
