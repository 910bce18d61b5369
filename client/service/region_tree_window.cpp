/*
 * Shows the regions as a tree filled on demand and turns menu commands, label edits and keys into
 * calls of the region tree controller. An item carries a number in Qt::UserRole: a stored region's
 * ID, 0 for the root or a new item not stored yet, or the placeholder's mark. Selecting an item
 * expands it, and expanding reads its level through LoadChildren. Label edits start in StartEdit,
 * which sets editing_, and end in EndEdit, which renames a stored region or inserts a new one.
 */
#include "client/service/region_tree_window.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <optional>

#include "client/service/region_tree_controller.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/region_and_name_choices.h"
#include "common/text.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Stored regions have positive IDs and 0 is the root or an unstored item, so a negative mark
// collides with neither.
constexpr long long kPlaceholderValue = -2;

long long ValueOf(const QTreeWidgetItem* item) {
  return item->data(0, Qt::UserRole).toLongLong();
}

bool HoldsPlaceholderOnly(const QTreeWidgetItem* item) {
  return item->childCount() > 0 && ValueOf(item->child(0)) == kPlaceholderValue;
}

void AddPlaceholder(QTreeWidgetItem* item) {
  auto* placeholder = new QTreeWidgetItem(item, QStringList(Q(kRegionLoadingText)));
  placeholder->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(kPlaceholderValue));
}

}  // namespace

RegionTreeWindow::RegionTreeWindow() {
  setWindowTitle(QStringLiteral("地址"));
  resize(320, 460);
  tree_ = Add<QTreeWidget>(QStringLiteral("树型框区域"));
  tree_->setHeaderHidden(true);
  tree_->setExpandsOnDoubleClick(false);
  // Edits open through StartEdit alone, so editing_ and the old caption are set before an editor
  // exists.
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  confirm_ = Add<QPushButton>(QStringLiteral("超级按钮区域确定"));
  confirm_->setText(QStringLiteral("确定"));
  toggle_ = Add<QPushButton>(QStringLiteral("超级按钮3"));
  menu_ = Add<QMenu>(QStringLiteral("右键"));
  menu_->addAction(QStringLiteral("添加下级目录"), this, &RegionTreeWindow::AddChild);
  menu_->addAction(QStringLiteral("修改当前项目"), this, &RegionTreeWindow::Rename);
  menu_->addAction(QStringLiteral("删除项目"), this, &RegionTreeWindow::DeleteItem);

  connect(tree_, &QTreeWidget::itemExpanded, this, &RegionTreeWindow::LoadChildren);
  // Selecting loads as well: expansion raises itemExpanded, so by the time of a double-click a
  // leaf has lost its placeholder and its child count is 0.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item, QTreeWidgetItem*) {
    if (item) item->setExpanded(true);
  });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    if (item && item->childCount() == 0) Choose();
  });
  // itemChanged also fires when code sets an ID or a caption; the comparison with editing_ lets
  // only the edited label through.
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (item == editing_) EndEdit(item);
  });
  // An edit that ends without a change sends no itemChanged; a new item is stored all the same.
  connect(tree_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    if (editing_) EndEdit(editing_);
  });
  connect(tree_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(tree_->viewport()->mapToGlobal(at)); });
  connect(confirm_, &QPushButton::clicked, this, &RegionTreeWindow::Choose);
  // By keys: Enter chooses the current region, Escape closes without a choice. An item's label being
  // edited takes them itself.
  ui::OnEvent(this, QEvent::KeyPress, [this](QEvent* event) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (editing_ || (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)) return false;
    if (key == Qt::Key_Escape) {
      Close();
    } else {
      Choose();
    }
    return true;
  });
  connect(toggle_, &QPushButton::clicked, this, [this] { tree_->setVisible(!tree_->isVisible()); });
}

void RegionTreeWindow::OnCreate() {
  // Emptied first, so that a close without a choice does not leave an earlier answer behind.
  SetWindowParam(kRegionChoiceParam, "");
  tree_->clear();
  QTreeWidgetItem* root = AddRegionItem(nullptr, Q(kRegionRootText), 0);
  tree_->setCurrentItem(root);
  root->setExpanded(true);
  toggle_->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
}

QTreeWidgetItem* RegionTreeWindow::AddRegionItem(QTreeWidgetItem* parent, const QString& text, long long value) {
  auto* item = parent ? new QTreeWidgetItem(parent, QStringList(text)) : new QTreeWidgetItem(tree_, QStringList(text));
  item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(value));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  AddPlaceholder(item);
  return item;
}

void RegionTreeWindow::LoadChildren(QTreeWidgetItem* item) {
  if (!item || !HoldsPlaceholderOnly(item)) return;
  // takeChild hands ownership to the caller, hence the delete. With the placeholder gone, a second
  // expansion returns above and reads nothing.
  delete item->takeChild(0);
  const RegionLevel level = ListRegionChildren(ValueOf(item));
  if (!level.error.empty()) {
    ShowMessageBox(Q(level.error));
    return;
  }
  for (int i = 1; i <= level.regions.GetCount(); ++i) {
    const Row region = level.regions.GetItem(i);
    AddRegionItem(item, Q(region.Get("MC")), region.GetID());
  }
}

