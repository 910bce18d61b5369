// "数据字典" (module 5121, modal): the 22 groups of short value lists on the left, the chosen group's
// entries on the right; entries are added and renamed through an input box and deleted after a
// question.
#pragma once

#include "client/stock/catalog_list_window.h"

class QFrame;
class QLabel;
class QListWidget;

namespace vz {

class DataDictionaryWindow : public CatalogListWindow {
  Q_OBJECT

 public:
  DataDictionaryWindow();

  // Lists the selected group's entries, the group's caption as the title.
  void ShowGroup();
  std::string GroupCode() const;

 protected:
  void OnCreate() override;
  void OnResize() override;
  void NewRecord() override;
  void EditRecord(const std::string& id) override;
  void DeleteSelected() override;

 private:
  QFrame* picture_;
  QLabel* caption_;
  QListWidget* groups_;
};

}  // namespace vz
