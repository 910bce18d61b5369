// PickerWindow "请选择": the one modal window through which the desk's windows let the operator choose
// records of one table (parts, partners, service items, accounts, warehouses, staff). The caller sets
// the request in Picker() (picker_controller.h), opens it with OpenPicker and reads Picker().result
// once it has closed.
#pragma once

#include <string>
#include <string_view>

#include "client/shell/picker_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vz {

namespace ui {
class BalloonTip;
class Grid;
class HypertextBox;
class ToolBar;
class TreeView;
}  // namespace ui

class DataService;
class TableGateway;

class PickerWindow : public ui::Window {
  Q_OBJECT

 public:
  PickerWindow(DataService& data, TableGateway& gateway);

  // One page of the list (0 is page 1; the unpaged modes list everything).
  void Search(int page);
  // Double-click on the list and "选择": the current row (or the ticked rows) become the answer.
  void OnChoose();
  void OnTickChanged(int row, int column);
  void OnPageLink(const QString& command);
  // A click on a title sorts the rows by its column, the order alternating from click to click.
  void OnHeaderClicked(int row, int column);
  // 0 "选择", 2 "新增".
  void OnToolbar(int index);
  void OnTreeItemChosen();
  void OnDropDownClicked();

  const PickerLayout& layout() const { return layout_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnResize() override;

 private:
  void ApplyLayout();
  void RestoreCategory();
  void HideTree();
  QString SearchText() const;
  // After "新增": the list read again, the record the edit window reported saving selected.
  void ShowSavedRecord(long long id);
  bool SelectRecord(long long id);

  PickerController controller_;
  PickerLayout layout_;
  ui::ToolBar* toolbar_;
  QFrame* base_;
  QFrame* panel_;
  QLabel* category_label_;
  QLineEdit* category_box_;
  QPushButton* drop_down_;
  QLabel* class_label_;
  QComboBox* class_combo_;
  QLabel* brand_label_;
  QComboBox* brand_combo_;
  QFrame* search_frame_;
  QPushButton* field_button_;
  QLineEdit* search_box_;
  QPushButton* search_button_;
  ui::TreeView* tree_;
  QFrame* list_frame_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  ui::BalloonTip* balloon_;
};

// Opens the picker modally for the request in Picker() and answers Picker().result once it closed. A
// tag that no mode serves shows "无数据显示" and opens nothing.
std::string OpenPicker(QWidget* owner = nullptr);

// The browse button of a form field: the picker in the mode of the field's table with its condition.
std::string PickRecordForField(std::string_view table, std::string_view condition);

}  // namespace vz
