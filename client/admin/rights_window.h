// The operators and rights window "权限设置": the operators on the left, the rights catalogue as a tree of
// tick boxes on the right showing the chosen operator's rights; the ticks are saved as the operator's
// new rights text, can be filled from another staff member's rights, and the operator's login right is
// withdrawn or granted. Opened modally; g_rightsStaffParam (a staff ID) limits the list to that one
// staff member and is emptied when the window closes.
#pragma once

#include <vector>

#include "client/admin/rights_controller.h"
#include "client/shell/staff_edit_params.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace vz {

namespace ui {
class BalloonTip;
class Grid;
class TreeView;
}  // namespace ui

struct ModuleEntry;

class RightsWindow : public ui::Window {
  Q_OBJECT

 public:
  RightsWindow(DataService& data, TableGateway& gateway);

  // Fills the operator list and rebuilds the rights tree; the first operator's rights are shown.
  void Reload();
  // Ticks the tree from that staff member's rights text.
  // The staff member's rights in the tree; `own` false for a copy source, whose rights are not what a
  // save of the cursor's staff member holds.
  void ShowRightsOf(const std::string& staff_id, bool own = true);

  void OnSave();
  void OnCopyRights();
  void OnCopySourceChosen(int index);
  void OnWithdrawLogin();
  void OnGrantLogin();
  void OnAddStaff();
  void OnItemTicked(int position, bool ticked);
  void OnExpandAll();
  void OnToggleSelected();

 protected:
  void OnCreate() override;
  void OnResize() override;
  void OnDestroy() override;

 private:
  // The staff ID of the cursor row, "" when the cursor is on no staff row.
  std::string CursorStaffId() const;

  RightsController controller_;
  std::vector<RightsItem> items_;
  RightsText shown_rights_;  // the cursor's staff member's rights as read: what a save holds

  ui::Grid* grid_;
  ui::TreeView* tree_;
  QCheckBox* default_box_;
  QPushButton* copy_button_;
  QComboBox* copy_list_;
  QPushButton* expand_all_;
  QPushButton* toggle_;
  QFrame* frame_;
  QLabel* frame_label_;
  QComboBox* grant_list_;
  QPushButton* add_staff_;
  QPushButton* save_;
  QPushButton* withdraw_;
  QPushButton* grant_;
  ui::BalloonTip* balloon_;
};

// The module table's factory (module code 5111): the window on the session's data service.
ui::Window* MakeRightsWindow(const ModuleEntry& entry);

}  // namespace vz
