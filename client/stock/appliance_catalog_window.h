// "电器分类": the brands, categories and models of appliances in one modal window, the mode chosen on
// the roll-up menu at the left (the module codes 5222, 5131 and 5161 open it on their mode). The list
// is searched by name page by page; a title click sorts the page and is remembered per mode; the
// three editors create and change records; a brand's right-click menu sets up its account.
#pragma once

#include <memory>

#include "client/stock/appliance_catalog_controller.h"
#include "client/stock/catalog_list_window.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;

namespace vz {

class ApplianceCatalogWindow : public CatalogListWindow {
  Q_OBJECT

 public:
  ApplianceCatalogWindow();

  // The mode shown: the current roll-up item's value (0 when none).
  int Mode() const;
  void Search();
  void SortByColumn(int column);
  // Shows "科目设置" for a brand row only, then pops the menu up.
  void ShowGridMenu(const QPoint& position);
  void SetUpBrandAccount();
  ApplianceCatalogController& controller() { return *controller_; }

 protected:
  void OnCreate() override;
  void OnResize() override;
  void NewRecord() override;
  void EditRecord(const std::string& id) override;
  void DeleteSelected() override;
  void LoadPage(int page) override;

 private:
  void OpenEditor(const std::string& id);

  std::unique_ptr<ApplianceCatalogController> controller_;
  QFrame* left_panel_;
  QListWidget* modes_;
  QFrame* search_frame_;
  QLabel* search_label_;
  QLineEdit* search_box_;
  QMenu* menu_;
  QAction* account_item_;
};

}  // namespace vz
