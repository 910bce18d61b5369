#include "platform/ui/tree_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace vz::ui {

namespace {

constexpr int kIndent = 16;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kExpandedRole = Qt::UserRole + 2;
constexpr int kImageRole = Qt::UserRole + 3;
constexpr int kCheckedRole = Qt::UserRole + 4;

// Draws column 0 shifted right by the item's level, with the expand mark in trees. A click is placed the
// same way, so that the check box takes the clicks on the box where it is drawn.
class IndentDelegate : public QStyledItemDelegate {
 public:
  IndentDelegate(TreeView* view, bool marks) : QStyledItemDelegate(view), view_(view), marks_(marks) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, Shifted(option, index), index);
    if (index.column() != 0) return;
    const int position = index.row();
    const int left = view_->Level(position) * kIndent;
    if (marks_ && view_->HasChildren(position)) {
      QStyleOption mark;
      mark.rect = QRect(option.rect.left() + left, option.rect.top(), kIndent, option.rect.height());
      mark.state = QStyle::State_Children | QStyle::State_Item;
      if (view_->IsExpanded(position)) mark.state |= QStyle::State_Open;
      view_->style()->drawPrimitive(QStyle::PE_IndicatorBranch, &mark, painter, view_);
    }
  }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    return QStyledItemDelegate::editorEvent(event, model, Shifted(option, index), index);
  }

 private:
  QStyleOptionViewItem Shifted(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem shifted = option;
    if (index.column() == 0)
      shifted.rect.setLeft(option.rect.left() + view_->Level(index.row()) * kIndent + (marks_ ? kIndent : 0));
    return shifted;
  }

  TreeView* view_;
  bool marks_;
};

}  // namespace

TreeView::TreeView(QWidget* parent) : TreeView(parent, true) {}

TreeView::TreeView(QWidget* parent, bool tree_marks) : QTreeWidget(parent), tree_marks_(tree_marks) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  setIndentation(0);
  setHeaderHidden(true);
  setColumnCount(1);
  setUniformRowHeights(true);
  setItemDelegate(new IndentDelegate(this, tree_marks));
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { emit CurrentChanged(item ? indexOfTopLevelItem(item) : -1); });
  connect(this, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int column) { emit ItemClicked(indexOfTopLevelItem(item), column); });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
    emit ItemDoubleClicked(indexOfTopLevelItem(item), column);
  });
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (column != 0 || !(item->flags() & Qt::ItemIsUserCheckable)) return;
    bool checked = item->checkState(0) == Qt::Checked;
    if (checked == item->data(0, kCheckedRole).toBool()) return;
    item->setData(0, kCheckedRole, checked);
    emit ItemChecked(indexOfTopLevelItem(item), checked);
  });
}

void TreeView::SetColumns(const QStringList& titles, const QVector<int>& widths) {
  setColumnCount(int(titles.size()));
  setHeaderLabels(titles);
  setHeaderHidden(false);
  for (int i = 0; i < widths.size() && i < titles.size(); ++i) setColumnWidth(i, widths[i]);
}

int TreeView::AddItem(const QString& text, int level, int image, const QVariant& value) {
  return InsertItem(ItemCount(), text, level, image, value);
}

int TreeView::InsertItem(int position, const QString& text, int level, int image, const QVariant& value) {
  position = std::clamp(position, 0, ItemCount());
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setData(0, kLevelRole, std::max(level, 0));
  item->setData(0, kExpandedRole, true);
  item->setData(0, Qt::UserRole, value);
  item->setData(0, kImageRole, image);
  item->setIcon(0, images_.Icon(image));
  if (check_boxes_) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(0, kCheckedRole, false);
    item->setCheckState(0, Qt::Unchecked);
  }
  QSignalBlocker quiet(this);
  insertTopLevelItem(position, item);
  UpdateHidden();
  return position;
}

void TreeView::RemoveItem(int position) {
  delete takeTopLevelItem(position);
  UpdateHidden();
}

void TreeView::ClearItems() {
  clear();
}

int TreeView::Level(int position) const {
  QTreeWidgetItem* item = topLevelItem(position);
  return item ? item->data(0, kLevelRole).toInt() : -1;
}

QVariant TreeView::Value(int position) const {
  QTreeWidgetItem* item = topLevelItem(position);
  return item ? item->data(0, Qt::UserRole) : QVariant();
}

void TreeView::SetValue(int position, const QVariant& value) {
  if (QTreeWidgetItem* item = topLevelItem(position)) item->setData(0, Qt::UserRole, value);
}

QString TreeView::Text(int position, int column) const {
  QTreeWidgetItem* item = topLevelItem(position);
  return item ? item->text(column) : QString();
}

void TreeView::SetText(int position, const QString& text, int column) {
  if (QTreeWidgetItem* item = topLevelItem(position)) item->setText(column, text);
}

int TreeView::Image(int position) const {
  QTreeWidgetItem* item = topLevelItem(position);
  return item ? item->data(0, kImageRole).toInt() : -1;
}

void TreeView::SetImage(int position, int image) {
  if (QTreeWidgetItem* item = topLevelItem(position)) {
    item->setData(0, kImageRole, image);
    item->setIcon(0, images_.Icon(image));
  }
}

bool TreeView::IsChecked(int position) const {
  QTreeWidgetItem* item = topLevelItem(position);
  return item && item->checkState(0) == Qt::Checked;
}

void TreeView::SetChecked(int position, bool checked) {
  QTreeWidgetItem* item = topLevelItem(position);
  if (!item) return;
  QSignalBlocker quiet(this);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setData(0, kCheckedRole, checked);
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool TreeView::HasChildren(int position) const {
  return position >= 0 && position + 1 < ItemCount() && Level(position + 1) > Level(position);
}

bool TreeView::IsExpanded(int position) const {
  QTreeWidgetItem* item = topLevelItem(position);
  return item && item->data(0, kExpandedRole).toBool();
}

void TreeView::SetExpanded(int position, bool expanded) {
  if (QTreeWidgetItem* item = topLevelItem(position)) {
    item->setData(0, kExpandedRole, expanded);
    UpdateHidden();
  }
}

int TreeView::Current() const {
  QTreeWidgetItem* item = currentItem();
  return item ? indexOfTopLevelItem(item) : -1;
}

void TreeView::SetCurrent(int position) {
  setCurrentItem(topLevelItem(position));
}

void TreeView::mousePressEvent(QMouseEvent* event) {
  QPoint point = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(point);
  if (tree_marks_ && item && columnAt(point.x()) == 0) {
    int position = indexOfTopLevelItem(item);
    int mark_left = visualItemRect(item).left() + Level(position) * kIndent;
    if (HasChildren(position) && point.x() >= mark_left && point.x() < mark_left + kIndent) {
      SetExpanded(position, !IsExpanded(position));
      return;
    }
  }
  QTreeWidget::mousePressEvent(event);
}

void TreeView::UpdateHidden() {
  // An item is hidden while any item above it with a smaller level, on its way up, is collapsed.
  QVector<std::pair<int, bool>> path;  // level and "collapsed or hidden" of the open ancestors
  for (int i = 0; i < ItemCount(); ++i) {
    int level = Level(i);
    while (!path.isEmpty() && path.back().first >= level) path.pop_back();
    bool hidden = !path.isEmpty() && path.back().second;
    topLevelItem(i)->setHidden(hidden);
    path.push_back({level, hidden || !IsExpanded(i)});
  }
}

ListView::ListView(QWidget* parent) : TreeView(parent, false) {
  setHeaderHidden(false);
  setAllColumnsShowFocus(true);
}

}  // namespace vz::ui
