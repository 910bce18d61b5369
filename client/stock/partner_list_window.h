// PartnerListWindow "企业往来对象" (module 5181): the customers filed under the category chosen in the
// tree on the left, or found by a keyword, page by page; new, edit, delete, export and print, filing
// partners under other categories and the list's columns; the category tree with its menu "类别"
// (add, rename, delete, order, refresh); a partner's sub-cards shown under it on a click on "+".
#pragma once

#include <map>
#include <memory>
#include <string>

#include "client/stock/partner_category_tree.h"
#include "client/stock/partner_list_grid.h"
#include "platform/ui/window.h"

class QAction;
class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace vz {

namespace ui {
class Grid;
class HypertextBox;
class ToolBar;
class TreeView;
}  // namespace ui

class PartnerListWindow : public ui::Window {
  Q_OBJECT

 public:
  PartnerListWindow();
  ~PartnerListWindow() override;

  // The open partner list, nullptr when none is open.
  static PartnerListWindow* Instance();

  void ListByCategory();
  void Search();
  void LoadPage(int page);
  // Toolbar items: 1 new, 2 edit, 3 delete, 5 export, 6 print.
  void HandleToolbar(int item);
  void HandleGridCellClick(int row, int column);
  void MovePartnersToCategory();
  void ConfigureColumns();
  void UpdateRowAfterSave(const std::string& partner_id, const Row& record);
  void ToggleSearchFrame();
  void SaveSplitter(int x);

  void RefreshCategoryTree();
  // Enables the items of the menu "类别" for the selected item (and pops it up when shown).
  void PrepareCategoryMenu();
  void ShowCategoryMenu();
  void AddSiblingCategory();
  void AddChildCategory();
  void StartRenameCategory();
  // The label edit of the item ended with the caption.
  void RenameCategory(int position, const QString& caption);
  void DeleteCategory();
  void MoveCategoryUp();
  void MoveCategoryDown();

  ui::TreeView& Tree() const { return *tree_; }
  ui::Grid& Grid() const { return *grid_; }
  QMenu& CategoryMenu() const { return *category_menu_; }

 protected:
  void OnCreate() override;
  void OnResize() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PartnerListFilter Filter() const;
  long long SelectedCategory() const;
  // Mode 1 beside the selected category, 2 under it; its caption is then edited.
  void AddCategory(int mode);
  void MoveCategory(int step);
  void ToggleSubCards(int row);
  void WriteSetting(std::string_view key, std::string_view value) const;

  QTabWidget* tabs_;
  QFrame* search_frame_;
  QPushButton* frame_toggle_;
  QLineEdit* search_box_;
  QPushButton* search_button_;
  QCheckBox* include_repair_;
  QCheckBox* include_sub_cards_;
  QCheckBox* within_category_;
  QCheckBox* include_out_of_use_;
  ui::TreeView* tree_;
  QFrame* splitter_;
  ui::ToolBar* toolbar_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  QMenu* category_menu_;
  QMenu* grid_menu_;
  std::map<std::string, QAction*, std::less<>> category_actions_;

  std::unique_ptr<PartnerListGrid> list_;
  std::unique_ptr<PartnerCategoryController> categories_;
  bool ascending_ = false;
  bool refreshing_ = false;
  int renaming_ = -1;            // the item whose label is being edited
  QString caption_before_edit_;  // shown again when the edit ends empty
  int drag_start_ = -1;
  std::map<long long, int> shown_sub_cards_;  // partner ID -> rows of sub-cards listed under it
};

}  // namespace vz
