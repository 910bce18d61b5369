// The window "导入模板": the pairing templates of one import kind, from which the operator chooses one
// for the wizard (确定 or a double click) or deletes one.
#pragma once

#include <string>

#include "platform/ui/window.h"

class QPushButton;

namespace vz {

namespace ui {
class ListView;
}

class DataService;
class TableGateway;

class ImportTemplateWindow : public ui::Window {
  Q_OBJECT

 public:
  // chosen receives the ID of the template chosen with 确定; it stays 0 when the window closes otherwise.
  ImportTemplateWindow(DataService& data, TableGateway& gateway, std::string table, long long& chosen);

  void OnSelectionChanged();
  void OnOkClicked();
  void OnDeleteClicked();

 protected:
  void OnCreate() override;

 private:
  DataService& data_;
  TableGateway& gateway_;
  std::string table_;
  long long& chosen_;
  ui::ListView* list_;
  QPushButton* delete_;
};

}  // namespace vz
