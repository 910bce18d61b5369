// StaffListWindow "员工信息": the company's staff records a page at a time, found by number, name,
// store and whether they left. Records are added, edited and deleted from its toolbar, the list is
// exported or printed, a staff member's rights open from "权限", and "列配置" edits the list's columns.
// The staff editor shows its saved record here through UpdateStaffListRow.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/documents/document_service.h"
#include "client/staff/staff_records_controller.h"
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
class BalloonTip;
class Grid;
class HypertextBox;
class ToolBar;
}  // namespace ui

class StaffListWindow : public ui::Window {
  Q_OBJECT

 public:
  StaffListWindow();
  ~StaffListWindow() override;

  void Search();
  void ShowPage(int page);
  void OnToolbarClicked(int index);
  void OnColumnSetupSelected();
  // The editor's saved record: an edited one in the current row, a new one in a row under the title.
  void ShowSavedRow(std::string_view staff_id, const Row& staff);

  ui::Grid& grid() const { return *grid_; }
  ui::ToolBar& toolbar() const { return *toolbar_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void BuildColumns();
  void WriteRow(int row, const Row& staff);
  std::string CurrentId() const;

  DocumentService documents_;
  StaffRecordsController controller_;
  RowSet columns_;
  bool all_stores_right_ = false;

  QFrame* frame_;
  QLineEdit* number_box_;
  QLineEdit* name_box_;
  QLabel* store_label_;
  QComboBox* store_combo_;
  QCheckBox* left_box_;
  QPushButton* search_button_;
  ui::ToolBar* toolbar_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  ui::BalloonTip* balloon_;
  QMenu* menu_;
};

// After the editor's save: the open staff list shows the saved record; nothing without an open list.
void UpdateStaffListRow(std::string_view staff_id, const Row& staff);

}  // namespace vz
