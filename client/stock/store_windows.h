// "门店" (module 5201, modal) lists every store of the company, out-of-use ones when "显示已停用数据" is
// ticked; "门店编辑" edits one store and reloads the open list itself after a save.
#pragma once

#include "client/stock/catalog_list_window.h"
#include "common/row.h"

class QCheckBox;
class QLineEdit;

namespace vz {

class StoreListWindow : public CatalogListWindow {
  Q_OBJECT

 public:
  StoreListWindow();
  ~StoreListWindow() override;

  void LoadRows();
  // The list while it is open.
  static StoreListWindow* Open();

 protected:
  void OnCreate() override;
  void OnResize() override;
  void NewRecord() override;
  void EditRecord(const std::string& id) override;
  void DeleteSelected() override;

 private:
  QCheckBox* with_out_of_use_;
};

// The store the editor opens ("" for a new one).
std::string& StoreEditId();

class StoreEditWindow : public ui::Window {
  Q_OBJECT

 public:
  StoreEditWindow();
  void Initialise();
  // True when saved (the list reloaded and the editor closing); the message shown otherwise.
  bool Save();

 protected:
  void OnCreate() override;

 private:
  Row record_;
  Row shown_;  // the record as stored when the editor read it: a save writes only what differs
  QLineEdit* code_;
  QLineEdit* name_;
  QLineEdit* note_;
  QCheckBox* out_of_use_;
};

}  // namespace vz
