// The warehouses: WarehouseListWindow "仓库" lists them by name, kind and use and adds, edits, deletes,
// exports and prints them; WarehouseEditWindow "仓库编辑" makes a new company new-part, staff new-part
// or company old-part warehouse, or changes a stored one (whose kind and holder stay as stored).
#pragma once

#include <string>

#include "client/stock/warehouse_controller.h"
#include "common/row.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vz {

namespace ui {
class Grid;
class ToolBar;
}  // namespace ui

class WarehouseListWindow : public ui::Window {
  Q_OBJECT

 public:
  WarehouseListWindow();

  // Builds the filter from the search controls and lists the warehouses.
  void Search();
  // The toolbar's item: 1 the menu "新增", 2 edit, 3 delete, 5 export, 6 print, 8 close.
  void HandleToolbar(int item);
  // A new warehouse of the kind (1..3 of the menu "新增").
  void NewWarehouse(int kind);

  ui::Grid& grid() const { return *grid_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void LoadRows();
  // The ID in the hidden column of the cursor row; 0 when the cursor is on no data row.
  long long CursorWarehouseId() const;
  void OpenEditor(const std::string& id);

  std::string filter_;
  ui::ToolBar* toolbar_;
  QFrame* search_frame_;
  QLineEdit* name_;
  QComboBox* owner_;
  QComboBox* condition_;
  QCheckBox* include_hidden_;
  QPushButton* search_button_;
  ui::Grid* grid_;
  QMenu* new_menu_;
};

class WarehouseEditWindow : public ui::Window {
  Q_OBJECT

 public:
  WarehouseEditWindow();

  // The opening parameters: the warehouse's ID (empty for a new one) and the kind of a new one (1..3),
  // which keeps its value between openings.
  static std::string& WarehouseId();
  static int& NewKind();

  void Initialise();
  // "" when saved, else the text to show.
  std::string Save();
  void OnSave();
  void OnSaveAndNew();

 protected:
  void OnCreate() override;

 private:
  long long ChosenId(const QComboBox& combo) const;

  WarehouseController controller_;
  Row record_;
  Row shown_;  // the warehouse as stored when the editor read it: a save writes only what differs
  QLineEdit* code_;
  QLineEdit* name_;
  QLineEdit* pinyin_;
  QComboBox* manager_;
  QLineEdit* phone_;
  QLineEdit* address_;
  QLineEdit* memo_;
  QComboBox* owner_;
  QComboBox* condition_;
  QLabel* holder_label_;
  QComboBox* holder_;
  QCheckBox* out_of_use_;
  QPushButton* save_new_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace vz
