// "服务项目" (module 5153, a tab of the main window) lists the priced service items page by page, by
// code and name, out-of-use items only when "含停用" is ticked; "服务项目编辑" edits one item, opened by
// the list or by the picker's "新增", and writes a saved item back into the open list instead of
// searching again.
#pragma once

#include <QPointer>

#include <memory>

#include "client/stock/catalog_list_window.h"
#include "client/stock/service_item_controller.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;

namespace vz {

class ServiceItemListWindow : public CatalogListWindow {
  Q_OBJECT

 public:
  ServiceItemListWindow();
  ~ServiceItemListWindow() override;

  void Search();
  // After the editor saved: an edited item (opened with an ID) rewrites the current row, a new one
  // comes in at the top.
  void UpdateRowAfterSave(const std::string& opening_id, const Row& record);
  ServiceItemController& controller() { return controller_; }
  // The list while it is open.
  static ServiceItemListWindow* Open();

 protected:
  void OnCreate() override;
  void OnResize() override;
  void NewRecord() override;
  void EditRecord(const std::string& id) override;
  void DeleteSelected() override;
  void LoadPage(int page) override;

 private:
  void OpenEditor(const std::string& id);

  ServiceItemController controller_;
  QFrame* search_frame_;
  QLineEdit* code_box_;
  QLineEdit* name_box_;
  QCheckBox* with_out_of_use_;
};

class ServiceItemEditWindow : public ui::Window {
  Q_OBJECT

 public:
  ServiceItemEditWindow();

  void Initialise();
  // "" when saved, else the message (already shown).
  std::string Save();
  const Row& record() const { return record_; }

 protected:
  void OnCreate() override;

 private:
  Row record_;
  Row shown_;  // the record as stored when the editor read it: a save writes only what differs
  QLineEdit* code_;
  QLineEdit* name_;
  QLineEdit* charge_;
  QLineEdit* commission_;
  QComboBox* brand_;
  QComboBox* category_;
  QLineEdit* note_;
  QCheckBox* out_of_use_;
  bool lists_filled_ = false;
};

}  // namespace vz
