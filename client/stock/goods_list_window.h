// GoodsListWindow "货品物料数据": the goods and parts the company keeps, a tree of part categories on
// the left and on the right a paged grid of the parts filed under the chosen category or found by a
// search. Parts are added, edited, deleted, refiled, exported and printed from the grid; categories are
// added, renamed, reordered, moved and deleted in the tree. The part editor brings the grid's row up to
// date after a save through UpdateGoodsListRow.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/stock/goods_list_controller.h"
#include "common/row.h"
#include "platform/ui/window.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace vz {

namespace ui {
class Grid;
class HypertextBox;
class ToolBar;
class TreeView;
}  // namespace ui

class GoodsListWindow : public ui::Window {
  Q_OBJECT

 public:
  GoodsListWindow();
  ~GoodsListWindow() override;

  // Listings.
  void ListSelectedCategory();
  void QuickSearch();
  void KeywordSearch();
  void LoadPage(int page);
  // A click on a title: the page's rows sorted by its column, the order alternating.
  void SortByColumn(int column);

  // Part commands (the grid's menu "配件" and the toolbar).
  void AddPart();
  void EditPart();
  void DeletePart();
  void MovePartsTo();
  void ExportList();
  void PrintList();
  void ConfigureColumns();

  // Category commands (the tree's menu "类别"). PrepareCategoryMenu enables the items that fit the
  // selected item; the right mouse button then pops the menu up.
  void PrepareCategoryMenu();
  void AddCategory(int mode);  // 1 beside the selected item, 2 under it
  void StartRenamingCategory();
  // The label edit of the selected item finished with this text.
  void FinishRenamingCategory(const QString& text);
  void DeleteCategory();
  void ReloadTree();
  void MoveCategory(int step);  // -1 up, 1 down among its siblings
  void MoveCategoryUnder();

  // The saved part shown: an existing part in the current row, a new one in a row under the title.
  void ShowSavedPart(std::string_view part_id, const Row& part);

  ui::Grid& grid() const { return *grid_; }
  ui::TreeView& tree() const { return *tree_; }
  // The value of the selected tree item (the root's -1 when none).
  long long SelectedCategory() const;

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void BuildColumns();
  void ShowListing(const std::string& sql);
  void ShowPager(const Pager& pager);
  void LayOutRightPane();
  void SelectPosition(int position);
  std::string CurrentPartId() const;

  GoodsListController controller_;
  RowSet columns_;  // the grid's column descriptors (LM, SZMC), the hidden ID last
  bool ascending_ = false;
  bool loading_tree_ = false;
  QString caption_before_edit_;

  QSplitter* splitter_;
  QTabWidget* left_tabs_;
  QFrame* quick_frame_;
  QLineEdit* quick_box_;
  ui::TreeView* tree_;
  QFrame* search_frame_;
  QComboBox* kind_combo_;
  QCheckBox* include_hidden_;
  QCheckBox* in_category_;
  QLineEdit* keyword_box_;
  QPushButton* find_button_;
  QWidget* right_pane_;
  ui::ToolBar* toolbar_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  QMenu* category_menu_;
  QMenu* part_menu_;
};

// After a part editor's save: the open goods list shows the saved part; nothing without an open list.
void UpdateGoodsListRow(std::string_view part_id, const Row& part);

}  // namespace vz