void RegionTreeWindow::StartEdit(QTreeWidgetItem* item) {
  // Set before the editor opens, because the signals that end the edit are matched against it.
  editing_ = item;
  caption_before_edit_ = item->text(0).toStdString();
  tree_->editItem(item, 0);
}

void RegionTreeWindow::AddChild() {
  QTreeWidgetItem* parent = tree_->currentItem();
  // The child's I1 needs the parent's ID, so an unstored parent is stored first.
  if (!parent || !StoreNewItem(parent)) return;
  // Loads the existing sub-regions before the new child joins them; a placeholder still in first
  // place would make a later expansion read them in behind it.
  parent->setExpanded(true);
  auto* child = new QTreeWidgetItem(parent, QStringList(Q(kRegionNewItemText)));
  // 0 marks the item as unstored until StoreNewItem writes its ID.
  child->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(0));
  child->setFlags(child->flags() | Qt::ItemIsEditable);
  parent->setExpanded(true);
  tree_->setCurrentItem(child);
  QCoreApplication::processEvents();
  StartEdit(child);
}

void RegionTreeWindow::Rename() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item || !item->parent()) return;
  StartEdit(item);
}

void RegionTreeWindow::EndEdit(QTreeWidgetItem* item) {
  // Cleared first: a commit raises itemChanged and then closeEditor, and the second must find no
  // edit to store again.
  editing_ = nullptr;
  const std::string text = item->text(0).toStdString();
  const long long value = ValueOf(item);
  if (value > 0) {
    if (const std::string error = RenameRegion(value, text, caption_before_edit_); !error.empty()) {
      ShowMessageBox(Q(error));
      // The tree shows what is stored, so that the next rename holds the name stored now; a region
      // deleted meanwhile leaves the tree once this edit has ended.
      if (const std::optional<std::string> stored = StoredRegionName(value)) {
        const QSignalBlocker quiet(tree_);
        item->setText(0, Q(*stored));
      } else {
        // Deferred, because this runs inside the editor's own signals; the ID is captured rather
        // than the item, which may be gone by then.
        QTimer::singleShot(0, this, [this, value] { RemoveRegionItem(value); });
      }
    }
    return;
  }
  (void)StoreNewItem(item);
}

void RegionTreeWindow::RemoveRegionItem(long long value) {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    if (ValueOf(*it) != value) continue;
    if (editing_ == *it) editing_ = nullptr;
    delete *it;
    return;
  }
}

bool RegionTreeWindow::StoreNewItem(QTreeWidgetItem* item) {
  // The root stands for "no parent" and is never stored.
  if (!item->parent() || ValueOf(item) > 0) return true;
  // Climbs until a stored region or the root: for a new B under a new A under the root, A is
  // inserted with I1 0 and B then with A's new ID.
  if (!StoreNewItem(item->parent())) return false;
  std::string error;
  const long long id = AddRegion(item->text(0).toStdString(), ValueOf(item->parent()), error);
  if (id > 0) {
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(id));
    return true;
  }
  // The value stays 0, so the next edit, or a child added below, tries the insert again.
  item->setText(0, Q(kRegionNewItemText));
  ShowMessageBox(Q(error));
  return false;
}

void RegionTreeWindow::DeleteItem() {
  QTreeWidgetItem* item = tree_->currentItem();
  // The root stands for "no parent": it is not a region and never goes.
  if (!item || !item->parent()) return;
  // Loaded children settle it without a query; a placeholder says nothing about them, so the
  // database is asked below.
  if (item->childCount() > 0 && !HoldsPlaceholderOnly(item)) {
    ShowMessageBox(Q(kRegionHasChildrenText));
    return;
  }
  const long long value = ValueOf(item);
  if (value > 0) {
    if (const std::string refusal = CheckRegionDeletable(value); !refusal.empty()) {
      ShowMessageBox(Q(refusal));
      return;
    }
  }
  if (ShowMessageBox(Q(kRegionDeleteQuestionText), 4 + 32) != 5) return;
  // A new item that was never stored has nothing to delete in the database.
  if (value > 0) {
    // The database goes first: when it refuses, for instance over a sub-region added during the
    // question, the item stays in the tree.
    if (const std::string error = DeleteRegion(value); !error.empty()) {
      ShowMessageBox(Q(error));
      return;
    }
  }
  delete item;
}

void RegionTreeWindow::Choose() {
  const QTreeWidgetItem* item = tree_->currentItem();
  // The root is no region: chosen, it answers nothing, and the field keeps what it holds.
  if (!item || !item->parent()) {
    Close();
    return;
  }
  // Built from the chosen item upwards, stopping short of the root: 南山区, then 深圳市南山区, then
  // 广东省深圳市南山区.
  QString path = item->text(0);
  if (item->parent()) {
    for (const QTreeWidgetItem* above = item->parent(); above->parent(); above = above->parent())
      path = above->text(0) + path;
  }
  SetWindowParam(kRegionChoiceParam, path.toStdString());
  Close();
}

void RegionTreeWindow::OnResize() {
  // The lower 44 pixels are the button strip: at 320 by 460 the tree is 416 high and both buttons
  // start at 422.
  tree_->setGeometry(0, 0, width(), height() - 44);
  toggle_->setGeometry(8, height() - 38, 32, 30);
  confirm_->setGeometry(width() - 100, height() - 38, 90, 30);
}

}  // namespace vz
