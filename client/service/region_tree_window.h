// "地址": the company's address regions as a tree read one level at a time, where the operator picks
// a region as an address text (its path of names below the root) and adds, renames and deletes
// regions. Opened modally by a field lookup of an address field; the answer is left in the window
// parameter kRegionChoiceParam ("" when the window closed without a choice).
#pragma once

#include <string_view>

#include "platform/ui/window.h"

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vz {

inline constexpr std::string_view kRegionRootText = "区域地址";
inline constexpr std::string_view kRegionLoadingText = "读取数据中...";
inline constexpr std::string_view kRegionNewItemText = "新项目";

class RegionTreeWindow : public ui::Window {
  Q_OBJECT

 public:
  RegionTreeWindow();

  // Reads the item's sub-regions when it still holds only the placeholder.
  void LoadChildren(QTreeWidgetItem* item);
  // 添加下级目录: a new child of the selected item, its label being edited.
  void AddChild();
  // 修改当前项目: edits the selected item's label (never the root's).
  void Rename();
  // 删除项目: deletes the selected region once it has no sub-regions and the operator agrees.
  void DeleteItem();
  // 确定: answers the selected item's path and closes.
  void Choose();
  QTreeWidget& Tree() const { return *tree_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void EndEdit(QTreeWidgetItem* item);
  // Takes the region's item (and its sub-regions' items) out of the tree.
  void RemoveRegionItem(long long value);
  // Stores a new item under its parent, storing a new parent first; false after showing the error.
  bool StoreNewItem(QTreeWidgetItem* item);
  void StartEdit(QTreeWidgetItem* item);
  QTreeWidgetItem* AddRegionItem(QTreeWidgetItem* parent, const QString& text, long long value);

  QTreeWidget* tree_;
  QPushButton* confirm_;
  QPushButton* toggle_;
  QMenu* menu_;
  QTreeWidgetItem* editing_ = nullptr;
  std::string caption_before_edit_;  // what a rename holds
};

}  // namespace vz
