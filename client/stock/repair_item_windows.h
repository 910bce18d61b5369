// "安装维修项目" (module 5151, a tab of the main window) lists the repair phrases of the group chosen on
// the roll-up menu, filtered by name, category and brand; "安装维修项目编辑" edits one item of that
// group. The list searches again after the editor only when that opening saved.
#pragma once

#include <memory>

#include "client/stock/catalog_list_window.h"
#include "client/stock/repair_item_controller.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;

namespace vz {

class RepairItemListWindow : public CatalogListWindow {
  Q_OBJECT

 public:
  RepairItemListWindow();

  void Search();
  void SortByColumn(int column);
  // The current group's LBBM code.
  std::string GroupCode() const;
  RepairItemController& controller() { return *controller_; }

 protected:
  void OnCreate() override;
  void OnResize() override;
  void NewRecord() override;
  void EditRecord(const std::string& id) override;
  void DeleteSelected() override;
  void LoadPage(int page) override;

 private:
  void BuildGroups();
  void OpenEditor(const std::string& id);

  std::unique_ptr<RepairItemController> controller_;
  QFrame* search_frame_;
  QLineEdit* name_box_;
  QComboBox* brand_filter_;
  QComboBox* category_filter_;
  QFrame* left_panel_;
  QListWidget* groups_;
};

// The group and item handed to the editor, and whether that opening saved.
struct RepairItemHandOver {
  std::string group_code;
  std::string id;
  int saved = 0;
};
RepairItemHandOver& RepairItemEditorState();

class RepairItemEditWindow : public ui::Window {
  Q_OBJECT

 public:
  RepairItemEditWindow();

  void Initialise();
  bool Save();
  const Row& record() const { return record_; }

 protected:
  void OnCreate() override;

 private:
  Row record_;
  Row shown_;  // the record as stored when the editor read it: a save writes only what differs
  QLineEdit* code_;
  QLineEdit* name_;
  QComboBox* category_;
  QComboBox* brand_;
  QLineEdit* note_;
  QCheckBox* app_;
  bool lists_filled_ = false;
};

}  // namespace vz
