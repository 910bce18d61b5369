// The whole-row copy window "整条复制". In setup mode the operator builds or changes a named paste
// mapping (its fields in order and its separator); in paste mode a chosen mapping splits the clipboard's
// row into pieces beside their fields and "保 存" makes a work order of them. The opener sets the window
// parameter g_pasteSetupMode ("1" setup, anything else paste).
#pragma once

#include <string>
#include <vector>

#include "client/workorders/row_copy_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace vz {

class LayoutTexts;

namespace ui {
class Grid;
}

class RowCopyWindow : public ui::Window {
  Q_OBJECT

 public:
  RowCopyWindow(TableGateway& gateway, LayoutTexts& layouts);

  void LoadMapping();
  void OnFieldChosen();
  void RemoveMappingRow();
  void Save();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void FillFromClipboard(const PasteMapping& mapping);
  void AddMappingRow();
  void SaveMapping();
  void SavePastedOrder();
  int KeyColumn() const;

  RowCopyController controller_;
  LayoutTexts& layouts_;
  bool setup_mode_ = false;
  std::string chosen_key_;
  std::vector<MappingField> offered_;

  QLabel* name_label_;
  QComboBox* names_;
  QFrame* setup_frame_;
  QComboBox* fields_;
  QLabel* separator_label_;
  QComboBox* separators_;
  ui::Grid* grid_;
  QPushButton* save_button_;
};

}  // namespace vz
